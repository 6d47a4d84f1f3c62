// The item exchange in a loading: the loadings offered, the stock
// correction on show, the stock figure in units against the pending
// substitutions, the entry checks, changing and removing a listed
// substitute, the save (a new linked item or the increase of an existing
// one, the reservation, one 'TROCADO' history row per order, the value
// served in the loading), a failed save, and two workstations taking the
// same stock at once.
#include "logistics/loading/TFormTrocaItem.h"

#include "core/TFormL.h"
#include "core/TFormL2.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// The cases expect (disponivel - pendentes + propria) / multiplicador in whole packages, never
// below zero. For example, 88 - 44 + 24 = 68 units gives 5 boxes of 12, while 10 - 24 gives 0.
TEST(FiguraEstoqueTroca, CountsUnitsBeforeDividingByTheMultiplier)
{
    const struct {
        int disponivel, multiplicador, pendentes, propria, figura;
    } casos[] = {
        {88, 12, 0, 0, 7},
        {88, 12, 20, 0, 5},    // 20 units pending in another packaging
        {88, 12, 44, 24, 5},   // the entry being changed gives its 24 back
        {88, 1, 20, 0, 68},
        {11, 12, 0, 0, 0},
        {10, 12, 24, 0, 0},    // never below zero
        {10, 0, 0, 0, 10},     // a multiplier of 0 counts as 1
    };
    // Each failing case prints its four inputs, so the row at fault can be told apart.
    for (const auto &c : casos)
        EXPECT_EQ(kv::FiguraEstoque(c.disponivel, c.multiplicador, c.pendentes, c.propria), c.figura)
            << c.disponivel << " " << c.multiplicador << " " << c.pendentes << " " << c.propria;
}

