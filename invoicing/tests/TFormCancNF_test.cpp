// The cancellation screen: which invoices it offers, the reason it asks
// for, a cancellation with the order made available again, and the
// dot-matrix receipt of a cancelled invoice.

#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TQuery.h"
#include "invoicing/cancellation/ComprovanteCancelamento.h"
#include "invoicing/cancellation/TFormCancNF.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/tests/ApoioRetaguardaPedido.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The receipt of a cancelled invoice 910 of customer 50 (with its address),
// loading 77, and its receivable: `parcelas` instalments of 10.00 each,
// the first due 2024-06-01, one more each day, by collection type 2.
void notaCancelada(const kv::test::TestDatabase &tdb, int parcelas)
{
    // Gives partner 50 the document numbers and the delivery address that the receipt prints, and
    // adds invoice 910 already in status EX: number 1234, series 1, issued 2024-05-02, loading 77.
    tdb.exec("update par set parcnpjcpf = '12345678000195', parierg = '123456' where parcod = 50;"
             "update cli set cliruaent = 'RUA A, 10', clibaient = 'CENTRO', clicepent = '13000-000', "
             "clifoneent = '1932320000' where cliparcod = 50;"
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, nfdtemi, "
             "nfcarcod) values (910, 10, 50, 1234, '1', 'EX', 212, 'P', '2024-05-02', 77)");
    // With no instalments nothing more is inserted, so the invoice has no receivable and the
    // receipt gets no debtor and no instalment rows.
    if (parcelas == 0)
        return;
    // One receivable, code 5, whose total is parcelas times 10. generate_series numbers the
    // instalments from 1, so with parcelas 30 the total is 300 and instalment g falls due on
    // 2024-05-31 plus g days, from 2024-06-01 to 2024-06-30.
    tdb.exec(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod, cprdocnum, "
                            "cprdocserie, cprvt, cprnfcod) values (10, 5, 'CRC', 50, 52, 1234, '1', %1, 910);"
                            "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, "
                            "cprpgtccod, cprpgsta) select 10, 5, g, date '2024-05-31' + g, 10, 2, 'X' from "
                            "generate_series(1, %2) g")
                 .arg(parcelas * 10)
                 .arg(parcelas));
}

