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
-- The loading screens and the invoicing prints find a loading's invoices by
-- the twin `nfpvcarcod`, which the index on `nfcarcod` does not serve.
create index nf_nfpvcarcod on nf (nfpvcarcod);
create index nf_nfnfechave on nf (nfnfechave);
create unique index nf_natural_key on nf (nfempparcod, nfparcod, nfnum, nfserie) where nfsta <> 'EX' and nfnum <> 0;
-- The invoice query filters a company's launch days and lists with each
-- invoice the invoices that return it; its customers' addresses are joined.
create index nf_nfempparcod_dia_lancamento on nf (nfempparcod, (cast(nfcadhorario as date)));
create index nf_nfdevolnfcod on nf (nfdevolnfcod) where nfdevolnfcod is not null;
-- The return credit a customer return gave its sale when it was saved, so
-- that its cancellation takes back exactly that amount.
alter table nf add column nfvlcreddevoldado numeric;
-- The invoice choosers list a company's invoices newest number first, a
-- page at a time, and narrow them by the number's first digits as typed
-- (compared as text in capitals, the form the search writes); the second
-- index also tells the planner how many numbers a prefix matches.
create index nf_nfempparcod_nfnum on nf (nfempparcod, nfnum desc, nfserie desc);
create index nf_nfempparcod_nfnum_texto on nf (nfempparcod, (upper(cast(nfnum as varchar(254)))) text_pattern_ops);
create index cliend_cliendcliparcod on cliend (cliendcliparcod);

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
-- The numeric code of the electronic invoice's access key (eight digits,
-- drawn at random when the key is first made and kept, so that every
-- assembly of the invoice gives the same key); NULL until then. Written only
-- while NULL.
alter table nf add column nfcnf integer;
alter table nfeserv add column nfeservcnf integer;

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
-- Readers of a product's invoice lines by the twin `nfipprocod` (the
-- customer visits' purchase history, the loading's items).
create index nfi_nfipprocod on nfi (nfipprocod);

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

-- The draft slot of the other-outgoing-invoice screen: the one invoice being
-- typed there is kept under invoice code 0, and this row names the user and
-- company that hold the slot (only they may recover or discard its draft).
create table nfrascunho (
  nfrascod        integer NOT NULL check (nfrascod = 0),
  nfrasusuparcod  integer NOT NULL,
  nfrasempparcod  integer NOT NULL,
  nfrascadhorario timestamp,
  primary key (nfrascod)
);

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

-- Whether an operation numbers its invoices in a company, and by which
-- layout: the company's link (eol) names a layout that has a sequence in
-- the company (el); null when either is missing. Every question of that
-- kind asks here: the program before a save (TemNumeracaoNotaFiscal), the
-- invoicing's refusals and f_seqnf.
create or replace function f_layout_numeracao_nf(p_empresa integer, p_operacao integer) returns integer
language sql stable as $$
  select eollaycod from eol join el on elempparcod = eolempparcod and ellaycod = eollaycod
   where eolempparcod = p_empresa and eolopnfcod = p_operacao
$$;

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
  v_layout := f_layout_numeracao_nf(p_empresa, p_operacao);
  if v_layout is not null then
    update el set elseq = coalesce(elseq, 0) + 1
     where elempparcod = p_empresa and ellaycod = v_layout
    returning elseq, coalesce(elserie, '') into v_numero, v_serie;
  end if;
  if v_numero is null then
    -- Which of the two links is missing, for the message.
    select eollaycod into v_layout from eol where eolempparcod = p_empresa and eolopnfcod = p_operacao;
    if v_layout is null then
      raise exception 'A operação % não tem layout de nota fiscal na empresa %', p_operacao, p_empresa;
    end if;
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
  v_layout := f_layout_numeracao_nf(p_empresa, p_operacao);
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

-- The lock order of every save that both moves stock and draws an invoice
-- number, the one the invoicing run keeps: the products' batch rows (in
-- product and batch order), their stock rows (in product order), and then,
-- when the save numbers (`p_numera`), the row of its series in el, which
-- the number's own update (f_seqnf, f_elseqserie) locks right after this
-- until the transaction ends. A save that takes its rows in this order never
-- waits in a circle with the run, or with another such save, over the same
-- products. A save numbering one document waits only for the numberings of
-- its own series: a customer's return in a series of its own goes on while
-- the invoicing numbers its invoices.
create function f_trava_estoque_numeracao(p_emp integer, p_produtos integer[], p_numera boolean)
returns void language plpgsql as $$
begin
  perform 1 from lote where ltempparcod = p_emp and ltprocod = any(p_produtos) order by ltprocod, ltid for update;
  perform f_trava_estoque_produtos(p_emp, p_produtos);
end $$;

-- The batch ledger of one invoice. Every batch row of an invoice records a
-- quantity and the multiplier that turns it into base units (nfiloteqtde x
-- nfiloteuvemult; no multiplier counts as 1). Posting the invoice moves
-- each batch by exactly those base units, in the batch's stock of the
-- company (estlote, through f_insert_estlotemv, when the company keeps
-- the batch) and in the batch itself (lote.ltestoque); its reversal calls
-- this function with the other nature, so it undoes exactly what the
-- posting did. The invoicing run posts its rows (multiplier 1, base units)
-- the same way as it writes them. With a product and packaging, only that
-- item's rows move (an edited item of an other outgoing invoice). The
-- movements name the invoice's number as their document, or `p_doc`.
create function f_nf_lotes_movimenta(p_nfcod integer, p_natureza text, p_especie text, p_rotina text,
                                     p_historico text, p_usuario integer, p_produto integer default null,
                                     p_embalagem integer default null, p_doc integer default null)
returns void language plpgsql as $$
declare
  n record;
  l record;
  v_sinal numeric := case upper(trim(p_natureza)) when 'E' then 1 when 'S' then -1 end;
begin
  if v_sinal is null then
    raise exception 'Natureza de movimento de lote inválida: "%". Use E (entrada) ou S (saída).', p_natureza;
  end if;
  select nfempparcod, nfnum into n from nf where nfcod = p_nfcod;
  for l in select nfiloteprocod, nfiloteuvecod, nfilotelotecod,
                  sum(coalesce(nfiloteqtde, 0) * coalesce(nullif(nfiloteuvemult, 0), 1)) as base
             from nfilote
            where nfilotenfcod = p_nfcod
              and (p_produto is null or (nfiloteprocod = p_produto and nfiloteuvecod = p_embalagem))
            group by nfiloteprocod, nfiloteuvecod, nfilotelotecod
            order by nfiloteprocod, nfilotelotecod, nfiloteuvecod loop
    continue when l.base = 0;
    update lote set ltestoque = coalesce(ltestoque, 0) + v_sinal * l.base where ltid = l.nfilotelotecod;
    if exists (select 1 from estlote where estloteempparcod = n.nfempparcod and estloteprocod = l.nfiloteprocod
                  and estlotelotecod = l.nfilotelotecod) then
      perform f_insert_estlotemv(n.nfempparcod, l.nfiloteprocod, l.nfiloteuvecod, null, null, 1, l.nfilotelotecod,
                                 p_natureza, p_especie, l.base, p_rotina, p_historico, coalesce(p_doc, n.nfnum),
                                 p_usuario);
    end if;
  end loop;
end $$;

