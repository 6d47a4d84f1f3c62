/*
 * Implements the shared screen chores over the platform's dataset, grid and form wrappers.
 * Status-bar and code-panel texts are found by component name and skipped when absent. Datasets
 * are cleared or renumbered with their controls disabled, and re-enabled on every exit path. Grid
 * cells are painted by hand. Two pieces of program-wide state live here: RecarregandoLista, raised
 * only while RecarregaLista runs, and the single list of kept texts that GuardaTextos fills and
 * empties by control position.
 */
#include "core/RotinasCompartilhadas.h"

#include "core/RotinasForm.h"
#include "core/TFormAguarde.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/BalloonHint.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRect>
#include <QVariantList>

#include <vector>

namespace kv {

// False outside RecarregaLista; it is set before the controls are disabled and cleared only after
// they are re-enabled, on success and on error alike.
bool RecarregandoLista = false;

void MostraTextoEstado(TForm *form, const QString &texto, bool limpaPainel0)
{
    // FindComponent looks up by name; the cast leaves null when that component is not a status
    // bar, so a differently typed "StatusBar1" is ignored as well.
    auto *barra = form ? dynamic_cast<TStatusBar *>(form->FindComponent(QStringLiteral("StatusBar1"))) : nullptr;
    if (!barra || barra->PanelCount() < 2)
        return;
    barra->Panels(1)->SetText(texto);
    if (limpaPainel0)
        barra->Panels(0)->SetText(QString());
}

QString TextoCodigo(const TDataSet *dataSet)
{
    // Assumes at least one field; MostraCodigo checks FieldCount before calling.
    const TField *primeiro = dataSet->Fields()[0];
    // A typed text key (a state's abbreviation) is shown as it stands.
    if (!TipoNumerico(primeiro->DataType()))
        return primeiro->AsString();
    const int codigo = primeiro->AsInteger();
    const QString formato = primeiro->DisplayFormat();
    // Without a display format the plain number is shown, e.g. 42 -> "42"; with one, the value
    // goes through Decimal's format.
    return formato.isEmpty() ? QString::number(codigo) : kv::Decimal(codigo).format(formato);
}

bool TipoNumerico(TFieldType tipo)
{
    switch (tipo) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

} // namespace kv

namespace {

// Program-wide texts of GuardaTextos.
QStringList &textosGuardados()
{
    // A function-local static: one list for the whole program, shared by every screen and indexed
    // by control position, not by control.
    static QStringList textos;
    return textos;
}

bool compartilhadasAntes(const QVariant &a, const QVariant &b)
{
    // Only a strict Less counts. Equal values, and pairs QVariant::compare cannot order, count as
    // not before; this is what keeps the insertion in RecarregaLista stable.
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

void compartilhadasPoeTexto(QLineEdit *controle, const QString &texto)
{
    // A data-aware edit writes its field through its own SetText.
    if (auto *edit = dynamic_cast<kv::EditBase *>(controle))
        edit->SetText(texto);
    else
        controle->setText(texto);
}

} // namespace

void ApagaRegistros(TDataSource *fonte)
{
    TDataSet *ds = fonte->DataSet();
    if (ds->IsEmpty())
        return;
    // Disables the controls only when nobody else has. A caller that already disabled them, such
    // as RecarregaLista, finds them still disabled after this returns.
    const bool desabilitou = !ds->ControlsDisabled();
    if (desabilitou)
        ds->DisableControls();
    try {
        ds->First();
        // Delete moves to a neighbouring row, so deleting until the set is empty clears it without
        // walking it.
        while (!ds->IsEmpty())
            ds->Delete();
    } catch (...) {
        // Controls are re-enabled before the error propagates, so a failed delete does not leave
        // the grid frozen.
        if (desabilitou)
            ds->EnableControls();
        throw;
    }
    if (desabilitou)
        ds->EnableControls();
}

int RecarregaLista(TDataSource *fonte, const QString &campoNumero, const QString &campoOrdem)
{
    TDataSet *ds = fonte->DataSet();
    if (!ds->Active())
        return 0;
    TField *numero = ds->FieldByName(campoNumero);
    TField *ordem = ds->FieldByName(campoOrdem);

    kv::RecarregandoLista = true;
    const bool desabilitou = !ds->ControlsDisabled();
    if (desabilitou)
        ds->DisableControls();
    // Shared by the normal and error exits: controls are turned back on first, then the flag is
    // cleared.
    auto termina = [&] {
        if (desabilitou)
            ds->EnableControls();
        kv::RecarregandoLista = false;
    };

    int linhas = 0;
    try {
        bool refazer = false;
        QVariant anterior;
        ds->First();
        // This first pass only checks. Numbers 1,2,3 with sort values 5,3,7 trip the order test at
        // row 2. Numbers 1,3 with sort values 1,2 trip the numbering test at row 2. Either sets
        // refazer.
        while (!ds->Eof()) {
            ++linhas;
            if ((linhas > 1 && compartilhadasAntes(ordem->Value(), anterior)) || numero->AsInteger() != linhas)
                refazer = true;
            anterior = ordem->Value();
            ds->Next();
        }

        if (refazer) {
            // Only writable data fields other than the number are copied; fields of other kinds
            // and read-only fields are not carried over, and the number is assigned afresh.
            std::vector<TField *> copiados;
            for (TField *f : ds->Fields())
                if (f->FieldKind() == fkData && !f->ReadOnly() && f != numero)
                    copiados.push_back(f);
            std::vector<QVariantList> lista;
            std::vector<QVariant> chaves;
            ds->First();
            while (!ds->Eof()) {
                QVariantList valores;
                for (TField *f : copiados)
                    valores << f->Value();
                // After every row whose sort value is lower or equal: stable.
                const QVariant chave = ordem->Value();
                // Insertion sort on a parallel key list. Keys 5,3,7 give [5], then [3,5] (3 goes
                // before 5), then [3,5,7]. An equal key goes after its equals, so rows sharing a
                // sort value keep their order.
                size_t pos = 0;
                while (pos < chaves.size() && !compartilhadasAntes(chave, chaves[pos]))
                    ++pos;
                lista.insert(lista.begin() + qsizetype(pos), valores);
                chaves.insert(chaves.begin() + qsizetype(pos), chave);
                ds->Next();
            }
            // Rows are deleted only after every value is held in lista; they are then appended
            // back in sorted order, numbered 1..n.
            ApagaRegistros(fonte);
            int n = 0;
            for (const QVariantList &valores : lista) {
                ds->Append();
                for (size_t i = 0; i < copiados.size(); ++i)
                    copiados[i]->SetValue(valores[qsizetype(i)]);
                numero->SetAsInteger(++n);
                ds->Post();
            }
        }
    } catch (...) {
        termina();
        throw;
    }
    termina();
    // The count comes from the first pass, whether or not the set was rebuilt.
    return linhas;
}

QString RotuloCampo(TDataSource *fonte, const QString &campo)
{
    // A null source, or a source without a dataset, falls back to the label derived from the name.
    const TField *f = fonte && fonte->DataSet() ? fonte->DataSet()->FindField(campo) : nullptr;
    if (f)
        return f->DisplayLabel();
    QString rotulo = campo;
    rotulo.replace(u'_', u' ');
    if (!rotulo.isEmpty())
        rotulo[0] = rotulo[0].toUpper();
    return rotulo;
}

int LarguraCampo(TDataSource *fonte, const QString &campo)
{
    const TField *f = fonte && fonte->DataSet() ? fonte->DataSet()->FindField(campo) : nullptr;
    return f ? f->DisplayWidth() : 0;
}

void MostraEstado(TDataSource *fonte, TForm *form)
{
    switch (fonte->State()) {
    case dsBrowse:
        kv::MostraTextoEstado(form, QStringLiteral("Consultando"), false);
        break;
    case dsEdit:
        kv::MostraTextoEstado(form, QStringLiteral("Alterando"), true);
        break;
    case dsInsert:
        kv::MostraTextoEstado(form, QStringLiteral("Incluindo"), true);
        break;
    default:
        break;
    }
}

void MostraCodigo(TForm *form, TDataSet *dataSet)
{
    auto *painel = form ? dynamic_cast<TPanel *>(form->FindComponent(QStringLiteral("PanelCodigo"))) : nullptr;
    // A missing panel, dataset or field list leaves the caption untouched.
    if (!painel || !dataSet || dataSet->FieldCount() == 0)
        return;
    painel->SetCaption(QStringLiteral(" Código => ") + kv::TextoCodigo(dataSet));
}

void DesenhaCelula(TDBGrid *grade, TColor corTexto, const QRect &rect, TForm *form, TGridDrawState estado,
                   TColumn *coluna)
{
    TCanvas *canvas = grade->Canvas();
    if (!canvas)
        return;
    // White text marks the selection only while the grid has focus; an unfocused grid draws the
    // selected row in the given colour.
    const bool destacada = (estado & gdSelected) && grade->hasFocus();
    canvas->Font()->SetColor(destacada ? clWhite : corTexto);
    // The cell is cleared before the checks below, so a column without a field or dataset is drawn
    // empty.
    canvas->FillRect(rect);

    TField *f = coluna ? coluna->Field() : nullptr;
    TDataSet *ds = grade->DataSource() ? grade->DataSource()->DataSet() : nullptr;
    if (!f || !ds)
        return;
    // DrawingRecNo picks the row being painted, not the dataset's current row.
    const QString texto = ds->DisplayTextAt(grade->DrawingRecNo(), f);
    if (kv::TipoNumerico(f->DataType())) {
        // Measured in the form's font, which is narrower than a bold
        // column's: the wider margin keeps bold figures off the edge.
        const QFontMetrics medida(form ? form->font() : grade->font());
        const int margem = (coluna->Font()->Style() & fsBold) ? 8 : 2;
        // Right edge minus text width minus margin. A cell at x 100, width 80, with text 30 pixels
        // wide in a bold column starts at 100 + 80 - 30 - 8 = 142.
        canvas->TextOut(rect.x() + rect.width() - medida.horizontalAdvance(texto) - margem, rect.y() + 2, texto);
    } else {
        canvas->TextOut(rect.x() + 2, rect.y() + 2, texto);
    }
}

void GuardaTextos(const QList<QLineEdit *> &controles, const QString &modo)
{
    const QString acao = CodigoLembrado.isEmpty() ? QStringLiteral("l") : modo;
    QStringList &textos = textosGuardados();
    // A list of a different length is resized to match: extra kept texts are dropped and new ones
    // start empty, so a call with other controls loses what was kept for the old ones.
    if (textos.size() != controles.size())
        textos.resize(controles.size());
    for (qsizetype i = 0; i < controles.size(); ++i) {
        // Any mode other than r, p or l changes nothing beyond that resize.
        if (acao == QLatin1String("r")) {
            textos[i] = controles[i]->text();
        } else if (acao == QLatin1String("p")) {
            compartilhadasPoeTexto(controles[i], textos[i]);
            textos[i].clear();
        } else if (acao == QLatin1String("l")) {
            textos[i].clear();
        }
    }
}

void ReforcaFoco(TForm *form)
{
    TWinControl *ativo = form ? form->ActiveControl() : nullptr;
    if (!ativo)
        return;
    // Focus on the form itself leaves the control (its OnExit runs); focusing
    // it again runs its OnEnter.
    form->setFocus(Qt::OtherFocusReason);
    ativo->SetFocus();
}

void FechaAguarde()
{
    // Every wait form among the top-level widgets is handled, not only the first; each one found
    // is closed and then released.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *aguarde = qobject_cast<TFormAguarde *>(w);
        if (!aguarde)
            continue;
        aguarde->SetTag(1);
        aguarde->Close();
        aguarde->Release();
    }
}

void CriaDicaBalao(QWidget *controle, int, const QString &titulo, const QString &texto)
{
    if (controle)
        kv::BalloonHint::attach(controle, titulo, texto);
}

void RegistraPainel(std::unique_ptr<TipoPainel> &cabeca, TPanel *painel)
{
    // Matched by name, not pointer: a panel recreated under the same name replaces the stored
    // pointer instead of adding a node.
    if (TipoPainel *no = ProcuraPainel(cabeca, painel)) {
        no->painel = painel;
        no->nome = painel->Name();
        return;
    }
    auto novo = std::make_unique<TipoPainel>();
    novo->painel = painel;
    novo->nome = painel->Name();
    // The new node goes to the head, so the most recently registered panel is the first one
    // ProcuraPainel reaches.
    novo->proximo = std::move(cabeca);
    cabeca = std::move(novo);
}

TipoPainel *ProcuraPainel(const std::unique_ptr<TipoPainel> &cabeca, TPanel *painel)
{
    // Linear walk comparing names, so painel is dereferenced and must not be null.
    for (TipoPainel *no = cabeca.get(); no; no = no->proximo.get())
        if (no->nome == painel->Name())
            return no;
    return nullptr;
}
