// The Mecaf fiscal operations on the in-memory device: item fields by
// firmware and description size, the refusals that send nothing, payments
// with their notes, the change in cash and the one linked receipt, the
// footer, the cancellation after code 51, and the tables.
#include "ecf/mecaf/tests/ApoioMecaf.h"

#include "ecf/base/ExcecoesECF.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::test::dec;
using kv::test::frameMecaf;
using kv::test::kOkMecaf;
using kv::test::registroMecaf;
using kv::test::respostaMecaf;
using kv::test::statusMecaf;

class OperacoesMecafTest : public kv::test::MecafFixture
{
protected:
    // Sells with code "789", rate "T01" and unit "UN"; tipo is the "%" or "$" kind of the
    // adjustment, da picks discount "D" or increase "A", and the department is -1.
    void vende(const QString &descricao, const char *qtd, const char *preco, const char *desconto = "0",
               const char *tipo = "%", const char *da = "D")
    {
        ecf->VendeItem(QStringLiteral("789"), descricao, QStringLiteral("T01"), dec(qtd), dec(preco), dec(desconto),
                       QStringLiteral("UN"), QString::fromLatin1(tipo), QString::fromLatin1(da), -1);
    }
    // Answers the sixteen registers 50 to 65 with CARTAO at position 0 (total 10.00) and DINHEIRO
    // at 3 (20.00), the rest blank, so the load keeps two forms.
    void formas()
    {
        for (int i = 0; i <= 15; ++i)
            passo("34M" + QByteArray::number(50 + i),
                  registroMecaf(i == 0 ? "CARTAO          000000000001000"
                                       : (i == 3 ? "DINHEIRO        000000000002000" : "                ")));
        ecf->CarregaFormasPagamento();
    }
};

TEST_F(OperacoesMecafTest, ItemFieldsByFirmwareAndDescription)
{
    // The product code goes padded to 13 characters in every layout.
    const QByteArray codigo = QByteArray("789").leftJustified(13, ' ');
    const QByteArray descricao77(77, 'd');
    // Each case pins the firmware, the long-description switch and the exact command. The older
    // firmware writes G with a two-decimal price and H with three: 1.235 goes as 00000001235, 1.23
    // as 00000000123. Without long descriptions the text is cut to 20 behind a "0"; with them the
    // digit before the text counts 38-character blocks, 25 characters taking one and 77 taking
    // three, 114 characters.
    struct Caso {
        const char *nome;
        const char *versao;
        bool grande;
        QByteArray descricao;
        const char *qtd;
        const char *preco;
        QByteArray comando;
    } casos[] = {
        {"older, three decimals", "01.100 ", false, "ARROZ", "3", "1.235",
         "11H0003000" "00000001235" "T01" "%0000" "UN" + codigo + "0" + QByteArray("ARROZ").leftJustified(20, ' ')},
        {"older, two decimals", "01.100 ", false, "ARROZ", "3", "1.23",
         "11G0003000" "00000000123" "T01" "%0000" "UN" + codigo + "0" + QByteArray("ARROZ").leftJustified(20, ' ')},
        {"newer, description cut", "01.400 ", false, QByteArray(50, 'x'), "1.5", "2",
         "11-001500" "00000000200" "T01" "%0000" "UN" + codigo + "0" + QByteArray(20, 'x')},
        {"newer, long description", "01.400 ", true, descricao77, "1", "2",
         "11001000" "00000000200" "T01" "%0000" "UN" + codigo + "3" + descricao77.leftJustified(114, ' ')},
        {"newer, short long description", "01.400 ", true, QByteArray(25, 'y'), "1", "2",
         "11001000" "00000000200" "T01" "%0000" "UN" + codigo + "1" + QByteArray(25, 'y').leftJustified(38, ' ')},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ecf->CacheVersao = QString::fromLatin1(c.versao);
        ecf->DescricaoGrande = c.grande;
        device().Enviado.clear();
        passo(c.comando);
        vende(QString::fromLatin1(c.descricao), c.qtd, c.preco);
        EXPECT_EQ(enviado(), frameMecaf(c.comando));
    }
    // Accents lose their mark and control characters become blanks.
    device().Enviado.clear();
    ecf->CacheVersao = QStringLiteral("01.100 ");
    ecf->DescricaoGrande = false;
    // A "$" adjustment of 1.5 goes as "&" and 15 digits, 000000000000150, where the "%" cases
    // carry "%0000"; the two control characters before X become two blanks.
    const QByteArray plano = "11G0001000" "00000000200" "T01" "&000000000000150" "UN" + codigo + "0"
                             + QByteArray("FEIJAO ACUCAR  X").leftJustified(20, ' ');
    passo(plano);
    vende(QStringLiteral("FEIJÃO AÇÚCAR\x01\x1BX"), "1", "2", "1.5", "$");
    EXPECT_EQ(enviado(), frameMecaf(plano));
}

