-- Application shell and access control: users, rights, menu, sessions, messages and the per-company configuration.

create table conf (
  confempparcod                            integer,
  confdirinst                              varchar(100),
  confportaria                             varchar(1),
  confwebporta                             varchar(254),
  confdirlogoinicial                       varchar(254),
  conffatdsaid                             varchar(1),
  confefetivarauto                         varchar(1),
  confexccarmap                            varchar(1),
  conf_faturar_end_cad                     varchar(1),
  conf_parcdiasemana                       varchar(1),
  conf_parcferiado                         varchar(1),
  conf_imprromcontato                      varchar(1),
  conf_perc_fat_cpf                        numeric,
  conf_tipo_frete_padrao                   integer,
  conf_perm_alt_tipo_frete                 varchar(1),
  conf_valida_pv_nfe                       varchar(1),
  conf_div_st_parcelas                     varchar(1),
  confdpc                                  date,
  conftm                                   numeric,
  confprorrogauto                          varchar(1),
  confmfitemaitemmax                       numeric,
  confmfitemaitemmin                       numeric,
  confmfnfanf                              numeric,
  confmfparcnf                             numeric,
  conf_critica_tfrete                      varchar(1),
  conf_nf_trib                             varchar(1),
  conf_nf_permite_lancar_valor_in          varchar(1),
  confimprunidlp                           varchar(1),
  conf_lp_n_contr                          varchar(1),
  conf_lp_impr_codigo_barras               varchar(1),
  conflay_etiq_codbarras                   integer,
  conflay_etiq_volumes                     integer,
  conflay_etiq_maladireta                  integer,
  conf_tx_juros                            numeric,
  conf_mora                                numeric,
  conflayduplicata                         integer,
  confaltprectbf                           varchar(1),
  confimpsummapsep                         varchar(1),
  confmappv                                varchar(1),
  confmappvlay                             integer,
  confquebraend                            varchar(1),
  confimpobsmapsep                         varchar(1),
  confimpmapauto                           varchar(1),
  confmapcarlay                            integer,
  confcarregpvsta                          varchar(1),
  confspedformulaprecocompra               integer,
  conf_ini_expediente                      time,
  conf_fim_expediente                      time,
  conf_usa_apoio                           varchar(1),
  conf_esv_docnn                           varchar(1),
  conf_pc_usa_gc_rep                       varchar(1),
  conf_usa_agrupamento                     varchar(1),
  conf_usa_conversao_de_emb                varchar(1),
  conf_permite_dupli_codbarras             varchar(1),
  conf_conversao_de_emb_auto               varchar(1),
  confgerarcodbarauto                      varchar(1),
  conf_agrup_doc_baixa                     varchar(1),
  conf_permite_agrup_cob_dist              varchar(1),
  confdiscrlancxmv                         varchar(1),
  conf_alt_cx_func                         varchar(1),
  conf_agrupa_retorno_banco                varchar(1),
  conf_exibe_ipi_tabela_preco              varchar(1),
  conf_exibe_ean_tabela_preco              varchar(1),
  conf_sug_dtpag_venc                      varchar(1),
  conf_sug_valor_juros                     varchar(1),
  conf_sug_dtpag_venc_receber              varchar(1),
  conf_alt_comp_est_ant                    varchar(1),
  conf_clidtnasc_required                  varchar(1),
  confexeexport                            varchar(40),
  conflayoutrom                            integer,
  confmenu                                 integer,
  conf_usa_cobranca_em_carteira            varchar(1),
  conf_usa_clicodcliimpor                  varchar(1),
  conf_usa_forncodfornimpor                varchar(1),
  conftravaprodutosemestoque               varchar(1),
  conf_usa_controledelote                  varchar(1),
  conftravaprodutosemestoquecont           varchar(1),
  conf_perm_cpr_nfdev                      varchar(1),
  conf_ab_tr_debito_extra                  varchar(1),
  conf_ab_bo_debito_extra                  varchar(1),
  conf_tipo_meta                           integer,
  conf_total_parcial                       integer,
  conf_trab_sabado                         varchar(1),
  conf_tipo_conf_cega                      integer,
  conf_modo_produto                        integer,
  conf_usa_conf_cega                       varchar(1),
  conf_cli_pvvarejo                        integer,
  conf_rca_pvvarejo                        integer,
  conf_opnf_pvvarejo                       integer,
  conf_tc_pvvarejo                         integer,
  conf_sug_desc_pvi                        varchar(1),
  conf_pv_altera_rca                       varchar(1),
  conf_pvvarejo_tc_disp                    integer,
  conf_pv_permite_alterar_caixa            varchar(1),
  conf_cx_pvvarejo                         integer,
  conf_pp_pvvarejo                         integer,
  conf_apel_obrig_pvvarejo                 varchar(1),
  conf_efetiva_pvvarejo                    varchar(1),
  confusafvnocaixabalcao                   varchar(1),
  confusadesdobramentocxbalcao             varchar(1),
  confclipz                                varchar(1),
  confsubpvap                              varchar(1),
  confdiasatraso                           integer,
  confchlimcredpzmaior                     integer,
  confimprascauto                          varchar(1),
  confimpbolauto                           varchar(1),
  conf_critica_deb_cred                    varchar(1),
  conf_usa_bonificacao                     varchar(1),
  conf_cestabasica                         varchar(1),
  conf_usa_clicabecas_gado                 varchar(1),
  conf_usa_vende_pra_cpf                   varchar(1),
  confvenvispedoutven                      varchar(1),
  conf_usa_cortes                          varchar(1),
  conf_altera_pp                           varchar(1),
  conf_emi_msg_pp_dife                     varchar(1),
  confpercdescpv                           numeric,
  confpvstadisp                            varchar(254),
  conf_usa_qtde_frac                       varchar(1),
  conf_per_alt_pv_map                      varchar(254),
  conf_pv_usu_gerente                      integer,
  conf_usa_pv_usu_gerente                  varchar(1),
  conf_ecf_usa_gaveta                      varchar(1),
  confbloqgrupocliente                     varchar(1),
  confusasolicitautorizdesc                varchar(1),
  confpvpermiteuverepetida                 varchar(1),
  conf_usa_bloq_pv                         varchar(1),
  conf_usa_pv_orc                          varchar(1),
  conflpecf                                integer,
  conflpclpecf                             integer,
  conf_lay_col_disp_pvi                    integer,
  confnfrave                               varchar(1),
  confsif                                  varchar(254),
  conf_usa_nfe                             varchar(1),
  confimprdescnf                           varchar(1),
  confnfenviaeanprincipal                  varchar(1),
  confenviarcodbarsefaz                    varchar(1),
  conflayrascunho                          integer,
  confdifcustoentrada                      numeric,
  confusafretecustoentr                    varchar(1),
  confusaipicustoentr                      varchar(1),
  confusastcustoentr                       varchar(1),
  confusaoutrasdespcustoentr               varchar(1),
  confusaoutrasdespforncustoentr           varchar(1),
  conf_atualiza_custo_empresas             varchar(1),
  confusaentradacega                       varchar(1),
  conf_cadastra_pro_nf_entr                varchar(1),
  conf_lay_impr_op                         integer,
  conf_jasper_banco                        varchar(254),
  conf_jasper_porta                        varchar(254),
  conf_jasper_ip                           varchar(254),
  conf_jasper_caminho                      varchar(254),
  conffantasiarazao                        varchar(1),
  conf_tipo_dt_emi_remessa                 integer,
  conf_fv_perc_min                         numeric,
  conf_fv_perc_max                         numeric,
  conf_fv_recusa_lim_cred                  varchar(1),
  conf_fv_sempre_pendente                  varchar(1),
  conf_fv_usa_pp_cli_padrao                varchar(1),
  conf_fv_recusa_item_sem_est              varchar(1),
  conf_fv_vende_bo_opnf_n_contab           varchar(1),
  conf_fv_pv_clibloq                       varchar(1),
  confcondicaocortepvfv                    varchar(1),
  confvincularboniftroca                   varchar(1),
  conf_fv_sempre_bloqueado                 varchar(1),
  conf_b2b_sempre_pendente                 varchar(1),
  conf_fv_doc_mult_emp                     varchar(1),
  conf_usa_abastecimento                   varchar(1),
  conf_livro_cli_dados_gerenciais          varchar(1),
  conf_permite_cpf_repetido                varchar(1),
  confbloqclisemvenda                      integer,
  confbloqmotefetpend                      integer,
  confcontacredtransfcx                    integer,
  confcontadebtransfcx                     integer,
  confcxefetautomatica                     integer,
  confusadtentregaparagerarfin             varchar(1),
  confusaautorizacaocpag                   varchar(1),
  conftipometa                             varchar(40),
  conf_regua_host                          varchar(50),
  conf_regua_porta                         text,
  conf_regua_email                         varchar(50),
  conf_regua_from                          varchar(50),
  conf_regua_ssl                           varchar(1),
  conf_regua_tsl                           varchar(1),
  conf_regua_assunto                       varchar(50),
  conf_regua_email_senha                   varchar(50),
  confmensnf                               text,
  conf_obs_romaneio                        varchar(254),
  conf_ordem_map                           integer,
  confhorarioinireceberfv                  varchar(10),
  confhorariofimreceberfv                  varchar(10),
  confpvsemest                             text,
  confversao                               text,
  confvalorboleto                          text,
  conf_lanca_conta_abatimento              text,
  conf_usa_dv_kor                          varchar(1),
  conf_usa_dv_kor_pro                      varchar(1),
  conf_usa_dv_kor_par                      varchar(1),
  conf_usavalminped_desk                   varchar(1),
  conf_travaef                             text,
  conf_imprimenotag                        varchar(1),
  conf_escolhe_impressora                  text,
  conf_balcao_nf_escolhe_impr              varchar(1),
  conf_mostra_desc_itens_nfe               varchar(1),
  conf_fv_recusa_pv_acima_limite_          text,
  conf_mensagem_fatura_pedido              text,
  confrelease                              integer,
  confusaratualizentrada                   varchar(1),
  confusaratualizprecofuturo               varchar(1),
  conf_nivel_maximo_cc                     integer,
  conf_dir_arq_xml                         varchar(254),
  conf_dir_arq_pdf                         varchar(254),
  conf_cert_num_serie                      varchar(254),
  conf_nfe_uf                              varchar(2),
  conf_arq_logo                            varchar(254),
  conf_grava_xml_bd                        varchar(1),
  conf_danfe_lay                           integer,
  conf_email_text                          text,
  conf_nfe_cof_ref_prod                    varchar(1),
  confpermitirrefduplicada                 varchar(1),
  confnumcasadecpreco                      integer,
  conflpcod                                integer,
  confformpreco                            integer,
  confpvobsprop                            text,
  confalterarcobplpgpedidopromocaocxbalcao varchar(1),
  confcontaestornoantecip                  integer,
  confcontataxacartao                      integer,
  confcontatroco                           integer,
  conflaycntuetiq                          integer,
  conf_precisa_refazer                     varchar(1),
  confanosintegra                          integer,
  confconvsintegra                         integer,
  confdirsintegra                          text,
  confdtisintegra                          timestamp,
  confdtfsintegra                          timestamp,
  confespsintegra                          text,
  conffinsintegra                          integer,
  confmessintegra                          integer,
  confmodnfsintegra                        text,
  confmodnfdevsintegra                     text,
  confnatsintegra                          integer,
  confsintegraparcial                      text,
  conf_sint_data_nf_sai                    text,
  confdtilfiscais                          date,
  confdtflfiscais                          date,
  confesplfiscais                          text,
  confnatlfiscais                          text,
  confpaginalfiscais                       integer,
  conf_email_email                         varchar(254),
  conf_email_nome                          varchar(254),
  conf_email_porta_smtp                    integer,
  conf_email_senha                         varchar(254),
  conf_email_smtp                          varchar(254),
  conf_email_titulo                        varchar(254),
  conf_email_usa_aut                       char(1),
  conf_email_usa_ssl                       char(1),
  conf_email_usuario                       varchar(254),
  conf_nfe_consulta_auto                   char(1),
  conf_nfe_intervalo                       varchar(5),
  conf_nfe_ordem_default                   integer,
  primary key (confempparcod)
);

