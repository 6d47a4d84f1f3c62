-- Cash registers and cheques.

create sequence seq_cheque;
create table cheque (
  cheq_id        integer,
  cheq_dlanc     timestamp,
  cheq_funparcod integer,
  cheq_numero    text,
  cheq_valor     numeric,
  cheq_ban_id    integer,
  cheq_agencia   varchar(10),
  cheq_ccorr     varchar(10),
  cheq_emitente  varchar(40),
  cheq_nominal   varchar(254),
  cheq_juros     numeric,
  primary key (cheq_id)
);

-- The payables each own cheque paid: the cheque's share of the interest
-- added to the document, and what the payment wrote over (the document's
-- own interest, number, bank data and collection type), so that a
-- cancellation takes out exactly that share and gives the rest back.
create table chequedoc (
  chdoc_cheq_id      integer not null references cheque (cheq_id) on delete cascade,
  chdoc_docempparcod integer not null,
  chdoc_doccod       integer not null,
  chdoc_juros        numeric not null,
  chdoc_docjuros     numeric,
  chdoc_docnum       varchar(35),
  chdoc_docbancod    integer,
  chdoc_docag        varchar(10),
  chdoc_doccc        varchar(10),
  chdoc_doctccod     integer,
  primary key (chdoc_cheq_id, chdoc_docempparcod, chdoc_doccod)
);
create index chequedoc_doc on chequedoc (chdoc_docempparcod, chdoc_doccod);

create sequence seq_cx;
create table cx (
  cxempparcod       integer,
  cxcod             integer,
  cxdes             varchar(40),
  cxbancod          integer,
  cxag              varchar(10),
  cxcc              varchar(10),
  cxsigla           char(2),
  cxcheque          integer,
  cxdvcc            integer,
  cxdvag            integer,
  cxtipo            text,
  cxsta             char(1),
  cxseqret          integer,
  cxseqretdesc      integer,
  cxusaseq          char(1),
  cxcontrato        integer,
  cxusaofx          char(1),
  cx_conta_contabil varchar(50),
  cxcodhistcont     integer,
  cxmvsaldo         numeric,
  cxsaldo           numeric,
  primary key (cxcod)
);
create index cx_cxdes_trgm on cx using gin (upper(cxdes::varchar(254)) gin_trgm_ops);
create index cx_cxempparcod on cx (cxempparcod);

create table cxf (
  cxfcxempparcod integer,
  cxfcxcod       integer,
  cxfdfech       timestamp,
  cxfdlanc       timestamp,
  cxfsaldo       numeric,
  cxffunparcod   integer
);
create index cxf_cxfcxcod_cxfdfech on cxf (cxfcxcod, cxfdfech);
create index cxf_cxfcxempparcod on cxf (cxfcxempparcod);

create sequence seq_cxmv;
create table cxmv (
  cxmvempparcod       integer,
  cxmvcod             integer,
  cxmvtcxmvcod        integer,
  cxmvnumdoc          varchar(18),
  cxmvsta             char(1),
  cxmvtipo            char(1),
  cxmvcxcod           integer,
  cxmvdlanc           timestamp,
  cxmvv               numeric,
  cxmvfunparcod       integer,
  cxmvobs             text,
  cxmvdsis            timestamp,
  cxmvtmecod          integer,
  cxmvdoccod          integer,
  cxmv_aceite         char(1),
  cxmv_conta_id       integer,
  cxmv_cc_id          integer,
  cxmv_d_conc         date,
  cxmv_cheq_id_transf integer,
  cxmvtccod           integer,
  cxmv_legado         varchar(1),
  cxmvcheckdt         timestamp,
  cxmvcheckusuparcod  integer,
  cxmvcxmvofxcod      integer,
  cxmvparcod          integer,
  cxmvcarcod          integer,
  primary key (cxmvempparcod, cxmvcod),
  unique (cxmvcod)
);
create index cxmv_cxmvempparcod_cxmvdlanc on cxmv (cxmvempparcod, cxmvdlanc);
-- A register's movements of a period (statement, summaries, closings, the
-- reconciled amount of a bank-statement day) are a range of this index.
create index cxmv_cxmvcxcod_cxmv_d_conc on cxmv (cxmvcxcod, cxmv_d_conc);
-- Not in the catalogue: the movement whose money a counter-posting gives
-- back (the reversal of a write-off, an advance or a custody, a returned
-- cheque), so that what reversed a movement is found by its key.
alter table cxmv add column cxmv_estorno_cxmvcod integer;
create index cxmv_cxmv_estorno_cxmvcod on cxmv (cxmv_estorno_cxmvcod) where cxmv_estorno_cxmvcod is not null;
-- Not in the catalogue: the other half of a transfer between registers (a
-- transfer or a register settlement), so that a reversal of one half
-- reverses the other and no money is made or lost between the registers.
alter table cxmv add column cxmv_transf_cxmvcod integer;

