// The search of the freight bill screen (bills of the screen's mode only,
// by period, number, an invoice covered and a value typed in pt_BR) and the
// query of freight bills (every company and direction, bills with a sender,
// its order, its details and its export).

#include "purchasing/freight/TFormCTEBusca.h"
#include "purchasing/freight/TFormConsultaCFrete.h"

#include "core/TFrameValorMinMax.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/tests/ApoioConhecimentoFrete.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QInputDialog>

namespace {

QString coluna(TQuery &q, const char *campo)
{
    QStringList valores;
    if (q.Active())
        for (q.First(); !q.Eof(); q.Next())
            valores << q.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
    return valores.join(QLatin1Char(' '));
}

// Bills 1 to 4: entry, exit, entry of company 11 without a sender, entry;
// invoice 5001 is covered by bills 1 and 4.
struct Fretes : ::testing::Test, kv::test::BancoFrete {
    Fretes()
    {
        tdb.exec(R"(
insert into cfrete (cfrete_id, cfrete_empparcod, cfrete_tipo, cfrete_conhecimento, cfrete_serie, cfrete_subserie,
                    cfrete_fornecedor_cod, cfrete_remetente_cod, cfrete_dlan, cfrete_demi, cfrete_comp_totalserv,
                    cfrete_valornotas) values
  (1, 10, 'E', 71, 'U', '', 21, 20, '2026-05-10', '2026-05-02', 1234.56, 500),
  (2, 10, 'S', 72, '1', '', 21, 20, '2026-05-11', '2026-05-03', 80, 100),
  (3, 11, 'E', 73, '1', '', 21, null, '2026-05-12', '2026-05-04', 90, 200),
  (4, 10, 'E', 74, '1', '', 21, 30, '2026-05-09', '2026-05-05', 1234.5, 300);
insert into cfpg (cfpg_cfrete_id, cfpgcod, cfpgv, cfpgdvenc, cfpgtccod) values (1, 1, 1234.56, '2026-06-10', 1);
)");
        entrada(900, 20, 5001, "1", "SA");
        entrada(901, 20, 5001, "2", "SA");
        tdb.exec("update nf set nfconhecfretecod = 1 where nfcod = 900; update nf set nfconhecfretecod = 4 where "
                 "nfcod = 901");
    }
};

struct Busca : Fretes {
    std::unique_ptr<TFormCTEBusca> b = std::make_unique<TFormCTEBusca>();

