// The Bematech link layer against the in-memory device: frames, the
// acknowledgement and its re-sends, the status bytes, the end of an answer,
// the end-of-printing poll, the register read and the activation probe.
#include "ecf/bematech/tests/ApoioBematech.h"

#include "ecf/base/TextoECF.h"

using namespace kv::test;

namespace {

QString latin1(const QByteArray &b) { return QString::fromLatin1(b); }
// Space-separated hex makes a failed frame comparison show readable bytes.
QByteArray hex(const QString &s) { return s.toLatin1().toHex(' '); }

using QuadroBematechTest = BematechFixture;

TEST_F(QuadroBematechTest, FramesCarryLengthPrefixAndTheLowBytesOfTheSum)
{
    struct Caso {
        const char *nome;
        bool unico;
        QByteArray cmd;
        QByteArray quadro;
    };
    const QByteArray longo(253, 'A');         // 254 bytes with its prefix: N = 256
    const QByteArray cheio(299, char(0xFF));  // sum 27 + 299 * 255 = 76272 = 0x129F0
    // A frame is STX 0x02, a two-byte length (low byte first) counting prefix, command and sum,
    // then prefix and command, then their 16-bit byte sum, low byte first. For 1b 13 that gives
    // length 4 and sum 0x1b + 0x13 = 0x2e.
    const Caso casos[] = {
        {"status, older protocol", false, "\x13", QByteArray::fromHex("0204001b132e00")},
        {"status, unique protocol", true, "\x13", QByteArray::fromHex("0204001c132f00")},
        {"already ESC under the unique protocol", true, "\x1b\x13", QByteArray::fromHex("0204001b132e00")},
        {"already FS under the older protocol", false, "\x1c\x13", QByteArray::fromHex("0204001c132f00")},
        {"254 bytes", false, longo, QByteArray::fromHex("0200011b") + longo + QByteArray::fromHex("5840")},
        {"sum above 65535", false, cheio, QByteArray::fromHex("022e011b") + cheio + QByteArray::fromHex("f029")},
        {"empty command", false, QByteArray(), QByteArray()},
    };
    for (const Caso &c : casos) {
        ecf->ProtocoloUnico = c.unico;
        EXPECT_EQ(hex(ecf->MontaComando(latin1(c.cmd))), c.quadro.toHex(' ')) << c.nome;
    }
}

using AckBematechTest = BematechFixture;

TEST_F(AckBematechTest, TwoSilentResendsThenTheQuestionDecides)
{
    struct Caso {
        const char *nome;
        std::vector<int> respostas;  // acknowledgement bytes in turn; -1: silence
        bool retentar;               // the operator's answer
        int envios;
        int perguntas;
        QString erro;
    };
    // ACK 6 and also 255 are accepted. NAK 21, silence or any other byte is re-sent twice without
    // asking, and the third failure calls OnMsgRetentar. A true answer re-sends and each later
    // failure asks again; a false one throws the message.
    const Caso casos[] = {
        {"ACK", {6}, false, 1, 0, "<nenhum erro>"},
        {"255 is accepted", {255}, false, 1, 0, "<nenhum erro>"},
        {"two NAKs are re-sent silently", {21, 21, 6}, false, 3, 0, "<nenhum erro>"},
        {"third NAK, operator says no", {21, 21, 21}, false, 3, 1,
         "Impressora Bematech não reconheceu o Comando\r\n (ACK = 21)"},
        {"third NAK, operator retries", {21, 21, 21, 6}, true, 4, 1, "<nenhum erro>"},
        {"every later failure asks again", {21, 21, 21, 21, 6}, true, 5, 2, "<nenhum erro>"},
        {"silence", {-1, -1, -1}, false, 3, 1, "Impressora Bematech não responde (ACK = 0)"},
        {"another byte", {65, 65, 65}, false, 3, 1, "Erro. Resposta da Impressora Bematech inválida\r\n (ACK = 65)"},
    };
    for (const Caso &c : casos) {
        SetUp();
        Simulador &s = impressora(false);
        for (int r : c.respostas) {
            // An accepted byte is followed by two zero status bytes. A refusal byte is sent alone,
            // and silence is an empty answer to the frame.
            if (r == 6 || r == 255)
                device().Responde(s.QuadroDe("\x13"), {QByteArray(1, char(r)), QByteArray(2, '\0')});
            else if (r >= 0)
                s.RespondeSo("\x13", char(r));
            else
                device().Responde(s.QuadroDe("\x13"), {});
        }
        QStringList perguntas;
        ecf->OnMsgRetentar = [&](const QString &msg, const QString &situacao, bool &resultado) {
            perguntas << situacao + u'|' + msg;
            resultado = c.retentar;
        };
        EXPECT_EQ(mensagemDe([&] { ecf->EnviaComando(QStringLiteral("\x13")); }), c.erro) << c.nome;
        // Re-sends show as repeated copies of the same frame among the sent bytes.
        EXPECT_EQ(device().Enviado.count(s.QuadroDe("\x13")), c.envios) << c.nome;
        ASSERT_EQ(perguntas.size(), c.perguntas) << c.nome;
        if (!perguntas.isEmpty()) {
            // When a retried case ends without error, the question still began with the
            // not-recognized text of the NAK.
            const QString esperado = c.erro.startsWith(u'<') ? QStringLiteral("Impressora Bematech não reconheceu") : c.erro;
            EXPECT_TRUE(perguntas.first().startsWith(QStringLiteral("LerACK|") + esperado)) << c.nome;
            EXPECT_TRUE(perguntas.first().endsWith(
                "\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\nexperimente desligar a impressora durante 5 "
                "seg,\r\nliga-la novamente, e repetir a operação..."));
        }
    }
}

using StatusBematechTest = BematechFixture;

TEST_F(StatusBematechTest, StatusBytesBecomeTheirTextsOrThePaperHandler)
{
    const QString prefixo = QStringLiteral("Erro retornado pela Impressora: Bematech\r\n\r\n");
    struct Caso {
        const char *nome;
        bool unico;
        QByteArray cmd;
        quint8 st1;
        quint8 st2;
        quint16 st3;
        QString erro;  // empty: none
        bool semPapel;
        bool poucoPapel;
    };
    // Older protocol: each set bit adds its text, ST1 before ST2, and the open-coupon bit is no
    // error on the 0x13 command. Paper-out calls its handler instead of raising, and low paper
    // only calls its own. Unique protocol: ST3 decides, so a clean ST1, code 0 or a code above 218
    // raise nothing, and code 11 is paper-out.
    const Caso casos[] = {
        {"clean", false, "\x1e", 0, 0, 0, {}, false, false},
        {"open coupon on a sale", false, "\x1e", 0x02, 0, 0, prefixo + "Cupom aberto\r\n", false, false},
        {"open coupon on the status command", false, "\x13", 0x02, 0, 0, {}, false, false},
        {"texts by bit, ST1 before ST2", false, "\x1e", 0x05, 0x81, 0,
         prefixo
             + "Número de parâmetros de CMD inválido\r\nComando não executado\r\nComando inexistente\r\n"
               "Tipo de parâmetro de CMD inválido\r\n",
         false, false},
        {"low paper alone never raises", false, "\x1e", 0x40, 0, 0, {}, false, true},
        {"paper out with other bits", false, "\x1e", 0x80 | 0x40 | 0x04, 0x01, 0, {}, true, true},
        {"unique: clean status, any code", true, "\x1e", 0, 0, 11, {}, false, false},
        {"unique: bits with code 0", true, "\x1e", 0x01, 0, 0, {}, false, false},
        {"unique: bits with code above 218", true, "\x1e", 0x01, 0, 219, {}, false, false},
        {"unique: error code", true, "\x1e", 0x01, 0, 16,
         prefixo + "Acréscimo ou desconto maior que o total do cupom fiscal\r\n", false, false},
        {"unique: code 11 is paper out", true, "\x1e", 0x01, 0, 11, {}, true, false},
    };
    for (const Caso &c : casos) {
        SetUp();
        // The answer has no data, only the three status values. The older protocol keeps ST3 at 0
        // whatever is given.
        impressora(c.unico).Responde(c.cmd, QByteArray(), c.st1, c.st2, c.st3);
        int semPapel = 0;
        int poucoPapel = 0;
        ecf->OnErrorSemPapel = [&](TRURoECFClass *) { ++semPapel; };
        ecf->OnMsgPoucoPapel = [&](TRURoECFClass *) { ++poucoPapel; };
        const QString erro = mensagemDe([&] { ecf->EnviaComando(latin1(c.cmd)); });
        EXPECT_EQ(erro, c.erro.isEmpty() ? QStringLiteral("<nenhum erro>") : c.erro) << c.nome;
        EXPECT_EQ(semPapel, c.semPapel ? 1 : 0) << c.nome;
        EXPECT_EQ(poucoPapel, c.poucoPapel ? 1 : 0) << c.nome;
        EXPECT_EQ(ecf->ST1, c.st1) << c.nome;
        EXPECT_EQ(ecf->ST3, c.unico ? c.st3 : 0) << c.nome;
    }
    // Nobody handling paper-out: the base's paper error.
    SetUp();
    impressora(false).Responde("\x1e", QByteArray(), 0x80);
    EXPECT_EQ(mensagemDe([&] { ecf->EnviaComando(QStringLiteral("\x1e")); }), "FIM DE PAPEL");
}

TEST_F(StatusBematechTest, AnswersSplitIntoDataAndStatusAndEndWhereTheRulesSay)
{
    // Fixed size: the data before the status bytes.
    Simulador &s = impressora(true);
    s.Responde("\x1e", QByteArray::fromHex("001234"), 0, 0, 0);
    // With a size of 3, the first three bytes are data and the status bytes follow. The size is
    // reset to 0 after the command, so the next command is not read with it.
    ecf->TamanhoResposta = 3;
    EXPECT_EQ(hex(ecf->EnviaComando(QStringLiteral("\x1e"))), "00 12 34");
    EXPECT_EQ(ecf->TamanhoResposta, 0);

    // Variable: bytes after the ETX that arrive within the second are
    // appended and the reading goes on.
    SetUp();
    Simulador &v = impressora(false);
    // The zero status bytes come first, then data up to ETX. AB and ETX, arriving within the
    // second, are joined on: the inner ETX is kept and the final one dropped.
    device().Responde(v.QuadroDe("E"), {"\x06", QByteArray("\0\0LINHA 1\x03", 10), "AB\x03"});
    ecf->TamanhoResposta = -1;
    EXPECT_EQ(ecf->EnviaComando(QStringLiteral("E")), QStringLiteral("LINHA 1\x03" "AB"));

    // Variable with status bytes not both zero: ended after two bytes, no data.
    SetUp();
    Simulador &p = impressora(false);
    // Status 40 00 ends the read at once, so the later bytes are never taken, and that bit makes
    // PoucoPapel true.
    device().Responde(p.QuadroDe("E"), {"\x06", QByteArray("\x40\x00", 2), "never read\x03"});
    ecf->TamanhoResposta = -1;
    EXPECT_EQ(ecf->EnviaComando(QStringLiteral("E")), QString());
    EXPECT_TRUE(ecf->PoucoPapel());

    // A short answer leaves the status at 0 rather than failing: the
    // time-out of the base decides.
    SetUp();
    Simulador &c = impressora(false);
    // Only one byte follows the ACK where three are expected. With ReTentar off, the base's
    // time-out is thrown, ST1 stays 0 and the size is still reset.
    device().Responde(c.QuadroDe("\x1e"), {"\x06", "\x01"});
    ecf->ReTentar = false;
    ecf->TamanhoResposta = 3;
    EXPECT_THROW(ecf->EnviaComando(QStringLiteral("\x1e")), ERURoECFTimeOut);
    EXPECT_EQ(ecf->ST1, 0);
    EXPECT_EQ(ecf->TamanhoResposta, 0);
}

TEST_F(StatusBematechTest, PrintingPollGivesUpAfterTenFailedPolls)
{
    Simulador &s = impressora(false);
    device().TimeOut = 120;
    s.RespondeVariavel("\x08", "MEMORIA");
    // The 0x08 read succeeds, then every status poll after printing gets NAK. The eleventh failure
    // ends the wait with the message below, logged exactly once.
    for (int i = 0; i < 11; ++i)
        s.RespondeSo("\x13", Simulador::NAK);
    ecf->TamanhoResposta = -1;
    ecf->AguardaImpressao = true;
    EXPECT_EQ(mensagemDe([&] { ecf->EnviaComando(QStringLiteral("\x08")); }),
              "VerificaFimImpressao: Impressora Bematech não está em linha");
    EXPECT_EQ(ecf->FalhasFimImpressao, 11);
    EXPECT_TRUE(log.filter(QStringLiteral("VerificaFimImpressao: ACK = 21 - Falhas = 11 - Erro: ERURoECFErro ACK não válido"))
                    .size()
                == 1);

    // A poll answered: the printing ended and the status bytes are not read
    // as an error.
    SetUp();
    Simulador &ok = impressora(false);
    ok.Responde("\x06");
    // The poll answered with ACK and ST1 01 ends the wait, and those status bytes are not turned
    // into an error text.
    device().Responde(ok.QuadroDe("\x13"), {"\x06", QByteArray("\x01\x00", 2)});
    ecf->AguardaImpressao = true;
    EXPECT_EQ(mensagemDe([&] { ecf->EnviaComando(QStringLiteral("\x06")); }), "<nenhum erro>");
    EXPECT_TRUE(log.filter(QStringLiteral("OK... Aguardando ST1 e ST2")).size() == 1);
}

using RegistradorBematechTest = BematechFixture;

TEST_F(RegistradorBematechTest, RegistersAnswerTheirSizeAsBcdTextOrPlain)
{
    Simulador &s = impressora(false);
    s.Registrador(23, Simulador::Bcd("150326102030"));
    s.Registrador(3, Simulador::Bcd("000000000001234567"));
    // Register 0 is queued twice because both "00" and the non-number "x" read it.
    s.Registrador(0, bytes("BE0909100000011", 15));
    s.Registrador(0, bytes("BE0909100000011", 15));
    s.Registrador(99, Simulador::Bcd("0042"));
    // BCD registers come back as their digits, register 0 as its plain text.
    EXPECT_EQ(ecf->RetornaInfoECF(QStringLiteral("23")), "150326102030");
    EXPECT_EQ(ecf->RetornaInfoECF(QStringLiteral("3")), "000000000001234567");
    EXPECT_EQ(ecf->RetornaInfoECF(QStringLiteral("00")), "BE0909100000011");
    EXPECT_EQ(ecf->RetornaInfoECF(QStringLiteral("x")), "BE0909100000011");  // not a number: register 0
    EXPECT_EQ(ecf->RetornaInfoECF(QStringLiteral("99")), "0042");
    EXPECT_EQ(device().Blocos.size(), 0u);
}

using AtivacaoBematechTest = BematechFixture;

TEST_F(AtivacaoBematechTest, TheProbeFindsTheProtocolAndTheCapabilities)
{
    // In the unique-protocol probe the very first frame is the FS status poll, the same bytes as
    // the unique case of the frame test.
    scriptAtivacao(true, "BEMATECH MP-4000 TH FI");
    ecf->Ativar();
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_TRUE(ecf->ProtocoloUnico);
    EXPECT_TRUE(ecf->MFD);
    EXPECT_TRUE(ecf->Termica);
    EXPECT_EQ(ecf->NumVersao(), "010100");
    EXPECT_EQ(ecf->Colunas, 48);
    EXPECT_EQ(device().Enviado.left(7), QByteArray::fromHex("0204001c132f00"));

    // An older printer: FS refused, ESC answers, no register 41; a serial
    // number starting 5708 prints 40 columns.
    SetUp();
    scriptAtivacao(false, "", "5708000000001");
    ecf->Ativar();
    EXPECT_FALSE(ecf->ProtocoloUnico);
    EXPECT_FALSE(ecf->MFD);
    EXPECT_EQ(ecf->NumVersao(), "0310");
    EXPECT_EQ(ecf->Colunas, 40);
}

TEST_F(AtivacaoBematechTest, RegisterFortyOneAnsweringLaterSwitchesToTheUniqueProtocol)
{
    Simulador fs(device(), true);
    Simulador esc(device(), false);
    // FS refuses the status poll three times, while ESC answers it and register 41. Registers 60,
    // 11 and 40 are then served under FS.
    for (int i = 0; i < 3; ++i)
        fs.RespondeSo("\x13", Simulador::NAK);
    esc.Responde("\x13");
    esc.Registrador(41, Simulador::Bcd("010000"));
    fs.Registrador(60, bytes("BEMATECH MP-2100 FI", 42));
    fs.Registrador(11, Simulador::Bcd("0002"));
    fs.Registrador(40, bytes("BE0909100000099", 20));
    ecf->Ativar();
    EXPECT_TRUE(ecf->ProtocoloUnico);
    EXPECT_FALSE(ecf->MFD);
    // The last frame is FS reading register 40: STX, two length bytes, 1c, "#", 0x28 and two sum
    // bytes, eight in all.
    EXPECT_EQ(fs.QuadroDe(QByteArray("#") + char(40)), device().Enviado.right(8));
    EXPECT_EQ(device().Blocos.size(), 0u);
}

TEST_F(AtivacaoBematechTest, RefusalsLeaveTheDriverInactive)
{
    // The TCP port is refused with the message below, and the driver stays inactive.
    device().SetPorta(QStringLiteral("TCP:127.0.0.1:9100"));
    EXPECT_EQ(mensagemDe([&] { ecf->Ativar(); }),
              "A impressora: Bematech requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)");
    EXPECT_FALSE(ecf->Ativo());

    // Nobody answers either probe.
    SetUp();
    // With retries off, both probes go unanswered and the message reports ACK = 0. Driver and
    // device are left inactive, and ReTentar keeps the value set here.
    ecf->ReTentar = false;
    EXPECT_EQ(mensagemDe([&] { ecf->Ativar(); }), "Impressora Bematech não responde (ACK = 0)");
    EXPECT_FALSE(ecf->Ativo());
    EXPECT_FALSE(device().Ativo());
    EXPECT_EQ(ecf->ReTentar, false);
}

} // namespace