TEST_F(OperacoesMecafTest, LimitsAreCheckedBeforeSending)
{
    // Neither refusal has a scripted reply; the exception is ERURoECFCMDInvalido with the driver's
    // own text.
    try {
        vende(QStringLiteral("ARROZ"), "10000", "1");
        ADD_FAILURE() << "a quantity above the limit was sent";
    } catch (const ERURoECFCMDInvalido &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Quantidade deve ser inferior a 9999."));
    }
    try {
        vende(QStringLiteral("ARROZ"), "1", "1", "0.5", "$", "A");
        ADD_FAILURE() << "an increase was sent";
    } catch (const ERURoECFCMDInvalido &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ECF Mecaf não permite Acréscimo por Item"));
    }
    // One linked receipt per coupon: the second is refused until the subtotal.
    passo("0702000000000001000");
    passo("34M97", registroMecaf("000000000000000"));
    passo("34M96", registroMecaf("000000000001000"));
    passo("34M96", registroMecaf("000000000001000"));
    ecf->EfetuaPagamento(QStringLiteral("02"), dec("10"), QString(), true, 0);
    // Snapshot so the refused second payment can be shown to send nothing.
    const QByteArray antes = enviado();
    try {
        ecf->EfetuaPagamento(QStringLiteral("03"), dec("5"), QString(), true, 0);
        ADD_FAILURE() << "a second linked receipt was accepted";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Já existe Forma de Pagamento com \ncomprovante NAO fiscal vinculado "
                                              "pendente. \nImpressora: Mecaf aceita apenas um \nComprovante não Fiscal "
                                              "Viculado por Cupom."));
    }
    EXPECT_EQ(enviado(), antes);
    // Subtotal with a zero "&" value, which ends the pending linked receipt.
    passo("06&000000000000000");
    ecf->SubtotalizaCupom(kv::Decimal(), QString());
    EXPECT_FALSE(ecf->VinculadoPendente);
}

TEST_F(OperacoesMecafTest, PaymentNotesByLengthAndTheZeroCashPaymentAfterAnOverpayment)
{
    formas();
    // Notes by length: empty adds nothing, one character goes bare, 41 characters go as "2" with
    // the first 40, and 42 as "4" with the text padded to 80.
    struct Caso {
        QString nota;
        QByteArray campo;
    } casos[] = {
        {QString(), ""},
        {QStringLiteral("X"), "X"},
        {QString(41, u'n'), "2" + QByteArray(40, 'n')},
        {QString(42, u'n'), "4" + QByteArray(42, 'n') + QByteArray(38, ' ')},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota.size());
        device().Enviado.clear();
        passo("0700000000000001000" + c.campo);
        passo("34M97", registroMecaf("000000000000000"));
        passo("34M96", registroMecaf("000000000001000"));
        passo("34M96", registroMecaf("000000000001000"));
        ecf->EfetuaPagamento(QStringLiteral("00"), dec("10"), c.nota, false, 0);
        // No step left means the frame carrying that note field was the one sent.
        EXPECT_EQ(device().PassosRestantes(), 0);
    }
    // Paid 50 of 30: a zero payment in the cash form closes the change.
    passo("0703000000000005000");
    passo("34M97", registroMecaf("000000000002000"));
    passo("34M96", registroMecaf("000000000003000"));
    passo("34M96", registroMecaf("000000000003000"));
    passo("0703" + QByteArray(15, '0'));
    ecf->EfetuaPagamento(QStringLiteral("03"), dec("50"), QString(), false, 0);
    EXPECT_EQ(device().PassosRestantes(), 0);
    // endsWith proves the zero payment is the last frame sent.
    EXPECT_TRUE(enviado().endsWith(frameMecaf("0703" + QByteArray(15, '0'))));
}

