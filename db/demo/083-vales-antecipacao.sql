-- Advances and vouchers: the accounts the advance fee, the card fee and the
-- vouchers post to (where no other file set them), a cheque of the demo
-- customer to advance on the bank register at 2 % a month, and an employee
-- voucher account and cost centre for the voucher screen and its write-off.
insert into conta (conta_id, conta_codigo, conta_descricao, conta_gc_id, conta_tipo, contaapresentafluxocaixa,
                   conta_status, contaclassif) values
  (1121, '2.21', 'TAXA DE ANTECIPACAO DE TITULOS', 1, 'D', 'S', 'A', null),
  (1122, '2.22', 'TAXA DE OPERACAO DE CARTAO', 1, 'D', 'S', 'A', null),
  (1123, '1.23', 'VALES A FUNCIONARIOS', 1, 'S', 'S', 'A', 'FUNCIONARIO')
  on conflict (conta_id) do nothing;
select setval('seq_conta', greatest((select max(conta_id) from conta), 1));
update confconta set confcontaanteciptittaxa = coalesce(nullif(confcontaanteciptittaxa, 0), 1121),
                     confcontataxacartao = coalesce(nullif(confcontataxacartao, 0), 1122),
                     confcontavalecontacod = coalesce(nullif(confcontavalecontacod, 0), 1123);

insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc) values
  (1121, 'CHEQUE PRE-DATADO', 'CH', 'N', 'N', 'N'), (1123, 'VALE A FUNCIONARIO', 'VL', 'N', 'S', 'N')
  on conflict (tccod) do nothing;

-- A cheque due in 45 days, open to advance.
insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docfunparcod, docdlan, docdvenc, docv, doctccod,
                 docdesc, docjuros, docdevparcod, docobs, doc_cart_codigo, doc_notafiscal, docnum, doc_conta_id,
                 docdemi, docbancod, docag, doccc)
select 191, nextval('seq_doc'), 'CRC', 'LA', current_date, 0, current_date, current_date + 45, 1200, 1121, 0, 0, 515,
       'CHEQUE PARA ANTECIPAR', 1, '1121', '001121', 1111, current_date, 1, '1234', '99887'
 where exists (select 1 from conta where conta_id = 1111);
insert into docs select docempparcod, doccod, docsta, docdsta, 0
  from doc where docempparcod = 191 and docnum = '001121' and doctipo = 'CRC';
