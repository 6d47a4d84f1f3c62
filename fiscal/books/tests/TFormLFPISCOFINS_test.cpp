// The PIS/COFINS window as the menu opens it: the selection fills both grids,
// the status bar and the summary (the summary's apuration net of the credit
// reduction), the column search, the partner lookup following the nature,
// and the two prints, refused when there is nothing to print.
#include "fiscal/books/TFormLFPISCOFINS.h"

#include "core/Sessao.h"
#include "core/TCriadorLookup.h"
#include "core/TFormL.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/RelogioServidor.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Company 1 in São Paulo; entries of supplier 20 in March 2024: invoice 1
// with one item of 1.000,00 at PIS 1,65 % and COFINS 7,60 % reduced by 40 %,
// invoice 2 with two items at zero rates; customer 30 for the exits.
struct TelaPisCofins : ::testing::Test, kv::test::BancoDeTela {
    // The window opened through MostraTela, taken from the global pointer; the tests drive its
    // controls directly.
    TFormLFPISCOFINS *form = nullptr;

    // Builds the data described above, then fixes the clock and opens the window through the
    // shell, as the menu would.
    TelaPisCofins()
    {
        tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(1));
        tdb.exec("insert into par (parcod, pardes) values (20, 'FORNECEDOR A'), (30, 'CLIENTE B')");
        tdb.exec("insert into cli (cliparcod) values (30)");
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(11, 1, 'COMPRA', 'CO', 'E', 'NF', 'C')");
        // Invoice values 1000 and 500 give the summary's total of 1.500,00. Invoice 502 has only
        // zero rates, so its 500 is the exempt amount.
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfvc, nfdtemi, "
                 "nfcadhorario) values "
                 "(501, 1, 20, 1, '1', 11, 'NO', 1000, '2024-03-01', '2024-03-01 08:00:00'), "
                 "(502, 1, 20, 2, '1', 11, 'NO', 500, '2024-03-05', '2024-03-05 08:00:00')");
        // nfipercredpiscofins 40 on the taxed item leaves a credit base of 1000 × 60 % = 600,
        // which gives the 600,00 and 55,50 checked below.
        tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfivl, nfialiqpis, nfialiqcofins, "
                 "nfipercredpiscofins) values "
                 "(501, 601, 1, 1, 1000, 1.65, 7.60, 40), "
                 "(502, 601, 1, 1, 300, 0, 0, null), (502, 602, 1, 1, 200, 0, 0, null)");
        // Fixed clock, so the window's default dates are 2 April 2024.
        kv::test::FixaRelogio(tdb, QStringLiteral("2024-04-02 09:08:07-03"));
        CodigoEmpresa = 1;
        kv::RegistraTelasFiscais();
        kv::MostraTela(QStringLiteral("TFormLFPISCOFINS"));
        form = FormLFPISCOFINS;
    }
    ~TelaPisCofins() override
    {
        // May already be null after a test has closed the window; deleting null does nothing.
        delete FormLFPISCOFINS;
        CodigoEmpresa = 0;
        kv::LimpaRegistroTelas();
    }

    // With CheckQData checked the selection ignores the dates (the print reads "Qualquer data").
    // So the March invoices are found although the dates show April; ToolButton2 runs the
    // selection.
    void seleciona()
    {
        form->CheckQData->SetChecked(true);
        form->ToolButton2->Click();
    }

    // The bodies of the messages `acao` shows, each answered with OK.
    static QStringList mensagens(const std::function<void()> &acao)
    {
        // Every message shown while the script is active is answered with OK, so acao runs without
        // waiting on anyone.
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        acao();
        QStringList r;
        for (const auto &d : script.shown())
            r << d.text.section(u'\n', 1);
        return r;
    }
};

