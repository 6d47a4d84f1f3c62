-- The report layouts the print manager offers to the three filter screens
-- that hand their filters to it: the stock position, the product register
-- and the discounts.
insert into gerimpr (gerimprcodigo, gerimprrelatorio, gerimprarquivo, gerimpropgerimprcodigo, gerimprtipo,
                     gerimprpadrao)
  select v.codigo, v.relatorio, v.arquivo, o.opgerimprcodigo, 'J', 'S'
    from (values (9501, 'POSICAO DE ESTOQUE', 'kv_posicao_estoque', 'POSICAO_ESTOQUE'),
                 (9502, 'RELACAO DE PRODUTOS', 'kv_relacao_produto', 'RELACAO_PRODUTO'),
                 (9503, 'APURACAO DE DESCONTOS', 'kv_relatorio_desconto', 'RELATORIO_DESCONTO'))
           as v (codigo, relatorio, arquivo, sigla)
    join operacaogerimpr o on o.opgerimprsigla = v.sigla
  on conflict do nothing;
