-- What a new user needs to try the visit screens: the visits of two demo
-- customers (one open, one realised with an unread comment of the
-- supervisor), two prospects of the prospecting sales area (one with a valid
-- CNPJ, one without a document) with a visit each, a campaign, a service
-- channel, and the demo user's menu and rights.

insert into area_venda (av_codigo, av_descricao) values (1, 'PROSPECCAO') on conflict (av_codigo) do nothing;

insert into par (parcod, parcnpjcpf, pardes, parfan, parmuncod, parsit, parpaiscod, pardcad) values
  (29501, '11444777000161', 'MERCEARIA PROSPECTO LTDA', 'MERCEARIA PROSPECTO', 1, 'A', 1058, current_date),
  (29502, '', 'SITIO SEM DOCUMENTO', 'SITIO', 1, 'A', 1058, current_date)
on conflict (parcod) do nothing;
insert into cli (cliparcod, clista, cli_av_codigo, clircaparcod, cli_cabecas_gado, cli_dt_cad) values
  (29501, 'A', 1, 434, null, current_date), (29502, 'A', 1, 434, 40, current_date)
on conflict (cliparcod) do nothing;

insert into visitas (visitas_cliparcod, visitas_data_agendamento, visitas_data_realizacao, visitas_cod_vendedor,
                     visitas_cod_vendedor_realizou, visitas_tipo, visitas_atend, visitas_nat, visitas_obs,
                     visitas_funparcod) values
  (515, current_date + interval '2 days 9 hours', null, 353, null, 'N', 'A', 'E', 'APRESENTAR A TABELA NOVA', 353),
  (604, current_date - interval '3 days' + interval '10 hours', current_date - interval '3 days' + interval '11 hours',
   353, 434, 'R', 'P', 'I', 'CLIENTE PEDIU RETORNO SOBRE PRAZO', 353),
  (29501, current_date + interval '1 day 14 hours', null, 353, null, 'N', 'A', 'E', 'PRIMEIRA VISITA', 353),
  (29502, current_date - interval '1 day' + interval '8 hours', current_date - interval '1 day' + interval '9 hours',
   353, 434, 'N', 'A', 'E', 'SEM INTERESSE NO MOMENTO', 353);
insert into visita_comentario (vc_id, vc_visitas_cod, vc_c_lido, vc_c_usuparcod, vc_c_data, vc_comentario, vc_r_lida)
select nextval('seq_visita_comentario'), visitas_cod, 'N', 272, now(), 'CONFIRMAR O PRAZO COM O FINANCEIRO', 'N'
  from visitas where visitas_cliparcod = 604 and visitas_obs = 'CLIENTE PEDIU RETORNO SOBRE PRAZO';

insert into camp (campcod, campdes, campsigla, campdlanc, campfunparcod, campdini, campdfim)
select nextval('seq_camp'), 'CAMPANHA DE INVERNO', 'I', now(), 353, date_trunc('month', current_date),
       date_trunc('month', current_date) + interval '1 month' - interval '1 day';
insert into canal_atendimento (ca_cod, ca_des, ca_dt_vinc_inicio, ca_ativo)
select nextval('seq_canal_atendimento'), 'TELEFONE', current_date, 'S';

insert into menu values
  (9200, 'COMERCIAL', 9200, '0', '', 'S', 'N'),
  (9250, 'Manutenção de visitas', 9200, '950', 'frmmanvisitas', 'S', 'N'),
  (9251, 'Reagendamento de Visitas', 9200, '951', 'frmreagvisitas', 'S', 'N'),
  (9252, 'Administração de Prospect', 9200, '952', 'formadmprospect', 'S', 'N'),
  (9253, 'Campanhas', 9200, '953', 'formcamp', 'S', 'N'),
  (9254, 'Canal de Atendimento', 9200, '954', 'formcanal_atendimento', 'S', 'N')
on conflict (menucod) do nothing;
insert into priv (privusulogin, priva, privi, prive, privmenuform)
select 'demo', 'S', 'S', 'S', f
  from unnest(array['frmmanvisitas', 'frmreagvisitas', 'formadmprospect', 'formcamp', 'formcanal_atendimento']) f
on conflict do nothing;
