-- Receivables and collection: financial documents, titles and bank slips.

create sequence seq_boleto;
create table boleto (
  bolcod                      integer,
  boldes                      varchar(80),
  bolcodban                   integer,
  boldesban                   varchar(40),
  boldiretorio                varchar(200),
  boldesced                   varchar(80),
  bolagced                    varchar(10),
  bolccced                    varchar(10),
  bolagcedcorr                varchar(10),
  bolcccedcorr                varchar(10),
  boldvag                     varchar(1),
  boldvcc                     varchar(1),
  bolagceddes                 varchar(254),
  boldatacontrato             timestamp,
  bolnumcontrato              varchar(254),
  bolcedcnpjcpf               varchar(18),
  bolcedmuncod                integer,
  bolcedcep                   varchar(10),
  bolcedrua                   varchar(80),
  bolcedbai                   varchar(40),
  boljuros                    numeric,
  bolmulta                    numeric,
  boldiasprot                 integer,
  bolconv                     varchar(20),
  boldbase                    date,
  bolsacaval                  varchar(80),
  bollocalpag                 varchar(80),
  bolnn                       varchar(20),
  bolnumarq                   integer,
  bolcart                     varchar(4),
  bolcodigoempresa            varchar(20),
  bol_arq_logo                varchar(254),
  bol_esp_doc                 varchar(4),
  bolsacnomeavalista          varchar(120),
  bolsaccnpjcpf               varchar(18),
  bolsacmuncod                integer,
  bolsaccep                   varchar(10),
  bolsacrua                   varchar(80),
  bolsacbai                   varchar(40),
  bollin1                     varchar(80),
  bollin2                     varchar(80),
  bollin3                     varchar(80),
  bollin4                     varchar(80),
  bollin5                     varchar(80),
  bollin6                     varchar(80),
  bol_exibe_mens_padrao       varchar(1),
  bol_cnab_modalidade         varchar(2),
  bol_cnab_cadas_titulo_banco varchar(2),
  bol_cnab_ocorrencia         varchar(2),
  bol_cnab_instrucao_1        varchar(2),
  bol_cnab_instrucao_2        varchar(2),
  bolclientid                 varchar(254),
  bolclientsecret             varchar(255),
  bolscope                    varchar(254),
  bolkeyuser                  varchar(254),
  boldir                      varchar(120),
  boldircertificadoapi        varchar(200),
  boldirchaveprivadaapi       varchar(200),
  bolchavepix                 varchar(120),
  bolindicadorpix             varchar(1),
  bolambiente                 varchar(1),
  bolusaws                    varchar(1),
  boldiasbaixa                integer,
  bolusaocor09                varchar(1),
  bollancajuros               varchar(1),
  bollancvlliq                varchar(1),
  bollancaiof                 varchar(1),
  bol_email_smtp              varchar(254),
  bol_email_porta_smtp        integer,
  bol_email_usuario           varchar(254),
  bol_email_nome              varchar(254),
  bol_email_senha             varchar(254),
  bol_email_usa_ssl           varchar(1),
  bol_email_usa_aut           varchar(1),
  bol_email_titulo            varchar(254),
  bol_email_text              varchar(254),
  bolaceite                   varchar(3),
  bolrespnome                 varchar(254),
  bolrespprofissao            varchar(254),
  bolrespestcivil             varchar(254),
  bolrespreside               varchar(254),
  bolrespidentidade           varchar(254),
  bolresporgemissor           varchar(254),
  bolrespcpf                  varchar(254),
  bol_usa_rateio_boleto       varchar(1),
  primary key (bolcod)
);
create index boleto_boldes_trgm on boleto using gin (upper(boldes::varchar(254)) gin_trgm_ops);

