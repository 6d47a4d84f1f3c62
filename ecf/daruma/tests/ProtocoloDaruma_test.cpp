// The Daruma wire: frames per family byte for byte, answers cut out of the
// received bytes, error, extended-error and warning decoding, the busy
// retries, paper handling, model detection and the information registers.
#include "ecf/daruma/tests/ApoioDaruma.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"

#include <gtest/gtest.h>

namespace {

using kv::test::bytes;
using kv::test::comandoRegistro;
using kv::test::FamiliaDaruma;
using kv::test::frameEsc;
using kv::test::frameFs;
using kv::test::registroDaruma;
using kv::test::respostaMFD;

// Checks the Daruma driver's wire layer in two ways. Static helpers of TRURoECFDaruma (frame
// building, answer cutting and the three message tables) are fed byte tables directly. Fixture
// tests instead script each expected frame and its answer on the fake device with passoEsc,
// passoFs or device().Responde, activate one printer family with ativa, and then drive
// EnviaComando, RetornaInfoECF and the status queries. Table-driven fixture tests call SetUp again
// for each case, so every case restarts from the fixture's initial state. The txt helper maps each
// byte to the character of the same code, so high bytes such as 0xC8 survive the trip through
// QString.
QString txt(const QByteArray &b) { return QString::fromLatin1(b); }

TEST(FrameDaruma, FramesPerFamilyMatchTheGoldenBytes)
{
    // An MFD closing whose bytes XOR to 0x1C: the check byte is followed by
    // 0x00 so that the printer does not take it for a new command.
    QByteArray fecha = bytes("\x1C" "F\xD2" "0OBRIGADO");
    // x collects the XOR of every byte of fecha. Appending x ^ 0x1C then makes the XOR of the
    // whole command exactly 0x1C, whatever bytes come before, which is the case the first row
    // needs.
    char x = 0;
    for (char ch : fecha)
        x = char(x ^ ch);
    fecha += char(x ^ 0x1C);
    struct Caso {
        const char *nome;
        QByteArray comando;
        QByteArray frame;
    } casos[] = {
        {"MFD, check byte 0x1C", fecha, fecha + bytes("\x1C\x00")},
        {"GS ACK status, check byte 0x1B bare", bytes("\x1D\x06"), bytes("\x1D\x06\x1B")},
        {"MFD, ordinary check byte", bytes("\x1C" "F\xEB" "0"), bytes("\x1C" "F\xEB" "0\x81")},
        {"classic opening", bytes("\x1B\xC8"), bytes("\x1B\xC8\r")},
        {"FS-2000 item prefix", bytes("\x1B\xCA" "T01"), bytes("\x1B\xCA" "T01\r")},
        {"classic status", bytes("\x1D\xFF"), bytes("\x1D\xFF\r")},
        {"register 83", bytes("\x1CR\xC8" "083"), bytes("\x1CR\xC8" "083\xBD")},
        {"empty", QByteArray(), QByteArray()},
    };
    // Comparing hex strings with a space separator shows a mismatch byte by byte. Per the table,
    // 0x1B commands and the 0x1D 0xFF status close with CR, while FS commands and the 0x1D 0x06
    // status close with a check byte. A check byte equal to 0x1B goes out bare, and an empty
    // command yields an empty frame.
    for (const Caso &c : casos)
        EXPECT_EQ(TRURoECFDaruma::MontaFrame(txt(c.comando)).toLatin1().toHex(' '), c.frame.toHex(' ')) << c.nome;
}

// ExtraiResposta returns the text from the last colon of the first run of colons through the first
// CR after it. It returns an empty string when no CR follows a colon, and a CR seen only before
// the colon does not count.
TEST(FrameDaruma, AnswersAreCutFromTheFirstColonRunToTheEnd)
{
    struct Caso {
        const char *recebido;
        const char *resposta;
    } casos[] = {
        {"\x06\x15lixo::E16\r", ":E16\r"},        // noise dropped, cut at the second colon
        {":00000000\r", ":00000000\r"},            // plain answer
        {":0000000", ""},                          // a colon but no CR yet: not an answer
        {"sem dois pontos\r", ""},                 // no colon at all
        {"\r:000", ""},                            // a CR only before the colon
        {":12:30:45\r", ":12:30:45\r"},            // later colons belong to the data
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TRURoECFDaruma::ExtraiResposta(QString::fromLatin1(c.recebido)), QString::fromLatin1(c.resposta))
            << c.recebido;
}

// Each table falls back to its own text for a code it lacks. 250 and 404 sit around the listed 302
// and 403 yet get the generic extended text, command code 7 is echoed as two digits, and reason 2
// gets the uncatalogued text.
TEST(FrameDaruma, ErrorTextsComeFromTheirTables)
{
    EXPECT_EQ(TRURoECFDaruma::DescricaoErroEstendido(302), QStringLiteral("Modalidade de Transporte inválida"));
    EXPECT_EQ(TRURoECFDaruma::DescricaoErroEstendido(250), QStringLiteral("Erro não documentado"));
    EXPECT_EQ(TRURoECFDaruma::DescricaoErroEstendido(404), QStringLiteral("Erro não documentado"));
    EXPECT_EQ(TRURoECFDaruma::DescricaoErroEstendido(403), QStringLiteral("Erro na codificação"));
    EXPECT_EQ(TRURoECFDaruma::DescricaoErroComando(17), QStringLiteral("Numeric overflow"));
    EXPECT_EQ(TRURoECFDaruma::DescricaoErroComando(7), QStringLiteral("Erro retornado pelo ECF: 07"));
    EXPECT_EQ(TRURoECFDaruma::DescricaoMotivoDaruma(206), QStringLiteral("Inibido por comando"));
    EXPECT_EQ(TRURoECFDaruma::DescricaoMotivoDaruma(2), QStringLiteral("Erro não catalogado!"));
}

class ProtocoloDarumaTest : public kv::test::DarumaFixture
{
};

// The answer's code and its extended code both reach the message. An MFD code 14 with extended 302
// gives the extended text in parentheses, while FS-2000 codes 00 and 08 count as success.
TEST_F(ProtocoloDarumaTest, AnswersAndErrorsPerFamily)
{
    struct Caso {
        const char *nome;
        FamiliaDaruma familia;
        QByteArray comando;
        QByteArray resposta;
        int erro;            // -1: the command succeeds
        const char *texto;   // part of the message
    } casos[] = {
        {"leading noise, two colons, E16", FamiliaDaruma::Classica, "\x1B\xF1", "xx::E16\r", 16,
         "Erro de sintaxe no comando"},
        {"FS-2000 code 08 is no error", FamiliaDaruma::FS2000, "\x1B\xCE", ":\xCE" "08\r", -1, ""},
        {"FS-2000 code 00 is no error", FamiliaDaruma::FS2000, "\x1B\xCE", ":\xCE" "00\r", -1, ""},
        {"FS-2000 code 17", FamiliaDaruma::FS2000, "\x1B\xCE", ":\xCE" "17\r", 17, "Numeric overflow"},
        {"MFD extended 302", FamiliaDaruma::MFD, "\x1C" "F\xCE", respostaMFD("14", "302", "00"), 14,
         "Erro estendido (302 -> Modalidade de Transporte inválida)"},
        {"MFD unknown extended", FamiliaDaruma::MFD, "\x1C" "F\xCE", respostaMFD("14", "250", "00"), 14,
         "Erro estendido (250 -> Erro não documentado)"},
        {"MFD code out of the table", FamiliaDaruma::MFD, "\x1C" "F\xCE", respostaMFD("07"), 7,
         "Erro retornado pelo ECF: 07"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Calling SetUp per case restarts from the fixture's initial state, so a previous case's
        // activation or leftover script cannot leak into the next.
        SetUp();
        ativa(c.familia);
        // FS-prefixed commands are framed by frameFs and everything else by frameEsc, matching the
        // closing the driver puts on each.
        const bool fs = c.comando.startsWith('\x1C');
        device().Responde(fs ? frameFs(c.comando) : frameEsc(c.comando), {c.resposta});
        if (c.erro < 0) {
            EXPECT_NO_THROW(ecf->EnviaComando(txt(c.comando)));
            EXPECT_EQ(ecf->CodigoErro, 0);
        } else {
            try {
                ecf->EnviaComando(txt(c.comando));
                // Reached only when EnviaComando returns, which an error row must not allow.
                ADD_FAILURE() << "no error";
            } catch (const ERURoECFSemResposta &e) {
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro retornado pela Impressora: Daruma\r\n\r\n")))
                    << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.texto))) << e.message().toStdString();
            }
            // CodigoErro is checked after the catch, so the driver must keep the printer's code
            // even though it threw.
            EXPECT_EQ(ecf->CodigoErro, c.erro);
        }
    }
}

