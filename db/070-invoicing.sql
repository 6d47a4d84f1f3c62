-- Invoicing: invoices, their items, operations, layouts and series.

create table ben_trib (
  ben_trib_id      integer,
  ben_trib_ben_id  integer,
  ben_trib_pro_id  integer,
  ben_trib_gtest   integer,
  ben_trib_gtinter integer,
  primary key (ben_trib_id)
);

create table classtrib (
  classtribcod    varchar(6),
  classtribcstcod text,
  classtribdes    text,
  primary key (classtribcod)
);
create index classtrib_classtribdes_trgm on classtrib using gin (upper(classtribdes::varchar(254)) gin_trgm_ops);

create table cnae (
  cnaecod varchar(15),
  cnaedes text,
  primary key (cnaecod)
);
create index cnae_cnaedes_trgm on cnae using gin (upper(cnaedes::varchar(254)) gin_trgm_ops);

create table cst_ipi (
  cst_ipicod    varchar(4),
  cst_ipides    text,
  cst_ipi_devol varchar(4),
  primary key (cst_ipicod)
);
create index cst_ipi_cst_ipides_trgm on cst_ipi using gin (upper(cst_ipides::varchar(254)) gin_trgm_ops);

create table el (
  elempparcod integer,
  ellaycod    integer,
  elseq       integer,
  elserie     varchar(4),
  elimp       varchar(40),
  elqinf      integer,
  elnfnum     integer,
  elnfserie   varchar(4),
  primary key (elempparcod, ellaycod)
);

create table eol (
  eolempparcod  integer,
  eolopnfcod    integer,
  eollaycod     integer,
  eol_vende_cpf char(1),
  primary key (eolempparcod, eolopnfcod)
);

create table itemlistaserv (
  itemlistaservcod     varchar(20),
  itemlistaservdes     text,
  itemlistaservcnaecod varchar(20),
  primary key (itemlistaservcod)
);
create index itemlistaserv_itemlistaservdes_trgm on itemlistaserv using gin (upper(itemlistaservdes::varchar(254)) gin_trgm_ops);

create table lay (
  laycod    integer,
  laydes    varchar(40),
  laymodelo text,
  primary key (laycod)
);
create index lay_laydes_trgm on lay using gin (upper(laydes::varchar(254)) gin_trgm_ops);

