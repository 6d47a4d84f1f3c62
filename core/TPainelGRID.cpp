/*
 * Ties a detail grid's dataset to edit and combo controls beside it, each registered with
 * AdicionarCampo as a control paired with a dataset field. Leaving a key control, or the lookup's
 * code edit, runs VerificarExistente, which locates a matching row and lets the user load it,
 * delete it or leave it. Enter in the store control runs GravarLinha, which copies every control
 * into the located row or a new one and posts it. m_totais is kept in step by subtracting a row's
 * old values before editing and adding the new ones after posting. The first key control gets its
 * own exit check only when no lookup has been set before it is added.
 */
#include "core/TPainelGRID.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/TCriadorLookup.h"
#include "core/TextoControles.h"
#include "core/ValidarCampo.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QDate>

namespace {

// What a control of the panel holds: the text of an edit or a combo, the
// masked text of a masked edit; nothing for other controls.
QString textoDoControle(QWidget *controle)
{
    if (auto *e = qobject_cast<kv::EditBase *>(controle))
        return e->Text();
    if (auto *c = qobject_cast<kv::ComboBase *>(controle))
        return c->Text();
    return QString();
}

// Surrounding spaces are ignored. Empty text, or anything toLongLong rejects such as "12a" or
// "1.5", throws a dataset error naming the field's display name.
qint64 inteiroDoTexto(const QString &texto, TField *campo)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw TExcecaoDataSet(ValorInvalidoCampo(campo->DisplayName()), campo, false);
    return v;
}

// Only a two-digit day, a two-digit month and a four-digit year parse, and an impossible day also
// fails. Either failure raises a conversion error, not a dataset error.
QDate dataDoTexto(const QString &texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid date").arg(texto));
    return d;
}

} // namespace

// The double-click lambda captures this, so the grid calls back into this panel. A grid that
// already has a handler keeps it.
TPainelGRID::TPainelGRID(TDBGrid *grade) : m_fonte(grade->DataSource()), m_grade(grade)
{
    if (!grade->OnDblClick)
        grade->OnDblClick = [this](TObject *) { CarregarLinha(); };
}

TPainelGRID::~TPainelGRID() = default;

void TPainelGRID::AdicionarCampo(TField *campo, QWidget *controle, quint8 tipo, quint8 manter)
{
    // Fields are kept in registration order. That order fixes the key order used by nomesChave and
    // valoresChave, and which control primeiraChave focuses.
    m_campos.push_back({controle, campo, tipo, manter});
    auto *wc = dynamic_cast<TWinControl *>(controle);
    if (tipo == TPainelCampo::Chave) {
        ++m_chaves;
        // Only the first key control gets the exit check, and only when no lookup was set before
        // it. With a lookup, the code edit's exit installed by DefinirLookup does the check
        // instead.
        if (m_chaves == 1 && !m_lookup && wc)
            wc->OnExit = [this](TObject *s) { saidaChave(s); };
    } else if (tipo == TPainelCampo::Gravar) {
        // A later store control replaces the recorded index, though an earlier one keeps any Enter
        // handler it was given.
        m_gravar = int(m_campos.size()) - 1;
        // A control that handles its own keys keeps them: the screen stores
        // the row itself.
        if (wc && !wc->OnKeyPress)
            wc->OnKeyPress = [this](TObject *, QChar &key) {
                // Key 13 is Enter; other keys pass through untouched.
                if (key == QChar(13))
                    GravarLinha();
            };
    }
}

void TPainelGRID::saidaChave(TObject *Sender)
{
    SaiCampo(Sender);
    // The check runs only when the control holds text, so tabbing through an empty key does not
    // search.
    if (!textoDoControle(qobject_cast<QWidget *>(Sender)).isEmpty())
        VerificarExistente();
}

void TPainelGRID::DefinirLookup(TCriadorLookup *lookup)
{
    m_lookup = lookup;
    // The lookup's parent is taken as its code edit. A parent that is not a TWinControl leaves
    // exits alone, yet the lookup stays recorded and VerificarExistente still consults it.
    auto *codigo = dynamic_cast<TWinControl *>(lookup->parent());
    if (!codigo)
        return;
    // The binder already owns the exit of its code edit when the screen left
    // it free; the panel runs that same lookup and then its own check, so
    // the exit is taken over here (a screen's own handler is set afterwards).
    codigo->OnExit = [this](TObject *s) {
        // The check runs only when the lookup reports it took a row.
        if (m_lookup->ExecutarLookup(s))
            VerificarExistente();
    };
}

