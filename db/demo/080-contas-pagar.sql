-- Payables: the company works with payables authorisation and the demo user
-- may both enter pending titles and authorise them; the expense account is
-- offered on the payables screen; a pending title of the supplier with two
-- instalments waits for approval, and an approved one already has its
-- document; the approval screen in the demo menu.
update conf set confusaautorizacaocpag = 'S' where confempparcod = 191;
update conta set conta_showtela_cpr = 'S' where conta_id = 2;
insert into privesp values
  (353, 'PERMITIR_LANCAR_CONTAS_A_PAGAR_PENDENTE'),
  (353, 'PERMITIR_AUTORIZAR_CONTAS_A_PAGAR_PENDENTE')
  on conflict do nothing;

insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprprev,
                 cprdemi, cprdlan, cprvt, cprfunparcod, cprnat, cprobs, cpr_cart_codigo, cpr_conta_id, cpr_cc_id,
                 cpr_notafiscal, cprsta, cprprovisionado) values
  (191, nextval('seq_cpr191'), 'CPO', 'MA', 868, 868, 8801, '1', 'N', current_date, now(), 300, 353, 'A',
   'FRETE DE MERCADORIAS', 1, 2, 4, '8801', 'P', 'N');
insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgdvenco, cprpgv, cprpgtccod, cprpgsta,
                   cprpgfunparcod, cprpg_d_lanc, cprpg_d_competencia, cprpgmoradiav, cprpgdescv, cprpgparc) values
  (191, currval('seq_cpr191'), 1, current_date + 30, current_date + 30, 150, 2, 'P', 353, now(), current_date, 0, 0,
   '1 / 2'),
  (191, currval('seq_cpr191'), 2, current_date + 60, current_date + 60, 150, 2, 'P', 353, now(), current_date, 0, 0,
   '2 / 2');

insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprprev,
                 cprdemi, cprdlan, cprvt, cprfunparcod, cprnat, cprobs, cpr_cart_codigo, cpr_conta_id, cpr_cc_id,
                 cpr_notafiscal, cprsta, cprprovisionado) values
  (191, nextval('seq_cpr191'), 'CPO', 'MA', 868, 868, 8802, '1', 'N', current_date, now(), 95.40, 353, 'A',
   'MANUTENCAO DO ESCRITORIO', 1, 2, 4, '8802', 'A', 'N');
insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgdvenco, cprpgv, cprpgtccod, cprpgsta,
                   cprpgfunparcod, cprpg_d_lanc, cprpg_d_competencia, cprpgmoradiav, cprpgdescv, cprpgparc) values
  (191, currval('seq_cpr191'), 1, current_date + 15, current_date + 15, 95.40, 2, 'E', 353, now(), current_date, 0, 0,
   '1 / 1');
insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docfunparcod, docdlan, docdvenc, docv, doctccod,
                 docdesc, docjuros, docdevparcod, docobs, docdvenco, doc_d_competencia, doc_cart_codigo,
                 doc_notafiscal, docnum, doc_conta_id, docdemi, doc_cc_id, docparc, docprovisionado)
  select cprpgcprempparcod, nextval('seq_doc'), 'CPO', 'LA', now(), 353, now(), cprpgdvenc, cprpgv, cprpgtccod, 0, 0,
         868, 'MANUTENCAO DO ESCRITORIO', cprpgdvenco, cprpg_d_competencia, 1, '8802', '8802', 2, current_date, 4,
         '1 / 1', 'N'
    from cprpg where cprpgcprempparcod = 191 and cprpgcprcod = currval('seq_cpr191');
insert into docs values (191, currval('seq_doc'), 'LA', now(), 353);
insert into cde values (191, currval('seq_cpr191'), 1, currval('seq_doc'));

insert into menu values
  (10881, 'Aprovação de Contas a Pagar', 7, '4195', 'formcpagaprov', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'formcpagaprov');

-- The payment with received documents, the payables renegotiation and the
-- reversal of payable write-offs in the demo menu: the open payable above
-- can be paid with the demo's customer documents or renegotiated.
insert into menu values
  (10882, 'Pagamento com Documentos de Terceiros', 7, '4196', 'formpagdoc', 'S', 'N'),
  (10883, 'Renegociação de Títulos a Pagar', 7, '4197', 'formrendocpag', 'S', 'N'),
  (10884, 'Estorno de Baixas a Pagar', 7, '4198', 'formbaiestpag', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'formpagdoc'),
  ('demo', 'S', 'S', 'S', 'formrendocpag'),
  ('demo', 'S', 'S', 'S', 'formbaiestpag');
