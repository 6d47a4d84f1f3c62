// "Importar XML" of the import invoice screen, headless: a declaration file
// read into one item per good, the file name that one live invoice may
// hold, and an item read from the file completed through the add-item
// dialog (a scripted stand-in here) and saved with the invoice.

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/entry/GravacaoEntrada.h"
#include "purchasing/import/TDMImportacao.h"
#include "purchasing/import/TFormNFImportacao.h"
#include "purchasing/tests/ApoioDeclaracaoImportacao.h"
#include "purchasing/tests/ApoioImportacao.h"
#include "shell/RegistroTelas.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kv::test;

// Keeps the text after the first newline, e.g. "A\nB\nC" gives "B\nC", so the tests compare only
// the message body and not the first line of the dialog text.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

// Fixture holding the invoice form, a temporary folder for declaration files and the replaced
// static item-dialog hook; the database setup and tdb come from BancoImportacao.
struct TelaDeclaracaoImportacao : ::testing::Test, BancoImportacao {
    // Created only after the hook is replaced and reset before the hook is restored, so the form
    // never runs against the real dialog.
    std::unique_ptr<TFormNFImportacao> f;
    // QTemporaryDir removes its folder when destroyed, so the files written by arquivo last only
    // for one test.
    QTemporaryDir pasta;
    // What the stand-in dialog was handed, and how it answers.
    kv::ItemDialogoImportacao recebido;
    // When empty, the hook returns false, which the screen treats as a cancelled dialog.
    std::function<bool(kv::ItemDialogoImportacao &)> responde;
    // Member initialisers run before the constructor body, so this copy holds the hook as it was
    // before the fixture replaced it; the destructor puts it back.
    const std::function<bool(TFormNFImportacao &, kv::ItemDialogoImportacao &)> dialogoReal =
        TFormNFImportacao::DialogoItem;

    TelaDeclaracaoImportacao()
    {
        // Pins the clock through tdb so that dates the screen fills in are the same on every run.
        FixaRelogio(tdb, QStringLiteral("2026-12-10 15:00:00-03"));
        // The CST '100' and CFOP 3102 rows must exist because the last test answers the dialog
        // with those codes and then saves the items.
        tdb.exec("insert into cst (cstcod, cstorigem, csttributacao) values ('100', '1', 'ESTRANGEIRA TRIBUTADA'); "
                 "insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values (3102, 'COMPRA DO EXTERIOR', 'E', "
                 "'F')");
        // Installed before the form is created, so every dialog call made by this form reaches the
        // lambda.
        TFormNFImportacao::DialogoItem = [this](TFormNFImportacao &tela, kv::ItemDialogoImportacao &item) {
            EXPECT_EQ(&tela, f.get());
            // The item is copied before responde edits it, so recebido shows what the screen
            // preset and not what the test answered.
            recebido = item;
            return responde && responde(item);
        };
        f = std::make_unique<TFormNFImportacao>();
        showActive(f.get());
    }
    // The order matters: the form is destroyed while the test hook is still installed, then the
    // hook is restored, then the screen registry is cleared for the next test.
    ~TelaDeclaracaoImportacao() override
    {
        f.reset();
        TFormNFImportacao::DialogoItem = dialogoReal;
        kv::LimpaRegistroTelas();
    }
    // Reads the header query QNF, and item reads the items query QNFI; both act on the current
    // record, so item values depend on where the cursor stands.
    TField *campo(const char *nome) const { return f->DM()->QNF.FieldByName(QString::fromLatin1(nome)); }
    TField *item(const char *nome) const { return f->DM()->QNFI.FieldByName(QString::fromLatin1(nome)); }
    kv::EditBase *editItem(const char *nome) const { return f->editItem(QString::fromLatin1(nome)); }
    // A new invoice of Alimentos (20) under the operation.
    void cabecalho(int operacao = 66, int fornecedor = 20)
    {
        // Starts a new invoice in insert state; tbImportar is enabled only in that state.
        f->tbNovo->Click();
        // Zero skips the operation, which the first test uses to reach the missing-operation
        // message.
        if (operacao > 0) {
            campo("nfopnfcod")->SetAsInteger(operacao);
            // AplicarOperacao is called after the field is set so that the screen takes on the
            // operation's settings.
            f->AplicarOperacao();
        }
        // Zero leaves the supplier empty for the missing-supplier case.
        if (fornecedor > 0)
            campo("nfparcod")->SetAsInteger(fornecedor);
    }
    // Writes the XML under the temporary folder and returns the full path handed to the file
    // dialog.
    QString arquivo(const QString &nome, const QByteArray &xml) { return GravaDeclaracao(pasta.path(), nome, xml); }
    // "Importar XML" with the file chosen in the dialog (none: the dialog
    // is cancelled); the texts of the boxes shown.
    QStringList importa(const QString &caminho)
    {
        // Answers modal dialogs in the order they appear: first the file dialog through the
        // callback, then up to two message boxes with OK.
        kv::ModalScript script;
        // An empty path rejects the file dialog; otherwise the dialog is pointed at the file's
        // folder, the file is selected and the dialog is accepted.
        script.call([caminho](QDialog &d) {
            auto &dialogo = dynamic_cast<QFileDialog &>(d);
            EXPECT_EQ(dialogo.windowTitle(), "Selecione o arquivo a importar");
            if (caminho.isEmpty()) {
                d.done(QDialog::Rejected);
                return;
            }
            dialogo.setDirectory(QFileInfo(caminho).path());
            dialogo.selectFile(caminho);
            d.done(QDialog::Accepted);
        });
        script.press("&OK").press("&OK");
        f->tbImportarClick(f->tbImportar);
        QStringList textos;
        // Starts at one to skip the file dialog entry, so the list holds only message box bodies;
        // an empty list means the import showed no message.
        for (size_t i = 1; i < script.shown().size(); ++i)
            textos << corpo(script.shown()[i]);
        return textos;
    }
};

