// The retail product register: a product written whole from one screen,
// the quick barcode search, giving up an edit, duplication, the listing with
// its filters, print and export, and the batch movements of invoices.

#include "registers/TFormProduto.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/TFormExportaArq.h"
#include "core/TFormL2.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/tests/ApoioProduto.h"
#include "shell/RegistroTelas.h"
#include "tests/support/ImpressaoRave.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Fixture for the retail product register. On top of the product database it adds the brand,
// department, group and two cost-centre rows the tests read back or switch to, marks product 100's
// stock as available for sale, then opens TFormProduto through the screen registry and keeps the
// shown form in `t`.
struct CadastroVarejo : kv::test::BancoProduto {
    CadastroVarejo()
    {
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'MARCA')");
        tdb.exec("insert into depp (deppcod, deppdes) values (1, 'BEBIDAS')");
        tdb.exec("insert into app (appcod, appdes) values (1, 'GERAL')");
        // Cost centre 2 exists so a test can move the stock row to it while a document writes the
        // same row.
        tdb.exec("insert into ce (cecod, cedes) values (1, 'PADRAO'), (2, 'ESPECIAL')");
        tdb.exec("update est set estdispfv = 'S' where estprocod = 100");
        // Screens must be registered before MostraTela can find "TFormProduto" by name and create
        // the global FormProduto.
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormProduto"));
        kv::test::showActive(FormProduto);
        t = FormProduto;
    }
    ~CadastroVarejo() override
    {
        delete FormProduto;
        // Both hooks are cleared so a stub a test installed, such as the print-manager lambda that
        // captures a local list, cannot outlive that test.
        kv::ExecutaRaveHook = nullptr;
        kv::MostraGerenciadorImpressao = nullptr;
        kv::LimpaRegistroTelas();
    }
    TDMProduto *m() const { return t->DM(); }
    // Loads a product as a choice in the search does: reopen QPro with the code, then keep only
    // the principal packagings and suppliers. abre(0) leaves the screen with no product loaded,
    // which the quick search relies on between cases.
    void abre(int procod)
    {
        m()->QPro.Close();
        m()->QPro.Params[0].SetAsInteger(procod);
        m()->QPro.Open();
        m()->FiltrarEmbalagensPrincipais();
        m()->FiltrarFornecedoresPrincipais();
    }

    TFormProduto *t = nullptr;
};

