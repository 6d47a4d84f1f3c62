-- What "Complemento de Nota Fiscal" needs to try: complement operations of
-- type IC, of exit (own issue, numbered by the plain-paper layout 41) and of
-- entry (issued by the supplier, its number typed or read from the
-- supplier's XML); the supplier's code of product 191 for the XML import;
-- and the screen in the movement menu of the demo user. The sale of
-- "Devolução de Cliente" and the entry of "Devolução p/ Fornecedor" serve as
-- base invoices.
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnf_cc_id, opnfcfop,
                  opnfcpr, opnfcv, opnfcped, opnfgt, opnfsit, opnftipoemissaonf) values
  (7141, 'COMPLEMENTO DE ICMS', 'NF', 'S', 'IC', 'GC', 1, 6, 'N', 'N', 'N', 'N', 'N', 'A', 'P'),
  (7142, 'COMPLEMENTO DE ICMS DE ENTRADA', 'NF', 'E', 'IC', 'GC', 1, 6, 'N', 'N', 'N', 'N', 'N', 'A', 'T');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (191, 7141, 41);
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpecodproforn)
  select 191, 191, 868, 'ARZ-191'
   where not exists (select 1 from fpe where fpeempparcod = 191 and fpeprocod = 191 and fpeforparcod = 868);

insert into menu values (7141, 'Complemento de Nota Fiscal', 3, '7141', 'formcomplicms', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formcomplicms');