TEST_F(TelaDeclaracaoImportacao, ImportWantsAnOperationNotManagerialOnlyAndASupplierFirst)
{
    const struct {
        int operacao, fornecedor;
        const char *mensagem;
    } casos[] = {
        {0, 20, "Informe a operação de nota fiscal antes de importar o arquivo XML."},
        {60, 20, "Só é possivel importar arquivos XML se a operação for \"Contábil\" ou \"Gerencial Contábil\"."},
        {66, 0, "Informe o Fornecedor da nota fiscal antes de importar o arquivo XML."},
    };
    // Each case starts a fresh invoice; the button stays enabled, so the checks run inside the
    // click handler.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        cabecalho(c.operacao, c.fornecedor);
        EXPECT_TRUE(f->tbImportar->Enabled());
        kv::ModalScript script;
        script.press("&OK");
        f->tbImportarClick(f->tbImportar);
        // Exactly one dialog, the message, proves the file dialog never opened.
        ASSERT_EQ(script.shown().size(), 1u) << "no file dialog";
        EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.mensagem));
        // Cancelling the insert lets the next case's tbNovo start clean, and after the loop it
        // leaves the invoice outside insert state.
        f->DM()->QNF.Cancel();
    }
    EXPECT_FALSE(f->tbImportar->Enabled()) << "only while inserting";
}

