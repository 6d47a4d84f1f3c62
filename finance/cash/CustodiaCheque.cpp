/*
 * Puts selected cheques into bank custody and takes one back out, each inside its own
 * EmTransacaoCheque call. GravaCustodia moves each cheque to 'CS' only if its status still matches
 * the listed one, and writes one history row per cheque. It then posts the cash credit through
 * LancarMovimentoTitulos, either one movement per cheque or one grouped movement built up across
 * the loop and posted after it. EstornaCustodia reverses that credit with a debit linked to the
 * custody movement by cxmv_estorno_cxmvcod. It also restores the cheque's status from its history.
 */
#include "finance/cash/CustodiaCheque.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidaCaixa.h"
#include "finance/cash/ListaCheques.h"
#include "finance/cash/MovimentoTitulos.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace {

// Only its address matters: both functions pass &kDonoCustodia to EmTransacaoCheque, so they share
// one owner key.
const char kDonoCustodia = 0;

// Zero or negative codes become a null QVariant, so the column is written as NULL rather than 0;
// for example, a cobranca of 0 stores NULL in doctccod.
QVariant nuloCustodia(int v) { return v > 0 ? QVariant(v) : QVariant(); }
// An empty string likewise becomes NULL rather than ''.
QVariant nuloCustodia(const QString &v) { return v.isEmpty() ? QVariant() : QVariant(v); }

} // namespace

