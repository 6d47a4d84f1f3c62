// The DataRegis link: frames, the acknowledge dialogue, multi-block
// answers, result letters, firmware families, activation and readings.
#include "ecf/dataregis/tests/ApoioDataRegisTeste.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/base/TextoECF.h"

#include <gtest/gtest.h>

namespace {

using kv::test::blocoDataRegis;
using kv::test::frameDataRegis;

// No members of its own; it only names the DataRegis fixture for these protocol tests.
class ProtocoloDataRegisTest : public kv::test::DataRegisFixture
{
protected:
};

TEST_F(ProtocoloDataRegisTest, FramesCarrySequenceAndChecksumAndWrapAfter250)
{
    struct Caso {
        const char *cmd;
        QByteArray frame;
    } casos[] = {
        {"R", QByteArray::fromHex("fe01520052")},
        {"GNS", QByteArray::fromHex("fe0247024e53ea")},
        {"O000123", QByteArray::fromHex("fe034f06303030313233") + char((0x4F + 6 + 0x30 * 3 + 0x31 + 0x32 + 0x33) & 0xFF)},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ecf->MontaFrame(QString::fromLatin1(c.cmd)).toLatin1().toHex(' '), c.frame.toHex(' ')) << c.cmd;
    // An empty command gives an empty frame and uses no sequence number, so SeqComando is still 3
    // after the three frames.
    EXPECT_TRUE(ecf->MontaFrame(QString()).isEmpty());
    EXPECT_EQ(ecf->SeqComando, 3);
    // Sequence numbers run up to 250 and then start again at 1, never at 0.
    while (ecf->SeqComando < 249)
        ecf->MontaFrame(QStringLiteral("R"));
    EXPECT_EQ(ecf->MontaFrame(QStringLiteral("R")).toLatin1().toHex(' '), QByteArray("fe fa 52 00 52"));
    EXPECT_EQ(ecf->MontaFrame(QStringLiteral("R")).toLatin1().toHex(' '), QByteArray("fe 01 52 00 52"));
}

// Deactivating and activating again does not reset the sequence number.
TEST_F(ProtocoloDataRegisTest, SequenceRunsOnAcrossActivations)
{
    ativa();
    const int depoisDaPrimeira = ecf->SeqComando;
    ASSERT_GT(depoisDaPrimeira, 0);
    ecf->Desativar();
    ativa();
    EXPECT_GT(ecf->SeqComando, depoisDaPrimeira);
}

TEST_F(ProtocoloDataRegisTest, AcknowledgeFormsOfTheAnswer)
{
    ativa();
    // With the simulator silent, only the answers scripted with Responde are sent.
    sim->Silencioso = true;  // the script below answers
    struct Caso {
        const char *nome;
        std::vector<QByteArray> primeira;  // answer to the command
        bool pedeR;  // the driver asks the answer with "R" (sequence + 2)
        std::vector<QByteArray> segunda;  // answer to that request or the next chunks
        QString resultado;
    } casos[] = {
        {"ACK asks with R", {"\x06\r"}, true, {"\x06" + blocoDataRegis("LS N K000")}, QStringLiteral("LS N K000")},
        {"EOT ends empty", {"\x04\r"}, false, {}, QString()},
        {"BS keeps reading", {"\x08\r", blocoDataRegis("123456789", true, 'N')}, false, {}, QStringLiteral("123456789")},
        {"other byte ends empty", {"\x15\r"}, false, {}, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The frame for N takes the next sequence number; the R request, when it is sent, takes
        // the one two further on.
        const int seq = ecf->SeqComando + 1;
        sim->Enviado.clear();
        // Scripts the printer's reply to the N frame; in the BS case the data block follows in the
        // same reply.
        sim->Responde(frameDataRegis(seq, "N"), c.primeira);
        if (c.pedeR)
            sim->Responde(frameDataRegis(seq + 2, "R"), c.segunda);
        EXPECT_EQ(ecf->EnviaComando(QStringLiteral("N")), c.resultado);
        // R is requested only after an ACK; EOT and any other byte end the exchange with an empty
        // result.
        EXPECT_EQ(sim->Enviado.contains(frameDataRegis(seq + 2, "R")), c.pedeR);
        // Every scripted step was used, so the driver sent no extra frame.
        EXPECT_EQ(sim->PassosRestantes(), 0);
    }
}

TEST_F(ProtocoloDataRegisTest, MultiBlockAnswerIsAcknowledgedWithEotAfterEachBlock)
{
    ativa();
    // The answer comes in two blocks, and the second is sent only after the driver acknowledges
    // the first.
    sim->Dados["gSN"] = {"primeiro-", "segundo"};
    sim->EOTs = 0;
    EXPECT_EQ(ecf->EnviaComando(QStringLiteral("gSN")), QStringLiteral("primeiro-segundo"));
    // The second block only comes after the EOT of the first.
    EXPECT_GE(sim->EOTs, 2);
    // The same joining done on a raw reply that starts with BS: the payloads of both blocks are
    // concatenated.
    EXPECT_EQ(TRURoECFDataRegis::ExtraiResposta(QString::fromLatin1(
                  "\x08\r" + blocoDataRegis("ab", false) + blocoDataRegis("cd"))),
              QStringLiteral("abcd"));
}

TEST_F(ProtocoloDataRegisTest, ResultLettersGiveSuccessPaperOutOrTheErrorTexts)
{
    ativa();
    // Error letters get this prefix; paper-out and success do not.
    const QString prefixo = QStringLiteral("Erro retornado pela Impressora: DataRegis\n\n");
    struct Caso {
        char letra;
        QString erro;
    } casos[] = {
        {'K', QStringLiteral("<nenhum erro>")},
        {'b', prefixo + QStringLiteral("Item de Cancelamento não encontrado")},
        {'H', prefixo + QStringLiteral("Quantidade ou\u00B4Número de Relatórios Gerenciais Inválido")},
        {'z', prefixo + QStringLiteral("Esgotamento da Capacidade de Gravação de dados na MF")},
        {'Q', prefixo + QStringLiteral("Erro Código (Q)")},
        {'P', QStringLiteral("FIM DE PAPEL")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.letra);
        sim->Resultados["N"] = c.letra;
        EXPECT_EQ(kv::test::mensagemDe([&] { ecf->AbreGaveta(); }), c.erro);
    }
    // Paper out reaches the base's handling: a handler set there decides.
    int semPapel = 0;
    // With a paper-out handler set, paper-out no longer throws; the handler is called once
    // instead.
    ecf->OnErrorSemPapel = [&](TRURoECFClass *) { ++semPapel; };
    sim->Resultados["N"] = 'P';
    EXPECT_NO_THROW(ecf->AbreGaveta());
    EXPECT_EQ(semPapel, 1);

    sim->Silencioso = true;
    int seq = ecf->SeqComando + 1;
    sim->Responde(frameDataRegis(seq, "N"), {"\x06\r"});
    sim->Responde(frameDataRegis(seq + 2, "R"), {"\x06" + blocoDataRegis("LS")});
    // A status block cut to "LS" carries no result letter.
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf->AbreGaveta(); }), prefixo + QStringLiteral("Não foi possivel detectar o Erro"));
    seq = ecf->SeqComando + 1;
    // The data block is tagged x, not with the command's first letter d, so the answer is refused
    // as invalid.
    sim->Responde(frameDataRegis(seq, "d"), {"\x08\r" + blocoDataRegis("14/12/26", true, 'x')});
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf->DataHora(); }), prefixo + QStringLiteral("Resposta do ECF inválida"));
}

