// "Entrada de Nota Fiscal de Produtor" headless: the header's codes locked
// by items, the item and instalment panels, the save, deletion and print from
// the screen, and the menu's refusal during a complete stock count.

#include "purchasing/producer/TFormNFProd.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/RegistroCompras.h"
#include "purchasing/tests/ApoioNFProd.h"
#include "shell/AbrirRotina.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the producer invoice screen without a display. Each test builds a TFormNFProd on the
// BancoProdutor fixture's database and calls its event handlers directly, in the order a user
// would trigger them. Any modal dialog is answered by a ModalScript queued beforehand, and the
// test then inspects the script's record of dialogs shown. corpo drops everything up to the first
// line break, so checks compare only the message body. The fixture owns the form; the menu and
// print tests clear the global pointer and hooks they set themselves.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

// Fixture joining gtest with the producer database fixture; f stays empty until abre or a test
// creates the screen.
struct TelaNFProd : ::testing::Test, kv::test::BancoProdutor {
    std::unique_ptr<TFormNFProd> f;

    // The screen is destroyed before the screen registry is cleared, so nothing registered
    // outlives the test that opened it.
    ~TelaNFProd() override
    {
        f.reset();
        kv::LimpaRegistroTelas();
    }
    // Creates the screen and shows it as the active window, then starts a new invoice so the
    // header fields take values.
    void abre()
    {
        f = std::make_unique<TFormNFProd>();
        kv::test::showActive(f.get());
        f->tbNovoClick(nullptr);
    }
    // Reads a header field of the data module's NF query by its Latin-1 name; the header checks in
    // these tests go through it.
    TField *campo(const char *nome) const { return f->DM()->QueryNF.FieldByName(QString::fromLatin1(nome)); }
    // An item typed in the panel and recorded with Enter in "C.S.T.".
    void item(const char *produto, const char *embalagem, const char *qtde, const char *total, const char *base)
    {
        f->EditPro->SetText(QString::fromLatin1(produto));
        f->EditEmbalagem->SetText(QString::fromLatin1(embalagem));
        f->CarregaEmbalagem();
        f->EditQtde->SetText(QString::fromLatin1(qtde));
        f->EditVT->SetText(QString::fromLatin1(total));
        f->EditBase->SetText(QString::fromLatin1(base));
        f->EditCFOP->SetText(QStringLiteral("1102"));
        f->EditCST->SetText(QStringLiteral("000"));
        // Every item gets CFOP 1102 and CST 000, so callers vary only product, packaging,
        // quantity, total and base.
        f->IncluiItem();
    }
};

TEST_F(TelaNFProd, WithItemsNeitherOperationNorSupplierChangeAndTheOldCodesComeBack)
{
    // Sets operation 70 and supplier 20 through their exit handlers, then records one item, so the
    // later changes meet a header locked by items.
    abre();
    campo("nfopnfcod")->SetAsInteger(70);
    f->OperacaoExit(nullptr);
    EXPECT_TRUE(f->EditOpNFDes->Text().startsWith("COMPRA DE PRODUTOR - G"));
    f->DBEditForn->SetFocus();
    campo("nfparcod")->SetAsInteger(20);
    f->FornecedorExit(nullptr);
    item("1", "11", "2", "120,00", "120,00");
    ASSERT_EQ(f->DM()->QueryNFI.RecordCount(), 1);

    // One answer is queued for each refusal; codes 71 and 21 are then tried the same way and must
    // be rolled back to 70 and 20.
    kv::ModalScript script;
    script.result(1).result(1);
    f->DBEditOpNF->SetFocus();
    campo("nfopnfcod")->SetAsInteger(71);
    f->OperacaoExit(nullptr);
    f->DBEditForn->SetFocus();
    campo("nfparcod")->SetAsInteger(21);
    f->FornecedorExit(nullptr);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(corpo(script.shown()[0]), "A operação da nota não pode ser alterada quando se tem item lançado!");
    EXPECT_EQ(script.shown()[0].flags, 8);
    EXPECT_EQ(corpo(script.shown()[1]), "O fornecedor não pode ser alterado quando se tem item lançado!");
    EXPECT_EQ(campo("nfopnfcod")->AsInteger(), 70);
    EXPECT_EQ(campo("nfparcod")->AsInteger(), 20);
}

