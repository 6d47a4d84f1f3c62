/*
 * Provides the database fixture for the stock-count tests. The constructor seeds the data in one
 * SQL script and then sets the session's company and user globals; the destructor resets those
 * globals to zero. outraEstacao opens a second connection to the same database so a test can act
 * as a separate workstation. estoque reads one stock column of a product in company 10, cast to
 * two decimals.
 */
#pragma once
// The small stock of the stock-count tests: company 10 with five products
// (one out of line, one without a principal supplier), two of them with
// batches, and company 20 beside it; logged as user 55.

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TDatabase.h"

#include <QString>

#include <memory>

namespace kv::test {

struct BancoContagem : BancoDeTela {
    BancoContagem()
    {
        // The production order and its material rows are inserted before f_tratar_reserva runs, so
        // the reservation step sees them. The commit after teste_estoque_inseridos makes the
        // seeded rows visible to other connections, such as the one outraEstacao opens.
        tdb.exec(R"(
            insert into par (parcod, pardes) values (10, 'EMPRESA DEZ'), (20, 'EMPRESA VINTE'),
              (55, 'ANA CONTADORA'), (66, 'BETO CONFERENTE'), (600, 'FORNECEDOR A'), (700, 'FORNECEDOR B');
            insert into forn (forparcod) values (600), (700);
            insert into marcas (marcascod, marcasdes) values (1, 'MARCA UM'), (2, 'MARCA DOIS');
            insert into pro (procod, prodes, proref, promarcascod) values
              (100, 'ARROZ', 'A1', 1), (200, 'FEIJAO', 'F1', 1), (300, 'MILHO', 'M1', 2), (400, 'SAL', 'S1', 1),
              (500, 'OLEO', 'O1', 2);
            insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvecodbar, uvedispven) values
              (1001, 100, 'P', 'FARDO', 'FD', 1, '7890000001001', 'S'), (2001, 200, 'P', 'SACO', 'SC', 1,
              '7890000002001', 'S'), (3001, 300, 'P', 'SACO', 'SC', 1, '7890000003001', 'S'), (4001, 400, 'P',
              'PACOTE', 'PC', 1, '7890000004001', 'S'), (5001, 500, 'P', 'LATA', 'LT', 1, '7890000005001', 'S'),
              (1002, 100, 'A', 'CAIXA', 'CX', 12, '7890000001002', 'S');
            insert into est (estprocod, estempparcod, estqtde, estqtdecont, estqtderes, estforalinha, estdispven,
                             estusacontrolelote) values
              (100, 10, 10, 12, 0, 'N', 'S', 'N'), (200, 10, 5, 5, 0, 'N', 'S', 'S'), (300, 10, 3, 3, 0, 'S', 'S', 'N'),
              (400, 10, 1, 1, 0, 'N', 'S', 'N'), (500, 10, 0, 0, 0, 'N', 'S', 'N'), (100, 20, 7, 7, 0, 'N', 'S', 'N');
            -- An open production order of oil holds 2 units of beans.
            insert into op (opcod, opempparcod, opsta) values (990001, 10, 'AA');
            insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (990001, 500, 1, 0);
            insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde) values (990001, 500, 200, 2);
            select f_tratar_reserva(10, array[200]);
            insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo) values (10, 100, 600, 'P'),
              (10, 200, 600, 'P'), (10, 300, 600, 'P'), (10, 400, 700, 'A'), (10, 500, 700, 'P'), (20, 100, 600, 'P');
            insert into lote (lotecod, loteprocod, lotedes, lotepartida) values (21, 200, 'LOTE A', 'P1'),
              (22, 200, 'LOTE B', 'P2'), (51, 500, 'LOTE C', 'P3');
            insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde) values
              (10, 200, 21, 3), (10, 200, 22, 2), (10, 500, 51, 0);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
        // The session globals are set only after the script succeeds. Company 10 and user 55 match
        // the parties the script inserts.
        CodigoEmpresa = 10;
        CodigoUsuario = 55;
    }
    ~BancoContagem()
    {
        // Resetting to zero keeps later fixtures or tests from inheriting this fixture's company
        // and user.
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // Another workstation's own connection to the database.
    std::unique_ptr<TDatabase> outraEstacao() const
    {
        auto b = std::make_unique<TDatabase>();
        // Reuses tdb's connection info, so the new connection sees the same committed data but
        // works in its own session and transactions.
        b->SetConnectionString(tdb.conninfo());
        b->Open();
        return b;
    }
    // A figure of product p in company 10 ("estqtde", "estqtdecont", ...).
    QString estoque(int produto, const char *coluna = "estqtde") const
    {
        // The column name is spliced into the SQL as text, not bound, so it must name a column of
        // est. For example, estoque(100, "estqtdecont") returns "12.00".
        return noBanco(QStringLiteral("select %1::numeric(14,2) from est where estprocod = %2 and estempparcod = 10")
                           .arg(QLatin1String(coluna))
                           .arg(produto));
    }
};

} // namespace kv::test