TEST_F(ProtocoloDarumaTest, ALowPaperWarningLetsTheCommandSucceedWithANotice)
{
    ativa(FamiliaDaruma::MFD);
    // Warning byte 01 with result 00 is the low-paper case: the driver must raise the notice once
    // and still accept the answer.
    passoFs("\x1C" "F\xCE" "1000000000000", respostaMFD("00", "000", "01", "000000001234"));
    EXPECT_NO_THROW(ecf->EnviaComando(QString::fromLatin1("\x1C" "F\xCE" "1000000000000")));
    EXPECT_EQ(avisosPoucoPapel, 1);

    // Classic code 21: low paper, no error either.
    SetUp();
    // Zeroed here so the classic count starts from 0, whatever SetUp leaves in the counter.
    avisosPoucoPapel = 0;
    ativa(FamiliaDaruma::Classica);
    passoEsc("\x1B\xF1", ":E21\r");
    EXPECT_NO_THROW(ecf->EnviaComando(QString::fromLatin1("\x1B\xF1")));
    EXPECT_EQ(avisosPoucoPapel, 1);
}

TEST_F(ProtocoloDarumaTest, PaperOutRaisesOnlyWhenTheEventDoesNotHandleIt)
{
    ativa(FamiliaDaruma::MFD);
    const QByteArray cmd = "\x1C" "F\xEB" "0";
    // Code 50 with extended 072 is paper out; with no OnErrorSemPapel handler it surfaces as
    // ERURoECFSemPapel.
    passoFs(cmd, respostaMFD("50", "072"));
    EXPECT_THROW(ecf->EnviaComando(txt(cmd)), ERURoECFSemPapel);

    int semPapel = 0;
    // Once a handler is set, the same answer calls it once and EnviaComando returns normally.
    ecf->OnErrorSemPapel = [&](TRURoECFClass *) { ++semPapel; };
    passoFs(cmd, respostaMFD("50", "072"));
    EXPECT_NO_THROW(ecf->EnviaComando(txt(cmd)));
    EXPECT_EQ(semPapel, 1);
}

