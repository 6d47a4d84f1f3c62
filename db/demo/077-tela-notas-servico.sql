-- What a new user needs to enter a service invoice on its screen: the
-- screen in the menu with the demo user's rights, a third service, and the
-- service operations' cost centre, filled in with their account when the
-- operation is chosen.
insert into menu values (7620, 'Notas de Serviço', 3, '7620', 'formpvserv', 'S', 'N')
on conflict (menucod) do nothing;
insert into priv values ('demo', 'S', 'S', 'S', 'formpvserv') on conflict do nothing;
insert into proserv (proservcod, proservdes, proservun, proservncm, proservvl) values
  (9763, 'VISITA TECNICA', 'UN', '00000000', 80)
on conflict do nothing;
update opnf set opnf_cc_id = 4 where opnfcod in (7610, 7611) and opnf_cc_id is null;
-- The service's CNAE, service-list item and municipal taxation code, asked
-- of companies in the Federal District: one of each to choose from.
insert into cnae (cnaecod, cnaedes) values ('6209100', 'SUPORTE TECNICO, MANUTENCAO E OUTROS SERVICOS EM TI')
on conflict do nothing;
insert into itemlistaserv (itemlistaservcod, itemlistaservdes, itemlistaservcnaecod) values
  ('1.07', 'SUPORTE TECNICO EM INFORMATICA', '6209100')
on conflict do nothing;
insert into tribmun (tribmuncod, tribmundes) values ('0107', 'SUPORTE TECNICO EM INFORMATICA')
on conflict do nothing;
