-- A sale printed on the pre-printed order sheet of text layout 2: its
-- operation, that layout's number sequence (series '2') with the printer
-- "<Arquivo>" (the print opens in the text editor), rice and beans summed on
-- the sheet under one product grouping, and one invoice of the operation
-- ready to print, with two receivable instalments.
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfcfop,
                  opnfcfopcode, opnfcfopcodi, opnfcpr, opnfcv, opnfcped, opnfgt, opnftipoemissaonf, opnfsit) values
  (217, 'VENDA COM FOLHA DE PEDIDO', 'NF', 'S', 'VE', 'GC', 1, 'S', 5102, 6102, 'S', 'S', 'S', 'N', 'P', 'A');
insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values (191, 217, 2, 'S');
insert into el (elempparcod, ellaycod, elseq, elserie, elimp, elqinf, elnfnum, elnfserie) values
  (191, 2, 1, '2', '<Arquivo>', 40, 1, '2');

insert into agrupamento (agr_id, agr_ref, agr_prodes, agr_embalagem, agr_un) values
  (1, 'GRAOS', 'GRAOS SELECIONADOS', 'FARDO', 'FD');
select setval('seq_agrupamento', 1);
update est set est_agrupamento = case when estprocod in (191, 272) then 1 else 0 end where estempparcod = 191;

insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdtemi, nfpesob, nfnumvol,
                nfvc, nfvlpro, nfobs, nfrcaparcod)
values (nextval('nf_nfcod_seq'), 191, 515, 1, '2', 217, 'FT', current_date, now(), 119.2, 9, 842.10, 842.10,
        'ENTREGAR PELA MANHA', 434);
-- Its items name a sample order of their own, not a demo order still to be
-- invoiced (an order with a live invoice is not invoiced again).
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfippcod, nfigtcfopcod,
                 nfigtcst, nfialiqicms)
select currval('nf_nfcod_seq'), i.pro, u.uvecod, u.uveun, i.qtde, i.total, i.total / i.qtde, 100000090, 5102, '000', 18
  from (values (191, 2, 358.80), (272, 3, 269.70), (434, 4, 213.60)) i(pro, qtde, total)
  join uve u on u.uveprocod = i.pro and u.uvetipo = 'P';
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsobs, nfsparcod) values
  (191, 515, 1, '2', 'FT', now(), '', 353);
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod, cprnfcod, cprdlan, cprvt)
values (nextval('seq_cpr191'), 191, 'CRC', 1, '2', 515, currval('nf_nfcod_seq'), now(), 842.10);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta) values
  (currval('seq_cpr191'), 191, 1, 2, current_date + 30, 421.05, 'A'),
  (currval('seq_cpr191'), 191, 2, 2, current_date + 60, 421.05, 'A');
