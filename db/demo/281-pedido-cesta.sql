-- The basket sales order: the demo user sells at the counter (he is a
-- representative too, with the supermarket among his customers), a smaller
-- basket in stock priced by the standard book, and the screen in the basket
-- menu group.
insert into menu values (2807, 'Pedido de Venda Cesta Básica', 2800, '2807', 'formpvcb', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formpvcb');
insert into rca (rcaparcod, rcasupparcod, rcalim, rcalpcod) values (353, 272, 0, 1) on conflict do nothing;
insert into clirca values (515, 353) on conflict do nothing;
insert into pro (procod, prodes, prodesreduzida, proref, protipo, proncm, proun, promarcascod) values
  (2820, 'CESTA BASICA ECONOMICA', 'CESTA ECONOMICA', 'CBE1', 'CB', '19059090', 'UN', 1);
insert into uve (uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, uvevolume, uvepercdifpreco, uvedispven,
                 uvedispfv, uvepesobruto) values
  (2820, 'P', 'CESTA', 'UN', 1, 1, 1, 0, 'S', 'S', 9);
insert into est (estprocod, estempparcod, estqtde, estqtdecont, estcustocompra, estcustoreal, estqtdemin, estforalinha,
                 estappcod, estdispven, estdispfv) values
  (2820, 191, 15, 15, 28.00, 29.00, 0, 'N', 2, 'S', 'S');
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, fpecodproforn) values
  (191, 2820, 868, 'P', 1, '2820');
insert into preco (precocadusuparcod, precocadhorario, precolpcod, precoprocod, precodisp,
                   precovlvendaatual, precovlvendafuturo, precomargideal) values
  (272, now(), 1, 2820, 'S', 32.90, 32.90, 20);
insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (2820, 2801, 1), (2820, 2802, 1);
select setval('seq_pro', (select max(procod) from pro));