create sequence nf_nfcod_seq;
create table nf (
  nfcod                           integer NOT NULL,
  nfempparcod                     integer NOT NULL,
  nfparcod                        integer NOT NULL,
  nfnum                           integer NOT NULL,
  nfserie                         varchar(4) NOT NULL,
  nfsta                           char(2),
  nfopnfcod                       integer,
  nfopnfesp                       char(4),
  nfespecie                       varchar(4),
  nfmodelo                        varchar(10),
  nftipoemissao                   varchar(1),
  nf_p_form                       char(1),
  nfdemi                          date,
  nfdsai                          date,
  nfdlan                          timestamp,
  nfhlan                          time,
  nfhsai                          time,
  nfdtemi                         timestamp,
  nfdtsai                         timestamp,
  nfhrsai                         time,
  nfcadusuparcod                  integer,
  nfcadhorario                    timestamp,
  nfaltusuparcod                  integer,
  nfalthorario                    timestamp,
  nffunparcod                     integer,
  nfrcaparcod                     integer,
  nfrcaaltparcod                  integer,
  nfrcaauxparcod                  integer,
  nfsupparcod                     integer,
  nf_av_codigo                    integer,
  nf_cg_codigo                    integer,
  nf_apelido                      text,
  nf_cnpjcpf_ecf                  text,
  nf_numserieecf                  varchar(254),
  nf_num_cupom                    integer,
  nfobs                           text,
  nfefetusuparcod                 integer,
  nfefetdt                        timestamp,
  nfdesaghorario                  timestamp,
  nfarquivoxml                    varchar(100),
  nf_html_importacao              text,
  nfnfechave                      varchar(254),
  nfs_ws_retorno_infprot_nprot    varchar(254),
  nfs_ws_retorno_infprot_dhrecbto varchar(254),
  nfs_ws_retorno_infprot_msg      varchar(254),
  nfs_ws_retorno_infprot_tpamb    varchar(10),
  nfs_ws_retorno_infprot_cstat    varchar(10),
  nfs_ws_retorno_infprot_veraplic varchar(30),
  nfs_ws_retorno_infprot_digval   varchar(50),
  nfvc                            numeric,
  nfvl                            numeric,
  nfvp                            numeric,
  nfvlpro                         numeric,
  nfbcicms                        numeric,
  nfvicms                         numeric,
  nfvlicms                        numeric,
  nfbcicmssub                     numeric,
  nfbcicmsst                      numeric,
  nfvicmssub                      numeric,
  nfvlicmsst                      numeric,
  nfvf                            numeric,
  nfvlfrete                       numeric,
  nfvs                            numeric,
  nfvlseguro                      numeric,
  nfvodesp                        numeric,
  nfvloutrasdesp                  numeric,
  nfvodesc                        numeric,
  nfvldesc                        numeric,
  nfvipi                          numeric,
  nfvlipi                         numeric,
  nfvisento                       numeric,
  nfvlisento                      numeric,
  nfvoutros                       numeric,
  nfvloutros                      numeric,
  nf_vvinculado                   numeric,
  nf_freteret_cod                 integer,
  nf_freteret_icms                numeric,
  nf_freteret_valor               numeric,
  nfvlcreddevol                   numeric default 0,
  nfqtdediasp                     integer,
  nfpvcod                         integer,
  nfppcod                         integer,
  nfplpgcod                       integer,
  nftccod                         integer,
  nf_tipo_venda                   char(1),
  nf_qtde_cestas                  integer,
  nf_numcontrato                  text,
  nfpccod                         integer,
  nfpvcarcod                      integer,
  nfpvcarcodorig                  integer,
  nf_car_ordenacao                integer,
  nf_trocacar                     char(1),
  nfcarcod                        integer,
  nfcarcodorig                    integer,
  nfordcar                        integer,
  nftranspcod                     integer,
  nfveicod                        integer,
  nfmotcod                        integer,
  nfmotparcod                     integer,
  nftf                            char(1),
  nftipofrete                     varchar(1),
  nfpesob                         numeric,
  nfpesol                         numeric,
  nfpesobruto                     numeric,
  nfpesoliq                       numeric,
  nfvol                           numeric,
  nfnumvol                        numeric,
  nfespecievolume                 text,
  nfnumeracaovolume               text,
  nfconhecimento                  integer,
  nfconhecfretecod                integer,
  nfctecod                        integer,
  nfservcod                       integer,
  nf_conta_id                     integer,
  nf_cc_id                        integer,
  nfmuncod                        integer,
  nfufsigla                       varchar(2),
  nfdevnum                        integer,
  nfdevserie                      varchar(4),
  nfdevpar                        integer,
  nf_tdvnf_id                     integer,
  nfdevolnum                      integer,
  nfdevolserie                    varchar(4),
  nfdevolnfcod                    integer,
  nfmotivdevolnfcod               integer,
  nfvendfutnfcod                  integer,
  nfvendfutnum                    integer,
  nfvendfutserie                  varchar(4),
  nfe_texto_xml                   text,
  primary key (nfcod)
);
alter table nf alter column nfcod set default nextval('nf_nfcod_seq');
create index nf_nfempparcod_nfdtemi on nf (nfempparcod, nfdtemi);
create index nf_nfempparcod_nfdemi on nf (nfempparcod, nfdemi);
create index nf_nfempparcod_nfdlan on nf (nfempparcod, nfdlan);
create index nf_nfempparcod_nfdtsai on nf (nfempparcod, nfdtsai);
create index nf_nfparcod on nf (nfparcod);
create index nf_nfpvcod on nf (nfpvcod);
create index nf_nfcarcod on nf (nfcarcod);
create index nf_nfnfechave on nf (nfnfechave);
create unique index nf_natural_key on nf (nfempparcod, nfparcod, nfnum, nfserie) where nfsta <> 'EX' and nfnum <> 0;

create table nfeserv (
  nfeservservcod            integer NOT NULL,
  nfeservnfempparcod        integer,
  nfeservnfparcod           integer,
  nfeservnfnum              integer,
  nfeservnfserie            varchar(4),
  nfeservchave              varchar(254),
  nfeserv_xml_id            text,
  nfeserv_texto_xml         text,
  nfeserv_infprot_dhrecbto  varchar(254),
  nfeserv_infprot_nprot     varchar(254),
  nfeserv_infprot_msg       varchar(254),
  nfeserv_infprot_recibo    varchar(254),
  nfeserv_infprot_id        varchar(254),
  nfeserv_infprot_tpamb     varchar(10),
  nfeserv_infprot_veraplic  varchar(30),
  nfeserv_infprot_digval    varchar(50),
  nfeserv_infprot_cstat     varchar(10),
  nfeserv_infdeneg_dhrecbto varchar(254),
  nfeserv_infdeneg_nprot    varchar(254),
  nfeserv_infdeneg_msg      varchar(254),
  nfeserv_infcanc_dhrecbto  varchar(254),
  nfeserv_infcanc_nprot     varchar(254),
  nfeserv_infcanc_msg       varchar(254),
  nfeserv_infinut_dhrecbto  varchar(254),
  nfeserv_infinut_nprot     varchar(254),
  nfeserv_infinut_msg       varchar(254),
  nfeserv_dpec_id           text,
  nfeserv_dpec_veraplic     text,
  nfeserv_dpec_xmotivo      text,
  nfeserv_dpec_nregdpec     text,
  nfeserv_dpec_xml_procdpec text,
  nfeservchave_dpec         text,
  nfeserv_xml_id_dpec       text,
  nfeservchave_fsda         text,
  nfeserv_xml_id_fsda       text,
  nfeservcadusuparcod       integer,
  nfeservaltusuparcod       integer,
  nfeservcadhorario         timestamp,
  nfeservalthorario         timestamp,
  primary key (nfeservservcod)
);
create index nfeserv_nfeservnfempparcod on nfeserv (nfeservnfempparcod);

