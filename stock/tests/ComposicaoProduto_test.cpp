/*
 * Tests the product composition screen, its data module and the statement helpers behind them,
 * plus the cost-item screen, against the products, stock and compositions that
 * kv::test::BancoProducao provides. The Composicao fixture holds at most one TFormCompPro through
 * the global FormCompPro and deletes it in its destructor. PrecosComposicao adds price books and
 * price rows for kit 900. ItensCusto opens one cost-item record at a time through FormICustoPro.
 * Dialogs are answered in order by a kv::ModalScript built before the click that raises them. In
 * the two-workstation cases, a second connection holds a row lock until the main connection is
 * seen waiting on it.
 */
#include "stock/TDMComposicaoPro.h"

#include "core/GanchosImpressao.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "core/tests/ApoioBusca.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "stock/TFormCompPro.h"
#include "stock/TFormICustoPro.h"
#include "stock/tests/ApoioProducao.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Keeps everything after the first line of a shown dialog's text, so tests compare only the
// message body; a text without a newline gives an empty string.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

struct Composicao : ::testing::Test, kv::test::BancoProducao {
    // The codes a statement with a description pattern lists, in order.
    QStringList lista(const QString &sql, const QVariant &parametro = QStringLiteral("%"))
    {
        QStringList codigos;
        // The default "%" lets the description pattern match every row; only the first column of
        // each row is read, and an empty result gives an empty list.
        const auto q = AbreConsulta(sql, parametro);
        for (; !q->Eof(); q->Next())
            codigos << q->Fields()[0]->AsString();
        return codigos;
    }
    TFormCompPro *abreTela()
    {
        auto *f = new TFormCompPro();
        // The global is set because the destructor deletes through it, so each test opens this
        // screen at most once.
        FormCompPro = f;
        kv::test::showActive(f);
        return f;
    }
    ~Composicao() override { delete FormCompPro; }
};

TEST_F(Composicao, NewListsProductsWithoutACompositionAndSearchThoseWithOne)
{
    // Product 600 is a basket with packaging and stock in company 10 but no composition; 650 has
    // only a cost item in proicp, and that is enough to move it from the new list to the search
    // list.
    tdb.exec("insert into pro (procod, prodes, promarcascod, protipo) values (600, 'CESTA NOVA', 1, 'CB'), "
             "(650, 'SO CUSTOS', 1, 'PR');"
             "insert into uve (uvecod, uveprocod, uvetipo, uvedes) values (6001, 600, 'P', 'UN'), (6501, 650, 'P', 'UN');"
             "insert into est (estprocod, estempparcod, estappcod) values (600, 10, 1), (650, 10, 1);"
             "insert into proicp (proicpprocod, proicpicpcod, proicpv) values (650, 3, 1)");
    // Raw materials (application "MATERIA PRIMA") are never offered.
    EXPECT_EQ(lista(kv::SqlBuscaComposicao(true, 10)), QStringList({"600"}));
    // true asks for products without a composition, false for those with one; the expected order
    // is the one the statement returns.
    EXPECT_EQ(lista(kv::SqlBuscaComposicao(false, 10)), QStringList({"800", "900", "700", "650"}));
}

TEST_F(Composicao, ARawMaterialNeedsAPositiveRealCostInTheCompany)
{
    // Product 300 gets zero real cost in company 10 and cost 9 in company 20; product 200 loses
    // its application code.
    tdb.exec("update est set estcustoreal = 0 where estprocod = 300;"
             "update est set estappcod = null where estprocod = 200;"
             "insert into est (estprocod, estempparcod, estcustoreal) values (300, 20, 9)");
    struct Caso {
        int materiaPrima;
        const char *tipo;
        bool oferecida;
    } casos[] = {{100, "CB", true}, {300, "CB", false}, {200, "CB", true}, {200, "PR", false}, {100, "PR", true}};
    for (const Caso &c : casos) {
        EXPECT_EQ(ExisteRegistro(kv::SqlMateriaPrima(true, QString::fromLatin1(c.tipo), 10), c.materiaPrima),
                  c.oferecida)
            << c.materiaPrima << " " << c.tipo;
        EXPECT_EQ(lista(kv::SqlMateriaPrima(false, QString::fromLatin1(c.tipo), 10)).contains(QString::number(c.materiaPrima)),
                  c.oferecida)
            << c.materiaPrima << " " << c.tipo;
    }
}

