-- Product registers: products, packagings, departmentalisation and product groupings.

create sequence seq_agrupamento;
create table agrupamento (
  agr_id         integer,
  agr_ref        varchar(254),
  agr_prodes     varchar(254),
  agr_embalagem  varchar(254),
  agr_un         varchar(6),
  agr_cod_barras varchar(254),
  primary key (agr_id)
);

create sequence seq_app;
create table app (
  appcod   integer,
  appdes   varchar(40),
  appcom   varchar(1),
  appsigla varchar(2),
  primary key (appcod)
);
create index app_appdes_trgm on app using gin (upper(appdes::varchar(254)) gin_trgm_ops);

create sequence seq_cat;
create table cat (
  catcod     integer,
  catsecpcod integer,
  catdes     varchar(254),
  primary key (catcod)
);
create index cat_catdes_trgm on cat using gin (upper(catdes::varchar(254)) gin_trgm_ops);

create table cb (
  cbcod    varchar(14),
  cbprocod integer,
  cbtcbdes varchar(10),
  primary key (cbcod)
);
create index cb_cbprocod on cb (cbprocod);

create sequence seq_depp;
create table depp (
  deppcod integer,
  deppdes varchar(254),
  primary key (deppcod)
);
create index depp_deppdes_trgm on depp using gin (upper(deppdes::varchar(254)) gin_trgm_ops);

create table est (
  estprocod                   integer,
  estempparcod                integer,
  estqtde                     numeric default 0,
  estqtderes                  numeric default 0,
  estqtdebloq                 numeric default 0,
  estqtdepend                 numeric default 0,
  estqtdediverg               numeric default 0,
  estqtdecompra               numeric,
  estqtdecont                 numeric default 0,
  estqtdemin                  numeric default 0,
  estqtdepontoped             numeric default 0,
  estappcod                   integer,
  estcecod                    integer,
  estdispven                  char(1),
  estdispfv                   char(1),
  estdisppdv                  char(1),
  estdispb2b                  char(1),
  estforalinha                char(1) default 'N',
  estusacontrolelote          char(1),
  estcalcdebcred              char(1),
  estaprovcredicms            char(1),
  estaprovcredipi             char(1),
  estendresumido              varchar(40),
  estenddeposito              integer,
  estendrua                   integer,
  estendpredio                integer,
  estendnivel                 integer,
  estendapto                  integer,
  estgenero                   varchar(2),
  estrenasem                  varchar(254),
  estclassiffiscal            varchar(15),
  estcstpiscofinscod          varchar(4),
  estnatreceita               varchar(4),
  estcstipicod                varchar(4),
  estaliqipi                  numeric,
  estvlpautaicms              numeric,
  estvlpautast                numeric,
  estvlpautaicmsncontrib      numeric,
  estvlpautapis               numeric,
  estvlpautacofins            numeric,
  estvlpautaipi               numeric,
  estdtultentr                date,
  estqtdeultentr              numeric,
  estnfultentr                integer,
  estserieultentr             varchar(4),
  estforparcodultentr         integer,
  estvlnfultentr              numeric,
  estvlfreteultentr           numeric,
  estvlipiultentr             numeric,
  estvlstultentr              numeric,
  estvloutrosultentr          numeric,
  estvloutrosdespfornultentr  numeric,
  estvldescultentr            numeric,
  estperccredicmsultentr      numeric,
  estvlcredicmsultentr        numeric,
  estperccredicmsefetultentr  numeric,
  estvlcredicmsefetultentr    numeric,
  estperccredpiscofinsultentr numeric,
  estvlcredpiscofinsultentr   numeric,
  estcustocompra              numeric,
  estcustoreal                numeric,
  estdtultcompra              date,
  estqtdeultcompra            numeric,
  estforparcodultcompra       integer,
  est_agrupamento             integer,
  est_renasem                 varchar(254),
  est_uenfnum                 integer,
  est_uenfserie               varchar(4),
  estccb                      numeric,
  estccsa                     varchar(2),
  estcfi                      numeric,
  estclfiscal                 varchar(15),
  estcme                      numeric,
  estcmf                      numeric,
  estcofins                   numeric,
  estcofins_aliqvalor         numeric,
  estcofins_cst               text,
  estcofins_percred           numeric,
  estcre                      numeric,
  estcustoant                 numeric,
  estcustocompramedio         numeric,
  estcustorealmedio           numeric,
  estdispcomp                 char(1),
  estdisplp                   char(1),
  estdue                      date,
  estend                      varchar(40),
  estgtcode                   integer,
  estgtcodecf                 integer,
  estgtcodi                   integer,
  estgtcodme                  integer,
  estgtcodmi                  integer,
  estitem                     varchar(4),
  estmarg                     numeric,
  estperccredipiultentr       numeric,
  estpis                      numeric,
  estpis_aliqvalor            numeric,
  estpis_cst                  text,
  estpis_percred              numeric,
  estpp                       numeric,
  estqtdecomp                 numeric,
  estqtdereprocesso           numeric default 0,
  estqtdeue                   numeric,
  estsif                      char(1),
  estvlarmazenagemultentr     numeric,
  estvlassessoriaultentr      numeric,
  estvlcredcofinsultentr      numeric,
  estvlcredipiultentr         numeric,
  estvlcredpisultentr         numeric,
  estvlfreteclienteultentr    numeric,
  estvlfreteportoultentr      numeric,
  estvlicmsultentr            numeric,
  estvliiultentr              numeric,
  estvlmarmercultentr         numeric,
  estvlseguroultentr          numeric,
  estvlsiscomexultentr        numeric,
  estvltaxabancultentr        numeric,
  estvltaxadestbrultentr      numeric,
  estvltaxadestusdultentr     numeric,
  estvltaxanimmbmenultentr    numeric,
  estvltaxanimmbtriultentr    numeric,
  estvressarc                 numeric,
  constraint pk_est primary key (estprocod, estempparcod)
);
create index est_estempparcod on est (estempparcod);