-- The live invoice of an order: an invoice not cancelled that names the
-- order (nfpvcod, or, for the invoicing run's, which records it on its
-- items only, its items' nfippcod); null when there is none. `p_exceto`,
-- when given, is an invoice left out (the one a reversal brings back).
create function f_nf_viva_pedido(p_empresa integer, p_pedido integer, p_exceto integer default null) returns integer
language plpgsql stable as $$
declare
  v_nota integer;
begin
  select nfcod into v_nota from nf
   where nfempparcod = p_empresa and nfpvcod = p_pedido and nfsta is distinct from 'EX'
     and nfcod is distinct from p_exceto
   order by nfcod limit 1;
  if v_nota is null then
    select n.nfcod into v_nota
      from pv p
      join nf n on n.nfempparcod = p.pvempparcod and n.nfparcod = p.pvcliparcod
      join nfi i on i.nfinfcod = n.nfcod
     where p.pvempparcod = p_empresa and p.pvcod = p_pedido and i.nfippcod = p_pedido
       and n.nfsta is distinct from 'EX' and n.nfcod is distinct from p_exceto
     order by n.nfcod limit 1;
  end if;
  return v_nota;
end $$;

-- Invoicing of orders on the server ---------------------------------------
-- The invoicing screens of loadings and of selected orders have the server
-- invoice each order (f_realizar_faturamento) after asking what refuses it
-- (f_validar_faturamento). The rules are those of the program's own
-- invoicing run, which invoices the counter's orders: the same invoice
-- header and items, item taxes, batches, numbering, stock, receivable and
-- history, so that an order gives the same invoice whichever road it takes.
-- Every amount is computed as the program computes it: products and
-- quotients to ten decimals (halves away from zero), and the roundings each
-- rule names (cents, halves to even).

-- The exact quotient of a by b to p_casas decimals: halves to the even digit
-- when p_par, else away from zero. (a / b would first round to the
-- division's own scale.)
create function f_fat_quociente(p_a numeric, p_b numeric, p_casas integer, p_par boolean) returns numeric
language plpgsql immutable strict as $$
declare
  v_n numeric := p_a * power(10::numeric, p_casas);
  v_q numeric := div(v_n, p_b);
  v_r numeric := abs(v_n - v_q * p_b);
begin
  if 2 * v_r > abs(p_b) or (2 * v_r = abs(p_b) and (not p_par or mod(v_q, 2) <> 0)) then
    v_q := v_q + sign(v_n) * sign(p_b);
  end if;
  return round(v_q / power(10::numeric, p_casas), p_casas);
end $$;

-- p_taxa percent of p_valor, to ten decimals.
create function f_fat_percentual(p_taxa numeric, p_valor numeric) returns numeric
language sql immutable as $$
  select round(round(coalesce(p_taxa, 0) / 100, 10) * coalesce(p_valor, 0), 10)
$$;

-- The date itself when it is a working day (Monday to Friday and, with
-- p_feriados, no holiday), else the first later one. Holidays: the fixed
-- ones of the register ("2D" is the second Sunday of its month) and the
-- movable dates.
create function f_fat_dia_util(p_data date, p_feriados boolean) returns date
language plpgsql stable as $$
declare
  v_d date := p_data;
begin
  loop
    exit when extract(isodow from v_d) <= 5
      and not (p_feriados and (
            exists (select 1 from feriados where fer_fixo = 'S' and fer_dia = extract(day from v_d)::text
                       and fer_mes = extract(month from v_d)::text)
         or exists (select 1 from feriadosmv where fermv_data >= v_d and fermv_data < v_d + 1)
         or exists (select 1 from feriados where fer_fixo = 'S' and fer_dia = '2D'
                       and fer_mes = extract(month from v_d)::text
                       and extract(day from v_d) = 15 - extract(isodow from date_trunc('month', v_d)))));
    v_d := v_d + 1;
  end loop;
  return v_d;
end $$;

-- The tax group of an order item: the operation's own when it fixes one
-- (within the state or interstate), else the customer's benefit for the
-- product, else the product's group for the pair of states, else the
-- product's group in the company by the kind of operation (transfer of
-- goods to the branch of another state 'MF', fiscal coupon 'CF', plain).
-- 0 when nothing gives one; the callers refuse a coupon item without one.
create function f_fat_grupo_item(p_operacao integer, p_empresa integer, p_produto integer, p_cliente integer,
                                 p_uf_empresa text, p_uf_destino text) returns integer
language plpgsql stable as $$
declare
  o opnf%rowtype;
  v_inter boolean := coalesce(p_uf_empresa, '') <> coalesce(p_uf_destino, '');
  v_grupo integer;
  v_tipo text;
begin
  select * into o from opnf where opnfcod = p_operacao;
  if trim(o.opnfgt) = 'S' then
    return coalesce(case when v_inter then o.opnfgtcodi else o.opnfgtcode end, 0);
  end if;
  select case when v_inter then ben_trib_gtinter else ben_trib_gtest end into v_grupo
    from ben_trib
   where ben_trib_pro_id = p_produto
     and ben_trib_ben_id = coalesce((select clibeneficio from cli where cliparcod = p_cliente), 0)
   limit 1;
  if coalesce(v_grupo, 0) <> 0 then
    return v_grupo;
  end if;
  select estgtgtcod into v_grupo from estgt
   where estgtestempparcod = p_empresa and estgtestprocod = p_produto
     and estgtufsiglaorig = p_uf_empresa and estgtufsigladest = p_uf_destino;
  if coalesce(v_grupo, 0) <> 0 then
    return v_grupo;
  end if;
  v_tipo := upper(trim(coalesce(o.opnftopnfcod, '')));
  select case when v_tipo = 'MF' then case when v_inter then estgtcodmi else estgtcodme end
              when upper(trim(coalesce(o.opnfesp, ''))) = 'CF' then estgtcodecf
              when v_inter then estgtcodi
              else estgtcode end
    into v_grupo
    from est where estempparcod = p_empresa and estprocod = p_produto;
  return coalesce(v_grupo, 0);
end $$;

-- What the order's destination state is: the state of the branch for a
-- transfer 'MF', the delivery address for a companion 'AC', otherwise the
-- registered or the delivery address as the company invoices.
create function f_fat_uf_destino(p_empresa integer, p_pedido integer) returns text
language plpgsql stable as $$
declare
  v_tipo text;
  v_ufmf text;
  v_cli integer;
begin
  select upper(trim(coalesce(opnftopnfcod, ''))), left(trim(coalesce(pvufmf, '')), 2), pvcliparcod
    into v_tipo, v_ufmf, v_cli
    from pv left join opnf on opnfcod = pvopnfcod
   where pvempparcod = p_empresa and pvcod = p_pedido;
  if v_tipo = 'MF' then
    return v_ufmf;
  end if;
  if v_tipo <> 'AC' and coalesce((select trim(conf_faturar_end_cad) from conf where confempparcod = p_empresa), '') = 'S' then
    return coalesce((select left(trim(munufsigla), 2) from par join mun on muncod = parmuncod where parcod = v_cli), '');
  end if;
  return coalesce((select left(trim(munufsigla), 2) from cli join mun on muncod = climuncodent where cliparcod = v_cli), '');
end $$;

-- The rows an invoicing of these orders changes, locked in the order every
-- invoicing takes them: the customers, the orders, the products' batches
-- and the products' stock rows. A screen invoicing several orders in one
-- transaction takes them all first, so that it never waits for a row while
-- holding the stock rows of an order already done. The company's stock
-- lock is not among them: an invoicing recounts only its orders' products,
-- whose rows it holds, so two invoicings of different products run side by
-- side until they number.
create function f_trava_faturamento(p_empresa integer, p_pedidos integer[]) returns void
language plpgsql as $$
begin
  perform 1 from cli
   where cliparcod in (select pvcliparcod from pv where pvempparcod = p_empresa and pvcod = any(p_pedidos))
   order by cliparcod for update;
  perform 1 from pv where pvempparcod = p_empresa and pvcod = any(p_pedidos) order by pvcod for update of pv;
  perform 1 from lote
   where ltempparcod = p_empresa
     and ltprocod in (select pviprocod from pvi where pvipvempparcod = p_empresa and pvipvcod = any(p_pedidos))
   order by ltprocod, ltid for update;
  perform f_trava_estoque_produtos(p_empresa,
            array(select distinct pviprocod from pvi
                   where pvipvempparcod = p_empresa and pvipvcod = any(p_pedidos) and pviprocod is not null
                   order by 1));
end $$;

-- Why the order may not be invoiced, one text per reason; no row when it
-- may. The reasons: the order is not approved ('AA'), in separation ('MP')
-- or finalised ('FN'); it is blocked; its situation is not "APROVADO";
-- nothing of it is served; its operation has no invoice numbering in the
-- company; a served item has no tax group.
create or replace function f_validar_faturamento(p_empresa integer, p_pedido integer) returns setof text
language plpgsql stable as $$
declare
  p pv%rowtype;
  v_uf_empresa text;
  v_uf_destino text;
  v_nota integer;
  r record;
begin
  select * into p from pv where pvempparcod = p_empresa and pvcod = p_pedido;
  if not found then
    return next 'Pedido ' || p_pedido || ' não encontrado na empresa ' || p_empresa || '.';
    return;
  end if;
  if coalesce(trim(p.pvsta), '') not in ('AA', 'MP', 'FN') then
    return next 'Pedido ' || p_pedido || ' na situação ' || coalesce(trim(p.pvsta), '') || ': só se faturam pedidos '
                || 'aprovados (AA), em separação (MP) ou finalizados (FN).';
  else
    -- An order whose invoice lives (a cancellation reversed, say) is not
    -- invoiced a second time, whatever its status says.
    v_nota := f_nf_viva_pedido(p_empresa, p_pedido);
    if v_nota is not null then
      return next 'Pedido ' || p_pedido || ' já faturado na nota fiscal ' || v_nota || '.';
    end if;
  end if;
  if trim(p.pvbloq) = 'S' then
    return next 'Pedido ' || p_pedido || ' bloqueado.';
  end if;
  if coalesce(trim(p.pvsit), '') <> 'APROVADO' then
    return next 'Pedido ' || p_pedido || ' não está aprovado.';
  end if;
  if coalesce(p.pvvtatecar, 0) <= 0
     or not exists (select 1 from pvi where pvipvempparcod = p_empresa and pvipvcod = p_pedido and pviqtdeatecar > 0) then
    return next 'Pedido ' || p_pedido || ' sem itens atendidos.';
  end if;
  if f_layout_numeracao_nf(p_empresa, p.pvopnfcod) is null then
    return next 'Pedido ' || p_pedido || ': a operação ' || coalesce(p.pvopnfcod::text, '') || ' não tem numeração de '
                || 'notas fiscais na empresa ' || p_empresa || '.';
  end if;
  v_uf_empresa := coalesce((select left(trim(munufsigla), 2) from par join mun on muncod = parmuncod
                             where parcod = p_empresa), '');
  v_uf_destino := f_fat_uf_destino(p_empresa, p_pedido);
  for r in select distinct pviprocod from pvi
            where pvipvempparcod = p_empresa and pvipvcod = p_pedido and pviqtdeatecar > 0
            order by pviprocod loop
    if not exists (select 1 from gt where gtcod = f_fat_grupo_item(p.pvopnfcod, p_empresa, r.pviprocod,
                                                                   p.pvcliparcod, v_uf_empresa, v_uf_destino)) then
      return next 'Pedido ' || p_pedido || ': o produto ' || r.pviprocod || ' não tem grupo de tributação.';
    end if;
  end loop;
end $$;

-- The taxes of one invoice item under its tax group, for a contributor of
-- ICMS or not, under an operation of that status ('G', 'C', 'GC'): the
-- item's columns and what each adds to the header (the s_ columns). The
-- item's own ICMS is kept unrounded; IPI, the Simples Nacional credit and
-- the ICMS-ST amount are rounded to cents, halves to even.
create function f_fat_impostos_item(
  p_gt integer, p_contribuinte boolean, p_status text, p_valor_total numeric, p_qtde numeric, p_valor_item numeric,
  out modbc integer, out percrbc numeric, out pauta numeric, out bcicms numeric, out aliqicms numeric,
  out isento numeric, out outros numeric, out ipi numeric, out cstipi text, out aliqipi numeric,
  out tem_credsn boolean, out pcredsn numeric, out vcredsn numeric, out bcst numeric, out vst numeric,
  out s_bcicms numeric, out s_icms numeric, out s_isento numeric, out s_outros numeric, out s_ipi numeric)
language plpgsql stable as $$
declare
  g record;
  v_isento boolean;
  v_aliq numeric;
  v_ipi numeric;
  v_aliqst numeric;
  v_pautast numeric;
  v_percrbst numeric;
  v_iva numeric;
  v_st_ipi boolean;
  v_fiscal boolean := upper(trim(coalesce(p_status, ''))) in ('C', 'GC');
  v_base numeric;
begin
  select * into g from gt where gtcod = p_gt;
  if p_contribuinte then
    modbc := coalesce(g.gtmodbcicms, 0); percrbc := coalesce(g.gtpercrbcicms, 0); pauta := coalesce(g.gtpauta, 0);
    v_isento := trim(g.gtisento) = 'S'; v_aliq := coalesce(g.gtaliqicms, 0); v_ipi := coalesce(g.gtpercipi, 0);
    cstipi := trim(g.gtipi_cst); v_aliqst := coalesce(g.gtaliqicmsret, 0); v_pautast := coalesce(g.gtpautaret, 0);
    v_percrbst := coalesce(g.gtpercrbcicmsret, 0); v_iva := coalesce(g.gtaliqiva, 0);
    v_st_ipi := coalesce(nullif(trim(g.gt_formula_st), '')::numeric, 0) <> 0;
  else
    modbc := coalesce(g.gtmodbcicmsncontr, 0); percrbc := coalesce(g.gtpercrbcicmsncontricms, 0);
    pauta := coalesce(g.gtpautancontricms, 0); v_isento := trim(g.gtisentoncontricms) = 'S';
    v_aliq := coalesce(g.gtaliqicmsncontricms, 0); v_ipi := coalesce(g.gtpercipincontricms, 0);
    cstipi := trim(g.gtipi_cstncontricms); v_aliqst := coalesce(g.gtaliqicmsretncontr, 0);
    v_pautast := coalesce(g.gtpautaretncontr, 0); v_percrbst := coalesce(g.gtpercrbcicmsretncontr, 0);
    v_iva := coalesce(g.gtaliqivancontr, 0);
    v_st_ipi := coalesce(nullif(trim(g.gt_formula_stncontr), '')::numeric, 0) <> 0;
  end if;
  bcicms := 0; aliqicms := 0; isento := 0; outros := 0; ipi := 0; aliqipi := 0; bcst := 0; vst := 0;
  s_bcicms := 0; s_icms := 0; s_isento := 0; s_outros := 0; s_ipi := 0;
  if coalesce(v_isento, false) then
    s_isento := p_valor_total;
    isento := p_valor_item;
    cstipi := null;
  else
    if v_aliq > 0 then
      -- The first rule that applies: reduced base, unit base, plain.
      if percrbc > 0 then
        v_base := f_fat_percentual(percrbc, p_valor_total);
      elsif pauta > 0 then
        v_base := round(p_qtde * pauta, 10);
      else
        v_base := p_valor_total;
      end if;
      bcicms := v_base;
      aliqicms := v_aliq;
      s_bcicms := v_base;
      s_icms := f_fat_percentual(v_aliq, v_base);
      if percrbc > 0 then
        outros := p_valor_total - v_base;
        s_outros := outros;
      end if;
    else
      s_outros := p_valor_total;
      outros := p_valor_item;
    end if;
    ipi := f_arredonda(f_fat_percentual(v_ipi, p_valor_item), 2);
    aliqipi := v_ipi;
    s_ipi := ipi;
  end if;
  tem_credsn := p_contribuinte and v_fiscal;
  if tem_credsn then
    pcredsn := coalesce(g.gtpcredsn, 0);
    vcredsn := f_arredonda(f_fat_percentual(pcredsn, p_valor_total), 2);
  end if;
  if v_fiscal and v_aliqst > 0 then
    if v_pautast > 0 then
      -- The ST unit base is the base itself, not per unit.
      v_base := v_pautast;
    else
      v_base := p_valor_total;
      if v_st_ipi then
        v_base := v_base + ipi;
      end if;
      if v_percrbst > 0 then
        v_base := f_fat_percentual(v_percrbst, v_base);
      end if;
      v_base := round((1 + round(v_iva / 100, 10)) * v_base, 10);
    end if;
    bcst := v_base;
    vst := f_arredonda(f_fat_percentual(v_aliqst, v_base) - f_fat_percentual(aliqicms, bcicms), 2);
  end if;
end $$;

-- Whether a quantity of a packaging of multiplier p_de makes an exact
-- number of packagings of multiplier p_para at four decimals: the units
-- that leave stock are then the units served. A target multiplier of 0
-- raises (division by zero), as the conversion does.
create function f_fat_conversao_exata(p_qtde numeric, p_de numeric, p_para numeric) returns boolean
language sql immutable as $$
  select f_arredonda(coalesce(p_qtde, 0) * p_de / p_para, 4) * p_para = coalesce(p_qtde, 0) * p_de
$$;

-- The served lines of an order as its invoice items: one per product and
-- packaging (the item's key), the lines that repeat them merged. Both
-- invoicing paths read them here (the server's f_realizar_faturamento and
-- the program's invoicing run). A merged line keeps its first line's
-- columns with the lines' quantities, bonus and former quantities added up;
-- its unit values (table, served, sold) are the one the lines share, or
-- else the lines' values to cents over the quantity carried, to ten
-- decimals (the NF-e's unit value carries ten): the item's quantity times
-- its unit value is then its value, as the authority checks it, where an
-- average to four decimals missed it by cents; vt is the sum of the lines'
-- values to cents and vvinc that of their linked IPI. A line alone keeps
-- its own values, without the merge's arithmetic (an order of a thousand
-- lines is invoiced by the program's run in one statement).
create function f_fat_linhas_pedido(p_empresa integer, p_pedido integer)
returns table(linha pvi, vt numeric, vvinc numeric)
language plpgsql stable as $$
#variable_conflict use_column
begin
  return query
  select jsonb_populate_record(s.primeira, jsonb_build_object(
           'pviqtde', s.qtde, 'pviqtdeate', s.qtdeate, 'pviqtdeatecar', s.qtdeatecar, 'pvi_qtde_bon', s.bon,
           'pvivv', s.vv, 'pvivvate', s.vvate, 'pvi_val_vendido', s.vendido, 'pvi_orig_qtde', s.oqtde,
           'pvi_orig_qtdeate', s.oqtdeate, 'pvi_orig_qtdeatecar', s.oqtdeatecar)),
         s.vt, s.vvinc
    from (select (array_agg(pl order by pl.pviseq))[1] as primeira, sum(pl.pviqtde) as qtde,
                 sum(pl.pviqtdeate) as qtdeate, sum(pl.pviqtdeatecar) as qtdeatecar, sum(pl.pvi_qtde_bon) as bon,
                 case when count(*) = 1 then min(pl.pvivv)
                      else f_fat_media_linhas(array_agg(pl.pvivv order by pl.pviseq),
                                              array_agg(pl.pviqtdeatecar order by pl.pviseq)) end as vv,
                 case when count(*) = 1 then min(pl.pvivvate)
                      else f_fat_media_linhas(array_agg(pl.pvivvate order by pl.pviseq),
                                              array_agg(pl.pviqtdeatecar order by pl.pviseq)) end as vvate,
                 case when count(*) = 1 then min(pl.pvi_val_vendido)
                      else f_fat_media_linhas(array_agg(pl.pvi_val_vendido order by pl.pviseq),
                                              array_agg(pl.pviqtdeatecar order by pl.pviseq)) end as vendido,
                 sum(pl.pvi_orig_qtde) as oqtde, sum(pl.pvi_orig_qtdeate) as oqtdeate,
                 sum(pl.pvi_orig_qtdeatecar) as oqtdeatecar,
                 sum(f_arredonda(pl.pviqtdeatecar * pl.pvivvate, 2)) as vt,
                 sum(pl.pviqtde * pl.pvi_vvinculado) as vvinc,
                 min(pl.pviseq) as seq
            from pvi pl
           where pl.pvipvempparcod = p_empresa and pl.pvipvcod = p_pedido and pl.pviqtdeatecar > 0
           group by pl.pviprocod, pl.pviuvessegcod) s
   order by (s.primeira).pviprocod, s.seq;
end $$;

-- A unit value of merged lines: the one they share, or the sum of the
-- lines' values to cents over their quantity, to ten decimals (no value
-- stays no value).
create function f_fat_media_linhas(p_valores numeric[], p_qtdes numeric[]) returns numeric
language sql immutable as $$
  select case when count(v) = 0 then null
              when min(v) = max(v) and count(v) = count(*) then min(v)
              when sum(q) = 0 then min(v)
              else f_arredonda(sum(f_arredonda(q * coalesce(v, 0), 2)) / sum(q), 10) end
    from unnest(p_valores, p_qtdes) x(v, q)
$$;

-- The order's freight or insurance over the given invoice items (product
-- and packaging, in the invoice's order): spread over the order's served
-- lines of those items by their values to cents, in the order the order's
-- own spread takes them (product, then line; f_ratear_frete_pedido), each
-- item taking the sum of its lines' shares. An item merging two lines
-- thus takes what its lines take on the order, not a share of its own.
create function f_fat_rateio_linhas(p_valor numeric, p_empresa integer, p_pedido integer, p_produtos integer[],
                                    p_embalagens integer[])
returns numeric[] language plpgsql stable as $$
declare
  v_chaves text[];
  v_pesos numeric[];
  v_partes numeric[];
  v_saida numeric[] := '{}';
begin
  select array_agg(pviprocod || '/' || pviuvessegcod order by pviprocod, pviseq),
         array_agg(f_arredonda(pviqtdeatecar * coalesce(pvivvate, 0), 2) order by pviprocod, pviseq)
    into v_chaves, v_pesos
    from pvi
    join unnest(p_produtos, p_embalagens) k(produto, embalagem)
      on k.produto = pviprocod and k.embalagem = pviuvessegcod
   where pvipvempparcod = p_empresa and pvipvcod = p_pedido and pviqtdeatecar > 0;
  v_partes := f_rateia(p_valor, coalesce(v_pesos, '{}'));
  for k in 1 .. coalesce(array_length(p_produtos, 1), 0) loop
    v_saida := v_saida || coalesce((select sum(v_partes[j]) from generate_subscripts(v_chaves, 1) j
                                     where v_chaves[j] = p_produtos[k] || '/' || p_embalagens[k]), 0);
  end loop;
  return v_saida;
end $$;

-- One sales order invoiced on the server, inside the caller's transaction,
-- as the program's invoicing run invoices it: the order (and everything it
-- changes) locked in the fixed order and its status read again; the item
-- packagings converted when the company says so; one invoice of at most
-- 990 lines (more when the order has more lines), numbered under the lock
-- of table el, with its items and their taxes, batches (earliest expiry
-- first), fees, freight and insurance, its 'FT' history, stock, receivable
-- (when the operation generates one), the companion invoice the order asks
-- for, and its NF-e record when it is an NF-e; the order in 'FT' with its
-- history; and, once no order of the order's loading is left to invoice,
-- the loading invoiced. The invoice's freight type is the company's default
-- one, which is what the invoicing screens offer.
-- Answers the (first) invoice's code, number and series and a text; an order
-- that may not be invoiced (no longer open, nothing served, no numbering, a
-- coupon item without a tax group) gives code 0 and the reason, having
-- written nothing.
create or replace function f_realizar_faturamento(
  p_usuario integer, p_empresa integer, p_pedido integer, p_boleto integer, p_emissao timestamp,
  p_saida timestamp, p_transportadora integer, p_veiculo integer, p_motorista integer)
returns table(frfnfcod integer, frfnfnum integer, frfnfserie text, frfmens text)
language plpgsql as $$
declare
  c_linhas constant integer := 990;
  p pv%rowtype;
  o opnf%rowtype;
  cf conf%rowtype;
  i record;
  g record;
  t record;
  l record;
  v_agora timestamp := date_trunc('second', localtimestamp);
  v_status text;
  v_tipo text;
  v_especie text;
  v_fiscal boolean;
  v_uf_empresa text;
  v_uf_destino text;
  v_contribuinte boolean;
  v_apelido text;
  v_cnpjcpf text;
  v_tf text;
  v_itens integer;
  v_notas integer;
  v_nota integer;
  v_grupo integer;
  v_cfop integer;
  v_num integer;
  v_serie text;
  v_resposta text;
  v_nfcod integer;
  v_primeiro record;
  v_mens text[];
  v_obs text;
  v_linha integer;
  v_prods integer[];
  v_embs integer[];
  v_vt numeric;
  v_desconto numeric;
  v_item numeric;
  v_falta numeric;
  v_toma numeric;
  v_piscofins boolean;
  -- the header's sums
  v_vp numeric; v_vodesc numeric; v_vvinc numeric; v_pesob numeric; v_pesol numeric; v_vol numeric;
  v_bc numeric; v_icms numeric; v_isento numeric; v_outros numeric; v_ipi numeric; v_bcst numeric; v_st numeric;
  v_vc numeric; v_vodesp numeric; v_vf numeric; v_vs numeric;
  v_frete numeric; v_seguro numeric;
  v_ret record;
  v_plano_tipo integer;
  v_plano_dias text;
  v_parcelas integer;
  v_cobranca integer;
  v_valor numeric;
  v_partes numeric[];
  v_parte numeric;
  v_fretes numeric[];
  v_seguros numeric[];
  v_cpr integer;
  v_base date;
  v_prazos text[];
  v_venc date;
  v_doc integer;
  v_atendida numeric;
  v_uvedes text;
  v_produtos integer[];
  v_anterior text;
  v_carga integer;
  v_documenta boolean;
begin
  perform f_trava_faturamento(p_empresa, array[p_pedido]);
  select * into p from pv where pvempparcod = p_empresa and pvcod = p_pedido;
  if not found then
    return query select 0, 0, ''::text, 'Pedido ' || p_pedido || ' não encontrado na empresa ' || p_empresa || '.';
    return;
  end if;
  -- Read again under the lock: an order another workstation invoiced
  -- meanwhile is not invoiced twice.
  if coalesce(trim(p.pvsta), '') not in ('AA', 'MP', 'FN') then
    return query select 0, 0, ''::text,
      'Pedido ' || p_pedido || ' na situação ' || coalesce(trim(p.pvsta), '') || ' não pode ser faturado.';
    return;
  end if;
  -- Nor one a clerk has open: his save would then be refused, or written
  -- over the invoice. His own mark, or one left by a session that is gone,
  -- does not stop the user invoicing.
  if not f_marca_livre(p.pvusuparcodalterando, p_empresa, p_usuario) then
    return query select 0, 0, ''::text,
      'Pedido ' || p_pedido || ': este pedido não pode ser faturado pois já está sendo alterado pelo usuário :'
      || coalesce((select trim(pardes) from par where parcod = p.pvusuparcodalterando), '') || '!';
    return;
  end if;
  -- An order whose invoice is live (a cancellation reversed, say) is not
  -- invoiced a second time, whatever its status says.
  v_nfcod := f_nf_viva_pedido(p_empresa, p_pedido);
  if v_nfcod is not null then
    return query select 0, 0, ''::text, 'Pedido ' || p_pedido || ' já faturado na nota fiscal ' || v_nfcod || '.';
    return;
  end if;
  if coalesce(p.pvvtatecar, 0) <= 0 then
    return query select 0, 0, ''::text, 'Pedido ' || p_pedido || ' sem itens atendidos.';
    return;
  end if;
  -- An index order documents a sale its order's invoice already made: its
  -- invoice takes no goods, batches or receivable again.
  v_documenta := p.pvindicepvcod is not null;
  select * into o from opnf where opnfcod = p.pvopnfcod;
  if f_layout_numeracao_nf(p_empresa, p.pvopnfcod) is null then
    return query select 0, 0, ''::text,
      'Pedido ' || p_pedido || ': a operação ' || coalesce(p.pvopnfcod::text, '') || ' não tem numeração de notas '
      || 'fiscais na empresa ' || p_empresa || '.';
    return;
  end if;
  select * into cf from conf where confempparcod = p_empresa;
  v_status := upper(trim(coalesce(o.opnfsta, '')));
  v_tipo := upper(trim(coalesce(o.opnftopnfcod, '')));
  v_especie := trim(coalesce(o.opnfesp, ''));
  v_fiscal := v_status in ('C', 'GC');
  v_piscofins := trim(o.opnfpiscofins) = 'S';
  v_uf_empresa := coalesce((select left(trim(munufsigla), 2) from par join mun on muncod = parmuncod
                             where parcod = p_empresa), '');
  v_uf_destino := f_fat_uf_destino(p_empresa, p_pedido);
  select trim(clicontricms) = 'S' into v_contribuinte from cli where cliparcod = p.pvcliparcod;
  v_contribuinte := coalesce(v_contribuinte, false);
  v_tf := case cf.conf_tipo_frete_padrao when 0 then 'C' when 1 then 'F' end;

  -- A coupon item must have its coupon tax group.
  if upper(v_especie) = 'CF' and v_tipo <> 'MF' then
    for i in select distinct pviprocod from pvi
              where pvipvempparcod = p_empresa and pvipvcod = p_pedido and pviqtdeatecar > 0 order by 1 loop
      if f_fat_grupo_item(p.pvopnfcod, p_empresa, i.pviprocod, p.pvcliparcod, v_uf_empresa, v_uf_destino) = 0 then
        return query select 0, 0, ''::text,
          'É necessário configurar um grupo de tributação ECF para o produto: ' || i.pviprocod;
        return;
      end if;
    end loop;
  end if;

  -- Packagings converted to the one the product is invoiced in, the former
  -- values kept; quantity x unit value is kept.
  if trim(cf.conf_conversao_de_emb_auto) = 'S' then
    for i in select pvi.pviseq, pvi.pviprocod, pvi.pviuvessegcod, pvi.pviuveun, pvi.pviuvemult, pvi.pviqtde,
                    pvi.pviqtdeate, pvi.pviqtdeatecar, pvi.pvivv, pvi.pvivvate, a.uvessegcod as alvo,
                    a.uveun as alvo_un, a.uvemult as alvo_mult
               from pvi
               join uve u on u.uveestprocod = pvi.pviprocod and u.uvessegcod = pvi.pviuvessegcod
                         and u.uveestempparcod = pvi.pvipvempparcod
               join est on estprocod = pvi.pviprocod and estempparcod = pvi.pvipvempparcod
               join uve a on a.uveestprocod = pvi.pviprocod and a.uvessegcod = u.uve_conv_ssegcod
                         and a.uveestempparcod = p_empresa
              where pvi.pvipvempparcod = p_empresa and pvi.pvipvcod = p_pedido and pvi.pviqtdeatecar > 0
                and u.uve_conv_ssegcod > 0 and a.uvessegcod > 0
              order by pvi.pviprocod, pvi.pviseq loop
      -- Only a line whose quantities make an exact number of the other
      -- packaging at four decimals converts: 5 units would make 0,4167 box
      -- and take 5,0004 units out of stock (or 0,4166 and leave 0,0008).
      -- The others are invoiced in the packaging they were served in.
      continue when f_fat_conversao_exata(i.pviqtde, i.pviuvemult, i.alvo_mult) is not true
                 or f_fat_conversao_exata(i.pviqtdeate, i.pviuvemult, i.alvo_mult) is not true
                 or f_fat_conversao_exata(i.pviqtdeatecar, i.pviuvemult, i.alvo_mult) is not true;
      update pvi set pvi_orig_uvessegcod = i.pviuvessegcod, pvi_orig_uveun = i.pviuveun,
                     pvi_orig_uvemult = i.pviuvemult, pvi_orig_qtde = i.pviqtde, pvi_orig_qtdeate = i.pviqtdeate,
                     pvi_orig_qtdeatecar = i.pviqtdeatecar, pvi_orig_vv = i.pvivv, pvi_orig_vvate = i.pvivvate,
                     pviuvessegcod = i.alvo, pviuveun = i.alvo_un, pviuvemult = i.alvo_mult,
                     pviqtde = cv.q, pviqtdeate = cv.qa, pviqtdeatecar = cv.qc,
                     pvivv = f_arredonda(f_fat_quociente(round(i.pviqtde * i.pvivv, 10), cv.q, 10, false), 4),
                     pvivvate = f_arredonda(f_fat_quociente(round(i.pviqtdeate * i.pvivvate, 10), cv.qa, 10, false), 4)
        from (select f_arredonda(f_fat_quociente(round(i.pviqtde * i.pviuvemult, 10), i.alvo_mult, 10, false), 4) as q,
                     f_arredonda(f_fat_quociente(round(i.pviqtdeate * i.pviuvemult, 10), i.alvo_mult, 10, false), 4) as qa,
                     f_arredonda(f_fat_quociente(round(i.pviqtdeatecar * i.pviuvemult, 10), i.alvo_mult, 10, false), 4) as qc) cv
       where pvipvempparcod = p_empresa and pvipvcod = p_pedido and pviprocod = i.pviprocod and pviseq = i.pviseq;
    end loop;
  end if;

  -- One invoice item per product and packaging (the item's key): lines
  -- of the order that repeat them are invoiced together.
  select count(distinct (pviprocod, pviuvessegcod)) into v_itens
    from pvi
    join uve on pviprocod = uveestprocod and pviuvessegcod = uvessegcod and pvipvempparcod = uveestempparcod
    join est on estprocod = pviprocod and estempparcod = pvipvempparcod
   where pvipvempparcod = p_empresa and pvipvcod = p_pedido and pviqtdeatecar > 0;
  if v_itens = 0 then
    return query select 0, 0, ''::text, 'Pedido ' || p_pedido || ' sem itens atendidos.';
    return;
  end if;
  v_notas := (v_itens + c_linhas - 1) / c_linhas;
  v_apelido := p.pv_apelido;
  v_cnpjcpf := p.pv_cnpjcpf_ecf;

  for v_nota in 0 .. v_notas - 1 loop
    -- The number, under the lock every invoicing takes before it numbers:
    -- an invoicing may number several series (its companions' too), and two
    -- of them never number in turns. It leaves readers of el and the saves
    -- that number one document of another series alone.
    lock table el in share update exclusive mode;
    v_resposta := f_elseqserie(p_empresa, p.pvopnfcod);
    v_num := split_part(v_resposta, ';', 1)::integer;
    v_serie := substr(v_resposta, length(split_part(v_resposta, ';', 1)) + 2);
    v_nfcod := nextval('nf_nfcod_seq');
    if v_nota = 0 then
      select v_nfcod as nfcod, v_num as num, v_serie as serie into v_primeiro;
    end if;
    insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfdemi, nfdsai, nfdlan, nfhlan, nfopnfcod,
                    nfvc, nfbcicms, nfvicms, nfbcicmssub, nfvicmssub, nfvp, nfvf, nfvs, nfvodesp, nfvipi, nfvisento,
                    nfvoutros, nftf, nfpesob, nfpesol, nfvol, nffunparcod, nfqtdediasp, nfvodesc, nfopnfesp,
                    nfpvcarcod, nfrcaparcod, nftranspcod, nf_tipo_venda, nf_qtde_cestas, nfveicod, nfmotcod,
                    nf_p_form, nfsupparcod, nf_av_codigo, nf_cg_codigo, nfhsai, nfrcaaltparcod, nfpvcarcodorig,
                    nf_vvinculado, nf_cnpjcpf_ecf, nf_apelido, nfmodelo, nf_numserieecf)
    values (v_nfcod, p_empresa, p.pvcliparcod, v_num, v_serie, 'FT', p_emissao::date, p_saida::date,
            v_agora::date, v_agora::time, p.pvopnfcod, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, v_tf, 0, 0, 0,
            p_usuario, 0, 0, v_especie, nullif(p.pvcarcod, 0), p.pvparcod, p_transportadora, p.pv_tipo_venda,
            p.pv_qtde_cestas, p_veiculo, p_motorista, case when v_fiscal then 'S' else 'N' end, p.pvsupparcod,
            p.pv_av_codigo, p.pv_cg_codigo, p_saida::time, p.pvrcaaltparcod, nullif(p.pvcarcod, 0), 0, v_cnpjcpf,
            v_apelido, '55', p.pv_numserieecf);

    v_vp := 0; v_vodesc := 0; v_vvinc := 0; v_pesob := 0; v_pesol := 0; v_vol := 0;
    v_bc := 0; v_icms := 0; v_isento := 0; v_outros := 0; v_ipi := 0; v_bcst := 0; v_st := 0;
    v_mens := '{}'; v_prods := '{}'; v_embs := '{}';
    -- The lines of one product and packaging as one (f_fat_linhas_pedido,
    -- which the program's invoicing run reads too).
    for i in select (x.linha).*, x.vt as vt_linhas, x.vvinc as vvinc_linhas, uvepesol, uvepesob, uvevol, estitem,
                    estpis, estcofins, estpis_cst, estpis_aliqvalor, estpis_percred, estcofins_cst,
                    estcofins_aliqvalor, estcofins_percred, estccsa
               from f_fat_linhas_pedido(p_empresa, p_pedido) with ordinality x(linha, vt, vvinc, ordem)
               join uve on (x.linha).pviprocod = uveestprocod and (x.linha).pviuvessegcod = uvessegcod
                       and (x.linha).pvipvempparcod = uveestempparcod
               join est on estprocod = (x.linha).pviprocod and estempparcod = (x.linha).pvipvempparcod
              order by x.ordem
             offset v_nota * c_linhas limit c_linhas loop
      v_grupo := f_fat_grupo_item(p.pvopnfcod, p_empresa, i.pviprocod, p.pvcliparcod, v_uf_empresa, v_uf_destino);
      select * into g from gt where gtcod = v_grupo;
      if trim(o.opnfcfop) = 'S' then
        v_cfop := case when v_uf_empresa = v_uf_destino then o.opnfcfopcode
                       when v_contribuinte then o.opnfcfopcodi else o.opnfcfopcodincontricms end;
      else
        v_cfop := case when v_contribuinte then g.gtcfopcod else g.gtcfopncontricms end;
      end if;
      v_cfop := coalesce(v_cfop, 0);
      if coalesce(trim(g.gtmens), '') <> '' and not (trim(g.gtmens) = any(v_mens)) then
        v_mens := v_mens || trim(g.gtmens);
      end if;

      v_vt := i.vt_linhas;
      v_desconto := 0;
      if coalesce(g.gt_perc_desconto_isencao, 0) > 0 then
        v_desconto := f_fat_quociente(round(v_vt * g.gt_perc_desconto_isencao, 10), 100, 2, true);
      end if;
      v_item := v_vt + v_desconto;
      v_vp := v_vp + v_item;
      v_vodesc := v_vodesc + v_desconto;
      v_vvinc := v_vvinc + coalesce(i.vvinc_linhas, 0);
      v_pesob := v_pesob + coalesce(i.pviqtdeatecar * i.uvepesob, 0);
      v_pesol := v_pesol + coalesce(i.pviqtdeatecar * i.uvepesol, 0);
      v_vol := v_vol + coalesce(i.pviqtdeatecar * i.uvevol, 0);
      select * into t from f_fat_impostos_item(v_grupo, v_contribuinte, v_status, v_vt, i.pviqtdeatecar, v_item);
      v_bc := v_bc + t.s_bcicms; v_icms := v_icms + t.s_icms; v_isento := v_isento + t.s_isento;
      v_outros := v_outros + t.s_outros; v_ipi := v_ipi + t.s_ipi; v_bcst := v_bcst + t.bcst; v_st := v_st + t.vst;

      insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfippcod, nfipprocod, nfiqtde,
                       nfivt, nfivbcicms, nfialiqicms, nfivbcicmsret, nfivret, nfivisento, nfivoutros, nfivipi,
                       nfigtcst, nfigtcfopcod, nfivdesprat, nfipuvessegcod, nfipuveun, nfipuvemult, nficre, nfipvcme,
                       nfipvcmf, nfipvccb, nfipvcfi, nfivv, nfipcrceperccom, nfipcrcepercdesc, nfipcrcepercded,
                       nfivdesc, nfiitem, nfialiqtare, nfigtmens, nfigtcod, nfi_qtde_bon, nfi_val_vendido,
                       nfi_cesta_id, nfi_frete, nfi_seguro, nfipcrtcperccom, nfipcrtcpercdesc, nfipcrtcpercded,
                       nfipis, nficofins, nfigtpauta, nfigtpercrbcicms, nfigtpautaret, nfigtaliqiva,
                       nfigtpercrbcicmsret, nfigtaliqicmsret, nficecod, nfipcrcecrcod, nfipcrcepercinter,
                       nfipcrcepercmin, nfipcrcecarencia, nfipaltcrcecrcod, nfipaltcrceperccom, nfipaltcrcepercdesc,
                       nfipaltcrcepercded, nfipaltcrcepercinter, nfipaltcrcepercmin, nfipaltcrcecarencia,
                       nfimodbcicms, nfimodbcicmsret, nfipis_cst, nfipis_aliqvalor, nfipis_percred, nficofins_cst,
                       nficofins_aliqvalor, nficofins_percred, nfi_orig_uvessegcod, nfi_orig_uveun,
                       nfi_orig_uvemult, nfi_orig_qtde, nfi_orig_qtdeate, nfi_orig_qtdeatecar, nfi_orig_vv,
                       nfi_orig_vvate, nfi_tp_perc_cred_extra, nfi_vvinculado, nfiforparcod, nfigtcsosncod,
                       nfiipi_cst, nfipercipi, nficcsa, nfipcredsn, nfivcredicmssn, nfi_lpclp_perc_com)
      values (v_nfcod, p_empresa, p.pvcliparcod, v_num, v_serie, i.pvipvcod, i.pviprocod, i.pviqtdeatecar,
              v_item, t.bcicms, t.aliqicms, t.bcst, t.vst, t.isento, t.outros, t.ipi,
              case when v_contribuinte then trim(g.gtcst) else trim(g.gtcstncontricms) end, v_cfop, 0,
              i.pviuvessegcod, i.pviuveun, i.pviuvemult, i.pvivcre, i.pvivcme, i.pvivcmf, i.pvivccb, i.pvivcfi,
              i.pvivv, i.pvicrceperccom, i.pvicrcepercdesc, i.pvicrcepercded, v_desconto, i.estitem,
              coalesce((select case when v_uf_destino = v_uf_empresa then tare_df_aliq_icms_tare_e
                                    else tare_df_aliq_icms_tare_i end
                          from tare_df where tare_df_item = trim(i.estitem)), 0),
              left(coalesce(trim(g.gtmens), ''), 250), g.gtcod, i.pvi_qtde_bon, i.pvi_val_vendido, i.pvi_cesta_id,
              0, 0, i.pvicrtcperccom, i.pvicrtcpercdesc, i.pvicrtcpercded,
              case when v_piscofins then coalesce(o.opnfpis, 0) else i.estpis end,
              case when v_piscofins then coalesce(o.opnfcofins, 0) else i.estcofins end,
              t.pauta, t.percrbc, coalesce(g.gtpautaret, 0), coalesce(g.gtaliqiva, 0),
              coalesce(g.gtpercrbcicmsret, 0), coalesce(g.gtaliqicmsret, 0), i.pvicecod, i.pvicrcecrcod,
              i.pvicrcepercinter, i.pvicrcepercmin, i.pvicrcecarencia, i.pvialtcrcecrcod, i.pvialtcrceperccom,
              i.pvialtcrcepercdesc, i.pvialtcrcepercded, i.pvialtcrcepercinter, i.pvialtcrcepercmin,
              i.pvialtcrcecarencia, t.modbc, coalesce(g.gtmodbcicmsret, 0),
              case when v_piscofins then trim(o.opnfpis_cst) else i.estpis_cst end,
              case when v_piscofins then coalesce(o.opnfpis_aliqvalor, 0) else i.estpis_aliqvalor end,
              case when v_piscofins then coalesce(o.opnfpis_percred, 0) else i.estpis_percred end,
              case when v_piscofins then trim(o.opnfcofins_cst) else i.estcofins_cst end,
              case when v_piscofins then coalesce(o.opnfcofins_aliqvalor, 0) else i.estcofins_aliqvalor end,
              case when v_piscofins then coalesce(o.opnfcofins_percred, 0) else i.estcofins_percred end,
              i.pvi_orig_uvessegcod, i.pvi_orig_uveun, i.pvi_orig_uvemult, i.pvi_orig_qtde, i.pvi_orig_qtdeate,
              i.pvi_orig_qtdeatecar, i.pvi_orig_vv, i.pvi_orig_vvate,
              coalesce((select tp_perc_cred_extra from tabelas_preco
                         where tp_lp_codigo = f_livro_do_cliente(p.pvcliparcod) and tp_pro_codigo = i.pviprocod
                         limit 1), 0),
              i.vvinc_linhas,
              coalesce((select fpeforparcod from fpe where fpeempparcod = p_empresa and fpeprocod = i.pviprocod
                         limit 1), 0),
              case when g.gtcod is not null then coalesce(g.gtcsosncod, 0) end, t.cstipi, t.aliqipi, i.estccsa,
              case when t.tem_credsn then t.pcredsn end, case when t.tem_credsn then t.vcredsn end,
              i.pvi_lpclp_perc_com);
      v_prods := v_prods || i.pviprocod;
      v_embs := v_embs || i.pviuvessegcod;

      -- Batches, earliest expiry first; a need the batches do not cover is
      -- left uncovered.
      v_falta := case when v_documenta then 0 else i.pviqtdeatecar * i.pviuvemult end;
      for l in select * from lote where ltprocod = i.pviprocod and ltempparcod = p_empresa and ltestoque > 0
                order by ltvalidade, ltnumero for update loop
        exit when v_falta <= 0;
        v_toma := least(l.ltestoque, v_falta);
        v_falta := v_falta - v_toma;
        insert into nfilote (nfilotenfcod, nfiltnfnum, nfiltnfserie, nfiltnfparcod, nfiltnfempparcod, nfiltid,
                             nfiltnumero, nfiltprocod, nfiltclassificacao, nfiltvalidade, nfiltuvemult,
                             nfiltuvessegcod, nfiltqtde)
        values (v_nfcod, v_num, v_serie, p.pvcliparcod, p_empresa, l.ltid, l.ltnumero, l.ltprocod,
                l.ltclassificacao, l.ltvalidade, 1, i.pviuvessegcod, v_toma);
        update lote set ltestoque = ltestoque - v_toma where ltid = l.ltid;
        if exists (select 1 from estlote where estloteempparcod = p_empresa and estloteprocod = i.pviprocod
                      and estlotelotecod = l.ltid) then
          perform f_insert_estlotemv(p_empresa, i.pviprocod, i.pviuvessegcod, null, null, 1, l.ltid, 'S', v_status,
                                     v_toma, 'Faturamento', 'Nota Fiscal ' || v_num || '/' || v_serie, v_num,
                                     p_usuario);
        end if;
      end loop;

      -- Stock by the operation's stock kind; what was served but not
      -- invoiced becomes divergence.
      if v_status in ('C', 'G', 'GC') and not v_documenta then
        v_atendida := i.pviqtdeate;
        v_uvedes := i.pviuvedes;
        perform f_insert_estmv(p_empresa, i.pviprocod, i.pviuvessegcod, v_uvedes, i.pviuveun, i.pviuvemult, 'S',
                               v_status, i.pviqtdeatecar, 'Faturamento',
                               'Nota Fiscal ' || v_num || '/' || v_serie || ' - Pedido ' || p_pedido, v_num,
                               p_usuario, p.pvcliparcod, p.pvopnfcod, null::text, v_nfcod);
        if v_status <> 'C' and round((coalesce(v_atendida, 0) - i.pviqtdeatecar) * i.pviuvemult, 10) <> 0 then
          update est set estqtdediverg = coalesce(estqtdediverg, 0)
                                         + round((coalesce(v_atendida, 0) - i.pviqtdeatecar) * i.pviuvemult, 10)
           where estprocod = i.pviprocod and estempparcod = p_empresa;
        end if;
      end if;
    end loop;

    -- The header: its sums, the freight retention of the pair of states,
    -- then the plan's fees, the order's freight and insurance (on its first
    -- invoice only), the plan and the collection type.
    v_vc := v_vp + v_ipi + v_vvinc + v_st - v_vodesc;
    select freteretcod as cod, freteret_percbc as percbc, freteret_aliq as aliq into v_ret
      from freteret where freteret_uforig = v_uf_empresa and freteret_ufdest = v_uf_destino limit 1;
    v_vodesp := 0;
    v_cobranca := p.pvtccod;
    if trim(o.opnfcpr) = 'S' then
      select clipptipo, trim(clippparc) into v_plano_tipo, v_plano_dias
        from clipp where clippcliparcod = p.pvcliparcod and clippppcod = p.pvppcod;
      if not found then
        select pptipo, trim(ppparc) into v_plano_tipo, v_plano_dias from pp where ppcod = p.pvppcod;
      end if;
      v_plano_dias := coalesce(v_plano_dias, '');
      v_parcelas := case when v_plano_dias = '' then 0
                         else length(v_plano_dias) - length(replace(v_plano_dias, ';', ''))
                              + case when right(v_plano_dias, 1) = ';' then 0 else 1 end end;
      if (select trim(tctdoc) from tc where tccod = v_cobranca) = 'BO' then
        if coalesce(p_boleto, 0) > 0 and (select trim(tc_per_alt_fat) from tc where tccod = v_cobranca) = 'S' then
          v_cobranca := p_boleto;
        end if;
        v_valor := f_arredonda(coalesce((select clidespbol from cli where cliparcod = p.pvcliparcod), 0) * v_parcelas, 2);
        if v_valor > 0 then
          v_vc := v_vc + v_valor;
          v_vodesp := v_vodesp + v_valor;
        end if;
      end if;
      v_valor := f_arredonda(coalesce((select cliodesp from cli where cliparcod = p.pvcliparcod), 0) * v_parcelas, 2);
      if v_valor > 0 then
        v_vc := v_vc + v_valor;
        v_vodesp := v_vodesp + v_valor;
      end if;
    end if;
    v_frete := case when v_nota = 0 then coalesce(p.pvfrete, 0) else 0 end;
    v_seguro := case when v_nota = 0 then coalesce(p.pv_seguro, 0) else 0 end;
    v_vf := 0;
    v_vs := 0;
    if v_frete > 0 then
      v_vc := v_vc + v_frete;
      v_vf := v_frete;
    end if;
    if v_seguro > 0 then
      v_vc := v_vc + v_seguro;
      v_vs := v_seguro;
    end if;
    update nf set nfvp = v_vp, nfvodesc = v_vodesc, nf_vvinculado = v_vvinc, nfpesob = v_pesob, nfpesol = v_pesol,
                  nfvol = v_vol, nfbcicms = v_bc, nfvicms = v_icms, nfvisento = v_isento, nfvoutros = v_outros,
                  nfvipi = v_ipi, nfbcicmssub = v_bcst, nfvicmssub = v_st, nfvc = v_vc, nfvodesp = v_vodesp,
                  nfvf = v_vf, nfvs = v_vs,
                  nf_freteret_valor = case when coalesce(v_ret.percbc, 0) > 0
                                           then f_arredonda(f_fat_percentual(v_ret.percbc, v_vp + v_ipi + v_vvinc + v_st - v_vodesc), 2)
                                           else 0 end,
                  nf_freteret_icms = case when coalesce(v_ret.percbc, 0) > 0
                                          then f_arredonda(f_fat_percentual(v_ret.aliq, f_arredonda(f_fat_percentual(v_ret.percbc, v_vp + v_ipi + v_vvinc + v_st - v_vodesc), 2)), 2)
                                          else 0 end,
                  nf_freteret_cod = case when coalesce(v_ret.percbc, 0) > 0 then nullif(v_ret.cod, 0) end,
                  nfppcod = p.pvppcod, nftccod = v_cobranca
     where nfcod = v_nfcod;

    -- Its history: the invoicing, from the day of the run.
    update nfs set nfsdhf = v_agora::date
     where nfsnfempparcod = p_empresa and nfsnfparcod = p.pvcliparcod and nfsnfnum = v_num and nfsnfserie = v_serie
       and nfsdhf is null;
    insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsobs, nfsparcod)
    values (p_empresa, p.pvcliparcod, v_num, v_serie, 'FT', v_agora::date, '', p_usuario);

    -- Expenses in equal parts (the first item takes what is left over);
    -- freight and insurance by the order's lines, each item taking what
    -- its lines take of the order's own spread.
    v_linha := coalesce(array_length(v_prods, 1), 0);
    v_parte := div(v_vodesp * 100, v_linha) / 100;
    v_fretes := f_fat_rateio_linhas(v_vf, p_empresa, p_pedido, v_prods, v_embs);
    v_seguros := f_fat_rateio_linhas(v_vs, p_empresa, p_pedido, v_prods, v_embs);
    for k in 1 .. v_linha loop
      update nfi set nfivdesprat = coalesce(nfivdesprat, 0) + v_parte
                                   + case when k = 1 then v_vodesp - v_parte * v_linha else 0 end,
                     nfi_frete = v_fretes[k], nfi_seguro = v_seguros[k]
       where nfinfcod = v_nfcod and nfipprocod = v_prods[k] and nfipuvessegcod = v_embs[k];
    end loop;

    -- The receivable.
    if trim(o.opnfcpr) = 'S' and not v_documenta then
      v_cpr := nextval(('seq_cpr' || p_empresa)::regclass);
      insert into cpr (cprempparcod, cprcod, cprtipo, cpr_conta_id, cprmodg, cprparcod, cprdevparcod, cprdocnum,
                       cprdocserie, cprprev, cprdemi, cprdlan, cprvt, cprobs, cprfunparcod, cprrcaparcod,
                       cpr_cart_codigo, cpr_notafiscal, cpr_cc_id)
      values (p_empresa, v_cpr, 'CRC', coalesce(o.opnf_conta_id, 0), 'FT', p.pvcliparcod,
              case when coalesce(p.pvavalparcod, 0) > 0 then p.pvavalparcod else p.pvcliparcod end, v_num, v_serie,
              'N', p_emissao::date, p_emissao::date, v_vc, 'Referente a saida de Mercadoria', p_usuario,
              coalesce(p.pvparcod, 0), 1, v_num::text, coalesce(o.opnf_cc_id, 0));
      if v_plano_tipo = 1 then
        if v_plano_dias = '' then
          raise exception 'O plano de pagamento % não tem prazos.', p.pvppcod;
        end if;
        v_prazos := string_to_array(case when right(v_plano_dias, 1) = ';' then left(v_plano_dias, -1)
                                         else v_plano_dias end, ';');
        v_parcelas := array_length(v_prazos, 1);
        v_parte := div(v_vc * 100, v_parcelas) / 100;
        v_base := case when trim(cf.conffatdsaid) = 'S' then p_saida::date else p_emissao::date end;
        for k in 1 .. v_parcelas loop
          v_valor := v_parte + case when k = 1 then v_vc - v_parte * v_parcelas else 0 end;
          v_venc := v_base + v_prazos[k]::integer + coalesce(p.pvclippprorrog, 0);
          if trim(cf.conf_parcdiasemana) = 'S' then
            v_venc := f_fat_dia_util(v_venc, trim(cf.conf_parcferiado) = 'S');
          end if;
          insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgtccod, cprpgv, cprpgsta,
                             cprpg_d_lanc, cprpg_d_competencia, cprpgdvenco)
          values (p_empresa, v_cpr, k, v_venc, v_cobranca, round(v_valor, 4),
                  case when trim(cf.confefetivarauto) = 'S' then 'E' else 'A' end, now(), now(), v_venc);
          if trim(cf.confefetivarauto) = 'S' then
            v_doc := nextval('seq_doc');
            insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docfunparcod, docdlan, docdvenc, docv,
                             doctccod, docdevparcod, docobs, docdvenco, doc_d_competencia, doc_cart_codigo, docnum,
                             doc_notafiscal, doc_conta_id, docdemi, docrcaparcod, doc_cc_id)
            values (p_empresa, v_doc, 'CRC', 'LA', now(), p_usuario, now(), v_venc, v_valor, v_cobranca,
                    case when coalesce(p.pvavalparcod, 0) > 0 then p.pvavalparcod else p.pvcliparcod end,
                    'Referente a saida de Mercadoria', v_venc, now(), 1, v_num || '-' || k, v_num || '-' || v_serie,
                    coalesce(o.opnf_conta_id, 0), p_emissao::date, coalesce(p.pvparcod, 0), coalesce(o.opnf_cc_id, 0));
            insert into docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, docsfunparcod)
            values (p_empresa, v_doc, 'LA', now(), p_usuario);
            insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod)
            values (p_empresa, v_cpr, k, v_doc);
          end if;
        end loop;
      end if;
    end if;

    -- The order invoiced, its reservation going with it, and its history.
    v_anterior := coalesce(trim(p.pvsta), '');
    if v_nota = 0 then
      perform set_config('kv.pvsta_rotina', 'faturamento', true);
      update pv set pvsta = 'FT' where pvempparcod = p_empresa and pvcod = p_pedido;
      perform set_config('kv.pvsta_rotina', '', true);
      v_produtos := array(select distinct pviprocod from pvi where pvipvempparcod = p_empresa and pvipvcod = p_pedido
                            and pviprocod is not null order by 1);
      perform f_tratar_reserva(p_empresa, v_produtos);
      update pvs set pvsdhf = now()
       where pvspvcod = p_pedido and pvspvsta = v_anterior and pvsdhf is null and pvspvempparcod = p_empresa;
      insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, pvsdhi, pvsobs, pvspvtccod, pvspvppcod)
      values (p_empresa, p_pedido, p_usuario, 'FT', now(), 'Pedido Faturado pelo sistema.', p.pvtccod, p.pvppcod);
    end if;

    if trim(p.pvacompanhamento) = 'S' then
      perform f_fat_acompanhamento(v_nfcod, p_usuario);
    end if;

    -- The tax groups' messages, each once in the items' order, then the
    -- order's observation (on its first invoice).
    v_obs := case when v_nota = 0 and coalesce(p.pvobs, '') <> '' then E'\r\n' || p.pvobs else '' end;
    if cardinality(v_mens) > 0 then
      v_obs := array_to_string(v_mens, E'\r\n') || E'\r\n' || v_obs;
    end if;
    if v_obs <> '' then
      update nf set nfobs = v_obs where nfcod = v_nfcod;
    end if;
    if v_tipo in ('VE', 'VV') then
      update cli set clidpcomp = now() where cliparcod = p.pvcliparcod and clidpcomp is null;
      update cli set cliducomp = now(), cliultnfnum = v_num, cliultnfserie = v_serie where cliparcod = p.pvcliparcod;
    end if;

    -- What the NF-e transmitter picks up.
    if v_status <> 'G' and upper(v_especie) = 'NF' and trim(cf.conf_usa_nfe) = 'S' then
      insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie, nfecadusuparcod, nfecadhorario)
      values (v_nfcod, p_empresa, p.pvcliparcod, v_num, v_serie, p_usuario, now())
      on conflict (nfenfcod) do nothing;
    end if;
  end loop;

  -- The loading, once none of its orders is left to invoice.
  v_carga := coalesce(p.pvcarcod, 0);
  if v_carga > 0
     and not exists (select 1 from pv where pvcarcod = v_carga and pvempparcod = p_empresa
                        and pvsta in ('AA', 'MP', 'FN') and coalesce(pvvtatecar, 0) > 0)
     and exists (select 1 from car where carcod = v_carga and carempparcod = p_empresa and carsta is distinct from 'EX')
     and not exists (select 1 from cars where carscarcod = v_carga and carscarempparcod = p_empresa
                        and carscarsta = 'FT') then
    update cars set carsdhf = now() where carscarcod = v_carga and carscarempparcod = p_empresa and carsdhf is null;
    insert into cars (carscarempparcod, carscarcod, carscarsta, carsdhi, carsobs, carsparcod)
    values (p_empresa, v_carga, 'FT', now(), 'Carregamento Faturado.', p_usuario);
    -- The row says what its history says, whatever the company's default
    -- freight type; a type outside CIF/FOB leaves the loading's own.
    update car set carsta = 'FT', cartf = coalesce(v_tf, cartf), carmotparcod = p_motorista
     where carcod = v_carga and carempparcod = p_empresa;
  end if;

  return query select v_primeiro.nfcod, v_primeiro.num, v_primeiro.serie,
    case when v_notas = 1 then 'Pedido ' || p_pedido || ' faturado.'
         else 'Pedido ' || p_pedido || ' faturado em ' || v_notas || ' notas fiscais.' end;
