-- Sales orders.

create table aux_info_est (
  aux_info_est_texto text
);

create sequence descontopv_descpvcod_seq;
create table descontopv (
  descpvcod          integer,
  descpvcadusuparcod integer,
  descpvcadhorario   timestamp,
  descpvaltusuparcod integer,
  descpvalthorario   timestamp,
  descpvacao         text,
  descpvsta          char(1),
  descpvrcaparcod    integer,
  descpvcliparcod    integer,
  descpvplpgcod      integer,
  descpvperc         numeric,
  primary key (descpvcod)
);

create sequence descpv_descpvcod_seq;
create table descpv (
  descpvcod              integer,
  descpvcadusuparcod     integer,
  descpvcadhorario       timestamp,
  descpvacao             text,
  descpvtipo             char(1),
  descpvpvcod            integer,
  descpvpviprocod        integer,
  descpvpviseq           integer,
  descpvdesctab          numeric,
  descpvdescsolicitado   numeric,
  descpvvlmin            numeric,
  descpvvlminsolicitado  numeric,
  descpvparecerusuparcod integer,
  descpvparecerhorario   timestamp,
  descpvparecer          char(1),
  descpvparecerobs       text,
  primary key (descpvcod)
);

create sequence pv_pvcod_seq start 100000000 minvalue 100000000;
create table pv (
  pvcod                           integer,
  pvempparcod                     integer,
  pvsta                           varchar(2),
  pvcliparcod                     integer,
  pvopnfcod                       integer,
  pvtccod                         integer,
  pvcarcod                        integer,
  pvtmecod                        integer,
  pvsupparcod                     integer,
  pvpedcli                        varchar(40),
  pvsit                           text,
  pvusuparcodalterando            integer default 0,
  pvcanal                         varchar(2),
  pvcadhorario                    timestamp,
  pvcadusuparcod                  integer,
  pvalthorario                    timestamp,
  pvaltusuparcod                  integer,
  pvnumped                        integer,
  pvplpgcod                       integer,
  pvcol                           integer,
  pvvltotal                       numeric,
  pvvltotalate                    numeric,
  pvvltotalatecar                 numeric,
  pvvldesc                        numeric,
  pvvlfrete                       numeric,
  pvvlseguro                      numeric,
  pvindice                        numeric,
  pvrcaparcod                     integer,
  pvrcaauxparcod                  integer,
  pvdtprog                        date,
  pvnomecliente                   varchar(80),
  pvecfnumserie                   varchar(254),
  pvecfcpf                        text,
  pvfvcodrem                      text,
  pvfvenvio                       text,
  pvfvresposta                    text,
  pvdescpvcod                     integer,
  pvbloq                          char(1),
  pvbloqobs                       text,
  pvtipofrete                     varchar(1),
  pvcliendcod                     integer,
  pvrefpvcod                      integer,
  pvrefnfcod                      integer,
  pvpropcod                       integer,
  pvmetrocubico                   numeric,
  pvvol                           numeric,
  pvpesobruto                     numeric,
  pvpesoliq                       numeric,
  pvacao                          text,
  pvcbopcod                       integer,
  pvobsped                        text,
  pvobsnf                         text,
  pvobsmapa                       text,
  pvdtpalm                        timestamp,
  pvca                            varchar(2),
  pvparcod                        integer,
  pvppcod                         integer,
  pvclpcod                        integer,
  pvclpcodate                     integer,
  pvclippprorrog                  integer,
  pvdlanc                         timestamp,
  pvdprog                         date,
  pvvt                            numeric,
  pvvtate                         numeric,
  pvvtatecar                      numeric,
  pvdesc                          numeric,
  pvfrete                         numeric,
  pv_seguro                       numeric,
  pvqtdetitens                    numeric,
  pvqtdetitensate                 numeric,
  pvobs                           text,
  pvobspv                         text,
  pvretornofv                     text,
  pvdadoscob                      text,
  pvcodrem                        text,
  pvavalparcod                    integer,
  pvufmf                          varchar(2),
  pvacompanhamento                char(1),
  pv_acompanhamento_inscrestadual char(1),
  pv_qtde_cestas                  integer,
  pv_av_codigo                    integer,
  pv_cg_codigo                    integer,
  pv_tipo_venda                   varchar(1),
  pv_canal_atendimento            integer,
  pv_indice                       numeric,
  pvrcaaltparcod                  integer,
  pv_apelido                      varchar(254),
  pvpesob                         numeric,
  pv_cnpjcpf_ecf                  text,
  pv_numserieecf                  varchar(254),
  pv_sta_emb                      varchar(1),
  pvhorarioacao                   timestamp,
  pv_conf_cega_liberado           char(1),
  pv_rca_externo                  text,
  pvcarcodorig                    integer,
  pvdtentrega                     date,
  pvnumautorizacao                text,
  pvobscx                         text,
  pvobsmap                        text,
  pvtranspparcod                  integer,
  pvusuparcod                     integer,
  pvvlfreteentrega                numeric,
  -- On an index order only: the invoiced order whose sale it documents
  -- (f_gerar_pedido_indice); its invoice moves no goods and makes no
  -- receivable, which the order's own invoice already did.
  pvindicepvcod                   integer,
  primary key (pvempparcod, pvcod)
);
create index pv_pvempparcod_pvdlanc on pv (pvempparcod, pvdlanc);
create index pv_pvempparcod_pvcadhorario on pv (pvempparcod, pvcadhorario);
create index pv_pvempparcod_pvdtprog on pv (pvempparcod, pvdtprog);
create index pv_pvparcod on pv (pvparcod);
create index pv_pvrcaparcod on pv (pvrcaparcod);
create index pv_pvcarcod on pv (pvcarcod);
create unique index pv_pvcod_global on pv (pvcod) where pvcod >= 100000000;

