-- What a new user needs to try the counter order ("Pedido de Venda
-- Balcão"): the company's counter defaults of 010-demo.sql (the customer
-- MARIA APARECIDA, representative 434, operation 211, plan 1 and cash),
-- the customers and stocked products of 040-venda.sql, a walk-in customer
-- without a document ('*'), for whom the final consumer's name and CPF
-- are typed, and the routine in the menu with the demo user's rights.
insert into par (parcod, parcnpjcpf, parierg, pardes, parfan, parrua, parnro, parbai, parmuncod, parcep,
                 pardddfone, parfone, paremail, parsit, parpaiscod, parcontricms, parconsfinal) values
  (90001, '*', 'ISENTO', 'CONSUMIDOR FINAL BALCAO', 'CONSUMIDOR FINAL', 'AVENIDA PAULISTA', '1000', 'BELA VISTA', 1,
   '01310100', '11', '30000000', null, 'A', 1058, 'N', 'S');
insert into cli (cliparcod, clista, clilim, clircaparcod, clitccod, clilpcod, clipz, clibloq, clibloqauto, clicontricms,
                 cliloccod, cli_dt_cad, clientsab, climuncodent, cliruaent, clinroent, clibaient, clicepent,
                 cli_plano_pagamento) values
  (90001, 'A', 0, 434, 1, 1, 0, 'N', 'N', 'N', 1, current_date, 'N', 1, 'AVENIDA PAULISTA', '1000', 'BELA VISTA',
   '01310100', 1);
insert into clirca values (90001, 434);
insert into clitc (clitccliparcod, clitcseq, clitctccod) values (90001, 1, 1);

insert into menu values (47, 'Pedido de Venda Balcão', 9, '607', 'formpvbalcao', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formpvbalcao');