TEST_F(TelaPisCofins, SelectionFillsTheGridsAndTheSummaryWithTheReducedApuration)
{
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("Relatório de PIS/COFINS - Entrada"));
    EXPECT_EQ(form->Dti->Date(), QDate(2024, 4, 2));
    EXPECT_EQ(form->Dtf->Date(), QDate(2024, 4, 2));
    EXPECT_EQ(form->Edit2->Text(), QStringLiteral("NF"));

    seleciona();
    ASSERT_EQ(form->QueryNFAlt.RecordCount(), 2);
    EXPECT_EQ(form->StatusBar1->Panels(2)->Text(), QStringLiteral("Numero de Notas: 2"));
    // 1000 x 9,25 % = 92,50 in the grid; 1000 x 60 % x 9,25 % = 55,50 in the summary.
    EXPECT_EQ(form->PanelResumo->Caption(),
              QStringLiteral("Qtde de Notas: 2   Valor Total das Notas: 1.500,00   Valor Total dos Produtos: 1.500,00"
                             "   Tributado: 1.000,00   Isento: 500,00   Apuração: 55,50"));
    EXPECT_EQ(form->QueryNFAlt.FieldByName(QStringLiteral("nfnum"))->AsInteger(), 1);
    EXPECT_EQ(form->QueryNFAlt.FieldByName(QStringLiteral("apuracao"))->DisplayText(), QStringLiteral("92,50"));
    // The items follow the invoice under the cursor.
    ASSERT_EQ(form->QueryNFIAlt.RecordCount(), 1);
    EXPECT_EQ(form->QueryNFIAlt.FieldByName(QStringLiteral("apuracao"))->DisplayText(), QStringLiteral("92,50"));
    EXPECT_EQ(form->QueryNFIAlt.FieldByName(QStringLiteral("bcpiscofins"))->DisplayText(), QStringLiteral("600,00"));
    // Moving to invoice 2 refreshes the item grid to its two items and exposes its exempt 500,00.
    form->QueryNFAlt.Next();
    EXPECT_EQ(form->QueryNFAlt.FieldByName(QStringLiteral("isentopiscofins"))->DisplayText(), QStringLiteral("500,00"));
    EXPECT_EQ(form->QueryNFIAlt.RecordCount(), 2);

    // "Entre :" shows its second value; the exits find none here.
    EXPECT_FALSE(form->Edit3->Visible());
    // The change handler is called directly after setting the index; choice 2 reveals the second
    // bound.
    form->ComboFlagV->SetItemIndex(2);
    form->ComboFlagVChange(form->ComboFlagV);
    EXPECT_TRUE(form->Edit3->Visible() && form->Lblentre->Visible());
    // A range of 500 to 1000 keeps both invoices, worth 500 and 1000.
    form->Edit1->SetText(QStringLiteral("500"));
    form->Edit3->SetText(QStringLiteral("1000"));
    form->ToolButton2->Click();
    EXPECT_EQ(form->QueryNFAlt.RecordCount(), 2);
    // Nature index 1 selects the exits. There are none, so the item query is left closed and the
    // count drops to 0.
    form->rdNatureza->SetItemIndex(1);
    form->ToolButton2->Click();
    EXPECT_EQ(form->QueryNFAlt.RecordCount(), 0);
    EXPECT_FALSE(form->QueryNFIAlt.Active());
    EXPECT_EQ(form->StatusBar1->Panels(2)->Text(), QStringLiteral("Numero de Notas: 0"));

    // "Sair" closes the form and frees it.
    form->tbSair->Click();
    // Processes the deferred deletion so the global pointer is reset before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormLFPISCOFINS, nullptr);
}

// With the entries nature the partner lookup searches through fpe. Switching to exits clears the
// chosen partner and its name, and switches the search to customers.
TEST_F(TelaPisCofins, PartnerLookupFollowsTheNatureWhichClearsThePartner)
{
    auto *lookup = form->Editpar->findChild<TCriadorLookup *>();
    ASSERT_NE(lookup, nullptr);
    EXPECT_TRUE(lookup->SQLPorCodigo().contains(QStringLiteral("join fpe on fpeforparcod")));
    form->Editpar->SetText(QStringLiteral("20"));
    form->EditparDes->SetText(QStringLiteral("FORNECEDOR A"));
    form->rdNatureza->SetItemIndex(1);
    EXPECT_EQ(form->Editpar->Text(), QString());
    EXPECT_EQ(form->EditparDes->Text(), QString());
    EXPECT_TRUE(lookup->SQLPorCodigo().contains(QStringLiteral("join cli on cliparcod=:0")));
}

