// The Yanco link on the in-memory device: the frame with its sequence and
// 16-bit sum, the acknowledge byte and the retry question, the answer codes
// and their texts, activation, the state and the readings.
#include "ecf/yanco/tests/ApoioYanco.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/tests/ApoioComponente.h"
#include "platform/util/BaseException.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;
using kv::test::frameYanco;
using kv::test::kAckYanco;
using kv::test::mensagemDe;
using kv::test::respostaYanco;
using kv::test::statusYanco;

// Each test drives the fixture's in-memory device: responde scripts one exchange, and
// PassosRestantes counts the scripted steps not yet consumed.
class ProtocoloYancoTest : public kv::test::YancoFixture
{
};

TEST_F(ProtocoloYancoTest, FramesCarryTheSequenceAndTheLow16BitsOfTheSum)
{
    // One framing case: the sequence stored before the call, the command, and the whole frame
    // expected as spaced lowercase hex.
    struct Caso {
        const char *nome;
        int seqAntes;
        QByteArray cmd;
        QByteArray esperado;  // hex
    };
    // In the overflow case the 300 bytes of 0xFF add 76500 and the rest of the frame adds 198,
    // making 76698. Only its low 16 bits, 11162, go into the last two bytes, high byte first.
    const Caso casos[] = {
        {"first frame after construction", 0, "25", "02 30 30 30 31 32 35 03 01 2d"},
        {"last sequence", 9998, "25", "02 39 39 39 39 32 35 03 01 50"},
        {"after the last comes the first", 9999, "25", "02 30 30 30 31 32 35 03 01 2d"},
        {"sum above 65535 (76698)", 0, QByteArray(300, '\xFF'),
         ("02 30 30 30 31 " + QByteArray(300, 'x').replace("x", "ff ") + "03 2b 9a")},
    };
    // PreparaComando advances SeqComando before it frames. So a stored 0 and a stored 9999 give
    // the same first sequence, and 9998 gives the last one before numbering starts over.
    for (const Caso &c : casos) {
        ecf->SeqComando = c.seqAntes;
        EXPECT_EQ(ecf->PreparaComando(QString::fromLatin1(c.cmd)).toLatin1().toHex(' '), c.esperado) << c.nome;
    }
    // An empty command yields an empty frame and does not use up a sequence number, so the stored
    // 17 stays.
    ecf->SeqComando = 17;
    EXPECT_TRUE(ecf->PreparaComando(QString()).isEmpty());
    EXPECT_EQ(ecf->SeqComando, 17);
}

