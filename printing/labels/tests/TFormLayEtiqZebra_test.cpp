// The label layout register: the view named by a layout (checked in the
// catalogue, never run as text), the item tabs (add-or-replace by field,
// alter keeping the orientation, flags stored as typed), and the layout
// saved and deleted with its three item tables in one transaction.

#include "core/GanchosImpressao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "platform/ui/ExtCtrls.h"
#include "printing/labels/ModeloLayEtiq.h"
#include "printing/labels/RegistroEtiquetas.h"
#include "printing/labels/TFormLayEtiqZebra.h"
#include "shell/RegistroTelas.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Each test opens the layout screen through the screen registry with company 10 and user 101 as
// the current ones, and the destructor resets those globals so the next test starts from zero.
struct LayoutEtiqueta : ::testing::Test, kv::test::BancoDeTela {
    LayoutEtiqueta()
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        // Seeds two companies and a view with the three columns procod, prodes and ean. The
        // sequence is set to 40 so the next code drawn from it is 41, which every expected
        // "10:41:…" string below relies on.
        tdb.exec("insert into par (parcod, pardes) values (10, 'DISTRIBUIDORA'), (20, 'FILIAL');"
                 "insert into emp (empparcod) values (10), (20);"
                 "create view vw_etiq_teste as select 1 as procod, 'ARROZ'::text as prodes, '789'::text as ean;"
                 "select setval('seq_layetiq', 40)");
        // The label screens are registered before one of them is shown by name.
        kv::RegistraTelasEtiquetas();
        kv::MostraTela(QStringLiteral("TFormLayEtiqZebra"));
        // The test reaches the screen through the global that MostraTela leaves set.
        f = FormLayEtiqZebra;
        kv::test::showActive(f);
    }
    // Deleting the form and clearing the registry, the print hook and the two codes keeps one
    // test's screen and globals from leaking into the next.
    ~LayoutEtiqueta() override
    {
        delete FormLayEtiqZebra;
        kv::LimpaRegistroTelas();
        kv::ImprimeEtiquetasHook = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Runs the action answering the dialogs in order; the texts shown.
    static QStringList responde(const std::function<void()> &acao, std::initializer_list<const char *> respostas = {})
    {
        // Each queued answer is pressed on the next dialog shown, in the order given; an answer
        // left over when no dialog appears is simply unused.
        kv::ModalScript script;
        for (const char *r : respostas)
            script.press(QString::fromUtf8(r));
        acao();
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << d.text.section(QLatin1Char('\n'), 1).remove(QLatin1Char('\r'));
        return textos;
    }
    // Looks up a field of the screen's main query by its Latin-1 name.
    TField *campo(const char *nome) const { return f->QueryCadastro.FieldByName(QString::fromLatin1(nome)); }
    // Parameter 0 is the layout code and parameter 1 the company, so a layout of the same code
    // under another company is not opened. The after-scroll handler is called by hand, and the
    // alter test reads the model combo and item rows right after this call.
    void abreLayout(int lecod)
    {
        f->QueryCadastro.Close();
        f->QueryCadastro.Params[0].SetAsInteger(lecod);
        f->QueryCadastro.Params[1].SetAsInteger(CodigoEmpresa);
        f->QueryCadastro.Open();
        f->QueryCadastroAfterScroll(&f->QueryCadastro);
    }
    // A new layout on the test view with one text, one barcode and one box.
    void novoLayoutComItens()
    {
        f->tbNovo->Click();
        campo("ledes")->SetAsString("GONDOLA");
        campo("leview")->SetAsString("VW_ETIQ_TESTE");
        campo("leporta")->SetAsString("LPT1");
        campo("lecolunas")->SetAsInteger(3);
        // Index 3 is what is stored as lemodelo, giving the "10:41:3" at the head of the expected
        // strings.
        f->cbModelo->SetItemIndex(3);
        // The field combos are filled from the view before the items name its fields.
        f->carregaCombos();
        f->cbITCampo->SetText("prodes");
        f->EditITFonte->SetText("2");
        f->EditITReverso->SetText("S");
        f->IncluiIT();
        f->cbICBCampo->SetText("ean");
        // No barcode type or display flag is set here, yet the saved row shows E30 and S.
        f->IncluiICB();
        f->EditICXNum->SetText("1");
        f->EditICXLargura->SetText("300");
        f->IncluiICX();
    }
    // Four comma-joined lists, joined by spaces: layouts as company:code:model, texts as
    // company:code:field:font:reverse, barcodes as company:code:field:type:show, and boxes as
    // company:code:number:width. string_agg over an empty table gives NULL and concat_ws skips
    // NULLs, so all tables empty give "".
    QString itens() const
    {
        return noBanco("select concat_ws(' ', (select string_agg(leempparcod || ':' || lecod || ':' || lemodelo, ',') "
                       "from layetiq), (select string_agg(itempparcod || ':' || itlecod || ':' || itcampo || ':' || "
                       "itfonte || ':' || itimprimirreverso, ',') from layetiq_it), (select string_agg(icbempparcod "
                       "|| ':' || icblecod || ':' || icbcampo || ':' || icbtipobarras || ':' || icbexibecodigo, ',') "
                       "from layetiq_icb), (select string_agg(icxempparcod || ':' || icxlecod || ':' || icxnum || ':' "
                       "|| icxlargura, ',') from layetiq_icx))");
    }
    TFormLayEtiqZebra *f = nullptr;
};

