-- Demo data: one company with its users, customers, suppliers, a
-- representative, products with packagings and prices, and a few orders.
-- Partner and product codes carry their two check digits (sequence value 1
-- is code 191, 2 is 272, ...), as the registers write them.

-- The demo lays down orders as the office would have left them (invoiced,
-- at the cash desk, on a loading): it names itself a data load for the rest
-- of the session, which the database's judgement of orders born or deleted
-- in a status allows.
select set_config('kv.carga_pedidos', 'S', false);

-- Places.
insert into mun (muncod, mundes, munufsigla, muncodibge) values
  (1, 'SAO PAULO', 'SP', 3550308), (2, 'CAMPINAS', 'SP', 3509502), (3, 'RIBEIRAO PRETO', 'SP', 3543402);
select setval('seq_mun', 3);
insert into rota (rotacod, rotades) values (1, 'ROTA CENTRO');
select setval('seq_rota', 1);
insert into loc (loccod, locdes, locmuncod, locrotacod, locseq) values
  (1, 'SAO PAULO', 1, 1, 1), (2, 'CAMPINAS', 2, 1, 2), (3, 'RIBEIRAO PRETO', 3, 1, 3);
select setval('seq_loc', 3);

-- Partners. 1 and 2 are the fixed consumers of the manifest invoices (in the
-- state and from other states).
insert into par (parcod, parcnpjcpf, parierg, pardes, parfan, parrua, parnro, parbai, parmuncod, parcep,
                 pardddfone, parfone, paremail, parsit, parpaiscod, parcontricms, parconsfinal) values
  (1, '*', 'ISENTO', 'CONSUMIDOR DENTRO DO ESTADO', 'CONSUMIDOR DENTRO DO ESTADO', null, null, null, 1, null,
   null, null, null, 'A', 1058, 'N', 'S'),
  (2, '*', 'ISENTO', 'CONSUMIDOR FORA DO ESTADO', 'CONSUMIDOR FORA DO ESTADO', null, null, null, 1, null,
   null, null, null, 'A', 1058, 'N', 'S'),
  (191, '11222333000181', '110042490114', 'KELVORA DISTRIBUIDORA DEMONSTRACAO LTDA', 'KELVORA DEMO',
   'AVENIDA PAULISTA', '1000', 'BELA VISTA', 1, '01310100', '11', '30000000', 'contato@kelvora.demo', 'A', 1058, 'S', 'N'),
  (272, '12345678909', '123456789', 'SUPORTE KELVORA', 'SUPORTE KELVORA', 'AVENIDA PAULISTA', '1000', 'BELA VISTA',
   1, '01310100', '11', '30000001', 'suporte@kelvora.demo', 'A', 1058, 'N', 'S'),
  (353, '98765432100', '987654321', 'USUARIO DEMONSTRACAO', 'USUARIO DEMONSTRACAO', 'RUA AUGUSTA', '500', 'CONSOLACAO',
   1, '01305000', '11', '30000002', 'demo@kelvora.demo', 'A', 1058, 'N', 'S'),
  (434, '11144477735', '111444777', 'JOSE CARLOS REPRESENTANTE', 'JOSE CARLOS', 'RUA DAS FLORES', '45', 'CENTRO',
   2, '13010000', '19', '32000000', 'jose@kelvora.demo', 'A', 1058, 'N', 'S'),
  (515, '44555666000181', '244123456119', 'MERCADO BOM PRECO LTDA', 'BOM PRECO', 'RUA BARAO DE JAGUARA', '1200',
   'CENTRO', 2, '13015002', '19', '32100000', 'compras@bompreco.demo', 'A', 1058, 'S', 'N'),
  (604, '77888999000181', '582345678112', 'SUPERMERCADO CENTRAL LTDA', 'CENTRAL', 'AVENIDA INDEPENDENCIA', '300',
   'CENTRO', 3, '14010000', '16', '36000000', 'compras@central.demo', 'A', 1058, 'S', 'N'),
  (787, '39053344705', null, 'MARIA APARECIDA DA SILVA', 'MARIA APARECIDA', 'RUA SETE DE SETEMBRO', '77', 'CENTRO',
   1, '01020000', '11', '99999000', null, 'A', 1058, 'N', 'S'),
  (868, '12345678000195', '111222333444', 'ALIMENTOS BRASIL INDUSTRIA LTDA', 'ALIMENTOS BRASIL', 'RODOVIA ANHANGUERA',
   'KM 100', 'DISTRITO INDUSTRIAL', 2, '13065000', '19', '33000000', 'vendas@alimentos.demo', 'A', 1058, 'S', 'N'),
  (949, '24680135000103', '555666777888', 'BEBIDAS NACIONAIS SA', 'BEBIDAS NACIONAIS', 'AVENIDA DAS INDUSTRIAS',
   '2000', 'JARDIM INDUSTRIAL', 3, '14075000', '16', '37000000', 'vendas@bebidas.demo', 'A', 1058, 'S', 'N');
