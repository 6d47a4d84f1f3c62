// The closing screen: its questions and refusals in order against the
// server's clock, the listing of a period day by day, its print and its
// export.

#include "finance/cash/TFormFechCX.h"

#include "core/TFormExportaArq.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/RelogioServidor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a fresh register 1 whose last closing is 10/03 with a balance of 100, one
// reconciled movement of 80 on 12/03, and the server's clock at 18:00 on 14/03. The expected
// balances below start from these: 11/03 stays 100 and every day from 12/03 carries 180.
struct TelaFechamento : ::testing::Test, kv::test::BancoCaixa {
    std::unique_ptr<TFormFechCX> form;

    TelaFechamento()
    {
        // The balance of the last closing is the starting point for every balance the closing
        // writes, so it is fixed at a known value.
        tdb.exec("update cxf set cxfsaldo = 100 where cxfcxcod = 1 and cxfdfech = '2026-03-10'");
        Movimento(500, 1, "BR", 1, "80", "2026-03-12");
        // Marks every movement so far as reconciled. The refusal test shows that one movement
        // without this date blocks the whole closing.
        tdb.exec("update cxmv set cxmvcheckdt = now()");
        // The clock is fixed before the form is built, so whatever the form reads at start already
        // sees 14/03 at 18:00.
        relogio("2026-03-14 18:00:00-03");
        form = std::make_unique<TFormFechCX>();
        // The form is shown and activated so that clicks, focus and typed keys reach it as they
        // would in use.
        kv::test::showActive(form.get());
    }
    void relogio(const char *momento) const { kv::test::FixaRelogio(tdb, QString::fromLatin1(momento)); }
    // Runs "Fechar" on register 1 up to the day, answering the dialogs in
    // order; the bodies of the dialogs shown.
    QStringList fecha(const char *caixa, const QDate &alvo, std::initializer_list<const char *> respostas)
    {
        form->EditCaixa->SetText(QString::fromLatin1(caixa));
        form->DTFech->SetDate(alvo);
        return respondendo(respostas, [&] { form->tbGerar->Click(); });
    }
    // Gives each closing after 10/03 as day=balance in date order, for example "11=100.00
    // 12=180.00". Without coalesce, string_agg would yield null on no rows, so an untouched period
    // returns an empty string.
    QString fechados() const
    {
        return noBanco("select coalesce(string_agg(to_char(cxfdfech, 'DD') || '=' || cxfsaldo, ' ' order by "
                       "cxfdfech), '') from cxf where cxfcxcod = 1 and cxfdfech > '2026-03-10'");
    }
};

TEST_F(TelaFechamento, TheQuestionsFollowTheServersClockAndTheDayAsked)
{
    const QString confirma = QStringLiteral("Deseja realmente realizar o fechamento deste caixa?");
    const QString antes18 = QStringLiteral("Tem certeza que deseja fechar este caixa antes das 18:00 horas?");
    const QString outroDia = QStringLiteral("Deseja realmente fechar este caixa com data de fechamento diferente de hoje?");
    const QString concluido = QStringLiteral("Fechamento Concluído!");
    // Each case holds a clock, a target day, the buttons pressed in order, the dialog bodies
    // expected, and the closings left in the table. Closing on 14/03 at 17:59 adds the
    // before-18:00 question, and 18:00 itself does not. A target of 12/03 with the clock on 14/03
    // adds the other-day question. Answering No at any question leaves nothing written.
    const struct {
        const char *momento;
        QDate alvo;
        std::initializer_list<const char *> respostas;
        QStringList mensagens;
        const char *fechados;
    } casos[] = {
        {"2026-03-14 17:59:00-03", QDate(2026, 3, 14), {"&Sim", "&Sim", "&OK"}, {confirma, antes18, concluido},
         "11=100.00 12=180.00 13=180.00 14=180.00"},
        {"2026-03-14 18:00:00-03", QDate(2026, 3, 14), {"&Sim", "&OK"}, {confirma, concluido},
         "11=100.00 12=180.00 13=180.00 14=180.00"},
        {"2026-03-14 17:59:00-03", QDate(2026, 3, 14), {"&Sim", "&Não"}, {confirma, antes18}, ""},
        {"2026-03-14 10:00:00-03", QDate(2026, 3, 12), {"&Sim", "&Sim", "&OK"}, {confirma, outroDia, concluido},
         "11=100.00 12=180.00"},
        {"2026-03-14 10:00:00-03", QDate(2026, 3, 12), {"&Sim", "&Não"}, {confirma, outroDia}, ""},
        {"2026-03-14 10:00:00-03", QDate(2026, 3, 14), {"&Não"}, {confirma}, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.momento) + " " + c.alvo.toString().toStdString());
        // Removes the closings of the previous case, so each case again starts from 10/03 as the
        // last closed day.
        tdb.exec("delete from cxf where cxfcxcod = 1 and cxfdfech > '2026-03-10'");
        relogio(c.momento);
        EXPECT_EQ(fecha("1", c.alvo, c.respostas), c.mensagens);
        EXPECT_EQ(fechados(), c.fechados);
    }
}