TEST_F(ProtocoloYancoTest, EveryAnswerCodeGivesItsText)
{
    // Activation comes first, so every answer below reaches EnviaComando through an active link.
    ativa();
    // A two-character answer is read as a code. Known codes give their own text, the unknown 99
    // and 33 fall back to a text quoting the code, and EE gives the invalid-return text.
    const std::pair<QByteArray, QString> casos[] = {
        {"31", "Função não permitida após totalização"},
        {"32", "Função não permitida sem totalização"},
        {"34", "Situação tributária inválida"},
        {"35", "Campo numérico inválido"},
        {"36", "Números não permitidos neste campo"},
        {"37", "Mensagem inválida"},
        {"38", "Tamanho Máximo do Valor Inválido"},
        {"39", "Campo deve conter, no mínimo, um caractere"},
        {"40", "Função inexistente"},
        {"41", "Função não permitida sem inicio de operação Fiscal"},
        {"42", "Função não permitida sem início de operação Não Fiscal"},
        {"43", "Função não permitida durante operação Fiscal ou Não Fiscal"},
        {"44", "Função não permitida sem início do Dia"},
        {"45", "Função não permitida sem status de intervenção ou durante operação Fiscal ou Não-Fiscal"},
        {"46", "Função não permitida com status de intervenção"},
        {"47", "Função não permitida após o Início do Dia"},
        {"48", "Não são permitidos mais comentários"},
        {"49", "Não é permitido o Inicio do Dia após Redução Z"},
        {"50", "Necessita Redução Z"},
        {"51", "Hora / Data inválida"},
        {"52", "Data menor que a da Memória Fiscal"},
        {"53", "Última função não permite a execução deste comando"},
        {"54", "Cupom aberto mas não finalizado"},
        {"55", "Função não permitida sem abertura de Relatório X ou Z"},
        {"56", "É permitido apenas quatro validações"},
        {"57", "Tempo esgotado para este comando"},
        {"62", "Memória Fiscal Esgotada"},
        {"63", "Memória fiscal não disponível ou erro de leitura/gravação"},
        {"64", "Equipamento necessita Intervenção Técnica"},
        {"65", "Palavra de uso exclusivo do firmware fiscal"},
        {"67", "Leitura da Memória Fiscal chegou ao fim"},
        {"68", "Memória Fiscal não está esgotada"},
        {"69", "Impressora de cheque não está pronta"},
        {"70", "Impossível cancelar item"},
        {"71", "Excedido limite de cupons não fiscais vinculados"},
        {"99", "Erro Código (99)"},
        {"33", "Erro Código (33)"},
        {"EE", "Retorno da Impressora inválido."},
    };
    const QString prefixo = QStringLiteral("Erro retornado pela Impressora: Yanco\n\n");
    // Each error is raised as ERURoECFSemResposta with a prefix naming the printer. The link stays
    // active afterwards, so the next case can send at once.
    for (const auto &[codigo, texto] : casos) {
        responde("26", codigo);
        QString mensagem;
        try {
            ecf->EnviaComando(QStringLiteral("26"));
        } catch (const ERURoECFSemResposta &e) {
            mensagem = MensagemDeECF(e);
        }
        EXPECT_EQ(mensagem, prefixo + texto) << codigo.constData();
        EXPECT_TRUE(ecf->Ativo());
    }
    // Every scripted step was consumed: one exchange per code, with no retry.
    EXPECT_EQ(device()->PassosRestantes(), 0);

    // An answer that does not repeat the frame's sequence.
    const int n = proximo();
    // The acknowledge is right but the answer carries n + 1, and this sequence mismatch is
    // reported with the same text as an unreadable answer.
    device()->Responde(frameYanco(n, "26"), {QByteArray(1, kAckYanco), respostaYanco(n + 1)});
    EXPECT_EQ(mensagemDe([&] { ecf->EnviaComando(QStringLiteral("26")); }),
              prefixo + QStringLiteral("Retorno da Impressora inválido."));

    // Data is only a code when it is two characters long.
    responde("34077", "000050");
    // NumCupom returns the six characters as they came, leading zeros kept, instead of raising.
    EXPECT_EQ(ecf->NumCupom(), QStringLiteral("000050"));
}

TEST_F(ProtocoloYancoTest, PaperOutGoesToTheHandlerAndSkipsThePause)
{
    ativa();
    int semPapel = 0;
    ecf->OnErrorSemPapel = [&](TRURoECFClass *) { ++semPapel; };
    responde("26", "00");
    ecf->EnviaComando(QStringLiteral("26"));
    // After an answer of 00 the driver pauses once, for IntervaloAposComando.
    EXPECT_EQ(pausas, QList<int>{ecf->IntervaloAposComando});
    pausas.clear();
    // Code 10 with a handler set runs the handler once, returns the raw code and skips the pause
    // after the command.
    responde("26", "10");
    EXPECT_EQ(ecf->EnviaComando(QStringLiteral("26")), QStringLiteral("10"));
    EXPECT_EQ(semPapel, 1);
    EXPECT_TRUE(pausas.isEmpty());

    // Without a handler the same code raises ERURoECFSemPapel.
    ecf->OnErrorSemPapel = nullptr;
    responde("26", "10");
    EXPECT_THROW(ecf->EnviaComando(QStringLiteral("26")), ERURoECFSemPapel);
}