create table cxmvofx (
  cxmvofxcod       integer,
  cxmvofxempparcod integer,
  cxmvofxcxcod     integer,
  cxmvofxdtposted  timestamp,
  cxmvofxtrntype   char(60),
  cxmvofxtrnamt    numeric,
  cxmvofxchecknum  char(60),
  cxmvofxmemo      char(254),
  primary key (cxmvofxcod)
);
create index cxmvofx_cxmvofxempparcod on cxmvofx (cxmvofxempparcod);

create table cxmvs (
  cxmvscxmvempparcod integer,
  cxmvscxmvcod       integer,
  cxmvscxmvsta       char(1),
  cxmvsdhi           timestamp,
  cxmvsdhf           timestamp,
  cxmvsobs           text,
  cxmvsparcod        integer
);
create index cxmvs_cxmvscxmvempparcod_cxmvscxmvcod on cxmvs (cxmvscxmvempparcod, cxmvscxmvcod);

create sequence seq_hcxf;
create table hcxf (
  hcxfid           integer,
  hcxfcxempparcod  integer,
  hcxfcxcod        integer,
  hcxfdlanc        timestamp,
  hcxfdfech        date,
  hcxfsaldo        numeric,
  hcxffunparcod    integer,
  hcxffun_estornou integer,
  hcxfdata_estorno timestamp,
  primary key (hcxfid)
);
create index hcxf_hcxfcxempparcod on hcxf (hcxfcxempparcod);

-- Server functions of the finance screens.

-- Whether a document in the status is settled: written off ('BA'),
-- advanced to a bank or factor ('AN') or a cheque held in custody ('CS').
-- Its money is in the cash and leaves only through its own reversal, so no
-- route takes such a document for an open one: the invoice's cancellation,
-- the renegotiations, the protest, the bordereau, the portfolio moves and
-- their lists all ask this (the program's StatusBaixado answers the same,
-- and a test compares the two).
create function f_doc_baixado(p_status text) returns boolean
language sql immutable parallel safe as $$
  select coalesce(btrim(p_status) in ('AN', 'BA', 'CS'), false)
$$;

-- Interest of a late document of the company, up to the payment date (or
-- today): nothing on or before the due date; once late, simple interest at
-- the company's monthly rate (conf_tx_juros, a percentage over 30 days) for
-- each day late, and the fine (conf_mora, a percentage) once. Kind 'M' gives
-- the value with the interest in place of the interest alone. Amounts are
-- rounded to cents, halves to even.
create function f_calc_juros(p_empresa integer, p_vencimento date, p_valor numeric, p_tipo text,
                             p_pagamento date)
returns table (fcalcjurosvljuros numeric, fcalcjurosvlmora numeric)
language plpgsql stable as $$
declare
  v_dias  integer := coalesce(p_pagamento, current_date) - p_vencimento;
  v_taxa  numeric := 0;
  v_multa numeric := 0;
  v_juros numeric := 0;
begin
  fcalcjurosvlmora := 0;
  if v_dias > 0 and p_valor is not null then
    select coalesce(c.conf_tx_juros, 0), coalesce(c.conf_mora, 0) into v_taxa, v_multa
      from conf c where c.confempparcod = p_empresa;
    v_juros := f_arredonda(p_valor * coalesce(v_taxa, 0) / 100 / 30 * v_dias, 2);
    fcalcjurosvlmora := f_arredonda(p_valor * coalesce(v_multa, 0) / 100, 2);
  end if;
  fcalcjurosvljuros := case when upper(p_tipo) = 'M' then p_valor + v_juros else v_juros end;
  return next;
end $$;

-- The same up to today, as one number (parameters unnamed, so that a test
-- may replace it).
create function f_calc_juros(integer, date, numeric, text)
returns numeric language sql stable as $$
  select j.fcalcjurosvljuros from f_calc_juros($1, $2, $3, $4, current_date) j