TEST_F(ProtocoloDarumaTest, BusyWarningsAreRetriedUpToTenAttempts)
{
    ativa(FamiliaDaruma::MFD);
    const QByteArray cmd = "\x1C" "F\xEB" "0";
    // Nine busy answers, then a clear one: the tenth attempt succeeds.
    for (int i = 0; i < 9; ++i)
        passoFs(cmd, respostaMFD("10", "000", "40"));
    passoFs(cmd, respostaMFD());
    const QDateTime antes = relogio.agora;
    EXPECT_NO_THROW(ecf->EnviaComando(txt(cmd)));
    // Each retry resends the identical frame, so ten copies means nine retries after the first
    // try, and zero remaining steps shows the driver stopped at the clear answer.
    EXPECT_EQ(enviado().count(frameFs(cmd)), 10);
    // relogio is the fixture clock. At least 900 ms for nine retries means the driver waits 100 ms
    // or more before each resend.
    EXPECT_GE(antes.msecsTo(relogio.agora), 9 * 100);
    EXPECT_EQ(device().PassosRestantes(), 0);

    // Ten in a row: the last refusal reaches the caller, never a success.
    device().Enviado.clear();
    for (int i = 0; i < 10; ++i)
        passoFs(cmd, respostaMFD("10", "000", "40"));
    // With all ten attempts busy the driver gives up and throws, and CodigoAviso keeps the last
    // warning, 40.
    EXPECT_THROW(ecf->EnviaComando(txt(cmd)), ERURoECFSemResposta);
    EXPECT_EQ(enviado().count(frameFs(cmd)), 10);
    EXPECT_EQ(ecf->CodigoAviso, 40);
    EXPECT_EQ(device().PassosRestantes(), 0);

    // Errors 35 and 99 are retried too; another error is not.
    SetUp();
    ativa(FamiliaDaruma::Classica);
    passoEsc("\x1B\xF1", ":E35\r");
    passoEsc("\x1B\xF1", ":E99\r");
    passoEsc("\x1B\xF1", ":00\r");
    EXPECT_NO_THROW(ecf->EnviaComando(QString::fromLatin1("\x1B\xF1")));
    passoEsc("\x1B\xF1", ":E24\r");
    EXPECT_THROW(ecf->EnviaComando(QString::fromLatin1("\x1B\xF1")), ERURoECFSemResposta);
    // Three sends cover E35, E99 and the success; E24 is not retried and adds one more, for four
    // in total.
    EXPECT_EQ(enviado().count(frameEsc("\x1B\xF1")), 4);
}

TEST_F(ProtocoloDarumaTest, AnEmptyCommandIsRefusedAtOnce)
{
    ativa(FamiliaDaruma::Classica);
    // An empty command is rejected before anything is written, as the empty sent buffer confirms,
    // and the next command still goes through.
    EXPECT_THROW(ecf->EnviaComando(QString()), ERURoECFErro);
    EXPECT_TRUE(enviado().isEmpty());
    // The driver is free for the next command.
    passoEsc("\x1B\xF1", ":00\r");
    EXPECT_NO_THROW(ecf->EnviaComando(QString::fromLatin1("\x1B\xF1")));
}