TEST_F(CadastroVarejo, NewProductIsSavedWithTheNextCodeThenAlteredAndReadBack)
{
    // While inserting, the code editor replaces the code panel and the supplier button is enabled;
    // once a product is loaded by Buscar it is disabled.
    t->tbNovo->Click();
    // The code is typed only while inserting.
    EXPECT_TRUE(t->DBEditProcod->isVisible());
    EXPECT_FALSE(t->PanelCodigo->isVisible());
    EXPECT_TRUE(t->bbFPE->isEnabled());
    TDMProduto *d = m();
    f(d->QPro, "prodes")->SetAsString(QStringLiteral("AGUA MINERAL 500ML"));
    f(d->QPro, "prodeppcod")->SetAsInteger(1);
    f(d->QPro, "promarcascod")->SetAsInteger(1);
    f(d->QPro, "proncm")->SetAsString(QStringLiteral("22021000"));
    f(d->QEst, "estappcod")->SetAsInteger(1);
    f(d->QEst, "estcecod")->SetAsInteger(1);
    f(d->QEst, "estcstpiscofinscod")->SetAsString(QStringLiteral("01"));
    f(d->QUVE, "uvedes")->SetAsString(QStringLiteral("UN"));
    f(d->QFPE, "fpeforparcod")->SetAsInteger(6);
    f(d->QFPE, "fpecodproforn")->SetAsString(QStringLiteral("X-1"));
    f(d->QFPE, "fpeqtmaster")->SetAsInteger(1);
    // Index 1 of these two kind combos is stored as 'A'. The freight kind is left alone and keeps
    // 'P'. That gives "PAAP": principal row, IPI A, other expenses A, freight P.
    t->cbFPEOutrasDespFornTipo->SetItemIndex(1);
    t->cbFPEIPITipo->SetItemIndex(1);
    // An empty answer list means no message box may appear during the save.
    EXPECT_EQ(mensagens([&] { t->tbGravar->Click(); }, {}), QStringList());

    // The new product is expected under code 201, and its one packaging and one supplier are
    // stored as principal rows.
    EXPECT_EQ(noBanco("select prodes from pro where procod = 201"), "AGUA MINERAL 500ML");
    EXPECT_EQ(noBanco("select uvetipo || uvedes from uve where uveprocod = 201"), "PUN");
    EXPECT_EQ(noBanco("select fpetipo || fpeipitipovalor || fpeoutrasdespforntipovalor || fpefretetipovalor from fpe "
                      "where fpeprocod = 201 and fpeempparcod = 1"),
              "PAAP");
    EXPECT_FALSE(t->DBEditProcod->isVisible());
    EXPECT_EQ(t->EditDepPDes->Text(), "BEBIDAS");
    EXPECT_EQ(t->cbFPEIPITipo->ItemIndex(), 1);

    EXPECT_EQ(t->DBRadioGroup2->ItemIndex(), -1);
    t->tbAlterar->Click();
    f(d->QPro, "prodes")->SetAsString(QStringLiteral("AGUA MINERAL 510ML"));
    t->DBRadioGroup1->SetItemIndex(1);
    t->cbFPEIPITipo->SetItemIndex(0);
    EXPECT_EQ(mensagens([&] { t->tbGravar->Click(); }, {}), QStringList());
    // Opening product 0 first forces the second open to read product 201 back from the database
    // instead of keeping the edited rows.
    abre(0);
    abre(201);
    EXPECT_EQ(f(d->QPro, "prodes")->AsString(), "AGUA MINERAL 510ML");
    EXPECT_EQ(f(d->QFPE, "fpeipitipovalor")->AsString(), "P");
    EXPECT_EQ(f(d->QPro, "prouvenf")->AsString(), "P");
    EXPECT_EQ(t->DBRadioGroup1->ItemIndex(), 1);
    // The product type is changed behind the screen, and reopening must show it in the second
    // radio group at item 2.
    tdb.exec("update pro set protipo = 'KT' where procod = 201");
    abre(201);
    EXPECT_EQ(t->DBRadioGroup2->ItemIndex(), 2);
    EXPECT_EQ(t->cbFPEOutrasDespFornTipo->ItemIndex(), 1);
}

// A product altered while a document moved its stock, cost and quantity
// on order: the save writes what the screen changed and leaves the
// documents' figures as they wrote them.
TEST_F(CadastroVarejo, ASaveNeverPutsBackTheFiguresDocumentsWroteMeanwhile)
{
    TDMProduto *d = m();
    abre(100);
    t->tbAlterar->Click();
    f(d->QPro, "prodes")->SetAsString(QStringLiteral("REFRIGERANTE COLA 2,5L"));
    f(d->QEst, "estcecod")->SetAsInteger(2);
    // Runs after the edit has started but before the save, as a document would: quantity, real
    // cost, quantity on order, last-entry date and ICMS credit are written directly.
    tdb.exec("select teste_estoque(1, 100, 'estqtde', 40);"
             "update est set estcustoreal = 7.25, estqtdecompra = 30, estdtultentr = '2026-01-02', "
             "estvlcredicmsultentr = 1.5 where estprocod = 100 and estempparcod = 1");
    EXPECT_EQ(mensagens([&] { t->tbGravar->Click(); }, {}), QStringList());
    EXPECT_EQ(noBanco("select prodes from pro where procod = 100"), "REFRIGERANTE COLA 2,5L");
    // Only the cost centre (2) comes from the screen. The 40 units, 7.25 cost, 30 on order, date
    // and 1.50 credit are the document's figures and must survive the save.
    EXPECT_EQ(noBanco("select estcecod || '|' || estqtde::numeric(9,2) || '|' || estcustoreal::numeric(9,2) || '|' || "
                      "estqtdecompra::numeric(9,2) || '|' || estdtultentr::date || '|' || "
                      "estvlcredicmsultentr::numeric(9,2) from est where estprocod = 100 and estempparcod = 1"),
              "2|40.00|7.25|30.00|2026-01-02|1.50");
    // The last-entry ICMS credit fields are read-only, so the screen cannot overwrite them.
    EXPECT_TRUE(t->DBEditPercCredICMSUltEntr->ReadOnly());
    EXPECT_TRUE(t->DBEditVlCredICMSUltEntr->ReadOnly());
}

