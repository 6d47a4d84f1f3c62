-- Demo data of the entry from purchase orders: an open order of beans with
-- the values the entry takes from it (line amounts, accounting total, the
-- plan's terms and shares), as the order screen saves them, and the screen
-- in the purchasing menu.

insert into pc (pccod, pcempparcod, pcsta, pcforparcod, pcopnfcod, pcplpgcod, pctccod, pccadusuparcod, pccadhorario,
                pcdtprog, pctipofrete, pcvltotal, pcvt, pcvt_prcontabil, pcobs)
values (nextval('pc_pccod_seq'), 191, 'AA', 868, 251, 2, 2, 272, now(), current_date + 5, 'F', 1360, 1360, 1360,
        'RECEBER NA DOCA 2');
insert into pci (pcipcempparcod, pcipccod, pciprocod, pciuvecod, pciuvedes, pciuveun, pciuvemult, pcimultentr,
                 pciqtde, pcivl, pcivlun, pcicustocompra, pcicustoreal, pciprcompra, pcialiqicms, pci_valor_vbcicms,
                 pcicadusuparcod, pcicadhorario)
select 191, currval('pc_pccod_seq'), uveprocod, uvecod, cast(uvemult as integer) || ' X ' || uvedes, uveun, uvemult,
       uvemult, 20, 68.00, 68.00 / uvemult, 68.00 / uvemult, 68.00 / uvemult, 1360, 12, 1360, 272, now()
  from uve where uveprocod = 272 and uvetipo = 'P';
insert into pcpg (pcpgpcempparcod, pcpgpccod, pcpgcod, pcpgvl, pcpgtccod, pcpgdtvenc, pcpgpz, pcpgperc) values
  (191, currval('pc_pccod_seq'), 1, 680, 2, current_date + 30, 30, 50),
  (191, currval('pc_pccod_seq'), 2, 680, 2, current_date + 60, 60, 50);
select f_tratar_estoquecompra(191);

insert into menu values (1261, 'Entrada por Pedido de Compra', 8, '505', 'formnfpedcompra', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formnfpedcompra');