TEST_F(TelaNFProd, TheExitDateMayBeNeitherBeforeTheEmissionNorAfterToday)
{
    abre();
    // Each case sets the exit date and leaves the field; a case with a message expects that single
    // dialog, a null message expects none. The three days sit one before, one after and one
    // between both bounds.
    const struct {
        QDate saida;
        const char *mensagem;
    } casos[] = {{QDate(2026, 12, 9), "A data de saída não pode ser anterior à data de emissão."},
                 {QDate(2026, 12, 11), "A data de saída não pode ser posterior à data atual."},
                 {QDate(2026, 12, 10), nullptr}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.saida.toString().toStdString());
        kv::ModalScript script;
        script.result(1);
        campo("nfdsai")->SetAsDateTime(QDateTime(c.saida, QTime()));
        f->DSaiExit(nullptr);
        ASSERT_EQ(script.shown().size(), c.mensagem ? 1u : 0u);
        if (c.mensagem)
            EXPECT_EQ(corpo(script.shown()[0]), QString::fromUtf8(c.mensagem));
    }
}

TEST_F(TelaNFProd, ChoosingAnOperationClearsTheSupplierAndASupplierNeedsTheOperation)
{
    abre();
    // Supplier typed before any operation: the exit shows one message and leaves nfparcod null.
    kv::ModalScript script;
    script.result(1);
    f->DBEditForn->SetFocus();
    campo("nfparcod")->SetAsInteger(20);
    f->FornecedorExit(nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.shown()[0]), "Informe a operação desta nota fiscal.");
    EXPECT_TRUE(campo("nfparcod")->IsNull());

    // With operation 70 and supplier 20 set, switching to operation 71 is expected to clear the
    // supplier again.
    campo("nfopnfcod")->SetAsInteger(70);
    f->OperacaoExit(nullptr);
    campo("nfparcod")->SetAsInteger(20);
    f->DBEditOpNF->SetFocus();
    campo("nfopnfcod")->SetAsInteger(71);
    f->OperacaoExit(nullptr);
    EXPECT_TRUE(campo("nfparcod")->IsNull());
    // A supplier of another state takes interstate entry CFOPs.
    campo("nfparcod")->SetAsInteger(21);
    // Only the field is set and no exit runs, so OrigemCFOP is expected to follow nfparcod as it
    // stands: 'I' for 21, 'E' for 20.
    EXPECT_EQ(f->OrigemCFOP(), QLatin1Char('I'));
    campo("nfparcod")->SetAsInteger(20);
    EXPECT_EQ(f->OrigemCFOP(), QLatin1Char('E'));
}

// The product list: the supplier's own products available for purchase, or
// every product of the company when the supplier is the company itself;
// the values bound by name, as the search binds them.
TEST_F(TelaNFProd, TheProductListKeepsToTheSupplierUnlessItIsTheCompany)
{
    // Puts every product in segment 1 and marks products 1 and 3 available for purchase, leaving
    // product 2 out.
    tdb.exec("insert into seg (segcod, segdes) values (1, 'GRAOS'); update pro set prosegcod = 1; "
             "update est set estdispcomp = 'S' where estprocod in (1, 3)");
    // Runs the product query text for the chosen mode on its own TQuery. Parameters are named by
    // position, and FindParam yields null for a position the chosen text lacks, so one value list
    // serves both variants. Rows become product:packaging strings, sorted so the query's order
    // does not matter.
    const auto lista = [this](bool doFornecedor, int fornecedor, int produto = 0) {
        TQuery q;
        q.SetDatabase(vuzov);
        q.SQL.SetText(TFormNFProd::SQLProdutos(doFornecedor, produto > 0));
        const QVariantList valores{QStringLiteral("%"), fornecedor, 10, fornecedor, 10, 10, produto};
        for (int i = 0; i < valores.size(); ++i)
            if (TParam *p = q.Params.FindParam(QString::number(i)))
                p->SetValue(valores[i]);
        q.Open();
        QStringList linhas;
        for (; !q.Eof(); q.Next())
            linhas << q.Fields()[0]->AsString() + QLatin1Char(':') + q.Fields()[1]->AsString();
        linhas.sort();
        return linhas;
    };
    // Beans (2) are not available for purchase; soda (3) is Bebidas'.
    EXPECT_EQ(lista(true, 20), (QStringList{"1:11", "1:12"}));
    // Supplier 21 sees only its soda; the company, 10, sees every product with each packaging,
    // beans included; asking for product 1 keeps supplier 20's two packagings of it.
    EXPECT_EQ(lista(true, 21), (QStringList{"3:31"}));
    EXPECT_EQ(lista(false, 10), (QStringList{"1:11", "1:12", "2:21", "3:31"}));
    EXPECT_EQ(lista(true, 20, 1), (QStringList{"1:11", "1:12"}));
}