TEST_F(ProtocoloYancoTest, AcknowledgeFailuresAskToRetryAndRaiseTheShortText)
{
    ativa();
    const QString conselho = QStringLiteral(
        "\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\nexperimente desligar a impressora durante 5 seg,"
        "\r\nliga-la novamente, e repetir a operação...");
    struct Caso {
        const char *nome;
        QByteArray resposta;  // the byte after each frame
        QString erro;
    };
    const Caso casos[] = {
        {"NAK", "\x15", "Impressora Yanco não reconheceu o Comando"},
        {"wrong byte", "\x06", "Erro. Resposta da Impressora Yanco inválida"},
    };
    // Bytes that arrive come at once: the clock only moves when the driver sleeps.
    device()->AoEsperar = nullptr;
    for (const Caso &c : casos) {
        QStringList perguntas;
        // sim starts at 2, so the handler answers yes, yes, no. The frame goes out three times and
        // the third refusal raises.
        int sim = 2;
        ecf->OnMsgRetentar = [&](const QString &mensagem, const QString &situacao, bool &resultado) {
            // Each question is recorded as situation|message, so the check below sees both texts.
            perguntas << situacao + u'|' + mensagem;
            resultado = sim-- > 0;
        };
        const int n = proximo();
        // Three exchanges are scripted with the same frame, since a retry resends it without
        // taking a new sequence number.
        for (int i = 0; i < 3; ++i)
            device()->Responde(frameYanco(n, "25"), {c.resposta});
        // The record of sent bytes is cleared so that only this case's frames are compared.
        device()->Enviado.clear();
        QString erro;
        try {
            ecf->Estado();
        } catch (const ERURoECFSemResposta &e) {
            erro = MensagemDeECF(e);
        }
        // The raised text is the short one, without the advice that the question appends.
        EXPECT_EQ(erro, c.erro) << c.nome;
        ASSERT_EQ(perguntas.size(), 3) << c.nome;
        for (const QString &p : perguntas)
            EXPECT_EQ(p, QStringLiteral("LerACK|") + c.erro + conselho) << c.nome;
        // The same frame each time.
        EXPECT_EQ(device()->Enviado, frameYanco(n, "25").repeated(3)) << c.nome;
        // Acknowledge failures leave the link active.
        EXPECT_TRUE(ecf->Ativo());
    }
}

TEST_F(ProtocoloYancoTest, ARetryAfterTheAcknowledgeDeadlineFailsAtOnce)
{
    ativa();
    // A timeout of 3 gives 3000 ms of simulated time for the acknowledge, shared by the first send
    // and the retry.
    ecf->SetTimeOut(3);
    int perguntas = 0;
    // The handler says yes to the first question only, so it is asked exactly twice.
    ecf->OnMsgRetentar = [&](const QString &, const QString &, bool &resultado) { resultado = ++perguntas == 1; };
    const int leiturasAntes = device()->Leituras;
    const QDateTime inicio = relogio.agora;
    // Once the retry finds the deadline spent, the driver raises the ACK = 0 text without reading
    // again.
    EXPECT_EQ(mensagemDe([&] { ecf->EnviaComando(QStringLiteral("25")); }),
              QStringLiteral("Impressora Yanco não responde (ACK = 0)"));
    EXPECT_EQ(perguntas, 2);
    // Two reads of 1.5 s used up the 3 s; the retry sent the frame again and read nothing.
    EXPECT_EQ(device()->Leituras - leiturasAntes, 2);
    // SeqComando after the call equals the sequence in both frames, so the retry kept the frame's
    // number.
    EXPECT_EQ(device()->Enviado, frameYanco(ecf->SeqComando, "25").repeated(2));
    // The simulated clock moved by exactly the 3000 ms of the two reads.
    EXPECT_EQ(inicio.msecsTo(relogio.agora), 3000);
}

