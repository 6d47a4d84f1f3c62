-- Goods entry: supplier invoices, freight bills and entry rules.

-- Whether an entry of an operation puts its lines into stock: an operation
-- neither of type 'EF' nor flagged other than exactly 'N' in
-- opnf_nao_mov_est (a missing or empty flag moves nothing). The program's
-- OperacaoPostaEstoque answers the same; the entry's save, deletion and
-- release all ask one of the two.
create function f_opnf_posta_estoque(p_tipo text, p_nao_mov_est text) returns boolean
language sql immutable as $$
  select coalesce(trim(p_tipo), '') <> 'EF' and coalesce(p_nao_mov_est, '') = 'N'
$$;

create table cfpg (
  cfpg_cfrete_id integer,
  cfpgcod        integer,
  cfpgv          numeric,
  cfpgdvenc      date,
  cfpgtccod      integer,
  primary key (cfpg_cfrete_id, cfpgcod)
);

create sequence seq_cfrete;
create table cfrete (
  cfrete_id                    integer,
  cfrete_empparcod             integer,
  cfrete_tipo                  char(1),
  cfrete_conhecimento          integer,
  cfrete_serie                 varchar(5),
  cfrete_subserie              varchar(5),
  cfrete_modelo                varchar(5),
  cfrete_chave                 varchar(254),
  cfrete_demi                  date,
  cfrete_dlan                  date,
  cfrete_situacao              char(1),
  cfrete_opnfcod               integer,
  cfrete_frete                 char(1),
  cfrete_fornecedor_cod        integer,
  cfrete_remetente_cod         integer,
  cfrete_destinatario_cod      integer,
  cfrete_consignatario_des     varchar(80),
  cfrete_consignatario_cnpjcpf varchar(20),
  cfrete_consignatario_inscr   varchar(20),
  cfrete_consignatario_end     varchar(80),
  cfrete_consignatario_cid     varchar(80),
  cfrete_consignatario_cep     varchar(20),
  cfrete_consignatario_uf      varchar(2),
  cfrete_redespacho            varchar(80),
  cfrete_redespacho_end        varchar(80),
  cfrete_redespacho_cid        varchar(40),
  cfrete_redespacho_cep        char(10),
  cfrete_redespacho_uf         char(2),
  cfrete_veimarca              varchar(20),
  cfrete_veiplaca              varchar(8),
  cfrete_veilocal              varchar(40),
  cfrete_veiuf                 char(2),
  cfrete_peso                  numeric,
  cfrete_pesoaferido           numeric,
  cfrete_cubagem               varchar(80),
  cfrete_valornotas            numeric,
  cfrete_volumes               numeric,
  cfrete_especie               varchar(10),
  cfrete_idetiqueta            varchar(80),
  cfrete_previagem             varchar(80),
  cfrete_usuario               varchar(80),
  cfrete_frota                 varchar(80),
  cfrete_rota                  varchar(80),
  cfrete_obs                   varchar(254),
  cfrete_formulario            varchar(40),
  cfrete_dt_agendamento        date,
  cfrete_comp_peso             numeric,
  cfrete_comp_tas              numeric,
  cfrete_comp_gris             numeric,
  cfrete_comp_fvalor           numeric,
  cfrete_comp_cat              numeric,
  cfrete_comp_desp             numeric,
  cfrete_comp_itr              numeric,
  cfrete_comp_pedagio          numeric,
  cfrete_comp_suframa          numeric,
  cfrete_comp_subtotal         numeric,
  cfrete_comp_totalserv        numeric,
  cfrete_cfop                  varchar(10),
  cfrete_cst                   varchar(3),
  cfrete_comp_bcicms           numeric,
  cfrete_comp_aliqicms         numeric,
  cfrete_comp_vicms            numeric,
  cfrete_comp_isento           numeric,
  cfrete_comp_outros           numeric,
  cfrete_cstpiscofinscod       varchar(2),
  cfrete_vl_bc_pis             numeric,
  cfrete_aliq_pis              numeric,
  cfrete_vl_pis                numeric,
  cfrete_vl_bc_cofins          numeric,
  cfrete_aliq_cofins           numeric,
  cfrete_vl_cofins             numeric,
  primary key (cfrete_id)
);
create index cfrete_cfrete_empparcod on cfrete (cfrete_empparcod);

create table nfisugpr (
  nfisugprnfcod          integer NOT NULL,
  nfisugprseq            integer NOT NULL,
  nfisugprprocod         integer,
  nfisugpruvecod         integer,
  nfisugprcustocompraant numeric,
  nfisugprstp            numeric,
  nfisugprmargatual      numeric,
  nfisugprvlvendasug     numeric,
  nfisugprvlvendaatual   numeric,
  nfisugprcustorealant   numeric,
  primary key (nfisugprnfcod, nfisugprseq)
);

