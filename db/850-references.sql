-- References the database keeps.
--
-- A column that names a register row (a product, a partner's role, a company,
-- an operation, a batch, an account ...) is listed once in `referencia`, and
-- `f_referencias_instala()` turns the list into two deferred constraint
-- triggers, checked at commit whatever the writer:
--
--   on the table pointed at (ref_exclui_<table>): a row whose key is deleted
--   or changed is refused while a row of a listed table still names the old
--   key, unless a row with that key exists again by then. The refusal names
--   what still points at it ("Exclusão Rejeitada. Registro em uso em
--   Notas Fiscais (Lote 7)."), with SQLSTATE 23503 and the pointing table and
--   column as the error's table and column, so that a screen can put its own
--   words on it. Lists are tried in their order, so the first refusal is the
--   one the screen's own check named first.
--
--   on the table that points (ref_aponta_<table>), for the references marked
--   `refverifica`: a new or changed value must name an existing row, except
--   NULL, an empty text and the reference's "none" values (`refnenhum`, such
--   as 0). The row pointed at is read FOR KEY SHARE, so a deletion running
--   at the same time waits and then sees the new row, or the new row waits
--   and then finds the key gone.
--
-- A key may be several columns (a company's section is its department and
-- its own code); the pointing columns are then given in the same order.
-- Keys need not be unique: a deletion is refused only when no other row keeps
-- the key alive (an employee is one row per company).
create table referencia (
  refordem     integer not null,
  reftabela    varchar(63) not null,   -- the table pointed at
  refchave     varchar(63)[] not null, -- its key columns
  refnome      varchar(60) not null,   -- what a row of it is called
  refde        varchar(63) not null,   -- the table that points
  refcolunas   varchar(63)[] not null, -- its columns, in the key's order
  refdescricao varchar(80) not null,   -- what points, as the refusal names it
  refnenhum    text[] not null default '{}',
  refverifica  boolean not null default true,
  primary key (refde, refcolunas, reftabela)
);

