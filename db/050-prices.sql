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

-- The price of a packaging from a unit price: times the packaging's
-- multiplier, raised by the packaging's price difference, to four decimals.
-- A unit price that is missing gives no packaging price. The book look-ups,
-- the channel tables and the promotions of the order screens all start from
-- it, so a packaging costs the same wherever it is priced.
create or replace function f_preco_embalagem(p_preco numeric, p_mult numeric, p_difemb numeric) returns numeric
language sql immutable parallel safe as $$
  select f_arredonda(p_preco * coalesce(p_mult, 1) * (1 + coalesce(p_difemb, 0) / 100), 4)
$$;

-- The price of a packaging under a promotion: a percentage (p_tipo 0) off
-- the packaging's price, or the promotion's fixed price of the packaging as
-- f_retorna_left_join_promocao gives it (already scaled to the packaging
-- when the promotion was set per unit). Four decimals. The server's look-ups
-- and the order screens price promotions only through here.
create or replace function f_preco_promocao(p_preco_embalagem numeric, p_tipo integer, p_valor numeric)
returns numeric language sql immutable parallel safe as $$
  select case when coalesce(p_tipo, 0) = 0 then f_arredonda(p_preco_embalagem * (1 - coalesce(p_valor, 0) / 100), 4)
              else f_arredonda(p_valor, 4) end
$$;

-- A derived book's prices follow its base book: every product of the base
-- book is written into the derived book in one statement (inserted when the
-- book lacks it, updated otherwise), its future and current prices raised by
-- the book's majoration. The ideal margin, the discount and the increase come
-- along only when the book's flags ask for them; a product new to the book
-- takes the rest of its price composition from the base book.
create or replace function f_copiar_livro(p_livro integer) returns void language plpgsql as $$
declare
  l     lp%rowtype;
  fator numeric;
begin
  select * into l from lp where lpcod = p_livro;
  if not found or coalesce(l.lplpcod, 0) = 0 or l.lplpcod = p_livro then
    return;
  end if;
  fator := 1 + coalesce(l.lplpperc, 0) / 100;
  insert into preco as d (precocadhorario, precoalthorario, acao, precolpcod, precoprocod, precodisp,
                          precoperccom, precomargideal, precovlvendafuturo, precovlvendaatual, precodesc,
                          precoaum, precoperccomercial, precopercoutrasdespvenda, precopercdespfixa,
                          precopercncontr, precomarkupideal)
  select localtimestamp, localtimestamp, 'COPIA LIVRO BASE', p_livro, b.precoprocod, b.precodisp,
         b.precoperccom,
         case when l.lpaplicmgideallpbase = 'S' then b.precomargideal end,
         f_arredonda(b.precovlvendafuturo * fator, 4),
         f_arredonda(b.precovlvendaatual * fator, 4),
         case when l.lpaplicdesclpbase = 'S' then b.precodesc end,
         case when l.lpaplicaumlpbase = 'S' then b.precoaum end,
         b.precoperccomercial, b.precopercoutrasdespvenda, b.precopercdespfixa, b.precopercncontr,
         b.precomarkupideal
    from preco b
   where b.precolpcod = l.lplpcod
  on conflict (precolpcod, precoprocod) do update
     set precoalthorario    = excluded.precoalthorario,
         acao               = excluded.acao,
         precovlvendafuturo = excluded.precovlvendafuturo,
         precovlvendaatual  = excluded.precovlvendaatual,
         precomargideal     = case when l.lpaplicmgideallpbase = 'S' then excluded.precomargideal
                                   else d.precomargideal end,
         precodesc          = case when l.lpaplicdesclpbase = 'S' then excluded.precodesc else d.precodesc end,
         precoaum           = case when l.lpaplicaumlpbase = 'S' then excluded.precoaum else d.precoaum end;
end $$;

-- Rebuilds, for the books of a company (and the books of no company), the
-- sale prices of tabelas_preco from the stored current prices and the six
-- channel tables from those, one row per sold packaging of the company and
-- one price per column the book offers: the channel price of the packaging
-- (f_preco_embalagem), raised by the column's financial percentage, and
-- for non-contributors also by the product's non-contributor percentage.
-- A row already in tabelas_preco keeps its three channel prices (the price
-- update screen aligns them on purpose); a new row starts them at the price.
-- Clears the company's recalculation flag.
create or replace function f_refazer_tabelas_preco(p_empresa integer) returns void language plpgsql as $$
declare
  canal   record;
  colunas text;
  valores text;
