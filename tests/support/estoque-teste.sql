-- What test fixtures and benchmarks load into the template database besides
-- the schema: the fixtures' way of setting a product's stock figures. The
-- database refuses any transaction that leaves stock untrue (stock and
-- pending stock changed without their movements, reserved or blocked stock
-- apart from their recount), so a fixture that wants a product at a figure
-- writes what explains it: the movement of the difference for the stock,
-- the accounting stock and the pending stock (as a stock count's adjustment
-- would), the line of a fixture order for the reserved stock, the line of a
-- fixture entry for the blocked stock (updated, under an operation whose
-- entries keep their units blocked, so that it awaits no entry update).

-- The fixture order (its code) and entry (its code and operation) of a
-- company.
create function teste_estoque_documento(p_emp integer) returns integer language sql immutable as $$
  select 990000000 + p_emp
$$;

-- Brings one stock column of (company, product) to a figure: 'estqtde'
-- (the stock, kind 'G'), 'estqtdecont' (the accounting stock, kind 'C'),
-- 'estqtdepend' (the pending stock), 'estqtderes' (the reserved stock, by
-- the fixture order's line of the product) or 'estqtdebloq' (the blocked
-- stock, by the fixture entry's line). Nothing is written when the figure
-- is already there. Reserved or blocked stock below what real documents
-- hold is refused.
create function teste_estoque(p_emp integer, p_pro integer, p_coluna text, p_valor numeric)
returns void language plpgsql as $$
declare
  v_atual numeric;
  v_dif numeric;
  v_doc integer := teste_estoque_documento(p_emp);
  v_linha numeric;
begin
  if p_coluna not in ('estqtde', 'estqtdecont', 'estqtdepend', 'estqtderes', 'estqtdebloq') then
    raise exception 'teste_estoque: coluna % não é uma quantidade de estoque.', p_coluna;
  end if;
  execute format('select coalesce(%I, 0) from est where estempparcod = $1 and estprocod = $2', p_coluna)
     into v_atual using p_emp, p_pro;
  if v_atual is null then
    raise exception 'teste_estoque: produto % sem estoque na empresa %.', p_pro, p_emp;
  end if;
  v_dif := coalesce(p_valor, 0) - v_atual;
  if v_dif = 0 and p_coluna in ('estqtde', 'estqtdecont', 'estqtdepend') then
    return;
  end if;
  if p_coluna = 'estqtdepend' then
    perform f_insert_estpendmv(p_emp, p_pro, null, 'UNIDADE', 'UN', 1, case when v_dif > 0 then 'E' else 'S' end,
                               'G', abs(v_dif), 'TESTE', 'SALDO DO TESTE', 0, 0);
  elsif p_coluna in ('estqtde', 'estqtdecont') then
    perform f_insert_estmv(p_emp, p_pro, null, 'UNIDADE', 'UN', 1, case when v_dif > 0 then 'E' else 'S' end,
                           case p_coluna when 'estqtde' then 'G' else 'C' end, abs(v_dif), 'TESTE',
                           'SALDO DO TESTE', 0, 0);
  elsif p_coluna = 'estqtderes' then
    -- The fixture order's line holds what the real orders do not.
    delete from pvi where pvipvempparcod = p_emp and pvipvcod = v_doc and pviprocod = p_pro;
    select coalesce(sum(qtde), 0) into v_linha from f_reserva_linhas(p_emp, array[p_pro]);
    if p_valor < v_linha then
      raise exception 'teste_estoque: os pedidos reservam % do produto %; o teste pediu %.', v_linha, p_pro, p_valor;
    elsif p_valor > v_linha then
      insert into pv (pvcod, pvempparcod, pvsta, pvsit) values (v_doc, p_emp, 'AA', 'TESTE') on conflict do nothing;
      insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtde, pviqtdeate, pviuvemult)
      values (p_emp, v_doc, p_pro, p_pro, p_valor - v_linha, p_valor - v_linha, 1);
    end if;
    perform f_tratar_reserva(p_emp, array[p_pro]);
  else
    -- The fixture entry's line holds what the real entries do not.
    delete from nfi where nfinfcod = v_doc and nfiprocod = p_pro;
    select coalesce(sum(qtde), 0) into v_linha from f_bloqueio_linhas(p_emp, array[p_pro]);
    if p_valor < v_linha then
      raise exception 'teste_estoque: as entradas bloqueiam % do produto %; o teste pediu %.', v_linha, p_pro, p_valor;
    elsif p_valor > v_linha then
      insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta, opnf_nao_mov_est,
                        opnfbloqest)
      values (v_doc, 'ENTRADA DO TESTE', 'E', 'CO', 'NF', 0, 'G', 'N', 'S') on conflict do nothing;
      insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta)
      values (v_doc, p_emp, p_emp, v_doc, 'TS', v_doc, 'SA') on conflict do nothing;
      insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult)
      values (v_doc, p_emp, p_pro, 0, p_valor - v_linha, 1);
    end if;
    perform f_estoque_refaz(p_emp, 'estqtdebloq', array[p_pro]);
  end if;