create table nfi (
  nfinfempparcod           integer,
  nfinfparcod              integer,
  nfinfnum                 integer,
  nfinfserie               varchar(4),
  nfinfcod                 integer NOT NULL,
  nfipprocod               integer,
  nfiprocod                integer NOT NULL,
  nfipuvessegcod           integer,
  nfiuvecod                integer NOT NULL,
  nfipuveun                varchar(10),
  nfiuveun                 varchar(10),
  nfipuvemult              numeric,
  nfiuvemult               numeric,
  nfiuvedes                varchar(60),
  nfiqtde                  numeric,
  nfivv                    numeric,
  nfivlunit                numeric,
  nfivtab                  numeric,
  nfivltabunit             numeric,
  nfivt                    numeric,
  nfivl                    numeric,
  nfivdesc                 numeric,
  nfivldesc                numeric,
  nfippcod                 integer,
  nfiseq                   integer,
  nfipuvecod               integer,
  nfipuvedes               varchar(60),
  nfipqtde                 numeric,
  nfipvltabunit            numeric,
  nfipvlunit               numeric,
  nfiuvenf                 varchar(1),
  nfivbcicms               numeric,
  nfialiqicms              numeric,
  nfivbcicmsret            numeric,
  nfivret                  numeric,
  nfivisento               numeric,
  nfivoutros               numeric,
  nfivipi                  numeric,
  nfivodesp                numeric,
  nfivdesprat              numeric,
  nfivdespnrat             numeric,
  nfivdescrat              numeric,
  nfivdescnrat             numeric,
  nfi_frete                numeric,
  nfi_seguro               numeric,
  nfigtcod                 integer,
  nfigtcst                 varchar(4),
  nfigtcfopcod             integer,
  nfigtcsosncod            integer,
  nfigtmens                varchar(250),
  nfigtpauta               numeric,
  nfigtpautaret            numeric,
  nfigtpercrbcicms         numeric,
  nfigtpercrbcicmsret      numeric,
  nfigtaliqiva             numeric,
  nfigtaliqicmsret         numeric,
  nfigtmodbcicmsret        numeric,
  nfimodbcicms             integer,
  nfimodbcicmsret          integer,
  nfipis                   numeric,
  nficofins                numeric,
  nfipis_cst               varchar(4),
  nficofins_cst            varchar(4),
  nfipis_aliqvalor         numeric,
  nficofins_aliqvalor      numeric,
  nfipis_percred           numeric,
  nficofins_percred        numeric,
  nfipercredpiscofins      numeric,
  nfiipi_cst               varchar(3),
  nfipercipi               numeric,
  nfipcredsn               numeric,
  nfivcredicmssn           numeric,
  nfialiqtare              numeric,
  nfiitem                  varchar(4),
  nficcsa                  varchar(2),
  nfi_vvinculado           numeric,
  nficre                   numeric,
  nfipvcme                 numeric,
  nfipvcmf                 numeric,
  nfipvccb                 numeric,
  nfipvcfi                 numeric,
  nfivvsug                 numeric,
  nfivendor                numeric,
  nfipercbonpr             numeric,
  nfipercbonfi             numeric,
  nfi_qtde_bon             numeric,
  nfi_val_vendido          numeric,
  nfi_cesta_id             integer,
  nfi_lote                 varchar(254),
  nficecod                 integer,
  nfipcrcecrcod            integer,
  nfipcrceperccom          numeric,
  nfipcrcepercdesc         numeric,
  nfipcrcepercded          numeric,
  nfipcrcepercinter        numeric,
  nfipcrcepercmin          numeric,
  nfipcrcecarencia         integer,
  nfipaltcrcecrcod         integer,
  nfipaltcrceperccom       numeric,
  nfipaltcrcepercdesc      numeric,
  nfipaltcrcepercded       numeric,
  nfipaltcrcepercinter     numeric,
  nfipaltcrcepercmin       numeric,
  nfipaltcrcecarencia      integer,
  nfipcrtcperccom          numeric,
  nfipcrtcpercdesc         numeric,
  nfipcrtcpercded          numeric,
  nfi_lpclp_perc_com       numeric,
  nfi_tp_perc_cred_extra   numeric,
  nfi_orig_uvessegcod      integer,
  nfi_orig_uveun           varchar(2),
  nfi_orig_uvemult         numeric,
  nfi_orig_qtde            numeric,
  nfi_orig_qtdeate         numeric,
  nfi_orig_qtdeatecar      numeric,
  nfi_orig_vv              numeric,
  nfi_orig_vvate           numeric,
  nfiforparcod             integer,
  nficadusuparcod          integer,
  nficadhorario            timestamp,
  nfialtusuparcod          integer,
  nfialthorario            timestamp,
  nfivlfrete               numeric,
  nfivlseguro              numeric,
  nfivloutrasdesp          numeric,
  nfivlisento              numeric,
  nfivloutros              numeric,
  nfivldesprat             numeric,
  nfivldespnrat            numeric,
  nficfopcod               integer,
  nficstcod                varchar(4),
  nficsosncod              integer,
  nfialiqcredsn            numeric,
  nfivlcredicmssn          numeric,
  nfibcicms                numeric,
  nfivlpautaicms           numeric,
  nfipercredbcicms         numeric,
  nfivlicms                numeric,
  nfibcicmsst              numeric,
  nfivlpautaicmsst         numeric,
  nfipercredbcicmsst       numeric,
  nfialiqicmsst            numeric,
  nfivlicmsst              numeric,
  nfialiqiva               numeric,
  nficstipicod             varchar(3),
  nfibcipi                 numeric,
  nfialiqipi               numeric,
  nfivlipi                 numeric,
  nfivlpautaipi            numeric,
  nficstpiscofinscod       varchar(4),
  nfibcpis                 numeric,
  nfialiqpis               numeric,
  nfivlpis                 numeric,
  nfivlpautapis            numeric,
  nfibcqtpis               numeric,
  nfibccofins              numeric,
  nfialiqcofins            numeric,
  nfivlcofins              numeric,
  nfivlpautacofins         numeric,
  nfibcqtcofins            numeric,
  nfibasedebcred           numeric,
  nfibcfcp                 numeric,
  nfialiqfcp               numeric,
  nfivlfcp                 numeric,
  nfifcpaliqicms           numeric,
  nfifcpvlqicms            numeric,
  nfibcfcpst               numeric,
  nfialiqfcpst             numeric,
  nfivlfcpst               numeric,
  nfifcpaliqicmsst         numeric,
  nfifcpvlqicmsst          numeric,
  nfidifalbcfcpdest        numeric,
  nfidifalpercfcpdest      numeric,
  nfidifalpercicmsdest     numeric,
  nfidifalpercpartdest     numeric,
  nfidifalvlfcpdest        numeric,
  nfidifalvlicmsdest       numeric,
  nfidifalvlicms           numeric,
  nfibcicmsefet            numeric,
  nfialiqicmsefet          numeric,
  nfivlicmsefet            numeric,
  nfialiqefet              numeric,
  nfialiqicmsentr          numeric,
  nfialiqicmsstentr        numeric,
  nfiivaentr               numeric,
  nfiaprovcredicms         varchar(1),
  nfiaprovcredipi          varchar(1),
  nfiaprovcredpiscofins    varchar(1),
  nficustocompra           numeric,
  nficustoreal             numeric,
  nfivlfretecusto          numeric,
  nfivlipicusto            numeric,
  nfivlicmsstcusto         numeric,
  nfivloutrasdespcusto     numeric,
  nfivloutrasdespforn      numeric,
  nfivloutrasdespforncusto numeric,
  nfivlfreteconhecfrete    numeric,
  nfivlvensug              numeric,
  nfiqtdedevolpend         numeric default 0,
  nfiqtdedevolreprocesso   numeric default 0,
  nfiinfadprod             varchar(254),
  nfiproref                text,
  nfipedcli                text,
  nfimetrocubico           numeric,
  nficbenef                text,
  nficlasstribcod          varchar(6),
  nfiibsbcuf               numeric,
  nfiibsaliquf             numeric,
  nfiibspercreduf          numeric,
  nfiibsvluf               numeric,
  nfiibsbcmun              numeric,
  nfiibsaliqmun            numeric,
  nfiibspercredmun         numeric,
  nfiibsvlmun              numeric,
  nficbsbc                 numeric,
  nficbsaliq               numeric,
  nficbspercred            numeric,
  nficbsvl                 numeric,
  nfiimpdecimportnum       text,
  nfiimpdecimportdt        date,
  nfiimpnumadicao          integer,
  nfiimpcodexportador      text,
  nfiimplocaldesembaraco   varchar(40),
  nfiimpufdesembaraco      varchar(2),
  nfiimpdtdesembaraco      date,
  nfiimpbcii               numeric,
  nfiimpaliqii             numeric,
  nfiimpvlii               numeric,
  nfiimpvliof              numeric,
  nfiimpvlsiscomex         numeric,
  nfivldespaduaneira       numeric,
  primary key (nfinfcod, nfiprocod, nfiuvecod)
);
create index nfi_nfinfempparcod_nfinfparcod_nfinfnum_nfinfserie_nfipprocod_nfipuvessegcod on nfi (nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfipprocod, nfipuvessegcod);
create index nfi_nfiprocod on nfi (nfiprocod);