$$;

-- The first and the last day of the date's month.
create function f_data(p_data date)
returns table (fdtprimeirodiames date, fdtultimodiames date)
language sql immutable as $$
  select date_trunc('month', p_data)::date, (date_trunc('month', p_data) + interval '1 month' - interval '1 day')::date
$$;

-- A bank-statement description for display: every run of characters outside
-- the printable Latin-1 range becomes one blank, and the ends are trimmed.
create function limpastring(p_texto text) returns text
language sql immutable strict as $$
  select btrim(regexp_replace(p_texto, '[^\x20-\x7E\xA0-\xFF]+', ' ', 'g'))
$$;

-- A payable document has been generated for approved instalments: the
-- instalments linked to it that still wait for approval ('P') now have their
-- document ('E'), and a title left with no instalment waiting is authorised
-- ('A'). The titles are locked first, so that two workstations approving the
-- last two instalments of one title at once still authorise it.
create function f_tratar_cpr(p_doccod integer) returns void
language plpgsql as $$
begin
  perform 1
     from cpr t
    where exists (select 1 from cde l
                   where l.cdedoccod = p_doccod
                     and l.cdecprpgcprempparcod = t.cprempparcod and l.cdecprpgcprcod = t.cprcod)
    order by t.cprempparcod, t.cprcod
      for update;
  update cprpg p set cprpgsta = 'E'
    from cde l
   where l.cdedoccod = p_doccod
     and p.cprpgcprempparcod = l.cdecprpgcprempparcod and p.cprpgcprcod = l.cdecprpgcprcod
     and p.cprpgcod = l.cdecprpgcod and p.cprpgsta = 'P';
  update cpr t set cprsta = 'A'
   where exists (select 1 from cde l
                  where l.cdedoccod = p_doccod
                    and l.cdecprpgcprempparcod = t.cprempparcod and l.cdecprpgcprcod = t.cprcod)
     and not exists (select 1 from cprpg p
                      where p.cprpgcprempparcod = t.cprempparcod and p.cprpgcprcod = t.cprcod
                        and p.cprpgsta = 'P')
     and t.cprsta is distinct from 'A';
end $$;

-- The one signing rule of cash money: a movement with a management account
-- counts in when the account is revenue ('R') or a credit movement ('E') and
-- out otherwise; a movement without an account counts by its own direction
-- (cxmvtipo 'D' out, anything else in). The closing, the balance before a
-- day, the statement and the cash flow all sign through here.
create function f_cxmv_sinal(p_conta_tipo text, p_cxmvtipo text) returns integer
language sql immutable as $$
  select case when nullif(btrim(p_conta_tipo), '') is not null
              then case when btrim(p_conta_tipo) in ('R', 'E') then 1 else -1 end
              when p_cxmvtipo = 'D' then -1
              else 1 end
$$;

