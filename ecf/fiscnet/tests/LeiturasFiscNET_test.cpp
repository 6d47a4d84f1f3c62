// The FiscNET driver's activation (brand, model, columns), its state from
// "EstadoFiscal" and "Indicadores", and the readings with their fallbacks.

#include "ecf/fiscnet/tests/ApoioFiscNET.h"

namespace kv::test {
namespace {

using AtivacaoFiscNET = FiscNETFixture;

// Checks the values the driver holds straight after the fixture's set-up, before any activation; a
// change to one of these defaults in the driver must be mirrored here.
TEST_F(AtivacaoFiscNET, ThePresetsOfTheDriver)
{
    EXPECT_EQ(ecf->ModeloStr(), "FiscNET");
    EXPECT_EQ(ecf->Colunas, 57);
    EXPECT_EQ(ecf->PaginaDeCodigo, 850);
    EXPECT_TRUE(ecf->MFD);
    EXPECT_TRUE(ecf->Termica);
    EXPECT_EQ(device().Baud, 115200);
    EXPECT_EQ(device().Parity, pEven);
    EXPECT_EQ(device().HandShake(), hsRTS_CTS);
    EXPECT_EQ(ecf->IndiceMeioPagamento, 99);
    // Rounding starts at -1, distinct from the true and false it takes once read; the rounding
    // test below expects the printer to be asked only once.
    EXPECT_EQ(ecf->CacheArredondamento, -1);
}

TEST_F(AtivacaoFiscNET, BrandAndModelGiveTheNameAndTheColumns)
{
    // Each case pairs the brand and model the printer reports with the columns, display name and
    // brand the driver must derive; the padded brand keeps its blanks in the name but is trimmed
    // and lower-cased in Marca.
    struct Caso {
        QByteArray marca;
        QByteArray modelo;
        int colunas;
        QString modeloStr;
        QString marcaLida;
    } casos[] = {
        {"Elgin", "TPF2001", 40, QStringLiteral("FiscNET: Elgin - TPF2001"), QStringLiteral("elgin")},
        {"Elgin", "ELGIN K", 48, QStringLiteral("FiscNET: Elgin - ELGIN K"), QStringLiteral("elgin")},
        {" DataRegis ", "X5", 48, QStringLiteral("FiscNET:  DataRegis  - X5"), QStringLiteral("dataregis")},
        {"Urano", "Impressora Simulador", 48, QStringLiteral("FiscNET: Urano - Impressora Simulador"),
         QStringLiteral("urano")},
        {"Elgin", "FIT ONE", 57, QStringLiteral("FiscNET: Elgin - FIT ONE"), QStringLiteral("elgin")},
    };
    for (const Caso &c : casos) {
        // Resetting the driver and running SetUp again gives each case a fresh driver and device,
        // so a width set by one case cannot carry into the next.
        ecf.reset();
        SetUp();
        AtivacaoFN a;
        a.marca = c.marca;
        a.modelo = c.modelo;
        ativa(a);
        // Columns follow the model alone: 40 for the first, 48 for the next three whatever their
        // brand, and 57 for the last.
        EXPECT_EQ(ecf->Colunas, c.colunas) << c.modelo.constData();
        EXPECT_EQ(ecf->ModeloStr(), c.modeloStr);
        EXPECT_EQ(ecf->Marca, c.marcaLida);
        EXPECT_EQ(ecf->SubModeloECF(), QString::fromLatin1(c.modelo));
    }
    // A later activation on a model of the third kind keeps the width.
    ecf->Desativar();
    AtivacaoFN k;
    k.modelo = "ELGIN K";
    ativa(k);
    ecf->Desativar();
    // With no argument, ativa() uses the fixture's default answers, whose model is checked below;
    // the width stays at the 48 of the activation before rather than going back to the preset 57.
    ativa();
    EXPECT_EQ(ecf->Colunas, 48);
    EXPECT_EQ(ecf->Modelo, "TM-T81");
}

TEST_F(AtivacaoFiscNET, ActivationReadsVersionTextBrandAndModelAndFailsWithoutAVersion)
{
    AtivacaoFN a;
    // A non-empty text answer at activation is kept in CacheTextoPAF, and quantities then use 3
    // decimals.
    a.paf = "PAF 1.0";
    ativa(a);
    EXPECT_EQ(ecf->CacheTextoPAF, "PAF 1.0");
    EXPECT_EQ(ecf->DecimaisQtd(), 3);
    ecf->Desativar();

    // An empty version answer makes Ativar throw the not-initialised error and leaves the driver
    // inactive.
    texto("");
    EXPECT_THROW(ecf->Ativar(), ERURoECFNaoInicializado);
    EXPECT_FALSE(ecf->Ativo());

    // The expected message shows activation refusing a component built with false, which gives the
    // driver no serial port to use.
    ComponenteTeste semPorta(false);
    TRURoECFFiscNET outro(&semPorta);
    EXPECT_EQ(erroFN([&] { outro.Ativar(); }),
              "A impressora: FiscNET requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)");
}

TEST_F(AtivacaoFiscNET, StateFromTheFiscalStateRefinedByTheIndicators)
{
    // Worked cases: state 1 with indicators 32|128 gives blocked, so 32 outranks 128; state 0
    // gives unknown unless 128 is set, which gives requires-Z.
    struct Caso {
        int estadoFiscal;
        std::optional<int> indicadores;  // read only when the state asks
        bool subtotalizado;
        TRURoECFEstado estado;
    } casos[] = {
        {1, 0, false, estLivre},
        {1, 32, false, estBloqueada},
        {1, 32 | 128, false, estBloqueada},
        {1, 128, false, estRequerZ},
        {2, std::nullopt, false, estVenda},
        {2, std::nullopt, true, estPagamento},
        {8, std::nullopt, false, estPagamento},
        {32, std::nullopt, false, estRelatorio},
        {128, std::nullopt, false, estNaoFiscal},
        {0, 0, false, estDesconhecido},
        {0, 128, false, estRequerZ},
    };
    ativa();
    for (const Caso &c : casos) {
        // Clearing what was sent lets comandos() count only this case's commands: two when the
        // indicators were read, one otherwise.
        device().Enviado.clear();
        // State 2 is split by this flag alone: sale when false, payment when true.
        ecf->Subtotalizado = c.subtotalizado;
        inteiro(c.estadoFiscal);
        if (c.indicadores)
            inteiro(*c.indicadores);
        EXPECT_EQ(ecf->Estado(), c.estado) << c.estadoFiscal;
        EXPECT_EQ(comandos().size(), c.indicadores ? 2 : 1) << c.estadoFiscal;
    }
    // Zero remaining steps shows every answer given was read, so no case left its indicators
    // answer unused.
    EXPECT_EQ(device().PassosRestantes(), 0);
    ecf->Desativar();
    // After deactivation the state comes without sending anything to the printer.
    EXPECT_EQ(ecf->Estado(), estNaoInicializada);
}

TEST_F(AtivacaoFiscNET, CountersAreZeroFilledAndCached)
{
    ativa();
    inteiro(1);
    // The second call sends nothing: the command list below holds one reading per counter, so
    // NumECF is cached after its first answer.
    EXPECT_EQ(ecf->NumECF(), "00001");
    EXPECT_EQ(ecf->NumECF(), "00001");
    inteiro(1);
    EXPECT_EQ(ecf->NumLoja(), "001");
    // Counters are zero-filled to fixed widths: ECF to 5 digits, store to 3 and COO to 6, so 123
    // becomes "000123".
    inteiro(123);
    EXPECT_EQ(ecf->NumCupom(), "000123");
    texto(" BE0123 ");
    // The serial number is trimmed of the blanks around it.
    EXPECT_EQ(ecf->NumSerie(), "BE0123");
    EXPECT_EQ(comandos(), (QList<QByteArray>{"LeInteiro;NomeInteiro=\"ECF\"", "LeInteiro;NomeInteiro=\"Loja\"",
                                             "LeInteiro;NomeInteiro=\"COO\"",
                                             "LeTexto;NomeTexto=\"NumeroSerieECF\""}));
}

TEST_F(AtivacaoFiscNET, OldFirmwareFallsBackWhereItCannotAnswer)
{
    AtivacaoFN a;
    // Only this version gets fallbacks: the date is read, the refused time reading makes DataHora
    // take the test clock's time, and refused paper and summer-time readings give false.
    a.versao = "01.00.01";
    ativa(a);
    ok("ValorData=#15/03/2026#");
    responde(recusaFN(8000, "ErroProtComandoInexistente"));
    relogio.agora = QDateTime(QDate(2026, 3, 15), QTime(9, 8, 7));
    EXPECT_EQ(ecf->DataHora(), QDateTime(QDate(2026, 3, 15), QTime(9, 8, 7)));
    responde(recusaFN(8000, "ErroProtComandoInexistente"));
    EXPECT_FALSE(ecf->PoucoPapel());
    responde(recusaFN(8000, "ErroProtComandoInexistente"));
    EXPECT_FALSE(ecf->HorarioVerao());

    // Any other firmware raises.
    ecf->CacheVersao = QStringLiteral("01.01.05");
    // With any other version the same refusal raises ERURoECFSemResposta, and date and time both
    // come from the printer.
    responde(recusaFN(8000, "ErroProtComandoInexistente"));
    EXPECT_THROW(ecf->PoucoPapel(), ERURoECFSemResposta);
    ok("ValorData=#15/03/2026#");
    ok("ValorHora=#10:11:12#");
    EXPECT_EQ(ecf->DataHora(), QDateTime(QDate(2026, 3, 15), QTime(10, 11, 12)));
}

TEST_F(AtivacaoFiscNET, RoundingIsAskedOnceAndAMissingRegisterMeansTruncation)
{
    ativa();
    // A missing register reads as no rounding and is cached: the second call sends nothing, one
    // command in all.
    responde(recusaFN(9001, "ErroProtNomeRegistrador"));
    EXPECT_FALSE(ecf->Arredonda());
    EXPECT_FALSE(ecf->Arredonda());
    EXPECT_EQ(comandos().size(), 1);
    ecf->Desativar();
    // Reactivation clears that cache, so the printer is asked again and the integer 2 reads as
    // rounding.
    ativa();
    inteiro(2);
    EXPECT_TRUE(ecf->Arredonda());

    // ISSQN is not cached this way: after the refusal gives false, the next call reads again and
    // 15 gives true.
    responde(recusaFN(9001, "ErroProtNomeRegistrador"));
    EXPECT_FALSE(ecf->PermiteISSQN());
    inteiro(15);
    EXPECT_TRUE(ecf->PermiteISSQN());
}

TEST_F(AtivacaoFiscNET, DatesOfTheDayAndOfTheLastReduction)
{
    ativa();
    // Two indicator texts are read before the opening date, and the date comes from the last
    // command sent.
    ok("ValorTextoIndicador=\"1\"");
    ok("ValorTextoIndicador=\"0\"");
    ok("ValorData=#14/03/2026#");
    EXPECT_EQ(ecf->DataMovimento().date(), QDate(2026, 3, 14));
    EXPECT_EQ(comandos().last(), "LeData;NomeData=\"DataAbertura\"");

    device().Enviado.clear();
    // The reduction count 12 indexes both the date and the time registers; a missing time register
    // leaves midnight of the date read.
    inteiro(12);
    ok("ValorData=#13/03/2026#");
    responde(recusaFN(11000, "ErroRegistroInexistente"));
    EXPECT_EQ(ecf->DataHoraUltimaReducaoZ(), QDateTime(QDate(2026, 3, 13), QTime(0, 0)));
    EXPECT_EQ(comandos(), (QList<QByteArray>{"LeInteiro;NomeInteiro=\"CRZ\"", "LeData;NomeData=\"DataReducao[12]\"",
                                             "LeHora;NomeHora=\"HoraReducao[12]\""}));
}

TEST_F(AtivacaoFiscNET, LastDocumentCodesMapToTheComponentsKinds)
{
    ativa();
    // Each pair is a printer code and the component's document kind it must map to, taken as they
    // stand.
    const std::pair<int, int> casos[] = {{1, 1}, {2, 0}, {5, 11}, {8, 5}, {13, 6}, {15, 16}, {16, 15}, {17, 10}, {18, 19}};
    for (const auto &[codigo, tipo] : casos) {
        inteiro(codigo);
        EXPECT_EQ(ecf->TipoUltimoDocumento(), tipo) << codigo;
    }
}

} // namespace
} // namespace kv::test
