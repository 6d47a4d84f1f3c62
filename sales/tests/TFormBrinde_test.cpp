// Gift campaigns: the refusals of a save (a list missing, the name of a
// campaign of the campaign register), one row per product, a new and an
// edited campaign written with both lists in one transaction (a failure in
// the last write leaves everything as it was), the deletion, and the product
// entry by barcode with its stock list, or by search.

#include "core/FormBusca.h"
#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/pricing/TFormBrinde.h"
#include "tests/support/QtPrinters.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Seeds company 1 (party 1), user 101, three products of one brand with their packagings and
// stock, a campaign register entry named NATAL, and promotion 5, which requires product 100 and
// gives 102; the destructor deletes the form before clearing the session codes.
struct Brindes : ::testing::Test, kv::test::BancoDeTela {
    TFormBrinde *form = nullptr;

    Brindes()
    {
        CodigoEmpresa = 1;
        CodigoUsuario = 101;
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP')");
        tdb.exec("insert into par (parcod, pardes, parfan, parmuncod) values (1, 'MATRIZ', 'MATRIZ', 1)");
        tdb.exec("insert into emp (empparcod) values (1)");
        tdb.exec("insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJAO'), (3, 'SAL')");
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'TIO')");
        tdb.exec("insert into pro (procod, prodes, prosegcod, promarcascod, proref) values "
                 "(100, 'ARROZ', 1, 1, 'R100'), (101, 'FEIJAO', 2, 1, 'F101'), (102, 'SAL', 3, 1, 'S102')");
        // Beans are sold in two packagings that share one barcode.
        tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvecom, uve_cod_barras) values "
                 "(500, 100, 'P', '5KG', 'FD', 1, 'S', '7890000000100'), "
                 "(501, 101, 'P', '1KG', 'PC', 1, 'S', '7890000000200'), "
                 "(511, 101, 'A', 'CX 10', 'CX', 10, 'S', '7890000000200'), "
                 "(502, 102, 'P', '1KG', 'PC', 1, 'S', '7890000000300')");
        tdb.exec("insert into est (estprocod, estempparcod, estdispven, estqtde) values "
                 "(100, 1, 'S', 50), (101, 1, 'S', 40), (102, 1, 'S', 30); select teste_estoque_inseridos(); commit; "
                 "select teste_estoque_inseridos_sem_movimentos()");
        // Its description is a name that a new promotion may not take.
        tdb.exec("insert into camp (campcod, campdes, campsigla) values (1, 'NATAL', 'N')");
        tdb.exec("insert into promo (promo_id, promo_des, promo_dini, promo_dfim, promo_qtdev, promo_qtdeb) values "
                 "(5, 'PASCOA', '2024-03-01', '2024-03-31', 10, 1)");
        tdb.exec("insert into promoi values (5, 100)");
        tdb.exec("insert into promob values (5, 102)");
        // The next promotion drawn from the sequence gets the code 41.
        tdb.exec("select setval('seq_promo', 40)");
        form = new TFormBrinde;
        kv::test::showActive(form);
    }
    ~Brindes() override
    {
        delete form;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // Joins the product codes of one campaign's list, sorted and comma-separated, as "100,101" for
    // the required list of campaign 41.
    QString noBancoLista(const char *tabela, const char *campanha, const char *produto, int codigo) const
    {
        return tdb.scalar(QStringLiteral("select string_agg(%1::text, ',' order by %1) from %2 where %3 = %4")
                              .arg(QLatin1String(produto), QLatin1String(tabela), QLatin1String(campanha))
                              .arg(codigo));
    }
    // Types the code into the entry's field and adds it to the given list.
    void adiciona(TFormBrinde::EntradaProduto &e, TQuery &lista, int produto)
    {
        e.codigo->SetText(QString::number(produto));
        form->AdicionaProduto(e, lista);
    }
    // Typed over the description, as the user does.
    void descreve(const char *texto)
    {
        // Selecting all first makes the typed text replace the old description instead of joining
        // it.
        form->DBEditDes->SetFocus();
        form->DBEditDes->selectAll();
        kv::test::type(QString::fromLatin1(texto));
    }
    void abreCampanha(int codigo)
    {
        // Closes the query, sets the promotion code as parameter 0 and reopens it, loading that
        // campaign onto the screen.
        form->QueryPromo.Close();
        form->QueryPromo.Params[0].SetAsInteger(codigo);
        form->QueryPromo.Open();
    }
    // tbGravar with the answers to the messages it shows.
    std::vector<kv::ShownDialog> grava(int mensagens)
    {
        kv::ModalScript script;
        for (int i = 0; i < mensagens; ++i)
            script.press("&OK");
        form->tbGravarClick(nullptr);
        return script.shown();
    }
};

