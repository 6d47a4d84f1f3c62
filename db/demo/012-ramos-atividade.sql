-- What a new user needs to register a customer: the customer register asks
-- for a line of business, and none was there to choose.
insert into ra (racod, rades) values (1, 'SUPERMERCADO'), (2, 'MERCEARIA'), (3, 'PADARIA');
select setval('seq_ra', 3);