create sequence pdv.conf_conf_id_seq;
create table pdv.conf (
  conf_id                    integer,
  conf_pdvempparcod          integer,
  conf_pdvusagaveta          varchar(1),
  conf_pdvusabalanca         varchar(1),
  conf_pdvusaconcentrador    varchar(1),
  conf_pdvusatef             varchar(1),
  conf_pdvpreviewdanfe       varchar(1),
  conf_pdvusarca             varchar(1),
  conf_pdvusaclientecart     varchar(1),
  conf_pdvimprimeped         varchar(1),
  conf_pdvpermitefecharcaixa varchar(1),
  conf_pdvusabuscaproduto    varchar(1),
  conf_pdvusasincronismo     varchar(1),
  conf_pdvenvcont            varchar(1),
  conf_pdvambientedesc       varchar(1),
  conf_pdvopnfnf             integer,
  conf_pdvopnfdoc            integer,
  conf_pdvnfessltype         varchar(80),
  conf_pdvnfesslcryptlib     varchar(80),
  conf_pdvnfesslhttplib      varchar(80),
  conf_pdvnfessllib          varchar(80),
  conf_pdvnfesslxmlsignlib   varchar(80),
  primary key (conf_id)
);
alter table pdv.conf alter column conf_id set default nextval('pdv.conf_conf_id_seq');
alter sequence pdv.conf_conf_id_seq owned by pdv.conf.conf_id;
create index conf_conf_pdvempparcod on pdv.conf (conf_pdvempparcod);

