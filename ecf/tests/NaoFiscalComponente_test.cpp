// Non-fiscal receipts, linked coupons, managerial reports sent in chunks,
// readings and the detail-memory operations through the component.
#include "ecf/tests/ApoioComponente.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using kv::test::dec;

using kv::test::mensagemDe;

using NaoFiscalTest = kv::test::ComponenteAtivoFixture;

TEST_F(NaoFiscalTest, ReportAndLinkedCouponLinesGoInChunksOfMaxLinhasBuffer)
{
    // With MaxLinhasBuffer 2, the five lines are sent in chunks.
    ecf->Driver().MaxLinhasBuffer = 2;
    const QString texto = "L1\nL2\nL3\nL4\nL5";
    ecf->LinhaRelatorioGerencial(texto, 0);
    // Report chunks hold 2, 2 and 1 lines, each line ending in \n, with the bitmap index after the
    // '|'.
    EXPECT_EQ(driver().Chamadas, (QStringList{"LinhaRelatorioGerencial(L1\nL2\n|0)", "LinhaRelatorioGerencial(L3\nL4\n|0)",
                                              "LinhaRelatorioGerencial(L5\n|0)"}));
    driver().Chamadas.clear();
    ecf->LinhaCupomVinculado(texto);
    // Linked-coupon chunks come as 1, 2 and 2 lines, ending in \r\n instead.
    EXPECT_EQ(driver().Chamadas, (QStringList{"LinhaCupomVinculado(L1\r\n)", "LinhaCupomVinculado(L2\r\nL3\r\n)",
                                              "LinhaCupomVinculado(L4\r\nL5\r\n)"}));
    // Without a buffer limit the line goes whole, tags translated.
    ecf->Driver().MaxLinhasBuffer = 0;
    ecf->Driver().Colunas = 6;
    driver().Chamadas.clear();
    ecf->LinhaRelatorioGerencial("<ad>x</ad>", 2);
    // The <ad> tag is translated so that x sits in the last of the 6 columns, after five spaces.
    EXPECT_EQ(driver().Chamadas, QStringList{"LinhaRelatorioGerencial(     x|2)"});
    // ComandoLOG keeps the caller's text, tags untranslated.
    EXPECT_EQ(ecf->Driver().ComandoLOG, "LinhaRelatorioGerencial( \"<ad>x</ad>\", 2 )");
}

TEST_F(NaoFiscalTest, AReportChunkIsResentOnceWhenThePrinterClosedTheReport)
{
    ecf->AbreRelatorioGerencial(3);
    ecf->Driver().MaxLinhasBuffer = 2;
    // The time-out of 2 must come back unchanged after the resend.
    ecf->SetTimeOut(2);
    int reaberturas = 0;
    ecf->OnDepoisAbreRelatorioGerencial = [&](int indice) { reaberturas += indice; };

    // The printer closed the report on its own: reopened, the chunk resent.
    driver().Chamadas.clear();
    driver().Falhas = {"LinhaRelatorioGerencial"};
    driver().EstadoApos.erase("LinhaRelatorioGerencial");
    // One failure with no state set afterwards, and the printer reports free: the component reads
    // this as the report having been closed.
    driver().estado = estLivre;
    ecf->LinhaRelatorioGerencial("A\nB\nC", 0);
    // The failed chunk, the reopening with the report's index 3, the same chunk again, then the
    // remaining line.
    EXPECT_EQ(driver().Chamadas, (QStringList{"LinhaRelatorioGerencial(A\nB\n|0)", "AbreRelatorioGerencial(3)",
                                              "LinhaRelatorioGerencial(A\nB\n|0)", "LinhaRelatorioGerencial(C\n|0)"}));
    // The after-open event fires once, with index 3.
    EXPECT_EQ(reaberturas, 3);
    EXPECT_EQ(ecf->TimeOut(), 2);

    // Still in the report: the driver's message, nothing resent.
    driver().Chamadas.clear();
    driver().Falhas = {"LinhaRelatorioGerencial"};
    // The printer is still in the report, so the driver's error passes unchanged and only one
    // chunk is sent.
    EXPECT_EQ(mensagemDe([&] { ecf->LinhaRelatorioGerencial("A\nB\nC", 0); }), "LinhaRelatorioGerencial falhou");
    EXPECT_EQ(driver().Chamadas, QStringList{"LinhaRelatorioGerencial(A\nB\n|0)"});
    EXPECT_EQ(ecf->TimeOut(), 2);
}

