// The Sweda frame and the judgement of its answers, the identification of
// the printer family, activation, the printing window and the
// end-of-printing poll, on the in-memory device.
#include "ecf/sweda/tests/ApoioSweda.h"

#include "ecf/base/ExcecoesECF.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::test::frameSweda;
using kv::test::identificacaoSweda;
using kv::test::registroSweda;

// Checklist text appended to each line-fault message below: not sent, no answer, off line,
// time-out, busy and the paper bit.
const QString kVerifique = QStringLiteral("\r\nVerifique:\r\n- A impressora está ligada ? \r\n"
                                          "- A tampa está aberta ?\r\n- Os cabos estão conectados ?");

// Adds one helper to the Sweda fixture that turns a raised ERURoECFErro into its message, so each
// case compares a single string whether or not the driver raised.
class ProtocoloSwedaTest : public kv::test::SwedaFixture
{
protected:
    // The message of what `operacao` raised, "" when nothing.
    static QString erro(const std::function<void()> &operacao)
    {
        // Only ERURoECFErro and its subclasses are caught; any other exception leaves the helper
        // and fails the test by itself.
        try {
            operacao();
        } catch (const ERURoECFErro &e) {
            return e.message();
        }
        // The empty QString stands for success, which is why the cases below write QString() for
        // an accepted command.
        return QString();
    }
};

// Each row pairs the letter and version answered during identification with the level, model text,
// rounding and detail-memory flags the driver must derive from them; rows with mfd set also answer
// the long-version register 27H.
TEST_F(ProtocoloSwedaTest, IdentifiesTheFamilyFromVersionAndLetter)
{
    struct Caso {
        char letra;
        QByteArray versao;
        int nivel;
        const char *modelo;
        bool arredonda;
        bool mfd;
    } casos[] = {
        {'A', "0.9", 1, "Sweda 7000-III (A)", true, false},
        {'B', "1.A", 2, "Sweda 7000-I / 9000-I (B)", true, false},
        {'C', "1.1", 2, "Sweda 7000-II / 9000-IIE (B)", false, false},
        {'D', "1.0", 2, "Sweda 7000-IE / 9000-IE (B)", true, false},
        {'E', "1.2", 3, "Sweda 7000-IEE / 9000-II (C)", false, false},
        {'E', "2.3", 3, "Sweda 7000-IEE / 9000-II (C)", false, false},
        {'F', "0.5", 4, "Sweda 9000-IIIE (D)", false, false},
        {'H', "0.1", 5, "Sweda ST100 (ST)", false, true},
        {'Z', "3.0", 5, "Sweda ??? (ST)", false, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.modelo);
        // SetUp runs again so each row starts on a fresh driver and device instead of inheriting
        // the previous row's identification.
        SetUp();
        identificacaoSweda(device(), c.letra, c.versao);
        // Only the detail-memory rows answer 27H; queuing it for the others would leave a step
        // unconsumed and fail the PassosRestantes check.
        if (c.mfd)
            passo("27H", registroSweda('H', 28, "01.00.05 ST1"));
        ecf->Ativar();
        EXPECT_TRUE(ecf->Ativo());
        EXPECT_EQ(ecf->NivelModelo, c.nivel);
        EXPECT_EQ(ecf->ModeloStr(), c.modelo);
        EXPECT_EQ(ecf->Arredonda(), c.arredonda);
        EXPECT_EQ(ecf->MFD, c.mfd);
        EXPECT_EQ(ecf->Termica, c.mfd);
        // On the detail-memory rows the version shown is the long one from 27H, not the short one
        // answered during identification.
        EXPECT_EQ(ecf->NumVersao(), c.mfd ? QStringLiteral("01.00.05 ST1") : QString::fromLatin1(c.versao));
        // Zero remaining steps shows that activation consumed every queued answer.
        EXPECT_EQ(device().PassosRestantes(), 0);
        // Identified once: asking again sends nothing.
        device().Enviado.clear();
        // IdentificaModelo returns the level found on activation; the empty Enviado shows it did
        // not ask the printer again.
        EXPECT_EQ(ecf->IdentificaModelo(), c.nivel);
        EXPECT_TRUE(device().Enviado.isEmpty());
    }
}

