/*
 * Checks and writes a cash transfer between two registers. ConfereTransferencia returns the first
 * failing check with the field it points at. GravaTransferencia works inside one transaction: it
 * locks both registers, records the own cheque and sets the source's cheque counter when asked,
 * then inserts a debit and a credit movement, each with a closed history row. The two movements
 * share type, timestamp, value and cheque key, and each stores the other's key.
 */
#include "finance/cash/TransferenciaCaixa.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/RotinasTexto.h"
#include "core/TControleTransacao.h"
#include "core/ValidaCaixa.h"
#include "finance/cash/FechamentoCaixa.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"

#include <QVariantList>

#include <algorithm>

namespace {

// One half of the transfer with its closed history row; `numero` is the
// other register, `par` the other half.
void insereMovimento(int codigo, int par, int tipo, int numero, const QString &direcao, int caixa,
                     const QDateTime &momento, const kv::Decimal &valor, int conta, const QString &observacao,
                     const QDate &conciliacao, int cheque, const QString &historico)
{
    // Each half is written with status "B" and with the other register's code as its document
    // number, in text form. The server time is used both as launch and as system date.
    ExecutaSQL(QStringLiteral("insert into cxmv (cxmvempparcod,cxmvcod,cxmvtcxmvcod,cxmvnumdoc,cxmvtipo,cxmvcxcod, "
                              "cxmvdlanc,cxmvv,cxmvfunparcod,cxmv_conta_id,cxmvobs,cxmvdsis,cxmvsta ,cxmv_d_conc,"
                              "cxmv_cheq_id_transf,cxmv_transf_cxmvcod) values (:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,"
                              ":12,:13,:14,:15)"),
               QVariantList{CodigoEmpresa, codigo, tipo, QString::number(numero), direcao, caixa, momento,
                            valor.toVariant(), CodigoUsuario, conta, observacao, momento, QStringLiteral("B"),
                            conciliacao, cheque, par});
    // The history row's start and end both use the local clock, not the server time of the
    // movement.
    const QDateTime agora = QDateTime::currentDateTime();
    ExecutaSQL(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,cxmvsdhf,"
                              "cxmvsobs,cxmvsparcod) values (:0,:1,'B',:2,:3,:4,:5)"),
               QVariantList{CodigoEmpresa, codigo, agora, agora, historico, CodigoUsuario});
}

} // namespace