TEST_F(TelaFechamento, EachRefusalStopsBeforeAnythingIsWritten)
{
    Movimento(501, 1, "BR", 1, "5", "2026-03-13");  // not reconciled
    // The confirmation comes before the check for an empty register, so two dialogs appear even
    // though the input is refused.
    EXPECT_EQ(fecha("", QDate(2026, 3, 14), {"&Sim", "&OK"}),
              (QStringList{"Deseja realmente realizar o fechamento deste caixa?", "Informe o número do Caixa!"}));
    EXPECT_EQ(fecha("1", QDate(2026, 3, 10), {"&Sim", "&OK"}).value(1),
              "Os movimentos desta data já foram fechados neste caixa!");
    // The period in the message runs from the last closing, 10/03, to the day asked, and it names
    // movement 501 as DOC501.
    EXPECT_EQ(fecha("1", QDate(2026, 3, 14), {"&Sim", "&OK"}).value(1),
              "Existem 1 movimentos não conciliados para o caixa selecionado no periodo de 10/03/2026 até 14/03/2026.\n"
              "Títulos: DOC501,\nPor favor, realize a conciliação dos movimentos antes de fechar a movimentação do "
              "caixa selecionado.");
    // None of the three refusals wrote a closing.
    EXPECT_EQ(fechados(), "");
}

TEST_F(TelaFechamento, TheListingShowsEveryDayOfThePeriodTheOpenOnesInRed)
{
    // Closes 11/03 to 14/03 first, so the listing mixes closed days with open ones.
    fecha("1", QDate(2026, 3, 14), {"&Sim", "&OK"});
    auto lista = [&](const char *caixa, const QDate &de, const QDate &ate, bool crescente) {
        form->EditCxCodFech->SetText(QString::fromLatin1(caixa));
        form->DTIFech->SetDate(de);
        form->DTFFech->SetDate(ate);
        form->CheckCrescente->SetChecked(crescente);
        form->bbSelAb->Click();
        QStringList linhas;
        TQuery &q = form->QueryFech;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.FieldByName("dia")->AsDate().toString("dd") + "|" + q.FieldByName("cxfcxcod")->AsString() + "|"
                          + q.FieldByName("cxfsaldo")->DisplayText() + "|" + q.FieldByName("funcionario")->AsString();
        return linhas.join(' ');
    };
    // With no register typed, a day without a closing still gets a row, with no code or balance
    // and " CAIXA ABERTO " as the name. The spaces around that text double up when the rows are
    // joined.
    EXPECT_EQ(lista("", QDate(2026, 3, 1), QDate(2026, 3, 3), true),
              "01||| CAIXA ABERTO  02||| CAIXA ABERTO  03||| CAIXA ABERTO ");
    // In descending order 15/03 comes first and is still open. The balance shows with a decimal
    // comma, and the 10/03 closing from the fixture has no employee name.
    EXPECT_EQ(lista("1", QDate(2026, 3, 10), QDate(2026, 3, 15), false),
              "15||| CAIXA ABERTO  14|1|180,00|ANA SOUZA 13|1|180,00|ANA SOUZA 12|1|180,00|ANA SOUZA "
              "11|1|100,00|ANA SOUZA 10|1|100,00|");
    // Register 2 closed only on 20/03.
    EXPECT_EQ(lista("2", QDate(2026, 3, 19), QDate(2026, 3, 20), true), "19||| CAIXA ABERTO  20|2||");
    // A register typed that is no whole number is refused by the screen,
    // its field focused, never taken as "any register": the list stays.
    for (const char *texto : {"1,2", "1 or 1=1"}) {
        kv::test::showActive(form.get());
        form->PageControl1->SetActivePage(form->TabRelacao);
        form->EditCxCodFech->SetFocus();
        form->EditCxCodFech->selectAll();
        // The code field lets digits and a comma through the keys; a text
        // with letters can only arrive pasted.
        if (QString::fromLatin1(texto).contains(QLatin1Char(' ')))
            form->EditCxCodFech->SetText(QString::fromLatin1(texto));
        else
            kv::test::type(QString::fromLatin1(texto));
        kv::ModalScript script;
        script.press("OK");
        form->bbSelAb->Click();
        // Exactly one dialog appears, its text is checked from its second line on, and focus
        // returns to the code field. The record count of 2 is still the register-2 listing from
        // just before.
        ASSERT_EQ(script.shown().size(), 1u) << texto;
        EXPECT_EQ(script.last().text.section('\n', 1), "Valor inválido para o campo \"Caixa\".") << texto;
        EXPECT_EQ(form->focusWidget(), form->EditCxCodFech) << texto;
        EXPECT_EQ(form->QueryFech.RecordCount(), 2) << texto;
    }
    // The colour is chosen from the text of the name column: the open marker gives red and a name
    // gives black.
    EXPECT_EQ(TFormFechCX::CorLinha(" CAIXA ABERTO "), clRed);
    EXPECT_EQ(TFormFechCX::CorLinha("ANA SOUZA"), clBlack);
}