// Each test runs with loading 700 of company 1 and its two orders, user 3, and reserved figures
// that start wrong.
struct TrocaItensCarregamento : ::testing::Test, kv::test::BancoDeTela {
    TrocaItensCarregamento()
    {
        kv::test::CriaBaseCarregamento(tdb);
        kv::test::CriaBaseProdutos(tdb);
        // Loading 700 is in separation: order 1 (10 of product 1) and
        // order 2 (4 of product 1, 1 box of 12 of product 3). 701 was
        // invoiced, 702 never separated, 703 deleted.
        tdb.exec("insert into car (carcod, carempparcod, carnum, carsta) values (700, 1, 1, 'MP'), (701, 1, 2, 'FT'), "
                 "(702, 1, 3, 'MT'), (703, 1, 4, 'EX');"
                 "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values (700, 1, 'MT', now()), "
                 "(700, 1, 'MP', now()), (701, 1, 'MP', now()), (701, 1, 'FT', now()), (702, 1, 'MT', now()), "
                 "(703, 1, 'MP', now())");
        // Both orders share these settings, which place them in loading 700 with status MP.
        const QString comum = QStringLiteral("pvtccod = 1, pvplpgcod = 1, pvsta = 'MP', pvcarcod = 700");
        kv::test::CriaPedido(tdb, 1, 100, 10, 5, 1, comum);
        kv::test::CriaPedido(tdb, 2, 101, 4, 5, 1, comum);
        // The stock of product 3 is 100 units, counted before any order
        // holds it.
        tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 100) from est where estprocod = 3");
        // Order 2's box line of product 3: 1 box with a multiplier of 12, priced 1.
        tdb.exec("insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate, "
                 "pviqtdeatecar, pvivlven) values (2, 1, 3, 3, 12, 1, 1, 1, 1);"
                 // Order 1 went AA -> MP.
                 "insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, pvsdhi, pvsdhf) values "
                 "(1, 1, 3, 'AA', timestamp '2026-03-01 08:00', timestamp '2026-03-02 08:00'), "
                 "(1, 1, 3, 'MP', timestamp '2026-03-02 08:00', null)");
        // Figures stored wrong, which the screen's recount corrects.
        tdb.exec("select teste_estoque_legado(null, 3, 'estqtderes', 0);"
                 "select teste_estoque_legado(null, 1, 'estqtderes', 999)");
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
    }
    ~TrocaItensCarregamento() override
    {
        delete FormTrocaItem;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    TFormTrocaItem *Abre()
    {
        // The form is kept in the global, so the destructor deletes it even when a test fails
        // early.
        FormTrocaItem = new TFormTrocaItem();
        kv::test::showActive(FormTrocaItem);
        FormTrocaItem->AbreCarregamento(700, 1);
        // Opening the loading and pressing Alterar puts the screen in edit mode, ready for
        // substitutes.
        FormTrocaItem->tbAlterar->Click();
        return FormTrocaItem;
    }
    // The item of the order with that product and packaging becomes the
    // current one.
    static void item(TFormTrocaItem *f, int pedido, int produto, int embalagem)
    {
        // The product row is located first, then the order list is filtered to it; the order is
        // looked up only after the filter.
        ASSERT_TRUE(f->QueryItens.Locate("procod;ssegcod", QVariantList{produto, embalagem}));
        f->QueryIPV.ApplyFilter();
        ASSERT_TRUE(f->QueryIPV.Locate("pvipvcod", pedido));
    }
    // Types the substitute product (choosing the packaging when it has
    // several); the messages shown.
    static QStringList produto(TFormTrocaItem *f, int produto, int embalagem = 0,
                               const std::vector<const char *> &respostas = {})
    {
        kv::ModalScript script;
        // When the product has several packagings, the picker dialog is answered by
        // double-clicking the row of the wanted packaging.
        if (embalagem)
            script.with<TFormL>([embalagem](TFormL &l) {
                ASSERT_TRUE(l.QueryLoc.Locate("embalagem", embalagem));
                l.DBGridBDblClick(l.DBGridB);
            });
        for (const char *r : respostas)
            script.press(QString::fromUtf8(r));
        f->EditPro->SetText(QString::number(produto));
        // The exit handler runs the product lookup and fills the description and stock figure.
        f->EditProExit(f->EditPro);
        QStringList textos;
        // Picker dialogs are left out, so only the warnings and questions are returned.
        for (const auto &m : script.shown())
            if (m.dialogClass != QLatin1String("TFormL"))
                textos << m.text.section('\n', 1);
        return textos;
    }
    static QStringList adiciona(TFormTrocaItem *f, const QString &quantidade,
                                const std::vector<const char *> &respostas = {})
    {
        // The quantity is typed before the script is armed, so only the messages from
        // AdicionaSubstituto are caught.
        f->EditQtde->SetText(quantidade);
        kv::ModalScript script;
        for (const char *r : respostas)
            script.press(QString::fromUtf8(r));
        f->AdicionaSubstituto();
        QStringList textos;
        for (const auto &m : script.shown())
            textos << m.text.section('\n', 1);
        return textos;
    }
    QString itens(int pedido)
    {
        // Each line reads product/packaging:quantity,served,served in loading,pviqtdest,linked
        // product/packaging. An empty pviqtdest shows as -1 and an empty link as 0/0.
        return noBanco(QStringLiteral("select string_agg(pviprocod || '/' || pviuvessegcod || ':' || pviqtde || ',' || "
                                      "pviqtdeate || ',' || pviqtdeatecar || ',' || coalesce(pviqtdest, -1) || ',' || "
                                      "coalesce(pviprocodst, 0) || '/' || coalesce(pviuvessegcodst, 0), ' ' order by "
                                      "pviprocod, pviuvessegcod) from pvi where pvipvcod = %1 and pvipvempparcod = 1")
                           .arg(pedido));
    }
    QString reservado(int produto)
    {
        return noBanco(QStringLiteral("select estqtderes from est where estprocod = %1 and estempparcod = 1").arg(produto));
    }
};

