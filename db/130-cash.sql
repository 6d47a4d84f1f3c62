-- Cash registers and cheques.

create sequence seq_cheque;
create table cheque (
  cheq_id        integer,
  cheq_dlanc     timestamp,
  cheq_funparcod integer,
  cheq_numero    text,
  cheq_valor     numeric,
  cheq_ban_id    integer,
  cheq_agencia   varchar(10),
  cheq_ccorr     varchar(10),
  cheq_emitente  varchar(40),
  cheq_nominal   varchar(254),
  cheq_juros     numeric,
  primary key (cheq_id)
);

create sequence seq_cx;
create table cx (
  cxempparcod       integer,
  cxcod             integer,
  cxdes             varchar(40),
  cxbancod          integer,
  cxag              varchar(10),
  cxcc              varchar(10),
  cxsigla           char(2),
  cxcheque          integer,
  cxdvcc            integer,
  cxdvag            integer,
  cxtipo            text,
  cxsta             char(1),
  cxseqret          integer,
  cxseqretdesc      integer,
  cxusaseq          char(1),
  cxcontrato        integer,
  cxusaofx          char(1),
  cx_conta_contabil varchar(50),
  cxcodhistcont     integer,
  cxmvsaldo         numeric,
  cxsaldo           numeric,
  primary key (cxcod)
);
create index cx_cxdes_trgm on cx using gin (upper(cxdes::varchar(254)) gin_trgm_ops);
create index cx_cxempparcod on cx (cxempparcod);

create table cxf (
  cxfcxempparcod integer,
  cxfcxcod       integer,
  cxfdfech       timestamp,
  cxfdlanc       timestamp,
  cxfsaldo       numeric,
  cxffunparcod   integer
);
create index cxf_cxfcxcod_cxfdfech on cxf (cxfcxcod, cxfdfech);
create index cxf_cxfcxempparcod on cxf (cxfcxempparcod);

create sequence seq_cxmv;
create table cxmv (
  cxmvempparcod       integer,
  cxmvcod             integer,
  cxmvtcxmvcod        integer,
  cxmvnumdoc          varchar(18),
  cxmvsta             char(1),
  cxmvtipo            char(1),
  cxmvcxcod           integer,
  cxmvdlanc           timestamp,
  cxmvv               numeric,
  cxmvfunparcod       integer,
  cxmvobs             text,
  cxmvdsis            timestamp,
  cxmvtmecod          integer,
  cxmvdoccod          integer,
  cxmv_aceite         char(1),
  cxmv_conta_id       integer,
  cxmv_cc_id          integer,
  cxmv_d_conc         date,
  cxmv_cheq_id_transf integer,
  cxmvtccod           integer,
  cxmv_legado         varchar(1),
  cxmvcheckdt         timestamp,
  cxmvcheckusuparcod  integer,
  cxmvcxmvofxcod      integer,
  cxmvparcod          integer,
  cxmvcarcod          integer,
  primary key (cxmvempparcod, cxmvcod),
  unique (cxmvcod)
);
create index cxmv_cxmvempparcod_cxmvdlanc on cxmv (cxmvempparcod, cxmvdlanc);
create index cxmv_cxmvcxcod on cxmv (cxmvcxcod);

create table cxmvofx (
  cxmvofxcod       integer,
  cxmvofxempparcod integer,
  cxmvofxcxcod     integer,
  cxmvofxdtposted  timestamp,
  cxmvofxtrntype   char(60),
  cxmvofxtrnamt    numeric,
  cxmvofxchecknum  char(60),
  cxmvofxmemo      char(254),
  primary key (cxmvofxcod)
);
create index cxmvofx_cxmvofxempparcod on cxmvofx (cxmvofxempparcod);

create table cxmvs (
  cxmvscxmvempparcod integer,
  cxmvscxmvcod       integer,
  cxmvscxmvsta       char(1),
  cxmvsdhi           timestamp,
  cxmvsdhf           timestamp,
  cxmvsobs           text,
  cxmvsparcod        integer
);
create index cxmvs_cxmvscxmvempparcod_cxmvscxmvcod on cxmvs (cxmvscxmvempparcod, cxmvscxmvcod);

create sequence seq_hcxf;
create table hcxf (
  hcxfid           integer,
  hcxfcxempparcod  integer,
  hcxfcxcod        integer,
  hcxfdlanc        timestamp,
  hcxfdfech        date,
  hcxfsaldo        numeric,
  hcxffunparcod    integer,
  hcxffun_estornou integer,
  hcxfdata_estorno timestamp,
  primary key (hcxfid)
);
create index hcxf_hcxfcxempparcod on hcxf (hcxfcxempparcod);
