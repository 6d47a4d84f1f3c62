// The Bematech coupon operations against the in-memory device: the command
// each sale chooses with its fields, the closing text, the cancellation of
// a coupon without items on older printers, and the state the registers
// give.
#include "ecf/bematech/tests/ApoioBematech.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kv::test;

namespace {

// The unique protocol's sale ends its free-text fields (code and description) with a NUL byte.
const QByteArray kNUL(1, '\0');
const QByteArray kCodigo13 = "123          ";
// " ARROZ " is passed to VendeItem and trimmed before being padded to the 29 columns of the older
// sale.
const QByteArray kArroz29 = QByteArray("ARROZ").leftJustified(29, ' ');
const QByteArray kZeros20(20, '0');

using VendeItemBematechTest = BematechFixture;

// Worked layouts for the older protocol. A whole quantity with two-decimal prices uses command
// 0x09: 2 becomes "0002", 1.23 becomes "00000123" and a percent discount "0000". A fractional
// quantity or a three-decimal price switches to "8": 1.5 becomes "0001500" and 1.234 becomes
// "00001234".
TEST_F(VendeItemBematechTest, EachSaleGoesOutAsItsCommandWithItsFields)
{
    struct Caso {
        const char *nome;
        bool unico;
        const char *qtd;
        const char *preco;
        const char *valorDA;
        const char *tipo;
        const char *da;
        const char *unidade;
        int arredonda;  // the printer's rounding answer; -1: not asked
        QList<QByteArray> esperado;
    };
    // The unique cases show the discount field growing to 10 digits. 10 % of 3 × 1.99 is 0.597,
    // which becomes 60 when register 28 says round and 59 when it says truncate. An increase on an
    // older printer takes this same "?" layout.
    const Caso casos[] = {
        {"older, whole quantity, two-decimal price", false, "2", "1.23", "0", "%", "D", "", -1,
         {"\x09" + kCodigo13 + kArroz29 + "01" + "0002" + "00000123" + "0000"}},
        {"older, fractional quantity, three-decimal price", false, "1.5", "1.234", "0", "%", "D", "", -1,
         {"8" + kCodigo13 + kArroz29 + "01" + "0001500" + "00001234" + "0000"}},
        {"older, value discount", false, "1", "1.23", "1", "$", "D", "", -1,
         {"\x09" + kCodigo13 + kArroz29 + "01" + "0001" + "00000123" + "00000100"}},
        {"older, unit first", false, "1", "1.23", "0", "%", "D", "KG", -1,
         {">3KG", "\x09" + kCodigo13 + kArroz29 + "01" + "0001" + "00000123" + "0000"}},
        {"older, increase", false, "1", "1.23", "0.5", "$", "A", "", -1,
         {"?01000001230" "0001000" "0000000000" "0000000050" "01" + kZeros20 + "  123" + kNUL + "ARROZ" + kNUL}},
        {"unique, 10 % of 3 x 1.99 rounded", true, "3", "1.99", "10", "%", "D", "", 1,
         {"?01000001990" "0003000" "0000000060" "0000000000" "01" + kZeros20 + "  123" + kNUL + "ARROZ" + kNUL}},
        {"unique, 10 % of 3 x 1.99 truncated", true, "3", "1.99", "10", "%", "D", "", 0,
         {"?01000001990" "0003000" "0000000059" "0000000000" "01" + kZeros20 + "  123" + kNUL + "ARROZ" + kNUL}},
        {"unique, quantity limit", true, "9999", "1", "0", "%", "D", "UN", -1,
         {"?01000001000" "9999000" "0000000000" "0000000000" "01" + kZeros20 + "UN123" + kNUL + "ARROZ" + kNUL}},
    };
    for (const Caso &c : casos) {
        // Each case calls SetUp again, so the driver, the device and the scripts start fresh.
        SetUp();
        Simulador &s = ativa(c.unico);
        if (c.arredonda >= 0)
            s.Registrador(28, QByteArray(1, char(c.arredonda)));
        for (const QByteArray &cmd : c.esperado)
            s.Responde(cmd);
        ecf->VendeItem(QStringLiteral("123"), QStringLiteral(" ARROZ "), QStringLiteral("01"), decimal(c.qtd),
                       decimal(c.preco), decimal(c.valorDA), QString::fromLatin1(c.unidade),
                       QString::fromLatin1(c.tipo), QString::fromLatin1(c.da), 0);
        QList<QByteArray> enviados = comandos(device().Enviado);
        // The first frame sent is the read of register 28, which is dropped so that only the sale
        // frames are compared.
        if (c.arredonda >= 0)
            enviados.removeFirst();
        EXPECT_EQ(enviados, c.esperado) << c.nome;
        // No scripted answer is left over, so the driver sent exactly the scripted frames.
        EXPECT_EQ(device().Blocos.size(), 0u) << c.nome;
    }

    // Just above the limit: refused before anything is sent.
    SetUp();
    ativa(true);
    EXPECT_EQ(mensagemDe([&] {
                  // 9999.001 exceeds the quantity limit and is refused before any frame is
                  // written.
                  ecf->VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("01"), decimal("9999.001"),
                                 decimal("1"), decimal("0"), QString(), QStringLiteral("%"), QStringLiteral("D"), 0);
              }),
              "Quantidade deve ser inferior a 9999.");
    EXPECT_TRUE(device().Enviado.isEmpty());
}