TEST_F(TelaPisCofins, SpaceOnTheLoadingSearchesTheLoadingsWithOpenInstalments)
{
    // Invoice 1 on loading 5 with an open instalment; invoice 2 on loading 6,
    // paid, while company 2's title of the same code is open; company 2's
    // own invoice on loading 7, open, is not the report's company's.
    tdb.exec("insert into car (carcod, carempparcod, carparcod) values (5, 1, 20), (6, 1, 20), (7, 2, 20)");
    tdb.exec("update nf set nfpvcarcod = 5 where nfcod = 501; update nf set nfpvcarcod = 6 where nfcod = 502");
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfvc, nfpvcarcod) "
             "values (503, 2, 20, 3, '1', 11, 'NO', 10, 7)");
    tdb.exec("insert into cpr (cprempparcod, cprcod, cprparcod, cprdocnum, cprdocserie) values "
             "(1, 1, 20, 1, '1'), (1, 2, 20, 2, '1'), (2, 3, 20, 3, '1')");
    tdb.exec("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgsta) values (1, 1, 1, 'A'), "
             "(1, 2, 1, 'Q'), (2, 2, 1, 'A'), (2, 3, 1, 'A')");
    QStringList carregamentos;
    kv::ModalScript script;
    // The search window's rows are collected in full, then the cursor returns to the first, which
    // Return picks.
    script.with<TFormL>([&](TFormL &l) {
        for (l.QueryLoc.First(); !l.QueryLoc.Eof(); l.QueryLoc.Next())
            carregamentos << l.QueryLoc.Fields()[0]->AsString() + u'|' + l.QueryLoc.Fields()[1]->AsString();
        l.QueryLoc.First();
        // Press and release are both sent to the grid, as a real keystroke delivers them.
        for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent tecla(tipo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(l.DBGridB, &tecla);
        }
    });
    QChar espaco(u' ');
    // A space in the loading field opens the search instead of being typed. The handler clears the
    // character, which the last check confirms.
    form->EditCarCod->OnKeyPress(form->EditCarCod, espaco);
    EXPECT_EQ(carregamentos, QStringList{"5|FORNECEDOR A"});
    EXPECT_EQ(form->EditCarCod->Text(), QStringLiteral("5"));
    EXPECT_TRUE(espaco.isNull());
}

// Clicking the number column's title asks for a number. "2" moves to invoice 2; "9" finds nothing,
// shows a message and leaves the cursor on invoice 2, where the first case put it.
TEST_F(TelaPisCofins, ColumnSearchMovesToTheInvoiceOrSaysItIsNotFound)
{
    seleciona();
    TColumn *numero = form->DBGrid2->Columns(0);
    ASSERT_EQ(numero->FieldName(), QStringLiteral("nfnum"));
    struct Caso {
        const char *texto;
        int nota;
        QStringList avisos;
    };
    const Caso casos[] = {{"2", 2, {}}, {"9", 2, {QStringLiteral("NF não encontrada.")}}};
    for (const auto &c : casos) {
        kv::ModalScript script;
        QString pergunta;
        // The input dialog gets the case's text and is accepted; any later message is pressed with
        // OK.
        script.answer(kv::ModalAnswer::with<QInputDialog>([&](QInputDialog &d) {
            pergunta = d.labelText();
            d.setTextValue(QString::fromLatin1(c.texto));
            d.accept();
        }));
        script.press(QStringLiteral("&OK"));
        form->DBGrid2->OnTitleClick(numero);
        EXPECT_EQ(pergunta, QStringLiteral("Informe (o/a) Número.")) << c.texto;
        QStringList avisos;
        // Starts after the first shown dialog, the number prompt, so only the messages that follow
        // it are collected.
        for (qsizetype i = 1; i < script.shown().size(); ++i)
            avisos << script.shown()[i].text.section(u'\n', 1);
        EXPECT_EQ(avisos, c.avisos) << c.texto;
        EXPECT_EQ(form->QueryNFAlt.FieldByName(QStringLiteral("nfnum"))->AsInteger(), c.nota) << c.texto;
    }
}

