// The Epson frame byte for byte, the answers a printer may give (corrupt,
// intermediate, of another sequence, without ACK), the return codes and the
// activation's second speed.
#include "ecf/epson/tests/ApoioEpson.h"

using namespace kv::test;

namespace {

// Latin-1 keeps each byte 0x00–0xFF as one character and back, so frames survive the QString round
// trip byte for byte.
QByteArray bytes(const QString &texto) { return texto.toLatin1(); }
QString texto(const QByteArray &b) { return QString::fromLatin1(b); }

// Sequence 130 is 0x82. Code byte 0x02 is escaped with 0x1B. Checksum traced:
// 02+82+08+1B+02+1C+00+00+03 = 0xC8, written as "00C8".
TEST(QuadroEpson, FirstCommandCarries130AndTheCodeByteIsEscaped)
{
    TRURoECFEpsonComando c;
    c.SetComando(QStringLiteral("0802"));
    EXPECT_EQ(bytes(c.Pacote()), QByteArray("\x02\x82\x08\x1B\x02\x1C\x00\x00\x03" "00C8", 13));
}

TEST(QuadroEpson, SequenceWrapsFrom255To129AndNeverUses0x80)
{
    TRURoECFEpsonComando c;
    QList<int> vistos;
    // 130 commands: sequences 130…255 take the first 126 entries, and entry 126 wraps to 129.
    for (int i = 0; i < 130; ++i) {
        c.SetComando(QStringLiteral("0001"));
        vistos << c.Seq;
    }
    EXPECT_EQ(vistos.first(), 130);
    EXPECT_EQ(vistos.at(125), 255);
    EXPECT_EQ(vistos.at(126), 129);
    EXPECT_FALSE(vistos.contains(0x80));
    // From 255 the next frame carries 0x81. Its checksum is 02+81+00+01+1C+00+00+03 = 0xA3.
    c.Seq = 255;
    c.SetComando(QStringLiteral("0001"));
    EXPECT_EQ(bytes(c.Pacote()), QByteArray("\x02\x81\x00\x01\x1C\x00\x00\x03" "00A3", 12));
}

TEST(QuadroEpson, ControlBytesInCodeAndParametersAreEscapedAndCounted)
{
    TRURoECFEpsonComando c;
    // Both code bytes 0x1A and 0x1C are escaped, while the FS separators are not. Sum
    // 02+82+1B+1A+1B+1C+1C+00+00+03 = 0x10F.
    c.SetComando(QStringLiteral("1A1C"));
    EXPECT_EQ(bytes(c.Pacote()), QByteArray("\x02\x82\x1B\x1A\x1B\x1C\x1C\x00\x00\x03" "010F", 14));

    // Set to 129 so that SetComando moves to 130 (0x82), as the expected frame shows.
    c.Seq = 129;
    c.SetComando(QStringLiteral("0A02"));
    // Every control byte in a parameter, ESC included, gets a preceding 0x1B; plain letters pass
    // unchanged.
    c.AddParamString(texto(QByteArray("A\x1C" "B\x1B" "C\x1A\x1D\x1E\x1F" "D")));
    EXPECT_EQ(bytes(c.Pacote()),
              QByteArray::fromHex("02820a1b021c00001c411b1c421b1b431b1a1b1d1b1e1b1f4403") + "033D");
}

TEST(QuadroEpson, CommandTextsAndParameterForms)
{
    TRURoECFEpsonComando c;
    c.SetComando(QStringLiteral("0802"));
    // Text form: code, extension and each parameter joined by "|"; an unset extension appears as
    // "0000".
    EXPECT_EQ(c.PacoteDLL(), QStringLiteral("0802|0000"));

    c.SetComando(QStringLiteral("0a05"));
    c.SetExtensao(QStringLiteral("0001"));
    // Traced: 12.5 at 2 decimals → "1250", 0.125 → "12", 1.0005 at 3 → "1000". Booleans become
    // S/N, the date DDMMYYYY and the time HHMMSS. A "|" inside a string becomes "/", and an empty
    // string still adds a field.
    c.AddParamDouble(2, valorEpson("12.5"));
    c.AddParamDouble(2, valorEpson("0.125"));
    c.AddParamDouble(3, valorEpson("1.0005"));
    c.AddParamInteger(7);
    c.AddParamBool(true);
    c.AddParamBool(false);
    const QDateTime quando(QDate(2026, 3, 5), QTime(8, 9, 10));
    c.AddParamDateTime(u'D', quando);
    c.AddParamDateTime(u'T', quando);
    c.AddParamString(QStringLiteral("a|b"));
    c.AddParamString(QString());
    EXPECT_EQ(c.PacoteDLL(), QStringLiteral("0A05|0001|1250|12|1000|7|S|N|05032026|080910|a/b|"));
    EXPECT_EQ(c.TimeOut, 0);

    const quint8 antes = c.Seq;
    EXPECT_EQ(erroDe([&] { c.SetComando(QStringLiteral("08021")); }),
              QStringLiteral("Comando Epson deve ter 4 Caracteres em Hexadecimal"));
    // A rejected code still advances the sequence by one.
    EXPECT_EQ(c.Seq, antes + 1);
    EXPECT_EQ(erroDe([&] { c.SetExtensao(QStringLiteral("0G00")); }),
              QStringLiteral("Extensao de Comando Epson deve ter 4 Caracteres em Hexadecimal"));
}

TEST(RespostaEpson, ParsesOrRefusesEachForm)
{
    // Reference answer: sequence 0x85, fields "12", a field holding FS, then an empty one. Return
    // 0x0A13, fiscal 0xC001, printer status 0x0405.
    const QByteArray boa = QuadrosEpson::Resposta(0x85, {"12", QByteArray("a\x1C" "b"), ""}, 0x0A13, 0xC001, 0x0405);
    QByteArray minuscula = QuadrosEpson::Resposta(0x85, {"12"}, 0, 0xC000, 0x00AF);
    // Only the four checksum characters are lowered.
    minuscula.replace(minuscula.size() - 4, 4, minuscula.right(4).toLower());
    QByteArray somaErrada = boa;
    // Replaces the checksum's last character with '1' if it was '0', else with '0', so the sum
    // always differs.
    somaErrada[somaErrada.size() - 1] = '0' + (somaErrada.at(somaErrada.size() - 1) == '0');
    // Cut off after the fiscal status, before the return code. Its checksum is computed so that
    // only the missing fields can fail it.
    const QByteArray curta("\x02\x85\x00\x00\x1C\xC0\x00\x03", 8);

    struct Caso {
        const char *nome;
        QByteArray resposta;
        QString erro;
    } casos[] = {
        {"sem STX", boa.mid(1), QStringLiteral("Resposta inválida. Não inicia com STX (02)")},
        {"sem ETX", boa.left(boa.size() - 1), QStringLiteral("Resposta inválida. Não finaliza com ETX (03)")},
        {"soma errada", somaErrada, QStringLiteral("Resposta inválida. CheckSum da Resposta não está correto.")},
        {"soma minúscula", minuscula, QStringLiteral("Resposta inválida. CheckSum da Resposta não está correto.")},
        {"campos em falta", curta + QuadrosEpson::Soma(curta), QStringLiteral("Resposta Incompleta")},
    };
    // A response with no owner is enough to parse.
    TRURoECFEpsonResposta r(nullptr);
    for (const Caso &c : casos)
        EXPECT_EQ(erroDe([&] { r.SetResposta(texto(c.resposta)); }), c.erro) << c.nome;

    r.SetResposta(texto(boa));
    EXPECT_EQ(r.Seq, 0x85);
    EXPECT_EQ(r.StatusImpressora, 0x0405);
    EXPECT_EQ(r.StatusFiscal, 0xC001);
    EXPECT_EQ(r.RetCode, QStringLiteral("0A13"));
    // A last empty field ends the area and is not kept.
    EXPECT_EQ(r.Params, QStringList({QStringLiteral("12"), texto("a\x1C" "b")}));
    // 0A13 is a known code, so its table text is returned.
    EXPECT_EQ(r.RetornoMsg(), QStringLiteral("Último Cupom Fiscal não encontrado."));

    // The library's form: status text, "|:|", the fields.
    r.SetResposta(QStringLiteral("000000000Af0C0010a0c|:|1|2"));
    EXPECT_EQ(r.StatusImpressora, 0x0Af);
    EXPECT_EQ(r.StatusFiscal, 0xC001);
    EXPECT_EQ(r.RetCode, QStringLiteral("0A0C"));
    EXPECT_EQ(r.Params, QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    // "ZZ" is not hexadecimal, so parsing must throw.
    EXPECT_NE(erroDe([&] { r.SetResposta(QStringLiteral("000000000ZZ0C0000000|:|")); }), QStringLiteral("<nenhum erro>"));
}

TEST(RespostaEpson, ReturnCodeTexts)
{
    struct Caso {
        quint8 grupo, codigo;
        const char *texto;
    } casos[] = {
        {0x00, 0x00, ""},
        {0x0A, 0x10, ""},  // not in the table: success
        {0x03, 0x04, "Falta de papel."},
        {0x01, 0x02, "Comando inválido para documento atual."},
        {0x12, 0x07, "Número máximo de autenticações já impresso."},
        {0xFF, 0xFF, "Erro desconhecido."},
    };
    // Unknown codes such as 0A10 give an empty text; FFFF is in the table as unknown error.
    for (const Caso &c : casos)
        EXPECT_EQ(DescricaoErroEpson(c.grupo, c.codigo), QString::fromUtf8(c.texto)) << int(c.grupo) << int(c.codigo);
}

using ProtocoloEpson = EpsonFixture;

TEST_F(ProtocoloEpson, AnswersTheDriverMustRepairOrSkip)
{
    struct Caso {
        const char *nome;
        ModoEpson modo;
        int naks;
        int acks;
        const char *log;
    } casos[] = {
        {"checksum minúsculo", ModoEpson::SomaMinuscula, 1, 1, "Pacote Inválido, NACK enviado: "},
        {"quadro intermediário", ModoEpson::Intermediario, 0, 1, "                RI+"},
        {"outra sequência", ModoEpson::OutraSequencia, 0, 2, "Bloco Desprezado: "},
        {"STX no lugar do ACK", ModoEpson::SemAck, 0, 1, "    RX <- ACK = 2"},
    };
    // Each mode misbehaves once on a 0907. The driver must still read both fields and log the
    // matching line exactly once, without errors or operator questions.
    for (const Caso &c : casos) {
        novo();
        ativa();
        imp().Responde("0907", {"001234", "0012"}, 0, 0xC000, 0, c.modo);
        EXPECT_EQ(ecf->NumCupom(), QStringLiteral("001234")) << c.nome;
        EXPECT_EQ(ecf->Resposta.Params.value(1), QStringLiteral("0012")) << c.nome;
        EXPECT_EQ(imp().NaksRecebidos, c.naks) << c.nome;
        // ACKs beyond activation: two for "outra sequência", since the dropped answer is also
        // acknowledged.
        EXPECT_EQ(imp().AcksRecebidos - 4, c.acks) << c.nome;  // four answers of the activation
        EXPECT_TRUE(log.filter(QString::fromUtf8(c.log)).size() == 1) << c.nome << log.join(u'\n').toStdString();
        EXPECT_TRUE(imp().Erros.isEmpty()) << imp().Erros.join(u'\n').toStdString();
        EXPECT_TRUE(perguntas.isEmpty()) << c.nome;
    }
}

TEST_F(ProtocoloEpson, ReturnCodesDecideSuccess)
{
    ativa();
    // 0A10 has no text in the table, so the command counts as a success.
    imp().Responde("0A0A", {"1"}, 0x0A10);
    EXPECT_EQ(erroDe([&] { ecf->EnviaComando(QStringLiteral("0A0A")); }), QStringLiteral("<nenhum erro>"));

    // FFFF must throw ERURoECFSemResposta with the table text in the message.
    imp().Responde("0A0A", {}, 0xFFFF);
    try {
        ecf->EnviaComando(QStringLiteral("0A0A"));
        ADD_FAILURE() << "FFFF aceito";
    } catch (const ERURoECFSemResposta &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erro retornado pela Impressora: Epson\r\n\r\nErro: FFFF - Erro desconhecido."));
    }

    // Paper out goes to the paper handling: the event when there is one,
    // else the base's paper-out error.
    int semPapel = 0;
    ecf->OnErrorSemPapel = [&](TRURoECFClass *) { ++semPapel; };
    // 0304 is paper out. With a handler set, it is called once and nothing is thrown.
    imp().Responde("0A0A", {}, 0x0304);
    EXPECT_EQ(erroDe([&] { ecf->EnviaComando(QStringLiteral("0A0A")); }), QStringLiteral("<nenhum erro>"));
    EXPECT_EQ(semPapel, 1);
    ecf->OnErrorSemPapel = nullptr;
    imp().Responde("0A0A", {}, 0x0304);
    // Without the handler the same code throws ERURoECFSemPapel.
    EXPECT_THROW(ecf->EnviaComando(QStringLiteral("0A0A")), ERURoECFSemPapel);
}

TEST_F(ProtocoloEpson, AcknowledgementFailuresAskTheOperator)
{
    ativa();
    const QString conselho = QStringLiteral("\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
                                            "experimente desligar a impressora durante 5 seg,\r\n"
                                            "liga-la novamente, e repetir a operação...");
    // NAK, the operator retries, the printer answers.
    imp().Responde("0001", {}, 0, 0xC000, 0, ModoEpson::Nak);
    imp().Responde("0001", {}, 0, 0xC000, 0x0004);
    respostaRetentar = true;
    retentarVezes = 1;
    EXPECT_TRUE(ecf->PoucoPapel());
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_EQ(perguntas.at(0), QStringLiteral("LerACK|Impressora Epson não reconheceu o Comando\r\n (NACK)") + conselho);
    // The repeated frame keeps the NAKed frame's sequence number.
    EXPECT_EQ(imp().Sequencias.last(), imp().Sequencias.at(imp().Sequencias.size() - 2));

    // Silence, the operator gives up.
    perguntas.clear();
    // No ACK at all. With no retries left the driver throws ERURoECFSemResposta after one
    // question, yet stays active.
    imp().Responde("0001", {}, 0, 0xC000, 0, ModoEpson::Silencio);
    try {
        ecf->PoucoPapel();
        ADD_FAILURE() << "silêncio aceito";
    } catch (const ERURoECFSemResposta &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Impressora Epson não responde (ACK = 0)") + conselho);
    }
    EXPECT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(ecf->Ativo());
}

TEST_F(ProtocoloEpson, SilentPrinterIsFoundAt115200OnlyBeforeTheFirstIdentification)
{
    // The identification query is silent at 38400. Activation retries at 115200 and then succeeds
    // with the values scriptAtivacao gives.
    imp().Responde("0905", {}, 0, 0xC000, 0, ModoEpson::Silencio);
    scriptAtivacao();
    ASSERT_EQ(imp().Baud, 38400);
    ecf->Ativar();
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_EQ(imp().Baud, 115200);
    EXPECT_FALSE(ecf->TentarOutraVelocidade);
    EXPECT_EQ(ecf->Colunas, 48);
    EXPECT_EQ(ecf->DecimaisQtd(), 3);
    EXPECT_EQ(ecf->DecimaisPreco(), 2);
    EXPECT_TRUE(ecf->PossuiCheque);
    EXPECT_TRUE(ecf->PossuiCMC7);
    EXPECT_FALSE(ecf->IsFBIII);

    // Once identified, a silent printer is not looked for at another speed.
    ecf->Desativar();
    // After the first identification, silence on 0402 fails activation with no speed change.
    imp().Responde("0402", {}, 0, 0xC000, 0, ModoEpson::Silencio);
    const QString erro = erroDe([&] { ecf->Ativar(); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro inicializando a impressora Epson\r\nImpressora Epson não responde (ACK = 0)")))
        << erro.toStdString();
    EXPECT_FALSE(ecf->Ativo());
    EXPECT_EQ(imp().Baud, 115200);
}

TEST_F(ProtocoloEpson, OnlySerialAndLibraryPortsAreAccepted)
{
    // A TCP port is refused before any byte is sent.
    imp().SetPorta(QStringLiteral("TCP:127.0.0.1:9100"));
    EXPECT_EQ(erroDe([&] { ecf->Ativar(); }),
              QStringLiteral("A impressora: Epson requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    EXPECT_FALSE(ecf->Ativo());
    EXPECT_TRUE(imp().Comandos.isEmpty());
}

} // namespace