TEST_F(ProtocoloSwedaTest, ALevelFivePrinterWithoutTheLongVersionKeepsTheDefault)
{
    identificacaoSweda(device(), 'G', "0.2");
    passo("27H", ".-0001Comando invalido}");
    // The message already names the ST1000 model, so the family was known before 27H failed.
    EXPECT_EQ(erro([&] { ecf->Ativar(); }), "Erro retornado pela Impressora: Sweda ST1000 (ST)\r\n\r\nComando invalido");
    EXPECT_FALSE(ecf->Ativo());

    SetUp();
    identificacaoSweda(device(), 'G', "0.2");
    // Register letter X instead of H, so the long version in this answer is not taken.
    passo("27H", registroSweda('X', 28, "99.99.99 XXX"));
    ecf->Ativar();
    EXPECT_EQ(ecf->NivelModelo, 5);
    EXPECT_EQ(ecf->CacheVersao, "0.3");
}

// Two ways identification fails: a version of 0.0, and a 271 answer with the C at another place
// (100 instead of 125). In both, activation raises and the level stays 0. The second message names
// no model because the letter was not read.
TEST_F(ProtocoloSwedaTest, AnUnidentifiedPrinterIsNotActivated)
{
    struct Caso {
        const char *nome;
        QByteArray resposta271;
        QByteArray resposta27G;
        QString mensagem;
    } casos[] = {
        {"version zero", registroSweda('1', 125, "C"), registroSweda('G', 28, "0.0"),
         QStringLiteral("Erro inicializando a impressora Sweda 7000-II / 9000-IIE")},
        {"letter not read", registroSweda('1', 100, "C"), registroSweda('G', 28, "1.2"),
         QStringLiteral("Erro inicializando a impressora Sweda")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        passo("271", c.resposta271);
        passo("27G", c.resposta27G);
        EXPECT_EQ(erro([&] { ecf->Ativar(); }), c.mensagem);
        EXPECT_FALSE(ecf->Ativo());
        EXPECT_EQ(ecf->NivelModelo, 0);
    }
}

// One command XY on a level-3 printer per row. An empty texto means the command must not raise;
// otherwise the message is the printer prefix plus texto. Blanks and line ends around the frame
// are ignored. The P210 row shows off line reported instead of the time-out.
TEST_F(ProtocoloSwedaTest, AnswersAreJudgedInTheirOrder)
{
    const QString prefixo = QStringLiteral("Erro retornado pela Impressora: Sweda 7000-IEE / 9000-II (C)\r\n\r\n");
    struct Caso {
        const char *nome;
        QByteArray resposta;
        QString texto;  // empty: the command succeeds
    } casos[] = {
        {"accepted", ".+0123}", QString()},
        {"accepted with the line end", " \r\n.+0123}\r\n", QString()},
        {"printer's text", ".-0001Aliquota nao programada}", QStringLiteral("Aliquota nao programada")},
        {"not sent", ".-P002}", QStringLiteral("Comando não foi enviado a Impressora.") + kVerifique},
        {"no answer", ".-P006}", QStringLiteral("Não foi recebida a resposta da Impressora.") + kVerifique},
        {"short status with paper out bit", ".-P005}", kVerifique},
        {"off line comes first", ".-P210}", QStringLiteral("Impressora fora de linha\r\n") + kVerifique},
        {"transmission time-out", ".-P020}", QStringLiteral("Time-out de Transmissao\r\n") + kVerifique},
        {"busy", ".-P006x0000}", QStringLiteral("Impressora não está pronta para aceitar novo comando\r\n") + kVerifique},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ativa('E', "1.2");
        passo("XY", c.resposta);
        EXPECT_EQ(erro([&] { ecf->EnviaComando(QStringLiteral("XY")); }), c.texto.isEmpty() ? QString() : prefixo + c.texto);
        // Judging an answer resends nothing: the single XY frame is all the device received.
        EXPECT_EQ(device().Enviado, frameSweda("XY"));
    }
}

// On letter B the same .-P210} gives only the transmission time-out, without the off-line line the
// level-3 printer reports.
TEST_F(ProtocoloSwedaTest, LetterBIgnoresTheFifthStatusCharacter)
{
    ativa('B', "1.0");
    passo("XY", ".-P210}");
    EXPECT_EQ(erro([&] { ecf->EnviaComando(QStringLiteral("XY")); }),
              QStringLiteral("Erro retornado pela Impressora: Sweda 7000-I / 9000-I (B)\r\n\r\nTime-out de Transmissao\r\n")
                  + kVerifique);
}

// Paper out is raised only when the counter in the P005 answer equals the one of the last accepted
// command; a counter that moved means low paper, and the command passes.
TEST_F(ProtocoloSwedaTest, PaperOutOnlyWhenTheCounterDidNotMove)
{
    ativa();
    passo("XY", ".+0123}");
    ecf->EnviaComando(QStringLiteral("XY"));
    // UltimoCodigoStatus keeps 0123 from the accepted answer; the next two answers compare their
    // counter with it.
    EXPECT_EQ(ecf->UltimoCodigoStatus, "0123");

    // The counter moved: only the low-paper notice.
    passo("XY", ".-P005xx0124}");
    EXPECT_EQ(erro([&] { ecf->EnviaComando(QStringLiteral("XY")); }), QString());
    // The fixture's low-paper notice count rises to 1 and no error is raised.
    EXPECT_EQ(avisosPoucoPapel, 1);

    // The same counter as the last accepted command: the paper is out.
    passo("XY", ".-P005xx0123}");
    // ERURoECFSemPapel is caught by type and its message checked; any other exception escapes and
    // fails the test.
    bool semPapel = false;
    try {
        ecf->EnviaComando(QStringLiteral("XY"));
    } catch (const ERURoECFSemPapel &e) {
        semPapel = e.message() == QStringLiteral("FIM DE PAPEL");
    }
    EXPECT_TRUE(semPapel);
    // The paper-out case adds no low-paper notice and leaves the driver active.
    EXPECT_EQ(avisosPoucoPapel, 1);
    EXPECT_TRUE(ecf->Ativo());
}

// An answer that is nothing but blanks reads as the time-out text, whole.
class SwedaSemResposta : public TRURoECFSweda
{
public:
    using TRURoECFSweda::TRURoECFSweda;
    // The wait is replaced so the reply is only a blank and a line break, with no device read at
    // all.
    void AguardaResposta() override { RespostaComando = QStringLiteral(" \r\n"); }
};

// Built on a bare test component rather than the fixture: the driver is installed as the
// component's driver and Dormir does nothing, so the error comes only from judging the blank
// reply. The prefix names no model because this driver was never identified.
TEST(ProtocoloSwedaVazio, AnEmptyAnswerKeepsItsLastLetter)
{
    kv::test::ComponenteTeste componente;
    SwedaSemResposta ecf(&componente);
    componente.driver = &ecf;
    ecf.Dormir = [](int) {};
    componente.Falso()->Ativar();
    try {
        ecf.EnviaComando(QStringLiteral("XY"));
        ADD_FAILURE() << "no error";
    } catch (const ERURoECFSemResposta &e) {
        EXPECT_EQ(e.message(), "Erro retornado pela Impressora: Sweda\r\n\r\n^TIMEOUT");
    }
}

// ++ asks for the next block of a report, so the block already waiting is returned instead of
// being purged.
TEST_F(ProtocoloSwedaTest, AContinuationRequestKeepsWhatIsWaitingOnTheLine)
{
    ativa();
    // A block of the report already waiting when the request goes.
    device().Blocos.push_back(".+0000linha 2}");
    EXPECT_EQ(ecf->EnviaComando(QStringLiteral("++")), ".+0000linha 2}");

    // Any other command purges the line first: nothing is left to read.
    device().Blocos.push_back(".+0000resto}");
    // A one-second time-out keeps the failing wait short; the block pushed before XY was purged,
    // so XY gets no answer and times out.
    ecf->SetTimeOut(1);
    EXPECT_THROW(ecf->EnviaComando(QStringLiteral("XY")), ERURoECFTimeOut);
    // A time-out does not deactivate the driver.
    EXPECT_TRUE(ecf->Ativo());
}

// Worked: a 40 s time-out gives 40/5 = 8 s before the first 23; 90 s gives 18 s, capped at 10 s; 5
// s or less opens no window; 6 s gives at least 1 s. The bounds allow up to 1.5 s beyond the
// window for the poll itself.
TEST_F(ProtocoloSwedaTest, ThePrintingWindowDelaysTheFirstStatusRequest)
{
    struct Caso {
        char letra;
        QByteArray versao;
        int timeOut;
        int janelaMs;  // time before the first status request
    } casos[] = {
        {'C', "1.1", 40, 8000},  // level 2: time-out / 5
        {'C', "1.1", 5, 0},      // 5 s or less: no window
        {'C', "1.1", 90, 10000}, // at most 10 s
        {'C', "1.1", 6, 1000},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.timeOut);
        SetUp();
        ativa(c.letra, c.versao);
        ecf->SetTimeOut(c.timeOut);
        // IntervaloAposComando set to 0 so only the window accounts for the elapsed time.
        ecf->IntervaloAposComando = 0;
        passo("XY", ".+0000}");
        passo("23", ".+0000}");
        // AguardaImpressao makes XY wait for the 23 poll; the driver clears it afterwards, as
        // checked below.
        ecf->AguardaImpressao = true;
        // Elapsed time is measured on the fixture's relogio.
        const QDateTime inicio = relogio.agora;
        ecf->EnviaComando(QStringLiteral("XY"));
        const qint64 decorrido = inicio.msecsTo(relogio.agora);
        EXPECT_GE(decorrido, c.janelaMs);
        EXPECT_LT(decorrido, c.janelaMs + 1500);
        // NaoConsultarAte is back to null: the window does not outlive the command.
        EXPECT_TRUE(ecf->NaoConsultarAte.isNull());
        EXPECT_FALSE(ecf->AguardaImpressao);
        EXPECT_TRUE(device().Enviado.endsWith(frameSweda("23")));
    }
}