create table pvi (
  pvipvempparcod       integer,
  pvipvcod             integer,
  pviprocod            integer,
  pviuvessegcod        integer,
  pviuveun             varchar(10),
  pviuvemult           numeric,
  pviqtde              numeric,
  pviqtdeate           numeric,
  pviqtdeatecar        numeric,
  pvivv                numeric,
  pvivvate             numeric,
  pvivcre              numeric,
  pvivcfi              numeric,
  pvivcme              numeric,
  pvivcmf              numeric,
  pvivccb              numeric,
  pviavperccom         numeric,
  pviavvcom            numeric,
  pviestperccom        numeric,
  pviestvcom           numeric,
  pviforperccom        numeric,
  pviforvcom           numeric,
  pvicrceperccom       numeric,
  pvicrcepercdesc      numeric,
  pvicrcepercded       numeric,
  pvivtab              numeric,
  pvi_qtde_bon         numeric,
  pvi_val_vendido      numeric,
  pvi_cesta_id         integer default 0,
  pvicrtcperccom       numeric,
  pvicrtcpercdesc      numeric,
  pvicrtcpercded       numeric,
  pviqtdeatecar_backup numeric,
  pviprocodst          integer,
  pviuvessegcodst      integer,
  pviqtdest            numeric,
  pviseq               integer,
  pvicanal             varchar(254),
  pvicadusuparcod      integer,
  pvicadhorario        timestamp,
  pvialtusuparcod      integer,
  pvialthorario        timestamp,
  pviuvecod            integer,
  pviuvedes            varchar(60),
  pvivltab             numeric,
  pvivlven             numeric,
  pvivltotal           numeric,
  pvivlst              numeric,
  pvivlipi             numeric,
  pvicustocompra       numeric,
  pvicustoreal         numeric,
  pvipromcod           integer,
  pvidescqtdecod       integer,
  pvibasedebcred       numeric,
  pvidescflex          numeric,
  pviinfadprod         varchar(254),
  pvipedcli            integer,
  pvimetrocubico       numeric,
  pviacao              text,
  pvicbprocod          integer,
  pvicrcepercinter     numeric,
  pvicrcepercmin       numeric,
  pvicrcecrcod         integer,
  pvicrcecarencia      integer,
  pvialtcrcecrcod      integer,
  pvialtcrceperccom    numeric,
  pvialtcrcepercdesc   numeric,
  pvialtcrcepercded    numeric,
  pvialtcrcepercinter  numeric,
  pvialtcrcepercmin    numeric,
  pvialtcrcecarencia   integer,
  pvicecod             integer,
  pviprodes            text,
  pviproref            varchar(254),
  pvivt                numeric,
  pvivtate             numeric,
  pvivunit             numeric,
  pvivdesc             numeric,
  pvipercdesc          numeric,
  pvipesob             numeric,
  pvi_ca               varchar(254),
  pvifunparcod         integer,
  pvipopcod            integer,
  pvi_orig_uvessegcod  integer,
  pvi_orig_uveun       varchar(10),
  pvi_orig_uvemult     numeric,
  pvi_orig_qtde        numeric,
  pvi_orig_qtdeate     numeric,
  pvi_orig_qtdeatecar  numeric,
  pvi_orig_vv          numeric,
  pvi_orig_vvate       numeric,
  pvi_vvinculado       numeric,
  pvi_lpclp_perc_com   numeric,
  pvivlfrete           numeric,
  primary key (pvipvempparcod, pvipvcod, pviseq)
);
create index pvi_pvipvcod_pviprocod on pvi (pvipvcod, pviprocod);
create index pvi_pvipvempparcod_pvipvcod_pviprocod_pviuvessegcod on pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod);
create index pvi_pviprocod on pvi (pviprocod);

create table pvilote (
  pvilotepvipvcod     integer,
  pvilotepvempparcod  integer,
  pviloteprocod       integer,
  pviloteuvecod       integer,
  pvilotelotecod      integer,
  pviloteqtde         numeric,
  pviloteqtdeatecar   numeric,
  pvilotealtusuparcod integer,
  pvilotealthorario   timestamp,
  primary key (pvilotepvipvcod, pvilotepvempparcod, pviloteprocod, pviloteuvecod, pvilotelotecod)
);
create index pvilote_pvilotepvempparcod on pvilote (pvilotepvempparcod);

create table pvix (
  pvixpvempparcod integer,
  pvixpvcod       integer,
  pvixprocod      integer,
  pvixuvessegcod  integer,
  pvixqtde        numeric,
  pvixvv          numeric,
  pvixfunparcod   integer,
  pvdxedx         timestamp
);
create index pvix_pvixpvempparcod on pvix (pvixpvempparcod);

create table pvplpg (
  pvplpgpvcod  integer,
  pvplpgparc   integer,
  pvplpgtccod  integer,
  pvplpgv      numeric,
  pvplpgdtvenc date,
  primary key (pvplpgpvcod, pvplpgparc)
);

create table pvs (
  pvspvempparcod integer,
  pvspvcod       integer,
  pvsparcod      integer,
  pvspvsta       varchar(2),
  pvsdhi         timestamp,
  pvsdhf         timestamp,
  pvsobs         text,
  pvspvtccod     integer,
  pvspvppcod     integer
);
create index pvs_pvspvempparcod_pvspvcod_pvspvsta on pvs (pvspvempparcod, pvspvcod, pvspvsta);

create table restrvenda (
  restrvendaempparcod integer,
  restrvendacliparcod integer,
  restrvendaprocod    integer,
  restrvendauvecod    integer,
  restrvendaqtde      numeric,
  restrvendadias      integer,
  primary key (restrvendaempparcod, restrvendaprocod, restrvendauvecod)
);

