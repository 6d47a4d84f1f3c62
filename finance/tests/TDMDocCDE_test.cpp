/*
 * Tests TDMDocCDE, which edits a document (QDoc), its status history (QDocs) and its links to
 * receivable instalments (QCDE) as cached datasets. Posting a new document draws its key from
 * seq_doc once, and a required field left empty refuses the post before any key is drawn.
 * AplicaAtualizacoes writes the three caches inside the caller's TControleTransacao transaction,
 * so the caller's rollback or commit decides what stays. Moving QDoc to another row reloads QDocs
 * for that document.
 */
#include "finance/receivables/TDMDocCDE.h"

#include "core/TControleTransacao.h"
#include "finance/tests/ApoioPagar.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"

#include <gtest/gtest.h>

namespace {

// Fixture over the payables test database. Its modules are owned by dono.
struct ModuloDocCDE : ::testing::Test, kv::test::BancoPagar {
    QObject dono;

    // A document of the current company being inserted, every required
    // field filled but `falta`.
    static void Preenche(TDMDocCDE &m, const char *falta = "")
    {
        m.QDoc.Insert();
        const auto poe = [&](const char *nome, const QVariant &v) {
            // The field named by falta is skipped. The empty default names no field, so every
            // field is filled.
            if (qstrcmp(nome, falta) != 0)
                m.QDoc.FieldByName(QString::fromLatin1(nome))->SetValue(v);
        };
        poe("docempparcod", 10);
        poe("doctipo", QStringLiteral("CPO"));
        poe("docsta", QStringLiteral("LA"));
        poe("docdvenc", QDate(2026, 4, 6));
        // docv is filled through the decimal setter rather than SetValue, so it is handled apart
        // from the other fields.
        if (qstrcmp("docv", falta) != 0)
            m.QDoc.FieldByName(QStringLiteral("docv"))->SetAsDecimal(kv::Decimal::fromString(QStringLiteral("1234.56")));
    }
};

TEST_F(ModuloDocCDE, InstancesAreNamelessAndAPostedDocumentDrawsItsKeyOnce)
{
    auto *a = new TDMDocCDE(&dono);
    auto *b = new TDMDocCDE(&dono);
    EXPECT_TRUE(a->objectName().isEmpty());
    EXPECT_TRUE(b->objectName().isEmpty());

    // The next draw is 501.
    tdb.exec("select setval('seq_doc', 500)");
    a->AbreDocumento(0);
    EXPECT_TRUE(a->QDoc.IsEmpty());
    Preenche(*a);
    // Zero until the post draws the key.
    EXPECT_EQ(a->QDoc.FieldByName("doccod")->AsInteger(), 0);
    a->QDoc.Post();
    EXPECT_EQ(a->QDoc.FieldByName("doccod")->AsInteger(), 501);
    // Posting the same row again (an edit) draws nothing.
    a->QDoc.Edit();
    // Editing and posting the same row again keeps 501. last_value still being 501 shows that no
    // second draw happened.
    a->QDoc.Post();
    EXPECT_EQ(a->QDoc.FieldByName("doccod")->AsInteger(), 501);
    EXPECT_EQ(noBanco("select last_value from seq_doc"), "501");
}

TEST_F(ModuloDocCDE, ARequiredFieldLeftEmptyRefusesThePostAndDrawsNoKey)
{
    tdb.exec("select setval('seq_doc', 500)");
    TDMDocCDE m(&dono);
    m.AbreDocumento(0);
    const struct {
        const char *campo;
        const char *rotulo;
    } casos[] = {{"doctipo", "Tipo"}, {"docdvenc", "Vencimento"}, {"docv", "Valor"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campo);
        // Preenche inserts a new row each round. Cancel discards it, so the next case starts
        // without a pending insert.
        Preenche(m, c.campo);
        EXPECT_EQ(recusa([&] { m.QDoc.Post(); }),
                  QStringLiteral("É obrigatório o preenchimento do campo \"%1\"").arg(QString::fromUtf8(c.rotulo)));
        m.QDoc.Cancel();
    }
    // Still 500, so none of the three refused posts drew a key.
    EXPECT_EQ(noBanco("select last_value from seq_doc"), "500");
}

TEST_F(ModuloDocCDE, TheThreeCachesAreAppliedInOrderInsideTheCallersTransaction)
{
    // The run that is rolled back draws 701. PostgreSQL sequences are not rolled back, so the
    // committed run gets 702.
    tdb.exec("select setval('seq_doc', 700)");
    TDMDocCDE m(&dono);
    const auto lanca = [&] {
        m.AbreDocumento(0);
        Preenche(m);
        m.QDoc.Post();
        // The key is read only after Post has drawn it, so the history and link rows carry it.
        const int doc = m.QDoc.FieldByName("doccod")->AsInteger();
        m.QDocs.Insert();
        m.QDocs.FieldByName("docsdocempparcod")->SetAsInteger(10);
        m.QDocs.FieldByName("docsdoccod")->SetAsInteger(doc);
        m.QDocs.FieldByName("docsdocsta")->SetAsString("LA");
        m.QDocs.FieldByName("docsd")->SetAsDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        m.QDocs.FieldByName("docsfunparcod")->SetAsInteger(101);
        m.QDocs.Post();
        m.AbreLigacoes(0, 0, 0, 0);
        m.QCDE.Insert();
        m.QCDE.FieldByName("cdecprpgcprempparcod")->SetAsInteger(10);
        m.QCDE.FieldByName("cdecprpgcprcod")->SetAsInteger(88);
        m.QCDE.FieldByName("cdecprpgcod")->SetAsInteger(1);
        m.QCDE.FieldByName("cdedoccod")->SetAsInteger(doc);
        m.QCDE.Post();
        // The three caches are written here, inside whatever transaction the caller opened.
        m.AplicaAtualizacoes();
    };

    // A caller's transaction that rolls back leaves nothing.
    const char dono1 = 0;
    TControleTransacao::IniciarTransacao(&dono1);
    lanca();
    TControleTransacao::DesfazerTransacao(&dono1);
    // The three counts are joined into one string, so "000" means all three tables are empty.
    EXPECT_EQ(noBanco("select count(*) from doc") + noBanco("select count(*) from docs")
                  + noBanco("select count(*) from cde"),
              "000");

    TControleTransacao::IniciarTransacao(&dono1);
    lanca();
    TControleTransacao::ConfirmarTransacao(&dono1);
    EXPECT_EQ(noBanco("select concat_ws(' ', doccod, docempparcod, doctipo, docsta, docdvenc, docv) from doc"),
              "702 10 CPO LA 2026-04-06 1234.56");
    EXPECT_EQ(noBanco("select concat_ws(' ', docsdoccod, docsdocsta, docsfunparcod) from docs"), "702 LA 101");
    EXPECT_EQ(noBanco("select concat_ws(' ', cdecprpgcprcod, cdecprpgcod, cdedoccod) from cde"), "88 1 702");
}

TEST_F(ModuloDocCDE, ScrollingToAnotherDocumentReloadsItsHistory)
{
    // Document 41 has two history rows and document 42 has one, so a reload shows up as a change
    // in the count.
    tdb.exec(R"(insert into doc (docempparcod, doccod, doctipo, docsta, docv) values (10, 41, 'CPO', 'BA', 5),
                  (10, 42, 'CPO', 'LA', 6);
                insert into docs values (10, 41, 'LA', '2026-03-01', 101), (10, 41, 'BA', '2026-03-02', 101),
                  (10, 42, 'LA', '2026-03-03', 101);)");
    TDMDocCDE m(&dono);
    m.AbreDocumento(41);
    EXPECT_EQ(m.QDocs.RecordCount(), 2);
    // The same query over two documents, as a caller browsing them sees it.
    m.QDoc.Close();
    // The same dataset is reopened over every document of company 10, ordered by code, so Next
    // reaches 42.
    m.QDoc.SQL.SetText(QStringLiteral("select * from doc where docempparcod = :0 order by doccod"));
    m.QDoc.Params[0].SetAsInteger(10);
    m.QDoc.Open();
    m.QDoc.Next();
    ASSERT_EQ(m.QDoc.FieldByName("doccod")->AsInteger(), 42);
    // Detail count drops to 1, so QDocs followed the scroll to 42.
    ASSERT_EQ(m.QDocs.RecordCount(), 1);
    EXPECT_EQ(m.QDocs.FieldByName("docsdocsta")->AsString(), "LA");
}

} // namespace
