-- Partners and general registers: companies, customers, suppliers, representatives, employees, places.

create sequence seq_area_venda;
create table area_venda (
  av_codigo    integer,
  av_descricao varchar(80),
  primary key (av_codigo)
);

create table ban (
  bancod integer,
  bandes varchar(40),
  primary key (bancod)
);
create index ban_bandes_trgm on ban using gin (upper(bandes::varchar(254)) gin_trgm_ops);

create table cbo (
  cbocod integer,
  cbodes varchar(200),
  primary key (cbocod)
);
create index cbo_cbodes_trgm on cbo using gin (upper(cbodes::varchar(254)) gin_trgm_ops);

create table ccsa (
  ccsacod  text,
  ccsades  text,
  ccsatipo text,
  primary key (ccsacod)
);
create index ccsa_ccsades_trgm on ccsa using gin (upper(ccsades::varchar(254)) gin_trgm_ops);

create sequence seq_cc;
create table centro_custo (
  cc_id        integer,
  cc_codigo    varchar(20),
  cc_descricao varchar(60),
  cc_pai_id    integer,
  cc_nivel     integer,
  cc_ativo     char(1),
  primary key (cc_id)
);
create index centro_custo_cc_descricao_trgm on centro_custo using gin (upper(cc_descricao::varchar(254)) gin_trgm_ops);

create table cest (
  cestnum  varchar(15),
  cestitem varchar(10),
  cestdes  varchar(254),
  primary key (cestnum)
);
create index cest_cestdes_trgm on cest using gin (upper(cestdes::varchar(254)) gin_trgm_ops);

create table cfop (
  cfopcod        integer,
  cfopnat        char(1),
  cfoporig       char(1),
  cfopdes        text,
  cfop_devolucao integer,
  primary key (cfopcod)
);
create index cfop_cfopdes_trgm on cfop using gin (upper(cfopdes::varchar(254)) gin_trgm_ops);

create table cfop_reverso (
  cfoprevempparcod      integer,
  cfoprevforparcod      integer,
  cfoprevcfopcod        integer,
  cfoprevcfopcodreverso integer,
  primary key (cfoprevempparcod, cfoprevforparcod, cfoprevcfopcod)
);

create table classificacao_vendedor_apoio (
  cva_id        integer,
  cva_descricao text,
  primary key (cva_id)
);