TEST_F(NaoFiscalTest, ReceiptsRefuseUnknownKindsAndPaymentFormsBeforeTheDriver)
{
    // The index is trimmed in the message: " 99 " reports as 99.
    EXPECT_EQ(mensagemDe([&] { ecf->RegistraItemNaoFiscal(" 99 ", dec("5"), ""); }), "Comprovante não fiscal: 99 inválido");
    EXPECT_EQ(mensagemDe([&] { ecf->EfetuaPagamentoNaoFiscal("77", dec("5"), "", false); }),
              "Forma de Pagamento: 77 inválida");
    EXPECT_EQ(mensagemDe([&] { ecf->EfetuaPagamentoNaoFiscal("01", dec("5"), "", true); }),
              "Forma de Pagamento: 01 \nnão permite Cupom Vinculado");
    // All three refusals happen before any driver call.
    EXPECT_TRUE(driver().Chamadas.isEmpty());

    ecf->AbreNaoFiscal("123", "ANA", "RUA");
    // The value reaches the driver as 50, and the trailing blanks of the text are dropped.
    ecf->RegistraItemNaoFiscal("03", dec("50.005"), "troco  ");
    // The '|' in the message becomes \n. The same message reappears at FechaNaoFiscal when that
    // call passes an empty one.
    ecf->SubtotalizaNaoFiscal(kv::Decimal(), "Obrigado|Volte");
    ecf->EfetuaPagamentoNaoFiscal("01", dec("50"), "", false);
    ecf->FechaNaoFiscal("", 0);
    EXPECT_EQ(driver().Chamadas,
              (QStringList{"AbreNaoFiscal(123|ANA|RUA)", "RegistraItemNaoFiscal(03|50|troco)",
                           "SubtotalizaNaoFiscal(0|Obrigado\nVolte)", "EfetuaPagamentoNaoFiscal(01|50||0)",
                           "FechaNaoFiscal(Obrigado\nVolte|0)"}));
    // After the close, MensagemRodape is empty again.
    EXPECT_EQ(ecf->MensagemRodape, "");
}

TEST_F(NaoFiscalTest, ReversalsOfLinkedCouponsAddOneBlockPerReversalCountingTheCOODown)
{
    QStringList memo;
    ecf->OnBobinaAdicionaLinhas = [&](const QString &l, const QString &op) { memo << op + ":" + l; };
    // Sets a one-line footer "--" and 30 columns for the text blocks below.
    ecf->MemoParams = {"[Rodape]", "LIN000=--", "[Formato]", "HTML=0", "Colunas=30"};
    ecf->MemoLeParams();
    int antes = 0, depois = 0;
    ecf->OnAntesCancelaNaoFiscal = [&](TRURoECF *) { ++antes; };
    ecf->OnDepoisCancelaNaoFiscal = [&](TRURoECF *) { ++depois; };
    // Returns 2 and calls the driver once with 1. The memo gets two blocks, one per reversal, with
    // COO 001234 and then 001233, each ended by the footer.
    EXPECT_EQ(ecf->EstornaCCD(true), 2);
    EXPECT_EQ(driver().Chamadas, QStringList{"EstornaCCD(1)"});
    EXPECT_EQ(memo, (QStringList{"EstornaCCD:   *** ESTORNO de CCD  ****   ", "EstornaCCD:       COO: 001234",
                                 "EstornaCCD:--", "EstornaCCD:   *** ESTORNO de CCD  ****   ",
                                 "EstornaCCD:       COO: 001233", "EstornaCCD:--"}));
    EXPECT_EQ(antes, 1);
    EXPECT_EQ(depois, 1);
}