// A new composition typed on the screen: two raw materials and a cost item
// give the run's costs computed by hand, and the save writes the
// composition and, for a basket, its price rows.
TEST_F(Composicao, ACompositionTypedOnTheScreenShowsItsCostsAndIsSaved)
{
    // Real costs in company 10 are rice 100 at 1.5 and oil 300 at 0.25; 600 is a new basket whose
    // packaging is 'CESTA'.
    tdb.exec("insert into pro (procod, prodes, promarcascod, protipo) values (600, 'CESTA NOVA', 1, 'CB');"
             "insert into uve (uvecod, uveprocod, uvetipo, uvedes) values (6001, 600, 'P', 'CESTA');"
             "insert into est (estprocod, estempparcod, estappcod) values (600, 10, 1);"
             "update est set estcustoreal = 1.5 where estprocod = 100;"
             "update est set estcustoreal = 0.25 where estprocod = 300");
    TFormCompPro *f = abreTela();
    {
        // The script lives only for this click, so its answer goes to the search dialog that
        // tbNovo raises and picks product 600 by its code column.
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("Código"), 600));
        f->tbNovo->Click();
    }
    // Stops the test here if the search was not answered, because everything after this types into
    // an inserting screen.
    ASSERT_EQ(f->EstadoTela(), TFormCompPro::Inserindo);
    EXPECT_EQ(f->EditProDes->Text(), "CESTA NOVA");
    EXPECT_EQ(f->EditProTipo->Text(), "CB");
    EXPECT_EQ(f->DBEdit8->Text(), "1");

    // Mimics the user: types the code, runs the lookup with the edit as sender, types the
    // quantity, then sends Enter to the quantity's key handler, which adds the line.
    auto materiaPrima = [f](const char *codigo, const char *qtde) {
        f->editMpCod->SetText(QString::fromLatin1(codigo));
        f->bbMpClick(f->editMpCod);
        f->Editqtde->SetText(QString::fromLatin1(qtde));
        QChar enter(VK_RETURN);
        f->EditqtdeKeyPress(f->Editqtde, enter);
    };
    materiaPrima("100", "2");
    materiaPrima("300", "4");
    // Cost item 1 is looked up, and its value 3 is confirmed with Enter, which adds it to the cost
    // list.
    f->EditICP->SetText("1");
    f->bbICPClick(f->EditICP);
    EXPECT_EQ(f->EditICPDes->Text(), "EMBALAGEM");
    f->EditValor->SetText("3");
    QChar enter(VK_RETURN);
    f->EditValorKeyPress(f->EditValor, enter);

    // Worked numbers: the raw materials give 2 x 1.5 + 4 x 0.25 = 3 + 1 = 4,00, and adding the
    // cost item's 3 gives 7,00. Captions use a decimal comma.
    EXPECT_EQ(f->LabelTotalCusto->Caption(), "4,00");
    EXPECT_EQ(f->LabelTotal->Caption(), QStringLiteral("Custo total da produção: 7,00"));
    // Counts raw material lines only; the cost item does not raise it to 3.
    EXPECT_EQ(f->LabelItens->Caption(), "2");
    // 2 x 5 kg of rice and 4 x 0,9 kg of oil.
    EXPECT_EQ(f->LabelTotalPeso->Caption(), "13,600");

    // Saving returns the screen to Consultando; the checks that follow read what was written to
    // promp, proicp, proacabado and preco.
    f->tbGravar->Click();
    EXPECT_EQ(f->EstadoTela(), TFormCompPro::Consultando);
    EXPECT_EQ(noBanco("select string_agg(prompmpcod || '=' || prompmpqtde, ',' order by prompmpcod) from promp "
                      "where prompprocod = 600"),
              "100=2,300=4");
    EXPECT_EQ(noBanco("select string_agg(proicpicpcod || '=' || proicpv, ',') from proicp where proicpprocod = 600"),
              "1=3");
    // No finished quantity was typed, so the 1 shown on entry is what gets stored.
    EXPECT_EQ(noBanco("select proacabqtde from proacabado where proacabprocod = 600"), "1");
    // A basket without priced raw materials: one row per book, no values.
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', precolpcod, precodisp, precovlvendaatual), ',' order by "
                      "precolpcod) from preco where precoprocod = 600"),
              "1| |0,2| |0");
}

