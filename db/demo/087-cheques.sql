-- Own cheques and transfers: the bank account's last cheque is 100, so the
-- payment proposes 101; two payables of the demo supplier wait to be paid
-- with one cheque; the three screens in the demo menu.
update cx set cxcheque = 100 where cxcod = 2;
insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, docdesc, docjuros, docdescb, docjurosb, doctccod,
                 docnum, docsta, docdsta, docdlan, docdemi, docdvenc, doc_notafiscal, docobs, doc_conta_id)
  select 191, 8701 + n, 'CPO', (select min(forparcod) from forn), 100 * (n + 1), 0, 0, 0, 0, 2, '8701-' || (n + 1), 'LA',
         now(), now(), current_date, current_date + 10 * (n + 1), '8701', 'ALUGUEL DO GALPAO', 2
    from generate_series(0, 1) n;
insert into docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, docsfunparcod)
  select 191, doccod, 'LA', now(), 0 from doc where doccod in (8701, 8702);
select setval('seq_doc', greatest((select max(doccod) from doc), 1));

insert into menu values
  (11901, 'Pagamento com Cheque', 7, '4901', 'frmpagcheque', 'S', 'N'),
  (11902, 'Cancelamento de Pagamento com Cheque', 7, '4902', 'frmcancheque', 'S', 'N'),
  (11903, 'Transferência entre Caixas', 7, '4903', 'formtransf', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'frmpagcheque'),
  ('demo', 'S', 'S', 'S', 'frmcancheque'),
  ('demo', 'S', 'S', 'S', 'formtransf');
