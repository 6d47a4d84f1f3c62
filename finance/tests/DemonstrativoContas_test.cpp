// The statement of accounts: which settled movements each filter lists and
// in which order, with their count and total; a movement without document;
// the title search; the print of the rows shown.

#include "finance/payables/DemonstrativoContas.h"
#include "finance/payables/TFormDemContas.h"

#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/ImpressaoRave.h"

#include <QInputDialog>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Statement fixture on the cash database, with the form created and shown once for each test.
struct DemonstrativoContas : ::testing::Test, kv::test::BancoCaixa {
    std::unique_ptr<TFormDemContas> form;

    DemonstrativoContas()
    {
        // The company is given a city; the printed date line starts with it.
        tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
        // Adds group 5 with account 7 and a settled document 900 from party 101 with invoice 555.
        // Movement 1 links to that document.
        tdb.exec("insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (5, 'DESPESAS GERAIS', '2');"
                 "insert into conta (conta_id, conta_descricao, conta_codigo, conta_gc_id, conta_tipo) values "
                 "(7, 'ENERGIA', '2.2', 5, 'D');"
                 "insert into doc (docempparcod, doccod, doctipo, docsta, docv, docnum, docdevparcod, "
                 "doc_notafiscal, docobs) values (10, 900, 'CR', 'BA', 100.00, 'D-900', 101, '555', 'PAGO')");
        // Four listable movements: 100 on 10/03, 40 on 12/03, 60 on 01/02 and 25 on 11/03.
        Movimento(1, 1, "BR", 1, "100.00", "2026-03-10", 10, 900);
        Movimento(2, 1, "BP", 2, "40.00", "2026-03-12");
        Movimento(3, 2, "BR", 1, "60.00", "2026-02-01");
        Movimento(4, 2, "BP", 7, "25.00", "2026-03-11");
        Movimento(5, 1, "BR", 1, "999.00", "2026-03-10");
        // Movement 5 (999,00) gets status 'E'. No total includes it, so every total stays at most
        // 225,00.
        ReescreveHistorico("update cxmv set cxmvsta = 'E' where cxmvcod = 5");
        form = std::make_unique<TFormDemContas>();
        kv::test::showActive(form.get());
    }
    // The listed movement codes in the grid's current order, separated by spaces.
    QString codigos()
    {
        QStringList c;
        for (form->QueryCxmv.First(); !form->QueryCxmv.Eof(); form->QueryCxmv.Next())
            c << form->QueryCxmv.FieldByName("cxmvcod")->AsString();
        return c.join(u' ');
    }
};