create table boleto_ocorrencia (
  bo_ban_codigo integer,
  bo_ocorrencia char(2),
  bo_carteira   char(2),
  bo_descricao  varchar(250),
  bo_lanc_caixa char(1),
  bo_baixa      char(1),
  bo_sta        char(2),
  bo_carttavrin integer,
  primary key (bo_ban_codigo, bo_ocorrencia, bo_carteira)
);

create sequence bordero_bordcod_seq;
create table bordero (
  bordcod          integer,
  bordcadusuparcod integer,
  bordcadhorario   timestamp,
  bordaltusuparcod integer,
  bordalthorario   timestamp,
  bordacao         text,
  bordsta          char(2),
  bordrespparcod   integer,
  bordobs          varchar(254),
  primary key (bordcod)
);

create table cde (
  cdecprpgcprempparcod integer,
  cdecprpgcprcod       integer,
  cdecprpgcod          integer,
  cdedoccod            integer,
  primary key (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod)
);

create sequence seq_clicred;
create table clicred (
  clicredcod       integer,
  clicredcliparcod integer,
  clicredv         numeric,
  clicreddlanc     timestamp,
  clicredfunparcod integer,
  clicredtipo      char(1),
  clicredobs       varchar(254),
  clicreddoccod    integer,
  primary key (clicredcod)
);
create index clicred_clicredcliparcod_clicreddlanc on clicred (clicredcliparcod, clicreddlanc);

create table cpr (
  cprempparcod      integer,
  cprcod            integer,
  cprtipo           char(3),
  cprmodg           char(2),
  cprparcod         integer,
  cprdocnum         integer,
  cprdocserie       varchar(10),
  cprprev           char(1),
  cprdemi           timestamp,
  cprdlan           timestamp,
  cprvt             numeric,
  cprvtpg           numeric,
  cprobs            varchar(250),
  cprfunparcod      integer,
  cprnat            char(1),
  cprrcaparcod      integer,
  cprdevparcod      integer,
  cpr_cart_codigo   integer,
  cpr_conta_id      integer,
  cpr_cc_id         integer,
  cpr_notafiscal    varchar(20),
  cprsta            char(1),
  cprfolhacod       integer,
  cprctecod         integer,
  cprnfcod          integer,
  cprservcod        integer,
  cpr_d_competencia date,
  cpr_ccc_id        integer,
  cprpcgcod         integer,
  cprccpcgcccod     integer,
  cprccpcgpcgcod    integer,
  cprprovisionado   varchar(1),
  primary key (cprempparcod, cprcod)
);
create index cpr_cprempparcod_cprdemi on cpr (cprempparcod, cprdemi);
create index cpr_cprparcod on cpr (cprparcod);
create index cpr_cprnfcod on cpr (cprnfcod);
create index cpr_cprempparcod_cprdocnum_cprdocserie_cprparcod on cpr (cprempparcod, cprdocnum, cprdocserie, cprparcod);

create table cprpg (
  cprpgcprempparcod   integer,
  cprpgcprcod         integer,
  cprpgcod            integer,
  cprpgdvenc          date,
  cprpgv              numeric,
  cprpgmultav         numeric,
  cprpgmultaperc      numeric,
  cprpgmoradiav       numeric,
  cprpgmoradiaperc    numeric,
  cprpgdescv          numeric,
  cprpgdescperc       numeric,
  cprpgtccod          integer,
  cprpgobs            text,
  cprpgdbai           date,
  cprpgsta            char(1),
  cprpgcodo           integer,
  cprpgefetcod        integer,
  cprpgvbai           numeric,
  cprpgdpag           date,
  cprpgfunparcod      integer,
  cprpgbancod         integer,
  cprpgag             varchar(10),
  cprpgnumdoc         varchar(18),
  cprpgcc             varchar(10),
  cprpgdsit           timestamp,
  cprpgsit            char(2),
  cprpgcxcod          integer,
  cprpgtdvchcod       integer,
  cprpgobssit         text,
  cprpgreapdvch       char(1),
  cprpgnn             char(20),
  cprpgdevv           numeric,
  cprpgdvenco         date,
  cprpgtccodo         integer,
  cprpgstsequifax     char(1),
  cprpg_d_lanc        timestamp,
  cprpg_d_competencia timestamp,
  cprpg_arq_remessa   varchar(80),
  cprpgobsbol         varchar(254),
  cprpgcedparcod      integer,
  cprpgcedbolagced    varchar(10),
  cprpgcedbolccced    varchar(10),
  cprpgcedboldvag     text,
  cprpgcedboldvcc     text,
  cprpgarqremessa     varchar(80),
  cprpgparc           varchar(250),
  cprpg_email_enviado varchar(1),
  cprpg_notafiscal    varchar(20),
  cprpgbolimpresso    char(1),
  primary key (cprpgcprempparcod, cprpgcprcod, cprpgcod)
);
create index cprpg_cprpgcprempparcod_cprpgdvenc on cprpg (cprpgcprempparcod, cprpgdvenc);
create index cprpg_cprpgcprempparcod_cprpgdpag on cprpg (cprpgcprempparcod, cprpgdpag);

