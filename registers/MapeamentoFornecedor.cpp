/*
 * Wires the controls of one supplier code mapping: two code edits, each with a lookup and a
 * description edit, an optional insert button, and a read-only grid over a cached dataset. When
 * the first code's lookup accepts a code, VerificaExistente looks for a row that already holds it
 * and offers it for altering or deletion. gravaLinha checks both codes against their lookups' SQL,
 * then edits or appends the row and clears the edits. Rows are written only while the editando
 * callback returns true, and a fornecedor code of 0 or less blocks the first code. Focus leaving
 * the group for another widget in the same window clears the edits.
 */
#include "registers/MapeamentoFornecedor.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TextoControles.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

#include <QAbstractButton>
#include <QApplication>

namespace kv {

namespace {

// The one warning shared by the key press and the button of the first code whenever the supplier
// has no code yet.
QString gravarAntes()
{
    return QStringLiteral("É necessário primeiro gravar o fornecedor.");
}

} // namespace

// The object is parented to the group widget, so it lives as long as the controls it hooks. Both
// lookups are held through QPointer, and each use checks them for null first.
MapeamentoFornecedor::MapeamentoFornecedor(const DefinicaoMapeamento &definicao, TDataSet *dados,
                                           const ControlesMapeamento &controles, TProvedorSQL provedorNota,
                                           TProvedorSQL provedorEntrada, std::function<bool()> editando,
                                           std::function<int()> fornecedor)
    : QObject(controles.grupo), d_(definicao), dados_(dados), c_(controles), provedorNota_(std::move(provedorNota)),
      provedorEntrada_(std::move(provedorEntrada)), editando_(std::move(editando)), fornecedor_(std::move(fornecedor))
{
    // The buttons' own handlers, bound before the lookups, stay theirs: the
    // lookups call them with the code edit as Sender when it is left.
    c_.botaoNota->OnClick = [this](TObject *s) { notaClick(s); };
    // The lookup gets the code edit, its description edit, the button and the SQL provider. It
    // takes over the button's click and the edit's exit.
    lookupNota_ = new TCriadorLookup(c_.nota, {c_.notaDes}, c_.botaoNota, provedorNota_);
    // With an insert button, the second code's button keeps whatever handler it already had.
    // entradaClick writes the row, so it is bound only when no insert button does that.
    if (!c_.inserir)
        c_.botaoEntrada->OnClick = [this](TObject *s) { entradaClick(s); };
    lookupEntrada_ = new TCriadorLookup(c_.entrada, {c_.entradaDes}, c_.botaoEntrada, provedorEntrada_);

    // A new supplier has no code yet: every key says so first.
    c_.nota->OnKeyPress = [this](TObject *s, QChar &k) {
        // The warning repeats on every key while the supplier is unsaved. Every key except the
        // blank is still passed on to the lookup afterwards.
        if (editando_() && fornecedor_() <= 0) {
            Mensagem(gravarAntes(), 4);
            // The blank would open the lookup, which says the same again.
            if (k == QLatin1Char(' ')) {
                k = QChar();
                return;
            }
        }
        // QPointer turns null if the lookup was destroyed, and the key is then left alone.
        if (lookupNota_)
            lookupNota_->EditKeyPress(s, k);
    };
    // Enter in the second code writes the row only when there is no insert button to do it.
    if (!c_.inserir)
        c_.entrada->OnKeyPress = [this](TObject *s, QChar &k) {
            // Character 13 is the carriage return that Enter produces.
            if (k == QChar(13)) {
                entradaTecla(k);
                return;
            }
            if (lookupEntrada_)
                lookupEntrada_->EditKeyPress(s, k);
        };
    if (c_.inserir)
        c_.inserir->OnClick = [this](TObject *) { Inserir(); };
    // The grid only shows rows. Changes go through the edits, and a double click copies a row into
    // them.
    c_.grade->SetReadOnly(true);
    c_.grade->OnDblClick = [this](TObject *) { CopiaLinha(); };
    // focusChanged fires for the whole application. Using this as the context object disconnects
    // it when the mapping is destroyed.
    connect(qApp, &QApplication::focusChanged, this, &MapeamentoFornecedor::focoFora);
}

MapeamentoFornecedor::~MapeamentoFornecedor() = default;

// The provider writes the statement into its out-parameter, and tipo is passed through unchanged.
// gravaLinha asks for tipo 1 to check that a code exists.
QString MapeamentoFornecedor::sql(const TProvedorSQL &provedor, QWidget *edit, quint8 tipo) const
{
    QString texto;
    provedor(edit, tipo, texto);
    return texto;
}

// With integer codes, " 12 " gives 12, while "ab" or an empty text gives 0. Otherwise the trimmed
// text is returned, so the Locate and the stored value match the column's type.
QVariant MapeamentoFornecedor::codigo(const TEdit *edit) const
{
    const QString texto = edit->Text().trimmed();
    if (!d_.inteiro)
        return texto;
    bool ok = false;
    const int n = texto.toInt(&ok);
    return ok ? QVariant(n) : QVariant(0);
}

// The warning is given only when the button is the Sender. When the edit is the Sender, because it
// was left, its key press has already warned. The existing row is looked for only when the lookup
// accepted the code.
void MapeamentoFornecedor::notaClick(TObject *Sender)
{
    const bool botao = qobject_cast<QAbstractButton *>(Sender) != nullptr;
    if (botao && fornecedor_() <= 0) {
        Mensagem(gravarAntes(), 4);
        return;
    }
    if (lookupNota_ && lookupNota_->ExecutarLookup(Sender))
        VerificaExistente();
}

// Leaving the edit only validates the code through the lookup. Only a click on the button also
// writes the row.
void MapeamentoFornecedor::entradaClick(TObject *Sender)
{
    const bool tomado = lookupEntrada_ && lookupEntrada_->ExecutarLookup(Sender);
    if (tomado && qobject_cast<QAbstractButton *>(Sender))
        gravaLinha(false);
}

// The key is cleared so that Enter goes no further. The row is written without warnings for empty
// codes, and the focus still moves to the empty edit.
void MapeamentoFornecedor::entradaTecla(QChar &Key)
{
    Key = QChar();
    if (!lookupEntrada_)
        return;
    // An unchanged code only gets its description back.
    const bool alterado = lookupEntrada_->CodigoAlterado();
    if (lookupEntrada_->ExecutarLookup(c_.entrada) && alterado)
        gravaLinha(false);
}

bool MapeamentoFornecedor::EntradaFocada() const
{
    return QApplication::focusWidget() == c_.entrada;
}

// Without an insert button, the second code and its description are cleared first, so the row's
// values or a new code replace them. Nothing is offered when the first code is empty, the cache
// has no rows, or no row holds the code.
void MapeamentoFornecedor::VerificaExistente()
{
    if (!editando_())
        return;
    if (!c_.inserir) {
        c_.entrada->Clear();
        c_.entradaDes->Clear();
    }
    const QString nota = c_.nota->Text().trimmed();
    // A successful Locate leaves the cursor on the matching row, which the field reads and the
    // Delete below then use.
    if (nota.isEmpty() || dados_->IsEmpty() || !dados_->Locate(QString::fromLatin1(d_.colunaNota), codigo(c_.nota)))
        return;
    // The choice comes back as a string: "mrAlterar" loads the row, "mrExcluir" deletes it, and
    // any other answer just clears the edits.
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        auto valor = [this](const char *campo) { return dados_->FieldByName(QString::fromLatin1(campo))->AsString(); };
        // Each code first: its change clears the description it then takes.
        c_.nota->SetText(valor(d_.colunaNota));
        c_.notaDes->SetText(valor(d_.campoDesNota));
        c_.entrada->SetText(valor(d_.colunaEntrada));
        c_.entradaDes->SetText(valor(d_.campoDesEntrada));
        FocaSePossivel(c_.nota);
    } else if (escolha == QLatin1String("mrExcluir")) {
        // This deletes the row found by the Locate above.
        dados_->Delete();
        LimpaEdits();
    } else {
        LimpaEdits();
    }
}

