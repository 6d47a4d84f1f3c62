-- What the loading by invoices needs to try: an invoice of today to the
-- customer BOM PRECO on no loading yet, from an order of its own invoiced
-- by telesales. "Carregamento por Notas" lists it under "Selecionar Notas"
-- for a new loading; saving puts the invoice and its order on the loading.
insert into pv (pvempparcod, pvcod, pvnumped, pvcliparcod, pvrcaparcod, pvparcod, pvsta, pvopnfcod, pvplpgcod, pvppcod,
                pvtccod, pvcadhorario, pvdtprog, pvcanal, pvcadusuparcod, pvvltotal, pvvltotalate, pvvldesc, pvvlfrete,
                pvtipofrete) values
  (191, 302010001, 302010001, 515, 434, 434, 'FT', 211, 2, 16101, 16101, now(), current_date, 'TL', 353, 202.20,
   202.20, 0, 0, '0');

insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfespecie, nfdemi, nfdtemi,
                nfcadhorario, nfdlan, nfvc, nfvlpro, nfrcaparcod, nfplpgcod, nftccod, nfcadusuparcod)
values (nextval('nf_nfcod_seq'), 191, 515, 30201, '1', 211, 'FT', 'NF', current_date, now(), now(), now(), 202.20,
        202.20, 434, 2, 16101, 353);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiuvemult, nfiqtde, nfivt, nfivltabunit, nfivlunit,
                 nfippcod, nfipprocod, nfigtcfopcod, nfigtcst, nfialiqicms)
select currval('nf_nfcod_seq'), 191, u.uvecod, u.uveun, u.uvemult, 3, 202.20, 67.40, 67.40, 302010001, 191, 5102,
       '000', 18
  from uve u where u.uveprocod = 191 and u.uvetipo = 'P';
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsobs, nfsparcod)
  values (191, 515, 30201, '1', 'FT', now(), 'Nota fiscal faturada.', 353);