TEST_F(TelaDeclaracaoImportacao, FourGoodsBecomeItemsOneToFourInFileOrderWithoutAProduct)
{
    cabecalho();
    // A rejected file dialog shows no message and adds no items.
    EXPECT_EQ(importa(QString()), QStringList()) << "no file chosen: nothing happens";
    EXPECT_EQ(f->DM()->QNFI.RecordCount(), 0);
    const QString caminho =
        arquivo(QStringLiteral("DI 2612345678.xml"), DeclaracaoXML(AdicoesDI(), ComplementoLayout1()));
    EXPECT_EQ(importa(caminho), QStringList());
    TQuery &nfi = f->DM()->QNFI;
    // The declaration has two additions with two goods each: A and B in addition 1, C and D in
    // addition 2.
    ASSERT_EQ(nfi.RecordCount(), 4);
    const struct {
        const char *descricao, *valor, *unitario, *outras;
        int adicao;
    } esperado[] = {{"PRODUTO A", "1453.5", "145.35", "174.84", 1},
                    {"PRODUTO B", "4360.5", "145.35", "524.51", 1},
                    {"PRODUTO C", "660.80000001", "220.26666667", "82.32", 2},
                    {"PRODUTO D", "991.2", "660.8", "123.48", 2}};
    // seq starts at 1 and follows the file's order, which is both the expected nfiseq and, minus
    // one, the row in esperado.
    int seq = 1;
    for (nfi.First(); !nfi.Eof(); nfi.Next(), ++seq) {
        const auto &e = esperado[seq - 1];
        SCOPED_TRACE(e.descricao);
        EXPECT_EQ(item("nfiseq")->AsInteger(), seq);
        EXPECT_EQ(item("prodes")->AsString(), e.descricao);
        // Product and packaging stay null; they are filled later through the item dialog.
        EXPECT_TRUE(item("nfiprocod")->IsNull());
        EXPECT_TRUE(item("nfiuvecod")->IsNull());
        // The unit cost times the quantity, as the reader gives them.
        EXPECT_EQ(item("nfivl")->AsDecimal(), kv::Decimal::fromString(QString::fromLatin1(e.valor)));
        EXPECT_EQ(item("nfivlunit")->AsDecimal(), kv::Decimal::fromString(QString::fromLatin1(e.unitario)));
        EXPECT_EQ(item("nfivloutrasdesp")->AsDecimal(), kv::Decimal::fromString(QString::fromLatin1(e.outras)));
        EXPECT_EQ(item("nfiimpnumadicao")->AsInteger(), e.adicao);
        EXPECT_EQ(item("nfiimpdecimportnum")->AsString(), "2612345678");
        EXPECT_EQ(item("nfiimpdecimportdt")->AsDateTime().date(), QDate(2026, 11, 20));
        EXPECT_EQ(item("nfiforparcod")->AsInteger(), 20);
        // The part of the ICMS base that is neither value, IPI nor the
        // other expenses.
        EXPECT_EQ(item("nfivloutrasdespforn")->AsDecimal(), item("nfibcicms")->AsDecimal() -
                                                                 item("nfivlipi")->AsDecimal() -
                                                                 item("nfivl")->AsDecimal() -
                                                                 item("nfivloutrasdesp")->AsDecimal());
    }
    // Only the file name is kept, without the temporary folder's path.
    EXPECT_EQ(campo("nfarquivoxml")->AsString(), "DI 2612345678.xml");
    EXPECT_EQ(campo("nfpesoliq")->AsDecimal(), kv::Decimal::fromString(u"1234.5"));
    EXPECT_EQ(campo("nfbcicms")->AsDecimal(), kv::Decimal(8000));
    // The sum of the items' other expenses: 174.84 + 524.51 + 82.32 + 123.48 = 905.15.
    EXPECT_EQ(campo("nfvloutrasdesp")->AsDecimal(), kv::Decimal::fromString(u"905.15"));
    EXPECT_EQ(campo("nfvl")->AsDecimal(), kv::Decimal(8000)) << "the ICMS base when there is one";
    // The label rounds to two decimals in Brazilian format, while the field keeps the 0.00000001
    // from product C.
    EXPECT_EQ(f->lbTotalVlProdutos->Caption(), "Valor Produtos: 7.466,00");
    // Product C's value carries the unit cost's eight decimals; the header's
    // products are the sum of the very same values, so the save's check of
    // header against items holds.
    EXPECT_EQ(campo("nfvlpro")->AsDecimal(), kv::Decimal::fromString(u"7466.00000001"));
    // An empty string means the header's products total equals the sum of the items' nfivl.
    EXPECT_EQ(kv::ConfereTotaisCabecalho(f->DM()->QNF, nfi, {{"Vl Produtos", "nfvlpro", "nfivl"}}), QString());
    EXPECT_EQ(f->PageControl1->ActivePage(), f->tbsItens);
    EXPECT_FALSE(f->tbImportar->Enabled()) << "the invoice has items now";
    EXPECT_TRUE(f->DaDeclaracao);

    // The items are the file's: leaving the rate fields computes nothing,
    // but the IPI, computed for them too.
    const std::pair<const char *, const char *> painel[] = {
        {"EditValor", "1000,00"}, {"EditAliqICMS", "18,00"}, {"EditBCICMS", "800,00"}, {"EditAliqPis", "2,10"},
        {"EditBCPis", "1000,00"}, {"EditAliqII", "14,00"},   {"EditBCII", "1000,00"},  {"EditAliqIPI", "10,00"},
        {"EditBCIPI", "1000,00"}};
    // Only the text is set here; the OnExit calls below fire the handlers that compute values.
    for (const auto &[nome, texto] : painel)
        editItem(nome)->SetText(QString::fromLatin1(texto));
    for (const char *nome : {"EditAliqICMS", "EditBCICMS", "EditAliqPis", "EditBCPis", "EditAliqII", "EditBCII",
                             "EditBCIPI", "EditValor"})
        editItem(nome)->OnExit(editItem(nome));
    for (const char *nome : {"EditVLICMS", "EditVlOutros", "EditVlPis", "EditVlII"})
        EXPECT_EQ(editItem(nome)->Text(), "") << nome;
    // The IPI is still computed for declaration items: 1000,00 × 10% = 100,00.
    EXPECT_EQ(editItem("EditVLIPI")->Text(), "100,00");

    // A new invoice reads files again.
    f->DM()->QNF.Cancel();
    // A new invoice clears DaDeclaracao, so the rate fields compute again.
    f->tbNovo->Click();
    EXPECT_FALSE(f->DaDeclaracao);
}

