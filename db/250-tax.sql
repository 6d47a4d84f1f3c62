-- Tax rules and fiscal books.

create sequence benef_benefcod_seq;
create table benef (
  benefcod            integer,
  benefdes            varchar(254),
  benefredaliqentrada numeric,
  benefredaliqsaida   numeric,
  primary key (benefcod)
);
create index benef_benefdes_trgm on benef using gin (upper(benefdes::varchar(254)) gin_trgm_ops);

create sequence beneficios_ben_id_seq;
create table beneficios (
  ben_id     integer,
  ben_des    varchar(80),
  ben_cbenef char(20),
  ben_dtini  date,
  ben_dtfim  date,
  ben_obs    char(254),
  primary key (ben_id)
);
alter table beneficios alter column ben_id set default nextval('beneficios_ben_id_seq');
alter sequence beneficios_ben_id_seq owned by beneficios.ben_id;
create index beneficios_ben_des_trgm on beneficios using gin (upper(ben_des::varchar(254)) gin_trgm_ops);

create table csosn (
  csosncod integer,
  csosndes text,
  primary key (csosncod)
);
create index csosn_csosndes_trgm on csosn using gin (upper(csosndes::varchar(254)) gin_trgm_ops);

create sequence cst_cstid_seq;
create table cst (
  cstid         integer,
  cstcod        varchar(9),
  cstorigem     varchar(254),
  csttributacao varchar(254),
  primary key (cstid),
  unique (cstcod)
);
alter table cst alter column cstid set default nextval('cst_cstid_seq');
alter sequence cst_cstid_seq owned by cst.cstid;

create table cstpiscofins (
  cstpiscofins_cod              varchar(4),
  cstpiscofins_regtribcod       integer,
  cstpiscofins_descricao        text,
  cstpiscofins_nat              varchar(1),
  cstpiscofins_cstcompra        varchar(4),
  cstpiscofins_cstdevol         varchar(4),
  cstpiscofins_aliq_pis         numeric,
  cstpiscofins_aliq_cofins      numeric,
  cstpiscofins_aliq_editavel    varchar(1),
  cstpiscofins_aliq_obrigatoria varchar(1),
  primary key (cstpiscofins_cod, cstpiscofins_regtribcod)
);

create table estgt (
  estgtestempparcod integer,
  estgtestprocod    integer,
  estgtufsiglaorig  char(2),
  estgtufsigladest  char(2),
  estgtgtcod        integer,
  primary key (estgtestempparcod, estgtestprocod, estgtufsiglaorig, estgtufsigladest)
);

create table freteret (
  freteretcod     integer,
  freteret_uforig char(2),
  freteret_ufdest char(2),
  freteret_percbc numeric,
  freteret_aliq   numeric,
  primary key (freteretcod)
);

create table genero (
  gencod varchar(2),
  gendes text,
  primary key (gencod)
);
create index genero_gendes_trgm on genero using gin (upper(gendes::varchar(254)) gin_trgm_ops);

create sequence seq_gt;
create table gt (
  gtcod                    integer,
  gtdes                    varchar(100),
  gtcfopcod                integer,
  gtcstcod                 varchar(4),
  gtaliqicms               numeric,
  gtpercredbc              numeric,
  gtmodalidbcicms          integer,
  gtstiva                  numeric,
  gtstaliqicms             numeric,
  gtstpercredbc            numeric,
  gtstmodalidbcicms        integer,
  gtfcpaliqicms            numeric,
  gtfcpaliqicmsst          numeric,
  gtaliqefet               numeric,
  gtperccredicmsbenef      numeric,
  gtbenefredaliqentrada    numeric,
  gtbenefredaliqsaida      numeric,
  gtcsosncod               integer,
  gt_ben_id                integer,
  gtisento                 char(1),
  gtperccredicmssn         numeric,
  gtpercdescisencaocond    numeric,
  gtmensagem               varchar(254),
  gtlegenda                varchar(10),
  gtclasstribcod           char(6),
  gtcbsaliq                numeric,
  gtcbspercred             numeric,
  gtibsaliquf              numeric,
  gtibspercreduf           numeric,
  gtibsaliqmun             numeric,
  gtibspercredmun          numeric,
  gtncontribaliqicms       numeric,
  gtncontribpercredbc      numeric,
  gtncontribaliqefet       numeric,
  gtncontribmodalidbcicms  integer,
  gtncontribcfopcod        integer,
  gtncontribcstcod         varchar(4),
  gtncontribcsosncod       integer,
  gtncontribperccredicmssn numeric,
  gt_ben_id_nao_contr      integer,
  gtecfaliqicms            numeric,
  gtecfletraaliqpdv        varchar(4),
  gtecfcfopcod             integer,
  gtecfcstcod              varchar(4),
  gtaliqissqn              numeric,
  gt_formula_st            text,
  gt_formula_stncontr      text,
  gt_perc_desconto_isencao numeric,
  gtaliqefetorig           numeric,
  gtaliqicmsncontricms     numeric,
  gtaliqicmsret            numeric,
  gtaliqicmsretncontr      numeric,
  gtaliqiva                numeric,
  gtaliqivancontr          numeric,
  gtcfopncontricms         integer,
  gtcst                    varchar(4),
  gtcstncontricms          varchar(4),
  gtipi_cst                text,
  gtipi_cstncontricms      text,
  gtisentoncontricms       char(1),
  gtmens                   varchar(254),
  gtmodbcicms              integer,
  gtmodbcicmsncontr        integer,
  gtmodbcicmsret           integer,
  gtpcredsn                numeric,
  gtpauta                  numeric,
  gtpautancontricms        numeric,
  gtpautaret               numeric,
  gtpautaretncontr         numeric,
  gtpercipi                numeric,
  gtpercipincontricms      numeric,
  gtpercrbcicms            numeric,
  gtpercrbcicmsncontricms  numeric,
  gtpercrbcicmsret         numeric,
  gtpercrbcicmsretncontr   numeric,
  primary key (gtcod)
);
create index gt_gtdes_trgm on gt using gin (upper(gtdes::varchar(254)) gin_trgm_ops);