// The finished quantity is checked when the composition is saved; a refusal
// writes none of the composition.
TEST_F(Composicao, AFinishedQuantityEmptyOrNotAboveZeroIsRefused)
{
    struct Caso {
        const char *quantidade, *mensagem;
    } casos[] = {{"", "Preencha o campo: Quantidade"}, {"0", "O campo: Quantidade deve ser maior que zero"},
                 {"-1", "O campo: Quantidade deve ser maior que zero"}};
    for (const Caso &c : casos) {
        // Each case gets a fresh data module on composition 800, which already stores two raw
        // materials and a finished quantity of 1.
        TDMComposicaoPro dm;
        dm.Abre(800);
        dm.EditaAcabado();
        dm.QProAcab.FieldByName("proacabqtde")->SetAsString(QString::fromLatin1(c.quantidade));
        // A third raw material is added in memory; because the save is refused, it must not be
        // stored, so promp still counts 2.
        dm.LancaMateriaPrima({300, kv::Decimal(1), "OLEO", "LATA", "O1", std::nullopt, kv::Decimal(4)});
        try {
            dm.Grava();
            ADD_FAILURE() << "saved with " << c.quantidade;
        } catch (const TExcecaoDataSet &e) {
            EXPECT_EQ(e.message(), c.mensagem);
        }
        // After a refusal the module stays in edit mode, so the quantity can be corrected and
        // saved again.
        EXPECT_TRUE(dm.Editando());
        EXPECT_EQ(noBanco("select count(*) from promp where prompprocod = 800"), "2");
        EXPECT_EQ(noBanco("select proacabqtde from proacabado where proacabprocod = 800"), "1");
    }
}

// A raw material's quantity is refused at zero or below by the data
// module, whatever types it, and by the table itself; the list stays as it
// was and the composition as stored.
TEST_F(Composicao, ARawMaterialQuantityNotAboveZeroIsRefused)
{
    const struct {
        int materiaPrima;
        const char *quantidade;
    } casos[] = {{300, "0"}, {300, "-1"}, {100, "0"}, {100, "-0.000001"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.quantidade);
        TDMComposicaoPro dm;
        dm.Abre(800);
        dm.EditaAcabado();
        const QString antes = noBanco("select string_agg(prompmpcod || '=' || prompmpqtde, ',' order by prompmpcod) "
                                      "from promp where prompprocod = 800");
        try {
            dm.LancaMateriaPrima({c.materiaPrima, kv::Decimal::fromString(QString::fromLatin1(c.quantidade)), "MP",
                                  "UN", "R", std::nullopt, kv::Decimal(4)});
            ADD_FAILURE() << "launched";
        } catch (const TExcecaoDataSet &e) {
            EXPECT_EQ(e.message(), "O campo: Qtde deve ser maior que zero");
        }
        // The refused line leaves QProMP browsing over its two stored rows, so the following Grava
        // writes the composition unchanged.
        EXPECT_EQ(dm.QProMP.State(), dsBrowse);
        EXPECT_EQ(dm.QProMP.RecordCount(), 2);
        dm.Grava();
        EXPECT_EQ(noBanco("select string_agg(prompmpcod || '=' || prompmpqtde, ',' order by prompmpcod) from promp "
                          "where prompprocod = 800"),
                  antes);
    }
    // The table enforces the same rule on its own: a direct update to zero fails.
    EXPECT_ANY_THROW(tdb.exec("update promp set prompmpqtde = 0 where prompprocod = 800"));
}

