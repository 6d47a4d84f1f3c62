-- What a new user needs to take and save an order, in the order entry and
-- in the retail order screen: customers with a delivery address in the
-- price book's state, a payment plan and the collection types that serve
-- its term; products with brand, sale packaging, stock and the ICMS and
-- federal tax rules of the company's state; the operation allowed for the
-- company; and the demo user's rights on both screens.

-- Collection types: the average terms each serves, both commercial.
update tc set tcpzmediomin = 0, tcpzmediomax = 0, tccom = 'S', tctipo = 'DINHEIRO' where tccod = 1;
update tc set tcpzmediomin = 1, tcpzmediomax = 90, tccom = 'S', tctipo = 'BOLETO' where tccod = 2;
update plpg set plpgtipo = 'N' where plpgcod in (1, 2);

-- Customers deliver where they live; the two companies buy at 30/60 days
-- by bank slip, the consumer in cash. Each may use both types.
update cli set climuncodent = p.parmuncod, cliruaent = p.parrua, clinroent = p.parnro, clibaient = p.parbai,
               clicepent = p.parcep, clibloqauto = 'N',
               cli_plano_pagamento = case when cliparcod = 787 then 1 else 2 end
  from par p
 where p.parcod = cliparcod and cliparcod in (515, 604, 787);
insert into clitc (clitccliparcod, clitcseq, clitctccod) values
  (515, 1, 2), (515, 2, 1), (604, 1, 2), (604, 2, 1), (787, 1, 1), (787, 2, 2);

-- The sale operations the company may use, also for private persons, are
-- its operations with their print layouts (010-demo.sql).

-- Brands, and the packagings and stock open to sale.
insert into marcas (marcascod, marcasdes) values (1, 'TIO JOAO'), (2, 'CAMIL'), (3, 'SOYA'), (4, 'COLA BRASIL');
select setval('seq_marcas', 4);
update pro set promarcascod = case procod when 191 then 1 when 272 then 2 when 353 then 3 else 4 end;
update uve set uvedispven = 'S', uvedivunit = uvemult;
update est set estdispven = 'S', estcstpiscofinscod = '01' where estempparcod = 191;

-- ICMS inside São Paulo for the company's tax regime, by NCM.
insert into gt (gtcod, gtdes, gtcstcod, gtaliqicms, gtcfopcod) values (1, 'TRIBUTADO 18%', '00', 18, 5102);
select setval('seq_gt', 1);
insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod)
select emp.empregtribcod, 'SP', 'SP', pro.proncm, 1
  from emp, pro
 where emp.empparcod = 191;

-- The routines of the road: order entry and the retail order screen.
insert into menu values (46, 'Pedido de Venda - Balcão', 9, '606', 'formpvvarejo', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formpvvarejo');

-- The retail order screen lists the packagings each company sells
-- (uvecom) under the product's segment and brand, at the prices of the
-- book's price table, rebuilt from the book's prices.
insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJAO'), (3, 'OLEO'), (4, 'REFRIGERANTE');
update pro set prosegcod = case procod when 191 then 1 when 272 then 2 when 353 then 3 else 4 end;
update uve set uvecom = 'S' where uveprocod is not null;
-- Both plans sell at the book's cash column.
insert into clp (clpcod, clpdes, clpqtdedias, clpcom) values (1, 'A VISTA', 0, 'S');
insert into lpclp (lpclplpcod, lpclpclpcod, lpclppercfin, lpclpdesc, lpclpprorrog) values (1, 1, 0, 0, 0);
update plpg set plpgcol = 1 where plpgcod in (1, 2);
select f_refazer_tabelas_preco(191);

-- The commission of the representative's category on the products'
-- category, without which the retail order screen sells nothing.
insert into ce (cecod, cedes, cesigla) values (1, 'GERAL', 'G');
insert into cr (crcod, crdes, crdesc, crsigla) values (1, 'VENDEDOR', 0, 'V');
insert into crce (crceempparcod, crcecrcod, crcececod, crceperccom, crcepercdesc) values (191, 1, 1, 2, 0);
update rca set rcacrcod = 1 where rcaparcod = 434;
update est set estcecod = 1 where estempparcod = 191;
-- The older screens read the tax group of a sale inside and outside the state
-- from the product-per-company row.
update est set estgtcode = 1, estgtcodi = 1 where estempparcod = 191;
