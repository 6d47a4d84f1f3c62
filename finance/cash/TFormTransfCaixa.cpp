/*
 * Builds the transfer screen: a debit group with the source register, outgoing account, collection
 * type, cheque fields, reconciliation date and remark, a credit group with the destination,
 * incoming account, date and remark, and the amount below both. Lookups fill the descriptions; the
 * source lookup also fills the cheque edits, the destination search leaves out the source, and the
 * collection type switches cheque mode. tbNovoClick clears the screen, preselects a transfer
 * collection type and enters input mode. tbGravarClick gathers the edits into a
 * kv::TransferenciaCaixa, lets kv::ConfereTransferencia refuse it with a field to focus, then
 * kv::GravaTransferencia writes it. Entrando decides which controls are editable and whether
 * Escape or closing asks first.
 */
#include "finance/cash/TFormTransfCaixa.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "finance/cash/PainelCheque.h"
#include "finance/cash/TransferenciaCaixa.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QDateTime>

TFormTransfCaixa *FormTransfCaixa = nullptr;

namespace {

// The lookups, the destination search and the save all read the code edits through this one call.
int codigo(const TEdit *e)
{
    // A code typed, 0 when empty; one that is no whole number is refused.
    return TextoParaInteiro(e->Text());
}

// tipo is placed into both statements as a quoted literal: "S" gives the accounts with conta_tipo
// 'S' for the debit side, "E" those with 'E' for the credit side. Both statements skip accounts
// whose status is 'I'; the first turns a typed id into its description, the second searches by
// description and also returns the account group's name.
TProvedorSQL provedorConta(const char *tipo)
{
    const QString t = QString::fromLatin1(tipo);
    return ProvedorSQL(QStringLiteral("select conta_descricao from conta where conta_id=:0 and conta_status<>'I' and "
                                      "conta_tipo='")
                           + t + QStringLiteral("'"),
                       QStringLiteral("select conta_id,conta_descricao,conta_codigo,gc_descricao from conta join "
                                      "grupo_conta on conta_gc_id=gc_id where conta_descricao like :0 and "
                                      "conta_status<>'I' and conta_tipo='")
                           + t + QStringLiteral("' order by conta_descricao"));
}

} // namespace

