/*
 * Builds three pieces for the price list. The first is a product statement with one row per
 * product and its total stock in `empresa`. The second is a price statement of product and book
 * rows that embeds the whole product statement as derived table p, and the third is an update
 * clause selecting the (product, book) pairs of the price statement. Both statements end by
 * wrapping a distinct inner select so the shared price conditions can test the filtro_ measures,
 * which medidas computes with the row's fixed expense for products and with the company's for
 * books. The literal texts end mid-clause and rely on the next piece, so their order in
 * MontaSelecaoPreco cannot change.
 */
#include "sales/pricing/SelecaoPreco.h"

#include "platform/ui/StdCtrls.h"
#include "sales/pricing/FiltrosPreco.h"
#include "sales/pricing/TFrameFormPrecoFiltros.h"

namespace selecaopreco {

// The deductions of the filter measures, each NULL read as 0, with the
// fixed expense `fixa`: the row's own in the product list, the company's in
// the price list.
QString deducoes(const QString &fixa)
{
    // Example: commission 5, freight 2, effective rate 12, PIS 1.65, COFINS 7.6, IPI 0 and fixed
    // expense 10 add up to 38.25.
    return QStringLiteral("coalesce(precoperccom, 0) + coalesce(lppercfrete, 0) + coalesce(gtaliqefet, 0)"
                          " + (coalesce(cstpiscofins_aliq_pis, 0) + coalesce(cstpiscofins_aliq_cofins, 0)"
                          " + coalesce(estaliqipi, 0)) + coalesce(")
           + fixa + QStringLiteral(", 0)");
}

// The ideal price and the two margins the price conditions compare. A
// deduction of 100 % leaves no ideal price (NULL, compared as 0) instead of
// failing the whole selection.
QString medidas(const QString &fixa)
{
    const QString d = deducoes(fixa);
    // A price of 0 or less gives margin 0 instead of dividing by zero. Example: price 100, cost 50
    // and deductions 38.25 give 100 − (50 + 38.25) = 11.75.
    const auto margem = [&](const char *preco, const char *nome) {
        const QString p = QString::fromLatin1(preco);
        return QStringLiteral(" case when ") + p + QStringLiteral(" > 0 then 100 - (coalesce(estcustoreal, 0) / ") + p
               + QStringLiteral(" * 100 + ") + d + QStringLiteral(") else 0 end as ") + QString::fromLatin1(nome);
    };
    // Example: cost 50 with deductions 30 and ideal margin 20 gives 50 / (1 − 50 / 100) = 100,
    // rounded to four decimals.
    return QStringLiteral(" round(coalesce(estcustoreal, 0) / nullif(1 - (") + d
           + QStringLiteral(" + coalesce(precomargideal, 0)) / 100, 0), 4) as filtro_vlvendaIdeal,")
           + margem("precovlvendafuturo", "filtro_margfuturo") + QLatin1Char(',')
           + margem("precovlvendaatual", "filtro_margatual");
}

// The text ends after a comma, so the measures from medidas must follow directly. :empresa is its
// only parameter and is bound first by p.com. qtdeTotal sums every stock row of the product in
// that company, apart from the inner rows.
const char *const ProdutosInicio = R"(select procod, proref, prodes, uvedes, proncm, marcasdes, uvecodbar, catdes,
 (select sum(estqtde) from est where estempparcod = :empresa and estprocod = procod) as qtdeTotal
from (select distinct procod, proref, prodes, uvedes, proncm, marcasdes, uvecodbar, catdes, estqtde,
 precoalthorario, precocadhorario, precovlvendafuturo, precovlvendaatual, precomargideal,)";

// The category is the product's own (procatcod), not its subcategory's code.
const char *const ProdutosOrigem = R"(
from pro
 join marcas on marcascod = promarcascod
 join uve on uveprocod = procod and uvetipo = 'P'
 join est on procod = estprocod and coalesce(estforalinha, 'N') <> 'S'
 join emp on empparcod = estempparcod
 join par on parcod = empparcod
 join mun on muncod = parmuncod
 join regtrib on regtribcod = empregtribcod
 join cstpiscofins on cstpiscofins_cod = estcstpiscofinscod and cstpiscofins_regtribcod = regtribcod
 left join scat on scatcod = proscatcod
 left join cat on catcod = procatcod
 left join secp on secpcod = prosecpcod
 left join depp on deppcod = prodeppcod
 left join preco p1 on p1.precoprocod = procod
 left join lp on lpcod = precolpcod and lpempparcod = empparcod
 left join tribpro on tribproregtribcod = regtribcod and tribprouforig = munufsigla and tribproufdest = lpuf
   and tribproprocod = procod
 left join trib on tribregtribcod = regtribcod and tribuforig = munufsigla and tribufdest = lpuf and tribncm = proncm
 left join gt on gtcod = coalesce(tribprogtcod, tribgtcod)
 left join (select distinct fpeempparcod, fpeforparcod, fpeprocod from fpe)";

// Closes the fpe derived table that ProdutosOrigem opens; a supplier condition placed in between
// narrows the fpe rows before the left join.
const char *const ProdutosFpeFim = R"() as f on f.fpeprocod = procod and f.fpeempparcod = estempparcod
where 1 = 1)";