TEST_F(ProtocoloDataRegisTest, FamilyChoosesCommandsAndPause)
{
    struct Caso {
        QByteArray versao;
        QString leituraX;
        int pausa;
    } casos[] = {
        {QByteArray(), QStringLiteral("GNS"), 300},
        {"01.05", QStringLiteral("G"), 100},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.leituraX.toStdString());
        novoDriver();
        ativa(c.versao);
        QList<int> pausas;
        // Records each pause and moves the test clock forward by it, so no real time passes.
        ecf->Dormir = [&](int ms) {
            pausas << ms;
            relogio.agora = relogio.agora.addMSecs(ms);
        };
        ecf->AbreGaveta();
        EXPECT_EQ(pausas.constLast(), c.pausa);
        ecf->LeituraX();
        EXPECT_TRUE(sim->Comandos.contains(c.leituraX)) << sim->Comandos.join(u',').toStdString();
    }
}

TEST_F(ProtocoloDataRegisTest, VersionFallsBackWithoutRetryQuestions)
{
    int perguntas = 0;
    ecf->ReTentar = true;
    ecf->OnMsgRetentar = [&](const QString &, const QString &, bool &r) {
        ++perguntas;
        r = false;
    };
    // PS and l both fail, so the driver falls back to PA, which identifies family 01.04.
    sim->Resultados["PS"] = 'I';
    sim->Resultados["l"] = 'I';
    sim->Dados["PA"] = {kv::test::identidade04()};
    ecf->Ativar();
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_EQ(ecf->CacheVersao, QStringLiteral("01.04"));
    EXPECT_TRUE(ecf->EhModelo04());
    EXPECT_EQ(sim->Comandos.mid(0, 3), (QStringList{QStringLiteral("PS"), QStringLiteral("l"), QStringLiteral("PA")}));
    // The fallback asks no retry questions, and ReTentar is true again once activation ends.
    EXPECT_EQ(perguntas, 0);
    EXPECT_TRUE(ecf->ReTentar);

    novoDriver();
    sim->Dados.clear();
    sim->Resultados = {{"PS", 'I'}, {"l", 'I'}, {"PA", 'I'}};
    // When all three identity commands fail, activation fails with this message and the driver
    // stays inactive.
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf->Ativar(); }), QStringLiteral("Erro inicializando a impressora DataRegis"));
    EXPECT_FALSE(ecf->Ativo());
}