// Both codes are checked in order. The first one that is empty or unknown to its lookup gets the
// focus, and false is returned without writing anything.
bool MapeamentoFornecedor::gravaLinha(bool avisa)
{
    if (!editando_())
        return false;
    // The provider is held by reference, which is only valid while the members it refers to exist,
    // as they do during this call.
    struct Codigo {
        TEdit *edit;
        const TProvedorSQL &provedor;
        const char *falta;
    };
    const Codigo codigos[] = {{c_.nota, provedorNota_, d_.faltaNota}, {c_.entrada, provedorEntrada_, d_.faltaEntrada}};
    for (const Codigo &c : codigos) {
        if (c.edit->Text().trimmed().isEmpty()) {
            // A null warning text skips the message, but the focus still moves to the empty edit.
            if (avisa && c.falta)
                Mensagem(QString::fromUtf8(c.falta), 4);
            FocaSePossivel(c.edit);
            return false;
        }
        // Only a code its lookup knows is taken.
        if (!ExisteRegistro(sql(c.provedor, c.edit, 1), codigo(c.edit))) {
            FocaSePossivel(c.edit);
            return false;
        }
    }
    auto campo = [this](const char *nome) { return dados_->FieldByName(QString::fromLatin1(nome)); };
    const QVariant nota = codigo(c_.nota);
    // The first code is the row's identity: an existing row with it is edited, so each first code
    // has at most one row.
    if (!dados_->IsEmpty() && dados_->Locate(QString::fromLatin1(d_.colunaNota), nota))
        dados_->Edit();
    else
        dados_->Append();
    // A null company column means the rows are not separated by company.
    if (d_.colunaEmpresa)
        campo(d_.colunaEmpresa)->SetAsInteger(CodigoEmpresa);
    campo(d_.colunaFornecedor)->SetAsInteger(fornecedor_());
    campo(d_.colunaNota)->SetValue(nota);
    campo(d_.colunaEntrada)->SetValue(codigo(c_.entrada));
    // Post writes into the cached dataset only. The edits are then cleared and the focus returns
    // to the first code, ready for the next mapping.
    dados_->Post();
    LimpaEdits();
    FocaSePossivel(c_.nota);
    return true;
}