-- Order lines written without a line number (the older order screens, the
-- substitute item of a loading) get the next one of their order.
create function f_trg_pvi_seq() returns trigger language plpgsql as $$
begin
  if new.pviseq is null then
    select coalesce(max(pviseq), 0) + 1 into new.pviseq
      from pvi where pvipvempparcod = new.pvipvempparcod and pvipvcod = new.pvipvcod;
  end if;
  return new;
end $$;
create trigger pvi_seq before insert on pvi
  for each row execute function f_trg_pvi_seq();

-- A line that takes a quantity-discount policy holds the policy's row
-- shared until its transaction ends: the policy's alteration and deletion
-- lock the row and ask whether an order uses it, so either they see the
-- line or the line waits for them.
create function f_trg_pvi_descqtde() returns trigger language plpgsql as $$
begin
  perform 1 from descqtde where dqcod = new.pvidescqtdecod for share;
  return new;
end $$;
create trigger pvi_descqtde before insert or update of pvidescqtdecod on pvi
  for each row when (new.pvidescqtdecod > 0) execute function f_trg_pvi_descqtde();

-- Packages of a product's packaging free to sell in a company: what is in
-- stock less what orders reserve and what is blocked, pending or in
-- divergence, in packages of the packaging (older key: company, product,
-- segment). Operations of the accounting stock only (kind 'C') sell from the
-- accounting stock. No stock or packaging row gives 0; a multiplier that is
-- not positive counts as 1. The operation type does not change the figure.
-- Arguments: product, segment, company, operation kind, operation type.
create or replace function f_qtdedisp(integer, integer, integer, text, text) returns numeric
language plpgsql stable as $$
declare
  v_livre numeric;
begin
  select (case when trim(coalesce($4, '')) = 'C' then coalesce(e.estqtdecont, 0) else coalesce(e.estqtde, 0) end
          - coalesce(e.estqtderes, 0) - coalesce(e.estqtdebloq, 0) - coalesce(e.estqtdepend, 0)
          - coalesce(e.estqtdediverg, 0))
         / case when coalesce(u.uvemult, 0) > 0 then u.uvemult else 1 end
    into v_livre
    from est e
    join uve u on u.uveestempparcod = e.estempparcod and u.uveestprocod = e.estprocod
   where e.estprocod = $1 and e.estempparcod = $3 and u.uvessegcod = $2;
  return coalesce(v_livre, 0);
end $$;

-- Credit still available to a partner in a company, in the role asked
-- ('C' customer, 'R' representative): a representative's limit (rcalim) or
-- a customer's (clilim), less the value served of his open orders in the
-- company and his receivables there that are neither settled, excluded nor
-- renegotiated. A representative answers for the orders and titles that
-- carry him as representative, a customer for his own. A partner who is
-- both is judged only in the role asked.
create or replace function f_calc_clilimdisp(p_empresa integer, p_parceiro integer, p_papel text) returns numeric
language plpgsql stable as $$
declare
  v_papel   text := upper(trim(coalesce(p_papel, '')));
  v_rca     boolean;
  v_limite  numeric;
  v_pedidos numeric;
  v_titulos numeric;
begin
  if v_papel not in ('C', 'R') then
    raise exception 'Papel de crédito inválido: "%". Use C (cliente) ou R (representante).', p_papel;
  end if;
  v_rca := v_papel = 'R';
  if v_rca then
    select coalesce(rcalim, 0) into v_limite from rca where rcaparcod = p_parceiro;
  else
    select coalesce(clilim, 0) into v_limite from cli where cliparcod = p_parceiro;
  end if;

  -- One statement per role, each naming its own column: with a condition
  -- that picked the column by role, a cached (generic) plan reached neither
  -- partner index and read the company's open orders and all its titles at
  -- each row of a customer list.
  if v_rca then
    select coalesce(sum(coalesce(pvvltotalate, 0)), 0) into v_pedidos
      from pv
     where pvempparcod = p_empresa
       and pvsta in ('AA', 'FN', 'MT', 'MP', 'AB')
       and pvrcaparcod = p_parceiro;
    select coalesce(sum(coalesce(docv, 0)), 0) into v_titulos
      from doc
     where docempparcod = p_empresa
       and doctipo in ('CRC', 'CRO')
       and coalesce(docsta, '') not in ('BA', 'EX', 'RN')
       and docrcaparcod = p_parceiro;
  else
    select coalesce(sum(coalesce(pvvltotalate, 0)), 0) into v_pedidos
      from pv
     where pvempparcod = p_empresa
       and pvsta in ('AA', 'FN', 'MT', 'MP', 'AB')
       and pvcliparcod = p_parceiro;
    select coalesce(sum(coalesce(docv, 0)), 0) into v_titulos
      from doc
     where docempparcod = p_empresa
       and doctipo in ('CRC', 'CRO')
       and coalesce(docsta, '') not in ('BA', 'EX', 'RN')
       and docdevparcod = p_parceiro;
  end if;

  return coalesce(v_limite, 0) - v_pedidos - v_titulos;
end $$;

-- Without a role the customer's credit is asked (the customer register and
-- listings).
create or replace function f_calc_clilimdisp(p_empresa integer, p_parceiro integer) returns numeric
language sql stable as $$
  select f_calc_clilimdisp(p_empresa, p_parceiro, 'C')
$$;

-- Share, in percent, of a company's sales of the current month invoiced to
-- private persons (a CPF of at most 11 digits) once an order of p_valor to a
-- private person is added. Counted are the live invoices of sale operations
-- (types 'VE', 'VV', 'VI') of the fiscal kinds 'C' and 'GC', the only kinds
-- whose orders are held to the limit. Nothing invoiced and no value gives 0.
create or replace function f_perc_fatcpf(p_empresa integer, p_valor numeric) returns numeric
language plpgsql stable as $$
declare
  v_cpf   numeric;
  v_total numeric;
