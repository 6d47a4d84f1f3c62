-- Counter cash desk, fiscal printers and their fiscal files.

create table ecf (
  ecfcod       integer,
  ecfempparcod integer,
  ecfserie     varchar(254),
  ecfnumserie  varchar(254),
  primary key (ecfcod)
);
create index ecf_ecfempparcod on ecf (ecfempparcod);

create sequence seq_maq_ecf;
create table maq_ecf (
  maq_ecf_id    integer,
  maq_ecf_mod   varchar(254),
  maq_ecf_fab   varchar(254),
  maq_ecf_cx    varchar(254),
  maq_empparcod integer,
  primary key (maq_ecf_id)
);
create index maq_ecf_maq_empparcod on maq_ecf (maq_empparcod);

create table nfecf (
  nfecfnfcod      integer NOT NULL,
  nfecfcupom      integer,
  nfecfnumserie   text,
  nfecfalthorario timestamp,
  primary key (nfecfnfcod)
);
-- A printer's coupon number is recorded once: two invoices on one coupon
-- of one printer (a memory started again under the same serial) are
-- refused, whatever the writer.
create unique index nfecf_numserie_cupom on nfecf (nfecfnumserie, nfecfcupom) where nfecfcupom is not null;

-- What the program asked a fiscal printer to do for an invoice's coupon and
-- has not recorded yet, written in its own transaction before the printer
-- acts and removed in the transaction that records the outcome: 'C' the
-- invoice's coupon being printed, 'X' its coupon being cancelled. The
-- printer's serial, its last document number (COO), its count of cancelled
-- coupons and its count of reductions Z (which may restart the former)
-- before the step, the coupon's number once known and how far the step
-- went (`nfecfcursoetapa`: 'A' asked, 'P' a coupon's payment sent, 'F' the
-- printer done: the coupon closed, or its cancellation confirmed) let a
-- later attempt, or the program started again, ask the printer what it did
-- instead of printing or cancelling a second time.
create table nfecfcurso (
  nfecfcursonfcod     integer NOT NULL,
  nfecfcursotipo      char(1) NOT NULL check (nfecfcursotipo in ('C', 'X')),
  nfecfcursoserie     text NOT NULL,
  nfecfcursocooantes  text,
  nfecfcursocfcantes  text,
  nfecfcursocrzantes  text,
  nfecfcursocupom     text,
  nfecfcursoetapa     char(1) NOT NULL default 'A' check (nfecfcursoetapa in ('A', 'P', 'F')),
  nfecfcursohorario   timestamp NOT NULL default localtimestamp,
  primary key (nfecfcursonfcod, nfecfcursotipo)
);
create index nfecfcurso_serie on nfecfcurso (nfecfcursoserie);

create sequence seq_sint60a;
create table sint60a (
  sint60a_id           integer,
  sint60a_arqid        integer,
  sint60a_tip          integer,
  sint60a_subtip       char(1),
  sint60a_dtemi        date,
  sint60a_numserie     char(20),
  sint60a_staliq       numeric(6,2),
  sint60a_totalparcial numeric(16,2),
  sint60a_excluido     char(1) default 'N',
  sint60a_isento       char(1) default 'N',
  primary key (sint60a_id)
);

create sequence seq_sint60d;
create table sint60d (
  sint60d_id       integer,
  sint60d_arqid    integer,
  sint60d_tip      integer,
  sint60d_subtip   char(1),
  sint60d_dtemi    date,
  sint60d_numserie char(20),
  sint60d_codpro   char(14),
  sint60d_qtde     numeric(16,3),
  sint60d_valor    numeric(16,2),
  sint60d_bcicms   numeric(16,2),
  sint60d_staliq   numeric(6,2),
  sint60d_vicms    numeric(16,2),
  primary key (sint60d_id)
);

create sequence seq_sint60i;
create table sint60i (
  sint60i_id              integer,
  sint60i_arqid           integer,
  sint60i_tip             integer,
  sint60i_subtip          char(1),
  sint60i_dtemi           date,
  sint60i_numserie        char(20),
  sint60i_modelodocfiscal char(2),
  sint60i_numordem        integer,
  sint60i_numitem         integer,
  sint60i_codpro          char(14),
  sint60i_qtde            numeric(16,3),
  sint60i_valor           numeric(16,2),
  sint60i_bcicms          numeric(16,2),
  sint60i_staliq          numeric(6,2),
  sint60i_vicms           numeric(16,2),
  sint60i_excluido        char(1),
  primary key (sint60i_id)
);

create sequence seq_sint_ecf_arqid;
create sequence seq_sint60m;
create table sint60m (
  sint60m_id               integer,
  sint60m_arqid            integer,
  sint60m_tip              integer,
  sint60m_subtip           char(1),
  sint60m_dtemi            date,
  sint60m_numserie         char(20),
  sint60m_numordem         integer,
  sint60m_modelodocfiscal  char(2),
  sint60m_contadoridia     integer,
  sint60m_contadorfdia     integer,
  sint60m_contadorz        integer,
  sint60m_contadorreinicio integer,
  sint60m_valorvendabruta  numeric(16,2),
  sint60m_totalgeral       numeric(16,2),
  primary key (sint60m_id)
);

create sequence seq_sint60r;
create table sint60r (
  sint60r_id     integer,
  sint60r_arqid  integer,
  sint60r_tip    integer,
  sint60r_subtip char(1),
  sint60r_mes    integer,
  sint60r_ano    integer,
  sint60r_codpro char(14),
  sint60r_qtde   numeric(16,3),
  sint60r_valor  numeric(16,2),
  sint60r_bcicms numeric(16,2),
  sint60r_staliq numeric(6,2),
  primary key (sint60r_id)
);

