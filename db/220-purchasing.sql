-- Purchase orders, blind entry and supplier returns.

create sequence entrcega_entrcegacodigo_seq;
create table entrcega (
  entrcegacodigo       integer,
  entrceganfcod        integer,
  entrcegasta          varchar(2),
  entrcegacadusuparcod integer,
  entrcegacadhorario   timestamp,
  entrcegaaltusuparcod integer,
  entrcegaalthorario   timestamp,
  entrcegaacao         text,
  primary key (entrcegacodigo)
);

create table entrcegai (
  entrcegaientrcegacodigo integer,
  entrcegaiprocod         integer,
  entrcegaiuvecod         integer,
  entrcegaiqtdenf         numeric,
  entrcegaiqtdeconfer     numeric,
  entrcegaiqtdedevol      numeric,
  entrcegaiobs            text,
  entrcegaicadusuparcod   integer,
  entrcegaicadhorario     timestamp,
  entrcegaialtusuparcod   integer,
  entrcegaialthorario     timestamp,
  primary key (entrcegaientrcegacodigo, entrcegaiprocod),
  foreign key (entrcegaientrcegacodigo) references entrcega on delete cascade deferrable initially deferred
);

create sequence pc_pccod_seq;
create table pc (
  pccod                  integer,
  pccadusuparcod         integer,
  pccadhorario           timestamp,
  pcaltusuparcod         integer,
  pcalthorario           timestamp,
  pcacao                 text,
  pcempparcod            integer,
  pcsta                  char(2),
  pcforparcod            integer,
  pcopnfcod              integer,
  pcplpgcod              integer,
  pccol                  integer,
  pctccod                integer,
  pcvltotal              numeric,
  pcrepparcod            integer,
  pcobs                  text,
  pcdtprog               date,
  pctipofrete            char(1),
  pcqtdedias             numeric,
  pcvlfrete              numeric,
  pcvlst                 numeric,
  pcvlipi                numeric,
  pcvloutrasdesp         numeric,
  pcvldespforn           numeric,
  pcvldesc               numeric,
  pcvlicms               numeric,
  pcvlpiscofins          numeric,
  pcvt                   numeric,
  pcvt_prcontabil        numeric,
  pcvt_vbcicms           numeric,
  pcvt_vicms             numeric,
  pcvt_vbcicmsret        numeric,
  pcvt_subtrib           numeric,
  pcvt_custo_frete       numeric,
  pcvt_custo_vipi        numeric,
  pcvt_custo_outras_desp numeric,
  pcvt_visento           numeric,
  pcvt_voutros           numeric,
  pcvt_vseguro           numeric,
  pcvt_vdesc             numeric,
  pcqtdetitensent        integer,
  pcvtent                numeric,
  pcfunparcod            integer,
  pc_pcsobs              text,
  pcdpe                  date,
  pcea                   char(1),
  primary key (pccod)
);
create index pc_pcempparcod_pccadhorario on pc (pcempparcod, pccadhorario);

create table pci (
  pcicadusuparcod            integer,
  pcicadhorario              timestamp,
  pcialtusuparcod            integer,
  pcialthorario              timestamp,
  pciacao                    text,
  pcipcempparcod             integer,
  pcipccod                   integer,
  pciprocod                  integer,
  pciuvecod                  integer,
  pciuvedes                  varchar(60),
  pciuveun                   varchar(10),
  pciuvemult                 numeric,
  pcimultentr                numeric,
  pciqtde                    numeric,
  pcivl                      numeric,
  pcivlun                    numeric,
  pcipercfrete               numeric,
  pcivlunfrete               numeric,
  pcivlfrete                 numeric,
  pcipercipi                 numeric,
  pcivlunipi                 numeric,
  pcivlipi                   numeric,
  pcipercst                  numeric,
  pcivlunst                  numeric,
  pcivlst                    numeric,
  pcipercoutrasdesp          numeric,
  pcivlunoutrasdesp          numeric,
  pcivloutrasdesp            numeric,
  pcipercoutrasdespforn      numeric,
  pcivlunoutrasdespforn      numeric,
  pcivloutrasdespforn        numeric,
  pcipercdesc                numeric,
  pcivlundesc                numeric,
  pcivldesc                  numeric,
  pciperccredicms            numeric,
  pcivluncredicms            numeric,
  pcivlcredicms              numeric,
  pciperccredpiscofins       numeric,
  pcivluncredpiscofins       numeric,
  pcivlcredpiscofins         numeric,
  pcicustocompra             numeric,
  pcicustoreal               numeric,
  pcivlvensug                numeric,
  pciqtdeent                 numeric,
  pcidue                     timestamp,
  pciuvessegcod              integer,
  pciprcompra                numeric,
  pcivendor                  numeric,
  pcialiqicms                numeric,
  pci_custo_frete            numeric,
  pci_valor_seguro           numeric,
  pci_valor_vbcicms          numeric,
  pci_valor_visento          numeric,
  pci_valor_voutros          numeric,
  pci_valor_vbcicmsret       numeric,
  pci_subtrib_subtrib        numeric,
  pci_valor_vdesc            numeric,
  pci_custo_outras_desp      numeric,
  pci_custo_vipi             numeric,
  pcigtcst                   text,
  pcigtcfopcod               integer,
  pci_custoadic_desp_fin     numeric,
  pci_custoadic_bon_prod     numeric,
  pci_custoadic_bon_valor    numeric,
  pcigtpauta                 numeric,
  pcigtpautaret              numeric,
  pci_valor_gtpercrbcicms    numeric,
  pci_valor_gtpercrbcicmsret numeric,
  pci_subtrib_perc_iva       numeric,
  pci_subtrib_perc_subtrib   numeric,
  pcigtcsosncod              integer,
  pci_credicms_perc          numeric,
  pci_credicms               numeric,
  pcipis                     numeric,
  pcipis_cst                 text,
  pcipis_aliqvalor           numeric,
  pcipis_percred             numeric,
  pcicofins                  numeric,
  pcicofins_cst              text,
  pcicofins_aliqvalor        numeric,
  pcicofins_percred          numeric,
  primary key (pcipccod, pciprocod)
);
create index pci_pciprocod on pci (pciprocod);
create index pci_pcipcempparcod on pci (pcipcempparcod);