TEST_F(TelaNFProd, TheItemPanelRoundsQuantitiesProposesTheDiscountAndAsksAboutTheBase)
{
    abre();
    campo("nfopnfcod")->SetAsInteger(70);
    campo("nfparcod")->SetAsInteger(20);
    // Header products 1000,00 and discount 50,00: a total of 200,00 proposes
    // a discount of 10,00; a rate proposes the base as total less discount.
    campo("nfvp")->SetAsDecimal(kv::Decimal(1000));
    campo("nfvodesc")->SetAsDecimal(kv::Decimal(50));
    // Leaving the total proposes the item's share of the header discount: 200,00 is a fifth of
    // 1000,00, and a fifth of 50,00 is 10,00.
    f->EditVT->SetText("200,00");
    f->EditVTExit(nullptr);
    EXPECT_EQ(f->EditDesc->Text(), "10,00");
    // Leaving the rate proposes the base as 200,00 less 10,00, which gives 190,00.
    f->EditAliq->SetText("18");
    f->EditAliqExit(nullptr);
    EXPECT_EQ(f->EditBase->Text(), "190,00");
    f->LimpaItem();

    // Quantity 2,6 is stored as 3.
    item("1", "11", "2,6", "120,00", "120,00");
    ASSERT_EQ(f->DM()->QueryNFI.RecordCount(), 1);
    EXPECT_EQ(f->DM()->QueryNFI.FieldByName("nfiqtde")->AsDecimal(), kv::Decimal(3));
    EXPECT_EQ(f->DM()->QueryNFI.FieldByName("nfipuvemult")->AsDecimal(), kv::Decimal(6));

    // Total 100,00, discount 10,00: base 80,00 + exempt 10,00 passes; base
    // 85,00 asks, and No writes nothing.
    const struct {
        const char *base;
        int perguntas;
        int itens;
    } casos[] = {{"80,00", 0, 2}, {"85,00", 1, 2}};
    // Base 80,00 plus exempt 10,00 equals total less discount, 90,00, so the line is written;
    // 85,00 plus 10,00 makes 95,00, the question is declined, and only product 1's line remains.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.base);
        kv::ModalScript script;
        script.result(7);
        // Removes the product-2 line that the previous case wrote, so both cases start from the
        // single product-1 item.
        f->DM()->QueryNFI.Locate("nfipprocod", 2) ? f->DM()->QueryNFI.Delete() : void();
        f->EditPro->SetText("2");
        f->EditEmbalagem->SetText("21");
        f->CarregaEmbalagem();
        f->EditQtde->SetText("1");
        f->EditVT->SetText("100,00");
        f->EditDesc->SetText("10,00");
        f->EditBase->SetText(QString::fromLatin1(c.base));
        f->EditIsento->SetText("10,00");
        f->EditCFOP->SetText("1102");
        f->EditCST->SetText("000");
        f->IncluiItem();
        EXPECT_EQ(int(script.shown().size()), c.perguntas);
        if (c.perguntas) {
            EXPECT_TRUE(corpo(script.shown()[0]).startsWith("O somatório da base de cálculo"));
            EXPECT_EQ(f->DM()->QueryNFI.RecordCount(), 1);
        } else {
            EXPECT_EQ(f->DM()->QueryNFI.RecordCount(), c.itens);
        }
    }
}

