// 300 invoices of 25 items printed on the order sheet of layout 2 into its
// text file, against running the statements of that print alone on the same
// connection (the selection, per invoice the customer, instalments, items
// and lookups, and the record of the print). The ratio of the two medians is
// printed; it says what the layout's own work (grouping, padding, writing)
// adds to the database's.
//
// Needs the cluster and the template database of the test command
// (KV_PGHOST, KV_PGPORT, KV_TEMPLATE_DB).
#include "printing/QuadroNotaFiscal.h"

#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/StatusNotaFiscal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/ImpressaoNotaFiscal.h"
#include "printing/benchmarks/ApoioNotasBench.h"


namespace {

// 50 customers, 300 invoices in turn among them, 25 items each (five of
// them in five groupings), two instalments each.
const char *const kCarga = R"(
insert into par (parcod, pardes, parfan) values (1, 'DISTRIBUIDORA', 'DIST'), (9, 'OPERADORA', 'OP'),
  (50, 'VENDEDOR', 'VEND');
insert into emp (empparcod) values (1);
insert into conf (confempparcod) values (1) on conflict do nothing;
update conf set conf_usa_abastecimento = 'S' where confempparcod = 1;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta) values
  (510, 'VENDA', 'S', 'VE', 'NFE', 1, 'C');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 510, 2);
insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BOL');
insert into gt (gtcod, gtlegenda) values (1, 'T18');
insert into mun (muncod, mundes, munufsigla) values (1, 'CURITIBA', 'PR');
insert into loc (loccod, locdes, locmuncod) select g, 'LOCALIDADE ' || g, 1 from generate_series(1, 10) g;
insert into par (parcod, pardes, parfan, parcnpjcpf, parierg) select 1000 + g, 'CLIENTE ' || g, 'FANTASIA ' || g,
  '11144477735', 'ISENTO' from generate_series(1, 50) g;
insert into cli (cliparcod, cliloccod, climuncodent, cliruaent, clibaient, clicepent, clifoneent, clirespabas)
  select 1000 + g, 1 + g % 10, 1, 'RUA ' || g, 'BAIRRO', '80000-000', '4130000000', g % 2 from generate_series(1, 50) g;
insert into agrupamento (agr_id, agr_ref, agr_prodes, agr_embalagem, agr_un)
  select g, 'AG' || g, 'AGRUPAMENTO ' || g, 'FARDO', 'FD' from generate_series(1, 5) g;
insert into pro (procod, prodes, proref) select g, 'PRODUTO ' || lpad(g::text, 2, '0'), 'REF' || g
  from generate_series(1, 25) g;
insert into est (estprocod, estempparcod, est_agrupamento) select g, 1, case when g <= 5 then g else 0 end
  from generate_series(1, 25) g;
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uveestprocod, uveestempparcod, uvessegcod)
  select g, g, 'CX', 'P', g, 1, g from generate_series(1, 25) g;
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pv_apelido)
  select g, 1, 1001 + g % 50, 50, 'APELIDO ' || g from generate_series(1, 300) g;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfpvcarcod, nfpesob, nfvc,
                nfobs)
  select g, 1, 1001 + g % 50, g, '1', 510, 'FT', '2026-03-10', 1, 100, 250, 'OBSERVACAO DA NOTA ' || g
    from generate_series(1, 300) g;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfippcod, nfigtcod,
                 nfigtcfopcod)
  select n, p, p, 'CX', 2, 10, 5.25, n, 1, 5102 from generate_series(1, 300) n cross join generate_series(1, 25) p;
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod)
  select g, 1, 'CRC', g, '1', 1001 + g % 50 from generate_series(1, 300) g;
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta)
  select g, 1, i, 1, date '2026-04-10' + 30 * i, 125, 'A' from generate_series(1, 300) g cross join generate_series(1, 2) i;
analyze par, cli, pv, nf, nfi, cpr, cprpg, est, uve, pro, agrupamento;
)";

