-- Freight documents (CT-e).

create table confcte (
  confcteempparcod       integer,
  confcte_dir_arq_xml    varchar(100),
  confcte_dir_arq_pdf    varchar(100),
  confcte_cert_num_serie varchar(50),
  confcte_nfe_uf         varchar(2),
  confcte_ambiente       integer,
  confcte_dir_schemas    varchar(100),
  primary key (confcteempparcod)
);

create sequence cte_ctecod_seq;
create table cte (
  ctecod           integer,
  ctecadusuparcod  integer,
  ctecadhorario    timestamp,
  ctealtusuparcod  integer,
  ctealthorario    timestamp,
  cteempparcod     integer,
  ctenum           integer,
  cteserie         varchar(4),
  ctesta           char(2),
  ctedtemi         date,
  ctedtsai         date,
  ctehrsai         time,
  cteopnfcod       integer,
  ctetipoemissao   char(1),
  ctemodelo        varchar(10),
  ctevl            numeric,
  cteobs           varchar(254),
  ctecstcod        integer,
  ctepercredbcicms numeric,
  ctevlicms        numeric,
  ctebcicms        numeric,
  ctealiqicms      numeric,
  cteplpgcod       integer,
  ctetccod         integer,
  ctecfopcod       integer,
  ctedestparcod    integer,
  ctesegparcod     integer,
  cterespseguro    integer,
  ctevlmerc        numeric,
  cteefetusuparcod integer,
  cteefetdt        timestamp,
  primary key (ctecod)
);
create index cte_cteempparcod_ctedtemi on cte (cteempparcod, ctedtemi);
-- The numeric code of the CT-e's access key (eight digits, drawn at random
-- when the key is first made and kept, so that every assembly of the CT-e
-- gives the same key); NULL until then. Written only while NULL.
alter table cte add column ctecct integer;

create table cteplpg (
  cteplpgctecod integer,
  cteplpgparc   integer,
  cteplpgtccod  integer,
  cteplpgv      numeric,
  cteplpgdtvenc date,
  primary key (cteplpgctecod, cteplpgparc)
);

create table ctexml (
  ctexmlctecod             integer,
  ctexmlcadusuparcod       integer,
  ctexmlcadhorario         timestamp,
  ctexmlaltusuparcod       integer,
  ctexmlalthorario         timestamp,
  ctexmlchave              varchar(254),
  ctexml_xml_id            varchar(254),
  ctexml_infprot_id        varchar(254),
  ctexml_infprot_nprot     varchar(254),
  ctexml_infprot_dhrecbto  varchar(254),
  ctexml_infprot_msg       varchar(254),
  ctexml_infprot_tpamb     varchar(10),
  ctexml_infprot_veraplic  varchar(30),
  ctexml_infprot_digval    varchar(50),
  ctexml_infprot_cstat     varchar(10),
  ctexml_infprot_recibo    varchar(254),
  ctexml_infcanc_nprot     varchar(254),
  ctexml_infcanc_dhrecbto  varchar(254),
  ctexml_infcanc_msg       varchar(254),
  ctexml_infinut_nprot     varchar(254),
  ctexml_infinut_dhrecbto  varchar(254),
  ctexml_infinut_msg       varchar(254),
  ctexml_infdeneg_nprot    varchar(254),
  ctexml_infdeneg_dhrecbto varchar(254),
  ctexml_infdeneg_msg      varchar(254),
  primary key (ctexmlctecod)
);