TEST_F(TelaNFProd, InstalmentsTypedOutOfOrderAreNumberedByDueDateAndZeroIsRefused)
{
    abre();
    campo("nfopnfcod")->SetAsInteger(70);
    // Fills the instalment panel with payment type 1 and records it the way Enter on the due date
    // would.
    const auto parcela = [this](const char *numero, const char *valor, const char *vencimento) {
        f->EditParcela->SetText(QString::fromLatin1(numero));
        f->EditTC->SetText("1");
        f->EditValorParc->SetText(QString::fromLatin1(valor));
        f->EditVenc->SetText(QString::fromLatin1(vencimento));
        f->VencimentoEnter();
    };
    parcela("1", "30,00", "30/05/2027");
    parcela("2", "10,00", "10/05/2027");
    parcela("3", "20,00", "20/05/2027");
    TQuery &p = f->DM()->QueryNFPg;
    QStringList lista;
    // Walks the instalments in query order: typed as 1, 2 and 3 with dues on the 30th, 10th and
    // 20th, they are expected back renumbered by due date.
    for (p.First(); !p.Eof(); p.Next())
        lista << p.FieldByName("nfpgcod")->AsString() + QLatin1Char(':')
                     + p.FieldByName("nfpgdvenc")->AsDate().toString("dd/MM");
    EXPECT_EQ(lista, (QStringList{"1:10/05", "2:20/05", "3:30/05"}));

    kv::ModalScript script;
    // Three answers are queued for two dialogs: the past due date is declined and the zero value's
    // refusal is acknowledged. The third answer must stay unused, which shows that no further
    // dialog appeared.
    script.result(7).result(6).result(1);
    parcela("4", "5,00", "01/12/2026"); // past: No
    parcela("4", "0", "01/01/2028");    // zero refused
    EXPECT_EQ(p.RecordCount(), 3);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(corpo(script.shown()[0]), "A data de vencimento é anterior à data atual.\nDeseja lançar mesmo assim?");
    EXPECT_EQ(corpo(script.shown()[1]), "O valor deve ser maior que zero.");
    EXPECT_EQ(script.remaining(), 1);
}

TEST_F(TelaNFProd, TheMenuRefusesTheScreenDuringACompleteStockCountAndOpensItOtherwise)
{
    // Registers the purchasing screens so AbrirRotina can resolve the key "formnfprod".
    kv::RegistraTelasCompras();
    // A count row for company 10 with inv_parcial 'N' and inv_sta 'AB' makes the menu refuse the
    // screen.
    tdb.exec("insert into inventario (inv_id, inv_empparcod, inv_sta, inv_parcial) values (1, 10, 'AB', 'N')");
    {
        kv::ModalScript script;
        script.result(1);
        AbrirRotina(QStringLiteral("formnfprod"));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]),
                  "Esta tela não pode ser aberta!\nEnquanto estiver aberto o processo de contagem de estoque.");
        EXPECT_EQ(script.shown()[0].flags, 8);
    }
    // The refusal leaves the global pointer null; once inv_sta changes, the same call opens the
    // screen and sets FormNFProd, which the test then deletes itself.
    EXPECT_EQ(FormNFProd, nullptr);
    tdb.exec("update inventario set inv_sta = 'FE'");
    AbrirRotina(QStringLiteral("formnfprod"));
    ASSERT_NE(FormNFProd, nullptr);
    EXPECT_TRUE(FormNFProd->Caption().startsWith("Entrada de Nota Fiscal de Produtor"));
    delete FormNFProd;
}

