/*
 * Checks a commission percentage against its band, maximum first, and returns a two-line message
 * with both figures or an empty string. With minimum 1 and maximum 5, 7 fails the maximum, 0.5
 * fails the minimum, and 1 and 5 pass.
 */
#include "commercial/commissions/RegrasComissao.h"

namespace kv {

QString RecusaFaixaComissao(const Decimal &comissao, const Decimal &minimo, const Decimal &maximo)
{
    const QString mascara = QStringLiteral("#,##0.00");
    if (comissao > maximo)
        return QStringLiteral("Perc. comissão informado é maior que o Perc. Máximo.\r\nPerc. Máximo    :")
               + maximo.format(mascara) + QStringLiteral("\r\nPerc. Informado :") + comissao.format(mascara);
    if (comissao < minimo)
        return QStringLiteral("Perc. comissão informado é menor que o Perc. Mínimo.\r\nPerc. Mínimo    :")
               + minimo.format(mascara) + QStringLiteral("\r\nPerc. Informado :") + comissao.format(mascara);
    return QString();
}

} // namespace kv