TEST_F(VendeItemBematechTest, AnAmountItsFieldCannotHoldIsRefusedBeforeAnythingIsSent)
{
    // Cut to its first nine digits, a price of 1.000.000,00 went out as
    // 100.000,00.
    struct Caso {
        const char *nome;
        bool unico;
        const char *preco;
        const char *valorDA;
        const char *mensagem;
    };
    // With two decimals, 1234567.89 becomes 123456789, which is nine digits in an eight-digit
    // field. The unique price has three decimals, so 1000000 becomes 1000000000, which is ten
    // digits against nine.
    const Caso casos[] = {
        {"older, price above eight digits", false, "1234567.89", "0",
         "Valor 1234567.89 fora do limite do campo do ECF (8 dígitos)"},
        {"older, value discount above eight digits", false, "100", "1000000",
         "Valor 1000000 fora do limite do campo do ECF (8 dígitos)"},
        {"unique, price above nine digits", true, "1000000", "0",
         "Valor 1000000 fora do limite do campo do ECF (9 dígitos)"},
    };
    for (const Caso &c : casos) {
        SetUp();
        ativa(c.unico);
        EXPECT_EQ(mensagemDe([&] {
                      ecf->VendeItem(QStringLiteral("123"), QStringLiteral("ARROZ"), QStringLiteral("01"),
                                     decimal("1"), decimal(c.preco), decimal(c.valorDA), QString(),
                                     QStringLiteral("$"), QStringLiteral("D"), 0);
                  }),
                  QString::fromUtf8(c.mensagem))
            << c.nome;
        EXPECT_TRUE(device().Enviado.isEmpty()) << c.nome;
    }

    // A payment beyond its fourteen digits, and one below zero.
    for (const char *valor : {"1000000000000", "-10"}) {
        SetUp();
        ativa(true);
        EXPECT_FALSE(mensagemDe([&] {
                         ecf->EfetuaPagamento(QStringLiteral("01"), decimal(valor), QString(), false, 0);
                     }).isEmpty())
            << valor;
        EXPECT_TRUE(device().Enviado.isEmpty()) << valor;
    }
}