    QString seleciona(int modo)
    {
        b->SetModo(modo);
        b->bbSelecionar->Click();
        return coluna(b->QBusca, "cfrete_id");
    }
};

TEST_F(Busca, AnyDateListsTheBillsOfTheScreensModeNewestFirst)
{
    // Bill 5 was saved without a carrier (only the operation is required).
    tdb.exec("insert into cfrete (cfrete_id, cfrete_empparcod, cfrete_tipo, cfrete_conhecimento, cfrete_serie, "
             "cfrete_dlan) values (5, 10, 'E', 75, '1', '2026-05-13')");
    b->cbQualquerData->setChecked(true);
    EXPECT_EQ(seleciona(0), "5 4 3 1");
    // The exit screen finds its own bills, not the entry ones.
    EXPECT_EQ(seleciona(1), "2");
}

TEST_F(Busca, FiltersNarrowTheList)
{
    const struct {
        const char *caso;
        std::function<void(TFormCTEBusca &)> filtro;
        const char *ids;
    } casos[] = {
        {"período de lançamento",
         [](TFormCTEBusca &f) {
             f.DataIni->SetDate({2026, 5, 10});
             f.DataFim->SetDate({2026, 5, 12});
         },
         "3 1"},
        {"período de emissão",
         [](TFormCTEBusca &f) {
             f.rgData->SetItemIndex(1);
             f.DataIni->SetDate({2026, 5, 4});
             f.DataFim->SetDate({2026, 5, 5});
         },
         "4 3"},
        {"data final antes da inicial",
         [](TFormCTEBusca &f) {
             f.DataIni->SetDate({2026, 5, 12});
             f.DataFim->SetDate({2026, 5, 1});
         },
         ""},
        {"nota coberta por dois", [](TFormCTEBusca &f) { f.EditNFe->SetText("5001"); }, "4 1"},
        {"valor com milhar e vírgula", [](TFormCTEBusca &f) { f.EditValor->SetText("1.234,56"); }, "1"},
        {"número", [](TFormCTEBusca &f) { f.EditCTe->SetText("74"); }, "4"},
        {"empresa", [](TFormCTEBusca &f) { f.EditEmpresa->SetText("11"); }, "3"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        b = std::make_unique<TFormCTEBusca>();
        b->cbQualquerData->setChecked(!QString::fromUtf8(c.caso).startsWith("período") &&
                                      !QString::fromUtf8(c.caso).startsWith("data"));
        c.filtro(*b);
        EXPECT_EQ(seleciona(0), QLatin1String(c.ids));
    }
}

TEST_F(Busca, AChosenRowIsHandedToTheScreenAndAnEmptyResultHandsNothing)
{
    int escolhido = 0;
    b->OnEscolha = [&](int id) { escolhido = id; };
    b->DataIni->SetDate({2000, 1, 1});
    b->DataFim->SetDate({2000, 1, 2});
    seleciona(0);
    b->DBGrid1DblClick(nullptr);
    EXPECT_EQ(escolhido, 0);
    b->cbQualquerData->setChecked(true);
    seleciona(0);
    b->QBusca.Last();
    b->DBGrid1DblClick(nullptr);
    EXPECT_EQ(escolhido, 1);
}

TEST_F(Busca, AColumnTitleOrdersTheResultByItAndASecondClickReversesIt)
{
    b->cbQualquerData->setChecked(true);
    seleciona(0);
    TColumn *valor = nullptr;
    for (int i = 0; i < b->DBGrid1->ColumnCount(); ++i)
        if (b->DBGrid1->Columns(i)->FieldName() == "cfrete_comp_totalserv")
            valor = b->DBGrid1->Columns(i);
    ASSERT_NE(valor, nullptr);
    b->DBGrid1->OnTitleClick(valor);
    EXPECT_EQ(coluna(b->QBusca, "cfrete_id"), "3 4 1");
    EXPECT_EQ(b->StatusBar1->Panels(0)->Text(), "Busca por VALOR:");
    b->DBGrid1->OnTitleClick(valor);
    EXPECT_EQ(coluna(b->QBusca, "cfrete_id"), "1 4 3");
}

// Typing into the result narrows it to the rows whose selected column holds
// the text, in capitals, shown in the second panel; each column takes the
// keys of its kind; another column, or a new selection, starts over.
TEST_F(Busca, TypingInTheResultSearchesTheSelectedColumn)
{
    const auto digita = [&](QChar k) {
        b->DBGrid1->OnKeyPress(b->DBGrid1, k);
        return k;
    };
    // Nothing is listed before "Selecionar".
    EXPECT_TRUE(digita(QChar('7')).isNull());
    EXPECT_FALSE(b->QBusca.Active());

    b->cbQualquerData->setChecked(true);
    ASSERT_EQ(seleciona(0), "4 3 1");
    b->DBGrid1->SetSelectedIndex(2);
    EXPECT_EQ(b->StatusBar1->Panels(0)->Text(), "Busca por CTE:");
    EXPECT_TRUE(digita(QChar('x')).isNull()); // no letters in a number column
    EXPECT_EQ(b->StatusBar1->Panels(1)->Text(), "");
    digita(QChar('7'));
    EXPECT_EQ(coluna(b->QBusca, "cfrete_id"), "4 3 1"); // newest first, as listed
    digita(QChar('3'));
    EXPECT_EQ(b->StatusBar1->Panels(1)->Text(), "73");
    EXPECT_EQ(coluna(b->QBusca, "cfrete_id"), "3");
    EXPECT_EQ(b->DBGrid1->SelectedIndex(), 2);
    digita(QChar(8));
    EXPECT_EQ(coluna(b->QBusca, "cfrete_id"), "4 3 1");

    // The carrier's name is searched anywhere in it; the other mode's bill
    // stays out.
    b->DBGrid1->SetSelectedIndex(4);
    EXPECT_EQ(b->StatusBar1->Panels(1)->Text(), "");
    for (QChar k : QStringLiteral(" bidas"))
        digita(k);
    EXPECT_EQ(b->StatusBar1->Panels(1)->Text(), "BIDAS");
    QStringList ids = coluna(b->QBusca, "cfrete_id").split(' ');
    ids.sort();
    EXPECT_EQ(ids.join(' '), "1 3 4");
    // What the user types matches only itself ("BEBIDAS LTDA").
    EXPECT_TRUE(digita(QChar('%')).isNull());
    digita(QChar('_'));
    EXPECT_EQ(coluna(b->QBusca, "cfrete_id"), "");

    digita(QChar(8));
    EXPECT_EQ(coluna(b->QBusca, "cfrete_id").size(), 5);

    // The series column, then a new selection lists every bill again.
    b->DBGrid1->SetSelectedIndex(3);
    digita(QChar('u'));
    EXPECT_EQ(coluna(b->QBusca, "cfrete_id"), "1");
    EXPECT_EQ(seleciona(0).split(' ').size(), 3);
    EXPECT_EQ(b->StatusBar1->Panels(1)->Text(), "");
}

struct Consulta : Fretes {
    TFormConsultaCFrete *c = nullptr;
    Consulta()
    {
        c = new TFormConsultaCFrete;
        kv::test::showActive(c);
    }
    ~Consulta() override { delete c; }
    QString seleciona()
    {
        c->tbSelecionar->Click();
        return coluna(c->QCFrete, "cfrete_id");
    }
};

TEST_F(Consulta, AnyDateListsEveryBillByDateOfUse)
{
    c->cbQualquerData->setChecked(true);
    // Both directions; bill 3, saved without a sender, is listed too.
    EXPECT_EQ(seleciona(), "4 1 2 3");
    EXPECT_EQ(c->PageControl1->ActivePageIndex(), 1);
    c->cbCrescente->setChecked(false);
    c->rgOrdem->SetItemIndex(3);
    EXPECT_EQ(seleciona(), "1 4 3 2");
}

TEST_F(Consulta, FiltersOfTheQuery)
{
    const struct {
        const char *caso;
        std::function<void(TFormConsultaCFrete &)> filtro;
        const char *ids;
    } casos[] = {
        {"data final antes da inicial",
         [](TFormConsultaCFrete &f) {
             f.cbQualquerData->setChecked(false);
             f.DataIni->SetDate({2026, 5, 12});
             f.DataFim->SetDate({2026, 5, 1});
         },
         ""},
        {"série minúscula", [](TFormConsultaCFrete &f) { f.EditSerie->SetText("u"); }, "1"},
        {"remetente", [](TFormConsultaCFrete &f) { f.EditRemetente->SetText("30"); }, "4"},
        {"valor das notas", [](TFormConsultaCFrete &f) { f.FrameValor->EditVlIni->SetText("300"); }, "4 1"},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.caso);
        delete c;
        c = new TFormConsultaCFrete;
        kv::test::showActive(c);
        c->cbQualquerData->setChecked(true);
        k.filtro(*c);
        EXPECT_EQ(seleciona(), QLatin1String(k.ids));
    }
}

TEST_F(Consulta, TheSelectedBillShowsItsInvoicesAndInstalments)
{
    c->cbQualquerData->setChecked(true);
    seleciona();
    ASSERT_TRUE(c->QCFrete.Locate("cfrete_id", 1));
    EXPECT_EQ(coluna(c->QNotas, "nfcod"), "900");
    EXPECT_EQ(coluna(c->QParcelas, "cfpgv"), "1234,56");
    ASSERT_TRUE(c->QCFrete.Locate("cfrete_id", 2));
    EXPECT_EQ(coluna(c->QNotas, "nfcod"), "");
}

// The three grids search the column whose title is clicked; the found bill
// brings its own invoices below.
TEST_F(Consulta, AColumnTitleSearchesItsColumn)
{
    c->cbQualquerData->setChecked(true);
    ASSERT_EQ(seleciona(), "4 1 2 3");
    for (TDBGrid *g : {c->GridCFrete, c->GridNotas, c->GridParcelas})
        ASSERT_TRUE(g->OnTitleClick) << g->objectName().toStdString();
    c->QCFrete.First();
    kv::ModalScript script;
    script.answer(kv::ModalAnswer::with<QInputDialog>([](QInputDialog &d) {
        d.setTextValue(QStringLiteral("71"));
        d.accept();
    }));
    c->GridCFrete->OnTitleClick(c->GridCFrete->Columns(0));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].caption, "Busca");
    EXPECT_EQ(c->QCFrete.FieldByName("cfrete_id")->AsInteger(), 1);
    EXPECT_EQ(coluna(c->QNotas, "nfcod"), "900");
}

TEST_F(Consulta, NothingToExportIsSaid)
{
    kv::ModalScript script;
    script.press("&OK");
    c->tbExportar->Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Não há o que ser Exportado!");
}

} // namespace