create sequence confclipadrao_ccpcod_seq;
create table confclipadrao (
  ccpcod         integer,
  ccpvllim       numeric,
  ccpdiasvenclim integer,
  ccpplpgcod     integer,
  ccppzmax       integer,
  ccpbloq        varchar(1),
  ccpbloqobs     text,
  ccpnegociacao  varchar(1),
  ccpvlminped    numeric,
  ccpvlminbol    numeric,
  ccpdespbol     numeric,
  primary key (ccpcod)
);

create table confclipadraolp (
  ccplpempparcod integer,
  ccplplpcod     integer,
  ccplpuf        varchar(2),
  primary key (ccplpempparcod, ccplplpcod, ccplpuf)
);

create table confclipadraotc (
  ccptctccod integer,
  ccptcseq   integer,
  primary key (ccptctccod)
);

create sequence confreguacob_confreguacob_cod_seq;
create table confreguacob (
  confreguacob_cod       integer,
  confreguacob_empparcod integer,
  confreguacob_dias      integer,
  confreguacob_mensagem  text,
  confreguacob_sms       varchar(140),
  primary key (confreguacob_cod)
);
alter table confreguacob alter column confreguacob_cod set default nextval('confreguacob_confreguacob_cod_seq');
alter sequence confreguacob_confreguacob_cod_seq owned by confreguacob.confreguacob_cod;
create index confreguacob_confreguacob_empparcod on confreguacob (confreguacob_empparcod);