end $$;

-- The companion invoice of simple remittance of an invoice just written:
-- the same header and items without ICMS, numbered from the companion
-- operation (216 for a sale under 214, 270 for any other), whose tax group
-- and CFOP it takes by the customer's state, with the text that names the
-- invoice it accompanies.
create function f_fat_acompanhamento(p_nfcod integer, p_usuario integer) returns integer
language plpgsql as $$
declare
  n nf%rowtype;
  o opnf%rowtype;
  v_operacao integer;
  v_resposta text;
  v_num integer;
  v_serie text;
  v_uf_cliente text;
  v_uf_empresa text;
  v_grupo integer;
  v_cfop integer;
  v_cst text;
  v_obs text;
  v_nfcod integer;
begin
  select * into n from nf where nfcod = p_nfcod;
  v_operacao := case when n.nfopnfcod = 214 then 216 else 270 end;
  select * into o from opnf where opnfcod = v_operacao;
  lock table el in share update exclusive mode;
  v_resposta := f_elseqserie(n.nfempparcod, v_operacao);
  v_num := split_part(v_resposta, ';', 1)::integer;
  v_serie := substr(v_resposta, length(split_part(v_resposta, ';', 1)) + 2);
  v_uf_cliente := (select trim(munufsigla) from cli join mun on muncod = climuncodent where cliparcod = n.nfparcod);
  v_uf_empresa := (select trim(munufsigla) from par join mun on muncod = parmuncod where parcod = n.nfempparcod);
  if v_uf_cliente is not distinct from v_uf_empresa then
    v_grupo := o.opnfgtcode;
    v_cfop := o.opnfcfopcode;
  else
    v_grupo := o.opnfgtcodi;
    v_cfop := case when (select trim(clicontricms) from cli where cliparcod = n.nfparcod) = 'S'
                   then o.opnfcfopcodi else o.opnfcfopcodincontricms end;
  end if;
  select gtcst into v_cst from gt where gtcod = v_grupo;
  v_obs := E'Nota Fiscal de Simples Remessa Referente a Nota Fiscal Tributada de Venda \r\nNo.: ' || n.nfnum
           || ' Data: ' || to_char(n.nfdemi, 'DD/MM/YYYY');
  insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfdemi, nfdsai, nfdlan, nfhlan, nfopnfcod, nfvc,
                  nfbcicms, nfvicms, nfbcicmssub, nfvicmssub, nfvp, nfvf, nfvs, nfvodesp, nfvipi, nfvisento, nfvoutros,
                  nftf, nfpesob, nfpesol, nfvol, nffunparcod, nfvodesc, nfopnfesp, nfpvcarcod, nfobs, nfrcaparcod,
                  nfrcaaltparcod, nftranspcod, nf_tipo_venda, nfconhecimento, nf_qtde_cestas, nfppcod, nfveicod,
                  nfmotcod, nf_p_form, nfsupparcod, nf_av_codigo, nf_cg_codigo, nfhsai, nf_numcontrato, nf_trocacar)
  select nfempparcod, nfparcod, v_num, v_serie, 'FT', nfdemi, nfdemi, nfdemi,
         cast(cast(nfdemi as timestamp) as time), v_operacao,
         coalesce(nfvp, 0) + coalesce(nfvf, 0) + coalesce(nfvs, 0) - coalesce(nfvodesc, 0), 0, 0, nfbcicmssub,
         nfvicmssub, nfvp, nfvf, nfvs, nfvodesp, nfvipi, nfvisento,
         coalesce(nfvp, 0) + coalesce(nfvf, 0) + coalesce(nfvs, 0) - coalesce(nfvodesc, 0), nftf, nfpesob, nfpesol,
         nfvol, p_usuario, nfvodesc, 'NF', nfpvcarcod, v_obs, nfrcaparcod, nfrcaaltparcod, nftranspcod,
         nf_tipo_venda, nfconhecimento, nf_qtde_cestas, nfppcod, nfveicod, nfmotcod, 'S', nfsupparcod, nf_av_codigo,
         nf_cg_codigo, nfhsai, nf_numcontrato, nf_trocacar
    from nf where nfcod = p_nfcod
  returning nfcod into v_nfcod;
  insert into nfi (nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfippcod, nfipprocod, nfiqtde, nfivt,
                   nfivbcicms, nfialiqicms, nfivbcicmsret, nfivret, nfivisento, nfivoutros, nfivipi, nfigtcst,
                   nfigtcfopcod, nfigtpauta, nfigtpercrbcicms, nfigtpautaret, nfigtaliqiva, nfigtpercrbcicmsret,
                   nfigtaliqicmsret, nfigtmodbcicmsret, nfimodbcicms, nfipis, nfipis_cst, nfipis_aliqvalor,
                   nfipis_percred, nficofins, nficofins_cst, nficofins_aliqvalor, nficofins_percred, nfivdesprat,
                   nfivdespnrat, nfipercbonpr, nfipercbonfi, nfivvsug, nfivdescrat, nfivdescnrat, nfipuvessegcod,
                   nfipuveun, nfipuvemult, nficre, nfipvcme, nfipvcmf, nfipvccb, nfipvcfi, nfivv, nficecod,
                   nfipcrcecrcod, nfipcrceperccom, nfipcrcepercdesc, nfipcrcepercded, nfipcrcepercinter,
                   nfipcrcepercmin, nfipcrcecarencia, nfipaltcrcecrcod, nfipaltcrceperccom, nfipaltcrcepercdesc,
                   nfipaltcrcepercded, nfipaltcrcepercinter, nfipaltcrcepercmin, nfipaltcrcecarencia, nfivdesc,
                   nfiitem, nfialiqtare, nfigtmens, nfigtcod, nfivodesp, nfivendor, nfivtab, nfi_qtde_bon,
                   nfi_val_vendido, nfi_cesta_id, nfi_lote, nfi_frete, nfi_seguro, nfipcrtcperccom, nfipcrtcpercdesc,
                   nfipcrtcpercded)
  select nfinfempparcod, nfinfparcod, v_num, v_serie, nfippcod, nfipprocod, nfiqtde, nfivt, 0, 0, nfivbcicmsret,
         nfivret, 0, nfivt, nfivipi, v_cst, coalesce(v_cfop, 0), nfigtpauta, nfigtpercrbcicms, nfigtpautaret,
         nfigtaliqiva, nfigtpercrbcicmsret, nfigtaliqicmsret, nfigtmodbcicmsret, nfimodbcicms, nfipis, nfipis_cst,
         nfipis_aliqvalor, nfipis_percred, nficofins, nficofins_cst, nficofins_aliqvalor, nficofins_percred,
         nfivdesprat, nfivdespnrat, nfipercbonpr, nfipercbonfi, nfivvsug, nfivdescrat, nfivdescnrat,
         nfipuvessegcod, nfipuveun, nfipuvemult, nficre, nfipvcme, nfipvcmf, nfipvccb, nfipvcfi, nfivv, nficecod,
         nfipcrcecrcod, nfipcrceperccom, nfipcrcepercdesc, nfipcrcepercded, nfipcrcepercinter, nfipcrcepercmin,
         nfipcrcecarencia, nfipaltcrcecrcod, nfipaltcrceperccom, nfipaltcrcepercdesc, nfipaltcrcepercded,
         nfipaltcrcepercinter, nfipaltcrcepercmin, nfipaltcrcecarencia, nfivdesc, nfiitem, nfialiqtare, v_obs,
         coalesce(v_grupo, 0), nfivodesp, nfivendor, nfivtab, nfi_qtde_bon, nfi_val_vendido, nfi_cesta_id, nfi_lote,
         nfi_frete, nfi_seguro, nfipcrtcperccom, nfipcrtcpercdesc, nfipcrtcpercded
    from nfi where nfinfcod = p_nfcod;
  update nfs set nfsdhf = localtimestamp
   where nfsnfempparcod = n.nfempparcod and nfsnfparcod = n.nfparcod and nfsnfnum = v_num and nfsnfserie = v_serie
     and nfsdhf is null;
  insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsobs, nfsparcod)
  values (n.nfempparcod, n.nfparcod, v_num, v_serie, 'FT', localtimestamp, '', p_usuario);
  if upper(trim(coalesce(o.opnfsta, ''))) <> 'G' and upper(trim(coalesce(o.opnfesp, ''))) = 'NF'
     and (select trim(conf_usa_nfe) from conf where confempparcod = n.nfempparcod) = 'S' then
    insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie, nfecadusuparcod, nfecadhorario)
    values (v_nfcod, n.nfempparcod, n.nfparcod, v_num, v_serie, p_usuario, now())
    on conflict (nfenfcod) do nothing;
  end if;
  return v_nfcod;
