-- Counter sales and telesales.

create table crit_agendamento (
  cra_cva_id integer,
  cra_valor1 numeric,
  cra_valor2 numeric,
  cra_prazo  integer,
  primary key (cra_cva_id, cra_valor1)
);
