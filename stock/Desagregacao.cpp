/*
 * Holds the queries of the disaggregation screen and the run that cuts each chosen entry invoice.
 * For each invoice, f_gerar_desagregacao does the cutting on the server. The rows it returns are
 * summed per cut product and posted to that product's average cost under the invoice, all within
 * one transaction per invoice.
 */
#include "stock/Desagregacao.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/TPoliticaCustoMedio.h"

#include <QMap>
#include <QVariantList>

namespace kv {

const char *const TituloDesagregacao = "DESAGREGAÇÃO [v15.07.23.01]";

// Lists entry invoices of operations other than 'DC' that are neither 'EX' nor 'NA', are not yet
// disaggregated and have at least one item that is a principal product. qtitem counts those items
// and qtitemnf counts all of the invoice's items.
const char *const SqlNotasDesagregacao =
    "select cast('' as varchar(1)) as check, nfdtemi,nfcod,nfnum,nfserie,parcod,parfan,nfvl as vl, "
    "cast(opnftopnfcod||'-'||opnfcod||'('||opnfsta||')' as varchar(10)) as opnf, count(distinct nfiprocod) as "
    "qtitem, (select count(distinct nfiprocod) from nfi where nfinfcod=nfcod) as qtitemnf from nf join opnf on "
    "nfopnfcod=opnfcod and opnfnat='E' and opnftopnfcod<>'DC' join nfi on nfcod=nfinfcod join procorte on "
    "nfiprocod=procorteprincprocod join par on nfparcod=parcod where nfsta not in ('EX','NA') and nfdesaghorario "
    "is null group by nfcod,nfnum,nfserie,parcod,parfan,opnf,nfvl order by nfdtemi,nfnum";

const char *const SqlItensDesagregacao =
    "select proref,nfiprocod,nfiuvecod,prodes,uvedes,nfivl, nfiqtde,nfiuvemult,nfivlunit,estvlnfultentr, "
    "estcustocompra,estvlcredicmsultentr, (estcustocompra - estvlcredicmsultentr) as custofuturo, estcustoreal, "
    "(select count(distinct procorteitemprocod) as qtitem from procorte where procorteprincprocod=nfiprocod) as "
    "qtitem from nfi join pro on procod = nfiprocod join uve on uvecod = nfiuvecod join est on estprocod = "
    "nfiprocod and estempparcod = nfinfempparcod where nfinfcod = :0";

// Each cut's quantity is the item's quantity times its percentage, rounded to 2 places, and its
// costs are the item's costs prorated by that share. For example, 10 units at 30% give 3, and an
// item cost of 50 gives 15. An item quantity of zero yields null costs.
const char *const SqlCortesDesagregacao =
    "select procod,prodes,nfiqtde,procortepercdesag,f_arredonda(nfiqtde*(procortepercdesag/100),2) as qtde, "
    "f_arredonda(nfiqtde*(procortepercdesag/100),2)*nficustocompra/nullif(nfiqtde,0) as custocompra, "
    "f_arredonda(nfiqtde*(procortepercdesag/100),2)*nficustoreal/nullif(nfiqtde,0) as custoreal from nfi join procorte on "
    "nfiprocod=procorteprincprocod join pro on procod=procorteitemprocod where nfinfcod=:0 and "
    "procorteprincprocod=:1";

namespace {

// One invoice cut up, and its cuts' units posted into their average costs
// as an entry of the invoice, in one transaction.
void desagregaNota(int nota, int funcionario)
{
    struct Corte {
        Decimal unidades, compra, real;  // compra and real: the units' total costs
    };
    const void *dono = &nota;
    TControleTransacao::IniciarTransacao(dono);
    try {
        QMap<int, Corte> cortes;  // by product: the stock rows' order
        const auto q = AbreConsulta(QStringLiteral("select * from f_gerar_desagregacao(:0,:1)"),
                                    QVariantList{nota, funcionario});
        for (; !q->Eof(); q->Next()) {
            Decimal unidades, compra, real;
            // Columns are read by position: product, units, unit purchase cost, unit real cost.
            // Rows of one product add up: 2 units at 5 and 3 at 10 give 5 units costing 40, an
            // average of 8.
            Decimal::fromVariant(q->Fields()[1]->Value(), &unidades);
            Decimal::fromVariant(q->Fields()[2]->Value(), &compra);
            Decimal::fromVariant(q->Fields()[3]->Value(), &real);
            Corte &c = cortes[q->Fields()[0]->AsInteger()];
            c.unidades += unidades;
            c.compra += unidades * compra;
            c.real += unidades * real;
        }
        const int empresa = RetornaValor(QStringLiteral("select nfempparcod from nf where nfcod = :0"), nota).toInt();
        for (auto c = cortes.cbegin(); c != cortes.cend(); ++c) {
            // A product whose units sum to zero or less posts no cost.
            if (c->unidades <= Decimal())
                continue;
            LancamentoCustoMedio l;
            l.Origem = QString::fromLatin1(OrigemCustoMedioNota);
            l.Documento = nota;
            l.Empresa = empresa;
            l.Produto = c.key();
            l.Unidades = c->unidades;
            // The server has posted the cuts' stock already.
            l.JaNoEstoque = c->unidades;
            l.CustoCompra = c->compra.divide(c->unidades);
            l.CustoReal = c->real.divide(c->unidades);
            LancaCustoMedio(l);
        }
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace

void DesagregaNotas(const QList<int> &notas, int funcionario, int &feitas)
{
    // feitas is reset first, so a failure on the first invoice leaves 0. If the second of three
    // fails, feitas is 1 and the exception reaches the caller.
    feitas = 0;
    for (int nota : notas) {
        desagregaNota(nota, funcionario);
        ++feitas;
    }
}

} // namespace kv
