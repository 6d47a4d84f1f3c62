// The SwedaSTX readings against a scripted printer: the reduction Z with
// the printer's clock, the bounded cancel-and-retry on error 58, readings
// sent back as ">" blocks, daylight saving and the CMC-7 reader.

#include "ecf/swedastx/tests/ApoioSwedaSTX.h"

namespace kv::test {
namespace {

using LeiturasSTXFixture = FixtureSwedaSTX;

TEST_F(LeiturasSTXFixture, ReductionZKeepsWithinFiveMinutesOfThePrinterClock)
{
    const QDateTime relogioECF(QDate(2026, 3, 14), QTime(10, 0, 0));
    const struct {
        QDateTime dada;
        QByteArray comando;
    } casos[] = {
        {QDateTime(), "16"},
        {relogioECF.addSecs(20 * 60), "16|14/03/2026|10:05:00"},
        {relogioECF.addSecs(-2 * 60), "16|14/03/2026|09:58:00"},
        {relogioECF.addDays(-1), "16|14/03/2026|09:55:00"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.comando.constData());
        device().Enviado.clear();
        if (c.dada.isValid())
            responde("34|I8", "14/03/2026 10:00:00");
        respondeImpressao(c.comando);
        ecf->ReducaoZ(c.dada);
        EXPECT_EQ(comandos().last(), c.comando);
        EXPECT_EQ(device().PassosRestantes(), 0);
    }
}

TEST_F(LeiturasSTXFixture, ErrorFiftyEightCancelsAndRetriesABoundedNumberOfTimes)
{
    // Once: the open coupon is cancelled and the second attempt succeeds.
    const auto cancela = [&] {
        responde("34", st("AC", 0x10));
        responde("34|L8", "0000");
        responde("08");
    };
    respondeImpressao("16", "0058");
    cancela();
    respondeImpressao("16");
    ecf->ReducaoZ(QDateTime());
    EXPECT_EQ(comandos(), (QList<QByteArray>{"16", "34|L8", "08", "16"}));
    EXPECT_EQ(device().PassosRestantes(), 0);

    // Always: after the bound the printer's error stands.
    device().Enviado.clear();
    for (int i = 0; i < TRURoECFSwedaSTX::RetentativasReducaoZ; ++i) {
        respondeImpressao("16", "0058");
        cancela();
    }
    respondeImpressao("16", "0058");
    try {
        ecf->ReducaoZ(QDateTime());
        ADD_FAILURE() << "no error";
    } catch (const ERURoECFSemResposta &e) {
        EXPECT_EQ(MensagemDeECF(e), QStringLiteral("Erro retornado pela Impressora: SWEDA\r\n\r\n"
                                                   "Erro (0058) Comando ou operação inválida!"));
    }
    EXPECT_EQ(comandos().count("16"), TRURoECFSwedaSTX::RetentativasReducaoZ + 1);
    EXPECT_EQ(comandos().count("08"), TRURoECFSwedaSTX::RetentativasReducaoZ);
    EXPECT_EQ(device().PassosRestantes(), 0);

    // Another error is raised at once.
    device().Enviado.clear();
    respondeImpressao("16", "0060");
    EXPECT_THROW(ecf->ReducaoZ(QDateTime()), ERURoECFSemResposta);
    EXPECT_EQ(comandos(), QList<QByteArray>{"16"});
}

TEST_F(LeiturasSTXFixture, SerialReadingsReturnTheTextOfTheReadingBlocks)
{
    const QDateTime inicio(QDate(2026, 3, 1), QTime(0, 0));
    const QDateTime fim(QDate(2026, 3, 11), QTime(0, 0));
    const struct {
        const char *nome;
        std::function<void(TRURoECFSwedaSTX &, QStringList &)> leitura;
        QByteArray comando;
        int timeOut;  // the least time-out of the command, in seconds
    } casos[] = {
        {"X", [](auto &e, auto &l) { e.LeituraXSerial(l); }, "15|TXT|CPWIN", 3},
        {"fiscal memory by reductions", [](auto &e, auto &l) { e.LeituraMemoriaFiscalSerial(1, 101, l, true); },
         "17|1|101|S|TXT|CPWIN", 80},
        {"fiscal memory by dates",
         [&](auto &e, auto &l) { e.LeituraMemoriaFiscalSerial(inicio, fim, l, false); },
         "18|01/03/2026|11/03/2026|C|TXT||CPWIN", 35},
        {"detail memory by COO", [](auto &e, auto &l) { e.LeituraMFDSerial(10, 20, l, {}); }, "44|10|20||TXT|CPWIN",
         35},
        {"detail memory by dates", [&](auto &e, auto &l) { e.LeituraMFDSerial(inicio, fim, l, {}); },
         "45|01/03/2026|11/03/2026|TXT|CPWIN", 35},
    };
    // The acknowledge is awaited for the whole time-out.
    int maiorEspera = 0;
    device().AoEsperar = [&](int ms) {
        maiorEspera = std::max(maiorEspera, ms);
        relogio.agora = relogio.agora.addMSecs(ms);
    };
    ecf->SetTimeOut(3);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        maiorEspera = 0;
        device().Enviado.clear();
        seq = seguinteSTX(seq);
        const QByteArray tarefa = c.comando.left(2);
        device().Responde(frameSTX(seq, c.comando),
                          {"\x06", blocoSTX(seq, tarefa, '>', "0", "LINHA 1\r\nLINHA"),
                           blocoSTX(seq, "34", '!', "0228"), blocoSTX(seq, tarefa, '>', "0", " 2\r\n"),
                           blocoSTX(seq, tarefa, '+', "0000")});
        QStringList linhas{QStringLiteral("antiga")};
        c.leitura(*ecf, linhas);
        EXPECT_EQ(linhas, (QStringList{QStringLiteral("LINHA 1"), QStringLiteral("LINHA 2")}));
        EXPECT_EQ(comandos(), QList<QByteArray>{c.comando});
        EXPECT_EQ(device().PassosRestantes(), 0);
        EXPECT_EQ(maiorEspera, c.timeOut * 1000);
        EXPECT_EQ(ecf->TimeOut(), 3);
    }
    // No reading block: no lines.
    responde("15|TXT|CPWIN");
    QStringList linhas{QStringLiteral("antiga")};
    ecf->LeituraXSerial(linhas);
    EXPECT_TRUE(linhas.isEmpty());
}

TEST_F(LeiturasSTXFixture, PrintedReadingsAndSummerTime)
{
    respondeImpressao("15");
    ecf->LeituraX();
    respondeImpressao("18|01/03/2026|02/03/2026|S");
    ecf->LeituraMemoriaFiscal(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 2), QTime(0, 0)),
                              true);
    // Without argument: the opposite of the printer's flag.
    responde("34|I8", "14/03/2026 10:00:00V");
    responde("35|N");
    ecf->MudaHorarioVerao();
    responde("34|I8", "14/03/2026 10:00:00 ");
    responde("35|S");
    ecf->MudaHorarioVerao();
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(LeiturasSTXFixture, AnUnknownStateAfterRecoveryTriesAnXReadingAndSetsAnOldClock)
{
    // The computer's clock stands still, so that the clock command is known.
    ecf->Agora = [] { return QDateTime(QDate(2026, 3, 15), QTime(10, 20, 30)); };
    const QByteArray desconhecido = st("ZZ");
    // The base recovery finds nothing it knows: it tries to close a
    // non-fiscal receipt, to cancel one and to close a report.
    responde("34", desconhecido);
    responde("34", desconhecido);
    respondeImpressao("07|", "0058");
    responde("34", desconhecido);
    responde("34", desconhecido);
    responde("34|L8", "0000");
    responde("08");
    responde("34", desconhecido);
    responde("34", desconhecido);
    // Still unknown: an X reading, refused for a clock more than 30 days
    // past the last document; the clock is set and the recovery runs again.
    responde("34", desconhecido);
    respondeImpressao("15", "0216");
    responde("23|15/03/2026|10:20:30");
    for (int i = 0; i < 4; ++i)
        responde("34", st("AA"));
    ecf->CorrigeEstadoErro(false);
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_EQ(comandos(), (QList<QByteArray>{"07|", "34|L8", "08", "15", "23|15/03/2026|10:20:30"}));

    // Another refusal of the X reading is left alone.
    device().Enviado.clear();
    for (int i = 0; i < 4; ++i)
        responde("34", st("AA"));
    responde("34", desconhecido);
    respondeImpressao("15", "0062");
    EXPECT_EQ(erroDe([&] { ecf->CorrigeEstadoErro(false); }), QString());
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_EQ(comandos(), QList<QByteArray>{"15"});
}

TEST_F(LeiturasSTXFixture, Cmc7ArrivesLaterAsAStatusBlock)
{
    ecf->SetTimeOut(3);
    seq = seguinteSTX(seq);
    device().Responde(frameSTX(seq, "24|1|0|1000"),
                      {"\x06", blocoSTX(seq, "24", '+', "0000"), blocoSTX(seq, "34", '!', "0200"),
                       blocoSTX(seq, "34", '!', "0110", "ABCDEFG<00100100<0010000000>000000000000:Z")});
    EXPECT_EQ(ecf->LeCMC7(), QStringLiteral("<00100100<0010000000>000000000000:"));
    EXPECT_EQ(ecf->TimeOut(), 3);

    // Without the reading the text is empty.
    seq = seguinteSTX(seq);
    device().Responde(frameSTX(seq, "24|1|0|1000"),
                      {"\x06", blocoSTX(seq, "24", '+', "0000"), blocoSTX(seq, "34", '!', "0112")});
    EXPECT_EQ(ecf->LeCMC7(), QString());
}

} // namespace
} // namespace kv::test
