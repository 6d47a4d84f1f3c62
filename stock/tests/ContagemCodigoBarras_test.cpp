/*
 * Tests the barcode counting screen by feeding it keystrokes: starting a count, storing each
 * reading in contagemi, resuming a user's open count, and finishing or cancelling. The fixture
 * registers the stock screens, opens TFormHoneyWell by class name through kv::MostraTela, and on
 * teardown deletes the screen and clears the registry. fechaTela answers the closing question and
 * then delivers deferred deletions, so FormHoneyWell reads null once the screen is gone.
 */
#include "stock/TFormHoneyWell.h"

#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "stock/RegistroEstoque.h"
#include "stock/tests/ApoioContagem.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

struct ContagemCodigoBarras : ::testing::Test, kv::test::BancoContagem {
    ContagemCodigoBarras() { kv::RegistraTelasEstoque(); }
    ~ContagemCodigoBarras() override
    {
        delete FormHoneyWell;
        kv::LimpaRegistroTelas();
    }
    TFormHoneyWell *abreTela()
    {
        kv::MostraTela(QStringLiteral("TFormHoneyWell"));
        kv::test::showActive(FormHoneyWell);
        return FormHoneyWell;
    }
    void fechaTela(const char *resposta)
    {
        kv::ModalScript script;
        script.press(resposta);
        FormHoneyWell->Close();
        // Delivers pending DeferredDelete events at once, so a screen closed with deleteLater is
        // gone before the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // What the reader does: the barcode typed into the barcode field and
    // Enter; then the quantity (kept at 1 when none is given) and Enter.
    static void le(const char *codigo, const char *qtde = nullptr)
    {
        FormHoneyWell->EditCodBar->setFocus();
        kv::test::type(QString::fromUtf8(codigo));
        // The key carries the "\r" text as well, so handlers that look at the character see Enter.
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        if (qtde)
            kv::test::type(QString::fromUtf8(qtde));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }
    QString leituras() const
    {
        // Ordered by time and then ctid, so readings stored at the same instant keep their
        // insertion order.
        return noBanco("select string_agg(concat_ws(':', contagicodbar, contagiprocod, contagiqtde, contagiuvecod, "
                       "contagiuvedes, contagiuveun, contagiuvemult), ',' order by contagicadhorario, ctid) from "
                       "contagemi");
    }
};

TEST_F(ContagemCodigoBarras, EachReadingIsStoredAndUnknownBarcodesStoreNothing)
{
    TFormHoneyWell *f = abreTela();
    EXPECT_TRUE(f->bbIniciar->isVisible());
    EXPECT_FALSE(f->bbFinalizar->isVisible());
    f->bbIniciar->Click();
    // The count is opened for company 10 by user 55 with status 'AB', a start time and no end time
    // yet.
    EXPECT_EQ(noBanco("select contagempparcod || ':' || contagusuparcod || ':' || contagsta || ':' || "
                      "(contaginihorario is not null) || ':' || (contagfimhorario is null) from contagem"),
              "10:55:AB:true:true");
    EXPECT_FALSE(f->bbIniciar->isVisible());
    EXPECT_TRUE(f->bbFinalizar->isVisible());

    le("7890000001001");
    EXPECT_EQ(f->EditProDes->Text(), "ARROZ");
    le("7890000001001");
    // Two identical readings give two rows, each showing barcode, product, quantity, packaging
    // code, description, unit and multiplier.
    EXPECT_EQ(leituras(), "7890000001001:100:1:1001:FARDO:FD:1,7890000001001:100:1:1001:FARDO:FD:1");
    EXPECT_EQ(f->LabelNumItens->Caption(), "Nº Itens: 2");
    EXPECT_TRUE(f->EditCodBar->Text().isEmpty());

    // Unknown, and the barcode of a packaging other than the product's 'P'.
    for (const char *codigo : {"999", "7890000001002"}) {
        le(codigo);
        EXPECT_EQ(f->EditProDes->Text(), "PRODUTO NAO LOCALIZADO");
        EXPECT_EQ(f->EditProCompl->Text(), "CONTAGEM NAO PERMITIDA");
        EXPECT_EQ(f->EditProDes->Color(), 0x000080);
        EXPECT_EQ(f->EditProDes->Font()->Color(), clWhite);
        EXPECT_EQ(f->EditCodBar->Text(), QString::fromUtf8(codigo));
        f->EditCodBar->Clear();
    }
    // Clearing the barcode restores the description's normal colour.
    EXPECT_EQ(f->EditProDes->Color(), clWindow);
    // A quantity with a comma is no whole number: refused naming the field,
    // nothing stored, the reading left as typed.
    {
        kv::ModalScript script;
        script.press("&OK");
        le("7890000005001", "2,5");
        // Exactly one dialog, the field-named refusal.
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().text.section('\n', 1), "Valor inválido para o campo \"Qtde\".");
    }
    EXPECT_EQ(f->EditQt->Text(), "2,5");
    EXPECT_EQ(f->EditCodBar->Text(), "7890000005001");
    EXPECT_EQ(f->LabelNumItens->Caption(), "Nº Itens: 2");
    f->EditCodBar->Clear();
    le("7890000005001", "3");
    EXPECT_EQ(noBanco("select string_agg(contagiprocod || ':' || contagiqtde, ',' order by contagicadhorario, ctid) "
                      "from contagemi where contagiprocod = 500"),
              "500:3");
    EXPECT_EQ(f->LabelNumItens->Caption(), "Nº Itens: 3");
}