TEST_F(CadastroVarejo, QuickSearchFindsByBarcodeOnlyAndKeepsTheFocusWhenNothingMatches)
{
    struct Caso {
        QString digitado;
        int produto;  // 0: not found
    };
    // "789" is only a prefix of the stored barcode, so it must not match: the search compares the
    // whole barcode.
    const Caso casos[] = {
        {QStringLiteral("7890000000001"), 100},
        {QStringLiteral("789"), 0},
        // Typed text never becomes part of the statement.
        {QStringLiteral("1' or '1'='1"), 0},
    };
    for (const Caso &c : casos) {
        // Each case starts from an empty screen so a product found by a previous case cannot hide
        // a miss.
        abre(0);
        t->EditBuscaRapida->SetFocus();
        t->EditBuscaRapida->SetText(c.digitado);
        QChar enter(13);
        // The key handler is called directly with Enter (character 13), the key that starts the
        // search.
        const QStringList msgs = mensagens([&] { t->EditBuscaRapidaKeyPress(t->EditBuscaRapida, enter); });
        // A hit loads the product silently and moves the focus to the description. A miss quotes
        // the typed text, leaves QPro empty and keeps the focus in the search field so it can be
        // retyped.
        if (c.produto) {
            EXPECT_TRUE(msgs.isEmpty()) << c.digitado.toStdString();
            EXPECT_EQ(f(m()->QPro, "procod")->AsInteger(), c.produto);
            EXPECT_EQ(QApplication::focusWidget(), t->DBEditDes);
        } else {
            EXPECT_EQ(msgs, QStringList{"Não foi possível encontrar o produto com o parâmetro '" + c.digitado + "'"});
            EXPECT_TRUE(m()->QPro.IsEmpty());
            EXPECT_EQ(QApplication::focusWidget(), t->EditBuscaRapida);
        }
    }
}

TEST_F(CadastroVarejo, BuscarLoadsTheChosenProductWithItsPrincipalRows)
{
    // An alternative packaging is added so the test can check that loading keeps only the
    // principal "CX" row.
    tdb.exec(
        "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values (501, 100, 'A', 'FD', 'FD', 6)");
    int listados = 0;
    kv::ModalScript script;
    // Runs when the locate dialog opens: it counts the listed products, positions on product 100
    // and sends Return press and release to the grid, which chooses that row.
    script.with<TFormL2>([&](TFormL2 &f) {
        listados = f.QueryLoc.RecordCount();
        ASSERT_TRUE(f.QueryLoc.Locate(QStringLiteral("procod"), 100));
        for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent tecla(tipo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(f.DBGridB, &tecla);
        }
    });
    t->tbBuscar->Click();
    // Only one product exists in the database, so exactly one is listed.
    EXPECT_EQ(listados, 1);
    EXPECT_EQ(f(m()->QPro, "procod")->AsInteger(), 100);
    EXPECT_EQ(m()->QUVE.RecordCount(), 1);
    EXPECT_EQ(f(m()->QUVE, "uvedes")->AsString(), "CX");
    EXPECT_EQ(t->EditMarcaDes->Text(), "MARCA");
    EXPECT_EQ(t->EditFPEDes->Text(), "FORNECEDOR A");
    EXPECT_TRUE(t->tbCopiar->isEnabled());
    EXPECT_FALSE(t->bbFPE->isEnabled());
}

