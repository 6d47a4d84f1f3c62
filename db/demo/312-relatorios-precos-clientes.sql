-- What the average price reports, the sales by customer and product, the
-- customers by herd size and the customer references need to try: the
-- herd sizes of two customers, commercial and bank references of the
-- customer BOM PRECO (more than the listing shows), and the menu entries of
-- the five screens. The invoices of the other demo files give the prices.
update cli set cli_cabecas_gado = 150 where cliparcod = 515;
update cli set cli_cabecas_gado = 40 where cliparcod = 604;
insert into ban (bancod, bandes) values (1, 'BANCO DO BRASIL'), (237, 'BRADESCO') on conflict (bancod) do nothing;
insert into clir (clircliparcod, clircod, clirtipo, clircontato, clirfone, clir_cli_desde)
  select 515, 31200 + g, case when g % 3 = 0 then 'P' else 'C' end, 'REFERENCIA ' || g, '623212000' || g,
         date '2019-01-01' + g * 30
    from generate_series(1, 7) g
  on conflict do nothing;
insert into cliban (clibanid, clibancliparcod, clibanbancod, clibanag, clibancc, clibanfone, clibancontato)
  select 31200 + g, 515, case when g = 2 then 237 else 1 end, '312' || g, '4455' || g, '623213000' || g,
         'GERENTE ' || g
    from generate_series(1, 3) g
  on conflict do nothing;
insert into menu values
  (31201, 'Relatório de Preço Médio por Embalagem', 10, '7501', 'frmrelnfi', 'S', 'N'),
  (31202, 'Relatório de Preço Médio por Operação', 10, '7502', 'frmrelprecmedio', 'S', 'N'),
  (31203, 'Referências de Clientes', 10, '7503', 'frmrelrefcli', 'S', 'N'),
  (31204, 'Vendas por Cliente e Produto', 10, '7504', 'frmrelclicomppro', 'S', 'N'),
  (31205, 'Clientes por Quantidade de Animais', 10, '7505', 'frmrelcliqtdeanimais', 'S', 'N')
  on conflict do nothing;
