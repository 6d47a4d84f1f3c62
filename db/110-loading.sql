-- Loading and delivery: loadings, gate, fleet and blind checks.

create sequence car_carcod_seq;
create table car (
  carcod                       integer,
  carempparcod                 integer,
  carnum                       integer,
  carsta                       char(2),
  carcadusuparcod              integer,
  carcadhorario                timestamp,
  caraltusuparcod              integer,
  caralthorario                timestamp,
  caracao                      text,
  carveicod                    integer,
  carmotparcod                 integer,
  carconferenteparcod          integer,
  cartranspparcod              integer,
  carparcod                    integer,
  carobs                       varchar(254),
  car_conf_cega_liberado       char(1),
  cartmecod                    integer,
  cartf                        char(2),
  carportariaentradahorariolan timestamp,
  carportariasaidahorariolan   timestamp,
  primary key (carcod, carempparcod),
  unique (carcod)
);
create index car_carempparcod_carcadhorario on car (carempparcod, carcadhorario);

create table cars (
  carscarcod       integer,
  carscarempparcod integer,
  carscarsta       char(2),
  carsdhi          timestamp,
  carsobs          text,
  carsparcod       integer,
  carsdhf          timestamp
);
create index cars_carscarcod on cars (carscarcod);
create index cars_carscarempparcod on cars (carscarempparcod);
-- The loading screens read a company's orders by status (the orders waiting
-- for loading or separation among years of invoiced ones).
create index pv_pvempparcod_pvsta on pv (pvempparcod, pvsta);

create table cci (
  ccicccod        integer,
  cciccempparcod  integer,
  cciprocod       integer,
  cciuvecod       integer,
  cciqtde         numeric,
  ccicadusuparcod integer,
  ccicadhorario   timestamp,
  ccialtusuparcod integer,
  ccialthorario   timestamp,
  primary key (ccicccod, cciprocod, cciuvecod)
);
create index cci_cciccempparcod on cci (cciccempparcod);

create table combustivel (
  comcod integer,
  comdes text,
  primary key (comcod)
);
create index combustivel_comdes_trgm on combustivel using gin (upper(comdes::varchar(254)) gin_trgm_ops);

create sequence confcega_cccod_seq;
create table confcega (
  cccod             integer,
  ccempparcod       integer,
  cccadusuparcod    integer,
  cccadhorario      timestamp,
  ccaltusuparcod    integer,
  ccalthorario      timestamp,
  ccfunparcod       integer,
  cccarcod          integer,
  ccpvcod           integer,
  ccsta             varchar(254),
  ccdata            timestamp,
  cc_tipo_conf_cega integer,
  cc_modo_produto   integer,
  primary key (cccod, ccempparcod),
  unique (cccod)
);
create index confcega_ccempparcod on confcega (ccempparcod);

create table conferente (
  conferenteparcod integer,
  conferentecrcod  integer,
  primary key (conferenteparcod)
);

create sequence portaria_portcod_seq;
create table portaria (
  portcod               integer,
  portcadusuparcod      integer,
  portcadhorario        timestamp,
  portaltusuparcod      integer,
  portalthorario        timestamp,
  portempparcod         integer,
  portdes               varchar(120),
  portsta               char(1),
  porttipooper          char(1),
  portcarcod            integer,
  portportocorrcod      integer,
  portveicod            integer,
  portmotparcod         integer,
  portsaidahorariolan   timestamp,
  portsaidahorario      timestamp,
  portsaidausuparcod    integer,
  portsaidakm           integer,
  portentradahorariolan timestamp,
  portentradahorario    timestamp,
  portentradausuparcod  integer,
  portentradakm         integer,
  portsaidaobs          text,
  portentradaobs        text,
  primary key (portcod)
);
create index portaria_portempparcod on portaria (portempparcod);

create sequence portariaocorr_portocorrcod_seq;
create table portariaocorr (
  portocorrcod          integer,
  portocorrcadusuparcod integer,
  portocorrcadhorario   timestamp,
  portocorraltusuparcod integer,
  portocorralthorario   timestamp,
  portocorrempparcod    integer,
  portocorrdes          varchar(254),
  portocorrsta          char(1),
  portocorrveicod       integer,
  portocorrmotparcod    integer,
  portocorrservportcod  integer,
  portocorrservportvl   numeric,
  portocorracao         text,
  portocorrobs          text,
  primary key (portocorrcod)
);
create index portariaocorr_portocorrempparcod on portariaocorr (portocorrempparcod);

create sequence seq_servico;
create table servico (
  servempparcod integer,
  servcod       integer,
  servtservcod  integer,
  servsta       varchar(2),
  servdtlanc    timestamp,
  servkmlanc    numeric,
  servdtreal    timestamp,
  servkmreal    numeric,
  servforparcod integer,
  servfunparcod integer,
  serv_sta_obs  varchar(254),
  primary key (servcod, servempparcod)
);
create index servico_servempparcod on servico (servempparcod);

create sequence servicoportaria_servportcod_seq;
create table servicoportaria (
  servportcod integer,
  servportdes varchar(200),
  servportvl  numeric,
  primary key (servportcod)
);
create index servicoportaria_servportdes_trgm on servicoportaria using gin (upper(servportdes::varchar(254)) gin_trgm_ops);

create sequence seq_tservico;
create table tipo_servico (
  tservcod integer,
  tservdes varchar(254),
  primary key (tservcod)
);
create index tipo_servico_tservdes_trgm on tipo_servico using gin (upper(tservdes::varchar(254)) gin_trgm_ops);

create sequence seq_vei;
create table vei (
  veicod            integer,
  veides            varchar(40),
  veiplaca          varchar(10),
  veiufplaca        varchar(10),
  veimotcod         integer,
  vei_capacidade    numeric,
  vei_volume        numeric,
  vei_rntc          varchar(50),
  veicategfrotacod  integer,
  veitipofrota      char(1),
  veiempparcod      integer,
  veimodelo         varchar(80),
  veirenavam        varchar(80),
  veichassi         varchar(80),
  veimaxqtdeentrega integer,
  veimaxqtdepalet   integer,
  veicombustivel    integer,
  veiaditivo        varchar(80),
  veiativo          char(1),
  primary key (veicod)
);
create index vei_veides_trgm on vei using gin (upper(veides::varchar(254)) gin_trgm_ops);
create index vei_veiempparcod on vei (veiempparcod);

-- The gate's exit and entry of a loading are stamped on the loading too; the
-- gate screen hides loadings with both stamps. The loading carries the stamps
-- of its newest gate record, so an undo (which deletes the record) clears
-- them and the gate offers the loading again.
create function f_trg_portaria_car() returns trigger language plpgsql as $$
declare
  v_car integer;
begin
  foreach v_car in array array[case when tg_op <> 'INSERT' then old.portcarcod end,
                               case when tg_op <> 'DELETE' then new.portcarcod end] loop
    continue when coalesce(v_car, 0) <= 0;
    update car
       set carportariasaidahorariolan = p.saida,
           carportariaentradahorariolan = p.entrada
      from (select (select portsaidahorariolan from portaria where portcarcod = v_car
                     order by portcod desc limit 1) as saida,
                   (select portentradahorariolan from portaria where portcarcod = v_car
                     order by portcod desc limit 1) as entrada) p
     where carcod = v_car
       and (carportariasaidahorariolan, carportariaentradahorariolan) is distinct from (p.saida, p.entrada);
  end loop;
  return null;
end $$;
create trigger portaria_car after insert or update or delete on portaria
  for each row execute function f_trg_portaria_car();
