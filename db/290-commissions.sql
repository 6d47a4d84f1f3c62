-- Commissions, goals, visits and campaigns.

create sequence seq_camp;
create table camp (
  campcod       integer,
  campdes       varchar(40),
  campsigla     varchar(1),
  campdlanc     timestamp,
  campfunparcod integer,
  campdini      date,
  campdfim      date,
  primary key (campcod)
);
create index camp_campdes_trgm on camp using gin (upper(campdes::varchar(254)) gin_trgm_ops);

create sequence seq_canal_atendimento;
create table canal_atendimento (
  ca_cod            integer,
  ca_des            varchar(40),
  ca_dt_vinc_inicio date,
  ca_dt_vinc_final  date,
  ca_ativo          varchar(1),
  primary key (ca_cod)
);
create index canal_atendimento_ca_des_trgm on canal_atendimento using gin (upper(ca_des::varchar(254)) gin_trgm_ops);

create sequence categoriafrota_categfrotacod_seq;
create table categoriafrota (
  categfrotacod        integer,
  categfrotades        varchar(80),
  categfrotacapacidade numeric,
  primary key (categfrotacod)
);
create index categoriafrota_categfrotades_trgm on categoriafrota using gin (upper(categfrotades::varchar(254)) gin_trgm_ops);

create sequence seq_ce;
create table ce (
  cecod   integer,
  cedes   varchar(40),
  cesigla varchar(1),
  primary key (cecod)
);
create index ce_cedes_trgm on ce using gin (upper(cedes::varchar(254)) gin_trgm_ops);

create sequence comissao_comisscod_seq;
create table comissao (
  comisscod           integer,
  comisssta           varchar(1),
  comisstipo          varchar(10),
  comisscatcomcod     integer,
  comisscecod         integer,
  comissempparcod     integer,
  comissplpgcod       integer,
  comissgrupoclicod   integer,
  comissgrupoclisigla varchar(10),
  comissperccom       numeric,
  comisspercdesc      numeric,
  comisspercinter     numeric,
  comisspercded       numeric,
  comisspercmin       numeric,
  comisspercmax       numeric,
  comisscadusuparcod  integer,
  comisscadhorario    timestamp,
  comissaltusuparcod  integer,
  comissalthorario    timestamp,
  primary key (comisscod)
);
alter table comissao alter column comisscod set default nextval('comissao_comisscod_seq');
alter sequence comissao_comisscod_seq owned by comissao.comisscod;
create index comissao_comissempparcod on comissao (comissempparcod);

create sequence comissaoregiao_comissregcod_seq;
create table comissaoregiao (
  comissregcod   integer,
  comissregdes   varchar(80),
  comissregkmde  numeric,
  comissregkmate numeric,
  primary key (comissregcod)
);
create index comissaoregiao_comissregdes_trgm on comissaoregiao using gin (upper(comissregdes::varchar(254)) gin_trgm_ops);

create sequence comissaoviagem_comissviagcod_seq;
create table comissaoviagem (
  comissviagcod           integer,
  comissviagcomissregcod  integer,
  comissviagcategfrotacod integer,
  comissviagvlpton        numeric,
  comissviagvlptab        numeric,
  comissviagcadusuparcod  integer,
  comissviagcadhorario    timestamp,
  comissviagaltusuparcod  integer,
  comissviagalthorario    timestamp,
  primary key (comissviagcod)
);

create sequence contratoverba_contratoverbacod_seq;
create table contratoverba (
  contratoverbacod              integer,
  contratoverbaempparcod        integer,
  contratoverbadistri_cod       integer,
  contratoverbaforparcod        integer,
  contratoverbarepdes           char(150),
  contratoverbarepcnpjcpf       char(20),
  contratoverbatipoverba        varchar(20),
  contratoverbavalortotal       numeric,
  contratoverbadtinicio         date,
  contratoverbadtfim            date,
  contratoverbadtpag            date,
  contratoverbafinalidade       varchar(50),
  contratoverbamargemcompensada varchar(5),
  contratoverbastatus           varchar(20),
  contratoverbaobs              text,
  contratoverbadocanexo         text,
  primary key (contratoverbacod)
);
create index contratoverba_contratoverbaempparcod on contratoverba (contratoverbaempparcod);