TEST_F(VendeItemBematechTest, TheRoundingSaleFallsBackWhenThePrinterDoesNotKnowIt)
{
    Simulador &s = ativa(true);
    ASSERT_TRUE(ecf->MFD);
    ecf->ArredondaItemMFD = true;
    // The rounding sale pads the code to 14 and leaves two spaces for an empty unit. It writes 2
    // as "0002000", 1.23 as "00001230" and the increase 0.5 as "00000050".
    const QByteArray arredondada = ">I" + QByteArray("123").leftJustified(14, ' ') + "01" + "  " + "0002000"
                                   + "00001230" + "0000" + kNUL + "00000050" + kNUL + "ARROZ" + kNUL;
    // When the printer refuses the rounding sale as an unknown command, the driver resends the
    // item as the ordinary "?" sale.
    s.Responde(arredondada, QByteArray(), 0x04, 0, 1);  // unknown command
    const QByteArray comum = "?01000001230" "0002000" "0000000000" "0000000050" "01" + kZeros20 + "  123" + kNUL
                             + "ARROZ" + kNUL;
    s.Responde(comum);
    ecf->VendeItem(QStringLiteral("123"), QStringLiteral("ARROZ"), QStringLiteral("01"), decimal("2"),
                   decimal("1.23"), decimal("0.5"), QString(), QStringLiteral("$"), QStringLiteral("A"), 0);
    EXPECT_EQ(comandos(device().Enviado), (QList<QByteArray>{arredondada, comum}));
    // The flag is cleared, so later sales go straight to the ordinary command.
    EXPECT_FALSE(ecf->ArredondaItemMFD);

    // Any other refusal of the rounding sale reaches the caller.
    SetUp();
    Simulador &r = ativa(true);
    ecf->ArredondaItemMFD = true;
    // A refusal of another kind is not taken as an unknown command. The error goes up with the
    // printer's text, and the flag stays set.
    r.Responde(arredondada, QByteArray(), 0x01, 0, 14);
    EXPECT_EQ(mensagemDe([&] {
                  ecf->VendeItem(QStringLiteral("123"), QStringLiteral("ARROZ"), QStringLiteral("01"), decimal("2"),
                                 decimal("1.23"), decimal("0.5"), QString(), QStringLiteral("$"), QStringLiteral("A"),
                                 0);
              }),
              "Erro retornado pela Impressora: Bematech\r\n\r\nAlíquota não programada\r\n");
    EXPECT_TRUE(ecf->ArredondaItemMFD);
}

TEST_F(VendeItemBematechTest, TheExtendedSaleSendsItsFortyFiveFieldsThenTheComplementaryCode)
{
    TRURoECFItemEx item;
    item.Codigo = QStringLiteral("789");
    item.Descricao = QStringLiteral("OLEO DIESEL S10");
    item.AliquotaICMS = QStringLiteral("01");
    item.Unidade = QStringLiteral("LT");
    item.Qtd = decimal("1.5");
    item.ValorUnitario = decimal("2.345");
    item.ValorDescontoAcrescimo = decimal("0.10");
    item.NCM = QStringLiteral("27101921");
    item.CFOP = QStringLiteral("5656");
    item.CodigoServico = QStringLiteral(" 42 ");
    item.CSTPIS = 1;
    item.AliquotaPIS = decimal("1.65");
    item.ValorOutros = decimal("12345.67");
    item.CodigoComplementar = QStringLiteral(" 123 ");
    // Worked fields: 1.5 becomes "0000015" and 2.345 becomes "00002345". " 42 " is trimmed and
    // zero-padded to seven digits. 1.65 becomes "0165", and ValorOutros 12345.67 becomes fifteen
    // digits in field 45.
    const QStringList campos = TRURoECFBematech::CamposVendeItemEx(item);
    ASSERT_EQ(campos.size(), 45);
    const struct {
        int campo;
        const char *texto;
    } esperados[] = {
        {1, "789           "}, {4, "01"}, {5, "LT"}, {6, "0000015"}, {7, "00002345"}, {8, "%"}, {9, "D"},
        {10, "00000010"}, {11, "27101921"}, {12, "5656"}, {14, "0"}, {19, "A"}, {20, "0000042"}, {30, "01"},
        {31, "0165"}, {45, "000000001234567"},
    };
    for (const auto &e : esperados)
        EXPECT_EQ(campos.at(e.campo - 1), QString::fromLatin1(e.texto)) << e.campo;
    // The description field is padded to 120 characters and field 18 to 80, whatever their
    // content.
    EXPECT_EQ(campos.at(2).size(), 120);
    EXPECT_EQ(campos.at(17).size(), 80);

    Simulador &s = ativa(true);
    const QByteArray venda = "\x0a" + campos.join(QString()).toLatin1();
    s.Responde(venda);
    s.Registrador(12, Simulador::Bcd("0007"));
    // After the sale the driver reads register 12. Its value 0007 becomes "007", followed by the
    // trimmed complementary code zero-padded to seven digits.
    s.Responde(">_C0070000123");
    ecf->VendeItemEx(item);
    EXPECT_EQ(comandos(device().Enviado), (QList<QByteArray>{venda, QByteArray("#") + char(12), ">_C0070000123"}));
}

using FechamentoBematechTest = BematechFixture;