create table nfilote (
  nfiltnfnum           integer,
  nfiltnfserie         varchar(4),
  nfiltnfparcod        integer,
  nfiltnfempparcod     integer,
  nfiltprocod          integer,
  nfiltuvessegcod      integer,
  nfiltuvemult         numeric,
  nfiltid              integer,
  nfiltnumero          varchar(254),
  nfiltqtde            numeric,
  nfiltclassificacao   varchar(254),
  nfiltvalidade        date,
  nfiltqtdedevolvida   numeric,
  nfilotenfempparcod   integer,
  nfilotenfparcod      integer,
  nfilotenfnum         integer,
  nfilotenfserie       varchar(4),
  nfilotenfcod         integer NOT NULL,
  nfiloteprocod        integer NOT NULL,
  nfiloteuvecod        integer NOT NULL,
  nfiloteuvedes        varchar(60),
  nfiloteuveun         varchar(10),
  nfiloteuvemult       numeric,
  nfilotelotecod       integer NOT NULL,
  nfiloteqtde          numeric,
  nfiloteqtdedevolpend numeric default 0,
  nfilotepuvecod       integer,
  nfilotepuvedes       varchar(60),
  nfilotepuveun        varchar(10),
  nfilotepuvemult      numeric,
  nfilotepqtde         numeric,
  nfiloteuvenf         varchar(1),
  nfilotecadusuparcod  integer,
  nfilotecadhorario    timestamp,
  nfilotealtusuparcod  integer,
  nfilotealthorario    timestamp,
  primary key (nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfilotelotecod)
);
create index nfilote_nfiltnfempparcod_nfiltnfparcod_nfiltnfnum_nfiltnfserie_nfiltprocod on nfilote (nfiltnfempparcod, nfiltnfparcod, nfiltnfnum, nfiltnfserie, nfiltprocod);
create index nfilote_nfilotelotecod on nfilote (nfilotelotecod);
create index nfilote_nfilotenfempparcod on nfilote (nfilotenfempparcod);