// EmLinhaRapido returns true only on the last answer of each row. Level 3 asks 23 and treats P006
// as busy. Level 1 asks 271 and is free once the counter leaves zero. The last row's single answer
// arrives in two blocks that are joined.
TEST_F(ProtocoloSwedaTest, ThePollEndsWhenThePrinterIsNoLongerBusy)
{
    struct Caso {
        const char *nome;
        char letra;
        QByteArray versao;
        QByteArray pedido;
        std::vector<std::vector<QByteArray>> respostas;  // the blocks of each status answer in turn
    } casos[] = {
        {"level 3: busy, then free", 'E', "1.2", frameSweda("23"), {{".-P006x0000}"}, {".+C000000}"}}},
        {"level 1: counter still zero, then above", 'A', "0.9", frameSweda("271"),
         {{".+C00010000000000}"}, {".+C00010000000001}"}}},
        {"an answer in two pieces", 'E', "1.2", frameSweda("23"), {{".+C00", "0000}"}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ativa(c.letra, c.versao);
        QDateTime limite = relogio.agora;
        for (size_t i = 0; i < c.respostas.size(); ++i) {
            device().Enviado.clear();
            device().Responde(c.pedido, c.respostas[i]);
            // i + 1 == size is true only for the last answer of the row.
            EXPECT_EQ(ecf->EmLinhaRapido(limite), i + 1 == c.respostas.size()) << i;
            // Each round sends the request once.
            EXPECT_EQ(device().Enviado, c.pedido);
        }
        // Data that came moved the time limit on.
        EXPECT_GT(limite, relogio.agora);
    }
}

// Three quiet failures: off line sends nothing, silence sends 23 and gives up without raising, and
// a failing line is swallowed; all three return false.
TEST_F(ProtocoloSwedaTest, ThePollIsQuietWhileThePrinterIsOffLineOrSilent)
{
    ativa();
    QDateTime limite = relogio.agora;
    // The device reports off line once, so the poll returns before sending anything.
    device().EmLinhaRespostas.push_back(false);
    EXPECT_FALSE(ecf->EmLinhaRapido(limite));
    EXPECT_TRUE(device().Enviado.isEmpty());

    // Silent: six empty reads and the poll gives up without raising.
    const QDateTime antes = relogio.agora;
    EXPECT_FALSE(ecf->EmLinhaRapido(limite));
    EXPECT_EQ(device().Enviado, frameSweda("23"));
    // Six empty reads of 200 ms each: 6 × 200 = 1200 ms on the fixture clock.
    EXPECT_EQ(antes.msecsTo(relogio.agora), 6 * 200);

    // A failing line is swallowed too.
    device().FalhasLeitura = 10;
    EXPECT_FALSE(ecf->EmLinhaRapido(limite));
}

// LimpaEntrada reads what is pending, writes it once to the log as "Purge" with the given origin,
// and leaves nothing to read.
TEST_F(ProtocoloSwedaTest, LeftoversAreReadLoggedAndPurged)
{
    ativa();
    QStringList log;
    // The hook collects every log line and sets tratado.
    ecf->OnGravarLog = [&](const QString &linha, bool &tratado) {
        log << linha;
        tratado = true;
    };
    // Two blocks, the first ending in a carriage return; a single Purge line is expected, starting
    // with the first block's byte.
    device().Blocos = {"a\r", "b"};
    ecf->LimpaEntrada(QStringLiteral("Teste"));
    EXPECT_EQ(log.filter(QStringLiteral("Purge")).size(), 1);
    EXPECT_TRUE(log.filter(QStringLiteral("Purge")).value(0).startsWith(QStringLiteral("  Purge Teste: a")));
    EXPECT_EQ(device().BytesParaLer(), 0);
}

} // namespace
