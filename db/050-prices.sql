-- Prices, costs and promotions.

create table brinde (
  brindecod   integer,
  brindedtini timestamp,
  brindedtfim timestamp,
  primary key (brindecod)
);

create table brindei (
  brindeibrindecod integer,
  brindeiprocod    integer,
  primary key (brindeibrindecod, brindeiprocod)
);

create table clipp (
  clippcliparcod    integer,
  clippppcod        integer,
  clippclpcod       integer,
  clipppercfin      numeric,
  clippdesc         numeric,
  clippprorrog      integer,
  clipptipo         integer,
  clippparc         varchar(40),
  clipp_pp_pz_medio integer,
  primary key (clippcliparcod, clippppcod)
);

create sequence seq_clp;
create table clp (
  clpcod      integer,
  clpdes      varchar(40),
  clpqtdedias integer,
  clp_impr_lp char(1),
  clpcom      char(1),
  clpcomav    char(1),
  primary key (clpcod)
);
create index clp_clpdes_trgm on clp using gin (upper(clpdes::varchar(254)) gin_trgm_ops);

create sequence descqtde_dqcod_seq;
create table descqtde (
  dqcod          integer,
  dqdescricao    varchar(254),
  dqsta          char(1),
  dqtipo         char(1),
  dqfv           char(1),
  dqdtini        date,
  dqdtfim        date,
  dqprocod       integer,
  dquvecod       integer,
  dqempparcod    integer,
  dqloccod       integer,
  dqplpgcod      integer,
  dqpraccod      integer,
  dqlpcod        integer,
  dqatepzmedio   integer,
  dqcadusuparcod integer,
  dqcadhorario   timestamp,
  dqaltusuparcod integer,
  dqalthorario   timestamp,
  dqacao         text,
  primary key (dqcod)
);
create unique index descqtde_ativa on descqtde (dqprocod, dquvecod, dqlpcod) where dqsta = 'A';
create index descqtde_dqempparcod on descqtde (dqempparcod);

create table descqtdei (
  dqidqcod integer,
  dqiqtde  numeric,
  dqiqtate numeric,
  dqitaxa  numeric,
  dqivl    numeric,
  primary key (dqidqcod, dqiqtde, dqiqtate),
  foreign key (dqidqcod) references descqtde on delete cascade deferrable initially deferred
);

create sequence lp_lpcod_seq;
create table lp (
  lpcod                integer,
  lpdes                varchar(80),
  lpuf                 char(2),
  lpempparcod          integer,
  lppercfrete          numeric,
  lplpcod              integer,
  lplpperc             numeric,
  lpaplicmgideallpbase char(1),
  lpaplicdesclpbase    char(1),
  lpaplicaumlpbase     char(1),
  lppercfin            numeric,
  primary key (lpcod)
);
create index lp_lpdes_trgm on lp using gin (upper(lpdes::varchar(254)) gin_trgm_ops);
create index lp_lpempparcod on lp (lpempparcod);

create table lpclp (
  lpclplpcod   integer,
  lpclpclpcod  integer,
  lpclppercfin numeric,
  lpclpdesc    numeric,
  lpclpprorrog integer,
  primary key (lpclplpcod, lpclpclpcod)
);

create table pp (
  ppcod        integer,
  ppdes        varchar(254),
  pptipo       integer,
  ppparc       varchar(254),
  ppclpcod     integer,
  ppcom        char(1),
  ppcomav      char(1),
  ppdispcompra char(1),
  ppnumparc    integer,
  pp_pz_medio  integer,
  primary key (ppcod)
);
create index pp_ppdes_trgm on pp using gin (upper(ppdes::varchar(254)) gin_trgm_ops);

create table preco (
  precocadusuparcod        integer,
  precocadhorario          timestamp,
  precoaltusuparcod        integer,
  precoalthorario          timestamp,
  acao                     text,
  precolpcod               integer,
  precoprocod              integer,
  precodisp                char(1),
  precoperccom             numeric,
  precomargideal           numeric,
  precovlvendafuturo       numeric,
  precovlvendaatual        numeric,
  precodesc                numeric,
  precoaum                 numeric,
  precoperccomercial       numeric,
  precopercoutrasdespvenda numeric,
  precopercdespfixa        numeric,
  precopercncontr          numeric,
  precomarkupideal         numeric,
  precoanthorario          timestamp,
  precoantvlvenda          numeric,
  primary key (precolpcod, precoprocod)
);
create index preco_precoprocod on preco (precoprocod);