namespace kv {

// Multiplies instead of dividing, so a zero `valor` needs no special case. For example, parte 11
// and valor 100 give 110 > 100, which is true. Exactly 10 % (parte 10) gives 100 > 100, which is
// false. With valor 0, any positive parte is true.
bool ExcedeDezPorCento(const Decimal &parte, const Decimal &valor)
{
    return parte * Decimal(10) > valor;
}

void GravaCustodia(const std::vector<ChequeCustodia> &cheques, int caixa, bool agrupar, bool outrasCobrancas,
                   const QDateTime &agora)
{
    kv::EmTransacaoCheque(&kDonoCustodia, [&] {
        // The grouped movement, filled across the loop and posted once after it; it carries the
        // caixa and the time shared by every cheque.
        LancamentoTitulos grupo;
        grupo.agrupado = true;
        grupo.caixa = caixa;
        grupo.dataLancamento = agora;
        // Stays true until the first cheque joins the group.
        bool primeiro = true;
        for (const auto &c : cheques) {
            // Only while it is still open: a second workstation custodying
            // the same cheque waits here, then finds it gone.
            const qint64 mudou = ExecutaComValores(
                QStringLiteral("update doc set docsta='CS',docdsta=:0,docfunparcod=:1,doccustoddt=:2,doctccod=:3,"
                               "docnum=:4,docbancod=:5,docag=:6,doccc=:7,docdpag=:8,docdescb=:9,docjurosb=:10,"
                               "doc_conta_id=:11,doc_notafiscal=:12,doc_cc_id=:13 where doccod=:14 and "
                               "docempparcod=:15 and docsta=:16"),
                QVariantList{agora, CodigoUsuario, agora, nuloCustodia(c.cobranca), nuloCustodia(c.numero), nuloCustodia(c.banco), nuloCustodia(c.agencia),
                             nuloCustodia(c.contaCorrente), c.pagamento, c.desconto.toVariant(), c.juros.toVariant(),
                             nuloCustodia(c.conta), nuloCustodia(c.notaFiscal), nuloCustodia(c.centroCusto), c.codigo, CodigoEmpresa,
                             c.status});
            // The update matches no row when the cheque's status differs from c.status or the row
            // is gone. Throwing here abandons every cheque already updated in this batch.
            if (mudou != 1)
                throw Exception(QStringLiteral("O documento %1 não está mais em aberto: foi alterado por outra estação.")
                                    .arg(c.codigo));
            // Built for every cheque, even when grouping, because its fields also supply the
            // group's identifying data.
            LancamentoTitulos l;
            l.caixa = caixa;
            l.dataLancamento = agora;
            l.valor = c.valor;
            l.desconto = c.desconto;
            l.juros = c.juros;
            l.numeroDocumento = c.numero;
            l.statusDocumento = c.status;
            l.documento = c.codigo;
            l.conta = c.conta;
            l.centroCusto = c.centroCusto;
            l.cobranca = c.cobranca;
            l.dataConciliacao = c.pagamento;
            l.observacao = c.observacao;
            if (!agrupar) {
                LancarMovimentoTitulos(l);
            } else {
                // With outrasCobrancas false every cheque joins. Otherwise a cheque joins only
                // when tclancx of its collection type trims to "S". A cheque that does not join
                // still goes to 'CS' and gets its history row, but no movement.
                const bool entra = !outrasCobrancas
                                   || RetornaValor(QStringLiteral("select tclancx from tc where tccod=:0"), c.cobranca)
                                              .toString()
                                              .trimmed()
                                          == QLatin1String("S");
                if (entra) {
                    grupo.valor += c.valor;
                    grupo.desconto += c.desconto;
                    grupo.juros += c.juros;
                    // Both lists are comma-terminated; for example, cheques 5 and 9 leave
                    // documentos as "5,9,". An empty documentos later means no cheque joined.
                    grupo.observacao += c.notaFiscal + QLatin1Char(',');
                    grupo.documentos += QString::number(c.codigo) + QLatin1Char(',');
                    // With distinct collection types the first cheque that
                    // joins supplies the movement's data; otherwise the last.
                    if (!outrasCobrancas || primeiro) {
                        grupo.numeroDocumento = l.numeroDocumento;
                        grupo.documento = l.documento;
                        grupo.conta = l.conta;
                        grupo.centroCusto = l.centroCusto;
                        grupo.cobranca = l.cobranca;
                        grupo.dataConciliacao = l.dataConciliacao;
                    }
                    primeiro = false;
                }
                // Set for every cheque, joined or not, so the group ends with the last cheque's
                // status.
                grupo.statusDocumento = c.status;
            }
            // The positional history row (company, cheque, 'CS', time, user) that EstornaCustodia
            // later deletes.
            ExecutaComValores(QStringLiteral("insert into docs values (:0,:1,'CS',:2,:3)"),
                              QVariantList{CodigoEmpresa, c.codigo, agora, CodigoUsuario});
        }
        // Skips the posting when no cheque joined, for example when every collection type has
        // tclancx other than "S".
        if (agrupar && !grupo.documentos.isEmpty())
            LancarMovimentoTitulos(grupo);
    });
}

// Locks the cheque, then the custody movement, so two reversals of one cheque serialise. It finds
// the status to restore, writes a debit counter-posting when a custody movement exists, and
// finally drops the 'CS' history and rewrites the cheque.
QString EstornaCustodia(int documento, bool mesmaCompetencia, const QDateTime &competencia, const QDateTime &agora)
{
    // Set only by the two early returns below. Each return leaves the lambda before any write, so
    // the cheque stays in custody.
    QString aviso;
    kv::EmTransacaoCheque(&kDonoCustodia, [&] {
        // The cheque first: a second reversal of it waits here and then
        // finds it out of custody.
        auto doc = AbreConsulta(QStringLiteral("select docsta,docnum,docv,docdescb,docjurosb,docdpag,doccxmvcod from "
                                               "doc where doccod=:0 and docempparcod=:1 for update"),
                                QVariantList{documento, CodigoEmpresa});
        if (doc->IsEmpty() || doc->FieldByName(QStringLiteral("docsta"))->AsString().trimmed() != QLatin1String("CS"))
            throw Exception(QStringLiteral("O documento %1 não está mais em custódia: foi estornado por outra estação.")
                                .arg(documento));
        // Stays 0 when doccxmvcod joins no cxmv row; then no debit is written and only the status
        // is restored.
        int movimento = 0, caixa = 0;
        QDateTime conciliacao;
        // The custody's movement, locked as every counter-posting of it is
        // written: shared by a grouped custody, each cheque takes its part.
        auto mv = AbreConsulta(QStringLiteral("select doccxmvcod,cxmvcxcod,cxmv_d_conc from doc join cxmv on "
                                              "doccxmvcod = cxmvcod and doccod=:0 and docempparcod=:1 for update of "
                                              "cxmv"),
                               QVariantList{documento, CodigoEmpresa});
        if (!mv->IsEmpty()) {
            movimento = mv->FieldByName(QStringLiteral("doccxmvcod"))->AsInteger();
            caixa = mv->FieldByName(QStringLiteral("cxmvcxcod"))->AsInteger();
            conciliacao = mv->FieldByName(QStringLiteral("cxmv_d_conc"))->AsDateTime();
        }
        // The newest history status other than 'BA' and 'CS'. For example, a history of LA then CS
        // yields LA; a history with only CS yields nothing, and the 'LA' default below applies.
        const QVariant anterior = RetornaValor(
            QStringLiteral("select docsdocsta from docs where docsdoccod=:0 and docsdocempparcod=:1 and docsdocsta not "
                           "in ('BA','CS') order by docsd desc limit 1"),
            QVariantList{documento, CodigoEmpresa});
        const QString status = anterior.toString().trimmed().isEmpty() ? QStringLiteral("LA")
                                                                       : anterior.toString().trimmed();
        // Becomes the debit's cxmv_d_conc; it is only used when a custody movement exists.
        const QDateTime dataCompetencia = mesmaCompetencia ? conciliacao : competencia;
        QVariant novoMovimento;
        if (movimento != 0) {
            // A register closed on or after this day refuses the reversal: a last close of 31/05
            // blocks a competence day of 31/05 itself.
            const QDate dia =
                mesmaCompetencia ? doc->FieldByName(QStringLiteral("docdpag"))->AsDateTime().date() : competencia.date();
            const QDate fechamento = UltimoFechamentoCaixa(caixa);
            if (fechamento >= dia) {
                aviso = QStringLiteral("A Antecipação de custódia de cheque: %1  não pode ser estornada, o caixa %2 - %3 "
                                       "deste movimento já está fechado.\r\nDt. de competencia : %4\r\nDt. Útltimo "
                                       "Fechamento : %5")
                            .arg(documento)
                            .arg(caixa)
                            .arg(RetornaValor(QStringLiteral("select cxdes from cx where cxcod =:0"), caixa).toString(),
                                 dia.toString(QStringLiteral("dd/MM/yyyy")),
                                 fechamento.toString(QStringLiteral("dd/MM/yyyy")));
                return;
            }
            // A missing account is only a warning, whereas a missing 'EL' movement type below
            // raises an exception.
            const QVariant conta = RetornaValor(QStringLiteral("select conta_id from conta where conta_descricao = "
                                                               "'ESTORNO DE CUSTODIA DE CHEQUE' and conta_tipo = 'S' "
                                                               "limit 1"));
            if (conta.isNull()) {
                aviso = QStringLiteral("É necessário configurar uma conta 'ESTORNO DE CUSTODIA DE CHEQUE' ");
                return;
            }
            // Taken before the inserts so that the cxmv row and its cxmvs status row share the
            // same code.
            const int codigo = RetornaValor(QStringLiteral("Select nextval('seq_cxmv')")).toInt();
            const QVariant tipo = RetornaValor(QStringLiteral("Select tcxmvcod from tcxmv where tcxmvsigla = 'EL'"));
            if (tipo.isNull())
                throw Exception(QStringLiteral("É necessário configurar um tipo de movimentação de caixa com a sigla "
                                               "EL (Estorno de lançamento) "));
            // The cheque's settled amount: for example, 100 face - 5 discount + 2 interest = 97.
            const Decimal valor = doc->FieldByName(QStringLiteral("docv"))->AsDecimal()
                                  - doc->FieldByName(QStringLiteral("docdescb"))->AsDecimal()
                                  + doc->FieldByName(QStringLiteral("docjurosb"))->AsDecimal();
            // A 'D' movement in status 'B' whose cxmv_estorno_cxmvcod names the custody movement,
            // which makes it that movement's live counter-posting.
            ExecutaComValores(
                QStringLiteral("Insert into cxmv (cxmvempparcod,cxmvcod,cxmvtcxmvcod,cxmvnumdoc,cxmvtipo,cxmvcxcod,"
                               "cxmvdlanc,cxmvv,cxmvfunparcod,cxmvdsis,cxmvsta,cxmv_conta_id,cxmvdoccod,cxmv_d_conc,"
                               "cxmvobs,cxmv_estorno_cxmvcod) Values (:0,:1,:2,:3,'D',:4,:5,:6,:7,:8,'B',:9,:10,:11,:12,"
                               ":13)"),
                QVariantList{CodigoEmpresa, codigo, tipo, doc->FieldByName(QStringLiteral("docnum"))->Value(), caixa,
                             agora, valor.toVariant(), CodigoUsuario, agora, conta, documento, dataCompetencia,
                             QStringLiteral("Lançamento de Estorno referente ao movimento %1").arg(movimento),
                             movimento});
            // The workstation clock, not the server time `agora`, used as both start and end of
            // the status row.
            const QDateTime estacao = QDateTime::currentDateTime();
            ExecutaComValores(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,"
                                             "cxmvsdhf,cxmvsobs,cxmvsparcod) values (:0,:1,'B',:2,:3,:4,:5)"),
                              QVariantList{CodigoEmpresa, codigo, estacao, estacao,
                                           QStringLiteral("Movimento referente a Estorno no Caixa."), CodigoUsuario});
            // The cheque's link moves to this debit; with no custody movement it stays a null
            // QVariant and doccxmvcod is cleared.
            novoMovimento = codigo;
        }
        // Removes every 'CS' history row of the cheque, so the next status lookup no longer sees
        // this custody.
        ExecutaComValores(QStringLiteral("delete from docs where docsdocsta='CS' and docsdoccod=:0 and "
                                         "docsdocempparcod=:1"),
                          QVariantList{documento, CodigoEmpresa});
        // Without a custody movement nothing settles the cheque any more.
        ExecutaComValores(QStringLiteral("update doc set docsta=:0,docdbai=null,docjurosb=0,docdescb=0,doccxmvcod=:1 "
                                         "where doccod=:2 and docempparcod=:3"),
                          QVariantList{status, novoMovimento, documento, CodigoEmpresa});
    });
    return aviso;
}

} // namespace kv