TEST_F(ProtocoloYancoTest, ActivationNeedsASerialPortAndTheEchoTest)
{
    // A file path is not a serial port, so Ativar refuses before opening or sending anything.
    device()->SetPorta(pasta.filePath(QStringLiteral("impressora.txt")));
    EXPECT_EQ(mensagemDe([&] { ecf->Ativar(); }),
              QStringLiteral("Esse modelo de impressora requer\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    EXPECT_FALSE(ecf->Ativo());
    EXPECT_TRUE(device()->Enviado.isEmpty());
    device()->SetPorta(QStringLiteral("COM1"));

    // The echo comes back one character off, so the echo check fails.
    responde("1FRURO", "RUR0");
    QString erro;
    try {
        ecf->Ativar();
    } catch (const ERURoECFNaoInicializado &e) {
        erro = MensagemDeECF(e);
    }
    EXPECT_EQ(erro, QStringLiteral("Erro inicializando a impressora Yanco"));
    EXPECT_FALSE(ecf->Ativo());
    // A failed echo leaves the device closed again, though it keeps the RTS/CTS handshake.
    EXPECT_FALSE(device()->Ativo());
    EXPECT_EQ(device()->HandShake(), hsRTS_CTS);

    // The sequence runs on across activations; the caches start empty.
    ecf->CacheNumECF = QStringLiteral("999");
    // SeqComando ends at 2 because the failed attempt already used sequence 1.
    responde("1FRURO", "RURO", 2);
    ecf->Ativar();
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_EQ(ecf->SeqComando, 2);
    responde("34076", "001");
    // The 999 set before activation is gone, so this reading goes to the printer.
    EXPECT_EQ(ecf->NumECF(), QStringLiteral("001"));
    EXPECT_EQ(ecf->NumECF(), QStringLiteral("001"));  // cached: no second command
    EXPECT_EQ(device()->PassosRestantes(), 0);
}

TEST_F(ProtocoloYancoTest, StateFromTheStatusAndThePaymentFlag)
{
    // Before activation the state comes back without any exchange with the printer.
    EXPECT_EQ(ecf->Estado(), estNaoInicializada);
    ativa();
    struct Caso {
        char dia, documento;
        bool emPagamento;
        TRURoECFEstado esperado;
    };
    // The day digit picks free, X required or blocked, and any other digit gives unknown. A
    // document digit of 2 is a sale and 4 a payment, and EmPagamento set turns either into
    // payment.
    const Caso casos[] = {
        {'2', '0', false, estLivre},      {'3', '0', false, estRequerX},  {'4', '0', false, estBloqueada},
        {'9', '0', false, estDesconhecido}, {'2', '2', false, estVenda},  {'3', '4', false, estPagamento},
        {'2', '2', true, estPagamento},   {'2', '0', true, estPagamento},
    };
    for (const Caso &c : casos) {
        ecf->EmPagamento = c.emPagamento;
        responde("25", statusYanco(c.dia, c.documento));
        EXPECT_EQ(ecf->Estado(), c.esperado) << c.dia << c.documento << c.emPagamento;
        // Estado also stores its result in fpEstado.
        EXPECT_EQ(ecf->fpEstado, c.esperado);
    }
}

TEST_F(ProtocoloYancoTest, Readings)
{
    ativa();
    // The date may carry a DT prefix and the time may lack leading zeros, so 9:5 reads as 09:05.
    responde("34071", "DT 12/03/24");
    responde("34070", "9:5");
    EXPECT_EQ(ecf->DataHora(), QDateTime(QDate(2024, 3, 12), QTime(9, 5, 0)));
    responde("34071", "12/03/24");
    // A trailing V on the time is left out of the clock time.
    responde("34070", "23:59V");
    EXPECT_EQ(ecf->DataHora(), QDateTime(QDate(2024, 3, 12), QTime(23, 59, 0)));
    // An impossible date raises EConvertError. The time is never asked for, since no 34070 step is
    // scripted and none is left over at the end.
    responde("34071", "31/02/24");
    EXPECT_THROW(ecf->DataHora(), kv::EConvertError);

    // The status field 150326 is read as day, month and two-digit year, giving 15 March 2026 at
    // midnight. Each flag reading sends its own status command.
    responde("25", statusYanco('2', '0', "150326", '0', '1'));
    EXPECT_EQ(ecf->DataMovimento(), QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    responde("25", statusYanco('2', '0', "150326", '0', '1'));
    EXPECT_TRUE(ecf->GavetaAberta());
    responde("25", statusYanco('2', '0', "150326", '0', '1'));
    EXPECT_TRUE(ecf->PoucoPapel());
    // With the two flag characters swapped, the drawer reads as closed.
    responde("25", statusYanco('2', '0', "150326", '1', '0'));
    EXPECT_FALSE(ecf->GavetaAberta());
    responde("34070", "10:00V");
    // The trailing V that the clock time ignores marks daylight saving time.
    EXPECT_TRUE(ecf->HorarioVerao());

    // Serial and version come from the same answer, and each of the two calls sends 2D0 again.
    responde("2D0", "YA-XXX-SERIE00001V2tail");
    EXPECT_EQ(ecf->NumSerie(), QStringLiteral("SERIE00001"));
    responde("2D0", "YA-XXX-SERIE00001V2tail");
    EXPECT_EQ(ecf->NumVersao(), QStringLiteral("V2"));
    // An 800-byte table of zeros, with CRO placed at offset 749 and CRZ at 754, four digits each.
    QByteArray tabela(800, '0');
    tabela.replace(749, 4, "0042");
    tabela.replace(754, 4, "0017");
    responde("2E", tabela);
    EXPECT_EQ(ecf->NumCRO(), QStringLiteral("0042"));
    responde("2E", tabela);
    EXPECT_EQ(ecf->NumCRZ(), QStringLiteral("0017"));
    // This second NumCRO sends nothing: only two 2E steps are scripted, and none is left over at
    // the end.
    EXPECT_EQ(ecf->NumCRO(), QStringLiteral("0042"));
    // Surrounding spaces and the CN prefix are stripped, and IE loses its prefix the same way.
    responde("34073", "  CN 12.345.678/0001-99  ");
    EXPECT_EQ(ecf->CNPJ(), QStringLiteral("12.345.678/0001-99"));
    responde("34074", "IE 123456");
    EXPECT_EQ(ecf->IE(), QStringLiteral("123456"));

    // Each row scripts one or two readings and gives the expected decimal. Amounts come in
    // hundredths, so 000000012345 gives 123.45.
    const std::tuple<std::vector<std::pair<QByteArray, QByteArray>>, std::function<Decimal()>, const char *> valores[] = {
        {{{"34072", "000000012345"}}, [&] { return ecf->Subtotal(); }, "123.45"},
        {{{"34001", "99999999"}}, [&] { return ecf->GrandeTotal(); }, "999999.99"},
        {{{"34003", "x12"}}, [&] { return ecf->VendaBruta(); }, "0"},
        {{{"34006", "150"}, {"34007", "025"}}, [&] { return ecf->TotalDescontos(); }, "1.75"},
        {{{"34004", "100"}, {"34005", "001"}}, [&] { return ecf->TotalAcrescimos(); }, "1.01"},
        {{{"34008", "99900000500"}}, [&] { return ecf->TotalCancelamentos(); }, "5"},
        {{{"34067", "1000"}}, [&] { return ecf->TotalSubstituicaoTributaria(); }, "10"},
        {{{"34068", "200"}}, [&] { return ecf->TotalIsencao(); }, "2"},
        {{{"34069", "300"}}, [&] { return ecf->TotalNaoTributado(); }, "3"},
    };
    // Non-numeric data such as x12 reads as zero. Two-part totals add their parts: 150 + 025 = 175
    // hundredths, or 1.75. The leading 999 of the cancellations reading does not reach its result
    // of 5.
    for (const auto &[comandos, leitura, esperado] : valores) {
        for (const auto &[cmd, dados] : comandos)
            responde(cmd, dados);
        EXPECT_EQ(leitura(), Decimal::fromString(QString::fromLatin1(esperado))) << comandos.front().first.constData();
    }
    // With no step left, no reading asked the printer more than was scripted.
    EXPECT_EQ(device()->PassosRestantes(), 0);
}

} // namespace
