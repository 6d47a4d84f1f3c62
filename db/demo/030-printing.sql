-- Print layouts of the five operations that print as text, each the
-- default of its operation: the delivery list, the draft, the picking maps
-- by loading and by order, and the sales order.
insert into gerimpr (gerimprcodigo, gerimprrelatorio, gerimprarquivo, gerimpropgerimprcodigo, gerimprtipo,
                     gerimprpadrao) values
  (1, 'ROMANEIO DE ENTREGA', 'romaneio', 26, 'T', 'S'),
  (2, 'RASCUNHO DE NOTA FISCAL', 'lay0001', 18, 'T', 'S'),
  (3, 'MAPA DE SEPARACAO DO CARREGAMENTO', 'th_mapa_sep_car_lay01', 10, 'T', 'S'),
  (4, 'MAPA DE SEPARACAO DO PEDIDO', 'th_mapa_sep_ped_lay01', 11, 'T', 'S'),
  (5, 'PEDIDO DE VENDA', 'pedido', 16, 'T', 'S');
