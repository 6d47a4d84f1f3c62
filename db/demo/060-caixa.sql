-- Cash: a bank account beside the general cash register, both opened the
-- day before the demo was loaded; a few movements of today to reverse, one
-- of them a transfer between the two; the company's interest and fine, so
-- the customers' late documents show their interest; and the cash
-- routines in the demo menu.
insert into ban (bancod, bandes) values (1, 'BANCO DO BRASIL') on conflict (bancod) do nothing;
insert into cx (cxcod, cxdes, cxempparcod, cxbancod, cxag, cxcc, cxtipo, cxsta) values
  (2, 'BANCO DO BRASIL C/C', 191, 1, '1234', '56789', 'BANCO', 'A');
update cx set cxtipo = 'CAIXA' where cxcod = 1;
select setval('seq_cx', 2);
insert into cxf (cxfcxempparcod, cxfcxcod, cxfdlanc, cxfdfech, cxffunparcod) values
  (191, 1, current_date, current_date - 1, 0), (191, 2, current_date, current_date - 1, 0);

insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvnumdoc, cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmvv,
                  cxmvfunparcod, cxmvobs, cxmvdsis, cxmv_conta_id, cxmv_d_conc, cxmvdoccod) values
  (191, 1, (select tcxmvcod from tcxmv where tcxmvsigla = 'BR'), 'REC 101', 'B', 'C', 1, now(), 150, 0,
   'Recebimento no balcão', now(), 1, current_date, null),
  (191, 2, (select tcxmvcod from tcxmv where tcxmvsigla = 'BP'), 'PAG 55', 'B', 'D', 1, now(), 80, 0,
   'Pagamento de fornecedor', now(), 2, current_date, null),
  (191, 3, (select tcxmvcod from tcxmv where tcxmvsigla = 'TR'), 'TRANSF', 'B', 'D', 1, now(), 50, 0,
   'Transferência para o banco', now(), 3, current_date, 4),
  (191, 4, (select tcxmvcod from tcxmv where tcxmvsigla = 'TR'), 'TRANSF', 'B', 'C', 2, now(), 50, 0,
   'Transferência do caixa', now(), 5, current_date, 3);
insert into cxmvs (cxmvscxmvempparcod, cxmvscxmvcod, cxmvscxmvsta, cxmvsdhi, cxmvsobs, cxmvsparcod)
  select cxmvempparcod, cxmvcod, 'B', cxmvdlanc, 'Lancamento no Caixa', 0 from cxmv;
select setval('seq_cxmv', 4);

update conf set conf_tx_juros = 2, conf_mora = 2 where confempparcod = 191;

insert into tme (tmecod, tmedes, tmettme) values (901, 'LANÇAMENTO INDEVIDO', 'L')
  on conflict (tmecod) do nothing;

insert into menu values
  (146, 'Manutenção de Tipos de Movimentação do Caixa', 7, '407', 'formtcxmv', 'S', 'N'),
  (147, 'Estorno de Lançamento', 7, '408', 'formestornocaixa', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'formtcxmv'),
  ('demo', 'S', 'S', 'S', 'formestornocaixa');

-- Manual movements, closings, their reversal, the account configuration
-- and the cash settlement: the accounts a manual movement offers, two
-- transfer accounts of the company, a shortage collection type; the demo
-- user's register (his new movements start on it); register 1's movements
-- reconciled, so that it can be closed today, while register 2 keeps an
-- unreconciled one that its closing names; a cheque and a shortage held by
-- register 1, to settle with the bank account.
update conta set conta_showtela_cxmv = 'S', conta_status = 'A' where conta_id in (1, 2, 3, 5);
insert into conta (conta_id, conta_codigo, conta_descricao, conta_gc_id, conta_tipo, contaapresentafluxocaixa,
                   conta_status, conta_showtela_cxmv) values
  (1171, '1.71', 'TRANSFERENCIA ENTRE CAIXAS - ENTRADA', 1, 'E', 'N', 'A', 'S'),
  (1172, '2.71', 'TRANSFERENCIA ENTRE CAIXAS - SAIDA', 3, 'S', 'N', 'A', 'S')
  on conflict (conta_id) do nothing;
