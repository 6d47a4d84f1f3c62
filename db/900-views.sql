-- Views read by screens and reports. They are read-only; callers filter
-- statuses themselves unless a view says otherwise.

-- Financial documents named after titles: one row per document, with its
-- management account.
create view sd.vw_cpr as
select d.doccod as cpr_cod,
       d.docempparcod as cpr_emp_cod,
       d.docdevparcod as cpr_dev_cod,
       d.docsta as cpr_sta,
       d.doctipo as cpr_tipo,
       d.doc_notafiscal as cpr_nfnum,
       c.conta_descricao as cpr_conta_des,
       d.docdemi as cpr_dtemi,
       d.docdvenc as cpr_dtvenc,
       d.docdpag as cpr_dtpag,
       d.docv as cpr_vl,
       d.docv - coalesce(d.docdescb, 0) + coalesce(d.docjurosb, 0) + coalesce(d.docmultab, 0) as cpr_vlpag,
       d.docobs as cpr_obs
  from doc d
  left join conta c on c.conta_id = d.doc_conta_id;

-- Receivables for the customer and representative screens: every receivable
-- document ('EFETIVADO'), with its interest and amount due up to its payment
-- (or today while open), and the instalments of receivable titles that have
-- no document yet ('TRANSITO'). The write-off time goes by two names.
create view sd.vw_creceb as
select d.docempparcod as creceb_emp_cod,
       d.doccod as creceb_cod,
       d.docdevparcod as creceb_dev_cod,
       d.docparc::varchar as creceb_parc,
       d.doc_notafiscal::varchar as creceb_nfnum,
       d.docdbai as creceb_bai_dt,
       d.docdbai as creceb_dtbai,
       'EFETIVADO'::varchar as creceb_situacao,
       d.docsta::varchar as creceb_sta,
       d.doctipo::varchar as creceb_tipo,
       d.docnum::varchar as creceb_docnum,
       d.docdemi as creceb_dtemi,
       d.docdlan as creceb_dtlan,
       d.docdvenc as creceb_dtvenc,
       d.docdpag as creceb_dtpag,
       d.doctccod as creceb_tc_cod,
       t.tcdes as creceb_tc_des,
       t.tctdoc::varchar as creceb_tc_tdoc,
       t.tcban as creceb_tcban_cod,
       bt.bandes as creceb_tcban_des,
       bd.bandes as creceb_ban_des,
       d.docag as creceb_cheq_agencia,
       d.doccc as creceb_cheq_contacorr,
       d.docnn as creceb_nossonum,
       d.docv as creceb_vl,
       d.docv as creceb_vlprinc,
       d.docv - coalesce(d.docdescb, 0) as creceb_vlcomdesc,
       j.fcalcjurosvljuros as creceb_vljuros,
       d.docmultab as creceb_vlmulta,
       d.docv + j.fcalcjurosvljuros as creceb_vlatual,
       f_atraso(d.docdbai, d.docdvenc, d.docdpag) as creceb_atraso,
       d.doc_valor_protesto as creceb_vlprotesto,
       d.doc_orgao_protesto::varchar as creceb_orgaoprotesto,
       d.docavalistaparcod as creceb_avalista,
       d.docobs::varchar as creceb_obs
  from doc d
  left join tc t on t.tccod = d.doctccod
  left join ban bt on bt.bancod = t.tcban
  left join ban bd on bd.bancod = d.docbancod
  cross join lateral f_calc_juros(d.docempparcod, d.docdvenc, d.docv, 'J',
                                  coalesce(d.docdpag, d.docdbai, current_date)::date) j
 where d.doctipo like 'CR%'
union all
select c.cprempparcod,
       c.cprcod,
       coalesce(c.cprdevparcod, c.cprparcod),
       p.cprpgcod::varchar,
       c.cpr_notafiscal::varchar,
       null::timestamp,
       null::timestamp,
       'TRANSITO'::varchar,
       p.cprpgsta::varchar,
       c.cprtipo::varchar,
       p.cprpgnumdoc::varchar,
       c.cprdemi,
       c.cprdlan,
       p.cprpgdvenc,
       null::timestamp,
       p.cprpgtccod,
       t.tcdes,
       t.tctdoc::varchar,
       t.tcban,
       bt.bandes,
       null::varchar,
       null::varchar,
       null::varchar,
       null::varchar,
       p.cprpgv,
       p.cprpgv,
       p.cprpgv,
       0::numeric,
       0::numeric,
       p.cprpgv,
       f_atraso(null, p.cprpgdvenc, null),
       null::numeric,
       null::varchar,
       null::integer,
       p.cprpgobs::varchar
  from cprpg p
  join cpr c on c.cprempparcod = p.cprpgcprempparcod and c.cprcod = p.cprpgcprcod
  left join tc t on t.tccod = p.cprpgtccod
  left join ban bt on bt.bancod = t.tcban
 where c.cprtipo like 'CR%' and p.cprpgsta = 'A';

