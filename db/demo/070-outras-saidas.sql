-- What "Saída de Outras NFs" needs to try: an outgoing operation that does
-- not come from an order (a remittance for display), numbered by the
-- plain-paper layout 41, moving stock, with the sales account and the
-- cost centre "VENDAS EXTERNAS", its IPI situation of its own (the products
-- keep none), and the screen in the movement menu of the demo user. The
-- products' tax rule inside SP and the company's price row for SP are in
-- 040-venda.sql and 010-demo.sql; any customer of SP can be the partner.
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnfcv, opnfcped, opnfcfop, opnfgt, opnftipoemissaonf, opnfsit, opnf_nao_mov_est, opnfestpend,
                  opnfipi, opnfaliqipi, opnfcstipi)
  values (7150, 'REMESSA PARA DEMONSTRACAO', 'NF', 'S', 'OU', 'GC', 1, 6, 'N', 'N', 'N', 'N', 'N', 'P', 'A', 'N',
          'N', 'S', 0, '53');
insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values (191, 7150, 41, 'S');

insert into menu values (7150, 'Saída de Outras NFs', 3, '7150', 'formoutrasnfes', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formoutrasnfes');