TEST_F(ContagemCodigoBarras, TheUsersOpenCountIsResumedWhenTheScreenOpensAgain)
{
    TFormHoneyWell *f = abreTela();
    f->bbIniciar->Click();
    le("7890000001001");
    const QString numero = f->LabelNum->Caption();
    // Answering '&Não' to the closing question leaves the count open ('AB').
    fechaTela("&Não");
    ASSERT_EQ(FormHoneyWell, nullptr);
    EXPECT_EQ(noBanco("select contagsta from contagem"), "AB");

    // Another user's open count is not resumed.
    CodigoUsuario = 66;
    f = abreTela();
    // "Nº: 0" shows that no count was loaded for user 66.
    EXPECT_EQ(f->LabelNum->Caption(), "Nº: 0");
    EXPECT_TRUE(f->bbIniciar->isVisible());
    fechaTela("&OK");
    CodigoUsuario = 55;
    f = abreTela();
    // The same user gets back the same count number and its one reading.
    EXPECT_EQ(f->LabelNum->Caption(), numero);
    EXPECT_EQ(f->LabelNumItens->Caption(), "Nº Itens: 1");
    EXPECT_TRUE(f->bbFinalizar->isVisible());
    le("7890000002001");
    EXPECT_EQ(noBanco("select count(*) from contagemi"), "2");
}

TEST_F(ContagemCodigoBarras, FinishingRecordsTheEndTimeAndACountWithoutReadingsMayBeCancelled)
{
    TFormHoneyWell *f = abreTela();
    f->bbIniciar->Click();
    {
        kv::ModalScript script;
        // '&Sim' confirms finishing; '&Não' declines cancelling the empty count, so it stays open.
        script.press("&Sim").press("&Não");
        f->bbFinalizar->Click();
        EXPECT_EQ(corpo(script.last()), "Contagem não pode ser finalizada sem itens. Deseja CANCELAR contagem?");
    }
    EXPECT_EQ(noBanco("select contagsta from contagem"), "AB");
    EXPECT_TRUE(f->bbFinalizar->isVisible());

    le("7890000001001");
    fechaTela("&Não");
    // Moving the start time back shows that finishing keeps the start and sets the end to the
    // current time, which is after 2020-03-02.
    tdb.exec("update contagem set contaginihorario = '2020-03-01 08:00'");
    f = abreTela();
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        f->bbFinalizar->Click();
        EXPECT_EQ(corpo(script.last()), "Contagem finalizada com sucesso.");
    }
    EXPECT_EQ(noBanco("select contagsta || ' ' || contaginihorario || ' ' || (contagfimhorario > '2020-03-02') from "
                      "contagem"),
              "FE 2020-03-01 08:00:00 true");
    EXPECT_TRUE(f->bbIniciar->isVisible());

    // A new count without readings, cancelled on the way out.
    f->bbIniciar->Click();
    {
        kv::ModalScript script;
        // Three dialogs on the way out: two questions confirmed with '&Sim', then the success
        // message answered with '&OK'.
        script.press("&Sim").press("&Sim").press("&OK");
        f->Close();
        EXPECT_EQ(corpo(script.last()), "Contagem cancelada com sucesso.");
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormHoneyWell, nullptr);
    // Only the finished count remains; the cancelled one leaves no row.
    EXPECT_EQ(noBanco("select string_agg(contagsta, ',') from contagem"), "FE");
}

} // namespace