TEST_F(Brindes, ANewCampaignNeedsBothListsAndANameOfItsOwn)
{
    // New enables the product entry.
    form->tbNovo->Click();
    EXPECT_TRUE(form->Devido.codigo->isEnabled());
    descreve("NATAL");
    // With neither list filled, the save warns and sends the focus to the required product code.
    auto mostradas = grava(1);
    ASSERT_EQ(mostradas.size(), 1u);
    EXPECT_EQ(mostradas[0].text.section('\n', 1), "Insira os produtos Requeridos");
    EXPECT_EQ(QApplication::focusWidget(), form->Devido.codigo);

    adiciona(form->Devido, form->QueryPromoi, 100);
    // Adding a product that is already listed adds no second row, so the list ends with 100 and
    // 101.
    adiciona(form->Devido, form->QueryPromoi, 100);  // listed twice, kept once
    adiciona(form->Devido, form->QueryPromoi, 101);
    EXPECT_EQ(form->QueryPromoi.RecordCount(), 2);
    // With no gifts the same text appears, but the focus goes to the gift product code, and that
    // is what tells the two refusals apart.
    mostradas = grava(1);
    EXPECT_EQ(mostradas[0].text.section('\n', 1), "Insira os produtos Requeridos");
    EXPECT_EQ(QApplication::focusWidget(), form->Bonificado.codigo);

    adiciona(form->Bonificado, form->QueryPromob, 102);
    mostradas = grava(1);
    // NATAL is taken in the campaign register, so nothing is written (only campaign 5 remains) and
    // saving stays possible.
    EXPECT_EQ(mostradas[0].text.section('\n', 1), "Ja existe uma Promoção com esse nome por favor insira outo nome");
    EXPECT_EQ(noBanco("select count(*) from promo"), "1");
    EXPECT_TRUE(form->tbGravar->isEnabled());

    descreve("NATAL PREMIADO");
    form->DTIni->SetDate(QDate(2024, 12, 1));
    form->DTFim->SetDate(QDate(2024, 12, 24));
    // With a free name and both lists filled, the save shows no message.
    EXPECT_TRUE(grava(0).empty());
    // Code 41 comes from the sequence, author 101 from the session, and the registration day is
    // today.
    EXPECT_EQ(noBanco("select promo_id || ' ' || promo_des || ' ' || promo_dini || ' ' || promo_dfim || ' ' || "
                      "promo_funparcod || ' ' || (promo_dcad = current_date) from promo where promo_id <> 5"),
              "41 NATAL PREMIADO 2024-12-01 2024-12-24 101 true");
    EXPECT_EQ(noBancoLista("promoi", "promoi_promo_id", "promoi_procod", 41), "100,101");
    EXPECT_EQ(noBancoLista("promob", "promob_promo_id", "promob_procod", 41), "102");
    // After the save the screen leaves editing: saving is off, the entry is off, and the code is
    // shown.
    EXPECT_FALSE(form->tbGravar->isEnabled());
    EXPECT_FALSE(form->Devido.codigo->isEnabled());
    EXPECT_EQ(form->PanelCodigo->Caption(), " Código => 41");
}