// Groups the inner rows by the listed product columns, so rows that differ only by stock, price or
// measure columns become one.
const char *const ProdutosFim = R"( group by procod, proref, prodes, uvedes, proncm, marcasdes, uvecodbar, catdes
 order by prodes)";

// In the outer select, gtaliqefet is cut by the exit benefit: rate 18 with gtbenefredaliqsaida 50
// gives 18 − 9 = 9, while gtaliqefetorig keeps 18. The last entry's ICMS credit value and % are
// cut the same way by the entry benefit. In the inner select, indicest with no base reduction, IVA
// 40, ST rate 18 and own rate 12 gives (140 / 100 × 18 − 12) / 100 = 0.132, and no ST rate leaves
// it NULL.
const char *const PrecosInicio = R"(select chk, tem_trib, lpcod, lpdes, lpuf, lplpcod, procod, precoprocod, proref, prodes,
 proncm, uvecodbar, lpempparcod, estempparcod, temcusto, cast('S' as varchar(1)) as atualizado,
 precoperccom, precoperccomercial, precopercoutrasdespvenda, precomargideal, precodesc, precoaum, precopercncontr,
 coalesce(precopercdespfixa, emppercdespfixa) as precopercdespfixa, precovlvendafuturo, precovlvendaatual,
 lppercfrete, emppercdespfixa, emppercirpj, empperccsll, empaprovcredpiscofins,
 case when (coalesce(gtbenefredaliqsaida, 0) > 0) then gtaliqefet - (gtaliqefet * gtbenefredaliqsaida / 100)
   else gtaliqefet end as gtaliqefet,
 gtaliqefet as gtaliqefetorig, cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins, estaliqipi, indicest,
 coalesce(estperccredicmsefetultentr, gtperccredicmsbenef) as gtperccredicmsbenef,
 gtibsaliqmun, gtibspercredmun, gtibsaliquf, gtibspercreduf, gtcbsaliq, gtcbspercred,
 estdtultentr, estnfultentr, estserieultentr, estforparcodultentr, estvlnfultentr, estvlfreteultentr,
 estvlipiultentr, estvlstultentr, estvloutrosultentr, estvloutrosdespfornultentr, estvldescultentr,
 estcustocompra, estcustocompramedio, estcustoreal, estvlcredicmsultentr, estperccredicmsultentr,
 case when coalesce(gtbenefredaliqentrada, 0) > 0
   then estvlcredicmsultentr - estvlcredicmsultentr * gtbenefredaliqentrada / 100
   else estvlcredicmsultentr end as vlcredicmsefet,
 case when coalesce(gtbenefredaliqentrada, 0) > 0
   then estperccredicmsultentr - estperccredicmsultentr * gtbenefredaliqentrada / 100
   else estperccredicmsultentr end as perccredicmsefet,
 estvlcredpiscofinsultentr, estperccredpiscofinsultentr, estvlcredipiultentr, estperccredipiultentr,
 estaprovcredicms, estaprovcredipi, estvlsiscomexultentr, estvlmarmercultentr, estvliiultentr,
 estvlcredpisultentr, estvlcredcofinsultentr, estvlicmsultentr,
 cast(case when fpefretetipovalor = 'P' then 'S' else 'N' end as varchar(1)) as chkGravaPercFrete,
 cast(case when fpeipitipovalor = 'P' then 'S' else 'N' end as varchar(1)) as chkGravaPercIPI,
 cast(case when fpesttipovalor = 'P' then 'S' else 'N' end as varchar(1)) as chkGravaPercST,
 cast(case when fpeoutrasdesptipovalor = 'P' then 'S' else 'N' end as varchar(1)) as chkGravaPercOutrasDesp,
 cast(case when fpeoutrasdespforntipovalor = 'P' then 'S' else 'N' end as varchar(1)) as chkGravaPercOutrasDespForn