TEST_F(TelaPisCofins, PrintsTheSynthesisAndTheItemsAndRefusesAnEmptySelection)
{
    kv::test::ImpressaoRave impressao;
    const QStringList vazio{QStringLiteral("Não há o que ser impresso!")};
    // Nothing is selected yet, so printing is refused with a message and produces no print.
    EXPECT_EQ(mensagens([&] { form->BitBtn1->Click(); }), vazio);

    seleciona();
    struct Caso {
        int opcao;
        const char *arquivo;
        QStringList textos;
    };
    const Caso casos[] = {
        {0, "RelNFPISCOFINS.RAV", {"FORNECEDOR A", "92,50", "1.000,00", "500,00"}},
        // The items under their invoice: the taxed item's reduced base.
        {1, "RelNFNFIPISCOFINS.RAV", {"FORNECEDOR A", "601", "602", "600,00", "40,00"}},
    };
    for (const auto &c : casos) {
        // Option 0 prints the per-invoice synthesis, option 1 the items under each invoice.
        form->RadioGroup1->SetItemIndex(c.opcao);
        form->BitBtn1->Click();
        ASSERT_EQ(impressao.impressoes.last().arquivo, QString::fromLatin1(c.arquivo));
        const auto &r = impressao.impressoes.last();
        // The values after the first are: period text, invoice count, nature, Crédito, the totals
        // of invoices and products, exempt, taxed, and the reduced apuration 55,50.
        EXPECT_EQ(r.valores.mid(1),
                  QStringList({"Qualquer data", "2", "Entrada", "Crédito", "1.500,00", "1.500,00", "500,00",
                               "1.000,00", "55,50"}));
        // The first value starts with the company's city; the rest of it is not fixed here.
        EXPECT_TRUE(r.valores.value(0).startsWith(QStringLiteral("SAO PAULO, "))) << r.valores.value(0).toStdString();
        // Faltam lists the texts missing from the printed output; an empty list means each one was
        // printed.
        EXPECT_EQ(impressao.Faltam(QStringList{"Relatório de PIS/COFINS", "Crédito", "55,50", r.valores.value(0)}
                                   + c.textos),
                  QStringList{})
            << impressao.texto().toStdString();
    }
    EXPECT_EQ(impressao.impressoes.size(), 2);
    // The grids are back where they were.
    EXPECT_EQ(form->QueryNFAlt.FieldByName(QStringLiteral("nfnum"))->AsInteger(), 1);

    // A period and the exits: the period's text, and nothing to print.
    form->CheckQData->SetChecked(false);
    // With CheckQData unchecked the chosen dates apply and the print states them as the period.
    form->Dti->SetDate(QDate(2024, 3, 1));
    form->Dtf->SetDate(QDate(2024, 3, 31));
    form->RadioGroup1->SetItemIndex(0);
    form->BitBtn1->Click();
    EXPECT_EQ(impressao.impressoes.last().valores.value(1), QStringLiteral("01/03/2024 a 31/03/2024"));
    form->rdNatureza->SetItemIndex(1);
    form->ToolButton2->Click();
    // The exits selection is empty, so this print is refused and the count stays at 3.
    EXPECT_EQ(mensagens([&] { form->BitBtn1->Click(); }), vazio);
    EXPECT_EQ(impressao.impressoes.size(), 3);
}

} // namespace