create table estlote (
  estloteempparcod integer,
  estloteprocod    integer,
  estlotelotecod   integer,
  estloteqtde      numeric default 0,
  estloteqtdepend  numeric default 0,
  primary key (estloteprocod, estloteempparcod, estlotelotecod)
);
create index estlote_estloteempparcod on estlote (estloteempparcod);

create table fae (
  faeempparcod  integer,
  faeprocod     integer,
  faeforparcod  integer,
  faecodproforn text,
  primary key (faeempparcod, faeprocod, faeforparcod)
);

create sequence seq_fam;
create table fam (
  famcod integer,
  famdes varchar(40),
  primary key (famcod)
);
create index fam_famdes_trgm on fam using gin (upper(famdes::varchar(254)) gin_trgm_ops);

create table fpe (
  fpeempparcod               integer,
  fpeprocod                  integer,
  fpeforparcod               integer,
  fpetipo                    char(1),
  fpecodproforn              varchar(50),
  fpeprodes                  varchar(254),
  fpemult                    numeric,
  fpeqtmaster                numeric,
  fpefrete                   numeric,
  fpeipi                     numeric,
  fpest                      numeric,
  fpeoutrasdesp              numeric,
  fpeoutrasdespforn          numeric,
  fpefretetipovalor          char(1),
  fpeipitipovalor            char(1),
  fpesttipovalor             char(1),
  fpeoutrasdesptipovalor     char(1),
  fpeoutrasdespforntipovalor char(1),
  fpepercoutrasdespforn      numeric,
  fpevloutrasdespforn        numeric,
  constraint fpe_pkey primary key (fpeempparcod, fpeprocod, fpeforparcod),
  check (fpefretetipovalor in ('P', 'V', 'A')),
  check (fpeipitipovalor in ('P', 'V', 'A')),
  check (fpeoutrasdesptipovalor in ('P', 'V', 'A')),
  check (fpeoutrasdespforntipovalor in ('P', 'V', 'A')),
  check (fpesttipovalor in ('P', 'V', 'A'))
);
create index fpe_fpeprocod on fpe (fpeprocod);

create sequence seq_lote_id start 2 increment 2;
create sequence lote_lotecod_seq start 1 increment 2;
create table lote (
  ltid            integer,
  ltnumero        varchar(40),
  ltprocod        integer,
  ltempparcod     integer,
  ltestoque       numeric default 0,
  ltqtdeentrada   numeric,
  ltclassificacao text,
  ltvalidade      date,
  lotecod         integer,
  loteprocod      integer,
  lotedes         varchar(200),
  lotepartida     varchar(40),
  lotedtfab       date,
  lotedtvenc      date,
  lotelab         varchar(80),
  primary key (lotecod),
  unique (ltid)
);
create index lote_lotedes_trgm on lote using gin (upper(lotedes::varchar(254)) gin_trgm_ops);
create index lote_loteprocod on lote (loteprocod);
create index lote_ltempparcod on lote (ltempparcod);
-- The invoicing run takes a product's batches of a company by the twin
-- name `ltprocod`: the index on `loteprocod` serves only statements that
-- name that member.
create index lote_ltprocod_ltempparcod on lote (ltprocod, ltempparcod);