select setval('seq_par', 9);

-- The company. Registering it creates its configuration row; the program
-- creates its order, title and purchase-order sequences.
insert into emp (empparcod, empregtribcod, empsta) values (191, 1, 'M');
create sequence seq_pc191 start 1;
create sequence seq_cpr191 start 1;
create sequence seq_pv191 start 1;
-- Its numbering rows of the plain-paper invoice layouts 41 and 42, and a
-- managerial sequence (series 'G') on the text layout 16.
insert into el (elempparcod, ellaycod, elseq, elserie, elimp, elqinf, elnfnum, elnfserie) values
  (191, 41, 0, '1', '', 40, 0, '1'), (191, 42, 0, '1', '', 40, 0, '1'), (191, 16, 0, 'G', '', 40, 0, 'G');

-- Registers the configuration names.
insert into grupo_princ (gp_id, gp_descricao, gp_codigo) values (1, 'OPERACIONAL', '1');
select setval('seq_gp', 1);
insert into grupo_conta (gc_id, gc_descricao, gc_codigo, gc_gp_id) values
  (1, 'RECEITAS', '1', 1), (3, 'DESPESAS', '2', 1);
select setval('seq_gc', 3);
select setval('seq_grupo_conta', 4);
insert into conta (conta_id, conta_codigo, conta_descricao, conta_gc_id, conta_tipo, contaapresentafluxocaixa) values
  (1, '1.01', 'VENDA DE MERCADORIAS', 1, 'R', 'S'),
  (2, '2.01', 'COMPRA DE MERCADORIAS', 3, 'D', 'S'),
  (3, '2.02', 'ESTORNO BAIXA', 3, 'S', 'N'),
  (4, '2.03', 'ESTORNO DE CUSTODIA DE CHEQUE', 3, 'S', 'N'),
  (5, '1.02', 'RETORNO DE VALE', 1, 'E', 'N'),
  (6, '1.03', 'JUROS/DESCONTO EM ANTECIPAÇÂO/CUSTÓDIA DE CONTA A RECEBER', 1, 'E', 'N');
select setval('seq_conta', 6);
-- The accounts the operation register offers.
update conta set conta_showtela_opnf = 'S', conta_status = 'A' where conta_id in (1, 2);
insert into cx (cxcod, cxdes, cxempparcod, cxsta) values (1, 'CAIXA GERAL', 191, 'A');
select setval('seq_cx', 1);
insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tccancdoc, tclancx) values
  (1, 'DINHEIRO', 'DH', 'S', 'N', 'S'), (2, 'BOLETO BANCARIO', 'BO', 'N', 'N', 'S');
-- Cheques: the company's own cheques and customers' ones ('CH'), and the
-- customers' cheques the bank returned ('CHDV'). Money and cheques may pay a
-- transfer between registers.
insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tccancdoc, tclancx, tctransf) values
  (3, 'CHEQUE', 'CH', 'N', 'N', 'N', 'S'), (4, 'CHEQUE DEVOLVIDO', 'CHDV', 'N', 'N', 'N', 'N');
