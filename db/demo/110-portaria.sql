-- The gate and the fleet: a second delivery vehicle, a gate service and an
-- occurrence (a trip to fetch pallets) ready to leave at the gate, a checker
-- with his category, two fleet service types with one service launched, and
-- the seven screens in the loading menu. The demo loadings with loaded items
-- are offered by the gate screen.
insert into vei (veicod, veides, veiplaca, veiufplaca, veiativo, veimotcod, vei_capacidade, vei_volume, veiempparcod,
                 veitipofrota, vei_rntc)
  select 11301, 'VAN DE ENTREGAS', 'KLV2B34', 'SP', 'A', max(motparcod), 1500, 12, 191, 'P', '012345678' from mot;
select setval('seq_vei', greatest((select max(veicod) from vei), 1));

insert into servicoportaria (servportcod, servportdes, servportvl) values (1, 'BUSCA DE MERCADORIA', 120);
select setval('servicoportaria_servportcod_seq', 1);
insert into portariaocorr (portocorrcod, portocorrempparcod, portocorrdes, portocorrsta, portocorrveicod,
                           portocorrmotparcod, portocorrservportcod, portocorrservportvl, portocorracao,
                           portocorrcadusuparcod, portocorrcadhorario)
  select 1, 191, 'BUSCAR PALETES NO FORNECEDOR', 'A', 11301, max(motparcod), 1, 120, 'INSERCAO', 353, now() from mot;
select setval('portariaocorr_portocorrcod_seq', 1);

insert into cr (crcod, crdes, crsigla) values (113, 'CONFERENTE', 'CF') on conflict do nothing;
with novo as (
  insert into par (parcod, parcnpjcpf, pardes, parfan, parmuncod, pardddcel, parcel, parsit, parpaiscod, parcontricms,
                   parconsfinal)
  values (nextval('seq_par'), '*', 'CARLOS CONFERENTE', 'CARLOS CONFERENTE', 1, '11', '999993333', 'A', 1058, 'N', 'S')
  returning parcod
)
insert into conferente (conferenteparcod, conferentecrcod) select parcod, 113 from novo;

insert into tipo_servico (tservcod, tservdes) values (1, 'TROCA DE OLEO'), (2, 'REVISAO GERAL');
select setval('seq_tservico', 2);
insert into servico (servempparcod, servcod, servtservcod, servsta, servdtlanc, servkmlanc, servfunparcod, serv_sta_obs)
values (191, 1, 1, 'LA', now() - interval '3 days', 48200, 353, 'Serviço lancado na tela de lancamento de servico.');
select setval('seq_servico', 1);

insert into menu values
  (11301, 'Manutenção de Veículos', 3, '311', 'formvei', 'S', 'N'),
  (11302, 'Portaria', 3, '312', 'formportaria', 'S', 'N'),
  (11303, 'Serviço de Portaria', 3, '313', 'formservicodeportaria', 'S', 'N'),
  (11304, 'Manutenção de Ocorrências de Portaria', 3, '314', 'formportariaocorr', 'S', 'N'),
  (11305, 'Conferência', 3, '315', 'formconferente', 'S', 'N'),
  (11306, 'Manutenção de Tipos de Serviços', 3, '316', 'formtiposervico', 'S', 'N'),
  (11307, 'Lançamento de Serviços', 3, '317', 'formservico', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'formvei'), ('demo', 'S', 'S', 'S', 'formportaria'),
  ('demo', 'S', 'S', 'S', 'formservicodeportaria'), ('demo', 'S', 'S', 'S', 'formportariaocorr'),
  ('demo', 'S', 'S', 'S', 'formconferente'), ('demo', 'S', 'S', 'S', 'formtiposervico'),
  ('demo', 'S', 'S', 'S', 'formservico');
