-- What the registers need to take a new row as a user types it: the
-- supplier types (a supplier's type is looked up by its code), and for the
-- employee register a function, and a department with its section (the
-- cash register, the cost centres and the company are the demo's).
insert into tforn (tforcod, tfordes) values
  ('RE', 'REVENDA'), ('SE', 'SERVICO'), ('CO', 'CONSUMO'), ('TR', 'TRANSPORTADORA');
insert into func (funccod, funcdes, funcsigla) values (1, 'BALCONISTA', 'BA');
select setval('seq_func', 1);
insert into depe (depecod, depedes) values (1, 'COMERCIAL');
select setval('seq_depe', 1);
insert into sece (secedepecod, sececod, secedes) values (1, 1, 'VENDAS NO BALCAO');
