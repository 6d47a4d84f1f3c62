// The indexes added for a large distributor's volume: each serves the
// statement it was made for (with sequential scans off, the statement's scan
// of that index is counted), and the statement lists the same rows with the
// index as without it.

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

using kv::test::TestDatabase;

// Rows of several shapes around the searched ones: products priced in a book
// with their packagings, customers, invoices on loadings with their lines, and
// batches of two companies.
void preencheVolume(const TestDatabase &db)
{
    db.exec(R"(
insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP') on conflict do nothing;
insert into par (parcod, pardes, parsit, parmuncod) values (10, 'EMPRESA', 'A', 3550308), (7, 'VENDEDOR', 'A', 3550308);
insert into emp (empparcod, empregtribcod) values (10, 1);
insert into rca (rcaparcod) values (7);
insert into plpg (plpgcod, plpgdes) values (4, '30 DIAS');
insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (5, 'LIVRO', 'SP', 10);
insert into pro (procod, prodes) select g, 'PRODUTO ' || g from generate_series(1, 300) g;
-- Product 151's name is a code typed ('15'): both members of the filter match.
update pro set prodes = '15' where procod = 151;
select setval('uve_uvecod_seq', 100000);
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvemult, uvedispven)
  select g, g, 'P', 'CAIXA', 12, 'S' from generate_series(1, 300) g
  union all select 1000 + g, g, 'S', 'UNIDADE', 1, 'S' from generate_series(1, 300, 3) g;
insert into est (estempparcod, estprocod, estaliqipi) select 10, g, 5 from generate_series(1, 300) g;
insert into preco (precolpcod, precoprocod, precovlvendaatual, precodesc) select 5, g, 1 + g / 10.0, 2
  from generate_series(1, 300) g;
insert into par (parcod, pardes, parsit, parmuncod)
  select 100000 + g, 'CLIENTE ' || g, 'A', 3550308 from generate_series(1, 300) g;
insert into cli (cliparcod, climuncodent) select 100000 + g, 3550308 from generate_series(1, 300) g;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfpvcarcod, nfvc)
  select g, 10, 100001 + g % 300, g, '1', 'FA', 1 + g / 20, g from generate_series(1, 200) g;
insert into nfi (nfinfcod, nfipprocod, nfipuvessegcod, nfiqtde)
  select g, p, p, g from generate_series(1, 200) g, lateral (select 1 + (g * 7 + s) % 300 as p
    from generate_series(1, 3) s) x;
insert into lote (lotecod, ltprocod, ltempparcod, ltnumero, ltvalidade, ltestoque)
  select g, 1 + g % 50, 10 + g % 2, 'L' || g, date '2027-01-01' + g, g % 4 from generate_series(1, 200) g;
analyze pro; analyze uve; analyze est; analyze preco; analyze par; analyze cli; analyze nf; analyze nfi; analyze lote;
)");
}

TEST(IndicesVolume, EachIndexServesItsStatementAndTheRowsStayTheSame)
{
    TestDatabase db;
    preencheVolume(db);
    const struct {
        const char *indice;
        const char *consulta;
    } casos[] = {
        // A code typed into an order's item row (the price function's filter;
        // 15 is also product 151's name, 150 has prices).
        {"pro_procod_texto",
         "select fprprocod, fprembcod, fprvltab, fprvlven from f_preco(5, 7, 100001, 4, 2, '15', null)"},
        {"pro_procod_texto",
         "select fprprocod, fprembcod, fprvltab, fprvlven from f_preco(5, 7, 100001, 4, 2, '150', null)"},
        // The customer register's search with a code typed in its code column.
        {"cli_cliparcod_busca",
         "SELECT CLIPARCOD, PARDES AS DESCRIÇÃO FROM CLI JOIN PAR ON CLIPARCOD=PARCOD LEFT JOIN MUN ON "
         "CLIMUNCODENT=MUNCOD WHERE UPPER(cast(CLIPARCOD as varchar(254))) LIKE '10002%' ORDER BY CLIPARCOD LIMIT 200"},
        // A loading's invoices, as its list and summary read them.
        {"nf_nfpvcarcod",
         "select count(nfnum), sum(nfvc) from nf where nfpvcarcod = 3 and nfempparcod = 10"},
        // A product's invoice lines by the twin name.
        {"nfi_nfipprocod", "select nfinfcod, nfiqtde from nfi where nfipprocod = 22 order by nfinfcod"},
        // A representative's available credit (his open titles).
        {"doc_docrcaparcod", "select f_calc_clilimdisp(10, 7, 'R')"},
        // A product's batches with stock in a company, as the invoicing run
        // allocates them.
        {"lote_ltprocod_ltempparcod",
         "select ltid, ltestoque from lote where ltprocod=7 and ltempparcod=10  and ltestoque>0 order by "
         "ltvalidade,ltnumero"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.consulta);
        const QString linhas =
            QStringLiteral("select coalesce(string_agg(t::text, ' | '), '') from (%1) t").arg(QLatin1String(c.consulta));
        const QString indice = QLatin1String(c.indice);
        EXPECT_NE(db.scalar(QStringLiteral("set enable_seqscan = off; %1; select pg_stat_get_xact_numscans('%2'::regclass)")
                                .arg(linhas, indice)),
                  QStringLiteral("0"))
            << "the statement does not use " << c.indice;
        const QString depois = db.scalar(linhas);
        // The same statement on the schema without the index (dropped in a
        // transaction the next call rolls back).
        const QString antes = db.scalar(QStringLiteral("begin; drop index %1; %2").arg(indice, linhas));
        EXPECT_FALSE(depois.isEmpty());
        EXPECT_EQ(depois, antes);
    }
    // The drops above were rolled back.
    EXPECT_EQ(db.scalar("select count(*) from pg_indexes where indexname in ('pro_procod_texto', "
                        "'cli_cliparcod_busca', 'nf_nfpvcarcod', 'nfi_nfipprocod', 'lote_ltprocod_ltempparcod', "
                        "'doc_docrcaparcod')"),
              "6");
}

