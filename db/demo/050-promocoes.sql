-- Two promotions of the demo company for the coming month, each for one
-- packaging: the 2 L bottle of cola at a fixed 7.99 (its pack of six keeps
-- the book's price) and 5 % off the box of soybean oil (its bottle keeps the
-- book's price). The price look-ups of the default book show both.
insert into promocao (promcod, promdes, promsta, promusuparcod, promhorario, promdtini, promdtfim, promtipo,
                      promtipovalor, promvalor, promempparcod)
values (nextval('promocao_promcod_seq'), 'GARRAFA DE COLA A 7,99', 'A', 272, now(), current_date,
        current_date + 30, 'P', 'F', 0, 191),
       (nextval('promocao_promcod_seq'), 'OLEO DE SOJA: 5% NA CAIXA', 'A', 272, now(), current_date,
        current_date + 30, 'P', 'P', 0, 191);
insert into promocaoi (promipromcod, promiprocod, promiuvecod, promivalor, promivalortab, promivalorfinal)
select m.promcod, u.uveprocod, u.uvecod, i.valor, i.tabela, i.final
  from (values ('GARRAFA DE COLA A 7,99', 434, 'A', 7.99, 8.90, 7.99),
               ('OLEO DE SOJA: 5% NA CAIXA', 353, 'P', 5, 149.80, 142.31)) i (promdes, procod, tipo, valor, tabela, final)
  join promocao m on m.promdes = i.promdes
  join uve u on u.uveprocod = i.procod and u.uvetipo = i.tipo;