TEST_F(CadastroVarejo, EscAnsweredNoKeepsTheEditAndReloadsTheRows)
{
    abre(100);
    t->tbAlterar->Click();
    f(m()->QPro, "proobs")->SetAsString(QStringLiteral("ALTERADO"));
    f(m()->QUVE, "uvedes")->SetAsString(QStringLiteral("FD"));
    f(m()->QFPE, "fpecodproforn")->SetAsString(QStringLiteral("Z-9"));
    // Answering "Não" keeps QPro in edit with its change. The packaging and supplier rows are
    // still reloaded, so their pending edits are lost ("CX" and "A-100" are the stored values).
    const QStringList msgs = mensagens([&] { t->Desistir(); }, {"&Não"});
    EXPECT_EQ(msgs, QStringList{"Deseja realmente desistir da operação?"});
    EXPECT_EQ(m()->QPro.State(), dsEdit);
    EXPECT_EQ(f(m()->QPro, "proobs")->AsString(), "ALTERADO");
    EXPECT_EQ(f(m()->QUVE, "uvedes")->AsString(), "CX");
    EXPECT_EQ(f(m()->QFPE, "fpecodproforn")->AsString(), "A-100");

    // Answering "Sim" ends the edit without writing, so the observation is null again.
    mensagens([&] { t->Desistir(); }, {"&Sim"});
    EXPECT_EQ(m()->QPro.State(), dsBrowse);
    EXPECT_TRUE(f(m()->QPro, "proobs")->IsNull());
}

TEST_F(CadastroVarejo, DuplicateSavedWithTheCopiedCodeIsRefused)
{
    abre(100);
    EXPECT_TRUE(t->tbCopiar->isEnabled());
    // Copying starts an insert that still carries code 100. Saving it must be refused by the
    // duplicate-code check.
    t->tbCopiar->Click();
    ASSERT_EQ(m()->QPro.State(), dsInsert);
    EXPECT_EQ(f(m()->QPro, "procod")->AsInteger(), 100);
    // A packaging row is given so the save reaches the code check rather than stopping for a
    // missing packaging.
    m()->QUVE.Insert();
    f(m()->QUVE, "uvedes")->SetAsString(QStringLiteral("UN"));
    const QStringList msgs = mensagens([&] { t->tbGravar->Click(); });
    ASSERT_EQ(msgs.size(), 1);
    EXPECT_TRUE(msgs[0].startsWith("Este Código de produto já está sendo utilizado")) << msgs[0].toStdString();
    // The refused copy leaves only the original product in the table.
    EXPECT_EQ(noBanco("select count(*) from pro"), "1");
}

TEST_F(CadastroVarejo, DeletingAProductInUseIsRefused)
{
    // An order item naming product 100 makes the product in use.
    tdb.exec("insert into pci (pcipccod, pciprocod) values (1, 100)");
    abre(100);
    // The first answer confirms the deletion and the second dismisses the refusal, so exactly two
    // messages are expected.
    const QStringList msgs = mensagens([&] { t->tbExcluir->Click(); }, {"&Sim", "&OK"});
    ASSERT_EQ(msgs.size(), 2);
    EXPECT_EQ(msgs[1], "Exclusão Rejeitada. Produto está sendo utilizado em Pedidos!");
    EXPECT_EQ(noBanco("select count(*) from pro where procod = 100"), "1");
}

