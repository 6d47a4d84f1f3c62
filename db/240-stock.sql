-- Stock and production.

create sequence ajusteest_ajusteestcod_seq;
create table ajusteest (
  ajusteestcod          integer,
  ajusteestcadusuparcod integer,
  ajusteestcadhorario   timestamp,
  ajusteestempparcod    integer,
  ajusteestesp          varchar(2),
  ajusteestmotivo       varchar(254),
  ajusteestacao         varchar(254),
  primary key (ajusteestcod)
);
create index ajusteest_ajusteestempparcod on ajusteest (ajusteestempparcod);

create table ajusteesti (
  ajusteestiajusteestcod integer,
  ajusteestiprocod       integer,
  ajusteestiuvecod       integer,
  ajusteestiuvedes       varchar(60),
  ajusteestiuveun        varchar(10),
  ajusteestiuvemult      numeric,
  ajusteestinatureza     char(1),
  ajusteestiqtde         numeric,
  ajusteesticadusuparcod integer,
  ajusteesticadhorario   timestamp,
  ajusteestiacao         text,
  primary key (ajusteestiajusteestcod, ajusteestiprocod, ajusteestiuvecod)
);

create sequence contagem_contagcod_seq;
create table contagem (
  contagcod        integer,
  contagempparcod  integer,
  contagusuparcod  integer,
  contaginihorario timestamp,
  contagfimhorario timestamp,
  contagsta        char(2),
  primary key (contagcod, contagempparcod),
  unique (contagcod)
);
create index contagem_contagempparcod on contagem (contagempparcod);

create table contagemi (
  contagicontagcod  integer,
  contagicodbar     text,
  contagiprocod     integer,
  contagiqtde       integer,
  contagicadhorario timestamp,
  contagiuvecod     integer,
  contagiuvedes     varchar(60),
  contagiuveun      varchar(10),
  contagiuvemult    numeric
);
create index contagemi_contagicontagcod on contagemi (contagicontagcod);

create sequence estlotemv_estlotemvcod_seq;
create table estlotemv (
  estlotemvcod          integer,
  estlotemvempparcod    integer,
  estlotemvprocod       integer,
  estlotemvlotecod      integer,
  estlotemvuvecod       integer,
  estlotemvuvedes       varchar(60),
  estlotemvuveun        varchar(10),
  estlotemvuvemult      numeric,
  estlotemvnatcod       char(1),
  estlotemvesp          varchar(2),
  estlotemvqtde         numeric,
  estlotemvqtdelote     numeric,
  estlotemvrotina       text,
  estlotemvhistorico    text,
  estlotemvdoccod       integer,
  estlotemvcadusuparcod integer,
  estlotemvcadhorario   timestamp,
  primary key (estlotemvcod)
);
alter table estlotemv alter column estlotemvcod set default nextval('estlotemv_estlotemvcod_seq');
alter sequence estlotemv_estlotemvcod_seq owned by estlotemv.estlotemvcod;
create index estlotemv_estlotemvempparcod_estlotemvprocod_estlotemvcadhorario on estlotemv (estlotemvempparcod, estlotemvprocod, estlotemvcadhorario);

create sequence estmv_estmvcod_seq;
create table estmv (
  estmvcod          integer,
  estmvempparcod    integer,
  estmvprocod       integer,
  estmvnatcod       char(1),
  estmvesp          varchar(2),
  estmvqtde         numeric,
  estmvuvemult      numeric,
  estmvuvedes       text,
  estmvuveun        text,
  estmvestqtde      numeric,
  estmvopnfcod      integer,
  estmvdoccod       integer,
  estmvrotina       text,
  estmvhistorico    text,
  estmvcadusuparcod integer,
  estmvcadhorario   timestamp,
  estmvbloqest      char(1),
  primary key (estmvcod)
);
alter table estmv alter column estmvcod set default nextval('estmv_estmvcod_seq');
alter sequence estmv_estmvcod_seq owned by estmv.estmvcod;
create index estmv_estmvempparcod_estmvprocod_estmvcadhorario on estmv (estmvempparcod, estmvprocod, estmvcadhorario);

create sequence seq_icp;
create table icp (
  icpcod integer,
  icpdes varchar(40),
  primary key (icpcod)
);
create index icp_icpdes_trgm on icp using gin (upper(icpdes::varchar(254)) gin_trgm_ops);

create table ilotes_inventario (
  ilinvcod       integer,
  ilprocod       integer,
  illotecod      integer,
  ilestempparcod integer,
  ilqtde1        numeric,
  ilqtde2        numeric,
  ilusr1         integer,
  ilusr2         integer,
  ilqtdecont     numeric,
  ildifestoque   numeric,
  ilestqtde      numeric,
  primary key (ilinvcod, ilprocod, illotecod)
);
create index ilotes_inventario_ilestempparcod on ilotes_inventario (ilestempparcod);

