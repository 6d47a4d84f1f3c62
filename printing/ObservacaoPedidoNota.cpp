#include "printing/ObservacaoPedidoNota.h"

#include "core/SqlHelpers.h"

#include <QVariantList>

QString kv::ObservacaoPedidoNota(int parceiro, int numero, const QString &serie, int empresa)
{
    // Orders are numbered per company: the order is the one of the
    // invoice's company.
    return RetornaValor(QStringLiteral("select distinct pvobs from nfi join pv on "
                                       "pvempparcod = nfinfempparcod and pvcod = nfippcod where nfinfparcod = :0 "
                                       "and nfinfnum = :1 and nfinfserie = :2 and nfinfempparcod = :3"),
                        QVariantList{parceiro, numero, serie, empresa})
        .toString();
}
