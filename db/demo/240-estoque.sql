-- Stock: the stock-count, barcode counting, damages and divergent quantity
-- routines in the demo menu, and batches of the rice so a count has batches
-- to count. The demo's open orders keep a full count from opening: try a
-- rotating count ("Inventário ROTATIVO"), or finish the orders first.
insert into menu values
  (12, 'ESTOQUE', 12, '0', '', 'S', 'N'),
  (241, 'Controle da Contagem de Estoque', 12, '901', 'frmctrlcontagemest', 'S', 'N'),
  (242, 'Contagem de Estoque', 12, '902', 'frmcontagemest', 'S', 'N'),
  (243, 'HoneyWell - [v15.01.19.01]', 12, '903', 'formhoneywell', 'S', 'N'),
  (244, 'Avarias', 12, '904', 'formavarias', 'S', 'N'),
  (245, 'Manutenção da Quantidade Divergente', 12, '905', 'formmnqtdediverg', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'frmctrlcontagemest'),
  ('demo', 'S', 'S', 'S', 'frmcontagemest'),
  ('demo', 'S', 'S', 'S', 'formhoneywell'),
  ('demo', 'S', 'S', 'S', 'formavarias'),
  ('demo', 'S', 'S', 'S', 'formmnqtdediverg');

update est set estusacontrolelote = 'S' where estempparcod = 191 and estprocod = 191;
insert into lote (lotecod, loteprocod, lotedes, lotepartida, lotedtfab, lotedtvenc)
  select nextval('lote_lotecod_seq'), 191, l.des, l.partida, current_date - 30, current_date + l.dias
    from (values ('ARROZ LOTE 01', 'A01', 150), ('ARROZ LOTE 02', 'A02', 240)) l(des, partida, dias);
insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde)
  select 191, 191, lotecod, case when lotepartida = 'A01' then 400 else 200 end from lote where loteprocod = 191;

-- Production: the cost-item register, the product composition and the
-- production orders in the stock menu; a basic-food basket made of rice,
-- beans and oil with two cost items (its price row in the standard book is
-- created when its composition is saved), and a kit without a composition
-- yet, for "Novo" of the composition screen. The demo user, entitled to the
-- production entry, is told of every new order.
insert into menu values
  (246, 'Manutenção de Ítens de Custo', 12, '906', 'formicustoprod', 'S', 'N'),
  (247, 'Composição de Produto', 12, '907', 'formcomppro', 'S', 'N'),
  (248, 'Manutenção de Ordens de Produção', 12, '908', 'formop', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'formicustoprod'),
  ('demo', 'S', 'S', 'S', 'formcomppro'),
  ('demo', 'S', 'S', 'S', 'formop');

insert into pro (procod, prodes, prodesreduzida, proref, protipo, proncm, proun, promarcascod) values
  (6122, 'CESTA BASICA DEMONSTRACAO', 'CESTA BASICA DEMO', 'CBD1', 'CB', '19059090', 'UN', 1),
  (6203, 'KIT MERCEARIA DEMONSTRACAO', 'KIT MERCEARIA DEMO', 'KMD1', 'KT', '19059090', 'UN', 1);
insert into uve (uveprocod, uvetipo, uvedes, uveun, uvemult, uvecodbar, uvepesobruto, uvepesoliq, uvedispentr,
                 uvedispven) values
  (6122, 'P', 'CESTA', 'UN', 1, '7890000061220', 18, 17.5, 'S', 'S'),
  (6203, 'P', 'KIT', 'UN', 1, '7890000062036', 6, 5.8, 'S', 'S');
insert into est (estprocod, estempparcod, estqtde, estqtdecont, estcustocompra, estcustoreal, estqtdemin, estforalinha,
                 estappcod, estdispven) values
  (6122, 191, 0, 0, 0, 0, 0, 'N', 2, 'S'),
  (6203, 191, 0, 0, 0, 0, 0, 'N', 2, 'S');
