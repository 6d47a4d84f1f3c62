#include "sales/telesales/PedidoApoio.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "sales/orders/BuscaPedidoVarejo.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/varejo/RegrasPedidoVarejo.h"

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

QString JuncaoProdutosRCAApoio(int rca, const QString &atual)
{
    if (!ExisteRegistro(QStringLiteral("select rcaprorcaparcod from rcapro where rcaprorcaparcod =:0"), rca))
        return atual;
    return QStringLiteral("join rcapro on rcaproprocod = procod and rcaprouvessegcod = uvessegcod and rcaprorcaparcod = ")
           + QString::number(rca);
}

bool ClienteComprouAntesDoMes(int parceiro, const QDate &hoje, int empresa)
{
    const QDate inicio(hoje.year(), hoje.month(), 1);
    return ExisteRegistro(QStringLiteral("select nfnum from nf join opnf on opnftopnfcod='VE' and opnfcod=nfopnfcod and "
                                         "(nfsta<>'EX') and nfparcod=:0 and nfdemi<:1 and nfempparcod =:2 limit 1"),
                          QVariantList{parceiro, inicio, empresa});
}

RCAPedidoApoio RCAPadraoPedidoApoio(int parceiro, int usuario, int empresa, const QDate &hoje)
{
    const int escolhido =
        ClienteComprouAntesDoMes(parceiro, hoje, empresa)
            ? RetornaValor(QStringLiteral("select clircaparcod from cli where cliparcod=:0"), parceiro).toInt()
            : usuario;
    const QVariantList linha =
        RetornaValor(QStringLiteral("select parcod,pardes from par join rca on parcod=:0 and rcaparcod=parcod"),
                     escolhido)
            .toList();
    RCAPedidoApoio r;
    if (linha.size() == 2) {
        r.codigo = linha.at(0).toInt();
        r.nome = linha.at(1).toString();
    }
    return r;
}

QString RecusaPlanoApoio(int plano, int cliente)
{
    if (!ValidaPrazoMaximoCredito(plano, cliente))
        return QStringLiteral("Prazo maior que o permitido.");
    if (!PlanoAVistaOuComLimite(plano, cliente, 0))
        return QStringLiteral("Sem crédito disponível para compra.");
    return QString();
}

RepriceApoio RecalculaPrecosItensApoio(TDataSet *itens, const QString &canal, int cliente, int livro, int rca,
                                       int plano)
{
    RepriceApoio r;
    r.total = RecalculaPrecosPlanoItens(itens, canal, cliente, livro, rca, plano);
    itens->First();
    while (!itens->Eof()) {
        r.tabela += itens->FieldByName(QStringLiteral("pviqtde"))->AsDecimal()
                    * itens->FieldByName(QStringLiteral("pvivv"))->AsDecimal();
        itens->Next();
    }
    itens->First();
    r.desconto = r.tabela - r.total;
    // An order whose items have no table value has no discount percentage.
    if (r.tabela.sign() > 0)
        r.percentual = r.desconto / r.tabela * Decimal(100);
    return r;
}

QString AvisoMinimoBoletoApoio(int cobranca, int plano, int cliente)
{
    if (RetornaValor(QStringLiteral("select tctdoc from tc where tccod=:0"), cobranca).toString().trimmed()
        != QLatin1String("BO"))
        return QString();
    const Decimal minimo = MinimoBoletoPV(plano, cliente);
    if (minimo.sign() <= 0)
        return QString();
    return TextoMinimoBoleto(minimo);
}

} // namespace kv
