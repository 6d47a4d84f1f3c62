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
  -- Finished units a run gives. The basket orders and the stock conversion
  -- write none: one unit a run (a basket's components are per basket).
  opiproacabqtde      numeric default 1,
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
-- The reservations of one raw material are recomputed by product.
create index opimp_opimpprocod on opimp (opimpprocod);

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

-- Stock movements --------------------------------------------------------
-- Every stock quantity is moved by these functions inside the caller's
-- transaction. Each movement changes its row relatively in one statement, so
-- two workstations moving one product at once both count; a movement that
-- finds no row to move raises, and the caller's transaction rolls back.

alter table estmv add column estmvuvecod integer;
alter table estmv add column estmvparcod integer;
alter table estmv add column estmvorigem text;
-- The invoice whose posting, cancellation or reversal wrote the movement
-- (empty for movements of no invoice, and for those written before it):
-- an invoice's stock is found by it, never guessed.
alter table estmv add column estmvnfcod integer;
create index estmv_estmvnfcod on estmv (estmvnfcod) where estmvnfcod is not null;

create sequence estpendmv_estpendmvcod_seq;
create table estpendmv (
  estpendmvcod          integer,
  estpendmvempparcod    integer,
  estpendmvprocod       integer,
  estpendmvnatcod       char(1),
  estpendmvesp          varchar(2),
  estpendmvqtde         numeric,
  estpendmvuvemult      numeric,
  estpendmvuvedes       text,
  estpendmvuveun        text,
  estpendmvestqtde      numeric,
  estpendmvopnfcod      integer,
  estpendmvdoccod       integer,
  estpendmvrotina       text,
  estpendmvhistorico    text,
  estpendmvcadusuparcod integer,
  estpendmvcadhorario   timestamp,
  estpendmvbloqest      char(1),
  estpendmvuvecod       integer,
  estpendmvparcod       integer,
  estpendmvorigem       text,
  estpendmvnfcod        integer,
  primary key (estpendmvcod)
);
alter table estpendmv alter column estpendmvcod set default nextval('estpendmv_estpendmvcod_seq');
alter sequence estpendmv_estpendmvcod_seq owned by estpendmv.estpendmvcod;
create index estpendmv_estpendmvempparcod_estpendmvprocod_estpendmvcadhorario
  on estpendmv (estpendmvempparcod, estpendmvprocod, estpendmvcadhorario);
create index estpendmv_estpendmvnfcod on estpendmv (estpendmvnfcod) where estpendmvnfcod is not null;

create sequence estlotependmv_estlotependmvcod_seq;
create table estlotependmv (
  estlotependmvcod          integer,
  estlotependmvempparcod    integer,
  estlotependmvprocod       integer,
  estlotependmvlotecod      integer,
  estlotependmvuvecod       integer,
  estlotependmvuvedes       varchar(60),
  estlotependmvuveun        varchar(10),
  estlotependmvuvemult      numeric,
  estlotependmvnatcod       char(1),
  estlotependmvesp          varchar(2),
  estlotependmvqtde         numeric,
  estlotependmvqtdelote     numeric,
  estlotependmvrotina       text,
  estlotependmvhistorico    text,
  estlotependmvdoccod       integer,
  estlotependmvcadusuparcod integer,
  estlotependmvcadhorario   timestamp,
  primary key (estlotependmvcod)
);
alter table estlotependmv alter column estlotependmvcod set default nextval('estlotependmv_estlotependmvcod_seq');
alter sequence estlotependmv_estlotependmvcod_seq owned by estlotependmv.estlotependmvcod;
create index estlotependmv_empparcod_procod_cadhorario
  on estlotependmv (estlotependmvempparcod, estlotependmvprocod, estlotependmvcadhorario);

-- The signed base quantity of a movement: quantity x multiplier, added on
-- entry ('E') and subtracted on exit ('S'). Callers pass the operation's
-- nature, which may come padded ('E ').
create function f_estmv_delta(p_natureza text, p_qtde numeric, p_mult numeric)
returns numeric language plpgsql immutable as $$
declare
  v_nat text := upper(trim(coalesce(p_natureza, '')));
begin
  if p_qtde is null or p_mult is null then
    raise exception 'Movimento de estoque sem quantidade ou multiplicador.';
  end if;
  if v_nat = 'E' then
    return p_qtde * p_mult;
  elsif v_nat = 'S' then
    return -(p_qtde * p_mult);
  end if;
  raise exception 'Natureza de movimento de estoque inválida: "%". Use E (entrada) ou S (saída).', p_natureza;
end $$;

-- The stock kind: 'G' the stock, 'C' the accounting stock, 'GC' both.
create function f_estmv_especie(p_especie text)
returns text language plpgsql immutable as $$
declare
  v_esp text := upper(trim(coalesce(p_especie, '')));
begin
  if v_esp in ('G', 'C', 'GC') then
    return v_esp;
  end if;
  raise exception 'Espécie de estoque inválida: "%". Use G, C ou GC.', p_especie;
end $$;

-- One stock column of (product, company) moved by a signed quantity, in one
-- relative statement; the new balance is returned. The column and the table
-- names below are the functions' own constants, never a caller's text.
create function f_est_movimenta(p_emp integer, p_pro integer, p_coluna text, p_delta numeric, p_oque text)
returns numeric language plpgsql as $$
declare
  v_saldo numeric;
  v_linhas bigint;
begin
  execute format('update est set %1$I = coalesce(%1$I, 0) + $1 where estprocod = $2 and estempparcod = $3 returning %1$I',
                 p_coluna)
     into v_saldo using p_delta, p_pro, p_emp;
  get diagnostics v_linhas = row_count;  -- EXECUTE leaves FOUND alone
  if v_linhas = 0 then
    raise exception 'Estoque do produto % não encontrado na empresa %: % não realizado.', p_pro, p_emp, p_oque;
  end if;
  return v_saldo;
end $$;

-- One movement row of the stock (estmv) or of the pending stock
-- (estpendmv); both tables share one layout under their own prefix.
create function f_estmv_registra(
  p_prefixo text, p_emp integer, p_pro integer, p_uvecod integer, p_uvedes text, p_uveun text,
  p_mult numeric, p_natureza text, p_especie text, p_qtde numeric, p_saldo numeric,
  p_rotina text, p_historico text, p_doc integer, p_usu integer,
  p_par integer, p_opnf integer, p_origem text, p_nfcod integer default null)
returns void language plpgsql as $$
begin
  execute format('insert into %1$I (%1$Iempparcod, %1$Iprocod, %1$Iuvecod, %1$Iuvedes, %1$Iuveun, %1$Iuvemult, '
                 '%1$Inatcod, %1$Iesp, %1$Iqtde, %1$Iestqtde, %1$Irotina, %1$Ihistorico, %1$Idoccod, '
                 '%1$Icadusuparcod, %1$Icadhorario, %1$Iparcod, %1$Iopnfcod, %1$Iorigem, %1$Infcod) '
                 'values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, localtimestamp, $15, $16, $17, '
                 '$18)',
                 p_prefixo)
    using p_emp, p_pro, p_uvecod, p_uvedes, p_uveun, p_mult, upper(trim(p_natureza)), upper(trim(p_especie)),
          p_qtde, p_saldo, p_rotina, p_historico, p_doc, p_usu, p_par, p_opnf, p_origem, p_nfcod;
end $$;

-- p_nfcod: the invoice whose stock the movement is, which every invoice's
-- posting, cancellation and reversal passes.
create function f_insert_estmv(
  p_emp integer, p_pro integer, p_uvecod integer, p_uvedes text, p_uveun text,
  p_mult numeric, p_natureza text, p_especie text, p_qtde numeric,
  p_rotina text, p_historico text, p_doc integer, p_usu integer,
  p_par integer, p_opnf integer, p_origem text, p_nfcod integer default null)
returns void language plpgsql as $$
declare
  v_delta numeric := f_estmv_delta(p_natureza, p_qtde, p_mult);
  v_esp text := f_estmv_especie(p_especie);
  v_dg numeric := case when v_esp in ('G', 'GC') then v_delta else 0 end;
  v_dc numeric := case when v_esp in ('C', 'GC') then v_delta else 0 end;
  v_saldo numeric;
begin
  -- Both kinds in one statement, so 'GC' moves them together.
  update est
     set estqtde = coalesce(estqtde, 0) + v_dg,
         estqtdecont = coalesce(estqtdecont, 0) + v_dc
   where estprocod = p_pro and estempparcod = p_emp
  returning estqtde into v_saldo;
  if not found then
    raise exception 'Estoque do produto % não encontrado na empresa %: movimento não realizado.', p_pro, p_emp;
  end if;
  perform f_estmv_registra('estmv', p_emp, p_pro, p_uvecod, p_uvedes, p_uveun, p_mult, p_natureza, v_esp,
                           p_qtde, v_saldo, p_rotina, p_historico, p_doc, p_usu, p_par, p_opnf, p_origem, p_nfcod);
end $$;

-- The short form: the company is its own partner, no operation, no origin.
create function f_insert_estmv(
  p_emp integer, p_pro integer, p_uvecod integer, p_uvedes text, p_uveun text,
  p_mult numeric, p_natureza text, p_especie text, p_qtde numeric,
  p_rotina text, p_historico text, p_doc integer, p_usu integer)
returns void language plpgsql as $$
begin
  perform f_insert_estmv(p_emp, p_pro, p_uvecod, p_uvedes, p_uveun, p_mult, p_natureza,
                         p_especie, p_qtde, p_rotina, p_historico, p_doc, p_usu,
                         p_emp, 0, null::text);
end $$;

-- Pending stock: an exit releases pending quantity for sale. The long form
-- names the partner, the operation, the origin and the invoice whose
-- pending stock the movement is, as f_insert_estmv's does: an invoice's
-- cancellation and its reversal find its pending movements by that code.
create function f_insert_estpendmv(
  p_emp integer, p_pro integer, p_uvecod integer, p_uvedes text, p_uveun text,
  p_mult numeric, p_natureza text, p_especie text, p_qtde numeric,
  p_rotina text, p_historico text, p_doc integer, p_usu integer,
  p_par integer, p_opnf integer, p_origem text, p_nfcod integer default null)
returns void language plpgsql as $$
begin
  perform f_estmv_registra('estpendmv', p_emp, p_pro, p_uvecod, p_uvedes, p_uveun, p_mult, p_natureza, p_especie,
                           p_qtde,
                           f_est_movimenta(p_emp, p_pro, 'estqtdepend', f_estmv_delta(p_natureza, p_qtde, p_mult),
                                           'movimento de estoque pendente'),
                           p_rotina, p_historico, p_doc, p_usu, p_par, p_opnf, p_origem, p_nfcod);
end $$;

-- The short form: the company is its own partner, no operation, no origin,
-- no invoice.
create function f_insert_estpendmv(
  p_emp integer, p_pro integer, p_uvecod integer, p_uvedes text, p_uveun text,
  p_mult numeric, p_natureza text, p_especie text, p_qtde numeric,
  p_rotina text, p_historico text, p_doc integer, p_usu integer)
returns void language plpgsql as $$
begin
  perform f_insert_estpendmv(p_emp, p_pro, p_uvecod, p_uvedes, p_uveun, p_mult, p_natureza, p_especie, p_qtde,
                             p_rotina, p_historico, p_doc, p_usu, p_emp, 0, null::text);
end $$;

-- Reprocessing stock: kept apart from the saleable stock; its movements are
-- recorded with the others, marked by their origin.
create function f_insert_estreprocessomv(
  p_emp integer, p_pro integer, p_uvecod integer, p_uvedes text, p_uveun text,
  p_mult numeric, p_natureza text, p_especie text, p_qtde numeric,
  p_rotina text, p_historico text, p_doc integer, p_usu integer)
returns void language plpgsql as $$
begin
  perform f_estmv_registra('estmv', p_emp, p_pro, p_uvecod, p_uvedes, p_uveun, p_mult, p_natureza, p_especie,
                           p_qtde,
                           f_est_movimenta(p_emp, p_pro, 'estqtdereprocesso', f_estmv_delta(p_natureza, p_qtde, p_mult),
                                           'movimento de estoque de reprocesso'),
                           p_rotina, p_historico, p_doc, p_usu, p_emp, 0, 'ESTOQUE REPROCESSO');
end $$;

-- A batch column moved and its movement recorded, in the batch movements
-- (estlotemv) or the pending batch movements (estlotependmv). A registered
-- batch of the product new to the company gets its stock row with its first
-- movement, whoever writes it; a batch the register does not know for the
-- product is refused.
create function f_estlote_movimenta(
  p_coluna text, p_prefixo text, p_oque text,
  p_emp integer, p_pro integer, p_uvecod integer, p_uvedes text, p_uveun text,
  p_mult numeric, p_lote integer, p_natureza text, p_especie text, p_qtde numeric, p_delta numeric,
  p_rotina text, p_historico text, p_doc integer, p_usu integer)
returns void language plpgsql as $$
declare
  v_saldo numeric;
  v_linhas bigint;
begin
  execute format('insert into estlote as e (estloteempparcod, estloteprocod, estlotelotecod, %1$I) '
                 'select $3, $2, $4, $1 where exists (select 1 from estlote where estloteprocod = $2 and '
                 'estloteempparcod = $3 and estlotelotecod = $4) or exists (select 1 from lote where lotecod = $4 '
                 'and coalesce(loteprocod, ltprocod) = $2) '
                 'on conflict (estloteprocod, estloteempparcod, estlotelotecod) '
                 'do update set %1$I = coalesce(e.%1$I, 0) + excluded.%1$I returning e.%1$I', p_coluna)
     into v_saldo using p_delta, p_pro, p_emp, p_lote;
  get diagnostics v_linhas = row_count;
  if v_linhas = 0 then
    raise exception 'Lote % do produto % não encontrado na empresa %: % não realizado.', p_lote, p_pro, p_emp, p_oque;
  end if;
  execute format('insert into %1$I (%1$Iempparcod, %1$Iprocod, %1$Ilotecod, %1$Iuvecod, %1$Iuvedes, %1$Iuveun, '
                 '%1$Iuvemult, %1$Inatcod, %1$Iesp, %1$Iqtde, %1$Iqtdelote, %1$Irotina, %1$Ihistorico, %1$Idoccod, '
                 '%1$Icadusuparcod, %1$Icadhorario) '
                 'values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, localtimestamp)', p_prefixo)
    using p_emp, p_pro, p_lote, p_uvecod, p_uvedes, p_uveun, p_mult, upper(trim(p_natureza)), upper(trim(p_especie)),
          p_qtde, v_saldo, p_rotina, p_historico, p_doc, p_usu;
end $$;

-- Batch movements. The batch holds the physical stock only: an accounting
-- movement ('C') is recorded but leaves the batch quantity as it is.
create function f_insert_estlotemv(
  p_emp integer, p_pro integer, p_uvecod integer, p_uvedes text, p_uveun text,
  p_mult numeric, p_lote integer, p_natureza text, p_especie text, p_qtde numeric,
  p_rotina text, p_historico text, p_doc integer, p_usu integer)
returns void language plpgsql as $$
declare
  v_delta numeric := f_estmv_delta(p_natureza, p_qtde, p_mult);
begin
  perform f_estlote_movimenta('estloteqtde', 'estlotemv', 'movimento de lote', p_emp, p_pro, p_uvecod, p_uvedes,
                              p_uveun, p_mult, p_lote, p_natureza, f_estmv_especie(p_especie), p_qtde,
                              case when f_estmv_especie(p_especie) = 'C' then 0 else v_delta end,
                              p_rotina, p_historico, p_doc, p_usu);
end $$;

create function f_insert_estlotependmv(
  p_emp integer, p_pro integer, p_uvecod integer, p_uvedes text, p_uveun text,
  p_mult numeric, p_lote integer, p_natureza text, p_especie text, p_qtde numeric,
  p_rotina text, p_historico text, p_doc integer, p_usu integer)
returns void language plpgsql as $$
begin
  perform f_estlote_movimenta('estloteqtdepend', 'estlotependmv', 'movimento de lote pendente', p_emp, p_pro,
                              p_uvecod, p_uvedes, p_uveun, p_mult, p_lote, p_natureza, p_especie, p_qtde,
                              f_estmv_delta(p_natureza, p_qtde, p_mult), p_rotina, p_historico, p_doc, p_usu);
end $$;

-- The deletion of an entry invoice undoes exactly what its own movements
-- put into stock and pending stock, found by the invoice's code they
-- record: per product, packaging and kind, what entered less what left
-- goes out again, under the entry's partner and operation and naming it.
-- An entry saved before its movements named it has none: what its lines
-- put in goes out, read from its lines (in the operation's stock kind,
-- where the operation posts stock), and the exits name the entry, so that
-- nothing goes out twice. The caller holds the products' stock rows.
create function f_entrada_estoque_estorna(p_nfcod integer, p_rotina text, p_historico text, p_usuario integer)
returns void language plpgsql as $$
declare
  n record;
  i record;
begin
  select nf.nfcod, nf.nfempparcod, nf.nfparcod, nf.nfopnfcod, nf.nfnum, upper(trim(coalesce(o.opnfsta, ''))) as esp,
         f_opnf_posta_estoque(o.opnftopnfcod, o.opnf_nao_mov_est) as posta
    into n
    from nf left join opnf o on o.opnfcod = nf.nfopnfcod
   where nf.nfcod = p_nfcod;
  if not found then
    raise exception 'Nota fiscal % não encontrada.', p_nfcod;
  end if;
  if not exists (select 1 from estmv where estmvnfcod = p_nfcod)
     and not exists (select 1 from estpendmv where estpendmvnfcod = p_nfcod) then
    if not coalesce(n.posta, false) or n.esp not in ('G', 'C', 'GC') then
      return;
    end if;
    for i in
      select l.nfiprocod as procod, l.nfiuvecod as uvecod, u.uvedes, u.uveun,
             coalesce(l.nfiuvemult, l.nfipuvemult, 1) as mult, coalesce(l.nfiqtde, 0) as qtde,
             coalesce(l.nfiqtdedevolpend, 0) as pend
        from nfi l left join uve u on u.uvecod = l.nfiuvecod
       where l.nfinfcod = p_nfcod and l.nfiprocod is not null
       order by l.nfiprocod, l.nfiseq
    loop
      if i.qtde > 0 then
        perform f_insert_estmv(n.nfempparcod, i.procod, i.uvecod, i.uvedes, i.uveun, i.mult, 'S', n.esp, i.qtde,
                               p_rotina, p_historico, n.nfnum, p_usuario, n.nfparcod, n.nfopnfcod, 'CANCELAMENTO',
                               n.nfcod);
      end if;
      if i.pend > 0 then
        perform f_insert_estpendmv(n.nfempparcod, i.procod, i.uvecod, i.uvedes, i.uveun, i.mult, 'S', 'G', i.pend,
                                   p_rotina, p_historico, n.nfnum, p_usuario, n.nfparcod, n.nfopnfcod,
                                   'CANCELAMENTO', n.nfcod);
      end if;
    end loop;
    return;
  end if;
  for i in
    select estmvprocod as procod, estmvuvecod as uvecod, max(estmvuvedes) as uvedes, max(estmvuveun) as uveun,
           estmvuvemult as mult, estmvesp as esp,
           sum(case when estmvnatcod = 'E' then estmvqtde else -estmvqtde end) as qtde
      from estmv where estmvnfcod = p_nfcod
     group by estmvprocod, estmvuvecod, estmvuvemult, estmvesp
     order by estmvprocod, estmvuvecod, estmvesp
  loop
    continue when i.qtde <= 0;
    perform f_insert_estmv(n.nfempparcod, i.procod, i.uvecod, i.uvedes, i.uveun, i.mult, 'S', i.esp, i.qtde,
                           p_rotina, p_historico, n.nfnum, p_usuario, n.nfparcod, n.nfopnfcod, 'CANCELAMENTO',
                           n.nfcod);
  end loop;
  for i in
    select estpendmvprocod as procod, estpendmvuvecod as uvecod, max(estpendmvuvedes) as uvedes,
           max(estpendmvuveun) as uveun, estpendmvuvemult as mult, estpendmvesp as esp,
           sum(case when estpendmvnatcod = 'E' then estpendmvqtde else -estpendmvqtde end) as qtde
      from estpendmv where estpendmvnfcod = p_nfcod
     group by estpendmvprocod, estpendmvuvecod, estpendmvuvemult, estpendmvesp
     order by estpendmvprocod, estpendmvuvecod, estpendmvesp
  loop
    continue when i.qtde <= 0;
    perform f_insert_estpendmv(n.nfempparcod, i.procod, i.uvecod, i.uvedes, i.uveun, i.mult, 'S', i.esp, i.qtde,
                               p_rotina, p_historico, n.nfnum, p_usuario, n.nfparcod, n.nfopnfcod, 'CANCELAMENTO',
                               n.nfcod);
  end loop;
end $$;

-- The batches that cover a base quantity, earliest expiry first, each giving
-- up to what it has free. The batch rows stay locked until the caller's
-- transaction ends, so a second allocation of the same batches waits and then
-- sees only what the first one left.
create function f_apontar_lote(p_emp integer, p_pro integer, p_qtde numeric(14,4))
returns table (
  faploteempparcod integer,
  faploteprocod    integer,
  faplotecod       integer,
  faplotedes       text,
  faplotepartida   text,
  faplotedtfab     date,
  faplotedtvenc    date,
  faplotelab       text,
  faploteqtdeped   numeric,
  faploteqtdedisp  numeric,
  faploteqtdeate   numeric)
language plpgsql as $$
declare
  v_falta numeric := greatest(coalesce(p_qtde, 0), 0);
  r record;
begin
  for r in
    select el.estlotelotecod, l.lotedes, l.lotepartida, l.lotedtfab, l.lotedtvenc, l.lotelab,
           coalesce(el.estloteqtde, 0) - coalesce(el.estloteqtdepend, 0) as disp
      from estlote el
      join lote l on l.lotecod = el.estlotelotecod
     where el.estloteempparcod = p_emp and el.estloteprocod = p_pro
     order by l.lotedtvenc nulls last, el.estlotelotecod
       for update of el
  loop
    exit when v_falta <= 0;
    continue when r.disp <= 0;
    faploteempparcod := p_emp;
    faploteprocod := p_pro;
    faplotecod := r.estlotelotecod;
    faplotedes := r.lotedes;
    faplotepartida := r.lotepartida;
    faplotedtfab := r.lotedtfab;
    faplotedtvenc := r.lotedtvenc;
    faplotelab := r.lotelab;
    faploteqtdeped := p_qtde;
    faploteqtdedisp := r.disp;
    faploteqtdeate := least(r.disp, v_falta);
    v_falta := v_falta - faploteqtdeate;
    return next;
  end loop;
end $$;

-- The company's stock lock. The recomputations of reserved and blocked
-- stock take it, and so does every caller that moves stock and then
-- recomputes in the same transaction, before its first movement: two such
-- callers then run one after the other, instead of each holding a product
-- the other's recomputation must change.
create function f_trava_estoque_empresa(p_emp integer)
returns void language plpgsql as $$
begin
  perform pg_advisory_xact_lock(240109, p_emp);
end $$;

-- The stock rows of the products, locked in product order. Every writer
-- that changes several products' figures takes them this way before the
-- first change, so that two writers, or a writer and a recomputation, never
-- wait for each other in a circle.
create function f_trava_estoque_produtos(p_emp integer, p_produtos integer[])
returns void language plpgsql as $$
begin
  perform 1 from est where estempparcod = p_emp and estprocod = any(p_produtos) order by estprocod for update;
end $$;

-- The units given to divergence by the invoicing, per order line: a line
-- served but not carried whose order the invoicing left as it was gives its
-- reservation to the divergent stock (f_reserva_para_divergencia), and no
-- longer reserves those units. Kept apart from the line, so that a copy of
-- the order's lines reserves in full.
create table pvidiverg (
  pvidivergpvempparcod integer not null,
  pvidivergpvcod       integer not null,
  pvidivergpviseq      integer not null,
  pvidivergqtde        numeric not null,
  primary key (pvidivergpvempparcod, pvidivergpvcod, pvidivergpviseq)
);

-- Whether an order in the status, under an operation of the stock status,
-- reserves what its lines serve: open, blocked, in separation or finalised,
-- unless the operation moves the accounting stock only.
create function f_pedido_reserva(p_pvsta text, p_opnfsta text) returns boolean
language sql immutable as $$
  select p_pvsta in ('AA', 'AB', 'MP', 'MT', 'FN') and coalesce(trim(p_opnfsta), '') <> 'C'
$$;

-- What an order line reserves: the units it serves less those the invoicing
-- gave to divergence.
create function f_pvi_reserva(p_qtdeate numeric, p_mult numeric, p_diverg numeric) returns numeric
language sql immutable as $$
  select greatest(coalesce(p_qtdeate, 0) * coalesce(p_mult, 1) - coalesce(p_diverg, 0), 0)
$$;

-- What each product of a company has reserved, one row per reserving line:
-- the served quantity of sales orders whose status holds a reservation
-- (f_pedido_reserva) less what the invoicing gave to divergence
-- (f_pvi_reserva), and the raw material still to be consumed by open
-- production orders, the runs produced and the runs lost (which took their
-- raw material out of stock) excepted.
create function f_reserva_linhas(p_emp integer)
returns table (procod integer, qtde numeric) language sql stable as $$
  select i.pviprocod, f_pvi_reserva(i.pviqtdeate, i.pviuvemult, d.pvidivergqtde)
    from pv p
    join pvi i on i.pvipvcod = p.pvcod and i.pvipvempparcod = p.pvempparcod
    left join opnf o on o.opnfcod = p.pvopnfcod
    left join pvidiverg d on d.pvidivergpvempparcod = i.pvipvempparcod and d.pvidivergpvcod = i.pvipvcod
                         and d.pvidivergpviseq = i.pviseq
   where p.pvempparcod = p_emp
     and f_pedido_reserva(p.pvsta, o.opnfsta)
  union all
  select m.opimpprocod,
         coalesce(m.opimpqtde, 0)
         * greatest(coalesce(i.opiqtde, 0) - coalesce(i.opiqtdeate, 0) - coalesce(i.opiqtdeperda, 0), 0)
    from op
    join opi i on i.opiopcod = op.opcod
    join opimp m on m.opimpopiopcod = i.opiopcod and m.opimpopiprocod = i.opiprocod
   where op.opempparcod = p_emp and op.opsta in ('AA', 'SP')
$$;

-- The same lines for the given products only, filtered before the orders
-- are joined: a save recounting the few products it changed reads their
-- lines and no others (by the indexes on pvi.pviprocod and
-- opimp.opimpprocod), however many open orders the company has.
create function f_reserva_linhas(p_emp integer, p_produtos integer[])
returns table (procod integer, qtde numeric) language sql stable as $$
  select i.pviprocod, f_pvi_reserva(i.pviqtdeate, i.pviuvemult, d.pvidivergqtde)
    from pvi i
    join pv p on p.pvcod = i.pvipvcod and p.pvempparcod = i.pvipvempparcod
    left join opnf o on o.opnfcod = p.pvopnfcod
    left join pvidiverg d on d.pvidivergpvempparcod = i.pvipvempparcod and d.pvidivergpvcod = i.pvipvcod
                         and d.pvidivergpviseq = i.pviseq
   where i.pviprocod = any(p_produtos)
     and i.pvipvempparcod = p_emp
     and f_pedido_reserva(p.pvsta, o.opnfsta)
  union all
  select m.opimpprocod,
         coalesce(m.opimpqtde, 0)
         * greatest(coalesce(i.opiqtde, 0) - coalesce(i.opiqtdeate, 0) - coalesce(i.opiqtdeperda, 0), 0)
    from opimp m
    join opi i on m.opimpopiopcod = i.opiopcod and m.opimpopiprocod = i.opiprocod
    join op on op.opcod = i.opiopcod
   where m.opimpprocod = any(p_produtos)
     and op.opempparcod = p_emp and op.opsta in ('AA', 'SP')
$$;

-- Whether an entry of the operation holds its units back as blocked stock
-- until the entry update releases it: the operation puts the entry into
-- stock (f_opnf_posta_estoque), into the managerial stock ('G' or 'GC'),
-- and is neither an adjustment ('AJ') nor 'PA'. Every entry (goods entry,
-- producer, purchase orders, imports, transfers) posts by it, and the
-- recount below counts by it.
create function f_entrada_bloqueia_estoque(p_tipo text, p_nao_mov_est text, p_status text) returns boolean
language sql immutable as $$
  select f_opnf_posta_estoque(p_tipo, p_nao_mov_est)
     and upper(trim(coalesce(p_status, ''))) in ('G', 'GC')
     and coalesce(trim(p_tipo), '') not in ('AJ', 'PA')
$$;

-- Whether an entry invoice holds its units as blocked stock now: its
-- operation blocks (f_entrada_bloqueia_estoque) and it awaits the entry
-- update ('NA'); or it was updated ('SA') under an operation of entries
-- with blocked stock (opnfbloqest 'S'), other than a bonus ('BO'), whose
-- units the update leaves blocked until a return to the supplier takes
-- them. The entry update releases by this answer, through the recount.
create function f_entrada_bloqueada(p_nfsta text, p_tipo text, p_nao_mov_est text, p_status text,
                                    p_bloqest text)
returns boolean
language sql immutable as $$
  select f_entrada_bloqueia_estoque(p_tipo, p_nao_mov_est, p_status)
     and (p_nfsta = 'NA'
          or (p_nfsta = 'SA' and trim(coalesce(p_bloqest, '')) = 'S' and coalesce(trim(p_tipo), '') <> 'BO'))
$$;

-- The stock blocked for the given products of a company, one row per
-- line: the items of its entry invoices that hold their units blocked
-- (f_entrada_bloqueada), less the items of their live returns to the
-- supplier under an operation that takes blocked stock (opnfbloqest 'S'):
-- units that never entered are not held back from what did, and units
-- already returned are no longer held. Read from the products' invoice
-- lines, however many invoices the company has.
create function f_bloqueio_linhas(p_emp integer, p_produtos integer[])
returns table (procod integer, qtde numeric) language sql stable as $$
  select i.nfiprocod, coalesce(i.nfiqtde, 0) * coalesce(i.nfiuvemult, 1)
    from nfi i
    join nf n on n.nfcod = i.nfinfcod
    join opnf o on o.opnfcod = n.nfopnfcod
   where i.nfiprocod = any(p_produtos)
     and n.nfempparcod = p_emp and trim(o.opnfnat) = 'E'
     and f_entrada_bloqueada(n.nfsta, o.opnftopnfcod, o.opnf_nao_mov_est, o.opnfsta, o.opnfbloqest)
  union all
  select d.nfiprocod, -(coalesce(d.nfiqtde, 0) * coalesce(d.nfiuvemult, 1))
    from nfi d
    join nf r on r.nfcod = d.nfinfcod
    join opnf ro on ro.opnfcod = r.nfopnfcod
    join nf n on n.nfcod = r.nfdevolnfcod and n.nfcod <> r.nfcod and n.nfempparcod = r.nfempparcod
    join opnf o on o.opnfcod = n.nfopnfcod
   where d.nfiprocod = any(p_produtos)
     and n.nfempparcod = p_emp and trim(o.opnfnat) = 'E'
     and f_entrada_bloqueada(n.nfsta, o.opnftopnfcod, o.opnf_nao_mov_est, o.opnfsta, o.opnfbloqest)
     and coalesce(r.nfsta, '') <> 'EX' and trim(coalesce(ro.opnfbloqest, '')) = 'S'
$$;

-- The same lines for every product of the company's entries that hold
-- blocked units (a return's products are its entry's).
create function f_bloqueio_linhas(p_emp integer)
returns table (procod integer, qtde numeric) language sql stable as $$
  select * from f_bloqueio_linhas(p_emp, array(
    select distinct i.nfiprocod from nf n join opnf o on o.opnfcod = n.nfopnfcod join nfi i on i.nfinfcod = n.nfcod
     where n.nfempparcod = p_emp and trim(o.opnfnat) = 'E' and i.nfiprocod is not null
       and f_entrada_bloqueada(n.nfsta, o.opnftopnfcod, o.opnf_nao_mov_est, o.opnfsta, o.opnfbloqest)))
$$;

-- One stock column of a company (estqtderes from f_reserva_linhas,
-- estqtdebloq from f_bloqueio_linhas, estqtdecompra from f_compra_linhas
-- of 220) brought to what its lines add up to,
-- for the given products or, when they are null, every product. The
-- figures are computed first, without locking; then only the rows whose
-- figure changes are locked, in product order, and written with the figures
-- computed again, so that whatever their writers committed while this one
-- waited is counted. A product without a stock row is left out.
create function f_estoque_refaz(p_emp integer, p_coluna text, p_produtos integer[])
returns void language plpgsql as $$
declare
  v_linhas text := case p_coluna when 'estqtderes' then 'f_reserva_linhas'
                                 when 'estqtdebloq' then 'f_bloqueio_linhas'
                                 when 'estqtdecompra' then 'f_compra_linhas' end;
  v_filtro text := case when p_produtos is null then '' else ' and procod = any($2)' end;
  v_mudam integer[];
begin
  if v_linhas is null then
    raise exception 'Coluna de estoque sem recálculo: %.', p_coluna;
  end if;
  execute format('select array_agg(x.estprocod order by x.estprocod) from est x '
                 'left join (select procod, sum(qtde) as qtde from %1$s($1) where true%3$s group by procod) r '
                 'on r.procod = x.estprocod '
                 'where x.estempparcod = $1%4$s and x.%2$I is distinct from coalesce(r.qtde, 0)',
                 v_linhas, p_coluna, v_filtro, replace(v_filtro, 'procod', 'x.estprocod'))
     into v_mudam using p_emp, p_produtos;
  if v_mudam is null then
    return;
  end if;
  perform f_trava_estoque_produtos(p_emp, v_mudam);
  execute format('update est e set %2$I = coalesce(r.qtde, 0) from unnest($2) m(procod) '
                 'left join (select procod, sum(qtde) as qtde from %1$s($1) where procod = any($2) group by procod) r '
                 'on r.procod = m.procod '
                 'where e.estempparcod = $1 and e.estprocod = m.procod and e.%2$I is distinct from coalesce(r.qtde, 0)',
                 v_linhas, p_coluna)
    using p_emp, v_mudam;
end $$;

-- Reserved stock of a company, recomputed in full, under the company's
-- stock lock: two recomputations run one after the other, and the second
-- counts what the first committed.
create function f_tratar_reserva(p_emp integer)
returns void language plpgsql as $$
begin
  perform f_trava_estoque_empresa(p_emp);
  perform f_estoque_refaz(p_emp, 'estqtderes', null);
end $$;

-- Reserved stock of the given products only, for a save that changed what
-- its order reserves: the cost follows the order, not the catalogue. It
-- takes no company lock, since its caller already holds stock rows (taken in
-- product order, like every writer's). The recount of f_estoque_refaz, in
-- statements of its own that read the products' lines alone and keep their
-- plans: every save runs it, most under the locks it holds.
create function f_tratar_reserva(p_emp integer, p_produtos integer[])
returns void language plpgsql as $$
declare
  v_mudam integer[];
begin
  if p_produtos is null or cardinality(p_produtos) = 0 then
    return;
  end if;
  select array_agg(x.estprocod order by x.estprocod) into v_mudam
    from est x
    left join (select procod, sum(qtde) as qtde from f_reserva_linhas(p_emp, p_produtos) group by procod) r
           on r.procod = x.estprocod
   where x.estempparcod = p_emp and x.estprocod = any(p_produtos) and x.estqtderes is distinct from coalesce(r.qtde, 0);
  if v_mudam is null then
    return;
  end if;
  perform f_trava_estoque_produtos(p_emp, v_mudam);
  update est e set estqtderes = coalesce(r.qtde, 0)
    from unnest(v_mudam) m(procod)
    left join (select procod, sum(qtde) as qtde from f_reserva_linhas(p_emp, v_mudam) group by procod) r
           on r.procod = m.procod
   where e.estempparcod = p_emp and e.estprocod = m.procod and e.estqtderes is distinct from coalesce(r.qtde, 0);
end $$;

-- The invoicing's release of what it did not carry: each line of the given
-- orders that serves units but carried none (pviqtdeatecar 0 or empty), in
-- an order that still reserves (f_pedido_reserva), gives what it still
-- reserves to the divergent stock, once; the line reserves it no more
-- (f_pvi_reserva) and the products' reserved stock is brought to its
-- recount, so that free stock stays as it was and a later recount finds the
-- reservation where the invoicing left it.
create function f_reserva_para_divergencia(p_emp integer, p_pedidos integer[])
returns void language plpgsql as $$
declare
  r record;
  v_produtos integer[];
begin
  select array_agg(distinct i.pviprocod order by i.pviprocod) into v_produtos
    from pvi i
   where i.pvipvempparcod = p_emp and i.pvipvcod = any(p_pedidos) and i.pviprocod is not null;
  if v_produtos is null then
    return;
  end if;
  perform f_trava_estoque_produtos(p_emp, v_produtos);
  for r in
    select i.pvipvcod, i.pviseq, i.pviprocod, f_pvi_reserva(i.pviqtdeate, i.pviuvemult, d.pvidivergqtde) as qtde
      from pvi i
      join pv p on p.pvcod = i.pvipvcod and p.pvempparcod = i.pvipvempparcod
      left join opnf o on o.opnfcod = p.pvopnfcod
      left join pvidiverg d on d.pvidivergpvempparcod = i.pvipvempparcod and d.pvidivergpvcod = i.pvipvcod
                           and d.pvidivergpviseq = i.pviseq
     where i.pvipvempparcod = p_emp and i.pvipvcod = any(p_pedidos)
       and coalesce(i.pviqtdeatecar, 0) = 0
       and f_pedido_reserva(p.pvsta, o.opnfsta)
     order by i.pviprocod, i.pvipvcod, i.pviseq
  loop
    continue when r.qtde <= 0;
    insert into pvidiverg (pvidivergpvempparcod, pvidivergpvcod, pvidivergpviseq, pvidivergqtde)
    values (p_emp, r.pvipvcod, r.pviseq, r.qtde)
    on conflict (pvidivergpvempparcod, pvidivergpvcod, pvidivergpviseq)
    do update set pvidivergqtde = pvidiverg.pvidivergqtde + excluded.pvidivergqtde;
    update est set estqtdediverg = coalesce(estqtdediverg, 0) + r.qtde
     where estprocod = r.pviprocod and estempparcod = p_emp;
  end loop;
  perform f_tratar_reserva(p_emp, v_produtos);
end $$;

-- Blocked stock of a company, recomputed in full, under the company's stock
-- lock.
create function f_tratar_bloqueada(p_emp integer)
returns void language plpgsql as $$
begin
  perform f_trava_estoque_empresa(p_emp);
  perform f_estoque_refaz(p_emp, 'estqtdebloq', null);
end $$;

create function f_corrige_res(p_emp integer)
returns void language plpgsql as $$
begin
  perform f_tratar_reserva(p_emp);
end $$;

create function f_corrige_bloq(p_emp integer)
returns void language plpgsql as $$
begin
  perform f_tratar_bloqueada(p_emp);
end $$;

-- Stock counts -------------------------------------------------------------
-- A company has at most one open count: the opening inserts under this
-- index, so two workstations opening at the same moment cannot both succeed
-- (the second one's insert waits for the first and then fails).
create unique index inventario_aberto_empresa on inventario (inv_empparcod) where inv_sta = 'AB';

-- Production --------------------------------------------------------------
-- A cost item stays while a composition names it. The key also orders two
-- workstations: a deletion waits for a composition being saved with the item
-- and then fails, instead of leaving the composition naming nothing.
alter table proicp add constraint proicp_proicpicpcod_fkey foreign key (proicpicpcod) references icp (icpcod);
-- A raw material enters a composition in a quantity above zero: zero would
-- be consumed as nothing by every run, a negative one given back to stock.
alter table promp add constraint promp_prompmpqtde_positiva check (prompmpqtde > 0);

-- Disaggregation of an entry invoice: each principal product of the invoice
-- (one with cuts in procorte) leaves the stock by the item's quantity, and
-- each of its cuts enters by its share, f_arredonda(quantity x share / 100, 2), in
-- the item's packaging multiplier, as the screen previews it. The cut's unit
-- costs become the item's unit costs (the line's costs, nficustocompra and
-- nficustoreal, over its base units), so the item's cost is spread over the
-- cuts by the same shares. The invoice row is locked first and checked, so two
-- workstations cannot both disaggregate it: the second waits, then finds it
-- marked and fails without moving anything.
-- Returns each cut it posted (product, base units, and the unit costs the
-- cut's stock row holds after it), for the caller's average-cost postings.
create function f_gerar_desagregacao(p_nf integer, p_fun integer)
returns table (o_produto integer, o_unidades numeric, o_custocompra numeric, o_custoreal numeric)
language plpgsql as $$
declare
  v_nf record;
  v_item record;
  v_corte record;
  v_qtde numeric;
  v_rotina constant text := 'DESAGREGAÇÃO [v15.07.23.01]';
begin
  select n.nfcod, n.nfnum, n.nfempparcod, n.nfdesaghorario, n.nfsta, o.opnfnat, o.opnftopnfcod into v_nf
    from nf n left join opnf o on o.opnfcod = n.nfopnfcod
   where n.nfcod = p_nf for update of n;
  if not found then
    raise exception 'Nota fiscal % não encontrada.', p_nf;
  end if;
  if v_nf.nfdesaghorario is not null then
    raise exception 'A nota fiscal % já foi desagregada.', p_nf;
  end if;
  -- Only a live entry whose update was done is cut up, as the screen lists
  -- them: another workstation may have deleted it since.
  if trim(coalesce(v_nf.opnfnat, '')) <> 'E' or trim(coalesce(v_nf.opnftopnfcod, '')) = 'DC' then
    raise exception 'A nota fiscal % não é uma entrada que se desagregue.', v_nf.nfnum;
  elsif trim(coalesce(v_nf.nfsta, '')) = 'EX' then
    raise exception 'A nota fiscal de entrada % foi excluída: não pode ser desagregada.', v_nf.nfnum;
  elsif trim(coalesce(v_nf.nfsta, '')) = 'NA' then
    raise exception 'A nota fiscal de entrada % ainda não foi atualizada: não pode ser desagregada.', v_nf.nfnum;
  end if;
  perform f_trava_estoque_produtos(v_nf.nfempparcod, array(
    select i.nfiprocod from nfi i where i.nfinfcod = p_nf
    union select c.procorteitemprocod from nfi i join procorte c on c.procorteprincprocod = i.nfiprocod
     where i.nfinfcod = p_nf));
  -- Units reserved, blocked, pending or divergent are not there to be cut
  -- up: the principal product's free stock must hold what the entry cuts.
  for v_item in
    select i.nfiprocod, sum(coalesce(i.nfiqtde, 0) * coalesce(i.nfiuvemult, 1)) as unidades,
           f_est_livre(e.estqtde, e.estqtderes, e.estqtdebloq, e.estqtdepend, e.estqtdediverg) as livre
      from nfi i
      join est e on e.estprocod = i.nfiprocod and e.estempparcod = v_nf.nfempparcod
     where i.nfinfcod = p_nf
       and exists (select 1 from procorte c where c.procorteprincprocod = i.nfiprocod)
     group by i.nfiprocod, e.estqtde, e.estqtderes, e.estqtdebloq, e.estqtdepend, e.estqtdediverg
     order by i.nfiprocod
  loop
    if v_item.unidades > v_item.livre then
      raise exception 'O produto % tem % livre no estoque e a nota fiscal % desagrega %: não pode ser desagregada.',
        f_est_produto(v_item.nfiprocod), trim_scale(v_item.livre), v_nf.nfnum, trim_scale(v_item.unidades);
    end if;
  end loop;
  for v_item in
    select i.nfiprocod, i.nfiuvecod, u.uvedes, u.uveun, coalesce(i.nfiuvemult, 1) as mult,
           coalesce(i.nfiqtde, 0) as qtde, i.nficustocompra, i.nficustoreal
      from nfi i
      join uve u on u.uvecod = i.nfiuvecod
     where i.nfinfcod = p_nf
       and exists (select 1 from procorte c where c.procorteprincprocod = i.nfiprocod)
     order by i.nfiseq, i.nfiprocod
  loop
    perform f_insert_estmv(v_nf.nfempparcod, v_item.nfiprocod, v_item.nfiuvecod, v_item.uvedes, v_item.uveun,
                           v_item.mult, 'S', 'GC', v_item.qtde, v_rotina, 'DESAGREGACAO - SAIDA DO PRODUTO PRINCIPAL',
                           p_nf, p_fun);
    for v_corte in
      select c.procorteitemprocod, coalesce(c.procortepercdesag, 0) as perc, u.uvecod, u.uvedes, u.uveun
        from procorte c
        left join uve u on u.uveprocod = c.procorteitemprocod and u.uvetipo = 'P'
       where c.procorteprincprocod = v_item.nfiprocod
       order by c.procorteitemprocod
    loop
      v_qtde := f_arredonda(v_item.qtde * (v_corte.perc / 100), 2);
      continue when v_qtde <= 0;
      perform f_insert_estmv(v_nf.nfempparcod, v_corte.procorteitemprocod, v_corte.uvecod, v_corte.uvedes,
                             v_corte.uveun, v_item.mult, 'E', 'GC', v_qtde, v_rotina,
                             'DESAGREGACAO - ENTRADA DO CORTE', p_nf, p_fun);
      update est set estcustocompra = coalesce(v_item.nficustocompra / nullif(v_item.qtde * v_item.mult, 0),
                                               estcustocompra),
                     estcustoreal = coalesce(v_item.nficustoreal / nullif(v_item.qtde * v_item.mult, 0), estcustoreal)
       where estprocod = v_corte.procorteitemprocod and estempparcod = v_nf.nfempparcod
      returning estprocod, v_qtde * v_item.mult, estcustocompra, estcustoreal
        into o_produto, o_unidades, o_custocompra, o_custoreal;
      if found then
        return next;
      end if;
    end loop;
  end loop;
  update nf set nfdesaghorario = localtimestamp where nfcod = p_nf;
end $$;

-- What the database keeps at commit ------------------------------------------
-- Whatever the writer, a transaction that leaves a product's stock untrue is
-- refused at its commit, naming the product and the figures:
-- * its stock (estqtde) and pending stock (estqtdepend) changed only by the
--   movements (estmv of the stock kinds 'G' and 'GC', estpendmv) written in
--   the same transaction;
-- * its reserved (estqtderes) and blocked (estqtdebloq) stock equal to their
--   recount (f_reserva_linhas, f_bloqueio_linhas);
-- * where the company forbids selling without stock
--   (conftravaprodutosemestoque 'S'), its free stock (stock less reserved,
--   blocked, pending and divergent) not taken below zero.
-- Every change of a stock row queues its check, its insertion too (a new
-- row is a change from zero: a row inserted with stock and no movement is
-- refused like an update without one); the first change in a
-- transaction records the transaction and the figures it started from, and
-- each change numbers itself, so that only the row's last change checks
-- (the others find a later one and leave it the work). Deferred, the check
-- runs at commit over the row as the transaction leaves it; a transaction
-- that asks for its constraints at once (set constraints ... immediate) is
-- checked at the end of each statement instead, which is only stricter.
-- No setting, role or column a writer can write turns a check off: the
-- triggers overwrite what a statement writes into the columns they keep.

alter table est add column estxact xid8;
alter table est add column estxactseq integer;
alter table est add column estqtdeini numeric;
alter table est add column estqtdependini numeric;
alter table est add column estlivreini numeric;
alter table estmv add column estmvxact xid8 default pg_current_xact_id();
alter table estpendmv add column estpendmvxact xid8 default pg_current_xact_id();
create index estmv_estmvxact on estmv (estmvxact, estmvprocod);
create index estpendmv_estpendmvxact on estpendmv (estpendmvxact, estpendmvprocod);

-- Free stock as every screen counts it.
create function f_est_livre(p_qtde numeric, p_res numeric, p_bloq numeric, p_pend numeric, p_diverg numeric)
returns numeric language sql immutable as $$
  select coalesce(p_qtde, 0) - coalesce(p_res, 0) - coalesce(p_bloq, 0) - coalesce(p_pend, 0) - coalesce(p_diverg, 0)
$$;

-- A movement belongs to the transaction that wrote it, whatever a
-- statement says: an insert takes its own transaction, an update keeps it.
create function f_trg_estmv_transacao() returns trigger language plpgsql as $$
begin
  if tg_table_name = 'estmv' then
    new.estmvxact := case tg_op when 'INSERT' then pg_current_xact_id() else old.estmvxact end;
  else
    new.estpendmvxact := case tg_op when 'INSERT' then pg_current_xact_id() else old.estpendmvxact end;
  end if;
  return new;
end $$;

create trigger estmv_transacao before insert or update on estmv
  for each row execute function f_trg_estmv_transacao();
create trigger estpendmv_transacao before insert or update on estpendmv
  for each row execute function f_trg_estmv_transacao();

-- A new stock row belongs to the transaction that inserts it and starts
-- from nothing: whatever stock, pending, reserved or blocked figure it is
-- inserted with is checked at commit as a change from zero (a copied row
-- brings nothing of its source's transaction).
create function f_trg_est_nova() returns trigger language plpgsql as $$
begin
  new.estxact := pg_current_xact_id();
  new.estxactseq := 1;
  new.estqtdeini := 0;
  new.estqtdependini := 0;
  new.estlivreini := 0;
  return new;
end $$;

create trigger est_nova before insert on est
  for each row execute function f_trg_est_nova();

create function f_trg_est_transacao() returns trigger language plpgsql as $$
declare
  v_xact xid8 := pg_current_xact_id();
begin
  if old.estxact is distinct from v_xact then
    new.estxact := v_xact;
    new.estxactseq := 1;
    new.estqtdeini := coalesce(old.estqtde, 0);
    new.estqtdependini := coalesce(old.estqtdepend, 0);
    new.estlivreini := f_est_livre(old.estqtde, old.estqtderes, old.estqtdebloq, old.estqtdepend, old.estqtdediverg);
  else
    new.estxact := old.estxact;
    new.estxactseq := old.estxactseq + 1;
    new.estqtdeini := old.estqtdeini;
    new.estqtdependini := old.estqtdependini;
    new.estlivreini := old.estlivreini;
  end if;
  return new;
end $$;

create trigger est_transacao before update on est
  for each row execute function f_trg_est_transacao();

-- The product as a refusal names it: its code and description.
create function f_est_produto(p_pro integer) returns text language sql stable as $$
  select p_pro || coalesce(' - ' || nullif(trim((select prodes from pro where procod = p_pro)), ''), '')
$$;

-- What the current transaction's movements moved of a product's stock
-- (kinds 'G' and 'GC', reprocessing apart) and of its pending stock.
create function f_est_movimentos_transacao(p_emp integer, p_pro integer) returns numeric language sql stable as $$
  select coalesce(sum(case upper(trim(estmvnatcod)) when 'E' then 1 when 'S' then -1 else 0 end
                      * coalesce(estmvqtde, 0) * coalesce(estmvuvemult, 1)), 0)
    from estmv
   where estmvxact = pg_current_xact_id() and estmvprocod = p_pro and estmvempparcod = p_emp
     and upper(trim(coalesce(estmvesp, ''))) in ('G', 'GC')
     and coalesce(estmvorigem, '') <> 'ESTOQUE REPROCESSO'
$$;

create function f_est_pendentes_transacao(p_emp integer, p_pro integer) returns numeric language sql stable as $$
  select coalesce(sum(case upper(trim(estpendmvnatcod)) when 'E' then 1 when 'S' then -1 else 0 end
                      * coalesce(estpendmvqtde, 0) * coalesce(estpendmvuvemult, 1)), 0)
    from estpendmv
   where estpendmvxact = pg_current_xact_id() and estpendmvprocod = p_pro and estpendmvempparcod = p_emp
$$;

-- The check of one product's stock row as the transaction leaves it.
create function f_est_confere(p_emp integer, p_pro integer) returns void language plpgsql as $$
declare
  e record;
  v_xact xid8 := pg_current_xact_id();
  v_mv numeric;
  v_pend numeric;
  v_conta numeric;
begin
  select * into e from est where estprocod = p_pro and estempparcod = p_emp;
  if not found or e.estxact is distinct from v_xact then
    return;
  end if;
  v_mv := f_est_movimentos_transacao(p_emp, p_pro);
  if coalesce(e.estqtde, 0) - e.estqtdeini <> v_mv then
    raise exception 'O estoque do produto % na empresa % passou de % para % sem os movimentos que o expliquem (os movimentos desta transação somam %). Nada foi gravado.',
      f_est_produto(p_pro), p_emp, trim_scale(e.estqtdeini), trim_scale(coalesce(e.estqtde, 0)), trim_scale(v_mv)
      using errcode = '23514';
  end if;
  v_pend := f_est_pendentes_transacao(p_emp, p_pro);
  if coalesce(e.estqtdepend, 0) - e.estqtdependini <> v_pend then
    raise exception 'O estoque pendente do produto % na empresa % passou de % para % sem os movimentos que o expliquem (os movimentos desta transação somam %). Nada foi gravado.',
      f_est_produto(p_pro), p_emp, trim_scale(e.estqtdependini), trim_scale(coalesce(e.estqtdepend, 0)),
      trim_scale(v_pend)
      using errcode = '23514';
  end if;
  select coalesce(sum(qtde), 0) into v_conta from f_reserva_linhas(p_emp, array[p_pro]);
  if coalesce(e.estqtderes, 0) <> v_conta then
    raise exception 'O estoque reservado do produto % na empresa % é % mas os pedidos e ordens de produção reservam %. Nada foi gravado.',
      f_est_produto(p_pro), p_emp, trim_scale(coalesce(e.estqtderes, 0)), trim_scale(v_conta)
      using errcode = '23514';
  end if;
  select coalesce(sum(qtde), 0) into v_conta from f_bloqueio_linhas(p_emp, array[p_pro]);
  if coalesce(e.estqtdebloq, 0) <> v_conta then
    raise exception 'O estoque bloqueado do produto % na empresa % é % mas as entradas com estoque bloqueado somam %. Nada foi gravado.',
      f_est_produto(p_pro), p_emp, trim_scale(coalesce(e.estqtdebloq, 0)), trim_scale(v_conta)
      using errcode = '23514';
  end if;
  -- A transaction that leaves free stock below zero but higher than it
  -- found it (an entry while a sale had gone beyond stock before the
  -- company forbade it) is not blamed for it.
  v_conta := f_est_livre(e.estqtde, e.estqtderes, e.estqtdebloq, e.estqtdepend, e.estqtdediverg);
  if v_conta < 0 and v_conta < e.estlivreini
     and exists (select 1 from conf where confempparcod = p_emp and trim(conftravaprodutosemestoque) = 'S') then
    raise exception 'O estoque livre do produto % na empresa % ficaria em % (era %), e a empresa não vende produto sem estoque. Nada foi gravado.',
      f_est_produto(p_pro), p_emp, trim_scale(v_conta), trim_scale(e.estlivreini)
      using errcode = '23514';
  end if;
end $$;

-- Only the row's last change checks it: an earlier change finds a later
-- number on the row and leaves the check to the later one's event.
create function f_trg_est_confere() returns trigger language plpgsql as $$
begin
  if exists (select 1 from est where estprocod = new.estprocod and estempparcod = new.estempparcod
                and estxact = new.estxact and estxactseq = new.estxactseq) then
    perform f_est_confere(new.estempparcod, new.estprocod);
  end if;
  return null;
end $$;

create constraint trigger est_confere after insert or update on est deferrable initially deferred
  for each row execute function f_trg_est_confere();