TEST_F(FechamentoBematechTest, TheClosingTextCarriesTheConsumerNotSentAndTheOperator)
{
    struct Caso {
        const char *nome;
        const char *documento;
        const char *nome_;
        const char *endereco;
        bool enviado;
        QString observacao;
        const char *operador;
        QString esperado;
    };
    // When the consumer was already sent at the opening, its lines are left out. An observation
    // that already ends in a line feed gets no second one. Anything longer than 492 characters is
    // cut.
    const Caso casos[] = {
        {"nothing: a single line feed", "", "", "", false, "", "", "\n"},
        {"consumer, observation and operator", "123.456.789-09", "Fulano", "Rua A, 1", false, "Volte sempre", "Ana",
         "CNPJ/CPF: 123.456.789-09\nNome: Fulano\nEndereco: Rua A, 1\nVolte sempre\nOperador: Ana\n"},
        {"consumer already sent at the opening", "123.456.789-09", "Fulano", "", true, "Volte sempre\n", "",
         "Volte sempre\n"},
        {"operator alone", "", "", "", false, "", "Ana", "Operador: Ana\n"},
        {"cut to what the printer takes", "", "", "", false, QString(600, u'x'), "", QString(492, u'x')},
    };
    for (const Caso &c : casos) {
        SetUp();
        if (*c.documento)
            ecf->Consumidor.AtribuiConsumidor(QString::fromLatin1(c.documento), QString::fromLatin1(c.nome_),
                                              QString::fromLatin1(c.endereco));
        ecf->Consumidor.SetEnviado(c.enviado);
        ecf->Operador = QString::fromLatin1(c.operador);
        EXPECT_EQ(ecf->TextoFechamento(c.observacao), c.esperado) << c.nome;
    }

    // The closing command itself.
    SetUp();
    // On an older printer, closing sends the closing text in its own frame and then the "\x13"
    // frame.
    Simulador &s = ativa(false);
    s.Imprime("\"\n");
    ecf->FechaCupom(QString(), 0);
    EXPECT_EQ(comandos(device().Enviado), (QList<QByteArray>{"\"\n", "\x13"}));
}

using CancelamentoBematechTest = BematechFixture;

TEST_F(CancelamentoBematechTest, AnOlderPrinterSellsAPlaceholderBeforeCancellingAnEmptyCoupon)
{
    Simulador &s = ativa(false);
    // An older printer cannot cancel a coupon that has no item. With register 17 showing the
    // coupon open, the driver first sells a one-cent placeholder item on "NN", then cancels.
    s.Registrador(17, "\x01");  // coupon open
    const QByteArray item = "\x09" + QByteArray("00000").leftJustified(13, ' ')
                            + QByteArray("CUPOM SERA CANCELADO").leftJustified(29, ' ') + "NN" + "0001" + "00000001"
                            + "0000";
    s.Responde(item);
    s.Imprime("\x0e");
    // The refusal of "\x15" is ignored. The cancellation still counts as done.
    s.Imprime("\x15", 0, 0x01);  // no report open: refused, ignored
    ecf->CancelaCupom(0);
    EXPECT_EQ(comandos(device().Enviado),
              (QList<QByteArray>{QByteArray("#") + char(17), item, "\x0e", "\x13", "\x15", "\x13"}));

    // A printer of the unique protocol asks register 65 and sends the
    // cancellation alone.
    SetUp();
    Simulador &u = ativa(true);
    u.Registrador(17, "\x01");
    u.Registrador(65, QByteArray(1, '\0'));
    u.Imprime("\x0e");
    u.Registrador(17, QByteArray(1, '\0'));
    u.Registrador(65, QByteArray(1, '\0'));
    u.Registrador(27, Simulador::Bcd("000000"));
    ecf->CancelaCupom(0);
    // On the unique protocol the cancellation is the third frame, right after the reads of
    // registers 17 and 65, and no placeholder sale comes before it.
    EXPECT_EQ(comandos(device().Enviado).mid(2, 1), (QList<QByteArray>{"\x0e"}));
    EXPECT_EQ(comandos(device().Enviado).size(), 7);
    EXPECT_EQ(device().Blocos.size(), 0u);
}

using ChequeBematechTest = BematechFixture;