begin
  select coalesce(sum(case when length(coalesce(p.parcnpjcpf, '')) <= 11 then coalesce(n.nfvl, 0) else 0 end), 0),
         coalesce(sum(coalesce(n.nfvl, 0)), 0)
    into v_cpf, v_total
    from nf n
    join opnf o on o.opnfcod = n.nfopnfcod
    left join par p on p.parcod = n.nfparcod
   where n.nfempparcod = p_empresa
     and n.nfsta is distinct from 'EX'
     and trim(o.opnftopnfcod) in ('VE', 'VV', 'VI')
     and trim(o.opnfsta) in ('C', 'GC')
     and n.nfdemi >= date_trunc('month', current_date)::date
     and n.nfdemi < (date_trunc('month', current_date) + interval '1 month')::date;
  v_cpf := v_cpf + coalesce(p_valor, 0);
  v_total := v_total + coalesce(p_valor, 0);
  if v_total <= 0 then
    return 0;
  end if;
  return round(v_cpf * 100 / v_total, 4);
end $$;

-- Order copy ("Salvar Como"): a new order numbered from pv_pvcod_seq with
-- the header and lines of the order, referring to it (pvrefpvcod). The copy
-- starts over as a pending order ('AP', which reserves no stock) created by
-- the user now, outside any loading, with no exclusion, block, grant or
-- in-use mark of its source. The order code comes without its company: a
-- code found in several companies is not guessed at. Answers the new code
-- and a text; a code of 0 when nothing was copied.
create or replace function f_pedido_salvar_como(p_pedido integer, p_usuario integer)
returns table(fpscpvcod integer, fpscmens text)
language plpgsql as $$
declare
  v_pv    pv%rowtype;
  v_pvi   pvi%rowtype;
  v_qtde  integer;
  v_novo  integer;
  v_agora timestamp := localtimestamp(0);
begin
  select count(*) into v_qtde from pv where pvcod = p_pedido;
  if v_qtde = 0 then
    fpscpvcod := 0;
    fpscmens := 'Pedido ' || p_pedido || ' não encontrado';
    return next;
    return;
  end if;
  if v_qtde > 1 then
    fpscpvcod := 0;
    fpscmens := 'Pedido ' || p_pedido || ' existe em mais de uma empresa';
    return next;
    return;
  end if;
  select * into v_pv from pv where pvcod = p_pedido;
  v_novo := nextval('pv_pvcod_seq');

  v_pv.pvcod := v_novo;
  v_pv.pvrefpvcod := p_pedido;
  v_pv.pvsta := 'AP';
  v_pv.pvsit := 'BLOQUEADO';
  v_pv.pvcadhorario := v_agora;
  v_pv.pvdlanc := v_agora;
  v_pv.pvcadusuparcod := p_usuario;
  v_pv.pvalthorario := null;
  v_pv.pvaltusuparcod := null;
  v_pv.pvhorarioacao := v_agora;
  v_pv.pvacao := 'PEDIDO COPIADO DO PEDIDO ' || p_pedido;
  v_pv.pvusuparcodalterando := 0;
  v_pv.pvcarcod := null;
  v_pv.pvcarcodorig := null;
  v_pv.pvtmecod := null;
  v_pv.pvcbopcod := null;
  v_pv.pvbloq := 'N';
  v_pv.pvbloqobs := null;
  v_pv.pvdescpvcod := null;
  v_pv.pvindicepvcod := null;
  insert into pv select v_pv.*;

  for v_pvi in select * from pvi where pvipvcod = p_pedido and pvipvempparcod = v_pv.pvempparcod
                order by pviseq loop
    v_pvi.pvipvcod := v_novo;
    insert into pvi select v_pvi.*;
  end loop;

  fpscpvcod := v_novo;
  fpscmens := 'Pedido ' || p_pedido || ' copiado';
  return next;
end $$;

-- ICMS-ST of a sale value of a product in a price book. The tax group comes
-- from the product's own rule, else from the NCM rule, for the company's tax
-- regime, the company's state and the book's state. No group, or a group
-- without an ST margin, gives no ST. The quantity does not change the result:
-- the value is already the line's value.
create or replace function f_retornar_st(p_empresa integer, p_livro integer, p_produto integer,
                                         p_valor numeric, p_qtde numeric)
returns table(frrstbcst numeric, frrstvlst numeric, frrstaliqst numeric)
language plpgsql stable as $$
declare
  v_regime  integer;
  v_uforig  char(2);
  v_ufdest  char(2);
  v_ncm     varchar;
  v_gt      integer;
  g         record;
  v_base    numeric;
  v_proprio numeric;
begin
  frrstbcst := 0;
  frrstvlst := 0;
  frrstaliqst := 0;

  select e.empregtribcod, m.munufsigla into v_regime, v_uforig
    from emp e
    left join par p on p.parcod = e.empparcod
    left join mun m on m.muncod = p.parmuncod
   where e.empparcod = p_empresa;
  select lpuf into v_ufdest from lp where lpcod = p_livro;
  select proncm into v_ncm from pro where procod = p_produto;

  select tribprogtcod into v_gt
    from tribpro
   where tribproregtribcod = v_regime and tribprouforig = v_uforig
     and tribproufdest = v_ufdest and tribproprocod = p_produto;
  if v_gt is null then
    select tribgtcod into v_gt
      from trib
     where tribregtribcod = v_regime and tribuforig = v_uforig
       and tribufdest = v_ufdest and tribncm = v_ncm;
  end if;

  select coalesce(gtstiva, 0) as iva, coalesce(gtstpercredbc, 0) as redbcst,
         coalesce(gtstaliqicms, 0) as aliqst, coalesce(gtaliqicms, 0) as aliq,
         coalesce(gtpercredbc, 0) as redbc
    into g
    from gt where gtcod = v_gt;
  -- Two tests: the record has no fields to read when no group was found.
  if not found then
    return next;
    return;
  end if;
  if g.iva <= 0 then
    return next;
    return;
  end if;

  v_base := coalesce(p_valor, 0) * (1 + g.iva / 100) * (1 - g.redbcst / 100);
  v_proprio := coalesce(p_valor, 0) * (1 - g.redbc / 100) * g.aliq / 100;
  frrstbcst := v_base;
  frrstvlst := greatest(0, v_base * g.aliqst / 100 - v_proprio);
  frrstaliqst := g.aliqst;
  return next;
