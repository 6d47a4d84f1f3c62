/*
 * Provides the in-place editors for a customer's small lists. Each PainelListaCliente pairs a
 * read-only grid with a key control and value controls. The listascliente helpers convert edit
 * text to field values by column type and back. Gravar runs the checks, locates the row by key,
 * edits it or appends a new one, then copies each value and posts. VerificarExistente runs when
 * the key control is left, or when a row is double-clicked, and asks the user what to do with a
 * row that already exists. m_gravando guards both paths against reentry. GravaTipoCobranca
 * reorders the collection-type list around a stored sequence.
 */
#include "registers/ListasCliente.h"

#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasData.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/TCriadorLookup.h"
#include "core/TextoControles.h"
#include "core/ValidarCampo.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QDate>

#include <memory>

namespace listascliente {

// The text a value control holds, for the edits the panels are made of.
QString textoDe(QWidget *controle)
{
    // Edits give their text directly, and any other control goes through TextoControle.
    if (auto *e = qobject_cast<kv::EditBase *>(controle))
        return e->Text();
    return kv::TextoControle(controle);
}

// The caption the user reads for a column: its title in the list's grid,
// else the field's display name.
QString rotuloDe(const TDBGrid *grade, const TField *campo)
{
    // Column names are matched case-insensitively. A null grid skips the loop and falls back to
    // the field's display name.
    for (int i = 0; grade && i < grade->ColumnCount(); ++i)
        if (grade->Columns(i)->FieldName().compare(campo->FieldName(), Qt::CaseInsensitive) == 0)
            return grade->Columns(i)->Title()->Caption();
    return campo->DisplayName();
}

// An edit's text as the value of a column of that type. A number that does
// not convert is refused naming the column, the control focused with the
// text kept for correction.
QVariant valorDoTexto(const QString &texto, const TField *campo, const TDBGrid *grade, QWidget *controle)
{
    // Numbers are parsed from the trimmed text, but the date branch and the default branch see the
    // text as typed.
    const QString limpo = texto.trimmed();
    auto recusa = [&] {
        return TExcecaoEdit(ValorInvalidoCampo(rotuloDe(grade, campo)), dynamic_cast<TWinControl *>(controle),
                            true);
    };
    switch (campo->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint: {
        // An empty entry becomes an invalid QVariant, which copiaParaLinha turns into a NULL
        // column.
        if (limpo.isEmpty())
            return {};
        bool ok = false;
        // For example, " 12 " becomes 12, while "12,5" fails to convert and raises the refusal
        // naming the column.
        const qlonglong v = limpo.toLongLong(&ok);
        if (!ok)
            throw recusa();
        return v;
    }
    case ftFloat:
    case ftCurrency: {
        if (limpo.isEmpty())
            return {};
        kv::Decimal v;
        if (!kv::LeNumeroDigitado(limpo, &v))
            throw recusa();
        return QVariant::fromValue(v);
    }
    case ftDate:
    case ftDateTime: {
        // An empty mask ("  /  /    ") is no date.
        if (SoDigitos(texto).isEmpty())
            return {};
        // An impossible day, such as the 31st of February, raises EConvertError rather than the
        // column-naming refusal.
        const QDate d = QDate::fromString(FormataData(texto), QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            throw kv::EConvertError(QStringLiteral("'%1' is not a valid date").arg(texto));
        return d;
    }
    default:
        return texto;
    }
}

// A column's value as an edit shows it: amounts "#,##0.00", dates
// "dd/mm/yyyy".
QString textoDoValor(const TField *campo)
{
    if (campo->IsNull())
        return QString();
    switch (campo->DataType()) {
    case ftFloat:
    case ftCurrency:
        return campo->AsDecimal().format(u"#,##0.00");
    case ftDate:
    case ftDateTime:
        // Only the date part is shown, and any time of day is dropped.
        return campo->AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return campo->AsString();
    }
}

} // namespace listascliente

namespace kv {

using namespace listascliente;

PainelListaCliente::PainelListaCliente(TDBGrid *grade, QWidget *codigo, const QString &colunaChave)
    : m_grade(grade), m_fonte(grade->DataSource()), m_codigo(codigo), m_colunaChave(colunaChave)
{
    // The grid stays read-only, so every change to a row goes through the panel.
    grade->SetReadOnly(true);
    grade->OnDblClick = [this](TObject *) { CarregarLinha(); };
    // Without a lookup the key is checked when its text changed on leaving. A
    // lookup made before the panel owns the entry already (DefinirLookup
    // takes the exit over).
    if (auto *wc = dynamic_cast<TWinControl *>(codigo); wc && !wc->OnEnter) {
        // Shared between the two handlers so that the exit handler can compare against the text
        // captured on entry. Tabbing through without changing anything does not ask again.
        auto entrada = std::make_shared<QString>();
        wc->OnEnter = [this, entrada](TObject *) { *entrada = textoDe(m_codigo); };
        wc->OnExit = [this, entrada](TObject *) {
            const QString texto = textoDe(m_codigo);
            if (!texto.trimmed().isEmpty() && texto != *entrada)
                VerificarExistente();
        };
    }
}

PainelListaCliente::~PainelListaCliente() = default;

TDataSet *PainelListaCliente::Lista() const
{
    return m_fonte ? m_fonte->DataSet() : nullptr;
}

void PainelListaCliente::DefinirLookup(TCriadorLookup *lookup)
{
    // Kept so that CarregarLinha also runs the lookup before the existing-row question.
    m_lookup = lookup;
    // The lookup runs first; only a valid code it took leads to the check.
    if (auto *wc = dynamic_cast<TWinControl *>(m_codigo))
        wc->OnExit = [this](TObject *s) {
            if (m_lookup->ExecutarLookup(s))
                VerificarExistente();
        };
}

void PainelListaCliente::AdicionarCampo(QWidget *controle, const QString &coluna, std::function<QVariant()> le,
                                        std::function<void(const QVariant &)> mostra)
{
    // The order of m_campos is the order in which values are copied, shown, cleared and enabled.
    m_campos.push_back({controle, coluna, std::move(le), std::move(mostra)});
}

void PainelListaCliente::AdicionarLimpo(QWidget *controle)
{
    m_limpos << controle;
}

void PainelListaCliente::DefinirGravar(QWidget *controle)
{
    m_gravar = controle;
    if (auto *botao = qobject_cast<TButton *>(controle)) {
        botao->OnClick = [this](TObject *) { Gravar(); };
        return;
    }
    // On the key's way down, before the form's Enter moves the focus on.
    if (auto *wc = dynamic_cast<TWinControl *>(controle))
        wc->OnKeyDown = [this](TObject *, quint16 &key, TShiftState) {
            // Zeroing the key swallows it, so the form does not also act on this Enter.
            if (key == VK_RETURN) {
                key = 0;
                Gravar();
            }
        };
}

void PainelListaCliente::AdicionarChecagem(QWidget *controle, const QString &mensagem, std::function<bool()> valido)
{
    m_checagens.push_back({controle, mensagem, std::move(valido)});
}

QVariant PainelListaCliente::ChaveDigitada() const
{
    const QString texto = textoDe(m_codigo);
    return Chave ? Chave(texto) : QVariant(texto.trimmed());
}

bool PainelListaCliente::confere()
{
    for (const Checagem &c : m_checagens) {
        // Without a valido function, the check requires non-blank text. The first failing check
        // stops the store, and later checks are not run.
        const bool ok = c.valido ? c.valido() : !textoDe(c.controle).trimmed().isEmpty();
        if (ok)
            continue;
        // With an empty message, the control is only focused and no warning is shown.
        if (!c.mensagem.isEmpty())
            Mensagem(c.mensagem, 4);
        FocaSePossivel(c.controle);
        return false;
    }
    return true;
}

void PainelListaCliente::copiaParaLinha(TDataSet *ds, const Campo &c)
{
    TField *f = ds->FieldByName(c.coluna);
    // A custom `le` takes precedence. Otherwise the text is converted by the column's type, and a
    // conversion error propagates to Gravar's handlers.
    const QVariant v = c.le ? c.le() : valorDoTexto(textoDe(c.controle), f, m_grade, c.controle);
    if (!v.isValid() || v.isNull())
        f->Clear();
    else
        f->SetValue(v);
}

void PainelListaCliente::mostraDaLinha(TDataSet *ds, const Campo &c)
{
    TField *f = ds->FieldByName(c.coluna);
    // A control that is neither given a `mostra` nor an edit is left untouched.
    if (c.mostra)
        c.mostra(f->Value());
    else if (auto *e = qobject_cast<EditBase *>(c.controle))
        e->SetText(textoDoValor(f));
}

void PainelListaCliente::Gravar()
{
    TDataSet *ds = Lista();
    // A store already running, or the guarded locate in VerificarExistente, makes this call return
    // at once.
    if (!ds || !ds->Active() || m_gravando)
        return;
    // A disabled key control means the panel is disabled, so Enter stores nothing.
    if (auto *wc = dynamic_cast<TWinControl *>(m_codigo); wc && !wc->Enabled())
        return;
    if (!confere())
        return;
    m_gravando = true;
    try {
        if (OnGravarLinha) {
            OnGravarLinha();
        } else {
            const QVariant chave = ChaveDigitada();
            // IsEmpty is tested first so that Locate never runs on an empty list. A successful
            // Locate leaves the cursor on the row, which Edit then changes.
            const bool existe = !ds->IsEmpty() && ds->Locate(m_colunaChave, chave);
            // A new row goes after the others (of its kind, once renumbered).
            if (existe)
                ds->Edit();
            else
                ds->Append();
            TField *campoChave = ds->FieldByName(m_colunaChave);
            // The key is converted again by the key column's type, so "0012" in an integer column
            // stores 12. A blank key gives an invalid value, and the column is set to 0.
            const QVariant valorChave = valorDoTexto(chave.toString(), campoChave, m_grade, m_codigo);
            if (valorChave.isValid())
                campoChave->SetValue(valorChave);
            else
                campoChave->SetAsInteger(0);
            for (const Campo &c : m_campos)
                copiaParaLinha(ds, c);
            // novo is true exactly when no row had the key, that is when Append ran.
            if (OnPreencher)
                OnPreencher(ds, !existe);
            ds->Post();
        }
        // This also runs after a custom OnGravarLinha.
        if (OnListaAlterada)
            OnListaAlterada();
    } catch (const EAbort &) {
        if (EmEdicao(ds))
            ds->Cancel();
        m_gravando = false;
        return;
    } catch (const BaseException &e) {
        // The panel keeps what was typed, for the user to correct.
        if (EmEdicao(ds))
            ds->Cancel();
        m_gravando = false;
        Mensagem(e.message(), 4);
        return;
    }
    m_gravando = false;
    // Only a successful store clears the panel and returns the focus to the key control.
    Limpar();
    FocaSePossivel(m_codigo);
}

void PainelListaCliente::VerificarExistente()
{
    TDataSet *ds = Lista();
    if (!ds || !ds->Active() || ds->IsEmpty() || m_gravando)
        return;
    // The flag is raised around Locate so that the grid's scroll handler, which checks Gravando(),
    // leaves the panel alone while the cursor moves.
    m_gravando = true;
    const bool achou = ds->Locate(m_colunaChave, ChaveDigitada());
    m_gravando = false;
    if (!achou)
        return;
    const QString resposta = RegistroExistente();
    // "Alterar" keeps the typed key and, when CarregaAoAlterar is set, loads the row's values. The
    // panel is not cleared.
    if (resposta == QLatin1String("mrAlterar")) {
        if (CarregaAoAlterar)
            for (const Campo &c : m_campos)
                mostraDaLinha(ds, c);
        return;
    }
    // "Excluir" deletes the located row. Both it and any other answer then clear the panel.
    if (resposta == QLatin1String("mrExcluir")) {
        ds->Delete();
        if (OnListaAlterada)
            OnListaAlterada();
    }
    Limpar();
}

void PainelListaCliente::CarregarLinha()
{
    TDataSet *ds = Lista();
    auto *wc = dynamic_cast<TWinControl *>(m_codigo);
    if (!ds || !ds->Active() || ds->IsEmpty() || (wc && !wc->Enabled()))
        return;
    // The key is written as if typed, and the rest follows the same lookup-then-check path as
    // leaving the control.
    DefineTextoControle(m_codigo, ds->FieldByName(m_colunaChave)->AsString());
    FocaSePossivel(m_codigo);
    // Leading to the check as typing would: the lookup (when there is one)
    // and the existing-row question.
    if (m_lookup) {
        if (m_lookup->ExecutarLookup(m_codigo))
            VerificarExistente();
    } else {
        VerificarExistente();
    }
}

void PainelListaCliente::CarregarValores()
{
    TDataSet *ds = Lista();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    // Only an edit used as the key control receives the key's text.
    if (auto *e = qobject_cast<EditBase *>(m_codigo))
        e->SetText(textoDoValor(ds->FieldByName(m_colunaChave)));
    for (const Campo &c : m_campos)
        mostraDaLinha(ds, c);
}

void PainelListaCliente::Limpar()
{
    // Only edits are cleared here. Other controls are reset through their `mostra`, which is
    // called with an invalid QVariant.
    auto limpa = [](QWidget *w) {
        if (auto *e = qobject_cast<EditBase *>(w))
            e->Clear();
    };
    limpa(m_codigo);
    for (const Campo &c : m_campos) {
        if (c.mostra)
            c.mostra(QVariant());
        else
            limpa(c.controle);
    }
    for (QWidget *w : std::as_const(m_limpos))
        limpa(w);
}

void PainelListaCliente::Habilitar(bool habilitado)
{
    // The key control is always included, and the store control only once DefinirGravar has set
    // it.
    QList<QWidget *> controles{m_codigo};
    for (const Campo &c : m_campos)
        controles << c.controle;
    if (m_gravar)
        controles << m_gravar;
    for (QWidget *w : std::as_const(controles))
        if (auto *wc = dynamic_cast<TWinControl *>(w))
            wc->SetEnabled(habilitado);
        else if (w)
            w->setEnabled(habilitado);
}

void GravaTipoCobranca(TDataSource *lista, int cliente, int tipo, int sequencia)
{
    TDataSet *ds = lista->DataSet();
    TField *codigo = ds->FieldByName(QStringLiteral("clitctccod"));
    TField *seq = ds->FieldByName(QStringLiteral("clitcseq"));
    // Where the stored type was; 0 for a new one.
    const int atual = !ds->IsEmpty() && ds->Locate(QStringLiteral("clitctccod"), tipo) ? seq->AsInteger() : 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // Skips the type's own row and looks for the row that occupies the target sequence.
        if (codigo->AsInteger() == tipo || seq->AsInteger() != sequencia)
            continue;
        ds->Edit();
        // For example, with A at 1, B at 2 and C at 3, storing A at 2 gives atual 1. B is at 2,
        // and 2 < 1 is false, so B becomes 1. A is then set to 2, which swaps the two.
        seq->SetAsInteger(sequencia < atual ? sequencia + 1 : sequencia - 1);
        ds->Post();
        // Only the first row found at that sequence is moved.
        break;
    }
    // Locate runs again because the loop has moved the cursor away from the stored type's row.
    if (!ds->IsEmpty() && ds->Locate(QStringLiteral("clitctccod"), tipo))
        ds->Edit();
    else
        ds->Insert();
    ds->FieldByName(QStringLiteral("clitccliparcod"))->SetAsInteger(cliente);
    codigo->SetAsInteger(tipo);
    seq->SetAsInteger(sequencia);
    ds->Post();
    // Reloads the list by its sequence column after the post, which per the header renumbers it 1,
    // 2, 3 and so on.
    RecarregaLista(lista, QStringLiteral("clitcseq"), QStringLiteral("clitcseq"));
}

} // namespace kv