TEST_F(NaoFiscalTest, DetailMemoryReadingsNeedAnMfdPrinter)
{
    QStringList linhas;
    const QDateTime d(QDate(2026, 12, 1), QTime(0, 0));
    // A non-MFD printer is refused before the driver is called, by both readings.
    EXPECT_EQ(mensagemDe([&] { ecf->LeituraMFDSerial(d, d, linhas); }), "ECF Gravador não é MFD");
    EXPECT_EQ(mensagemDe([&] { ecf->ArquivoMFD_DLL(d, d, "x.txt"); }), "ECF Gravador não é MFD");
    EXPECT_TRUE(driver().Chamadas.isEmpty());

    ecf->Driver().MFD = true;
    ecf->Driver().PaginaDeCodigo = 850;
    driver().linhasMFD = {QString::fromLatin1("A\x80\xC7O")};  // AÇÃO in code page 850
    ecf->LeituraMFDSerial(d, d, linhas);
    // The lines read come back decoded from code page 850.
    EXPECT_EQ(linhas, QStringList{QStringLiteral("AÇÃO")});

    QTemporaryDir dir;
    const QString arquivo = dir.filePath("mfd.txt");
    QFile velho(arquivo);
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
    // The old content is longer than the new, so the assertion below shows the file is rewritten
    // whole rather than overwritten in place.
    velho.write("conteudo antigo que e mais longo\r\n");
    velho.close();
    ecf->LeituraMFDSerial(d, d, arquivo);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds the decoded line as UTF-8, with CRLF.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("AÇÃO\r\n"));
}

TEST_F(NaoFiscalTest, AReductionThatFailsAddsTheZBlockOnlyWhenThePrinterStateChanged)
{
    QStringList memo;
    ecf->OnBobinaAdicionaLinhas = [&](const QString &l, const QString &op) { memo << op + ":" + l; };
    int depois = 0;
    ecf->OnDepoisReducaoZ = [&](TRURoECF *) { ++depois; };
    // The printer requires a reduction Z.
    driver().estado = estRequerZ;

    driver().Falhas = {"ReducaoZ"};
    // The reduction fails and the state is unchanged, so no Z block is added to the memo.
    EXPECT_THROW(ecf->ReducaoZ(), ERURoECFErro);
    EXPECT_TRUE(memo.isEmpty());

    driver().Falhas = {"ReducaoZ"};
    // This failure leaves the printer blocked. The Z block is added once, but OnDepoisReducaoZ
    // does not fire.
    driver().EstadoApos["ReducaoZ"] = estBloqueada;
    EXPECT_THROW(ecf->ReducaoZ(), ERURoECFErro);
    EXPECT_EQ(memo.filter("REDUCAO Z").size(), 1);
    EXPECT_EQ(depois, 0);
}

TEST_F(NaoFiscalTest, ProgrammingAPaymentFormLeavesTheDescriptionInTheCodePage)
{
    ecf->Driver().PaginaDeCodigo = 850;
    QString descricao = QStringLiteral("CARTÃO");
    ecf->ProgramaFormaPagamento(descricao, true, "05");
    // The description is passed by reference and is left encoded for the code page.
    EXPECT_EQ(descricao, QString::fromLatin1("CART\xC7O"));
    // The log keeps the original text; the linked flag prints as -1.
    EXPECT_EQ(ecf->Driver().ComandoLOG, QStringLiteral("ProgramaFormaPagamento( CARTÃO , -1 , 05 )"));
}

TEST(NomeArquivoMFDTest, PrefixSerialAndDateMakeTheName)
{
    const QDate d(2024, 12, 31);
    // The prefix is cut or filled with '1' to three characters, followed by the serial's last five
    // digits. The extension gives one character each to the day, month and year: 31 → V, 12 → C,
    // 24 → O.
    EXPECT_EQ(NomeArquivoMFD("MF", "BE0123456789012345", d), "MF112345.VCO");
    // Blanks around the serial are trimmed and it is zero-padded to five digits; "ABCD" is cut to
    // "ABC".
    EXPECT_EQ(NomeArquivoMFD("ABCD", "  987  ", d), "ABC00987.VCO");
    EXPECT_EQ(NomeArquivoMFD("", "12345", QDate(2009, 1, 9)), "11112345.919");
}

} // namespace
