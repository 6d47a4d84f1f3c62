// The document history: the titles of a document, their stages, and a
// stage's documents before and after it, for a plain status change and for
// a renegotiation that replaced one document by three.

#include "finance/receivables/TFormHistDoc.h"

#include "core/ComponentesDiversos.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"

#include <gtest/gtest.h>

namespace {

struct HistoricoDocumento : ::testing::Test, kv::test::BancoReceber {
    HistoricoDocumento()
    {
        // Title 600 of customer 50 had one instalment, document 941; the
        // renegotiation of 12/03 replaced it by 942, 943 and 944, each
        // linked to the old instalment; 943 was written off on 20/03.
        tdb.exec("insert into cpr (cprempparcod, cprcod, cprtipo, cprdocnum, cprdocserie, cprdevparcod) values "
                 "(10, 600, 'CRO', 4455, '1', 50);"
                 "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, cprpgsta) values "
                 "(10, 600, 1, 90, 1, 'E');"
                 "insert into cde values (10, 600, 1, 941), (10, 600, 1, 942), (10, 600, 1, 943), (10, 600, 1, 944)");
        Documento(941, "RN", 1, "90");
        for (int d : {942, 943, 944})
            Documento(d, "LA", 2, "30");
        tdb.exec("update doc set docfunparcod = 101; delete from docs where docsdoccod > 941;"
                 "update docs set docsdocsta = 'LA' where docsdoccod = 941;"
                 "insert into docs values (10, 941, 'RN', '2026-03-12 10:00', 101), "
                 "(10, 942, 'LA', '2026-03-12 10:00', 101), (10, 943, 'LA', '2026-03-12 10:00', 101), "
                 "(10, 944, 'LA', '2026-03-12 10:00', 101), (10, 943, 'LA', '2026-03-20 09:00', 101), "
                 "(10, 943, 'BA', '2026-03-20 09:00', 101)");
    }

    // "document status" of each row of the grid's query.
    static QString Linhas(TQuery &q)
    {
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName("doccod")->AsString() + u' ' + q.FieldByName("status")->AsString().trimmed();
        return l.join(QStringLiteral(", "));
    }
    static QString Etapas(TQuery &q)
    {
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName("docsd")->AsDateTime().toString("dd/MM hh:mm");
        return l.join(QStringLiteral(", "));
    }
};

TEST_F(HistoricoDocumento, AStageShowsTheDocumentsBeforeAndAfterIt)
{
    TFormHistDoc form(nullptr, 943);
    form.Show();
    ASSERT_EQ(form.QueryTitulos.RecordCount(), 1);
    EXPECT_EQ(form.QueryTitulos.FieldByName("cprdocnum")->AsString(), "4455");
    EXPECT_EQ(form.QueryTitulos.FieldByName("pardes")->AsString(), "CLIENTE CINQUENTA");
    EXPECT_EQ(Etapas(form.QueryEtapas), "01/03 10:00, 12/03 10:00, 20/03 09:00");

    const struct {
        int etapa;
        const char *antes;
        const char *depois;
    } casos[] = {
        // The first stage: 941 was entered; nothing stood before it.
        {1, "", "941 LA"},
        // The renegotiation: one document before, three after.
        {2, "941 LA", "942 LA, 943 LA, 944 LA"},
        // The write-off of 943: 'LA' written at the same instant loses.
        {3, "943 LA", "943 BA"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.etapa);
        form.QueryEtapas.SetRecNo(c.etapa);
        EXPECT_EQ(Linhas(form.QueryAntes), c.antes);
        EXPECT_EQ(Linhas(form.QueryDepois), c.depois);
    }
}

TEST_F(HistoricoDocumento, TheHistoryOpensThroughTheProgramsRoutine)
{
    kv::MostraHistoricoDocumento = [](int documento) { kv::MostraFormHistDoc(documento); };
    QString antes, depois;
    kv::ModalScript script;
    script.with<TFormHistDoc>([&](TFormHistDoc &f) {
        f.QueryEtapas.SetRecNo(2);
        antes = Linhas(f.QueryAntes);
        depois = Linhas(f.QueryDepois);
        f.Close();
    });
    AbreHistoricoDocumento(941);
    kv::MostraHistoricoDocumento = {};
    EXPECT_EQ(antes, "941 LA");
    EXPECT_EQ(depois, "942 LA, 943 LA, 944 LA");
}

} // namespace
