// The STX link of the Sweda printers against a scripted printer: frames
// and sequence, acknowledges, answer blocks, status blocks, checksums,
// the error table and the cleaned answer.

#include "ecf/swedastx/tests/ApoioSwedaSTX.h"

namespace kv::test {
namespace {

// Adds one to the last byte, the block's checksum, so the block fails its check while its data is
// unchanged.
QByteArray corrompido(QByteArray b)
{
    b.back() = char(b.back() + 1);
    return b;
}

// Builds a driver on a scripted device with a test clock and activates it, and records every retry
// question the driver asks through OnMsgRetentar.
class SwedaSTXFixture : public ::testing::Test
{
protected:
    ComponenteTeste componente;
    std::optional<TRURoECFSwedaSTX> ecf;
    RelogioTeste relogio;
    QStringList retentativas;
    bool aceitaRetentar = false;

    void SetUp() override
    {
        // Tests call SetUp again for each case, so the previous driver is destroyed before a new
        // one is built on a fresh device.
        ecf.reset();
        componente.device = std::make_unique<DispositivoFalso>();
        ecf.emplace(&componente);
        componente.driver = &*ecf;
        relogio.liga(*ecf, componente.Falso());
        ecf->ReTentar = false;
        // Each question is kept as "situation: message". The answer is yes only while
        // aceitaRetentar is set and fewer than three questions have been kept, so at most two
        // retries are ever accepted.
        ecf->OnMsgRetentar = [this](const QString &msg, const QString &situacao, bool &resultado) {
            retentativas << situacao + QStringLiteral(": ") + msg;
            resultado = aceitaRetentar && retentativas.size() < 3;
        };
        ativaSTX(*ecf, device());
        ASSERT_TRUE(ecf->Ativo());
    }
    DispositivoFalso &device() { return *componente.Falso(); }
    // The sequence number the next command will carry: after 254 it wraps to 43.
    quint8 proxima() const { return ecf->Sequencia == 254 ? 43 : ecf->Sequencia + 1; }
};

TEST_F(SwedaSTXFixture, SequenceRunsFrom43To254AndWraps)
{
    // An empty command gives an empty frame and leaves Sequencia at 42.
    EXPECT_TRUE(ecf->PreparaComando(QString()).isEmpty());
    EXPECT_EQ(ecf->Sequencia, 42);
    QList<int> vistos;
    // 43 to 254 is 212 numbers, so the 213th command wraps to 43 and the following frame carries
    // 44.
    for (int i = 0; i < 213; ++i)
        vistos << ecf->PreparaComando(QStringLiteral("34")).at(1).unicode();
    EXPECT_EQ(vistos.first(), 43);
    EXPECT_EQ(vistos.at(211), 254);  // the 212th command
    EXPECT_EQ(vistos.at(212), 43);
    EXPECT_EQ(ecf->PreparaComando(QStringLiteral("15")).toLatin1(), frameSTX(44, "15"));
}

// ESC followed by a count byte repeats the character before it, with copies equal to the count
// minus 1Fh, modulo 256. So 20h gives 1 copy, '#' (23h) gives 4, 1Fh gives none and 1Eh wraps to
// 255. An ESC right after ETX is the checksum and is kept.
TEST(SwedaSTXTexto, RepetitionsExpandWithTheCountTakenModulo256)
{
    const struct {
        QByteArray entrada;
        QByteArray esperado;
    } casos[] = {
        {"A\x1B#B", "AAAAAB"},                          // "#" adds 4 copies
        {"\x03\x1B", "\x03\x1B"},                       // a checksum byte after ETX stays
        {"x\x1B\x20y\x1B!", "xxyyy"},                   // one and two copies
        {"-\x1B\x1E", QByteArray(256, '-')},            // below 20h wraps: 255 copies
        {"AB\x1B\x1F", "AB"},                           // zero copies
    };
    for (const auto &c : casos)
        EXPECT_EQ(TRURoECFSwedaSTX::AjustaRetorno(QString::fromLatin1(c.entrada)).toLatin1(), c.esperado)
            << c.entrada.toHex().toStdString();
}

// RemoveStatus drops everything before the first STX and every status ('!') block except one with
// code 0110, which carries a CMC-7 result; text with no STX gives an empty string.
// ExtraiRetornoLeitura joins the data of the reading ('>') blocks only, here showing byte 97h as
// '-'. DadosAteETX stops at ETX and turns each NUL into a space.
TEST(SwedaSTXTexto, StatusBlocksLeaveTheAnswerExceptTheCmc7Result)
{
    const QByteArray st = blocoSTX(43, "34", '!', "0098");
    const QByteArray cmc7 = blocoSTX(43, "34", '!', "0110", "<123>");
    const QByteArray leitura = blocoSTX(43, "15", '>', "0", "LINHA \x97 1");
    const QByteArray fim = blocoSTX(43, "15", '+', "0000");
    const QString r = TRURoECFSwedaSTX::RemoveStatus(QString::fromLatin1("lixo" + st + leitura + st + cmc7 + fim));
    EXPECT_EQ(r.toLatin1(), leitura + cmc7 + fim);
    EXPECT_EQ(TRURoECFSwedaSTX::RemoveStatus(QStringLiteral("semstx")), QString());
    EXPECT_EQ(TRURoECFSwedaSTX::ExtraiRetornoLeitura(QString::fromLatin1(leitura + fim + leitura)),
              QStringLiteral("LINHA - 1LINHA - 1"));
    EXPECT_EQ(TRURoECFSwedaSTX::DadosAteETX(QString::fromLatin1(QByteArray("a\0b\x03z", 5))), QStringLiteral("a b"));
    EXPECT_EQ(TRURoECFSwedaSTX::DadosAteETX(QString::fromLatin1(QByteArray("ab\0", 3))), QStringLiteral("ab "));
}

// 0 gives an empty text. Several codes share "Chamar Assistência Técnica", and codes without a
// message of their own, -2 among them, get "Consulte o manual".
TEST(SwedaSTXTexto, EveryCodeHasItsMessage)
{
    const struct {
        int codigo;
        const char *mensagem;
    } casos[] = {
        {0, ""},
        {-1, "Erro na Interpretação da Resposta do ECF"},
        {2, "Documento já Cancelado"},
        {41, "Denominação informada no Registro de Operação não fiscal não encontrada "},
        {58, "Comando ou operação inválida!"},
        {98, "Processando..."},
        {114, "As dimensões do cheque estão fora das especificações! "},
        {125, "Sem Papel"},
        {198, "Processando...."},
        {250, "Totalizadores de ICMS desabilitados, CNPJ não programado!"},
        {24, "Chamar Assistência Técnica"},
        {45, "Chamar Assistência Técnica"},
        {173, "Chamar Assistência Técnica"},
        {183, "Chamar Assistência Técnica"},
        {248, "Chamar Assistência Técnica"},
        {1, "Consulte o manual"},
        {26, "Consulte o manual"},
        {48, "Consulte o manual"},
        {184, "Consulte o manual"},
        {251, "Consulte o manual"},
        {-2, "Consulte o manual"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TRURoECFSwedaSTX::DescricaoErro(c.codigo), QString::fromUtf8(c.mensagem)) << c.codigo;
}

// One command against the script: what the caller gets or the error, and
// the bytes the driver sent after its frame (acknowledges of the blocks).
struct CasoLink {
    const char *nome;
    std::vector<QByteArray> blocos;           // after the frame's ACK
    std::vector<std::vector<QByteArray>> aposNak;  // answered to each NAK in turn
    QByteArray resposta;                      // expected answer (empty: error)
    QString erro;
    QByteArray respostasDriver;               // ACK/NAK bytes the driver sent
};

// Each case scripts the frame's ACK and its blocks, plus the blocks answering each NAK in turn. It
// then checks the answer or error text together with the ACK/NAK bytes the driver sent.
TEST_F(SwedaSTXFixture, AnswersAsBlockSeriesAgainstTheScript)
{
    const quint8 s = 43;
    const QByteArray ok = blocoSTX(s, "15", '+', "0000", "FIM");
    const QByteArray leitura = blocoSTX(s, "15", '>', "0000", "TEXTO");
    const QByteArray processando = blocoSTX(s, "34", '!', "0098");
    const QByteArray outraSeq = blocoSTX(s + 5, "15", '+', "0000");
    // Stray bytes before STX are skipped, and a block split across reads is joined. Progress
    // (0098) blocks and blocks of another sequence are acknowledged while the wait goes on. Five
    // bad checksums give four NAKs and then the error with "Falha: 4". A final or status block
    // with an error code raises it, and 0125 gives the paper-out error.
    const std::vector<CasoLink> casos = {
        {"plain", {ok}, {}, ok, {}, "\x06"},
        {"stray bytes and a block cut before its checksum", {"\xff\x10zz" + ok.left(ok.size() - 1), ok.right(1)}, {},
         ok, {}, "\x06"},
        {"reading then final, in arrival order", {leitura, ok}, {}, leitura + ok, {}, "\x06\x06"},
        {"progress status is acknowledged and the wait goes on", {processando, ok}, {}, ok, {}, "\x06\x06"},
        {"block of another sequence is acknowledged and dropped", {outraSeq, ok}, {}, ok, {}, "\x06\x06"},
        {"two NAKs then a good block", {corrompido(ok)}, {{corrompido(ok)}, {ok}}, ok, {}, "\x15\x15\x06"},
        {"fifth bad checksum", {corrompido(ok)},
         {{corrompido(ok)}, {corrompido(ok)}, {corrompido(ok)}, {corrompido(ok)}}, {},
         QStringLiteral("Erro no digito Verificador da Resposta.\r\nFalha: 4"), "\x15\x15\x15\x15"},
        {"final block with an error code", {blocoSTX(s, "15", '+', "0058")}, {}, {},
         QStringLiteral("Erro retornado pela Impressora: SWEDA\r\n\r\nErro (0058) Comando ou operação inválida!"),
         "\x06"},
        {"a final status block with an error code", {processando, blocoSTX(s, "34", '!', "0062")}, {}, {},
         QStringLiteral("Erro retornado pela Impressora: SWEDA\r\n\r\nErro (0062) O ECF está inativo!"), "\x06\x06"},
        {"paper out", {blocoSTX(s, "15", '!', "0125")}, {}, {}, QStringLiteral("FIM DE PAPEL"), "\x06"},
    };
    for (const CasoLink &c : casos) {
        SCOPED_TRACE(c.nome);
        // Fresh driver and device for each case; Sequencia 42 makes the frame carry 43, the s of
        // the scripted blocks.
        SetUp();
        ecf->Sequencia = 42;
        std::vector<QByteArray> primeiros{QByteArray("\x06")};
        primeiros.insert(primeiros.end(), c.blocos.begin(), c.blocos.end());
        device().Responde(frameSTX(s, "15"), primeiros);
        for (const auto &r : c.aposNak)
            device().Responde("\x15", r);
        // Drops the activation bytes, so only this command's frame and replies are compared.
        device().Enviado.clear();
        QString resposta, erro;
        try {
            resposta = ecf->EnviaComando(QStringLiteral("15"));
        } catch (const std::exception &e) {
            erro = MensagemDeECF(e);
        }
        EXPECT_EQ(erro, c.erro);
        if (c.erro.isEmpty())
            EXPECT_EQ(resposta.toLatin1(), c.resposta);
        // The driver sends its frame and then one byte per block received: ACK for an accepted
        // block, NAK for a bad checksum.
        EXPECT_EQ(device().Enviado, frameSTX(s, "15") + c.respostasDriver);
        EXPECT_EQ(device().PassosRestantes(), 0);
    }
}

// With OnErrorSemPapel set, the 0125 block calls it once and the command returns instead of
// raising the paper-out error.
TEST_F(SwedaSTXFixture, PaperOutHandledByTheApplicationEndsNormally)
{
    int semPapel = 0;
    ecf->OnErrorSemPapel = [&](TRURoECFClass *) { ++semPapel; };
    device().Responde(frameSTX(43, "15"), {"\x06", blocoSTX(43, "15", '!', "0125")});
    EXPECT_NO_THROW(ecf->EnviaComando(QStringLiteral("15")));
    EXPECT_EQ(semPapel, 1);
}

TEST_F(SwedaSTXFixture, StatusRequestBitsAndLowPaperProgress)
{
    int semPapel = 0, pouco = 0;
    ecf->OnErrorSemPapel = [&](TRURoECFClass *) { ++semPapel; };
    ecf->OnMsgPoucoPapel = [&](TRURoECFClass *) { ++pouco; };
    ecf->MsgPoucoPapel = 0;
    // 12th character: bit 6 paper out, bit 5 low paper.
    device().Responde(frameSTX(43, "34"), {"\x06", blocoSTX(43, "34", '+', "0000", "AA\x40")});
    ecf->EnviaComando(QStringLiteral("34"));
    EXPECT_EQ(semPapel, 1);
    device().Responde(frameSTX(44, "34"), {"\x06", blocoSTX(44, "34", '+', "0000", "AA\x20")});
    ecf->EnviaComando(QStringLiteral("34"));
    EXPECT_EQ(pouco, 1);
    // A "217" progress block on any command gives the notice after it.
    device().Responde(frameSTX(45, "15"), {"\x06", blocoSTX(45, "34", '!', "0217"), blocoSTX(45, "15", '+', "0000")});
    ecf->EnviaComando(QStringLiteral("15"));
    EXPECT_EQ(pouco, 2);
    EXPECT_EQ(semPapel, 1);
}

// A failed acknowledge makes the driver send the frame again without asking. After the third
// failure it asks once through OnMsgRetentar, with "LerACK" as the situation and a hint about
// cables and power appended to the error. A refusal raises that error, and an accepted retry sends
// the frame again.
TEST_F(SwedaSTXFixture, AcknowledgeFailuresRetrySilentlyThenAsk)
{
    const QByteArray ok = blocoSTX(43, "15", '+', "0000");
    struct Caso {
        const char *nome;
        std::vector<QByteArray> acks;  // answers to each sending of the frame
        bool aceita;
        QString erro;
        int perguntas;
    };
    const QString dica = QStringLiteral("\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
                                        "experimente desligar a impressora durante 5 seg,\r\n"
                                        "liga-la novamente, e repetir a operação...");
    const std::vector<Caso> casos = {
        {"NAK then ACK", {"\x15", "\x06"}, false, {}, 0},
        {"silence three times, no retry", {"", "", ""}, false,
         QStringLiteral("Impressora SWEDA não responde (ACK = 0)"), 1},
        {"NAK three times, no retry", {"\x15", "\x15", "\x15"}, false,
         QStringLiteral("Impressora SWEDA não reconheceu o Comando\r\n (ACK = 21). Falha: 2"), 1},
        {"another byte three times, no retry", {"A", "A", "A"}, false,
         QStringLiteral("Erro. Resposta da Impressora SWEDA inválida\r\n (ACK = 65)"), 1},
        {"silence three times, retry accepted, then ACK", {"", "", "", "\x06"}, true, {}, 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        retentativas.clear();
        aceitaRetentar = c.aceita;
        // Each entry answers one sending of the frame: an empty one means silence, and an ACK is
        // followed by the final block so the command completes.
        for (size_t i = 0; i < c.acks.size(); ++i) {
            std::vector<QByteArray> r;
            if (!c.acks[i].isEmpty())
                r.push_back(c.acks[i]);
            if (c.acks[i] == "\x06")
                r.push_back(ok);
            device().Responde(frameSTX(43, "15"), r);
        }
        QString erro;
        try {
            ecf->EnviaComando(QStringLiteral("15"));
        } catch (const std::exception &e) {
            erro = MensagemDeECF(e);
        }
        EXPECT_EQ(erro, c.erro);
        ASSERT_EQ(retentativas.size(), c.perguntas);
        if (c.perguntas)
            EXPECT_TRUE(retentativas.first().startsWith(QStringLiteral("LerACK: ")));
        if (!c.erro.isEmpty())
            EXPECT_EQ(retentativas.first(), QStringLiteral("LerACK: ") + c.erro + dica);
        EXPECT_EQ(device().PassosRestantes(), 0);
    }
}

// Commands with code 34 leave the cached I1 value in place; the other codes here empty the cache.
TEST_F(SwedaSTXFixture, InformationRequestsKeepTheCacheOtherCommandsEmptyIt)
{
    const struct {
        const char *cmd;
        bool mantem;
    } casos[] = {{"34", true}, {"34|I1", true}, {"15", false}, {"65|X", false}};
    for (const auto &c : casos) {
        ecf->Cache.Guarda(QStringLiteral("I1"), QStringLiteral("valor"));
        const quint8 s = proxima();
        device().Responde(frameSTX(s, c.cmd), {"\x06", blocoSTX(s, QByteArray(c.cmd).left(2), '+', "0000")});
        ecf->EnviaComando(QString::fromLatin1(c.cmd));
        EXPECT_EQ(ecf->Cache.Contem(QStringLiteral("I1")), c.mantem) << c.cmd;
    }
}

// Activation empties the cache, and a port that is a file path is refused with the serial-port
// message before anything is sent.
TEST_F(SwedaSTXFixture, ActivationNeedsASerialPortAndEmptiesTheCache)
{
    ecf->Desativar();
    ecf->Cache.Guarda(QStringLiteral("A4"), QStringLiteral("x"));
    ativaSTX(*ecf, device());
    EXPECT_FALSE(ecf->Cache.Contem(QStringLiteral("A4")));
    // The device is switched off first so its port can be changed.
    componente.device->Desativar();
    ecf->Desativar();
    componente.device->SetPorta(QStringLiteral("/tmp/arquivo.txt"));
    try {
        ecf->Ativar();
        ADD_FAILURE() << "activated on a file";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(MensagemDeECF(e), QStringLiteral("A impressora: SWEDA requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    }
    EXPECT_TRUE(device().Enviado.isEmpty());
}

} // namespace
} // namespace kv::test
