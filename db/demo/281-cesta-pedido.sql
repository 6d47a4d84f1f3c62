-- A basket of the legacy basket list, which the "Cesta" button of the order
-- entry screen puts into an order (the retail screen shows its button when
-- the company's conf_cestabasica is 'S'): two fardos of rice, one of beans
-- and a box of oil per basket, in their main packagings.
insert into cesta (cesta_id, cesta_descricao) values (1, 'CESTA BASICA DEMO');
insert into cesta_item (ci_cesta_id, ci_pro_id, ci_sseg_id, ci_qtde)
select 1, uveprocod, uvecod, case uveprocod when 191 then 2 else 1 end
  from uve
 where uveprocod in (191, 272, 353) and uvetipo = 'P';
