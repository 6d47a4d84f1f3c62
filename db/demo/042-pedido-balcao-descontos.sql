-- What a new user needs to try the discounts of the counter order: a
-- quantity discount on the bale of beans (3 % from 5 bales, 5 % from 10) and
-- a one-time discount grant of 8 % for the walk-in customer.
insert into descqtde (dqcod, dqdescricao, dqsta, dqtipo, dqdtini, dqdtfim, dqprocod, dquvecod, dqempparcod, dqloccod,
                      dqplpgcod, dqpraccod, dqlpcod, dqatepzmedio)
select 1, 'FEIJAO POR QUANTIDADE', 'A', 'P', current_date - 30, current_date + 365, 272, uvecod, 0, 0, 0, 0, 0, 0
  from uve where uveprocod = 272 and uvetipo = 'P';
insert into descqtdei (dqidqcod, dqiqtde, dqiqtate, dqitaxa, dqivl) values (1, 5, 9, 3, 0), (1, 10, 999, 5, 0);
insert into descontopv (descpvcod, descpvcadusuparcod, descpvcadhorario, descpvacao, descpvsta, descpvrcaparcod,
                        descpvcliparcod, descpvplpgcod, descpvperc)
  values (nextval('descontopv_descpvcod_seq'), 434, now(), 'DESCONTO BALCAO', 'A', 0, 90001, 0, 8);
-- The policy above takes its code by hand: the next one drawn follows it.
select setval('descqtde_dqcod_seq', (select max(dqcod) from descqtde));
