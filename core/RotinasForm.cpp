/*
 * Keyboard, focus and lifecycle routines that screens call from their own event handlers. The key
 * routines share one flag, kv::ControlePressionado: TeclaForm sets it when Ctrl goes down and
 * SoltaControle clears it when Ctrl comes up, so Ctrl+Left/Right switches tabs only between those
 * two calls. EntraCampo and SaiCampo are a pair that paint a field on entry and unpaint it on
 * exit, and EnterGrade moves through a grid's columns on Enter. IniciaForm and FechaForm open and
 * close a screen's dataset around the screen's life, and FechaForm leaves the save question to
 * kv::ConfirmaFechamento.
 */
#include "core/RotinasForm.h"

#include "core/FiltrosTecla.h"
#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/BalloonHint.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QPainter>
#include <QGuiApplication>

#include <typeinfo>

// IniciaForm sets LembrarCodigo to true each time a screen starts; nothing in this file reads
// either value.
QString CodigoLembrado;
bool LembrarCodigo = false;

namespace kv {

bool ControlePressionado = false;
// While this is empty, EntraCampoDocumento has only a TDBEdit's own dataset to use, and otherwise
// just paints the field.
std::function<TDataSet *()> DataSetParceiroCentral;

bool confirmaDesistencia()
{
    return Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == mrYes;
}

TComboBox *ComboLista(QWidget *pai, const char *nome, const QStringList &itens, int x, int y, int largura)
{
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetStyle(csDropDownList);
    c->SetItems(itens);
    c->SetItemIndex(0);
    c->SetBounds(x, y, largura, 22);
    return c;
}

void DesenhaColunaExclusao(TDBGrid *grade, const QString &campo)
{
    // This replaces any OnDrawColumnCell the grid had. The lambda keeps the grid pointer and a
    // copy of the field name, and the name comparison ignores case.
    grade->OnDrawColumnCell = [grade, campo](TObject *, const QRect &rect, int, TColumn *coluna,
                                             TGridDrawState estado) {
        if (coluna->FieldName().compare(campo, Qt::CaseInsensitive) != 0) {
            grade->DefaultDrawColumnCell(rect, 0, coluna, estado);
            return;
        }
        TCanvas *tela = grade->Canvas();
        tela->Brush()->SetColor(clBtnFace);
        tela->FillRect(rect);
        tela->Painter()->drawRect(rect.adjusted(1, 1, -2, -2));
        tela->Font()->SetColor(clRed);
        const QString x = QStringLiteral(" X ");
        // The text is centred: in a 60-pixel-wide cell where " X " is 20 pixels wide, it starts 20
        // pixels in, and the same sum places it vertically.
        tela->TextOut(rect.left() + (rect.width() - tela->TextWidth(x)) / 2,
                      rect.top() + (rect.height() - tela->TextHeight(x)) / 2, x);
    };
}

} // namespace kv