create sequence seq_promo;
create table promo (
  promo_id        integer,
  promo_des       varchar(254),
  promo_dini      date,
  promo_dfim      date,
  promo_dcad      date,
  promo_funparcod integer,
  promo_qtdev     numeric,
  promo_qtdeb     numeric,
  primary key (promo_id)
);
create index promo_promo_des_trgm on promo using gin (upper(promo_des::varchar(254)) gin_trgm_ops);

create table promob (
  promob_promo_id integer,
  promob_procod   integer,
  primary key (promob_promo_id, promob_procod)
);

create sequence promocao_promcod_seq;
create table promocao (
  promcod                     integer,
  promdes                     varchar(100),
  promsta                     varchar(10),
  promusuparcod               integer,
  promhorario                 timestamp,
  promdtini                   date,
  promdtfim                   date,
  promtipo                    char(1),
  promtipovalor               char(1),
  promvalor                   numeric,
  promlivrocod                integer,
  promplpgcod                 integer,
  promplpgcondicao            char(1),
  promempparcod               integer,
  promloccod                  integer,
  promsupparcod               integer,
  promrcaparcod               integer,
  promracod                   integer,
  promcliparcod               integer,
  promtccod                   integer,
  promdeppcod                 integer,
  promsecpcod                 integer,
  promcatcod                  integer,
  promscatcod                 integer,
  promgrupoclicod             integer,
  promprocod                  integer,
  promautorizdescespusuparcod integer,
  promautorizdescesphorario   timestamp,
  prompvcod                   integer,
  primary key (promcod)
);
create index promocao_promdes_trgm on promocao using gin (upper(promdes::varchar(254)) gin_trgm_ops);
create index promocao_promempparcod on promocao (promempparcod);

create table promocaoi (
  promipromcod    integer,
  promiprocod     integer,
  promiuvecod     integer,
  promivalor      numeric,
  promivalortab   numeric,
  promivalorfinal numeric,
  primary key (promipromcod, promiprocod),
  foreign key (promipromcod) references promocao on delete cascade deferrable initially deferred
);

create table promoi (
  promoi_promo_id integer,
  promoi_procod   integer,
  primary key (promoi_promo_id, promoi_procod)
);

create table tabelas_preco (
  tp_lp_codigo          integer,
  tp_pro_codigo         integer,
  tp_disp               char(1),
  tp_preco_venda        numeric,
  tp_preco_venda_telem  numeric,
  tp_preco_venda_balcao numeric,
  tp_preco_venda_forca  numeric,
  tp_desconto_produto   numeric,
  tp_acrescimo_produto  numeric,
  tp_perc_cred_extra    numeric,
  primary key (tp_lp_codigo, tp_pro_codigo)
);

create table tp_av (
  tp_cl_lpcod   integer,
  tp_cl_procod  integer,
  tp_cl_ssegcod integer,
  tl_cl_lpcod   integer,
  primary key (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod)
);

create table tp_av_ncontr (
  tp_cl_lpcod   integer,
  tp_cl_procod  integer,
  tp_cl_ssegcod integer,
  tl_cl_lpcod   integer,
  primary key (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod)
);

create table tp_bl (
  tp_cl_lpcod   integer,
  tp_cl_procod  integer,
  tp_cl_ssegcod integer,
  tl_cl_lpcod   integer,
  primary key (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod)
);

create table tp_bl_ncontr (
  tp_cl_lpcod   integer,
  tp_cl_procod  integer,
  tp_cl_ssegcod integer,
  tl_cl_lpcod   integer,
  primary key (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod)
);

create table tp_tl (
  tp_cl_lpcod   integer,
  tp_cl_procod  integer,
  tp_cl_ssegcod integer,
  tl_cl_lpcod   integer,
  primary key (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod)
);

create table tp_tl_ncontr (
  tp_cl_lpcod   integer,
  tp_cl_procod  integer,
  tp_cl_ssegcod integer,
  tl_cl_lpcod   integer,
  primary key (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod)
);

-- Each price column of clp is a column tp_cl_<code> of the six channel price
-- tables; registering a column adds it to all six (removing one leaves them).
create function f_trg_clp_colunas() returns trigger language plpgsql as $$
declare
  t text;
begin
  foreach t in array array['tp_tl', 'tp_tl_ncontr', 'tp_bl', 'tp_bl_ncontr', 'tp_av', 'tp_av_ncontr'] loop
    execute format('alter table %I add column if not exists %I numeric', t, 'tp_cl_' || new.clpcod);
  end loop;
  return null;
end $$;
create trigger clp_colunas after insert on clp
  for each row execute function f_trg_clp_colunas();
