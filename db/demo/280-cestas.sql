-- Basic baskets: the basket register and the basket proposals in a menu
-- group of their own. Two components sold by the standard book, a basket
-- made of them, and the company's basket configuration, so that "Novo" of
-- the register creates a basket with the configured defaults and a proposal
-- can load the basket's components with their prices ("Cesta Referência").
insert into menu values
  (2800, 'CESTAS BASICAS', 2800, '0', '', 'S', 'N'),
  (2801, 'Manutenção de Cesta Básica', 2800, '2801', 'formcesta', 'S', 'N'),
  (2802, 'Proposta de Cesta Básica', 2800, '2802', 'formcestaprop', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formcesta'), ('demo', 'S', 'S', 'S', 'formcestaprop');

-- Components carry the application 'RE'; baskets the application 'CB'.
insert into app (appcod, appdes, appcom, appsigla) values (28, 'ITEM DE CESTA', 'S', 'RE') on conflict do nothing;
insert into marcas (marcascod, marcasdes) values (1, 'DIVERSAS') on conflict do nothing;
insert into pro (procod, prodes, prodesreduzida, proref, protipo, proncm, proun, promarcascod) values
  (2801, 'ACUCAR CRISTAL 5KG', 'ACUCAR 5KG', 'ACU5', 'NO', '17019900', 'FD', 1),
  (2802, 'CAFE TORRADO 500G', 'CAFE 500G', 'CAF5', 'NO', '09012100', 'CX', 1),
  (2810, 'CESTA BASICA FAMILIA', 'CESTA FAMILIA', 'CBF1', 'CB', '19059090', 'UN', 1);
insert into uve (uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, uvevolume, uvepercdifpreco, uvedispven,
                 uvedispfv) values
  (2801, 'P', 'FARDO 6X5KG', 'FD', 6, 6, 1, 0, 'S', 'S'),
  (2802, 'P', 'CAIXA 10X500G', 'CX', 10, 10, 1, 0, 'S', 'S'),
  (2810, 'P', 'CESTA', 'UN', 1, 1, 1, 0, 'S', 'S');
insert into est (estprocod, estempparcod, estqtde, estqtdecont, estcustocompra, estcustoreal, estqtdemin, estforalinha,
                 estappcod, estdispven, estdispfv) values
  (2801, 191, 120, 120, 80.00, 82.00, 10, 'N', 28, 'S', 'S'),
  (2802, 191, 60, 60, 95.00, 97.50, 10, 'N', 28, 'S', 'S'),
  (2810, 191, 0, 0, 0, 0, 0, 'N', 2, 'S', 'S');
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, fpecodproforn) values
  (191, 2801, 868, 'P', 6, '2801'), (191, 2802, 868, 'P', 10, '2802'), (191, 2810, 868, 'P', 1, '2810');
insert into preco (precocadusuparcod, precocadhorario, precolpcod, precoprocod, precodisp,
                   precovlvendaatual, precovlvendafuturo, precomargideal) values
  (272, now(), 1, 2801, 'S', 17.90, 17.90, 20),
  (272, now(), 1, 2802, 'S', 12.45, 12.45, 20);
insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (2810, 2801, 1), (2810, 2802, 2);
insert into confcb (confcbempparcod, confcbprodepcod, confcbprosecpcod, confcbprocatcod, confcbproscatcod,
                    confcbpromarcascod, confcbproemb, confcbproun, confcbproembmaster, confcbproncm, confcbuvedes,
                    confcbuveun, confcbuvemult, confcbuvedivunit, confcbestappcod, confcbestcecod,
                    contcbfpeforparcod, contcbestdispven, contcbestdispfv) values
  (191, null, null, null, null, 1, 'UN', 'UN', 1, '19059090', 'CESTA', 'UN', 1, 1, 2, null, 868, 'S', 'S');
-- New products, baskets included, are numbered after every demo product.
select setval('seq_pro', (select max(procod) from pro));

-- Basket production: an approved proposal of the family basket for a demo
-- customer and its open production order of ten baskets, whose components
-- are reserved, so that the production, production entry, approval and
-- item exchange screens have something to show.
insert into menu values
  (2803, 'Produção de Cestas Básicas', 2800, '2803', 'formcestaop', 'S', 'N'),
  (2804, 'Entrada de Produção', 2800, '2804', 'formcestaep', 'S', 'N'),
  (2805, 'Aprovação de Proposta Cesta Básica', 2800, '2805', 'formcestapropaprov', 'S', 'N'),
  (2806, 'Alterar Item de Produção de Cesta Básica', 2800, '2806', 'formcestaopalt', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formcestaop'), ('demo', 'S', 'S', 'S', 'formcestaep'),
  ('demo', 'S', 'S', 'S', 'formcestapropaprov'), ('demo', 'S', 'S', 'S', 'formcestaopalt');
insert into cbprop (cbpropcod, cbpropcadusuparcod, cbpropcadhorario, cbpropaltusuparcod, cbpropalthorario,
                    cbpropacao, cbpropsta, cbpropdes, cbproplpcod, cbpropcadcli, cbpropcliparcod, cbpropplpgcod,
                    cbproptccod, cbpropcadpro, cbpropcbprocod, cbpropvl, cbproppercdesc, cbpropvlven,
                    cbpropdtprog) values
  (2801, 353, now(), 353, now(), 'UPDATE-APROVACAO PROPOSTA', 'A', 'CESTA BASICA FAMILIA', 1, 'N', 515, 1, 1,
   'A', 2810, 42.80, 0, 42.80, current_date);
insert into cbpropi (cbpropicbpropcod, cbpropiprocod, cbpropiqtde, cbpropivl, cbpropipercdesc, cbpropivlven) values
  (2801, 2801, 1, 17.90, 0, 17.90), (2801, 2802, 2, 12.45, 0, 12.45);
select setval('cbprop_cbpropcod_seq', 2801);
insert into op (opcod, opempparcod, opsta, opcadusuparcod, opcadhorario, opacao, opobs, opcbpropcod) values
  (nextval('op_opcod_seq'), 191, 'AA', 353, now(), 'INSERT - AUTOMATICO POR APROVACAO DA PROPOSTA',
   'LANCADO AUTOMATICAMENTE', 2801);
insert into opi (opiopcod, opiprocod, opiqtde) values (currval('op_opcod_seq'), 2810, 10);
insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpvl, opimppercdesc, opimpvlven) values
  (currval('op_opcod_seq'), 2810, 2801, 1, 17.90, 0, 17.90),
  (currval('op_opcod_seq'), 2810, 2802, 2, 12.45, 0, 12.45);
select f_tratar_reserva(191);