begin
  -- Two workstations rebuilding at once would interleave their deletes and
  -- inserts of the same rows.
  perform pg_advisory_xact_lock(hashtext('f_refazer_tabelas_preco'));

  create temporary table if not exists refazer_livros (lpcod integer primary key) on commit drop;
  truncate refazer_livros;
  insert into refazer_livros
  select lpcod from lp where lpempparcod = p_empresa or coalesce(lpempparcod, 0) = 0;

  delete from tabelas_preco t
   using refazer_livros r
   where r.lpcod = t.tp_lp_codigo
     and not exists (select 1 from preco where precolpcod = t.tp_lp_codigo and precoprocod = t.tp_pro_codigo);
  insert into tabelas_preco as t (tp_lp_codigo, tp_pro_codigo, tp_disp, tp_preco_venda, tp_preco_venda_telem,
                                  tp_preco_venda_balcao, tp_preco_venda_forca, tp_desconto_produto,
                                  tp_acrescimo_produto)
  select precolpcod, precoprocod, coalesce(precodisp, 'S'), f_arredonda(precovlvendaatual, 4),
         f_arredonda(precovlvendaatual, 4), f_arredonda(precovlvendaatual, 4), f_arredonda(precovlvendaatual, 4),
         precodesc, precoaum
    from preco join refazer_livros on lpcod = precolpcod
  on conflict (tp_lp_codigo, tp_pro_codigo) do update
     set tp_disp              = excluded.tp_disp,
         tp_preco_venda       = excluded.tp_preco_venda,
         tp_desconto_produto  = excluded.tp_desconto_produto,
         tp_acrescimo_produto = excluded.tp_acrescimo_produto;

  -- One price column per registered column, in every channel table.
  select coalesce(string_agg(format(', %I', 'tp_cl_' || clpcod), '' order by clpcod), ''),
         coalesce(string_agg(format(
           ', (select f_arredonda(b.base * (1 + coalesce(lpclppercfin, 0) / 100), 4) from lpclp '
           'where lpclplpcod = b.tp_lp_codigo and lpclpclpcod = %s)', clpcod), '' order by clpcod), '')
    into colunas, valores
    from clp;

  for canal in select * from (values ('tp_tl', 'tp_preco_venda_telem', false),
                                     ('tp_tl_ncontr', 'tp_preco_venda_telem', true),
                                     ('tp_bl', 'tp_preco_venda_balcao', false),
                                     ('tp_bl_ncontr', 'tp_preco_venda_balcao', true),
                                     ('tp_av', 'tp_preco_venda_forca', false),
                                     ('tp_av_ncontr', 'tp_preco_venda_forca', true)) c (tabela, preco, ncontr) loop
    execute format('delete from %I where tp_cl_lpcod in (select lpcod from refazer_livros)', canal.tabela);
    execute format(
      'insert into %I (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod%s) '
      'select b.tp_lp_codigo, b.tp_pro_codigo, b.uvessegcod%s from ('
      '  select t.tp_lp_codigo, t.tp_pro_codigo, u.uvessegcod, '
      '         f_preco_embalagem(t.%I, u.uvemult, u.uvepercdifpreco) '
      '           * case when %L then 1 + coalesce(p.precopercncontr, 0) / 100 else 1 end as base '
      '    from tabelas_preco t '
      '    join refazer_livros r on r.lpcod = t.tp_lp_codigo '
      '    join uve u on u.uveestprocod = t.tp_pro_codigo and u.uveestempparcod = $1 and u.uvecom = ''S'' '
      '    left join preco p on p.precolpcod = t.tp_lp_codigo and p.precoprocod = t.tp_pro_codigo) b',
      canal.tabela, colunas, valores, canal.preco, canal.ncontr)
      using p_empresa;
  end loop;

  update conf set conf_precisa_refazer = 'N' where confempparcod = p_empresa;
end $$;

-- The customer's own price book (below 1: none).
create or replace function f_livro_do_cliente(p_cliente integer) returns integer language plpgsql stable as $$
begin
  return coalesce((select clilpcod from cli where cliparcod = p_cliente), 0);
end $$;