update tc set tctransf = 'S' where tccod = 1;
select setval('seq_tc', 4);
insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, plpgdisp, plpgnegociado, plpgdispfv, plpgpercfin) values
  (1, 'A VISTA', '0', 1, 0, 'S', 'N', 'S', 0),
  (2, '30/60 DIAS', '30;60', 2, 45, 'S', 'N', 'S', 0);
select setval('plpg_plpgcod_seq', 2);
insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values
  (5102, 'VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS', 'S', 'E'),
  (6102, 'VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS', 'S', 'I'),
  (5104, 'VENDA DE MERCADORIA EM MANIFESTO', 'S', 'E'),
  (6104, 'VENDA DE MERCADORIA EM MANIFESTO', 'S', 'I'),
  (5949, 'OUTRA SAIDA DE MERCADORIA NAO ESPECIFICADA', 'S', 'E'),
  (6949, 'OUTRA SAIDA DE MERCADORIA NAO ESPECIFICADA', 'S', 'I');
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfcfop,
                  opnfcfopcode, opnfcfopcodi, opnfcpr, opnfcv, opnfcped, opnfgt, opnftipoemissaonf, opnfsit) values
  (211, 'VENDA DE MERCADORIA', 'NF', 'S', 'VE', 'GC', 1, 'S', 5102, 6102, 'S', 'S', 'S', 'N', 'P', 'A'),
  (212, 'VENDA EM MANIFESTO', 'NF', 'S', 'VE', 'GC', 1, 'S', 5104, 6104, 'S', 'S', 'N', 'N', 'P', 'A'),
  (213, 'PEDIDO DE VENDA', 'NF', 'S', 'VE', 'GC', 1, 'S', 5102, 6102, 'S', 'S', 'S', 'N', 'P', 'A');
-- The operations the invoice posting names by code: a sale under 214 is
-- accompanied by a simple-remittance invoice of 216, any other sale by one of
-- 270 (both of type 'AC'). The companions create no receivable and move no
-- stock; their CFOPs are those of other outgoing goods.
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfcfop,
                  opnfcfopcode, opnfcfopcodi, opnfcfopcodincontricms, opnfcpr, opnfcv, opnfcped, opnfgt,
                  opnftipoemissaonf, opnfsit, opnf_nao_mov_est) values
  (214, 'VENDA COM REMESSA DE ACOMPANHAMENTO', 'NF', 'S', 'VE', 'GC', 1, 'S', 5102, 6102, 6102, 'S', 'S', 'S', 'N',
   'P', 'A', 'N'),
  (216, 'REMESSA DE ACOMPANHAMENTO DA VENDA 214', 'NF', 'S', 'AC', 'GC', 1, 'S', 5949, 6949, 6949, 'N', 'N', 'N', 'N',
   'P', 'A', 'S'),
  (270, 'REMESSA DE ACOMPANHAMENTO', 'NF', 'S', 'AC', 'GC', 1, 'S', 5949, 6949, 6949, 'N', 'N', 'N', 'N',
   'P', 'A', 'S');
-- Every operation has its print layout, through which it is numbered.
insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values
  (191, 211, 41, 'S'), (191, 212, 41, 'S'), (191, 213, 41, 'S'), (191, 214, 41, 'S'), (191, 216, 42, 'S'),
  (191, 270, 42, 'S');
insert into lp (lpcod, lpdes, lpempparcod, lpuf) values (1, 'TABELA PADRAO', 191, 'SP');
select setval('lp_lpcod_seq', 1);
insert into app (appcod, appdes, appcom, appsigla) values (1, 'REVENDA', 'S', 'RV'), (2, 'CESTA BASICA', 'S', 'CB');
select setval('seq_app', 2);