create table cli (
  cliparcod                    integer,
  clista                       varchar(1),
  cliparcodm                   integer,
  clicontato                   varchar(40),
  clihoraent                   varchar(40),
  clientsab                    varchar(1),
  clicopiaendereco             varchar(1),
  clidnasc                     date,
  cliracod                     integer,
  cli_outra_atividade          varchar(254),
  clicodcliimpor               integer,
  cli_cabecas_gado             integer,
  cli_simplesnacional          varchar(1),
  clicontricms                 varchar(1),
  clisuframa                   varchar(10),
  cliobs                       varchar(250),
  cliobsnf                     varchar(254),
  clirespabas                  integer,
  clirespabasfunparcod         integer,
  clicodcont                   text,
  clicodhistcont               integer,
  cliseqcont                   integer,
  clidpcomp                    date,
  cliducomp                    date,
  clicred                      numeric,
  cliultpvcod                  integer,
  cliultnfnum                  integer,
  cliultnfserie                varchar(4),
  cliemidup                    varchar(1),
  cliavalparcod                integer,
  clibeneficio                 integer,
  cli_aceita_visita            varchar(1),
  cli_satisfacao               integer,
  cli_id_ult_visita            integer,
  cliusuparcodalterando        integer,
  cli_fun_cad                  integer,
  cli_dt_cad                   timestamp,
  cli_fun_alt                  integer,
  cli_dt_alt                   date,
  clibloq                      varchar(1),
  clibloqd                     timestamp,
  clibloqauto                  varchar(1),
  clibloqobs                   varchar(250),
  clilim                       numeric,
  clipz                        integer,
  cliimprimeparcelasdanfe      varchar(1),
  cliimprimedatahorasaidadanfe varchar(1),
  cli_usa_multa_remessa        varchar(1),
  clirefent                    varchar(250),
  clirefcob                    varchar(250),
  clibenefcod                  integer,
  cliclicartcod                integer,
  cliopnfcod                   integer,
  clircaparcod                 integer,
  clipromparcod                integer,
  cli_cg_codigo                integer,
  cli_av_codigo                integer,
  climuncodent                 integer,
  climuncodcob                 integer,
  cli_tipo_visita              integer,
  clidiavenc                   integer,
  cli_perc_bon_troca_pv        numeric,
  cliruaent                    varchar(60),
  clinroent                    varchar(10),
  clibaient                    varchar(60),
  clicepent                    varchar(10),
  clifoneent                   varchar(15),
  clifaxent                    varchar(15),
  clicontent                   varchar(40),
  cli_ie_ent                   varchar(254),
  clilatitude                  text,
  clilongitude                 text,
  cliruacob                    varchar(60),
  clinrocob                    varchar(10),
  clibaicob                    varchar(60),
  clicepcob                    varchar(10),
  clifonecob                   varchar(15),
  clifaxcob                    varchar(15),
  clicontcob                   varchar(40),
  cliemailcob                  varchar(254),
  cli_ate_seg                  varchar(1),
  cli_ate_ter                  varchar(1),
  cli_ate_qua                  varchar(1),
  cli_ate_qui                  varchar(1),
  cli_ate_sex                  varchar(1),
  cli_ate_sab                  varchar(1),
  cli_ate_dom                  varchar(1),
  cli_usa_juros_desc           varchar(1),
  cli_pv_desc                  numeric,
  cli_pv_juros                 numeric,
  clidespbol                   numeric,
  cli_perc_desc_pontual_bol    numeric,
  cliodesp                     numeric,
  cli_valorminbol              numeric,
  cli_valorminped              numeric,
  cli_perc_fin                 numeric,
  cli_tipo_perc_fin            varchar(1),
  clinegociacao                varchar(1),
  clidtnegociacao              date,
  clilimd                      date,
  clilimdvenc                  date,
  clicalcdebcred               varchar(1),
  cliqtdelicencas              integer,
  cliqtdercas                  integer,
  clitccod                     integer,
  cli_plano_pagamento          integer,
  clilpcod                     integer,
  cliloccod                    integer,
  primary key (cliparcod)
);
create index cli_clircaparcod on cli (clircaparcod);
-- A code typed into the customer register's search: the condition the
-- search rebuilds for its code column.
create index cli_cliparcod_busca on cli ((upper(cliparcod::varchar(254))) text_pattern_ops);

create sequence seq_cliban;
create table cliban (
  clibanid        integer,
  clibancliparcod integer,
  clibanbancod    integer,
  clibanag        varchar(10),
  clibancc        varchar(10),
  clibanfone      varchar(15),
  clibancontato   varchar(40),
  clibanobs       text,
  primary key (clibanid)
);

create table clicart (
  clicartcod integer,
  clicartdes text,
  primary key (clicartcod)
);

create table clidglog (
  clidglogempparcod      integer,
  clidglogcliparcod      integer,
  clidgloghorario        timestamp,
  clidglogusuparcod      integer,
  clidgloglim            numeric,
  clidglogbloq           varchar(1),
  clidglognegociacao     varchar(1),
  clidglogplanopagamento integer,
  clidglogalttc          varchar(1),
  clidglogpvdesc         numeric,
  clidglogpercbontrocapv numeric
);
create index clidglog_clidglogempparcod on clidglog (clidglogempparcod);

