/*
 * Drives the production order screen the way a user does and checks both the widgets and the rows
 * the save writes. The fixture records the search mode stored in the registry, writes a mode of
 * its choosing before each opening, and restores the recorded value when the test ends. Each test
 * calls the form's handlers directly after setting texts, so the lookups that leaving a field
 * would run happen in a known order. ModalScript answers message boxes and the reprocessing
 * dialog. The reprocessing dialog is exercised both on its own and as a modal opened from the
 * order screen.
 */
#include "stock/TFormOP.h"

#include "core/TRegistroWindows.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "stock/RegistroEstoque.h"
#include "stock/TFormOPIncluiMPReprocesso.h"
#include "stock/tests/ApoioProducao.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Registry key holding the search button's caption: abre writes it before the form opens, and the
// closing form writes its last mode back.
const QString kModo = QStringLiteral("pv_bbpro_Caption");

struct TelaOrdemProducao : ::testing::Test, kv::test::BancoProducao {
    // Read in the member initializer, before any test writes the key, so the destructor can put
    // back the value that was there before the test.
    QString modoAnterior = LeRegistro(kModo);
    TFormOP *f = nullptr;

    TelaOrdemProducao() { kv::RegistraTelasEstoque(); }
    ~TelaOrdemProducao() override
    {
        // FormOP is the global set when the screen is shown; after a test that closed the form it
        // is already null, and deleting null does nothing.
        delete FormOP;
        kv::LimpaRegistroTelas();
        GravaRegistro(kModo, modoAnterior);
    }
    TFormOP *abre(const QString &modo = QStringLiteral("Pro."))
    {
        // Written before MostraTela because the form takes its starting mode from this key as it
        // opens.
        GravaRegistro(kModo, modo);
        kv::MostraTela(QStringLiteral("TFormOP"));
        kv::test::showActive(FormOP);
        f = FormOP;
        return f;
    }
    // A code typed into the include tab and the field left for the
    // quantity.
    void digitaProduto(const QString &codigo)
    {
        // Moving the focus away from the code field is what runs the product lookup that the
        // assertions after each call rely on.
        f->Editcodpro->SetFocus();
        f->Editcodpro->SetText(codigo);
        f->EditQtde->SetFocus();
    }
    void incluiRodadas(const char *rodadas)
    {
        f->EditQtde->SetText(QString::fromLatin1(rodadas));
        // The key-up handler is called by hand so the quantity is processed as if typed before
        // IncluiItem adds the line.
        f->EditQtdeKeyUp(f->EditQtde);
        f->IncluiItem();
    }
};

// An order typed on the screen as a user would: two products by code, their
// runs, an observation, and the save.
TEST_F(TelaOrdemProducao, AnOrderTypedOnTheScreenIsSaved)
{
    // Seeds the data: product 900's composition fraction becomes 2.5, product 800's stock becomes
    // 120, and packaging 8001's multiple becomes 12. The stock of 10 shown for 800 matches 120
    // divided by 12.
    tdb.exec("update proacabado set proacabqtde = 2.5 where proacabprocod = 900;"
             "select teste_estoque(estempparcod, estprocod, 'estqtde', 120) from est where estprocod = 800; update uve set uvemult = 12 where uvecod = 8001");
    abre();
    // Saving stays disabled until tbNovo starts an order.
    EXPECT_FALSE(f->tbGravar->isEnabled());
    f->tbNovo->Click();
    ASSERT_TRUE(f->tbGravar->isEnabled());
    EXPECT_FALSE(f->MemoObs->ReadOnly());

    digitaProduto("800");
    EXPECT_EQ(f->EditProDes->Text(), "CESTA");
    EXPECT_EQ(f->EditEmb->Text(), "8001");
    EXPECT_EQ(f->EditEstoque->Text(), "10");
    EXPECT_EQ(f->EditQtdeProAcab->Text(), "1");
    incluiRodadas("10");
    // The first include switches the page control to index 1 and empties the code field for the
    // next product.
    EXPECT_EQ(f->PageControl2->ActivePageIndex(), 1);
    EXPECT_TRUE(f->Editcodpro->Text().isEmpty());

    digitaProduto("900");
    // The composition's fraction stays: it becomes the item's.
    EXPECT_EQ(f->EditQtdeProAcab->Text(), "2,5");
    f->EditQtde->SetText("4");
    f->EditQtdeKeyUp(f->EditQtde);
    // Locate puts the composition query on raw material 300, so FieldByName reads that row.
    ASSERT_TRUE(f->Ordem.QueryProMP.Locate("prompmpcod", 300));
    EXPECT_EQ(f->Ordem.QueryProMP.FieldByName("qtdeFin")->DisplayText(), "2,000");
    f->IncluiItem();
    EXPECT_EQ(f->StatusBar1->Panels(3)->Text(), "Qtde de Ítens: 2");

    f->MemoObs->SetText("PRIMEIRA DO DIA");
    f->tbGravar->Click();
    EXPECT_FALSE(f->tbGravar->isEnabled());
    const QString ordem = noBanco("select opcod from op");
    EXPECT_EQ(f->PanelCodigo->Caption(), " Código => " + ordem);
    EXPECT_EQ(f->EditPardes->Text(), "ANA PLANEJADORA");
    // Ordered by product code so the result is fixed: 800 with 10 runs and fraction 1, then 900
    // with 4 runs and the kept fraction 2.5, which the database stores with a dot.
    EXPECT_EQ(noBanco("select string_agg(opiprocod || ':' || opiqtde || ':' || opiproacabqtde, ',' order by opiprocod) "
                      "from opi"),
              "800:10:1,900:4:2.5");
    EXPECT_EQ(noBanco("select opobs from op"), "PRIMEIRA DO DIA");
    EXPECT_EQ(noBanco("select count(*) from mens_para where menspara_para = 66"), "1");
    EXPECT_EQ(estoque(100), "24.00");
}