TEST_F(Composicao, AFractionalFinishedQuantityIsKept)
{
    TDMComposicaoPro dm;
    dm.Abre(900);
    dm.EditaAcabado();
    // Typed with a decimal comma, as on the screen; the database shows it with a point, 2.5.
    dm.QProAcab.FieldByName("proacabqtde")->SetAsString("2,5");
    dm.Grava();
    EXPECT_EQ(noBanco("select proacabqtde from proacabado where proacabprocod = 900"), "2.5");
}

// Alteration is refused while an open order of the company makes the
// product; a printed, produced or deleted order, or another company's,
// does not lock it.
TEST_F(Composicao, AlterationIsLockedWhileAnOpenOrderOfTheCompanyUsesTheProduct)
{
    struct Caso {
        const char *status;
        int empresa;
        bool bloqueada;
    } casos[] = {{"AA", 10, true}, {"SP", 10, false}, {"PD", 10, false}, {"EX", 10, false}, {"AA", 20, false}};
    int ordem = 0;
    for (const Caso &c : casos) {
        ++ordem;
        // Each case replaces every order with a single order of the case's company and status that
        // makes product 800; the order number grows by one per case.
        tdb.exec(QStringLiteral("delete from op; insert into op (opcod, opempparcod, opsta) values (%1, %2, '%3');"
                                "insert into opi (opiopcod, opiprocod, opiqtde) values (%1, 800, 1)")
                     .arg(ordem)
                     .arg(c.empresa)
                     .arg(QLatin1String(c.status)));
        // Only 'AA' in company 10 blocks product 800 for company 10.
        EXPECT_EQ(kv::ComposicaoBloqueada(800, 10), c.bloqueada) << c.status << " " << c.empresa;
    }

    // After the loop only the company-20 order remains; it is turned into an open order of company
    // 10, so Alterar must refuse.
    tdb.exec("update op set opsta = 'AA', opempparcod = 10");
    TFormCompPro *f = abreTela();
    {
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("Código"), 800));
        f->tbBuscar->Click();
    }
    // The button stays enabled; the lock is checked when it is clicked.
    ASSERT_TRUE(f->tbAlterar->isEnabled());
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbAlterar->Click();
        EXPECT_EQ(corpo(script.last()),
                  QStringLiteral("Essa composição não pode ser alterada pois existe estoque da mesma a ser produzido."));
        EXPECT_EQ(script.last().flags, 4);
    }
    EXPECT_EQ(f->EstadoTela(), TFormCompPro::Consultando);
    // Once the order is printed ('SP'), the same click enters alteration with no dialog.
    tdb.exec("update op set opsta = 'SP'");
    f->tbAlterar->Click();
    EXPECT_EQ(f->EstadoTela(), TFormCompPro::Alterando);
    EXPECT_TRUE(f->tbGravar->isEnabled());
}