from (select distinct
 cast(case when precodisp = 'S' then 'X' else '' end as varchar(1)) as chk,
 cast(case when gtcod > 0 then 'S' else 'N' end as varchar(1)) as tem_trib,
 cast(case when coalesce(estcustoreal, 0) = 0 then 'N' else 'S' end as varchar(1)) as temcusto,
 (case when lplpcod > 0 then 1 else 0 end) as ordem,
 lpcod, lpdes, lpuf, lplpcod, procod, precoprocod, proref, prodes, proncm, uvecodbar, lpempparcod, estempparcod,
 coalesce(precoperccom, 0) as precoperccom, coalesce(precoperccomercial, 0) as precoperccomercial,
 coalesce(precopercoutrasdespvenda, 0) as precopercoutrasdespvenda, precomargideal, precodesc, precoaum,
 precopercncontr, precopercdespfixa, precovlvendafuturo, precovlvendaatual, precoalthorario, precocadhorario,
 lppercfrete, coalesce(emppercdespfixa, 0) as emppercdespfixa, coalesce(emppercirpj, 0) as emppercirpj,
 coalesce(empperccsll, 0) as empperccsll, empaprovcredpiscofins,
 coalesce(gtaliqefet, 0) as gtaliqefet, gtbenefredaliqsaida, gtbenefredaliqentrada, gtperccredicmsbenef,
 coalesce(cstpiscofins_aliq_pis, 0) as cstpiscofins_aliq_pis,
 coalesce(cstpiscofins_aliq_cofins, 0) as cstpiscofins_aliq_cofins, coalesce(estaliqipi, 0) as estaliqipi,
 case when gt.gtstaliqicms > 0 then ((100 - 100 * coalesce(gtstpercredbc, 0) / 100
   + (100 - 100 * coalesce(gtstpercredbc, 0) / 100) / 100 * gtstiva) / 100 * gtstaliqicms
   - (100 / 100) * gtaliqicms) / 100 end as indicest,
 coalesce(gtibsaliqmun, 0) as gtibsaliqmun, coalesce(gtibspercredmun, 0) as gtibspercredmun,
 coalesce(gtibsaliquf, 0) as gtibsaliquf, coalesce(gtibspercreduf, 0) as gtibspercreduf,
 coalesce(gtcbsaliq, 0) as gtcbsaliq, coalesce(gtcbspercred, 0) as gtcbspercred,
 estdtultentr, estnfultentr, estserieultentr, estforparcodultentr, estvlnfultentr, estvlfreteultentr,
 estvlipiultentr, estvlstultentr, estvloutrosultentr, estvloutrosdespfornultentr, estvldescultentr,
 estcustocompra, estcustocompramedio, estcustoreal, estvlcredicmsultentr, estperccredicmsultentr,
 estperccredicmsefetultentr, estvlcredpiscofinsultentr, estperccredpiscofinsultentr, estvlcredipiultentr,
 estperccredipiultentr, estaprovcredicms, estaprovcredipi, estvlsiscomexultentr, estvlmarmercultentr,
 estvliiultentr, estvlcredpisultentr, estvlcredcofinsultentr, estvlicmsultentr,
 fpefretetipovalor, fpeipitipovalor, fpesttipovalor, fpeoutrasdesptipovalor, fpeoutrasdespforntipovalor,)";

// Starts from every book, each with its company's tax regime and city; the text ends in `join (`
// so the product statement can follow.
const char *const PrecosOrigem = R"(
from lp
 join emp on lpempparcod = empparcod
 join par on parcod = empparcod
 join mun on muncod = parmuncod
 join regtrib on regtribcod = empregtribcod
 left join benef on empbenefcod = benefcod
 join ()";

// Joined on true, each book meets each listed product. The stock join then keeps only products
// stocked in the book's company that are not marked out of line.
const char *const PrecosEstoque = R"() as p on true
 join est on procod = estprocod and coalesce(estforalinha, 'N') <> 'S' and estempparcod = lpempparcod
 join cstpiscofins on cstpiscofins_cod = estcstpiscofinscod and cstpiscofins_regtribcod = regtribcod)";

