// The Schalter document operations and tables on the in-memory device: the
// fields of items, discounts, payments and consumer documents by firmware
// generation, the refusals that send nothing, the cancellation by state,
// the reports' time-outs, and the rate, payment-form and receipt tables.
#include "ecf/schalter/tests/ApoioSchalter.h"

#include "ecf/base/ExcecoesECF.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/QtPrinters.h"

#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

using kv::test::dec;
using kv::test::frameSchalter;
using kv::test::kOkSchalter;
using kv::test::respostaSchalter;
using kv::test::statusSchalter;

// Calls VendeItem with the fixed code "789", description "ARROZ", rate "01" and unit "UN", and
// builds the frame it should write.
class OperacoesSchalterTest : public kv::test::SchalterFixture
{
protected:
    // tipo is "%" for a percentage or "$" for an amount, and da is "D" for a discount or "A" for
    // an increase, which the driver refuses.
    void vende(const char *qtd, const char *preco, const char *desconto = "0", const char *tipo = "%",
               const char *da = "D")
    {
        ecf->VendeItem(QStringLiteral("789"), QStringLiteral("ARROZ"), QStringLiteral("01"), dec(qtd), dec(preco),
                       dec(desconto), QStringLiteral("UN"), QString::fromLatin1(tipo), QString::fromLatin1(da), -1);
    }
    // The D0 item of the newer printers up to its quantity field.
    static QByteArray item(const QByteArray &qtd, const QByteArray &decimais, const QByteArray &preco)
    {
        // Four spaces after D0, code in 13 columns, a space, description in 62, then the quantity,
        // "xUN", 9 spaces, the decimals digit, the 9-digit price and the rate.
        return "\xD0    " + QByteArray("789").leftJustified(13, ' ') + ' ' + QByteArray("ARROZ").leftJustified(62, ' ')
               + qtd + "xUN" + QByteArray(9, ' ') + decimais + preco + "01";
    }
};

TEST_F(OperacoesSchalterTest, ItemFieldsOfTheNewerPrinters)
{
    struct Caso {
        const char *qtd;
        const char *preco;
        QByteArray campoQtd;
        QByteArray decimais;
        QByteArray campoPreco;
    } casos[] = {
        {"1.5", "10", "00001,5", "2", "000001000"},
        {"2.3333333", "1.999", "2,33333", "3", "000001999"},
        {"3", "2.5", "0000003", "2", "000000250"},
    };
    // Clearing the sent bytes per case compares each item's single frame. At 2 decimals a price of
    // 10 is "000001000", while 2.3333333 keeps five decimals as "2,33333".
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.qtd);
        device().Enviado.clear();
        passo(item(c.campoQtd, c.decimais, c.campoPreco));
        vende(c.qtd, c.preco);
        EXPECT_EQ(enviado(), frameSchalter(item(c.campoQtd, c.decimais, c.campoPreco)));
    }
}

TEST_F(OperacoesSchalterTest, ItemDiscountsAndTheRefusalsThatSendNothing)
{
    // 10 % of 3 x 2,50 is 75 cents; 1,20 off is 120 cents.
    passo(item("0000003", "2", "000000250"));
    // D3 03h 20h, a zero byte, 65 spaces and 9 digits of cents: 3 × 2,50 = 7,50, and 10 % of that
    // is 75.
    passo("\xD3\x03\x20" + QByteArray(1, '\0') + QByteArray(65, ' ') + "000000075");
    vende("3", "2.5", "10", "%");
    passo(item("0000003", "2", "000000250"));
    passo("\xD3\x03\x20" + QByteArray(1, '\0') + QByteArray(65, ' ') + "000000120");
    vende("3", "2.5", "1.2", "$");
    // Counting checks that each discount frame went out exactly once.
    EXPECT_EQ(device().Enviado.count(frameSchalter("\xD3\x03\x20" + QByteArray(1, '\0') + QByteArray(65, ' ') + "000000075")), 1);
    EXPECT_EQ(device().Enviado.count(frameSchalter("\xD3\x03\x20" + QByteArray(1, '\0') + QByteArray(65, ' ') + "000000120")), 1);

    // Both refusals throw ERURoECFCMDInvalido before writing, which the empty enviado() at the end
    // confirms.
    device().Enviado.clear();
    try {
        vende("1", "5", "1", "$", "A");
        ADD_FAILURE() << "an increase on an item was sent";
    } catch (const ERURoECFCMDInvalido &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ECF Schalter não permite Acréscimo por Item"));
    }
    try {
        vende("100000", "1");
        ADD_FAILURE() << "a quantity above the limit was sent";
    } catch (const ERURoECFCMDInvalido &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Quantidade deve ser inferior a 99999."));
    }
    EXPECT_TRUE(enviado().isEmpty());
}

