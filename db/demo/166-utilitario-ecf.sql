-- What a new user needs to try the fiscal-printer utility ("Utilitário
-- ECF"): the routine in the menu with the demo user's rights. The demo holds
-- no invoice waiting for its coupon: the tab "Impressão de Cupom" lists the
-- counter sale the user makes (db/README.md, "The counter sale with its
-- coupon"), and only that one is printed.
insert into menu values (16601, 'Utilitário ECF', 9, '6082', 'formecfutil', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formecfutil');