create table cota_venda (
  cv_ven_id integer,
  cv_pro_id integer,
  cv_qtde   integer,
  primary key (cv_ven_id, cv_pro_id)
);

create sequence seq_cr;
create table cr (
  crcod   integer,
  crdes   varchar(40),
  crdesc  numeric,
  crsigla varchar(2),
  primary key (crcod)
);
create index cr_crdes_trgm on cr using gin (upper(crdes::varchar(254)) gin_trgm_ops);

create table crce (
  crceempparcod integer,
  crcecrcod     integer,
  crcececod     integer,
  crceperccom   numeric,
  crcepercdesc  numeric,
  crcepercded   numeric,
  crcepercinter numeric,
  crcepercmin   numeric,
  crcecarencia  numeric default 0,
  primary key (crceempparcod, crcecrcod, crcececod)
);

create table crtc (
  crtcempparcod integer,
  crtccrcod     integer,
  crtctccod     integer,
  crtcperccom   numeric,
  crtcpercdesc  numeric,
  crtcpercded   numeric,
  primary key (crtcempparcod, crtccrcod, crtctccod)
);

create sequence seq_fa;
create table fa (
  facod              integer,
  faempparcod        integer,
  facadusuparcod     integer,
  faprotocolo        varchar(40),
  fadtlanc           timestamp,
  fadtfech           date,
  facliparcod        integer,
  facfparcod         integer,
  fanfcod            integer,
  fanfnum            integer,
  fanfserie          varchar(3),
  favl               numeric,
  facanal            varchar(20),
  fadtencaminhamento date,
  fadepecod          integer,
  fareclamante       varchar(120),
  fafinalizado       char(1),
  fasta              varchar(2),
  faurl              varchar(254),
  primary key (facod)
);
create index fa_faempparcod on fa (faempparcod);

create table fai (
  faifacod   integer,
  faiprocod  integer,
  faiprovl   numeric,
  faidefeito varchar(254),
  faiobs     varchar(254),
  primary key (faifacod, faiprocod)
);

create sequence meta_metacod_seq;
create table meta (
  metacod        integer,
  metausuparcod  integer,
  metahorario    timestamp,
  metades        varchar(254),
  metasta        char(1),
  metadtini      date,
  metadtfim      date,
  metanumdia     integer,
  metagrupo      varchar(60),
  metaitem       varchar(60),
  metatipopremio char(1),
  metavlpremio   numeric,
  primary key (metacod)
);
create index meta_metades_trgm on meta using gin (upper(metades::varchar(254)) gin_trgm_ops);

create table meta_cliente (
  mc_cliparcod   integer,
  mc_valor       numeric,
  mc_mix         integer,
  mc_bonus_valor numeric,
  mc_bonus_mix   numeric,
  primary key (mc_cliparcod)
);

create table meta_dia (
  md_rcaparcod       integer,
  md_mestre_cod      integer,
  md_tipo_meta       integer,
  md_data            timestamp,
  md_fat_valor       numeric,
  md_fat_tipo_premio char(1),
  md_fat_premio      numeric,
  md_mix_valor       numeric,
  md_mix_tipo_premio char(1),
  md_mix_premio      numeric,
  -- The company whose goal this is (after the ten columns that are written
  -- by position).
  md_empparcod       integer not null
);
create index meta_dia_md_rcaparcod_md_mestre_cod_md_data on meta_dia (md_rcaparcod, md_mestre_cod, md_data);

create table meta_rca (
  mr_rcaparcod   integer,
  mr_valor       numeric,
  mr_mix         integer,
  mr_bonus_valor numeric,
  mr_bonus_mix   numeric,
  primary key (mr_rcaparcod)
);

