-- Demo data of the import proposal: a supplier in the United States
-- (country 249, freight zone 140) that sells the company the olive oil of
-- the import entry, the weight bands of its zone, the Siscomex fees by
-- number of additions, the expense types the proposal computes, the
-- company's figures those types read, one stored proposal for the customer
-- 515, and the screen in the purchasing menu.

insert into uf (ufsigla, ufcodibge, ufdes, ufpaiscod) values ('EX', 99, 'EXTERIOR', 1058)
on conflict do nothing;
insert into pais (paiscod, paisdes, paiscodibge) values (249, 'ESTADOS UNIDOS', 2496) on conflict do nothing;
insert into zona (zonacod, zonades) values (140, 'AMERICA DO NORTE') on conflict do nothing;
insert into mun (muncod, mundes, munufsigla, muncodibge) values (1360, 'EXTERIOR', 'EX', 9999999)
on conflict do nothing;
insert into par (parcod, parcnpjcpf, parierg, pardes, parfan, parrua, parnro, parbai, parmuncod, parcep,
                 pardddfone, parfone, paremail, parsit, parpaiscod, parcontricms, parconsfinal) values
  (14001, 'EX14001', 'ISENTO', 'PACIFIC FINE FOODS INC', 'PACIFIC FOODS', 'HARBOR STREET', '140', 'PORT DISTRICT',
   1360, '00000000', '00', '14001400', 'sales@pacificfoods.demo', 'A', 249, 'N', 'N');
insert into forn (forparcod, forpze, formargsegest, fortforcod, fortf, fortccod, fornzonacod)
values (14001, 45, 5, 'CO', 'F', 2, 140);

-- The olive oil of the import entry, also supplied by Pacific Foods; its
-- box measures 0.30 x 0.20 x 0.25 m.
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, fpecodproforn)
select 191, procod, 14001, 'P', 12, 'PF-AZ500' from pro where procod = 13602;
update uve set uvelargura = 0.30, uvealtura = 0.20, uveprofundidade = 0.25
 where uveprocod = 13602 and uvelargura is null;

insert into zona_frete (zona_fretezonacod, zona_fretecod, zona_fretepesoini, zona_fretepesofim, zona_fretevalor) values
  (140, 1, 0, 100, 180), (140, 2, 100.0001, 500, 420), (140, 3, 500.0001, 2000, 950)
on conflict do nothing;
insert into siscomex (sisadicao, sisvalor) values
  (1, 214.50), (2, 257.40), (3, 300.30), (4, 343.20), (5, 386.10), (6, 411.84), (7, 437.58), (8, 463.32),
  (9, 489.06), (10, 514.80)
on conflict do nothing;
insert into pitop (pitopcod, pitopdes, pitoptipo, pitopperc, pitoppercpeso, pitopvlmin, pitop_periodo_armazenagem)
values
  (1401, 'ARMAZENAGEM 1 PERIODO', 'ARMAZENAGEM', 0.50, 0.10, 300, 1),
  (1402, 'ARMAZENAGEM 2 PERIODOS', 'ARMAZENAGEM', 0.75, 0.12, 450, 2),
  (1403, 'TAXA NIMB MENSAL', 'TAXA_NIMB_MEN', null, null, null, null),
  (1404, 'TAXA NIMB TRIMESTRAL', 'TAXA_NIMB_TRI', null, null, null, null),
  (1405, 'CUSTO FIXO', 'CUSTO_FIXO', null, null, null, null),
  (1406, 'TAXA DE DESTINO', 'TAXA_DEST_BR', null, null, null, null)
on conflict do nothing;
update emp set empvlnimb = coalesce(empvlnimb, 1000), empvlnimbmax = coalesce(empvlnimbmax, 5000),
               empvlestproxtrimestre = coalesce(empvlestproxtrimestre, 250000),
               empvlcustofixomensal = coalesce(empvlcustofixomensal, 40000)
 where empparcod = 191;

-- A proposal of 20 boxes at 60.00 with its storage and destination fee.
insert into pi (picod, picadusuparcod, picadhorario, piempparcod, piparcod, pista, pivl, pivlpro, pibcicms, pivlicms,
                pivlfrete, pivldesc, pivlisento, pivlipi, pivloutrasdesp, pitipofrete, pipesobruto, pipesoliq,
                pivldolar, pivldolarfrete, pitaxafuel, piadicao, pitaxaorigem, pinum, piptax, picliparcod,
                pinumproc, pidolarptax, piobs)
values (nextval('pi_picod_seq'), 353, now(), 191, 14001, 'AA', 1720.22, 1200, 1720.22, 309.64, 46.20, 0, 0, 0, 0,
        'F', 136, 120, 5.20, 5.30, 10, 1, 0, 'PF-2026-14', 2, 515, 'PROC-1400', 5.304,
        'PROPOSTA DE DEMONSTRACAO');
insert into pii (piipicod, piiprocod, piiuvecod, piipiempparcod, piipiparcod, piiseq, piiforparcod, piicadusuparcod,
                 piicadhorario, piialtusuparcod, piialthorario, piiuvedes, piiuveun, piiuvemult, piiqtde, piivl,
                 piivlunit, piivltabunit, piivlfrete, piialiqfrete, piivlmarinhamerc, piitaxaforn, piitaxaorigem,
                 piivlseguro, piiimpvlsiscomex, piivldespnrat, piivloutrasdesp, piivloutrasdespforn, piivldesc,
                 piiimpaliqii, piiimpbcii, piiimpvlii, piialiqipi, piibcipi, piivlipi, piialiqpis, piibcpis, piivlpis,
                 piialiqcofins, piibccofins, piivlcofins, piialiqicms, piibcicms, piivlicms, piivlisento, piivloutros,
                 piiaprovcredicms, piiaprovcredipi, piiaprovcredpiscofins, pii_periodo_armazenagem, piivlarmazenagem,
                 piitaxadestbrl)
select currval('pi_picod_seq'), 13602, uvecod, 191, 14001, 1, 14001, 353, now(), 353, now(), uvedes, uveun, 12, 20,
       1200, 60, 60, 46.20, 25, 11.55, 0, 0, 3.01, 41.25, 0, 150, 0, 0, 9, 1246.20, 112.16, 0, 1358.36, 0, 2.10,
       1246.20, 26.17, 9.65, 1246.20, 120.26, 18, 1720.22, 309.64, 0, 0, 'S', 'N', 'S', 1, 553.85, 150
  from uve where uveprocod = 13602 order by uvecod limit 1;
insert into piod (piodpicod, piodcod, piodpiempparcod, pioddlan, piodtopcod, piodvldolar, piodvc) values
  (currval('pi_picod_seq'), 1, 191, current_date, 1406, 0, 150);
select f_calcular_custo_pii(currval('pi_picod_seq')::integer);

insert into menu values (14001, 'Proposta de Importação', 8, '508', 'formpropimportacao', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formpropimportacao');
