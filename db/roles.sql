-- Cluster-wide roles of the system. Run by the superuser before a database
-- is created; safe to run again.
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'kelvora') then
    create role kelvora login createdb;
  end if;
  -- The read-only account the report runner connects with.
  if not exists (select 1 from pg_roles where rolname = 'consulta') then
    create role consulta login;
  end if;
end
$$;