create sequence cliend_cliendcod_seq;
create table cliend (
  cliendcod         integer,
  cliendcliparcod   integer,
  cliendseq         integer,
  cliendtipo        varchar(1),
  cliendrua         varchar(60),
  cliendnro         varchar(10),
  cliendbai         varchar(40),
  cliendmuncod      integer,
  cliendloccod      integer,
  cliendcep         varchar(10),
  cliendfone        varchar(15),
  cliendinstituicao varchar(120),
  cliendinvestidor  varchar(120),
  primary key (cliendcod)
);
alter table cliend alter column cliendcod set default nextval('cliend_cliendcod_seq');
alter sequence cliend_cliendcod_seq owned by cliend.cliendcod;

create sequence seq_cliente_grupo;
create table cliente_grupo (
  cg_codigo    integer,
  cg_descricao varchar(80),
  cg_sigla     varchar(10),
  primary key (cg_codigo)
);

create table clilp (
  clilpcliparcod    integer,
  clilpempparcod    integer,
  clilplpcod        integer,
  clilpcadusuparcod integer,
  clilpcadhorario   timestamp,
  clilpacao         text,
  clilpaltusuparcod integer,
  clilpalthorario   timestamp,
  primary key (clilpcliparcod, clilpempparcod, clilplpcod)
);
create index clilp_clilpempparcod on clilp (clilpempparcod);

create table clipcred (
  clipcredcliparcod integer,
  clipcredpcredcod  integer,
  clipcredobs       text,
  primary key (clipcredcliparcod, clipcredpcredcod)
);

create table cliplpg (
  cliplpgcliparcod    integer,
  cliplpgplpgcod      integer,
  cliplpgcadusuparcod integer,
  cliplpgcadhorario   timestamp,
  cliplpgaltusuparcod integer,
  cliplpgalthorario   timestamp,
  cliplpgacao         text,
  primary key (cliplpgcliparcod, cliplpgplpgcod)
);

create table clir (
  clircliparcod       integer,
  clircod             integer,
  clirtipo            varchar(1),
  clircontato         varchar(40),
  clirfone            varchar(15),
  clircel             varchar(15),
  cliremail           varchar(50),
  clirlocal           varchar(254),
  clir_cli_desde      date,
  clir_maior_compra   numeric,
  clir_ult_compra     date,
  clir_forma_pag      varchar(254),
  clir_limite_credito numeric,
  clir_media_atraso   numeric,
  clir_obs            varchar(254),
  primary key (clircliparcod, clircod)
);

create table clirca (
  clircacliparcod integer,
  clircarcaparcod integer,
  primary key (clircacliparcod, clircarcaparcod)
);

create table clisoc (
  clisoccliparcod integer,
  clisoccpf       varchar(11),
  clisocdes       varchar(40),
  clisocdnasc     date,
  primary key (clisoccliparcod, clisoccpf)
);

create table clitc (
  clitccliparcod integer,
  clitctccod     integer,
  clitcseq       integer,
  primary key (clitccliparcod, clitctccod)
);

create table cont (
  contcod integer,
  contdes text,
  primary key (contcod)
);
create index cont_contdes_trgm on cont using gin (upper(contdes::varchar(254)) gin_trgm_ops);

create table cst_ipi_reverso (
  cst_ipi_rev_empparcod  integer,
  cst_ipi_rev_forparcod  integer,
  cst_ipi_rev_cstcod     varchar(2),
  cst_ipi_rev_cstreverso varchar(2),
  primary key (cst_ipi_rev_empparcod, cst_ipi_rev_forparcod, cst_ipi_rev_cstcod)
);

create table cst_reverso (
  cstrevempparcod  integer,
  cstrevforparcod  integer,
  cstrevcstcod     varchar(3),
  cstrevcstreverso varchar(3),
  primary key (cstrevempparcod, cstrevforparcod, cstrevcstcod)
);

create sequence seq_depe;
create table depe (
  depecod integer,
  depedes varchar(40),
  primary key (depecod)
);
create index depe_depedes_trgm on depe using gin (upper(depedes::varchar(254)) gin_trgm_ops);