TFormTransfCaixa::TFormTransfCaixa(QWidget *parent) : TFormBase(parent)
{
    using namespace kv;
    SetName(QStringLiteral("FormTransfCaixa"));
    SetCaption(QStringLiteral("Transferência entre Caixas"));
    SetKeyPreview(true);
    // BarraPadrao fills each member pointer it is given with its button, which is why tbNovo,
    // tbGravar, tbAjuda and tbSair can be wired further down.
    ToolBar1 = BarraPadrao(this, {{&tbNovo, "tbNovo"}, {&tbGravar, "tbGravar"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"},
                                  {&tbSair, "tbSair"}},
                           60, 36);
    GroupDebito = new TGroupBox(this, QStringLiteral("Caixa Débito"));
    GroupDebito->SetName(QStringLiteral("GroupDebito"));
    GroupDebito->setGeometry(8, 44, 480, 330);
    const CodigoBusca cxd = CodigoComBusca(GroupDebito, "EditCxDCod", "Do Caixa", 8, 16);
    // CodigoComBusca returns the code edit, the description edit and the button together; the
    // comma expressions store all three in their members.
    EditCxDCod = cxd.codigo, EditCxDDes = cxd.descricao, bbCxD = cxd.botao;
    bbCxD->SetName(QStringLiteral("bbCxD"));
    const CodigoBusca contad =
        CodigoComLookup(GroupDebito, "EditContaD", "Conta Débito Transf.", 8, 62, provedorConta("S"));
    EditContaD = contad.codigo, EditContaDDes = contad.descricao, bbContaD = contad.botao;
    bbContaD->SetName(QStringLiteral("bbContaD"));
    const CodigoBusca tc = CodigoComBusca(GroupDebito, "EditTCCod", "Cobrança Transf", 8, 108);
    EditTCCod = tc.codigo, EditTCDes = tc.descricao, bbTC = tc.botao;
    bbTC->SetName(QStringLiteral("bbTC"));
    // Both the by-code and the search statement keep to collection types with tctransf 'S', so a
    // typed code of any other type finds no description.
    LookupTC = new TCriadorLookup(
        EditTCCod, {EditTCDes}, bbTC,
        ProvedorSQL(QStringLiteral("select tcdes from tc where tctransf='S' and tccod = :0"),
                    QStringLiteral("select tccod,tcdes from tc where tctransf='S' and tcdes like :0 order by tcdes")));
    GroupCheque = new TGroupBox(GroupDebito, QStringLiteral("Cheque"));
    GroupCheque->SetName(QStringLiteral("GroupCheque"));
    GroupCheque->setGeometry(8, 156, 464, 64);
    EditNCheque = TextoFiltroEm(GroupCheque, "EditNCheque", "N.Cheque", 8, 16, 80);
    EditAg = TextoFiltroEm(GroupCheque, "EditAg", "Agência", 96, 16, 70);
    EditCC = TextoFiltroEm(GroupCheque, "EditCC", "C.Corr", 174, 16, 90);
    EditEmitente = TextoFiltroEm(GroupCheque, "EditEmitente", "Emitente", 272, 16, 184);
    (new TCompCtrl(EditNCheque))->AceitarDigitos();
    // The cheque number takes digits only, at most six; the other limits match the widths of the
    // cheque fields.
    EditNCheque->SetMaxLength(6);
    EditAg->SetMaxLength(10);
    EditCC->SetMaxLength(10);
    EditEmitente->SetMaxLength(40);
    RotuloEm(GroupDebito, "Dt.Conc", 8, 226);
    DTPDConcD = DataEm(GroupDebito, "DTPDConcD", 8, 242);
    EditObsDeb = TextoFiltroEm(GroupDebito, "EditObsDeb", "Observação", 8, 272, 464);
    // Created only after the cheque edits exist, because the source lookup writes into them as
    // well as into the description; ProvedorContaCheque(false) supplies its statements.
    LookupCxD = new TCriadorLookup(EditCxDCod, {EditCxDDes, EditNCheque, EditAg, EditCC, EditEmitente}, bbCxD,
                                   ProvedorContaCheque(false));

    GroupCredito = new TGroupBox(this, QStringLiteral("Caixa Crédito"));
    GroupCredito->SetName(QStringLiteral("GroupCredito"));
    GroupCredito->setGeometry(496, 44, 480, 330);
    const CodigoBusca cxc = CodigoComBusca(GroupCredito, "EditCxCCod", "Para Caixa", 8, 16);
    EditCxCCod = cxc.codigo, EditCxCDes = cxc.descricao, bbCxC = cxc.botao;
    bbCxC->SetName(QStringLiteral("bbCxC"));
    // The source is never offered as the destination.
    LookupCxC = new TCriadorLookup(EditCxCCod, {EditCxCDes}, bbCxC, [this](QObject *s, quint8 tipo, QString &sql) {
        // The provider is built anew on each call, so the exclusion reads the source code as it
        // stands at search time rather than when the form was built.
        ProvedorSQL(QStringLiteral("select cxdes from cx where cxcod = :0"), SqlBuscaDestino())(s, tipo, sql);
    });
    const CodigoBusca contac =
        CodigoComLookup(GroupCredito, "EditContaC", "Conta Crédito Transferência", 8, 62, provedorConta("E"));
    EditContaC = contac.codigo, EditContaCDes = contac.descricao, bbContaC = contac.botao;
    bbContaC->SetName(QStringLiteral("bbContaC"));
    RotuloEm(GroupCredito, "Dt.Conc", 8, 226);
    DTPDConcC = DataEm(GroupCredito, "DTPDConcC", 8, 242);
    EditObsCred = TextoFiltroEm(GroupCredito, "EditObsCred", "Observação", 8, 272, 464);
    EditValor = TextoFiltroEm(this, "EditValor", "Valor", 8, 380, 120);
    (new TCompCtrl(EditValor))->AceitarNumeros();
    resize(990, 440);

    bbCxC->OnClick = [this](TObject *) {
        // A destination is refused while the source is empty or zero, and its code is blanked;
        // SqlBuscaDestino needs the source code to leave it out.
        if (codigo(EditCxDCod) <= 0) {
            Mensagem(QStringLiteral("Informe de qual caixa saíra a transferência."), 4);
            EditCxCCod->SetText(QString());
            return;
        }
        // Only a lookup that reports a choice goes on to fill the default remarks.
        if (LookupCxC->ExecutarLookup(bbCxC))
            DestinoEscolhido();
    };
    bbTC->OnClick = [this](TObject *) {
        // Whether the type came through the button or was typed and left, cheque mode is worked
        // out again from the new code.
        LookupTC->ExecutarLookup(bbTC);
        AtualizaModoCheque();
    };
    EditTCCod->OnExit = [this](TObject *s) {
        LookupTC->EditExit(s);
        AtualizaModoCheque();
    };
    tbNovo->OnClick = [this](TObject *) { tbNovoClick(); };
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(63); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        // Every key but Escape goes to the shared form key handling.
        if (k != VK_ESCAPE)
            return TeclaForm(nullptr, k, nullptr, this);
        // Escape is swallowed here. While idle it closes the form; during entry it asks, and on
        // answer 6 it returns to idle and blanks every edit, descriptions included.
        k = 0;
        if (!Entrando) {
            Close();
            return;
        }
        if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 1) == 6) {
            estadoEntrada(false);
            for (TEdit *e : findChildren<TEdit *>())
                e->SetText(QString());
        }
    };
    OnCloseQuery = [this](TObject *, bool &pode) {
        // Nothing to save while idle, so the close goes ahead. Answer 6 saves and lets the form
        // close only if the save returned true, 7 closes without saving, and any other answer
        // keeps the form open.
        if (!Entrando)
            return;
        switch (Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2)) {
        case 6:
            pode = tbGravarClick();
            break;
        case 7:
            break;
        default:
            pode = false;
        }
    };
    // The form opens idle: every listed edit read-only and only Novo enabled.
    estadoEntrada(false);
}

