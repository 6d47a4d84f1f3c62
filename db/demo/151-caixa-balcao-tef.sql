-- The card-payment cash desk: a counter order of the same customer paid by
-- a credit card through the card terminal at once (plan "A VISTA"), waiting
-- in 'MP', and the routine
-- beside the cash desk in the finance menu. Like every counter order it
-- stands on a counter loading of its own, which keeps it out of the
-- invoicing of loose orders ("Faturar Pedido").
insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tccancdoc, tclancx) values
  (1501, 'CARTAO CREDITO TEF', 'CCR', 'N', 'N', 'S')
  on conflict (tccod) do nothing;
insert into car (carcod, carempparcod, carnum, carsta, carcadhorario, carcadusuparcod, car_conf_cega_liberado, carobs)
  select 9703, 191, coalesce(max(carnum), 0) + 1, 'MT', now(), 353, 'N', 'Carregamento Balcão TEF'
    from car where carempparcod = 191;
select setval('car_carcod_seq', greatest(9703, (select last_value from car_carcod_seq)));

insert into pv (pvempparcod, pvcod, pvnumped, pvcliparcod, pvrcaparcod, pvsta, pvsit, pvbloq, pvopnfcod, pvplpgcod,
                pvtccod, pvcadhorario, pvdtprog, pvcanal, pvcadusuparcod, pvvltotal, pvvltotalate, pvvltotalatecar,
                pvvldesc, pvvlfrete, pvcarcod, pvobscx, pvtipofrete)
  values (191, nextval('pv_pvcod_seq'), currval('pv_pvcod_seq'), 515, 434, 'MP', 'APROVADO', 'N', 211, 1, 1501, now(),
          current_date, 'BL', 353, 59.80, 59.80, 59.80, 0, 0, 9703, 'PAGAMENTO NO CARTAO', '9');
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvedes, pviuveun, pviuvemult,
                 pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, pvivltotal)
select 191, currval('pv_pvcod_seq'), 1, 191, u.uvecod, u.uvedes, u.uveun, u.uvemult, 2, 2, 2, 29.90, 29.90, 59.80
  from uve u where u.uveprocod = 191 and u.uvetipo = 'P';
insert into menu values (11583, 'Caixa Balcão TEF', 7, '4223', 'formcaixabalcaotef', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formcaixabalcaotef');
