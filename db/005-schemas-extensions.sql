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
-- insurance by each line's value): each line's exact share is the amount
-- times its weight over the weights' sum; every line takes its share cut to
-- whole cents, and the cents the cuts leave go one each to the lines whose
-- cut left the most (ties in line order), so that every share lies between
-- zero and the amount and the shares add up to it exactly. An amount with a
-- fraction of a cent leaves that fraction to the first line. Lines that
-- weigh nothing in all share nothing by proportion: the first takes the
-- whole amount. No lines, no shares.
create function f_rateia(p_valor numeric, p_pesos numeric[]) returns numeric[]
language plpgsql immutable as $$
declare
  v_valor numeric := coalesce(p_valor, 0);
  v_linhas integer := coalesce(array_length(p_pesos, 1), 0);
  v_soma numeric;
  v_partes numeric[];
begin
  if v_linhas = 0 then
    return '{}'::numeric[];
  end if;
  select coalesce(sum(coalesce(p, 0)), 0) into v_soma from unnest(p_pesos) p;
  if v_soma = 0 then
    return array[v_valor] || array_fill(0::numeric, array[v_linhas - 1]);
  end if;
  with exatas as (
         select k, v_valor * 100 * coalesce(p, 0) / v_soma as centavos
           from unnest(p_pesos) with ordinality u(p, k)),
       cortadas as (
         select k, floor(centavos) as inteiros,
                row_number() over (order by centavos - floor(centavos) desc, k) as ordem
           from exatas),
       sobra as (
         select floor(v_valor * 100 - sum(inteiros)) as centavos from cortadas)
  select array_agg(round((c.inteiros + case when c.ordem <= s.centavos then 1 else 0 end) / 100, 2) order by c.k)
    into v_partes
    from cortadas c cross join sobra s;
  v_partes[1] := v_partes[1] + v_valor - (select sum(p) from unnest(v_partes) p);
  return v_partes;
end $$;
