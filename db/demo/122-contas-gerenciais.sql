-- The chart of management accounts, its main groups, the statement of
-- accounts, the cash flow and the management balance, for the demo user.
insert into menu values
  (12201, 'Manutenção de Contas Gerênciais', 7, '1221', 'formconta', 'S', 'N'),
  (12202, 'Demonstrativo de Contas', 7, '1222', 'formdemcontas', 'S', 'N'),
  (12203, 'Fluxo de Caixa', 7, '1223', 'formfluxocaixa', 'S', 'N'),
  (12204, 'Balanço Gerencial', 7, '1224', 'formbalanco_gerencial', 'S', 'N')
on conflict do nothing;
insert into priv values
  ('demo', 'S', 'S', 'S', 'formconta'),
  ('demo', 'S', 'S', 'S', 'formdemcontas'),
  ('demo', 'S', 'S', 'S', 'formfluxocaixa'),
  ('demo', 'S', 'S', 'S', 'formbalanco_gerencial')
on conflict do nothing;
-- A balance line for the accounts' lookup.
insert into contabalgerenc (contabalgerenccod, contabalgerencdes, contabalgerencgrupo, contabalgerencdescricao)
values (1, 'RECEITAS OPERACIONAIS', 'R', 'RECEITAS OPERACIONAIS') on conflict do nothing;