TEST_F(OperacoesMecafTest, TheFooterGoesWholeWithItsTimeOut)
{
    int maiorTimeOut = 0;
    // Each wait advances the injected clock and records the largest TimeOut the device held during
    // the exchange.
    device().AoEsperar = [&](int ms) {
        relogio.agora = relogio.agora.addMSecs(ms);
        maiorTimeOut = std::max(maiorTimeOut, device().TimeOut);
    };
    // The CR LF of the text separates the lines; each is padded to 40 plus a line feed, so 2 × 41
    // = 82, the length after "08S".
    const QByteArray rodape = QByteArray("OBRIGADO").leftJustified(40, ' ') + "\n"
                              + QByteArray("VOLTE SEMPRE").leftJustified(40, ' ') + "\n";
    passo("08S082" + rodape);
    ecf->FechaCupom(QStringLiteral("OBRIGADO\r\nVOLTE SEMPRE"), 0);
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_EQ(maiorTimeOut, 9);
    // An empty footer is one blank line.
    passo("08S041" + QByteArray(40, ' ') + "\n");
    ecf->FechaCupom(QString(), 0);
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(OperacoesMecafTest, ACancellationRefusedWithCode51SellsTheSmallestItemAndCancelsAgain)
{
    // Steps in order: refusal 51, the sale with rate "NN", blank unit, code 00000 and the text
    // CUPOM SERA CANCELADO, the cancellation again, then register 84.
    passo("14", respostaMecaf('-', "51"));
    passo("11G0001000" "00000000001" "NN" "%0000" "  " + QByteArray("00000").leftJustified(13, ' ') + "0"
          + QByteArray("CUPOM SERA CANCELADO"));
    passo("14");
    passo("34M84", registroMecaf("00"));
    ecf->CancelaCupom(0);
    EXPECT_EQ(device().PassosRestantes(), 0);

    // Any other refusal stops there.
    passo("14", respostaMecaf('-', "32"));
    EXPECT_THROW(ecf->CancelaCupom(0), ERURoECFSemResposta);
    EXPECT_FALSE(enviado().endsWith(frameMecaf("34M84")));
}

TEST_F(OperacoesMecafTest, TaxRatesLoadProgramAndResolve)
{
    // ISS marks: positions 1 (low byte bit 1) and 9 (high byte bit 1).
    passo("34M86", registroMecaf("000202"));
    QByteArray taxas;
    // Sixteen four-digit rates with only positions 0, 1 and 9 non-zero, so three entries load,
    // 1800 read as 18, and the ISS marks make 1 and 9 type S.
    for (int i = 0; i <= 15; ++i)
        taxas += i == 0 ? "1800" : (i == 1 ? "0500" : (i == 9 ? "0200" : "0000"));
    passo("30", registroMecaf(taxas));
    ecf->CarregaAliquotas();
    auto *lista = ecf->GetAliquotas();
    ASSERT_EQ(lista->Count(), 3);
    EXPECT_EQ(lista->Objects(0)->Indice, QStringLiteral("T00"));
    EXPECT_EQ(lista->Objects(0)->Aliquota, dec("18"));
    EXPECT_EQ(lista->Objects(0)->Tipo(), QChar(u'T'));
    EXPECT_EQ(lista->Objects(1)->Tipo(), QChar(u'S'));
    EXPECT_EQ(lista->Objects(2)->Indice, QStringLiteral("T09"));
    EXPECT_EQ(lista->Objects(2)->Tipo(), QChar(u'S'));

    // "II" is rewritten to the index form I00 and, with no such rate loaded, resolves to null.
    QString texto = QStringLiteral("II");
    EXPECT_EQ(ecf->AchaICMSAliquota(texto), nullptr);
    EXPECT_EQ(texto, QStringLiteral("I00"));

    // Positions 1 to 15 taken: nothing is sent.
    passo("34M86", registroMecaf("000000"));
    // Position 0 is zero and 1 to 15 are "1111": the table counts as full although position 0 is
    // free.
    passo("30", registroMecaf(QByteArray(4, '0') + QByteArray(60, '1')));
    device().Enviado.clear();
    try {
        ecf->ProgramaAliquota(dec("12"), u'T', QString());
        ADD_FAILURE() << "a rate was programmed on a full table";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não há espaço para programar novas Aliquotas"));
    }
    // No "$46" among the sent bytes: the check used the readings only.
    EXPECT_FALSE(enviado().contains("$46"));

    passo("34M86", registroMecaf("000000"));
    passo("30", registroMecaf(QByteArray(64, '0')));
    // 12.5 goes as 1250 and a lower-case s is accepted; the requested position "0" still yields 01
    // in the frame.
    passo("4601" "1250" "001");
    ecf->ProgramaAliquota(dec("12.5"), u's', QStringLiteral("0"));
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(OperacoesMecafTest, PaymentFormsAndReceiptKindsLoadAndProgram)
{
    // Positions 0 and 3 load, so Objects(1) is DINHEIRO at index 03 with 20.00.
    formas();
    ASSERT_EQ(ecf->GetFormasPagamento()->Count(), 2);
    EXPECT_EQ(ecf->GetFormasPagamento()->Objects(1)->Indice, QStringLiteral("03"));
    EXPECT_EQ(ecf->GetFormasPagamento()->Objects(1)->Total, dec("20"));

    // A failed load leaves the list to load again.
    passo("34M50", respostaMecaf('-', "02"));
    EXPECT_THROW(ecf->CarregaFormasPagamento(), ERURoECFSemResposta);

    // Positions 0 and 1 hold PIX, so VALE goes to 02 and its padded description is written back
    // into the argument.
    for (int i = 0; i <= 15; ++i)
        passo("34M" + QByteArray::number(50 + i), registroMecaf(i <= 1 ? "PIX             000000000000000" : " "));
    QString descricao = QStringLiteral("VALE");
    passo("2902VALE            ");
    ecf->ProgramaFormaPagamento(descricao, true, QString());
    EXPECT_EQ(descricao, QStringLiteral("VALE            "));
    EXPECT_EQ(device().PassosRestantes(), 0);

    // Registers 66 to 81, the receipt-kind table, all hold SANGRIA.
    for (int i = 16; i <= 31; ++i)
        passo("34M" + QByteArray::number(50 + i), registroMecaf("SANGRIA         000000000000000"));
    device().Enviado.clear();
    descricao = QStringLiteral("SUPRIMENTO");
    try {
        ecf->ProgramaComprovanteNaoFiscal(descricao, QString(), QString());
        ADD_FAILURE() << "a receipt kind was programmed on a full table";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não há espaço para programar novos Comprovantes não Fiscais"));
    }
    EXPECT_FALSE(enviado().contains("$29"));
}

TEST_F(OperacoesMecafTest, ChequeNonFiscalReceiptsAndReadings)
{
    // Two frames for a cheque: "011", then "02" with a fixed layout string, 123.45 as
    // 000000000012345, payee padded to 80, city to 20, a "1", the date as 050326 and the note.
    passo("011");
    passo(QByteArray("02") + "$KH\n$\n$$($$K" + "000000000012345" + QByteArray("JOSE DA SILVA").leftJustified(80, ' ')
          + QByteArray("CURITIBA").leftJustified(20, ' ') + "1" + "050326" + "REF NF 10");
    ecf->ImprimeCheque(QStringLiteral("001"), dec("123.45"), QStringLiteral("JOSE DA SILVA"), QStringLiteral("CURITIBA"),
                       QDateTime(QDate(2026, 3, 5), QTime()), QStringLiteral("REF NF 10"));
    EXPECT_EQ(device().PassosRestantes(), 0);

    // Opening sends a bare "22" whatever CPF is given; the item is "23", code 16, 50.00 in 15
    // digits and a zero "&" field, its note printed as a "260" line of 40; the subtotal sends
    // nothing, so close "21" and cancel "25" follow.
    passo("22");
    passo("2316000000000005000&" + QByteArray(15, '0'));
    passo("260" + QByteArray("TROCO").leftJustified(40, ' '));
    passo("21");
    passo("25");
    ecf->AbreNaoFiscal(QStringLiteral("12345678909"), QString(), QString());
    ecf->RegistraItemNaoFiscal(QStringLiteral("16"), dec("50"), QStringLiteral("TROCO"));
    ecf->SubtotalizaNaoFiscal(kv::Decimal(), QString());
    ecf->FechaNaoFiscal(QString(), 0);
    ecf->CancelaNaoFiscal();
    EXPECT_EQ(device().PassosRestantes(), 0);

    // Fiscal memory to a list: NUL bytes read as blanks.
    QStringList linhas;
    // Reductions 10 to 150 go as four digits each after "37".
    passo("3700100150", registroMecaf(QByteArray("A\0B\r\nC", 6)));
    ecf->LeituraMemoriaFiscalSerial(10, 150, linhas, false);
    // The sign and four code characters stay at the head of the first line; CR LF splits lines and
    // the NUL reads as a blank.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("+0000A B"), QStringLiteral("C")}));
}

TEST_F(OperacoesMecafTest, DaylightSavingTogglesFromTheStatus)
{
    // Status byte A with 0x40 makes the toggle send "27-", and a clear byte makes it send "27+".
    passo("32", statusMecaf(0x40));
    passo("27-");
    ecf->MudaHorarioVerao();
    passo("32", statusMecaf(0));
    passo("27+");
    ecf->MudaHorarioVerao();
    passo("501");
    ecf->MudaArredondamento(true);
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(OperacoesMecafTest, RateTotalsReportsAndTheNonFiscalCounter)
{
    passo("34M86", registroMecaf("000000"));
    // Only positions 0 and 2 have rates, so only registers 00 and 02 are read for totals, 12345
    // giving 123.45.
    passo("30", registroMecaf("1800" "0000" "0700" + QByteArray(52, '0')));
    ecf->CarregaAliquotas();
    passo("34M00", registroMecaf("000000000012345"));
    passo("34M02", registroMecaf("000000000000050"));
    ecf->LerTotaisAliquota();
    EXPECT_EQ(ecf->GetAliquotas()->Objects(0)->Total, dec("123.45"));
    EXPECT_EQ(ecf->GetAliquotas()->Objects(1)->Total, dec("0.5"));

    // Report index 1 opens with "151"; the accented line goes plain in a "260" frame of 40;
    // closing reads register 84 before "21".
    passo("151");
    passo("260" + QByteArray("RELATORIO").leftJustified(40, ' '));
    passo("34M84", registroMecaf("01"));
    passo("21");
    ecf->AbreRelatorioGerencial(1);
    ecf->LinhaRelatorioGerencial(QStringLiteral("RELATÓRIO"), 0);
    ecf->FechaRelatorio();
    EXPECT_EQ(device().PassosRestantes(), 0);

    // The counter is the four characters at offset 346 of the 360-character answer to command
    // "31".
    QByteArray geral(360, '0');
    geral.replace(351 - 5, 4, "0042");
    passo("31", registroMecaf(geral));
    EXPECT_EQ(ecf->NumGNF(), QStringLiteral("0042"));
}

} // namespace