TEST_F(LayoutEtiqueta, TheViewNameIsCheckedInTheCatalogueAndNeverRunAsText)
{
    // Unquoted names fold to lower case, with or without the schema.
    EXPECT_EQ(kv::IdentificadorViewEtiqueta("VW_ETIQ_TESTE"), "public.vw_etiq_teste");
    // A name in mixed case with its schema folds the same way as the bare upper-case name.
    EXPECT_EQ(kv::IdentificadorViewEtiqueta("Public.Vw_Etiq_Teste"), "public.vw_etiq_teste");
    // Only the real view yields fields. The missing name, the two names carrying SQL after the
    // view and the three-part name must each give the error and no field list.
    const struct {
        const char *nome;
        QStringList campos;
    } casos[] = {
        {"VW_ETIQ_TESTE", {"procod", "prodes", "ean"}},
        {"NAO_EXISTE", {}},
        {"par where 0=1; drop table emp; --", {}},
        {"vw_etiq_teste; drop table emp", {}},
        {"a.b.c", {}},
    };
    f->tbNovo->Click();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // The combo is seeded with "anterior" so a refused name can be seen to leave the previous
        // list untouched.
        f->cbITCampo->SetItems({"anterior"});
        campo("leview")->SetAsString(QString::fromUtf8(c.nome));
        // "&OK" closes the error dialog. For the existing view no dialog is shown and the answer
        // goes unused.
        const QStringList msgs = responde([&] { f->carregaCombos(); }, {"&OK"});
        if (c.campos.isEmpty()) {
            EXPECT_EQ(msgs, QStringList{QStringLiteral("View ") + QString::fromUtf8(c.nome) + " não existe."});
            EXPECT_EQ(f->cbITCampo->Items(), QStringList{"anterior"});
            // After the error, the focus is back in the view field for correcting.
            EXPECT_EQ(QApplication::focusWidget(), f->DBEditView);
        } else {
            EXPECT_EQ(msgs, QStringList{});
            EXPECT_EQ(f->cbITCampo->Items(), c.campos);
            EXPECT_EQ(f->cbICBCampo->Items(), c.campos);
        }
    }
    // Both companies remain, so none of the appended text ran as SQL.
    EXPECT_EQ(noBanco("select count(*) from emp"), "2");
}