TEST_F(Brindes, AnEditedCampaignsListsAreStoredAndItsNameIsNotChecked)
{
    // The rice's description joins product, brand and packaging: ARROZ, TIO, 5KG.
    abreCampanha(5);
    EXPECT_EQ(form->QueryPromoi.RecordCount(), 1);
    EXPECT_EQ(form->QueryPromoi.FieldByName("descricao")->AsString(), "ARROZ TIO 5KG");
    EXPECT_EQ(form->DTIni->Date(), QDate(2024, 3, 1));
    form->tbAlterarClick(nullptr);
    // An existing campaign is not checked against the campaign register, so NATAL passes here.
    descreve("NATAL");
    adiciona(form->Devido, form->QueryPromoi, 101);
    // The same product may be both required and given.
    adiciona(form->Bonificado, form->QueryPromob, 101);
    {
        // The rice leaves the required list.
        ASSERT_TRUE(form->QueryPromoi.Locate("promoi_procod", 100));
        kv::ModalScript script;
        // The double click offers the removal and then asks for confirmation.
        script.press("&Excluir").press("&Sim");
        form->ListaDblClick(form->Devido, form->QueryPromoi);
    }
    EXPECT_TRUE(grava(0).empty());
    EXPECT_EQ(noBanco("select promo_des from promo where promo_id = 5"), "NATAL");
    // The required list is stored as edited, 101 only with the rice removed, while the gifts add
    // 101 to 102.
    EXPECT_EQ(noBancoLista("promoi", "promoi_promo_id", "promoi_procod", 5), "101");
    EXPECT_EQ(noBancoLista("promob", "promob_promo_id", "promob_procod", 5), "101,102");
}

TEST_F(Brindes, AFailureInTheLastWriteLeavesTheCampaignAsItWas)
{
    // The trigger lets the campaign and its required list be written and fails on the first gift,
    // the last write of the save.
    tdb.exec("create function recusa_brinde() returns trigger language plpgsql as $$ begin "
             "raise exception 'lista de brindes bloqueada'; end $$");
    tdb.exec("create trigger recusa_brinde before insert on promob for each row execute function recusa_brinde()");
    abreCampanha(5);
    form->tbAlterarClick(nullptr);
    descreve("PASCOA 2");
    adiciona(form->Devido, form->QueryPromoi, 101);
    adiciona(form->Bonificado, form->QueryPromob, 100);
    // The exception reaches the caller and the transaction is undone, so the name and both lists
    // stay as loaded and saving stays enabled for a retry.
    EXPECT_THROW(form->tbGravarClick(nullptr), Exception);
    EXPECT_EQ(noBanco("select promo_des from promo where promo_id = 5"), "PASCOA");
    EXPECT_EQ(noBancoLista("promoi", "promoi_promo_id", "promoi_procod", 5), "100");
    EXPECT_EQ(noBancoLista("promob", "promob_promo_id", "promob_procod", 5), "102");
    EXPECT_TRUE(form->tbGravar->isEnabled());

    // The same campaign saves once the database lets it.
    tdb.exec("drop trigger recusa_brinde on promob");
    // The screen kept its edits, so the retry stores them: 101 joins the required rice and 100
    // joins the gift salt.
    EXPECT_TRUE(grava(0).empty());
    EXPECT_EQ(noBanco("select promo_des from promo where promo_id = 5"), "PASCOA 2");
    EXPECT_EQ(noBancoLista("promoi", "promoi_promo_id", "promoi_procod", 5), "100,101");
    EXPECT_EQ(noBancoLista("promob", "promob_promo_id", "promob_procod", 5), "100,102");

    // A new campaign whose gifts are refused leaves no campaign and no list.
    tdb.exec("create trigger recusa_brinde before insert on promob for each row execute function recusa_brinde()");
    // A new campaign fails the same way: neither the promotion nor its required list remains.
    form->tbNovoClick(nullptr);
    descreve("INVERNO");
    adiciona(form->Devido, form->QueryPromoi, 100);
    adiciona(form->Bonificado, form->QueryPromob, 101);
    EXPECT_THROW(form->tbGravarClick(nullptr), Exception);
    EXPECT_EQ(noBanco("select count(*) from promo"), "1");
    EXPECT_EQ(noBanco("select count(*) from promoi where promoi_promo_id <> 5"), "0");

    // Saved once the database lets it: the code the failed attempt drew and
    // the day of its registration, as a first save writes them.
    tdb.exec("drop trigger recusa_brinde on promob");
    // A rollback does not return sequence values, so 41 shows that the retry reused the code drawn
    // by the failed attempt rather than drawing 42; the registration day is still set as on a
    // first save.
    EXPECT_TRUE(grava(0).empty());
    EXPECT_EQ(noBanco("select promo_id || ' ' || (promo_dcad = current_date) from promo where promo_des = 'INVERNO'"),
              "41 true");
}