create sequence seq_sint75;
create table sint75 (
  sint75_id            integer,
  sint75_arqid         integer,
  sint75_tip           integer,
  sint75_dti           date,
  sint75_dtf           date,
  sint75_codpro        char(14),
  sint75_codncm        char(8),
  sint75_desc          char(53),
  sint75_un            char(6),
  sint75_aliqipi       numeric(6,2),
  sint75_aliqicms      numeric(6,2),
  sint75_percredbcicms numeric(6,2),
  sint75_bcicmsst      numeric(16,2),
  primary key (sint75_id)
);

create table sped_c400 (
  sped_c400_cod_mod text,
  sped_c400_ecf_mod text,
  sped_c400_ecf_fab text,
  sped_c400_ecf_cx  text,
  sped_c400_dti     date,
  sped_c400_dtf     date,
  sped_c400_cfop    integer
);

create table sped_c405 (
  sped_c405_dti          date,
  sped_c405_dtf          date,
  sped_c405_c400_ecf_fab text,
  sped_c405_cfop         integer,
  sped_c405_dt_doc       date,
  sped_c405_cro          integer,
  sped_c405_crz          integer,
  sped_c405_num_coo_fin  integer,
  sped_c405_gt_fin       numeric,
  sped_c405_vl_brt       numeric
);

create table sped_c410 (
  sped_c410_dti          date,
  sped_c410_dtf          date,
  sped_c410_c400_ecf_fab text,
  sped_c410_cfop         integer,
  sped_c410_c405_dt_doc  date,
  sped_c410_vl_pis       numeric,
  sped_c410_vl_cofins    numeric
);

create table sped_c420 (
  sped_c420_dti          date,
  sped_c420_dtf          date,
  sped_c420_c400_ecf_fab text,
  sped_c420_cfop         integer,
  sped_c420_c405_dt_doc  date,
  sped_c420_cod_tot_par  text,
  sped_c420_vlr_acum_tot numeric,
  sped_c420_nr_tot       integer,
  sped_c420_descr_nr_tot text
);

create table sped_c425 (
  sped_c425_dti          date,
  sped_c425_dtf          date,
  sped_c425_c400_ecf_fab text,
  sped_c425_cfop         integer,
  sped_c425_c405_dt_doc  date,
  sped_c425_cod_item     text,
  sped_c425_qtd          numeric,
  sped_c425_unid         text,
  sped_c425_vl_item      numeric,
  sped_c425_vl_pis       numeric,
  sped_c425_vl_cofins    numeric
);

create table sped_c460 (
  sped_c460_dti          date,
  sped_c460_dtf          date,
  sped_c460_c400_ecf_fab text,
  sped_c460_cfop         integer,
  sped_c460_c405_dt_doc  date,
  sped_c460_cod_mod      text,
  sped_c460_cod_sit      text,
  sped_c460_num_doc      integer,
  sped_c460_dt_doc       date,
  sped_c460_vl_doc       numeric,
  sped_c460_vl_pis       numeric,
  sped_c460_vl_cofins    numeric,
  sped_c460_cpf_cnpj     text,
  sped_c460_nom_adq      text
);

create table sped_c470 (
  sped_c470_dti          date,
  sped_c470_dtf          date,
  sped_c470_c400_ecf_fab text,
  sped_c470_cfop         integer,
  sped_c470_c405_dt_doc  date,
  sped_c470_cod_item     text,
  sped_c470_qtd          numeric,
  sped_c470_qtd_canc     numeric,
  sped_c470_unid         text,
  sped_c470_vl_item      numeric,
  sped_c470_cst_icms     text,
  sped_c470_cfop_reg     integer,
  sped_c470_aliq_icms    numeric,
  sped_c470_vl_pis       numeric,
  sped_c470_vl_cofins    numeric,
  sped_c470_c460_num_doc integer
);

create table sped_c490 (
  sped_c490_dti          date,
  sped_c490_dtf          date,
  sped_c490_c400_ecf_fab text,
  sped_c490_cfop         integer,
  sped_c490_c405_dt_doc  date,
  sped_c490_cst_icms     text,
  sped_c490_cfop_reg     integer,
  sped_c490_aliq_icms    numeric,
  sped_c490_vl_opr       numeric,
  sped_c490_vl_bc_icms   numeric,
  sped_c490_vl_icms      numeric,
  sped_c490_cod_obs      text
);

-- Fiscal printers are registered in maq_ecf; the cash desk looks them up in
-- ecf, which mirrors maq_ecf under the same codes.
create function f_trg_maq_ecf_ecf() returns trigger language plpgsql as $$
begin
  if tg_op in ('UPDATE', 'DELETE') then
    delete from ecf where ecfcod = old.maq_ecf_id;
  end if;
  if tg_op in ('INSERT', 'UPDATE') then
    insert into ecf (ecfcod, ecfempparcod, ecfserie, ecfnumserie)
    values (new.maq_ecf_id, new.maq_empparcod, new.maq_ecf_fab, new.maq_ecf_fab);
  end if;
  return null;
end $$;
create trigger maq_ecf_ecf after insert or update or delete on maq_ecf
  for each row execute function f_trg_maq_ecf_ecf();

-- The printer's letter code of a totaliser (F, I, N, CANC, DESC, ISS...) or
-- of an item's or a product's situation, blank for a rate: the records 60A,
-- 60D and 60I write it as the printer gave it (not in the catalogue: see
-- db/README.md).
alter table sint60a add column sint60a_codtot char(4);
alter table sint60i add column sint60i_codtot char(4);
alter table sint60d add column sint60d_codtot char(4);
alter table sint60r add column sint60r_codtot char(4);