create table nfod (
  nfodnfcod       integer,
  nfodnfempparcod integer NOT NULL,
  nfodnfparcod    integer,
  nfodnfnum       integer,
  nfodnfserie     varchar(4),
  nfodopnfcod     integer,
  nfodforparcod   integer NOT NULL,
  nfodnum         integer NOT NULL,
  nfodserie       varchar(4) NOT NULL,
  nfoddemi        date,
  nfoddsai        date,
  nfoddlan        timestamp,
  nfodbcicms      numeric,
  nfodvicms       numeric,
  nfodtccod       integer,
  nfodvc          numeric,
  nfoddvenc       date,
  nfodobs         varchar(255),
  primary key (nfodnfempparcod, nfodforparcod, nfodnum, nfodserie)
);
create index nfod_nfodnfcod on nfod (nfodnfcod);
create index nfod_nfodnfempparcod_nfodnfparcod_nfodnfnum_nfodnfserie on nfod (nfodnfempparcod, nfodnfparcod, nfodnfnum, nfodnfserie);

create table nfpg (
  nfpgnfempparcod integer NOT NULL,
  nfpgnfparcod    integer NOT NULL,
  nfpgnfnum       integer NOT NULL,
  nfpgnfserie     varchar(4) NOT NULL,
  nfpgcod         integer NOT NULL,
  nfpgv           numeric,
  nfpgdvenc       date,
  nfpgtccod       integer,
  primary key (nfpgnfempparcod, nfpgnfparcod, nfpgnfnum, nfpgnfserie, nfpgcod)
);

-- Expense documents of an entry are linked to it by the entry's code
-- (nfodnfcod) or by its number, series, partner and company; the missing
-- link is taken from nf.
create function f_trg_nfod_nota() returns trigger language plpgsql as $$
declare
  n record;
begin
  if new.nfodnfcod is null then
    if new.nfodnfnum is not null then
      select nfcod into new.nfodnfcod from nf
       where nfempparcod = new.nfodnfempparcod and nfparcod = new.nfodnfparcod
         and nfnum = new.nfodnfnum and nfserie = new.nfodnfserie
       order by nfsta is not distinct from 'EX', nfcod desc limit 1;
    end if;
  elsif new.nfodnfnum is null or new.nfodnfserie is null or new.nfodnfparcod is null then
    select nfparcod, nfnum, nfserie into n from nf where nfcod = new.nfodnfcod;
    if found then
      new.nfodnfparcod := coalesce(new.nfodnfparcod, n.nfparcod);
      new.nfodnfnum := coalesce(new.nfodnfnum, n.nfnum);
      new.nfodnfserie := coalesce(new.nfodnfserie, n.nfserie);
    end if;
  end if;
  return new;
end $$;
create trigger nfod_nota before insert or update on nfod
  for each row execute function f_trg_nfod_nota();

-- The average-cost postings: what each entry (an entry invoice, a
-- production order) did to the average costs of a product in a company, so
-- that its deletion undoes exactly that. `ecmqtdeant` is the stock before
-- the entry, `ecmcompraant`/`ecmrealant` the averages before it, `ecmqtde`
-- and `ecmcustocompra`/`ecmcustoreal` the entry's units and unit costs,
-- `ecmcompra`/`ecmreal` the averages written. `ecmnoestoque` says whether
-- the entry's units are counted in `estqtde` (a reversal then finds them
-- there), `ecmtodas` whether the averages went to every company's row.
create table estcustomediomv (
  ecmcod          serial primary key,
  ecmempparcod    integer not null,
  ecmprocod       integer not null,
  ecmorigem       varchar(2) not null,
  ecmdoccod       integer not null,
  ecmqtdeant      numeric not null,
  ecmcompraant    numeric,
  ecmrealant      numeric,
  ecmqtde         numeric not null,
  ecmcustocompra  numeric not null,
  ecmcustoreal    numeric not null,
  ecmcompra       numeric not null,
  ecmreal         numeric not null,
  ecmnoestoque    char(1) not null default 'S',
  ecmtodas        char(1) not null default 'N',
  ecmestornado    char(1) not null default 'N',
  ecmcadhorario   timestamp not null default now()
);
create index estcustomediomv_doc on estcustomediomv (ecmorigem, ecmdoccod);
create index estcustomediomv_produto on estcustomediomv (ecmprocod, ecmempparcod);

-- An invoice is one per company, partner, number and series among the
-- company's own (numbered by the company) and, apart, among those the partner
-- issued ('T'): an own invoice 4321/1 to a supplier and that supplier's
-- invoice 4321/1 are two documents. The key keeps its name (the saves
-- recognise a duplicate by it).
drop index nf_natural_key;
create unique index nf_natural_key on nf (nfempparcod, nfparcod, nfnum, nfserie, (coalesce(nftipoemissao = 'T', false)))
  where nfsta <> 'EX' and nfnum <> 0;
