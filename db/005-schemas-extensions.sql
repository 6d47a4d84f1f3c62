-- Schemas and extensions every later file relies on.
--   sd   views over the movement tables, read by screens and reports
--   pdv  configuration of the counter terminals
create schema sd;
create schema pdv;

-- Trigram indexes keep the "contains" searches of the lookups fast.
create extension pg_trgm;

-- The one rounding of money, prices and quantities on the server: to p_casas
-- decimals, halves to the even digit (1.50045 gives 1.5004, 1.50055 gives
-- 1.5006), as the program rounds. Every server function that rounds an
-- amount calls it; round() would send halves away from zero.
create function f_arredonda(p_valor numeric, p_casas integer) returns numeric
language sql immutable strict parallel safe as $$
  select case when abs(p_valor) * power(10::numeric, p_casas) - trunc(abs(p_valor) * power(10::numeric, p_casas)) = 0.5
                   and mod(trunc(abs(p_valor) * power(10::numeric, p_casas)), 2) = 0
              then trunc(p_valor, p_casas)
              else round(p_valor, p_casas) end
$$;

-- The one spread of an amount over lines by their weights (freight and
-- insurance by each line's value): each line's share is the amount times its
-- weight over the weights' sum, to cents through f_arredonda, and the first
-- line takes what rounding leaves, so that the shares add up to the amount.
-- Lines that weigh nothing in all share nothing by proportion: the first
-- takes the whole amount. No lines, no shares.
create function f_rateia(p_valor numeric, p_pesos numeric[]) returns numeric[]
language plpgsql immutable as $$
declare
  v_valor numeric := coalesce(p_valor, 0);
  v_soma numeric;
  v_partes numeric[] := '{}';
  v_repartido numeric := 0;
  v_parte numeric;
  k integer;
begin
  if coalesce(array_length(p_pesos, 1), 0) = 0 then
    return v_partes;
  end if;
  select coalesce(sum(coalesce(p, 0)), 0) into v_soma from unnest(p_pesos) p;
  for k in 1 .. array_length(p_pesos, 1) loop
    v_parte := case when v_soma = 0 then 0 else f_arredonda(v_valor * coalesce(p_pesos[k], 0) / v_soma, 2) end;
    v_partes := v_partes || v_parte;
    v_repartido := v_repartido + v_parte;
  end loop;
  v_partes[1] := v_partes[1] + v_valor - v_repartido;
  return v_partes;
end $$;