TEST_F(TelaOrdemProducao, TheSearchModeCyclesAndIsKeptForTheNextOpening)
{
    abre(QStringLiteral("Ref."));
    EXPECT_EQ(f->bbPro->Caption(), "Ref.");
    QStringList vistos;
    for (int i = 0; i < 3; ++i) {
        f->bbseta->Click();
        vistos << f->bbPro->Caption();
    }
    // From Ref. the button steps to C.B., Pro., and then Ref. A fourth click leaves C.B., and
    // closing the form stores that mode.
    EXPECT_EQ(vistos.join(' '), "C.B. Pro. Ref.");
    f->bbseta->Click();
    f->Close();
    // Close only posts the deletion; flushing DeferredDelete runs it, so the test can check that
    // the global was cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormOP, nullptr);
    EXPECT_EQ(LeRegistro(kModo), "C.B.");
}

// In the barcode mode the typed barcode also narrows the count of
// packagings for sale, so the barcode of one of several packagings takes
// it without asking; a reference takes the product the same way.
TEST_F(TelaOrdemProducao, ABarcodeOrAReferenceFindsTheProductAndItsPackaging)
{
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvecodbar, uvedispentr, uvedispven) "
             "values (8002, 800, 'A', 'FARDO', 'FD', 6, '7800000008002', 'S', 'S')");
    struct Caso {
        const char *modo, *texto, *embalagem;
    } casos[] = {{"C.B.", "7800000008002", "FARDO"}, {"C.B.", "7800000008001", "CESTA"}, {"Ref.", "K9", "KIT"}};
    abre();
    f->tbNovo->Click();
    for (const Caso &c : casos) {
        f->bbPro->SetCaption(QString::fromLatin1(c.modo));
        digitaProduto(QString::fromLatin1(c.texto));
        EXPECT_EQ(f->EditEmbDes->Text(), QLatin1String(c.embalagem)) << c.texto;
        // Empties the include fields so each case's lookup starts from a blank panel.
        f->LimpaInclusao();
    }
}

// The reprocessing dialog refuses what the order cannot take, each with
// its warning, and hands the choice back only after OK passed.
TEST_F(TelaOrdemProducao, TheReprocessingDialogChecksItsChoice)
{
    // Gives 200 and 300 a reprocessing stock of 7, which the dialog later shows as "7,00".
    tdb.exec("update est set estqtdereprocesso = 7 where estprocod in (200, 300)");
    struct Caso {
        int codigo;
        const char *quantidade, *mensagem;
    } casos[] = {{0, "1", "Informe o Produto"},
                 {300, "", "Informe a Quantidade Equivalente"},
                 {300, "0", "Informe a Quantidade Equivalente"},
                 {200, "1", "Esse produto já faz parte da composição do produção e não pode ser alterado"}};
    for (const Caso &c : casos) {
        TFormOPIncluiMPReprocesso d;
        // The dialog asks this predicate whether a material is already in the composition. Only
        // 200 answers yes, so the last case is refused.
        d.NaComposicao = [](int mp) { return mp == 200; };
        d.Preenche(c.codigo, kv::Decimal());
        d.EditQtdeEquivalente->SetText(QString::fromLatin1(c.quantidade));
        kv::ModalScript script;
        script.press("&OK");
        d.bbImprExtPro->Click();
        // section drops the message's first line so only the body is compared. Every refusal
        // leaves Tomado false.
        EXPECT_EQ(script.last().text.section('\n', 1), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(script.last().flags, 4);
        EXPECT_FALSE(d.Tomado);
    }

    abre();
    f->tbNovo->Click();
    digitaProduto("700");
    kv::ModalScript script;
    // with<> runs the lambda on the dialog once the order screen shows it modally, so the dialog
    // is filled and confirmed from inside that modal run.
    script.with<TFormOPIncluiMPReprocesso>([](TFormOPIncluiMPReprocesso &d) {
        d.Preenche(300, kv::Decimal());
        EXPECT_EQ(d.EditProDes->Text(), "OLEO");
        EXPECT_EQ(d.EditQtdeDisp->Text(), "7,00");
        d.EditQtdeEquivalente->SetText("0,25");
        d.bbImprExtPro->Click();
    });
    f->bbMPReprocesso->Click();
    ASSERT_TRUE(f->Ordem.QueryProMP.Locate("prompmpcod", 300));
    // The material taken through reprocessing is flagged as outside the composition and keeps the
    // typed equivalent quantity 0,25 and stock cost 4.
    EXPECT_EQ(f->Ordem.QueryProMP.FieldByName("fazParteDaComposicao")->AsString(), "N");
    EXPECT_EQ(f->Ordem.QueryProMP.FieldByName("prompmpqtde")->AsString(), "0,25");
    EXPECT_EQ(f->Ordem.QueryProMP.FieldByName("estcustocompra")->AsString(), "4");
}

} // namespace