end $$;

-- Invoicing of a service invoice on the server ----------------------------
-- Numbers the service invoice (or keeps the number typed on an incoming
-- one), fills its items' taxes, creates its electronic-invoice row and, when
-- the operation generates receivables, its receivable with the instalments
-- of its plan, and sets it 'FT'. The row is locked and its status read again
-- first: a second workstation invoicing the same service invoice waits, then
-- finds it 'FT' and is refused, so nothing is drawn or written twice. A
-- refusal is a row with code 0 and the reason in the fourth column, after
-- which nothing of this call was written.
--   Item taxes: the CFOP of the operation for the customer's state (its own
-- within the state, else the interstate one); the ISSQN rate of the
-- operation's own tax group; PIS and COFINS (rates, CST and, for CST '03',
-- the value per quantity) of the operation when it computes them. Values
-- are the item total times the rate, to cents with halves to even.
create or replace function f_realizar_faturamento_nfs(
  p_usuario integer, p_empresa integer, p_servico integer, p_boleto integer, p_emissao date,
  p_saida timestamptz)
returns table(frfsservcod integer, frfsnfnum integer, frfsnfserie text, frfsmens text)
language plpgsql as $$
declare
  s serv%rowtype;
  o opnf%rowtype;
  v_num integer;
  v_serie text;
  v_cfop integer;
  v_iss numeric;
  v_pc boolean;
  v_cst text;
  v_uf_empresa text;
  v_uf_cliente text;
  v_total numeric;
  v_soma numeric;
  v_cpr integer;
  v_k integer := 0;
  pl record;