create table meta_vendedor_apoio (
  mva_rcaparcod           integer,
  mva_valor_ativo         numeric,
  mva_valor_passivo       numeric,
  mva_mix_ativo           integer,
  mva_mix_passivo         integer,
  mva_bonus_valor_ativo   numeric,
  mva_bonus_valor_passivo numeric,
  mva_bonus_mix_ativo     numeric,
  mva_bonus_mix_passivo   numeric,
  primary key (mva_rcaparcod)
);

create table metai (
  metaimetacod         integer,
  metaigrupocod        integer,
  metaiitemcod         integer,
  metaiobjvl           numeric(14,4),
  metaiobjqt           numeric(14,4),
  metaiobjpeso         numeric(14,4),
  metaiobjlitro        numeric(14,4),
  metaiobjvltipo       char(1),
  metaiobjvlpremio     numeric(14,4),
  metaiobjposprotipo   char(1),
  metaiobjpospro       numeric(14,4),
  metaiobjpospropremio numeric(14,4),
  metaiobjposclitipo   char(1),
  metaiobjposcli       numeric(14,4),
  metaiobjposclipremio numeric(14,4),
  constraint pk_metai primary key (metaimetacod, metaigrupocod, metaiitemcod)
);

create table metarcadistri (
  mrd_rcaparcod       integer,
  mrd_mestre_cod      integer,
  mrd_tipo_meta       integer,
  mrd_mes             integer,
  mrd_ano             integer,
  mrd_qtde_diasuteis  integer,
  mrd_fat_valor       numeric,
  mrd_fat_tipo_premio char(1),
  mrd_fat_premio      numeric,
  mrd_mix_valor       numeric,
  mrd_mix_tipo_premio char(1),
  mrd_mix_premio      numeric,
  -- The company whose goal this is: two companies that share a seller and a
  -- kind of business line each keep their own month (after the twelve
  -- columns that are written by position).
  mrd_empparcod       integer not null,
  constraint metarcadistri_pkey
    primary key (mrd_empparcod, mrd_rcaparcod, mrd_mestre_cod, mrd_tipo_meta, mrd_mes, mrd_ano)
);

create table tm (
  tmcod integer,
  tmdes varchar(40),
  primary key (tmcod)
);
create index tm_tmdes_trgm on tm using gin (upper(tmdes::varchar(254)) gin_trgm_ops);

create sequence utilizacaodoc_utilizacaodoccod_seq;
create table utilizacaodoc (
  utilizacaodoccod                integer,
  utilizacaodocutilizacaoverbacod integer,
  utilizacaodocdoccod             integer,
  utilizacaodocvalor              numeric,
  primary key (utilizacaodoccod)
);

create table utilizacaonota (
  utilizacaonotacontrverbacod integer,
  utilizacaonotanfcod         integer,
  utilizacaonotanfnum         integer,
  utilizacaonotanfserie       varchar(3),
  utilizacaonotanfparcod      integer,
  primary key (utilizacaonotacontrverbacod, utilizacaonotanfcod)
);

create sequence utilizacaoverba_utilizacaoverbacod_seq;
create table utilizacaoverba (
  utilizacaoverbacod            integer,
  utilizacaoverbacontrverbacod  integer,
  utilizacaoverbanfcod          integer,
  utilizacaoverbavalorutilizado numeric,
  utilizacaoverbatipouso        text,
  utilizacaoverbadtutilizacao   timestamp,
  utilizacaoverbafunparcod      integer,
  utilizacaoverbaobs            text,
  utilizacaoverbasta            char(2),
  utilizacaoverbadtlan          date,
  utilizacaoverbadtsta          date,
  primary key (utilizacaoverbacod)
);

create sequence seq_visita_comentario;
create table visita_comentario (
  vc_id          integer,
  vc_visitas_cod integer,
  vc_c_lido      char(1),
  vc_c_usuparcod integer,
  vc_c_data      timestamp,
  vc_comentario  text,
  vc_r_lida      char(1),
  vc_r_usuparcod integer,
  vc_r_data      timestamp,
  vc_resposta    text,
  primary key (vc_id)
);