// Typed as a user types: leaving the view field fills the field lists;
// Enter in the last field of a tab adds the item, and those fields keep the
// case typed; leaving a tab's entry fields clears them.
TEST_F(LayoutEtiqueta, KeysAddItemsKeepTheCaseTypedAndLeavingClears)
{
    using kv::test::key;
    using kv::test::type;
    // Return is sent with its "\r" text, as a keyboard would send it.
    const auto enter = [] { key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); };
    const auto foca = [](QWidget *w) {
        w->setFocus();
        // Events are processed so the focus-change handlers run before the next step.
        QCoreApplication::processEvents();
    };
    f->tbNovo->Click();
    foca(f->DBEditView);
    type("vw_etiq_teste");
    // Leaving the view field is what fills both field combos.
    foca(f->DBEditDes);
    EXPECT_EQ(f->cbITCampo->Items(), (QStringList{"procod", "prodes", "ean"}));
    EXPECT_EQ(f->cbICBCampo->Items(), (QStringList{"procod", "prodes", "ean"}));

    f->PageControl1->SetActivePage(f->tsTextos);
    f->cbITCampo->SetText("prodes");
    foca(f->EditITReverso);
    // The lower-case "s" is kept as typed and stored as such below.
    type("s");
    EXPECT_EQ(f->EditITReverso->Text(), "s");
    enter();
    ASSERT_EQ(f->QueryIT.RecordCount(), 1);
    EXPECT_EQ(f->QueryIT.FieldByName("itimprimirreverso")->AsString(), "s");

    f->PageControl1->SetActivePage(f->tsCodBarras);
    f->cbICBCampo->SetText("ean");
    foca(f->EditICBExibeCodBarras);
    type("s");
    enter();
    ASSERT_EQ(f->QueryICB.RecordCount(), 1);
    EXPECT_EQ(f->QueryICB.FieldByName("icbexibecodigo")->AsString(), "s");

    f->PageControl1->SetActivePage(f->tsCaixas);
    foca(f->EditICXNum);
    type("3");
    enter();
    ASSERT_EQ(f->QueryICX.RecordCount(), 1);
    EXPECT_EQ(f->QueryICX.FieldByName("icxnum")->AsInteger(), 3);

    // Typed but not added: gone once the focus leaves the tab's fields.
    foca(f->EditICXLargura);
    type("250");
    EXPECT_EQ(f->EditICXLargura->Text(), "250");
    // Moving the focus outside the box tab's fields empties the width typed there, and the one box
    // already added is kept.
    foca(f->DBEditDes);
    EXPECT_EQ(f->EditICXLargura->Text(), "");
    EXPECT_EQ(f->QueryICX.RecordCount(), 1);
}

TEST_F(LayoutEtiqueta, ANewLayoutIsSavedWithItsItemsUnderTheDrawnCode)
{
    novoLayoutComItens();
    // A second text for the same field replaces the first; the flags keep
    // the case typed.
    f->cbITCampo->SetText("prodes");
    // The same field entered again replaces the earlier text row, so the count stays 1.
    f->EditITFonte->SetText("4");
    f->EditITReverso->SetText("s");
    f->IncluiIT();
    EXPECT_EQ(f->QueryIT.RecordCount(), 1);
    EXPECT_EQ(responde([&] { f->tbGravar->Click(); }), QStringList{});
    // The layout gets code 41 from the sequence. The text carries the replacement's font 4 and
    // lower-case s.
    EXPECT_EQ(itens(), "10:41:3 10:41:prodes:4:s 10:41:ean:E30:S 10:41:1:300");
    // The screen shows the stored rows again.
    EXPECT_EQ(f->QueryIT.RecordCount(), 1);
    // After saving, the item queries hold the stored rows with no edits left pending.
    EXPECT_FALSE(f->QueryIT.UpdatesPending());
}

TEST_F(LayoutEtiqueta, AFailedSaveLeavesNothingIsReportedAndSavesAgain)
{
    // The trigger makes the insert of the box row fail, so the save fails in its last table.
    tdb.exec("create function tst_recusa() returns trigger language plpgsql as $$ begin raise exception "
             "'caixa recusada'; end $$; create trigger tst_recusa before insert on layetiq_icx for each row "
             "execute function tst_recusa()");
    novoLayoutComItens();
    const QStringList msgs = responde([&] { f->tbGravar->Click(); }, {"&OK"});
    ASSERT_EQ(msgs.size(), 1);
    EXPECT_TRUE(msgs.first().contains("caixa recusada")) << msgs.first().toStdString();
    // The empty result shows that the layout and its text and barcode rows were rolled back along
    // with the box.
    EXPECT_EQ(itens(), "");
    EXPECT_FALSE(db.InTransaction());

    // With the trigger gone, the same screen state saves again, and the layout keeps code 41.
    tdb.exec("drop trigger tst_recusa on layetiq_icx");
    EXPECT_EQ(responde([&] { f->tbGravar->Click(); }), QStringList{});
    EXPECT_EQ(itens(), "10:41:3 10:41:prodes:2:S 10:41:ean:E30:S 10:41:1:300");
}