begin
  select * into s from serv where servcod = p_servico and servempparcod = p_empresa for update;
  if not found then
    return query select 0, 0, ''::text,
      'Nota de serviço ' || p_servico || ' não encontrada na empresa ' || p_empresa || '.';
    return;
  end if;
  if coalesce(trim(s.servsta), '') not in ('AA', 'SA') then
    return query select 0, 0, ''::text,
      'Nota de serviço ' || p_servico || ' na situação ' || coalesce(trim(s.servsta), '')
      || ' não pode ser faturada.';
    return;
  end if;
  select * into o from opnf where opnfcod = s.servopnfcod;
  if not found then
    return query select 0, 0, ''::text, 'Nota de serviço ' || p_servico || ' sem operação fiscal.';
    return;
  end if;
  if not exists (select 1 from servi where serviservempparcod = p_empresa and serviservcod = p_servico) then
    return query select 0, 0, ''::text, 'Nota de serviço ' || p_servico || ' sem serviços lançados.';
    return;
  end if;
  v_total := coalesce(s.servvltotal, 0);
  v_soma := coalesce((select sum(servplpgv) from servplpg where servplpgpvcod = p_servico), 0);
  if trim(o.opnfcpr) = 'S' and exists (select 1 from servplpg where servplpgpvcod = p_servico)
     and v_soma <> v_total then
    return query select 0, 0, ''::text,
      'As parcelas da nota de serviço ' || p_servico || ' somam ' || trim_scale(v_soma) || ' e o total é '
      || trim_scale(v_total) || '.';
    return;
  end if;

  -- The number: typed on an incoming invoice, else the operation's sequence.
  if trim(o.opnfnat) = 'E' and coalesce(s.servnfnum, 0) > 0 then
    v_num := s.servnfnum;
    v_serie := coalesce(s.servnfserie, '');
  else
    select numero, serie into v_num, v_serie from f_seqnf(p_empresa, s.servopnfcod);
    if coalesce(v_num, 0) <= 0 then
      return query select 0, 0, ''::text,
        'A operação ' || s.servopnfcod || ' não tem numeração de notas fiscais na empresa ' || p_empresa || '.';
      return;
    end if;
  end if;

  -- The items' taxes.
  v_uf_empresa := coalesce((select left(trim(munufsigla), 2) from par join mun on muncod = parmuncod
                             where parcod = p_empresa), '');
  v_uf_cliente := coalesce((select left(trim(munufsigla), 2) from par join mun on muncod = parmuncod
                             where parcod = s.servcliparcod), '');
  v_cfop := case when v_uf_empresa = v_uf_cliente then o.opnfcfopcode else o.opnfcfopcodi end;
  v_iss := coalesce((select gtaliqissqn from gt
                      where gtcod = case when v_uf_empresa = v_uf_cliente then o.opnfgtcode else o.opnfgtcodi end
                        and trim(o.opnfgt) = 'S'), 0);
  v_pc := trim(o.opnfpiscofins) = 'S';
  v_cst := case when v_pc then coalesce(trim(o.opnfpis_cst), '') else '' end;
  update servi
     set servicfopcod = v_cfop,
         servibasecalc = coalesce(servivltotal, 0),
         servialiqissqn = v_iss,
         servivlissqn = f_arredonda(coalesce(servivltotal, 0) * v_iss / 100, 2),
         servicstpiscofinscod = v_cst,
         servialiqpis = case when v_pc then coalesce(o.opnfpis, 0) else 0 end,
         servialiqcofins = case when v_pc then coalesce(o.opnfcofins, 0) else 0 end,
         servibcpis = case when v_pc then coalesce(servivltotal, 0) else 0 end,
         servibccofins = case when v_pc then coalesce(servivltotal, 0) else 0 end,
         servivlpautapis = case when v_cst = '03' then coalesce(o.opnfpis_aliqvalor, 0) else 0 end,
         servivlpautacofins = case when v_cst = '03' then coalesce(o.opnfcofins_aliqvalor, 0) else 0 end,
         servibcqtpis = case when v_cst = '03' then coalesce(serviqtde, 0) else 0 end,
         servibcqtcofins = case when v_cst = '03' then coalesce(serviqtde, 0) else 0 end,
         servivlpis = case when not v_pc then 0
                           when v_cst = '03' then f_arredonda(coalesce(serviqtde, 0) * coalesce(o.opnfpis_aliqvalor, 0), 2)
                           else f_arredonda(coalesce(servivltotal, 0) * coalesce(o.opnfpis, 0) / 100, 2) end,
         servivlcofins = case when not v_pc then 0
                              when v_cst = '03' then f_arredonda(coalesce(serviqtde, 0) * coalesce(o.opnfcofins_aliqvalor, 0), 2)
                              else f_arredonda(coalesce(servivltotal, 0) * coalesce(o.opnfcofins, 0) / 100, 2) end,
         servialtusuparcod = p_usuario,
         servialthorario = localtimestamp
   where serviservempparcod = p_empresa and serviservcod = p_servico;

  insert into nfeserv (nfeservservcod, nfeservnfempparcod, nfeservnfparcod, nfeservnfnum, nfeservnfserie,
                       nfeservcadusuparcod, nfeservcadhorario)
  values (p_servico, p_empresa, s.servcliparcod, v_num, v_serie, p_usuario, localtimestamp)
  on conflict (nfeservservcod) do update
    set nfeservnfempparcod = excluded.nfeservnfempparcod, nfeservnfparcod = excluded.nfeservnfparcod,
        nfeservnfnum = excluded.nfeservnfnum, nfeservnfserie = excluded.nfeservnfserie,
        nfeservaltusuparcod = p_usuario, nfeservalthorario = localtimestamp;

  -- The receivable: the plan's instalments, or the whole on the issue date.
  if trim(o.opnfcpr) = 'S' and v_total > 0 then
    v_cpr := nextval(('seq_cpr' || p_empresa)::regclass);
    insert into cpr (cprempparcod, cprcod, cprtipo, cpr_conta_id, cprmodg, cprparcod, cprdevparcod, cprdocnum,
                     cprdocserie, cprprev, cprdemi, cprdlan, cprvt, cprobs, cprfunparcod, cprrcaparcod,
                     cpr_cart_codigo, cpr_notafiscal, cpr_cc_id, cprservcod)
    values (p_empresa, v_cpr, 'CRC', coalesce(nullif(s.serv_conta_id, 0), o.opnf_conta_id, 0), 'FT',
            s.servcliparcod, s.servcliparcod, v_num, v_serie, 'N', p_emissao, p_emissao, v_total,
            'Referente a prestação de serviço', p_usuario, 0, 1, v_num::text,
            coalesce(nullif(s.serv_cc_id, 0), o.opnf_cc_id, 0), p_servico);
    for pl in select servplpgtccod, servplpgv, servplpgdtvenc from servplpg
               where servplpgpvcod = p_servico order by servplpgparc loop
      v_k := v_k + 1;
      insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgtccod, cprpgv, cprpgsta,
                         cprpg_d_lanc, cprpg_d_competencia, cprpgdvenco, cprpgfunparcod)
      values (p_empresa, v_cpr, v_k, coalesce(pl.servplpgdtvenc, p_emissao),
              coalesce(nullif(pl.servplpgtccod, 0), s.servtccod), pl.servplpgv, 'A', now(), now(),
              coalesce(pl.servplpgdtvenc, p_emissao), p_usuario);
    end loop;
    if v_k = 0 then
      insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgtccod, cprpgv, cprpgsta,
                         cprpg_d_lanc, cprpg_d_competencia, cprpgdvenco, cprpgfunparcod)
      values (p_empresa, v_cpr, 1, p_emissao, s.servtccod, v_total, 'A', now(), now(), p_emissao, p_usuario);
    end if;
  end if;

  update serv set servsta = 'FT', servnfnum = v_num, servnfserie = v_serie,
                  servaltusuparcod = p_usuario, servalthorario = localtimestamp
   where servcod = p_servico;
  return query select p_servico, v_num, v_serie, 'Nota de serviço faturada.'::text;
