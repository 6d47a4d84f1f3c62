-- Import processes.

create sequence pi_picod_seq;
create table pi (
  picod          integer,
  picadusuparcod integer,
  picadhorario   timestamp,
  pialtusuparcod integer,
  pialthorario   timestamp,
  piempparcod    integer,
  piparcod       integer,
  pista          char(2),
  pivl           numeric,
  pivlpro        numeric,
  pibcicms       numeric,
  pivlicms       numeric,
  pivlfrete      numeric,
  pivldesc       numeric,
  pivlisento     numeric,
  pivlipi        numeric,
  pivloutrasdesp numeric,
  pibcicmsst     numeric,
  pivlicmsst     numeric,
  pivlseguro     numeric,
  pivloutros     numeric,
  pivol          numeric,
  pinumvol       numeric,
  pitipofrete    char(1),
  pipesobruto    numeric,
  pipesoliq      numeric,
  piobs          text,
  pivldolar      numeric,
  pivldolarfrete numeric,
  pitaxafuel     numeric,
  piadicao       integer,
  pitaxaforn     numeric,
  pitaxaorigem   numeric,
  pinum          text,
  piptax         numeric,
  picliparcod    integer,
  pinumproc      text,
  pidolarptax    numeric,
  primary key (picod)
);
create index pi_piempparcod on pi (piempparcod);

create table pii (
  piipicod                 integer,
  piiprocod                integer,
  piiuvecod                integer,
  piipiempparcod           integer,
  piipiparcod              integer,
  piiseq                   integer,
  piiforparcod             integer,
  piicadusuparcod          integer,
  piicadhorario            timestamp,
  piialtusuparcod          integer,
  piialthorario            timestamp,
  piiuvedes                varchar(60),
  piiuveun                 varchar(10),
  piiuvemult               numeric,
  piiqtde                  numeric,
  piivl                    numeric,
  piivlunit                numeric,
  piivltabunit             numeric,
  piivlfrete               numeric,
  piialiqfrete             numeric,
  piivlmarinhamerc         numeric,
  piitaxaforn              numeric,
  piitaxaorigem            numeric,
  piivlseguro              numeric,
  piiimpvlsiscomex         numeric,
  piivldespnrat            numeric,
  piivloutrasdesp          numeric,
  piivloutrasdespforn      numeric,
  piivldesc                numeric,
  piivldesprat             numeric,
  piivlfreteconhecfrete    numeric,
  piiimpaliqii             numeric,
  piiimpbcii               numeric,
  piiimpvlii               numeric,
  piialiqipi               numeric,
  piibcipi                 numeric,
  piivlipi                 numeric,
  piialiqpis               numeric,
  piibcpis                 numeric,
  piivlpis                 numeric,
  piialiqcofins            numeric,
  piibccofins              numeric,
  piivlcofins              numeric,
  piialiqicms              numeric,
  piibcicms                numeric,
  piivlicms                numeric,
  piivlisento              numeric,
  piivloutros              numeric,
  piiaprovcredicms         varchar(1),
  piiaprovcredipi          varchar(1),
  piiaprovcredpiscofins    varchar(1),
  pii_periodo_armazenagem  integer,
  piivlarmazenagem         numeric,
  piitaxadestbrl           numeric,
  piiasstecnica            numeric,
  piivlfreteporto          numeric,
  piivlfretecliente        numeric,
  piitaxabancaria          numeric,
  piivlpautaicms           numeric,
  piipercredbcicms         numeric,
  piibcicmsst              numeric,
  piivlpautaicmsst         numeric,
  piipercredbcicmsst       numeric,
  piialiqicmsst            numeric,
  piivlicmsst              numeric,
  piivlpautaipi            numeric,
  piivlpautapis            numeric,
  piivlpautacofins         numeric,
  piibcqtpis               numeric,
  piibcqtcofins            numeric,
  piiimpvliof              numeric,
  piivldespaduaneira       numeric,
  piiimpnumadicao          integer,
  piialiqiva               numeric,
  piicustocompra           numeric,
  piicustoreal             numeric,
  piivlvensug              numeric,
  piicfopcod               integer,
  piicstcod                text,
  piicsosncod              integer,
  piialiqcredsn            numeric,
  piivlcredicmssn          numeric,
  piicstipicod             text,
  piicstpiscofinscod       text,
  piipuvecod               integer,
  piipuvedes               text,
  piipuveun                text,
  piipuvemult              numeric,
  piipqtde                 numeric,
  piipvltabunit            numeric,
  piipvlunit               numeric,
  piiuvenf                 integer,
  piiqtdedevolpend         numeric,
  piiloteqtdedevolpend     numeric,
  piiimpdecimportnum       text,
  piiimpdecimportdt        date,
  piiimpcodexportador      text,
  piiimpufdesembaraco      text,
  piiimplocaldesembaraco   text,
  piiimpdtdesembaraco      date,
  piibasedebcred           numeric,
  piivlfretecusto          numeric,
  piivlipicusto            numeric,
  piivlicmsstcusto         numeric,
  piivloutrasdespcusto     numeric,
  piivloutrasdespforncusto numeric,
  piiqtdefalta             numeric,
  piiqtdecorte             numeric,
  piidifalpercfcpdest      numeric,
  piidifalpercicmsdest     numeric,
  piidifalpercpartdest     numeric,
  piidifalvlfcpdest        numeric,
  piidifalvlicmsdest       numeric,
  piidifalvlicms           numeric,
  piialiqicmsentr          numeric,
  piiinfadprod             text,
  piiqtdedevolreprocesso   numeric,
  piialiqefet              numeric,
  piifcpaliqicms           numeric,
  piifcpvlqicms            numeric,
  piifcpaliqicmsst         numeric,
  piifcpvlqicmsst          numeric,
  piialiqicmsefet          numeric,
  piiproref                text,
  piialiqicmsstentr        numeric,
  piiivaentr               numeric,
  piibcfcp                 numeric,
  piialiqfcp               numeric,
  piibcfcpst               numeric,
  piialiqfcpst             numeric,
  piivlfcp                 numeric,
  piivlfcpst               numeric,
  piibcicmsefet            numeric,
  piivlicmsefet            numeric,
  primary key (piipicod, piiprocod, piiuvecod)
);
create index pii_piipiempparcod on pii (piipiempparcod);

