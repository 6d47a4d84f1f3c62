-- Core services: holidays and the daily stock-closing snapshots.

create sequence estfech_estfechcod_seq;
create table estfech (
  estfechcod          integer,
  estfechcadusuparcod integer,
  estfechcadhorario   timestamp,
  estfechacao         text,
  estfechempparcod    integer,
  estfechdt           date,
  estfechsta          varchar(2),
  primary key (estfechcod)
);
create index estfech_emp_dt on estfech (estfechempparcod, estfechdt);

create table estfechi (
  estfechiestfechcod  integer,
  estfechiprocod      integer,
  estfechiqtde        numeric,
  estfechiqtdecont    numeric,
  estfechicustocompra numeric,
  estfechicustoreal   numeric,
  primary key (estfechiestfechcod, estfechiprocod)
);

create sequence seq_feriados;
create table feriados (
  fer_id   integer,
  fer_desc varchar(254),
  fer_fixo char(1),
  fer_dia  varchar(2),
  fer_mes  varchar(2),
  fer_ano  varchar(4),
  primary key (fer_id)
);
create index feriados_mes_dia on feriados (fer_mes, fer_dia);

create table feriadosmv (
  fermv_id   integer,
  fermv_data timestamp,
  primary key (fermv_id)
);

create table motnv (
  motnvcod integer,
  primary key (motnvcod)
);