-- The company's configuration: both registers append check digits to new
-- codes. The release must match the program's release constant.
update conf set confrelease = 1, conf_usa_dv_kor_par = 'S', conf_usa_dv_kor = 'S', confmenu = 1,
                confdirinst = '/opt/kelvora', conflpcod = 1, conf_opnf_pvvarejo = 211, conf_tc_pvvarejo = 1,
                conf_cx_pvvarejo = 1, conf_pp_pvvarejo = 1, conf_cli_pvvarejo = 787, conf_rca_pvvarejo = 434,
                confportaria = 'N', conffatdsaid = 'N', confefetivarauto = 'N', conf_nivel_maximo_cc = 1
 where confempparcod = 191;

-- People: two employees who log in, one representative.
insert into fun (funparcod, funempparcod, fundcad) values (272, 191, current_date), (353, 191, current_date);
insert into usu (usuid, usulogin, ususenha, usufunparcod, usu_perfil, usu_ger_cli) values
  (1, 'kelvora', md5('kelvora'), 272, 'DIRETOR', 'S'),
  (2, 'demo', md5('demo'), 353, 'OUTROS', 'N');
select setval('usu_usuid_seq', 2);
insert into usuemp values (272, 191), (353, 191);
insert into supervisor (supparcod) values (272);
insert into rca (rcaparcod, rcasupparcod, rcalim, rcalpcod) values (434, 272, 50000, 1);

-- Menu: two groups with a few routines; the demo user may use them all.
insert into menu values
  (1, 'CADASTROS', 1, '0', '', 'S', 'N'),
  (2, 'CLIENTES', 1, '101', 'formcli', 'S', 'N'),
  (3, 'MOVIMENTACAO', 3, '0', '', 'S', 'N'),
  (4, 'CARREGAMENTOS', 3, '301', 'formcar', 'S', 'N'),
  (5, 'FATURAMENTO', 3, '302', 'formfat', 'S', 'N'),
  (6, 'NOTAS FISCAIS ELETRONICAS', 3, '303', 'formnfep', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'formcli'), ('demo', 'S', 'S', 'S', 'formcar'),
  ('demo', 'S', 'S', 'S', 'formfat'), ('demo', 'N', 'N', 'N', 'formnfep');
insert into privesp values (353, 'VISUALIZAR_VENDA_DE_TERCEIROS');

-- Customers and suppliers.
insert into cli (cliparcod, clista, clilim, clircaparcod, clitccod, clilpcod, clipz, clibloq, clicontricms,
                 cliloccod, cli_dt_cad, clientsab) values
  (515, 'A', 20000, 434, 2, 1, 30, 'N', 'S', 2, current_date, 'N'),
  (604, 'A', 35000, 434, 2, 1, 45, 'N', 'S', 3, current_date, 'N'),
  (787, 'A', 1000, 434, 1, 1, 0, 'N', 'N', 1, current_date, 'N');
insert into clirca values (515, 434), (604, 434), (787, 434);
insert into forn (forparcod, forpze, formargsegest) values (868, 7, 5), (949, 5, 5);

-- Products with their packagings (main 'P' and alternative 'A'), stock in
-- the company, principal supplier and prices in the standard book.
insert into pro (procod, prodes, prodesreduzida, proref, protipo, proncm, proun) values
  (191, 'ARROZ TIPO 1 5KG', 'ARROZ T1 5KG', 'ARZ5', 'NO', '10063021', 'FD'),
  (272, 'FEIJAO CARIOCA 1KG', 'FEIJAO CAR 1KG', 'FJC1', 'NO', '07133319', 'FD'),
  (353, 'OLEO DE SOJA 900ML', 'OLEO SOJA 900ML', 'OLS9', 'NO', '15079011', 'CX'),
  (434, 'REFRIGERANTE COLA 2L', 'REFRI COLA 2L', 'RFC2', 'NO', '22021000', 'FD');
