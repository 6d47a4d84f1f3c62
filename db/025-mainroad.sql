-- The menu search compares descriptions without accents on both sides: the
-- program passes the typed text through this function and applies it to the
-- menu descriptions. Letters of Portuguese (and the usual Western ones) lose
-- their marks; everything else stays as it is.
create or replace function f_sem_acento(texto text) returns text
language sql immutable parallel safe as $$
  select translate(texto,
    'áàâãäåéèêëíìîïóòôõöúùûüçñýÿÁÀÂÃÄÅÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝ',
    'aaaaaaeeeeiiiiooooouuuucnyyAAAAAAEEEEIIIIOOOOOUUUUCNY')
$$;
