-- Reference data that the system's statements name by value: states and
-- regions, tax regimes, operation types, cash-movement kinds, print
-- operations, special rights and the one account-configuration row. Every
-- installation has them, with or without company data.

insert into pais (paiscod, paisdes, paiscodibge) values (1058, 'BRASIL', 1058);

insert into tufreg (tufregcod, tufregdes) values
  (1, 'NORTE'), (2, 'NORDESTE'), (3, 'CENTRO-OESTE'), (4, 'SUDESTE'), (5, 'SUL');

insert into uf (ufsigla, ufcodibge, ufdes, ufpaiscod, uftufregcod) values
  ('RO', 11, 'RONDONIA', 1058, 1), ('AC', 12, 'ACRE', 1058, 1), ('AM', 13, 'AMAZONAS', 1058, 1),
  ('RR', 14, 'RORAIMA', 1058, 1), ('PA', 15, 'PARA', 1058, 1), ('AP', 16, 'AMAPA', 1058, 1),
  ('TO', 17, 'TOCANTINS', 1058, 1), ('MA', 21, 'MARANHAO', 1058, 2), ('PI', 22, 'PIAUI', 1058, 2),
  ('CE', 23, 'CEARA', 1058, 2), ('RN', 24, 'RIO GRANDE DO NORTE', 1058, 2), ('PB', 25, 'PARAIBA', 1058, 2),
  ('PE', 26, 'PERNAMBUCO', 1058, 2), ('AL', 27, 'ALAGOAS', 1058, 2), ('SE', 28, 'SERGIPE', 1058, 2),
  ('BA', 29, 'BAHIA', 1058, 2), ('MG', 31, 'MINAS GERAIS', 1058, 4), ('ES', 32, 'ESPIRITO SANTO', 1058, 4),
  ('RJ', 33, 'RIO DE JANEIRO', 1058, 4), ('SP', 35, 'SAO PAULO', 1058, 4), ('PR', 41, 'PARANA', 1058, 5),
  ('SC', 42, 'SANTA CATARINA', 1058, 5), ('RS', 43, 'RIO GRANDE DO SUL', 1058, 5),
  ('MS', 50, 'MATO GROSSO DO SUL', 1058, 3), ('MT', 51, 'MATO GROSSO', 1058, 3), ('GO', 52, 'GOIAS', 1058, 3),
  ('DF', 53, 'DISTRITO FEDERAL', 1058, 3);

-- The tax-rule screens identify the regimes by these codes.
insert into regtrib (regtribcod, regtribdes, regtribtipo) values
  (1, 'LUCRO REAL', 'LR'), (2, 'LUCRO PRESUMIDO', 'LP'), (3, 'SIMPLES NACIONAL', 'SN');
select setval('regtrib_regtribcod_seq', 3);

-- Operation types: the ordered list the invoicing knows, and the codes other
-- routines test. Both bonus codes ('BO', 'BV') mean a bonus; 'CT' is the
-- freight-bill operation and 'CF' a freight expense.
insert into topnf (topnfcod, topnfdes) values
  ('BO', 'BONIFICACAO'), ('MP', 'MP'), ('SE', 'SE'), ('SR', 'SR'), ('AJ', 'AJUSTE'), ('CI', 'CI'),
  ('DC', 'DEVOLUCAO DE CLIENTE'), ('DF', 'DEVOLUCAO A FORNECEDOR'), ('DO', 'DO'), ('AI', 'AI'),
  ('CF', 'DESPESA DE FRETE'), ('VE', 'VENDA'), ('CO', 'COMPRA'), ('VI', 'VI'), ('BE', 'BE'),
  ('TR', 'TROCA'), ('VV', 'VV'), ('EP', 'EP'), ('DB', 'DB'), ('CT', 'CONHECIMENTO DE FRETE'),
  ('TF', 'TRANSFERENCIA'), ('ST', 'ST'), ('AV', 'AV'), ('EF', 'EF'), ('IM', 'IMPORTACAO'), ('IC', 'IC'),
  ('AC', 'AC'), ('MF', 'MANIFESTO'), ('AR', 'AR'), ('RM', 'RM'), ('CP', 'CP'), ('PA', 'PA'),
  ('AT', 'AT'), ('IN', 'IN'), ('DV', 'DV'), ('OU', 'OUTRAS'), ('BV', 'BONIFICACAO');

-- Cash-movement kinds the automatic postings look up by abbreviation.
insert into tcxmv (tcxmvcod, tcxmvsigla, tcxmvdes) values
  (1, 'BR', 'BAIXA DE CONTAS A RECEBER'), (2, 'BP', 'BAIXA DE CONTAS A PAGAR'),
  (3, 'EL', 'ESTORNO DE LANCAMENTO'), (4, 'EF', 'EFETIVACAO'), (5, 'RN', 'RENEGOCIACAO'),
  (6, 'ANCH', 'ANTECIPACAO DE CHEQUE'), (7, 'ANBO', 'ANTECIPACAO DE BOLETO'),
  (8, 'ANCR', 'ANTECIPACAO DE CARTAO'), (9, 'VL', 'VALE'),
  (10, 'AR', 'ANTECIPACAO DE TITULOS A RECEBER'), (11, 'DAR', 'DESCONTO DE ANTECIPACAO DE TITULOS A RECEBER'),
  (12, 'JAR', 'JUROS DE ANTECIPACAO DE TITULOS A RECEBER'), (13, 'CR', 'CUSTODIA DE TITULOS A RECEBER'),
  (14, 'DCR', 'DESCONTO DE CUSTODIA DE TITULOS A RECEBER'), (15, 'JCR', 'JUROS DE CUSTODIA DE TITULOS A RECEBER'),
  (16, 'CHDV', 'CHEQUE DEVOLVIDO'), (17, 'TR', 'TRANSFERENCIA ENTRE CAIXAS');
