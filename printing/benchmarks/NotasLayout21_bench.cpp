// 300 invoices of 25 items printed on the form of text layout 21 into its
// text file (each with a basic basket of five products), against running the
// statements of that print alone on the same connection: the selection, per
// invoice the basket, CFOPs, messages, partner, instalments, items, loading,
// order and the basket's line. The ratio of the two medians is printed; it
// says what the layout's own work (paging, padding, writing) adds to the
// database's.
//
// Needs the cluster and the template database of the test command
// (KV_PGHOST, KV_PGPORT, KV_TEMPLATE_DB).
#include "printing/LayoutNFTexto.h"

#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/benchmarks/ApoioNotasBench.h"


namespace {

// 50 customers, 300 invoices in turn among them, 25 items each (the first
// five in basket 1), two instalments each.
const char *const kCarga = R"(
insert into par (parcod, pardes, parfan, parmuncod) values (1, 'DISTRIBUIDORA', 'DIST', 1), (9, 'OPERADORA', 'OP', 1),
  (50, 'VENDEDOR', 'VEND', 1);
insert into emp (empparcod) values (1);
insert into conf (confempparcod) values (1) on conflict do nothing;
update conf set confmensnf = 'MENSAGEM DA EMPRESA NA NOTA FISCAL' where confempparcod = 1;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta) values
  (510, 'VENDA', 'S', 'VE', 'NFE', 1, 'C');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 510, 21);
insert into el (elempparcod, ellaycod, elseq, elserie, elimp, elqinf) values (1, 21, 0, '1', '', 40);
insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BO');
insert into gt (gtcod, gtlegenda) values (1, 'T18');
insert into mun (muncod, mundes, munufsigla) values (1, 'CURITIBA', 'PR');
insert into cesta (cesta_id, cesta_descricao, cesta_cst, cesta_aliq_icmse, cesta_cfope, cesta_aliq_icmsi, cesta_cfopi)
  values (1, 'CESTA BASICA', '040', 7, 5102, 12, 6102);
insert into par (parcod, pardes, parfan, parcnpjcpf, parierg) select 1000 + g, 'CLIENTE ' || g, 'FANTASIA ' || g,
  '11144477735', 'ISENTO' from generate_series(1, 50) g;
insert into cli (cliparcod, climuncodent, cliruaent, clibaient, clicepent, clifoneent, clicontricms)
  select 1000 + g, 1, 'RUA ' || g, 'BAIRRO', '80000-000', '4130000000', 'S' from generate_series(1, 50) g;
insert into pro (procod, prodes, proref) select g, 'PRODUTO ' || lpad(g::text, 2, '0'), 'REF' || g
  from generate_series(1, 25) g;
insert into est (estprocod, estempparcod) select g, 1 from generate_series(1, 25) g;
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uveestprocod, uveestempparcod, uvessegcod)
  select g, g, 'CX', 'P', g, 1, g from generate_series(1, 25) g;
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod)
  select g, 1, 1001 + g % 50, 50 from generate_series(1, 300) g;
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pvi_cesta_id)
  select 1, n, p, p, p, case when p <= 5 then 1 else 0 end from generate_series(1, 300) n cross join generate_series(1, 25) p;
insert into car (carcod, carempparcod, carparcod) values (1, 1, 50);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfpvcarcod, nfpesob, nfvc,
                nf_qtde_cestas, nfobs)
  select g, 1, 1001 + g % 50, g, '1', 510, 'FT', '2026-03-10', 1, 100, 250, 1, 'OBSERVACAO DA NOTA ' || g
    from generate_series(1, 300) g;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfippcod, nfigtcod,
                 nfigtcfopcod, nfi_cesta_id, nfigtmens)
  select n, p, p, 'CX', 2, 10, 5.25, n, 1, 5102, case when p <= 5 then 1 else 0 end,
         case when p = 7 then 'MENSAGEM DO ITEM' else '' end
    from generate_series(1, 300) n cross join generate_series(1, 25) p;
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod)
  select g, 1, 'CRC', g, '1', 1001 + g % 50 from generate_series(1, 300) g;
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta)
  select g, 1, i, 1, date '2026-04-10' + 30 * i, 125, 'A' from generate_series(1, 300) g cross join generate_series(1, 2) i;
analyze par, cli, pv, pvi, nf, nfi, cpr, cprpg, est, uve, pro, car;
)";

