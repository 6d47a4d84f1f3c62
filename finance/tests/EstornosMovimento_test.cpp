// What the database keeps of a movement's counter-postings whatever the
// writer: together they never give back more than the movement's value, and
// a movement cancelled whole keeps none in effect. And the counter-postings
// written before they named their movement get that name when an older
// database is brought up to the schema, the ones that cannot be matched
// listed with the reason.

#include "finance/cash/DinheiroDocumento.h"
#include "finance/cash/EstornoCaixa.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TDatabase.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace {

struct EstornosMovimento : ::testing::Test, kv::test::BancoCaixa {
    // The server's refusal of the statements, run as one transaction; empty
    // when they went through.
    QString Recusa(const QString &sql) const
    {
        try {
            tdb.exec(sql);
        } catch (const std::runtime_error &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

    // A counter-posting of `valor` in direction `tipo` giving back `movimento`,
    // with `remark` and naming `documento`; `chave` false: written before
    // counter-postings named their movement.
    static QString Estorno(int codigo, const char *tipo, const char *valor, int movimento, int documento = 0,
                           const char *remark = "Movimento lançado referente a estorno", bool chave = true)
    {
        return QStringLiteral("insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvsta, cxmvtipo, cxmvcxcod, "
                              "cxmvdlanc, cxmvv, cxmv_d_conc, cxmvdoccod, cxmvobs, cxmv_estorno_cxmvcod) select 10, %1, "
                              "tcxmvcod, 'B', '%2', 2, '2026-03-27 09:00', %3, '2026-03-27', nullif(%5, 0), '%6', %4 "
                              "from tcxmv where tcxmvsigla = 'EL';")
            .arg(codigo)
            .arg(QLatin1String(tipo))
            .arg(QLatin1String(valor))
            .arg(chave ? QString::number(movimento) : QStringLiteral("null"))
            .arg(documento)
            .arg(QString::fromUtf8(remark));
    }
};

// Movement 850, a credit of 250 on register 2, given back by
// counter-postings, or cancelled, by any writer.
TEST_F(EstornosMovimento, CounterPostingsNeverGiveBackMoreThanTheMovementHeld)
{
    const struct Caso {
        const char *nome;
        QString sql;
        const char *recusa; // empty: accepted
    } casos[] = {
        {"two parts up to the value", Estorno(901, "D", "100", 850) + Estorno(902, "D", "150", 850), ""},
        {"a part beyond what is left", Estorno(901, "D", "100", 850) + Estorno(902, "D", "150.01", 850),
         "Os estornos do movimento 850 somam 250.01, mais que o seu valor de 250.00."},
        {"one counter-posting of more than the whole", Estorno(901, "D", "300", 850),
         "Os estornos do movimento 850 somam 300.00, mais que o seu valor de 250.00."},
        {"a counter-posting in the movement's own direction takes back what another gave",
         Estorno(901, "D", "250", 850) + Estorno(902, "C", "50", 850) + Estorno(903, "D", "50", 850), ""},
        {"the movement cancelled beside a live counter-posting",
         Estorno(901, "D", "100", 850) + QStringLiteral("update cxmv set cxmvsta = 'X' where cxmvcod = 850;"),
         "O movimento 850 já foi estornado e os seus estornos em vigor devolvem mais 100.00."},
        {"a counter-posting of a movement cancelled before",
         QStringLiteral("update cxmv set cxmvsta = 'X' where cxmvcod = 850;") + Estorno(901, "D", "250", 850),
         "O movimento 850 já foi estornado e os seus estornos em vigor devolvem mais 250.00."},
        {"the movement and its counter-postings cancelled together",
         Estorno(901, "D", "250", 850) + QStringLiteral("update cxmv set cxmvsta = 'X' where cxmvcod in (850, 901);"),
         ""},
        // Deleting a movement given back would leave its counter-postings
        // taking out of the cash money that nothing put in.
        {"the movement deleted while a counter-posting gives it back",
         Estorno(901, "D", "250", 850) + QStringLiteral("delete from cxmv where cxmvcod = 850;"),
         "O movimento 850 não existe mais e os seus estornos em vigor devolvem 250.00."},
        {"the movement deleted and written again for less, checked at commit",
         Estorno(901, "D", "250", 850)
             + QStringLiteral("set constraints cxmv_estornos_no_valor deferred; delete from cxmv where cxmvcod = 850; "
                              "insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvsta, cxmvtipo, cxmvcxcod, "
                              "cxmvdlanc, cxmvv, cxmv_d_conc) select 10, 850, tcxmvcod, 'B', 'C', 2, '2026-03-27 "
                              "09:00', 50, '2026-03-27' from tcxmv where tcxmvsigla = 'BR';"),
         "Os estornos do movimento 850 somam 250.00, mais que o seu valor de 50.00."},
        {"the movement deleted with its counter-postings",
         Estorno(901, "D", "250", 850) + QStringLiteral("delete from cxmv where cxmvcod in (850, 901);"), ""},
        {"a counter-posting deleted", Estorno(901, "D", "250", 850) + QStringLiteral("delete from cxmv where cxmvcod = 901;"),
         ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec("delete from cxmvs; delete from cxmv");
        Movimento(850, 2, "BR", 1, "250", "2026-03-25");
        const QString recusa = Recusa(c.sql);
        if (*c.recusa == '\0') {
            EXPECT_EQ(recusa, "");
        } else {
            EXPECT_TRUE(recusa.contains(QString::fromUtf8(c.recusa))) << recusa.toStdString();
            // Nothing of the refused transaction stays.
            EXPECT_EQ(noBanco("select string_agg(cxmvcod || cxmvsta, ' ' order by cxmvcod) from cxmv"), "850B");
        }
    }
    // A counter-posting restored later counts again: the second full
    // reversal is refused at commit whatever did it.
    tdb.exec("delete from cxmvs; delete from cxmv");
    Movimento(850, 2, "BR", 1, "250", "2026-03-25");
    tdb.exec(Estorno(901, "D", "250", 850) + QStringLiteral("update cxmv set cxmvsta = 'X' where cxmvcod = 901;"));
    tdb.exec(Estorno(902, "D", "250", 850));
    EXPECT_TRUE(Recusa("update cxmv set cxmvsta = 'B' where cxmvcod = 901")
                    .contains("Os estornos do movimento 850 somam 500.00, mais que o seu valor de 250.00."));
}

// Two workstations give back parts of movement 850 at once: B's
// counter-posting waits for A's hold on the movement and then counts what A
// gave back, so together they never give back more than the movement held.
TEST_F(EstornosMovimento, TwoWorkstationsGivingBackOneMovementAtOnceCountEachOther)
{
    Movimento(850, 2, "BR", 1, "250", "2026-03-25");
    TDatabase estacaoA;
    estacaoA.SetConnectionString(tdb.conninfo());
    estacaoA.Open();
    estacaoA.StartTransaction();
    estacaoA.Execute(Estorno(901, "D", "200", 850));
    QString recusaB = QStringLiteral("(not run)");
    std::thread estacaoB([&] { recusaB = Recusa(Estorno(902, "D", "100", 850)); });
    kv::test::waitForLockWaiter(tdb);
    estacaoA.Commit();
    estacaoB.join();
    EXPECT_TRUE(recusaB.contains("Os estornos do movimento 850 somam 300.00, mais que o seu valor de 250.00."))
        << recusaB.toStdString();
    EXPECT_EQ(noBanco("select string_agg(cxmvcod || cxmvsta, ' ' order by cxmvcod) from cxmv"), "850B 901B");
}

// Workstation A gives back part of movement 850 while B deletes it: B's
// deletion waits for A and then finds the counter-posting that gives the
// movement back, so the movement stays.
TEST_F(EstornosMovimento, AMovementGivenBackOnAnotherWorkstationMeanwhileIsNotDeleted)
{
    Movimento(850, 2, "BR", 1, "250", "2026-03-25");
    TDatabase estacaoA;
    estacaoA.SetConnectionString(tdb.conninfo());
    estacaoA.Open();
    estacaoA.StartTransaction();
    estacaoA.Execute(Estorno(901, "D", "100", 850));
    QString recusaB = QStringLiteral("(not run)");
    std::thread estacaoB([&] { recusaB = Recusa("delete from cxmv where cxmvcod = 850"); });
    kv::test::waitForLockWaiter(tdb);
    estacaoA.Commit();
    estacaoB.join();
    EXPECT_TRUE(recusaB.contains("O movimento 850 não existe mais e os seus estornos em vigor devolvem 100.00."))
        << recusaB.toStdString();
    EXPECT_EQ(noBanco("select string_agg(cxmvcod || cxmvsta, ' ' order by cxmvcod) from cxmv"), "850B 901B");
}

// An older database: counter-postings of a group's reversal written before
// they named the movement, so that the cash screen would reverse the
// group's payment a second time. The upgrade names it where the remark or
// the group's documents tell, never a movement written after the
// counter-posting (a later write-off the document's link names now), and
// lists the rest.
TEST_F(EstornosMovimento, TheUpgradeNamesTheMovementOfOlderCounterPostingsAndListsWhatItCannotMatch)
{
    // 917's link names 960, its write-off after the reversal 907 gave back
    // an earlier one.
    tdb.exec("insert into doc (docempparcod, doccod, doctipo, docsta, docv, docnum, doccxmvcod) values (10, 911, "
             "'CRC', 'LA', 100, 'NF911', 850), (10, 912, 'CRC', 'LA', 150, 'NF912', null), (10, 913, 'CRC', 'LA', 50, "
             "'NF913', null), (10, 917, 'CRC', 'BA', 30, 'NF917', 960)");
    Movimento(850, 2, "BR", 1, "250", "2026-03-25");
    Movimento(860, 2, "BR", 1, "50", "2026-03-25");
    Movimento(870, 2, "BR", 1, "40", "2026-03-25");
    Movimento(880, 2, "BR", 1, "30", "2026-03-25");
    tdb.exec("update cxmv set cxmvsta = 'X' where cxmvcod = 870");
    tdb.exec(Estorno(901, "D", "100", 850, 911, "Movimento lançado referente a estorno", false)
             + Estorno(902, "D", "150", 850, 912, "Estorno da baixa do documento 912 no movimento 850.", false)
             + Estorno(903, "D", "50", 860, 913, "Movimento lançado referente a estorno", false)
             + Estorno(904, "D", "40", 870, 0, "Estorno da baixa do documento 914 no movimento 870.", false)
             + Estorno(905, "D", "30", 880, 0, "Estorno da baixa do documento 915 no movimento 880.", false)
             + Estorno(906, "D", "20", 880, 0, "Estorno da baixa do documento 916 no movimento 880.", false)
             + Estorno(907, "D", "30", 0, 917, "Movimento lançado referente a estorno", false));
    Movimento(960, 2, "BR", 1, "30", "2026-03-26", 10, 917);
    // Before the upgrade the cash screen takes 850 for nobody's money.
    EXPECT_EQ(kv::DonoDoMovimento(10, 850).estornos.size(), 0u);

    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', movimento, documento, valor, motivo), ' | ' order by "
                      "movimento) from f_cxmv_preenche_estornos()"),
              "903 913 50 Não se sabe que movimento este estorno devolve. | 904 40 O movimento 870 já foi estornado: "
              "este estorno devolveu o seu dinheiro outra vez. | 906 20 Os estornos do movimento 880 passariam do "
              "seu valor de 30.00. | 907 917 30 O movimento 960 foi lançado depois deste estorno, que não pode "
              "devolvê-lo.");
    EXPECT_EQ(noBanco("select string_agg(cxmvcod || '>' || coalesce(cxmv_estorno_cxmvcod::text, '-'), ' ' order by "
                      "cxmvcod) from cxmv where cxmvcod between 901 and 950"),
              "901>850 902>850 903>- 904>- 905>880 906>- 907>-");
    QStringList recusas;
    EXPECT_EQ(kv::EstornaLancamentos(this, {850}, recusas), 0);
    EXPECT_EQ(recusas, QStringList{QStringLiteral("850: Exclusão Rejeitada. O movimento pertence ao documento NF911: "
                                                  "estorne-o pela baixa do documento.")});
    tdb.exec("update doc set doccxmvcod = null where doccod = 911");
    recusas.clear();
    EXPECT_EQ(kv::EstornaLancamentos(this, {850}, recusas), 0);
    EXPECT_EQ(recusas,
              QStringList{QStringLiteral("850: Exclusão Rejeitada. Movimento já estornado pelos lançamentos 901, 902.")});
    // Run again, it names nothing new and lists the same rows.
    EXPECT_EQ(noBanco("select count(*) from f_cxmv_preenche_estornos()"), "4");
}

} // namespace