void MapeamentoFornecedor::Inserir()
{
    // The button path is the only caller that asks for warnings on empty codes.
    gravaLinha(true);
}

// Only the two codes are copied from the grid's current row. The focus goes to the second code,
// where its Enter or lookup can write the row again.
void MapeamentoFornecedor::CopiaLinha()
{
    if (!dados_->Active() || dados_->IsEmpty())
        return;
    c_.nota->SetText(dados_->FieldByName(QString::fromLatin1(d_.colunaNota))->AsString());
    c_.entrada->SetText(dados_->FieldByName(QString::fromLatin1(d_.colunaEntrada))->AsString());
    FocaSePossivel(c_.entrada);
}

void MapeamentoFornecedor::LimpaEdits()
{
    // The description edits are cleared too, so no stale description stays beside an empty code.
    for (TEdit *e : {c_.nota, c_.notaDes, c_.entrada, c_.entradaDes})
        e->Clear();
}

void MapeamentoFornecedor::Habilita(bool editando)
{
    c_.nota->SetReadOnly(!editando);
    c_.entrada->SetReadOnly(!editando);
    // The insert button may be null, so each button is checked before it is enabled.
    for (TButton *b : {c_.botaoNota, c_.botaoEntrada, c_.inserir})
        if (b)
            b->SetEnabled(editando);
}

// When either widget is null, focus went to or came from outside the application, and the edits
// are kept.
void MapeamentoFornecedor::focoFora(QWidget *antes, QWidget *agora)
{
    // Another window (a lookup, a message) does not count as leaving.
    if (!antes || !agora || agora->window() != c_.grupo->window())
        return;
    // Only a move from inside the group to outside it clears the edits. Moves between the group's
    // own edits keep them.
    if (c_.grupo->isAncestorOf(antes) && !c_.grupo->isAncestorOf(agora))
        LimpaEdits();
}

} // namespace kv