create sequence seq_distri;
create table distri (
  distri_cod integer,
  distri_des varchar(100),
  primary key (distri_cod)
);
create index distri_distri_des_trgm on distri using gin (upper(distri_des::varchar(254)) gin_trgm_ops);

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
create index emp_empmatrizempparcod on emp (empmatrizempparcod);

create table estcli (
  estcliparcod     integer,
  estcliprocod     integer,
  estcliuvecod     integer,
  estcliuvessegcod integer,
  estcliest        numeric,
  estcliestmin     numeric,
  estclipercmax    numeric,
  primary key (estcliparcod, estcliprocod, estcliuvecod),
  unique (estcliparcod, estcliprocod, estcliuvessegcod)
);
create index estcli_estcliprocod on estcli (estcliprocod);

create table fcr (
  fcrcatcod    integer,
  fcrempparcod integer,
  fcrrepparcod integer,
  primary key (fcrempparcod, fcrrepparcod, fcrcatcod)
);

create table forn (
  forparcod            integer,
  forpze               integer,
  formargsegest        integer,
  forcpg               varchar(40),
  fornvlminpedcompra   numeric,
  fortccod             integer,
  fortf                char(1),
  fortforcod           varchar(2),
  forn_mod_cob_armaz   integer,
  forncodfornimpor     integer,
  forn_distri_cod      integer,
  fornzonacod          integer,
  forn_simplesnacional char(1),
  forcn                text,
  forcodcont           varchar(20),
  forcodhistcont       integer,
  forseqcont           integer,
  forconta_id          integer,
  forcc_id             integer,
  forbolagced          varchar(10),
  forbolccced          varchar(10),
  forboldvag           integer,
  forboldvcc           integer,
  forboldesced         varchar(80),
  fornbolagceddes      varchar(254),
  forbollocalpag       varchar(80),
  fortitularconta      varchar(120),
  forbancod            integer,
  foragencia           varchar(10),
  forcontacorrente     varchar(20),
  foroperacao          varchar(10),
  fornpix              varchar(50),
  forperccom           numeric,
  forvcom              numeric,
  primary key (forparcod)
);

create table fornrep (
  fornrep_forparcod integer,
  fornrep_repparcod integer,
  primary key (fornrep_forparcod, fornrep_repparcod)
);

create table fpt (
  fptforparcod integer,
  fptprocod    integer,
  fptgtentrcod integer,
  primary key (fptforparcod, fptprocod, fptgtentrcod)
);

create table fun (
  funparcod                    integer,
  funempparcod                 integer,
  funfunccod                   integer,
  funsecedepecod               integer,
  funsececod                   integer,
  funcxcod                     integer,
  funcentrocustocod            integer,
  funadmissao                  date,
  fundemissao                  date,
  fundentdoc                   date,
  fundtnasc                    date,
  funmatricula                 varchar(20),
  funpis                       varchar(20),
  functps                      varchar(20),
  funsindicato                 varchar(80),
  funfili                      varchar(254),
  funbancod                    integer,
  funag                        varchar(10),
  funagdv                      varchar(10),
  funcc                        varchar(10),
  funccdv                      varchar(10),
  funcodoperadorpdv            integer,
  fundcad                      date,
  funusucad                    integer,
  fundalt                      date,
  funusualt                    integer,
  funfolhasalario              numeric,
  funfolhaadicional            numeric,
  funfolhaajudacusto           numeric,
  funfolhadesconto             numeric,
  funfolhavlsalario            numeric,
  funfolhavlsalariofam         numeric,
  funfolhavlgratificacao       numeric,
  funfolhavlquinquenio         numeric,
  funfolhavlcomissao           numeric,
  funfolhavldescansosemanal    numeric,
  funfolhapercinsalubridade    numeric,
  funfolhapercfgts             numeric,
  funvlvalealimentacao         numeric,
  funvlvalerefeicao            numeric,
  funvlvaletransporte          numeric,
  funvlvaleoutros              numeric,
  funvladiantamento            numeric,
  funfolhapercinss             numeric,
  funfolhapercvaletransp       numeric,
  funfolhapercvaleref          numeric,
  funfolhapercvalealim         numeric,
  funfolhapercirrf             numeric,
  funfolhavlmensalidsind       numeric,
  funfolhavldescirrf           numeric,
  funfolhavldependirrf         numeric,
  funfolhaivlpensaoalimenticia numeric,
  fungerarfolha                char(1),
  fungerarvale                 char(1),
  primary key (funparcod, funempparcod)
);
create index fun_funempparcod on fun (funempparcod);

