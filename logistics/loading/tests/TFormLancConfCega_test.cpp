// The counting screen of the blind check, driven as a checker does: barcodes
// typed into the product field (a keyboard-wedge scanner ends them with
// Enter), the loading or order chosen from its list, saving and deleting.

#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/RegistroCarregamento.h"
#include "logistics/loading/TDMConfCega.h"
#include "logistics/loading/TFormLancConfCega.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

// Loading 500 in separation: order 1 asks 10 of product 1 (packaging 1,
// barcode 7890001), order 2 asks 4 of product 1 and 6 of product 2
// (packaging 2, barcode 7890002). Product 3 is in stock but in no order.
struct TelaLancConfCega : ::testing::Test, kv::test::BancoDeTela {
    // tipo and modo go straight into conf_tipo_conf_cega and conf_modo_produto. With the defaults
    // 1, 1 the screen checks a loading and counts one unit per scan; the order fixture passes 0, 0
    // to get the order group and the typed quantity.
    explicit TelaLancConfCega(int tipo = 1, int modo = 1)
    {
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        // Loading 500 is not yet released for the blind check and 501 already is; both are in
        // separation.
        tdb.exec(QStringLiteral("update conf set conf_usa_conf_cega = 'S', conf_tipo_conf_cega = %1, "
                                "conf_modo_produto = %2;"
                                "insert into car (carcod, carempparcod, carsta, car_conf_cega_liberado, carcadhorario) "
                                "values (500, 1, 'MP', 'N', '2026-03-04 08:00'), (501, 1, 'MP', 'S', '2026-03-04 08:00')")
                     .arg(tipo)
                     .arg(modo));
        kv::test::CriaPedido(tdb, 1, 100, 10, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500"));
        kv::test::CriaPedido(tdb, 2, 101, 4, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500"));
        // Barcodes come out as 789000 followed by the packaging code (7890001, 7890002), then
        // packaging 3 is moved to 7890009. Copying pvvltotalate into pvvltotalatecar gives both
        // orders a loaded value. setval moves the packaging sequence past the codes written by
        // hand.
        tdb.exec("insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar, "
                 "pvivlven) values (2, 1, 2, 2, 6, 6, 6, 2);"
                 "update pv set pvvltotalatecar = pvvltotalate;"
                 "insert into pro (procod, prodes) values (3, 'PRODUTO TRES');"
                 "insert into uve (uvecod, uveprocod, uvetipo, uvedes) values (3, 3, 'P', 'FD');"
                 "update uve set uvedispven = 'S', uvecodbar = '789000' || uvecod;"
                 "update uve set uvecodbar = '7890009' where uvecod = 3;"
                 "select setval('uve_uvecod_seq', 1000);"
                 "insert into est (estprocod, estempparcod, estdispven) select p, 1, 'S' from generate_series(1, 3) p;"
                 "select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos()");
        kv::RegistraTelasCarregamento();
        kv::MostraTela(QStringLiteral("TFormLancConfCega"));
        form = FormLancConfCega;
        kv::test::showActive(form);
    }
    ~TelaLancConfCega() override
    {
        delete FormLancConfCega;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // A new check with the loading (or order) chosen from its list.
    void novaComAlvo(int codigo, const char *coluna = "carcod")
    {
        // tbNovo is clicked before the script exists, so the scripted pick covers only the list
        // dialog. The button follows the model: bbCar when checking by loading, bbPedido
        // otherwise. coluna names the search column to pick by.
        form->tbNovo->Click();
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QString::fromLatin1(coluna), codigo));
        (form->Modelo()->PorCarregamento() ? form->bbCar : form->bbPedido)->Click();
    }
    // A barcode as the scanner sends it; the messages shown meanwhile.
    QStringList escaneia(const QString &codigo, std::vector<const char *> respostas = {})
    {
        // Answers are queued in the order their messages are expected.
        kv::ModalScript script;
        for (const char *r : respostas)
            script.press(QString::fromUtf8(r));
        form->Editcodpro->setFocus();
        // The code is typed into the focused product field and ended by Return carrying "\r", as a
        // wedge scanner sends it. The returned texts drop each message's first line.
        kv::test::type(codigo);
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QStringList textos;
        for (const auto &m : script.shown())
            textos << m.text.section(QLatin1Char('\n'), 1);
        return textos;
    }
    QString contagens() const
    {
        // Counts come as check:product/packaging:quantity, sorted. An empty cci gives '' instead
        // of null.
        return noBanco("select coalesce(string_agg(ccicccod || ':' || cciprocod || '/' || cciuvecod || ':' || cciqtde, "
                       "',' order by ccicccod, cciprocod, cciuvecod), '') from cci");
    }
    TFormLancConfCega *form = nullptr;
};

TEST_F(TelaLancConfCega, AccumulatingScansStopAtTheRequestAndSurviveLeaving)
{
    // By loading, the order group and the quantity field are hidden.
    EXPECT_TRUE(form->GroupCarregamento->isVisibleTo(form));
    EXPECT_FALSE(form->GroupPedido->isVisibleTo(form));
    EXPECT_FALSE(form->EditQtde->isVisibleTo(form)) << "every scan is one unit";
    novaComAlvo(500);
    // By the time the loading is chosen, the check row is already in the base with loading 500 and
    // status AA, before any save.
    const int cccod = form->DM()->QConfCega.FieldByName(QStringLiteral("cccod"))->AsInteger();
    EXPECT_EQ(noBanco(QStringLiteral("select cccarcod || ':' || ccsta from confcega where cccod = %1").arg(cccod)),
              "500:AA");
    EXPECT_EQ(form->EditCarQtdePv->Text(), "2") << "orders with a loaded value";

    // The orders ask 14 of product 1: the 14th scan passes, the 15th not.
    for (int i = 0; i < 14; ++i)
        ASSERT_EQ(escaneia(QStringLiteral("7890001")), QStringList()) << "scan " << i + 1;
    EXPECT_EQ(escaneia(QStringLiteral("7890001"), {"&OK"}),
              QStringList{QStringLiteral("A quantidade informada é SUPERIOR à quantidade requisitada!")});
    EXPECT_EQ(contagens(), QStringLiteral("%1:1/1:14").arg(cccod));
    EXPECT_FALSE(form->bbCar->isEnabled()) << "the loading is fixed once something is counted";

    // A product not in the loading's orders records nothing.
    EXPECT_EQ(escaneia(QStringLiteral("7890009")), QStringList());
    // A product outside the orders raises no message; only the description field says so.
    EXPECT_EQ(form->EditProDes->Text(), "Produto não presente nesse romaneio.");
    EXPECT_EQ(contagens(), QStringLiteral("%1:1/1:14").arg(cccod));

    // Leaving without saving keeps the check and its counts.
    delete FormLancConfCega;
    // Each scan was written as it happened, so destroying the form without saving keeps the counts
    // and leaves the check open as AA.
    EXPECT_EQ(contagens(), QStringLiteral("%1:1/1:14").arg(cccod));
    EXPECT_EQ(noBanco(QStringLiteral("select ccsta from confcega where cccod = %1").arg(cccod)), "AA");
}

TEST_F(TelaLancConfCega, SavingAddsZeroRowsAndDeletingMarksTheCheck)
{
    novaComAlvo(500);
    const int cccod = form->DM()->QConfCega.FieldByName(QStringLiteral("cccod"))->AsInteger();
    // Saving with nothing counted is refused.
    EXPECT_EQ(kv::test::ClicaRespondendo(form->tbGravar, {"&OK"}),
              QStringList{QStringLiteral("É necessário lançar pelo menos um item na conferência.")});
    escaneia(QStringLiteral("7890002"));
    EXPECT_EQ(kv::test::ClicaRespondendo(form->tbGravar), QStringList());
    // Saving adds a zero row for each requested product and packaging not scanned: product 1 gets
    // 1/1:0 beside the scanned 2/2:1. The check records user 3 as its changer.
    EXPECT_EQ(contagens(), QStringLiteral("%1:1/1:0,%1:2/2:1").arg(cccod)) << "a zero row for product 1";
    EXPECT_EQ(form->DM()->QCCI.RecordCount(), 2);
    EXPECT_EQ(noBanco(QStringLiteral("select ccaltusuparcod from confcega where cccod = %1").arg(cccod)), "3");

    // Deleting asks first, then marks the check EX without removing its counts.
    EXPECT_EQ(kv::test::ClicaRespondendo(form->tbExcluir, {"&Sim", "&OK"}),
              (QStringList{QStringLiteral("Tem certeza que deseja excluir essa conferência?"),
                           QStringLiteral("Conferência excluída com sucesso!")}));
    EXPECT_EQ(noBanco(QStringLiteral("select ccsta from confcega where cccod = %1").arg(cccod)), "EX");
    EXPECT_EQ(contagens(), QStringLiteral("%1:1/1:0,%1:2/2:1").arg(cccod)) << "the counts stay";
}

// The loading released at another workstation after the scan: the save
// says so, adds no zero rows and leaves the check being edited.
TEST_F(TelaLancConfCega, ASaveAfterTheLoadingWasReleasedIsRefusedAndStaysEditing)
{
    novaComAlvo(500);
    const int cccod = form->DM()->QConfCega.FieldByName(QStringLiteral("cccod"))->AsInteger();
    escaneia(QStringLiteral("7890002"));
    // The release is written after the scan, so only the save's own look at the loading can see
    // it.
    tdb.exec("update car set car_conf_cega_liberado = 'S' where carcod = 500");
    EXPECT_EQ(kv::test::ClicaRespondendo(form->tbGravar, {"&OK"}),
              QStringList{QStringLiteral("Este carregamento já foi liberado.")});
    EXPECT_EQ(contagens(), QStringLiteral("%1:2/2:1").arg(cccod)) << "no zero row";
    // After the refusal the check is still in edit or insert with its loading, so the checker
    // stays in it.
    EXPECT_NE(form->DM()->QConfCega.State(), dsBrowse);
    EXPECT_EQ(form->DM()->QConfCega.FieldByName(QStringLiteral("cccarcod"))->AsInteger(), 500);
}

TEST_F(TelaLancConfCega, ReleasedOrCheckedLoadingsAreNotOffered)
{
    // Check 90 is live (AA) on loading 500, and 501 is released, so the list has no candidate.
    tdb.exec("insert into confcega (cccod, ccempparcod, cccarcod, ccpvcod, ccsta) values (90, 1, 500, 0, 'AA')");
    form->tbNovo->Click();
    kv::ModalScript script;
    script.press("&OK");
    form->bbCar->Click();
    // 500 has a live check, 501 is released: the list has nothing to offer.
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].caption, "Mensagem de Informação");
    EXPECT_EQ(script.shown()[0].text.section(QLatin1Char('\n'), 1), "Listagem vazia!");
    // The empty-list information is shown and no loading is set on the check.
    EXPECT_EQ(form->DM()->QConfCega.FieldByName(QStringLiteral("cccarcod"))->AsInteger(), 0);
}

