-- What a new user needs to try the goal and quota screens: the demo
-- products in two categories, a distribution for each supplier (the
-- company's monthly goals go by distribution), a goal of the seller by
-- category and a campaign of the company's seller for the current month, the
-- standing targets of the customers and the seller, the seller's quotas, and
-- the demo user's menu and rights. The monthly goals by business line open
-- from the classic menu ("Meta de Rca por Negócio").

insert into cat (catcod, catdes) values (1, 'ALIMENTOS BASICOS'), (2, 'BEBIDAS') on conflict (catcod) do nothing;
select setval('seq_cat', greatest((select max(catcod) from cat), 1));
update pro set procatcod = case when procod = 434 then 2 else 1 end where procatcod is null;

insert into distri (distri_cod, distri_des) values (1, 'DISTRIBUICAO ALIMENTOS'), (2, 'DISTRIBUICAO BEBIDAS')
on conflict (distri_cod) do nothing;
select setval('seq_distri', greatest((select max(distri_cod) from distri), 1));
update forn set forn_distri_cod = case when forparcod = 949 then 2 else 1 end where forn_distri_cod is null;
update conf set conf_tipo_meta = 2 where confempparcod = 191;

-- A goal of the goals administration (sellers by category) and a wholesale
-- campaign (the company's sellers), both for the current month.
insert into meta (metacod, metausuparcod, metahorario, metades, metasta, metadtini, metadtfim, metanumdia, metagrupo,
                  metaitem, metatipopremio, metavlpremio)
select nextval('meta_metacod_seq'), 353, now(), 'METAS POR CATEGORIA DO MES', 'A', date_trunc('month', current_date),
       date_trunc('month', current_date) + interval '1 month' - interval '1 day', 30, 'VENDEDOR', 'CATEGORIA', 'V', 300;
insert into metai (metaimetacod, metaigrupocod, metaiitemcod, metaiobjvl, metaiobjqt)
select metacod, 434, c, case when c = 1 then 15000 end, case when c = 2 then 300 end
  from meta, (values (1), (2)) as categorias(c)
 where metades = 'METAS POR CATEGORIA DO MES';
insert into meta (metacod, metausuparcod, metahorario, metades, metasta, metadtini, metadtfim, metanumdia, metagrupo,
                  metaitem, metatipopremio, metavlpremio)
select nextval('meta_metacod_seq'), 353, now(), 'CAMPANHA DO MES', 'A', date_trunc('month', current_date),
       date_trunc('month', current_date) + interval '1 month' - interval '1 day', 30, 'EMPRESA', 'VENDEDOR', 'P', 2;
insert into metai (metaimetacod, metaigrupocod, metaiitemcod, metaiobjvl, metaiobjvltipo, metaiobjvlpremio,
                   metaiobjposcli, metaiobjposclitipo, metaiobjposclipremio)
select metacod, 191, 434, 30000, 'V', 500, 20, 'P', 1.5 from meta where metades = 'CAMPANHA DO MES';

-- Standing targets and quotas.
insert into meta_cliente (mc_cliparcod, mc_valor, mc_mix, mc_bonus_valor, mc_bonus_mix) values
  (515, 5000, 10, 100, 20), (604, 8000, 12, 150, 25)
on conflict (mc_cliparcod) do nothing;
insert into meta_rca (mr_rcaparcod, mr_valor, mr_mix, mr_bonus_valor, mr_bonus_mix) values (434, 50000, 40, 1000, 200)
on conflict (mr_rcaparcod) do nothing;
insert into meta_vendedor_apoio (mva_rcaparcod, mva_valor_ativo, mva_valor_passivo, mva_mix_ativo, mva_mix_passivo,
                                 mva_bonus_valor_ativo, mva_bonus_valor_passivo, mva_bonus_mix_ativo,
                                 mva_bonus_mix_passivo) values (434, 30000, 10000, 25, 10, 600, 200, 120, 40)
on conflict (mva_rcaparcod) do nothing;
insert into cota_venda (cv_ven_id, cv_pro_id, cv_qtde)
select 434, procod, case procod when 191 then 120 when 272 then 200 when 353 then 150 else 300 end from pro
 where procod in (191, 272, 353, 434)
on conflict (cv_ven_id, cv_pro_id) do nothing;

insert into menu values
  (9200, 'COMERCIAL', 9200, '0', '', 'S', 'N'),
  (9201, 'Metas de Vendedores por Categoria', 9200, '921', 'formmetarcacat', 'S', 'N'),
  (9202, 'Metas de Vendedores por Distribuição', 9200, '922', 'formmetarcadistri', 'S', 'N'),
  (9203, 'Metas dos Vendedores da Empresa', 9200, '923', 'formmetaemprca', 'S', 'N'),
  (9204, 'Administração de metas / campanhas', 9200, '924', 'formmetaatac', 'S', 'N'),
  (9205, 'Metas dos Clientes', 9200, '925', 'frmmetacli', 'S', 'N'),
  (9206, 'Metas dos RCAs', 9200, '926', 'frmmetarca', 'S', 'N'),
  (9207, 'Meta de Vendedor', 9200, '927', 'formmetavendedorapoio', 'S', 'N'),
  (9208, 'Cotas de Venda', 9200, '928', 'frmcota_venda', 'S', 'N')
on conflict (menucod) do nothing;
insert into priv (privusulogin, priva, privi, prive, privmenuform)
select 'demo', 'S', 'S', 'S', f
  from unnest(array['formmetarcacat', 'formmetarcadistri', 'formmetaemprca', 'formmetaatac', 'frmmetacli',
                    'frmmetarca', 'formmetavendedorapoio', 'frmcota_venda']) f
on conflict do nothing;