create sequence seq_doc;
create sequence seq_agrupdoc;
create table doc (
  docempparcod           integer,
  doccod                 integer,
  doctipo                varchar(3),
  docsta                 varchar(2),
  docdsta                timestamp,
  docfunparcod           integer,
  docdlan                timestamp,
  docdvenc               date,
  docv                   numeric,
  doctccod               integer,
  docnum                 varchar(35),
  docbancod              integer,
  docag                  varchar(10),
  doccc                  varchar(10),
  docdesc                numeric,
  docjuros               numeric,
  docdpag                timestamp,
  docdbai                timestamp,
  docdevparcod           integer,
  doctdvchcod            integer,
  docobs                 text,
  docdvenco              date,
  docrcaparcod           integer,
  docsit                 char(1),
  docdsit                timestamp,
  docnn                  varchar(20),
  docdescb               numeric,
  docjurosb              numeric,
  doc_d_competencia      date,
  doc_cart_codigo        integer,
  doc_conta_id           integer,
  doc_cc_id              integer,
  docimpresso            char(1),
  docnominal             varchar(254),
  doc_notafiscal         varchar(20),
  doc_valor_protesto     numeric,
  doc_orgao_protesto     varchar(254),
  doc_arq_remessa        varchar(80),
  docobsbol              varchar(254),
  doc_sispag_tipo_pag    varchar(2),
  doc_sispag_forma_pag   varchar(2),
  doc_sispag_ban_fav     integer,
  doc_sispag_ag_fav      varchar(10),
  doc_sispag_cc_fav      varchar(10),
  doc_sispag_dac_fav     varchar(1),
  doc_sispag_dvcb        char(1),
  doc_sispag_fator_venc  integer,
  doc_sispag_campo_livre varchar(25),
  doc_pagdoc_id          integer,
  doc_bol_ocorrencia     varchar(2),
  doccxmvcod             integer,
  doc_numcontrato        varchar(254),
  doclanccredcli         numeric,
  docbaicredcli          numeric,
  doccedparcod           integer,
  doccedbolagced         varchar(10),
  doccedbolccced         varchar(10),
  doccedboldvag          integer,
  doccedboldvcc          integer,
  docbordcod             integer not null default 0,
  doc_vale               varchar(254),
  docdemi                timestamp,
  doc_agrup              integer,
  doc_cx_ef              integer,
  doc_bol_carteira       varchar(10),
  docdonocxcod           integer,
  docdonousuparcod       integer,
  docdonodt              timestamp,
  doctaxacartao          numeric,
  doc_bol_carteira_aux   varchar(10),
  docantecipdt           timestamp,
  docantecipusuparcod    integer,
  docavalistaparcod      integer,
  docbolimpresso         char(1),
  doccarcod              integer,
  doccheqdevdt           timestamp,
  doccheqdevusuparcod    integer,
  doccustoddt            timestamp,
  doccustodusuparcod     integer,
  docdepositdt           timestamp,
  docdepositusuparcod    integer,
  docefetcxcod           integer,
  docefetdt              timestamp,
  docefetusuparcod       integer,
  docmultab              numeric,
  docparc                varchar(250),
  docprotestodt          timestamp,
  docprotestousuparcod   integer,
  docprovisionado        char(1),
  docrenparcod           integer,
  doctaxaantecip         numeric,
  doctroco               numeric,
  primary key (docempparcod, doccod),
  unique (doccod)
);
create index doc_docempparcod_docdvenc on doc (docempparcod, docdvenc);
create index doc_docempparcod_docdemi on doc (docempparcod, docdemi);
create index doc_docempparcod_docdbai on doc (docempparcod, docdbai);
create index doc_docempparcod_docdpag on doc (docempparcod, docdpag);
create index doc_docdevparcod on doc (docdevparcod);
-- A representative's open titles, for his available credit.
create index doc_docrcaparcod on doc (docrcaparcod);