TFormTransfCaixa::~TFormTransfCaixa()
{
    if (FormTransfCaixa == this)
        FormTransfCaixa = nullptr;
}

void TFormTransfCaixa::estadoEntrada(bool entrando)
{
    // The description edits are not in the lists, so they keep the read-only state the lookup
    // helpers gave them.
    Entrando = entrando;
    tbNovo->SetEnabled(!entrando);
    tbGravar->SetEnabled(entrando);
    for (TEdit *e : {EditCxDCod, EditContaD, EditTCCod, EditObsDeb, EditCxCCod, EditContaC, EditObsCred, EditValor,
                     EditNCheque, EditAg, EditCC, EditEmitente})
        e->SetReadOnly(!entrando);
    for (QWidget *w : std::initializer_list<QWidget *>{bbCxD, bbContaD, bbTC, bbCxC, bbContaC, DTPDConcD, DTPDConcC})
        w->setEnabled(entrando);
    // The cheque edits set just above are overridden at once, since AtualizaModoCheque also
    // requires cheque mode for them to be writable.
    AtualizaModoCheque();
}

void TFormTransfCaixa::AtualizaModoCheque()
{
    const int tc = codigo(EditTCCod);
    // The check tc > 0 comes first, so an empty or zero code never reaches
    // CobrancaChequeTransferencia.
    ModoCheque = tc > 0 && kv::CobrancaChequeTransferencia(tc);
    for (TEdit *e : {EditNCheque, EditAg, EditCC, EditEmitente}) {
        // Example: code 5 of a cheque type during entry gives white, writable edits; the same code
        // while idle gives white but read-only ones; code 0 gives grey, read-only edits.
        e->SetColor(ModoCheque ? clWindow : clBtnFace);
        e->SetReadOnly(!(ModoCheque && Entrando));
    }
}

void TFormTransfCaixa::tbNovoClick()
{
    // Every edit of the form is blanked, descriptions included, before the defaults go in.
    for (TEdit *e : findChildren<TEdit *>())
        e->SetText(QString());
    const QVariantList tipo =
        RetornaValor(QStringLiteral("select tccod,tcdes from tc where tctransf='S' and tctdoc='DH' limit 1")).toList();
    // When no row comes back, value(0) is an invalid QVariant whose toInt() is 0, so the
    // collection type stays blank.
    if (tipo.value(0).toInt() > 0) {
        EditTCCod->SetText(tipo.value(0).toString());
        EditTCDes->SetText(tipo.value(1).toString());
    }
    const QDateTime agora = DataHoraServidor();
    // Both reconciliation dates start at DataHoraServidor's value, not the workstation clock.
    DTPDConcD->SetDateTime(agora);
    DTPDConcC->SetDateTime(agora);
    // Focus moves only after entry mode has lifted read-only from the source edit.
    estadoEntrada(true);
    EditCxDCod->setFocus();
}

