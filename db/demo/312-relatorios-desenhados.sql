-- Demo data of the reports drawn page by page: the demo products' segments
-- placed in a section, category and subcategory, and their packagings in a
-- line of application sold by the company, so the price list by price book
-- lists them with the prices of book 1 (channel tables of 040-venda.sql).
-- The billing goal, the consumers' summary and the sales to individuals
-- read the orders and invoices the other files write.

insert into secp (secpcod, secpdes, secpdeppcod) values (931, 'MERCEARIA SECA', 1), (932, 'BEBIDAS FRIAS', 2)
on conflict (secpcod) do nothing;
insert into cat (catcod, catdes, catsecpcod) values (931, 'GRAOS E OLEOS', 931), (932, 'REFRIGERANTES', 932)
on conflict (catcod) do nothing;
insert into scat (scatcod, scatdes, scatcatcod) values (931, 'GRAOS', 931), (932, 'OLEOS', 931), (933, 'COLAS', 932)
on conflict (scatcod) do nothing;
update seg set segscatcod = case segcod when 1 then 931 when 2 then 931 when 3 then 932 else 933 end
 where segcod in (1, 2, 3, 4) and segscatcod is null;
update est set estappcod = 1 where estempparcod = 191 and estappcod is null;
