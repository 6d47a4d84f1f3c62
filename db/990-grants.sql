-- The report runner's account reads everything and writes nothing, also in
-- objects created later by the program (per-company sequences, price columns).
grant usage on schema public, sd, pdv to consulta;
grant select on all tables in schema public, sd, pdv to consulta;
grant select on all sequences in schema public, sd, pdv to consulta;
alter default privileges in schema public, sd, pdv grant select on tables to consulta;
alter default privileges in schema public, sd, pdv grant select on sequences to consulta;