end;
$$;

-- The same without a quantity.
create or replace function f_retornar_st(p_empresa integer, p_livro integer, p_produto integer,
                                         p_valor numeric)
returns table(frrstbcst numeric, frrstvlst numeric, frrstaliqst numeric)
language plpgsql stable as $$
begin
  return query select * from f_retornar_st(p_empresa, p_livro, p_produto, p_valor, 1::numeric);
end;
$$;

-- ---------------------------------------------------------------------------
-- Debit and credit of the sales representatives (f_calc_debcred)
-- ---------------------------------------------------------------------------
-- A representative working with debit and credit earns the difference
-- between what he sells and the table price, in his company (every company
-- when none is given), counted from his definition date (rca_d_debcred; from
-- the beginning when he has none):
--   Pedido       his open sale orders (status AA, FN, MT, MP, AB);
--   Faturado     his sale invoices;
--   Devolvido    his return invoices, taking back what the sale earned;
--   Bonificação, Troca
--                his bonus and exchange invoices, only when he counts them
--                (rca_usa_bonif_troca_dc = 'S'); the goods leave without
--                being paid for, so their whole value is his debit;
--   C.Corrente   his active manual movements (rcamv), credits less debits;
--   Bonus PV/NF  rca_debcred_perc_bonus % of what his orders and invoices
--                that came out positive earned, order by order and invoice
--                by invoice.
-- Each group gives its table value, sold value, debit/credit and that as a
-- percentage of the table value (0 without a table value); every figure is
-- rounded to cents, and the balance is made of the rounded figures:
--   dc_saldo = rcadclimite + pedido + faturado - devolvido - bonificação
--              - troca + c.corrente + bonus pv + bonus nf.
-- The three last arguments are accepted for the callers that pass them and
-- are always NULL; there must stay one function of five arguments, or those
-- untyped NULLs stop resolving.
create function f_calc_debcred(p_empresa integer, p_rca integer, p_reservado1 date, p_reservado2 date,
                               p_reservado3 integer)
returns table(dc_rca_cod integer,
              dc_pv_vltab numeric, dc_pv_vl numeric, dc_pv_vldebcred numeric, dc_pv_percdebcred numeric,
              dc_fat_vltab numeric, dc_fat_vl numeric, dc_fat_vldebcred numeric, dc_fat_percdebcred numeric,
              dc_devol_vltab numeric, dc_devol_vl numeric, dc_devol_vldebcred numeric,
              dc_devol_percdebcred numeric,
              dc_bonif_vltab numeric, dc_bonif_vl numeric, dc_bonif_vldebcred numeric,
              dc_bonif_percdebcred numeric,
              dc_troca_vltab numeric, dc_troca_vl numeric, dc_troca_vldebcred numeric,
              dc_troca_percdebcred numeric,
              dc_saldo numeric, dc_vlextra numeric, dc_bonus_pv_vl numeric, dc_bonus_nf_vl numeric)