select setval('seq_tcxmv', 17);

-- Print operations the screens pass to the print manager.
insert into operacaogerimpr (opgerimprcodigo, opgerimprsigla, opgerimprdescricao) values
  (1, 'APURACAO_ICMS', 'APURACAO DE ICMS'), (2, 'CAIXA_BALCAO', 'CAIXA BALCAO'),
  (3, 'EFETIVACAO', 'EFETIVACAO'), (4, 'ENTRADA_PRODUCAO', 'ENTRADA DE PRODUCAO'),
  (5, 'ESTOQUE', 'ESTOQUE'), (6, 'ETIQUETA_VOLUME', 'ETIQUETA DE VOLUME'),
  (7, 'EXTRATO_LOTE', 'EXTRATO DE LOTE'), (8, 'EXTRATO_PRODUTO', 'EXTRATO DE PRODUTO'),
  (9, 'LIVRO_PRECO', 'LIVRO DE PRECO'), (10, 'MAPA_SEP_CAR', 'MAPA DE SEPARACAO DO CARREGAMENTO'),
  (11, 'MAPA_SEP_PED', 'MAPA DE SEPARACAO DO PEDIDO'), (12, 'NF_DEVOLUCAO_CLI', 'NOTA DE DEVOLUCAO DE CLIENTE'),
  (13, 'ORDEM_PRODUCAO', 'ORDEM DE PRODUCAO'), (14, 'PEDIDO_BALCAO', 'PEDIDO BALCAO'),
  (15, 'PEDIDO_COMPRA', 'PEDIDO DE COMPRA'), (16, 'PEDIDO_VENDA', 'PEDIDO DE VENDA'),
  (17, 'POSICAO_ESTOQUE', 'POSICAO DE ESTOQUE'), (18, 'RASCUNHO_NF', 'RASCUNHO DE NOTA FISCAL'),
  (19, 'RECIBO_CPAG', 'RECIBO DE CONTAS A PAGAR'), (20, 'RECIBO_CRECEB', 'RECIBO DE CONTAS A RECEBER'),
  (21, 'RELACAO_PRODUTO', 'RELACAO DE PRODUTOS'), (22, 'RELATORIO_CLIENTE', 'RELATORIO DE CLIENTES'),
  (23, 'RELATORIO_COMISSAO_VENDEDOR', 'RELATORIO DE COMISSAO DO VENDEDOR'),
  (24, 'RELATORIO_DESCONTO', 'RELATORIO DE DESCONTOS'), (25, 'REL_NF_SERV', 'RELATORIO DE NOTAS DE SERVICO'),
  (26, 'ROMANEIO', 'ROMANEIO'), (27, 'SUGESTAO_COMPRA', 'SUGESTAO DE COMPRA'),
  (28, 'VENDA_ACUMULADA', 'VENDA ACUMULADA');

-- The special rights a user can be given.
insert into privacao (privacaodes) values
  ('PERMITIR_SELECIONAR_CAIXA_LANCCX'), ('PERMITIR_RECEBER_MENSAGEM_CONTAS_A_PAGAR'),
  ('ALTERAR_DADO_GERENCIAL_CLIENTE'), ('DESBLOQUEAR_MOT_EFET_PENDENTE'),
  ('PERMITIR_ACESSO_DADOS_FOLHA_PAGAMENTO'), ('VISUALIZAR_VENDA_DE_TERCEIROS'), ('PERMITIR_CANCELAR_NF'),
  ('PERMITIR_ALTERAR_COBRANCA_EFETIVACAO'), ('PERMITIR_SELECIONAR_CAIXA_EFETIVACAO'),
  ('PERMITIR_RENEGOCIAR_CONTAS_RECEBER_ACIMA_PRAZO_MAXIMO_CLIENTE'), ('PERMITIR_SELECIONAR_CAIXA_RENEGOCIACAO'),
  ('PERMITIR_SELECIONAR_CAIXA_BAIXA_CONTA_RECEBER'), ('PERMITIR_SELECIONAR_CAIXA_BAIXA_CONTA_PAGAR'),
  ('PERMITE_DESCONCILIAR_CXMV'), ('PERMITIR_LANCAR_CONTAS_A_PAGAR_PENDENTE'),
  ('PERMITIR_AUTORIZAR_CONTAS_A_PAGAR_PENDENTE'), ('ALTERAR_PEDIDO_MAPEADO'),
  ('VISUALIZAR_VENDA_DE_OUTRAS_EMPRESAS_CAIXA'), ('NAO_RECALCULAR_PRECO_TROCA_PLANO'),
  ('ALTERAR_CLIENTE_CAIXA_BALCAO'), ('ALTERAR_PLPG_CAIXA_BALCAO'), ('ALTERAR_COBRANCA_CAIXA_BALCAO'),
  ('ALTERAR_OPNF_CAIXA_BALCAO');

-- The installation's account configuration is one row, code 1.
insert into confconta (confcontacod) values (1);

-- Invoice layouts drawn on plain paper by the map data module, and the text
-- layout 16 that the invoice print sends to the printer without asking (each
-- company gets its numbering rows in `el` with its own data).
insert into lay (laycod, laydes) values
  (16, 'LAYOUT 16'),
  (41, 'NOTA DE CONTROLE A4'),
  (42, 'NOTA DE CONTROLE A4 FAMILIA/MARCA');
