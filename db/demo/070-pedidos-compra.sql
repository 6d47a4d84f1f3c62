-- Demo data of the purchase orders: the collection types a purchase may
-- use, the suppliers' order defaults (kind, freight, lead time, collection
-- type, payment condition, minimum order), the rice supplier's
-- representative, the supplier's own product codes, one open order that
-- the query lists and copies, and the query screen in the purchasing menu.

update tc set tcdispcompra = 'S' where tccod in (1, 2);
update forn set fortforcod = 'CO', fortf = 'F', fortccod = 2, forcpg = '30;60', fornvlminpedcompra = 500
 where forparcod = 868;
update forn set fortforcod = 'CO', fortf = 'C', fortccod = 2, forcpg = '0', fornvlminpedcompra = 0
 where forparcod = 949;
update fpe set fpecodproforn = 'F-' || fpeprocod where fpeempparcod = 191 and fpecodproforn is null;

insert into par (parcod, pardes, parfan, parsit, parmuncod, pardddcel, parcel, pardddfone, parfone, paremail)
values (1250, 'MARCOS REPRESENTACOES', 'MARCOS', 'A', 1, '11', '988887777', '11', '33334444',
        'marcos@exemplo.com.br');
insert into rep (repparcod) values (1250);
insert into fornrep (fornrep_forparcod, fornrep_repparcod) values (868, 1250);

-- Ten bales of rice and twenty of beans, due in 30 and 60 days.
insert into pc (pccod, pcempparcod, pcsta, pcforparcod, pcopnfcod, pcplpgcod, pctccod, pcrepparcod,
                pccadusuparcod, pccadhorario, pcdtprog, pctipofrete, pcvltotal, pcvlfrete, pcvlst, pcvlipi,
                pcvloutrasdesp, pcvldespforn, pcvldesc, pcvlicms, pcvlpiscofins, pcobs)
values (nextval('pc_pccod_seq'), 191, 'AA', 868, 251, 2, 2, 1250, 272, now(), current_date + 7, 'F', 2710, 0, 0,
        0, 0, 0, 0, 0, 0, 'ENTREGA PELA MANHA');
insert into pci (pcipcempparcod, pcipccod, pciprocod, pciuvecod, pciuvedes, pciuveun, pciuvemult, pcimultentr,
                 pciqtde, pcivl, pcivlun, pcivlvensug, pcicustocompra, pcicustoreal, pcicadusuparcod, pcicadhorario)
select 191, currval('pc_pccod_seq'), uveprocod, uvecod, cast(uvemult as integer) || ' X ' || uvedes, uveun, uvemult,
       uvemult, q, v, v / uvemult, v, v / uvemult, v / uvemult, 272, now()
  from uve join (values (191, 10, 135.00), (272, 20, 68.00)) as l (pro, q, v) on uveprocod = l.pro
 where uvetipo = 'P';
insert into pcpg (pcpgpcempparcod, pcpgpccod, pcpgcod, pcpgvl, pcpgtccod, pcpgdtvenc) values
  (191, currval('pc_pccod_seq'), 1, 1355, 2, current_date + 30),
  (191, currval('pc_pccod_seq'), 2, 1355, 2, current_date + 60);
select f_tratar_estoquecompra(191);

insert into menu values (1250, 'Consulta Pedido de Compra', 8, '512', 'formconsultapc', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formconsultapc');