TEST_F(TelaNFProd, TheSaveFromTheScreenShowsTheNumberedInvoice)
{
    // Builds a complete invoice before saving: operation, supplier, one product-2 line, one
    // instalment of the same 80,00, and an observation.
    abre();
    campo("nfopnfcod")->SetAsInteger(70);
    f->OperacaoExit(nullptr);
    campo("nfparcod")->SetAsInteger(20);
    item("2", "21", "1", "80,00", "80,00");
    f->EditParcela->SetText("1");
    f->EditTC->SetText("1");
    f->EditValorParc->SetText("80,00");
    f->EditVenc->SetText("10/01/2027");
    f->VencimentoEnter();
    f->MemoObs->SetText("SAFRA");
    f->tbGravarClick(nullptr);
    // After the save the header is back in browse with number 501, with its line, instalment and
    // supplier name shown and the observation stored.
    EXPECT_EQ(f->DM()->QueryNF.State(), dsBrowse);
    EXPECT_EQ(campo("nfnum")->AsInteger(), 501);
    EXPECT_EQ(f->DM()->QueryNFI.RecordCount(), 1);
    EXPECT_EQ(f->DM()->QueryNFPg.RecordCount(), 1);
    EXPECT_EQ(f->EditFornDes->Text(), "ALIMENTOS SA");
    EXPECT_EQ(noBanco("select nfobs from nf"), "SAFRA");

    // A deletion asks, then reports; a second one is refused.
    kv::ModalScript script;
    // The answers confirm the deletion, acknowledge its report, then acknowledge the refusal that
    // the second deletion shows.
    script.result(6).result(1).result(1);
    f->tbExcluirClick(nullptr);
    f->tbExcluirClick(nullptr);
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(corpo(script.shown()[1]), "Nota Excluída.");
    EXPECT_EQ(corpo(script.shown()[2]), "Esta Nota Fiscal já foi excluída!");
}

// The print goes to the invoice print dispatcher with the invoice's
// conditions and the port chosen; a cancelled printer choice prints nothing.
TEST_F(TelaNFProd, PrintSendsTheInvoiceToTheDispatcherWithThePortChosen)
{
    // Stores a complete producer invoice through NotaProdutor, expecting an empty error string,
    // and keeps its code for MostraNota.
    const int nfcod = [this] {
        kv::test::NotaProdutor n;
        n.completa();
        EXPECT_EQ(n.grava(), QString());
        return n.nfcod();
    }();
    QStringList impressoes;
    // Replaces the print dispatcher with a recorder that joins the arguments the test checks;
    // three string arguments are ignored.
    kv::ImprimeNotaFiscalHook = [&](const QString &empresa, const QString &nota, const QString &item,
                                    const QString &numero, const QString &serie, QChar natureza,
                                    const QString &impressora, const QString &, const QString &, const QString &,
                                    bool layout, bool rascunho) {
        impressoes << QStringList{empresa, nota, item, numero, serie, QString(natureza), impressora,
                                  QString::number(layout), QString::number(rascunho)}
                          .join(QLatin1Char('|'));
    };
    bool escolhe = false;
    // The printer choice answers with escolhe, port LPT1 and 1; escolhe is false for the first
    // print, which makes it a cancelled choice.
    kv::MostraEscolhaImpressora = [&escolhe](const QString &) {
        return kv::EscolhaImpressora{escolhe, QStringLiteral("LPT1"), 1};
    };
    f = std::make_unique<TFormNFProd>();
    kv::test::showActive(f.get());
    f->MostraNota(nfcod);
    f->tbImprimirClick(nullptr);
    escolhe = true;
    f->tbImprimirClick(nullptr);
    // Both hooks are emptied before the checks, so no later test calls into this test's captured
    // locals.
    kv::ImprimeNotaFiscalHook = {};
    kv::MostraEscolhaImpressora = {};
    // A single line is expected: the cancelled choice printed nothing, and the second print
    // carries company 10, the supplier and number conditions, series '3', nature 'E', LPT1, layout
    // 1 and no draft.
    EXPECT_EQ(impressoes, QStringList{"10|nfparcod = 20||nfnum = 501|nfserie = '3'|E|LPT1|1|0"});
}

} // namespace
