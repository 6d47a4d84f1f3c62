-- The retail order screen's counter sale, invoiced as it is saved and
-- printed at once on the pre-printed form of text layout 21: an operation of
-- its own for the screen, that layout's number sequence (series '3') with
-- the printer "<Arquivo>" (the invoice, "Nota.txt" on the desktop, opens in
-- the text editor) and 40 body lines to a form. The company keeps each
-- layout's printer (no printer question at the counter).
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfcfop,
                  opnfcfopcode, opnfcfopcodi, opnfcpr, opnfcv, opnfcped, opnfgt, opnftipoemissaonf, opnfsit) values
  (291, 'VENDA NO BALCAO', 'NF', 'S', 'VE', 'GC', 1, 'S', 5102, 6102, 'S', 'S', 'S', 'N', 'P', 'A');
insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values (191, 291, 21, 'S');
insert into el (elempparcod, ellaycod, elseq, elserie, elimp, elqinf, elnfnum, elnfserie) values
  (191, 21, 0, '3', '<Arquivo>', 40, 0, '3');
update conf set conf_opnf_pvvarejo = 291, conf_balcao_nf_escolhe_impr = 'N' where confempparcod = 191;