// Prints the receipt of invoice `nota` to a file destination and returns the file's bytes. If the
// file cannot be read it returns an empty array, so the comparisons fail instead of anything
// throwing.
QByteArray receipt(const QString &arquivo, int nota)
{
    kv::SaidaImpressao saida(kv::DestinoArquivo, arquivo);
    saida.Abre();
    kv::ComprovanteCancelamento(saida).Imprime(nota);
    // The output is closed before the file is read back, so the whole receipt is in the file when
    // it is opened.
    saida.Fecha();
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each receipt goes to comprovante.txt inside a temporary folder that is removed with the fixture.
struct ComprovanteCancelamentoNF : ::testing::Test, kv::test::BancoFaturamento {
    QTemporaryDir pasta;
    QString arquivo() const { return pasta.filePath(QStringLiteral("comprovante.txt")); }
};

// Thirty instalments are more than one page holds, so the form feed inside the instalment list is
// exercised.
TEST_F(ComprovanteCancelamentoNF, TheReceiptOfALongReceivableMatchesItsGoldenFile)
{
    notaCancelada(tdb, 30);
    const QByteArray texto = receipt(arquivo(), 910);
    QFile esperado(kv::test::sourceDir() + QStringLiteral("/invoicing/tests/fixtures/comprovante_cancelamento.txt"));
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    // The whole output must equal the stored file byte for byte. The checks below spell out its
    // parts so that a mismatch shows where it is.
    EXPECT_EQ(texto, esperado.readAll());

    // The page map, by hand: the six set-up sequences, each line indented
    // by eight blanks, the fixed lines where the layout puts them, the form
    // feed after line 42 and the one that ends the receipt.
    const QByteArray preparo("\x1bx\x00\x1bP\x1b\x0f\x1b" "2\x1bO\x1b+B", 14);
    ASSERT_TRUE(texto.startsWith(preparo));
    // Splitting on the line feed only leaves each line with its carriage return. The last element
    // is the closing form feed, which has no line end after it.
    const QList<QByteArray> linhas = texto.mid(preparo.size()).split('\n');
    EXPECT_EQ(linhas[0], "        COMPROVANTE DE CANCELAMENTO DE NOTA FISCAL\r");
    EXPECT_EQ(linhas[1], "        NOTA: 0001234                 SERIE: 1                 DATA DE EMISSAO: 02/05/2024   "
                         "\r");
    EXPECT_EQ(linhas[3], "        CARREGAMENTO: 0000077         \r");
    EXPECT_EQ(linhas[4], " \r");
    EXPECT_EQ(linhas[5], "        \x1b" "2CLIENTE: 000000050 - MERCADO AZUL\r");
    EXPECT_EQ(linhas[7], "        C.N.P.J./C.P.F.: 12.345.678/0001-95       I.E.: 123456\r");
    EXPECT_EQ(linhas[11], "        DEVEDOR: 000000052 - PADARIA\r");
    EXPECT_EQ(linhas[13], "        FATURAS CANCELADAS\r");
    EXPECT_EQ(linhas[14], "        " + QByteArray(127, '=') + "\r");
    EXPECT_EQ(linhas[15], "        Fat.           Venc.               Valor               Cobranca                         "
                          "       \r");
    EXPECT_EQ(linhas[16], "        5-1            01/06/2024          10,00               BOLETO                           "
                          "       \r");
    // Instalments 1 to 26 fill rows 16 to 41, and instalment 27 follows the page break on row 43.
    EXPECT_EQ(linhas[41], "        5-26           26/06/2024          10,00               BOLETO                           "
                          "       \r");
    EXPECT_EQ(linhas[42], "\f\r");
    EXPECT_EQ(linhas[43], "        5-27           27/06/2024          10,00               BOLETO                           "
                          "       \r");
    EXPECT_EQ(linhas[48], "        Valor Total: 300,00\r");
    EXPECT_EQ(linhas[49], "        \r");
    EXPECT_EQ(linhas[50], "\f");
    // Instalments 27 to 30 take rows 43 to 46, and 30 instalments of 10,00 give the total of
    // 300,00 on row 48.
    EXPECT_EQ(linhas.size(), 51);
}

// Without a receivable the receipt stops after the column headings and the closing form feed. The
// debtor is printed as code zero, padded to nine digits, with an empty name.
TEST_F(ComprovanteCancelamentoNF, WithoutAReceivableTheReceiptEndsAfterTheHeadings)
{
    notaCancelada(tdb, 0);
    const QByteArray texto = receipt(arquivo(), 910);
    EXPECT_TRUE(texto.endsWith("        Fat.           Venc.               Valor               Cobranca              "
                               "                  \r\n\f"))
        << texto.right(200).toStdString();
    EXPECT_TRUE(texto.contains("        DEVEDOR: 000000000 - \r\n"));
}

// The screen over company 10's world, the printer choice answering "<Arquivo>".
struct TelaCancNF : ComprovanteCancelamentoNF {
    // The screen under test, deleted by the destructor.
    TFormCancNF *f = nullptr;
    // Every address the screen asks to open, recorded instead of being launched.
    QList<QUrl> abertos;
    TelaCancNF()
    {
        // Points the desktop folder at the temporary folder, so a file the screen writes to the
        // desktop stays there for the last test to check.
        qputenv("XDG_DESKTOP_DIR", pasta.path().toUtf8());
        // Every printer choice is accepted with the file destination, so printing writes a file
        // and no dialog is shown.
        kv::MostraEscolhaImpressora = [](const QString &) {
            return kv::EscolhaImpressora{true, kv::DestinoArquivo, 1};
        };
        kv::AbreEnderecoHook = [this](const QUrl &url) { abertos << url; };
        f = new TFormCancNF;
        kv::test::showActive(f);
    }
    // The hooks are cleared after the screen is deleted, because the address hook holds a pointer
    // to this fixture, which is about to end.
    ~TelaCancNF() override
    {
        delete f;
        kv::MostraEscolhaImpressora = {};
        kv::AbreEnderecoHook = {};
    }
    // Loads one invoice straight into the screen's query without the search. The query is closed
    // first, so opening it again runs with the new value of its first parameter.
    void carrega(int nota)
    {
        f->QueryNF.Close();
        f->QueryNF.Params[0].SetAsInteger(nota);
        f->QueryNF.Open();
    }
};

// Fifty-five candidate invoices, codes and numbers 1 to 55, issued from 2024-01-02 to 2024-02-25,
// so the newest is 55.
TEST_F(TelaCancNF, TheSearchOffersTheCompanysOwnManagerialInvoicesNewestFirstAtMostFifty)
{
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, "
             "opnf_cc_id) values (280, 'CUPOM', 'S', 'VE', 'CF', 'G', 'A', 1, 7);"
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, nfdtemi) "
             "select g, 10, 50, g, '1', 'FT', 212, 'P', date '2024-01-01' + g from generate_series(1, 55) g;"
             // Newer than all of them, and none may be offered.
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, nfdtemi) "
             "values (101, 10, 50, 101, '1', 'EX', 212, 'P', '2025-01-01'), "
             "(102, 10, 50, 102, '1', 'FT', 212, 'T', '2025-01-01'), "
             "(103, 10, 50, 103, '1', 'FT', 280, 'P', '2025-01-01'), "
             "(104, 10, 50, 104, 'ECF', 'FT', 212, 'P', '2025-01-01'), "
             "(105, 11, 50, 105, '1', 'FT', 212, 'P', '2025-01-01'), "
             "(106, 10, 50, 106, '1', 'FT', 211, 'P', '2025-01-01')");
    // Invoices 101 to 106 each differ from the candidates in one column only: status EX, emission
    // type T, operation 280, series ECF, company 11 and operation 211. All are dated 2025, so any
    // that got through would head the list.
    QStringList linhas;
    // The search for company 10 with % as its only argument. Of the 55 candidates, the first 50 by
    // date, newest first, come back, so the list runs from 55 down to 6.
    const auto busca = AbreConsulta(TFormCancNF::SQLBusca(10), QStringLiteral("%"));
    for (; !busca->Eof(); busca->Next())
        linhas << busca->FieldByName(QStringLiteral("nfcod"))->AsString();
    ASSERT_EQ(linhas.size(), 50);
    EXPECT_EQ(linhas.first(), "55");
    EXPECT_EQ(linhas.last(), "6");
    // The dialog itself lists them all without a limit of its own.
    EXPECT_EQ(kv::test::LinhasDaBusca(f->tbNovo, 1).size(), 50);
}

