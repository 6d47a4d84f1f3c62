-- The counter cash desk ("Caixa Balcão"): a counter order of MERCADO BOM
-- PRECO approved and in separation ('MP') on its own counter loading, paid
-- by bank slip over the plan 30/60 DIAS, so that invoicing it makes two
-- receivable instalments to settle on the "Desdobramento" tab; the demo
-- user may pick the settlement's cash register. The routine in the finance
-- menu.
insert into car (carcod, carempparcod, carnum, carsta, carcadhorario, carcadusuparcod, car_conf_cega_liberado, carobs)
  select 9702, 191, coalesce(max(carnum), 0) + 1, 'MT', now(), 353, 'N', 'Carregamento Balcão'
    from car where carempparcod = 191;
select setval('car_carcod_seq', greatest(9702, (select last_value from car_carcod_seq)));

insert into pv (pvempparcod, pvcod, pvnumped, pvcliparcod, pvrcaparcod, pvsta, pvsit, pvbloq, pvopnfcod, pvplpgcod,
                pvtccod, pvcadhorario, pvdtprog, pvcanal, pvcadusuparcod, pvvltotal, pvvltotalate, pvvltotalatecar,
                pvvldesc, pvvlfrete, pvcarcod, pvobscx, pvtipofrete)
  values (191, nextval('pv_pvcod_seq'), currval('pv_pvcod_seq'), 515, 434, 'MP', 'APROVADO', 'N', 211, 2, 2, now(),
          current_date, 'BL', 353, 149.50, 149.50, 149.50, 0, 0, 9702, 'CLIENTE RETIRA NO BALCÃO', '9');
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvedes, pviuveun, pviuvemult,
                 pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, pvivltotal)
select 191, currval('pv_pvcod_seq'), 1, 191, u.uvecod, u.uvedes, u.uveun, u.uvemult, 5, 5, 5, 29.90, 29.90, 149.50
  from uve u where u.uveprocod = 191 and u.uvetipo = 'P';

insert into privesp values (353, 'PERMITIR_SELECIONAR_CAIXA_EFETIVACAO') on conflict do nothing;
insert into menu values (11582, 'Caixa Balcão', 7, '4222', 'formcaixabalcao', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formcaixabalcao');

-- The settlement report of the "Demonstrativo de desdobramento" tab, printed
-- from its report file by the print manager.
insert into gerimpr (gerimprcodigo, gerimprrelatorio, gerimprarquivo, gerimpropgerimprcodigo, gerimprtipo,
                     gerimprpadrao)
  select 1501, 'DEMONSTRATIVO DO CAIXA BALCAO', 'CAIXA_BALCAO.RAV', opgerimprcodigo, 'R', 'S'
    from operacaogerimpr where opgerimprsigla = 'CAIXA_BALCAO';