create table nfs (
  nfsnfempparcod integer,
  nfsnfparcod    integer,
  nfsnfnum       integer,
  nfsnfserie     varchar(4),
  nfsnfsta       varchar(2),
  nfsdhi         timestamp,
  nfsdhf         timestamp,
  nfsobs         text,
  nfsparcod      integer
);
create index nfs_nfsnfempparcod_nfsnfparcod_nfsnfnum_nfsnfserie on nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie);

create table opnf (
  opnfcod                integer NOT NULL,
  opnfdes                varchar(40) NOT NULL,
  opnfnat                char(2) not null,
  opnftopnfcod           char(2) NOT NULL,
  opnftrat               char(1),
  opnfsta                char(2),
  opnfcc                 integer,
  opnfccpcgcccod         integer,
  opnfccpcgpcgcod        integer,
  opnfpcgcod             integer,
  opnf_ccc_id            integer,
  opnfcorresp            integer,
  opnfesp                char(4) NOT NULL,
  opnfcpr                varchar(1),
  opnfcv                 varchar(1),
  opnfcped               varchar(1),
  opnfcfop               varchar(1),
  opnfcfopcode           integer,
  opnfcfopcodi           integer,
  opnfcfopcodincontricms integer,
  opnfgt                 varchar(1),
  opnfgtcode             integer,
  opnfgtcodi             integer,
  opnf_conta_id          integer NOT NULL,
  opnf_cc_id             integer,
  opnforigem             varchar(1),
  opnf_vende_pra_cpf     varchar(1),
  opnfsit                varchar(1),
  opnfpiscofins          varchar(1),
  opnfpis                numeric,
  opnfpis_percred        numeric,
  opnfpis_aliqvalor      numeric,
  opnfpis_cst            varchar(4),
  opnfcofins             numeric,
  opnfcofins_percred     numeric,
  opnfcofins_aliqvalor   numeric,
  opnfcofins_cst         varchar(4),
  opnfipi                varchar(1),
  opnfaliqipi            numeric,
  opnfcstipi             varchar(4),
  opnftipoemissaonf      char(1),
  opnfdispfv             varchar(1),
  opnfusaentregafutura   varchar(1),
  opnfusaipinoicms       varchar(1),
  opnfestpend            varchar(1),
  opnfnaovalidanfentrada varchar(1),
  opnf_nao_mov_est       varchar(1),
  opnf_fat_auto          varchar(1),
  opnfbloqest            varchar(1),
  opnfobs                text,
  primary key (opnfcod)
);
create index opnf_opnfdes_trgm on opnf using gin (upper(opnfdes::varchar(254)) gin_trgm_ops);

