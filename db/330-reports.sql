-- Reports.

create sequence relatorio_relatoriocod_seq;
create table relatorio (
  relatoriocod       integer,
  relatoriodes       varchar(100),
  relatorioarqjasper varchar(254),
  relatorioxml       text,
  primary key (relatoriocod)
);
create index relatorio_relatoriodes_trgm on relatorio using gin (upper(relatoriodes::varchar(254)) gin_trgm_ops);

-- The arguments of the external report runner for a company, a report and
-- the report's parameters ("P_EMP=1&P_PROCB=250&P_USU=7"), as one text of
-- blank-separated words the program splits and hands to the runner directly:
--
--   <server> <port> <database> <report> <name=value> ...
--
-- server, port and database come from the company's conf row
-- (conf_jasper_ip, conf_jasper_porta, conf_jasper_banco; "0" when empty);
-- the report is conf_jasper_caminho followed by "/" and the report name
-- (the bare name when no folder is configured); each non-empty "&"-separated
-- pair of the parameter text becomes one word. NULL when the company has no
-- conf row. The values are only concatenated: nothing here is run as SQL.
create or replace function f_retornar_url_jasperreader(p_empresa integer, p_relatorio text, p_parametros text)
returns text language plpgsql stable as $$
declare
  v_conf record;
  v_texto text;
  v_par text;
begin
  select conf_jasper_ip, conf_jasper_porta, conf_jasper_banco, conf_jasper_caminho
    into v_conf
    from conf
   where confempparcod = p_empresa;
  if not found then
    return null;
  end if;
  v_texto := coalesce(nullif(trim(v_conf.conf_jasper_ip), ''), '0')
          || ' ' || coalesce(nullif(trim(v_conf.conf_jasper_porta), ''), '0')
          || ' ' || coalesce(nullif(trim(v_conf.conf_jasper_banco), ''), '0')
          || ' ' || case when coalesce(trim(v_conf.conf_jasper_caminho), '') = '' then coalesce(p_relatorio, '')
                         else rtrim(trim(v_conf.conf_jasper_caminho), '/') || '/' || coalesce(p_relatorio, '') end;
  foreach v_par in array string_to_array(coalesce(p_parametros, ''), '&') loop
    if v_par <> '' then
      v_texto := v_texto || ' ' || v_par;
    end if;
  end loop;
  return v_texto;
end;
$$;