namespace kv {

// Static so ConfereTransferencia and the lock in GravaTransferencia show the identical text for a
// closed day.
const QString &MensagemEnvioFechado()
{
    static const QString texto = QStringLiteral("Data de Lançamento não permitida. Caixa de envio fechado.");
    return texto;
}

const QString &MensagemDestinoFechado()
{
    static const QString texto = QStringLiteral("Data de Lançamento não permitida. Caixa de destino fechado.");
    return texto;
}

// Checks run in order and the first failure wins. Example: source 0 and destination 0 reports only
// the missing source. The source's closed day is reported before the destination is even checked.
RecusaTransferencia ConfereTransferencia(const TransferenciaCaixa &t)
{
    if (t.origem <= 0)
        return {QStringLiteral("Informe de qual caixa saíra a transferência."), CampoTransferencia::Origem};
    if (!DataCaixaAberta(t.origem, t.conciliacaoDebito))
        return {MensagemEnvioFechado(), CampoTransferencia::ConciliacaoDebito};
    if (t.destino <= 0)
        return {QStringLiteral("Informe para qual caixa irá a transferência."), CampoTransferencia::Destino};
    if (!DataCaixaAberta(t.destino, t.conciliacaoCredito))
        return {MensagemDestinoFechado(), CampoTransferencia::ConciliacaoCredito};
    if (t.origem == t.destino)
        return {QStringLiteral("A transferência deve ser feita entre caixas distintos."), CampoTransferencia::Origem};
    if (t.contaCredito <= 0)
        return {QStringLiteral("Informe a Conta Crédito de Transferência."), CampoTransferencia::ContaCredito};
    if (t.contaDebito <= 0)
        return {QStringLiteral("Informe a Conta Débito de Transferência."), CampoTransferencia::ContaDebito};
    // Zero and negative values are refused alike.
    if (t.valor <= Decimal())
        return {QStringLiteral("Informe o valor."), CampoTransferencia::Valor};
    // Without a number the cheque could not be told apart and the account's
    // counter would drop to zero.
    if (t.cheque && SoDigitos(t.numeroCheque).left(6).toInt() <= 0)
        return {QStringLiteral("Informe o número do cheque"), CampoTransferencia::NumeroCheque};
    return {};
}

bool CobrancaChequeTransferencia(int cobranca)
{
    // True when a tc row with that code has tctdoc 'CH'.
    return ExisteRegistro(QStringLiteral("select tctdoc from tc where tctdoc='CH' and tccod=:0 limit 1"), cobranca);
}

QString ObservacaoDebitoTransferencia(int destino)
{
    return QStringLiteral("Deb.Transf-Cx.Dest:") + QString::number(destino);
}

QString ObservacaoCreditoTransferencia(int origem)
{
    return QStringLiteral("Cred.Transf-Cx.Orig:") + QString::number(origem);
}

// Returns the cheque's key, or 0 without a cheque.
int GravaTransferencia(const TransferenciaCaixa &t, const void *dono)
{
    int cheque = 0;
    TControleTransacao::IniciarTransacao(dono);
    try {
        // Both registers for key share, lower code first, as every posting
        // does: a closing of either waits, and one made before is seen.
        const int primeiro = std::min(t.origem, t.destino);
        const int segundo = std::max(t.origem, t.destino);
        // Each register is locked with its own day and message: the source with the debit day and
        // sending message, the destination with the credit day and destination message.
        auto trava = [&](int caixa) {
            const bool origem = caixa == t.origem;
            TravaCaixaParaLancamento(caixa, (origem ? t.conciliacaoDebito : t.conciliacaoCredito).date(),
                                     origem ? MensagemEnvioFechado() : MensagemDestinoFechado());
        };
        trava(primeiro);
        trava(segundo);
        if (t.cheque) {
            // A key drawn by nextval is not returned on rollback, so a failed transfer leaves a
            // gap in the cheque keys.
            cheque = RetornaValor(QStringLiteral("select nextval('seq_cheque')")).toInt();
            const QString numero = SoDigitos(t.numeroCheque).left(6);
            // The value is stored as text with four decimals and the bank comes from the source
            // register. Agency and account are trimmed and cut to 10 characters, and the last two
            // columns stay null.
            ExecutaSQL(QStringLiteral("insert into cheque values (:0,now(),:1,:2,:3,:4,:5,:6,:7,null,null)"),
                       QVariantList{cheque, CodigoUsuario, numero, t.valor.toString(4),
                                    RetornaValor(QStringLiteral("select cxbancod from cx where cxcod=:0"), t.origem),
                                    t.agencia.trimmed().left(10), t.contaCorrente.trimmed().left(10),
                                    t.emitente.left(40)});
            // The source account's counter takes this cheque's number.
            ExecutaSQL(QStringLiteral("update cx set cxcheque=:0 where cxcod =:1"),
                       QVariantList{numero.toInt(), t.origem});
        }
        const QDateTime momento = DataHoraServidor();
        // Both keys are drawn before either insert so each half can store the other's key.
        const int debito = RetornaValor(QStringLiteral("Select nextval('seq_cxmv')")).toInt();
        const int credito = RetornaValor(QStringLiteral("Select nextval('seq_cxmv')")).toInt();
        const int tipo = TipoMovimentoCaixa(QStringLiteral("TR"));
        insereMovimento(debito, credito, tipo, t.destino, QStringLiteral("D"), t.origem, momento, t.valor, t.contaDebito,
                        t.observacaoDebito, t.conciliacaoDebito.date(), cheque, ObservacaoDebitoTransferencia(t.destino));
        insereMovimento(credito, debito, tipo, t.origem, QStringLiteral("C"), t.destino, momento, t.valor, t.contaCredito,
                        t.observacaoCredito, t.conciliacaoCredito.date(), cheque, ObservacaoCreditoTransferencia(t.origem));
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        // Any failure, including a closed day found under the lock, undoes the cheque, the counter
        // and both movements before the error is raised again.
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    return cheque;
}

} // namespace kv