TEST_F(Composicao, PrintingRunsTheCompositionReportOfTheProductShown)
{
    QStringList chamadas;
    // The hook replaces running the report; each call is recorded as report|parameters|format.
    kv::ExecutaRelatorioJasperHook = [&chamadas](const QString &relatorio, const QString &parametros,
                                                 const QString &formato, const QString &) {
        chamadas << relatorio + QLatin1Char('|') + parametros.trimmed() + QLatin1Char('|') + formato;
    };
    TFormCompPro *f = abreTela();
    // Printing stays disabled until a product is shown.
    EXPECT_FALSE(f->ToolButton1->isEnabled());
    {
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("Código"), 900));
        f->tbBuscar->Click();
    }
    f->ToolButton1->Click();
    // Reset before the checks so that a failed assertion cannot leave the global hook capturing
    // this test's local list.
    kv::ExecutaRelatorioJasperHook = nullptr;
    // The parameters carry user 55, company 10 and the shown product 900; 'VIS' is the format
    // passed.
    EXPECT_EQ(chamadas, QStringList{"th_composicao_pro|P_USU=55 P_EMP=10 P_PRO=900|VIS"});
    // The composition shown: its two raw materials and its cost item.
    EXPECT_EQ(f->LabelItens->Caption(), "2");
    EXPECT_EQ(f->LabelTotal->Caption(), QStringLiteral("Custo total da produção: 5,95"));
}

struct PrecosComposicao : Composicao {
    PrecosComposicao()
    {
        // Book 3 belongs to company 10 and already has a row for kit 900. Book 1 prices raw
        // materials 100 and 300; book 2 prices only 100.
        tdb.exec(R"(
            insert into lp (lpcod, lpdes, lpempparcod) values (3, 'TABELA TRES', 10);
            insert into preco (precolpcod, precoprocod, precodisp, precoperccom, precomargideal, precovlvendafuturo,
                               precovlvendaatual, precodesc, precoaum) values
              (1, 100, 'S', 2, 30, 10, 9, 1, 0),
              (1, 300, 'N', 3, 25, 8, 7.5, 0, 2),
              (2, 100, 'S', 4, 20, 11, 10.5, 0.5, 0.25),
              (3, 900, 'S', 1, 1, 99, 99, 0, 0);
        )");
    }
    // Builds one string per book of kit 900, ordered by book, so a single comparison checks every
    // field.
    QString precos() const
    {
        return noBanco("select string_agg(concat_ws('|', precolpcod, precocadusuparcod, acao, precoaltusuparcod, "
                       "precodisp, precoperccom, precomargideal, precovlvendafuturo, precovlvendaatual, precodesc, "
                       "precoaum), ',' order by precolpcod) from preco where precoprocod = 900");
    }
};

// Each book without a row of the kit gets one: the sale values are the
// raw materials' prices in that book times their quantity per run, the
// other figures the last priced raw material's.
TEST_F(PrecosComposicao, AKitGetsAPriceRowInEachBookItLacks)
{
    // Books 1 and 2 are written, with user 55 and action 'INSERÇÃO', and book 3 is left as it was.
    // The values fit quantities 1 for 100 and 0.5 for 300: book 1 gives 10 x 1 + 8 x 0.5 = 14 and
    // 9 x 1 + 7.5 x 0.5 = 12.75, with the other figures taken from 300. Book 2 gives 11 and 10.5,
    // with the other figures from 100.
    EXPECT_EQ(kv::CriaPrecosComposicao(900), 2);
    EXPECT_EQ(precos(), QStringLiteral("1|55|INSERÇÃO|N|3|25|14|12.75|0|2,"
                                       "2|55|INSERÇÃO|S|4|20|11|10.5|0.5|0.25,"
                                       "3|S|1|1|99|99|0|0"));
    // A second run finds every book covered, writes nothing and returns 0.
    EXPECT_EQ(kv::CriaPrecosComposicao(900), 0);
}

// Two workstations: a row the other one is writing for the kit in book 1
// is waited for and kept; this one writes book 2 only.
TEST_F(PrecosComposicao, ARowAnotherWorkstationWritesMeanwhileIsKept)
{
    // The second connection inserts book 1's row for kit 900 inside an open transaction. The
    // helper thread commits only after the main connection is seen waiting on that lock, so the
    // wait really happens.
    auto b = outraEstacao();
    b->StartTransaction();
    executaEm(b.get(), "insert into preco (precolpcod, precoprocod, precovlvendaatual) values (1, 900, 50)");
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        b->Commit();
    });
    int gravadas = -1;
    // Must wait rather than fail, and count only the book 2 row it wrote itself.
    EXPECT_NO_THROW(gravadas = kv::CriaPrecosComposicao(900));
    // Joined before the checks so the other transaction is committed by then.
    terminaB.join();
    EXPECT_EQ(gravadas, 1);
    EXPECT_EQ(noBanco("select string_agg(precolpcod || '=' || precovlvendaatual, ',' order by precolpcod) from preco "
                      "where precoprocod = 900"),
              "1=50,2=10.5,3=99");
}

