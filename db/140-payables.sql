-- Payables, accounts and payroll.

create sequence seq_carteira;
create table carteiras (
  cart_codigo    integer,
  cart_descricao varchar(60),
  primary key (cart_codigo)
);

create table confconta (
  confcontacod                    integer,
  confcontafolhacontacod          integer,
  confcontavalecontacod           integer,
  confcontaestornocheqdev         integer,
  confcontaanteciptittaxa         numeric,
  confcontatransfcxcontacod       integer,
  confcontadifcxcontrcontacod     integer,
  cfcfolhasalariocontacod         integer,
  cfcfolhasalariofamcontacod      integer,
  cfcfolhagratificacaocontacod    integer,
  cfcfolhaquinqueniocontacod      integer,
  cfcfolhainsalubridadecontacod   integer,
  cfcfolhainssempregadorcontacod  integer,
  cfcfolhavtempregadorcontacod    integer,
  cfcfolhavrempregadorcontacod    integer,
  cfcfolhavaempregadorcontacod    integer,
  cfcfolhafgtscontacod            integer,
  confcontaboliof                 integer,
  confcontaboljuros               integer,
  confcontaboltaxa                integer,
  confconta_tc_falta              integer,
  confconta_tc_sobra              integer,
  cfcfolhainssfuncionariocontacod integer,
  cfcfolhatccod                   integer,
  confcontataxacartao             numeric,
  primary key (confcontacod)
);

create sequence seq_conta;
create table conta (
  conta_id                    integer,
  conta_descricao             varchar(60),
  conta_codigo                varchar(10),
  conta_gc_id                 integer,
  conta_tipo                  char(1),
  conta_conta_contabil        varchar(20),
  conta_orcado_mes            numeric,
  conta_tipo_conta            char(1),
  conta_status                char(1),
  conta_showtela_opnf         char(1),
  conta_showtela_cpr          char(1),
  conta_showtela_cxmv         char(1),
  conta_showtela_estorno      char(1),
  conta_showtela_antecipacao  char(1),
  conta_showtela_renegociacao char(1),
  conta_contabalgerenccod     integer,
  contaapresentafluxocaixa    char(1),
  contaclassif                text,
  contanatureza               text,
  contamostradre              char(1),
  primary key (conta_id)
);

create table contabalgerenc (
  contabalgerenccod       integer,
  contabalgerencdes       varchar(80),
  contabalgerencgrupo     char(1),
  contabalgerencdescricao varchar(80),
  primary key (contabalgerenccod)
);
create index contabalgerenc_contabalgerencdes_trgm on contabalgerenc using gin (upper(contabalgerencdes::varchar(254)) gin_trgm_ops);

create sequence folha_folhacod_seq;
create table folha (
  folhacod          integer,
  folhacadusuparcod integer,
  folhacadhorario   timestamp,
  folhaaltusuparcod integer,
  folhaalthorario   timestamp,
  folhades          varchar(80),
  folhames          integer,
  folhaano          integer,
  folhasta          char(1),
  folhacontacod     integer,
  folhatccod        integer,
  folhadtvenc       timestamp,
  primary key (folhacod)
);

create table folhai (
  folhaifolhacod                    integer,
  folhaifunparcod                   integer,
  folhaicentrocustocod              integer,
  folhaivlsalario                   numeric,
  folhaivlsalariofam                numeric,
  folhaivlgratificacao              numeric,
  folhaivlquinquenio                numeric,
  folhaiajudacusto                  numeric,
  folhaipercinsalubridade           numeric,
  folhaivlhoraextra                 numeric,
  folhaivlassiduidade               numeric,
  folhaivladicionalnoturno          numeric,
  folhaipercinss                    numeric,
  folhaipercvaletransp              numeric,
  folhaipercvaleref                 numeric,
  folhaipercvalealim                numeric,
  folhaivlmensalidsind              numeric,
  folhaipercirrf                    numeric,
  folhaipercfgts                    numeric,
  folhaiadiantsalario               numeric,
  folhaisalarioliq                  numeric,
  folhaivalida                      char(1),
  folhaiobs                         varchar(254),
  folhaipercinssempregador          numeric,
  folhaivlvaletranspempregador      numeric,
  folhaivlvalerefempregador         numeric,
  folhaivlvalealimempregador        numeric,
  folhaivldescirrf                  numeric,
  folhaivldependirrf                numeric,
  folhaidesconto                    numeric,
  folhaivlsalariocivil              numeric,
  folhaivlpensaoalimenticia         numeric,
  folhaivlfalta                     numeric,
  folhaivldescansosemanalremunerado numeric,
  folhaivlcomissao                  numeric,
  folhaisalario                     numeric,
  folhaiadicional                   numeric,
  primary key (folhaifolhacod, folhaifunparcod)
);