end $$;

-- The index order of an invoiced order that has an index (pvindice > 0),
-- which the invoicing screens invoice right after the order itself. What an
-- index means beyond that is not stated anywhere; what is sure is that the
-- goods and the receivable are the order's and its invoice has taken them.
-- So the index order is a document of that sale: a new order of the same
-- company, coded from pv_pvcod_seq, copying the order's header and lines
-- as they are, on the same loading, approved ('AA', situation "APROVADO",
-- not blocked), without an index or a companion invoice of its own,
-- referring to the order (pvrefpvcod) and marked as its index order
-- (pvindicepvcod), whose invoice f_realizar_faturamento writes without
-- stock, batches or receivable. An order not invoiced yet, or without an
-- index, gives none (0); one whose index order is still waiting for its
-- invoice gives that one again, never a second. The order is found by its
-- code alone (its codes are unique across companies only in the global
-- range); a code found in no company or in several gives 0.
create or replace function f_gerar_pedido_indice(p_pedido integer) returns integer
language plpgsql as $$
declare
  v_pv pv%rowtype;
  v_pvi pvi%rowtype;
  v_novo integer;
  v_agora timestamp := localtimestamp(0);
begin
  if (select count(*) from pv where pvcod = p_pedido) <> 1 then
    return 0;
  end if;
  -- Under the order's row: two workstations asking at once make one.
  select * into v_pv from pv where pvcod = p_pedido for update;
  if coalesce(v_pv.pvindice, 0) <= 0 or v_pv.pvindicepvcod is not null
     or f_nf_viva_pedido(v_pv.pvempparcod, p_pedido) is null then
    return 0;
  end if;
  select pvcod into v_novo from pv
   where pvempparcod = v_pv.pvempparcod and pvindicepvcod = p_pedido and trim(coalesce(pvsta, '')) = 'AA'
   order by pvcod limit 1;
  if found then
    return v_novo;
  end if;
  v_novo := nextval('pv_pvcod_seq');
  v_pv.pvcod := v_novo;
  v_pv.pvnumped := v_novo;
  v_pv.pvrefpvcod := p_pedido;
  v_pv.pvindicepvcod := p_pedido;
  v_pv.pvsta := 'AA';
  v_pv.pvsit := 'APROVADO';
  v_pv.pvbloq := 'N';
  v_pv.pvbloqobs := null;
  v_pv.pvindice := 0;
  v_pv.pv_indice := 0;
  v_pv.pvacompanhamento := 'N';
  v_pv.pvcadhorario := v_agora;
  v_pv.pvdlanc := v_agora;
  v_pv.pvalthorario := null;
  v_pv.pvaltusuparcod := null;
  v_pv.pvhorarioacao := v_agora;
  v_pv.pvacao := 'PEDIDO ÍNDICE DO PEDIDO ' || p_pedido;
  v_pv.pvusuparcodalterando := 0;
  v_pv.pvtmecod := null;
  v_pv.pvcbopcod := null;
  v_pv.pvdescpvcod := null;
  insert into pv select v_pv.*;
  for v_pvi in select * from pvi where pvipvcod = p_pedido and pvipvempparcod = v_pv.pvempparcod order by pviseq loop
    v_pvi.pvipvcod := v_novo;
    insert into pvi select v_pvi.*;
  end loop;
  insert into pvs (pvspvempparcod, pvspvcod, pvsdhi, pvspvsta, pvsobs, pvspvtccod, pvspvppcod)
  values (v_pv.pvempparcod, v_novo, now(), 'AA', 'Pedido índice do pedido ' || p_pedido || '.', v_pv.pvtccod,
          v_pv.pvppcod);
  perform f_tratar_reserva(v_pv.pvempparcod,
                           array(select distinct pviprocod from pvi where pvipvempparcod = v_pv.pvempparcod
                                    and pvipvcod = v_novo and pviprocod is not null order by 1));
  return v_novo;