QString TFormTransfCaixa::SqlBuscaDestino() const
{
    // Example: source 3 gives "... and cxcod not in (select cxcod from cx where cxcod=3) order by
    // cxdes"; an empty source puts 0 there.
    return QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 and cxcod not in (select cxcod from cx "
                          "where cxcod=")
           + QString::number(codigo(EditCxDCod)) + QStringLiteral(") order by cxdes");
}

void TFormTransfCaixa::DestinoEscolhido()
{
    // A remark already typed is kept; each side's default is built from the other side's register
    // code.
    if (EditObsDeb->Text().isEmpty())
        EditObsDeb->SetText(kv::ObservacaoDebitoTransferencia(codigo(EditCxCCod)));
    if (EditObsCred->Text().isEmpty())
        EditObsCred->SetText(kv::ObservacaoCreditoTransferencia(codigo(EditCxDCod)));
}

bool TFormTransfCaixa::tbGravarClick()
{
    // Returns false both to the button and to OnCloseQuery, where false keeps the form open.
    if (!Entrando)
        return false;
    // A blank amount becomes a zero formatted as #,##0.00, so it passes the numeric check and
    // reaches ConfereTransferencia as zero.
    if (EditValor->Text().trimmed().isEmpty())
        EditValor->SetText(kv::Decimal().format(u"#,##0.00"));
    if (!kv::TextoNumerico(EditValor->Text())) {
        EditValor->setFocus();
        Mensagem(ValorInvalidoCampo(QStringLiteral("Valor")), 4);
        return false;
    }
    kv::TransferenciaCaixa t;
    t.origem = codigo(EditCxDCod);
    t.destino = codigo(EditCxCCod);
    t.contaDebito = codigo(EditContaD);
    t.contaCredito = codigo(EditContaC);
    t.valor = TextoParaValor(EditValor->Text());
    t.conciliacaoDebito = DTPDConcD->DateTime();
    t.conciliacaoCredito = DTPDConcC->DateTime();
    t.observacaoDebito = EditObsDeb->Text();
    t.observacaoCredito = EditObsCred->Text();
    // Recomputed just before it is read, so the flag follows the collection code as it stands now
    // even if the edit changed without its exit handler running.
    AtualizaModoCheque();
    t.cheque = ModoCheque;
    t.numeroCheque = EditNCheque->Text();
    t.agencia = EditAg->Text();
    t.contaCorrente = EditCC->Text();
    t.emitente = EditEmitente->Text();
    const kv::RecusaTransferencia recusa = kv::ConfereTransferencia(t);
    // An empty message means the transfer was accepted; otherwise campo names the control to
    // focus, and Nenhum focuses none before the message is shown.
    if (!recusa.mensagem.isEmpty()) {
        QWidget *foco = nullptr;
        switch (recusa.campo) {
        case kv::CampoTransferencia::Origem: foco = EditCxDCod; break;
        case kv::CampoTransferencia::ConciliacaoDebito: foco = DTPDConcD; break;
        case kv::CampoTransferencia::Destino: foco = EditCxCCod; break;
        case kv::CampoTransferencia::ConciliacaoCredito: foco = DTPDConcC; break;
        case kv::CampoTransferencia::ContaCredito: foco = EditContaC; break;
        case kv::CampoTransferencia::ContaDebito: foco = EditContaD; break;
        case kv::CampoTransferencia::Valor: foco = EditValor; break;
        case kv::CampoTransferencia::NumeroCheque: foco = EditNCheque; break;
        case kv::CampoTransferencia::Nenhum: break;
        }
        if (foco)
            foco->setFocus();
        Mensagem(recusa.mensagem, 4);
        return false;
    }
    // A std::exception from the write is shown and the form stays in entry mode with every value
    // kept, so the user can correct and save again.
    try {
        kv::GravaTransferencia(t, this);
    } catch (const std::exception &e) {
        Mensagem(QString::fromUtf8(e.what()), 4);
        return false;
    }
    // Back to idle with the written transfer still on screen; Novo clears it.
    estadoEntrada(false);
    return true;
}