create sequence seq_func;
create table func (
  funccod       integer,
  funcdes       varchar(40),
  funcsigla     char(2),
  funccbocod    integer,
  func_desconto numeric,
  primary key (funccod)
);
create index func_funcdes_trgm on func using gin (upper(funcdes::varchar(254)) gin_trgm_ops);

create table gce (
  gceempparcod integer,
  gcefunparcod integer,
  gcecatcod    integer,
  gceddvcat    integer,
  gcemgprevcat numeric,
  primary key (gceempparcod, gcefunparcod, gcecatcod),
  unique (gceempparcod, gcecatcod)
);

create sequence seq_loc;
create table loc (
  loccod     integer,
  locdes     varchar(40),
  locpraccod integer,
  locmuncod  integer,
  locrotacod integer,
  loclpcod   integer,
  locseq     integer,
  locdist    integer,
  primary key (loccod)
);
create index loc_locdes_trgm on loc using gin (upper(locdes::varchar(254)) gin_trgm_ops);

create table mot (
  motparcod      integer,
  motcrcod       integer,
  motcnhcat      varchar(2),
  motcnhreg      varchar(20),
  motcnhemissao  date,
  motcnhvalidade date,
  motbloqauto    char(1),
  primary key (motparcod)
);

create sequence seq_mun;
create table mun (
  muncod     integer,
  mundes     varchar(40),
  munufsigla char(2),
  muncodibge integer,
  munclass   text,
  primary key (muncod)
);
create index mun_mundes_trgm on mun using gin (upper(mundes::varchar(254)) gin_trgm_ops);

create sequence ncm_codigo_seq;
create table ncm (
  ncmcod integer NOT NULL,
  ncmnum varchar(10) NOT NULL,
  ncmdes varchar(150) NOT NULL,
  primary key (ncmcod),
  unique (ncmnum)
);
alter table ncm alter column ncmcod set default nextval('ncm_codigo_seq');
create index ncm_ncmdes_trgm on ncm using gin (upper(ncmdes::varchar(254)) gin_trgm_ops);

create sequence seq_pais;
create table pais (
  paiscod         integer,
  paisdes         varchar(40),
  paiscodibge     integer,
  paispop         numeric,
  paismoe         text,
  paiscontcod     integer,
  paiscodsiscomex integer,
  primary key (paiscod)
);
create index pais_paisdes_trgm on pais using gin (upper(paisdes::varchar(254)) gin_trgm_ops);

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
-- Code prefixes typed into the searches (see pro_procod_like).
create index par_parcod_like on par ((parcod::varchar(20)) varchar_pattern_ops);
create index par_parcod_busca on par ((upper(parcod::varchar(254))) text_pattern_ops);
create index par_pardes_ordem on par (pardes);

create sequence seq_pcred;
create table pcred (
  pcredcod integer,
  pcreddes varchar(40),
  pcredorg char(2),
  primary key (pcredcod)
);
create index pcred_pcreddes_trgm on pcred using gin (upper(pcreddes::varchar(254)) gin_trgm_ops);

create sequence plpg_plpgcod_seq;
create table plpg (
  plpgcod       integer,
  plpgdes       varchar(254),
  plpgcondicao  varchar(254),
  plpgnumparc   integer,
  plpgpzmedio   integer,
  plpgcol       integer,
  plpgtipo      varchar(1),
  plpgpercfin   numeric,
  plpgdisp      char(1),
  plpgnegociado char(1),
  plpgdispfv    char(1),
  primary key (plpgcod)
);
create index plpg_plpgdes_trgm on plpg using gin (upper(plpgdes::varchar(254)) gin_trgm_ops);