insert into icp (icpcod, icpdes) values (1, 'EMBALAGEM DA CESTA'), (2, 'MAO DE OBRA DA MONTAGEM');
select setval('seq_icp', 2);
insert into proacabado (proacabprocod, proacabqtde) values (6122, 1);
insert into promp (prompprocod, prompmpcod, prompmpqtde) values (6122, 191, 1), (6122, 272, 2), (6122, 353, 1);
insert into proicp (proicpprocod, proicpicpcod, proicpv) values (6122, 1, 2.50), (6122, 2, 1.80);

-- Production entry (already in the movements menu; the demo user may now
-- save and reverse there), the production-order query and the consolidated
-- report in the stock menu, with two open orders of the basket to enter (the
-- first one in two entries, for instance 6 runs and then 4) and to mark in
-- the consolidated report, and a deleted one for the query's status list.
insert into menu values
  (24108, 'Consulta Ordem de Produção', 12, '920', 'formconsultaop', 'S', 'N'),
  (24118, 'Relatório Ordem de Produção - Consolidado', 12, '921', 'formrelordprodcbconsolidado', 'S', 'N');
update priv set priva = 'S', privi = 'S', prive = 'S' where privusulogin = 'demo' and privmenuform = 'formnfep';
insert into priv values
  ('demo', 'S', 'S', 'S', 'formconsultaop'),
  ('demo', 'S', 'S', 'S', 'formrelordprodcbconsolidado');

insert into op (opcod, opempparcod, opsta, opcadusuparcod, opcadhorario, opobs)
  select nextval('op_opcod_seq'), 191, o.sta, 353, localtimestamp - (4 - o.ordem) * interval '1 day', o.obs
    from (values (1, 'AA', 'CESTAS DA SEMANA'), (2, 'AA', 'CESTAS DO SABADO'), (3, 'EX', 'CANCELADA')) o(ordem, sta, obs)
   order by o.ordem;
insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate, opiqtdeperda, opiproacabqtde, opicustocompra,
                 opicustomediocompra, opicustoreal, opicustomedioreal)
  select opcod, 6122, case opobs when 'CESTAS DA SEMANA' then 10 else 4 end, 0, 0, 1, 47.70, 47.70, 48.65, 48.65
    from op where opempparcod = 191 and opobs in ('CESTAS DA SEMANA', 'CESTAS DO SABADO', 'CANCELADA');
insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpreprocesso)
  select opcod, 6122, mp.procod, mp.qtde, 'N'
    from op cross join (values (191, 1), (272, 2), (353, 1)) mp(procod, qtde)
   where opempparcod = 191 and opobs in ('CESTAS DA SEMANA', 'CESTAS DO SABADO', 'CANCELADA');
insert into opiicp (opiicpopiopcod, opiicpopiprocod, opiicpicpcod, opiicpicpv)
  select opcod, 6122, i.icp, i.valor
    from op cross join (values (1, 2.50), (2, 1.80)) i(icp, valor)
   where opempparcod = 191 and opobs in ('CESTAS DA SEMANA', 'CESTAS DO SABADO', 'CANCELADA');
select f_tratar_reserva(191);

-- Adjustments, conversion, pending stock, disaggregation, the batch sheet and
-- the listing by address in the stock menu. Beans have 12 units pending
-- (to release, or to send to the outlet beans, which the conversion list
-- makes of them one for one); the products have stock addresses for the
-- listing; a beef hindquarter is bought whole and cut into three, and one
-- entry invoice of it waits for its disaggregation.
insert into menu values
  (24140, 'Manutenção de Ajustes de Estoque', 12, '930', 'formajusteest', 'S', 'N'),
  (24141, 'Conversão de Estoque', 12, '931', 'formproconvert', 'S', 'N'),
  (24142, 'Desagregação', 12, '932', 'formdesagregacao', 'S', 'N'),
  (24143, 'Manutenção de estoque pendente', 12, '933', 'formmanestpend', 'S', 'N'),
  (24144, 'Listagem de produtos', 12, '934', 'formlistpro', 'S', 'N'),
  (24145, 'Controle de Lote', 12, '935', 'frmctrllote', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'formajusteest'),
  ('demo', 'S', 'S', 'S', 'formproconvert'),
  ('demo', 'S', 'S', 'S', 'formdesagregacao'),
  ('demo', 'S', 'S', 'S', 'formmanestpend'),
  ('demo', 'S', 'S', 'S', 'formlistpro'),
  ('demo', 'S', 'S', 'S', 'frmctrllote');