TEST_F(TelaFechamento, PrintsTheListedRowsWithTheChosenRegister)
{
    // The company row is seeded before the first print.
    tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
    kv::test::ImpressaoRave impressao;
    kv::ModalScript script;
    script.press("&OK");
    form->bbImprimir->Click();
    // With nothing listed, the print is refused with a message and nothing reaches the report.
    EXPECT_EQ(corpo(script.last()), "Não há nada a ser impresso!");
    EXPECT_TRUE(impressao.impressoes.isEmpty());

    // The clock is still 14/03 18:00 from the fixture, so closing 12/03 asks the other-day
    // question and needs a second Yes.
    fecha("1", QDate(2026, 3, 12), {"&Sim", "&Sim", "&OK"});
    form->EditCxCodFech->SetText("1");
    form->DTIFech->SetDate(QDate(2026, 3, 11));
    form->DTFFech->SetDate(QDate(2026, 3, 13));
    form->CheckCrescente->SetChecked(true);
    form->bbSelAb->Click();
    form->EditCaixaDes->SetText("CAIXA LOJA");
    form->bbImprimir->Click();
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "RelFechamentos.RAV");
    EXPECT_EQ(impressao.impressoes[0].nomes, (QStringList{"CaixaCod", "CaixaDes"}));
    // The register code travels as typed in the listing, and the description comes from
    // EditCaixaDes. The two are passed as the report's CaixaCod and CaixaDes.
    EXPECT_EQ(impressao.impressoes[0].valores, (QStringList{"1", "CAIXA LOJA"}));
    // Faltam returns the expected texts missing from the printed output, so an empty list means
    // all of them were found. 13/03 was never closed and appears as open.
    EXPECT_EQ(impressao.Faltam({"Relação de Fechamentos de Caixa", "CAIXA LOJA", "11/03/2026", "100,00", "180,00",
                                "ANA SOUZA", "CAIXA ABERTO"}),
              QStringList{});
}

TEST_F(TelaFechamento, TheExportLandsOnTheDesktopUnderTheListsName)
{
    QTemporaryDir casa;
    // HOME points at a temporary directory and XDG_CONFIG_HOME is removed, so the desktop folder
    // resolves to $HOME/Desktop, which is created next. Both variables are restored after the
    // export.
    const QByteArray casaAntiga = qgetenv("HOME"), configAntiga = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", casa.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    QDir(casa.path()).mkpath(QStringLiteral("Desktop"));
    form->DTIFech->SetDate(QDate(2026, 3, 1));
    form->DTFFech->SetDate(QDate(2026, 3, 2));
    form->bbSelAb->Click();
    {
        kv::ModalScript script;
        // The export dialog picks item 1 and confirms. The test then finds the result as a .txt
        // file whose name is the list's title.
        script.with<TFormExportaArq>([](TFormExportaArq &d) {
            d.RadioGroup1->SetItemIndex(1);
            d.bbSelAb->Click();
        });
        script.press("&OK");
        form->bbExportar->Click();
    }
    qputenv("HOME", casaAntiga);
    // A configuration directory that was unset before stays unset.
    if (!configAntiga.isEmpty())
        qputenv("XDG_CONFIG_HOME", configAntiga);
    QFile arquivo(casa.path() + "/Desktop/Relação de fechamentos.txt");
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The file is read as Latin-1 with CRLF line ends. Three lines for a listing of two open days,
    // and the second line carries the open marker.
    const QStringList linhas = QString::fromLatin1(arquivo.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_TRUE(linhas[1].contains(" CAIXA ABERTO ")) << linhas[1].toStdString();
}

} // namespace
