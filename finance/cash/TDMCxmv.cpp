#include "finance/cash/TDMCxmv.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QDateTime>

TDMCxmv::TDMCxmv(QObject *dono) : TDataModuleBase(dono)
{
    Q.SQL.SetText(QStringLiteral("select * from cxmv where cxmvcod =:0 and cxmvempparcod =:1"));
    Q.Params[0].SetAsInteger(0);
    Q.Params[1].SetAsInteger(0);
    // The remark is written apart, after the row exists; the reconciliation
    // and the manual movement's partner and loading belong to their screens.
    kv::DefineAtualizacao(
        US, QStringLiteral("cxmv"),
        {QStringLiteral("cxmvempparcod"), QStringLiteral("cxmvcod"), QStringLiteral("cxmvtcxmvcod"),
         QStringLiteral("cxmvnumdoc"), QStringLiteral("cxmvsta"), QStringLiteral("cxmvtipo"),
         QStringLiteral("cxmvcxcod"), QStringLiteral("cxmvdlanc"), QStringLiteral("cxmvv"),
         QStringLiteral("cxmvfunparcod"), QStringLiteral("cxmvdsis"), QStringLiteral("cxmvtmecod"),
         QStringLiteral("cxmvdoccod"), QStringLiteral("cxmv_aceite"), QStringLiteral("cxmv_conta_id"),
         QStringLiteral("cxmv_cc_id"), QStringLiteral("cxmv_d_conc"), QStringLiteral("cxmv_cheq_id_transf"),
         QStringLiteral("cxmvtccod"), QStringLiteral("cxmv_legado"), QStringLiteral("cxmv_estorno_cxmvcod")},
        {QStringLiteral("cxmvempparcod"), QStringLiteral("cxmvcod")});
    // The key first, so that the base draws it from seq_cxmv rather than
    // taking the company column the table starts with for the key.
    Q.AddField(QStringLiteral("cxmvcod"), ftInteger);
    Q.AddField(QStringLiteral("cxmvempparcod"), ftInteger);

    Q.BeforePost = [this](TDataSet *ds) {
        QBeforePost(ds);
        ds->FieldByName(QStringLiteral("cxmvfunparcod"))->SetAsInteger(CodigoUsuario);
    };
    // The movements of a completed save are written already.
    kv::RecomecaAposGravacao(Q, [this] { m_postados.clear(); });
    Q.AfterPost = [this](TDataSet *ds) {
        registraPostado(ds);
        QAfterPost(ds);
    };
}

void TDMCxmv::registraPostado(TDataSet *dataSet)
{
    Postado p{dataSet->FieldByName(QStringLiteral("cxmvempparcod"))->AsInteger(),
              dataSet->FieldByName(QStringLiteral("cxmvcod"))->AsInteger(),
              dataSet->FieldByName(QStringLiteral("cxmvsta"))->AsString(),
              dataSet->FieldByName(QStringLiteral("cxmvobs"))->Value()};
    // Posted twice before one save: the last post stands.
    for (Postado &q : m_postados)
        if (q.empresa == p.empresa && q.movimento == p.movimento) {
            q = p;
            return;
        }
    m_postados.push_back(p);
}

void TDMCxmv::GravarDependentes()
{
    // Kept until the save is committed: a save that fails after this point
    // writes them again when it is repeated.
    const QDateTime agora = DataHoraServidor();
    for (const Postado &p : m_postados) {
        ExecutaSQL(QStringLiteral("update cxmv  set cxmvobs = :0 where cxmvempparcod =:1 and cxmvcod =:2"),
                   QVariantList{p.observacao, p.empresa, p.movimento});
        ExecutaSQL(QStringLiteral("update cxmvs set cxmvsdhf = :0 where cxmvscxmvempparcod = :1 and cxmvscxmvcod =:2 "
                                  "and cxmvsdhf is null "),
                   QVariantList{agora, p.empresa, p.movimento});
        ExecutaSQL(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,cxmvsobs,"
                                  "cxmvsparcod) values (:0,:1,:2,:3,:4,:5)"),
                   QVariantList{p.empresa, p.movimento, p.status, agora, p.observacao, CodigoUsuario});
    }
}

namespace kv {

void RecomecaAposGravacao(TDataSet &dataSet, std::function<void()> recomeca)
{
    // A new row is pending from its insert on, so for an insert this is
    // known only before the row exists.
    dataSet.BeforeInsert = [&dataSet, recomeca](TDataSet *) {
        if (!dataSet.UpdatesPending())
            recomeca();
    };
    dataSet.BeforePost = [&dataSet, recomeca, antes = dataSet.BeforePost](TDataSet *ds) {
        if (!dataSet.UpdatesPending())
            recomeca();
        if (antes)
            antes(ds);
    };
}

} // namespace kv
