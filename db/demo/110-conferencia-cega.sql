-- The blind check and the divergences: the company counts whole loadings,
-- each scan adding one unit. The blind check itself stays off for the demo
-- company, so that its loadings are still invoiced without a release; the
-- screens work all the same. Loading 11001 in separation with two orders, a
-- check of it with the rice and part of the oil counted (the counting screen
-- goes on with it, the analysis screen spreads it and releases the loading),
-- and the oil of the first order in two lots, for the lots of the divergence
-- screen. The three routines in the loading menu.
update conf set conf_tipo_conf_cega = 1, conf_modo_produto = 1 where confempparcod = 191;

insert into car (carcod, carempparcod, carnum, carsta, carveicod, carmotparcod, carcadhorario, carcadusuparcod,
                 car_conf_cega_liberado, carobs)
  select 11001, 191, coalesce(max(carnum), 0) + 1, 'MP', 9701, (select min(motparcod) from mot),
         now() - interval '3 hours', 353, 'N', 'CARREGAMENTO EM CONFERENCIA'
    from car where carempparcod = 191;
insert into cars (carscarempparcod, carscarcod, carscarsta, carsdhi, carsdhf, carsobs, carsparcod) values
  (191, 11001, 'MT', now() - interval '3 hours', now() - interval '2 hours', 'Carregamento montado.', 353),
  (191, 11001, 'MP', now() - interval '2 hours', null, 'Carregamento Mapeado.', 353);
select setval('car_carcod_seq', greatest(11001, (select last_value from car_carcod_seq)));

insert into pv (pvempparcod, pvcod, pvnumped, pvcliparcod, pvrcaparcod, pvsta, pvopnfcod, pvplpgcod, pvtccod, pvcarcod,
                pvcadhorario, pvdtprog, pvcanal, pvcadusuparcod, pvvltotal, pvvltotalate, pvvldesc, pvvlfrete,
                pv_conf_cega_liberado, pvtipofrete) values
  (191, 110010001, 110010001, 515, 434, 'MP', 211, 2, 2, 11001, now() - interval '4 hours', current_date, 'TL', 353,
   0, 0, 0, 0, 'N', '0'),
  (191, 110010002, 110010002, 604, 434, 'MP', 211, 2, 2, 11001, now() - interval '4 hours', current_date, 'TL', 353,
   0, 0, 0, 0, 'N', '0');
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvedes, pviuveun, pviuvemult,
                 pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, pvivltotal)
select 191, o.pvcod, o.seq, o.pro, u.uvecod, u.uvedes, u.uveun, u.uvemult, o.qtde, o.qtde, o.qtde,
       round(p.precovlvendaatual * u.uvemult, 2), round(p.precovlvendaatual * u.uvemult, 2),
       round(p.precovlvendaatual * u.uvemult * o.qtde, 2)
  from (values (110010001, 1, 191, 4), (110010001, 2, 353, 6),
               (110010002, 1, 353, 4), (110010002, 2, 434, 5)) o(pvcod, seq, pro, qtde)
  join uve u on u.uveprocod = o.pro and u.uvetipo = 'P'
  join preco p on p.precolpcod = 1 and p.precoprocod = o.pro;
update pvi set pviuvessegcod = pviuvecod
 where pvipvempparcod = 191 and pvipvcod in (110010001, 110010002) and pviuvessegcod is null;
update pv set pvvltotal = t.total, pvvltotalate = t.total, pvvltotalatecar = t.total
  from (select pvipvcod, sum(pvivltotal) as total from pvi where pvipvempparcod = 191 group by pvipvcod) t
 where pvempparcod = 191 and pvcod = t.pvipvcod and pvcod in (110010001, 110010002);

insert into pvilote (pvilotepvipvcod, pvilotepvempparcod, pviloteprocod, pviloteuvecod, pvilotelotecod, pviloteqtde,
                     pviloteqtdeatecar)
select 110010001, 191, 353, u.uvecod, l.lotecod, l.qtde, l.qtde
  from (select lotecod, case when ltnumero = 'OL2401' then 4 else 2 end as qtde
          from lote where ltprocod = 353 and ltnumero in ('OL2401', 'OL2402')) l
  join uve u on u.uveprocod = 353 and u.uvetipo = 'P';

insert into confcega (cccod, ccempparcod, cccadusuparcod, cccadhorario, ccfunparcod, cccarcod, ccpvcod, ccsta, ccdata,
                      cc_tipo_conf_cega, cc_modo_produto)
  values (11001, 191, 353, now() - interval '1 hour', 353, 11001, 0, 'AA', current_date, 1, 1);
insert into cci (ccicccod, cciccempparcod, cciprocod, cciuvecod, cciqtde, ccicadusuparcod, ccicadhorario)
select 11001, 191, c.pro, u.uvecod, c.qtde, 353, now() - interval '1 hour'
  from (values (191, 4), (353, 8)) c(pro, qtde)
  join uve u on u.uveprocod = c.pro and u.uvetipo = 'P';
select setval('confcega_cccod_seq', greatest(11001, (select last_value from confcega_cccod_seq)));

insert into menu values
  (11001, 'Lançamento de Conferência Cega', 3, '331', 'formlancconfcega', 'S', 'N'),
  (11002, 'Análise de Conferência Cega', 3, '332', 'formconfcega', 'S', 'N'),
  (11003, 'Lançamento de Divergências', 3, '333', 'formdivped', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'formlancconfcega'), ('demo', 'S', 'S', 'S', 'formconfcega'),
  ('demo', 'S', 'S', 'S', 'formdivped');
