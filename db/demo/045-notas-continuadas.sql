-- A sale printed on the continued invoice form of text layout 15: its
-- operation, that layout's number sequence (series '15') with the printer
-- "<Arquivo>" (the print opens in the text editor) and a form that holds
-- twenty item lines, and one invoice of the operation ready to print, with
-- three receivable instalments.
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfcfop,
                  opnfcfopcode, opnfcfopcodi, opnfcpr, opnfcv, opnfcped, opnfgt, opnftipoemissaonf, opnfsit) values
  (219, 'VENDA EM FORMULARIO CONTINUO', 'NF', 'S', 'VE', 'GC', 1, 'S', 5102, 6102, 'S', 'S', 'S', 'N', 'P', 'A')
on conflict do nothing;
insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values (191, 219, 15, 'S') on conflict do nothing;
insert into el (elempparcod, ellaycod, elseq, elserie, elimp, elqinf, elnfnum, elnfserie) values
  (191, 15, 1, '15', '<Arquivo>', 20, 1, '15') on conflict do nothing;

insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdtemi, nfdsai, nfpesob,
                nfpesol, nfnumvol, nfvp, nfvc, nfvlpro, nftf, nfobs, nfrcaparcod)
values (nextval('nf_nfcod_seq'), 191, 515, 1, '15', 219, 'FT', current_date, now(), current_date, 119.2, 115, 9,
        842.10, 842.10, 842.10, 'C', 'ENTREGAR PELA MANHA', 434);
-- Its items name a sample order of their own, not a demo order still to be
-- invoiced (an order with a live invoice is not invoiced again).
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfippcod, nfigtcfopcod,
                 nfigtcst, nfialiqicms)
select currval('nf_nfcod_seq'), i.pro, u.uvecod, u.uveun, i.qtde, i.total, i.total / i.qtde, 100000090, 5102, '000', 18
  from (values (191, 2, 358.80), (272, 3, 269.70), (434, 4, 213.60)) i(pro, qtde, total)
  join uve u on u.uveprocod = i.pro and u.uvetipo = 'P';
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsobs, nfsparcod) values
  (191, 515, 1, '15', 'FT', now(), '', 353);
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod, cprnfcod, cprdlan, cprvt)
values (nextval('seq_cpr191'), 191, 'CRC', 1, '15', 515, currval('nf_nfcod_seq'), now(), 842.10);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta) values
  (currval('seq_cpr191'), 191, 1, 2, current_date + 30, 280.70, 'A'),
  (currval('seq_cpr191'), 191, 2, 2, current_date + 60, 280.70, 'A'),
  (currval('seq_cpr191'), 191, 3, 2, current_date + 90, 280.70, 'A');