// The permission PERMITIR_CANCELAR_NF goes to 101, the same code passed first to
// f_realizar_faturamento.
TEST_F(TelaCancNF, AnEmptyReasonIsRefusedAndACancellationMayMakeTheOrderAvailableAgain)
{
    tdb.exec("insert into privesp values (101, 'PERMITIR_CANCELAR_NF')");
    kv::test::Pedido(tdb, 700, 50, 212, "FN", 2, 1);
    kv::test::Item(tdb, 700, 1, 101, "3", "30");
    // The order is approved and unblocked before f_realizar_faturamento invoices it. The new
    // invoice's code is read from its result.
    tdb.exec("update pv set pvsit = 'APROVADO', pvbloq = 'N' where pvcod = 700");
    const int nota = valor("select frfnfcod from f_realizar_faturamento(101, 10, 700, 0, localtimestamp, "
                           "localtimestamp, 0, 0, 0)")
                         .toInt();
    // Choosing the invoice in the search enables only cancelling and opens the reason for typing.
    kv::test::EscolheNaBusca(f->tbNovo, QStringLiteral("nfcod"), nota);
    ASSERT_TRUE(f->tbCancelar->isEnabled());
    EXPECT_FALSE(f->tbNovo->isEnabled());
    EXPECT_FALSE(f->tbImprimir->isEnabled());
    EXPECT_FALSE(f->MemoObs->ReadOnly());
    EXPECT_EQ(f->EditOpNFDes->Text(), "VENDA G");
    EXPECT_EQ(f->EditCliDes->Text(), "MERCADO AZUL");
    {
        // First attempt, with the reason still empty. Sim answers the confirmation and OK the
        // refusal; the invoice stays FT and cancelling stays enabled.
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        f->tbCancelar->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "Informe o motivo do cancelamento.");
        EXPECT_EQ(script.last().flags, 4);
        EXPECT_EQ(valor(QStringLiteral("select nfsta from nf where nfcod = %1").arg(nota)), "FT");
        EXPECT_TRUE(f->tbCancelar->isEnabled());
    }
    // A single blank is enough for the reason to pass the check.
    f->MemoObs->SetText(QStringLiteral(" "));
    kv::ModalScript script;
    // Four dialogs in order: the confirmation, the question whether to make the order available
    // again, the new order's number, and the success message.
    script.press("&Sim").press("&Sim").press("&OK").press("&OK");
    f->tbCancelar->Click();
    ASSERT_EQ(script.shown().size(), 4u);
    EXPECT_EQ(script.shown()[1].text.section('\n', 1), "Deseja disponibilizar esse pedido para novo faturamento?");
    // The highest order code is the order created by the second Sim.
    const QString novo = valor("select max(pvcod) from pv");
    EXPECT_TRUE(script.shown()[2].text.endsWith(" - Novo pedido: " + novo)) << script.shown()[2].text.toStdString();
    EXPECT_EQ(script.shown()[3].text.section('\n', 1), "Nota Fiscal Cancelada com sucesso");
    // The invoice and the original order both end in EX, while the new order is AP.
    EXPECT_EQ(valor(QStringLiteral("select nfsta || ' ' || (select pvsta from pv where pvcod = 700) || ' ' || "
                                   "(select pvsta from pv where pvcod = %2) from nf where nfcod = %1")
                        .arg(nota)
                        .arg(novo)),
              "EX EX AP");
    EXPECT_EQ(valor("select pvacao from pv where pvcod = 700"), "EXCLUSAO DE PEDIDO - ");
    // After the cancellation the screen flips: cancelling is off, printing and a new search are
    // on, and the reason is read-only.
    EXPECT_FALSE(f->tbCancelar->isEnabled());
    EXPECT_TRUE(f->tbImprimir->isEnabled());
    EXPECT_TRUE(f->tbNovo->isEnabled());
    EXPECT_TRUE(f->MemoObs->ReadOnly());

    // The receipt of the invoice just cancelled goes to the file and the
    // file to the desktop's editor.
    f->tbImprimir->Click();
    // Printing, with the printer choice hooked, writes the file and asks exactly once to open it.
    ASSERT_EQ(abertos.size(), 1);
    QFile recibo(abertos[0].toLocalFile());
    ASSERT_TRUE(recibo.open(QIODevice::ReadOnly));
    // The invoice number is padded to seven digits with zeros, as in NOTA: 0001234 in the stored
    // receipt.
    EXPECT_TRUE(recibo.readAll().contains(QStringLiteral("NOTA: %1").arg(valor(QStringLiteral(
        "select lpad(nfnum::text, 7, '0') from nf where nfcod = %1").arg(nota))).toUtf8()));
}

