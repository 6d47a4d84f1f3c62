-- What the delivery lists and the text bank slips need to try: loading
-- 16101, invoiced on 15/01/2026, with two invoices of the demo customers BOM
-- PRECO and the second one, each from an order of its own (payment terms,
-- collection type and map note), their bank-slip instalments of a Bradesco
-- collection type, whose printer is the desktop file; the Banco do Brasil
-- slip settings and a Caixa instruction line. "Imprimir Relatório de
-- Faturamento Diário" over that day lists the loading; the slips of
-- loading 16101 go to "Boleto.txt" on the desktop.
insert into pp (ppcod, ppdes) values (16101, '30/60 DIAS') on conflict do nothing;
insert into tc (tccod, tcdes, tctdoc, tcban, tcbaidoc, tccancdoc, tclancx) values
  (16101, 'BOLETO BRADESCO', 'BO', 237, 'N', 'N', 'S') on conflict do nothing;
insert into esi (esiempparcod, esiserv, esilay, esiimp) values (191, 'BO', 237, '<Arquivo>') on conflict do nothing;
insert into bol2 (bolcod, bolmulta, boljuros, boldiasprot, bollin1, bollin2, bollin3, bollin4, bollin5, bollin6)
  values (1, 0.02, 0.06, 5, '', '', '', 'NAO RECEBER APOS 30 DIAS DO VENCIMENTO', '', '') on conflict do nothing;
insert into bol (bolcodban, bolinstrucao) values (104, 'APOS O VENCIMENTO PAGAVEL SOMENTE NA CAIXA')
  on conflict do nothing;

insert into car (carcod, carempparcod, carnum, carsta, carparcod, carmotparcod, carcadhorario, carcadusuparcod,
                 car_conf_cega_liberado, carobs)
  select 16101, 191, coalesce(max(carnum), 0) + 1, 'FT', (select min(motparcod) from mot),
         (select min(motparcod) from mot), timestamp '2026-01-15 08:00', 353, 'N', 'ROMANEIO DE DEMONSTRACAO'
    from car where carempparcod = 191;
insert into cars (carscarempparcod, carscarcod, carscarsta, carsdhi, carsobs, carsparcod) values
  (191, 16101, 'FT', timestamp '2026-01-15 17:30', 'Carregamento faturado.', 353);
select setval('car_carcod_seq', greatest(16101, (select last_value from car_carcod_seq)));

insert into pv (pvempparcod, pvcod, pvnumped, pvcliparcod, pvrcaparcod, pvparcod, pvsta, pvopnfcod, pvplpgcod, pvppcod,
                pvtccod, pvcarcod, pvcadhorario, pvdtprog, pvcanal, pvcadusuparcod, pvvltotal, pvvltotalate, pvvldesc,
                pvvlfrete, pvobs, pvobsmap, pvtipofrete) values
  (191, 161010001, 161010001, 515, 434, 434, 'FT', 211, 2, 16101, 16101, 16101, timestamp '2026-01-15 09:00',
   date '2026-01-15', 'TL', 353, 539.20, 539.20, 0, 0, 'RECEBE SOMENTE PELA MANHA', 'DOCA 2', '0'),
  (191, 161010002, 161010002, 604, 434, 434, 'FT', 211, 2, 16101, 16101, 16101, timestamp '2026-01-15 09:10',
   date '2026-01-15', 'TL', 353, 269.60, 269.60, 0, 0, null, null, '0');

insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfespecie, nfdemi, nfdtemi,
                nfcadhorario, nfdlan, nfvc, nfvlpro, nfrcaparcod, nfpvcarcod, nfmotcod, nfplpgcod, nftccod,
                nfcadusuparcod)
  select nextval('nf_nfcod_seq'), 191, o.cli, o.num, '1', 211, 'FT', 'NF', date '2026-01-15',
         timestamp '2026-01-15 17:00', timestamp '2026-01-15 17:00', timestamp '2026-01-15 17:00', o.valor, o.valor,
         434, 16101, (select min(motparcod) from mot), 2, 16101, 353
    from (values (515, 161011, 539.20), (604, 161012, 269.60)) o(cli, num, valor);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiuvemult, nfiqtde, nfivt, nfivltabunit, nfivlunit,
                 nfippcod, nfipprocod, nfigtcfopcod, nfigtcst, nfialiqicms)
select n.nfcod, 191, u.uvecod, u.uveun, u.uvemult, i.qtde, i.total, i.total / i.qtde, i.total / i.qtde, i.pedido,
       191, 5102, '000', 18
  from (values (161011, 161010001, 8, 539.20), (161012, 161010002, 4, 269.60)) i(num, pedido, qtde, total)
  join nf n on n.nfempparcod = 191 and n.nfnum = i.num and n.nfserie = '1'
  join uve u on u.uveprocod = 191 and u.uvetipo = 'P';

insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod, cprnfcod, cprdlan, cprvt)
  select nextval('seq_cpr191'), 191, 'CRC', nfnum, nfserie, nfparcod, nfcod, nfcadhorario, nfvc
    from nf where nfempparcod = 191 and nfnum in (161011, 161012) and nfserie = '1' order by nfnum;
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta)
  select cprcod, 191, p.parcela, 16101, date '2026-01-15' + 30 * p.parcela, round(cprvt / 2, 2), 'A'
    from cpr, (values (1), (2)) p(parcela)
   where cprempparcod = 191 and cprtipo = 'CRC' and cprdocnum in (161011, 161012) and cprdocserie = '1';
