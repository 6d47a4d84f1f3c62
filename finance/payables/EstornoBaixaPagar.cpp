#include "finance/payables/EstornoBaixaPagar.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace estornobaixapagar {

// One owner for each document's transaction.
const char kEstornoPagar = 0;

} // namespace estornobaixapagar

namespace kv {

void EstornaBaixaPagar(int documento, int empresa, const QDateTime &agoraEstacao)
{
    const QVariantList chave{documento, empresa};
    TControleTransacao::IniciarTransacao(&estornobaixapagar::kEstornoPagar);
    try {
        // A second workstation reversing the same document waits here and
        // then finds it reversed.
        const auto doc = AbreConsulta(
            QStringLiteral("select docsta, docdbai from doc where doccod = :0 and docempparcod = :1 for update"), chave);
        if (doc->IsEmpty() || doc->FieldByName(QStringLiteral("docsta"))->AsString().trimmed() != StatusDoc::Baixado)
            throw Exception(QStringLiteral("A baixa do documento: ") + QString::number(documento)
                            + QStringLiteral(" já foi estornada."));
        const QDate baixa = doc->FieldByName(QStringLiteral("docdbai"))->AsDateTime().date();
        const auto mov = AbreConsulta(QStringLiteral("select cxmvcod,cxmvcxcod,cxmv_d_conc  from cxmv join doc on "
                                                     "cxmvdoccod = doccod and doccod=:0 and docempparcod=:1 where "
                                                     "cxmvtipo='D' order by cxmvcod desc limit 1"),
                                      chave);
        const int movimento = mov->IsEmpty() ? 0 : mov->FieldByName(QStringLiteral("cxmvcod"))->AsInteger();
        QString status = RetornaValor(QStringLiteral("select docsdocsta from docs where docsdoccod=:0 and "
                                                     "docsdocempparcod=:1 and docsdocsta<>'BA' and trim(docsdocsta) "
                                                     "<> '' order by docsd desc limit 1"),
                                      chave)
                             .toString()
                             .trimmed();
        if (status.isEmpty())
            status = StatusDoc::Lancado;
        if (movimento > 0) {
            const QVariant fechamento =
                RetornaValor(QStringLiteral("select max(cxfdfech) from cxf where cxfcxcod=:0 and cxfcxempparcod=:1"),
                             QVariantList{mov->FieldByName(QStringLiteral("cxmvcxcod"))->AsInteger(), empresa});
            if (!fechamento.isNull() && fechamento.toDate() >= baixa)
                throw Exception(QStringLiteral("A baixa do documento: ") + QString::number(documento)
                                + QStringLiteral("  não pode ser estornada, o caixa deste movimento já está fechado."));
            if (status != StatusDoc::Antecipado) {
                ExecutaSQL(QStringLiteral("update cxmv set cxmvsta = 'X' where cxmvcod = :0 and cxmvempparcod = :1 "),
                           QVariantList{movimento, empresa});
                ExecutaSQL(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,"
                                          "cxmvsdhf,cxmvsobs,cxmvsparcod) values (:0,:1,'X',:2,:3,:4,:5)"),
                           QVariantList{CodigoEmpresa, movimento, agoraEstacao, agoraEstacao,
                                        QStringLiteral("Movimento referente a Estorno no Caixa."), CodigoUsuario});
            }
        }
        ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,docsfunparcod) "
                                  "values (:0,:1,:2,now(),:3)"),
                   QVariantList{empresa, documento, status, CodigoUsuario});
        ExecutaSQL(QStringLiteral("update doc set docsta = :0, docdbai = null, docdpag = null, docjurosb = 0, "
                                  "docdescb = 0 where doccod = :1 and docempparcod = :2"),
                   QVariantList{status, documento, empresa});
        TControleTransacao::ConfirmarTransacao(&estornobaixapagar::kEstornoPagar);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&estornobaixapagar::kEstornoPagar);
        throw;
    }
}

void EstornaBaixasPagar(const std::vector<std::pair<int, int>> &documentos, const QDateTime &agoraEstacao,
                        const std::function<void(int)> &aoEstornar)
{
    for (const auto &[documento, empresa] : documentos) {
        EstornaBaixaPagar(documento, empresa, agoraEstacao);
        if (aoEstornar)
            aoEstornar(documento);
    }
}

} // namespace kv