// The cost kinds of the last entry's supplier, the book's price row and the
// tax group of a sale from the company's state to the book's.
const char *const PrecosJuncoes = R"(
 left join (select distinct fpeempparcod as fpe_emp, fpeforparcod as fpe_par, fpeprocod as fpe_pro,
   fpefretetipovalor, fpeipitipovalor, fpesttipovalor, fpeoutrasdesptipovalor, fpeoutrasdespforntipovalor
   from fpe) as f2 on f2.fpe_pro = procod and f2.fpe_par = estforparcodultentr and f2.fpe_emp = estempparcod
 left join preco on procod = precoprocod and precolpcod = lpcod
 left join tribpro on tribproregtribcod = regtribcod and tribprouforig = munufsigla and tribproufdest = lpuf
   and tribproprocod = procod
 left join trib on tribregtribcod = regtribcod and tribuforig = munufsigla and tribufdest = lpuf and tribncm = proncm
 left join gt on gtcod = coalesce(tribprogtcod, tribgtcod)
where procod > 0)";

// Example: " 42 " gives 42, and "4a" gives -1.
qlonglong codigo(const TEdit *e)
{
    bool ok = false;
    const qlonglong n = e->Text().trimmed().toLongLong(&ok);
    // A code that is not a number matches nothing, as it would as text.
    return ok ? n : -1;
}

} // namespace selecaopreco

namespace kv {

SelecaoPreco MontaSelecaoPreco(const TFrameFormPrecoFiltros &f, bool apenasMarcados, int empresa)
{
    using namespace selecaopreco;
    // Built once and appended to both statements, whose outer selects both expose the filtro_
    // aliases it tests.
    const TrechoSql condicoes = CondicoesPreco(f);
    // A filled supplier field narrows the fpe rows that the product statement joins.
    const bool comFornecedor = !f.EditForn->Text().trimmed().isEmpty();

    SelecaoPreco s;
    // p and q are references into s, so each append fills the returned value directly.
    TrechoSql &p = s.produtos;
    // com appends the text and binds empresa to :empresa.
    p.com(QString::fromUtf8(ProdutosInicio), empresa);
    // Product rows are measured with their own fixed expense, falling back to the company's; price
    // rows use only the company's.
    p << medidas(QStringLiteral("coalesce(precopercdespfixa, emppercdespfixa)")) << QString::fromUtf8(ProdutosOrigem);
    if (comFornecedor)
        p.com(QStringLiteral(" where fpeforparcod = :forn"), codigo(f.EditForn));
    p << QString::fromUtf8(ProdutosFpeFim);
    // p1 is the preco alias of ProdutosOrigem. The marked test keeps a product when any of its
    // books has precodisp 'S', since grouping keeps any product with a row left.
    p << FiltrosProduto(f, QStringLiteral("fpeforparcod"),
                        apenasMarcados ? QStringLiteral(" and p1.precodisp = 'S' ") : QString());
    // Closes the distinct select opened in ProdutosInicio, so condicoes can test its filtro_
    // aliases; ProdutosFim then groups and orders.
    p << QStringLiteral(") as t where 1 = 1") << condicoes << QString::fromUtf8(ProdutosFim);

    TrechoSql &q = s.precos;
    // The product statement goes in whole as p, so the price statement lists only the products
    // that the product list returns.
    q << QString::fromUtf8(PrecosInicio) << medidas(QStringLiteral("emppercdespfixa"))
      << QString::fromUtf8(PrecosOrigem) << p << QString::fromUtf8(PrecosEstoque);
    // The customer restriction sits between the stock joins and the outer joins, as in the pricing
    // screen's selection.
    q << RestricaoClientes(f) << QString::fromUtf8(PrecosJuncoes);
    // The state and book filters are added as in the pricing screen's selection, each only when
    // its field is filled.
    if (!f.EditUFSigla->Text().trimmed().isEmpty())
        q.com(QStringLiteral(" and lpuf = :uf"), f.EditUFSigla->Text().trimmed());
    if (!f.EditLPCod->Text().trimmed().isEmpty())
        q.com(QStringLiteral(" and lpcod = any(cast(:lp as integer[]))"),
              ListaInteiros(CodigosDoCampo(f.EditLPCod->Text(), f.EditLPDes->Text())));
    // FiltroEmpresas tests the stock row's company.
    q << FiltroEmpresas(f, QStringLiteral("estempparcod"));
    // Closes the distinct select opened in PrecosInicio. Within a product, books whose lplpcod is
    // not above 0 (ordem 0) come before books with a base, then by description.
    q << QStringLiteral(") as t where 1 = 1") << condicoes << QStringLiteral(" order by procod, ordem, lpdes");

    // An update with this clause touches only the preco rows whose product and book pairs the
    // price statement returns; pairs with no preco row are not created.
    s.clausula << QStringLiteral(" where (precoprocod, precolpcod) in (select procod, lpcod from (") << q
               << QStringLiteral(") as j)");
    return s;
}

} // namespace kv