create sequence serv_servcod_seq;
create table serv (
  servcod            integer,
  servempparcod      integer,
  servsta            char(2),
  servcliparcod      integer,
  servopnfcod        integer,
  servplpgcod        integer,
  servtccod          integer,
  servcol            integer,
  servnumped         integer,
  servvltotal        numeric,
  servvldesc         numeric,
  servtipofrete      char(1),
  servtranspcod      integer,
  servveicod         integer,
  servdtemi          date,
  servdtlanc         date,
  servnfnum          integer,
  servnfserie        varchar(4),
  servareatrabalhada numeric,
  servhoratrabalhada numeric,
  serv_cc_id         integer,
  serv_conta_id      integer,
  servobs            text,
  servacao           text,
  servcadusuparcod   integer,
  servcadhorario     timestamp,
  servaltusuparcod   integer,
  servalthorario     timestamp,
  servefetusuparcod  integer,
  servefetdt         timestamp,
  servmodelo         varchar(10),
  servdtentsai       date,
  servcodconsumo     varchar(2),
  servcodgrupotensao varchar(2),
  servcodtipoligacao integer,
  servbcicms         numeric,
  servvlicms         numeric,
  servbcicmsst       numeric,
  servvlicmsst       numeric,
  servnfsubserie     varchar(10),
  primary key (servcod)
);
create index serv_servempparcod_servdtemi on serv (servempparcod, servdtemi);

create table servi (
  serviservempparcod    integer,
  serviservcod          integer,
  serviproservcod       integer,
  serviqtde             numeric,
  servivltotal          numeric,
  serviobs              varchar(254),
  serviprestcod         integer,
  serviarea             numeric,
  servdtlanc            date,
  servicnae             char(15),
  servicoditemlistaserv varchar(10),
  servicodtribmun       char(10),
  servicadusuparcod     integer,
  servicadhorario       timestamp,
  servialtusuparcod     integer,
  servialthorario       timestamp,
  serviacao             text,
  servicfopcod          integer,
  servicstpiscofinscod  varchar(3),
  servibasecalc         numeric,
  servialiqissqn        numeric,
  servivlissqn          numeric,
  servialiqpis          numeric,
  servivlpis            numeric,
  servialiqcofins       numeric,
  servivlcofins         numeric,
  servivlpautapis       numeric,
  servivlpautacofins    numeric,
  servicstcod           varchar(3),
  servibcicms           numeric,
  servialiqicms         numeric,
  servivlicms           numeric,
  servibcicmsst         numeric,
  servialiqicmsst       numeric,
  servivlicmsst         numeric,
  servibcpis            numeric,
  servibccofins         numeric,
  servibcqtpis          numeric,
  servibcqtcofins       numeric,
  primary key (serviservempparcod, serviservcod, serviproservcod)
);

create table servplpg (
  servplpgpvcod  integer,
  servplpgparc   integer,
  servplpgtccod  integer,
  servplpgv      numeric,
  servplpgdtvenc date,
  primary key (servplpgpvcod, servplpgparc)
);

create table tare_df (
  tare_df_item             text,
  tare_df_aliq_icms_tare_e numeric,
  tare_df_aliq_icms_tare_i numeric,
  primary key (tare_df_item)
);

create table tmav (
  tmavavcod    integer,
  tmavtmcod    integer,
  tmavdi       date,
  tmavdf       date,
  tmavmetav    numeric,
  tmavmetaperc numeric,
  tmavpontos   numeric,
  primary key (tmavavcod, tmavtmcod, tmavdi)
);

create table topnf (
  topnfcod char(2),
  topnfdes text,
  primary key (topnfcod)
);
create index topnf_topnfdes_trgm on topnf using gin (upper(topnfdes::varchar(254)) gin_trgm_ops);

create table tribmun (
  tribmuncod char(10),
  tribmundes text,
  primary key (tribmuncod)
);
create index tribmun_tribmundes_trgm on tribmun using gin (upper(tribmundes::varchar(254)) gin_trgm_ops);

-- Invoices carry their entry moment twice: nfdlan + nfhlan (date and time,
-- written by the entry and invoicing screens of one family) and nfcadhorario
-- (written by the other). An empty side is filled from the other, so that the
-- fiscal books, which select by nfdlan, see every invoice.
create function f_trg_nf_lancamento() returns trigger language plpgsql as $$
begin
  if new.nfcadhorario is not null then
    if new.nfdlan is null then
      new.nfdlan := date_trunc('day', new.nfcadhorario);
    end if;
    if new.nfhlan is null then
      new.nfhlan := new.nfcadhorario::time;
    end if;
  elsif new.nfdlan is not null then
    new.nfcadhorario := new.nfdlan::date + coalesce(new.nfhlan, new.nfdlan::time);
  end if;
  return new;
end $$;
create trigger nf_lancamento before insert or update on nf
  for each row execute function f_trg_nf_lancamento();

