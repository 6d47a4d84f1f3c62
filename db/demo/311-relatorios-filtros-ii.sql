-- The report layouts the print manager offers to the customer list, the
-- purchase suggestion, the accumulated sales and the service invoices.
insert into gerimpr (gerimprcodigo, gerimprrelatorio, gerimprarquivo, gerimpropgerimprcodigo, gerimprtipo,
                     gerimprpadrao)
  select v.codigo, v.relatorio, v.arquivo, o.opgerimprcodigo, 'J', 'S'
    from (values (9511, 'LISTA DE CLIENTES', 'kv_lista_cliente', 'RELATORIO_CLIENTE'),
                 (9512, 'SUGESTAO DE COMPRA', 'kv_sugestao_compra', 'SUGESTAO_COMPRA'),
                 (9513, 'VENDAS ACUMULADAS', 'kv_venda_acumulada', 'VENDA_ACUMULADA'),
                 (9514, 'NOTAS FISCAIS DE SERVICO', 'kv_rel_nf_serv', 'REL_NF_SERV'))
           as v (codigo, relatorio, arquivo, sigla)
    join operacaogerimpr o on o.opgerimprsigla = v.sigla
  on conflict do nothing;
