/*
 * Finds the production orders a new basket order may sell and reads the one chosen.
 * SqlEscolhaProducaoCesta builds the chooser's statement with the company written into its text.
 * LeProducaoCesta reads the chosen order, with its proposal, stock row and packaging, into
 * ProducaoCestaImportada. RcaPrincipalCliente checks the customer's main representative. The three
 * share no state and need no order of calls.
 */
#include "sales/baskets/ImportacaoProducaoCesta.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace kv {

// Casting the code to text lets LIKE take the typed pattern, so '12%' finds orders 12, 120 and
// 1234.
QString SqlEscolhaProducaoCesta(int empresa)
{
    // The company is a number of the session, the typed text the only value
    // the dialog binds.
    return QStringLiteral(R"(select opcbpropcod as "Proposta", opcod as "OP", opcadhorario as "Horario",
  cliparcod as "CodCli", pcli.parfan as "Cliente", paut.parfan as "Vendedor"
from op join cbprop on cbpropcod = opcbpropcod
        join cli on cliparcod = cbpropcliparcod
        join par pcli on pcli.parcod = cliparcod
        left join par paut on paut.parcod = cbpropcadusuparcod
        left join pv on opcod = pvcbopcod
where opempparcod = %1 and pvcbopcod is null and opsta = 'PD' and cast(opcod as varchar(20)) like :0
order by opcod desc
limit 100)").arg(empresa);
}

bool LeProducaoCesta(int opcod, int empresa, ProducaoCestaImportada &dados)
{
    TQuery q;
    q.SetDatabase(vuzov);
    // Each inner join must find its row: a line of the production order for the proposal's basket,
    // the basket's stock in the order's company, a 'P' packaging and the customer. If any is
    // missing there is no row, and the function returns false. Free stock is the stock less the
    // blocked, reserved, divergent and pending quantities, each null taken as 0, divided by the
    // packaging multiple; a zero multiple yields null rather than a division error.
    q.SQL.SetText(QStringLiteral(R"(select opcod, cbpropcod, cbpropcliparcod as cliparcod, cbpropplpgcod, cbproptccod,
  cbpropcbprocod, opiqtdeate, cbpropvl, cbpropvlven, cbproppercdesc, uvecod,
  (coalesce(estqtde,0) - coalesce(estqtdebloq,0) - coalesce(estqtderes,0) - coalesce(estqtdediverg,0)
    - coalesce(estqtdepend,0)) / nullif(uvemult, 0) as estqtdedisp,
  cbpropcadusuparcod, cbpropobs, cbpropobssep, cbpropobsnf, appsigla,
  uvedivunit, uvemult, estcustocompra, estcustoreal, uvedes, uveun, par.pardes as clides,
  (select r.pardes from par r where r.parcod = cli.clircaparcod) as rcades,
  (select tcdes from tc where tccod = cbproptccod) as tcdes,
  (select plpgdes from plpg where plpgcod = cbpropplpgcod) as plpgdes
from op join opi on opcod = opiopcod
        join cbprop on cbpropcod = opcbpropcod and opiprocod = cbpropcbprocod
        join est on estprocod = cbpropcbprocod and estempparcod = opempparcod
        join app on estappcod = appcod
        join uve on uveprocod = cbpropcbprocod and uvetipo = 'P'
        join cli on cliparcod = cbpropcliparcod
        join par on parcod = cliparcod
where opcod =:0 and
      opempparcod = :1 and
      opsta = 'PD')"));
    q.Params[0].SetAsInteger(opcod);
    q.Params[1].SetAsInteger(empresa);
    q.Open();
    if (q.IsEmpty())
        return false;
    // Each lambda reads a column of the current row by name, so only the first row the query
    // returns is used.
    auto inteiro = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c))->AsInteger(); };
    auto valor = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c))->AsDecimal(); };
    auto texto = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c))->AsString(); };
    dados.opcod = inteiro("opcod");
    dados.cbpropcod = inteiro("cbpropcod");
    dados.cliparcod = inteiro("cliparcod");
    dados.plano = inteiro("cbpropplpgcod");
    dados.cobranca = inteiro("cbproptccod");
    dados.produto = inteiro("cbpropcbprocod");
    dados.embalagem = inteiro("uvecod");
    dados.produzida = valor("opiqtdeate");
    dados.vltab = valor("cbpropvl");
    dados.vlven = valor("cbpropvlven");
    dados.percDesc = valor("cbproppercdesc");
    dados.estoqueDisponivel = valor("estqtdedisp");
    dados.autor = inteiro("cbpropcadusuparcod");
    dados.obsPedido = texto("cbpropobs");
    dados.obsSeparacao = texto("cbpropobssep");
    dados.obsNota = texto("cbpropobsnf");
    dados.appsigla = texto("appsigla");
    dados.divUnit = valor("uvedivunit");
    dados.mult = valor("uvemult");
    dados.custoCompra = valor("estcustocompra");
    dados.custoReal = valor("estcustoreal");
    dados.uvedes = texto("uvedes");
    dados.uveun = texto("uveun");
    dados.clienteDes = texto("clides");
    dados.rcaDes = texto("rcades");
    dados.cobrancaDes = texto("tcdes");
    dados.planoDes = texto("plpgdes");
    return true;
}

int RcaPrincipalCliente(int cliente)
{
    // A value that converts to no number gives 0 through toInt, so it is refused just like a zero
    // or negative code.
    const int rca =
        RetornaValor(QStringLiteral("select clircaparcod from cli where cliparcod=:0"), cliente).toInt();
    if (rca <= 0)
        throw Exception(QStringLiteral("RCA principal não informado no cadastro do cliente."));
    return rca;
}

} // namespace kv