create table docs (
  docsdocempparcod integer,
  docsdoccod       integer,
  docsdocsta       varchar(2),
  docsd            timestamp,
  docsfunparcod    integer
);
create index docs_docsdocempparcod_docsdoccod on docs (docsdocempparcod, docsdoccod);

create sequence seq_grupo_conta start 2 increment 2;
create sequence seq_gc start 1 increment 2;
create table grupo_conta (
  gc_id        integer,
  gc_descricao varchar(60),
  gc_codigo    varchar(10),
  gc_gp_id     integer,
  primary key (gc_id)
);

create table pcib (
  pcibpctbonpccod       integer,
  pcibpctbonpcempparcod integer,
  pcibprocod            integer,
  pcibqtde              numeric,
  pcibqtdeent           numeric,
  pcibpctbontccod       integer
);
create index pcib_pcibpctbonpccod_pcibpctbonpcempparcod_pcibprocod on pcib (pcibpctbonpccod, pcibpctbonpcempparcod, pcibprocod);
create index pcib_pcibpctbonpcempparcod on pcib (pcibpctbonpcempparcod);

create table pctbon (
  pctbontccod   integer,
  pctbontboncod integer,
  pctbonpccod   integer
);
create index pctbon_pctbonpccod on pctbon (pctbonpccod);

create sequence seq_rateio_conta;
create table rateio_conta (
  rc_id           integer,
  rc_cprcod       integer,
  rc_cprempparcod integer,
  rc_conta_id     integer,
  rc_cc_id        integer,
  rc_perc         numeric,
  rc_vl           numeric,
  rc_doccod       integer,
  rc_obs          varchar(254),
  primary key (rc_id)
);
create index rateio_conta_rc_cprempparcod on rateio_conta (rc_cprempparcod);

create sequence seq_tb;
create table tb (
  tbcod integer,
  tbdes varchar(40),
  primary key (tbcod)
);
create index tb_tbdes_trgm on tb using gin (upper(tbdes::varchar(254)) gin_trgm_ops);

create table tbe (
  tbeempparcod integer,
  tbetccod     integer,
  tbebolcod    integer,
  primary key (tbeempparcod, tbetccod)
);

create sequence seq_tbon;
create table tbon (
  tboncod       integer,
  tbondes       varchar(40),
  tbonpp        char(1) default 'N',
  tbon_conta_id integer,
  primary key (tboncod)
);
create index tbon_tbondes_trgm on tbon using gin (upper(tbondes::varchar(254)) gin_trgm_ops);

