-- The demo's opening stock: the demo files insert their products' stock
-- rows with the figures a new user finds; the database accepts a stock row
-- only with the movements that explain its stock and pending stock, so the
-- load ends by writing them, as the opening balance of each product
-- (history 'SALDO INICIAL'). Reserved and blocked stock come from the demo's
-- orders and entries.
do $$
declare
  e record;
  v_dif numeric;
begin
  for e in select * from est where estxact = pg_current_xact_id() order by estempparcod, estprocod loop
    v_dif := coalesce(e.estqtde, 0) - e.estqtdeini - f_est_movimentos_transacao(e.estempparcod, e.estprocod);
    if v_dif <> 0 then
      update est set estqtde = estqtde - v_dif where estempparcod = e.estempparcod and estprocod = e.estprocod;
      perform f_insert_estmv(e.estempparcod, e.estprocod, null, 'UNIDADE', 'UN', 1,
                             case when v_dif > 0 then 'E' else 'S' end, 'G', abs(v_dif), 'IMPLANTACAO',
                             'SALDO INICIAL', 0, 0);
    end if;
    v_dif := coalesce(e.estqtdepend, 0) - e.estqtdependini - f_est_pendentes_transacao(e.estempparcod, e.estprocod);
    if v_dif <> 0 then
      update est set estqtdepend = estqtdepend - v_dif where estempparcod = e.estempparcod and estprocod = e.estprocod;
      perform f_insert_estpendmv(e.estempparcod, e.estprocod, null, 'UNIDADE', 'UN', 1,
                                 case when v_dif > 0 then 'E' else 'S' end, 'G', abs(v_dif), 'IMPLANTACAO',
                                 'SALDO INICIAL', 0, 0);
    end if;
  end loop;
end $$;