create sequence inventario_inv_id_seq;
create table inventario (
  inv_id                   integer,
  inv_empparcod            integer,
  inv_dt                   timestamp,
  inv_usrid                integer,
  inv_sta                  varchar(2),
  inv_ultcont              integer,
  inv_parcial              char(1),
  inv_usrfinid             integer,
  inv_funparcod_contando_1 integer,
  inv_funparcod_contando_2 integer,
  primary key (inv_id)
);
alter table inventario alter column inv_id set default nextval('inventario_inv_id_seq');
alter sequence inventario_inv_id_seq owned by inventario.inv_id;
create index inventario_inv_empparcod on inventario (inv_empparcod);

create table itens_inventario (
  i_inv_id           integer,
  i_proid            integer,
  i_estempparcod     integer,
  i_qtde1            numeric,
  i_qtde2            numeric,
  i_usr1             integer,
  i_usr2             integer,
  i_qtdecont         numeric,
  i_dif_estoque      numeric,
  i_dif_estoque_cont numeric,
  i_estqtde          numeric,
  i_estqtderes       numeric,
  i_estqtdebloq      numeric,
  i_estqtdepend      numeric,
  i_estqtdiverg      numeric,
  i_estqtdecont      numeric,
  primary key (i_inv_id, i_proid)
);
create index itens_inventario_i_estempparcod on itens_inventario (i_estempparcod);

create sequence op_opcod_seq;
create table op (
  opcod          integer NOT NULL,
  opempparcod    integer NOT NULL,
  opsta          char(2),
  opcadusuparcod integer,
  opcadhorario   timestamp,
  opaltusuparcod integer,
  opalthorario   timestamp,
  opacao         text,
  opobs          text,
  opobsentrada   text,
  opcbpropcod    integer,
  primary key (opcod, opempparcod),
  unique (opcod)
);
create index op_opempparcod on op (opempparcod);

create table opi (
  opiopcod            integer NOT NULL,
  opiprocod           integer NOT NULL,
  opiqtde             numeric,
  opiqtdeate          numeric,
  opiqtdeperda        numeric,
  opiproacabqtde      numeric,
  opicustocompra      numeric,
  opicustomediocompra numeric,
  opicustoreal        numeric,
  opicustomedioreal   numeric
);
create index opi_opiopcod_opiprocod on opi (opiopcod, opiprocod);

create table opiicp (
  opiicpopiopcod  integer NOT NULL,
  opiicpopiprocod integer NOT NULL,
  opiicpicpcod    integer NOT NULL,
  opiicpicpv      numeric,
  primary key (opiicpopiopcod, opiicpopiprocod, opiicpicpcod)
);

create table opilote (
  opiloteopcod        integer NOT NULL,
  opiloteprocod       integer NOT NULL,
  opiloteuvecod       integer NOT NULL,
  opilotelotecod      integer NOT NULL,
  opiloteopempparcod  integer,
  opiloteuvedes       varchar(60),
  opiloteuveun        varchar(10),
  opiloteuvemult      numeric,
  opiloteqtde         numeric,
  opilotecadusuparcod integer,
  opilotecadhorario   timestamp,
  opilotealtusuparcod integer,
  opilotealthorario   timestamp,
  primary key (opiloteopcod, opiloteprocod, opiloteuvecod, opilotelotecod)
);
create index opilote_opiloteopempparcod on opilote (opiloteopempparcod);

create table opimp (
  opimpopiopcod         integer NOT NULL,
  opimpopiprocod        integer NOT NULL,
  opimpprocod           integer NOT NULL,
  opimpqtde             numeric,
  opimpreprocesso       char(1),
  opimpvl               numeric,
  opimppercdesc         numeric,
  opimpvlven            numeric,
  opimpcustocompra      numeric,
  opimpcustoreal        numeric,
  opimpcustomediocompra numeric,
  opimpcustomedioreal   numeric,
  primary key (opimpopiopcod, opimpopiprocod, opimpprocod)
);

create table opmv (
  opmvcadusuparcod integer,
  opmvcadhorario   timestamp,
  opmvopcod        integer,
  opmvprocod       integer,
  opmvqtde         numeric,
  opmvqtdeperda    numeric
);
create index opmv_opmvopcod_opmvcadhorario on opmv (opmvopcod, opmvcadhorario);

create table proacabado (
  proacabprocod integer,
  proacabqtde   numeric,
  primary key (proacabprocod)
);

create table proicp (
  proicpprocod integer,
  proicpicpcod integer,
  proicpv      numeric,
  primary key (proicpprocod, proicpicpcod)
);

create table promp (
  prompprocod integer,
  prompmpcod  integer,
  prompmpqtde numeric,
  primary key (prompprocod, prompmpcod)
);
