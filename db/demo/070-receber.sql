-- Receivables: a bank-slip agreement of the demo bank with two of its return
-- occurrences, the bank-slip type printing with it, write-off and bonus
-- types, the payable side's reversal account and the company's account of
-- advance reversals, a few open receivables of the demo customers with
-- their history, and the receivable registers in the demo menu.
insert into carteiras (cart_codigo, cart_descricao) values (1, 'SIMPLES'), (2, 'DESCONTADA')
  on conflict (cart_codigo) do nothing;

insert into boleto (bolcod, boldes, bolcodban, boldesban, boldesced, bolagced, boldvag, bolccced, boldvcc, bolcart,
                    boljuros, bolmulta, boldiasprot, bolconv, bollocalpag, bolnn, bolnumarq, bol_esp_doc, bolaceite,
                    bollin1, bol_exibe_mens_padrao, bolambiente, bolusaws, bolindicadorpix) values
  (1, 'BANCO DO BRASIL CARTEIRA 17', 1, 'BANCO DO BRASIL', 'KELVORA DISTRIBUIDORA DEMONSTRACAO LTDA', '1234', '5',
   '56789', '0', '17', 2, 2, 5, '1234567', 'PAGAVEL EM QUALQUER BANCO ATE O VENCIMENTO', '1', 1, 'DM', 'N',
   'APOS O VENCIMENTO COBRAR MULTA DE 2%', 'S', 'H', 'N', 'N');
select setval('seq_boleto', 1);
insert into boleto_ocorrencia values
  (1, '06', '17', 'LIQUIDACAO NORMAL', 'S', 'S', 'BA', 1),
  (1, '02', '17', 'ENTRADA CONFIRMADA', 'N', 'N', 'LA', 1);
insert into tbe values (191, 2, 1);

insert into tb (tbcod, tbdes) values (1, 'BAIXA TOTAL'), (2, 'BAIXA PARCIAL');
select setval('seq_tb', 2);
insert into tbon (tboncod, tbondes, tbonpp, tbon_conta_id) values (1, 'BONIFICACAO EM MERCADORIA', 'N', 2);
select setval('seq_tbon', 1);

insert into conta (conta_id, conta_codigo, conta_descricao, conta_gc_id, conta_tipo, contaapresentafluxocaixa) values
  (7, '1.04', 'ESTORNO BAIXA', 1, 'E', 'N'),
  (8, '2.04', 'ESTORNO DE ANTECIPACAO', 3, 'S', 'N');
select setval('seq_conta', 8);
update conf set confcontaestornoantecip = 8 where confempparcod = 191;

-- Open receivables of the demo customers, one in cash and two by bank slip.
insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docfunparcod, docdlan, docdvenc, docv, doctccod,
                 docnum, docdevparcod, doc_conta_id, doc_notafiscal, docparc, docdvenco, docdemi)
select 191, 1000 + n, 'CRC', 'LA', now(), 0, current_date - 10, current_date + 20 * n, 150 * n,
       case when n = 1 then 1 else 2 end, 'DEMO' || n, c.cliparcod, 1, '100' || n, n || '/3', current_date + 20 * n,
       current_date - 10
  from generate_series(1, 3) n
  cross join lateral (select cliparcod from cli order by cliparcod limit 1) c;
insert into docs select docempparcod, doccod, docsta, docdsta, 0 from doc where doccod between 1001 and 1003;
select setval('seq_doc', greatest((select max(doccod) from doc), 1));

insert into menu values
  (148, 'Configurações de Boletos', 7, '409', 'frmboleto', 'S', 'N'),
  (149, 'Manutenção de Tipos de Baixa', 7, '410', 'formtb', 'S', 'N'),
  (150, 'Manutenção de Tipos de Bônus', 7, '411', 'formtbon', 'S', 'N'),
  (151, 'Manutenção de Grupo de Contas', 7, '412', 'formgrupo_conta', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'frmboleto'),
  ('demo', 'S', 'S', 'S', 'formtb'),
  ('demo', 'S', 'S', 'S', 'formtbon'),
  ('demo', 'S', 'S', 'S', 'formgrupo_conta');