-- Cash movements in effect, with register, account, account group, cost
-- centre, document and partner; signed (cxmv_vlnat, cxmv_natureza) by the
-- one rule of cash money, f_cxmv_sinal, as the closing signs them.
create view sd.vw_cxmv as
select m.cxmvcod as cxmv_cod,
       m.cxmvempparcod as cxmv_emp_cod,
       m.cxmvsta,
       m.cxmvdoccod as cxmv_doc_cod,
       m.cxmvcxcod as cxmv_cx_cod,
       x.cxdes as cxmv_cx_des,
       x.cx_conta_contabil as cxmv_cx_conta_contabil,
       m.cxmvv as cxmv_vl,
       f_cxmv_sinal(c.conta_tipo, m.cxmvtipo) * m.cxmvv as cxmv_vlnat,
       case when f_cxmv_sinal(c.conta_tipo, m.cxmvtipo) < 0 then 'DEBITO' else 'CREDITO' end::varchar(7)
         as cxmv_natureza,
       m.cxmvtipo as cxmv_tipo,
       m.cxmv_d_conc as cxmv_dtconc,
       m.cxmvdlanc as cxmv_dtlan,
       coalesce(m.cxmvtccod, d.doctccod) as cxmv_tc_cod,
       t.tctdoc as cxmv_tc_tdoc,
       d.docparc as cxmv_parc,
       coalesce(d.doc_notafiscal, m.cxmvnumdoc) as cxmv_numdoc,
       coalesce(d.docdevparcod, m.cxmvparcod) as cxmv_par_cod,
       p.pardes as cxmv_par_des,
       m.cxmv_conta_id as cxmv_conta_cod,
       c.conta_descricao as cxmv_conta_des,
       g.gc_id as cxmv_grupoconta_cod,
       g.gc_descricao as cxmv_grupoconta_des,
       m.cxmv_cc_id as cxmv_cc_cod,
       cc.cc_descricao as cxmv_cc_desc,
       m.cxmvobs as cxmv_obs,
       u.pardes as cxmv_fun_des,
       tm.tcxmvdes as cxmv_tcxmv_desc,
       m.cxmvcheckdt as cxmv_checkdt,
       m.cxmvcheckusuparcod as cxmv_check_par_cod
  from cxmv m
  join cx x on x.cxcod = m.cxmvcxcod
  left join doc d on d.doccod = m.cxmvdoccod
  left join tc t on t.tccod = coalesce(m.cxmvtccod, d.doctccod)
  left join par p on p.parcod = coalesce(d.docdevparcod, m.cxmvparcod)
  left join conta c on c.conta_id = m.cxmv_conta_id
  left join grupo_conta g on g.gc_id = c.conta_gc_id
  left join centro_custo cc on cc.cc_id = m.cxmv_cc_id
  left join par u on u.parcod = m.cxmvfunparcod
  left join tcxmv tm on tm.tcxmvcod = m.cxmvtcxmvcod
 where m.cxmvsta = 'B';

-- The same movements under the names of the bank statement.
create view sd.vw_cxmv_dados as
select v.cxmv_cx_des as caixa,
       v.cxmv_cx_cod as caixa_id,
       v.cxmv_emp_cod as filial_id,
       v.cxmv_cod as id,
       v.cxmv_vl as vl,
       v.cxmv_vlnat as vlnat,
       v.cxmv_dtconc as dtconc,
       v.cxmv_dtlan as dtlan,
       v.cxmv_tc_tdoc as tipocobranca,
       v.cxmv_tc_cod as cobranca_id,
       v.cxmv_parc as parc,
       v.cxmv_numdoc as numdocumento,
       v.cxmv_par_cod as parceiro_id,
       v.cxmv_par_des as parceiro,
       v.cxmv_conta_cod as conta_id,
       v.cxmv_conta_des as conta,
       c.conta_codigo,
       d.docdvenc as conta_dvenc,
       d.docdemi as conta_dtemi,
       c.conta_conta_contabil as conta_contabil,
       v.cxmv_natureza as natureza,
       v.cxmv_cc_cod as cc_id,
       v.cxmv_cc_desc as cc,
       v.cxmv_obs as observacao,
       v.cxmv_fun_des as funcionario,
       v.cxmv_tcxmv_desc as tipo_movimento,
       v.cxmv_checkdt as checkdt,
       v.cxmv_check_par_cod as chack_funcionario_id
  from sd.vw_cxmv v
  left join conta c on c.conta_id = v.cxmv_conta_cod
  left join doc d on d.doccod = v.cxmv_doc_cod;