struct ItensCusto : Composicao {
    TFormICustoPro *abreRegistro(int item)
    {
        auto *f = new TFormICustoPro();
        FormICustoPro = f;
        kv::test::showActive(f);
        f->QueryICP.Close();
        f->QueryICP.Params[0].SetAsInteger(item);
        f->QueryICP.Open();
        return f;
    }
    ~ItensCusto() override { delete FormICustoPro; }
};

TEST_F(ItensCusto, ANewItemTakesItsCodeFromTheSequence)
{
    // With setval at 40, the next sequence value is 41, which the saved item must take.
    tdb.exec("select setval('seq_icp', 40)");
    TFormICustoPro *f = abreRegistro(0);
    f->tbNovo->Click();
    f->QueryICP.FieldByName("icpdes")->SetAsString("FRETE INTERNO");
    f->tbGravar->Click();
    // icpcod > 3 skips the items already present, so only the new one is read.
    EXPECT_EQ(noBanco("select icpcod || '=' || icpdes from icp where icpcod > 3"), "41=FRETE INTERNO");
}

TEST_F(ItensCusto, AnItemACompositionNamesIsNotDeleted)
{
    struct Caso {
        int item;
        const char *resposta;
        bool fica;
    } casos[] = {{1, "&OK", true}, {3, "&Não", true}, {3, "&Sim", false}};
    for (const Caso &c : casos) {
        TFormICustoPro *f = abreRegistro(c.item);
        kv::ModalScript script;
        script.press(QString::fromUtf8(c.resposta));
        f->tbExcluir->Click();
        if (c.item == 1) {
            EXPECT_TRUE(corpo(script.last()).startsWith(QStringLiteral("Exclusão Rejeitada.")));
            EXPECT_EQ(script.last().flags, 8);
        } else {
            EXPECT_EQ(corpo(script.last()), QStringLiteral("tem certeza que deseja excluir o ítem de custo.\n\"ETIQUETA\"?"));
        }
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from icp where icpcod = %1").arg(c.item)),
                  c.fica ? "1" : "0")
            << c.item << " " << c.resposta;
        // Each case opens its own screen, so the previous one is deleted before the next case
        // starts.
        delete FormICustoPro;
    }
}

// Two workstations: a composition saved with the item on the other one
// while this one deletes it. The deletion waits for it and is then
// refused; the item stays.
TEST_F(ItensCusto, ADeletionWaitsForACompositionBeingSavedWithTheItem)
{
    TFormICustoPro *f = abreRegistro(3);
    auto b = outraEstacao();
    b->StartTransaction();
    // The other station adds item 3 to composition 800 without committing. The deletion, confirmed
    // with '&Sim', blocks on that row until the helper thread commits, then sees the composition
    // and is rejected; that message is answered with '&OK'.
    executaEm(b.get(), "insert into proicp (proicpprocod, proicpicpcod, proicpv) values (800, 3, 0.1)");
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        b->Commit();
    });
    kv::ModalScript script;
    script.press("&Sim").press("&OK");
    f->tbExcluir->Click();
    terminaB.join();
    EXPECT_TRUE(corpo(script.last()).startsWith(QStringLiteral("Exclusão Rejeitada.")));
    EXPECT_EQ(noBanco("select count(*) from icp where icpcod = 3"), "1");
    // The record stays loaded on the screen after the refusal.
    EXPECT_EQ(f->QueryICP.RecordCount(), 1);
}

} // namespace