end $$;

-- An invoice reused as a new order of its customer (the invoice query's
-- "Salvar como"). The copy is in the state the order copy
-- (f_pedido_salvar_como) leaves its copies, so that both behave alike: a new
-- order of the invoice's company, coded from pv_pvcod_seq, pending ('AP',
-- situation "BLOQUEADO", so it reserves no stock), created now by the user,
-- outside any loading, not blocked, referring to the invoice's order when it
-- has one. Its header takes the invoice's customer, operation, payment plan,
-- collection type, representatives and freight type; its lines the
-- invoice's lines in their order: product, packaging, quantity (ordered and
-- served), table and sale prices per packaging and line value. An invoice
-- that is missing, has no lines or whose partner is not a customer gives 0
-- and the reason.
create or replace function f_nf_salvar_como(p_nota integer, p_usuario integer)
returns table(fnscpvcod integer, fnscmens text)
language plpgsql as $$
declare
  v_nf nf%rowtype;
  v_novo integer;
  v_agora timestamp := localtimestamp(0);
begin
  select * into v_nf from nf where nfcod = p_nota;
  if not found then
    return query select 0, 'Nota fiscal ' || p_nota || ' não encontrada';
    return;
  end if;
  if not exists (select 1 from cli where cliparcod = v_nf.nfparcod) then
    return query select 0, 'O parceiro da nota fiscal ' || v_nf.nfnum || ' não é cliente';
    return;
  end if;
  if not exists (select 1 from nfi where nfinfcod = p_nota) then
    return query select 0, 'Nota fiscal ' || v_nf.nfnum || ' sem itens';
    return;
  end if;
  v_novo := nextval('pv_pvcod_seq');
  insert into pv (pvempparcod, pvcod, pvnumped, pvcliparcod, pvrcaparcod, pvrcaauxparcod, pvopnfcod, pvplpgcod,
                  pvtccod, pvtipofrete, pvcanal, pvsta, pvsit, pvbloq, pvcadhorario, pvdlanc, pvcadusuparcod,
                  pvhorarioacao, pvacao, pvusuparcodalterando, pvrefpvcod, pvvltotal, pvvltotalate)
  select v_nf.nfempparcod, v_novo, v_novo, v_nf.nfparcod, v_nf.nfrcaparcod, v_nf.nfrcaauxparcod, v_nf.nfopnfcod,
         v_nf.nfplpgcod, v_nf.nftccod, v_nf.nftipofrete,
         (select pvcanal from pv where pvcod = v_nf.nfpvcod and pvempparcod = v_nf.nfempparcod),
         'AP', 'BLOQUEADO', 'N', v_agora, v_agora, p_usuario, v_agora,
         'PEDIDO COPIADO DA NOTA FISCAL ' || v_nf.nfnum || '/' || trim(v_nf.nfserie), 0,
         (select pvcod from pv where pvcod = v_nf.nfpvcod and pvempparcod = v_nf.nfempparcod), 0, 0;
  insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvedes, pviuveun, pviuvemult, pviqtde,
                   pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, pvi_val_vendido, pvivltotal, pvivcre,
                   pvicadhorario, pvicadusuparcod)
  select v_nf.nfempparcod, v_novo, row_number() over (order by i.nfiseq, i.nfiprocod, i.nfiuvecod), i.nfiprocod,
         i.nfiuvecod, coalesce(i.nfiuvedes, u.uvedes), coalesce(i.nfiuveun, i.nfipuveun, u.uveun),
         coalesce(i.nfiuvemult, i.nfipuvemult, u.uvemult), i.nfiqtde, i.nfiqtde, 0,
         coalesce(i.nfivltabunit, i.nfivlunit, i.nfi_val_vendido, round(i.nfivl / nullif(i.nfiqtde, 0), 4)),
         coalesce(i.nfivlunit, i.nfi_val_vendido, round(i.nfivl / nullif(i.nfiqtde, 0), 4)),
         coalesce(i.nfi_val_vendido, i.nfivlunit, round(i.nfivl / nullif(i.nfiqtde, 0), 4)), i.nfivl, i.nficre,
         v_agora, p_usuario
    from nfi i left join uve u on u.uvecod = i.nfiuvecod
   where i.nfinfcod = p_nota;
  update pv set pvvltotal = t.total, pvvltotalate = t.total
    from (select coalesce(sum(pvivltotal), 0) as total from pvi
           where pvipvempparcod = v_nf.nfempparcod and pvipvcod = v_novo) t
   where pvempparcod = v_nf.nfempparcod and pvcod = v_novo;
  return query select v_novo, 'Nota fiscal ' || v_nf.nfnum || ' copiada';
end $$;

-- Invoice cancellation ----------------------------------------------------
-- Why the general cancellation refuses an invoice of entry nature: a
-- customer return (p_devolucao) is cancelled on its own screen, any other
-- entry deleted on the goods entry's.
create function f_recusa_cancelamento_natureza(p_devolucao boolean default true) returns text
language sql immutable as $$
  select case when p_devolucao
              then 'Esta nota fiscal é uma devolução de cliente: cancele-a na tela "Devolução de Cliente".'
              else 'Esta nota fiscal é de entrada: exclua-a na tela "Entrada de Mercadoria".' end
$$;

-- The stock ledger of one outgoing invoice: the stock movements its own
-- posting, edits, cancellations and their reversals wrote, found by the
-- invoice's code every one of them records. Movements written before that
-- code was recorded are found as they were then: by the invoice's company,
-- partner and operation, one of its products and, as document, its code
-- (the other outgoing invoices' save, transfers, returns from a loading and
-- the reversal of a cancellation, told by their origin) or its number (the
-- invoicing run, the counter, deliveries, returns from the screen,
-- cancellations). A number does not tell two series apart, so it is read
-- only for an invoice posted before the code was recorded (none of its own
-- movements records it but its cancellations' and reversals'). Per
-- product, packaging and stock kind: `saida`, what the invoice has taken
-- out of stock and not given back (exits less entries); `devolvido`, what
-- its cancellations gave back and no reversal took again. An operation
-- that moved nothing (an other outgoing invoice whose operation does not
-- move stock) has no rows: nothing to give back.
create function f_nf_estoque(p_nfcod integer)
returns table (procod integer, uvecod integer, uvedes text, uveun text, uvemult numeric, esp text,
               saida numeric, devolvido numeric)
language plpgsql stable as $$
begin
  return query
  select m.estmvprocod, m.estmvuvecod, max(m.estmvuvedes), max(m.estmvuveun), m.estmvuvemult, m.estmvesp::text,
         sum(case when m.estmvnatcod = 'S' then m.estmvqtde else -m.estmvqtde end),
         sum(case when m.estmvorigem = 'CANCELAMENTO NOTA FISCAL' then m.estmvqtde
                  when m.estmvorigem = 'ESTORNO CANCELAMENTO' then -m.estmvqtde else 0 end)
    from (select e.* from estmv e where e.estmvnfcod = p_nfcod
          union all
          select e.* from nf n
            join estmv e on e.estmvnfcod is null and e.estmvempparcod = n.nfempparcod
                        and e.estmvparcod = n.nfparcod and e.estmvopnfcod = n.nfopnfcod
                        and e.estmvprocod in (select nfiprocod from nfi where nfinfcod = n.nfcod)
                        and case when e.estmvorigem in ('ESTORNO CANCELAMENTO', 'SAIDA DE OUTRAS NFES',
                                                        'SAIDA TRANSFERENCIA', 'DEVOLUCAO FORNECEDOR')
                                 then e.estmvdoccod = n.nfcod
                                 else e.estmvdoccod = n.nfnum
                                      and not exists (select 1 from estmv k
                                                       where k.estmvnfcod = n.nfcod
                                                         and coalesce(k.estmvorigem, '') not in
                                                             ('CANCELAMENTO NOTA FISCAL', 'ESTORNO CANCELAMENTO'))
                                      -- A number an older invoice of
                                      -- another series of the partner
                                      -- shares is this invoice's only
                                      -- where the history names its
                                      -- number and series.
                                      and (not exists (select 1 from nf o
                                                        where o.nfempparcod = n.nfempparcod
                                                          and o.nfparcod = n.nfparcod
                                                          and o.nfopnfcod = n.nfopnfcod and o.nfnum = n.nfnum
                                                          and o.nfcod <> n.nfcod
                                                          and trim(coalesce(o.nfserie, ''))
                                                              <> trim(coalesce(n.nfserie, ''))
                                                          and not exists (select 1 from estmv k
                                                                           where k.estmvnfcod = o.nfcod
                                                                             and coalesce(k.estmvorigem, '') not in
                                                                                 ('CANCELAMENTO NOTA FISCAL',
                                                                                  'ESTORNO CANCELAMENTO')))
                                           or position('Nota Fiscal ' || n.nfnum || '/' || trim(coalesce(n.nfserie, ''))
                                                       in coalesce(e.estmvhistorico, '')) > 0) end
           where n.nfcod = p_nfcod) m
   group by m.estmvprocod, m.estmvuvecod, m.estmvuvemult, m.estmvesp;
end $$;

-- The pending stock of one invoice, as f_nf_estoque gives its stock: the
-- pending movements its posting, cancellations and their reversals wrote,
-- found by the invoice's code they record. Per product, packaging and kind:
-- `saida`, what it took out of pending stock and has not given back;
-- `devolvido`, what its cancellations gave back and no reversal took again.
create function f_nf_estoque_pendente(p_nfcod integer)
returns table (procod integer, uvecod integer, uvedes text, uveun text, uvemult numeric, esp text,
               saida numeric, devolvido numeric)