create sequence visitas_visitas_cod_seq;
create table visitas (
  visitas_cod                   integer,
  visitas_cliparcod             integer,
  visitas_dlan                  timestamp default now(),
  visitas_data_agendamento      timestamp,
  visitas_data_realizacao       timestamp,
  visitas_cod_vendedor          integer,
  visitas_cod_vendedor_realizou integer,
  visitas_cod_pedido            integer,
  visitas_atend                 char(1),
  visitas_tipo                  char(1),
  visitas_nat                   char(1),
  visitas_obs                   text,
  visitas_funparcod             integer,
  visitas_canal_atendimento     integer,
  visitas_tentativa             char(1),
  primary key (visitas_cod)
);
alter table visitas alter column visitas_cod set default nextval('visitas_visitas_cod_seq');
alter sequence visitas_visitas_cod_seq owned by visitas.visitas_cod;
create index visitas_visitas_cliparcod_visitas_data_agendamento on visitas (visitas_cliparcod, visitas_data_agendamento);

-- Commission rates are registered in comissao (with status and plan or
-- customer-group variants) and read from crce by order entry, the commission
-- recalculation and the tax rules, which know neither plan nor group: crce
-- holds, per company, representative category and commission kind, the rates
-- of an active comissao row, the one without plan or group when there is
-- one, else the newest; a rate narrowed to a plan or a group still lets the
-- product be sold. With no active row left, the crce row goes.
-- Two transactions writing rows of one company and representative category
-- wait for each other before the answer is computed: the later one then
-- reads what the first committed, instead of upserting an answer taken
-- from rows read before the first committed.
create function f_trg_comissao_crce() returns trigger language plpgsql as $$
declare
  k record;
begin
  for k in
    select distinct e, c, k2 from (
      select old.comissempparcod, old.comisscatcomcod, old.comisscecod where tg_op <> 'INSERT'
      union all
      select new.comissempparcod, new.comisscatcomcod, new.comisscecod where tg_op <> 'DELETE'
    ) s(e, c, k2)
    order by e, c, k2
  loop
    perform pg_advisory_xact_lock(hashtext('comissao_crce ' || coalesce(k.e::text, '')), coalesce(k.c, 0));
    with atual as (
      select comissperccom, comisspercdesc, comisspercded, comisspercinter, comisspercmin
        from comissao
       where comissempparcod = k.e and comisscatcomcod = k.c and comisscecod = k.k2
         and comisssta = 'A'
       order by (coalesce(comissplpgcod, 0) <> 0 or coalesce(comissgrupoclicod, 0) <> 0),
                coalesce(comissalthorario, comisscadhorario) desc nulls last, comisscod desc
       limit 1)
    insert into crce (crceempparcod, crcecrcod, crcececod, crceperccom, crcepercdesc, crcepercded,
                      crcepercinter, crcepercmin)
    select k.e, k.c, k.k2, comissperccom, comisspercdesc, comisspercded, comisspercinter, comisspercmin
      from atual
    on conflict (crceempparcod, crcecrcod, crcececod) do update
      set crceperccom = excluded.crceperccom, crcepercdesc = excluded.crcepercdesc,
          crcepercded = excluded.crcepercded, crcepercinter = excluded.crcepercinter,
          crcepercmin = excluded.crcepercmin;
    if not found then
      delete from crce where crceempparcod = k.e and crcecrcod = k.c and crcececod = k.k2;
    end if;
  end loop;
  return null;
end $$;
create trigger comissao_crce after insert or update or delete on comissao
  for each row execute function f_trg_comissao_crce();