language plpgsql stable as $$
begin
  return query
  with r as (
    select rcaparcod, rca_d_debcred as desde, coalesce(rcadclimite, 0) as limite,
           coalesce(rca_debcred_perc_bonus, 0) as bonus,
           coalesce(rca_usa_bonif_troca_dc, 'N') = 'S' as conta_bonif_troca
      from rca
     where p_rca is null or rcaparcod = p_rca
  ),
  -- One row per open order: its table and sold values.
  ped as (
    select p.pvrcaparcod as rca, sum(i.pvivltab * i.pviqtde) as vltab, sum(i.pvivlven * i.pviqtde) as vl
      from r
      join pv p on p.pvrcaparcod = r.rcaparcod
      join opnf o on o.opnfcod = p.pvopnfcod and o.opnftopnfcod in ('VE', 'VI', 'VV')
                 and o.opnfsta is distinct from 'C'
      join pvi i on i.pvipvcod = p.pvcod and i.pvipvempparcod = p.pvempparcod
     where p.pvsta in ('AA', 'FN', 'MT', 'MP', 'AB')
       and (p_empresa is null or p.pvempparcod = p_empresa)
       and (r.desde is null or p.pvcadhorario::date >= r.desde)
     group by p.pvrcaparcod, p.pvempparcod, p.pvcod
  ),
  -- One row per invoice of the kinds that count, with its group.
  nota as (
    select n.nfrcaparcod as rca,
           case when o.opnftopnfcod in ('VE', 'VI', 'VV') then 'FAT'
                when o.opnftopnfcod = 'DC' then 'DEVOL'
                when o.opnftopnfcod in ('BV', 'BO') then 'BONIF'
                else 'TROCA' end as grupo,
           sum(i.nfivltabunit * i.nfiqtde) as vltab, sum(i.nfivl) as vl
      from r
      join nf n on n.nfrcaparcod = r.rcaparcod
      join opnf o on o.opnfcod = n.nfopnfcod
                 and o.opnftopnfcod in ('VE', 'VI', 'VV', 'DC', 'BV', 'BO', 'TR')
                 and o.opnfsta is distinct from 'C'
      join nfi i on i.nfinfcod = n.nfcod
     where n.nfsta is distinct from 'EX'
       and (p_empresa is null or n.nfempparcod = p_empresa)
       and (r.desde is null or n.nfdtemi::date >= r.desde)
       and (o.opnftopnfcod not in ('BV', 'BO', 'TR') or r.conta_bonif_troca)
     group by n.nfrcaparcod, n.nfcod, grupo
  ),
  mv as (
    select m.rcamvrcaparcod as rca,
           sum(case when m.rcamvnatureza = 'C' then m.rcamvvalor else -m.rcamvvalor end) as vl
      from r
      join rcamv m on m.rcamvrcaparcod = r.rcaparcod
     where m.rcamvsta = 'A'
       and (p_empresa is null or m.rcamvempparcod = p_empresa)
       and (r.desde is null or m.rcamvdtlanc >= r.desde)
     group by m.rcamvrcaparcod
  ),
  -- Table and sold values per group; the debit/credit of a bonus or an
  -- exchange is what left, of the others what was sold above the table.
  g as (
    select r.rcaparcod, grupo, sum(coalesce(x.vltab, 0)) as vltab, sum(coalesce(x.vl, 0)) as vl,
           sum(case when grupo in ('BONIF', 'TROCA') then coalesce(x.vl, 0)
                    else coalesce(x.vl, 0) - coalesce(x.vltab, 0) end) as dc,
           sum(greatest(coalesce(x.vl, 0) - coalesce(x.vltab, 0), 0)) as positivo
      from r
      join (select rca, 'PED' as grupo, vltab, vl from ped
            union all
            select rca, grupo, vltab, vl from nota) x on x.rca = r.rcaparcod
     group by r.rcaparcod, grupo
  ),
  f as (
    select r.rcaparcod, r.limite, r.bonus,
           round(coalesce(max(g.vltab) filter (where g.grupo = 'PED'), 0), 2) as pv_tab,
           round(coalesce(max(g.vl) filter (where g.grupo = 'PED'), 0), 2) as pv_vl,
           round(coalesce(max(g.dc) filter (where g.grupo = 'PED'), 0), 2) as pv_dc,
           round(coalesce(max(g.vltab) filter (where g.grupo = 'FAT'), 0), 2) as fat_tab,
           round(coalesce(max(g.vl) filter (where g.grupo = 'FAT'), 0), 2) as fat_vl,
           round(coalesce(max(g.dc) filter (where g.grupo = 'FAT'), 0), 2) as fat_dc,
           round(coalesce(max(g.vltab) filter (where g.grupo = 'DEVOL'), 0), 2) as dev_tab,
           round(coalesce(max(g.vl) filter (where g.grupo = 'DEVOL'), 0), 2) as dev_vl,
           round(coalesce(max(g.dc) filter (where g.grupo = 'DEVOL'), 0), 2) as dev_dc,
           round(coalesce(max(g.vltab) filter (where g.grupo = 'BONIF'), 0), 2) as bon_tab,
           round(coalesce(max(g.vl) filter (where g.grupo = 'BONIF'), 0), 2) as bon_vl,
           round(coalesce(max(g.dc) filter (where g.grupo = 'BONIF'), 0), 2) as bon_dc,
           round(coalesce(max(g.vltab) filter (where g.grupo = 'TROCA'), 0), 2) as tr_tab,
           round(coalesce(max(g.vl) filter (where g.grupo = 'TROCA'), 0), 2) as tr_vl,
           round(coalesce(max(g.dc) filter (where g.grupo = 'TROCA'), 0), 2) as tr_dc,
           round(coalesce((select mv.vl from mv where mv.rca = r.rcaparcod), 0), 2) as extra,
           round(r.bonus / 100 * coalesce(max(g.positivo) filter (where g.grupo = 'PED'), 0), 2) as bonus_pv,
           round(r.bonus / 100 * coalesce(max(g.positivo) filter (where g.grupo = 'FAT'), 0), 2) as bonus_nf
      from r
      left join g on g.rcaparcod = r.rcaparcod
     group by r.rcaparcod, r.limite, r.bonus
  )
  select f.rcaparcod,
         f.pv_tab, f.pv_vl, f.pv_dc, case when f.pv_tab = 0 then 0.00 else round(f.pv_dc / f.pv_tab * 100, 2) end,
         f.fat_tab, f.fat_vl, f.fat_dc,
         case when f.fat_tab = 0 then 0.00 else round(f.fat_dc / f.fat_tab * 100, 2) end,
         f.dev_tab, f.dev_vl, f.dev_dc,
         case when f.dev_tab = 0 then 0.00 else round(f.dev_dc / f.dev_tab * 100, 2) end,
         f.bon_tab, f.bon_vl, f.bon_dc,
         case when f.bon_tab = 0 then 0.00 else round(f.bon_dc / f.bon_tab * 100, 2) end,
         f.tr_tab, f.tr_vl, f.tr_dc,
         case when f.tr_tab = 0 then 0.00 else round(f.tr_dc / f.tr_tab * 100, 2) end,
         f.limite + f.pv_dc + f.fat_dc - f.dev_dc - f.bon_dc - f.tr_dc + f.extra + f.bonus_pv + f.bonus_nf,
         f.extra, f.bonus_pv, f.bonus_nf
    from f
   order by f.rcaparcod;
end $$;

-- One figure of a representative's debit and credit:
--   'PCC', 'PDC'  the balance (dc_saldo), open orders included;
--   'DCP'         what the open orders earn (dc_pv_vldebcred);
--   'FCC'         the balance without the open orders, what is already
--                 invoiced.
-- A representative not registered has 0; another kind is refused.
create function f_calc_debcred(p_empresa integer, p_rca integer, p_tipo text)
returns numeric language plpgsql stable as $$
declare
  v record;