select setval('seq_pro', 4);
insert into uve (uveprocod, uvetipo, uvedes, uveun, uvemult, uvecodbar, uvepesobruto, uvepesoliq) values
  (191, 'P', 'FARDO 6X5KG', 'FD', 6, '7890000000017', 30.5, 30),
  (191, 'A', 'PACOTE 5KG', 'PC', 1, '7890000000024', 5.05, 5),
  (272, 'P', 'FARDO 10X1KG', 'FD', 10, '7890000000031', 10.2, 10),
  (272, 'A', 'PACOTE 1KG', 'PC', 1, '7890000000048', 1.02, 1),
  (353, 'P', 'CAIXA 20X900ML', 'CX', 20, '7890000000055', 17.5, 16.5),
  (353, 'A', 'FRASCO 900ML', 'UN', 1, '7890000000062', 0.9, 0.83),
  (434, 'P', 'FARDO 6X2L', 'FD', 6, '7890000000079', 12.6, 12),
  (434, 'A', 'GARRAFA 2L', 'UN', 1, '7890000000086', 2.1, 2);
insert into est (estprocod, estempparcod, estqtde, estqtdecont, estcustocompra, estcustoreal, estqtdemin, estforalinha) values
  (191, 191, 600, 600, 22.50, 23.10, 60, 'N'),
  (272, 191, 800, 800, 6.80, 7.05, 100, 'N'),
  (353, 191, 1200, 1200, 5.90, 6.10, 200, 'N'),
  (434, 191, 900, 900, 6.40, 6.75, 120, 'N');
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult) values
  (191, 191, 868, 'P', 6), (191, 272, 868, 'P', 10), (191, 353, 868, 'P', 20), (191, 434, 949, 'P', 6);
insert into preco (precocadusuparcod, precocadhorario, precolpcod, precoprocod, precodisp,
                   precovlvendaatual, precovlvendafuturo, precomargideal) values
  (272, now(), 1, 191, 'S', 29.90, 29.90, 25),
  (272, now(), 1, 272, 'S', 8.99, 8.99, 25),
  (272, now(), 1, 353, 'S', 7.49, 7.49, 20),
  (272, now(), 1, 434, 'S', 8.90, 8.90, 30);

-- Two orders of the representative, numbered by the global order sequence.
insert into pv (pvempparcod, pvcod, pvnumped, pvcliparcod, pvrcaparcod, pvsta, pvopnfcod, pvplpgcod, pvtccod,
                pvcadhorario, pvdtprog, pvcanal, pvcadusuparcod, pvvltotal, pvvltotalate, pvvldesc, pvvlfrete,
                pvobsped, pvtipofrete) values
  (191, 100000000, 100000000, 515, 434, 'AA', 211, 2, 2, now(), current_date, 'TL', 353, 1258.20, 1258.20, 0, 0,
   'ENTREGAR PELA MANHA', '0'),
  (191, 100000001, 100000001, 604, 434, 'AA', 211, 2, 2, now(), current_date, 'TL', 353, 1049.40, 1049.40, 0, 0,
   null, '0');
select setval('pv_pvcod_seq', 100000001);
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvedes, pviuveun, pviuvemult,
                 pviqtde, pviqtdeate, pvivltab, pvivlven, pvivltotal)
select 191, o.pvcod, o.seq, o.pro, u.uvecod, u.uvedes, u.uveun, u.uvemult, o.qtde, o.qtde,
       round(p.precovlvendaatual * u.uvemult, 2), round(p.precovlvendaatual * u.uvemult, 2),
       round(p.precovlvendaatual * u.uvemult * o.qtde, 2)
  from (values (100000000, 1, 191, 5), (100000000, 2, 272, 3), (100000000, 3, 434, 2),
               (100000001, 1, 353, 5), (100000001, 2, 434, 3)) o(pvcod, seq, pro, qtde)
  join uve u on u.uveprocod = o.pro and u.uvetipo = 'P'
  join preco p on p.precolpcod = 1 and p.precoprocod = o.pro;
update pv set pvvltotal = t.total, pvvltotalate = t.total
  from (select pvipvcod, sum(pvivltotal) as total from pvi group by pvipvcod) t
 where pvcod = t.pvipvcod;
-- What the two orders serve is reserved, as their save leaves it.
select f_tratar_reserva(191);