TEST_F(OperacoesSchalterTest, OlderPrintersSellWithTheD6LayoutAndPayWithoutAFormIndex)
{
    ecf->CacheVersao = QStringLiteral("3,00");
    // D6 layout: code in 10 columns, description in 48, quantity and price right-aligned with
    // thousands dots, the total 12 × 1.234,50 = 14.814,00 as 10 digits of cents, and the rate.
    const QByteArray d6 = "\xD6" + QByteArray("789").leftJustified(10, ' ') + QByteArray("ARROZ").leftJustified(48, ' ')
                          + "    12,00" + "  1.234,50" + "0001481400" + "01";
    passo(d6);
    vende("12", "1234.5");
    EXPECT_EQ(enviado(), frameSchalter(d6));

    device().Enviado.clear();
    // Older payment: D5, three zero bytes, 12 spaces and 10,00 in cents. The form "02" has no
    // field, and only the frame's start is checked.
    const QByteArray pagamento = QByteArray("\xD5") + QByteArray(3, '\0') + QByteArray(12, ' ') + "0000001000";
    passo(pagamento, kOkSchalter, true);
    ecf->EfetuaPagamento(QStringLiteral("02"), dec("10"), QStringLiteral("uma nota bem longa"), false, 0);
    EXPECT_TRUE(enviado().startsWith(frameSchalter(pagamento)));
    // The 10,00 is added to TotalPago and the coupon is left in estPagamento.
    EXPECT_EQ(ecf->TotalPago(), dec("10"));
    EXPECT_EQ(ecf->Estado(), estPagamento);
}

// An 11-digit CPF follows 20 spaces, and a 12-digit document follows two spaces in 18 columns plus
// 11 spaces. With a consumer name the frame is still sent once, yet Consumidor.Enviado() stays
// false.
TEST_F(OperacoesSchalterTest, ConsumerDocumentsGoInTheirOwnFields)
{
    struct Caso {
        const char *documento;
        QByteArray comando;
        bool enviado;
        const char *nome;
    } casos[] = {
        {"12345678909", "\x05" + QByteArray(20, ' ') + "12345678909", true, ""},
        {"123456789012", "\x05  " + QByteArray("123456789012").leftJustified(18, ' ') + QByteArray(11, ' '), true, ""},
        {"12345678909", "\x05" + QByteArray(20, ' ') + "12345678909", false, "MARIA"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.documento);
        ecf->Consumidor.AtribuiConsumidor(QString::fromLatin1(c.documento), QString::fromLatin1(c.nome), QString());
        device().Enviado.clear();
        // Each case opens its own coupon, and both the opening and the document frame end with a
        // status poll.
        passo("\x01\x92", kOkSchalter, true);
        passo(c.comando, kOkSchalter, true);
        ecf->AbreCupom();
        EXPECT_EQ(device().Enviado.count(frameSchalter(c.comando)), 1);
        EXPECT_EQ(ecf->Consumidor.Enviado(), c.enviado);
    }
}