-- The customer's book in a company: the one registered for that company,
-- else the company's default book.
create or replace function f_livro_do_cliente(p_cliente integer, p_empresa integer) returns integer
language plpgsql stable as $$
begin
  return coalesce((select min(clilplpcod) from clilp
                    where clilpcliparcod = p_cliente and clilpempparcod = p_empresa and clilplpcod > 0),
                  (select conflpcod from conf where confempparcod = p_empresa),
                  0);
end $$;

-- The book an order is priced by: the representative's special book, else
-- the customer's, else the book of the customer's locality.
create or replace function f_retorna_livro(p_representante integer, p_cliente integer) returns integer
language plpgsql stable as $$
begin
  return coalesce((select rcalpcod from rca where rcaparcod = p_representante and rcalpcod > 0),
                  (select clilpcod from cli where cliparcod = p_cliente and clilpcod > 0),
                  (select loclpcod from cli join loc on loccod = cliloccod
                    where cliparcod = p_cliente and loclpcod > 0),
                  0);
end $$;

-- The packaging price of every book price: the current price times the
-- packaging's multiplier, raised by the packaging's price difference.
create or replace function f_preco_base()
returns table (fprbaselpcod integer, fprbaseprocod integer, fprbaseembcod integer, fprbasevl1 numeric)
language plpgsql stable as $$
begin
  return query
  select p.precolpcod, p.precoprocod, u.uvecod,
         f_preco_embalagem(coalesce(p.precovlvendaatual, 0), u.uvemult, u.uvepercdifpreco)
    from preco p
    join uve u on u.uveprocod = p.precoprocod and u.uvedispven = 'S';
end $$;