TCampoTotal *TPainelGRID::AdicionarTotal(TField *campo, int tipo)
{
    return m_totais.Adicionar(campo, tipo);
}

// Gives Locate's multi-field form: keys procod then lote yield "procod;lote".
QString TPainelGRID::nomesChave() const
{
    QStringList nomes;
    for (const TPainelCampo &pc : m_campos)
        if (pc.Tipo == TPainelCampo::Chave)
            nomes << pc.Campo->FieldName();
    return nomes.join(QLatin1Char(';'));
}

// Values line up with nomesChave's order. One key returns its text alone; several return a list
// such as ["12", "A"]. A key control that is not a TEdit contributes an empty string.
QVariant TPainelGRID::valoresChave() const
{
    QVariantList valores;
    for (const TPainelCampo &pc : m_campos)
        if (pc.Tipo == TPainelCampo::Chave)
            valores << (qobject_cast<TEdit *>(pc.Controle) ? static_cast<TEdit *>(pc.Controle)->Text() : QString());
    if (valores.size() == 1)
        return valores.first();
    return valores;
}

QWidget *TPainelGRID::primeiraChave() const
{
    for (const TPainelCampo &pc : m_campos)
        if (pc.Tipo == TPainelCampo::Chave)
            return pc.Controle;
    return nullptr;
}

void TPainelGRID::copiaParaCampo(const TPainelCampo &pc)
{
    // Controls that are neither edit nor combo leave their field untouched.
    if (!qobject_cast<kv::EditBase *>(pc.Controle) && !qobject_cast<kv::ComboBase *>(pc.Controle))
        return;
    const QString texto = textoDoControle(pc.Controle);
    TField *f = pc.Campo;
    switch (f->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
        f->SetAsString(texto);
        break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        // A whole number, or refused naming the field, as a decimal is.
        f->SetAsLargeInt(inteiroDoTexto(texto, f));
        break;
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        // Empty is zero, as the panel always took it; a text that is no
        // number is refused, never stored as some other figure.
        kv::Decimal valor;
        if (!texto.trimmed().isEmpty() && !kv::LeNumeroDigitado(texto, &valor))
            throw TExcecaoDataSet(ValorInvalidoCampo(f->DisplayName()), f, false);
        f->SetAsDecimal(valor);
        break;
    }
    case ftDate:
    case ftDateTime:
        // Fewer than eight digits, as in "1/2", is refused with the date-format message before
        // parsing. Eight or more digits may still fail to parse and then raise a conversion error.
        if (SoDigitos(texto).size() < 8)
            throw TExcecaoDataSet(QStringLiteral("Informe uma data válida no formato DD/MM/YYYY"), f, false);
        if (f->DataType() == ftDate)
            f->SetAsDate(dataDoTexto(texto));
        else
            f->SetAsDateTime(QDateTime(dataDoTexto(texto), QTime(0, 0)));
        break;
    // Other field types are not written from the controls.
    default:
        break;
    }
}

void TPainelGRID::limpaControles()
{
    // Only edits are cleared; combos and controls marked Manter keep their values.
    for (const TPainelCampo &pc : m_campos)
        if (!pc.Manter)
            if (auto *e = qobject_cast<kv::EditBase *>(pc.Controle))
                e->Clear();
}

void TPainelGRID::avisaTotais()
{
    if (OnTotais)
        OnTotais(m_totais.Catalogo());
}