-- The day of the register's last closing in the register's own company
-- (cx.cxempparcod; every company's closings for a register without one);
-- null for a register never closed.
create function f_ultimo_fechamento_caixa(p_caixa integer) returns date
language sql stable as $$
  select cast(max(f.cxfdfech) as date)
    from cx x
    join cxf f on f.cxfcxcod = x.cxcod and f.cxfcxempparcod = coalesce(x.cxempparcod, f.cxfcxempparcod)
   where x.cxcod = p_caixa
$$;

-- The closed-day rule of every cash movement, in the one place no writer
-- can skip. A posting takes the register's row for key share, as the
-- closing takes it for update: a movement written while a closing of its
-- register runs waits for the closing and then reads it; a closing waits for
-- the movements being written and then counts them. Under the lock the
-- register's last closing is read again, and a day on or before it is
-- refused.
create function f_cxmv_recusa_dia_fechado(p_caixa integer, p_dia date) returns void
language plpgsql as $$
declare
  v_fechamento date;
begin
  if p_caixa is null or p_dia is null then
    return;
  end if;
  perform 1 from cx where cxcod = p_caixa for key share;
  -- A statement of its own, so that it reads what the lock waited for.
  select cast(max(f.cxfdfech) as date) into v_fechamento
    from cx x
    join cxf f on f.cxfcxcod = x.cxcod and f.cxfcxempparcod = coalesce(x.cxempparcod, f.cxfcxempparcod)
   where x.cxcod = p_caixa;
  if v_fechamento is not null and p_dia <= v_fechamento then
    raise exception using message = 'Data de Lançamento não permitida. Caixa fechado.';
  end if;
end $$;

-- A new movement is refused when its posting day or the day it counts in
-- (its reconciliation day) is closed. A change that moves money (status,
-- value, direction, register, account, dates) or a deletion is refused when
-- the day the movement counts in, before or after the change, is closed;
-- a remark or a reconciliation mark is no money and passes.
create function f_cxmv_dia_fechado() returns trigger
language plpgsql as $$
begin
  if tg_op = 'INSERT' then
    perform f_cxmv_recusa_dia_fechado(new.cxmvcxcod, least(cast(new.cxmvdlanc as date), new.cxmv_d_conc));
    return new;
  end if;
  if tg_op = 'UPDATE'
     and new.cxmvsta is not distinct from old.cxmvsta
     and new.cxmvv is not distinct from old.cxmvv
     and new.cxmvtipo is not distinct from old.cxmvtipo
     and new.cxmvcxcod is not distinct from old.cxmvcxcod
     and new.cxmv_conta_id is not distinct from old.cxmv_conta_id
     and new.cxmvdlanc is not distinct from old.cxmvdlanc
     and new.cxmv_d_conc is not distinct from old.cxmv_d_conc
     and new.cxmvempparcod is not distinct from old.cxmvempparcod then
    return new;
  end if;
  perform f_cxmv_recusa_dia_fechado(old.cxmvcxcod, coalesce(old.cxmv_d_conc, cast(old.cxmvdlanc as date)));
  if tg_op = 'DELETE' then
    return old;
  end if;
  perform f_cxmv_recusa_dia_fechado(new.cxmvcxcod, coalesce(new.cxmv_d_conc, cast(new.cxmvdlanc as date)));
  if new.cxmvdlanc is distinct from old.cxmvdlanc then
    perform f_cxmv_recusa_dia_fechado(new.cxmvcxcod, cast(new.cxmvdlanc as date));
  end if;
  return new;
end $$;

create trigger cxmv_dia_fechado before insert or update or delete on cxmv
  for each row execute function f_cxmv_dia_fechado();

-- Not in the catalogue: the document's money a write-off found in the cash
-- (docbai, 120), so that its reversal gives back what the write-off itself
-- posted and nothing older: the live movements naming the document and the
-- one its link named (an advance's credit and fees, a custody's credit, a
-- voucher's debit), written before the write-off's own transaction. A
-- write-off kept before this column has it null.
alter table docbai add column docbaicxmv integer[];
-- A document's movements are read by the document they name (this trigger,
-- the reversal of a write-off, the cash screens).
create index cxmv_cxmvdoccod on cxmv (cxmvdoccod) where cxmvdoccod is not null;

create function f_docbai_dinheiro_anterior() returns trigger
language plpgsql as $$
begin
  -- A document coming back from cancelled to written off is the write-off
  -- its cancellation undid, restored, not a new one: what that write-off
  -- kept stays the newest record, so that its reversal gives back what it
  -- posted and returns the document to how it stood before it (a record of
  -- the cancelled row would count the write-off's own money as older and
  -- give the document back cancelled).
  if btrim(new.docbaianterior->>'docsta') = 'EX' then
    return null;
  end if;
  -- A row written in this transaction is the write-off's own, whichever it
  -- wrote first, the movement or the document's status.
  select coalesce(array_agg(m.cxmvcod order by m.cxmvcod), '{}')
    into new.docbaicxmv
    from cxmv m
    left join tcxmv t on t.tcxmvcod = m.cxmvtcxmvcod
   where m.cxmvempparcod = new.docbaiempparcod
     and m.cxmvsta = 'B'
     and ((m.cxmvdoccod = new.docbaidoccod and t.tcxmvsigla is distinct from 'TR')
          or m.cxmvcod = cast(new.docbaianterior->>'doccxmvcod' as integer))
     and not (m.xmin = cast(pg_current_xact_id() as xid));
  return new;
end $$;

create trigger docbai_dinheiro_anterior before insert on docbai
  for each row execute function f_docbai_dinheiro_anterior();

-- What the database keeps at commit, whatever the writer: the live
-- counter-postings of a movement (cxmv_estorno_cxmvcod) never give back more
-- than its value. Each counts against the movement's direction (a
-- counter-posting in the movement's own direction takes back what another
-- gave); a movement cancelled whole gives back all of it, and a live
-- counter-posting beside that would give it back a second time.
-- What the live counter-postings of a movement give back, each counted
-- against the movement's direction `p_tipo`.
create function f_cxmv_devolvido(p_empresa integer, p_movimento integer, p_tipo char) returns numeric
language sql stable as $$
  select coalesce(sum(case when e.cxmvtipo is distinct from p_tipo then e.cxmvv else -e.cxmvv end), 0)
    from cxmv e
   where e.cxmv_estorno_cxmvcod = p_movimento and e.cxmvempparcod = p_empresa and e.cxmvsta = 'B'