create sequence seq_prac;
create table prac (
  praccod integer,
  pracdes varchar(40),
  primary key (praccod)
);
create index prac_pracdes_trgm on prac using gin (upper(pracdes::varchar(254)) gin_trgm_ops);

create table prom (
  promparcod integer,
  promcrcod  integer,
  primary key (promparcod)
);

create sequence seq_ra;
create table ra (
  racod integer,
  rades varchar(54),
  primary key (racod)
);
create index ra_rades_trgm on ra using gin (upper(rades::varchar(254)) gin_trgm_ops);

create table rca (
  rcaparcod              integer,
  rcacrcod               integer,
  rcafili                varchar(80),
  rcadnasc               date,
  rcabancod              integer,
  rcaag                  varchar(10),
  rca_agdv               varchar(1),
  rcacc                  varchar(10),
  rca_ccdv               varchar(1),
  rcapis                 varchar(20),
  rcapix                 varchar(60),
  rcalim                 numeric,
  rcaav                  char(1),
  rca_usa_roterizacao    char(1),
  rcaplat                integer,
  rca_fv_empparcod       integer,
  rca_cva_id             integer,
  rca_cv_id              integer,
  rca_tipo_comissao      char(1),
  rcasupparcod           integer,
  rcamargempedido        numeric,
  rcalpcod               integer,
  rcausadebcred          char(1),
  rca_usa_bonif_troca_dc char(1),
  rcadclimite            numeric,
  rca_d_debcred          date,
  rca_debcred            numeric,
  rca_debcred_perc_bonus numeric,
  rcacodcont             varchar(20),
  rcacodhistcont         integer,
  rcaseqcont             integer,
  rcaobs1                varchar(254),
  rcaobs2                varchar(254),
  rcaobs3                varchar(254),
  primary key (rcaparcod)
);
create index rca_rca_fv_empparcod on rca (rca_fv_empparcod);

create sequence rcamv_rcamvcod_seq;
create table rcamv (
  rcamvcod          integer,
  rcamvempparcod    integer,
  rcamvrcaparcod    integer,
  rcamvsta          varchar(5),
  rcamvdtlanc       date,
  rcamvvalor        numeric,
  rcamvnatureza     char(1),
  rcamvpvacao       varchar(254),
  rcamvcadusuparcod integer,
  rcamvcadhorario   timestamp,
  rcamvaltusuparcod integer,
  rcamvalthorario   timestamp,
  rcamvhistorico    text,
  primary key (rcamvcod)
);
create index rcamv_rcamvrcaparcod_rcamvdtlanc on rcamv (rcamvrcaparcod, rcamvdtlanc);
create index rcamv_rcamvempparcod on rcamv (rcamvempparcod);

create table rcapro (
  rcaprocadusuparcod integer,
  rcaprocadhorario   timestamp,
  rcaprorcaparcod    integer,
  rcaproprocod       integer,
  rcaprouvessegcod   integer,
  primary key (rcaprorcaparcod, rcaproprocod)
);

create sequence seq_reg;
create table reg (
  regcod       integer,
  regfunparcod integer,
  primary key (regcod)
);
-- A supervisor heads one regional: two workstations choosing the same free
-- supervisor at once meet here, and the second save fails.
create unique index reg_regfunparcod on reg (regfunparcod);

create sequence regtrib_regtribcod_seq;
create table regtrib (
  regtribcod           integer,
  regtribdes           varchar(80),
  regtribtipo          varchar(2),
  regtribccsacod       varchar(2),
  regtribaprovcredicms char(1),
  primary key (regtribcod)
);
create index regtrib_regtribdes_trgm on regtrib using gin (upper(regtribdes::varchar(254)) gin_trgm_ops);

create table rep (
  repparcod integer,
  primary key (repparcod)
);