// Selects like layout 18's selection plus basket count, sale type, seller, payment and
// nf_cnpjcpf_ecf. nfvol takes nfnumvol when that is set and non-zero, else nfvol, else 1. For
// example, nfnumvol 0 with nfvol 2.6 gives 3, and both null gives 1.
const char *const kSelecao =
    "Select distinct opnfnat,opnfdes,nfempparcod,nfnum,nfserie,nfparcod,nfopnfcod,nfdemi,nfdsai,nfbcicms,nfvicms,"
    "nfbcicmssub,nfvicmssub,nfvp,nfvf,nfvs,nfvodesp,nfvipi,nfvc,nfpesol,nfpesob,nfpvcarcod,nfsta,eollaycod,nfobs,"
    "nfvodesc,nfdevnum,nfdevserie,nf_qtde_cestas,opnftopnfcod,nfveicod,nfmotcod,nftranspcod,nf_tipo_venda,nfrcaparcod,"
    "nftf,nfhsai,nfppcod,nf_cnpjcpf_ecf, case when nfnumvol is null or nfnumvol=0 then case when nfvol is null or "
    "nfvol=0 then 1 else round(nfvol,0) end else round(nfnumvol,0) end  as nfvol From opnf join nf on opnfnat='S' and "
    "opnfcod=nfopnfcod and (nfsta <> 'EX') and nfempparcod=1 join eol on eolopnfcod = nfopnfcod and eolempparcod = "
    "nfempparcod and eollaycod = 21 Order by nfnum,nfpvcarcod";