create table esi (
  esiempparcod integer,
  esiserv      varchar(2),
  esilay       integer,
  esiimp       varchar(60),
  primary key (esiempparcod, esiserv, esilay)
);

create table hist_acesso (
  ha_usuparcod integer,
  ha_menuform  text,
  ha_data      timestamp
);
create index hist_acesso_usu on hist_acesso (ha_usuparcod, ha_data);

create sequence impressora_impr_id_seq;
create table impressora (
  impr_id    integer,
  impr_nome  varchar(254),
  impr_porta varchar(254),
  primary key (impr_id)
);
alter table impressora alter column impr_id set default nextval('impressora_impr_id_seq');
alter sequence impressora_impr_id_seq owned by impressora.impr_id;

create table mens_para (
  menspara_mens_cod integer,
  menspara_para     integer,
  menspara_dtreceb  timestamp,
  menspara_dtexc    timestamp,
  primary key (menspara_mens_cod, menspara_para)
);
create index mens_para_para on mens_para (menspara_para) where menspara_dtreceb is null;

create sequence mensagem_mens_cod_seq;
create table mensagem (
  mens_cod     integer,
  mens_dtlan   timestamp,
  mens_de      integer,
  mens_assunto varchar(100),
  mens_texto1  varchar(254),
  mens_texto2  varchar(254),
  mens_texto3  varchar(254),
  mens_texto4  varchar(254),
  mens_texto5  varchar(254),
  primary key (mens_cod)
);
create index mensagem_mens_dtlan on mensagem (mens_dtlan);

create table menu (
  menucod      integer,
  menudes      text,
  menugrupo    integer,
  menuatalho   varchar(20),
  menuform     text,
  menuativo    char(1),
  menu_secreto char(1),
  primary key (menucod)
);
create index menu_menudes_trgm on menu using gin (upper(menudes::varchar(254)) gin_trgm_ops);

create sequence menurel_menucod_seq start 100000;
create table menurel (
  menucod          integer,
  menudes          varchar(100),
  menugrupo        integer,
  menuatalho       varchar(20),
  menuform         varchar(20),
  menuativo        char(1),
  menu_secreto     char(1),
  menurelatoriocod integer,
  primary key (menucod)
);

create table news (
  id_news         integer NOT NULL,
  titulo          text,
  mensagem        text,
  data_publicacao timestamp,
  prioridade      smallint,
  ativo           boolean,
  primary key (id_news)
);