TEST_F(Brindes, DeletingTakesBothListsAndNoStillEmptiesTheScreen)
{
    abreCampanha(5);
    {
        kv::ModalScript script;
        script.press("&Não");
        // Answering no still closes the campaign's queries, emptying the screen, and deletes
        // nothing.
        form->tbExcluirClick(nullptr);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Tem certeza que deseja excluir esse Promoção?");
    }
    EXPECT_FALSE(form->QueryPromo.Active());
    EXPECT_FALSE(form->QueryPromoi.Active());
    EXPECT_EQ(noBanco("select count(*) from promo"), "1");

    abreCampanha(5);
    {
        kv::ModalScript script;
        script.press("&Sim");
        // Yes removes campaign 5 together with both its lists, leaving all three tables empty, so
        // the joined counts read "000".
        form->tbExcluirClick(nullptr);
    }
    EXPECT_EQ(noBanco("select count(*) from promo") + noBanco("select count(*) from promoi") +
                  noBanco("select count(*) from promob"),
              "000");
}

TEST_F(Brindes, ProductEntryByBarcodeWithItsStockListOrBySearch)
{
    form->tbNovo->Click();
    // One packaging with the barcode: code, packaging and description.
    form->Devido.codigo->SetFocus();
    // Only packaging 500 has this barcode, so the code becomes product 100 with that packaging.
    form->Devido.codigo->SetText("7890000000100");
    form->ValidaProduto(form->Devido);
    EXPECT_EQ(form->Devido.codigo->Text(), "100");
    EXPECT_EQ(form->Devido.embalagem->Text(), "500");
    EXPECT_EQ(form->Devido.descricao->Text(), "ARROZ TIO 5KG");

    // Two packagings with one barcode: chosen from a list with the stock.
    form->Bonificado.codigo->SetText("7890000000200");
    {
        kv::ModalScript script;
        script.with<kv::FormBusca>([](kv::FormBusca &f) {
            TDataSet *ds = f.DBGridB->DataSource()->DataSet();
            ASSERT_EQ(ds->RecordCount(), 2);
            ASSERT_TRUE(ds->Locate("Embalagem", 511));
            // 40 units in boxes of 10.
            EXPECT_EQ(ds->FieldByName("Estoque")->AsDecimal().toString(), "4");
            kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f.DBGridB);
        });
        form->ValidaProduto(form->Bonificado);
    }
    EXPECT_EQ(form->Bonificado.codigo->Text(), "101");
    EXPECT_EQ(form->Bonificado.embalagem->Text(), "511");

    // No packaging with the barcode: the search over the descriptions.
    form->Devido.codigo->SetText("999");
    {
        kv::ModalScript script;
        script.with<kv::FormBusca>([](kv::FormBusca &f) {
            TDataSet *ds = f.DBGridB->DataSource()->DataSet();
            ASSERT_TRUE(ds->Locate("Código", 102));
            kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f.DBGridB);
        });
        form->ValidaProduto(form->Devido);
    }
    EXPECT_EQ(form->Devido.codigo->Text(), "102");

    // Enter in the code field adds the product to its list.
    form->Devido.codigo->SetFocus();
    // After the product is added, both product code fields are cleared.
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), form->Devido.codigo);
    ASSERT_EQ(form->QueryPromoi.RecordCount(), 1);
    EXPECT_EQ(form->QueryPromoi.FieldByName("promoi_procod")->AsInteger(), 102);
    EXPECT_EQ(form->Devido.codigo->Text(), "");
    EXPECT_EQ(form->Bonificado.codigo->Text(), "");

    // An empty code is refused.
    kv::ModalScript script;
    script.press("&OK");
    // With the gift code empty, the add is refused with a message.
    form->AdicionaProduto(form->Bonificado, form->QueryPromob);
    EXPECT_EQ(script.last().text.section('\n', 1), "Informe o produto.");
}

} // namespace