-- Recomputes, for the company's sales orders launched and invoices issued in
-- the period (cancelled ones left out), the commission rates that order entry
-- copied into their items: the representative's and the alternative
-- representative's rates of the item's commission category (crce; the
-- product's category in the company when the item has none) and the rates of
-- the document's collection type (crtc). An item whose category has no rate
-- for the representative keeps what it holds. Two recalculations of one
-- company wait for each other: each statement below then reads the rates the
-- other committed, instead of writing back rates read before it committed.
create function f_recalcular_comissao(p_emp integer, p_dtini date, p_dtfim date)
returns table (codigo integer, mens text)
language plpgsql as $$
declare
  k record;
  v_docs integer;
  v_itens integer;
  v_recalc integer;
  v_texto text := '';
begin
  if p_emp is null or not exists (select 1 from emp where empparcod = p_emp) then
    return query select 0, 'Empresa ' || coalesce(p_emp::text, '') || ' não encontrada.';
    return;
  end if;
  if p_dtini is null or p_dtfim is null then
    return query select 0, 'Período não informado.'::text;
    return;
  end if;
  perform pg_advisory_xact_lock(hashtext('f_recalcular_comissao'), p_emp);

  -- Orders and invoices name the same things differently: their items, the
  -- join to the document, the document's key, representatives, collection
  -- type, the item's category and product, and the prefixes of the item's
  -- copies of the rates.
  for k in
    select * from (values
      ('Pedidos', 'pvi', 'pv', 'd.pvempparcod = i.pvipvempparcod and d.pvcod = i.pvipvcod and d.pvempparcod = $1 '
                               'and d.pvsta is distinct from ''EX'' and d.pvdlanc >= $2 and d.pvdlanc < $3 + 1',
       'd.pvcod', 'pvrcaparcod', 'pvrcaaltparcod', 'pvtccod', 'pvicecod', 'pviprocod', 'pvicrce', 'pvialtcrce',
       'pvicrtc'),
      ('Notas fiscais', 'nfi', 'nf', 'd.nfcod = i.nfinfcod and d.nfempparcod = $1 and d.nfsta is distinct from ''EX'' '
                                     'and d.nfdtemi >= $2 and d.nfdtemi < $3 + 1',
       'd.nfcod', 'nfrcaparcod', 'nfrcaaltparcod', 'nftccod', 'nficecod', 'nfiprocod', 'nfipcrce', 'nfipaltcrce',
       'nfipcrtc')
    ) as t(nome, itens, doc, cond, chave, rca, rcaalt, tc, categoria, produto, taxarca, taxaalt, taxatc)
  loop
    execute format('select count(distinct %s), count(*) from %s i, %s d where %s', k.chave, k.itens, k.doc, k.cond)
      into v_docs, v_itens using p_emp, p_dtini, p_dtfim;
    -- The representative's rates, then the alternative representative's:
    -- the item's category, or the product's in the company.
    for i in 1 .. 2 loop
      execute format(
        'update %1$s i set %2$scrcod = c.crcecrcod, %2$sperccom = c.crceperccom, %2$spercdesc = c.crcepercdesc, '
        '%2$spercded = c.crcepercded, %2$spercinter = c.crcepercinter, %2$spercmin = c.crcepercmin, '
        '%2$scarencia = c.crcecarencia '
        'from %3$s d, rca r, crce c where %4$s and r.rcaparcod = d.%5$s and c.crceempparcod = $1 '
        'and c.crcecrcod = r.rcacrcod and c.crcececod = coalesce(i.%6$s, (select e.estcecod from est e '
        'where e.estprocod = i.%7$s and e.estempparcod = $1))',
        k.itens, case i when 1 then k.taxarca else k.taxaalt end, k.doc, k.cond,
        case i when 1 then k.rca else k.rcaalt end, k.categoria, k.produto)
        using p_emp, p_dtini, p_dtfim;
      if i = 1 then
        get diagnostics v_recalc = row_count;
      end if;
    end loop;
    -- The rates of the collection type for the representative's category.
    execute format(
      'update %1$s i set %2$sperccom = t.crtcperccom, %2$spercdesc = t.crtcpercdesc, %2$spercded = t.crtcpercded '
      'from %3$s d, rca r, crtc t where %4$s and r.rcaparcod = d.%5$s and t.crtcempparcod = $1 '
      'and t.crtccrcod = r.rcacrcod and t.crtctccod = d.%6$s',
      k.itens, k.taxatc, k.doc, k.cond, k.rca, k.tc)
      using p_emp, p_dtini, p_dtfim;
    v_texto := v_texto || k.nome || ': ' || v_docs || ', itens recalculados: ' || v_recalc || ' de ' || v_itens
               || E'.\n';
  end loop;

  return query select 1,
    'Período de ' || to_char(p_dtini, 'DD/MM/YYYY') || ' a ' || to_char(p_dtfim, 'DD/MM/YYYY') || E'.\n' || v_texto
    || 'Itens sem comissão configurada para a categoria do R.C.A. mantêm o percentual gravado.';
end $$;

-- Brings a database whose seller goals by business line were kept without
-- their company (the month of a seller, line and kind was one row for every
-- company) up to each company keeping its own month: every stored month and
-- its days are given to each company, as each company of that kind of
-- business line was shown them until then, unless the company already holds
-- its own. Returns how many rows each table was given. Run it once on such a
-- database: select * from f_metas_negocio_por_empresa()
create function f_metas_negocio_por_empresa()
returns table (tabela text, linhas bigint)
language plpgsql as $$
declare
  v_meses bigint;
  v_dias  bigint;
begin
  alter table metarcadistri add column if not exists mrd_empparcod integer;
  alter table meta_dia add column if not exists md_empparcod integer;
  alter table metarcadistri alter column mrd_empparcod drop not null;
  alter table meta_dia alter column md_empparcod drop not null;
  alter table metarcadistri drop constraint if exists metarcadistri_pkey;

  insert into metarcadistri (mrd_rcaparcod, mrd_mestre_cod, mrd_tipo_meta, mrd_mes, mrd_ano, mrd_qtde_diasuteis,
                             mrd_fat_valor, mrd_fat_tipo_premio, mrd_fat_premio, mrd_mix_valor,
                             mrd_mix_tipo_premio, mrd_mix_premio, mrd_empparcod)
  select m.mrd_rcaparcod, m.mrd_mestre_cod, m.mrd_tipo_meta, m.mrd_mes, m.mrd_ano, m.mrd_qtde_diasuteis,
         m.mrd_fat_valor, m.mrd_fat_tipo_premio, m.mrd_fat_premio, m.mrd_mix_valor,
         m.mrd_mix_tipo_premio, m.mrd_mix_premio, e.empparcod
    from metarcadistri m cross join emp e
   where m.mrd_empparcod is null
     and not exists (select 1 from metarcadistri x
                      where x.mrd_empparcod = e.empparcod and x.mrd_rcaparcod = m.mrd_rcaparcod
                        and x.mrd_mestre_cod = m.mrd_mestre_cod and x.mrd_tipo_meta = m.mrd_tipo_meta
                        and x.mrd_mes = m.mrd_mes and x.mrd_ano = m.mrd_ano);
  get diagnostics v_meses = row_count;
  insert into meta_dia (md_rcaparcod, md_mestre_cod, md_tipo_meta, md_data, md_fat_valor, md_fat_tipo_premio,
                        md_fat_premio, md_mix_valor, md_mix_tipo_premio, md_mix_premio, md_empparcod)
  select d.md_rcaparcod, d.md_mestre_cod, d.md_tipo_meta, d.md_data, d.md_fat_valor, d.md_fat_tipo_premio,
         d.md_fat_premio, d.md_mix_valor, d.md_mix_tipo_premio, d.md_mix_premio, e.empparcod
    from meta_dia d cross join emp e
   where d.md_empparcod is null
     and not exists (select 1 from meta_dia x
                      where x.md_empparcod = e.empparcod and x.md_rcaparcod = d.md_rcaparcod
                        and x.md_mestre_cod = d.md_mestre_cod and x.md_tipo_meta is not distinct from d.md_tipo_meta
                        and x.md_data = d.md_data);
  get diagnostics v_dias = row_count;
  delete from metarcadistri where mrd_empparcod is null;
  delete from meta_dia where md_empparcod is null;

  alter table metarcadistri alter column mrd_empparcod set not null;
  alter table meta_dia alter column md_empparcod set not null;
  alter table metarcadistri add constraint metarcadistri_pkey
    primary key (mrd_empparcod, mrd_rcaparcod, mrd_mestre_cod, mrd_tipo_meta, mrd_mes, mrd_ano);
  return query values ('metarcadistri'::text, v_meses), ('meta_dia'::text, v_dias);
end $$;