create sequence seq_marcas;
create table marcas (
  marcascod integer,
  marcasdes varchar(40),
  primary key (marcascod)
);
create index marcas_marcasdes_trgm on marcas using gin (upper(marcasdes::varchar(254)) gin_trgm_ops);

create sequence seq_pro;
create table pro (
  procod           integer,
  prodes           varchar(254),
  prodesreduzida   varchar(30),
  proref           varchar(20),
  proespecificacao varchar(250),
  proembmaster     numeric,
  prodeppcod       integer,
  prosecpcod       integer,
  procatcod        integer,
  proscatcod       integer,
  promarcascod     integer,
  profamcod        integer,
  proncm           varchar(254),
  proncmex         varchar(2),
  procest          varchar(15),
  propesoliq       numeric,
  propesobruto     numeric,
  proobs           text,
  procadusuparcod  integer,
  procadhorario    timestamp,
  proaltusuparcod  integer,
  proalthorario    timestamp,
  prouvenf         varchar(1),
  proarqfoto       varchar(120),
  probalanca       char(1),
  proqtdiavenc     integer,
  protipo          varchar(2),
  proemb           text,
  proun            text,
  proaliqipi       numeric,
  prodescimport    text,
  pronaocompra     char(1),
  proqem           numeric,
  proqentrem       numeric,
  prosegcod        integer,
  prossegcod       integer,
  prounem          text,
  constraint pk_pro primary key (procod)
);
create index pro_prodes_trgm on pro using gin (upper(prodes::varchar(254)) gin_trgm_ops);
create index pro_prodesreduzida_trgm on pro using gin (upper(prodesreduzida::varchar(254)) gin_trgm_ops);
create index pro_prodes_like on pro (prodes varchar_pattern_ops);
create index pro_prodes_trgm_raw on pro using gin ((prodes::varchar(254)) gin_trgm_ops);
-- Code prefixes typed into the searches: the search statement's own
-- condition and the one a search rebuilds for the column the user types in.
create index pro_procod_like on pro ((procod::varchar(20)) varchar_pattern_ops);
create index pro_procod_busca on pro ((upper(procod::varchar(254))) text_pattern_ops);
-- A search lists the first rows in the order of its column: without an index
-- in that order every opening sorted the whole register.
create index pro_prodes_ordem on pro (prodes);
-- The order screens' price function finds a typed code among the book's
-- products by `procod::text like <code>`: without an index on that very
-- expression every item typed read the whole book.
create index pro_procod_texto on pro ((procod::text) text_pattern_ops);

create table proconvert (
  proconvertprocod       integer,
  proconvertmpprocod     integer,
  proconvertmult         integer,
  proconvertcadusuparcod integer,
  proconvertcadhorario   timestamp,
  proconvertaltusuparcod integer,
  proconvertalthorario   timestamp,
  primary key (proconvertprocod, proconvertmpprocod)
);

create table procorte (
  procorteprincprocod integer,
  procorteitemprocod  integer,
  procortepercdesag   numeric,
  primary key (procorteprincprocod, procorteitemprocod)
);

create sequence proserv_proservcod_seq;
create table proserv (
  proservcod          integer,
  proservdes          varchar(120),
  proservun           varchar(10),
  proservref          varchar(20),
  proservncm          varchar(40),
  proservvl           numeric,
  proservobs          text,
  proservcadusuparcod integer,
  proservcadhorario   timestamp,
  proservaltusuparcod integer,
  proservalthorario   timestamp,
  primary key (proservcod)
);
create index proserv_proservdes_trgm on proserv using gin (upper(proservdes::varchar(254)) gin_trgm_ops);

create sequence seq_scat;
create table scat (
  scatcod    integer,
  scatdes    varchar(254),
  scatcatcod integer,
  primary key (scatcod)
);
create index scat_scatdes_trgm on scat using gin (upper(scatdes::varchar(254)) gin_trgm_ops);

create sequence seq_secp;
create table secp (
  secpcod     integer,
  secpdes     varchar(254),
  secpdeppcod integer,
  primary key (secpcod)
);
create index secp_secpdes_trgm on secp using gin (upper(secpdes::varchar(254)) gin_trgm_ops);

create table seg (
  segcod     integer,
  segdes     text,
  segscatcod integer,
  primary key (segcod)
);
create index seg_segdes_trgm on seg using gin (upper(segdes::varchar(254)) gin_trgm_ops);

