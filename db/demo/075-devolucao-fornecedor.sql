-- What "Devolução de Notas Fiscais p/ Fornecedor" needs to try: a return
-- operation of type DF (CFOPs 5202/6202, PIS/COFINS CST 49, generating a
-- receivable), numbered by the plain-paper layout 41; a return reason; an
-- entry invoice of supplier 868 with 20 boxes of product 191 posted, ready
-- to be returned; the company allowing a receivable from a return; and the
-- screen in the movement menu of the demo user.
insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values
  (5202, 'DEVOLUCAO DE COMPRA PARA COMERCIALIZACAO', 'S', 'E'),
  (6202, 'DEVOLUCAO DE COMPRA PARA COMERCIALIZACAO', 'S', 'I')
on conflict do nothing;
update cfop set cfop_devolucao = 5202 where cfopcod = 1102 and cfop_devolucao is null;
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnf_cc_id, opnfcfop,
                  opnfcfopcode, opnfcfopcodi, opnfpis_cst, opnfcpr, opnfcv, opnfcped, opnfgt, opnfsit,
                  opnftipoemissaonf, opnfbloqest) values
  (7140, 'DEVOLUCAO PARA FORNECEDOR', 'NF', 'S', 'DF', 'GC', 1, 6, 'S', 5202, 6202, '49', 'S', 'N', 'N', 'N', 'A',
   'P', 'N');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (191, 7140, 41);
insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_penalidade, tdvnf_trataavaria) values
  (7140, 'MERCADORIA EM DESACORDO COM O PEDIDO', 0, 'N') on conflict do nothing;
update conf set conf_perm_cpr_nfdev = 'S' where confempparcod = 191;

insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nftipoemissao, nfdtemi, nfdtsai,
                nfvl, nfvlpro, nfbcicms, nfvlicms, nfobs)
values (nextval('nf_nfcod_seq'), 191, 868, 45120, '1', 251, 'SA', 'T', now(), now(), 3584.00, 3584.00, 3584.00,
        430.08, 'ENTRADA PARA DEVOLUCAO');
insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie)
  values (currval('nf_nfcod_seq'), 191, 868, 45120, '1');
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiseq, nfiprocod, nfiuvecod,
                 nfiuvedes, nfiuveun, nfiuvemult, nfiqtde, nfivlunit, nfivl, nficfopcod, nficstcod, nfibcicms,
                 nfialiqicms, nfivlicms, nficstpiscofinscod)
select currval('nf_nfcod_seq'), 191, 868, 45120, '1', 1, 191, u.uvecod, u.uvedes, u.uveun, u.uvemult, 20, 179.20,
       3584.00, 1102, '000', 3584.00, 12, 430.08, '50'
  from uve u where u.uveprocod = 191 and u.uvetipo = 'P';

insert into menu values (7140, 'Devolução p/ Fornecedor', 3, '7140', 'formnfdev', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formnfdev');
