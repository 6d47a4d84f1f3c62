-- A sale printed on the pre-printed form of text layout 37, whose footer
-- names the carrier (here the driver, as the invoice has no carrier), the
-- delivery van's plate and its state and the order's payment plan: its
-- operation, that layout's number sequence (series '37') with the printer
-- "<Arquivo>" (the print opens in the text editor), and one invoice of the
-- operation ready to print, with two receivable instalments.
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfcfop,
                  opnfcfopcode, opnfcfopcodi, opnfcpr, opnfcv, opnfcped, opnfgt, opnftipoemissaonf, opnfsit) values
  (223, 'VENDA COM TRANSPORTE PROPRIO', 'NF', 'S', 'VE', 'GC', 1, 'S', 5102, 6102, 'S', 'S', 'S', 'N', 'P', 'A')
on conflict do nothing;
insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values (191, 223, 37, 'S') on conflict do nothing;
insert into el (elempparcod, ellaycod, elseq, elserie, elimp, elqinf, elnfnum, elnfserie) values
  (191, 37, 1, '37', '<Arquivo>', 30, 1, '37') on conflict do nothing;

insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdtemi, nfdsai, nfpesob,
                nfpesol, nfnumvol, nfvp, nfvc, nfvlpro, nftf, nfobs, nfrcaparcod, nfmotcod, nfveicod)
select nextval('nf_nfcod_seq'), 191, 515, 1, '37', 223, 'FT', current_date, now(), current_date, 119.2, 115, 9,
       842.10, 842.10, 842.10, 'C', 'ENTREGAR PELA MANHA', 434, v.veimotcod, v.veicod
  from vei v where v.veicod = 11301;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfippcod, nfigtcfopcod,
                 nfigtcst, nfialiqicms)
select currval('nf_nfcod_seq'), i.pro, u.uvecod, u.uveun, i.qtde, i.total, i.total / i.qtde, 100000000, 5102, '000', 18
  from (values (191, 2, 358.80), (272, 3, 269.70), (434, 4, 213.60)) i(pro, qtde, total)
  join uve u on u.uveprocod = i.pro and u.uvetipo = 'P';
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsobs, nfsparcod) values
  (191, 515, 1, '37', 'FT', now(), '', 353);
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod, cprnfcod, cprdlan, cprvt)
values (nextval('seq_cpr191'), 191, 'CRC', 1, '37', 515, currval('nf_nfcod_seq'), now(), 842.10);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta) values
  (currval('seq_cpr191'), 191, 1, 2, current_date + 30, 421.05, 'A'),
  (currval('seq_cpr191'), 191, 2, 2, current_date + 60, 421.05, 'A');