// Group 1 covers movements 1, 2 and 3: 100 + 40 + 60 = 200, ordered 3 (01/02), 1 (10/03), 2
// (12/03). Account 1 by value descending gives 1 then 3 = 160. A start date after the end date
// lists nothing and totals 0,00. All four by ascending value gives 25, 40, 60, 100 = 225.
TEST_F(DemonstrativoContas, EachFilterListsItsSettledMovementsInTheOrderChosenWithCountAndTotal)
{
    const struct {
        const char *nome, *grupo, *conta;
        bool qualquerData;
        QDate de, ate;
        int ordem;
        bool crescente;
        const char *movimentos, *sumario;
    } casos[] = {
        {"group, any date", "1", "", true, {}, {}, 4, true, "3 1 2",
         "Numero de Mov: 3          Valor Total: 200,00"},
        {"account, by value descending", "", "1", true, {}, {}, 3, false, "1 3",
         "Numero de Mov: 2          Valor Total: 160,00"},
        {"group within March", "1", "", false, {2026, 3, 1}, {2026, 3, 31}, 4, true, "1 2",
         "Numero de Mov: 2          Valor Total: 140,00"},
        {"one day", "", "", false, {2026, 3, 11}, {2026, 3, 11}, 0, true, "4",
         "Numero de Mov: 1          Valor Total: 25,00"},
        {"first date after the last", "", "", false, {2026, 3, 31}, {2026, 3, 1}, 0, true, "",
         "Numero de Mov: 0          Valor Total: 0,00"},
        {"everything by value", "", "", true, {}, {}, 3, true, "4 2 3 1",
         "Numero de Mov: 4          Valor Total: 225,00"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        form->EditGrupo->SetText(QString::fromLatin1(c.grupo));
        form->EditConta->SetText(QString::fromLatin1(c.conta));
        form->CheckQData->SetChecked(c.qualquerData);
        // The dates are set only for the ranged cases; with the box checked, the range is ignored.
        if (!c.qualquerData) {
            form->Dti->SetDate(c.de);
            form->Dtf->SetDate(c.ate);
        }
        form->ComboBoxOrdenar->SetItemIndex(c.ordem);
        form->CheckBox->SetChecked(c.crescente);
        form->ToolButton3->Click();
        EXPECT_EQ(codigos(), c.movimentos);
        EXPECT_EQ(form->PanelSumario->Caption(), c.sumario);
    }
}

// The hook records, at each open, whether the grid controls are detached. Both runs must be
// detached, and the grid must be attached again afterwards.
TEST_F(DemonstrativoContas, TheGridIsDetachedWhileTheSelectionRunsAndFollowsAfterwards)
{
    QList<bool> desligadosAoAbrir;
    form->QueryCxmv.AfterOpen = [&](TDataSet *d) { desligadosAoAbrir << d->ControlsDisabled(); };
    form->CheckQData->SetChecked(true);
    form->ToolButton3->Click();
    form->ToolButton3->Click();
    EXPECT_EQ(desligadosAoAbrir, QList<bool>({true, true}));
    EXPECT_FALSE(form->QueryCxmv.ControlsDisabled());
    // The summary is still computed while the grid is detached.
    EXPECT_EQ(form->PanelSumario->Caption(), "Numero de Mov: 4          Valor Total: 225,00");
}

// Movement 2 has no document, so the party and document columns are null, while its account
// description still comes through.
TEST_F(DemonstrativoContas, AMovementWithoutDocumentListsWithEmptyDocumentColumns)
{
    form->CheckQData->SetChecked(true);
    form->ToolButton3->Click();
    auto &q = form->QueryCxmv;
    ASSERT_TRUE(q.Locate("cxmvcod", 2));
    for (const char *coluna : {"parcod", "pardes", "doc_notafiscal", "docnum", "docobs"})
        EXPECT_TRUE(q.FieldByName(coluna)->IsNull()) << coluna;
    EXPECT_EQ(q.FieldByName("conta_descricao")->AsString(), "ALUGUEL");
    // Movement 1 joins document 900: party ANA SOUZA, invoice 555, number D-900 and its account
    // group.
    ASSERT_TRUE(q.Locate("cxmvcod", 1));
    EXPECT_EQ(q.FieldByName("pardes")->AsString() + '|' + q.FieldByName("doc_notafiscal")->AsString() + '|'
                  + q.FieldByName("docnum")->AsString() + '|' + q.FieldByName("gc_descricao")->AsString(),
              "ANA SOUZA|555|D-900|OPERACIONAL");
}

TEST_F(DemonstrativoContas, TitleSearchMovesToTheFirstMatchOrSaysNoneAndStays)
{
    form->CheckQData->SetChecked(true);
    // Sorted by ascending value, the current row after the search is movement 4.
    form->ComboBoxOrdenar->SetItemIndex(3);
    form->ToolButton3->Click();
    TColumn *conta = nullptr;
    for (int i = 0; i < form->DBGrid3->ColumnCount(); ++i)
        if (form->DBGrid3->Columns(i)->FieldName() == "conta_descricao")
            conta = form->DBGrid3->Columns(i);
    ASSERT_NE(conta, nullptr);
    // Answers the search prompt with the text and OKs any message. It returns the prompt's title
    // and label plus the text of each message shown.
    const auto busca = [&](const char *texto) {
        kv::ModalScript script;
        QString pergunta;
        script.answer(kv::ModalAnswer::with<QInputDialog>([&](QInputDialog &d) {
            pergunta = d.windowTitle() + '|' + d.labelText();
            d.setTextValue(QString::fromLatin1(texto));
            d.accept();
        }));
        script.press("&OK");
        form->DBGrid3TitleClick(conta);
        QStringList mostrado;
        for (const auto &d : script.shown())
            if (d.dialogClass != "QInputDialog")
                mostrado << corpo(d);
        return pergunta + '|' + mostrado.join(u'/');
    };
    // "ven" finds movement 3 with no message.
    EXPECT_EQ(busca("ven"), QString::fromUtf8("Busca de NF|Informe (o/a) Descrição da Conta.|"));
    EXPECT_EQ(form->QueryCxmv.FieldByName("cxmvcod")->AsInteger(), 3);
    // "agua" finds nothing: a message appears and the cursor stays on 3.
    EXPECT_EQ(busca("agua"), QString::fromUtf8("Busca de NF|Informe (o/a) Descrição da Conta.|Mov não encontrada."));
    EXPECT_EQ(form->QueryCxmv.FieldByName("cxmvcod")->AsInteger(), 3);
}

TEST_F(DemonstrativoContas, PrintCarriesTheRowsCountAndTotal)
{
    kv::test::ImpressaoRave impressao;
    // Printing with nothing listed only shows this message and prints nothing.
    EXPECT_EQ(respondendo({"&OK"}, [&] { form->tbImprimir->Click(); }),
              QStringList{QString::fromUtf8("Não há o que ser Impresso!")});
    form->EditGrupo->SetText("1");
    form->CheckQData->SetChecked(true);
    form->ToolButton3->Click();
    form->tbImprimir->Click();
    // One report with the date line, total and count: group 1's 200,00 over 3 movements.
    ASSERT_EQ(impressao.impressoes.size(), 1);
    const auto &r = impressao.impressoes[0];
    EXPECT_EQ(r.arquivo, "DemContasDetalhe.RAV");
    EXPECT_EQ(r.nomes, QStringList({"Data", "total", "Qtde"}));
    EXPECT_EQ(r.valores.mid(1), QStringList({"200,00", "3"}));
    EXPECT_TRUE(r.valores.value(0).startsWith("SAO PAULO, ")) << r.valores.value(0).toStdString();
    // The printed pages contain the title, the party, the account and the amounts of the listed
    // rows.
    EXPECT_EQ(impressao.Faltam({"Demonstrativo de Contas", "ANA SOUZA", "ALUGUEL", "200,00", "100,00"}),
              QStringList{});
}

} // namespace
