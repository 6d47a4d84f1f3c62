// The Quattro frame and the judgement of its answers, activation, the
// printer state, the readings and the report read back block by block.
#include "ecf/quattro/tests/ApoioQuattro.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/ProtocoloPontoECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TerminalTeste.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::test::frameQuattro;

// Checklist appended to the errors about the link to the printer.
const QString kVerifique = QStringLiteral("\r\nVerifique:\r\n- A impressora está ligada ? \r\n"
                                          "- A tampa está aberta ?\r\n- Os cabos estão conectados ?");
// Every error reported from a printer answer begins with this prefix.
const QString kPrefixo = QStringLiteral("Erro retornado pela Impressora: Quattro\r\n\r\n");

QString erro(const std::function<void()> &operacao)
{
    try {
        operacao();
    } catch (const ERURoECFErro &e) {
        return e.message();
    }
    return QString();
}

using ProtocoloQuattroTest = kv::test::QuattroFixture;

// Answers starting ".+" succeed. "ERRO: NN" codes are looked up in the driver's table, where "026"
// finds the same entry as 26, and any other text is returned as it stands. Short ".-P" codes have
// their own texts, while longer status answers fail only when off line.
TEST_F(ProtocoloQuattroTest, AnswersAreJudgedInTheirOrder)
{
    struct Caso {
        const char *nome;
        QByteArray resposta;
        QString texto;  // empty: the command succeeds
    } casos[] = {
        {"accepted", ".+0123}", QString()},
        {"code of the table", ".-0001ERRO: 17}", QStringLiteral("O cupom está aberto.")},
        {"code of the table with its quotes", ".-0001ERRO: 026}", QStringLiteral("Parâmetro diferente de “S”ou “N”.")},
        {"code outside the table", ".-0001FALHA MECANICA 099}", QStringLiteral("FALHA MECANICA 099")},
        {"not sent", ".-P002}", QStringLiteral("Comando não foi enviado a Impressora.") + kVerifique},
        {"off line or no paper", ".-P003}", QStringLiteral("Impressora fora de linha ou sem papel.") + kVerifique},
        {"no answer", ".-P004}", QStringLiteral("Não foi recebida a resposta da Impressora.") + kVerifique},
        {"short status of another kind", ".-P009}", kVerifique},
        {"off line", ".-P001xx0000}", QStringLiteral("Impressora fora de linha\r\n") + kVerifique},
        {"another status", ".-P007xx0000}", QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ativa();
        passo("10", c.resposta);
        EXPECT_EQ(erro([&] { ecf->EnviaComando(QStringLiteral("10")); }), c.texto.isEmpty() ? QString() : kPrefixo + c.texto);
        // One frame per command, because the fixture turns retries off.
        EXPECT_EQ(device().Enviado, frameQuattro("10"));
    }
    // The frame is ESC, "." and the command followed by "}".
    EXPECT_EQ(kv::FramePontoECF(QStringLiteral("5604")).toLatin1(), QByteArray("\x1B\x2E\x35\x36\x30\x34\x7D"));
}

TEST_F(ProtocoloQuattroTest, PaperOutByTheCounterOrByItsCode)
{
    ativa();
    passo("10", ".+0123}");
    // An accepted answer keeps its four-digit counter in UltimoContador.
    ecf->EnviaComando(QStringLiteral("10"));
    EXPECT_EQ(ecf->UltimoContador, "0123");

    // Paper-out status with counter 0124, past the kept 0123: the command counts as done and only
    // the low-paper warning fires.
    passo("10", ".-P005xx0124}");
    EXPECT_EQ(erro([&] { ecf->EnviaComando(QStringLiteral("10")); }), QString());
    EXPECT_EQ(avisosPoucoPapel, 1);

    // Paper-out status with the kept counter 0123, or error 68, raises ERURoECFSemPapel with "FIM
    // DE PAPEL" and no further warning.
    for (const QByteArray &resposta : {QByteArray(".-P005xx0123}"), QByteArray(".-0001ERRO: 68}")}) {
        SCOPED_TRACE(resposta.constData());
        passo("10", resposta);
        bool semPapel = false;
        try {
            ecf->EnviaComando(QStringLiteral("10"));
        } catch (const ERURoECFSemPapel &e) {
            semPapel = e.message() == QStringLiteral("FIM DE PAPEL");
        }
        EXPECT_TRUE(semPapel);
    }
    EXPECT_EQ(avisosPoucoPapel, 1);
}

// An answer that never came reads as error 98.
class QuattroSemResposta : public TRURoECFQuattro
{
public:
    using TRURoECFQuattro::TRURoECFQuattro;
    // Clearing the answer makes every command see an empty reply.
    void AguardaResposta() override { RespostaComando.clear(); }
};

TEST(ProtocoloQuattroVazio, AnEmptyAnswerIsThePrinterNotAnswering)
{
    kv::test::ComponenteTeste componente;
    QuattroSemResposta ecf(&componente);
    componente.driver = &ecf;
    ecf.Dormir = [](int) {};
    // The fake device is activated directly, without the driver's activation.
    componente.Falso()->Ativar();
    EXPECT_EQ(erro([&] { ecf.EnviaComando(QStringLiteral("10")); }), kPrefixo + "Impressora não está respondendo.");
}

TEST_F(ProtocoloQuattroTest, ActivationReadsTheVersion)
{
    ativa();
    EXPECT_EQ(ecf->NumVersao(), "01.05");
    // The version is kept from activation, so reading it sends no command.
    EXPECT_TRUE(device().Enviado.isEmpty());

    SetUp();
    // A "5604" answer without a version fails activation and leaves the driver inactive.
    passo("5604", ".+0000}");
    EXPECT_EQ(erro([&] { ecf->Ativar(); }), "Erro inicializando a impressora Quattro");
    EXPECT_FALSE(ecf->Ativo());
}

TEST_F(ProtocoloQuattroTest, StateFromTheStatusAnswers)
{
    // "28" with its "!" at 40, position 18 and 124 as given.
    const auto estado28 = [](char p18, char p124) {
        QByteArray r = QByteArray(".+0000").leftJustified(130, '0');
        // Position 18 is read first: "F" means a Z reduction is due even while paying, and "S"
        // means blocked; with "0", position 124 "N" means an X reading is due.
        r[17] = p18;
        r[39] = '!';
        r[123] = p124;
        return r + '}';
    };
    struct Caso {
        const char *nome;
        std::vector<std::pair<QByteArray, QByteArray>> passos;
        bool emPagamento;
        TRURoECFEstado estado;
    } casos[] = {
        {"reduction Z due, even while paying", {{"28", estado28('F', 'S')}}, true, estRequerZ},
        {"reading X due", {{"28", estado28('0', 'N')}}, false, estRequerX},
        {"blocked", {{"28", estado28('S', 'S')}}, false, estBloqueada},
        {"paying by the driver", {{"28", estado28('0', 'S')}}, true, estPagamento},
        {"paying by the printer", {{"28", estado28('0', 'S')}, {"5608", ".+08NS}"}}, false, estPagamento},
        {"selling", {{"28", estado28('0', 'S')}, {"5608", ".+08NN}"}, {"5606", ".+06SS}"}}, false, estVenda},
        {"report", {{"28", estado28('0', 'S')}, {"5608", ".+08NN}"}, {"5606", ".+06SNS}"}}, false, estRelatorio},
        {"linked coupon",
         {{"28", estado28('0', 'S')}, {"5608", ".+08NN}"}, {"5606", ".+06N}"}, {"5605", ".+05S}"}},
         false,
         estRelatorio},
        {"free",
         {{"28", estado28('0', 'S')}, {"5608", ".+08NN}"}, {"5606", ".+06N}"}, {"5605", ".+05N}"}},
         false,
         estLivre},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ativa();
        // Once the status is free, the driver's own payment flag gives estPagamento without
        // further commands; otherwise "5608", "5606" and "5605" are read in turn, and a linked
        // coupon found by "5605" reports as estRelatorio.
        ecf->EmPagamento = c.emPagamento;
        for (const auto &[cmd, resp] : c.passos)
            passo(cmd, resp);
        EXPECT_EQ(ecf->Estado(), c.estado);
        EXPECT_EQ(device().PassosRestantes(), 0);
    }
    // Without a "!" the previous state stays.
    passo("28", ".+0000}");
    EXPECT_EQ(ecf->Estado(), estLivre);
}

TEST_F(ProtocoloQuattroTest, ReadingsFromTheirAnswers)
{
    ativa();
    // An error answer to "5609" raises ERURoECFSemResposta; an empty one yields six blanks.
    passo("5609", ".-0001ERRO: 77}");
    EXPECT_THROW(ecf->NumCupom(), ERURoECFSemResposta);
    passo("5609", ".+0000}");
    EXPECT_EQ(ecf->NumCupom(), "      ");
    passo("5609", ".+090042}");
    EXPECT_EQ(ecf->NumCupom(), "000042");
    passo("5602", ".+020007}");
    EXPECT_EQ(ecf->NumCRO(), "0007");
    // The second read is served from memory, as only one "5602" was queued.
    EXPECT_EQ(ecf->NumCRO(), "0007");  // kept

    // Paid: the subtotal less what is still to pay.
    QByteArray r28 = QByteArray(".+0000").leftJustified(120, '0');
    // Subtotal 10.50 at 0-based 18 and 4.00 still to pay at 99 give 6.50 paid while "5608" says a
    // payment is under way.
    r28.replace(18, 12, "000000001050");
    r28[39] = '!';
    r28.replace(99, 12, "000000000400");
    passo("5608", ".+08NS}");
    passo("28", r28 + '}');
    EXPECT_EQ(ecf->TotalPago(), kv::Decimal::fromString(u"6.50"));
    // When "5608" shows no payment, zero is returned without reading "28".
    passo("5608", ".+08NN}");
    EXPECT_EQ(ecf->TotalPago(), kv::Decimal());
    passo("5610", ".+10S}");
    EXPECT_TRUE(ecf->Arredonda());
    // The rounding mode is read once and kept.
    EXPECT_TRUE(ecf->Arredonda());
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(ProtocoloQuattroTest, AReportEndsQuietlyWhenAContinuationFails)
{
    ativa();
    // Retrying is turned on to show that the report restores it afterwards.
    ecf->ReTentar = true;
    passo("13|", ".+0001LINHA 1}");
    passo("++", ".+0002LINHA 2}");
    passo("++", ".-0001ERRO: 19}");
    // After a continuation "++" fails, the report is stopped with "41" and the lines gathered so
    // far are kept, replacing the old content.
    passo("41", ".+0000}");
    QStringList linhas{QStringLiteral("antiga")};
    EXPECT_EQ(erro([&] { ecf->LeRelatorioSerial(QStringLiteral("13|"), linhas); }), QString());
    EXPECT_EQ(linhas, QStringList({"LINHA 1", "LINHA 2"}));
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_TRUE(ecf->ReTentar);
    // TempoInicioMsg is expected to be 3 after the report.
    EXPECT_EQ(ecf->TempoInicioMsg, 3);

    // The command itself failing raises after stopping the report.
    passo("13|", ".-0001ERRO: 42}");
    // When "13|" itself fails, "41" is still sent, the error is raised and the list is left empty.
    passo("41", ".+0000}");
    EXPECT_EQ(erro([&] { ecf->LeRelatorioSerial(QStringLiteral("13|"), linhas); }),
              kPrefixo + "Comando não pode ser realizado neste modo de operação.");
    EXPECT_TRUE(linhas.isEmpty());
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST(SimuladorQuattro, ALongReportComesBackInBlocksOverTheLine)
{
    kv::test::TerminalTeste impressora;
    ASSERT_TRUE(impressora.Ativo());
    kv::RegistraDriversECF();
    TRURoECF ecf;
    ecf.SetModelo(ecfQuattro);
    ecf.SetPorta(impressora.Caminho());
    ecf.SetTimeOut(2);
    auto &driver = static_cast<TRURoECFQuattro &>(ecf.Driver());
    driver.ReTentar = false;
    driver.Dormir = [](int) {};
    impressora.Responde(frameQuattro("5604"), {".+0401.05}"});
    QByteArray estado = QByteArray(".+0000").leftJustified(130, '0');
    estado[39] = '!';
    impressora.Responde(frameQuattro("28"), {estado + '}'});
    impressora.Responde(frameQuattro("5608"), {".+08NN}"});
    impressora.Responde(frameQuattro("5606"), {".+06N}"});
    impressora.Responde(frameQuattro("5605"), {".+05N}"});
    ecf.Ativar();
    ASSERT_TRUE(ecf.Ativo());

    impressora.Responde(frameQuattro("13|"), {".+0001LEITURA X}"});
    // The second block arrives split in two writes, which the driver must join into one line.
    impressora.Responde(frameQuattro("++"), {".+0002TOTAL ", "GERAL 10,00}"}, 100);
    // Bytes after the block's "}" are not part of the last line.
    impressora.Responde(frameQuattro("++"), {".+0003FIM}.]}"});
    QStringList linhas;
    driver.LeRelatorioSerial(QStringLiteral("13|"), linhas);
    EXPECT_EQ(linhas, QStringList({"LEITURA X", "TOTAL GERAL 10,00", "FIM"}));
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

} // namespace