update est set estend = case estprocod when 191 then 'A-01-02' when 272 then 'A-03-01' when 353 then 'B-01-04'
                                       else 'C-02-01' end
 where estempparcod = 191 and estprocod in (191, 272, 353, 434);
-- Twelve damaged units of the beans, pending.
select f_insert_estpendmv(191, 272, null, 'UNIDADE', 'UN', 1, 'E', 'G', 12, 'ESTOQUE PENDENTE',
                          'AVARIA NA DESCARGA', 0, 353);

insert into pro (procod, prodes, prodesreduzida, proref, protipo, proncm, proun, promarcascod) values
  (6241, 'FEIJAO CARIOCA 1KG OUTLET', 'FEIJAO OUTLET', 'FJCO', 'NO', '07133319', 'PC', 1),
  (6242, 'TRASEIRO BOVINO INTEIRO', 'TRASEIRO BOVINO', 'TRB1', 'NO', '02012020', 'KG', 1),
  (6243, 'PICANHA BOVINA', 'PICANHA', 'PCB1', 'NO', '02013000', 'KG', 1),
  (6244, 'ALCATRA BOVINA', 'ALCATRA', 'ALB1', 'NO', '02013000', 'KG', 1),
  (6245, 'COXAO MOLE BOVINO', 'COXAO MOLE', 'CXB1', 'NO', '02013000', 'KG', 1);
insert into uve (uveprocod, uvetipo, uvedes, uveun, uvemult, uvecodbar, uvepesobruto, uvepesoliq, uvedispentr,
                 uvedispven) values
  (6241, 'P', 'PACOTE 1KG', 'PC', 1, '7890000062418', 1.02, 1, 'S', 'S'),
  (6242, 'P', 'QUILO', 'KG', 1, '7890000062425', 1, 1, 'S', 'S'),
  (6243, 'P', 'QUILO', 'KG', 1, '7890000062432', 1, 1, 'S', 'S'),
  (6244, 'P', 'QUILO', 'KG', 1, '7890000062449', 1, 1, 'S', 'S'),
  (6245, 'P', 'QUILO', 'KG', 1, '7890000062456', 1, 1, 'S', 'S');
insert into est (estprocod, estempparcod, estqtde, estqtdecont, estcustocompra, estcustoreal, estqtdemin, estforalinha,
                 estappcod, estdispven) values
  (6241, 191, 0, 0, 0, 0, 0, 'N', 1, 'S'),
  (6242, 191, 120, 120, 21.00, 21.50, 0, 'N', 1, 'S'),
  (6243, 191, 0, 0, 0, 0, 0, 'N', 1, 'S'),
  (6244, 191, 0, 0, 0, 0, 0, 'N', 1, 'S'),
  (6245, 191, 0, 0, 0, 0, 0, 'N', 1, 'S');
insert into proconvert (proconvertprocod, proconvertmpprocod, proconvertmult) values (6241, 272, 1);
insert into procorte (procorteprincprocod, procorteitemprocod, procortepercdesag) values
  (6242, 6243, 15), (6242, 6244, 35), (6242, 6245, 50);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdtemi, nfvl)
values (nextval('nf_nfcod_seq'), 191, 868, 24142, '1', 251, 'SA', current_date, current_date, 2520);
insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfiprocod, nfiuvecod, nfiuvemult, nfiqtde, nfivl, nfivlunit,
                 nficustocompra, nficustoreal)
  select currval('nf_nfcod_seq'), 1, 191, 6242, uvecod, 1, 120, 2520, 21, 21.00, 21.50
    from uve where uveprocod = 6242 and uvetipo = 'P';
