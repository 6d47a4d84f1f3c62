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
