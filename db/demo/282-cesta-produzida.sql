-- A produced proposal to import into a new basket sales order: a second
-- approved proposal of the family basket for the supermarket, its production
-- order of five baskets already produced (status 'PD', the five baskets in
-- stock), so that "Importar Proposta" of the basket order offers it.
insert into cbprop (cbpropcod, cbpropcadusuparcod, cbpropcadhorario, cbpropaltusuparcod, cbpropalthorario,
                    cbpropacao, cbpropsta, cbpropdes, cbproplpcod, cbpropcadcli, cbpropcliparcod, cbpropplpgcod,
                    cbproptccod, cbpropcadpro, cbpropcbprocod, cbpropvl, cbproppercdesc, cbpropvlven,
                    cbpropdtprog, cbpropobs, cbpropobssep, cbpropobsnf) values
  (2802, 353, now(), 353, now(), 'UPDATE-APROVACAO PROPOSTA', 'A', 'CESTA BASICA FAMILIA - NATAL', 1, 'N', 515, 1, 1,
   'A', 2810, 42.80, 5, 40.66, current_date, 'CESTAS DE NATAL', 'SEPARAR COM FITA', 'CESTAS DE NATAL DOS FUNCIONARIOS');
insert into cbpropi (cbpropicbpropcod, cbpropiprocod, cbpropiqtde, cbpropivl, cbpropipercdesc, cbpropivlven) values
  (2802, 2801, 1, 17.90, 5, 17.01), (2802, 2802, 2, 12.45, 5, 11.83);
select setval('cbprop_cbpropcod_seq', 2802);
insert into op (opcod, opempparcod, opsta, opcadusuparcod, opcadhorario, opacao, opobs, opcbpropcod) values
  (nextval('op_opcod_seq'), 191, 'PD', 353, now(), 'UPDATE - ENTRADA DE PRODUCAO',
   'LANCADO AUTOMATICAMENTE', 2802);
insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (currval('op_opcod_seq'), 2810, 5, 5);
insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpvl, opimppercdesc, opimpvlven) values
  (currval('op_opcod_seq'), 2810, 2801, 1, 17.90, 5, 17.01),
  (currval('op_opcod_seq'), 2810, 2802, 2, 12.45, 5, 11.83);
-- The production entry moved the components out and the baskets in.
select f_insert_estmv(191, v.pro, null, 'UNIDADE', 'UN', 1, v.nat, 'GC', v.qtde, 'ENTRADA DE PRODUCAO',
                      'ENTRADA DA ORDEM DE PRODUCAO', currval('op_opcod_seq')::integer, 353)
  from (values (2801, 'S', 5), (2802, 'S', 10), (2810, 'E', 5)) v(pro, nat, qtde);
select f_tratar_reserva(191);
