-- What "Devolução de Cliente" needs to try: an entry operation for customer
-- returns of own issue, numbered by the plain-paper layout 41; the sale CFOP
-- 5102 returned as 1202; two return reasons, one sending the goods to
-- damaged stock; a sale of 10 boxes of product 191 to customer 515 with its
-- NF-e row, ready to be returned; a layout of the report runner for the
-- return's print; and the screen in the movement menu of the demo user.
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnf_cc_id, opnfcfop,
                  opnfcpr, opnfcv, opnfcped, opnfgt, opnfsit, opnftipoemissaonf, opnfestpend) values
  (7131, 'DEVOLUCAO DE VENDA', 'NF', 'E', 'DC', 'GC', 1, 6, 'N', 'N', 'N', 'N', 'N', 'A', 'P', 'N'),
  (7132, 'DEVOLUCAO DE VENDA COM AVARIA', 'NF', 'E', 'DC', 'GC', 1, 6, 'N', 'N', 'N', 'N', 'N', 'A', 'P', 'S');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (191, 7131, 41), (191, 7132, 41);
insert into cfop (cfopcod, cfopdes) values (1202, 'DEVOLUCAO DE VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS')
  on conflict do nothing;
update cfop set cfop_devolucao = 1202 where cfopcod = 5102 and cfop_devolucao is null;
insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_penalidade, tdvnf_trataavaria) values
  (7131, 'PEDIDO EM DUPLICIDADE', 0, 'N'), (7132, 'MERCADORIA AVARIADA NO TRANSPORTE', 0, 'S') on conflict do nothing;

insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nftipoemissao, nfdemi, nfdtemi,
                nfdsai, nfvl, nfvlpro, nfobs, nfrcaparcod, nfvlcreddevol)
values (nextval('nf_nfcod_seq'), 191, 515, 9871, '9', 211, 'FT', 'P', current_date, now(), current_date, 1792.00,
        1792.00, 'VENDA PARA DEVOLUCAO', 434, 0);
insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie)
  values (currval('nf_nfcod_seq'), 191, 515, 9871, '9');
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiuvedes,
                 nfiuveun, nfiuvemult, nfipuvemult, nfiqtde, nfivlunit, nfivl, nficfopcod, nficstcod,
                 nficstpiscofinscod)
select currval('nf_nfcod_seq'), 191, 515, 9871, '9', 191, u.uvecod, u.uvedes, u.uveun, u.uvemult, u.uvemult, 10,
       179.20, 1792.00, 5102, '000', '07'
  from uve u where u.uveprocod = 191 and u.uvetipo = 'P';

insert into gerimpr (gerimprcodigo, gerimprrelatorio, gerimprarquivo, gerimpropgerimprcodigo, gerimprtipo,
                     gerimprpadrao)
  select 7131, 'NOTA DE DEVOLUCAO DE CLIENTE', 'th_nf_devolucao_cli', opgerimprcodigo, 'J', 'S'
    from operacaogerimpr where opgerimprsigla = 'NF_DEVOLUCAO_CLI';

insert into menu values (7131, 'Devolução de Cliente', 3, '7131', 'formdevnf', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formdevnf');