TEST_F(LayoutEtiqueta, AlteringAnItemKeepsItsOrientationAndDeletingRemovesIt)
{
    // Layout 7 has model 4, a text with orientation 2 and font 3, and box number 5.
    tdb.exec("insert into layetiq (lecod, leempparcod, ledes, leview, leporta, lemodelo) values "
             "(7, 10, 'PRATELEIRA', 'vw_etiq_teste', 'LPT1', 4);"
             "insert into layetiq_it (itempparcod, itlecod, itcampo, itorientacao, itfonte, itimprimirreverso) "
             "values (10, 7, 'prodes', 2, 3, 'N');"
             "insert into layetiq_icx (icxempparcod, icxlecod, icxnum, icxlargura) values (10, 7, 5, 100)");
    abreLayout(7);
    EXPECT_EQ(f->cbModelo->ItemIndex(), 4);
    // Orientation 2 is shown as "180º".
    EXPECT_EQ(f->QueryIT.FieldByName("ori_des")->AsString(), "180º");
    f->tbAlterar->Click();
    f->cbITCampo->SetText("prodes");
    // For a field that already has a text, CopiaIT asks what to do. "&Alterar" loads the row into
    // the entry fields, with orientation index 2 and font 3.
    responde([&] { f->CopiaIT(); }, {"&Alterar"});
    EXPECT_EQ(f->cbITOrientacao->ItemIndex(), 2);
    EXPECT_EQ(f->EditITFonte->Text(), "3");
    // Adding the loaded entry replaces the row and keeps its orientation.
    f->IncluiIT();
    f->EditICXNum->SetText("5");
    // "&Excluir" picks deletion for box 5 and "&Sim" confirms it.
    responde([&] { f->CopiaICX(); }, {"&Excluir", "&Sim"});
    EXPECT_EQ(responde([&] { f->tbGravar->Click(); }), QStringList{});
    EXPECT_EQ(noBanco("select itorientacao || ':' || itfonte from layetiq_it"), "2:3");
    EXPECT_EQ(noBanco("select count(*) from layetiq_icx"), "0");
}

TEST_F(LayoutEtiqueta, DeletingRemovesTheFourTablesTogetherOrNothingAndSaysWhy)
{
    // Company 20 has its own layout 8 and a text row under code 7. The trigger refuses any
    // deletion of a box row.
    tdb.exec("insert into layetiq (lecod, leempparcod, ledes, leview, leporta) values "
             "(7, 10, 'PRATELEIRA', 'vw_etiq_teste', 'LPT1'), (8, 20, 'OUTRA', 'vw_etiq_teste', 'LPT1');"
             "insert into layetiq_it (itempparcod, itlecod, itcampo) values (10, 7, 'prodes'), (20, 7, 'prodes');"
             "insert into layetiq_icb (icbempparcod, icblecod, icbcampo) values (10, 7, 'ean');"
             "insert into layetiq_icx (icxempparcod, icxlecod, icxnum) values (10, 7, 1);"
             "create function tst_recusa() returns trigger language plpgsql as $$ begin raise exception "
             "'exclusao recusada'; end $$; create trigger tst_recusa before delete on layetiq_icx for each row "
             "execute function tst_recusa()");
    // The four table counts are concatenated: "2211" means 2 layouts, 2 texts, 1 barcode and 1
    // box.
    const QString todas = "select concat((select count(*) from layetiq), (select count(*) from layetiq_it), "
                          "(select count(*) from layetiq_icb), (select count(*) from layetiq_icx))";
    abreLayout(7);
    // "&Sim" confirms the deletion and "&OK" closes the error raised by the trigger.
    const QStringList msgs = responde([&] { f->tbExcluir->Click(); }, {"&Sim", "&OK"});
    ASSERT_EQ(msgs.size(), 2);
    EXPECT_EQ(msgs[0], "Tem certeza que deseja excluir o registro: PRATELEIRA?");
    EXPECT_TRUE(msgs[1].contains("exclusao recusada"));
    // The refused box deletion left the layout, text and barcode rows in place too.
    EXPECT_EQ(noBanco(todas), "2211");
    EXPECT_FALSE(db.InTransaction());

    tdb.exec("drop trigger tst_recusa on layetiq_icx");
    // Only the confirmation dialog is shown once the deletion goes through.
    EXPECT_EQ(responde([&] { f->tbExcluir->Click(); }, {"&Sim"}).size(), 1);
    // Another company's layout of the same code stays.
    EXPECT_EQ(noBanco(todas), "1100");
}

} // namespace
