// The reversal of receivable write-offs: the status each document returns
// to, its write-off movement cancelled (not countered) unless it returns to
// 'AN', the closed-register refusal, the batch that stops at its first
// refusal, and two workstations reversing one document.

#include "finance/receivables/TFormBaiEstCR.h"

#include "finance/receivables/EstornoBaixaReceber.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

const QDateTime kEstacao(QDate(2026, 3, 27), QTime(14, 30));

struct EstornoBaixas : ::testing::Test, kv::test::BancoReceber {
    const char dono = 0;

    // A receivable written off on `baixa` through a credit movement on the
    // register (none when 0), with the history `historico` before its 'BA'.
    void Baixado(int codigo, const char *baixa, int caixa, const char *historico)
    {
        Documento(codigo, "BA", 1, "100");
        tdb.exec(QStringLiteral("update doc set docdbai = '%2 11:00', docdpag = '%2', docjurosb = 2, docdescb = 1 "
                                "where doccod = %1; delete from docs where docsdoccod = %1")
                     .arg(codigo)
                     .arg(QLatin1String(baixa)));
        int hora = 0;
        for (const QString &s : (QString::fromLatin1(historico) + QStringLiteral(" BA")).split(u' ', Qt::SkipEmptyParts))
            tdb.exec(QStringLiteral("insert into docs values (10, %1, '%2', '2026-03-0%3 10:00', 101)")
                         .arg(codigo)
                         .arg(s)
                         .arg(++hora));
        if (caixa > 0) {
            Movimento(codigo - 100, caixa, "BR", 1, "101", baixa, 10, codigo);
            // An earlier settlement movement, also live, marked legacy by the
            // write-off, as the document module marks the earlier ones.
            Movimento(codigo - 200, caixa, "EF", 2, "100", baixa, 10, codigo);
            tdb.exec(QStringLiteral("update cxmv set cxmv_legado = 'S' where cxmvcod = %1").arg(codigo - 200));
        }
    }

    QString Doc(int codigo) const
    {
        return noBanco(QStringLiteral("select concat_ws(' ', docsta, docdbai is null, docdpag is null, docjurosb, "
                                      "docdescb) from doc where doccod = %1")
                           .arg(codigo));
    }
    QString Movimentos(int codigo) const
    {
        return noBanco(QStringLiteral("select string_agg(cxmvcod || cxmvsta, ' ' order by cxmvcod) from cxmv where "
                                      "cxmvdoccod = %1")
                           .arg(codigo));
    }
};

TEST_F(EstornoBaixas, EachDocumentReturnsToItsEarlierStatusAndItsWriteOffMovementIsCancelled)
{
    const struct {
        const char *historico;
        int caixa;
        const char *doc;
        const char *movimentos;
    } casos[] = {
        // Only the write-off's own movement: the earlier settlement's is
        // not the write-off's to undo.
        {"LA AC", 1, "AC t t 0 0", "751B 851X"},
        {"", 1, "LA t t 0 0", "751B 851X"},
        // Returning to an advance keeps its movements live.
        {"LA AN", 1, "AN t t 0 0", "751B 851B"},
        // No credit movement: no cash touched, no closed-register check.
        {"LA", 0, "LA t t 0 0", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.historico) + "/" + std::to_string(c.caixa));
        tdb.exec("delete from cxmvs where cxmvscxmvcod in (751, 851); delete from cxmv where cxmvdoccod = 951; "
                 "delete from doc where doccod = 951");
        Baixado(951, "2026-03-25", c.caixa, c.historico);
        kv::EstornaBaixaReceber(&dono, 951, 10, kEstacao);
        EXPECT_EQ(Doc(951), c.doc);
        EXPECT_EQ(Movimentos(951), c.movimentos);
        EXPECT_EQ(noBanco("select docsdocsta from docs where docsdoccod = 951 order by docsd desc limit 1"),
                  QString::fromLatin1(c.doc).left(2));
    }
    // Only the write-off's own movement gets a status row, stamped by the
    // workstation's clock.
    tdb.exec("delete from cxmvs where cxmvscxmvcod in (751, 851); delete from cxmv where cxmvdoccod = 951; "
             "delete from doc where doccod = 951");
    Baixado(951, "2026-03-25", 1, "LA");
    kv::EstornaBaixaReceber(&dono, 951, 10, kEstacao);
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cxmvscxmvcod, cxmvscxmvsta, cxmvsdhi, cxmvsdhf, cxmvsobs, "
                      "cxmvsparcod), ',') from cxmvs where cxmvscxmvsta = 'X'"),
              "851 X 2026-03-27 14:30:00 2026-03-27 14:30:00 Movimento referente a Estorno no Caixa. 101");
    // Its earlier status interval ends there.
    EXPECT_EQ(noBanco("select count(*) from cxmvs where cxmvscxmvcod = 851 and cxmvsdhf is null"), "0");
}

