-- Stock: the stock-count, barcode counting, damages and divergent quantity
-- routines in the demo menu, and batches of the rice so a count has batches
-- to count. The demo's open orders keep a full count from opening: try a
-- rotating count ("Inventário ROTATIVO"), or finish the orders first.
insert into menu values
  (12, 'ESTOQUE', 12, '0', '', 'S', 'N'),
  (241, 'Controle da Contagem de Estoque', 12, '901', 'frmctrlcontagemest', 'S', 'N'),
  (242, 'Contagem de Estoque', 12, '902', 'frmcontagemest', 'S', 'N'),
  (243, 'HoneyWell - [v15.01.19.01]', 12, '903', 'formhoneywell', 'S', 'N'),
  (244, 'Avarias', 12, '904', 'formavarias', 'S', 'N'),
  (245, 'Manutenção da Quantidade Divergente', 12, '905', 'formmnqtdediverg', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'frmctrlcontagemest'),
  ('demo', 'S', 'S', 'S', 'frmcontagemest'),
  ('demo', 'S', 'S', 'S', 'formhoneywell'),
  ('demo', 'S', 'S', 'S', 'formavarias'),
  ('demo', 'S', 'S', 'S', 'formmnqtdediverg');

update est set estusacontrolelote = 'S' where estempparcod = 191 and estprocod = 191;
insert into lote (lotecod, loteprocod, lotedes, lotepartida, lotedtfab, lotedtvenc)
  select nextval('lote_lotecod_seq'), 191, l.des, l.partida, current_date - 30, current_date + l.dias
    from (values ('ARROZ LOTE 01', 'A01', 150), ('ARROZ LOTE 02', 'A02', 240)) l(des, partida, dias);
insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde)
  select 191, 191, lotecod, case when lotepartida = 'A01' then 400 else 200 end from lote where loteprocod = 191;
