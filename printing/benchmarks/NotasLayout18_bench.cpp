// 300 invoices of 25 items printed on the form of layout 18 into its text
// file (five classification codes and two RENASEM registrations among the
// items, two financial documents each), against running the statements of
// that print alone on the same connection: the selection, per invoice the
// CFOPs, the substitute registration, partner, documents, items, line
// total, capacity, discount, observation, company message, loading and
// order. The ratio of the two medians is printed; it says what the
// layout's own work (letters, legend, paging, padding, writing) adds to the
// database's.
//
// Needs the cluster and the template database of the test command
// (KV_PGHOST, KV_PGPORT, KV_TEMPLATE_DB).
#include "printing/QuadroNotaFiscal.h"

#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/benchmarks/ApoioNotasBench.h"

namespace {

const char *const kCarga = R"(
insert into par (parcod, pardes, parfan, parmuncod) values (1, 'DISTRIBUIDORA', 'DIST', 1), (9, 'OPERADORA', 'OP', 1),
  (50, 'VENDEDOR', 'VEND', 1);
insert into emp (empparcod) values (1);
insert into conf (confempparcod) values (1) on conflict do nothing;
update conf set confmensnf = 'MENSAGEM DA EMPRESA NA NOTA FISCAL' where confempparcod = 1;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta) values
  (510, 'VENDA', 'S', 'VE', 'NFE', 1, 'C');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 510, 18);
insert into el (elempparcod, ellaycod, elseq, elserie, elimp, elqinf) values (1, 18, 0, '1', '', 40);
insert into tc (tccod, tcdes, tctdoc) values (1, 'CHEQUE', 'CH');
insert into gt (gtcod, gtlegenda) values (1, 'T18');
insert into mun (muncod, mundes, munufsigla) values (1, 'CURITIBA', 'PR');
insert into pp (ppcod, ppdes) values (1, '30 DIAS');
insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parmuncod) select 1000 + g, 'CLIENTE ' || g,
  'FANTASIA ' || g, '11144477735', 'ISENTO', 1 from generate_series(1, 50) g;
insert into cli (cliparcod, climuncodent, cliruaent, clibaient, clicepent, clifoneent, clicontricms, clientsab)
  select 1000 + g, 1, 'RUA ' || g, 'BAIRRO', '80000-000', '4130000000', 'S', 'S' from generate_series(1, 50) g;
insert into seg (segcod, segdes) values (1, 'SEMENTES');
insert into sseg (ssegcod, ssegdes) select g, 'VARIEDADE ' || lpad(g::text, 2, '0') from generate_series(1, 25) g;
insert into pro (procod, prodes, proref, prosegcod) select g, 'PRODUTO ' || lpad(g::text, 2, '0'), 'REF' || g, 1
  from generate_series(1, 25) g;
insert into est (estprocod, estempparcod, estclfiscal, est_renasem)
  select g, 1, 'NCM' || g % 5, case when g % 10 = 0 then 'RN-' || g % 20 else '' end from generate_series(1, 25) g;
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uveestprocod, uveestempparcod, uvessegcod)
  select g, g, 'CX', 'P', g, 1, g from generate_series(1, 25) g;
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pvppcod)
  select g, 1, 1001 + g % 50, 50, 1 from generate_series(1, 300) g;
insert into car (carcod, carempparcod, carparcod) values (1, 1, 50);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfpvcarcod, nfpesob, nfvc, nfobs)
  select g, 1, 1001 + g % 50, g, '1', 510, 'FT', '2026-03-10', 1, 100, 250, 'OBSERVACAO DA NOTA ' || g
    from generate_series(1, 300) g;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfippcod, nfigtcod,
                 nfigtcfopcod)
  select n, p, p, 'CX', 2, 10, 5.25, n, 1, 5102 from generate_series(1, 300) n cross join generate_series(1, 25) p;
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod)
  select g, 1, 'CRC', g, '1', 1001 + g % 50 from generate_series(1, 300) g;
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta)
  select g, 1, i, 1, date '2026-04-10' + 30 * i, 125, 'A' from generate_series(1, 300) g cross join generate_series(1, 2) i;