create table sseg (
  ssegcod integer,
  ssegdes text,
  primary key (ssegcod)
);
create index sseg_ssegdes_trgm on sseg using gin (upper(ssegdes::varchar(254)) gin_trgm_ops);

create table unidade (
  uncod varchar(2),
  undes varchar(40),
  unid  varchar(2),
  primary key (uncod)
);
create index unidade_undes_trgm on unidade using gin (upper(undes::varchar(254)) gin_trgm_ops);

create sequence uve_uvecod_seq;
create table uve (
  uvecod                     integer,
  uveprocod                  integer,
  uvetipo                    char(1),
  uvedes                     varchar(60),
  uveun                      varchar(10) default 'UN',
  uvecodbar                  varchar(254),
  uvemult                    numeric default 1,
  uvedivunit                 numeric,
  uvepesoliq                 numeric,
  uvepesobruto               numeric,
  uvealtura                  numeric default 0,
  uvelargura                 numeric default 0,
  uveprofundidade            numeric default 0,
  uvevolume                  numeric,
  uvelitro                   numeric default 0,
  uvepercdifpreco            numeric,
  uvedispven                 char(1),
  uvedispfv                  char(1) default 'S',
  uvedispentr                char(1) default 'S',
  uvedispetiq                char(1) default 'N',
  uvepermitirvendafracionada char(1) default 'N',
  uvedispb2b                 char(1) default 'N',
  uveestprocod               integer,
  uveestempparcod            integer,
  uvessegcod                 integer,
  uve_cod_barras             varchar(254),
  uvecom                     char(1),
  uvediv                     numeric,
  uvepesob                   numeric,
  uvepesol                   numeric,
  uvevol                     numeric,
  uvepercdifvv               numeric,
  uveseq                     integer,
  uve_conv_ssegcod           integer,
  constraint pk_uve primary key (uvecod),
  unique (uveestempparcod, uveestprocod, uvessegcod)
);
alter table uve alter column uvecod set default nextval('uve_uvecod_seq');
create index uve_uvedes_trgm on uve using gin (upper(uvedes::varchar(254)) gin_trgm_ops);
create index uve_uveprocod on uve (uveprocod);
create index uve_uvecodbar on uve (uvecodbar);
create index uve_uve_cod_barras on uve (uve_cod_barras);

-- Packagings per company. The product register keeps one row per packaging
-- (uvecod, uveprocod). The older sales, invoicing and print screens find a
-- packaging per company by (uveestempparcod, uveestprocod, uvessegcod), where
-- uvessegcod is the packaging's uvecod. For every main or alternative
-- packaging and every company that stocks the product, the triggers below keep
-- a copy row under that older key; copies carry no uveprocod, so each family's
-- statements see only their own rows. sseg gets one row per packaging code and
-- pro.prossegcod the code of the product's main packaging, as those screens
-- join them.
create function f_trg_uve_copias() returns trigger language plpgsql as $$
begin
  if tg_op in ('UPDATE', 'DELETE') and old.uveestempparcod is null then
    if tg_op = 'DELETE' or new.uvetipo is distinct from old.uvetipo and new.uvetipo not in ('P', 'A')
       or new.uveprocod is distinct from old.uveprocod then
      delete from uve where uvessegcod = old.uvecod and uveestempparcod is not null;
    end if;
  end if;
  if tg_op = 'DELETE' or new.uveestempparcod is not null then
    return null;
  end if;

  insert into sseg (ssegcod, ssegdes) values (new.uvecod, new.uvedes)
  on conflict (ssegcod) do update set ssegdes = excluded.ssegdes
    where sseg.ssegdes is distinct from excluded.ssegdes;
  if new.uvetipo = 'P' then
    update pro set prossegcod = new.uvecod
     where procod = new.uveprocod and prossegcod is distinct from new.uvecod;
  end if;
  if new.uvetipo not in ('P', 'A') then
    return null;
  end if;

  update uve c set uvedes = new.uvedes, uveun = new.uveun, uvemult = new.uvemult,
         uvecodbar = new.uvecodbar, uve_cod_barras = new.uve_cod_barras,
         uvedispven = new.uvedispven, uvecom = new.uvecom,
         uvedivunit = new.uvedivunit, uvediv = new.uvediv,
         uvepesobruto = new.uvepesobruto, uvepesob = new.uvepesob,
         uvepesoliq = new.uvepesoliq, uvepesol = new.uvepesol,
         uvevolume = new.uvevolume, uvevol = new.uvevol,
         uvepercdifpreco = new.uvepercdifpreco, uvepercdifvv = new.uvepercdifvv,
         uvealtura = new.uvealtura, uvelargura = new.uvelargura,
         uveprofundidade = new.uveprofundidade, uvelitro = new.uvelitro,
         uvedispfv = new.uvedispfv, uvedispentr = new.uvedispentr,
         uvedispetiq = new.uvedispetiq, uvedispb2b = new.uvedispb2b,
         uvepermitirvendafracionada = new.uvepermitirvendafracionada,
         uve_conv_ssegcod = new.uve_conv_ssegcod, uveseq = new.uveseq
   where c.uvessegcod = new.uvecod and c.uveestempparcod is not null;

  insert into uve
  select c.*
    from est e,
         lateral jsonb_populate_record(null::uve, to_jsonb(new) || jsonb_build_object(
           'uvecod', nextval('uve_uvecod_seq'), 'uveprocod', null, 'uvetipo', null,
           'uveestempparcod', e.estempparcod, 'uveestprocod', new.uveprocod,
           'uvessegcod', new.uvecod)) c
   where e.estprocod = new.uveprocod
  on conflict (uveestempparcod, uveestprocod, uvessegcod) do nothing;
  return null;