TEST_F(CadastroVarejo, ListingFiltersAreBoundAndPrintAndExportFollowTheRows)
{
    // Each case applies one filter and gives the condition expected right after the company
    // clause, plus the bound values. The company is always :0 with value 1. Each typed code is
    // bound as :1, while combo filters put a literal in the text and add no value. The spacing
    // inside the expected strings is compared exactly.
    struct Caso {
        std::function<void()> filtro;
        QString condicao;
        QVariantList valores;
    };
    const Caso casos[] = {
        {[] {}, QString(), {1}},
        {[&] { t->EditRelCeCod->SetText("2"); }, " and estcecod     = :1", {1, 2}},
        {[&] { t->EditRelFamCod->SetText("7"); }, " and profamcod    = :1", {1, 7}},
        {[&] { t->EditRelAppCod->SetText("3"); }, " and estappcod    = :1", {1, 3}},
        {[&] { t->EditRelScatCod->SetText("4"); }, " and scatcod      = :1", {1, 4}},
        {[&] { t->EditRelCatCod->SetText("5"); }, " and catcod       = :1", {1, 5}},
        {[&] { t->EditRelSecpCod->SetText("6"); }, " and secpcod      = :1", {1, 6}},
        {[&] { t->EditRelDepCod->SetText("8"); }, " and deppcod      = :1", {1, 8}},
        {[&] { t->EditForCod->SetText("5"); }, " and fpeforparcod = :1", {1, 5}},
        {[&] { t->cbDispVenda->SetItemIndex(1); }, " and estdispfv = 'S' ", {1}},
        {[&] { t->cbDispVenda->SetItemIndex(2); }, " and estdispfv = 'N' ", {1}},
        {[&] { t->cbTipoForn->SetItemIndex(1); }, " and fpetipo = 'P' ", {1}},
        {[&] { t->cbTipoForn->SetItemIndex(2); }, " and fpetipo = 'A' ", {1}},
    };
    // Resets every filter before each case, so each case checks exactly one condition.
    auto limpa = [&] {
        for (TEdit *e : {t->EditRelCeCod, t->EditRelFamCod, t->EditRelAppCod, t->EditRelScatCod, t->EditRelCatCod,
                         t->EditRelSecpCod, t->EditRelDepCod, t->EditForCod})
            e->Clear();
        t->cbDispVenda->SetItemIndex(0);
        t->cbTipoForn->SetItemIndex(0);
    };
    for (const Caso &c : casos) {
        limpa();
        c.filtro();
        QVariantList valores;
        const QString sql = t->SqlRelPro(valores);
        // Takes what follows "WHERE estempparcod = :0 " up to the end of that line, which is the
        // filter condition alone.
        const QString where = sql.section("WHERE estempparcod = :0 ", 1).section('\n', 0, 0);
        EXPECT_EQ(where, c.condicao);
        EXPECT_EQ(valores, c.valores) << c.condicao.toStdString();
    }

    limpa();
    // Printing before any selection has been run finds no rows and says so.
    EXPECT_EQ(mensagens([&] { t->BitBtn2->Click(); }), QStringList{"Nestas condições não há o que ser impresso."});
    t->bbSelVend->Click();
    EXPECT_EQ(t->Panel20->Caption(), "Qtde Total: 1");
    // "Alternativo" lists the product by its alternative supplier.
    t->cbTipoForn->SetItemIndex(2);
    t->bbSelVend->Click();
    // With no alternative supplier row yet, the "Alternativo" filter lists nothing.
    EXPECT_EQ(t->Panel20->Caption(), "Qtde Total: 0");
    tdb.exec("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpecodproforn, fpemult, fpeqtmaster) "
             "values (1, 100, 6, 'A', 'B-100', 1, 1)");
    t->bbSelVend->Click();
    EXPECT_EQ(t->Panel20->Caption(), "Qtde Total: 1");
    // The alternative row of supplier 6 is what gets listed, so the supplier column shows its
    // value.
    EXPECT_EQ(t->QRelPro.FieldByName("fornecedor")->AsString(), "FB");
    t->EditForCod->SetText(QStringLiteral("5"));
    t->bbSelVend->Click();
    // Supplier 5 has no alternative row, so combining it with "Alternativo" lists nothing. Back on
    // "all kinds", it lists the product by its principal row.
    EXPECT_EQ(t->Panel20->Caption(), "Qtde Total: 0");
    t->cbTipoForn->SetItemIndex(0);
    t->bbSelVend->Click();
    EXPECT_EQ(t->Panel20->Caption(), "Qtde Total: 1");
    EXPECT_EQ(t->QRelPro.FieldByName("fornecedor")->AsString(), "FA");
    t->EditForCod->SetText(QStringLiteral("X"));
    // A non-numeric supplier code is refused before any query runs. The next selection, with a
    // valid code, works again.
    EXPECT_EQ(mensagens([&] { t->bbSelVend->Click(); }), QStringList{"Código inválido: 'X'"});
    t->EditForCod->SetText(QStringLiteral("5"));
    t->bbSelVend->Click();
    EXPECT_EQ(t->Panel20->Caption(), "Qtde Total: 1");

    // Printing: unavailable until the printing services register the run;
    // then the relation is the report's data.
    EXPECT_EQ(mensagens([&] { t->BitBtn2->Click(); }), QStringList{kv::RotinaIndisponivel("ExecutaRave")});
    {
        // The report needs the company row with its city.
        tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(1));
        kv::test::ImpressaoRave impressao;
        t->BitBtn2->Click();
        ASSERT_EQ(impressao.impressoes.size(), 1);
        EXPECT_EQ(impressao.impressoes[0].arquivo, "RelPro.RAV");
        // The run receives the company as its only value, and Faltam returns the expected texts
        // absent from the output, so an empty list means all were printed.
        EXPECT_EQ(impressao.impressoes[0].valores, QStringList{"1"});
        EXPECT_EQ(impressao.Faltam({"Relação de Produtos", "REFRIGERANTE COLA 2L", "R-100", "22021000", "BEBIDAS",
                                    "Total de itens:"}),
                  QStringList{});
    }

    // The export goes to the desktop under the listing's name and the time.
    QTemporaryDir casa;
    // HOME is pointed at a temporary directory so the desktop is resolved there, and
    // XDG_CONFIG_HOME is unset so it cannot redirect the lookup. Both are restored afterwards, and
    // XDG_CONFIG_HOME is set again only if it had a value.
    const QByteArray casaAntiga = qgetenv("HOME"), configAntiga = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", casa.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    QDir(casa.path()).mkpath(QStringLiteral("Desktop"));
    kv::ModalScript script;
    // In the export dialog, item 1 of the format choice is picked and the selection button
    // pressed. The result and the "&OK" answer queued next serve the dialogs that follow.
    script.with<TFormExportaArq>([](TFormExportaArq &f) {
        f.RadioGroup1->SetItemIndex(1);
        f.bbSelAb->Click();
    });
    script.result(1);
    script.press("&OK");
    t->BitBtn1->Click();
    qputenv("HOME", casaAntiga);
    if (!configAntiga.isEmpty())
        qputenv("XDG_CONFIG_HOME", configAntiga);
    const QStringList arquivos = QDir(casa.path() + "/Desktop").entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    // The file name is the listing's name, the date as dd-mm-yyyy and a six-digit time.
    EXPECT_TRUE(
        QRegularExpression(R"(^Listagem de Produtos \d\d-\d\d-\d{4} \d{6}\.txt$)").match(arquivos[0]).hasMatch())
        << arquivos[0].toStdString();
}

