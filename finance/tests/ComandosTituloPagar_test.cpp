// The payables screen's guards and the deletion of a title: what the
// statuses of the title's documents allow, and the deletion in one
// transaction.

#include "finance/payables/ComandosTituloPagar.h"

#include "finance/tests/ApoioPagar.h"

#include <gtest/gtest.h>

namespace {

// Creates title 701 of company 10. Its three instalments start in status 'E', as the "EEE" in the
// checks shows.
struct ComandosTituloPagar : ::testing::Test, kv::test::BancoPagar {
    ComandosTituloPagar() { Titulo(10, 701, "E", 3); }

    // Document 900 + n of instalment n in that status.
    void Doc(int parcela, const char *situacao) const
    {
        // Adds document 900 + n, a 'CPO' document of 50 with debtor 30, in the given status. It
        // then links the document through cde to instalment n of title 701.
        tdb.exec(QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, docsta) values "
                                "(10, %1, 'CPO', 30, 50, '%2'); insert into cde values (10, 701, %3, %1);")
                     .arg(900 + parcela)
                     .arg(QLatin1String(situacao))
                     .arg(parcela));
    }

    // "doc status history-rows" and the instalments' statuses.
    QString Estado() const
    {
        // Gives one item per document: code, status and the count of its 'EX' history rows, e.g.
        // "901EX1". After " | " come the instalment statuses in code order, e.g. "EEE".
        return noBanco("select string_agg(doccod || docsta || (select count(*) from docs where docsdoccod = doccod "
                       "and docsdocsta = 'EX'), ' ' order by doccod) || ' | ' || (select string_agg(cprpgsta, '' "
                       "order by cprpgcod) from cprpg where cprpgcprcod = 701) from doc");
    }
};

TEST_F(ComandosTituloPagar, TheDocumentsStatusesDecideWhatTheCommandsMayDo)
{
    struct Caso {
        std::vector<const char *> situacoes;
        bool vivo, baixado, aberto;
    };
    // Each case gives the document statuses and the three flags expected for them. Only 'EX' sets
    // none of the flags. 'BA' sets only baixado, 'BA' with 'LA' sets all three, 'AN' sets vivo and
    // aberto, and 'RN' sets only vivo.
    const Caso casos[] = {
        {{"EX"}, false, false, false},
        {{"BA"}, false, true, false},
        {{"BA", "LA"}, true, true, true},
        {{"AN"}, true, false, true},
        {{"RN"}, true, false, false},
    };
    for (const auto &c : casos) {
        // Every case starts with no documents on the title, so no case inherits another's rows.
        tdb.exec("delete from cde; delete from doc");
        for (size_t i = 0; i < c.situacoes.size(); ++i)
            Doc(int(i) + 1, c.situacoes[i]);
        const auto s = kv::SituacaoDocumentosTitulo(10, 701);
        // Only the first status of the case goes into the failure message.
        EXPECT_EQ(s.vivo, c.vivo) << c.situacoes[0];
        EXPECT_EQ(s.baixado, c.baixado) << c.situacoes[0];
        EXPECT_EQ(s.aberto, c.aberto) << c.situacoes[0];
    }
}

TEST_F(ComandosTituloPagar, DeletionCancelsTheOpenDocumentsAndEveryInstalmentInOneTransaction)
{
    Doc(1, "LA");
    Doc(2, "LA");
    Doc(3, "AN");
    // The two 'LA' documents become 'EX', each with one 'EX' history row. The 'AN' one is left
    // alone, every instalment becomes 'X', and the cpr row of the title still exists.
    EXPECT_TRUE(kv::ExcluiTituloPagar(10, 701));
    EXPECT_EQ(Estado(), "901EX1 902EX1 903AN0 | XXX");
    EXPECT_EQ(noBanco("select count(*) from cpr where cprcod = 701"), "1");
}

TEST_F(ComandosTituloPagar, DeletionWithAWrittenOffDocumentOrAFailureOnTheLastStatementChangesNothing)
{
    Doc(1, "LA");
    Doc(2, "BA");
    // A written-off document makes the deletion return false. The 'LA' document beside it keeps
    // its status.
    EXPECT_FALSE(kv::ExcluiTituloPagar(10, 701));
    EXPECT_EQ(Estado(), "901LA0 902BA0 | EEE");

    // Once 902 is open again, only the instalment update can fail. The trigger refuses every
    // update of cprpg, so that statement fails after the documents were already updated in the
    // same deletion.
    tdb.exec(R"(update doc set docsta = 'LA' where doccod = 902;
                create function falha_parcela() returns trigger language plpgsql as $$
                begin raise exception 'parcela recusada'; end $$;
                create trigger falha_parcela before update on cprpg for each row execute function falha_parcela();)");
    EXPECT_TRUE(recusa([] { kv::ExcluiTituloPagar(10, 701); }).contains(QLatin1String("parcela recusada")));
    // Both documents are back at 'LA' with no history row, so the work done before the failing
    // statement was undone.
    EXPECT_EQ(Estado(), "901LA0 902LA0 | EEE");
}

TEST_F(ComandosTituloPagar, ADeletionWaitingOnAWriteOffElsewhereFindsItAndChangesNothing)
{
    Doc(1, "LA");
    // A second connection stands for another workstation. Its transaction writes 901 off and stays
    // uncommitted.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("update doc set docsta = 'BA' where doccod = 901"));
    bool excluiu = true;
    // The deletion runs while B holds its update. It comes back false, and 901 keeps B's 'BA' and
    // the instalments stay 'E'.
    EnquantoBEspera(estacaoB, [&] { excluiu = kv::ExcluiTituloPagar(10, 701); });
    EXPECT_FALSE(excluiu);
    EXPECT_EQ(Estado(), "901BA0 | EEE");
}

} // namespace
