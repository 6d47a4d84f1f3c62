#include "sales/telesales/PedidoApoio.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "sales/orders/BuscaPedidoVarejo.h"

namespace kv {

void NovoPedidoApoio(TDataSet &pedido, int empresa, const QDateTime &agora)
{
    const auto f = [&pedido](const char *nome) { return pedido.FieldByName(QString::fromLatin1(nome)); };
    f("pvca")->SetAsString(QStringLiteral("CC"));
    f("pvcod")->SetAsInteger(0);
    f("pvopnfcod")->SetAsInteger(213);
    f("pvempparcod")->SetAsInteger(empresa);
    for (const char *zero : {"pvvt", "pvqtdetitens", "pvqtdetitensate", "pvvtate"})
        f(zero)->SetAsInteger(0);
    f("pvclpcod")->SetAsInteger(0);
    f("pvclpcodate")->SetAsInteger(0);
    f("pvsta")->SetAsString(QStringLiteral("NC"));
    f("pvdprog")->SetAsDateTime(agora);
    f("pvdlanc")->SetAsDateTime(agora);
    f("pvclippprorrog")->SetAsInteger(0);
    f("pvacompanhamento")->SetAsString(QStringLiteral("N"));
    f("pvfrete")->SetAsInteger(0);
    f("pv_seguro")->SetAsInteger(0);
}

QString FiltroStatusBuscaApoio(const QString &nivel)
{
    if (nivel == QLatin1String("OR"))
        return QStringLiteral("pvsta in ('NC','AP') ");
    if (nivel == QLatin1String("AC"))
        return QStringLiteral("pvsta in ('AP','CA') ");
    if (nivel == QLatin1String("AP"))
        return QStringLiteral("pvsta in ('CA','AA') ");
    return QString();
}

QString SQLBuscaPedidoApoio(const QString &nivel, int empresa)
{
    const QString filtro = FiltroStatusBuscaApoio(nivel);
    return QStringLiteral("select pvcod,pvempparcod,cli.pardes as Cliente,cli.parfan as Fantasia,ven.pardes as RCA,"
                          "pvsta,pvvt as Valor,pvdlanc as Lancamento from pv join par as ven on ")
           + (filtro.isEmpty() ? QString() : filtro + QStringLiteral(" and "))
           + QStringLiteral("pvparcod=ven.parcod join par as cli on pvcliparcod=cli.parcod where cast(pvcod as "
                            "varchar(254)) like :0 and pvempparcod=")
           + QString::number(empresa) + QStringLiteral(" order by pvcod");
}

QString PercentualDescontoApoio(const QString &status, const Decimal &valor, const Decimal &valorAtendido,
                                const Decimal &valorTabela)
{
    if (valorTabela <= Decimal())
        return QStringLiteral("0,00");
    const bool atendido = status == QLatin1String("AA") || status == QLatin1String("MP")
                          || status == QLatin1String("MT") || status == QLatin1String("FN");
    return PercentualDescontoBuscaPV(atendido ? valorAtendido : valor, valorTabela);
}

} // namespace kv
