#pragma once
// The fixture of the pricing screen tests, over the price-book fixture
// (ApoioPrecificacao.h): every product has a brand; rice's category (7,
// GRAOS) differs from the category whose code is its subcategory's (8,
// OUTRA); soy (104) has one stock row whose out-of-line flag is NULL; salt is
// out of line in both companies. Rice is stocked by both companies, so it
// has the books 10 (BASE), 11 (DERIVADO, linked to 10) and 30 (OUTRA, RJ).

#include "ApoioPrecificacao.h"

inline void criaTelaPreco(const kv::test::TestDatabase &tdb)
{
    criaLivrosEProdutos(tdb);
    tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'MARCA')");
    tdb.exec("insert into cat (catcod, catdes) values (7, 'GRAOS'), (8, 'OUTRA')");
    tdb.exec("insert into pro (procod, prodes, proncm) values (104, 'SOJA', '1111')");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun) values (604, 104, 'P', 'SACO', 'SC')");
    tdb.exec("update pro set promarcascod = 1, procatcod = 7, proscatcod = 8");
    tdb.exec("insert into est (estprocod, estempparcod, estforalinha, estcstpiscofinscod, estcustoreal, "
             "estcustocompra, estqtde) values (104, 1, null, '01', 4, 5, 3), (103, 2, 'S', '01', 4, 5, 0)"
             "; select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 7) from est where estprocod = 100 and estempparcod = 1");
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 2) from est where estprocod = 100 and estempparcod = 2");
}
