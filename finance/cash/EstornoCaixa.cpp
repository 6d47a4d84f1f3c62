/*
 * Reverses cash movements inside database transactions. BloqueiaMovimentoCaixa locks one movement
 * row and reads it. MovimentoParaEstorno adds the refusals on top of that lock.
 * EstornaMovimentoCaixa writes the status change and the status-history rows.
 * EstornaComTransferencia locks and checks both halves of a transfer before writing either one.
 * EstornaLancamentos is the only function that opens transactions itself, one per movement; every
 * other function writes inside its caller's transaction, so a throw there leaves the rollback to
 * the caller.
 */
#include "finance/cash/EstornoCaixa.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidaCaixa.h"
#include "finance/cash/DinheiroDocumento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

#include <algorithm>

namespace kv {

void EstornaMovimentoCaixa(int empresa, int movimento, const QString &observacao, const ModoEstornoCaixa &modo)
{
    // An invalid moment becomes a null parameter, so every coalesce below falls back to the
    // server's now().
    const QVariant quando = modo.momento.isValid() ? QVariant(modo.momento) : QVariant();
    // The update's own condition cxmvsta = 'B' is the check: of two concurrent reversals, the
    // second updates zero rows. When motivo is 0 or less, a null goes to coalesce, so the stored
    // cxmvtmecod stays unchanged.
    const qint64 estornados = ExecutaComValores(
        QStringLiteral("update cxmv set cxmvsta = 'X', cxmvtmecod = coalesce(:0, cxmvtmecod), cxmvfunparcod = :1, "
                       "cxmvdsis = now() where cxmvempparcod = :2 and cxmvcod = :3 and cxmvsta = 'B'"),
        QVariantList{modo.motivo > 0 ? QVariant(modo.motivo) : QVariant(), CodigoUsuario, empresa, movimento});
    // Zero rows also results when the code names no movement, and that case raises the same
    // "already reversed" message.
    if (estornados != 1)
        throw Exception(QStringLiteral("Exclusão Rejeitada. Movimento já estornado."));
    // The intervals of the status in effect end where the reversal's
    // begins: the movement keeps one current status.
    ExecutaComValores(QStringLiteral("update cxmvs set cxmvsdhf = coalesce(cast(:0 as timestamp), now()) where "
                                     "cxmvscxmvempparcod = :1 and cxmvscxmvcod = :2 and (cxmvsdhf is null or "
                                     "cxmvscxmvsta = 'B')"),
                      QVariantList{quando, empresa, movimento});
    // The 'X' row starts at the same moment the earlier intervals ended. Its end is null when
    // estornoEmAberto is set; otherwise it ends at that same moment. quando is passed twice
    // because each placeholder takes its own value.
    ExecutaComValores(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,"
                                     "cxmvsdhf,cxmvsobs,cxmvsparcod) values (:0,:1,'X',coalesce(cast(:2 as timestamp), "
                                     "now()),case when :3 then null else coalesce(cast(:4 as timestamp), now()) end,"
                                     ":5,:6)"),
                      QVariantList{empresa, movimento, quando, modo.estornoEmAberto, quando, observacao,
                                   CodigoUsuario});
}

int EstornaMovimentosDoDocumento(int empresa, int documento, const QString &observacao)
{
    // This counts the counter-postings as well as the movements themselves.
    int estornados = 0;
    for (const MovimentoDinheiro &m : DinheiroDoDocumento(empresa, documento).movimentos) {
        // The skip rule, per the header, keeps a movement given back whole, and its
        // counter-postings, exactly as they are.
        if (!m.doDocumento || m.DevolvidoInteiro())
            continue;
        // The counter-postings that gave back part of the movement go back first, then the
        // movement itself. Each goes through EstornaMovimentoCaixa, so one that is no longer 'B'
        // throws and ends the whole walk.
        for (const int estorno : EstornosDoMovimento(empresa, m.codigo)) {
            EstornaMovimentoCaixa(empresa, estorno, observacao);
            ++estornados;
        }
        EstornaMovimentoCaixa(empresa, m.codigo, observacao);
        ++estornados;
    }
    return estornados;
}

MovimentoEstornavel BloqueiaMovimentoCaixa(int empresa, int movimento)
{
    // "for update" holds the row lock until the caller's transaction ends. The day is the
    // reconciliation date, or the posting timestamp cut to a date when there is none.
    const QVariantList linha =
        RetornaValor(QStringLiteral("select cxmvcod,cxmvcxcod,coalesce(cxmv_d_conc,cast(cxmvdlanc as date)),cxmvsta "
                                    "from cxmv where cxmvempparcod=:0 and cxmvcod=:1 for update"),
                     QVariantList{empresa, movimento})
            .toList();
    // When no row is found, the list is empty and value(0) converts to 0, which reads as "not
    // found".
    if (linha.value(0).toInt() == 0)
        throw Exception(QStringLiteral("Exclusão Rejeitada. Movimento não encontrado."));
    MovimentoEstornavel m;
    m.caixa = linha.value(1).toInt();
    m.dia = linha.value(2).toDate();
    // The status is trimmed because the comparisons with "B" elsewhere expect it without
    // surrounding spaces.
    m.status = linha.value(3).toString().trimmed();
    return m;
}

