-- What the cancellation screens need to try: a managerial sale operation
-- (the cancellation screen offers invoices of managerial operations only),
-- the demo user's right to cancel invoices, one invoice of that operation to
-- cancel (with an instalment), and one invoice already cancelled, whose
-- receipt can be printed and whose cancellation can be reversed. The
-- maintenance of outgoing invoices corrects either.
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfcfop,
                  opnfcfopcode, opnfcfopcodi, opnfcpr, opnfcv, opnfcped, opnfgt, opnftipoemissaonf, opnfsit) values
  (218, 'VENDA GERENCIAL', 'NF', 'S', 'VE', 'G', 1, 'S', 5102, 6102, 'S', 'S', 'S', 'N', 'P', 'A')
  on conflict do nothing;
insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values (191, 218, 41, 'S') on conflict do nothing;
insert into privesp values (353, 'PERMITIR_CANCELAR_NF') on conflict do nothing;

insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nftipoemissao, nfdemi, nfdtemi,
                nfdsai, nfvc, nfvlpro, nfobs, nfrcaparcod)
values (nextval('nf_nfcod_seq'), 191, 515, 9801, '9', 218, 'FT', 'P', current_date, now(), current_date, 628.50,
        628.50, 'NOTA PARA CANCELAR', 434);
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiuveun,
                 nfiuvemult, nfiqtde, nfivt, nfigtcfopcod, nfigtcst)
select currval('nf_nfcod_seq'), 191, 515, 9801, '9', i.pro, u.uvecod, u.uveun, u.uvemult, i.qtde, i.total, 5102, '000'
  from (values (191, 2, 358.80), (272, 3, 269.70)) i(pro, qtde, total)
  join uve u on u.uveprocod = i.pro and u.uvetipo = 'P';
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsobs, nfsparcod) values
  (191, 515, 9801, '9', 'FT', now(), '', 353);
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod, cprdevparcod, cprnfcod, cprdlan,
                 cprvt)
values (nextval('seq_cpr191'), 191, 'CRC', 9801, '9', 515, 515, currval('nf_nfcod_seq'), now(), 628.50);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta) values
  (currval('seq_cpr191'), 191, 1, 2, current_date + 30, 628.50, 'A');

insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nftipoemissao, nfdemi, nfdtemi,
                nfdsai, nfvc, nfvlpro, nfobs, nfrcaparcod)
values (nextval('nf_nfcod_seq'), 191, 515, 9802, '9', 218, 'EX', 'P', current_date, now(), current_date, 213.60,
        213.60, 'NOTA CANCELADA', 434);
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiuveun,
                 nfiuvemult, nfiqtde, nfivt, nfigtcfopcod, nfigtcst)
select currval('nf_nfcod_seq'), 191, 515, 9802, '9', 434, u.uvecod, u.uveun, u.uvemult, 4, 213.60, 5102, '000'
  from uve u where u.uveprocod = 434 and u.uvetipo = 'P';
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsdhf, nfsobs, nfsparcod) values
  (191, 515, 9802, '9', 'FT', now() - interval '1 day', now(), '', 353),
  (191, 515, 9802, '9', 'EX', now(), null, 'Nota fiscal cancelada.', 353);