TEST_F(ProtocoloDataRegisTest, StateFromTheStatusLetter)
{
    // Before activation the state comes back without anything being sent.
    EXPECT_EQ(ecf->Estado(), estNaoInicializada);
    EXPECT_TRUE(sim->Enviado.isEmpty());
    ativa();
    const std::pair<char, TRURoECFEstado> casos[] = {
        {'L', estLivre}, {'V', estVenda}, {'F', estPagamento}, {'R', estRelatorio}, {'X', estBloqueada},
        {'O', estRequerZ}, {'A', estRequerX}, {'I', estNaoFiscal}, {'?', estDesconhecido},
    };
    for (const auto &[letra, estado] : casos) {
        sim->Estado = letra;
        EXPECT_EQ(ecf->Estado(), estado) << letra;
    }
    // The state V is read once so the driver has a last known state.
    sim->Estado = 'V';
    ecf->Estado();
    sim->Silencioso = true;
    sim->Responde(frameDataRegis(ecf->SeqComando + 1, "R"), {"\x04\r"});
    // An empty EOT answer keeps that last known state.
    EXPECT_EQ(ecf->Estado(), estVenda);
}

TEST_F(ProtocoloDataRegisTest, ReadingsTakeTheirFieldsByFamily)
{
    ativa();
    // The d answer gives the date and time, the coupon number and V for daylight saving.
    sim->Dados["d"] = {"14/12/26 09:05V000123"};
    EXPECT_EQ(ecf->DataHora(), QDateTime(QDate(2026, 12, 14), QTime(9, 5)));
    EXPECT_EQ(ecf->NumCupom(), QStringLiteral("000123"));
    EXPECT_TRUE(ecf->HorarioVerao());
    EXPECT_EQ(ecf->NumECF(), QStringLiteral("001"));
    EXPECT_EQ(ecf->NumSerie(), QStringLiteral("DR1234"));
    EXPECT_EQ(ecf->CNPJ().trimmed(), QStringLiteral("12345678000199"));
    EXPECT_EQ(ecf->IE().trimmed(), QStringLiteral("1234567890"));
    EXPECT_TRUE(ecf->NumCRO().isEmpty());
    sim->Dados["C"] = {"S00000000012345"};
    EXPECT_EQ(ecf->Subtotal(), kv::Decimal::fromString(u"123.45"));
    sim->Dados["C"] = {"T00000000002000"};
    ecf->TotalPagoAcumulado = kv::Decimal(50);
    // A T answer of 20.00 with 50 already paid gives 50 − 20 = 30.
    EXPECT_EQ(ecf->Subtotal(), kv::Decimal(30));
    sim->Dados["C"] = {"S0000000000abcd"};
    // Non-digits in the amount give zero, not an error.
    EXPECT_EQ(ecf->Subtotal(), kv::Decimal());

    novoDriver();
    ativa("01.05");
    EXPECT_EQ(ecf->NumECF(), QStringLiteral("001"));
    EXPECT_EQ(ecf->NumSerie(), QStringLiteral("SER0001"));
    // The o answer splits into CRO 012, CRZ 0004 and CCF 000077, in that order.
    sim->Dados["o"] = {"0120004000077"};
    EXPECT_EQ(ecf->NumCRO(), QStringLiteral("012"));
    EXPECT_EQ(ecf->NumCCF(), QStringLiteral("000077"));
    EXPECT_EQ(ecf->NumCRZ(), QStringLiteral("0004"));
    const QByteArray v = QByteArray(32, ' ') + "0000000000150000" + "00000000000100" + "00000000000000"
                         + "00000000000000" + "00000000000050" + "00000000000000" + "00000000000000";
    sim->Dados["V"] = {v};
    // The 16-digit field after 32 blanks, 150000, read with two decimals gives 1500.
    EXPECT_EQ(ecf->VendaBruta(), kv::Decimal(1500));
    // Only the first and fourth 14-digit fields are non-zero, 1.00 and 0.50, and the expected 1.50
    // is their sum.
    EXPECT_EQ(ecf->TotalCancelamentos(), kv::Decimal::fromString(u"1.50"));
}

} // namespace