TEST_F(TelaLancConfCega, SharedBarcodeOpensTheChoiceOfPackaging)
{
    // Packaging 8 of product 1 carries the same barcode as packaging 1, and
    // order 1 asks 2 of it.
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvecodbar, uvedispven) values "
             "(8, 1, 'A', 'UN', '7890001', 'S');"
             "insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar, "
             "pvivlven) values (1, 1, 1, 8, 2, 2, 2, 1)");
    novaComAlvo(500);
    const int cccod = form->DM()->QConfCega.FieldByName(QStringLiteral("cccod"))->AsInteger();
    {
        kv::ModalScript script;
        // The shared barcode opens one choice dialog, answered with packaging 8. The unit is
        // counted on 1/8 only, not on packaging 1.
        script.answer(apoiobusca::escolhe(QStringLiteral("EmbCod"), 8));
        form->Editcodpro->setFocus();
        kv::test::type(QStringLiteral("7890001"));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        ASSERT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(contagens(), QStringLiteral("%1:1/8:1").arg(cccod));
}

// Checks by order, the quantity typed.
struct TelaLancConfCegaPedido : TelaLancConfCega {
    // 0, 0 switch the screen to checks by order with a typed quantity.
    TelaLancConfCegaPedido() : TelaLancConfCega(0, 0) {}
};

