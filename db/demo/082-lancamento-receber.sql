-- Receivables launched by hand: an account the receivables screens offer
-- (shown on the title screens), and one title of the demo customer of
-- 300,00 in two instalments with its documents, apportioned 70/30 over two
-- cost centres, to browse, search, print and summarise.
insert into conta (conta_id, conta_codigo, conta_descricao, conta_gc_id, conta_tipo, contaapresentafluxocaixa,
                   conta_status, conta_showtela_cpr) values
  (1111, '1.11', 'OUTRAS RECEITAS', 1, 'R', 'S', 'A', 'S')
  on conflict (conta_id) do nothing;
select setval('seq_conta', greatest((select max(conta_id) from conta), 1));

insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdocnum, cprdocserie, cprprev, cprdemi, cprdlan,
                 cprvt, cprobs, cprfunparcod, cprnat, cprdevparcod, cpr_cart_codigo, cpr_conta_id, cpr_notafiscal)
select 191, nextval('seq_cpr191'), 'CRO', 'MA', 515, 1111, '1', 'N', current_date - 5, current_date - 5, 300,
       'ALUGUEL DE EQUIPAMENTO', 0, 'A', 515, 1, 1111, '1111';
insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgmoradiav, cprpgdescv,
                   cprpgtccod, cprpgsta, cprpgfunparcod, cprpg_d_lanc, cprpg_d_competencia, cprpgparc)
select 191, currval('seq_cpr191'), n, current_date + 30 * n, 150, 0, 0, 2, 'E', 0, current_date - 5,
       current_date - 5, n::text
  from generate_series(1, 2) n;
insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docfunparcod, docdlan, docdvenc, docv, doctccod,
                 docdesc, docjuros, docdevparcod, docobs, doc_d_competencia, doc_cart_codigo, doc_notafiscal, docnum,
                 doc_conta_id, docdemi, docparc)
select 191, nextval('seq_doc'), 'CRO', 'LA', current_date - 5, 0, current_date - 5, cprpgdvenc, cprpgv, cprpgtccod, 0,
       0, 515, 'ALUGUEL DE EQUIPAMENTO', current_date - 5, 1, '1111', '1111', 1111, current_date - 5, cprpgparc
  from cprpg where cprpgcprempparcod = 191 and cprpgcprcod = currval('seq_cpr191') order by cprpgcod;
insert into cde select 191, currval('seq_cpr191'), cast(docparc as integer), doccod
  from doc where docempparcod = 191 and doctipo = 'CRO' and docnum = '1111';
insert into docs select docempparcod, doccod, docsta, docdsta, 0
  from doc where docempparcod = 191 and doctipo = 'CRO' and docnum = '1111';
insert into rateio_conta (rc_id, rc_cprcod, rc_cprempparcod, rc_conta_id, rc_cc_id, rc_perc) values
  (nextval('seq_rateio_conta'), currval('seq_cpr191'), 191, 1111, 2, 70),
  (nextval('seq_rateio_conta'), currval('seq_cpr191'), 191, 1111, 4, 30);