TEST_F(TrocaItensCarregamento, SearchOffersLoadingsInSeparationNotInvoicedAndShowCorrectsTheStock)
{
    // Company 2's product 1 gets a wrong reserve of 999, to show that the recount is limited to
    // company 1.
    tdb.exec("select teste_estoque_legado(2, 1, 'estqtderes', 999)");
    FormTrocaItem = new TFormTrocaItem();
    kv::test::showActive(FormTrocaItem);
    TFormTrocaItem *f = FormTrocaItem;
    // The company's reserved stock was recomputed from its orders: product
    // 1 holds 10 + 4 units; the other company's is left alone.
    EXPECT_EQ(reservado(1), "14");
    EXPECT_EQ(noBanco("select estqtderes from est where estprocod = 1 and estempparcod = 2"), "999");
    // Before a loading is chosen, edit, save and product entry are all off.
    EXPECT_FALSE(f->tbAlterar->Enabled());
    EXPECT_FALSE(f->tbGravar->Enabled());
    EXPECT_FALSE(f->EditPro->isEnabled());

    QStringList listados;
    kv::ModalScript script;
    script.with<TFormL2>([&listados](TFormL2 &l) {
        // Every loading the search lists is collected. Only 700 is expected, since 701 was
        // invoiced, 702 never separated and 703 deleted.
        for (l.QueryLoc.First(); !l.QueryLoc.Eof(); l.QueryLoc.Next())
            listados << l.QueryLoc.Fields()[0]->AsString();
        ASSERT_TRUE(l.QueryLoc.Locate("carcod", 700));
        // Enter is sent as a press and a release on the grid to choose the located loading.
        for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent tecla(tipo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(l.DBGridB, &tecla);
        }
    });
    f->tbBuscar->Click();
    EXPECT_EQ(listados, QStringList{"700"});
    EXPECT_TRUE(f->tbAlterar->Enabled());
    // Loading 700 holds two products, 1 and 3, and the first row shown is product 1.
    EXPECT_EQ(f->QueryItens.RecordCount(), 2);
    EXPECT_EQ(f->QueryItens.FieldByName("prodes")->AsString(), "ARROZ TIO");
    // The items follow the product: two orders hold product 1.
    EXPECT_EQ(f->QueryIPV.RecordCount(), 2);
}

TEST_F(TrocaItensCarregamento, SavingWritesLinkedItemsReservesAndRecordsTheExchangeOnce)
{
    TFormTrocaItem *f = Abre();
    EXPECT_TRUE(f->tbGravar->Enabled());
    // While editing, a new search is blocked.
    EXPECT_FALSE(f->tbBuscar->Enabled());
    // Order 1: 3 of product 2 in place of its product 1.
    item(f, 1, 1, 1);
    EXPECT_EQ(produto(f, 2), QStringList());
    EXPECT_EQ(f->EditProDes->Text(), "FEIJAO TIO UN");
    EXPECT_EQ(f->EditEstoque->Text(), "1000");
    // Three units of product 2 for order 1, with 1000 in stock: no warning.
    EXPECT_EQ(adiciona(f, "3"), QStringList());
    // Order 2: 2 boxes of product 3, which the order already holds.
    item(f, 2, 1, 1);
    produto(f, 3, 3);
    // 100 units less the box of 12 reserved leaves 88, which is 7 boxes of 12.
    EXPECT_EQ(f->EditEstoque->Text(), "7") << "88 units free, boxes of 12";
    EXPECT_EQ(adiciona(f, "2"), QStringList());
    EXPECT_EQ(f->QueryPVISt.RecordCount(), 1) << "the grid shows the current item's substitutes";

    f->tbGravar->Click();
    EXPECT_FALSE(f->Editando());
    EXPECT_EQ(itens(1), "1/1:10,10,10,-1,0/0 2/2:3,3,3,10,1/1") << "a new item linked to the replaced one";
    EXPECT_EQ(noBanco("select pviuveun || ' ' || pviuvemult || ' ' || pvivvate || ' ' || pvivlven from pvi where "
                      "pvipvcod = 1 and pviprocod = 2"),
              "UN 1 5 5");
    EXPECT_EQ(itens(2), "1/1:4,4,4,-1,0/0 3/3:3,3,3,2,0/0") << "the order's own item of product 3 grows";
    EXPECT_EQ(reservado(2), "3");
    // Twelve for order 2's original box, plus 2 boxes of 12 for the substitute.
    EXPECT_EQ(reservado(3), "36") << "12 of its box, then 2 x 12";
    // Each order gets one open MP row noted 'TROCADO'. Order 1's earlier open MP row is closed.
    EXPECT_EQ(noBanco("select string_agg(pvspvcod || ':' || pvspvsta || ':' || coalesce(pvsobs, '') || ':' || "
                      "(pvsdhf is null), ' ' order by pvspvcod, pvsdhi) from pvs"),
              "1:AA::false 1:MP::false 1:MP:TROCADO:true 2:MP:TROCADO:true");
    // Order 1: 10 × 5 + 3 × 5 = 65. Order 2: 4 × 5 + 3 boxes at 1 = 23. Both stay MP.
    EXPECT_EQ(noBanco("select string_agg(pvcod || ':' || pvvtatecar || ':' || pvsta, ' ' order by pvcod) from pv"),
              "1:65:MP 2:23:MP");

    // A second exchange of order 1 adds no second history row.
    f->tbAlterar->Click();
    // After a save the item lists are closed, so the loading is opened again before a new
    // exchange.
    EXPECT_EQ(f->QueryIPV.RecordCount(), 0) << "the lists were closed by the save";
    f->AbreCarregamento(700, 1);
    f->tbAlterar->Click();
    item(f, 1, 1, 1);
    produto(f, 2);
    adiciona(f, "1");
    f->tbGravar->Click();
    // The existing substitute grows from 3 to 4, and its pviqtdest from 10 to 11.
    EXPECT_EQ(itens(1), "1/1:10,10,10,-1,0/0 2/2:4,4,4,11,1/1");
    // Order 1 already had its 'TROCADO' row, so the count stays at two.
    EXPECT_EQ(noBanco("select count(*) from pvs where pvsobs = 'TROCADO'"), "2");
}