namespace rotinasform {

bool editando(const TDataSet *ds)
{
    // A null dataset counts as not editing, and only the edit and insert states count.
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// The controls that take the focus colours, and the colours they get back
// on exit without conditions.
bool pintaNaEntrada(TObject *c)
{
    return dynamic_cast<TDBEdit *>(c) || dynamic_cast<TDBComboBox *>(c) || dynamic_cast<TEdit *>(c)
           || dynamic_cast<TMaskEdit *>(c) || dynamic_cast<TMemo *>(c) || dynamic_cast<TDBMemo *>(c)
           || dynamic_cast<TDateTimePicker *>(c);
}

bool pintaNaSaida(TObject *c)
{
    // TEdit and TMaskEdit are missing from this list, unlike the entry list, because SaiCampo
    // repaints them only when they are enabled.
    return dynamic_cast<TDBEdit *>(c) || dynamic_cast<TDBComboBox *>(c) || dynamic_cast<TMemo *>(c)
           || dynamic_cast<TDBMemo *>(c) || dynamic_cast<TDateTimePicker *>(c);
}

void pinta(TControl *c, TColor fundo, TColor letra, TFontStyles estilo)
{
    c->SetColor(fundo);
    c->Font()->SetColor(letra);
    c->Font()->SetStyle(estilo);
}

// Enter keeps its ordinary meaning in these classes, and only in them: a
// class derived from one of them moves on like any other control.
bool enterFicaNoControle(const TWinControl *c)
{
    const std::type_info &t = typeid(*c);
    return t == typeid(TMemo) || t == typeid(TDBMemo) || t == typeid(TDBGrid);
}

// The offscreen and minimal platforms cannot stack windows; asking them
// only fills the log.
bool podeEmpilharJanelas()
{
    const QString p = QGuiApplication::platformName();
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

} // namespace rotinasform

using namespace rotinasform;

void TeclaForm(TDataSource *ds, quint16 Key, TPageControl *pageControl, TForm *form)
{
    switch (Key) {
    case VK_CONTROL:
        kv::ControlePressionado = true;
        break;
    case VK_ESCAPE: {
        // Without a data source there is nothing to cancel, so Esc goes on to close the form.
        TDataSet *dados = ds ? ds->DataSet() : nullptr;
        if (editando(dados)) {
            // Answering No leaves the edit untouched and the form open.
            if (!kv::confirmaDesistencia())
                return;
            // This is read before Cancel, because Cancel takes the dataset out of the edit state;
            // a cancelled insert does not run AfterScroll here.
            const bool eraEdicao = dados->State() == dsEdit;
            dados->Cancel();
            // The screen redraws the record it went back to.
            if (eraEdicao && dados->AfterScroll)
                dados->AfterScroll(dados);
        } else if (form) {
            form->Close();
        }
        break;
    }
    case VK_LEFT:
        if (pageControl && kv::ControlePressionado && pageControl->PageCount() > 0) {
            const int i = pageControl->ActivePageIndex();
            // The tabs wrap: with 3 pages, Ctrl+Left on page 0 moves to page 2, and an index of -1
            // also moves to the last page.
            pageControl->SetActivePageIndex(i <= 0 ? pageControl->PageCount() - 1 : i - 1);
        }
        break;
    case VK_RIGHT:
        if (pageControl && kv::ControlePressionado && pageControl->PageCount() > 0) {
            const int i = pageControl->ActivePageIndex();
            // Ctrl+Right on the last page (index 2 of 3) goes back to page 0.
            pageControl->SetActivePageIndex(i >= pageControl->PageCount() - 1 ? 0 : i + 1);
        }
        break;
    case VK_F1:
        Application().HelpContext(0);
        break;
    default:
        break;
    }
}

void TeclaPressionada(TObject *Sender, QChar &Key)
{
    // TiraAcento receives every key, Enter included, before the Enter test.
    TiraAcento(Key);
    if (Key != QChar(13))
        return;
    // The focus moves only when the Sender is a form; from any other sender, Enter passes through
    // unchanged.
    auto *form = dynamic_cast<TForm *>(Sender);
    TWinControl *ativo = form ? form->ActiveControl() : nullptr;
    if (ativo && !enterFicaNoControle(ativo)) {
        form->SelectNext();
        // Clearing the key consumes it, so the control that had the focus does not also get the
        // Enter.
        Key = QChar();
    }
}

void SoltaControle(quint16 Key)
{
    if (Key == VK_CONTROL)
        kv::ControlePressionado = false;
}

void EntraCampo(TObject *control)
{
    // A grid column is not a TControl, so it is painted through its own colour and font instead of
    // through pinta.
    if (auto *coluna = dynamic_cast<TColumn *>(control)) {
        coluna->SetColor(kv::CorCampoFocado);
        coluna->Font()->SetColor(clWhite);
        coluna->Font()->SetStyle(fsBold);
    } else if (pintaNaEntrada(control)) {
        pinta(dynamic_cast<TControl *>(control), kv::CorCampoFocado, clWhite, fsBold);
    }
}

void SaiCampo(TObject *control)
{
    if (pintaNaSaida(control)) {
        pinta(dynamic_cast<TControl *>(control), clWhite, clBlack, 0);
    } else if (dynamic_cast<TEdit *>(control) || dynamic_cast<TMaskEdit *>(control)) {
        // A disabled edit keeps the colour its screen gave it.
        auto *c = dynamic_cast<TControl *>(control);
        if (c->Enabled())
            pinta(c, clWhite, clBlack, 0);
    }
}

void EntraCampoDocumento(TObject *control)
{
    // The partner row the field edits: that of its own data source when it
    // carries the document (a register with its own partner module), else
    // the central one.
    TDataSet *parceiro = nullptr;
    // A TDBEdit whose own dataset has a parcnpjcpf field takes priority; the central partner
    // dataset is asked for only when there is no such field.
    if (auto *edit = dynamic_cast<TDBEdit *>(control); edit && edit->DataSource())
        if (TDataSet *proprio = edit->DataSource()->DataSet(); proprio && proprio->FindField(QStringLiteral("parcnpjcpf")))
            parceiro = proprio;
    if (!parceiro && kv::DataSetParceiroCentral)
        parceiro = kv::DataSetParceiroCentral();
    // The mask is cleared only while that dataset is in the edit or insert state; in browse the
    // field keeps its mask.
    if (editando(parceiro))
        if (TField *documento = parceiro->FindField(QStringLiteral("parcnpjcpf")))
            documento->SetEditMask(QString());
    EntraCampo(control);
}

void EnterGrade(TDBGrid *grid, QChar &Key)
{
    // Only Enter acts here; any other key, or a null grid, leaves everything as it was.
    if (Key != QChar(13) || !grid)
        return;
    TDataSet *ds = grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    int escolhida = -1;
    bool recomecou = false;
    // The scan starts at the column after the selected one. Example: four columns, column 1
    // selected, column 2 read-only and column 3 writable, so column 3 is chosen. If no writable
    // visible column follows and the row is being edited, the row is posted, the cursor moves to
    // the next record, and the scan starts again at column 0 (i = -1, then ++i). A second pass
    // that finds nothing ends the loop. When the row is not being edited, the loop ends at the
    // last column.
    for (int i = grid->SelectedIndex() + 1;; ++i) {
        if (i >= grid->ColumnCount()) {
            if (recomecou || !editando(ds))
                break;
            ds->Post();
            ds->Next();
            recomecou = true;
            i = -1;
            continue;
        }
        TColumn *coluna = grid->Columns(i);
        if (!coluna->Visible())
            continue;
        TField *campo = coluna->Field();
        // A visible column with no field ends the whole routine, leaving the selection and the
        // focus unchanged.
        if (!campo)
            return;
        // A column closed to typing is passed like a read-only field.
        if (!campo->ReadOnly() && !coluna->ReadOnly()) {
            escolhida = i;
            break;
        }
    }
    // When nothing is found, the first column is selected.
    grid->SetSelectedIndex(escolhida < 0 ? 0 : escolhida);
    grid->SetFocus();
}

void EnterGradeFoco(TDBGrid *grid, QChar &Key)
{
    EnterGrade(grid, Key);
}

void DicasBalao(TForm *form)
{
    if (!form)
        return;
    // Every descendant widget is visited, not only the direct children.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        auto *c = dynamic_cast<TWinControl *>(w);
        if (!c || w->objectName().isEmpty() || c->Hint().isEmpty())
            continue;
        const QString dica = c->Hint();
        // The ordinary tooltip is turned off so that it does not appear next to the balloon.
        c->SetShowHint(false);
        const qsizetype barra = dica.indexOf(QLatin1Char('|'));
        if (barra < 0) {
            kv::BalloonHint::attach(w, QStringLiteral("Informação"), dica);
        } else {
            // Example: "Cliente|Código|ou nome" gives the title "Cliente" and the body
            // "Código\r\nou nome"; each "|" after the first becomes a line break.
            QString corpo = dica.mid(barra + 1);
            corpo.replace(QLatin1Char('|'), QStringLiteral("\r\n"));
            kv::BalloonHint::attach(w, dica.left(barra), corpo);
        }
    }
}

void IniciaForm(TForm *form, TDataSource *ds)
{
    if (!form)
        return;
    DicasBalao(form);
    if (TDataSet *dados = ds ? ds->DataSet() : nullptr) {
        // An open dataset is closed first, so the parameters are set before a fresh open.
        if (dados->Active())
            dados->Close();
        // Each parameter is set to 0, whatever it stands for.
        if (auto *q = dynamic_cast<TQuery *>(dados))
            for (int i = 0; i < q->Params.Count(); ++i)
                q->Params[i].SetAsInteger(0);
        dados->Open();
    }
    // The " - [" test stops a screen that is started twice from having the login and the company
    // added to its caption a second time.
    if (!form->Caption().contains(QStringLiteral(" - ["))) {
        // This looks up the trade name of company CodigoEmpresa; for the login "op1", a caption
        // "Clientes" becomes "Clientes - [OP1] - [" followed by that name and "]".
        const QString fantasia =
            RetornaValor(QStringLiteral("select parfan from par where parcod =:0"), CodigoEmpresa).toString();
        form->SetCaption(form->Caption() + QStringLiteral(" - [") + LoginUsuario.toUpper() + QStringLiteral("] - [")
                         + fantasia + QStringLiteral("]"));
    }
    LembrarCodigo = true;
    // Only a status bar named StatusBar1 that has a first panel is cleared.
    if (auto *barra = dynamic_cast<TStatusBar *>(form->FindComponent(QStringLiteral("StatusBar1"))))
        if (TStatusPanel *p = barra->Panels(0))
            p->SetText(QString());
}

void FechaForm(TForm *form, TDataSet *ds)
{
    // This is the screen's save button, found by the name tbGravar. Without it, a Yes answer saves
    // nothing, and the close is refused while the dataset is still editing.
    auto *gravar = form ? dynamic_cast<TControl *>(form->FindComponent(QStringLiteral("tbGravar"))) : nullptr;
    const bool fecha = kv::ConfirmaFechamento(
        editando(ds),
        [ds, gravar] {
            if (gravar)
                gravar->Click();
            // Success is judged by the dataset's state: a failed save leaves the dataset editing,
            // which refuses the close.
            return !editando(ds);
        },
        [ds] { ds->Cancel(); });
    if (!fecha)
        Abort();
    if (ds)
        ds->Close();
    RegistraFormFechado(form);
}

namespace kv {

bool ConfirmaFechamento(bool editando, const std::function<bool()> &grava, const std::function<void()> &desiste)
{
    // When nothing is pending, the screen closes without a question and neither function is
    // called.
    if (!editando)
        return true;
    switch (Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2)) {
    case mrYes:
        return grava();
    case mrNo:
        desiste();
        return true;
    // Cancel, or any answer other than Yes or No, keeps the screen open.
    default:
        return false;
    }
}

} // namespace kv

void TrazMensagemFrente(TForm *form)
{
    // The order of this list matters: the first class here that has a visible top-level window is
    // the one raised, and at most one window is raised per call.
    static const char *const auxiliares[] = {
        "TFormL", "TFormL2", "TFormMens", "TFormMensSenha", "TFormImpressoras",
        "TFormExc", "TFormAguarde", "TFormDuvida", "TFormExportaArq",
    };
    const QWidgetList janelas = QApplication::topLevelWidgets();
    for (const char *classe : auxiliares) {
        for (QWidget *w : janelas) {
            if (!w->isVisible() || qstrcmp(w->metaObject()->className(), classe) != 0)
                continue;
            // This is checked only once a matching window has been found; on those platforms
            // nothing is raised or sent to the back.
            if (!podeEmpilharJanelas())
                return;
            // Only for the message dialog is the calling form also sent to the back.
            if (form && qstrcmp(classe, "TFormMens") == 0)
                form->SendToBack();
            w->raise();
            return;
        }
    }
}
