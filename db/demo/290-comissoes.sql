-- What a new user needs to try the commission and allowance screens: the
-- demo rate of the seller's category kept in the commission table (the
-- order-entry rate follows it), a rate by collection type, the fleet's
-- categories, regions and a trip commission, an allowance contract of the
-- drinks supplier with two open payables of that supplier to discount, and
-- the demo user's menu and rights.

insert into comissao (comisssta, comisstipo, comisscatcomcod, comisscecod, comissempparcod, comissperccom,
                      comisspercdesc, comisspercinter, comisspercded, comisspercmin, comisspercmax, comisscadusuparcod,
                      comisscadhorario)
select 'A', 'RCA', 1, 1, 191, 2, 0, 0, 0, 0, 5, 353, now()
 where not exists (select 1 from comissao where comisscatcomcod = 1 and comisscecod = 1 and comissempparcod = 191);
insert into crtc (crtcempparcod, crtccrcod, crtctccod, crtcperccom, crtcpercdesc, crtcpercded)
values (191, 1, 2, 1, 0, 0) on conflict do nothing;

insert into categoriafrota (categfrotacod, categfrotades, categfrotacapacidade)
values (2901, 'TRUCK', 14000), (2902, 'TOCO', 6000) on conflict do nothing;
select setval('categoriafrota_categfrotacod_seq', greatest((select max(categfrotacod) from categoriafrota), 1));
insert into comissaoregiao (comissregcod, comissregdes, comissregkmde, comissregkmate)
values (2901, 'ATE 100 KM', 0, 100), (2902, 'DE 100 A 600 KM', 100.01, 600) on conflict do nothing;
select setval('comissaoregiao_comissregcod_seq', greatest((select max(comissregcod) from comissaoregiao), 1));
insert into comissaoviagem (comissviagcod, comissviagcomissregcod, comissviagcategfrotacod, comissviagvlpton,
                            comissviagvlptab)
values (2901, 2901, 2901, 150, 20), (2902, 2902, 2901, 320, 40) on conflict do nothing;
select setval('comissaoviagem_comissviagcod_seq', greatest((select max(comissviagcod) from comissaoviagem), 1));

insert into contratoverba (contratoverbacod, contratoverbaempparcod, contratoverbadistri_cod, contratoverbaforparcod,
                           contratoverbarepdes, contratoverbatipoverba, contratoverbavalortotal, contratoverbadtinicio,
                           contratoverbadtfim, contratoverbadtpag, contratoverbafinalidade,
                           contratoverbamargemcompensada, contratoverbastatus)
values (2901, 191, null, 949, 'REPRESENTANTE BEBIDAS', 'Deposito em conta', 1000, date_trunc('month', current_date),
        date_trunc('month', current_date) + interval '3 months', current_date + 30, 'Comercial', 'N', 'Ativa')
on conflict do nothing;
select setval('contratoverba_contratoverbacod_seq', greatest((select max(contratoverbacod) from contratoverba), 1));
insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docfunparcod, docdlan, docdvenc, docv, docdesc,
                 doctccod, docnum, docdevparcod, doc_conta_id, doc_notafiscal, docparc, docdvenco, docdemi, docobs)
values (191, 29001, 'CPF', 'LA', now(), 0, current_date - 3, current_date + 20, 400, 0, 2, 'DEMO-VERBA-1', 949, 2,
        '29001', '1/2', current_date + 20, current_date - 3, 'COMPRA DE BEBIDAS'),
       (191, 29002, 'CPF', 'LA', now(), 0, current_date - 3, current_date + 50, 300, 0, 2, 'DEMO-VERBA-2', 949, 2,
        '29001', '2/2', current_date + 50, current_date - 3, 'COMPRA DE BEBIDAS')
on conflict do nothing;
insert into docs select docempparcod, doccod, docsta, docdsta, 0 from doc where doccod in (29001, 29002)
  on conflict do nothing;
select setval('seq_doc', greatest((select max(doccod) from doc), 1));

insert into menu values
  (9200, 'COMERCIAL', 9200, '0', '', 'S', 'N'),
  (9290, 'Categorias de Comissões dos Produtos', 9200, '990', 'formce', 'S', 'N'),
  (9291, 'Categorias de R.C.A', 9200, '991', 'formcr', 'S', 'N'),
  (9292, 'Comissões por Produto', 9200, '992', 'formcrce', 'S', 'N'),
  (9293, 'Comissões por Tipo de Cobrança', 9200, '993', 'formcrtc', 'S', 'N'),
  (9294, 'Recalcular Comissão', 9200, '994', 'formrecalccom', 'S', 'N'),
  (9295, 'Relatório de Comissão por RCA', 9200, '995', 'formrelcomissao', 'S', 'N'),
  (9296, 'Categorias de Frota', 9200, '996', 'formcategfrota', 'S', 'N'),
  (9297, 'Região de Frota', 9200, '997', 'formcomissregiao', 'S', 'N'),
  (9298, 'Comissões de Frota', 9200, '998', 'formcomissviagem', 'S', 'N'),
  (9299, 'Relatório Comissão Por Viagem', 9200, '999', 'formrelcomissaoviag', 'S', 'N'),
  (9280, 'Contrato de Verba', 9200, '980', 'formcontratoverba', 'S', 'N'),
  (9281, 'Utilização de Verba', 9200, '981', 'formutilizacaoverba', 'S', 'N'),
  (9282, 'Relação de Contrato de Verba', 9200, '982', 'formrelcontratoverba', 'S', 'N')
on conflict (menucod) do nothing;
insert into priv (privusulogin, priva, privi, prive, privmenuform)
select 'demo', 'S', 'S', 'S', f
  from unnest(array['formce', 'formcr', 'formcrce', 'formcrtc', 'formrecalccom', 'formrelcomissao', 'formcategfrota',
                    'formcomissregiao', 'formcomissviagem', 'formrelcomissaoviag', 'formcontratoverba',
                    'formutilizacaoverba', 'formrelcontratoverba']) f
on conflict do nothing;
