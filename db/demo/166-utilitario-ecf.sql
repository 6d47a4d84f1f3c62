-- What a new user needs to try the fiscal-printer utility ("Utilitário
-- ECF"): the routine in the menu with the demo user's rights, and one
-- invoice of series 'ECF' whose fiscal coupon is not printed yet (the
-- consumer sale operation 296 of 165-cupom-fiscal.sql, an invoiced counter
-- order of customer 515 paid in cash, two items with their ICMS rate). The
-- database gives it its nfecf row, so it is listed on the tab "Impressão de
-- Cupom".
insert into menu values (16601, 'Utilitário ECF', 9, '6082', 'formecfutil', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formecfutil');

insert into pv (pvempparcod, pvcod, pvnumped, pvcliparcod, pvrcaparcod, pvsta, pvopnfcod, pvplpgcod, pvtccod,
                pvcadhorario, pvdtprog, pvcanal, pvcadusuparcod, pvvltotal, pvvltotalate, pvvldesc, pvvlfrete,
                pvtipofrete, pvnomecliente)
values (191, nextval('pv_pvcod_seq'), currval('pv_pvcod_seq'), 515, 434, 'FT', 296, 2, 1, now(), current_date, 'BL',
        353, 628.50, 628.50, 0, 0, '0', 'CONSUMIDOR DA DEMONSTRACAO');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nftipoemissao, nfdemi, nfdtemi,
                nfdsai, nfcadhorario, nfvc, nfvl, nfvlpro, nfobs, nfrcaparcod, nftccod, nfplpgcod, nfpvcod)
values (nextval('nf_nfcod_seq'), 191, 515, 9901, 'ECF', 296, 'FT', 'P', current_date, now(), current_date, now(),
        628.50, 628.50, 628.50, 'CUPOM A IMPRIMIR', 434, 1, 2, currval('pv_pvcod_seq'));
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiseq, nfiprocod, nfiuvecod, nfiuveun,
                 nfiuvemult, nfiqtde, nfivlunit, nfivt, nfialiqicms, nficstcod, nfigtcfopcod, nfigtcst, nfippcod)
select currval('nf_nfcod_seq'), 191, 515, 9901, 'ECF', i.seq, i.pro, u.uvecod, u.uveun, u.uvemult, i.qtde,
       round(i.total / i.qtde, 4), i.total, 18, '000', 5102, '000', currval('pv_pvcod_seq')
  from (values (1, 191, 2, 358.80), (2, 272, 3, 269.70)) i(seq, pro, qtde, total)
  join uve u on u.uveprocod = i.pro and u.uvetipo = 'P';