// The invoices of layout 2: outgoing operations of company 1, status not 'EX', whose operation is
// tied to layout 2 in eol, ordered by number. Both timed paths take this same text, so they read
// the same 300 rows. nfvol is nfnumvol rounded when set and nonzero, else nfvol rounded, else 1:
// nfnumvol null with nfvol 3.6 gives 4, and both null or 0 give 1.
const char *const kSelecao =
    "Select distinct opnfnat,opnfdes,nfempparcod,nfnum,nfserie,nfparcod,nfopnfcod,nfdemi,nfdsai,nfbcicms,nfvicms,"
    "nfbcicmssub,nfvicmssub,nfvp,nfvf,nfvs,nfvodesp,nfvipi,nfvc,nfpesol,nfpesob,nfpvcarcod,nfsta,eollaycod,nfobs,"
    "nfvodesc,nfdevnum,nfdevserie,nf_qtde_cestas,opnftopnfcod,nfveicod,nfmotcod,nftranspcod,nf_tipo_venda,nfrcaparcod,"
    "nftf,nfhsai,nfppcod,nf_cnpjcpf_ecf, case when nfnumvol is null or nfnumvol=0 then case when nfvol is null or "
    "nfvol=0 then 1 else round(nfvol,0) end else round(nfnumvol,0) end  as nfvol From opnf join nf on opnfnat='S' and "
    "opnfcod=nfopnfcod and (nfsta <> 'EX') and nfempparcod=1 join eol on eolopnfcod = nfopnfcod and eolempparcod = "
    "nfempparcod and eollaycod = 2 Order by nfnum,nfpvcarcod";

