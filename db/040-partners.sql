-- Partners and general registers: companies, customers, suppliers, representatives, employees, places.

create table emp (
  empparcod                 integer,
  empregtribcod             integer,
  empsta                    char(1),
  empmatrizempparcod        integer,
  empaprovcredpiscofins     char(1),
  empbenefcod               integer,
  empcontdes                varchar(40),
  empcontcrc                varchar(20),
  empconttel                varchar(15),
  emp_cont_nome             varchar(60),
  emp_cont_cnpj             varchar(18),
  emp_cont_cpf              varchar(14),
  emp_cont_crc              varchar(20),
  emp_cont_cep              varchar(10),
  emp_cont_rua              varchar(60),
  emp_cont_bairro           varchar(40),
  emp_cont_muncod           integer,
  emp_cont_uf               char(2),
  emp_cont_fone             varchar(15),
  emp_cont_fax              varchar(15),
  emp_cont_email            varchar(50),
  emp_cont_ie               varchar(20),
  empdestacaripistdevolforn char(1),
  emp_sped_ramo             integer,
  emp_sped_perfil           char(1),
  emp_tipobeneffiscal       char(1),
  emp_ind_apur_contr_cred   integer,
  emp_cod_inc_trib          integer,
  emp_cod_tipo_cont         integer,
  emp_ind_apro_cred         integer,
  empspedtipoativid         integer,
  emp_crt                   integer,
  emppercdespfixa           numeric,
  emppercirpj               numeric,
  empperccsll               numeric,
  empvlcustofixomensal      numeric,
  empvlnimb                 numeric,
  empvlfattrimestral        numeric,
  empvlnimbmax              numeric,
  empvlestproxtrimestre     numeric,
  empcontato                varchar(40),
  primary key (empparcod)
);

create sequence seq_par;
create table par (
  parcod                integer,
  parcnpjcpf            varchar(18),
  parierg               varchar(20),
  pardes                varchar(120),
  parfan                varchar(120),
  parrua                varchar(80),
  parnro                varchar(254),
  par_end_numero        varchar(254),
  par_end_complemento   varchar(254),
  parbai                varchar(60),
  parmuncod             integer,
  parcep                varchar(10),
  pardddfone            varchar(10),
  parfone               varchar(15),
  pardddfax             varchar(10),
  parfax                varchar(15),
  pardddcel             varchar(10),
  parcel                varchar(15),
  paremail              varchar(254),
  parwww                varchar(50),
  pardcad               date default current_date,
  pardua                date,
  parsit                char(1) default 'A',
  par_inscr_produtor    varchar(50),
  pardianasc            integer,
  parmesnasc            integer,
  paranonasc            integer,
  parrg                 varchar(254),
  parrgorg              varchar(254),
  parrguf               varchar(254),
  parrgdemi             date,
  parim                 varchar(254),
  parpaiscod            integer,
  pariest               text,
  parcontricms          char(1),
  parconsfinal          char(1),
  par_dt_abertura_sefaz timestamp,
  parusaexportzezuri    char(1),
  primary key (parcod)
);
create index par_cnpjcpf on par (parcnpjcpf);
create index par_des_trgm on par using gin (upper(pardes::varchar(254)) gin_trgm_ops);
create index par_fan_trgm on par using gin (upper(parfan::varchar(254)) gin_trgm_ops);

-- Every company needs its configuration row, and the company register does
-- not write one: a new company starts with a copy of the configuration of the
-- lowest company code (or an empty row for the first company).
create function f_trg_emp_conf() returns trigger language plpgsql as $$
begin
  if not exists (select 1 from conf where confempparcod = new.empparcod) then
    insert into conf
    select (jsonb_populate_record(null::conf,
              to_jsonb(c) || jsonb_build_object('confempparcod', new.empparcod))).*
      from conf c order by c.confempparcod limit 1;
    if not found then
      insert into conf (confempparcod) values (new.empparcod);
    end if;
  end if;
  return null;
end $$;
create trigger emp_conf after insert on emp
  for each row execute function f_trg_emp_conf();
