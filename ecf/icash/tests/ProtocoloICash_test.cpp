// The ICash link on the in-memory device: frames against golden bytes, the
// acknowledge with its silent repetitions and the retry question, answers
// judged (two bytes, data blocks checked by their sum and refused with NAK),
// the texts of every status and error byte, the state and the registers.
#include "ecf/icash/tests/ApoioICash.h"

#include "core/FormatSettings.h"
#include "ecf/base/ExcecoesECF.h"
#include "platform/util/BaseException.h"

#include <gtest/gtest.h>

namespace {

using kv::test::dadosICash;
using kv::test::frameICash;
using kv::test::mensagemDe;
using kv::test::respostaICash;

// Tests of the ICash link on the in-memory device. Each test queues the device's answers for an
// expected frame, either through responde or through device()->Responde, then calls a driver
// method. It then checks the bytes collected in device()->Enviado, the questions in perguntas and
// the message of any exception raised. The fixture adds nothing to ICashFixture, and the frame
// test needs no fixture because PreparaComando is called on the class.
class ProtocoloICashTest : public kv::test::ICashFixture
{
};

// A frame is STX, the command bytes and ETX, followed by the sum of every byte from STX to ETX in
// two bytes, high byte first. For "10" the sum is 2 + 49 + 48 + 3 = 102, so the bytes are 00h and
// 66h. An empty command gives an empty frame.
TEST(ProtocoloICash, FrameSumIsSplitIntoHighAndLowBytes)
{
    const struct {
        QString comando;
        QByteArray bytes;
    } casos[] = {
        {QStringLiteral("10"), QByteArray::fromHex("023130030066")},
        // 2 + 126 + 126 + 43 + 3 = 300: high 01h, low 2Ch.
        {QStringLiteral("~~+"), QByteArray::fromHex("027e7e2b03012c")},
        {QStringLiteral("67089"), QByteArray::fromHex("023637303839030113")},
        // 770: high 03h, low 02h.
        {QStringLiteral("ÿÿÿ"), QByteArray::fromHex("02ffffff030302")},
        {QString(), QByteArray()},
    };
    // For "67089" the sum is 2 + 54 + 55 + 48 + 56 + 57 + 3 = 275, which gives 01h and 13h.
    for (const auto &c : casos)
        EXPECT_EQ(TRURoECFICash::PreparaComando(c.comando).toLatin1().toHex(' '), c.bytes.toHex(' '))
            << c.comando.toStdString();
}

// Each kind of failed acknowledge is queued three times: NAK, silence and a stray byte. The frame
// goes out three times, and the operator is asked once, with situation "LerACK", only after the
// third failure.
TEST_F(ProtocoloICashTest, AcknowledgeIsRepeatedTwiceSilentlyThenTheOperatorIsAsked)
{
    // This advice is added to the text shown to the operator but not to the exception message.
    const QString conselho = QStringLiteral("\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
                                            "experimente desligar a impressora durante 5 seg,\r\n"
                                            "liga-la novamente, e repetir a operação...");
    const struct {
        QByteArray ack;  // empty: silence
        QString erro;
    } casos[] = {
        {"\x15", QStringLiteral("Impressora ICash não reconheceu o Comando\r\n (ACK = 21)")},
        {QByteArray(), QStringLiteral("Impressora ICash não responde (ACK = 0)")},
        {"X", QStringLiteral("Erro. Resposta da Impressora ICash inválida\r\n (ACK = 88)")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.erro.toStdString());
        device()->Enviado.clear();
        perguntas.clear();
        QStringList textos;
        // Refusing the retry lets the error of the last failure be raised.
        ecf->OnMsgRetentar = [&](const QString &texto, const QString &situacao, bool &resultado) {
            textos << texto;
            perguntas << situacao;
            resultado = false;
        };
        // One answer is queued for each of the three sends of "45"; an empty vector makes the
        // device give nothing back.
        for (int i = 0; i < 3; ++i)
            device()->Responde(frameICash("45"), c.ack.isEmpty() ? std::vector<QByteArray>{} : std::vector{c.ack});
        EXPECT_EQ(mensagemDe([&] { ecf->AbreGaveta(); }), c.erro);
        EXPECT_EQ(device()->Enviado, frameICash("45").repeated(3));
        EXPECT_EQ(perguntas, QStringList{QStringLiteral("LerACK")});
        EXPECT_EQ(textos, QStringList{c.erro + conselho});
    }

    // The operator retries: each further failure asks again, and an
    // acknowledge then lets the command through.
    device()->Enviado.clear();
    perguntas.clear();
    int vezes = 0;
    // The handler accepts the first two questions and refuses from the third on. Sends 1 to 3 fail
    // and cause a question, send 4 fails and causes a second question, and send 5 is acknowledged,
    // so there are two questions and five frames.
    ecf->OnMsgRetentar = [&](const QString &, const QString &situacao, bool &resultado) {
        perguntas << situacao;
        resultado = ++vezes < 3;
    };
    for (int i = 0; i < 4; ++i)
        device()->Responde(frameICash("45"), {"\x15"});
    responde("45");
    ecf->AbreGaveta();
    EXPECT_EQ(perguntas.size(), 2);
    EXPECT_EQ(device()->Enviado, frameICash("45").repeated(5));
}

TEST_F(ProtocoloICashTest, AnswersAreJudgedAndDamagedDataBlocksAreAskedAgain)
{
    // Status and error alone: complete, no data.
    responde("45", "0 ");
    // Status and error are kept in StatusECF and ErroECF, while EnviaComando returns only the
    // data, which here is empty.
    EXPECT_EQ(ecf->EnviaComando(QStringLiteral("45")), QString());
    EXPECT_EQ(ecf->StatusECF, '0');
    EXPECT_EQ(ecf->ErroECF, ' ');

    // Status and error may arrive in a read of their own, the data block a
    // moment later: the answer is not cut after the first two bytes.
    device()->Responde(frameICash("67002"), {"\x06", "0 ", frameICash("00000120000135")});
    EXPECT_EQ(ecf->NumCupom(), QStringLiteral("000135"));

    // A block whose sum does not match is refused with NAK (the buffer starts
    // again empty) and the repeated block is taken and acknowledged.
    QByteArray estragado = dadosICash("000123");
    // Raising the last byte, which is the low byte of the sum, makes the check fail.
    estragado[estragado.size() - 1] = char(estragado.back() + 1);
    device()->Enviado.clear();
    responde("67002", estragado);
    // The NAK sent by the driver is answered with the sound block, so the sent bytes are the
    // frame, then NAK, then ACK.
    device()->Responde("\x15", {dadosICash("000123")});
    EXPECT_EQ(ecf->EnviaComando(QStringLiteral("67002")), QStringLiteral("000123"));
    EXPECT_EQ(device()->Enviado, frameICash("67002") + "\x15\x06");

    // Refused every time: the wait ends at the base's time-out.
    ecf->SetTimeOut(2);
    responde("67002", estragado);
    for (int i = 0; i < 3; ++i)
        device()->Responde("\x15", {estragado});
    EXPECT_THROW(ecf->EnviaComando(QStringLiteral("67002")), ERURoECFTimeOut);
    // A time-out leaves the driver active.
    EXPECT_TRUE(ecf->Ativo());
}

// An unknown status byte is shown by its decimal code, so 'Z' gives 90, and status '\0' gives an
// empty text. An unknown error byte is also shown by its code, so '.' gives 46, but error '\0'
// gives a numbered text and error ' ' gives none.
TEST_F(ProtocoloICashTest, StatusAndErrorBytesGiveTheirTexts)
{
    const std::pair<char, const char *> status[] = {
        {'0', "Em período de vendas"},
        {'1', "Cupom Fiscal Aberto (Cabeçalho Impresso)"},
        {'2', "Cupom Fiscal em Posição de Efetuar Venda"},
        {'3', "Cupom Fiscal Totalizando Venda"},
        {'4', "Cupom Fiscal Finalizando a Totalização (Formas de Pagamento)"},
        {'5', "Cupom Fiscal com Totalização Finalizada"},
        {'6', "Cupom Não Fiscal Aberto"},
        {'7', "Cupom Não Fiscal em Posição de Efetuar Venda"},
        {'8', "Cupom Não Fiscal Totalizando Venda"},
        {'9', "Cupom Não Fiscal Finalizando a Totalização"},
        {'A', "Cupom Não Fiscal com Totalização Finalizada"},
        {'B', "Emitindo Relatório Gerencial"},
        {'C', "Em Intervenção Técnica"},
        {'D', "Dia já Encerrado"},
        {'E', "Obrigatório Fechar Dia"},
        {'F', "Comprovante de Crédito/Débito Aberto"},
        {'G', "Comprovante de Estorno Crédito/Débito Aberto"},
        {'H', "Fora de Período de Vendas"},
        {'\0', ""},
        {'Z', "Status retornado pelo ECF ICash: 90"},
    };
    for (const auto &[byte, texto] : status)
        EXPECT_EQ(TRURoECFICash::MensagemStatus(byte, QStringLiteral("ICash")), QString::fromUtf8(texto)) << byte;

    const std::pair<char, const char *> erros[] = {
        {' ', ""},
        {'#', "Tamanho do Comando Inválido"},
        {'$', "Comando Inválido"},
        {'%', "O Comando deve ser executado após zerar toda a memória"},
        {'&', "Não é após Redução Z"},
        {'\'', "Erro de Cupom Aberto"},
        {'(', "Dados Numéricos Inválidos"},
        {')', "Data e Hora Inválida"},
        {'*', "Comando já executado ou proibido"},
        {'+', "Erro de Texto Inválido"},
        {',', "Erro de Sequencia de Operação"},
        {'-', "Erro de Parametro Inválido"},
        {'/', "Necessário Programação Prévia"},
        {'@', "Jumper de Intervenção na Posição Errada"},
        {'C', "Redução Z do Dia já Realizada"},
        {'D', "Efetuar Redução Z"},
        {'O', "Erro não Definido!"},
        {'.', "Erro retornado pelo ECF ICash: 46"},
        {'\0', "Erro retornado pelo ECF ICash: 0"},
    };
    for (const auto &[byte, texto] : erros)
        EXPECT_EQ(TRURoECFICash::MensagemErro(byte, QStringLiteral("ICash")), QString::fromUtf8(texto)) << byte;

    // The printer's refusal joins both.
    responde("45", respostaICash('2', '$'));
    EXPECT_EQ(mensagemDe([&] { ecf->AbreGaveta(); }),
              QStringLiteral("Erro retornado pela Impressora: ICash\r\n\r\nErro..: Comando Inválido\r\n"
                             "Status: Cupom Fiscal em Posição de Efetuar Venda"));
    // 'Y' is not a known status, so its code 89 appears in the status line.
    responde("45", respostaICash('Y', 'D'));
    EXPECT_EQ(mensagemDe([&] { ecf->AbreGaveta(); }),
              QStringLiteral("Erro retornado pela Impressora: ICash\r\n\r\nErro..: Efetuar Redução Z\r\n"
                             "Status: Status retornado pelo ECF ICash: 89"));
}

// Each call to Estado sends "10" and maps the status byte it gets back, which is why exactly one
// answer is queued per call.
TEST_F(ProtocoloICashTest, StateFollowsTheStatusByte)
{
    const std::pair<char, TRURoECFEstado> casos[] = {
        {'0', estLivre},      {'H', estLivre},      {'1', estVenda},     {'2', estVenda},
        {'3', estPagamento},  {'5', estPagamento},  {'6', estNaoFiscal}, {'A', estNaoFiscal},
        {'B', estRelatorio},  {'F', estRelatorio},  {'D', estBloqueada}, {'E', estRequerZ},
        {'C', estDesconhecido}, {'G', estDesconhecido},
    };
    for (const auto &[byte, estado] : casos) {
        responde("10", respostaICash(byte));
        EXPECT_EQ(ecf->Estado(), estado) << byte;
    }
    // Once inactive, the state is known without asking the printer.
    ecf->Desativar();
    device()->Enviado.clear();
    EXPECT_EQ(ecf->Estado(), estNaoInicializada);
    EXPECT_TRUE(device()->Enviado.isEmpty());
}

TEST_F(ProtocoloICashTest, RegistersBehindTheReadings)
{
    // The version, read at activation, is not asked again, not even after a
    // new activation; the CRO is asked while its cache is blank.
    EXPECT_EQ(ecf->NumVersao(), QStringLiteral("01.00.05"));
    ecf->Desativar();
    ecf->Ativar();
    EXPECT_EQ(ecf->NumVersao(), QStringLiteral("01.00.05"));
    // The first answer is blank, so it is returned but not cached, and the second call asks again.
    // The third call is served from the cache, since only two answers were queued.
    responde("67000", dadosICash("   "));
    responde("67000", dadosICash("0003"));
    EXPECT_EQ(ecf->NumCRO(), QStringLiteral("   "));
    EXPECT_EQ(ecf->NumCRO(), QStringLiteral("0003"));
    EXPECT_EQ(ecf->NumCRO(), QStringLiteral("0003"));

    // Both queries read register 67002: the initial COO is its first six digits and the receipt
    // number its last six.
    responde("67002", dadosICash("000120000135"));
    responde("67002", dadosICash("000120000135"));
    EXPECT_EQ(ecf->NumCOOInicial(), QStringLiteral("000120"));
    EXPECT_EQ(ecf->NumCupom(), QStringLiteral("000135"));
    responde("67009", dadosICash("000001234567"));
    // The twelve digits carry two decimals, so 000001234567 gives 12345.67.
    EXPECT_EQ(ecf->GrandeTotal(), kv::test::dec("12345.67"));
    // An unreadable total gives zero instead of an error.
    responde("67012", dadosICash("ABC"));
    EXPECT_EQ(ecf->TotalDescontos(), kv::Decimal());
    // Substitution is the sum of the amounts after the seven-character tax field of both
    // registers: 10.50 + 2.00 = 12.50.
    responde("67036", dadosICash("F1     0000000001050"));
    responde("67037", dadosICash("FS1    0000000000200"));
    EXPECT_EQ(ecf->TotalSubstituicaoTributaria(), kv::test::dec("12.50"));
    // The "2E" answer holds three 14-digit fields; the subtotal comes from the first and the
    // amount paid from the third.
    responde("2E", dadosICash("00000000012345" + QByteArray(14, '0') + "00000000010000"));
    responde("2E", dadosICash("00000000012345" + QByteArray(14, '0') + "00000000010000"));
    EXPECT_EQ(ecf->Subtotal(), kv::test::dec("123.45"));
    EXPECT_EQ(ecf->TotalPago(), kv::test::dec("100"));
    // Each of the three flag queries reads register 67082 again, so one answer is queued for each.
    for (int i = 0; i < 3; ++i)
        responde("67082", dadosICash("101"));
    EXPECT_TRUE(ecf->GavetaAberta());
    EXPECT_TRUE(ecf->PoucoPapel());
    EXPECT_TRUE(ecf->HorarioVerao());

    // The clock text is day, month, year, hour, minute and second.
    responde("67081", dadosICash("14122026093005"));
    EXPECT_EQ(ecf->DataHora(), QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)));
    responde("67081", dadosICash("1412202609x005"));
    EXPECT_THROW(ecf->DataHora(), kv::EConvertError);

    // The movement date: the date format is put back, also on error.
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    responde("67083", dadosICash("13122026"));
    EXPECT_EQ(ecf->DataMovimento().date(), QDate(2026, 12, 13));
    responde("67083", dadosICash("13x22026"));
    EXPECT_THROW(ecf->DataMovimento(), kv::EConvertError);
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("yyyy-MM-dd"));
    // The usual format is restored for the tests that follow.
    FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");

    // The version register is never asked during this test, neither by the readings nor by the new
    // activation.
    EXPECT_EQ(kv::test::fluxoICash(device()->Enviado).count("67089"), 0);
}

TEST_F(ProtocoloICashTest, ActivationNeedsASerialPortAndAVersion)
{
    ecf->Desativar();
    // A TCP port is refused by Ativar with a message naming the serial ports.
    device()->SetPorta(QStringLiteral("TCP:127.0.0.1:9100"));
    EXPECT_EQ(mensagemDe([&] { ecf->Ativar(); }),
              QStringLiteral("A impressora: ICash requer\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    device()->SetPorta(QStringLiteral("COM1"));

    // A fresh driver is activated against an answer that carries no version data.
    novoDriver();
    responde("67089", respostaICash());
    EXPECT_EQ(mensagemDe([&] { ecf->Ativar(); }), QStringLiteral("Erro inicializando a impressora ICash"));
    // The failure leaves both the driver and the device inactive.
    EXPECT_FALSE(ecf->Ativo());
    EXPECT_FALSE(device()->Ativo());
}

} // namespace