// The statements of the print, in its order, with nothing written.
void somenteConsultas()
{
    // The selection comes first, then one DataHoraServidor call, ahead of any per-invoice
    // statement.
    auto notas = AbreConsulta(QString::fromLatin1(kSelecao));
    DataHoraServidor();
    // -1 matches no customer code, so the first invoice always opens its customer; after that the
    // customer is read again only when nfparcod changes between consecutive rows. With the load's
    // customers in turn (1001 + g % 50) and the rows ordered by number, consecutive invoices never
    // share one, so all 300 read it.
    int clienteAberto = -1;
    for (; !notas->Eof(); notas->Next()) {
        const auto i = [&](const char *c) { return notas->FieldByName(QString::fromLatin1(c))->AsInteger(); };
        // The invoice key (number, series, customer, company), bound as :0 to :3 by both the
        // instalment and the item statements.
        const QVariantList chave{i("nfnum"), notas->FieldByName(QStringLiteral("nfserie"))->AsString(), i("nfparcod"),
                                 i("nfempparcod")};
        if (clienteAberto != i("nfparcod")) {
            AbreConsulta(
                QStringLiteral(
                    "Select cliparcod,pardes,parcnpjcpf,parierg,parfan,cliruaent,clibaient,clicepent,mundes,clifoneent,"
                    "munufsigla,clicontricms,cliloccod From par join (select cliparcod,cliruaent,clibaient,clicepent,"
                    "mundes,clifoneent,munufsigla,clicontricms,cliloccod from cli join mun on climuncodent=muncod union "
                    "(select p.parcod,p.parrua,p.parbai,p.parcep,mundes,p.parfone,munufsigla,'S' as c,0 as l from par "
                    "as p join mun on p.parmuncod=muncod join (select parcod from par except select cliparcod from cli) "
                    "as p2 on p.parcod=p2.parcod)) as m on m.cliparcod=parcod where parcod = :0"),
                i("nfparcod"));
            clienteAberto = i("nfparcod");
        }
        // The receivable instalments of the invoice: the 'CRC' title with its number, series and
        // customer, status other than 'D', with their document type. The load gives each invoice
        // two.
        AbreConsulta(QStringLiteral("Select cprpgcprcod,cprpgcod,cprpgdvenc,cprpgv,tctdoc from cpr join cprpg on "
                                    "cprtipo='CRC' and cprdocnum = :0 and cprdocserie = :1 and cprparcod = :2 and "
                                    "cprempparcod = :3 and cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod and "
                                    "cprpgsta <> 'D' join tc on cprpgtccod=tccod order by cprpgcprcod,cprpgcod"),
                     chave);
        // The 25 items with their product data: grouped products first (est_agrupamento 5 down to
        // 1), then the ungrouped ones (0), each by description.
        auto itens = AbreConsulta(
            QStringLiteral("select nfipprocod,prodes,nfigtcst,nfipuveun,nfiqtde,(nfivt/nullif(nfiqtde,0)) as vun,nfivt,"
                           "nfialiqicms,proref,nfippcod,nfigtcfopcod,gtlegenda,est_agrupamento,nfi_val_vendido from nfi "
                           "join vw_produto on nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and "
                           "nfinfempparcod = :3 and nfipprocod = procod and ssegcod = nfipuvessegcod and estempparcod = "
                           "nfinfempparcod left join gt on nfigtcod=gtcod Order by est_agrupamento desc, prodes"),
            chave);
        // Every item row is walked without use, so fetching the whole result is part of the
        // timing.
        for (; !itens->Eof(); itens->Next()) {
        }
        // Back at the first item for its order code. The load sets nfippcod to the invoice's code,
        // so invoice 7 looks up order 7.
        itens->First();
        const int pedido = itens->FieldByName(QStringLiteral("nfippcod"))->AsInteger();
        RetornaValor(QStringLiteral("select pvparcod,parfan,pvcodrem,parcel from pv join par on pvcod = :0 and "
                                    "pvempparcod = :1 and pvparcod=parcod"),
                     QVariantList{pedido, 1});
        // The remaining lookups take fixed values from the load (locality 1, operation 510,
        // company 1), and the invoice's customer for clirespabas.
        RetornaValor(QStringLiteral("Select loccod,locdes from loc where loccod = :0"), 1);
        RetornaValor(QStringLiteral("Select opnfcod,opnfdes from opnf where opnfcod = :0"), 510);
        RetornaValor(QStringLiteral("select pv_apelido from pv where pvcod =:0 and pvempparcod =:1 "),
                     QVariantList{pedido, 1});
        RetornaValor(QStringLiteral("select conf_usa_abastecimento from conf where confempparcod = :0"), 1);
        RetornaValor(QStringLiteral("select clirespabas from cli where cliparcod = :0"), i("nfparcod"));
    }
    // The print records are written only after every invoice has been read, in a second pass over
    // the same selection rewound to its first row.
    for (notas->First(); !notas->Eof(); notas->Next()) {
        // Each record is keyed by the current row and made under the user name bench.
        const kv::ChaveNF c = kv::ChaveNotaImpressao(*notas);
        kv::MarcaNotaImpressa(c.empresa, c.parceiro, c.numero, c.serie, QStringLiteral("bench"));
    }
}

void imprime()
{
    // The real print of the same selection, sent to the file destination.
    kv::ImprimeNFLayout2(QString::fromLatin1(kSelecao), QStringLiteral("bench"), kv::DestinoArquivo, false);
}

// Kept at namespace scope so the report callback in main can read what the benchmark function
// stored.
kv::bench::MedidaImpressao g_medida;

void BM_Layout2ContraConsultas(benchmark::State &state)
{
    // The measurement gets the database name, the load, both paths and the name of the file the
    // print writes, Pedido.txt.
    g_medida = kv::bench::MedeImpressaoContraConsultas(state, QStringLiteral("kv_notaslayout2"), kCarga,
                                                       &somenteConsultas, &imprime, QStringLiteral("Pedido.txt"));
}
// Seven iterations, reported in milliseconds.
BENCHMARK(BM_Layout2ContraConsultas)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The callback reports g_medida under this title; it holds a value only once the benchmark
    // function has run.
    return kv::bench::executaBenchmarks(argc, argv, [] {
        kv::bench::RelataImpressao("Layout 2, 300 invoices of 25 items to a file against its statements alone",
                                   g_medida);
    });
}