language plpgsql stable as $$
begin
  return query
  select m.estpendmvprocod, m.estpendmvuvecod, max(m.estpendmvuvedes), max(m.estpendmvuveun), m.estpendmvuvemult,
         m.estpendmvesp::text,
         sum(case when m.estpendmvnatcod = 'S' then m.estpendmvqtde else -m.estpendmvqtde end),
         sum(case when m.estpendmvorigem = 'CANCELAMENTO NOTA FISCAL' then m.estpendmvqtde
                  when m.estpendmvorigem = 'ESTORNO CANCELAMENTO' then -m.estpendmvqtde else 0 end)
    from estpendmv m
   where m.estpendmvnfcod = p_nfcod
   group by m.estpendmvprocod, m.estpendmvuvecod, m.estpendmvuvemult, m.estpendmvesp;
end $$;

-- The one stock routine of an invoice's cancellation ('E': gives back what
-- the invoice took and has not given back) and of its reversal ('S': takes
-- again what the cancellations gave back), each through f_insert_estmv and
-- f_insert_estpendmv under the invoice's own partner and operation, so that
-- stock and pending stock always equal their movements and a reversal
-- undoes exactly what the cancellation did. The blocked stock of its
-- products is then recounted: a return to the supplier that took blocked
-- units holds them back again once cancelled, and lets them go again once
-- reversed. The caller holds the products' stock rows and has set the
-- invoice's status first.
create function f_nf_estoque_movimenta(p_nfcod integer, p_natureza text, p_rotina text, p_historico text,
                                       p_usuario integer)
returns void language plpgsql as $$
declare
  n nf%rowtype;
  v_nat text := upper(trim(coalesce(p_natureza, '')));
  i record;
  v_sem integer;
begin
  select * into n from nf where nfcod = p_nfcod;
  if v_nat not in ('E', 'S') then
    raise exception 'Natureza de movimento de estoque inválida: "%". Use E (entrada) ou S (saída).', p_natureza;
  end if;
  for i in select * from f_nf_estoque(p_nfcod) order by procod, uvecod, esp loop
    if v_nat = 'E' and i.saida > 0 then
      perform f_insert_estmv(n.nfempparcod, i.procod, i.uvecod, i.uvedes, i.uveun, i.uvemult, 'E', i.esp, i.saida,
                             p_rotina, p_historico, n.nfnum, p_usuario, n.nfparcod, n.nfopnfcod,
                             'CANCELAMENTO NOTA FISCAL', n.nfcod);
    elsif v_nat = 'S' and i.devolvido > 0 then
      perform f_insert_estmv(n.nfempparcod, i.procod, i.uvecod, i.uvedes, i.uveun, i.uvemult, 'S', i.esp, i.devolvido,
                             p_rotina, p_historico, n.nfcod, p_usuario, n.nfparcod, n.nfopnfcod,
                             'ESTORNO CANCELAMENTO', n.nfcod);
    end if;
  end loop;
  -- A return saved before its pending movements named it has damaged units
  -- whose movements cannot be told from others': cancelling it would give
  -- them to the saleable stock, so it is refused.
  if v_nat = 'E' then
    select l.nfiprocod into v_sem
      from nfi l
     where l.nfinfcod = p_nfcod and coalesce(l.nfiqtdedevolpend, 0) > 0
       and not exists (select 1 from estpendmv m where m.estpendmvnfcod = p_nfcod
                          and m.estpendmvprocod = l.nfiprocod)
     order by l.nfiprocod limit 1;
    if found then
      raise exception 'A nota fiscal %/% tem quantidade pendente do produto % sem os movimentos de estoque pendente que a nota gravou (gravada antes de eles a registrarem): cancelá-la daria as unidades avariadas ao estoque livre. Nada foi gravado.',
        n.nfnum, trim(coalesce(n.nfserie, '')), f_est_produto(v_sem);
    end if;
  end if;
  for i in select * from f_nf_estoque_pendente(p_nfcod) order by procod, uvecod, esp loop
    if v_nat = 'E' and i.saida > 0 then
      perform f_insert_estpendmv(n.nfempparcod, i.procod, i.uvecod, i.uvedes, i.uveun, i.uvemult, 'E', i.esp,
                                 i.saida, p_rotina, p_historico, n.nfnum, p_usuario, n.nfparcod, n.nfopnfcod,
                                 'CANCELAMENTO NOTA FISCAL', n.nfcod);
    elsif v_nat = 'S' and i.devolvido > 0 then
      perform f_insert_estpendmv(n.nfempparcod, i.procod, i.uvecod, i.uvedes, i.uveun, i.uvemult, 'S', i.esp,
                                 i.devolvido, p_rotina, p_historico, n.nfcod, p_usuario, n.nfparcod, n.nfopnfcod,
                                 'ESTORNO CANCELAMENTO', n.nfcod);
    end if;
  end loop;
  perform f_estoque_refaz(n.nfempparcod, 'estqtdebloq',
                          array(select nfiprocod from nfi where nfinfcod = p_nfcod and nfiprocod is not null));
end $$;

-- The documents of the invoice's live instalments ('A', 'E'): what its
-- cancellation cancels with them.
create function f_nf_documentos_vivos(p_nfcod integer, p_empresa integer)
returns table (empresa integer, documento integer)
language plpgsql stable as $$
begin
  return query
    select l.cdecprpgcprempparcod, l.cdedoccod
      from cpr t
      join cprpg p on p.cprpgcprempparcod = t.cprempparcod and p.cprpgcprcod = t.cprcod
      join cde l on l.cdecprpgcprempparcod = p.cprpgcprempparcod and l.cdecprpgcprcod = p.cprpgcprcod
                and l.cdecprpgcod = p.cprpgcod
     where t.cprnfcod = p_nfcod and t.cprempparcod = p_empresa
       and coalesce(p.cprpgsta, 'A') in ('A', 'E');
end $$;

-- Cancels one invoice in the caller's transaction: the invoice to 'EX' with
-- its history row, its goods back as its own stock movements took them (the
-- same kinds, packagings and quantities; nothing for an invoice that moved
-- no stock), its batches back, and its open
-- instalments cancelled ('X') with their open documents ('EX'). The
-- invoice's row is locked first, so of two workstations cancelling one
-- invoice the second waits and then finds it cancelled; nothing is ever
-- given back twice. The sales order is the caller's (its exclusion runs in
-- the same transaction).
-- A document of the invoice that is settled (f_doc_baixado: written off,
-- advanced or in custody) holds money in the cash that only its own
-- reversal gives back: the cancellation is refused, naming the documents,
-- until they are reversed (the cash desk's cancellation of a coupon
-- reverses the write-offs it made first). Its documents are locked before
-- they are read, so a write-off on another workstation is waited for.
create or replace function f_cancelar_nf(p_nfcod integer, p_usuario integer) returns void
language plpgsql as $$
declare
  n nf%rowtype;
  v_modo text;
  v_natureza text;
  v_agora timestamp := localtimestamp(0);
  v_historico text;
  v_baixados text;
  d record;
begin
  select * into n from nf where nfcod = p_nfcod for update;
  if not found then
    raise exception 'Nota fiscal % não encontrada.', p_nfcod;
  end if;
  if trim(coalesce(n.nfsta, '')) = 'EX' then
    raise exception 'Esta nota fical já está cancelada';
  end if;
  -- Entries and customer returns are undone by their own screens, which
  -- know what they posted (stock in, return credit); here they would enter
  -- their goods a second time.
  select upper(trim(coalesce(opnfsta, ''))), upper(trim(coalesce(opnfnat, ''))) into v_modo, v_natureza
    from opnf where opnfcod = n.nfopnfcod;
  if v_natureza = 'E' and n.nfdevolnfcod is not null then
    raise exception '%', f_recusa_cancelamento_natureza();
  elsif v_natureza = 'E' then
    raise exception '%', f_recusa_cancelamento_natureza(false);
  end if;
  v_historico := 'Cancelamento da Nota Fiscal ' || n.nfnum || '/' || trim(coalesce(n.nfserie, ''));
  -- The batches and stock rows it gives back, in the invoicing run's order.
  perform f_trava_estoque_numeracao(n.nfempparcod,
            array(select nfiprocod from nfi where nfinfcod = p_nfcod and nfiprocod is not null
                  union select nfiloteprocod from nfilote where nfilotenfcod = p_nfcod), false);

  -- Its documents under their locks, in the write-offs' order: a settled
  -- one refuses the whole.
  perform 1 from doc
    where (docempparcod, doccod) in (select v.empresa, v.documento
                                       from f_nf_documentos_vivos(p_nfcod, n.nfempparcod) v)
    order by docempparcod, doccod
      for update;
  select string_agg(doccod || ' (' || trim(docsta) || ')', ', ' order by doccod) into v_baixados
    from doc
   where (docempparcod, doccod) in (select v.empresa, v.documento
                                      from f_nf_documentos_vivos(p_nfcod, n.nfempparcod) v)
     and f_doc_baixado(docsta);
  if v_baixados is not null then
    raise exception 'Essa nota possui títulos que já foram baixados, antecipados ou estão em custódia: %. '
                    'Estorne-os no financeiro e cancele a nota de novo.', v_baixados;
  end if;

  update nfs set nfsdhf = v_agora
   where nfsnfempparcod = n.nfempparcod and nfsnfparcod = n.nfparcod and nfsnfnum = n.nfnum
     and nfsnfserie = n.nfserie and nfsdhf is null;
  update nf set nfsta = 'EX' where nfcod = p_nfcod;
  insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsobs, nfsparcod)
  values (n.nfempparcod, n.nfparcod, n.nfnum, n.nfserie, 'EX', v_agora, 'Nota fiscal cancelada.', p_usuario);

  -- The goods back exactly as the invoice's own movements took them.
  perform f_nf_estoque_movimenta(p_nfcod, 'E', 'Cancelamento de Nota Fiscal', v_historico, p_usuario);

  -- The batches back, exactly as the posting moved them.
  perform f_nf_lotes_movimenta(p_nfcod, 'E', v_modo, 'Cancelamento de Nota Fiscal', v_historico, p_usuario);

  -- Open documents of open instalments first (found through the
  -- instalments' status, before it changes), then the instalments.
  for d in select docempparcod, doccod from doc
            where coalesce(docsta, '') not in ('FT', 'EX', 'RN')
              and (docempparcod, doccod) in (select v.empresa, v.documento
                                               from f_nf_documentos_vivos(p_nfcod, n.nfempparcod) v)
            order by docempparcod, doccod
              for update loop
    update doc set docsta = 'EX', docdsta = v_agora where docempparcod = d.docempparcod and doccod = d.doccod;
    insert into docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, docsfunparcod)
    values (d.docempparcod, d.doccod, 'EX', v_agora, p_usuario);
  end loop;
  update cprpg set cprpgsta = 'X', cprpgobs = v_historico
    from cpr
   where cprnfcod = p_nfcod and cprempparcod = n.nfempparcod
     and cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod
     and coalesce(cprpgsta, 'A') in ('A', 'E');
end $$;

-- A return's items are saved with their quantities and the amounts prorated
-- from the sale; the details that do not depend on the quantity (tax group
-- and its codes, calculation modes, rates, CSTs and the product's texts) are
-- completed here from the sale item they return (same product and
-- packaging). Only empty columns are filled; an invoice that returns no
-- sale is left as it is.
create function f_atualizar_nfidet(p_nfcod integer) returns void language plpgsql as $$
declare
  v_venda integer;
begin
  select nfdevolnfcod into v_venda from nf where nfcod = p_nfcod;
  if v_venda is null then
    return;
  end if;
  update nfi d set
    nfigtcod            = coalesce(d.nfigtcod, s.nfigtcod),
    nfigtcst            = coalesce(d.nfigtcst, s.nfigtcst),
    nfigtcfopcod        = coalesce(d.nfigtcfopcod, s.nfigtcfopcod),
    nfigtcsosncod       = coalesce(d.nfigtcsosncod, s.nfigtcsosncod),
    nfigtmens           = coalesce(d.nfigtmens, s.nfigtmens),
    nfimodbcicms        = coalesce(d.nfimodbcicms, s.nfimodbcicms),
    nfimodbcicmsret     = coalesce(d.nfimodbcicmsret, s.nfimodbcicmsret),
    nficsosncod         = coalesce(d.nficsosncod, s.nficsosncod),
    nfialiqcredsn       = coalesce(d.nfialiqcredsn, s.nfialiqcredsn),
    nfipercredbcicms    = coalesce(d.nfipercredbcicms, s.nfipercredbcicms),
    nfipercredbcicmsst  = coalesce(d.nfipercredbcicmsst, s.nfipercredbcicmsst),
    nfialiqiva          = coalesce(d.nfialiqiva, s.nfialiqiva),
    nfialiqipi          = coalesce(d.nfialiqipi, s.nfialiqipi),
    nfialiqpis          = coalesce(d.nfialiqpis, s.nfialiqpis),
    nfialiqcofins       = coalesce(d.nfialiqcofins, s.nfialiqcofins),
    nfialiqfcp          = coalesce(d.nfialiqfcp, s.nfialiqfcp),
    nfifcpaliqicms      = coalesce(d.nfifcpaliqicms, s.nfifcpaliqicms),
    nfialiqfcpst        = coalesce(d.nfialiqfcpst, s.nfialiqfcpst),
    nfialiqicmsefet     = coalesce(d.nfialiqicmsefet, s.nfialiqicmsefet),
    nfipis_cst          = coalesce(d.nfipis_cst, s.nfipis_cst),
    nficofins_cst       = coalesce(d.nficofins_cst, s.nficofins_cst),
    nfiipi_cst          = coalesce(d.nfiipi_cst, s.nfiipi_cst),
    nfiinfadprod        = coalesce(d.nfiinfadprod, s.nfiinfadprod),
    nfiproref           = coalesce(d.nfiproref, s.nfiproref),
    nfiuvenf            = coalesce(d.nfiuvenf, s.nfiuvenf)
  from nfi s
  where d.nfinfcod = p_nfcod
    and s.nfinfcod = v_venda and s.nfiprocod = d.nfiprocod and s.nfiuvecod = d.nfiuvecod;
end $$;