// One file name, one live invoice: refused while an invoice holds it, read
// once that invoice is deleted.
TEST_F(TelaDeclaracaoImportacao, AFileOfALiveInvoiceIsRefusedUntilThatInvoiceIsDeleted)
{
    // An invoice with status 'SA' that already holds this file name, number 321, which the refusal
    // message quotes.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, "
             "nfarquivoxml) values (950, 10, 20, 321, '2', 'SA', 66, 'P', 'DI 2612345678.xml')");
    const QString caminho =
        arquivo(QStringLiteral("DI 2612345678.xml"), DeclaracaoXML(AdicoesDI(), ComplementoLayout1()));
    cabecalho();
    EXPECT_EQ(importa(caminho),
              QStringList{"O arquivo: \"DI 2612345678.xml\" já foi utilizado na nota fiscal número: 321"});
    // The refused file leaves no items and no file name on the new invoice.
    EXPECT_EQ(f->DM()->QNFI.RecordCount(), 0);
    EXPECT_TRUE(campo("nfarquivoxml")->IsNull());
    EXPECT_FALSE(f->DaDeclaracao);
    // With the status changed to 'EX', the same file name no longer counts as used.
    tdb.exec("update nf set nfsta = 'EX' where nfcod = 950");
    EXPECT_EQ(importa(caminho), QStringList());
    EXPECT_EQ(f->DM()->QNFI.RecordCount(), 4);
}

// A file the reader refuses leaves the invoice as it was; one whose good
// cannot be copied keeps the goods copied before it.
TEST_F(TelaDeclaracaoImportacao, AFileThatCannotBeReadLeavesTheInvoiceAsItWas)
{
    cabecalho();
    // The third argument leaves the dataRegistro node out of the file; the reader's message is
    // shown as it is.
    EXPECT_EQ(importa(arquivo(QStringLiteral("sem data.xml"),
                              DeclaracaoXML(AdicoesDI(), QString(), {QStringLiteral("dataRegistro")}))),
              QStringList{QString::fromUtf8("Nó: dataRegistro não encontrado no nó: declaracaoImportacao")});
    EXPECT_EQ(f->DM()->QNFI.RecordCount(), 0);
    EXPECT_TRUE(campo("nfarquivoxml")->IsNull());
    // The button stays enabled because the invoice still has no items.
    EXPECT_TRUE(f->tbImportar->Enabled());
    std::vector<AdicaoDI> adicoes = AdicoesDI();
    // A non-integer addition number; the conversion error text is shown unchanged.
    adicoes[1].numero = QStringLiteral("2B");
    EXPECT_EQ(importa(arquivo(QStringLiteral("adicao.xml"), DeclaracaoXML(adicoes, QString()))),
              QStringList{"'2B' is not a valid integer value"});
    TQuery &nfi = f->DM()->QNFI;
    // The first addition's two goods were written before the second addition failed, and they are
    // not rolled back.
    ASSERT_EQ(nfi.RecordCount(), 2) << "the first addition's goods stay";
    nfi.Last();
    EXPECT_EQ(item("prodes")->AsString(), "PRODUTO B");
    // The items query is left in browse, with no half-inserted record.
    EXPECT_EQ(nfi.State(), dsBrowse);
}