insert into doc (doccod, docempparcod, docsta, doctccod, docdvenc, docv)
  select 2 * g + i, 1, 'AB', 1, date '2026-04-10' + 30 * i, 125 from generate_series(1, 300) g cross join generate_series(0, 1) i;
insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod)
  select 1, g, i + 1, 2 * g + i from generate_series(1, 300) g cross join generate_series(0, 1) i;
analyze par, cli, pv, nf, nfi, cpr, cprpg, doc, cde, est, uve, pro, seg, sseg, car;
)";

// Selects every outgoing, non-cancelled invoice of company 1 whose operation is bound to layout
// 18, ordered by number then loading. imprime passes this same string, so both sides read the same
// 300 invoices.
const char *const kSelecao =
    "Select distinct opnfnat,opnfdes,nfempparcod,nfnum,nfserie,nfparcod,nfopnfcod,nfdemi,nfdsai,nfbcicms,nfvicms,"
    "nfbcicmssub,nfvicmssub,nfvp,nfvf,nfvs,nfvodesp,nfvipi,nfvc,nfpesol,nfpesob,nfpvcarcod,nfsta,eollaycod,nfobs,"
    "nfvodesc,nfdevnum,nfdevserie,opnftopnfcod,nfveicod,nfmotcod,nftranspcod,nftf,nfhsai From opnf join nf on "
    "opnfnat='S' and opnfcod=nfopnfcod and (nfsta <> 'EX') and nfempparcod=1 join eol on eolopnfcod = nfopnfcod and "
    "eolempparcod = nfempparcod and eollaycod = 18 Order by nfnum,nfpvcarcod";

