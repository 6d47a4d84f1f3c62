#pragma once
// The registers the tests of the rule screens share:
//   - company 10 (SP, regime 1) with price books in SP and RJ; company 20
//     (MG, regime 3) with books in MG and SP; company 30 (RJ, regime 1)
//     without price books;
//   - NCMs 11111111 ARROZ, 22222222 FEIJAO and 33333333 SAL;
//   - products 1 ARROZ A and 3 ARROZ B (NCM 11111111), 2 FEIJAO (22222222),
//     4 SAL (33333333, held by no company), 5 AGUA (no NCM); company 10
//     holds 1, 2 and 5, company 20 holds 1 and 3, company 30 holds 2;
//   - supplier 50 supplies products 1 and 2 to company 10, supplier 60
//     product 3 to company 20;
//   - tax groups 7 SUBSTITUICAO, 8 ISENTO, 9 REDUZIDO;
//   - one NCM rule: regime 1, SP to SP, NCM 11111111, group 7.

#include "tests/support/TestDatabase.h"

namespace kv::test {

inline void CriaCadastrosTributacao(const TestDatabase &tdb)
{
    tdb.exec(R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP'), (2, 'RIO DE JANEIRO', 'RJ'),
  (3, 'BELO HORIZONTE', 'MG');
insert into par (parcod, pardes, parfan, parmuncod, parsit) values
  (10, 'DISTRIBUIDORA SP', 'DIST SP', 1, 'A'), (20, 'DISTRIBUIDORA MG', 'DIST MG', 3, 'A'),
  (30, 'DISTRIBUIDORA RJ', 'DIST RJ', 2, 'A'), (50, 'FORNECEDOR UM', 'FORN UM', 1, 'A'),
  (60, 'FORNECEDOR DOIS', 'FORN DOIS', 3, 'A');
insert into emp (empparcod, empregtribcod) values (10, 1), (20, 3), (30, 1);
insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (1, 'LIVRO SP', 'SP', 10), (2, 'LIVRO RJ', 'RJ', 10),
  (3, 'LIVRO MG', 'MG', 20), (4, 'LIVRO SP', 'SP', 20);
insert into depp (deppcod, deppdes) values (1, 'MERCEARIA');
insert into ncm (ncmcod, ncmnum, ncmdes) values (1, '11111111', 'ARROZ'), (2, '22222222', 'FEIJAO'),
  (3, '33333333', 'SAL');
insert into pro (procod, prodes, proncm, prodeppcod) values (1, 'ARROZ A', '11111111', 1), (2, 'FEIJAO', '22222222', 1),
  (3, 'ARROZ B', '11111111', 1), (4, 'SAL', '33333333', 1), (5, 'AGUA', null, 1);
insert into est (estempparcod, estprocod) values (10, 1), (10, 2), (10, 5), (20, 1), (20, 3), (30, 2);
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod) values (10, 1, 50), (10, 2, 50), (20, 3, 60);
insert into gt (gtcod, gtdes) values (7, 'SUBSTITUICAO'), (8, 'ISENTO'), (9, 'REDUZIDO');
insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values (1, 'SP', 'SP', '11111111', 7);
)");
}

} // namespace kv::test
