#pragma once
// The fixture of the price-book pricing tests.
//
// Company 1 in SP and company 2 in RJ. Rice (100) has its own tax rule in SP,
// a stored price in book 10 and is also stocked by company 2; beans (101)
// follow their NCM's rule; corn (102) has no rule; salt (103) is out of line.
// Book 11 derives from book 10.

#include "tests/support/TestDatabase.h"

inline void criaLivrosEProdutos(const kv::test::TestDatabase &tdb)
{
    tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP'), (2, 'RIO', 'RJ')");
    tdb.exec("insert into par (parcod, pardes, parsit, parmuncod) values (1, 'MATRIZ', 'A', 1), "
             "(2, 'FILIAL', 'A', 2)");
    tdb.exec("insert into emp (empparcod, empregtribcod, emppercdespfixa, emppercirpj, empperccsll) values "
             "(1, 1, 5, 1.2, 1.08), (2, 1, 4, 0, 0)");
    tdb.exec("insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_aliq_pis, "
             "cstpiscofins_aliq_cofins) values ('01', 1, 1.65, 7.6)");
    tdb.exec("insert into pro (procod, prodes, proncm) values (100, 'ARROZ', '1111'), (101, 'FEIJAO', '1111'), "
             "(102, 'MILHO', '2222'), (103, 'SAL', '1111')");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun) "
             "select 500 + procod, procod, 'P', 'FARDO', 'FD' from pro");
    tdb.exec("insert into est (estprocod, estempparcod, estforalinha, estcstpiscofinscod, estcustoreal, "
             "estcustocompra) select procod, 1, case when procod = 103 then 'S' else 'N' end, '01', 4, 5 from pro");
    tdb.exec("insert into est (estprocod, estempparcod, estforalinha, estcstpiscofinscod) values "
             "(100, 2, 'N', '01')");
    tdb.exec("insert into lp (lpcod, lpdes, lpuf, lpempparcod, lplpcod, lppercfrete) values "
             "(10, 'BASE', 'SP', 1, 0, 1), (11, 'DERIVADO', 'SP', 1, 10, 1), (30, 'OUTRA', 'RJ', 2, 0, 0)");
    tdb.exec("insert into gt (gtcod, gtaliqefet) values (1, 18), (2, 12)");
    tdb.exec("insert into tribpro (tribproregtribcod, tribprouforig, tribproufdest, tribproprocod, tribprogtcod) "
             "values (1, 'SP', 'SP', 100, 1)");
    tdb.exec("insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values "
             "(1, 'SP', 'SP', '1111', 2)");
    tdb.exec("insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual, precovlvendafuturo, "
             "precomarkupideal) "
             "values (10, 100, 'S', 10, 11, 30)");
}