TEST_F(ProtocoloDarumaTest, RegistersAreReadInTheirFormWithinTheirRange)
{
    ativa(FamiliaDaruma::MFD);
    // 0 and 579 lie outside the accepted register numbers, and abc is not a number. Each fails
    // with the register named in the message, and nothing reaches the printer.
    for (const char *fora : {"0", "579", "abc"}) {
        try {
            ecf->RetornaInfoECF(QString::fromLatin1(fora));
            ADD_FAILURE() << fora;
        } catch (const ERURoECFErro &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não existe nenhum Informação com o Registrador: ")
                                               + QString::fromLatin1(fora) + u'('))
                << e.message().toStdString();
        }
    }
    EXPECT_TRUE(enviado().isEmpty());

    // The length 15 keeps the embedded NUL. The expected 01 0500 shows the NUL read back as a
    // space and the trailing blanks trimmed.
    device().Responde(comandoRegistro(83), {QByteArray(":\xC8" "083" "01\0" "0500  \r", 15)});
    EXPECT_EQ(ecf->RetornaInfoECF(QStringLiteral("83")), QStringLiteral("01 0500"));
    // One valid read sends only the register frame with its check byte.
    EXPECT_EQ(enviado(), bytes("\x1CR\xC8" "083\xBD"));

    // Three invalid answers: empty value, 200 ms apart.
    for (int i = 0; i < 3; ++i)
        device().Responde(comandoRegistro(56), {registroDaruma(57, "1")});
    EXPECT_EQ(ecf->RetornaInfoECF(QStringLiteral("56")), QString());
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(ProtocoloDarumaTest, ModelDetectionPicksTheFamily)
{
    struct Caso {
        FamiliaDaruma familia;
        QByteArray modelo;
        bool mfd;
        const char *versao;
        const char *submodelo;
    } casos[] = {
        {FamiliaDaruma::MFD, "010063", true, "010500", "MACH1"},
        {FamiliaDaruma::MFD, "099999", true, "010500", ""},  // unknown code, still an MFD printer
        {FamiliaDaruma::Classica, "", false, "345", "FS-345"},
        {FamiliaDaruma::FS2000, "", false, "2000", "FS-2000"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.versao + std::string(" ") + c.submodelo);
        SetUp();
        ativa(c.familia, c.modelo);
        EXPECT_EQ(ecf->MFD, c.mfd);
        // Termica is expected to match MFD in every row.
        EXPECT_EQ(ecf->Termica, c.mfd);
        EXPECT_EQ(ecf->Versao, QString::fromLatin1(c.versao));
        EXPECT_EQ(ecf->SubModeloNome, QString::fromLatin1(c.submodelo));
        if (c.mfd) {
            // MFD printers report 3 quantity decimals and 2 price decimals.
            EXPECT_EQ(ecf->DecimaisQtd(), 3);
            EXPECT_EQ(ecf->DecimaisPreco(), 2);
        }
        // Read once per activation.
        EXPECT_EQ(ecf->NumVersao(), QString::fromLatin1(c.versao));
        // NumVersao answers from the value read during activation, so no frame goes out.
        EXPECT_TRUE(enviado().isEmpty());
    }
}

TEST_F(ProtocoloDarumaTest, APrinterThatDoesNotAnswerLeavesTheDriverInactive)
{
    // No answer is scripted, so activation fails and the driver stays inactive.
    EXPECT_THROW(ecf->Ativar(), ERURoECFErro);
    EXPECT_FALSE(ecf->Ativo());
}

TEST_F(ProtocoloDarumaTest, StatusBitsAnswerDrawerAndPaper)
{
    ativa(FamiliaDaruma::Classica);
    // Per these rows, status 8000 reads as drawer open, 01 or 10 as low paper, and 00 as enough
    // paper, while the non-hex G0 makes the status unreadable and throws.
    passoEsc("\x1D\xFF", kv::test::statusDaruma("8000"));
    EXPECT_TRUE(ecf->GavetaAberta());
    passoEsc("\x1D\xFF", kv::test::statusDaruma("01"));
    EXPECT_TRUE(ecf->PoucoPapel());
    passoEsc("\x1D\xFF", kv::test::statusDaruma("10"));
    EXPECT_TRUE(ecf->PoucoPapel());
    passoEsc("\x1D\xFF", kv::test::statusDaruma("00"));
    EXPECT_FALSE(ecf->PoucoPapel());
    passoEsc("\x1D\xFF", kv::test::statusDaruma("G0"));
    EXPECT_THROW(ecf->PoucoPapel(), ERURoECFErro);
}

} // namespace