-- The electronic invoice's key, authorisation and XML are written into nf by
-- some services and into nfe by others; each write is copied to the other
-- table (joined on nfenfcod = nfcod), creating the nfe row when it is missing.
create function f_trg_nf_nfe() returns trigger language plpgsql as $$
begin
  if new.nfnfechave is null and new.nfe_texto_xml is null
     and new.nfs_ws_retorno_infprot_nprot is null and new.nfs_ws_retorno_infprot_cstat is null
     and new.nfs_ws_retorno_infprot_dhrecbto is null and new.nfs_ws_retorno_infprot_digval is null
     and new.nfs_ws_retorno_infprot_msg is null and new.nfs_ws_retorno_infprot_tpamb is null
     and new.nfs_ws_retorno_infprot_veraplic is null then
    return null;
  end if;
  insert into nfe as e (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie, nfechave,
                        nfe_infprot_cstat, nfe_infprot_dhrecbto, nfe_infprot_digval, nfe_infprot_msg,
                        nfe_infprot_nprot, nfe_infprot_tpamb, nfe_infprot_veraplic, nfe_texto_xml)
  values (new.nfcod, new.nfempparcod, new.nfparcod, new.nfnum, new.nfserie, new.nfnfechave,
          new.nfs_ws_retorno_infprot_cstat, new.nfs_ws_retorno_infprot_dhrecbto,
          new.nfs_ws_retorno_infprot_digval, new.nfs_ws_retorno_infprot_msg,
          new.nfs_ws_retorno_infprot_nprot, new.nfs_ws_retorno_infprot_tpamb,
          new.nfs_ws_retorno_infprot_veraplic, new.nfe_texto_xml)
  on conflict (nfenfcod) do update set
    nfechave = coalesce(excluded.nfechave, e.nfechave),
    nfe_infprot_cstat = coalesce(excluded.nfe_infprot_cstat, e.nfe_infprot_cstat),
    nfe_infprot_dhrecbto = coalesce(excluded.nfe_infprot_dhrecbto, e.nfe_infprot_dhrecbto),
    nfe_infprot_digval = coalesce(excluded.nfe_infprot_digval, e.nfe_infprot_digval),
    nfe_infprot_msg = coalesce(excluded.nfe_infprot_msg, e.nfe_infprot_msg),
    nfe_infprot_nprot = coalesce(excluded.nfe_infprot_nprot, e.nfe_infprot_nprot),
    nfe_infprot_tpamb = coalesce(excluded.nfe_infprot_tpamb, e.nfe_infprot_tpamb),
    nfe_infprot_veraplic = coalesce(excluded.nfe_infprot_veraplic, e.nfe_infprot_veraplic),
    nfe_texto_xml = coalesce(excluded.nfe_texto_xml, e.nfe_texto_xml)
  where (e.nfechave, e.nfe_infprot_cstat, e.nfe_infprot_dhrecbto, e.nfe_infprot_digval, e.nfe_infprot_msg,
         e.nfe_infprot_nprot, e.nfe_infprot_tpamb, e.nfe_infprot_veraplic, e.nfe_texto_xml)
        is distinct from
        (coalesce(excluded.nfechave, e.nfechave), coalesce(excluded.nfe_infprot_cstat, e.nfe_infprot_cstat),
         coalesce(excluded.nfe_infprot_dhrecbto, e.nfe_infprot_dhrecbto),
         coalesce(excluded.nfe_infprot_digval, e.nfe_infprot_digval),
         coalesce(excluded.nfe_infprot_msg, e.nfe_infprot_msg),
         coalesce(excluded.nfe_infprot_nprot, e.nfe_infprot_nprot),
         coalesce(excluded.nfe_infprot_tpamb, e.nfe_infprot_tpamb),
         coalesce(excluded.nfe_infprot_veraplic, e.nfe_infprot_veraplic),
         coalesce(excluded.nfe_texto_xml, e.nfe_texto_xml));
  return null;
end $$;
create trigger nf_nfe after insert or update on nf
  for each row execute function f_trg_nf_nfe();

-- An outgoing invoice of series 'ECF' is printed as a fiscal coupon: the cash
-- desk lists the invoices that have an nfecf row still without a coupon.
create function f_trg_nf_nfecf() returns trigger language plpgsql as $$
begin
  if new.nfserie = 'ECF' and new.nfsta is distinct from 'EX'
     and exists (select 1 from opnf
                  where opnfcod = new.nfopnfcod and opnfnat like 'S%' and opnftopnfcod <> 'AJ') then
    insert into nfecf (nfecfnfcod) values (new.nfcod) on conflict do nothing;
  end if;
  return null;
end $$;
create trigger nf_nfecf after insert or update on nf
  for each row execute function f_trg_nf_nfecf();

-- Invoice items are written with the invoice's code (nfinfcod) by some
-- screens and with its number, series, partner and company by others. The
-- missing side is taken from nf: the code of the live invoice with that
-- number (the newest when several), or the number of the coded invoice.
-- The PIS/COFINS situation is likewise kept under one name and two.
create function f_trg_nfi_nota() returns trigger language plpgsql as $$
declare
  n record;