end $$;
create trigger uve_copias after insert or update or delete on uve
  for each row execute function f_trg_uve_copias();

-- A product newly stocked by a company gets the company's packaging copies;
-- a product-per-company row removed takes them along.
create function f_trg_est_uve_copias() returns trigger language plpgsql as $$
begin
  if tg_op = 'DELETE' then
    delete from uve where uveestempparcod = old.estempparcod and uveestprocod = old.estprocod;
    return null;
  end if;
  insert into uve
  select c.*
    from uve u,
         lateral jsonb_populate_record(null::uve, to_jsonb(u) || jsonb_build_object(
           'uvecod', nextval('uve_uvecod_seq'), 'uveprocod', null, 'uvetipo', null,
           'uveestempparcod', new.estempparcod, 'uveestprocod', u.uveprocod,
           'uvessegcod', u.uvecod)) c
   where u.uveprocod = new.estprocod and u.uveestempparcod is null and u.uvetipo in ('P', 'A')
  on conflict (uveestempparcod, uveestprocod, uvessegcod) do nothing;
  return null;
end $$;
create trigger est_uve_copias after insert or delete on est
  for each row execute function f_trg_est_uve_copias();

-- The product's department, section, category and sub-category are stored on
-- the product and reachable through its segment; a product saved with a
-- segment gets the missing ones from the segment's chain.
create function f_trg_pro_hierarquia() returns trigger language plpgsql as $$
declare
  h record;
begin
  if new.prosegcod is null
     or (new.proscatcod is not null and new.procatcod is not null
         and new.prosecpcod is not null and new.prodeppcod is not null) then
    return new;
  end if;
  select scatcod, catcod, secpcod, secpdeppcod into h
    from seg
    join scat on scatcod = segscatcod
    left join cat on catcod = scatcatcod
    left join secp on secpcod = catsecpcod
   where segcod = new.prosegcod;
  if found then
    new.proscatcod := coalesce(new.proscatcod, h.scatcod);
    new.procatcod := coalesce(new.procatcod, h.catcod);
    new.prosecpcod := coalesce(new.prosecpcod, h.secpcod);
    new.prodeppcod := coalesce(new.prodeppcod, h.secpdeppcod);
  end if;
  return new;
end $$;
create trigger pro_hierarquia before insert or update on pro
  for each row execute function f_trg_pro_hierarquia();

-- An EAN-13 barcode for a packaging that has none: the in-store prefix '20',
-- the ten-digit seed (product and packaging codes) and the check digit
-- (weights 1,3,1,3... from the left). Another symbology gets the seed back.
create function f_gerar_codbar(p_semente text, p_simbologia text) returns text
language plpgsql immutable as $$
declare
  dados text;
  soma integer := 0;
  i integer;
begin
  if upper(coalesce(p_simbologia, '')) <> 'EAN13' then
    return p_semente;
  end if;
  dados := '20' || p_semente;
  if dados !~ '^[0-9]{12}$' then
    raise exception 'f_gerar_codbar: a semente deve ter 10 dígitos: %', p_semente;
  end if;
  for i in 1..12 loop
    soma := soma + substr(dados, i, 1)::integer * case when i % 2 = 1 then 1 else 3 end;
  end loop;
  return dados || ((10 - soma % 10) % 10)::text;
end $$;