// Order 2 holds two lines of product 3's box: a substitute of that box
// grows the first line only, by what was exchanged.
TEST_F(TrocaItensCarregamento, AnOrderWithTwoLinesOfTheSubstituteGrowsOneOfThem)
{
    // A second box line of product 3 in order 2, which gets the next sequence.
    tdb.exec("insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate, "
             "pviqtdeatecar, pvivlven) values (2, 1, 3, 3, 12, 1, 1, 1, 1)");
    TFormTrocaItem *f = Abre();
    item(f, 2, 1, 1);
    produto(f, 3, 3);
    EXPECT_EQ(adiciona(f, "2"), QStringList());
    f->tbGravar->Click();
    EXPECT_FALSE(f->Editando());
    EXPECT_EQ(noBanco("select string_agg(pviseq || ':' || pviqtde || ',' || pviqtdeate || ',' || pviqtdeatecar, ' ' "
                      "order by pviseq) from pvi where pvipvcod = 2 and pviprocod = 3"),
              "2:3,3,3 3:1,1,1");
}

// Order 1 holds the replaced item on two lines: its substitute is written
// and reserved once.
TEST_F(TrocaItensCarregamento, AReplacedItemOnTwoLinesOfTheOrderGivesOneSubstitute)
{
    // A second line of product 1 in order 1: 2 units at 5.
    tdb.exec("insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate, "
             "pviqtdeatecar, pvivlven) values (1, 1, 1, 1, 1, 2, 2, 2, 5)");
    TFormTrocaItem *f = Abre();
    item(f, 1, 1, 1);
    produto(f, 2);
    EXPECT_EQ(adiciona(f, "3"), QStringList());
    f->tbGravar->Click();
    EXPECT_FALSE(f->Editando());
    // One line of 3 units of product 2, not one per replaced line.
    EXPECT_EQ(noBanco("select count(*) || ' lines, ' || trim_scale(sum(pviqtde)) || ' units' from pvi where "
                      "pvipvcod = 1 and pviprocod = 2"),
              "1 lines, 3 units");
    EXPECT_EQ(reservado(2), "3");
}

// Between the screen's load and its "Gravar" another workstation invoiced
// the loading, or one of its orders, or a clerk opened the order: the
// exchange names why, writes nothing and keeps the substitutes for later.
TEST_F(TrocaItensCarregamento, ALoadingOrAnOrderNoLongerAsLoadedIsRefusedWithNothingWritten)
{
    const struct {
        const char *caso, *outra, *recusa;
    } casos[] = {
        {"the loading invoiced",
         KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvcarcod = 700; update car set carsta = 'FT' where carcod = "
                         "700; insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values (700, 1, "
                         "'FT', now())",
         "O carregamento 700 não está mais disponível para troca de itens. Situação atual: FT."},
        {"the order invoiced", KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvcod = 1",
         "Pedido 1: Este pedido não está mais disponível para alteração.\nSituação atual: FT."},
        {"the order opened by a clerk", "update pv set pvusuparcodalterando = 902 where pvcod = 1",
         "Pedido 1: Este pedido não pode ser alterado pois já está sendo pelo usuário :BETO OPERADOR!"},
    };
    // User 902 is named and listed online for the case where a clerk holds the order.
    tdb.exec("insert into par (parcod, pardes) values (902, 'BETO OPERADOR'); insert into usuonline "
             "(usuonlineempparcod, usuonlineusuparcod) values (1, 902)");
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case first puts the loading and its orders back to MP with no clerk and removes any
        // FT history. Then it reopens the form on that state.
        tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'MP', pvusuparcodalterando = 0 where pvcarcod = 700; "
                                 "update car set carsta = 'MP' where carcod = 700; delete from cars where "
                                 "carscarcod = 700 and carscarsta = 'FT'");
        delete FormTrocaItem;
        TFormTrocaItem *f = Abre();
        item(f, 1, 1, 1);
        produto(f, 2);
        adiciona(f, "3");
        // The change from the other workstation lands after the substitute is listed and before
        // the save.
        tdb.exec(c.outra);
        const QStringList textos = kv::test::ClicaRespondendo(f->tbGravar, {"&OK"});
        EXPECT_EQ(textos, QStringList{QString::fromUtf8(c.recusa)});
        EXPECT_TRUE(f->Editando());
        // The refused save keeps the listed substitute and leaves nothing written, reserved or
        // open in a transaction.
        EXPECT_EQ(f->QueryPVISt.RecordCount(), 1);
        EXPECT_EQ(itens(1), "1/1:10,10,10,-1,0/0");
        EXPECT_EQ(reservado(2), "0");
        EXPECT_EQ(noBanco("select count(*) from pvs where pvsobs = 'TROCADO'"), "0");
        EXPECT_FALSE(vuzov->InTransaction());
    }
}