create table piod (
  piodpicod       integer,
  piodcod         integer,
  piodpiempparcod integer,
  pioddlan        date,
  piodtopcod      integer,
  piodvldolar     numeric,
  piodvc          numeric,
  piodforparcod   integer,
  piodpiparcod    integer,
  piodopnfcod     integer,
  pioddvenc       date,
  piodtccod       integer,
  piodobs         varchar(254),
  primary key (piodpicod, piodcod)
);
create index piod_piodpiempparcod on piod (piodpiempparcod);

create table pitop (
  pitopcod                  integer,
  pitopdes                  text,
  pitoptipo                 text,
  pitopperc                 numeric,
  pitoppercpeso             numeric,
  pitopvlmin                numeric,
  pitop_periodo_armazenagem integer,
  primary key (pitopcod)
);
create index pitop_pitopdes_trgm on pitop using gin (upper(pitopdes::varchar(254)) gin_trgm_ops);

create table siscomex (
  sisadicao integer,
  sisvalor  numeric,
  primary key (sisadicao)
);

create table zona_frete (
  zona_fretezonacod integer,
  zona_fretecod     integer,
  zona_fretepesoini numeric,
  zona_fretepesofim numeric,
  zona_fretevalor   numeric,
  primary key (zona_fretezonacod, zona_fretecod)
);

-- The items' costs of an import proposal, run after each save. Purchase
-- cost: the line's value with everything the supplier charges on the way
-- (IPI, freight, insurance, expenses, ST) less the discount. Real cost: the
-- purchase cost plus the import's own charges (II, AFRMM, Siscomex) less
-- the taxes the company takes back as credit (ICMS, IPI, PIS and COFINS,
-- each by its flag). Both are line totals in the proposal's currency.
create function f_calcular_custo_pii(p_picod integer) returns void
language plpgsql as $$
begin
  update pii set
    piicustocompra = f_arredonda(c.compra, 2),
    piicustoreal = f_arredonda(c.compra + c.importacao - c.creditos, 2)
  from (
    select piipicod as picod, piiprocod as procod, piiuvecod as uvecod,
           coalesce(piivl,0) + coalesce(piivlipi,0) + coalesce(piivldespnrat,0) + coalesce(piivloutrasdesp,0)
             + coalesce(piivloutrasdespforn,0) + coalesce(piivlfrete,0) + coalesce(piivlfreteconhecfrete,0)
             + coalesce(piivlseguro,0) + coalesce(piivlicmsst,0) - coalesce(piivldesc,0) as compra,
           coalesce(piiimpvlii,0) + coalesce(piivlmarinhamerc,0) + coalesce(piiimpvlsiscomex,0) as importacao,
           case when piiaprovcredicms = 'S' then coalesce(piivlicms,0) else 0 end
             + case when piiaprovcredipi = 'S' then coalesce(piivlipi,0) else 0 end
             + case when piiaprovcredpiscofins = 'S' then coalesce(piivlpis,0) + coalesce(piivlcofins,0) else 0 end
             as creditos
    from pii where piipicod = p_picod
  ) c
  where piipicod = c.picod and piiprocod = c.procod and piiuvecod = c.uvecod;
end
$$;
