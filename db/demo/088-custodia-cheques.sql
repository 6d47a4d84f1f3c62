-- Customer cheques: return reasons, the accounts and cost centres the
-- custody posting and its reversal look up by their fixed descriptions, two
-- open cheques of the demo customer to put in custody and one returned as
-- presentable to present again; the screens in the demo menu.
insert into tdvch (tdvchcod, tdvchdes, tdvchsigla, tdvchalinea, tdvchmotivo) values
  (12001, 'SEM FUNDOS PRIMEIRA APRESENTACAO', 'DR', 11, 'CHEQUE SEM FUNDOS NA PRIMEIRA APRESENTACAO'),
  (12002, 'SEM FUNDOS SEGUNDA APRESENTACAO', 'DF', 12, 'CHEQUE SEM FUNDOS NA SEGUNDA APRESENTACAO'),
  (12003, 'SUSTACAO', 'DF', 21, 'CHEQUE SUSTADO PELO EMITENTE')
  on conflict do nothing;
select setval('seq_tdvch', greatest((select max(tdvchcod) from tdvch), 1));
insert into conta (conta_id, conta_codigo, conta_descricao, conta_gc_id, conta_tipo, contaapresentafluxocaixa) values
  (12001, '1.20.1', 'JUROS EM CUSTÓDIA DE CONTA A RECEBER', 1, 'R', 'S'),
  (12002, '2.20.1', 'DESCONTO EM CUSTÓDIA DE CONTA A RECEBER', 3, 'D', 'S'),
  (12003, '2.20.2', 'ESTORNO DE CUSTODIA DE CHEQUE', 3, 'S', 'S'),
  (12004, '1.20.2', 'JUROS EM ANTECIPAÇÂO DE CONTA A RECEBER', 1, 'R', 'S'),
  (12005, '2.20.3', 'DESCONTO EM ANTECIPAÇÂO DE CONTA A RECEBER', 3, 'D', 'S')
  on conflict do nothing;
insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_pai_id, cc_nivel, cc_ativo) values
  (12001, '1.20', 'JUROS EM CUSTÓDIA DE CONTA A RECEBER', 1, 1, 'S'),
  (12002, '1.21', 'DESCONTO EM CUSTÓDIA DE CONTA A RECEBER', 1, 1, 'S'),
  (12003, '1.22', 'JUROS EM ANTECIPAÇÂO DE CONTA A RECEBER', 1, 1, 'S'),
  (12004, '1.23', 'DESCONTO EM ANTECIPAÇÂO DE CONTA A RECEBER', 1, 1, 'S')
  on conflict do nothing;
insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, docdesc, docjuros, docdescb, docjurosb, doctccod,
                 docnum, docsta, docdsta, docdlan, docdemi, docdvenc, doc_notafiscal, doc_conta_id, doc_cc_id,
                 doctdvchcod)
  select 191, 12001 + n, 'CRC', (select min(cliparcod) from cli), 150 * (n + 1), 0, 0, 0, 0, 3, '12001-' || (n + 1),
         case when n = 2 then 'DR' else 'LA' end, now(), now(), current_date, current_date + 15 * (n + 1), '12001',
         (select min(conta_id) from conta where conta_tipo = 'R'), 2, case when n = 2 then 12001 end
    from generate_series(0, 2) n
  on conflict do nothing;
insert into docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, docsfunparcod)
  select 191, doccod, docsta, now(), 0 from doc where doccod between 12001 and 12003;
select setval('seq_doc', greatest((select max(doccod) from doc), 1));

insert into menu values
  (12001, 'Tipos de Devolução de Cheques', 7, '5001', 'formtdvch', 'S', 'N'),
  (12002, 'Devolução de Cheques', 7, '5002', 'formdevdoc', 'S', 'N'),
  (12003, 'Reapresentação de Cheques', 7, '5003', 'formreapdoc', 'S', 'N'),
  (12004, 'Custódia de Cheques', 7, '5004', 'formdepcustdescdoc', 'S', 'N'),
  (12005, 'Estorno de Custódia de Cheques', 7, '5005', 'formestcustcheque', 'S', 'N'),
  (12006, 'Estorno de Antecipações', 7, '5006', 'formestant', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'formtdvch'),
  ('demo', 'S', 'S', 'S', 'formdevdoc'),
  ('demo', 'S', 'S', 'S', 'formreapdoc'),
  ('demo', 'S', 'S', 'S', 'formdepcustdescdoc'),
  ('demo', 'S', 'S', 'S', 'formestcustcheque'),
  ('demo', 'S', 'S', 'S', 'formestant');
