-- Two names for one value.
--
-- Some tables carry the same value under two column names, because different
-- screens and services of the system read and write it under different names.
-- Both columns exist, and one trigger per table keeps each pair equal, so every
-- statement works whichever name it uses. This file is the one list of those
-- pairs: each trigger below names its table's pairs as trigger arguments.
--
--   'a=b'  a strict pair: on insert a NULL member takes the other's value, and
--          when both are given and differ, a (the table's key family, named
--          first) wins; on update the member that changed is copied onto the
--          other, and when both changed, a wins.
--   'a?b'  a fill-only pair: one of the names carries a second meaning for
--          some writers, so a NULL member is filled from the other and a value
--          already there is never overwritten.
create function f_trg_twins() returns trigger language plpgsql as $$
declare
  cur jsonb := to_jsonb(new);
  prev jsonb;
  patch jsonb := '{}';
  spec text;
  fill_only boolean;
  a text;
  b text;
  va text;
  vb text;
  changed_a boolean;
  changed_b boolean;
begin
  if tg_op = 'UPDATE' then
    prev := to_jsonb(old);
  end if;
  foreach spec in array tg_argv loop
    fill_only := position('?' in spec) > 0;
    a := split_part(translate(spec, '?', '='), '=', 1);
    b := split_part(translate(spec, '?', '='), '=', 2);
    va := cur ->> a;
    vb := cur ->> b;
    if va is not distinct from vb then
      continue;
    end if;
    if tg_op = 'UPDATE' and not fill_only then
      changed_a := va is distinct from prev ->> a;
      changed_b := vb is distinct from prev ->> b;
    else
      changed_a := false;
      changed_b := false;
    end if;
    if changed_a then
      patch := patch || jsonb_build_object(b, cur -> a);
    elsif changed_b then
      patch := patch || jsonb_build_object(a, cur -> b);
    elsif va is null then
      patch := patch || jsonb_build_object(a, cur -> b);
    elsif vb is null then
      patch := patch || jsonb_build_object(b, cur -> a);
    elsif not fill_only and tg_op = 'INSERT' then
      patch := patch || jsonb_build_object(b, cur -> a);
    end if;
  end loop;
  if patch <> '{}' then
    new := jsonb_populate_record(new, patch);
  end if;
  return new;
end $$;

create trigger conf_twins before insert or update on conf
  for each row execute function f_trg_twins(
    'conf_usa_dv_kor=conf_usa_dv_kor_pro');
create trigger emp_twins before insert or update on emp
  for each row execute function f_trg_twins(
    'empcontdes=empcontato');
create trigger par_twins before insert or update on par
  for each row execute function f_trg_twins(
    'par_end_numero=parnro');