create sequence seq_rota;
create table rota (
  rotacod integer,
  rotades varchar(40),
  primary key (rotacod)
);
create index rota_rotades_trgm on rota using gin (upper(rotades::varchar(254)) gin_trgm_ops);

create table sece (
  secedepecod integer,
  sececod     integer,
  secedes     varchar(40),
  primary key (secedepecod, sececod)
);
create index sece_secedes_trgm on sece using gin (upper(secedes::varchar(254)) gin_trgm_ops);

create table supervisor (
  supparcod  integer,
  supcrcod   integer,
  sup_parcod integer,
  primary key (supparcod)
);

create sequence seq_tdvnf;
create table tdvnf (
  tdvnf_id          integer,
  tdvnf_descricao   varchar(254),
  tdvnf_penalidade  numeric,
  tdvnf_trataavaria char(1),
  primary key (tdvnf_id)
);

create table tforn (
  tforcod char(2),
  tfordes varchar(40),
  primary key (tforcod)
);
create index tforn_tfordes_trgm on tforn using gin (upper(tfordes::varchar(254)) gin_trgm_ops);

create sequence seq_tme;
create table tme (
  tmecod  integer,
  tmedes  varchar(40),
  tmettme char(1),
  primary key (tmecod)
);
create index tme_tmedes_trgm on tme using gin (upper(tmedes::varchar(254)) gin_trgm_ops);

create table tufreg (
  tufregcod integer,
  tufregdes text,
  primary key (tufregcod)
);
create index tufreg_tufregdes_trgm on tufreg using gin (upper(tufregdes::varchar(254)) gin_trgm_ops);

create table uf (
  ufsigla     char(2),
  ufcodibge   integer,
  ufdes       varchar(40),
  ufie        text,
  ufconv      text,
  ufpaiscod   integer,
  uftufregcod integer,
  ufmen       text,
  primary key (ufsigla)
);
create index uf_ufdes_trgm on uf using gin (upper(ufdes::varchar(254)) gin_trgm_ops);

create sequence seq_zona;
create table zona (
  zonacod integer,
  zonades varchar(254),
  primary key (zonacod)
);
create index zona_zonades_trgm on zona using gin (upper(zonades::varchar(254)) gin_trgm_ops);

-- Every company needs its configuration row, and the company register does
-- not write one: a new company starts with a copy of the configuration of the
-- lowest company code (or an empty row for the first company).
create function f_trg_emp_conf() returns trigger language plpgsql as $$
begin
  if not exists (select 1 from conf where confempparcod = new.empparcod) then
    insert into conf
    select n.*
      from (select * from conf order by confempparcod limit 1) c,
           lateral jsonb_populate_record(null::conf,
             to_jsonb(c) || jsonb_build_object('confempparcod', new.empparcod)) n;
    if not found then
      insert into conf (confempparcod) values (new.empparcod);
    end if;
  end if;
  return null;
end $$;
create trigger emp_conf after insert on emp
  for each row execute function f_trg_emp_conf();

-- A customer's credit balance is the signed sum of its credit movements
-- (table clicred: 'C' credit, 'D' debit); whatever a statement writes into
-- cli.clicred, the stored balance stays that sum.
create function f_trg_cli_credito() returns trigger language plpgsql as $$
begin
  if tg_op = 'INSERT' or new.clicred is distinct from old.clicred then
    new.clicred := coalesce((select sum(case when clicredtipo = 'D' then -clicredv else clicredv end)
                               from clicred where clicredcliparcod = new.cliparcod), 0);
  end if;
  return new;
end $$;
create trigger cli_credito before insert or update on cli
  for each row execute function f_trg_cli_credito();