void TPainelGRID::GravarLinha()
{
    TDataSet *ds = m_fonte->DataSet();
    // The totals as they were, for a store that fails after its row left them.
    const std::vector<kv::Decimal> totaisAntes = m_totais.Valores();
    try {
        // Every key must have text, and this is checked before Edit or Insert.
        for (const TPainelCampo &pc : m_campos)
            if (pc.Tipo == TPainelCampo::Chave && textoDoControle(pc.Controle).isEmpty())
                throw TExcecaoDataSet(QStringLiteral("Informe o valor do campo : ") + pc.Campo->DisplayLabel(),
                                      pc.Campo, false);
        // Runs before the row is located; throwing EAbort here stops the store without a message.
        if (OnAntesGravar)
            OnAntesGravar();
        // An existing row with the typed keys is edited instead of duplicated. Its totals are
        // subtracted now, while the row still holds its old values, and the new values are added
        // after Post.
        if (!ds->IsEmpty() && ds->Locate(nomesChave(), valoresChave())) {
            ds->Edit();
            m_totais.Subtrair();
        } else {
            ds->Insert();
        }
        // A bad control value throws here, after Edit or Insert, so the handler below cancels the
        // pending row.
        for (const TPainelCampo &pc : m_campos)
            copiaParaCampo(pc);
        ds->Post();
        m_totais.Somar();
    } catch (const TExcecaoDataSet &e) {
        // Totals go back to the snapshot, the pending row is cancelled and focus moves to the
        // control bound to the failing field.
        m_totais.Restaurar(totaisAntes);
        ds->Cancel();
        for (const TPainelCampo &pc : m_campos)
            if (pc.Campo == e.Campo())
                kv::FocaSePossivel(pc.Controle);
        Mensagem(e.Message(), 4);
        return;
    } catch (const EAbort &) {
        // The before-store event refused silently.
        m_totais.Restaurar(totaisAntes);
        return;
    } catch (const kv::BaseException &e) {
        // The row stays in edit or insert for the user to correct.
        m_totais.Restaurar(totaisAntes);
        Mensagem(e.message(), 4);
        return;
    }
    // Reached only after a successful Post. Listeners get the new totals, non-kept edits are
    // emptied and the first key is focused for the next row.
    avisaTotais();
    limpaControles();
    kv::FocaSePossivel(primeiraChave());
}

void TPainelGRID::carregaControle(const TPainelCampo &pc)
{
    const QString texto = pc.Campo->Text();
    if (auto *e = qobject_cast<kv::EditBase *>(pc.Controle)) {
        e->SetText(texto);
    } else if (auto *c = qobject_cast<kv::ComboBase *>(pc.Controle)) {
        // A combo item matches when its first Size characters equal the field text: Size 1 and
        // text "A" pick "A - Ativo". A size below 1 compares whole items, and no match sets index
        // -1.
        const int tamanho = pc.Campo->Size();
        int escolhido = -1;
        const QStringList itens = c->Items();
        for (int i = 0; i < itens.size() && escolhido < 0; ++i)
            if ((tamanho >= 1 ? itens[i].left(tamanho) : itens[i]) == texto)
                escolhido = i;
        c->SetItemIndex(escolhido);
    }
}

void TPainelGRID::VerificarExistente()
{
    // With a lookup, a code text without digits skips the check.
    if (m_lookup && SoDigitos(m_lookup->TextoCodigo()).isEmpty())
        return;
    TDataSet *ds = m_fonte->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    // Locate makes the match the current row; keys with no match leave the controls as typed.
    if (!ds->Locate(nomesChave(), valoresChave()))
        return;
    // The answer is compared as a string. "mrAlterar" loads the row into the controls, "mrExcluir"
    // deletes it, and any other answer only clears the controls.
    const QString resposta = RegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        for (const TPainelCampo &pc : m_campos)
            carregaControle(pc);
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The row's share of the totals is removed while it is still current. A failing Delete
        // adds it back and rethrows, so the totals keep matching the dataset.
        m_totais.Subtrair();
        try {
            ds->Delete();
        } catch (...) {
            m_totais.Somar();
            throw;
        }
        avisaTotais();
    }
    // Delete and any answer other than mrAlterar end here with the non-kept edits emptied.
    limpaControles();
}

void TPainelGRID::CarregarLinha()
{
    TDataSet *ds = m_fonte->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    CodigoLembrado.clear();
    QWidget *ultima = nullptr;
    for (const TPainelCampo &pc : m_campos) {
        if (pc.Tipo != TPainelCampo::Chave)
            continue;
        // Each key is written as text and focused in turn, so focus ends on the last key control.
        kv::DefineTextoControle(pc.Controle, pc.Campo->AsString());
        kv::FocaSePossivel(pc.Controle);
        ultima = pc.Controle;
    }
    // Leaving the last key control runs the check, as typing would.
    if (TForm *form = ultima ? kv::formOf(ultima) : nullptr)
        form->SelectNext(true);
}