TEST_F(TrocaItensCarregamento, EntryChecks)
{
    // Product 2's stock is set to 0, so choosing it is refused.
    tdb.exec("select teste_estoque(1, 2, 'estqtde', 0)");
    TFormTrocaItem *f = Abre();
    item(f, 1, 1, 1);
    // Adding before any product is chosen asks for the product.
    EXPECT_EQ(adiciona(f, "1", {"&OK"}), QStringList{"Informe o produto."});
    EXPECT_EQ(produto(f, 2, 0, {"&OK"}), QStringList{"Não existe estoque deste produto."});
    // The refusal clears the product and stock fields.
    EXPECT_EQ(f->EditPro->Text(), "") << "the panel is cleared";
    EXPECT_EQ(f->EditEstoque->Text(), "");

    produto(f, 3, 3);
    const struct {
        const char *quantidade, *mensagem;
    } casos[] = {
        {"0", "A quantidade deve ser maior que zero!"},
        {"", "A quantidade deve ser maior que zero!"},
        {"1,5", "A quantidade deve ser maior que zero!"},  // whole packages only
        {"8", "Essa quantidade é maior que a quantidade disponivel."},
    };
    for (const auto &c : casos)
        EXPECT_EQ(adiciona(f, QString::fromLatin1(c.quantidade), {"&OK"}), QStringList{QString::fromUtf8(c.mensagem)})
            << c.quantidade;
    // A refused quantity stays typed, and nothing is listed.
    EXPECT_EQ(f->EditQtde->Text(), "8");
    EXPECT_EQ(f->QueryPVISt.RecordCount(), 0);
    EXPECT_EQ(adiciona(f, "7"), QStringList());
    EXPECT_EQ(f->QueryPVISt.RecordCount(), 1);
}

TEST_F(TrocaItensCarregamento, TheStockFigureCountsPendingSubstitutionsInUnits)
{
    TFormTrocaItem *f = Abre();
    // 88 units of product 3 are free. 20 single units go to order 1 ...
    item(f, 1, 1, 1);
    produto(f, 3, 4);
    // Packaging 4 is the single unit of product 3, so all 88 free units show.
    EXPECT_EQ(f->EditEstoque->Text(), "88");
    adiciona(f, "20");
    // ... which leaves 68 units: 5 boxes of 12 for order 2.
    item(f, 2, 1, 1);
    produto(f, 3, 3);
    // (88 - 20) / 12 = 5 boxes.
    EXPECT_EQ(f->EditEstoque->Text(), "5");
    adiciona(f, "5");
    // Order 1's entry, changed, gives its own 20 units back: 88 - 60.
    item(f, 1, 1, 1);
    // Choosing a product and packaging already listed for the order asks what to do. Alterar loads
    // the listed quantity back.
    EXPECT_EQ(produto(f, 3, 4, {"&Alterar"}), QStringList{"Registro já existente. O que deseja fazer?"});
    EXPECT_EQ(f->EditQtde->Text(), "20");
    // Order 1's own 20 units are given back: (88 - 60 + 20) / 12 is not used here, since packaging
    // 4 has multiplier 1, so the figure is 88 - 60 = 28.
    EXPECT_EQ(f->EditEstoque->Text(), "28");
    adiciona(f, "25");
    // The listed row is changed in place to 25.
    EXPECT_EQ(f->QueryPVISt.FieldByName("pviqtde")->AsInteger(), 25);
    EXPECT_EQ(f->QueryPVISt.RecordCount(), 1) << "changed, not added";
    // Removing it frees its units for the others.
    EXPECT_EQ(produto(f, 3, 4, {"&Excluir", "&Sim"}).size(), 2);
    EXPECT_EQ(f->QueryPVISt.RecordCount(), 0);
    EXPECT_EQ(f->EditPro->Text(), "");
    item(f, 2, 1, 1);
    produto(f, 3, 3, {"&Alterar"});
    // Order 2's own 60 units are given back: (88 - 60 + 60) / 12 = 7.
    EXPECT_EQ(f->EditEstoque->Text(), "7");

    f->tbGravar->Click();
    EXPECT_EQ(itens(1), "1/1:10,10,10,-1,0/0");
    // Order 1 keeps only its original item; product 3 holds 12 plus 5 boxes of 12.
    EXPECT_EQ(reservado(3), "72") << "12 + 5 x 12";
}

