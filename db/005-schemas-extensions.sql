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
