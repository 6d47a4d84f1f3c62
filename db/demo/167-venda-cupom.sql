-- The counter sale with its fiscal coupon, walked as db/README.md tells:
-- the counter order of the consumer MARIA APARECIDA (787, cash, plan "A
-- VISTA") under the operation 297 "VENDA A CONSUMIDOR COM CUPOM", received
-- at "Caixa Balcão", and its coupon printed and cancelled on "Utilitário
-- ECF" by the software fiscal printer ECFVIRTUAL01 of cash desk 1.

-- The payment plans are commercial: the fiscal coupon screen lists and
-- takes only those.
update pp set ppcom = 'S' where ppcod in (1, 2);

-- The coupon sale: an operation of its own, numbered in series 'ECF' (the
-- invoices printed as fiscal coupons) by a layout of its own, for private
-- persons too. It fixes its tax group, 71 of 070-faturamento.sql (18 % for
-- contributors and consumers alike), over the products' groups by state.
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfcfop,
                  opnfcfopcode, opnfcfopcodi, opnfcpr, opnfcv, opnfcped, opnfgt, opnfgtcode, opnfgtcodi,
                  opnftipoemissaonf, opnfsit) values
  (297, 'VENDA A CONSUMIDOR COM CUPOM', 'CF', 'S', 'VV', 'GC', 1, 'S', 5102, 6102, 'S', 'S', 'S', 'S', 71, 71,
   'P', 'A');
insert into lay (laycod, laydes) values (60, 'CUPOM FISCAL');
insert into el (elempparcod, ellaycod, elseq, elserie, elimp, elqinf, elnfnum, elnfserie) values
  (191, 60, 0, 'ECF', '', 40, 0, 'ECF');
insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values (191, 297, 60, 'S');

-- A new counter order keeps its header (operation, plan and collection)
-- open, so that the sale's operation is chosen on screen.
update conf set conf_altera_pp = 'S' where confempparcod = 191;

-- The software fiscal printer of cash desk 1: its serial number is what a
-- workstation types as the port of the printer type "ECF Virtual" on
-- "Utilitário ECF" (the register mirrors it into ecf, where the coupon
-- printing finds it).
insert into maq_ecf (maq_ecf_id, maq_ecf_mod, maq_ecf_fab, maq_ecf_cx, maq_empparcod) values
  (2, 'ECF VIRTUAL', 'ECFVIRTUAL01', '1', 191);
select setval('seq_maq_ecf', 2);