$$;

create function f_cxmv_estornos_cabem(p_empresa integer, p_movimento integer) returns void
language plpgsql as $$
declare
  v_sta   char(1);
  v_tipo  char(1);
  v_valor numeric;
  v_contra numeric;
begin
  -- 0 is no movement: the movement module writes it for a posting that
  -- gives back nothing.
  if coalesce(p_movimento, 0) <= 0 then
    return;
  end if;
  -- The movement's row is taken first: two workstations giving back one
  -- movement at once count each other's counter-postings, the second once
  -- the first has committed.
  select m.cxmvsta, m.cxmvtipo, m.cxmvv into v_sta, v_tipo, v_valor
    from cxmv m where m.cxmvempparcod = p_empresa and m.cxmvcod = p_movimento
     for update;
  if not found then
    -- Deleted (or never there): a live counter-posting of it would give
    -- back money the cash no longer holds.
    select sum(e.cxmvv) into v_contra
      from cxmv e
     where e.cxmv_estorno_cxmvcod = p_movimento and e.cxmvempparcod = p_empresa and e.cxmvsta = 'B';
    if v_contra is not null then
      raise exception using
        message = format('O movimento %s não existe mais e os seus estornos em vigor devolvem %s.', p_movimento,
                         to_char(v_contra, 'FM999999999990.00'));
    end if;
    return;
  end if;
  v_contra := f_cxmv_devolvido(p_empresa, p_movimento, v_tipo);
  if v_contra <= 0 then
    return;
  end if;
  if v_sta is distinct from 'B' then
    raise exception using
      message = format('O movimento %s já foi estornado e os seus estornos em vigor devolvem mais %s.',
                       p_movimento, to_char(v_contra, 'FM999999999990.00'));
  end if;
  if v_contra > coalesce(v_valor, 0) then
    raise exception using
      message = format('Os estornos do movimento %s somam %s, mais que o seu valor de %s.', p_movimento,
                       to_char(v_contra, 'FM999999999990.00'), to_char(coalesce(v_valor, 0), 'FM999999999990.00'));
  end if;
end $$;

create function f_cxmv_estornos_no_valor() returns trigger
language plpgsql as $$
begin
  -- A deleted movement: what gave it back must go with it (a counter-posting
  -- deleted gives back less, which always fits).
  if tg_op = 'DELETE' then
    perform f_cxmv_estornos_cabem(old.cxmvempparcod, old.cxmvcod);
    return null;
  end if;
  -- The movement this row gives back, before and after, and the row itself
  -- as a movement others give back.
  perform f_cxmv_estornos_cabem(new.cxmvempparcod, new.cxmv_estorno_cxmvcod);
  if tg_op = 'UPDATE' and old.cxmv_estorno_cxmvcod is distinct from new.cxmv_estorno_cxmvcod then
    perform f_cxmv_estornos_cabem(old.cxmvempparcod, old.cxmv_estorno_cxmvcod);
  end if;
  if tg_op = 'UPDATE' then
    perform f_cxmv_estornos_cabem(new.cxmvempparcod, new.cxmvcod);
    -- The movement's old key keeps no counter-posting either.
    if old.cxmvcod is distinct from new.cxmvcod or old.cxmvempparcod is distinct from new.cxmvempparcod then
      perform f_cxmv_estornos_cabem(old.cxmvempparcod, old.cxmvcod);
    end if;
  -- A movement just written has no counter-posting, unless one was left
  -- behind by a movement of its key deleted before in this transaction.
  elsif exists (select 1 from cxmv e
                 where e.cxmv_estorno_cxmvcod = new.cxmvcod and e.cxmvempparcod = new.cxmvempparcod) then
    perform f_cxmv_estornos_cabem(new.cxmvempparcod, new.cxmvcod);
  end if;
  return null;
end $$;

