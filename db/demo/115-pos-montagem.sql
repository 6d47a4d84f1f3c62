-- After assembly: the loading screens' menu rows, a deletion reason of
-- loadings, and a loading invoiced and mapped, ready for dispatch and for
-- the map reprint.
insert into tme (tmecod, tmedes, tmettme) values (1151, 'CARGA CANCELADA PELO CLIENTE', 'C')
  on conflict (tmecod) do nothing;

insert into car (carcod, carempparcod, carnum, carsta, carveicod, carmotparcod, carcadhorario, carcadusuparcod,
                 car_conf_cega_liberado, carobs)
  select 11501, 191, coalesce(max(carnum), 0) + 1, 'MP', 9701, (select min(motparcod) from mot),
         now() - interval '2 hours', 353, 'S', 'CARREGAMENTO PRONTO PARA EXPEDICAO'
    from car where carempparcod = 191;
insert into cars (carscarempparcod, carscarcod, carscarsta, carsdhi, carsdhf, carsobs, carsparcod) values
  (191, 11501, 'MT', now() - interval '2 hours', now() - interval '1 hour', 'Carregamento montado.', 353),
  (191, 11501, 'FT', now() - interval '1 hour', null, 'Carregamento faturado.', 353),
  (191, 11501, 'MP', now() - interval '30 minutes', null, 'Carregamento Mapeado.', 353);
select setval('car_carcod_seq', greatest(11501, (select last_value from car_carcod_seq)));

insert into menu values
  (11501, 'Carregamento por Pedido', 3, '321', 'formcarpv', 'S', 'N'),
  (11502, 'Exclusão de Pedido de Carregamento', 3, '322', 'formretpedcar', 'S', 'N'),
  (11503, 'Exclusão de Nota Fiscal de Carregamento', 3, '323', 'formretnfcar', 'S', 'N'),
  (11504, 'Expedição de Carregamentos', 3, '324', 'formexped', 'S', 'N'),
  (11505, 'ReImprimir Mapa de Separação', 3, '325', 'formreimprmapa', 'S', 'N'),
  (11506, 'ReImprimir Mapa de Separação por Nota', 3, '326', 'formimprmapanf', 'S', 'N'),
  (11507, 'Administração de Carregamentos', 3, '327', 'formadmcarreg', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'formcarpv'), ('demo', 'S', 'S', 'S', 'formretpedcar'),
  ('demo', 'S', 'S', 'S', 'formretnfcar'), ('demo', 'S', 'S', 'S', 'formexped'),
  ('demo', 'S', 'S', 'S', 'formreimprmapa'), ('demo', 'S', 'S', 'S', 'formimprmapanf'),
  ('demo', 'S', 'S', 'S', 'formadmcarreg');
