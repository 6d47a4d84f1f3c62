-- Demo data of the goods entry: what a supplier's invoice is keyed with
-- (the entry operations, CFOPs, ICMS, IPI and CSOSN situations, and the
-- PIS/COFINS situations of the company's regime, lucro real, with the
-- products' own), the products' brand, which the product search joins, the
-- operations of the other expenses, the tolerances of a line against its
-- purchase order, and the screen in the purchasing menu.

insert into marcas (marcascod, marcasdes) values (1, 'DIVERSAS') on conflict do nothing;
update pro set promarcascod = 1 where promarcascod is null;

insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values
  (1102, 'COMPRA PARA COMERCIALIZACAO', 'E', 'E'),
  (2102, 'COMPRA PARA COMERCIALIZACAO', 'E', 'I'),
  (1202, 'DEVOLUCAO DE VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS', 'E', 'E'),
  (2202, 'DEVOLUCAO DE VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS', 'E', 'I'),
  (1910, 'ENTRADA DE BONIFICACAO, DOACAO OU BRINDE', 'E', 'E'),
  (2910, 'ENTRADA DE BONIFICACAO, DOACAO OU BRINDE', 'E', 'I'),
  (1949, 'OUTRA ENTRADA DE MERCADORIA NAO ESPECIFICADA', 'E', 'E')
on conflict do nothing;
insert into cst (cstcod, cstorigem, csttributacao) values
  ('000', '0', 'TRIBUTADA INTEGRALMENTE'),
  ('010', '0', 'TRIBUTADA E COM COBRANCA DO ICMS POR SUBSTITUICAO TRIBUTARIA'),
  ('020', '0', 'COM REDUCAO DE BASE DE CALCULO'),
  ('040', '0', 'ISENTA'),
  ('060', '0', 'ICMS COBRADO ANTERIORMENTE POR SUBSTITUICAO TRIBUTARIA'),
  ('090', '0', 'OUTRAS')
on conflict do nothing;
insert into csosn (csosncod, csosndes) values
  (101, 'TRIBUTADA PELO SIMPLES NACIONAL COM PERMISSAO DE CREDITO'),
  (102, 'TRIBUTADA PELO SIMPLES NACIONAL SEM PERMISSAO DE CREDITO'),
  (500, 'ICMS COBRADO ANTERIORMENTE POR SUBSTITUICAO TRIBUTARIA')
on conflict do nothing;
insert into cst_ipi (cst_ipicod, cst_ipides) values
  ('00', 'ENTRADA COM RECUPERACAO DE CREDITO'), ('03', 'ENTRADA NAO TRIBUTADA'), ('49', 'OUTRAS ENTRADAS'),
  ('50', 'SAIDA TRIBUTADA')
on conflict do nothing;
insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_descricao, cstpiscofins_nat,
                          cstpiscofins_cstcompra, cstpiscofins_cstdevol, cstpiscofins_aliq_pis,
                          cstpiscofins_aliq_cofins) values
  ('01', 1, 'OPERACAO TRIBUTAVEL COM ALIQUOTA BASICA', 'S', '50', '98', 1.65, 7.60),
  ('50', 1, 'OPERACAO COM DIREITO A CREDITO', 'E', null, null, 1.65, 7.60),
  ('98', 1, 'OUTRAS OPERACOES DE ENTRADA', 'E', null, null, 1.65, 7.60)
on conflict do nothing;
update est set estcstpiscofinscod = '01', estaprovcredicms = 'S' where estempparcod = 191;

-- A purchase creates payables and is issued by the supplier; a customer's
-- return checks the invoice it returns; bonuses and adjustments take the
-- operation's own PIS/COFINS.
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnfcv, opnfcped, opnfgt, opnftipoemissaonf, opnfsit, opnf_nao_mov_est, opnfnaovalidanfentrada,
                  opnfpiscofins, opnfpis_cst, opnfpis, opnfcofins) values
  (251, 'COMPRA PARA COMERCIALIZACAO', 'NF', 'E', 'CO', 'G', 2, 4, 'S', 'S', 'N', 'N', 'T', 'A', 'N', 'S', 'N',
   null, null, null),
  (252, 'DEVOLUCAO DE CLIENTE', 'NF', 'E', 'DC', 'GC', 2, null, 'N', 'N', 'N', 'N', 'T', 'A', 'N', 'N', 'N',
   null, null, null),
  (253, 'BONIFICACAO RECEBIDA', 'NF', 'E', 'BO', 'G', 2, null, 'N', 'S', 'N', 'N', 'T', 'A', 'N', 'S', 'S',
   '98', 0, 0),
  (254, 'AJUSTE DE ESTOQUE', 'NF', 'E', 'AJ', 'G', 2, null, 'N', 'N', 'N', 'N', 'T', 'A', 'N', 'S', 'S',
   '98', 0, 0);

-- The other expenses an entry is keyed with: a freight bill apportioned over
-- the lines by value, and an unloading service the user spreads over the
-- lines by hand; each creates its own payable.
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnftrat, opnfsit) values
  (255, 'CONHECIMENTO DE FRETE', 'CT', 'E', 'CT', 'G', 2, 4, 'S', 'G', 'A'),
  (256, 'SERVICO DE DESCARGA', 'NF', 'E', 'SE', 'G', 2, 4, 'S', 'P', 'A');

update conf set confmfitemaitemmin = 5, confmfitemaitemmax = 5 where confempparcod = 191;

insert into menu values (62, 'Entrada de Mercadoria', 8, '505', 'formnf', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formnf');