-- Net movement per register and reconciliation day, over the same rows as
-- the bank statement, so that every day listed there has its balance row.
create view sd.vw_fech_caixa as
select 1 as cliente_id,
       v.filial_id,
       e.pardes as filial,
       e.parfan as fantasiafilial,
       v.dtconc as dtmov,
       v.caixa_id,
       sum(v.vlnat) as vlmov,
       sum(case when v.natureza = 'CREDITO' then v.vl else 0 end) as vlentrada,
       sum(case when v.natureza = 'DEBITO' then v.vl else 0 end) as vlsaida
  from sd.vw_cxmv_dados v
  left join par e on e.parcod = v.filial_id
 group by v.filial_id, e.pardes, e.parfan, v.dtconc, v.caixa_id;

-- Each register's balance before the day: its movements in effect counted on
-- their reconciliation day, signed by f_cxmv_sinal as the closing and the
-- statement sign them (a movement without an account by its direction).
-- Every register has
-- its row, 0 when nothing counts. Plain SQL grouped by the register, so
-- that the planner inlines it and drops it from a query that joins it by
-- register without reading its balance (the cash statement's summaries do);
-- here, after the accounts, since a SQL body is checked when created.
create function f_retornar_saldo_anterior(p_data date)
returns table (fretsaldocxcod integer, fretsaldovlsaldo numeric)
language sql stable as $$
  select x.cxcod,
         coalesce(sum(f_cxmv_sinal(c.conta_tipo, m.cxmvtipo) * m.cxmvv), 0)
    from cx x
    left join (cxmv m left join conta c on c.conta_id = m.cxmv_conta_id)
      on m.cxmvcxcod = x.cxcod and m.cxmvsta = 'B' and m.cxmv_d_conc < p_data
   group by x.cxcod
$$;

-- Invoiced items: one row per invoice item with its invoice, operation,
-- company, customer, representative, product hierarchy and supplier.
create view sd.vw_fat as
select n.nfcod as fat_nf_cod,
       n.nfnum as fat_nf_num,
       n.nfserie as fat_nf_serie,
       n.nfsta as fat_nf_sta,
       n.nfdtemi as fat_nf_dtemi,
       n.nfcadhorario as fat_nf_dtlan,
       n.nfdtsai as fat_nf_dtsai,
       n.nfempparcod as fat_emp_cod,
       e.pardes as fat_emp_des,
       e.parfan as fat_emp_fan,
       n.nfparcod as fat_par_cod,
       c.pardes as fat_par_des,
       c.parfan as fat_par_fan,
       c.pardes as fat_par_despadrao,
       n.nfopnfcod as fat_opnf_cod,
       o.opnfdes as fat_opnf_des,
       o.opnftopnfcod as fat_opnf_tipo,
       o.opnftopnfcod as fat_opnftipo_cod,
       o.opnfsta as fat_opnf_sta,
       n.nfrcaparcod as fat_rca_cod,
       r.pardes as fat_rca_des,
       r.parfan as fat_rca_fan,
       i.nfipcrceperccom as fat_rca_perccom,
       ce.crceperccom as fat_rca_perccom_dc,
       dv.tdvnf_penalidade as fat_penalidade_dc,
       rc.rcasupparcod as fat_sup_cod,
       cl.cliloccod as fat_loc_cod,
       l.locdes as fat_loc_des,
       n.nfplpgcod as fat_plpg_cod,
       pg.plpgdes as fat_plpg_des,
       n.nftccod as fat_tc_cod,
       t.tcdes as fat_tc_des,
       p.prodeppcod as fat_depp_cod,
       dp.deppdes as fat_depp_des,
       p.prosecpcod as fat_secp_cod,
       sp.secpdes as fat_secp_des,
       p.procatcod as fat_cat_cod,
       ct.catdes as fat_cat_des,
       p.proscatcod as fat_scat_cod,
       sc.scatdes as fat_scat_des,
       f.fpeforparcod as fat_forn_cod,
       fp.pardes as fat_forn_des,
       fp.parfan as fat_forn_fan,
       i.nfiprocod as fat_pro_cod,
       i.nfiqtde * coalesce(i.nfiuvemult, 1) as fat_qtmult,
       i.nfivl as fat_vl,
       i.nfivltabunit * i.nfiqtde as fat_vltab,
       case when o.opnftopnfcod = 'TR' then i.nfivl else 0 end as fat_vl_tr,
       case when o.opnftopnfcod in ('BO', 'BV') then i.nfivl else 0 end as fat_vl_bo,
       case when o.opnftopnfcod = 'DC' then i.nfivl else 0 end as fat_vl_dc,
       i.nficustoreal as fat_custo
  from nfi i
  join nf n on n.nfcod = i.nfinfcod
  join opnf o on o.opnfcod = n.nfopnfcod
  left join par e on e.parcod = n.nfempparcod
  left join par c on c.parcod = n.nfparcod
  left join cli cl on cl.cliparcod = n.nfparcod
  left join loc l on l.loccod = cl.cliloccod
  left join par r on r.parcod = n.nfrcaparcod
  left join rca rc on rc.rcaparcod = n.nfrcaparcod
  left join crce ce on ce.crceempparcod = n.nfempparcod and ce.crcecrcod = rc.rcacrcod
                   and ce.crcececod = i.nficecod
  left join tdvnf dv on dv.tdvnf_id = n.nfmotivdevolnfcod
  left join plpg pg on pg.plpgcod = n.nfplpgcod
  left join tc t on t.tccod = n.nftccod
  left join pro p on p.procod = i.nfiprocod
  left join depp dp on dp.deppcod = p.prodeppcod
  left join secp sp on sp.secpcod = p.prosecpcod
  left join cat ct on ct.catcod = p.procatcod
  left join scat sc on sc.scatcod = p.proscatcod
  left join fpe f on f.fpeprocod = i.nfiprocod and f.fpeempparcod = n.nfempparcod and f.fpetipo = 'P'
  left join par fp on fp.parcod = f.fpeforparcod;

-- Stock and purchase figures per company and product, with its main
-- packaging, its principal supplier and its turnover over the last 90 days.
-- The turnover is summed per row, from the product's own invoice lines, so
-- that a list of a few products reads only their sales.
create view sd.vw_est as
select s.estprocod as est_pro_cod,
       s.estempparcod as est_emp_cod,
       p.prodes as est_pro_des,
       u.uvecod as est_uve_cod,
       u.uvedes as est_uve_des,
       u.uveun as est_uve_un,
       s.estdtultentr as est_dtultentr,
       s.estqtdeultentr / nullif(u.uvemult, 0) as est_qtultentr,
       s.estvlnfultentr as est_vlultentr,
       s.estqtde as est_qt,
       s.estqtde - s.estqtderes - s.estqtdebloq - s.estqtdepend - s.estqtdediverg as est_qtdisp,
       g.girodia as est_girodia,
       s.estqtde / nullif(g.girodia, 0) as est_duracao,
       (s.estqtde - s.estqtderes - s.estqtdebloq - s.estqtdepend - s.estqtdediverg)
         / nullif(g.girodia, 0) as est_duracaodisp,
       s.estqtdemin as est_qtmin,
       s.estqtdecompra as est_qtcompra,
       s.estaprovcredicms as est_aprovcredicms,
       s.estcustoreal as est_custoreal,
       s.estcustocompra as est_custocompra,
       f.fpeforparcod as est_forn_cod,
       coalesce(s.estforalinha, 'N') as est_foralinha,
       p.prodeppcod as est_depp_cod,
       p.prosecpcod as est_secp_cod,
       p.procatcod as est_cat_cod,
       p.proscatcod as est_scat_cod
  from est s
  join pro p on p.procod = s.estprocod
  left join uve u on u.uveprocod = s.estprocod and u.uvetipo = 'P' and u.uveestempparcod is null
  left join fpe f on f.fpeprocod = s.estprocod and f.fpeempparcod = s.estempparcod and f.fpetipo = 'P'
  left join lateral (select sum(fat_qtmult) / 90 as girodia
                       from sd.vw_fat
                      where fat_emp_cod = s.estempparcod and fat_pro_cod = s.estprocod
                        and fat_opnftipo_cod in ('VE', 'VI', 'VV') and fat_nf_sta is distinct from 'EX'
                        and fat_nf_dtemi >= current_date - 90) g on true;

-- Cash-flow lines of the accounts shown in the cash flow: realised
-- movements (signed by f_cxmv_sinal, as the closing and the statement sign
-- them), open receivables (due or overdue) and open payables.
create view sd.vw_fluxo_caixa as
select m.cxmv_d_conc::date as dt,
       case when f_cxmv_sinal(c.conta_tipo, m.cxmvtipo) < 0 then 'SAIDA' else 'ENTRADA' end::varchar(20) as tipo,
       c.conta_descricao as descricao,
       m.cxmvv as vl
  from cxmv m
  join conta c on c.conta_id = m.cxmv_conta_id and c.contaapresentafluxocaixa = 'S'
 where m.cxmvsta = 'B' and m.cxmv_d_conc is not null
union all
select d.docdvenc::date,
       case when d.doctipo like 'CP%' then 'SAIDA'
            when d.docdvenc < current_date then 'ENTRADA_INADIMPLENTE'
            else 'ENTRADA' end::varchar(20),
       c.conta_descricao,
       d.docv
  from doc d
  join conta c on c.conta_id = d.doc_conta_id and c.contaapresentafluxocaixa = 'S'
 where d.docdbai is null and d.docsta not in ('BA', 'AN', 'CS', 'EX', 'RN')
   and (d.doctipo like 'CR%' or d.doctipo like 'CP%');

-- Orders with their operation's kind and status.
create view sd.vw_pv as
select p.pvempparcod as pv_emp_cod,
       p.pvcod as pv_cod,
       p.pvvltotal as pv_vl,
       p.pvsta as pv_sta,
       p.pvcadhorario as pv_dtlan,
       o.opnftopnfcod as pv_opnftipo_cod,
       o.opnfsta as pv_opnf_sta
  from pv p
  left join opnf o on o.opnfcod = p.pvopnfcod;

-- Payroll periods that may still be made: last, this and next year, months
-- 1 to 12 and the two thirteenth-salary periods, less those already made.
create view vw_folhasdisponiveis as
select a.ano::integer as ano,
       m.mescod,
       m.mesdes::varchar(20) as mesdes
  from generate_series(extract(year from current_date)::integer - 1,
                       extract(year from current_date)::integer + 1) a(ano)
 cross join (values (1, 'JANEIRO'), (2, 'FEVEREIRO'), (3, 'MARÇO'), (4, 'ABRIL'), (5, 'MAIO'),
                    (6, 'JUNHO'), (7, 'JULHO'), (8, 'AGOSTO'), (9, 'SETEMBRO'), (10, 'OUTUBRO'),
                    (11, 'NOVEMBRO'), (12, 'DEZEMBRO'), (13, '13º NOVEMBRO'), (14, '13º DEZEMBRO'))
       m(mescod, mesdes)
 where not exists (select 1 from folha f where f.folhaano = a.ano and f.folhames = m.mescod);

-- Products per packaging sub-segment and company, over the per-company
-- packaging copies (at most one row per product, packaging and company).
create view vw_produto as
select s.estprocod as procod,
       s.estprocod,
       case when g.segdes is not null and m.marcasdes is not null and ss.ssegdes is not null
            then cast(g.segdes || ' ' || m.marcasdes || ' ' || ss.ssegdes as varchar(254))
            else p.prodes end as prodes,
       p.proref,
       u.uvessegcod as ssegcod,
       u.uvessegcod,
       p.prossegcod,
       u.uvemult,
       s.estempparcod,
       s.estgtcode,
       s.estgtcodi,
       s.est_agrupamento,
       s.estclfiscal
  from uve u
  join pro p on p.procod = u.uveestprocod
  join est s on s.estprocod = p.procod and s.estempparcod = u.uveestempparcod
  left join seg g on g.segcod = p.prosegcod
  left join marcas m on m.marcascod = p.promarcascod
  left join sseg ss on ss.ssegcod = u.uvessegcod
 where u.uveestempparcod is not null;