TEST_F(TrocaItensCarregamento, AFailedSaveWarnsWritesNothingAndKeepsTheSubstitutes)
{
    // Every insert into pvi raises, so the save fails at its first new item.
    tdb.exec("create function falha_pvi() returns trigger language plpgsql as $$ begin "
             "raise exception 'falha injetada'; end $$;"
             "create trigger falha_pvi before insert on pvi for each row execute function falha_pvi()");
    TFormTrocaItem *f = Abre();
    item(f, 1, 1, 1);
    produto(f, 2);
    adiciona(f, "3");
    const QStringList textos = kv::test::ClicaRespondendo(f->tbGravar, {"&OK"});
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].contains("falha injetada")) << textos[0].toStdString();
    // After the error the screen stays in edit mode with the substitute listed, nothing written
    // and no transaction left open.
    EXPECT_TRUE(f->Editando());
    EXPECT_EQ(f->QueryPVISt.RecordCount(), 1);
    EXPECT_EQ(itens(1), "1/1:10,10,10,-1,0/0");
    EXPECT_EQ(noBanco("select count(*) from pvs where pvsobs = 'TROCADO'"), "0");
    EXPECT_EQ(reservado(2), "0");
    EXPECT_FALSE(vuzov->InTransaction());
}

TEST_F(TrocaItensCarregamento, TwoWorkstationsTakingTheSameStockSaveOnlyOne)
{
    TFormTrocaItem *f = Abre();
    item(f, 1, 1, 1);
    produto(f, 3, 3);
    // Seven boxes are free before the other workstation acts.
    ASSERT_EQ(f->EditEstoque->Text(), "7");
    adiciona(f, "5");
    // The other workstation exchanges 4 boxes of product 3 for order 2 and
    // commits once this save waits for the stock row.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    std::promise<void> reservou;
    std::thread estacao([&] {
        // The other workstation takes the stock row's lock before changing it, and signals once
        // its changes are done.
        outra.StartTransaction();
        outra.Execute(QStringLiteral("select estqtderes from est where estprocod = 3 and estempparcod = 1 for update"));
        outra.Execute(QStringLiteral("update pvi set pviqtde = pviqtde + 4, pviqtdeate = pviqtdeate + 4 where "
                                     "pvipvcod = 2 and pviprocod = 3"));
        outra.Execute(QStringLiteral("update est set estqtderes = estqtderes + 48 where estprocod = 3 and "
                                     "estempparcod = 1"));
        reservou.set_value();
        // The commit is held until this save is waiting on the stock row, so the save reads the
        // figures after the other workstation's 48 units.
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    // The save starts only after the other workstation holds the lock.
    reservou.get_future().wait();
    const QStringList textos = kv::test::ClicaRespondendo(f->tbGravar, {"&OK"});
    estacao.join();
    // After the commit, 100 - 60 = 40 units are free, which is 3 boxes. The 5 boxes listed are
    // refused.
    EXPECT_EQ(textos, QStringList{"Essa quantidade é maior que a quantidade disponivel."});
    // The other workstation's 48 units are reserved on top of the 12 for the original box; nothing
    // from this save is added.
    EXPECT_EQ(reservado(3), "60") << "the other's 12 + 48 only";
    EXPECT_EQ(itens(1), "1/1:10,10,10,-1,0/0");
    EXPECT_EQ(noBanco("select count(*) from pvs where pvsobs = 'TROCADO'"), "0");
    EXPECT_TRUE(f->Editando());
}

} // namespace