create sequence seq_gtentr;
create table gtentr (
  gtentrcod                    integer,
  gtentr_des                   varchar(254),
  gtentr_aliqicms              numeric,
  gtentr_percrbcicms           numeric,
  gtentr_pauta                 numeric,
  gtentr_isento                char(1),
  gtentr_cfopcod               integer,
  gtentr_cst                   varchar(4),
  gtentr_modbcicms             integer,
  gtentr_aliqicmsret           numeric,
  gtentr_aliqiva               numeric,
  gtentr_percrbcicmsret        numeric,
  gtentr_pautaret              numeric,
  gtentr_modbcicmsret          integer,
  gtentr_legenda               varchar(10),
  gtentr_perc_desconto_isencao numeric,
  gtentr_mens                  varchar(250),
  gtentr_escrita               char(1),
  gtentr_aliqipi               numeric,
  primary key (gtentrcod)
);
create index gtentr_gtentr_des_trgm on gtentr using gin (upper(gtentr_des::varchar(254)) gin_trgm_ops);

create table trib (
  tribregtribcod integer,
  tribuforig     char(2),
  tribufdest     char(2),
  tribncm        varchar(10),
  tribgtcod      integer,
  primary key (tribregtribcod, tribuforig, tribufdest, tribncm)
);

create table tribbenef (
  tribbenefregtribcod integer,
  tribbenefuforig     char(2),
  tribbenefufdest     char(2),
  tribbenefbenefcod   integer,
  tribbenefprocod     integer,
  tribbenefgtcod      integer,
  primary key (tribbenefregtribcod, tribbenefuforig, tribbenefufdest, tribbenefbenefcod, tribbenefprocod)
);

create table tribentr (
  tribentrempparcod    integer,
  tribentrprocod       integer,
  tribentrforparcod    integer,
  tribentropnfcod      integer,
  tribentraliqicms     numeric,
  tribentraliqicmsenef numeric,
  tribentraliqicmsst   numeric,
  tribentriva          numeric,
  tribentrcfopcod      integer,
  tribentrcsticms      varchar(4),
  primary key (tribentrempparcod, tribentrprocod, tribentrforparcod, tribentropnfcod)
);
create index tribentr_tribentrempparcod_tribentrprocod_tribentrforparcod on tribentr (tribentrempparcod, tribentrprocod, tribentrforparcod);

create table tribpro (
  tribproregtribcod integer,
  tribprouforig     char(2),
  tribproufdest     char(2),
  tribproprocod     integer,
  tribprogtcod      integer,
  primary key (tribproregtribcod, tribprouforig, tribproufdest, tribproprocod)
);

create table tribtransf (
  tribtransfcadusuparcod   integer,
  tribtransfcadhorario     timestamp,
  tribtransfacao           text,
  tribtransforigempparcod  integer,
  tribtransfdestempparcod  integer,
  tribtransfprincopnfcod   integer,
  tribtransfalternopnfcod  integer,
  tribtransfalter2nopnfcod integer,
  primary key (tribtransforigempparcod, tribtransfdestempparcod)
);
create index tribtransf_tribtransfdestempparcod on tribtransf (tribtransfdestempparcod);
