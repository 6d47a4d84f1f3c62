/*
 * Test fixtures for the map module. SessaoMapa opens a connection to the test database and sets
 * the program-wide session globals for its lifetime. CriaNotasMapa fills the schema with invoices
 * and items of a single customer. SelecaoNotas gives the invoice query to store in SQLNotas. A
 * test creates the rows, opens the session and then runs a component, since the print code reads
 * the globals and the rows together.
 */
#pragma once
// Rows shared by the map data module's tests and benchmark: company 1, a
// customer with its delivery address and locality, an outgoing operation,
// an order of seller 20 on loading 33, products seen through vw_produto, and
// `notas` invoices of `itens` items each (numbers from 500, series '1'),
// each with its open 'FT' history row.

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "tests/support/TestDatabase.h"

#include <QString>

namespace kv::test {

// The database on `vuzov` and the transaction controller, with user 3
// ("kelvora") in company 1, all reset when it goes.
class SessaoMapa
{
public:
    // Points the global database and the transaction controller at this connection, then sets
    // company 1, user 3 and its login, the values the print code and the printed-marking read.
    explicit SessaoMapa(const TestDatabase &db)
    {
        database.SetConnectionString(db.conninfo());
        database.Open();
        vuzov = &database;
        TControleTransacao::DefineDatabase(&database);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        LoginUsuario = QStringLiteral("kelvora");
    }
    // Undoes each global the constructor set, so a later test starts without a connection or a
    // session.
    ~SessaoMapa()
    {
        vuzov = nullptr;
        TControleTransacao::DefineDatabase(nullptr);
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
        LoginUsuario.clear();
    }
    // Copying is disabled because each copy's destructor would clear the shared globals while
    // another copy was still in use.
    SessaoMapa(const SessaoMapa &) = delete;
    SessaoMapa &operator=(const SessaoMapa &) = delete;

    TDatabase database;
};

inline void CriaNotasMapa(const TestDatabase &db, int notas, int itens)
{
    // Fixed rows: the company (party 1), customer 7 with delivery address, locality 3 and Saturday
    // 'N', seller 20, and order 100 on loading 33 carrying the observation. Operation 5 has status
    // 'GC', which the invoice header prints as operation digit 1.
    db.exec(
        "insert into par (parcod, pardes, parfan, parcnpjcpf, parierg) values "
        "(1, 'EMPRESA LTDA', 'EMPRESA', '11222333000181', 'ISENTO'), "
        "(7, 'CLIENTE UM', 'CLI FANTASIA', '11222333000181', '1234'), (20, 'VENDEDOR', 'VEND', '', '');"
        "insert into mun (muncod, mundes, munufsigla) values (1, 'CIDADE', 'SP');"
        "insert into rota (rotacod, rotades) values (1, 'ROTA NORTE');"
        "insert into loc (loccod, locdes, locrotacod) values (3, 'CENTRO', 1);"
        "insert into cli (cliparcod, cliruaent, clibaient, clicepent, climuncodent, clifoneent, cliloccod, "
        "clientsab) values (7, 'RUA A', 'BAIRRO', '01000000', 1, '1133334444', 3, 'N');"
        "insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) "
        "values (5, 1, 'VENDA', 'VE', 'S', 'NF', 'GC');"
        "insert into plpg (plpgcod, plpgdes) values (2, '30 DIAS');"
        "insert into tc (tccod, tcdes) values (1, 'BOLETO');"
        "insert into pv (pvcod, pvempparcod, pvparcod, pvcliparcod, pvopnfcod, pvobs, pvsta, pvcarcod) "
        "values (100, 1, 20, 7, 5, 'observacao do pedido', 'FT', 33);"
        "insert into marcas (marcascod, marcasdes) values (1, 'MARCA');"
        "insert into sseg (ssegcod, ssegdes) values (1, 'CX12'), (2, 'UN');");
    // %1 is notas and %2 is itens. Invoice n gets number 499 + n, so numbers start at 500, and it
    // carries every product from 1 to itens, each with quantity 2 and total 20, so the unit price
    // is 10. For example, notas 20 and itens 40 give 20 invoices and 800 item rows. Each invoice
    // also gets an 'FT' history row opened one hour before now. The final analyze refreshes
    // PostgreSQL's statistics on nf and nfi before the tests query them.
    db.exec(QStringLiteral(
                "insert into seg (segcod, segdes) select g, 'PRODUTO ' || lpad(g::text, 3, '0') "
                "from generate_series(1, %2) g;"
                "insert into pro (procod, prodes, proref, prosegcod, promarcascod) "
                "select g, 'P' || g, 'R' || g, g, 1 from generate_series(1, %2) g;"
                "insert into est (estprocod, estempparcod) select g, 1 from generate_series(1, %2) g;"
                "insert into uve (uvecod, uveestprocod, uveestempparcod, uvessegcod, uveun, uvepesob) "
                "select g, g, 1, 1, 'CX', 1.5 from generate_series(1, %2) g;"
                "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfppcod, nfdemi, "
                "nfpvcarcod, nfpesob, nfvc) select n, 1, 7, 499 + n, '1', 'FT', 5, 2, date '2026-12-01', 33, "
                "12.5, 1234.5 from generate_series(1, %1) n;"
                "insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi) "
                "select 1, 7, nfnum, '1', 'FT', now() - interval '1 hour' from nf;"
                "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfnum, nfinfserie, nfinfparcod, "
                "nfinfempparcod, nfipprocod, nfipuvessegcod, nfipuveun, nfiqtde, nfivt, nfippcod, nfigtcfopcod, "
                "nfigtcst) select n, i, 1, 499 + n, '1', 7, 1, i, 1, 'CX', 2, 20, 100, 5102, '00' "
                "from generate_series(1, %1) n, generate_series(1, %2) i;"
                "analyze nf; analyze nfi")
                .arg(notas)
                .arg(itens));
}

// The SELECT of every invoice of the company, in number order.
inline QString SelecaoNotas()
{
    // Selects every invoice of company 1 in number order, with the key, operation, plan, date,
    // loading, weight and value columns the invoice printer reads.
    return QStringLiteral("select nfnum, nfserie, nfparcod, nfempparcod, nfopnfcod, nfppcod, nfdemi, nfpvcarcod, "
                          "nfpesob, nfvc, nfsta from nf where nfempparcod = 1 order by nfnum");
}

} // namespace kv::test