// Invoice 910 gets a receivable of two instalments and is then set back to FT, so it is not
// cancelled. It is loaded straight into the screen's query.
TEST_F(TelaCancNF, PrintingAnInvoiceThatIsNotCancelledPrintsNothing)
{
    notaCancelada(tdb, 2);
    tdb.exec("update nf set nfsta = 'FT' where nfcod = 910");
    carrega(910);
    kv::ModalScript script;
    script.press("&OK");
    f->tbImprimir->Click();
    // Only the message appears: no address is opened and no CancelamentoNF.txt is written to the
    // desktop, which the fixture pointed at the temporary folder.
    EXPECT_EQ(script.last().text.section('\n', 1), "Não existe nada a ser impresso.");
    EXPECT_EQ(script.last().flags, 8);
    EXPECT_TRUE(abertos.isEmpty());
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("CancelamentoNF.txt"))));
}

} // namespace

namespace {

// The two answers that do not cancel: Cancelar keeps the screen open with caNone, and Não lets it
// close with caFree. The action starts as caHide, so each check proves the handler set it, and the
// invoice stays FT either way.
TEST_F(TelaCancNF, ClosingWithAnInvoiceChosenAsksWhetherToCancelItFirst)
{
    notaCancelada(tdb, 0);
    tdb.exec("update nf set nfsta = 'FT' where nfcod = 910");
    kv::test::EscolheNaBusca(f->tbNovo, QStringLiteral("nfcod"), 910);
    ASSERT_TRUE(f->tbCancelar->isEnabled());
    struct Caso {
        const char *resposta;
        TCloseAction fica;
    } const casos[] = {{"&Cancelar", caNone}, {"&Não", caFree}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.resposta);
        kv::ModalScript script;
        script.press(c.resposta);
        TCloseAction acao = caHide;
        f->FormClose(f, acao);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Deseja cancelar a nota antes de sair?");
        EXPECT_EQ(acao, c.fica);
        EXPECT_EQ(valor("select nfsta from nf where nfcod = 910"), "FT");
    }
}

} // namespace