create sequence seq_tc;
create table tc (
  tccod                   integer,
  tcdes                   varchar(40),
  tctdoc                  varchar(4),
  tcbaidoc                char(1),
  tclancx                 char(1),
  tcban                   integer,
  tccancdoc               char(1) default 'N',
  tccom                   char(1),
  tcstaac                 char(1),
  tctransf                char(1),
  tcdispcompra            char(1),
  tc_boleto_id            integer,
  tc_per_alt_fat          char(1),
  tcdisppdv               char(1),
  tctaxacartao            numeric,
  tcpublica               char(1),
  tctipo                  varchar(40),
  tcantecipavel           char(1),
  tclancvlliquido         char(1),
  tc_usa_cod_operacao     char(1),
  tcparcod                integer,
  tccxcod                 integer,
  tc_usa_tctaxacartao_doc char(1),
  tcpzmediomin            integer,
  tcpzmediomax            integer,
  primary key (tccod)
);
create index tc_tcdes_trgm on tc using gin (upper(tcdes::varchar(254)) gin_trgm_ops);

-- Invoice titles written without the invoice code (cprnfcod) get it from the
-- live invoice with the title's number, series, partner and company.
create function f_trg_cpr_nota() returns trigger language plpgsql as $$
begin
  if coalesce(new.cprnfcod, 0) = 0 and new.cprmodg in ('FT', 'NF') and new.cprdocnum is not null then
    select nfcod into new.cprnfcod from nf
     where nfempparcod = new.cprempparcod and nfparcod = new.cprparcod
       and nfnum = new.cprdocnum and nfserie = new.cprdocserie
       and nfsta is distinct from 'EX'
     order by nfcod desc limit 1;
  end if;
  return new;
end $$;
create trigger cpr_nota before insert or update on cpr
  for each row execute function f_trg_cpr_nota();

-- A credit movement changes the customer's balance (see f_trg_cli_credito).
create function f_trg_clicred_saldo() returns trigger language plpgsql as $$
begin
  if tg_op in ('UPDATE', 'DELETE') then
    update cli set clicred = null where cliparcod = old.clicredcliparcod;
  end if;
  if tg_op in ('INSERT', 'UPDATE') then
    update cli set clicred = null where cliparcod = new.clicredcliparcod;
  end if;
  return null;
end $$;
create trigger clicred_saldo after insert or update or delete on clicred
  for each row execute function f_trg_clicred_saldo();

-- Days a title is late: from its due date to the day it was paid, else the
-- day it was written off, else today; a title paid or due in time is 0 days
-- late. No due date: unknown.
create function f_atraso(p_dtbai timestamp, p_dtvenc timestamp, p_dtpag timestamp)
returns integer language plpgsql stable as $$
begin
  if p_dtvenc is null then
    return null;
  end if;
  return greatest(0, coalesce(p_dtpag, p_dtbai, current_date)::date - p_dtvenc::date);
end $$;

-- The settlement's lists: the documents a loading's invoices carry and their
-- titles, and what is still to settle (invoices, service invoices and CT-e
-- not stamped, instalments neither settled nor cancelled), which is little
-- beside all that was settled.
create index cpr_cprservcod on cpr (cprservcod);
create index cpr_cprctecod on cpr (cprctecod);
create index nf_nfservcod on nf (nfservcod) where nfservcod > 0;
create index nf_nfctecod on nf (nfctecod) where nfctecod > 0;
create index nf_efetivacao_pendente on nf (nfcarcod) where nfefetusuparcod is null and nfcarcod > 0;
create index serv_efetivacao_pendente on serv (servcod) where servefetusuparcod is null;
create index cprpg_efetivacao_aberta on cprpg (cprpgcprempparcod, cprpgcprcod)
  where cprpgsta not in ('E', 'X') or cprpgsta is null;

-- The fee of advancing a title: `p_taxa` percent a month over the days from
-- the advance to the due date, counted in months of 30 days, compound ('C')
-- or simple ('S'). A title advanced on or after its due date pays no fee.
create function f_calcular_juros(p_valor numeric, p_taxa numeric, p_antecipacao date, p_vencimento date,
                                 p_tipo text)
