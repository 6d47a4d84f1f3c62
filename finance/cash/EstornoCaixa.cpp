#include "finance/cash/EstornoCaixa.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidaCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace kv {

MovimentoEstornavel BloqueiaMovimentoCaixa(int empresa, int movimento)
{
    const QVariantList linha =
        RetornaValor(QStringLiteral("select cxmvcod,cxmvcxcod,coalesce(cxmv_d_conc,cast(cxmvdlanc as date)),cxmvsta "
                                    "from cxmv where cxmvempparcod=:0 and cxmvcod=:1 for update"),
                     QVariantList{empresa, movimento})
            .toList();
    if (linha.value(0).toInt() == 0)
        throw Exception(QStringLiteral("Exclusão Rejeitada. Movimento não encontrado."));
    MovimentoEstornavel m;
    m.caixa = linha.value(1).toInt();
    m.dia = linha.value(2).toDate();
    m.status = linha.value(3).toString().trimmed();
    return m;
}

MovimentoEstornavel MovimentoParaEstorno(int empresa, int movimento)
{
    const MovimentoEstornavel m = BloqueiaMovimentoCaixa(empresa, movimento);
    if (m.status != QLatin1String("B"))
        throw Exception(QStringLiteral("Exclusão Rejeitada. Movimento já estornado."));
    if (UltimoFechamentoCaixa(m.caixa) >= m.dia)
        throw Exception(QStringLiteral("Exclusão Rejeitada. Caixa fechado."));
    // The money of a document's write-off, advance or settlement goes back
    // with the document, never alone: the document would stay settled with
    // no money. A transfer keeps its other half's code in cxmvdoccod.
    const QString documento = RetornaValor(
        QStringLiteral("select coalesce(d.doc_notafiscal, d.docnum, d.doccod::text) from cxmv m join doc d on "
                       "d.docempparcod = m.cxmvempparcod and (d.doccxmvcod = m.cxmvcod or (d.doccod = m.cxmvdoccod and "
                       "not exists (select 1 from tcxmv t where t.tcxmvcod = m.cxmvtcxmvcod and t.tcxmvsigla = "
                       "'TR'))) where m.cxmvempparcod = :0 and m.cxmvcod = :1 order by d.doccod limit 1"),
        QVariantList{empresa, movimento})
                                  .toString()
                                  .trimmed();
    if (!documento.isEmpty())
        throw Exception(QStringLiteral("Exclusão Rejeitada. O movimento pertence ao documento ") + documento
                        + QStringLiteral(": estorne-o pela baixa do documento."));
    return m;
}

int EstornaLancamentos(const void *dono, const QList<int> &movimentos, QStringList &recusas)
{
    int estornados = 0;
    for (const int movimento : movimentos) {
        TControleTransacao::IniciarTransacao(dono);
        try {
            MovimentoParaEstorno(CodigoEmpresa, movimento);
            TQuery estorno;
            estorno.SetDatabase(vuzov);
            estorno.SQL.SetText(QStringLiteral("update cxmv set cxmvsta='X',cxmvfunparcod=:0,cxmvdsis=now() where "
                                               "cxmvempparcod=:1 and cxmvcod=:2 and cxmvsta='B'"));
            estorno.Params[0].SetAsInteger(CodigoUsuario);
            estorno.Params[1].SetAsInteger(CodigoEmpresa);
            estorno.Params[2].SetAsInteger(movimento);
            estorno.ExecSQL();
            if (estorno.RowsAffected() != 1)
                throw Exception(QStringLiteral("Exclusão Rejeitada. Movimento já estornado."));
            // The interval of the status in effect ends where the reversal's
            // begins, so the movement keeps one open history row.
            ExecutaSQL(QStringLiteral("update cxmvs set cxmvsdhf = now() where cxmvscxmvempparcod = :0 and "
                                      "cxmvscxmvcod = :1 and cxmvsdhf is null"),
                       QVariantList{CodigoEmpresa, movimento});
            ExecutaSQL(QStringLiteral("insert into cxmvs values (:0,:1,'X',now(),null,'Estorno',:5)"),
                       QVariantList{CodigoEmpresa, movimento, CodigoUsuario});
            TControleTransacao::ConfirmarTransacao(dono);
            ++estornados;
        } catch (const BaseException &e) {
            TControleTransacao::DesfazerTransacao(dono);
            recusas << QStringLiteral("%1: %2").arg(movimento).arg(e.message());
        }
    }
    return estornados;
}

} // namespace kv
