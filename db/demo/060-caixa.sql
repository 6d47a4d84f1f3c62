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
