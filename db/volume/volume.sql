-- A large distributor's database, for the benchmarks of the screens used all
-- day. Not part of the schema and never loaded by the tests: run it with psql
-- on a copy of the schema (an empty database loaded by scripts/db-load),
--
--   psql -v escala=1 -f db/volume/volume.sql DBNAME
--
-- `escala` scales every volume below (1 is the full fixture; 0.001 its
-- thousandth, the baseline the benchmarks compare with). At 1:
--   20 companies (10 to 29; company 10 sells, the others hold history),
--   1,000,000 products, each with its main packaging, a second packaging on
--   every fourth, its stock row in company 10 and a price in each of 3 books,
--   500,000 customers,
--   500,000 orders of 10 lines (5,000,000 order lines) over 3 years,
--   200,000 invoices of 10 lines (2,000,000 invoice lines) over 3 years,
--   each with its receivable,
--   both spread over the 20 companies, the invoices on loadings of 20.
-- One product and one customer in a thousand hold "XYZWK" in their names,
-- spread evenly (product/customer 500, 1500, ...), so that searches for 2, 3
-- and 5 of those letters find the same rows at every scale; every other name
-- is made of common words, which such searches never match.
--
-- Triggers are off while the rows go in (the twin columns are written both
-- ways here), as a restore would do it; the statistics are gathered at the end.
\set ON_ERROR_STOP 1
\if :{?escala}
\else
\set escala 1
\endif
select greatest(1, round(1000000 * :escala))::int as produtos,
       greatest(1, round(500000 * :escala))::int as clientes,
       greatest(1, round(500000 * :escala))::int as pedidos,
       greatest(1, round(200000 * :escala))::int as notas \gset

set session_replication_role = replica;

-- Reference rows (the codes of the order screens' benchmarks).
insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP') on conflict do nothing;
insert into par (parcod, pardes, parsit, parmuncod)
  select c, 'EMPRESA ' || c, 'A', 3550308 from generate_series(10, 29) c;
insert into emp (empparcod, empregtribcod) select c, 1 from generate_series(10, 29) c;
insert into par (parcod, pardes, parsit, parmuncod) values (7, 'VENDEDOR', 'A', 3550308);
insert into rca (rcaparcod) values (7);
insert into plpg (plpgcod, plpgdes, plpgpzmedio, plpgdisp) values (4, '30 DIAS', 30, 'S');
insert into tc (tccod, tcdes, tctdoc, tcpzmediomin, tcpzmediomax) values (2, 'BOLETO', 'BO', 1, 60);
insert into opnf (opnfcod, opnfdes, opnfsta, opnfesp, opnfnat, opnfsit, opnftopnfcod, opnf_conta_id)
  values (1, 'VENDA', 'G', 'NF', 'S', 'A', 'VE', 1);
insert into marcas (marcascod, marcasdes) values (1, 'MARCA');
insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins)
  values ('01', 1, 1.65, 7.6) on conflict do nothing;
insert into gt (gtcod, gtdes, gtaliqicms, gtaliqefet, gtstiva, gtaliqiva, gtstaliqicms, gtaliqicmsret)
  values (20, 'ST', 18, 18, 40, 40, 18, 18);
insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values (1, 'SP', 'SP', '10063021', 20);
insert into lp (lpcod, lpdes, lpuf, lpempparcod, lplpcod, lppercfrete)
  select l, 'LIVRO ' || l, 'SP', 10, 0, 1 from generate_series(5, 7) l;
insert into conf (confempparcod, conflpcod) values (10, 5)
  on conflict (confempparcod) do update set conflpcod = 5;

-- The words of the names: none holds two of the letters X, Y, Z, W, K in a row.
create temporary table palavra (n int primary key, p text);
insert into palavra values (0, 'ARROZ'), (1, 'FEIJAO'), (2, 'ACUCAR'), (3, 'OLEO'), (4, 'CAFE'),
  (5, 'LEITE'), (6, 'BISCOITO'), (7, 'MACARRAO'), (8, 'SABAO'), (9, 'DETERGENTE'), (10, 'FARINHA'),
  (11, 'SAL'), (12, 'MOLHO'), (13, 'SUCO'), (14, 'REFRIGERANTE'), (15, 'AGUA'), (16, 'CERVEJA'),
  (17, 'VINAGRE'), (18, 'MILHO'), (19, 'ERVILHA'), (20, 'TOMATE'), (21, 'SARDINHA'), (22, 'ATUM'),
  (23, 'CHOCOLATE'), (24, 'GELATINA'), (25, 'FERMENTO'), (26, 'AMACIANTE'), (27, 'ESPONJA'),
  (28, 'PAPEL'), (29, 'GUARDANAPO'), (30, 'SHAMPOO'), (31, 'CREME');
create temporary table tamanho (n int primary key, p text);
insert into tamanho values (0, '1KG'), (1, '5KG'), (2, '500G'), (3, '1L'), (4, '2L'), (5, '900ML'), (6, '200G'),
  (7, 'PCT'), (8, 'CX 12'), (9, 'FD 6');

