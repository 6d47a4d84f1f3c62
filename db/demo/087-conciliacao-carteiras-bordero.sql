-- Card reconciliation, portfolios, voucher renegotiation and bordereaux:
-- a card collection type with a 2.5 % fee posted gross and a factoring type
-- posted net, two open card receivables and a factoring one of the first
-- demo customer to reconcile on the bank register, an open voucher of the
-- demo user to renegotiate, and the five screens in the demo menu.
insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tccancdoc, tclancx, tctaxacartao, tclancvlliquido, tctipo) values
  (12101, 'CARTAO DE CREDITO POS', 'POSC', 'N', 'N', 'S', 2.5, 'N', null),
  (12102, 'FACTORING', 'DP', 'N', 'N', 'S', 3, 'S', 'FACTORY')
  on conflict (tccod) do nothing;
insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc) values
  (1123, 'VALE A FUNCIONARIO', 'VL', 'N', 'S', 'N')
  on conflict (tccod) do nothing;

insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docfunparcod, docdlan, docdemi, docdvenc, docdvenco,
                 docv, doctccod, docdesc, docjuros, docdescb, docjurosb, docdevparcod, doc_cart_codigo,
                 doc_notafiscal, docparc, docnum, doc_conta_id, docobs)
values
  (191, 12101, 'CRC', 'LA', now(), 0, current_date - 2, current_date - 2, current_date + 28, current_date + 28, 400,
   12101, 0, 0, 0, 0, 515, 1, '12101', '1', 'CARTAO-1', 1, 'VENDA NO CARTAO'),
  (191, 12102, 'CRC', 'LA', now(), 0, current_date - 2, current_date - 2, current_date + 58, current_date + 58, 400,
   12101, 0, 0, 0, 0, 515, 1, '12101', '2', 'CARTAO-2', 1, 'VENDA NO CARTAO'),
  (191, 12103, 'CRC', 'LA', now(), 0, current_date - 1, current_date - 1, current_date + 30, current_date + 30, 950,
   12102, 0, 0, 0, 0, 604, 1, '12103', '', 'FACT-1', 1, 'DUPLICATA NA FACTORING'),
  (191, 12104, 'CRV', 'LA', now(), 0, current_date - 3, current_date - 3, current_date + 10, current_date + 10, 150,
   1123, 0, 0, 0, 0, 353, 1, '', '', 'VALE-12104', 1, 'VALE DE DEMONSTRACAO')
on conflict do nothing;
insert into docs select docempparcod, doccod, docsta, docdsta, 0 from doc where doccod between 12101 and 12104
  and not exists (select 1 from docs where docsdoccod = doccod);
select setval('seq_doc', greatest((select max(doccod) from doc), 1));

insert into menu values
  (12101, 'Conciliação de Documentos', 7, '4231', 'formconccartao', 'S', 'N'),
  (12102, 'Transferência de Carteira de Títulos', 7, '4232', 'formtransfcart', 'S', 'N'),
  (12103, 'Carteira de Documentos a Pagar', 7, '4233', 'formrecgercart', 'S', 'N'),
  (12104, 'Renegociação de Vales', 7, '4234', 'formrendocvale', 'S', 'N'),
  (12105, 'Borderô de Documentos', 7, '4235', 'formbordero', 'S', 'N')
  on conflict do nothing;
insert into priv values
  ('demo', 'S', 'S', 'S', 'formconccartao'),
  ('demo', 'S', 'S', 'S', 'formtransfcart'),
  ('demo', 'S', 'S', 'S', 'formrecgercart'),
  ('demo', 'S', 'S', 'S', 'formrendocvale'),
  ('demo', 'S', 'S', 'S', 'formbordero')
  on conflict do nothing;