-- The active promotions that apply to a sale, one row per product and
-- packaging (popuvecod, the packaging's code uvecod, which the order
-- screens' per-company packagings carry as uvessegcod): the promotion with
-- the most matched conditions of customer, representative, plan and company;
-- on a tie one set for that very packaging, then the newest.
-- The sale is told by its channel, plan, customer, representative, company,
-- book and collection type (0 meaning "not given"); the customer's group,
-- locality and activity branch and the representative's supervisor are read
-- here. Every condition set on the promotion restricts it ("empty" is null
-- or 0): it matches only that value, and never a sale that does not give
-- one. A general promotion covers the products of its department, section,
-- category, subcategory or product, a per-product one its items, within the
-- same product conditions. An item that names a packaging covers only that
-- packaging and its value is that packaging's; an item without one, and a
-- general promotion, cover every packaging, a fixed price then being a unit
-- price that the packaging's multiplier scales.
-- pop_tipo 0 is a percentage off, 1 a fixed price (see f_preco_promocao).
create or replace function f_retorna_left_join_promocao(p_canal text, p_plano integer, p_cliente integer,
                                                        p_representante integer, p_empresa integer,
                                                        p_livro integer, p_cobranca integer)
returns setof record language plpgsql stable as $$
declare
  grupo      integer;
  localidade integer;
  ramo       integer;
  supervisor integer;
begin
  select c.cli_cg_codigo, c.cliloccod, c.cliracod into grupo, localidade, ramo
    from cli c where c.cliparcod = p_cliente;
  select r.rcasupparcod into supervisor from rca r where r.rcaparcod = p_representante;
  return query
  with vigentes as (
    select m.*,
           ((coalesce(m.promcliparcod, 0) <> 0)::int * 8 + (coalesce(m.promrcaparcod, 0) <> 0)::int * 4
            + (coalesce(m.promplpgcod, 0) <> 0)::int * 2 + (coalesce(m.promempparcod, 0) <> 0)::int) as prioridade
      from promocao m
     where m.promsta = 'A'
       and current_date between m.promdtini and coalesce(m.promdtfim, m.promdtini)
       and coalesce(m.promplpgcod, 0) in (0, coalesce(p_plano, 0))
       and coalesce(m.promcliparcod, 0) in (0, coalesce(p_cliente, 0))
       and coalesce(m.promrcaparcod, 0) in (0, coalesce(p_representante, 0))
       and coalesce(m.promempparcod, 0) in (0, coalesce(p_empresa, 0))
       and coalesce(m.promlivrocod, 0) in (0, coalesce(p_livro, 0))
       and coalesce(m.promtccod, 0) in (0, coalesce(p_cobranca, 0))
       and coalesce(m.promgrupoclicod, 0) in (0, coalesce(grupo, 0))
       and coalesce(m.promloccod, 0) in (0, coalesce(localidade, 0))
       and coalesce(m.promracod, 0) in (0, coalesce(ramo, 0))
       and coalesce(m.promsupparcod, 0) in (0, coalesce(supervisor, 0))),
  cobertos as (
    select i.promiprocod as procod, m.promcod, m.prioridade, m.promdes, m.promtipovalor,
           coalesce(i.promivalor, 0) as valor, coalesce(i.promiuvecod, 0) as uvecod,
           m.promprocod, m.promdeppcod, m.promsecpcod, m.promcatcod, m.promscatcod
      from vigentes m join promocaoi i on i.promipromcod = m.promcod
     where m.promtipo = 'P'
    union all
    select pr.procod, m.promcod, m.prioridade, m.promdes, m.promtipovalor,
           coalesce(m.promvalor, 0), 0, m.promprocod, m.promdeppcod, m.promsecpcod, m.promcatcod, m.promscatcod
      from vigentes m cross join pro pr
     where m.promtipo = 'G')
  select distinct on (c.procod, u.uvecod)
         c.procod, c.promcod, c.prioridade,
         case when c.promtipovalor = 'F' and c.uvecod = 0 then c.valor * coalesce(u.uvemult, 1) else c.valor end,
         c.promdes::varchar(254), case when c.promtipovalor = 'F' then 1 else 0 end, u.uvecod
    from cobertos c
    join pro pr on pr.procod = c.procod
    join uve u on u.uveprocod = c.procod and (c.uvecod = 0 or u.uvecod = c.uvecod)
   where (coalesce(c.promprocod, 0) = 0 or pr.procod = c.promprocod)
     and (coalesce(c.promdeppcod, 0) = 0 or pr.prodeppcod = c.promdeppcod)
     and (coalesce(c.promsecpcod, 0) = 0 or pr.prosecpcod = c.promsecpcod)
     and (coalesce(c.promcatcod, 0) = 0 or pr.procatcod = c.promcatcod)
     and (coalesce(c.promscatcod, 0) = 0 or pr.proscatcod = c.promscatcod)
   order by c.procod, u.uvecod, c.prioridade desc, (c.uvecod <> 0) desc, c.promcod desc;
end $$;

-- Its statement is planned over every product (the general promotions
-- cover them all), so its estimated cost passes the server's threshold for
-- compiling it to machine code at each call: at a million products that
-- compilation cost more than the prices of an item typed in an order, while
-- the statement itself, with the few promotions in force, takes well under
-- a millisecond.
alter function f_retorna_left_join_promocao(text, integer, integer, integer, integer, integer, integer)
  set jit = off;

-- The same for a sale whose book and collection type are not given: a
-- promotion limited to a book or a collection type does not apply.
create or replace function f_retorna_left_join_promocao(p_canal text, p_plano integer, p_cliente integer,
                                                        p_representante integer, p_empresa integer)
returns setof record language plpgsql stable as $$
begin
  return query
  select * from f_retorna_left_join_promocao(p_canal, p_plano, p_cliente, p_representante, p_empresa, 0, 0)
           as (popprocod integer, popcod integer, popprioridade integer, valor_promo numeric,
               popdescricao varchar(254), pop_tipo integer, popuvecod integer);
end $$;

-- The sale prices of a book: one row per product priced in the book and
-- packaging sold. The table price comes from the same current book price as
-- the derived price tables, so a look-up and an order priced the same day
-- agree; the sale price is the best promotion's for the packaging
-- (f_preco_promocao, as the order screens price it), else the table price
-- times the plan's financial factor. Without a book the representative's or
-- customer's book is taken. The filter is a product code or a LIKE pattern
-- over the code and the description; the limit counts products (null: no
-- limit).
create or replace function f_preco(p_livro integer, p_representante integer, p_cliente integer,
                                   p_plano integer, p_cobranca integer, p_filtro text, p_limite integer)
returns table (fprlpcod integer, fprprocod integer, fprembcod integer, fprvltab numeric,
               fprpercdesctab numeric, fprpercaumtab numeric, fprvlven numeric, fprpercdesc numeric,
               fprpromcod integer, fprmens text, fprindicest numeric, fprindiceipi numeric, fprstp numeric)
language plpgsql stable as $$
declare
  livro   integer := coalesce(nullif(p_livro, 0), f_retorna_livro(p_representante, p_cliente));
  empresa integer;
  fator   numeric;
begin
  select lpempparcod into empresa from lp where lpcod = livro;
  select case when plpgpercfin > 0 then plpgpercfin else 1 end into fator from plpg where plpgcod = p_plano;
  fator := coalesce(fator, 1);
  return query
  with produtos as (
    select pr.precoprocod as procod, pr.precovlvendaatual, pr.precodesc, pr.precoaum
      from preco pr join pro on pro.procod = pr.precoprocod
     where pr.precolpcod = livro
       and (p_filtro is null or pro.procod::text like p_filtro or pro.prodes like p_filtro)
     order by pr.precoprocod
     limit p_limite),
  tabela as (
    select livro as lpcod, p.procod, u.uvecod,
           f_preco_embalagem(coalesce(p.precovlvendaatual, 0), u.uvemult, u.uvepercdifpreco) as vltab,
           coalesce(p.precodesc, 0) as desctab, coalesce(p.precoaum, 0) as aumtab
      from produtos p join uve u on u.uveprocod = p.procod and u.uvedispven = 'S')
  select t.lpcod, t.procod, t.uvecod, t.vltab, t.desctab, t.aumtab,
         case when pm.popcod is null then f_arredonda(t.vltab * fator, 4)
              else f_preco_promocao(t.vltab, pm.pop_tipo, pm.valor_promo) end,
         t.desctab, coalesce(pm.popcod, 0), coalesce(pm.popdescricao::text, ''),
         0::numeric, coalesce(e.estaliqipi, 0) / 100, 0::numeric
    from tabela t
    left join est e on e.estprocod = t.procod and e.estempparcod = empresa
    left join f_retorna_left_join_promocao('', p_plano, p_cliente, p_representante, empresa, livro, p_cobranca)
           as pm (popprocod integer, popcod integer, popprioridade integer, valor_promo numeric,
                  popdescricao varchar(254), pop_tipo integer, popuvecod integer)
           on pm.popprocod = t.procod and pm.popuvecod = t.uvecod
   order by t.procod, t.uvecod;
end $$;

-- The same prices for every product of the book.
create or replace function f_preco(p_livro integer, p_vendedor integer, p_cliente integer,
                                   p_plano integer, p_cobranca integer)
returns table (fprlpcod integer, fprprocod integer, fprembcod integer, fprvltab numeric,
               fprpercdesctab numeric, fprpercaumtab numeric, fprvlven numeric, fprpercdesc numeric,
               fprpromcod integer, fprmens text, fprindicest numeric, fprindiceipi numeric, fprstp numeric)
language plpgsql stable as $$
begin
  return query select * from f_preco(p_livro, p_vendedor, p_cliente, p_plano, p_cobranca, null::text, null::integer);
end $$;

-- Cost recalculation of one product over a period, in one company: the
-- product's invoice items of invoices entered in the period (the entry
-- stamp, else the issue date) take the cost as their real cost, and when the
-- period reaches today the product's current real cost takes it too.
-- codigo counts the rows changed (items and the product's stock row), mens
-- says what changed; nothing changed gives 0 and an empty text. PL/pgSQL,
-- since nf and nfi are created by a later file. The user is not used.
create or replace function f_atualizar_custo(p_usuario integer, p_empresa integer, p_produto integer,
                                             p_custo numeric, p_inicio date, p_fim date)
returns table (codigo integer, mens text) language plpgsql as $$
declare
  itens integer := 0;
  atual integer := 0;
  texto text := '';
begin
  update nfi i set nficustoreal = p_custo
    from nf n
   where n.nfcod = i.nfinfcod and i.nfinfempparcod = p_empresa and i.nfiprocod = p_produto
     and coalesce(cast(n.nfcadhorario as date), n.nfdemi) between p_inicio and p_fim;
  get diagnostics itens = row_count;
  if p_fim >= current_date then
    update est set estcre = p_custo where estprocod = p_produto and estempparcod = p_empresa;
    get diagnostics atual = row_count;
  end if;
  if itens > 0 then
    texto := 'Custo gravado em ' || itens || ' item(ns) de nota fiscal do período.';
  end if;
  if atual > 0 then
    texto := ltrim(texto || ' Custo real atual do produto atualizado.');
  end if;
  return query select itens + atual, texto;
end $$;