TEST_F(OperacoesSchalterTest, SubtotalPaymentsAndClosing)
{
    // A zero subtotal sends only D1 and already counts as paying.
    passo("\xD1 ", kOkSchalter, true);
    ecf->SubtotalizaCupom(kv::Decimal(), QString());
    EXPECT_EQ(ecf->Estado(), estPagamento);
    // A discount.
    passo("\xD1 ", kOkSchalter, true);
    // D9, two zero bytes, "Desconto:" in 25 columns and 10 digits of cents: -1.5 goes out as 150.
    passo(QByteArray("\xD9") + QByteArray(2, '\0') + QByteArray("Desconto:").leftJustified(25, ' ') + "0000000150",
          kOkSchalter, true);
    ecf->SubtotalizaCupom(dec("-1.5"), QString());

    // A note goes in its own text line after the payment.
    device().Enviado.clear();
    // Newer payment: D5, 00h 01h 00h, 10 spaces, form "02" and 20,00 as "0000002000".
    passo(QByteArray("\xD5") + QByteArray(1, '\0') + "\x01" + QByteArray(1, '\0') + QByteArray(10, ' ') + "02"
              + "0000002000",
          kOkSchalter, true);
    // The note follows as a text line: "n" and the 13-character note padded to 48 columns with 35
    // spaces.
    passo("nTROCO EM VALE" + QByteArray(48 - 13, ' '), kOkSchalter, true);
    ecf->EfetuaPagamento(QStringLiteral("02"), dec("20"), QStringLiteral("TROCO EM VALE"), false, 0);
    // A count of 0 shows that every queued answer was asked for.
    EXPECT_EQ(device().PassosRestantes(), 0);

    // Closing: the note line, 06 with the operator in 8 columns, then EC "107". EmPagamento ends
    // false and TotalPago zero.
    passo("nOBRIGADO" + QByteArray(48 - 8, ' '));
    passo("\x06\x20\x20" "ANA     ", kOkSchalter, true);
    passo("\xEC" "107");
    ecf->FechaCupom(QStringLiteral("OBRIGADO"), 0);
    EXPECT_FALSE(ecf->EmPagamento);
    EXPECT_EQ(ecf->TotalPago(), kv::Decimal());
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(OperacoesSchalterTest, CancellingWhilePayingPaysTheRestInCashClosesAndCancels)
{
    ecf->CacheVersao = QStringLiteral("4,00");
    // Forms are loaded by hand, and "01" "Dinheiro" is the form that receives the remainder.
    ecf->TRURoECFClass::CarregaFormasPagamento();
    auto *formas = ecf->GetFormasPagamento();
    for (const auto &[indice, descricao] : {std::pair{"00", "CARTAO"}, std::pair{"01", "Dinheiro"}}) {
        auto *f = new TRURoECFFormaPagamento;
        f->Indice = QString::fromLatin1(indice);
        f->Descricao = QString::fromLatin1(descricao);
        formas->Add(f);
    }
    // 40,00 is already paid, and E0 answers a 100,00 subtotal at position 31, so the D5 carries
    // 60,00.
    ecf->EmPagamento = true;
    ecf->TotalPagoAcumulado = dec("40");
    passo("\xE0  ", respostaSchalter(0xE0, 73, {{31, "               100,00"}}));
    const QByteArray resto = QByteArray("\xD5") + QByteArray(1, '\0') + "\x01" + QByteArray(1, '\0')
                             + QByteArray(10, ' ') + "01" + "0000006000";
    passo(resto, kOkSchalter, true);
    // After the remainder come a notice line, the close with 06, the cancellation with C7, EC
    // "107" and a final status.
    passo("nCUPOM SERA CANCELADO" + QByteArray(28, ' '), kOkSchalter, true);
    passo("\x06\x20\x20" "ANA     ", kOkSchalter, true);
    passo("\xC7\x20\x20" "ANA     ", kOkSchalter, true);
    passo("\xEC" "107");
    passo("\xDF  ", statusSchalter('a'), true);
    ecf->CancelaCupom(0);
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_EQ(device().Enviado.count(frameSchalter(resto)), 1);
    EXPECT_FALSE(ecf->EmPagamento);
}

TEST_F(OperacoesSchalterTest, LineFeedsReportsAndTheirTimeOuts)
{
    passo("\xEC" "107");
    ecf->PulaLinhas(0);
    // Even zero lines sends one frame. The bytes 1Bh+66h+ECh+31h+30h+37h+FBh sum to 768 = 3 × 256.
    EXPECT_EQ(enviado(), QByteArray("\x1B\x66\xEC\x31\x30\x37\xFB"));

    // With a free printer closing a report sends only the status.
    device().Enviado.clear();
    passo("\xDF  ", statusSchalter('a'), true);
    ecf->FechaRelatorio();
    // The status answers 'a', so only the end-of-printing poll follows it.
    EXPECT_EQ(enviado(), frameSchalter("\xDF  ") + frameSchalter("\xDF  "));

    // Fiscal memory by reductions 10 to 25: at least 55 s printed, 75 s serial.
    int maiorTimeOut = 0;
    // Each wait advances the injected clock by its length, and the largest device time-out is
    // recorded.
    device().AoEsperar = [&](int ms) {
        relogio.agora = relogio.agora.addMSecs(ms);
        maiorTimeOut = std::max(maiorTimeOut, device().TimeOut);
    };
    // Reductions go as 4 digits each after 12 zeros in 15 02. Here 25 - 10 = 15, and 15 + 40 gives
    // the 55 s.
    passo("\x15\x02" "000000000000" "0010" "0025", kOkSchalter, true);
    ecf->LeituraMemoriaFiscal(10, 25, false);
    EXPECT_EQ(maiorTimeOut, 55);
    maiorTimeOut = 0;
    QStringList linhas;
    // The serial form 15 04 reads text up to EOT at 75 s, and the time-out is back to 3 s
    // afterwards.
    passo("\x15\x04" "000000000000" "0010" "0025", "linha 1\nlinha 2\x04");
    ecf->LeituraMemoriaFiscalSerial(10, 25, linhas, true);
    EXPECT_EQ(maiorTimeOut, 75);
    EXPECT_EQ(device().TimeOut, 3);
    // By dates: two ddmmyy dates and the days between them plus 40 s.
    maiorTimeOut = 0;
    // Dates go as ddmmyy with 8 zeros in place of reductions; 10 days plus 40 gives 50.
    passo("\x15\x01" "011126" "111126" "00000000", kOkSchalter, true);
    ecf->LeituraMemoriaFiscal(QDateTime(QDate(2026, 11, 1), QTime()), QDateTime(QDate(2026, 11, 11), QTime()), false);
    EXPECT_EQ(maiorTimeOut, 50);
}

TEST_F(OperacoesSchalterTest, TaxRatesLoadProgramAndResolve)
{
    // 00 at 18 % ICMS, 01 at 5 % ISS, 02 zero with a total: no record.
    for (int i = 0; i <= 15; ++i) {
        // E1 plus a two-digit index from 00 to 15 reads each slot: position 4 holds the type
        // letter, 5 the rate and 11 the total.
        QByteArray cmd = "\xE1" + QByteArray::number(i).rightJustified(2, '0');
        if (i == 0)
            passo(cmd, respostaSchalter(0xE1, 42, {{4, "T"}, {5, "18,00"}, {11, "        1.234,50"}}));
        else if (i == 1)
            passo(cmd, respostaSchalter(0xE1, 42, {{4, "S"}, {5, "05,00"}}));
        else if (i == 2)
            passo(cmd, respostaSchalter(0xE1, 42, {{4, "T"}, {5, "00,00"}, {11, "          100,00"}}));
        else
            passo(cmd, respostaSchalter(0xE1, 42, {{5, "00,00"}}));
    }
    ecf->CarregaAliquotas();
    auto *taxas = ecf->GetAliquotas();
    // Only 00 and 01 become records; slot 02 is skipped for its zero rate despite its total.
    ASSERT_EQ(taxas->Count(), 2);
    EXPECT_EQ(taxas->Objects(0)->Indice, QStringLiteral("00"));
    EXPECT_EQ(taxas->Objects(0)->Total, dec("1234.5"));
    EXPECT_EQ(taxas->Objects(1)->Tipo(), QChar(u'S'));

    // Non-taxed letters by version.
    QString texto = QStringLiteral("F");
    EXPECT_EQ(ecf->AchaICMSAliquota(texto), nullptr);
    EXPECT_EQ(texto, QStringLiteral("16"));
    ecf->CacheVersao = QStringLiteral("2,04");
    texto = QStringLiteral("N");
    EXPECT_EQ(ecf->AchaICMSAliquota(texto), nullptr);
    EXPECT_EQ(texto, QStringLiteral("14"));

    // A full table refuses before sending.
    device().Enviado.clear();
    // With every slot at 7,00 there is no free index, so ProgramaAliquota throws before any quote
    // command is written.
    for (int i = 0; i <= 15; ++i)
        passo("\xE1" + QByteArray::number(i).rightJustified(2, '0'), respostaSchalter(0xE1, 42, {{5, "07,00"}}));
    try {
        ecf->ProgramaAliquota(dec("12"), u'T', QString());
        ADD_FAILURE() << "programmed a seventeenth rate";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não há espaço para programar novas Aliquotas"));
    }
    EXPECT_FALSE(enviado().contains("\x1B" "f\""));

    // A given position and a lower-case letter.
    for (int i = 0; i <= 15; ++i)
        passo("\xE1" + QByteArray::number(i).rightJustified(2, '0'), respostaSchalter(0xE1, 42, {{5, "00,00"}}));
    // Position "3" becomes "03", the type 's' is upper-cased to "S", and 12.5 goes out as "1250".
    // The new rate then appears as the first record.
    passo("\"03S1250");
    ecf->ProgramaAliquota(dec("12.5"), u's', QStringLiteral("3"));
    EXPECT_TRUE(enviado().endsWith(frameSchalter("\"03S1250")));
    EXPECT_EQ(ecf->GetAliquotas()->Objects(0)->Tipo(), QChar(u'S'));
}

TEST_F(OperacoesSchalterTest, PaymentFormsAndReceiptKindsLoadAndProgram)
{
    // Queues the 20 E2 readings. The last `livres` slots answer N, and the others answer S with a
    // description, 50,00, and slot 1 flagged for linked coupons.
    const auto formas = [&](int livres) {
        for (int i = 0; i <= 19; ++i) {
            const QByteArray cmd = "\xE2" + QByteArray::number(i).rightJustified(2, '0');
            if (i >= 20 - livres)
                passo(cmd, respostaSchalter(0xE2, 48, {{4, "N"}}));
            else
                passo(cmd, respostaSchalter(0xE2, 48, {{4, "S"}, {5, i == 1 ? "S" : "N"}, {6, "FORMA " + QByteArray::number(i)},
                                                       {27, "               50,00"}}));
        }
    };
    // The same for the 20 E3 receipt slots, filled with counter "000012", form "01" and 10,00.
    const auto comprovantes = [&](int livres) {
        for (int i = 0; i <= 19; ++i) {
            const QByteArray cmd = "\xE3" + QByteArray::number(i).rightJustified(2, '0');
            if (i >= 20 - livres)
                passo(cmd, respostaSchalter(0xE3, 124, {{4, "N"}}));
            else
                passo(cmd, respostaSchalter(0xE3, 124, {{4, "S"}, {5, "SANGRIA " + QByteArray::number(i)}, {30, "S"},
                                                        {31, "01"}, {34, "000012"}, {48, "            10,00"}}));
        }
    };
    // 18 free slots leave forms 00 and 01, and only 01 carries the linked flag.
    formas(18);
    ecf->CarregaFormasPagamento();
    ASSERT_EQ(ecf->GetFormasPagamento()->Count(), 2);
    EXPECT_TRUE(ecf->GetFormasPagamento()->Objects(1)->PermiteVinculado);
    EXPECT_FALSE(ecf->GetFormasPagamento()->Objects(0)->PermiteVinculado);
    EXPECT_EQ(ecf->GetFormasPagamento()->Objects(0)->Total, dec("50"));
    comprovantes(19);
    ecf->CarregaComprovantesNaoFiscais();
    ASSERT_EQ(ecf->GetComprovantesNaoFiscais()->Count(), 1);
    EXPECT_EQ(ecf->GetComprovantesNaoFiscais()->Objects(0)->Contador, 12);
    EXPECT_EQ(ecf->GetComprovantesNaoFiscais()->Objects(0)->FormaPagamento, QStringLiteral("01"));

    // Full tables refuse before sending.
    device().Enviado.clear();
    // With no free slot both calls throw, and neither a "$" nor a "#" frame is written.
    formas(0);
    QString descricao = QStringLiteral("PIX");
    EXPECT_THROW(ecf->ProgramaFormaPagamento(descricao, false, QString()), ERURoECFErro);
    comprovantes(0);
    EXPECT_THROW(ecf->ProgramaComprovanteNaoFiscal(descricao, QString(), QString()), ERURoECFErro);
    EXPECT_FALSE(enviado().contains("\x1B" "f$"));
    EXPECT_FALSE(enviado().contains("\x1B" "f#"));

    // No type: flags S S S N N and the form -1; V00: N N N N S and 00, no question.
    device().Enviado.clear();
    comprovantes(19);
    descricao = QStringLiteral("SUPRIMENTO");
    // With no type the description is padded in place to 20 columns, followed by 20 spaces, flags
    // SSSNN and form "-1".
    passo("#01SUPRIMENTO" + QByteArray(10 + 20, ' ') + "SSSNN-1");
    ecf->ProgramaComprovanteNaoFiscal(descricao, QString(), QString());
    EXPECT_EQ(descricao, QStringLiteral("SUPRIMENTO          "));
    comprovantes(19);
    descricao = QStringLiteral("VINCULADO");
    // Type "v00" is accepted in lower case and gives flags NNNNS and form 00, with no question
    // asked.
    passo("#01VINCULADO" + QByteArray(11 + 20, ' ') + "NNNNS00");
    ecf->ProgramaComprovanteNaoFiscal(descricao, QStringLiteral("v00"), QString());
    EXPECT_EQ(device().PassosRestantes(), 0);

    // V01 asks first; No sends nothing.
    {
        // ModalScript answers the question box. No makes the call throw, and the box names form
        // 01's description "FORMA 1".
        kv::ModalScript script;
        script.result(QMessageBox::No);
        comprovantes(19);
        device().Enviado.clear();
        descricao = QStringLiteral("CARTAO TEF");
        try {
            ecf->ProgramaComprovanteNaoFiscal(descricao, QStringLiteral("V01"), QString());
            ADD_FAILURE() << "programmed against the operator's answer";
        } catch (const ERURoECFErro &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Programaçao de Comprovante não Fiscal cancelada"));
        }
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith(
            QStringLiteral("Atenção. Você irá criar um vinculo entre:\r\nForma de Pagamento: FORMA 1 e o \r\n")));
        EXPECT_FALSE(enviado().contains("\x1B" "f#"));
    }
    // A form programmed for linked receipts programs its receipt kind too.
    {
        kv::ModalScript script;
        script.result(QMessageBox::Yes);
        // A linked form sends "$" with index 02 and a 20-column description, then "#" for receipt
        // slot 01 tied to form 02, after one question answered Yes.
        formas(18);
        descricao = QStringLiteral("CARTAO");
        passo("$02CARTAO" + QByteArray(14, ' '));
        comprovantes(19);
        passo("#01CARTAO" + QByteArray(14 + 20, ' ') + "NNNNS02");
        ecf->ProgramaFormaPagamento(descricao, true, QString());
        EXPECT_EQ(device().PassosRestantes(), 0);
        EXPECT_EQ(script.shown().size(), 1u);
        // Both tables are updated in memory with no reload from the printer.
        EXPECT_TRUE(ecf->AchaFPGIndice(QStringLiteral("02"))->PermiteVinculado);
        EXPECT_EQ(ecf->AchaCNFIndice(QStringLiteral("01"))->FormaPagamento, QStringLiteral("02"));
    }
}