TEST_F(ChequeBematechTest, TheChequeCarriesTheBanksLayoutAsBytes)
{
    QTemporaryDir semArquivo;
    // In a folder without a layout file the driver uses its own layout for bank 001. Bank "1"
    // reaches that layout.
    ecf->ModelosCheque.PastaPadrao = semArquivo.path();
    Simulador &s = ativa(false);
    const QByteArray layout001 = QByteArray::fromHex("330a0106123236470205080a0c");
    // 123.45 becomes fourteen digits, the name is left-aligned in 45 columns, and the city is
    // trimmed and right-aligned in 27. The date is ddMMyyyy, followed by the layout bytes and the
    // text.
    const QByteArray cheque = "9" "00000000012345" + QByteArray("FULANO DE TAL").leftJustified(45, ' ')
                              + QByteArray("SAO PAULO").rightJustified(27, ' ') + "15032026" + layout001 + "REF 12";
    s.Responde(cheque);
    ecf->ImprimeCheque(QStringLiteral("1"), decimal("123.45"), QStringLiteral("FULANO DE TAL"),
                       QStringLiteral("  SAO PAULO "), QDateTime(QDate(2026, 3, 15), QTime(9, 0)),
                       QStringLiteral("REF 12"));
    EXPECT_EQ(comandos(device().Enviado), (QList<QByteArray>{cheque}));

    // A layout file without the generic line: a bank of its own or nothing.
    QTemporaryDir pasta;
    {
        QFile f(pasta.filePath(QStringLiteral("BemaFI32.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Formato]\r\n001=51,10,01,06,18,50,54,71,02,05,08,10,12\r\n");
    }
    ecf->ModelosCheque.PastaPadrao = pasta.path();
    // Once a file is loaded, only the banks it lists exist. Without a generic line, bank 341 has
    // no layout to fall back on.
    ecf->ModelosCheque.CarregarModelos();
    EXPECT_EQ(mensagemDe([&] {
                  ecf->ImprimeCheque(QStringLiteral("341"), decimal("1"), QString(), QString(), QDateTime(), QString());
              }),
              "Modelo de cheque do Banco: 341 não encontrado");
}

using EstadoBematechTest = BematechFixture;

TEST_F(EstadoBematechTest, RegistersSeventeenAndSixtyFiveAndTheDatesGiveTheState)
{
    struct Caso {
        const char *nome;
        bool unico;  // unique protocol: the thermal model with detail memory
        quint8 r17;
        int r65;  // -1: not asked; -2: the read fails
        const char *movimento;  // register 27; null: not asked
        const char *agora;      // register 23
        TRURoECFEstado esperado;
    };
    // When register 17 shows nothing open, a unique printer reads register 65 as well. A failed
    // read (three NAKs) gives an unknown state.
    const Caso casos[] = {
        {"payment", false, 0x03, -1, nullptr, nullptr, estPagamento},
        {"sale", false, 0x01, -1, nullptr, nullptr, estVenda},
        {"blocked", false, 0x08, -1, nullptr, nullptr, estBloqueada},
        {"non-fiscal receipt", true, 0x00, 0x01, nullptr, nullptr, estNaoFiscal},
        {"report", true, 0x00, 0x04, nullptr, nullptr, estRelatorio},
        {"register 65 fails", true, 0x00, -2, nullptr, nullptr, estDesconhecido},
        {"free, no movement", false, 0x00, -1, "000000", nullptr, estLivre},
        {"yesterday's movement, two minutes past midnight", false, 0x00, -1, "140326", "150326000200", estRequerZ},
        {"yesterday's movement, not yet two minutes", false, 0x00, -1, "140326", "150326000159", estLivre},
        {"today's movement", false, 0x00, -1, "150326", "150326180000", estLivre},
    };
    for (const Caso &c : casos) {
        SetUp();
        Simulador &s = ativa(c.unico);
        s.Registrador(17, QByteArray(1, char(c.r17)));
        if (c.r65 == -2)
            for (int i = 0; i < 3; ++i)
                s.RespondeSo(QByteArray("#") + char(65), Simulador::NAK);
        else if (c.r65 >= 0)
            s.Registrador(65, QByteArray(1, char(c.r65)));
        if (c.movimento)
            s.Registrador(27, Simulador::Bcd(c.movimento));
        if (c.agora)
            s.Registrador(23, Simulador::Bcd(c.agora));
        EXPECT_EQ(ecf->Estado(), c.esperado) << c.nome;
        EXPECT_EQ(device().Blocos.size(), 0u) << c.nome;
    }
    SetUp();
    // A fresh fixture that was never activated reports not initialised.
    EXPECT_EQ(ecf->Estado(), estNaoInicializada);
}

} // namespace
