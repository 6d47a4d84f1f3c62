-- Schemas and extensions every later file relies on.
--   sd   views over the movement tables, read by screens and reports
--   pdv  configuration of the counter terminals
create schema sd;
create schema pdv;

-- Trigram indexes keep the "contains" searches of the lookups fast.
create extension pg_trgm;