TEST_F(OperacoesSchalterTest, ALinkedCouponNeedsItsFormAndAReceiptKindThatAllowsIt)
{
    ecf->TRURoECFClass::CarregaFormasPagamento();
    auto *formas = ecf->GetFormasPagamento();
    auto *f = new TRURoECFFormaPagamento;
    f->Indice = QStringLiteral("02");
    f->Descricao = QStringLiteral("CARTAO");
    formas->Add(f);
    ecf->TRURoECFClass::CarregaComprovantesNaoFiscais();
    auto *cnfs = ecf->GetComprovantesNaoFiscais();
    auto *c = new TRURoECFComprovanteNaoFiscal;
    c->Indice = QStringLiteral("05");
    c->Descricao = QStringLiteral("TEF");
    c->FormaPagamento = QStringLiteral("02");
    cnfs->Add(c);
    device().Enviado.clear();
    // Refused before sending: the unknown form "09", then receipt "07", which is not tied to form
    // 02, and then receipt 05 once its PermiteVinculado is off.
    EXPECT_THROW(ecf->AbreCupomVinculado(QStringLiteral("12"), QStringLiteral("09"), QString(), dec("5")), ERURoECFErro);
    EXPECT_THROW(ecf->AbreCupomVinculado(QStringLiteral("12"), QStringLiteral("02"), QStringLiteral("07"), dec("5")),
                 ERURoECFErro);
    c->PermiteVinculado = false;
    EXPECT_THROW(ecf->AbreCupomVinculado(QStringLiteral("12"), QStringLiteral("02"), QString(), dec("5")), ERURoECFErro);
    EXPECT_TRUE(enviado().isEmpty());

    c->PermiteVinculado = true;
    passo("\x01\x92", kOkSchalter, true);
    // DE, the COO " 12" trimmed and zero-filled to "000012", receipt "05" found through form 02,
    // and 5,50 as "000000550".
    passo("\xDE" "000012" "05" "000000550");
    ecf->AbreCupomVinculado(QStringLiteral(" 12"), QStringLiteral("02"), QString(), dec("5.5"));
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(OperacoesSchalterTest, OlderPrintersPrintTheItemHeaderInsteadOfTheConsumer)
{
    ecf->CacheVersao = QStringLiteral("3,00");
    ecf->Consumidor.AtribuiConsumidor(QStringLiteral("12345678909"), QString(), QString());
    passo("\x01\x92", kOkSchalter, true);
    // Version 3,00 prints two header text lines instead of sending the 05 consumer frame.
    passo("nItem  Codigo      Descricao" + QByteArray(48 - 27, ' '), kOkSchalter, true);
    passo("n                    Qtd            Preco" + QByteArray(48 - 40, ' '));
    ecf->AbreCupom();
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_FALSE(enviado().contains("\x1B" "f\x05"));
    EXPECT_FALSE(ecf->Consumidor.Enviado());
}

TEST_F(OperacoesSchalterTest, TheReductionCancelsThePendingLinkedCoupons)
{
    // The reduction 13 with the operator, then E7 00 to 29. Slot 05 is pending with form 02, 12,50
    // and COO 000123.
    passo("\x13" "ANA     ", kOkSchalter, true);
    passo("\xEC" "107");
    for (int i = 0; i <= 29; ++i) {
        const QByteArray cmd = "\xE7" + QByteArray::number(i).rightJustified(2, '0');
        if (i == 5)
            passo(cmd, respostaSchalter(0xE7, 67, {{4, "S"}, {5, "02"}, {8, "                0,00"},
                                                   {29, "               12,50"}, {50, "000123"}}));
        else
            passo(cmd, respostaSchalter(0xE7, 67, {{4, "N"}}));
    }
    // The linked coupon goes through the component; then it is cancelled.
    passo("\xDF  ", statusSchalter('a'));
    passo("\xC7\x20\x20" "ANA     ", kOkSchalter, true);
    passo("\xEC" "107");
    passo("\xDF  ", statusSchalter('a'), true);
    ecf->ReducaoZ(QDateTime());
    EXPECT_EQ(device().PassosRestantes(), 0);
    // The pending coupon is opened, written and closed through the component, and then cancelled
    // with C7.
    EXPECT_EQ(componente.Chamadas,
              (QStringList{QStringLiteral("AbreCupomVinculado(000123,02,,12.5)"),
                           QStringLiteral("LinhaCupomVinculado(** CANCELANDO VINCULO PENDENTE **\r\n)"),
                           QStringLiteral("FechaRelatorio")}));
}

TEST_F(OperacoesSchalterTest, TheLastItemTheClockAndTheDrawer)
{
    // Status 'A' with E0 byte 8 at '2' leads to E8, whose field at position 6 ("007") gives 7.
    // With 'a' nothing is read and the answer is 0.
    passo("\xDF  ", statusSchalter('A'));
    passo("\xE0  ", respostaSchalter(0xE0, 73, {{8, "2"}}));
    passo("\xE8  ", respostaSchalter(0xE8, 9, {{6, "007"}}));
    EXPECT_EQ(ecf->NumUltimoItem(), 7);
    passo("\xDF  ", statusSchalter('a'));
    EXPECT_EQ(ecf->NumUltimoItem(), 0);

    // The printer takes the computer's clock whichever way the change goes.
    const QDateTime t = relogio.agora;
    // The expected frame comes from the injected clock, so the check does not depend on real time.
    passo("\x16" + t.toString(QStringLiteral("ssmmhh ddMMyy")).toLatin1());
    ecf->MudaHorarioVerao();
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(OperacoesSchalterTest, AConsumerDocumentThePrinterRefusesIsWaitedOutButNotForEver)
{
    ecf->Consumidor.AtribuiConsumidor(QStringLiteral("12345678909"), QString(), QString());
    const QByteArray documento = "\x05" + QByteArray(20, ' ') + "12345678909";
    // Refused while it prints: the coupon number and the state are read
    // until the printer answers again.
    passo("\x01\x92", kOkSchalter, true);
    // After the 84h refusal, E0 and status alternate, and the third E0 ends the wait with the
    // time-out back at 3.
    passo(documento, "\x84", true);
    passo("\xE0  ", respostaSchalter(0xE0, 73, {{8, "2"}, {9, "000046"}}));
    passo("\xDF  ", statusSchalter('A'));
    passo("\xE0  ", respostaSchalter(0xE0, 73, {{8, "2"}, {9, "000046"}}));
    passo("\xDF  ", statusSchalter('A'));
    passo("\xE0  ", respostaSchalter(0xE0, 73, {{8, "2"}, {9, "000046"}}));
    ecf->AbreCupom();
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_EQ(device().TimeOut, 3);

    // A printer that never comes back ends the opening with its error.
    passo("\x01\x92", kOkSchalter, true);
    passo(documento, "\x84", true);
    const QDateTime inicio = relogio.agora;
    // With nothing queued after the refusal, AbreCupom throws ERURoECFTimeOut within 120 s of the
    // injected clock.
    EXPECT_THROW(ecf->AbreCupom(), ERURoECFTimeOut);
    EXPECT_LT(inicio.secsTo(relogio.agora), 120);
    EXPECT_EQ(device().TimeOut, 3);
}

TEST_F(OperacoesSchalterTest, APrinterAnsweringInAnUnknownStateAfterTheConsumerIsGivenUpAtTheLimit)
{
    // It answers every reading, always in the unknown state 'c': the wait
    // for a known state held the cash desk for ever.
    ecf->Consumidor.AtribuiConsumidor(QStringLiteral("12345678909"), QString(), QString());
    passo("\x01\x92", kOkSchalter, true);
    passo("\x05" + QByteArray(20, ' ') + "12345678909", "\x84", true);
    // 1000 pairs are more than the driver reads, as a remaining count above 0 shows.
    for (int i = 0; i < 1000; ++i) {
        passo("\xE0  ", respostaSchalter(0xE0, 73, {{8, "1"}, {9, "000046"}}));
        passo("\xDF  ", statusSchalter('c'));
    }
    const QDateTime inicio = relogio.agora;
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf->AbreCupom(); }),
              QStringLiteral("A impressora %1 não voltou a um estado conhecido depois da identificação do consumidor")
                  .arg(ecf->ModeloStr()));
    EXPECT_LT(inicio.secsTo(relogio.agora), 120);
    EXPECT_GT(device().PassosRestantes(), 0);
    EXPECT_EQ(device().TimeOut, 3);
}