-- The references. `v` = the pointing side is checked as well; `d` = only the
-- deletion is refused, because the column may name a row of another table
-- (a title's partner is a customer or a supplier); `c` = only the deletion
-- for now: test fixtures still write these rows without the row they name
-- (see db/README.md, "References").
insert into referencia (refordem, reftabela, refchave, refnome, refde, refcolunas, refdescricao, refnenhum, refverifica)
select row_number() over (), t, string_to_array(k, ','), n, d, string_to_array(c, ','), x, string_to_array(z, ','), m = 'v'
from (values
  -- batches
  ('lote', 'lotecod', 'Lote', 'nfilote', 'nfilotelotecod', 'Notas Fiscais', '0', 'v'),
  ('lote', 'lotecod', 'Lote', 'estlote', 'estlotelotecod', 'Estoque por Lote', '0', 'v'),
  ('lote', 'lotecod', 'Lote', 'estlotemv', 'estlotemvlotecod', 'Movimentação de Estoque por Lote', '0', 'v'),
  ('lote', 'lotecod', 'Lote', 'pvilote', 'pvilotelotecod', 'Pedidos de Venda', '0', 'v'),
  ('lote', 'lotecod', 'Lote', 'opilote', 'opilotelotecod', 'Ordens de Produção', '0', 'v'),
  ('lote', 'lotecod', 'Lote', 'ilotes_inventario', 'illotecod', 'Contagem de Estoque', '0', 'v'),
  -- products and their packagings
  ('pro', 'procod', 'Produto', 'pci', 'pciprocod', 'Pedidos de Compra', '0', 'v'),
  ('pro', 'procod', 'Produto', 'nfi', 'nfiprocod', 'Notas Fiscais', '0', 'c'),
  ('pro', 'procod', 'Produto', 'pvi', 'pviprocod', 'Pedidos de Venda', '0', 'c'),
  ('pro', 'procod', 'Produto', 'estmv', 'estmvprocod', 'Movimentação de Estoque', '0', 'c'),
  ('pro', 'procod', 'Produto', 'estlote', 'estloteprocod', 'Estoque por Lote', '0', 'c'),
  ('pro', 'procod', 'Produto', 'lote', 'loteprocod', 'Lotes', '0', 'c'),
  ('pro', 'procod', 'Produto', 'preco', 'precoprocod', 'Preços', '0', 'c'),
  ('pro', 'procod', 'Produto', 'opi', 'opiprocod', 'Ordens de Produção', '0', 'c'),
  ('pro', 'procod', 'Produto', 'cbi', 'cbiitemprocod', 'Composição de Cesta Básica', '0', 'v'),
  ('pro', 'procod', 'Produto', 'cbprop', 'cbpropcbprocod', 'Propostas de Cesta Básica', '0', 'c'),
  ('pro', 'procod', 'Produto', 'cbpropi', 'cbpropiprocod', 'Itens de Propostas de Cesta Básica', '0', 'v'),
  ('uve', 'uvecod', 'Embalagem', 'pvi', 'pviuvecod', 'Pedidos de Venda', '0', 'c'),
  ('uve', 'uvecod', 'Embalagem', 'nfi', 'nfiuvecod', 'Notas Fiscais', '0', 'c'),
  ('uve', 'uvecod', 'Embalagem', 'pci', 'pciuvecod', 'Pedidos de Compra', '0', 'c'),
  ('uve', 'uvecod', 'Embalagem', 'estmv', 'estmvuvecod', 'Movimentação de Estoque', '0', 'c'),
  ('uve', 'uvecod', 'Embalagem', 'estlotemv', 'estlotemvuvecod', 'Movimentação de Estoque por Lote', '0', 'c'),
  ('uve', 'uvecod', 'Embalagem', 'descqtde', 'dquvecod', 'Descontos por Quantidade', '0', 'c'),
  ('uve', 'uvecod', 'Embalagem', 'restrvenda', 'restrvendauvecod', 'Restrições de Venda', '0', 'c'),
  -- partners' roles
  ('cli', 'cliparcod', 'Cliente', 'pv', 'pvcliparcod', 'Pedidos de Venda', '0', 'c'),
  ('cli', 'cliparcod', 'Cliente', 'cpr', 'cprparcod', 'Contas a Pagar e a Receber', '0', 'd'),
  ('forn', 'forparcod', 'Fornecedor', 'fpe', 'fpeforparcod', 'Fornecedores Principais', '0', 'c'),
  ('forn', 'forparcod', 'Fornecedor', 'fae', 'faeforparcod', 'Fornecedores Alternativos', '0', 'c'),
  ('forn', 'forparcod', 'Fornecedor', 'pc', 'pcforparcod', 'Pedidos de Compra', '0', 'v'),
  ('forn', 'forparcod', 'Fornecedor', 'nf', 'nfparcod', 'Notas Fiscais', '0', 'd'),
  ('forn', 'forparcod', 'Fornecedor', 'nfod', 'nfodforparcod', 'Outras Despesas da Nota', '0', 'v'),
  ('forn', 'forparcod', 'Fornecedor', 'cpr', 'cprparcod', 'Contas a Pagar e a Receber', '0', 'd'),
  ('emp', 'empparcod', 'Empresa', 'fun', 'funempparcod', 'Funcionários', '0', 'c'),
  ('emp', 'empparcod', 'Empresa', 'fcr', 'fcrempparcod', 'Representantes de Fornecedores', '0', 'v'),
  ('emp', 'empparcod', 'Empresa', 'fpe', 'fpeempparcod', 'Fornecedores Principais', '0', 'c'),
  ('emp', 'empparcod', 'Empresa', 'fae', 'faeempparcod', 'Fornecedores Alternativos', '0', 'v'),
  ('emp', 'empparcod', 'Empresa', 'est', 'estempparcod', 'Estoque', '0', 'c'),
  ('emp', 'empparcod', 'Empresa', 'pv', 'pvempparcod', 'Pedidos de Venda', '0', 'c'),
  ('emp', 'empparcod', 'Empresa', 'nf', 'nfempparcod', 'Notas Fiscais', '0', 'c'),
  ('emp', 'empparcod', 'Empresa', 'cpr', 'cprempparcod', 'Contas a Pagar e a Receber', '0', 'c'),
  ('emp', 'empparcod', 'Empresa', 'cx', 'cxempparcod', 'Caixas', '0', 'c'),
  ('emp', 'empparcod', 'Empresa', 'cxmv', 'cxmvempparcod', 'Movimentação de Caixa', '0', 'c'),
  ('emp', 'empparcod', 'Empresa', 'estmv', 'estmvempparcod', 'Movimentação de Estoque', '0', 'c'),
  ('rca', 'rcaparcod', 'R.C.A.', 'pv', 'pvrcaparcod', 'Pedidos de Venda', '0', 'c'),
  ('rca', 'rcaparcod', 'R.C.A.', 'cli', 'clircaparcod', 'Clientes', '0', 'c'),
  ('rca', 'rcaparcod', 'R.C.A.', 'nf', 'nfrcaparcod', 'Notas Fiscais', '0', 'c'),
  ('rca', 'rcaparcod', 'R.C.A.', 'doc', 'docrcaparcod', 'Documentos Financeiros', '0', 'v'),
  ('rep', 'repparcod', 'Representante', 'fcr', 'fcrrepparcod', 'Categorias do Fornecedor', '0', 'v'),
  ('rep', 'repparcod', 'Representante', 'pc', 'pcrepparcod', 'Pedidos de Compra', '0', 'v'),
  ('fun', 'funparcod', 'Funcionário', 'gce', 'gcefunparcod', 'Gerentes de Categorias', '0', 'v'),
  ('fun', 'funparcod', 'Funcionário', 'pc', 'pccadusuparcod', 'Pedidos de Compra', '0', 'd'),
  ('fun', 'funparcod', 'Funcionário', 'pc', 'pcaltusuparcod', 'Pedidos de Compra', '0', 'd'),
  ('fun', 'funparcod', 'Funcionário', 'nf', 'nfcadusuparcod', 'Notas Fiscais', '0', 'd'),
  ('fun', 'funparcod', 'Funcionário', 'nf', 'nfaltusuparcod', 'Notas Fiscais', '0', 'd'),
  ('fun', 'funparcod', 'Funcionário', 'cpr', 'cprfunparcod', 'Contas a Pagar e a Receber', '0', 'c'),
  ('mot', 'motparcod', 'Motorista', 'car', 'carmotparcod', 'Carregamentos', '0', 'c'),
  ('mot', 'motparcod', 'Motorista', 'nf', 'nfmotparcod', 'Notas Fiscais', '0', 'c'),
  -- operations
  ('opnf', 'opnfcod', 'Operação', 'pv', 'pvopnfcod', 'Pedidos de Venda', '0', 'v'),
  ('opnf', 'opnfcod', 'Operação', 'nf', 'nfopnfcod', 'Notas Fiscais', '0', 'v'),
  ('opnf', 'opnfcod', 'Operação', 'estmv', 'estmvopnfcod', 'Movimentação de Estoque', '0', 'v'),
  ('opnf', 'opnfcod', 'Operação', 'nfod', 'nfodopnfcod', 'Outras Despesas da Nota', '0', 'v'),
  ('opnf', 'opnfcod', 'Operação', 'pc', 'pcopnfcod', 'Pedidos de Compra', '0', 'v'),
  -- collection and bonus types
  ('tc', 'tccod', 'Tipo de Cobrança', 'pcib', 'pcibpctbontccod', 'Itens Bonificados', '0', 'v'),
  ('tc', 'tccod', 'Tipo de Cobrança', 'pctbon', 'pctbontccod', 'Bônus de Pedidos de Compra', '0', 'v'),
  ('tc', 'tccod', 'Tipo de Cobrança', 'cprpg', 'cprpgtccod', 'Parcelas da Nota Fiscal', '0', 'v'),
  ('tc', 'tccod', 'Tipo de Cobrança', 'doc', 'doctccod', 'Documentos Financeiros', '0', 'v'),
  ('tc', 'tccod', 'Tipo de Cobrança', 'cxmv', 'cxmvtccod', 'Movimentação de Caixa', '0', 'v'),
  ('tc', 'tccod', 'Tipo de Cobrança', 'pvplpg', 'pvplpgtccod', 'Parcelas de Pedidos de Venda', '0', 'v'),
  ('tc', 'tccod', 'Tipo de Cobrança', 'nfpg', 'nfpgtccod', 'Parcelas da Nota Fiscal', '0', 'v'),
  ('tc', 'tccod', 'Tipo de Cobrança', 'pv', 'pvtccod', 'Pedidos de Venda', '0', 'v'),
  ('tc', 'tccod', 'Tipo de Cobrança', 'nf', 'nftccod', 'Notas Fiscais', '0', 'v'),
  ('tc', 'tccod', 'Tipo de Cobrança', 'cli', 'clitccod', 'Clientes', '0', 'v'),
  ('tbon', 'tboncod', 'Tipo de Bonificação', 'pctbon', 'pctbontboncod', 'Bônus', '0', 'v'),
  -- accounts and their groups
  ('conta', 'conta_id', 'Conta', 'tbon', 'tbon_conta_id', 'Tipos de Bônus', '0', 'v'),
  ('conta', 'conta_id', 'Conta', 'opnf', 'opnf_conta_id', 'Operações da Nota Fiscal', '0', 'c'),
  ('conta', 'conta_id', 'Conta', 'cpr', 'cpr_conta_id', 'Contas', '0', 'c'),
  ('conta', 'conta_id', 'Conta', 'cxmv', 'cxmv_conta_id', 'Movimentos', '0', 'v'),
  ('conta', 'conta_id', 'Conta', 'doc', 'doc_conta_id', 'Documentos Financeiros', '0', 'c'),
  ('conta', 'conta_id', 'Conta', 'nf', 'nf_conta_id', 'Notas Fiscais', '0', 'v'),
  ('conta', 'conta_id', 'Conta', 'forn', 'forconta_id', 'Fornecedores', '0', 'v'),
  ('conta', 'conta_id', 'Conta', 'rateio_conta', 'rc_conta_id', 'Rateio de Contas', '0', 'v'),
  ('grupo_conta', 'gc_id', 'Grupo de Contas', 'conta', 'conta_gc_id', 'Contas', '0', 'v'),
  ('grupo_princ', 'gp_id', 'Grupo Principal', 'grupo_conta', 'gc_gp_id', 'Grupo de Contas', '0', 'v'),
  ('centro_custo', 'cc_id', 'Centro de Custo', 'cxmv', 'cxmv_cc_id', 'Movimentação de caixa', '0', 'c'),
  ('centro_custo', 'cc_id', 'Centro de Custo', 'cpr', 'cpr_cc_id', 'Contas a Pagar/Receber (CPR)', '0', 'c'),
  ('centro_custo', 'cc_id', 'Centro de Custo', 'doc', 'doc_cc_id', 'Contas a Pagar/Receber (DOC)', '0', 'c'),
  ('centro_custo', 'cc_id', 'Centro de Custo', 'opnf', 'opnf_cc_id', 'Operações da Nota Fiscal', '0', 'c'),
  -- cash registers and banks
  ('cx', 'cxcod', 'Caixa', 'cxmv', 'cxmvcxcod', 'Movimentação de Caixa', '0', 'v'),
  ('cx', 'cxcod', 'Caixa', 'doc', 'docefetcxcod', 'Documentos Financeiros', '0', 'v'),
  ('cx', 'cxcod', 'Caixa', 'cprpg', 'cprpgcxcod', 'Parcelas da Nota Fiscal', '0', 'v'),
  ('cx', 'cxcod', 'Caixa', 'tc', 'tccxcod', 'Tipos de Cobrança', '0', 'v'),
  ('cx', 'cxcod', 'Caixa', 'fun', 'funcxcod', 'Funcionários', '0', 'v'),
  ('cx', 'cxcod', 'Caixa', 'cxmvofx', 'cxmvofxcxcod', 'Extrato Bancário', '0', 'c'),
  ('cx', 'cxcod', 'Caixa', 'doc', 'docdonocxcod', 'Documentos Financeiros', '0', 'c'),
  -- cheque return reasons
  ('tdvch', 'tdvchcod', 'Tipo de Devolução de Cheque', 'doc', 'doctdvchcod', 'Documentos Financeiros', '0', 'c'),
  ('tdvch', 'tdvchcod', 'Tipo de Devolução de Cheque', 'cprpg', 'cprpgtdvchcod', 'Parcelas da Nota Fiscal', '0', 'c'),
  ('ban', 'bancod', 'Banco', 'cx', 'cxbancod', 'Caixas', '0', 'v'),
  ('ban', 'bancod', 'Banco', 'doc', 'docbancod', 'Documentos Financeiros', '0', 'v'),
  ('ban', 'bancod', 'Banco', 'cprpg', 'cprpgbancod', 'Parcelas da Nota Fiscal', '0', 'v'),
  ('ban', 'bancod', 'Banco', 'cliban', 'clibanbancod', 'Bancos do Cliente', '0', 'v'),
  -- fiscal
  ('cfop', 'cfopcod', 'C.F.O.P.', 'gt', 'gtcfopcod', 'Grupos de Tributações', '0', 'c'),
  ('cfop', 'cfopcod', 'C.F.O.P.', 'gt', 'gtecfcfopcod', 'Grupos de Tributações', '0', 'v'),
  ('cfop', 'cfopcod', 'C.F.O.P.', 'gt', 'gtncontribcfopcod', 'Grupos de Tributações', '0', 'c'),
  ('cfop', 'cfopcod', 'C.F.O.P.', 'nfi', 'nficfopcod', 'Notas Fiscais', '0', 'c'),
  ('cfop', 'cfopcod', 'C.F.O.P.', 'tribentr', 'tribentrcfopcod', 'Tributação de Entrada', '0', 'v'),
  ('cst', 'cstcod', 'C.S.T.', 'gt', 'gtcstcod', 'Grupos de Tributações', '', 'c'),
  ('cst', 'cstcod', 'C.S.T.', 'gt', 'gtncontribcstcod', 'Grupos de Tributações', '', 'c'),
  ('cst', 'cstcod', 'C.S.T.', 'gt', 'gtecfcstcod', 'Grupos de Tributações', '', 'c'),
  ('cst', 'cstcod', 'C.S.T.', 'gtentr', 'gtentr_cst', 'Grupos de Tributação de Entrada', '', 'c'),
  ('cst', 'cstcod', 'C.S.T.', 'tribentr', 'tribentrcsticms', 'Tributação de Entrada', '', 'c'),
  ('gt', 'gtcod', 'Grupo de Tributação', 'trib', 'tribgtcod', 'Produto', '0', 'v'),
  ('gt', 'gtcod', 'Grupo de Tributação', 'nfi', 'nfigtcod', 'Notas Fiscais', '0', 'v'),
  ('gt', 'gtcod', 'Grupo de Tributação', 'tribpro', 'tribprogtcod', 'Tributação por Produto', '0', 'v'),
  ('gt', 'gtcod', 'Grupo de Tributação', 'estgt', 'estgtgtcod', 'Grupos de Tributação do Estoque', '0', 'v'),
  ('gt', 'gtcod', 'Grupo de Tributação', 'tribbenef', 'tribbenefgtcod', 'Tributação por Benefício', '0', 'c'),
  ('gt', 'gtcod', 'Grupo de Tributação', 'ben_trib', 'ben_trib_gtest', 'Benefícios do Produto', '0', 'c'),
  ('gt', 'gtcod', 'Grupo de Tributação', 'ben_trib', 'ben_trib_gtinter', 'Benefícios do Produto', '0', 'c'),
  ('gt', 'gtcod', 'Grupo de Tributação', 'est', 'estgtcodi', 'Produtos', '0', 'c'),
  ('gt', 'gtcod', 'Grupo de Tributação', 'est', 'estgtcode', 'Produtos', '0', 'c'),
  ('gt', 'gtcod', 'Grupo de Tributação', 'est', 'estgtcodecf', 'Produtos', '0', 'c'),
  ('gt', 'gtcod', 'Grupo de Tributação', 'est', 'estgtcodmi', 'Produtos', '0', 'c'),
  ('gt', 'gtcod', 'Grupo de Tributação', 'est', 'estgtcodme', 'Produtos', '0', 'c'),
  ('gt', 'gtcod', 'Grupo de Tributação', 'opnf', 'opnfgtcodi', 'Operações da Nota Fiscal', '0', 'c'),
  ('gt', 'gtcod', 'Grupo de Tributação', 'opnf', 'opnfgtcode', 'Operações da Nota Fiscal', '0', 'c'),
  ('benef', 'benefcod', 'Benefício Tributário', 'cli', 'clibenefcod', 'Cliente', '0', 'v'),
  ('benef', 'benefcod', 'Benefício Tributário', 'tribbenef', 'tribbenefbenefcod', 'Produto', '0', 'v'),
  ('benef', 'benefcod', 'Benefício Tributário', 'emp', 'empbenefcod', 'Cadastro de Empresa', '0', 'c'),
  ('beneficios', 'ben_id', 'Benefício Fiscal', 'cli', 'clibeneficio', 'Cliente', '0', 'v'),
  ('beneficios', 'ben_id', 'Benefício Fiscal', 'ben_trib', 'ben_trib_ben_id', 'Produto', '0', 'v'),
  ('beneficios', 'ben_id', 'Benefício Fiscal', 'gt', 'gt_ben_id', 'Grupos de Tributações', '0', 'c'),
  ('beneficios', 'ben_id', 'Benefício Fiscal', 'gt', 'gt_ben_id_nao_contr', 'Grupos de Tributações', '0', 'c'),
  ('regtrib', 'regtribcod', 'Regime de Tributação', 'emp', 'empregtribcod', 'Cadastro de Empresa', '0', 'v'),
  -- loadings and fleet
  ('vei', 'veicod', 'Veículo', 'car', 'carveicod', 'Carregamentos', '0', 'v'),
  ('vei', 'veicod', 'Veículo', 'nf', 'nfveicod', 'Notas Fiscais', '0', 'v'),
  ('vei', 'veicod', 'Veículo', 'portaria', 'portveicod', 'Portaria', '0', 'v'),
  ('tme', 'tmecod', 'Motivo de Exclusão', 'pv', 'pvtmecod', 'pedido', '0', 'c'),
  ('tme', 'tmecod', 'Motivo de Exclusão', 'car', 'cartmecod', 'carregamento', '0', 'v'),
  ('tme', 'tmecod', 'Motivo de Exclusão', 'cxmv', 'cxmvtmecod', 'Movimento de Caixa', '0', 'v'),
  ('tdvnf', 'tdvnf_id', 'Tipo de Devolução', 'nf', 'nfmotivdevolnfcod', 'Nota Fiscal', '0', 'v'),
  -- plans and prices
  ('plpg', 'plpgcod', 'Plano de Pagamento', 'cli', 'cli_plano_pagamento', 'Cliente', '0', 'v'),
  ('plpg', 'plpgcod', 'Plano de Pagamento', 'pv', 'pvplpgcod', 'Pedidos de Venda', '0', 'c'),
  ('plpg', 'plpgcod', 'Plano de Pagamento', 'nf', 'nfplpgcod', 'Notas Fiscais', '0', 'v'),
  ('plpg', 'plpgcod', 'Plano de Pagamento', 'pc', 'pcplpgcod', 'Pedidos de Compra', '0', 'v'),
  ('plpg', 'plpgcod', 'Plano de Pagamento', 'cliplpg', 'cliplpgplpgcod', 'Planos do Cliente', '0', 'v'),
  ('lp', 'lpcod', 'Livro de Preço', 'preco', 'precolpcod', 'Preços', '0', 'c'),
  ('lp', 'lpcod', 'Livro de Preço', 'cli', 'clilpcod', 'Clientes', '0', 'c'),
  ('lp', 'lpcod', 'Livro de Preço', 'clilp', 'clilplpcod', 'Livros do Cliente', '0', 'c'),
  ('lp', 'lpcod', 'Livro de Preço', 'loc', 'loclpcod', 'Localidades', '0', 'v'),
  ('lp', 'lpcod', 'Livro de Preço', 'rca', 'rcalpcod', 'R.C.A.', '0', 'v'),
  -- product classification
  ('marcas', 'marcascod', 'Marca', 'pro', 'promarcascod', 'Produtos', '0', 'c'),
  ('fam', 'famcod', 'Família', 'pro', 'profamcod', 'Produto', '0', 'c'),
  ('app', 'appcod', 'Aplicação', 'est', 'estappcod', 'Produto', '0', 'c'),
  ('unidade', 'uncod', 'Unidade', 'uve', 'uveun', 'Embalagem de Produto', '', 'd'),
  ('depp', 'deppcod', 'Departamento', 'secp', 'secpdeppcod', 'Seções do Produto', '0', 'v'),
  ('secp', 'secpcod', 'Seção do Produto', 'cat', 'catsecpcod', 'Categorias', '0', 'v'),
  ('cat', 'catcod', 'Categoria', 'scat', 'scatcatcod', 'Sub-Categoria', '0', 'v'),
  ('cat', 'catcod', 'Categoria', 'fcr', 'fcrcatcod', 'Fornecedor', '0', 'v'),
  ('scat', 'scatcod', 'SubCategoria', 'pro', 'proscatcod', 'Segmentos', '0', 'c'),
  ('depp', 'deppcod', 'Departamento', 'pro', 'prodeppcod', 'Produtos', '0', 'c'),
  ('secp', 'secpcod', 'Seção do Produto', 'pro', 'prosecpcod', 'Produtos', '0', 'c'),
  ('cat', 'catcod', 'Categoria', 'pro', 'procatcod', 'Produtos', '0', 'c'),
  ('proserv', 'proservcod', 'Serviço', 'servi', 'serviproservcod', 'Nota Fiscal de Serviço', '0', 'c'),
  -- general registers
  ('depe', 'depecod', 'Departamento', 'sece', 'secedepecod', 'Seções da Empresa', '0', 'v'),
  ('sece', 'secedepecod,sececod', 'Seção da Empresa', 'fun', 'funsecedepecod,funsececod', 'Funcionários', '0', 'c'),
  ('cbo', 'cbocod', 'C.B.O', 'func', 'funccbocod', 'Funções', '0', 'v'),
  ('pais', 'paiscod', 'País', 'par', 'parpaiscod', 'Parceiros', '0', 'c'),
  ('pais', 'paiscod', 'País', 'uf', 'ufpaiscod', 'UF', '0', 'c'),
  ('uf', 'ufsigla', 'UF', 'mun', 'munufsigla', 'Municípios', '', 'c'),
  ('mun', 'muncod', 'Município', 'par', 'parmuncod', 'Parceiros', '0', 'c'),
  ('mun', 'muncod', 'Município', 'loc', 'locmuncod', 'Localidades', '0', 'v'),
  ('zona', 'zonacod', 'Zona', 'forn', 'fornzonacod', 'Fornecedor', '0', 'v'),
  ('cliente_grupo', 'cg_codigo', 'Grupo de Cliente', 'cli', 'cli_cg_codigo', 'Cliente', '0', 'c'),
  ('area_venda', 'av_codigo', 'Área de Venda', 'cli', 'cli_av_codigo', 'Cliente', '0', 'c'),
  ('distri', 'distri_cod', 'Distribuição', 'forn', 'forn_distri_cod', 'Fornecedor', '0', 'v'),
  -- commissions
  ('ce', 'cecod', 'Categoria de Comissão', 'est', 'estcecod', 'Produtos', '0', 'c'),
  ('ce', 'cecod', 'Categoria de Comissão', 'crce', 'crcececod', 'Comissões', '0', 'd'),
  ('ce', 'cecod', 'Categoria de Comissão', 'comissao', 'comisscecod', 'Comissões', '0', 'v'),
  ('cr', 'crcod', 'Categoria de R.C.A.', 'rca', 'rcacrcod', 'R.C.A.', '0', 'v'),
  ('cr', 'crcod', 'Categoria de R.C.A.', 'crce', 'crcecrcod', 'Comissões', '0', 'd'),
  ('categoriafrota', 'categfrotacod', 'Categoria de Frota', 'comissaoviagem', 'comissviagcategfrotacod',
   'comissão por viagem', '0', 'v'),
  ('categoriafrota', 'categfrotacod', 'Categoria de Frota', 'vei', 'veicategfrotacod', 'Veículos', '0', 'v'),
  ('comissaoregiao', 'comissregcod', 'Região', 'comissaoviagem', 'comissviagcomissregcod',
   'comissão por viagem', '0', 'v'),
  -- the service channel of an order or a visit
  ('canal_atendimento', 'ca_cod', 'Canal de Atendimento', 'pv', 'pv_canal_atendimento', 'Pedidos de Venda', '0', 'v'),
  ('canal_atendimento', 'ca_cod', 'Canal de Atendimento', 'visitas', 'visitas_canal_atendimento', 'Visitas', '0', 'v'),
  -- an allowance contract whose balance was spent into the payables
  ('contratoverba', 'contratoverbacod', 'Contrato de Verba', 'utilizacaoverba', 'utilizacaoverbacontrverbacod',
   'Utilização de Verba', '0', 'v')
) as r(t, k, n, d, c, x, z, m);

-- The message of a refused deletion and of a value that names no row.
create function f_referencia_recusa(p_de text, p_colunas text, p_descricao text, p_nome text, p_valor text,
                                    p_exclusao boolean) returns void language plpgsql as $$
begin
  if p_exclusao then
    raise exception using errcode = '23503', table = p_de, column = p_colunas,
      constraint = 'ref_' || p_de || '_' || replace(p_colunas, ',', '_'),
      message = format('Exclusão Rejeitada. Registro em uso em %s (%s %s).', p_descricao, p_nome, p_valor);
  end if;
  raise exception using errcode = '23503', table = p_de, column = p_colunas,
    constraint = 'ref_' || p_de || '_' || replace(p_colunas, ',', '_'),
    message = format('%s %s inexistente (%s: %s.%s).', p_nome, p_valor, p_descricao, p_de, p_colunas);
end;
$$;

-- What still points at a row of one column's key (given in the key's type,
-- so each pointing column is compared as the commit's check compares it), as
-- its refusal would name it (the first in the list's order), or NULL: a
-- screen that removes the row from its own list before the save asks this
-- first, so the user is told there and not only when the save commits.
create function f_referencia_uso(p_tabela text, p_valor anyelement) returns text language plpgsql stable as $$
declare
  p record;
  v_usado boolean;
begin
  for p in select refde, refcolunas, refdescricao from referencia
           where reftabela = p_tabela and cardinality(refcolunas) = 1 order by refordem loop
    execute format('select exists (select 1 from %I where %I = $1)', p.refde, p.refcolunas[1])
      into v_usado using p_valor;
    if v_usado then
      return p.refdescricao;
    end if;
  end loop;
  return null;
end;
$$;

-- Pieces of the statements made from the list: the columns' values as one
-- text ("old.a::text || ',' || old.b::text"), the columns of one side equal
-- to those of the other ("a = new.x and b = new.y"; an empty row name leaves
-- a side unqualified), and the condition that a pointing row names some row
-- (no column empty or one of the "none" values: an employee of section 0 of
-- department 0 names no section).
create function f_referencia_valor(p_colunas text[], p_linha text) returns text language sql immutable as $$
  select string_agg(format('%s.%I::text', p_linha, c), ' || '','' || ' order by o)
  from unnest(p_colunas) with ordinality as k(c, o)
$$;

create function f_referencia_iguais(p_esquerda text[], p_linha_esquerda text, p_direita text[], p_linha_direita text)
returns text language sql immutable as $$
  select string_agg(format('%s%I = %s%I', nullif(p_linha_esquerda, '') || '.', c,
                           nullif(p_linha_direita, '') || '.', p_direita[o]), ' and ' order by o)
  from unnest(p_esquerda) with ordinality as k(c, o)
$$;

create function f_referencia_aponta(p_colunas text[], p_nenhum text[], p_linha text) returns text
language sql immutable as $$
  select string_agg(format('nullif(btrim(%s.%I::text), '''') is not null', p_linha, c)
                    || case when cardinality(p_nenhum) > 0
                            then format(' and %s.%I::text <> all (%L::text[])', p_linha, c, p_nenhum)
                            else '' end, ' and ')
  from unnest(p_colunas) c
$$;

-- (Re)creates the triggers of every reference listed. Run again after a
-- change to the list.
create function f_referencias_instala() returns void language plpgsql as $$
declare
  r record;
  p record;
  corpo text;
  colunas text[];
begin
  -- every column named must exist
  for r in select reftabela as t, unnest(refchave) as c from referencia
           union select refde, unnest(refcolunas) from referencia loop
    if not exists (select 1 from information_schema.columns
                   where table_schema = 'public' and table_name = r.t and column_name = r.c) then
      raise exception 'referencia: column %.% does not exist', r.t, r.c;
    end if;
  end loop;

  -- the table pointed at: its deletions and key changes
  for r in select reftabela, refchave from referencia group by reftabela, refchave loop
    corpo := format($b$begin
  if tg_op = 'UPDATE' and (%s) is not distinct from (%s) then
    return null;
  end if;
  if exists (select 1 from %I where %s) then
    return null;
  end if;
$b$, f_referencia_valor(r.refchave, 'old'), f_referencia_valor(r.refchave, 'new'), r.reftabela,
     f_referencia_iguais(r.refchave, '', r.refchave, 'old'));
    for p in select * from referencia where reftabela = r.reftabela and refchave = r.refchave order by refordem loop
      corpo := corpo || format($b$  if exists (select 1 from %I where %s) then
    perform f_referencia_recusa(%L, %L, %L, %L, %s, true);
  end if;
$b$, p.refde, f_referencia_iguais(p.refcolunas, '', p.refchave, 'old'), p.refde,
        array_to_string(p.refcolunas, ','), p.refdescricao, p.refnome, f_referencia_valor(p.refchave, 'old'));
    end loop;
    corpo := corpo || E'  return null;\nend;';
    execute format('create or replace function %I() returns trigger language plpgsql as %L',
                   'f_ref_exclui_' || r.reftabela, corpo);
    execute format('drop trigger if exists %I on %I', 'ref_exclui_' || r.reftabela, r.reftabela);
    execute format('create constraint trigger %I after delete or update of %s on %I deferrable initially deferred '
                   'for each row execute function %I()',
                   'ref_exclui_' || r.reftabela,
                   (select string_agg(format('%I', c), ', ') from unnest(r.refchave) c),
                   r.reftabela, 'f_ref_exclui_' || r.reftabela);
  end loop;

  -- the table that points: its new and changed values
  for r in select refde from referencia where refverifica group by refde loop
    corpo := E'begin\n';
    colunas := '{}';
    for p in select * from referencia where refde = r.refde and refverifica order by refordem loop
      corpo := corpo || format($b$  if (tg_op = 'INSERT' or (%s) is distinct from (%s)) and %s then
    perform 1 from %I where %s limit 1 for key share;
    if not found then
      perform f_referencia_recusa(%L, %L, %L, %L, %s, false);
    end if;
  end if;
$b$, f_referencia_valor(p.refcolunas, 'new'), f_referencia_valor(p.refcolunas, 'old'),
        f_referencia_aponta(p.refcolunas, p.refnenhum, 'new'), p.reftabela,
        f_referencia_iguais(p.refchave, '', p.refcolunas, 'new'), p.refde, array_to_string(p.refcolunas, ','),
        p.refdescricao, p.refnome, f_referencia_valor(p.refcolunas, 'new'));
      colunas := colunas || array(select c from unnest(p.refcolunas) c where c <> all (colunas));
    end loop;
    corpo := corpo || E'  return null;\nend;';
    execute format('create or replace function %I() returns trigger language plpgsql as %L',
                   'f_ref_aponta_' || r.refde, corpo);
    execute format('drop trigger if exists %I on %I', 'ref_aponta_' || r.refde, r.refde);
    execute format('create constraint trigger %I after insert or update of %s on %I deferrable initially deferred '
                   'for each row execute function %I()',
                   'ref_aponta_' || r.refde, (select string_agg(format('%I', c), ', ') from unnest(colunas) c),
                   r.refde, 'f_ref_aponta_' || r.refde);
  end loop;
end;
$$;

-- What names no row today, reference by reference, with how many rows hold
-- each value: what a database loaded without the triggers puts right before
-- f_referencias_instala() runs on it.
create function f_referencias_pendentes() returns table (tabela text, colunas text, valor text, linhas bigint)
language plpgsql as $$
declare
  p record;
begin
  for p in select * from referencia where refverifica order by refordem loop
    return query execute format(
      'select %L::text, %L::text, %s, count(*) from %I d where %s and not exists (select 1 from %I r where %s) group by 3',
      p.refde, array_to_string(p.refcolunas, ','), f_referencia_valor(p.refcolunas, 'd'), p.refde,
      f_referencia_aponta(p.refcolunas, p.refnenhum, 'd'), p.reftabela,
      f_referencia_iguais(p.refchave, 'r', p.refcolunas, 'd'));
  end loop;
end;
$$;

-- The account group's main group was a foreign key of its own; the list
-- keeps it now, with the others and their message.
alter table grupo_conta drop constraint grupo_conta_gc_gp_id_fkey;

select f_referencias_instala();