begin
  if p_tipo is null or upper(p_tipo) not in ('PCC', 'PDC', 'DCP', 'FCC') then
    raise exception 'f_calc_debcred: tipo desconhecido "%"', p_tipo;
  end if;
  select * into v from f_calc_debcred(p_empresa, p_rca, null, null, null) where dc_rca_cod = p_rca;
  if not found then
    return 0;
  end if;
  return case upper(p_tipo)
           when 'DCP' then v.dc_pv_vldebcred
           when 'FCC' then v.dc_saldo - v.dc_pv_vldebcred
           else v.dc_saldo
         end;
end $$;

-- The order search of the order entry screen narrows by the creation day
-- first: the orders of a period are found without reading the whole history.
create index pv_pvcadhorario_dia on pv ((cast(pvcadhorario as date)));

-- ---------------------------------------------------------------------------
-- Freight of an order spread over its lines (f_ratear_frete_pedido)
-- ---------------------------------------------------------------------------
-- The order's freight (pvvlfrete) is shared among its lines in proportion
-- to their totals (pvivltotal) into pvivlfrete by the one spread of the
-- server (f_rateia: cents, halves to even, the first line taking what the
-- rounding left), as the invoicing spreads it. The order
-- comes by its code alone, which the order entry screen numbers across
-- companies; a code found in more than one company is refused rather than
-- guessed at, and an unknown code changes nothing.
create or replace function f_ratear_frete_pedido(p_pedido integer) returns void
language plpgsql as $$
declare
  v_empresas integer;
  v_empresa  integer;
  v_frete    numeric;
  v_seqs     integer[];
  v_partes   numeric[];
  k          integer;
begin
  select count(*), min(pvempparcod), coalesce(min(pvvlfrete), 0)
    into v_empresas, v_empresa, v_frete
    from pv where pvcod = p_pedido;
  if v_empresas > 1 then
    raise exception 'O pedido % existe em mais de uma empresa: o frete não foi rateado.', p_pedido;
  end if;
  if v_empresas = 0 then
    return;
  end if;
  -- The lines in the order the invoicing takes them (product, then line),
  -- so that the invoice's spread of the same freight gives each line the
  -- same share.
  select array_agg(pviseq order by pviprocod, pviseq),
         f_rateia(v_frete, array_agg(coalesce(pvivltotal, 0) order by pviprocod, pviseq))
    into v_seqs, v_partes
    from pvi where pvipvempparcod = v_empresa and pvipvcod = p_pedido;
  for k in 1 .. coalesce(array_length(v_seqs, 1), 0) loop
    update pvi set pvivlfrete = v_partes[k]
     where pvipvempparcod = v_empresa and pvipvcod = p_pedido and pviseq = v_seqs[k];
  end loop;
end $$;

-- The order save adds up what a customer ordered of a product within a
-- restriction's days, and his credit counts his open orders: both find a
-- customer's orders in a company without reading the company's whole book.
create index pv_pvempparcod_pvcliparcod on pv (pvempparcod, pvcliparcod);

-- The moves an order's status may make, and which routine makes each: the
-- writer of the status (MudaStatusPedido) asks this table for the move it is
-- about to make, and the trigger below refuses any other, whatever the
-- writer. `pvstamovrotina` '' is the order's own save (the order, counter,
-- retail, telesales and basket screens writing their header) and a screen's
-- status choice; the others are named by the writer through the
-- transaction-local setting kv.pvsta_rotina. `pvstamovcarga` 'S' lets the
-- move take an order that is on a loading (pvcarcod), `pvstamovbloq` 'S'
-- refuses it while the order waits for a discount answer (pvbloq 'S'),
-- `pvstamovpriv` names the special right the user needs ('mapeado',
-- 'montado').
create table pvstamov (
  pvstamovrotina varchar(20) not null,
  pvstamovde     varchar(2) not null,
  pvstamovpara   varchar(2) not null,
  pvstamovcarga  char(1) not null default 'N',
  pvstamovbloq   char(1) not null default 'N',
  pvstamovpriv   varchar(20),
  primary key (pvstamovrotina, pvstamovde, pvstamovpara)
);

insert into pvstamov (pvstamovrotina, pvstamovde, pvstamovpara, pvstamovcarga, pvstamovbloq, pvstamovpriv)
-- The saves and a screen's choice: among the statuses a clerk may choose.
select '', de, para, 'S', 'N', null
  from unnest(array['AP','AA','AB','OR','NC','CA','RE','RJ']) de,
       unnest(array['AP','AA','AB','OR','NC','CA','RE','RJ']) para
 where de <> para