-- Checked as each statement ends, so that it holds at commit: every writer
-- gives back the counter-postings before it cancels their movement, and a
-- fixture may still switch the closed-day rule off and on around its rows
-- in one transaction (no event is left pending then). A deletion is
-- checked too: a movement given back and then deleted, or deleted and
-- written again for less, would leave its counter-postings taking money
-- out of the cash that nothing put in.
create constraint trigger cxmv_estornos_no_valor
  after insert or delete or update of cxmvcod, cxmvsta, cxmvv, cxmvtipo, cxmv_estorno_cxmvcod, cxmvempparcod
  on cxmv
  deferrable initially immediate
  for each row execute function f_cxmv_estornos_no_valor();

-- The counter-postings written before cxmv_estorno_cxmvcod existed get
-- their key when an older database is brought up to this schema: from the
-- remark ("... no movimento N.") or from the group's documents (a reversal
-- or a returned cheque naming a document still linked to the grouped
-- movement that settled it). A key is filled only where what it gives back
-- still fits the movement, and only with a movement written before the
-- counter-posting: a document's link may since name a later write-off's
-- movement, whose money this counter-posting never gave back. The rows
-- left without one are returned with the reason, for the cash's owner to
-- settle by hand.
create function f_cxmv_preenche_estornos()
returns table (movimento integer, documento integer, valor numeric, motivo text)
language plpgsql as $$
declare
  r        record;
  v_alvo   integer;
  v_sta    char(1);
  v_tipo   char(1);
  v_valor  numeric;
  v_contra numeric;
begin
  for r in
    select e.cxmvempparcod as empresa, e.cxmvcod as codigo, e.cxmvdoccod as doc, e.cxmvv as v,
           e.cxmvtipo as tipo, e.cxmvobs as obs, t.tcxmvsigla as sigla
      from cxmv e
      left join tcxmv t on t.tcxmvcod = e.cxmvtcxmvcod
     where coalesce(e.cxmv_estorno_cxmvcod, 0) = 0 and e.cxmvsta = 'B'
       and (t.tcxmvsigla in ('EL', 'CHDV') or e.cxmvobs ~ 'no movimento [0-9]+\.')
     order by e.cxmvcod
  loop
    v_alvo := cast(substring(r.obs from 'no movimento ([0-9]+)\.') as integer);
    if v_alvo is null and r.doc is not null then
      select d.doccxmvcod into v_alvo
        from doc d
       where d.doccod = r.doc and d.docempparcod = r.empresa and d.doccxmvcod is distinct from r.codigo;
    end if;
    if v_alvo >= r.codigo then
      movimento := r.codigo; documento := r.doc; valor := r.v;
      motivo := format('O movimento %s foi lançado depois deste estorno, que não pode devolvê-lo.', v_alvo);
      return next;
      continue;
    end if;
    select m.cxmvsta, m.cxmvtipo, m.cxmvv into v_sta, v_tipo, v_valor
      from cxmv m
     where m.cxmvempparcod = r.empresa and m.cxmvcod = v_alvo and coalesce(m.cxmv_estorno_cxmvcod, 0) = 0;
    if v_alvo is null or v_sta is null then
      movimento := r.codigo; documento := r.doc; valor := r.v;
      motivo := 'Não se sabe que movimento este estorno devolve.';
      return next;
      continue;
    end if;
    if v_tipo is not distinct from r.tipo then
      movimento := r.codigo; documento := r.doc; valor := r.v;
      motivo := format('O movimento %s tem a mesma natureza deste estorno.', v_alvo);
      return next;
      continue;
    end if;
    v_contra := f_cxmv_devolvido(r.empresa, v_alvo, v_tipo);
    if v_sta is distinct from 'B' then
      movimento := r.codigo; documento := r.doc; valor := r.v;
      motivo := format('O movimento %s já foi estornado: este estorno devolveu o seu dinheiro outra vez.', v_alvo);
      return next;
      continue;
    end if;
    if v_contra + r.v > v_valor then
      movimento := r.codigo; documento := r.doc; valor := r.v;
      motivo := format('Os estornos do movimento %s passariam do seu valor de %s.', v_alvo,
                       to_char(v_valor, 'FM999999999990.00'));
      return next;
      continue;
    end if;
    update cxmv set cxmv_estorno_cxmvcod = v_alvo where cxmvempparcod = r.empresa and cxmvcod = r.codigo;
  end loop;
end $$;