MovimentoEstornavel MovimentoParaEstorno(int empresa, int movimento)
{
    const MovimentoEstornavel m = BloqueiaMovimentoCaixa(empresa, movimento);
    if (m.status != QLatin1String("B"))
        throw Exception(QStringLiteral("Exclusão Rejeitada. Movimento já estornado."));
    // The comparison is >=, so a closing dated on the movement's own day already refuses it.
    if (UltimoFechamentoCaixa(m.caixa) >= m.dia)
        throw Exception(QStringLiteral("Exclusão Rejeitada. Caixa fechado."));
    // The money of a document's write-off, advance or settlement goes back
    // with the document, never alone: the document would stay settled with
    // no money. A movement that settled several goes back when they are all
    // reversed together; one whose money counter-postings gave back already
    // (a grouped payment whose documents were reversed) would leave the cash
    // twice.
    const DonoMovimento dono = DonoDoMovimento(empresa, movimento);
    // One owning document means the reversal has to go through that document's write-off, never
    // the cash screen.
    if (dono.documentos.size() == 1)
        throw Exception(QStringLiteral("Exclusão Rejeitada. O movimento pertence ao documento ") + dono.documentos.first()
                        + QStringLiteral(": estorne-o pela baixa do documento."));
    if (dono.documentos.size() > 1)
        throw Exception(QStringLiteral("Exclusão Rejeitada. O movimento pertence aos documentos ")
                        + dono.documentos.join(QStringLiteral(", "))
                        + QStringLiteral(": marque-os todos juntos no estorno de baixa."));
    // A movement with counter-postings that already returned its money would leave the cash a
    // second time if reversed.
    if (!dono.estornos.empty()) {
        QStringList codigos;
        for (const int e : dono.estornos)
            codigos << QString::number(e);
        throw Exception(QStringLiteral("Exclusão Rejeitada. Movimento já estornado pelos lançamentos ")
                        + codigos.join(QStringLiteral(", ")) + QLatin1Char('.'));
    }
    return m;
}

int OutraMetadeTransferencia(int empresa, int movimento)
{
    // Only a half that exists: an older transfer's document code may name
    // nothing.
    return RetornaValor(QStringLiteral("select p.cxmvcod from cxmv m left join tcxmv t on t.tcxmvcod = m.cxmvtcxmvcod "
                                       "join cxmv p on p.cxmvempparcod = m.cxmvempparcod and p.cxmvcod = "
                                       "coalesce(m.cxmv_transf_cxmvcod, case when t.tcxmvsigla = 'TR' then "
                                       "m.cxmvdoccod end) where m.cxmvempparcod = :0 and m.cxmvcod = :1"),
                        QVariantList{empresa, movimento})
        .toInt();
}

int EstornaComTransferencia(int empresa, int movimento, const QString &observacao, const ModoEstornoCaixa &modo)
{
    const int par = OutraMetadeTransferencia(empresa, movimento);
    // A pair equal to the movement itself is treated as no pair.
    if (par > 0 && par != movimento) {
        // Both halves locked lower code first: two workstations reversing
        // the two halves at once wait for each other instead of each
        // holding one half.
        BloqueiaMovimentoCaixa(empresa, std::min(movimento, par));
        BloqueiaMovimentoCaixa(empresa, std::max(movimento, par));
    }
    // The checks run only after both locks are held, so the status they read cannot change before
    // the writes.
    MovimentoParaEstorno(empresa, movimento);
    // A half reversed before on its own stays as it is.
    const bool comPar = par > 0 && par != movimento && BloqueiaMovimentoCaixa(empresa, par).status == QLatin1String("B");
    if (comPar)
        MovimentoParaEstorno(empresa, par);
    // If the pair's reversal throws after this write, only the caller's transaction rollback
    // undoes this movement too.
    EstornaMovimentoCaixa(empresa, movimento, observacao, modo);
    if (!comPar)
        return 0;
    EstornaMovimentoCaixa(empresa, par,
                          observacao + QStringLiteral(" Estornado automaticamente pelo estorno do movimento: ")
                              + QString::number(movimento),
                          modo);
    return par;
}

int EstornaLancamentos(const void *dono, const QList<int> &movimentos, QStringList &recusas)
{
    int estornados = 0;
    QList<int> feitos;
    for (const int movimento : movimentos) {
        // The other half of a transfer marked too went back with the first.
        if (feitos.contains(movimento))
            continue;
        TControleTransacao::IniciarTransacao(dono);
        try {
            ModoEstornoCaixa modo;
            modo.estornoEmAberto = true;
            // Every movement here uses the current company (CodigoEmpresa), the remark "Estorno",
            // and an 'X' row left open.
            const int par = EstornaComTransferencia(CodigoEmpresa, movimento, QStringLiteral("Estorno"), modo);
            TControleTransacao::ConfirmarTransacao(dono);
            ++estornados;
            if (par > 0) {
                feitos << par;
                ++estornados;
            }
        } catch (const BaseException &e) {
            // Only this movement's transaction is undone; movements confirmed earlier stay
            // reversed.
            TControleTransacao::DesfazerTransacao(dono);
            recusas << QStringLiteral("%1: %2").arg(movimento).arg(e.message());
        }
    }
    return estornados;
}

} // namespace kv
