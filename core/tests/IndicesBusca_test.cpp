// The statements the searches send on the product and partner registers must
// be ones the schema's indexes can serve: an expression that differs by a cast
// or an upper() from the indexed one leaves a million-row register scanned at
// every key. Sequential scans are switched off, so a plan without the index
// means the index cannot serve the statement at all.
#include "core/FormBusca.h"

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

TEST(IndicesBusca, SearchStatementsOnTheLargeRegistersReachTheirIndexes)
{
    kv::test::TestDatabase tdb;
    // The plan of a search with its pattern in place of ":0".
    auto plano = [&](QString sql, const char *padrao) {
        sql.replace(QLatin1String(":0"), QLatin1Char('\'') + QLatin1String(padrao) + QLatin1Char('\''));
        return tdb.scalar(QStringLiteral("set enable_seqscan = off; explain (costs off, format json) ") + sql);
    };

    using kv::ReconstroiBusca;
    using kv::ReconstrucaoBusca;
    struct Caso {
        const char *tabela, *codigo, *descricao;
    } registros[] = {{"pro", "procod", "prodes"}, {"par", "parcod", "pardes"}};
    for (const Caso &r : registros) {
        // The binder's search statement, as the dialogs open it.
        const QString busca = QStringLiteral("select %2 as Codigo,%3  from %1  where cast(%2 as varchar(20)) like :0 "
                                             " order by %2")
                                  .arg(QLatin1String(r.tabela), QLatin1String(r.codigo), QLatin1String(r.descricao));
        const QString noCodigo = ReconstroiBusca(busca, QStringLiteral("Codigo"), ReconstrucaoBusca::DigitacaoL, false);
        const QString naDescricao =
            ReconstroiBusca(busca, QLatin1String(r.descricao), ReconstrucaoBusca::DigitacaoL2L4, false);
        const struct {
            QString sql;
            const char *padrao;
            QString indice;
        } casos[] = {
            {busca, "500%", QStringLiteral("%1_%2_like").arg(QLatin1String(r.tabela), QLatin1String(r.codigo))},
            {noCodigo, "500%", QStringLiteral("%1_%2_busca").arg(QLatin1String(r.tabela), QLatin1String(r.codigo))},
            {naDescricao, "%", QStringLiteral("%1_%2_ordem").arg(QLatin1String(r.tabela), QLatin1String(r.descricao))},
            {naDescricao, "%XYZ%", QLatin1String(r.tabela) + QLatin1String(r.tabela == QLatin1String("pro")
                                                                              ? "_prodes_trgm"
                                                                              : "_des_trgm")},
        };
        for (const auto &c : casos) {
            const QString p = plano(c.sql, c.padrao);
            EXPECT_TRUE(p.contains(c.indice)) << c.sql.toStdString() << " with " << c.padrao << "\n" << p.toStdString();
        }
    }
}
