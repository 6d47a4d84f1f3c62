#pragma once
// Tax groups for the ICMS-ST tests.

#include "tests/support/TestDatabase.h"

// Company 10 in SP under regime 1 and book 5 for RJ. Product 1 has its own
// group 20 (margin 40, ST rate 20, own ICMS 12); product 2 takes group 21
// (no margin) through its NCM; product 3 has no group at all; product 4
// takes group 22 through its NCM (margin 40, ST base reduced by 10 %).
inline void CriaGruposST(const kv::test::TestDatabase &tdb)
{
    tdb.exec(R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP');
insert into par (parcod, parmuncod) values (10, 1);
insert into emp (empparcod, empregtribcod) values (10, 1);
insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (5, 'RJ', 'RJ', 10);
insert into pro (procod, prodes, proncm) values (1, 'A', '11111111'), (2, 'B', '22222222'),
  (3, 'C', '33333333'), (4, 'D', '44444444');
insert into gt (gtcod, gtdes, gtaliqicms, gtstiva, gtstaliqicms, gtstpercredbc) values
  (20, 'ST', 12, 40, 20, 0), (21, 'SEM ST', 12, 0, 20, 0), (22, 'ST RED', 12, 40, 20, 10);
insert into tribpro (tribproregtribcod, tribprouforig, tribproufdest, tribproprocod, tribprogtcod)
  values (1, 'SP', 'RJ', 1, 20);
insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values
  (1, 'SP', 'RJ', '11111111', 21), (1, 'SP', 'RJ', '22222222', 21), (1, 'SP', 'RJ', '44444444', 22);
)");
}