// The dialog is preset with the customs data last used and completes the
// item under the cursor; both items completed, the invoice saves.
TEST_F(TelaDeclaracaoImportacao, AnItemFromTheFileIsCompletedThroughTheDialogAndSaved)
{
    std::vector<AdicaoDI> adicoes = AdicoesDI();
    // Keeping only the first addition gives two items, A and B.
    adicoes.resize(1);
    cabecalho();
    ASSERT_EQ(importa(arquivo(QStringLiteral("DI 1.xml"), DeclaracaoXML(adicoes, ComplementoLayout1()))),
              QStringList());
    TQuery &nfi = f->DM()->QNFI;
    ASSERT_EQ(nfi.RecordCount(), 2);

    // Without a supplier there is no dialog.
    campo("nfparcod")->Clear();
    {
        kv::ModalScript script;
        script.press("&OK");
        f->DBGrid2DblClick(f->DBGrid2);
        EXPECT_EQ(corpo(script.last()), "Selecione o Fornecedor");
    }
    campo("nfparcod")->SetAsInteger(20);

    // Cancelled: nothing changes.
    responde = nullptr;
    nfi.First();
    f->DBGrid2DblClick(f->DBGrid2);
    EXPECT_TRUE(item("nfiprocod")->IsNull());

    const struct {
        int produto, embalagem, mult;
        const char *descricao, *local;
    } completos[] = {{1, 11, 6, "ARROZ", "SANTOS"}, {2, 21, 10, "FEIJAO", "PARANAGUA"}};
    // The first item is completed by double-click (the cursor is on the first row), the second by
    // F2 on the grid after moving to the last row.
    for (const auto &c : completos) {
        SCOPED_TRACE(c.descricao);
        // Captures c by reference; this is safe only because the dialog is triggered inside the
        // same loop pass.
        responde = [&c](kv::ItemDialogoImportacao &i) {
            i.produto = c.produto;
            i.embalagem = c.embalagem;
            i.multiplicador = kv::Decimal(c.mult);
            i.cst = QStringLiteral("100");
            i.cfop = QStringLiteral("3102");
            i.cstIPI = QStringLiteral("00");
            i.cstPisCofins = QStringLiteral("50");
            i.exportador = QStringLiteral("EXP-9");
            i.uf = QStringLiteral("SP");
            i.local = QString::fromLatin1(c.local);
            i.dataDesembaraco = QStringLiteral("28/11/2026");
            return true;
        };
        if (c.produto == 1) {
            f->DBGrid2DblClick(f->DBGrid2);
            // On the first call no customs data has been used yet, so the preset is empty.
            EXPECT_EQ(recebido.local, "") << "nothing remembered yet";
        } else {
            // F2 on the second item.
            nfi.Last();
            // The items page is made active before F2 is sent to the grid.
            f->PageControl1->SetActivePage(f->tbsItens);
            key(Qt::Key_F2, Qt::NoModifier, QString(), f->DBGrid2);
            // The second call is preset with the values the first item was answered with.
            EXPECT_EQ(recebido.local, "SANTOS") << "the first item's clearance offered again";
            EXPECT_EQ(recebido.exportador, "EXP-9");
        }
        // The answers land on the record under the cursor, the one the dialog was opened for.
        EXPECT_EQ(item("nfiprocod")->AsInteger(), c.produto);
        EXPECT_EQ(item("nfiuvecod")->AsInteger(), c.embalagem);
        EXPECT_EQ(item("nfiuvemult")->AsInteger(), c.mult);
        EXPECT_EQ(item("prodes")->AsString(), c.descricao);
        EXPECT_EQ(item("nfiimplocaldesembaraco")->AsString(), c.local);
    }
    EXPECT_EQ(nfi.RecordCount(), 2);

    // What the user corrects before saving: the IPI of the statement
    // against the items', the volumes, the payment.
    campo("nfvlipi")->SetAsDecimal(kv::Decimal::fromString(u"290.70"));
    campo("nfvol")->SetAsInteger(2);
    campo("nfespecievolume")->SetAsString(QStringLiteral("CAIXA"));
    campo("nfnumeracaovolume")->SetAsString(QStringLiteral("1-2"));
    campo("nfdtemi")->SetValue(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    campo("nfdtsai")->SetValue(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    // The single installment of 8000 equals the invoice value nfvl.
    NotaImportacao::linha(f->DM()->QCPRPg, {{"cprpgtccod", 1}, {"cprpgv", 8000}, {"cprpgdvenc", QDate(2027, 1, 10)}});
    kv::ModalScript script;
    // One confirmation is answered Sim; the assertion prints the dialog text if any other dialog
    // appears.
    script.press("&Sim");
    f->tbGravarClick(f->tbGravar);
    ASSERT_EQ(script.shown().size(), 1u) << script.last().text.toStdString();
    EXPECT_EQ(f->DM()->QNF.State(), dsBrowse);
    // The saved header keeps the file name and the value 8000.
    EXPECT_EQ(noBanco("select concat_ws('|', nfnum, nfarquivoxml, nfvl) from nf"), "101|DI 1.xml|8000");
    // nfiaprovcredicms is 'S' on both rows, although the dialog answers never set it.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', nfiseq, nfiprocod, nfiuvecod, nfiuvemult, nficstcod, "
                      "nficfopcod, nficstipicod, nficstpiscofinscod, nfiimpcodexportador, nfiimpufdesembaraco, "
                      "nfiimplocaldesembaraco, nfiimpdtdesembaraco, nfiaprovcredicms), '; ' order by nfiseq) from nfi"),
              "1 1 11 6 100 3102 00 50 EXP-9 SP SANTOS 2026-11-28 S; "
              "2 2 21 10 100 3102 00 50 EXP-9 SP PARANAGUA 2026-11-28 S");
}

} // namespace