select setval('seq_conta', greatest((select max(conta_id) from conta), 1));
update conf set confcontacredtransfcx = 1171, confcontadebtransfcx = 1172 where confempparcod = 191;
insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tccancdoc, tclancx) values
  (1171, 'CHEQUE A VISTA', 'CH', 'N', 'N', 'N'), (1172, 'FALTA DE CAIXA', 'VL', 'N', 'N', 'N')
  on conflict (tccod) do nothing;
update confconta set confconta_tc_falta = 1172, confcontatransfcxcontacod = 1171 where confcontacod = 1;
update fun set funcxcod = 1 where funparcod in (272, 353);
update cxmv set cxmvcheckdt = now(), cxmvcheckusuparcod = 272 where cxmvempparcod = 191 and cxmvcxcod = 1;
insert into doc (docempparcod, doccod, doctipo, docsta, docdlan, docdemi, docdvenc, doctccod, docv, docfunparcod,
                 docdonocxcod, docdonousuparcod, docdonodt, docdevparcod, docnum) values
  (191, 1171, 'CRC', 'LA', now(), current_date, current_date + 30, 1171, 250, 353, 1, 353, now(), 787, '000123'),
  (191, 1172, 'CRC', 'LA', now(), current_date, current_date, 1172, 15, 353, 1, 353, now(), 353, 'FALTA')
  on conflict do nothing;

insert into menu values
  (1171, 'Acerto de Caixa', 7, '4171', 'formacertocx', 'S', 'N'),
  (1172, 'Estorno de Fechamento de Caixa', 7, '4172', 'formestfechcx', 'S', 'N'),
  (1173, 'Configurações de Contas', 7, '4173', 'formconfconta', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'formacertocx'),
  ('demo', 'S', 'S', 'S', 'formestfechcx'),
  ('demo', 'S', 'S', 'S', 'formconfconta');

-- The cash statement and the bank-statement reconciliation: the bank
-- account reconciles against its statement lines, which an outside import
-- fills (two payments of today's statement, a credit and the day's balance
-- line); two payments of today on the account to match them; the statement
-- in the demo menu, and the right to undo a reconciliation for the demo
-- user.
update cx set cxusaofx = 'S' where cxcod = 2;
insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvnumdoc, cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmvv,
                  cxmvfunparcod, cxmvobs, cxmvdsis, cxmv_conta_id, cxmv_d_conc, cxmvparcod) values
  (191, 1181, (select tcxmvcod from tcxmv where tcxmvsigla = 'BP'), 'BOLETO 881', 'B', 'D', 2, now(), 120, 353,
   'Pagamento de fornecedor', now(), 2, current_date, 868),
  (191, 1182, (select tcxmvcod from tcxmv where tcxmvsigla = 'BP'), 'BOLETO 882', 'B', 'D', 2, now(), 80, 353,
   'Pagamento de fornecedor', now(), 2, current_date, 868);
insert into cxmvs (cxmvscxmvempparcod, cxmvscxmvcod, cxmvscxmvsta, cxmvsdhi, cxmvsobs, cxmvsparcod)
  select cxmvempparcod, cxmvcod, 'B', cxmvdlanc, 'Lancamento no Caixa', 353 from cxmv where cxmvcod in (1181, 1182);
select setval('seq_cxmv', greatest((select max(cxmvcod) from cxmv), 1));
insert into cxmvofx (cxmvofxcod, cxmvofxempparcod, cxmvofxcxcod, cxmvofxdtposted, cxmvofxtrntype, cxmvofxtrnamt,
                     cxmvofxchecknum, cxmvofxmemo) values
  (1181, 191, 2, current_date, 'D', 200, '881', 'PAGTO TITULOS FORNECEDOR'),
  (1182, 191, 2, current_date, 'C', 50, '882', 'TED RECEBIDA'),
  (1183, 191, 2, current_date, 'C', 12480.55, '', 'SALDO TOTAL DISPONIVEL');

insert into menu values
  (1181, 'Extrato de Movimentação de Caixa', 7, '4181', 'frmextrmovcx', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'frmextrmovcx');
insert into privesp values (353, 'PERMITE_DESCONCILIAR_CXMV') on conflict do nothing;
