-- What a new user needs to try the telesales attendance: the menu entry and
-- the demo user's rights, a visit of the customer BOM PRECO scheduled for
-- today (the default period of the visit list), an internal one for
-- tomorrow, an overdue title of that customer (its search then warns of the
-- financial pendency) and a tax benefit for the register's list. The
-- customer's references, open titles and the prospects come from the other
-- demo files.
insert into beneficios (ben_id, ben_des, ben_cbenef) values (1, 'REDUCAO DE BASE DE CALCULO', 'SP000001')
  on conflict (ben_id) do nothing;

insert into visitas (visitas_cliparcod, visitas_data_agendamento, visitas_cod_vendedor, visitas_tipo, visitas_atend,
                     visitas_nat, visitas_obs, visitas_funparcod) values
  (515, current_date + interval '10 hours', 353, 'R', 'A', 'I', 'RETORNAR SOBRE O PEDIDO DA SEMANA', 353),
  (604, current_date + interval '1 day 15 hours', 353, 'P', 'A', 'I', 'POS VENDA DA ULTIMA ENTREGA', 353);

insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docfunparcod, docdlan, docdvenc, docv, doctccod,
                 docnum, docdevparcod, doc_conta_id, doc_notafiscal, docparc, docdvenco, docdemi)
values (191, 29510, 'CRC', 'LA', now(), 0, current_date - 40, current_date - 5, 320.50, 2, 'DEMO-TL', 29501, 1, '2951',
        '1/1', current_date - 5, current_date - 40)
  on conflict do nothing;
insert into docs select docempparcod, doccod, docsta, docdsta, 0 from doc where doccod = 29510 on conflict do nothing;
select setval('seq_doc', greatest((select max(doccod) from doc), 1));

insert into menu values (29510, 'Televendas - Atendimento', 9, '609', 'frmapoio', 'S', 'N') on conflict do nothing;
insert into priv (privusulogin, priva, privi, prive, privmenuform) values ('demo', 'S', 'S', 'S', 'frmapoio')
  on conflict do nothing;