returns table (fcalcjurosnumdias integer, fcalcjurosvljuros numeric) language plpgsql immutable as $$
declare
  v_meses numeric;
begin
  fcalcjurosnumdias := p_vencimento - p_antecipacao;
  if fcalcjurosnumdias is null or fcalcjurosnumdias <= 0 or coalesce(p_taxa, 0) = 0 or coalesce(p_valor, 0) = 0 then
    fcalcjurosvljuros := 0;
    return next;
    return;
  end if;
  v_meses := fcalcjurosnumdias / 30.0;
  if upper(coalesce(p_tipo, 'C')) = 'S' then
    fcalcjurosvljuros := f_arredonda(p_valor * p_taxa / 100 * v_meses, 2);
  else
    fcalcjurosvljuros := f_arredonda(p_valor * (power(1 + p_taxa / 100, v_meses) - 1), 2);
  end if;
  return next;
end $$;

-- What a write-off overwrote on a document, kept so that the reversal of
-- that write-off gives the document back exactly as it was (status,
-- payment and write-off dates, discount and interest, portfolio, account,
-- cost centre, collection type, bank data, number, remark, holder): the
-- whole row before the write-off, taken by the trigger below whatever path
-- wrote the document off.
create sequence seq_docbai;
create table docbai (
  docbaiid          integer,
  docbaiempparcod   integer,
  docbaidoccod      integer,
  docbaid           timestamp,
  docbaianterior    jsonb,
  primary key (docbaiid)
);
create index docbai_doc on docbai (docbaidoccod, docbaiempparcod);

create function f_doc_guarda_baixa() returns trigger
language plpgsql as $$
begin
  if new.docsta = 'BA' and old.docsta is distinct from 'BA' then
    insert into docbai (docbaiid, docbaiempparcod, docbaidoccod, docbaid, docbaianterior)
    values (nextval('seq_docbai'), old.docempparcod, old.doccod, now(), to_jsonb(old));
  end if;
  return new;
end $$;

create trigger doc_guarda_baixa before update on doc
  for each row execute function f_doc_guarda_baixa();

-- The reversal of a settled document's write-off puts back the columns its
-- newest write-off overwrote, as they were before it, and forgets what it
-- kept; the status restored, or null when the write-off kept nothing (a
-- document born settled, or settled before this was kept). The caller holds
-- the document's row lock.
create function f_restaura_doc_baixa(p_empresa integer, p_doc integer) returns text
language plpgsql as $$
declare
  v_id   integer;
  v_json jsonb;
  a      doc;
begin
  select b.docbaiid, b.docbaianterior
    into v_id, v_json
    from docbai b
   where b.docbaiempparcod = p_empresa and b.docbaidoccod = p_doc
   order by b.docbaiid desc
   limit 1;
  if v_id is null then
    return null;
  end if;
  a := jsonb_populate_record(null::doc, v_json);
  update doc d
     set docsta = a.docsta, docdsta = a.docdsta, docdbai = a.docdbai, docdpag = a.docdpag,
         docdescb = a.docdescb, docjurosb = a.docjurosb, docv = a.docv, docnum = a.docnum,
         docbancod = a.docbancod, docag = a.docag, doccc = a.doccc, doc_conta_id = a.doc_conta_id,
         doc_cc_id = a.doc_cc_id, doctccod = a.doctccod, docobs = a.docobs, doc_cart_codigo = a.doc_cart_codigo,
         docdonocxcod = a.docdonocxcod, docdonousuparcod = a.docdonousuparcod, docdonodt = a.docdonodt,
         doc_agrup = a.doc_agrup, docsit = a.docsit, docdsit = a.docdsit, doccxmvcod = a.doccxmvcod
   where d.docempparcod = p_empresa and d.doccod = p_doc;
  delete from docbai where docbaiid = v_id;
  return a.docsta;
end $$;
