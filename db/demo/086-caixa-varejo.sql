-- The retail cash desk ("Caixa Varejo"): two counter-sale invoices of
-- yesterday (series '8', counter order of channel 'BL') waiting at the desk,
-- one of MERCADO BOM PRECO in two instalments (cash and bank slip) and one of
-- SUPERMERCADO CENTRAL in cash; the demo user's employee receives on the
-- general cash register. The routine in the finance menu.
update fun set funcxcod = 1 where funparcod = 353;

insert into pv (pvempparcod, pvcod, pvnumped, pvcliparcod, pvrcaparcod, pvsta, pvopnfcod, pvplpgcod, pvtccod,
                pvcadhorario, pvdtprog, pvcanal, pvca, pvcadusuparcod, pvvltotal, pvvltotalate, pvvldesc, pvvlfrete,
                pv_apelido, pvtipofrete)
select 191, nextval('pv_pvcod_seq'), currval('pv_pvcod_seq'), c.cli, 434, 'FT', 211, 1, 1, now() - interval '1 day',
       current_date - 1, 'BL', 'BL', 353, c.total, c.total, 0, 0, c.apelido, '9'
  from (values (515, 89.70, 'BALCAO BOM PRECO'), (604, 35.96, 'BALCAO CENTRAL')) c(cli, total, apelido);

insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdtemi, nfvc, nfvl, nfvlpro,
                nftccod, nfplpgcod, nfrcaparcod)
select nextval('nf_nfcod_seq'), 191, n.cli, n.num, '8', 211, 'FT', current_date - 1, now() - interval '1 day', n.total,
       n.total, n.total, 1, 1, 434
  from (values (515, 9301, 89.70), (604, 9302, 35.96)) n(cli, num, total);

-- One item of the counter order on each invoice.
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfippcod, nfiprocod, nfiuvecod, nfiuveun,
                 nfiuvemult, nfiqtde, nfivt, nfivltabunit, nfivlunit)
select nf.nfcod, 191, nf.nfparcod, nf.nfnum, nf.nfserie, pv.pvcod, 191, u.uvecod, u.uveun, u.uvemult,
       round(nf.nfvc / 29.90), nf.nfvc, 29.90, 29.90
  from nf
  join pv on pv.pvempparcod = 191 and pv.pvcliparcod = nf.nfparcod and pv.pvca = 'BL'
  join uve u on u.uveprocod = 191 and u.uvetipo = 'P'
 where nf.nfempparcod = 191 and nf.nfserie = '8' and nf.nfnum in (9301, 9302);

-- Their receivables: 9301 half in cash today, half by bank slip in 30 days;
-- 9302 in cash.
insert into cpr (cprcod, cprempparcod, cprtipo, cprmodg, cprdocnum, cprdocserie, cprparcod, cprdevparcod, cprrcaparcod,
                 cprnfcod, cprdemi, cprdlan, cprvt, cpr_conta_id, cpr_cc_id, cpr_cart_codigo, cpr_notafiscal)
select nextval('seq_cpr191'), 191, 'CRC', 'FT', nf.nfnum, '8', nf.nfparcod, nf.nfparcod, 434, nf.nfcod,
       current_date - 1, now() - interval '1 day', nf.nfvc, 1, 6, 1, nf.nfnum::text
  from nf where nf.nfempparcod = 191 and nf.nfserie = '8' and nf.nfnum in (9301, 9302) order by nf.nfnum;
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgparc, cprpgtccod, cprpgdvenc, cprpgdvenco, cprpgv,
                   cprpgsta, cprpg_d_lanc, cprpg_d_competencia)
select cprcod, 191, p.n, p.parc, p.tc, current_date + p.dias, current_date + p.dias, p.valor, 'A', now(), now()
  from cpr
  join (values (9301, 1, '1/2', 1, 0, 44.85), (9301, 2, '2/2', 2, 30, 44.85), (9302, 1, '1/1', 1, 0, 35.96))
       p(num, n, parc, tc, dias, valor) on p.num = cprdocnum
 where cprempparcod = 191 and cprdocserie = '8';

insert into menu values (11581, 'Caixa Varejo', 7, '4221', 'frmcxvarejo', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'frmcxvarejo');