TEST_F(OperacoesSchalterTest, NonFiscalReceiptsReportsAndReadings)
{
    passo("\x01\x92", kOkSchalter, true);
    passo("\xDD ", kOkSchalter, true);
    // The CNPJ is trimmed of spaces and sent as two spaces, 14 digits in 18 columns, and 11
    // spaces.
    passo("\x05  " + QByteArray("12345678000190").leftJustified(18, ' ') + QByteArray(11, ' '), kOkSchalter, true);
    // A non-fiscal item goes out as D6: the note in 78 columns, 100,00 as "000010000", and receipt
    // "03".
    passo("\xD6" + QByteArray("SUPRIMENTO DE CAIXA").leftJustified(78, ' ') + "000010000" + "03", kOkSchalter, true);
    ecf->AbreNaoFiscal(QStringLiteral(" 12345678000190 "), QStringLiteral("LOJA"), QString());
    ecf->RegistraItemNaoFiscal(QStringLiteral("03"), dec("100"), QStringLiteral("SUPRIMENTO DE CAIXA"));
    EXPECT_EQ(device().PassosRestantes(), 0);

    // A managerial report: opened, a line, closed while the printer is in it.
    passo("\x10" "ANA     ", kOkSchalter, true);
    passo("nLINHA 1" + QByteArray(48 - 7, ' '));
    // Status 'z' during the report makes FechaRelatorio send 06 with the operator and then EC
    // "107".
    passo("\xDF  ", statusSchalter('z'), true);
    passo("\x06\x20\x20" "ANA     ", kOkSchalter, true);
    passo("\xEC" "107");
    ecf->AbreRelatorioGerencial(0);
    ecf->LinhaRelatorioGerencial(QStringLiteral("LINHA 1"), 0);
    ecf->FechaRelatorio();
    EXPECT_EQ(device().PassosRestantes(), 0);

    passo("\x14" "ANA     ", kOkSchalter, true);
    passo("\xEC" "107");
    ecf->LeituraX();
    QStringList linhas;
    // The 748-byte framed answer comes back as one line of 748 characters.
    passo("\x12 ", respostaSchalter(0x12, 748, {{4, "0013"}}));
    ecf->LeituraXSerial(linhas);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].size(), 748);
    EXPECT_EQ(device().PassosRestantes(), 0);
}

} // namespace