end $$;

-- The stock rows the current transaction wrote, their figures explained: a
-- fixture inserts its rows with the figures it wants (stock, pending,
-- reserved, blocked) and then calls this in the same transaction, which
-- writes the movement of what the transaction's own movements leave
-- unexplained of the stock and of the pending stock (history 'SALDO INSERIDO
-- DO TESTE'), and holds the reserved and blocked figures by the fixture
-- order's and entry's lines as teste_estoque does. A reserved or blocked
-- figure below what the fixture's own orders and entries hold (a row
-- inserted with 0 before its orders) is taken to their recount. Rows the
-- transaction left true are not touched.
create function teste_estoque_inseridos() returns void language plpgsql as $$
declare
  e record;
  v_dif numeric;
begin
  for e in select * from est where estxact = pg_current_xact_id() order by estempparcod, estprocod loop
    v_dif := coalesce(e.estqtde, 0) - e.estqtdeini - f_est_movimentos_transacao(e.estempparcod, e.estprocod);
    if v_dif <> 0 then
      update est set estqtde = estqtde - v_dif where estempparcod = e.estempparcod and estprocod = e.estprocod;
      perform f_insert_estmv(e.estempparcod, e.estprocod, null, 'UNIDADE', 'UN', 1,
                             case when v_dif > 0 then 'E' else 'S' end, 'G', abs(v_dif), 'TESTE',
                             'SALDO INSERIDO DO TESTE', 0, 0);
    end if;
    v_dif := coalesce(e.estqtdepend, 0) - e.estqtdependini - f_est_pendentes_transacao(e.estempparcod, e.estprocod);
    if v_dif <> 0 then
      update est set estqtdepend = estqtdepend - v_dif
       where estempparcod = e.estempparcod and estprocod = e.estprocod;
      perform f_insert_estpendmv(e.estempparcod, e.estprocod, null, 'UNIDADE', 'UN', 1,
                                 case when v_dif > 0 then 'E' else 'S' end, 'G', abs(v_dif), 'TESTE',
                                 'SALDO INSERIDO DO TESTE', 0, 0);
    end if;
    if coalesce(e.estqtderes, 0)
       <> (select coalesce(sum(qtde), 0) from f_reserva_linhas(e.estempparcod, array[e.estprocod])) then
      delete from pvi where pvipvempparcod = e.estempparcod and pvipvcod = teste_estoque_documento(e.estempparcod)
                        and pviprocod = e.estprocod;
      perform teste_estoque(e.estempparcod, e.estprocod, 'estqtderes',
                            greatest(coalesce(e.estqtderes, 0),
                                     (select coalesce(sum(qtde), 0)
                                        from f_reserva_linhas(e.estempparcod, array[e.estprocod]))));
    end if;
    if coalesce(e.estqtdebloq, 0)
       <> (select coalesce(sum(qtde), 0) from f_bloqueio_linhas(e.estempparcod, array[e.estprocod])) then
      delete from nfi where nfinfcod = teste_estoque_documento(e.estempparcod) and nfiprocod = e.estprocod;
      perform teste_estoque(e.estempparcod, e.estprocod, 'estqtdebloq',
                            greatest(coalesce(e.estqtdebloq, 0),
                                     (select coalesce(sum(qtde), 0)
                                        from f_bloqueio_linhas(e.estempparcod, array[e.estprocod]))));
    end if;
  end loop;
end $$;

-- A figure stored wrong, as an older installation may hold one from before
-- the database kept stock true at every commit: written with the check at
-- commit switched off for this statement alone, for the tests of the
-- screens and recounts that correct such figures. No program path writes so.
-- The company null: every company's row of the product. Called alone in its
-- transaction, before anything else there writes stock.
create function teste_estoque_legado(p_emp integer, p_pro integer, p_coluna text, p_valor numeric)
returns void language plpgsql as $$
begin
  if p_coluna not in ('estqtde', 'estqtdecont', 'estqtdepend', 'estqtderes', 'estqtdebloq') then
    raise exception 'teste_estoque_legado: coluna % não é uma quantidade de estoque.', p_coluna;
  end if;
  alter table est disable trigger est_confere;
  execute format('update est set %I = $1 where ($2 is null or estempparcod = $2) and estprocod = $3', p_coluna)
    using p_valor, p_emp, p_pro;
  alter table est enable trigger est_confere;
end $$;

-- The movements teste_estoque_inseridos wrote, dropped once the fixture that
-- asked for them is committed (in a transaction of its own: the check at
-- commit no longer looks at them), so that a test counts only movements of
-- its own. A fixture's statement list ends with
--   select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
create function teste_estoque_inseridos_sem_movimentos() returns void language sql as $$
  delete from estmv where estmvhistorico = 'SALDO INSERIDO DO TESTE';
  delete from estpendmv where estpendmvhistorico = 'SALDO INSERIDO DO TESTE';
$$;
