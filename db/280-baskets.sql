-- Baskets and basket proposals.

create table cbi (
  cbicbprocod   integer,
  cbiitemprocod integer,
  cbiqtde       numeric,
  primary key (cbicbprocod, cbiitemprocod)
);

create sequence cbprop_cbpropcod_seq;
create table cbprop (
  cbpropcod          integer,
  cbpropcadusuparcod integer,
  cbpropcadhorario   timestamp,
  cbpropaltusuparcod integer,
  cbpropalthorario   timestamp,
  cbpropacao         text,
  cbpropsta          char(2),
  cbpropdes          varchar(80),
  cbproplpcod        integer,
  cbpropcadcli       char(1),
  cbpropcliparcod    integer,
  cbpropclinome      varchar(80),
  cbpropclicnpj      varchar(18),
  cbpropcliuf        char(2),
  cbpropclimuncod    integer,
  cbpropecliemail    varchar(80),
  cbpropclifone      varchar(15),
  cbpropclicontato   varchar(80),
  cbpropplpgcod      integer,
  cbproptccod        integer,
  cbpropcadpro       char(1),
  cbpropcbprocod     integer,
  cbpropobs          varchar(254),
  cbpropobssep       text,
  cbpropobsnf        text,
  cbpropvl           numeric,
  cbproppercdesc     numeric,
  cbpropvlven        numeric,
  cbpropdtprog       date,
  primary key (cbpropcod)
);
create index cbprop_cbpropdes_trgm on cbprop using gin (upper(cbpropdes::varchar(254)) gin_trgm_ops);

create table cbpropi (
  cbpropicbpropcod integer,
  cbpropiprocod    integer,
  cbpropivl        numeric,
  cbpropiqtde      numeric,
  cbpropipercdesc  numeric,
  cbpropivlven     numeric,
  primary key (cbpropicbpropcod, cbpropiprocod)
);

create table cesta (
  cesta_id         integer,
  cesta_descricao  text,
  cesta_cst        text,
  cesta_aliq_icmse numeric,
  cesta_cfope      integer,
  cesta_aliq_icmsi numeric,
  cesta_cfopi      integer,
  primary key (cesta_id)
);

create table cesta_item (
  ci_cesta_id integer,
  ci_pro_id   integer,
  ci_sseg_id  integer,
  ci_qtde     integer,
  primary key (ci_cesta_id, ci_pro_id, ci_sseg_id)
);

create table confcb (
  confcbempparcod      integer,
  confcbprodepcod      integer,
  confcbprosecpcod     integer,
  confcbprocatcod      integer,
  confcbproscatcod     integer,
  confcbpromarcascod   integer,
  confcbproemb         text,
  confcbproun          text,
  confcbproembmaster   integer,
  confcbproncm         text,
  confcbuvedes         text,
  confcbuveun          text,
  confcbuvemult        numeric,
  confcbuvedivunit     numeric,
  confcbestappcod      integer,
  confcbestcecod       integer,
  contcbfpeforparcod   integer,
  contcbestdispven     varchar(1),
  contcbestdispfv      varchar(1),
  contcbprecolpcod     integer,
  contcbprecodisp      text,
  contcbprecoperccom   numeric,
  contcbprecomargideal numeric,
  contcbprecodesc      numeric,
  contcbprecoaum       numeric,
  primary key (confcbempparcod)
);

create table pvicb (
  pvicadusuparcod integer,
  pvicadhorario   timestamp,
  pvialtusuparcod integer,
  pvialthorario   timestamp,
  pvicanal        varchar(2),
  pvipvempparcod  integer,
  pvipvcod        integer,
  pviprocod       integer,
  pviuvecod       integer,
  pviuvedes       varchar(60),
  pviuveun        varchar(10),
  pviuvemult      numeric,
  pviqtde         numeric,
  pviqtdeate      numeric,
  pviqtdeatecar   numeric,
  pvivltab        numeric,
  pvivlven        numeric,
  pvivltotal      numeric,
  pvicustocompra  numeric,
  pvicustoreal    numeric,
  pvipromcod      integer,
  primary key (pvipvempparcod, pvipvcod, pviprocod, pviuvecod)
);