// The available credit names one column per role now; every partner, in
// both roles and in two companies, gets what the former statement gave.
TEST(IndicesVolume, AvailableCreditIsTheSameInBothRoles)
{
    TestDatabase db;
    db.exec(R"(
insert into par (parcod, pardes) select g, 'PARCEIRO ' || g from generate_series(1, 6) g;
insert into cli (cliparcod, clilim) values (1, 1000), (2, 500), (3, null), (4, 800);
insert into rca (rcaparcod, rcalim) values (4, 300), (5, 2000), (6, null);
-- Orders of every status, some with the customer as the other one's
-- representative, in companies 10 and 11.
insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvrcaparcod, pvvltotalate)
  select 10 + g % 2, g, (array['AA', 'FN', 'MT', 'MP', 'AB', 'FA', 'EX', null])[1 + g % 8], 1 + g % 4, 4 + g % 3,
         case when g % 9 = 0 then null else g end
    from generate_series(1, 60) g;
insert into doc (docempparcod, doccod, doctipo, docsta, docdevparcod, docrcaparcod, docv)
  select 10 + g % 2, g, (array['CRC', 'CRO', 'CPG'])[1 + g % 3], (array['AB', 'BA', 'EX', 'RN', null])[1 + g % 5],
         1 + g % 4, 4 + g % 3, case when g % 7 = 0 then null else 10 * g end
    from generate_series(1, 60) g;
create function credito_antes(p_empresa integer, p_parceiro integer, p_papel text) returns numeric
language plpgsql stable as $$
declare
  v_rca boolean := upper(trim(p_papel)) = 'R';
  v_limite numeric;
  v_pedidos numeric;
  v_titulos numeric;
begin
  if v_rca then
    select coalesce(rcalim, 0) into v_limite from rca where rcaparcod = p_parceiro;
  else
    select coalesce(clilim, 0) into v_limite from cli where cliparcod = p_parceiro;
  end if;
  select coalesce(sum(coalesce(pvvltotalate, 0)), 0) into v_pedidos from pv
   where pvempparcod = p_empresa and pvsta in ('AA', 'FN', 'MT', 'MP', 'AB')
     and case when v_rca then pvrcaparcod else pvcliparcod end = p_parceiro;
  select coalesce(sum(coalesce(docv, 0)), 0) into v_titulos from doc
   where docempparcod = p_empresa and doctipo in ('CRC', 'CRO') and coalesce(docsta, '') not in ('BA', 'EX', 'RN')
     and case when v_rca then docrcaparcod else docdevparcod end = p_parceiro;
  return coalesce(v_limite, 0) - v_pedidos - v_titulos;
end $$;
create table casos as
  select e, p, papel from generate_series(10, 11) e, generate_series(1, 7) p, unnest(array['C', 'R', 'r']) papel;
)");
    // Compared six times, so that the later passes run the server's cached
    // (generic) plans of both functions.
    const char *const comparacao =
        "select string_agg(e || '/' || p || papel, ' ' order by e, p, papel) from casos "
        "where f_calc_clilimdisp(e, p, papel) is distinct from credito_antes(e, p, papel)";
    for (int passo = 0; passo < 6; ++passo)
        EXPECT_EQ(db.scalar(comparacao), "") << "pass " << passo;
    // The partners' figures differ from one another: the fixture tells the
    // roles and companies apart.
    EXPECT_EQ(db.scalar("select count(distinct f_calc_clilimdisp(e, p, papel)) > 10 from casos"), "t");
}

} // namespace