insert into pro (procod, prodes, prodesreduzida, proref, proncm, promarcascod)
  select g, case when g % 1000 = 500 then 'PRODUTO XYZWK ' else '' end || p1.p || ' ' || p2.p || ' ' || t.p
            || ' ' || lpad(g::text, 7, '0'),
         left(p1.p || ' ' || t.p, 30), 'R' || g, '10063021', 1
    from generate_series(1, :produtos) g
    join palavra p1 on p1.n = g % 32
    join palavra p2 on p2.n = (g / 32) % 32
    join tamanho t on t.n = (g / 1024) % 10;
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, uvediv, uvepesobruto, uvepesob,
                 uvedispven, uvecom, uvecodbar, uve_cod_barras)
  select g, g, 'P', 'CAIXA', 'CX', 12, 12, 12, 6, 6, 'S', 'S', (7890000000000 + g)::text, (7890000000000 + g)::text
    from generate_series(1, :produtos) g
  union all
  select 2000000 + g, g, 'S', 'UNIDADE', 'UN', 1, 1, 1, 0.5, 0.5, 'S', 'S', (7891000000000 + g)::text,
         (7891000000000 + g)::text
    from generate_series(4, :produtos, 4) g;
select setval('uve_uvecod_seq', 4000000) as uve_seq \gset
insert into est (estempparcod, estprocod, estqtde, estqtderes, estqtdecont, estdispven, estforalinha,
                 estcstpiscofinscod, estaliqipi, estvlnfultentr, estcustocompra, estcustoreal, estcre)
  select 10, g, 1000000, 0, 0, 'S', 'N', '01', 0, 5, 5, 4, 4 from generate_series(1, :produtos) g;
insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual, precovlvendafuturo, precodesc,
                   precomarkupideal)
  select l, g, 'S', 1 + (g % 1000) / 10.0, 1 + (g % 1000) / 10.0, 10, 30
    from generate_series(1, :produtos) g, generate_series(5, 7) l;

insert into par (parcod, pardes, parfan, parsit, parmuncod, parcnpjcpf)
  select 100000 + g, case when g % 1000 = 500 then 'CLIENTE XYZWK ' else 'MERCADO ' end || p1.p || ' '
                     || lpad(g::text, 7, '0'),
         'FANTASIA ' || p2.p || ' ' || g, case when g % 10 = 0 then 'I' else 'A' end, 3550308,
         lpad(g::text, 11, '0')
    from generate_series(1, :clientes) g
    join palavra p1 on p1.n = g % 32
    join palavra p2 on p2.n = (g / 32) % 32;
insert into cli (cliparcod, clista, cliparcodm, clilim, clipz, clibloq, clibloqauto, climuncodent, clilpcod)
  select 100000 + g, 'M', 100000 + g, 100000000, 30, 'N', 'N', 3550308, 5 from generate_series(1, :clientes) g;

-- Orders of ten lines, three years back, in turns over the companies.
insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, pvca, pvcliparcod, pvrcaparcod, pvparcod,
                pvopnfcod, pvplpgcod, pvppcod, pvtccod, pvvltotal, pvvt, pvvltotalate, pvvtate, pvvltotalatecar,
                pvvtatecar, pvvlfrete, pvfrete, pvvldesc, pvdesc, pvcadhorario, pvdlanc)
  select 10 + g % 20, g, g, 'FA', 'FATURADO', 'TL', 'TL', 100001 + (g * 7919::bigint) % :clientes, 7, 7, 1, 4, 4, 2,
         100, 100, 100, 100, 100, 100, 0, 0, 0, 0, d, d
    from generate_series(1, :pedidos) g,
         lateral (select timestamp '2026-12-01' - (g * interval '1095 days') / :pedidos as d) x;
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvessegcod, pviqtde, pviqtdeate,
                 pviqtdeatecar, pviuvemult, pvivltab, pvivv, pvivlven, pvivvate, pvivltotal, pvicanal, pvi_ca)
  select 10 + g % 20, g, s, p, p, p, 1, 1, 1, 12, 10, 10, 10, 10, 10, 'TL', 'TL'
    from generate_series(1, :pedidos) g, generate_series(1, 10) s,
         lateral (select 1 + ((g * 10 + s) * 104729::bigint) % :produtos as p) x;

-- Invoices of ten lines, likewise.
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfespecie, nfopnfesp, nfdtemi, nfdemi,
                nfdtsai, nfdsai, nfcadhorario, nfvl, nfvc, nfvlpro, nfvp, nfpvcod, nfcarcod, nfpvcarcod)
  select g, 10 + g % 20, 100001 + (g * 7919::bigint) % :clientes, g, '1', 'FA', 1, 'NF', 'NF', d, d, d, d, d, 100, 100, 100,
         100, g, 1 + g / 20, 1 + g / 20
    from generate_series(1, :notas) g,
         lateral (select timestamp '2026-12-01' - (g * interval '1095 days') / :notas as d) x;
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfipprocod, nfiuvecod,
                 nfipuvessegcod, nfiqtde, nfivlunit, nfivv, nfivl, nfivt)
  select g, 10 + g % 20, 100001 + (g * 7919::bigint) % :clientes, g, '1', p, p, p, p, 1, 10, 10, 10, 10
    from generate_series(1, :notas) g, generate_series(1, 10) s,
         lateral (select 1 + ((g * 10 + s) * 15485863::bigint) % :produtos as p) x;

-- A receivable per invoice, settled but for the last two months'.
insert into doc (docempparcod, doccod, doctipo, docsta, docdevparcod, docrcaparcod, docnum, docv, docdemi, docdvenc)
  select nfempparcod, nfcod, 'CRC', case when nfdemi > timestamp '2026-10-01' then 'AB' else 'BA' end, nfparcod, 7,
         nfnum::text, 100, nfdemi, nfdemi::date + 30
    from nf;

set session_replication_role = origin;
vacuum analyze;
