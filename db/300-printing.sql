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
-- A label sheet named by any company's configuration, for the counter's
-- labels or for the mail merge, is never deleted: the keys close the race
-- with a workstation naming it meanwhile (the deletion waits for it and is
-- then refused by the trigger, in words); older rows are not revalidated.
alter table conf add constraint conf_conflaycntuetiq_fkey foreign key (conflaycntuetiq)
  references confgetiq (confgetiqid) not valid;
alter table conf add constraint conf_conflay_etiq_maladireta_fkey foreign key (conflay_etiq_maladireta)
  references confgetiq (confgetiqid) not valid;
create function f_confgetiq_em_uso() returns trigger language plpgsql as $$
begin
  if exists (select 1 from conf where conflaycntuetiq = old.confgetiqid or conflay_etiq_maladireta = old.confgetiqid) then
    raise exception 'Este layout está sendo utilizado para imprimir etiquetas!' using errcode = '23503';
  end if;
  return old;
end $$;
create trigger confgetiq_em_uso before delete on confgetiq for each row execute function f_confgetiq_em_uso();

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

-- The list price of an item's packaging that picking map layout 1 prints as
-- "Preco 28dias": the sale price of the company's packaging of the product
-- (uve by company, product and sub-segment, as the map reads its weights)
-- in the company's price book
-- (conf.conflpcod), figured as the base price list figures it (the current
-- sale price times the packaging's multiple and difference); 0 when the
-- product has no price in that book or the packaging is not sold, so that a
-- map never fails on an unpriced item. The book kind ('LP') and the four
-- numbers are the call's contract and are not read: the rule is to be
-- confirmed, and lives here only.
create or replace function f_vv(p_empresa integer, p_produto integer, p_embalagem integer, p_tipo text,
                                p_a integer, p_b integer, p_c integer, p_d integer)
returns numeric
language plpgsql stable as $$
declare
  v_preco numeric;
begin
  select f_preco_embalagem(coalesce(p.precovlvendaatual, 0), u.uvemult, u.uvepercdifpreco)
    into v_preco
    from conf c
    join preco p on p.precolpcod = c.conflpcod and p.precoprocod = p_produto
    join uve u on u.uveestempparcod = p_empresa and u.uveestprocod = p_produto and u.uvessegcod = p_embalagem
              and u.uvedispven = 'S'
   where c.confempparcod = p_empresa
   limit 1;
  return coalesce(v_preco, 0);
end $$;

-- The product label view a layout names: one row per product held by a
-- company, with its main packaging and the unit and packaging prices of the
-- company's price list. The label print keeps to the current company's rows
-- through `estempparcod`.
create view sd.vw_etiq_produto as
select s.estempparcod,
       p.procod,
       p.prodes,
       p.prodesreduzida,
       p.proref,
       u.uvecod,
       u.uvedes,
       u.uvecodbar,
       u.uveun,
       u.uvemult,
       r.precovlvendaatual as precovlunit,
       f_preco_embalagem(r.precovlvendaatual, u.uvemult, u.uvepercdifpreco) as precovlemb
  from est s
  join pro p on p.procod = s.estprocod
  left join uve u on u.uveprocod = s.estprocod and u.uvetipo = 'P' and u.uveestempparcod is null
  left join conf c on c.confempparcod = s.estempparcod
  left join preco r on r.precolpcod = c.conflpcod and r.precoprocod = s.estprocod;
