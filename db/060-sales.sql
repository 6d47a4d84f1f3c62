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

-- Credit still available to a partner in a company: a representative's limit
-- (rcalim) when the partner is a representative, else the customer's
-- (clilim), less the value served of his open orders in the company and his
-- receivables there that are neither settled, excluded nor renegotiated.
-- A representative answers for the orders and titles that carry him as
-- representative, a customer for his own.
create or replace function f_calc_clilimdisp(p_empresa integer, p_parceiro integer) returns numeric
language plpgsql stable as $$
declare
  v_rca     boolean;
  v_limite  numeric;
  v_pedidos numeric;
  v_titulos numeric;
begin
  select true, coalesce(rcalim, 0) into v_rca, v_limite from rca where rcaparcod = p_parceiro;
  v_rca := coalesce(v_rca, false);
  if not v_rca then
    select coalesce(clilim, 0) into v_limite from cli where cliparcod = p_parceiro;
  end if;

  select coalesce(sum(coalesce(pvvltotalate, 0)), 0) into v_pedidos
    from pv
   where pvempparcod = p_empresa
     and pvsta in ('AA', 'FN', 'MT', 'MP', 'AB')
     and case when v_rca then pvrcaparcod else pvcliparcod end = p_parceiro;

  select coalesce(sum(coalesce(docv, 0)), 0) into v_titulos
    from doc
   where docempparcod = p_empresa
     and doctipo in ('CRC', 'CRO')
     and coalesce(docsta, '') not in ('BA', 'EX', 'RN')
     and case when v_rca then docrcaparcod else docdevparcod end = p_parceiro;

  return coalesce(v_limite, 0) - v_pedidos - v_titulos;
end $$;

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