union all
-- "Voltar Pedidos": back to a quote (a quote reversed again stays one),
-- never from the cash desk, the station, an invoice or an exclusion, nor
-- while on a loading.
select 'estorno', de, 'AP', 'N', 'N', null from unnest(array['AP','AA','AB','MP','MT','FN','OR','CA','RE','RJ']) de
union all
-- The exclusion; an order in separation or assembled only with the right.
select 'exclusao', de, 'EX', 'N', 'N', null from unnest(array['AP','AA','AB','OR','NC','CA','RE','RJ','FN']) de
union all select 'exclusao', 'MP', 'EX', 'N', 'N', 'mapeado'
union all select 'exclusao', 'MT', 'EX', 'N', 'N', 'montado'
-- The counter order's exclusion takes its counter loading with it; at the
-- cash desk or the station it is the cashier's.
union all
select 'exclusao_balcao', de, 'EX', 'S', 'N', null from unnest(array['AP','AA','AB','MT','OR','NC']) de
union all select 'exclusao_balcao', 'MP', 'EX', 'S', 'N', 'mapeado'
-- Abandoning an order being typed that was never saved.
union all
select 'abandono', de, 'EX', 'N', 'N', null from unnest(array['AP','AA','AB','OR']) de
-- The hand-over to separation: the map, the counter's hand-over, the
-- basket order's map, the separation by order.
union all
select 'mapa', de, 'MP', 'S', 'S', null from unnest(array['AA','AB','FN','MT','MP']) de
-- The separation's confirmation and its "Devolver".
union all select 'separacao', 'MP', 'MT', 'S', 'N', null
union all select 'separacao', 'MP', 'AA', 'S', 'N', null
union all select 'separacao', 'MP', 'AB', 'S', 'N', null
-- The loading: its assembly, its release and its divergences.
union all
select 'carregamento', de, 'MT', 'S', 'S', null from unnest(array['AA','MP']) de
union all
select 'carregamento', de, para, 'S', 'N', null
  from unnest(array['MT','MP']) de, unnest(array['AA','AB','MP']) para
union all
select 'carregamento', de, 'AP', 'S', 'N', null from unnest(array['AA','AB','MP','MT']) de
-- The retail finalisation and its undoing.
union all select 'finalizacao', 'AA', 'FN', 'S', 'N', null
union all select 'finalizacao', 'FN', 'FN', 'S', 'N', null
union all select 'finalizacao', 'FN', 'AA', 'S', 'N', null
-- The cash desks: the station takes an order in separation; the cashier
-- gives one back to the seller.
union all select 'caixa', 'MP', 'EP', 'S', 'S', null
union all
select 'caixa', de, 'AA', 'S', 'N', null from unnest(array['AA','MP','MT','CX']) de
-- The answer to a discount request leaves the order where it waits, but
-- for an approved counter order, which goes on to separation.
union all
select 'desconto', de, de, 'S', 'N', null from unnest(array['AA','AB','MP']) de
union all select 'desconto', 'AA', 'MP', 'S', 'N', null
-- The invoicing, and its cancellation (the order excluded with its invoice,
-- and invoiced again when the cancellation is undone).
union all
select 'faturamento', de, 'FT', 'S', 'N', null from unnest(array['AA','AB','MP','MT','FN','EP','CX']) de
union all select 'cancelamento', 'FT', 'EX', 'S', 'N', null
union all select 'cancelamento', 'EX', 'FT', 'S', 'N', null;

-- Refuses any change of pv.pvsta that the table above does not name for the
-- routine making it. 'carga' is the loading of data (the demo, and test
-- fixtures setting up an order in a given status), which names no move.
create or replace function f_pv_pvsta_movimento() returns trigger language plpgsql as $$
declare
  v_rotina text := coalesce(current_setting('kv.pvsta_rotina', true), '');
  v_de     text := coalesce(trim(old.pvsta), '');
  v_para   text := coalesce(trim(new.pvsta), '');
  m        pvstamov%rowtype;
begin
  if v_rotina = 'carga' then
    return new;
  end if;
  select * into m from pvstamov
   where pvstamovrotina = v_rotina and pvstamovde = v_de and pvstamovpara = v_para;
  if not found then
    raise exception 'Pedido %: a situação % não passa a % %.', new.pvcod, v_de, v_para,
      case when v_rotina = '' then 'fora das rotinas do pedido' else 'pela rotina ' || v_rotina end
      using errcode = 'P0001';
  end if;
  if m.pvstamovcarga = 'N' and coalesce(old.pvcarcod, 0) > 0 then
    raise exception 'Pedido % está no carregamento %: retire-o do carregamento antes.', new.pvcod, old.pvcarcod
      using errcode = 'P0001';
  end if;
  if m.pvstamovbloq = 'S' and coalesce(trim(old.pvbloq), 'N') = 'S' then
    raise exception 'Pedido % pendente de autorização de desconto.', new.pvcod using errcode = 'P0001';
  end if;
  return new;
end $$;

create trigger pv_pvsta_movimento before update of pvsta on pv
  for each row when (old.pvsta is distinct from new.pvsta) execute function f_pv_pvsta_movimento();

-- An order is born in a status the saves may choose, the statuses of the
-- table's moves of the saves (routine ''), and is deleted only from one of
-- them: an order mapped, assembled, at the cash desk or the station,
-- invoiced or excluded keeps its row, which its loading, invoice or history
-- name. Whatever the writer. A data load names itself: 'carga' for its
-- transaction (kv.pvsta_rotina), or for its whole session
-- (kv.carga_pedidos 'S': the demo, the volume fixture and the tests' own
-- fixture connections, which lay down orders as other workstations left
-- them); no routine of the program sets either.
create or replace function f_pv_nasce_morre() returns trigger language plpgsql as $$
declare
  v_sta text := coalesce(trim(case when tg_op = 'DELETE' then old.pvsta else new.pvsta end), '');
  v_cod integer := case when tg_op = 'DELETE' then old.pvcod else new.pvcod end;
begin
  if coalesce(current_setting('kv.pvsta_rotina', true), '') = 'carga'
     or coalesce(current_setting('kv.carga_pedidos', true), '') = 'S' then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  if not exists (select 1 from pvstamov where pvstamovrotina = '' and pvstamovde = v_sta) then
    if tg_op = 'DELETE' then
      raise exception 'Pedido %: um pedido na situação % não é apagado.', v_cod, v_sta using errcode = 'P0001';
    end if;
    raise exception 'Pedido %: um pedido não nasce na situação %.', v_cod, v_sta using errcode = 'P0001';
  end if;
  return case when tg_op = 'DELETE' then old else new end;
end $$;

create trigger pv_nasce_morre before insert or delete on pv
  for each row execute function f_pv_nasce_morre();
