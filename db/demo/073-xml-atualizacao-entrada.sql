-- Demo data of filling an entry from the supplier's NF-e and of releasing
-- entries: a purchase operation that posts managerial and accounting stock
-- (the import refuses managerial-only ones), the entry CFOPs and IPI
-- situation of the coffee roaster's exit codes, and one of its invoices
-- saved but not yet released, waiting on the entry update screen (menu 503)
-- with its boxes of coffee held as blocked stock.

insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnfcv, opnfcped, opnfgt, opnftipoemissaonf, opnfsit, opnf_nao_mov_est, opnfnaovalidanfentrada,
                  opnfpiscofins) values
  (12801, 'COMPRA PARA COMERCIALIZACAO (XML)', 'NF', 'E', 'CO', 'GC', 2, 4, 'S', 'S', 'N', 'N', 'T', 'A', 'N', 'S',
   'N');

insert into cfop_reverso (cfoprevempparcod, cfoprevforparcod, cfoprevcfopcod, cfoprevcfopcodreverso) values
  (191, 12701, 5102, 1102), (191, 12701, 6102, 2102), (191, 12701, 5405, 1403)
on conflict do nothing;
insert into cst_ipi_reverso (cst_ipi_rev_empparcod, cst_ipi_rev_forparcod, cst_ipi_rev_cstcod, cst_ipi_rev_cstreverso)
values (191, 12701, '50', '00'), (191, 12701, '53', '03')
on conflict do nothing;

insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfespecie, nfdemi, nfdtemi, nfdtsai,
                nfcadhorario, nfvl, nfvlpro, nftipofrete, nftipoemissao, nfcadusuparcod)
values (nextval('nf_nfcod_seq'), 191, 12701, 128001, '1', 251, 'NA', 'NF', current_date, now(), now(), now(), 284,
        284, 'C', 'T', 272);
insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod,
                 nfiuvedes, nfiuveun, nfiuvemult, nfiqtde, nfivl, nfivlunit, nfivltabunit, nficfopcod, nficustocompra,
                 nficustoreal, nficadhorario, nficadusuparcod)
select currval('nf_nfcod_seq'), 1, 191, 12701, 128001, '1', 12702, uvecod, uvedes, uveun, 10, 2, 284, 142, 142, 1102,
       284, 284, now(), 272
  from uve where uveprocod = 12702 and uvetipo = 'P';
-- Its save put the 20 units into stock and holds them blocked until the
-- entry update.
select f_insert_estmv(191, 12702, uvecod, uvedes, uveun, 10, 'E', 'G', 2, 'ENTRADA DE MERCADORIA',
                      'LANCAMENTO DE ENTRADA DE MERCADORIA', 128001, 272, 12701, 251, 'ENTRADA',
                      currval('nf_nfcod_seq')::integer)
  from uve where uveprocod = 12702 and uvetipo = 'P';
select f_estoque_refaz(191, 'estqtdebloq', array[12702]);
