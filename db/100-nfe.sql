-- Electronic invoices: transmission data, correction letters and service invoices.

create sequence nfcce_nfccecod_seq;
create table nfcce (
  nfccecod          integer NOT NULL,
  nfccenfcod        integer,
  nfcceservcod      integer,
  nfcceseq          integer,
  nfccecadusuparcod integer,
  nfccecadhorario   timestamp,
  nfcceacao         text,
  nfccetpamb        integer,
  nfcceveraplic     varchar(10),
  nfccecorgao       integer,
  nfccecstat        integer,
  nfccexmotivo      varchar(100),
  nfcceinfevento_id varchar(254),
  nfccechnfe        varchar(60),
  nfccetpevento     varchar(15),
  nfccexevento      varchar(20),
  nfccenseqevento   integer,
  nfccedhregevento  varchar(30),
  nfccenprot        varchar(30),
  primary key (nfccecod)
);

create sequence nfccei_nfcceicod_seq;
create table nfccei (
  nfcceicod            integer NOT NULL,
  nfcceinfccecod       integer,
  nfcceiseq            integer,
  nfcceiitem           varchar(60),
  nfcceiitemcod        integer,
  nfcceiitemdes        varchar(60),
  nfcceivaloranterior  text,
  nfcceivaloratual     text,
  nfcceidescricao      text,
  nfcceinfccecodorigem integer,
  primary key (nfcceicod)
);
alter table nfccei alter column nfcceicod set default nextval('nfccei_nfcceicod_seq');
alter sequence nfccei_nfcceicod_seq owned by nfccei.nfcceicod;

create table nfe (
  nfenfcod              integer NOT NULL,
  nfenfempparcod        integer,
  nfenfparcod           integer,
  nfenfnum              integer,
  nfenfserie            varchar(4),
  nfecadusuparcod       integer,
  nfecadhorario         timestamp,
  nfealtusuparcod       integer,
  nfealthorario         timestamp,
  nfechave              varchar(254),
  nfe_xml_id            varchar(254),
  nfechave_dpec         varchar(254),
  nfe_xml_id_dpec       varchar(254),
  nfechave_fsda         varchar(254),
  nfe_xml_id_fsda       varchar(254),
  nfe_infprot_id        varchar(254),
  nfe_infprot_nprot     varchar(254),
  nfe_infprot_dhrecbto  varchar(254),
  nfe_infprot_msg       varchar(254),
  nfe_infprot_tpamb     varchar(10),
  nfe_infprot_veraplic  varchar(30),
  nfe_infprot_digval    varchar(50),
  nfe_infprot_cstat     varchar(10),
  nfe_infprot_recibo    varchar(254),
  nfe_infdeneg_dhrecbto varchar(254),
  nfe_infdeneg_nprot    varchar(254),
  nfe_infdeneg_msg      varchar(254),
  nfe_infcanc_dhrecbto  varchar(254),
  nfe_infcanc_nprot     varchar(254),
  nfe_infcanc_msg       varchar(254),
  nfe_infinut_dhrecbto  varchar(254),
  nfe_infinut_nprot     varchar(254),
  nfe_infinut_msg       varchar(254),
  nfe_dpec_id           varchar(50),
  nfe_dpec_veraplic     varchar(30),
  nfe_dpec_xmotivo      varchar(254),
  nfe_dpec_nregdpec     varchar(40),
  nfe_dpec_xml_procdpec text,
  nfe_texto_xml         text,
  nfe_html_importacao   text,
  nfe_danfe             varchar(1),
  nfesituacao           text,
  nfecancdthorario      timestamp,
  nfecancmotivo         text,
  nfecancusuparcod      integer,
  primary key (nfenfcod)
);
create index nfe_nfechave on nfe (nfechave);
create index nfe_nfenfempparcod_nfenfparcod_nfenfnum_nfenfserie on nfe (nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie);