create table news_visto (
  id_news     integer NOT NULL,
  cod_usuario integer NOT NULL,
  primary key (id_news, cod_usuario)
);

create sequence pdv.pdv_pdvcod_seq;
-- Counter terminals of a company and the database each one syncs with.
create table pdv.pdv (
  pdvcod       integer,
  pdvlojacod   integer,
  pdvdes       varchar(60),
  pdvnum       varchar(4),
  pdvcxcod     integer,
  pdvclipadrao integer,
  pdvip        text,
  pdvdb        text,
  pdvporta     varchar(8),
  pdvusu       text,
  pdvpass      text,
  primary key (pdvcod, pdvlojacod)
);
alter table pdv.pdv alter column pdvcod set default nextval('pdv.pdv_pdvcod_seq');
alter sequence pdv.pdv_pdvcod_seq owned by pdv.pdv.pdvcod;

create table priv (
  privusulogin char(15),
  priva        char(1),
  privi        char(1),
  prive        char(1),
  privmenuform text,
  primary key (privusulogin, privmenuform)
);

create table privacao (
  privacaodes       varchar(80),
  privacaodefinicao varchar(254),
  primary key (privacaodes)
);

create table privesp (
  privespusucod integer,
  privespacao   text,
  primary key (privespusucod, privespacao),
  check (privespacao = trim(privespacao))
);

create sequence usu_usuid_seq;
create table usu (
  usuid                integer,
  usulogin             char(15),
  ususenha             varchar(32),
  usufunparcod         integer,
  usu_ger_cli          char(1),
  usu_pv_esp_sta       char(1),
  usu_ren_ef_juros     numeric,
  usu_ren_ef_desc      numeric,
  usu_usa_sala_diretor char(1),
  usu_perfil           varchar(10),
  usu_desconto         numeric,
  primary key (usuid),
  unique (usulogin),
  unique (usufunparcod)
);

create table usuemp (
  usuempfunparcod integer,
  usuempempparcod integer,
  primary key (usuempfunparcod, usuempempparcod)
);
create index usuemp_usuempempparcod on usuemp (usuempempparcod);

create table usuonline (
  usuonlineempparcod integer,
  usuonlineusuparcod integer,
  usuonlineip        text,
  usuonlinedt        timestamp
);
-- One session per user and company: the login's insert decides it, so two
-- workstations logging in at once cannot both get in.
create unique index usuonline_usu on usuonline (usuonlineusuparcod, usuonlineempparcod);
create index usuonline_usuonlineempparcod on usuonline (usuonlineempparcod);

-- Whether a user has a live session in a company: his session row there
-- (the login writes it; closing the main form or a takeover removes it), or
-- he is the support login, which is never recorded.
create function f_usuario_em_sessao(p_usuario integer, p_empresa integer) returns boolean
language sql stable as $$
  select exists (select 1 from usuonline where usuonlineusuparcod = p_usuario and usuonlineempparcod = p_empresa)
      or exists (select 1 from usu where usufunparcod = p_usuario and trim(usulogin) = 'kelvora')
$$;

-- An in-use mark that does not keep p_usuario out of a record of the
-- company: nobody's, his own, or one left by a session that is gone (a
-- workstation that crashed while holding it), so a crash never locks a
-- record for good. A live holder keeps everybody else out.
create function f_marca_livre(p_titular integer, p_empresa integer, p_usuario integer) returns boolean
language sql stable as $$
  select coalesce(p_titular, 0) <= 0 or p_titular = p_usuario or not f_usuario_em_sessao(p_titular, p_empresa)
$$;

-- The release number and the setting "see orders of other representatives"
-- are installation-wide, although conf has one row per company: some reads
-- take whichever row comes first. Writing either on one row writes it on all.
create function f_trg_conf_instalacao() returns trigger language plpgsql as $$
begin
  if pg_trigger_depth() > 1 then
    return null;
  end if;
  if new.confrelease is distinct from old.confrelease then
    update conf set confrelease = new.confrelease
     where confempparcod <> new.confempparcod and confrelease is distinct from new.confrelease;
  end if;
  if new.confvenvispedoutven is distinct from old.confvenvispedoutven then
    update conf set confvenvispedoutven = new.confvenvispedoutven
     where confempparcod <> new.confempparcod
       and confvenvispedoutven is distinct from new.confvenvispedoutven;
  end if;
  return null;
end $$;
create trigger conf_instalacao after update on conf
  for each row execute function f_trg_conf_instalacao();