// The statements of the print, in its order, with nothing written.
void somenteConsultas()
{
    auto notas = AbreConsulta(QString::fromLatin1(kSelecao));
    // The server's date and time are read once, in the same place as in the print's sequence.
    DataHoraServidor();
    // -1 is no partner code here, so the first invoice always opens its partner.
    int parceiroAberto = -1;
    const QString onde = QStringLiteral(" from nfi where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and "
                                        "nfinfempparcod = :3");
    for (; !notas->Eof(); notas->Next()) {
        // Reads an integer field of the current invoice row by name.
        const auto i = [&](const char *c) { return notas->FieldByName(QString::fromLatin1(c))->AsInteger(); };
        // The order is number, series, partner, company, matching :0 to :3 of `onde` and of the
        // documents and items statements.
        const QVariantList chave{i("nfnum"), notas->FieldByName(QStringLiteral("nfserie"))->AsString(), i("nfparcod"),
                                 i("nfempparcod")};
        // Every item here has CFOP 5102, so the count is 1 and the next statement returns 5102.
        RetornaValor(QStringLiteral("Select count(distinct nfigtcfopcod)") + onde, chave);
        RetornaValor(QStringLiteral("Select distinct nfigtcfopcod") + onde + QStringLiteral(" limit 1"), chave);
        RetornaValor(QStringLiteral("Select ufie from uf join (select cliparcod,munufsigla from cli join mun on "
                                    "climuncodent = muncod) as m on ufsigla = munufsigla where cliparcod=:0"),
                     i("nfparcod"));
        // The partner is opened only when it differs from the previous invoice's. Consecutive
        // numbers here go to consecutive customers (1002, 1003, …), so it is opened for all 300.
        if (parceiroAberto != i("nfparcod")) {
            AbreConsulta(QStringLiteral("Select cliparcod,pardes,parcnpjcpf,parierg,par_inscr_produtor,parfan,cliruaent "
                                        "from par join cli on cliparcod = parcod where parcod = :0"),
                         i("nfparcod"));
            parceiroAberto = i("nfparcod");
        }
        // Returns the invoice's open documents by due date, two per invoice here.
        AbreConsulta(QStringLiteral("Select doccod,docdvenc,docv,tctdoc from cpr join cde on cprtipo='CRC' and "
                                    "cprdocnum = :0 and cprdocserie = :1 and cprparcod = :2 and cprempparcod = :3 and "
                                    "cdecprpgcprempparcod = cprempparcod and cdecprpgcprcod = cprcod join doc on "
                                    "cdedoccod=doccod and (docsta not in ('EX','RN')) join tc on tccod = doctccod "
                                    "order by docdvenc"),
                     chave);
        // Items are ordered by description, then walked to the end.
        auto itens = AbreConsulta(
            QStringLiteral("select nfipprocod,cast(segdes||' '||ssegdes as varchar(254)) as prodes,nfiqtde,"
                           "nfi_val_vendido,nfivt,estclfiscal,est_renasem,nfippcod from nfi join pro on nfinfnum = :0 "
                           "and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and nfipprocod = procod "
                           "join seg on segcod=prosegcod join sseg on ssegcod = nfipuvessegcod join est on "
                           "estprocod=nfipprocod and estempparcod=nfinfempparcod left join gt on nfigtcod=gtcod Order "
                           "by prodes"),
            chave);
        for (; !itens->Eof(); itens->Next()) {
        }
        // Rewinds to the first item, whose nfippcod keys the order query at the end of the loop.
        itens->First();
        RetornaValor(QStringLiteral("Select count(*)") + onde, chave);
        RetornaValor(QStringLiteral("Select elqinf from el join eol on eolopnfcod=:0 and eolempparcod=:1 and "
                                    "eollaycod=ellaycod and eolempparcod=elempparcod"),
                     QVariantList{i("nfopnfcod"), 1});
        // Subtracts the item totals from quantity times sold value: 25 × 2 × 5.25 − 25 × 10 =
        // 262.50 − 250 = 12.50 per invoice here.
        RetornaValor(QStringLiteral("select sum(nfiqtde*nfi_val_vendido) - sum(nfivt)") + onde, chave);
        RetornaValor(QStringLiteral("select nfobs from nf where nfnum = :0 and nfserie = :1 and nfparcod = :2 and "
                                    "nfempparcod = :3"),
                     chave);
        RetornaValor(QStringLiteral("select confmensnf from conf where confempparcod=:0"), 1);
        AbreConsulta(QStringLiteral("Select pardes,parcod from car join par on carcod = :0 and carempparcod = :1 and "
                                    "carparcod = parcod"),
                     QVariantList{i("nfpvcarcod"), 1});
        // The order comes from the first item's nfippcod, which equals the invoice number n in
        // these rows.
        AbreConsulta(QStringLiteral("select pvparcod,pardes,pvpedcli from pv join par on pvcod = :0 and pvempparcod = "
                                    ":1 and pvparcod=parcod"),
                     QVariantList{itens->FieldByName(QStringLiteral("nfippcod"))->AsInteger(), 1});
    }
}

void imprime()
{
    kv::ImprimeNFLayout18(QString::fromLatin1(kSelecao), QString(), kv::DestinoArquivo, false);
}

// Kept at namespace scope so the report callback in main can read the last measurement after the
// benchmarks finish.
kv::bench::MedidaImpressao g_medida;

void BM_Layout18ContraConsultas(benchmark::State &state)
{
    // Uses a database name of its own and measures the size of Nota.txt under the desktop folder.
    g_medida = kv::bench::MedeImpressaoContraConsultas(state, QStringLiteral("kv_notaslayout18"), kCarga,
                                                       &somenteConsultas, &imprime, QStringLiteral("Nota.txt"));
}
// A fixed 7 iterations, reported in milliseconds.
BENCHMARK(BM_Layout18ContraConsultas)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The callback runs after the benchmarks. RelataImpressao prints nothing when the statements'
    // median is 0.
    return kv::bench::executaBenchmarks(argc, argv, [] {
        kv::bench::RelataImpressao(
            "Layout 18, 300 invoices of 25 items to a file against its statements alone", g_medida);
    });
}