-- The older payment-plan table pp mirrors plpg under the same codes, so that
-- an order's plan code means the same plan in either table.
create function f_trg_plpg_pp() returns trigger language plpgsql as $$
begin
  if tg_op = 'DELETE' then
    delete from pp where ppcod = old.plpgcod;
    return null;
  end if;
  if tg_op = 'UPDATE' and new.plpgcod <> old.plpgcod then
    delete from pp where ppcod = old.plpgcod;
  end if;
  insert into pp (ppcod, ppdes, pp_pz_medio, ppclpcod)
  values (new.plpgcod, new.plpgdes, new.plpgpzmedio, new.plpgcol)
  on conflict (ppcod) do update
    set ppdes = excluded.ppdes, pp_pz_medio = excluded.pp_pz_medio, ppclpcod = excluded.ppclpcod;
  return null;
end $$;
create trigger plpg_pp after insert or update or delete on plpg
  for each row execute function f_trg_plpg_pp();

-- A new customer receives the installation's defaults that the register did
-- not set: the default collection types (in their configured order), the
-- default price book of each company for the customer's state, and the
-- credit limit, payment plan, term and minimum values still empty. Called
-- once, after the new customer's transaction committed; running it again
-- adds nothing twice. Answers a short text of what it did.
create or replace function f_inserir_cliente_padrao(p_cliparcod integer)
returns table (fccpmens text) language plpgsql as $$
declare
  v_uf     varchar(2);
  v_tc     integer := 0;
  v_lp     integer := 0;
  v_padrao record;
begin
  if not exists (select 1 from cli where cliparcod = p_cliparcod) then
    fccpmens := 'Cliente ' || coalesce(p_cliparcod::text, '') || ' não encontrado.';
    return next;
    return;
  end if;

  select munufsigla into v_uf from par join mun on muncod = parmuncod where parcod = p_cliparcod;

  insert into clitc (clitccliparcod, clitctccod, clitcseq)
  select p_cliparcod, t.ccptctccod, t.ccptcseq
    from confclipadraotc t
   where not exists (select 1 from clitc c where c.clitccliparcod = p_cliparcod and c.clitctccod = t.ccptctccod)
   order by t.ccptcseq, t.ccptctccod;
  get diagnostics v_tc = row_count;

  -- One book per company: the customer keeps a book it already has there.
  insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod, clilpcadhorario, clilpacao)
  select distinct on (l.ccplpempparcod) p_cliparcod, l.ccplpempparcod, l.ccplplpcod, now(), 'I'
    from confclipadraolp l
   where l.ccplpuf = v_uf
     and not exists (select 1 from clilp c where c.clilpcliparcod = p_cliparcod
                                              and c.clilpempparcod = l.ccplpempparcod)
   order by l.ccplpempparcod, l.ccplplpcod;
  get diagnostics v_lp = row_count;

  select * into v_padrao from confclipadrao order by ccpcod limit 1;
  if found then
    update cli
       set clilim = case when coalesce(clilim, 0) = 0 then coalesce(v_padrao.ccpvllim, clilim) else clilim end,
           clilimdvenc = coalesce(clilimdvenc, current_date + v_padrao.ccpdiasvenclim),
           cli_plano_pagamento = case when coalesce(cli_plano_pagamento, 0) = 0
                                      then coalesce(v_padrao.ccpplpgcod, cli_plano_pagamento)
                                      else cli_plano_pagamento end,
           clipz = case when coalesce(clipz, 0) = 0 then coalesce(v_padrao.ccppzmax, clipz) else clipz end,
           cli_valorminped = case when coalesce(cli_valorminped, 0) = 0
                                  then coalesce(v_padrao.ccpvlminped, cli_valorminped) else cli_valorminped end,
           cli_valorminbol = case when coalesce(cli_valorminbol, 0) = 0
                                  then coalesce(v_padrao.ccpvlminbol, cli_valorminbol) else cli_valorminbol end,
           clidespbol = case when coalesce(clidespbol, 0) = 0
                             then coalesce(v_padrao.ccpdespbol, clidespbol) else clidespbol end
     where cliparcod = p_cliparcod;
  end if;

  fccpmens := 'Tipos de cobrança incluídos: ' || v_tc || '. Livros de preço incluídos: ' || v_lp || '.';
  return next;
end $$;