TEST_F(CadastroVarejo, BatchExtractListsOneLinePerInvoiceItemWithItsBatches)
{
    // Invoice data for the batch extract. Only invoice 1 (sale) and invoice 2 (purchase) are
    // company 1, inside March and not cancelled. Invoice 3 belongs to company 2, invoice 4 is
    // dated April and invoice 5 is cancelled, so each of those is excluded.
    tdb.exec("insert into par (parcod, pardes, parfan, parmuncod) values (50, 'CLIENTE X', 'CLX', 1)");
    tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'CURITIBA', 'PR')");
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id) values "
             "(10, 'VENDA', 'S', 'VE', 'NF', 1), (20, 'COMPRA', 'E', 'CO', 'NF', 1)");
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfdtemi, nfopnfcod, nfcadhorario) values "
             "(1, 1, 50, 1001, '1', '2026-03-10', 10, '2026-03-10 10:00'), "
             "(2, 1, 50, 1002, '1', '2026-03-11', 20, '2026-03-11 09:00'), "
             "(3, 2, 50, 1003, '1', '2026-03-11', 10, '2026-03-11 08:00'), "
             "(4, 1, 50, 1004, '1', '2026-04-20', 10, '2026-04-20 08:00')");
    // A cancelled invoice of the period carries nothing out of stock.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfdtemi, nfopnfcod, nfcadhorario, nfsta) "
             "values (5, 1, 50, 1005, '1', '2026-03-12', 10, '2026-03-12 08:00', 'EX')");
    tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde) values (1, 100, 500, 12), (2, 100, 500, 5), "
             "(3, 100, 500, 1), (4, 100, 500, 1), (5, 100, 500, 9)");
    tdb.exec("insert into lote (lotecod, loteprocod, lotedes, lotepartida, lotedtfab, lotedtvenc, lotelab) values "
             "(1, 100, 'L1', 'A1', '2026-01-05', '2027-01-05', 'LAB'), (2, 100, 'L2', 'B2', '2026-02-05', "
             "'2027-02-05', 'LAB')");
    // Only invoice item 1 has batches: 7 + 5 = 12 units, the item's full quantity.
    tdb.exec("insert into nfilote (nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfilotelotecod, nfiloteqtde) values "
             "(1, 100, 500, 1, 7), (1, 100, 500, 2, 5)");

    // Without a loaded product the extract asks for one to be chosen first.
    QStringList msgs = mensagens([&] { t->bbSelExtLote->Click(); });
    EXPECT_EQ(msgs, QStringList{"Selecione o produto no botão 'Buscar'. "});

    abre(100);
    t->DTPExtLoteIni->SetDate(QDate(2026, 3, 1));
    t->DTPExtLoteFim->SetDate(QDate(2026, 3, 31));
    t->bbSelExtLote->Click();
    TQuery &q = t->QueryExtLote;
    ASSERT_EQ(q.RecordCount(), 2);
    q.First();
    EXPECT_EQ(q.FieldByName("nfnum")->AsInteger(), 1001);
    // The operation shows as its type, a dash and its code.
    EXPECT_EQ(q.FieldByName("opnf")->AsString(), "VE-10");
    // A sale is an exit: 0 in, 12 out. The purchase below enters 5 and, having no batches, has a
    // null batch text.
    EXPECT_EQ(q.FieldByName("qtentr")->AsString(), "0");
    EXPECT_EQ(q.FieldByName("qtsaida")->AsString(), "12");
    EXPECT_EQ(q.FieldByName("mundes")->AsString(), "CURITIBA-PR");
    // One line per batch with match, month/year of manufacture and expiry, laboratory and
    // quantity, joined by line breaks.
    EXPECT_EQ(q.FieldByName("lote")->AsString(),
              "* PART: A1 FAB:01/26 VENC: 01/27 FAB: LAB QT: 7.\n* PART: B2 FAB:02/26 VENC: 02/27 FAB: LAB QT: 5.");
    q.Next();
    EXPECT_EQ(q.FieldByName("nfnum")->AsInteger(), 1002);
    EXPECT_EQ(q.FieldByName("qtentr")->AsString(), "5");
    EXPECT_TRUE(q.FieldByName("lote")->IsNull());

    QStringList chamadas;
    // The print manager is stubbed to record which report was asked for and with what parameters.
    kv::MostraGerenciadorImpressao = [&](const QString &relatorio, const QString &parametros) {
        chamadas << relatorio + "|" + parametros;
    };
    t->bbImprExtLote->Click();
    // The report gets the company, the period as dd/mm/yyyy and the product code as parameters.
    EXPECT_EQ(chamadas, QStringList{"EXTRATO_LOTE|P_EMP=1&P_DTDE=01/03/2026&P_DTATE=31/03/2026&P_PRO=100"});
}

} // namespace