create table pcpg (
  pcpgpcempparcod integer,
  pcpgpccod       integer,
  pcpgcod         integer,
  pcpgvl          numeric,
  pcpgtccod       integer,
  pcpgdtvenc      date,
  pcpgvalor       numeric,
  pcpgdvenc       date,
  pcpgpz          integer,
  pcpgperc        numeric,
  primary key (pcpgpccod, pcpgcod)
);
create index pcpg_pcpgpcempparcod on pcpg (pcpgpcempparcod);

-- The products a supplier delivers to a company, as the purchase
-- suggestion list starts from them.
create index fpe_fpeforparcod_fpeempparcod on fpe (fpeforparcod, fpeempparcod);

-- Purchase orders: what is on order ---------------------------------------
-- What each product of a company has on order, one row per line of its open
-- ('AA') purchase orders, in product packagings.
create function f_compra_linhas(p_emp integer)
returns table (procod integer, qtde numeric) language sql stable as $$
  select i.pciprocod, coalesce(i.pciqtde, 0) * coalesce(i.pciuvemult, 1)
    from pc p
    join pci i on i.pcipccod = p.pccod
   where p.pccod > 0 and p.pcempparcod = p_emp and p.pcsta = 'AA'
$$;

-- The quantities on order of a company (est.estqtdecompra, and its twin)
-- recounted from its open purchase orders, under the company's stock lock:
-- two workstations saving orders at once recount one after the other, and
-- the second counts what the first committed.
create function f_tratar_estoquecompra(p_emp integer)
returns void language plpgsql as $$
begin
  perform f_trava_estoque_empresa(p_emp);
  perform f_estoque_refaz(p_emp, 'estqtdecompra', null);
end $$;

-- A purchase order as stored, its header, lines and instalments: every
-- write to any of them since a screen read the order gives another answer.
-- The order screen reads it with the order and its save compares it under
-- the order's row lock, so that a screen showing an outdated order does not
-- write its header, totals and lines over what another workstation saved.
create function f_pedido_compra_versao(p_pc integer)
returns text language sql stable as $$
  select md5(p.xmin::text
             || '|' || coalesce((select string_agg(i.xmin::text, ',' order by i.pciprocod)
                                   from pci i where i.pcipccod = p.pccod), '')
             || '|' || coalesce((select string_agg(g.xmin::text, ',' order by g.pcpgcod)
                                   from pcpg g where g.pcpgpccod = p.pccod), ''))
    from pc p where p.pccod = p_pc
$$;

-- A copy of a purchase order as a new open order: the header, lines and
-- instalments, numbered from pc_pccod_seq, created now by the user. The
-- programmed delivery and the due dates keep their distance from the
-- creation day; what the receipt of the source wrote (quantities and value
-- received, its status text) and the deletion's observation are not copied.
-- Answers the new number; an unknown order raises.
create function f_pedido_compra_salvar_como(p_pc integer, p_usu integer)
returns integer language plpgsql as $$
declare
  c pc%rowtype;
  i pci%rowtype;
  g pcpg%rowtype;
  v_agora timestamp := now();
  v_dias integer;
  v_novo integer;
begin
  select * into c from pc where pccod = p_pc;
  if not found then
    raise exception 'Pedido de compra % não encontrado.', p_pc;
  end if;
  v_novo := nextval('pc_pccod_seq');
  v_dias := coalesce(v_agora::date - c.pccadhorario::date, 0);
  if c.pcsta = 'EX' then
    c.pcobs := null;
  end if;
  c.pccod := v_novo;
  c.pcsta := 'AA';
  c.pccadusuparcod := p_usu;
  c.pccadhorario := v_agora;
  c.pcaltusuparcod := null;
  c.pcalthorario := null;
  c.pcacao := null;
  c.pcdtprog := c.pcdtprog + v_dias;
  c.pcdpe := c.pcdtprog;
  c.pcqtdetitensent := null;
  c.pcvtent := null;
  c.pcfunparcod := null;
  c.pc_pcsobs := null;
  insert into pc select (c).*;
  for i in select * from pci where pcipccod = p_pc order by pciprocod loop
    i.pcipccod := v_novo;
    i.pcicadusuparcod := p_usu;
    i.pcicadhorario := v_agora;
    i.pcialtusuparcod := null;
    i.pcialthorario := null;
    i.pciacao := null;
    i.pciqtdeent := null;
    i.pcidue := null;
    insert into pci select (i).*;
  end loop;
  for g in select * from pcpg where pcpgpccod = p_pc order by pcpgcod loop
    g.pcpgpccod := v_novo;
    g.pcpgdtvenc := g.pcpgdtvenc + v_dias;
    g.pcpgdvenc := g.pcpgdtvenc;
    insert into pcpg select (g).*;
  end loop;
  perform f_tratar_estoquecompra(c.pcempparcod);
  return v_novo;
end $$;