// The statements of the print, in its order, with nothing written.
void somenteConsultas()
{
    auto notas = AbreConsulta(QString::fromLatin1(kSelecao));
    // These four reads happen once before the loop: server time, company message, elqinf for
    // operation 510 of company 1, and the state of partner 1.
    DataHoraServidor();
    RetornaValor(QStringLiteral("select confmensnf from conf where confempparcod=:0"), 1);
    RetornaValor(QStringLiteral("Select elqinf from el join eol on eolopnfcod=:0 and eolempparcod=:1 and "
                                "eollaycod=ellaycod and eolempparcod=elempparcod"),
                 QVariantList{510, 1});
    RetornaValor(QStringLiteral("select munufsigla from par join mun on parmuncod=muncod where parcod =:0"), 1);
    // -1 matches no partner, so the first invoice always opens its own.
    int parceiroAberto = -1;
    for (; !notas->Eof(); notas->Next()) {
        const auto i = [&](const char *c) { return notas->FieldByName(QString::fromLatin1(c))->AsInteger(); };
        const QVariantList chave{i("nfnum"), notas->FieldByName(QStringLiteral("nfserie"))->AsString(), i("nfparcod"),
                                 i("nfempparcod")};
        // Items 1 to 5 carry basket 1, so the query returns 1 for every invoice here.
        RetornaValor(QStringLiteral("select nfi_cesta_id from nfi where nfinfnum=:0 and nfinfserie=:1 and "
                                    "nfinfparcod=:2 and nfinfempparcod=:3 and nfi_cesta_id>0 limit 1"),
                     chave);
        // One statement gives the CFOP count, the lowest CFOP and the '/'-joined list; here that
        // is 1, 5102 and '5102'. coalesce makes the lowest CFOP 0 when an invoice has no items.
        RetornaValor(QStringLiteral("select count(distinct nfigtcfopcod), coalesce(min(nfigtcfopcod), 0), "
                                    "string_agg(distinct nfigtcfopcod::text, '/' order by nfigtcfopcod::text) from nfi "
                                    "where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = "
                                    ":3"),
                     chave);
        // The parameters are partner, number, series and company, matching this statement's :0 to
        // :3; chave[1] is the series. Every customer here is an ICMS contributor and item 7 has a
        // message, so one row, 'MENSAGEM DO ITEM', comes back.
        AbreConsulta(QStringLiteral("select distinct(nfigtmens) as nfigtmens from nfi join cli on nfinfparcod=cliparcod "
                                    "and clicontricms='S' where trim(nfigtmens)<>'' and nfinfparcod=:0 and nfinfnum=:1 "
                                    "and nfinfserie=:2 and nfinfempparcod=:3"),
                     QVariantList{i("nfparcod"), i("nfnum"), chave[1], 1});
        // Consecutive invoices have consecutive customers, so this runs for all 300. The state
        // registration is looked up for the fixed 'PR'.
        if (parceiroAberto != i("nfparcod")) {
            AbreConsulta(QString::fromLatin1(kv::SqlParceiroNF), i("nfparcod"));
            RetornaValor(QStringLiteral("select ufie from uf where ufsigla = :0"), QStringLiteral("PR"));
            parceiroAberto = i("nfparcod");
        }
        // Uses the same statement text the layout uses, keyed like the items; two instalments per
        // invoice here.
        AbreConsulta(QString::fromLatin1(kv::SqlParcelasNF), chave);
        // vun divides by nullif(nfiqtde, 0), so a zero quantity gives null instead of a division
        // error; here it is 10 / 2 = 5. nfivt is recomputed as sold value times quantity, 5.25 × 2
        // = 10.50. cesta takes the basket of the lowest-sequence matching order line.
        auto itens = AbreConsulta(
            QStringLiteral("select nfipprocod, prodes, nfigtcst, nfipuveun, nfiqtde, (nfivt/nullif(nfiqtde,0)) as vun, "
                           "(nfi_val_vendido*nfiqtde) as nfivt, nfialiqicms, proref, nfippcod, nfigtcfopcod, gtlegenda, "
                           "(select pvi_cesta_id from pvi where pvipvcod=nfippcod and pvipvempparcod=nfinfempparcod and "
                           "pviprocod=nfipprocod and pviuvessegcod=nfipuvessegcod order by pviseq limit 1) as cesta "
                           "from nfi join vw_produto on nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and "
                           "nfinfempparcod = :3 and nfipprocod = procod and ssegcod = nfipuvessegcod and estempparcod = "
                           "nfinfempparcod left join gt on nfigtcod=gtcod Order by prodes"),
            chave);
        for (; !itens->Eof(); itens->Next()) {
        }
        // Rewinds so the order query below reads the first item's nfippcod.
        itens->First();
        AbreConsulta(QStringLiteral("Select pardes,cartf,parcnpjcpf,parrua,parbai,mundes,munufsigla,parierg from car "
                                    "join par on carcod = :0 and carempparcod = :1 and carparcod = parcod join mun on "
                                    "parmuncod = muncod"),
                     QVariantList{i("nfpvcarcod"), 1});
        AbreConsulta(QString::fromLatin1(kv::SqlPedidoNF),
                     QVariantList{itens->FieldByName(QStringLiteral("nfippcod"))->AsInteger(), 1});
        // Basket 1 is the one id the query above returns for every invoice in these rows.
        AbreConsulta(QStringLiteral("select cesta_id,cesta_descricao,cesta_cst,cesta_aliq_icmse,cesta_cfope,"
                                    "cesta_aliq_icmsi,cesta_cfopi from cesta where cesta_id = :0"),
                     1);
        // Sums the totals of the basket items: 5 × 10 = 50 per invoice here.
        AbreConsulta(QStringLiteral("select sum(nfivt) as total from nfi where nfinfnum=:0 and nfinfserie=:1 and "
                                    "nfinfparcod=:2 and nfinfempparcod=:3 and nfi_cesta_id>0"),
                     chave);
    }
}

void imprime()
{
    kv::ImprimeNFLayout21(QString::fromLatin1(kSelecao), QString(), kv::DestinoArquivo, false);
}

// Kept at namespace scope so the report callback in main can read the last measurement.
kv::bench::MedidaImpressao g_medida;

void BM_Layout21ContraConsultas(benchmark::State &state)
{
    // Uses a database name of its own, so this benchmark does not share rows with layout 18's.
    g_medida = kv::bench::MedeImpressaoContraConsultas(state, QStringLiteral("kv_notaslayout21"), kCarga,
                                                       &somenteConsultas, &imprime, QStringLiteral("Nota.txt"));
}
// A fixed 7 iterations, reported in milliseconds.
BENCHMARK(BM_Layout21ContraConsultas)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The callback runs after the benchmarks. RelataImpressao prints nothing when the statements'
    // median is 0.
    return kv::bench::executaBenchmarks(argc, argv, [] {
        kv::bench::RelataImpressao(
            "Layout 21, 300 invoices of 25 items with a basket to a file against its statements alone", g_medida);
    });
}