create sequence seq_gp;
create table grupo_princ (
  gp_id        integer,
  gp_descricao varchar(60),
  gp_codigo    varchar(10),
  primary key (gp_id)
);
-- An account group always points to a main group that exists: a main group
-- is deleted only while no account group uses it, whoever files one.
alter table grupo_conta add constraint grupo_conta_gc_gp_id_fkey foreign key (gc_gp_id) references grupo_princ (gp_id);

create sequence seq_pagdoc;
create table pagdoc (
  pagdoc_id        integer,
  pagdoc_parcod    integer,
  pagdoc_dh        timestamp,
  pagdoc_funparcod integer,
  primary key (pagdoc_id)
);

create sequence seq_tcxmv;
create table tcxmv (
  tcxmvcod   integer,
  tcxmvdes   varchar(60),
  tcxmvsigla char(5),
  primary key (tcxmvcod)
);
create index tcxmv_tcxmvdes_trgm on tcxmv using gin (upper(tcxmvdes::varchar(254)) gin_trgm_ops);

-- The automatic postings find their movement type by its abbreviation, so two
-- types never share one: the register refuses it naming the type that holds
-- it (writers of the abbreviation queue on one lock, so the second sees the
-- first), and the unique index keeps it whatever the writer.
create unique index tcxmv_sigla_unica on tcxmv (upper(trim(tcxmvsigla)));
create function f_trg_tcxmv_sigla() returns trigger language plpgsql as $$
declare
  outro tcxmv%rowtype;
begin
  if new.tcxmvsigla is null
     or (tg_op = 'UPDATE' and upper(trim(new.tcxmvsigla)) = upper(trim(old.tcxmvsigla))) then
    return new;
  end if;
  perform pg_advisory_xact_lock(hashtext('tcxmv.tcxmvsigla'));
  select * into outro from tcxmv
   where upper(trim(tcxmvsigla)) = upper(trim(new.tcxmvsigla)) and tcxmvcod <> new.tcxmvcod limit 1;
  if found then
    raise exception using errcode = '23505',
      message = format('A sigla %s já é do tipo de movimento %s - %s.', trim(new.tcxmvsigla), outro.tcxmvcod,
                       trim(outro.tcxmvdes));
  end if;
  return new;
end $$;
create trigger tcxmv_sigla before insert or update of tcxmvsigla on tcxmv
  for each row execute function f_trg_tcxmv_sigla();

create sequence seq_tdvch;
create table tdvch (
  tdvchcod    integer,
  tdvchdes    varchar(40),
  tdvchsigla  char(2),
  tdvchalinea integer,
  tdvchmotivo varchar(60),
  primary key (tdvchcod)
);
create index tdvch_tdvchdes_trgm on tdvch using gin (upper(tdvchdes::varchar(254)) gin_trgm_ops);

-- The card-fee account is set once for the installation (confconta) and read
-- per company (conf): a change is copied to every company's configuration.
-- A value with decimals is a rate, not an account, and is not copied.
create function f_trg_confconta_taxacartao() returns trigger language plpgsql as $$
begin
  if new.confcontataxacartao is not null
     and new.confcontataxacartao = trunc(new.confcontataxacartao)
     and (tg_op = 'INSERT' or new.confcontataxacartao is distinct from old.confcontataxacartao) then
    update conf set confcontataxacartao = new.confcontataxacartao::integer
     where confcontataxacartao is distinct from new.confcontataxacartao::integer;
  end if;
  return null;
end $$;
create trigger confconta_taxacartao after insert or update on confconta
  for each row execute function f_trg_confconta_taxacartao();