TEST_F(TelaLancConfCegaPedido, TypedQuantityReplacesTheCountWithinTheRequest)
{
    EXPECT_TRUE(form->GroupPedido->isVisibleTo(form));
    EXPECT_TRUE(form->EditQtde->isVisibleTo(form));
    // Order 2 is picked from the order list by its Codigo column, and its customer 101 fills the
    // header.
    novaComAlvo(2, "Codigo");
    EXPECT_EQ(form->EditCliCod->Text(), "101");
    const int cccod = form->DM()->QConfCega.FieldByName(QStringLiteral("cccod"))->AsInteger();
    // Types q into the quantity field and ends it with Return. aviso queues an OK for an expected
    // message.
    const auto quantidade = [&](const QString &q, bool aviso = false) {
        kv::ModalScript script;
        if (aviso)
            script.press("&OK");
        form->EditQtde->setFocus();
        form->EditQtde->SetText(q);
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), form->EditQtde);
        QStringList textos;
        for (const auto &m : script.shown())
            textos << m.text.section(QLatin1Char('\n'), 1);
        return textos;
    };
    escaneia(QStringLiteral("7890001"));
    // The scan fills the packaging field with 1, ready for its quantity.
    EXPECT_EQ(form->EditEmb->Text(), "1");
    EXPECT_EQ(quantidade(QStringLiteral("0"), true), QStringList{QStringLiteral("A quantidade deve ser maior que zero!")});
    // Zero was refused; 4, all that order 2 asks of product 1, is written as the count.
    EXPECT_EQ(quantidade(QStringLiteral("4")), QStringList());
    EXPECT_EQ(contagens(), QStringLiteral("%1:1/1:4").arg(cccod)) << "exactly the requested quantity";

    // Scanning it again asks what to do with the row: Alterar brings the
    // count back to be replaced.
    EXPECT_EQ(escaneia(QStringLiteral("7890001"), {"&Alterar"}),
              QStringList{QStringLiteral("Registro já existente. O que deseja fazer?")});
    // Alterar loads the stored count 4 back into the quantity field for replacement.
    EXPECT_EQ(form->EditQtde->Text(), "4");
    // 5 exceeds the request of 4 and is refused, so the stored count stays 4.
    EXPECT_EQ(quantidade(QStringLiteral("5"), true),
              QStringList{QStringLiteral("A quantidade informada é SUPERIOR à quantidade requisitada!")});
    EXPECT_EQ(contagens(), QStringLiteral("%1:1/1:4").arg(cccod));
}

} // namespace
