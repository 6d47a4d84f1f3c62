/*
 * Holds the header and items queries of one stock adjustment and the data sources the screen binds
 * to them, opened together by Abre.
 */
#include "stock/TDMAjusteEst.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"

TDMAjusteEst::TDMAjusteEst(QObject *dono) : QObject(dono)
{
    // No name of its own, so that each screen gets its own instance.
    setObjectName(QString());
    // The header is selected by adjustment and company; the items below are selected by adjustment
    // only.
    QAjuste.SetName(QStringLiteral("QAjuste"));
    QAjuste.SetDatabase(vuzov);
    QAjuste.SQL.SetText(QStringLiteral("select ajusteestcod,ajusteestcadusuparcod,ajusteestcadhorario,"
                                       "ajusteestempparcod,ajusteestesp,ajusteestmotivo,cast(ajusteestacao as "
                                       "varchar(254)) as ajusteestacao from ajusteest where ajusteestcod = :0 and "
                                       "ajusteestempparcod = :1"));
    DsAjuste.SetDataSet(&QAjuste);
    QAjusteItem.SetName(QStringLiteral("QAjusteItem"));
    QAjusteItem.SetDatabase(vuzov);
    QAjusteItem.SQL.SetText(QStringLiteral("select ajusteesti.* from ajusteesti where ajusteestiajusteestcod = :0 "
                                           "order by ajusteestiprocod, ajusteestiuvecod"));
    DsAjusteItem.SetDataSet(&QAjusteItem);
}

TDMAjusteEst::~TDMAjusteEst() = default;

// Both queries are closed before their parameters change. The items open even when the header is
// empty, so the result says only whether the company owns the adjustment.
bool TDMAjusteEst::Abre(int ajuste, int empresa)
{
    QAjuste.Close();
    QAjuste.Params[0].SetAsInteger(ajuste);
    QAjuste.Params[1].SetAsInteger(empresa);
    AbreTabela(&QAjuste);
    QAjusteItem.Close();
    QAjusteItem.Params[0].SetAsInteger(ajuste);
    AbreTabela(&QAjusteItem);
    return !QAjuste.IsEmpty();
}
