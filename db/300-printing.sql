-- Document printing and labels.

create table bol (
  bolcodban    integer,
  bolcol02     text,
  bolcol03     text,
  bolcol04     text,
  bolcol05     text,
  bolcol06     text,
  bolcol07     text,
  bolcol08     text,
  bolcol09     text,
  bolcol10     text,
  bolcol11     text,
  bolcol12     text,
  bolcol13     text,
  bolcol14     text,
  bolcol15     text,
  bolcol16     text,
  bolcol17     text,
  bolcol18     text,
  bolcol19     text,
  bolinstrucao text,
  primary key (bolcodban)
);

create table bol2 (
  bolcod      integer,
  bolmulta    numeric,
  boljuros    numeric,
  boldiasprot integer,
  bollin1     text,
  bollin2     text,
  bollin3     text,
  bollin4     text,
  bollin5     text,
  bollin6     text,
  primary key (bolcod)
);

create sequence confgetiq_confgetiqid_seq;
create table confgetiq (
  confgetiqid    integer,
  confgetiqdes   varchar(254),
  confgetiqimpr  varchar(254),
  confgetiqpag   varchar(60),
  confgetiqfonte varchar(254),
  confgetiqms    numeric,
  confgetiqme    numeric,
  confgetiqew    numeric,
  confgetiqeh    numeric,
  confgetiqems   numeric,
  confgetiqeme   numeric,
  confgetiqeql   integer,
  confgetiqecar  integer,
  confgetiqle    integer,
  confgetiqce    integer,
  confgetiqusrid integer,
  confgetiqdt    timestamp,
  primary key (confgetiqid)
);
alter table confgetiq alter column confgetiqid set default nextval('confgetiq_confgetiqid_seq');
alter sequence confgetiq_confgetiqid_seq owned by confgetiq.confgetiqid;
create index confgetiq_confgetiqdes_trgm on confgetiq using gin (upper(confgetiqdes::varchar(254)) gin_trgm_ops);

create table gerimpr (
  gerimprcodigo          integer,
  gerimprrelatorio       varchar(120),
  gerimprarquivo         varchar(120),
  gerimpropgerimprcodigo integer,
  gerimprtipo            char(1),
  gerimprpadrao          char(1),
  primary key (gerimprcodigo)
);

create sequence seq_layetiq;
create table layetiq (
  lecod          integer,
  leempparcod    integer,
  ledes          varchar(254),
  letipo         integer,
  leview         varchar(254),
  lemodelo       integer,
  leporta        varchar(254),
  lecolunas      integer,
  le_dif_colunas integer,
  primary key (leempparcod, lecod),
  unique (lecod)
);
create index layetiq_ledes_trgm on layetiq using gin (upper(ledes::varchar(254)) gin_trgm_ops);

create table layetiq_icb (
  icbempparcod         integer,
  icblecod             integer,
  icbcampo             varchar(254),
  icborientacao        integer,
  icbtipobarras        varchar(254),
  icblargurabarralarga integer,
  icblargurabarrafina  integer,
  icbvertical          integer,
  icbhorizontal        integer,
  icbalturacodbarras   integer,
  icbexibecodigo       char(1),
  primary key (icbempparcod, icblecod, icbcampo)
);

create table layetiq_icx (
  icxempparcod           integer,
  icxlecod               integer,
  icxnum                 integer,
  icxhorizontal          integer,
  icxvertical            integer,
  icxlargura             integer,
  icxaltura              integer,
  icxespessurahorizontal integer,
  icxespessuravertical   integer,
  primary key (icxempparcod, icxlecod, icxnum)
);

create table layetiq_it (
  itempparcod       integer,
  itlecod           integer,
  itcampo           varchar(254),
  itorientacao      integer,
  itfonte           integer,
  itmultiplicadorh  integer,
  itmultiplicadorv  integer,
  itvertical        integer,
  ithorizontal      integer,
  itsubfonte        integer,
  itimprimirreverso char(1),
  primary key (itempparcod, itlecod, itcampo)
);

create table operacaogerimpr (
  opgerimprcodigo    integer NOT NULL,
  opgerimprdescricao varchar(120),
  opgerimprsigla     varchar(120),
  primary key (opgerimprcodigo),
  unique (opgerimprsigla)
);
