#include "logistics/loading/SeparacaoPorPedido.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/StatusPedido.h"

#include <QStringList>
#include <QVariantList>

namespace kv {

namespace {

// The codes as an integer array literal, bound as one parameter.
QString arranjo(const QList<int> &pedidos)
{
    QStringList codigos;
    for (const int p : pedidos)
        codigos << QString::number(p);
    return QLatin1Char('{') + codigos.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

bool MapaPorPedidoAtivo(int empresa)
{
    return RetornaValor(QStringLiteral("select confmappv from conf where confempparcod=:0"), empresa).toString()
           == QLatin1String("S");
}

QString SqlPedidosSeparacao(bool mapeados, bool qualquerData)
{
    QString sql = QStringLiteral(
        "select cast(' ' as char(1)) as check, pvcadhorario as pvdtlan, pvcod, round(pvvltotalate,2) as pvvltotalate, "
        "plpgdes, c.parcod as clicod, cast(coalesce(c.parfan,c.pardes) as varchar(120)) as clides, locdes, rotades, "
        "v.parcod as vencod, cast(coalesce(v.parfan,v.pardes) as varchar(120)) as vendes from pv "
        "join par c on c.parcod = pvcliparcod join cli on cli.cliparcod = c.parcod join loc on loccod = cliloccod "
        "join rota on rotacod = locrotacod join par v on v.parcod = pvrcaparcod join plpg on plpgcod = pvplpgcod ");
    // The approved situation is the order vocabulary's own text.
    const QString aprovado = QStringLiteral(" and pvsit = '") + StatusPedidoToStr(spAprovado) + QStringLiteral("' ");
    if (!mapeados)
        return sql + QStringLiteral("where pvsta='AA' and pvbloq = 'N'") + aprovado
               + QStringLiteral("and cast(pvdtprog as date)<=cast(now() as date) and pvempparcod = :0 "
                                "order by pvcadhorario desc");
    sql += QStringLiteral("where pvsta='MP' and pvbloq = 'N'") + aprovado + QStringLiteral("and pvempparcod=:0 ");
    if (!qualquerData)
        sql += QStringLiteral("and cast(pvcadhorario as date) between cast(:1 as date) and cast(:2 as date) ");
    return sql + QStringLiteral("order by pvcadhorario desc");
}

QString ListaPedidos(const QList<int> &pedidos)
{
    QString lista = QStringLiteral("0");
    for (const int p : pedidos)
        lista += QLatin1Char(',') + QString::number(p);
    return lista;
}

QList<int> MapeiaPedidos(int empresa, const QList<int> &pedidos)
{
    const auto q = AbreConsulta(QStringLiteral("update pv set pvsta='MP' where pvempparcod=:0 and pvcod = "
                                               "any(cast(:1 as integer[])) and pvsta='AA' returning pvcod"),
                                QVariantList{empresa, arranjo(pedidos)});
    QList<int> mapeados;
    for (; !q->Eof(); q->Next())
        mapeados << q->Fields()[0]->AsInteger();
    // In the order they were marked, as the print receives them.
    QList<int> emOrdem;
    for (const int p : pedidos)
        if (mapeados.contains(p) && !emOrdem.contains(p))
            emOrdem << p;
    return emOrdem;
}

void DevolvePedidos(int empresa, const QList<int> &pedidos, const void *dono)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        const QString status =
            RetornaValor(QStringLiteral("select conf_usa_bloq_pv from conf where confempparcod = :0"), empresa)
                        .toString()
                    == QLatin1String("S")
                ? QStringLiteral("AB")
                : QStringLiteral("AA");
        for (const int p : pedidos)
            ExecutaSQL(QStringLiteral("update pv set pvsta=:0 ,pvcarcod = null where pvempparcod =:1 and pvcod = :2 "
                                      "and pvsta<>'FT' "),
                       QVariantList{status, empresa, p});
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace kv