begin
  if new.nfinfcod is null then
    if new.nfinfnum is not null then
      select nfcod into new.nfinfcod from nf
       where nfempparcod = new.nfinfempparcod and nfparcod = new.nfinfparcod
         and nfnum = new.nfinfnum and nfserie = new.nfinfserie
       order by nfsta is not distinct from 'EX', nfcod desc limit 1;
    end if;
  elsif new.nfinfnum is null or new.nfinfserie is null or new.nfinfparcod is null or new.nfinfempparcod is null then
    select nfempparcod, nfparcod, nfnum, nfserie into n from nf where nfcod = new.nfinfcod;
    if found then
      new.nfinfempparcod := coalesce(new.nfinfempparcod, n.nfempparcod);
      new.nfinfparcod := coalesce(new.nfinfparcod, n.nfparcod);
      new.nfinfnum := coalesce(new.nfinfnum, n.nfnum);
      new.nfinfserie := coalesce(new.nfinfserie, n.nfserie);
    end if;
  end if;
  new.nficstpiscofinscod := coalesce(new.nficstpiscofinscod, new.nfipis_cst, new.nficofins_cst);
  new.nfipis_cst := coalesce(new.nfipis_cst, new.nficstpiscofinscod);
  new.nficofins_cst := coalesce(new.nficofins_cst, new.nficstpiscofinscod);
  return new;
end $$;
create trigger nfi_nota before insert or update on nfi
  for each row execute function f_trg_nfi_nota();

-- Batches of invoice items: the same two ways to name the invoice.
create function f_trg_nfilote_nota() returns trigger language plpgsql as $$
declare
  n record;
begin
  if new.nfilotenfcod is null then
    select nfcod into new.nfilotenfcod from nf
     where nfempparcod = coalesce(new.nfilotenfempparcod, new.nfiltnfempparcod)
       and nfparcod = coalesce(new.nfilotenfparcod, new.nfiltnfparcod)
       and nfnum = coalesce(new.nfilotenfnum, new.nfiltnfnum)
       and nfserie = coalesce(new.nfilotenfserie, new.nfiltnfserie)
     order by nfsta is not distinct from 'EX', nfcod desc limit 1;
  elsif coalesce(new.nfilotenfnum, new.nfiltnfnum) is null then
    select nfempparcod, nfparcod, nfnum, nfserie into n from nf where nfcod = new.nfilotenfcod;
    if found then
      new.nfilotenfempparcod := coalesce(new.nfilotenfempparcod, new.nfiltnfempparcod, n.nfempparcod);
      new.nfilotenfparcod := coalesce(new.nfilotenfparcod, new.nfiltnfparcod, n.nfparcod);
      new.nfilotenfnum := n.nfnum;
      new.nfilotenfserie := coalesce(new.nfilotenfserie, new.nfiltnfserie, n.nfserie);
    end if;
  end if;
  return new;
end $$;
create trigger nfilote_nota before insert or update on nfilote
  for each row execute function f_trg_nfilote_nota();

-- Invoice numbering. An operation leads to its print layout through the
-- company's link (eol) and the layout to the company's sequence (el): the
-- next number is the sequence's last number (elseq, twin of elnfnum) plus
-- one, taken by one conditional update that locks the row. The update runs
-- in the caller's transaction: a rollback gives the number back, and a
-- second caller (with or without "LOCK TABLE el") waits for the row and then
-- counts on from the committed number, so no number is handed out twice.
create or replace function f_elseqserie(p_empresa integer, p_operacao integer) returns text
language plpgsql as $$
declare
  v_layout integer;
  v_numero integer;
  v_serie  text;
begin
  select eollaycod into v_layout from eol where eolempparcod = p_empresa and eolopnfcod = p_operacao;
  if v_layout is null then
    raise exception 'A operação % não tem layout de nota fiscal na empresa %', p_operacao, p_empresa;
  end if;
  update el set elseq = coalesce(elseq, 0) + 1
   where elempparcod = p_empresa and ellaycod = v_layout
  returning elseq, coalesce(elserie, '') into v_numero, v_serie;
  if not found then
    raise exception 'O layout % não tem sequência de notas fiscais na empresa % (operação %)',
      v_layout, p_empresa, p_operacao;
  end if;
  return v_numero || ';' || v_serie;
end $$;

-- The same numbering as a row for the screens that number before their
-- saving transaction; empresa and numero are both 0 when the operation has
-- no layout or the layout no sequence in the company.
create or replace function f_seqnf(p_empresa integer, p_operacao integer)
returns table(empresa integer, layout integer, numero integer, serie text)
language plpgsql as $$
declare
  v_layout integer;
begin
  select eollaycod into v_layout from eol where eolempparcod = p_empresa and eolopnfcod = p_operacao;
  if v_layout is not null then
    update el set elseq = coalesce(elseq, 0) + 1
     where elempparcod = p_empresa and ellaycod = v_layout
    returning elempparcod, ellaycod, elseq, coalesce(elserie, '') into empresa, layout, numero, serie;
    if found then
      return next;
      return;
    end if;
  end if;
  empresa := 0;
  layout := 0;
  numero := 0;
  serie := '';
  return next;
end $$;