TEST_F(EstornoBaixas, AWriteOffOnADayItsRegisterClosedIsRefusedAndTheBatchStopsThere)
{
    // 952 was written off through register 2 on 20/03, the day that register
    // was closed; 951 and 953 through register 1, closed on 10/03.
    Baixado(951, "2026-03-25", 1, "LA");
    Baixado(952, "2026-03-20", 2, "LA");
    Baixado(953, "2026-03-11", 1, "LA");
    TFormBaiEstCR form;
    // The list sits in its titled box.
    ASSERT_NE(form.GroupBoxGrade, nullptr);
    EXPECT_EQ(form.GroupBoxGrade->Caption(), "Documentos a Baixar");
    EXPECT_EQ(form.DBGrid1->parentWidget(), form.GroupBoxGrade);
    form.RelogioEstacao = [] { return kEstacao; };
    form.Show();
    form.CheckQualquerData->SetChecked(true);
    form.tbSelecionarClick(nullptr);
    ASSERT_EQ(form.QueryDoc.RecordCount(), 3);
    // Listed by due date, then number: 951, 952, 953.
    for (form.QueryDoc.First(); !form.QueryDoc.Eof(); form.QueryDoc.Next()) {
        form.QueryDoc.Edit();
        form.QueryDoc.FieldByName("check")->SetAsString("X");
        form.QueryDoc.Post();
    }
    kv::ModalScript script;
    script.press("&Sim").press("&OK").press("&OK");
    form.tbEstornarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_TRUE(script.shown()[1].text.endsWith("Documento estornado com sucesso."));
    EXPECT_TRUE(script.shown()[2].text.endsWith(
        "A baixa do documento: 952  não pode ser estornada, o caixa deste movimento já está fechado."))
        << script.shown()[2].text.toStdString();
    EXPECT_EQ(Doc(951), "LA t t 0 0");
    EXPECT_EQ(Doc(952), "BA f f 2 1");
    EXPECT_EQ(Doc(953), "BA f f 2 1");
    EXPECT_EQ(Movimentos(952) + " " + Movimentos(953), "752B 852B 753B 853B");
    EXPECT_FALSE(form.QueryDoc.Filtered());

    // Closed the day before the write-off: it passes.
    tdb.exec("update cxf set cxfdfech = '2026-03-19' where cxfcxcod = 2");
    kv::EstornaBaixaReceber(&dono, 952, 10, kEstacao);
    EXPECT_EQ(Doc(952), "LA t t 0 0");
}

TEST_F(EstornoBaixas, TwoWorkstationsReversingOneWriteOffCancelAndRecordItOnce)
{
    Baixado(951, "2026-03-25", 1, "LA");
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    kv::EstornaBaixaReceber(&dono, 951, 10, kEstacao);
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);

    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const QString recusa = Falha([&] { kv::EstornaBaixaReceber(&dono, 951, 10, kEstacao); });
    terminaB.join();
    EXPECT_EQ(recusa, "A baixa do documento: 951 já foi estornada.");
    EXPECT_EQ(noBanco("select count(*) from docs where docsdoccod = 951 and docsdocsta = 'LA'"), "2");
    EXPECT_EQ(noBanco("select count(*) from cxmvs where cxmvscxmvsta = 'X'"), "1");
}

} // namespace
