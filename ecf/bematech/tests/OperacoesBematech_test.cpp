// The Bematech operations beyond the coupon: the tables read from the
// registers, the non-fiscal receipt older printers build in the driver,
// report text in blocks, tags, and the data of the last reduction Z.
#include "ecf/bematech/tests/ApoioBematech.h"

using namespace kv::test;

namespace {

// A register-32 answer of an older printer with payment forms 1 "Dinheiro"
// and 2 "Cartao".
QByteArray registrador32()
{
    // The answer is 1925 bytes of spaces, with the two form names in consecutive 16-byte slots
    // starting at offset 1.
    QByteArray d(1925, ' ');
    d.replace(1, 16, QByteArray("Dinheiro").leftJustified(16, ' '));
    d.replace(17, 16, QByteArray("Cartao").leftJustified(16, ' '));
    // Ten BCD bytes at offset 833 hold twenty digits. The test below reads them back as the first
    // form's total, 123.45.
    d.replace(833, 10, Simulador::Bcd("00000000000001234500"));
    return d;
}

using OperacoesBematechTest = BematechFixture;

TEST_F(OperacoesBematechTest, TheProgramIdentificationSendsItsSecondTextFirst)
{
    Simulador &s = ativa(true);
    // The expected payload is the second argument (the 16-character code) padded to 42 bytes, then
    // the first argument padded to 42. That makes 84 bytes after the command bytes ">@".
    const QByteArray paf = QByteArray("0123456789ABCDEF").leftJustified(42, ' ') + QByteArray("KELVORA 1.0").leftJustified(42, ' ');
    s.Responde(">@" + paf);
    ecf->IdentificaPAF(QStringLiteral("KELVORA 1.0"), QStringLiteral("0123456789ABCDEF"));
    // Exactly one command goes out, and PAF() then returns the same 84 characters, padding
    // included.
    EXPECT_EQ(comandos(device().Enviado), (QList<QByteArray>{">@" + paf}));
    EXPECT_EQ(ecf->PAF().toLatin1(), paf);
}

TEST_F(OperacoesBematechTest, AnOlderPrinterGetsTheWholeNonFiscalReceiptAsOneCommand)
{
    // The cases below pass their unico flag to ativa, so false here means the older printer.
    Simulador &s = ativa(false);
    s.Registrador(32, registrador32());
    // Loading reads register 32 from the simulator. It finds two named forms, the first carrying
    // the BCD total from offset 833.
    ecf->CarregaFormasPagamento();
    ASSERT_EQ(ecf->GetFormasPagamento()->Count(), 2);
    EXPECT_EQ(ecf->GetFormasPagamento()->Objects(0)->Total, decimal("123.45"));
    // Clearing the sent log lets the later check see only the commands of the non-fiscal receipt.
    device().Enviado.clear();

    ecf->AbreNaoFiscal(QStringLiteral("123"), QString(), QString());
    // The first item is accepted and nothing is sent yet. A second item on this printer is refused
    // with the message below.
    ecf->RegistraItemNaoFiscal(QStringLiteral("05"), decimal("50"), QString());
    EXPECT_EQ(mensagemDe([&] { ecf->RegistraItemNaoFiscal(QStringLiteral("06"), decimal("1"), QString()); }),
              "Essa versão de ECF apenas permite o registro de 1 Item não Fiscal");
    // None of these calls reaches the device. The single command built at the close carries 12.50,
    // the value of the second subtotal and of the payment, with the name of form 02.
    ecf->SubtotalizaNaoFiscal(decimal("-60"), QString());  // never below zero
    ecf->SubtotalizaNaoFiscal(decimal("12.5"), QString());
    ecf->EfetuaPagamentoNaoFiscal(QStringLiteral("02"), decimal("12.5"), QString(), false);
    EXPECT_TRUE(device().Enviado.isEmpty());
    // The command is 0x19, the code 05, the amount 12.50 as fourteen digits of cents, and the form
    // name from register 32 padded to 16. No field holds the item value 50.
    const QByteArray completo = "\x19" "05" "00000000001250" + QByteArray("Cartao").leftJustified(16, ' ');
    s.Imprime(completo);
    // Closing sends the whole receipt, then the 0x13 status poll.
    ecf->FechaNaoFiscal(QString(), 0);
    EXPECT_EQ(comandos(device().Enviado), (QList<QByteArray>{completo, "\x13"}));

    // An unknown payment form.
    EXPECT_EQ(mensagemDe([&] {
                  // Form 09 is not among the two loaded from register 32, so the call fails with
                  // the message below.
                  ecf->NaoFiscalCompleto(QStringLiteral("05"), decimal("1"), QStringLiteral("09"), QString(), 0);
              }),
              "Forma de pagamento: 09 não encontrada");
}

TEST_F(OperacoesBematechTest, ReportTextOnAThermalPrinterGoesInBlocksEndingAtLineBreaks)
{
    Simulador &s = ativa(true);
    // The block rule checked here is the thermal printer's, so the test first requires the flag
    // that the unique-protocol activation sets.
    ASSERT_TRUE(ecf->Termica);
    // 20 lines of 47 characters: 960 characters with their line feeds.
    QString texto;
    for (int i = 0; i < 20; ++i)
        texto += QString(47, QChar(u'a' + i)) + u'\n';
    const QByteArray todo = texto.toLatin1();
    // Each line is 48 bytes. Twelve lines make 576 and a thirteenth would reach 624, past 620, so
    // the first block ends at the twelfth line feed. The second block carries the remaining 384
    // bytes.
    const QByteArray primeiro = todo.left(12 * 48);  // the last line feed within 620 characters
    s.Responde("\x14" + primeiro);
    s.Responde("\x14" + todo.mid(12 * 48));
    // One call sends both blocks, each as its own 0x14 command, in order.
    ecf->LinhaRelatorioGerencial(texto, 0);
    EXPECT_EQ(comandos(device().Enviado), (QList<QByteArray>{"\x14" + primeiro, "\x14" + todo.mid(12 * 48)}));
}

TEST_F(OperacoesBematechTest, TagsBecomeThePrintersSequences)
{
    // Each formatting tag maps to a fixed byte sequence, and <ad> maps to nothing. The </s> entry
    // is built with an explicit length of 3 because its last byte is zero.
    const struct {
        const char *tag;
        QByteArray bytes;
    } formatacao[] = {
        {"<e>", "\x0e"}, {"</e>", "\x14"}, {"<n>", "\x1b" "E"}, {"</n>", "\x1b" "F"}, {"<s>", "\x1b-\x01"},
        {"</s>", QByteArray("\x1b-\0", 3)}, {"<c>", "\x1b\x0f"}, {"</c>", "\x12"}, {"<i>", "\x1b" "4"},
        {"</i>", "\x1b" "5"}, {"<ad>", ""},
    };
    for (const auto &f : formatacao)
        EXPECT_EQ(ecf->TraduzirTag(QString::fromLatin1(f.tag)).toLatin1(), f.bytes) << f.tag;

    // Every barcode that prints starts with this header. After the final 0x1d 0x6b comes a letter
    // that differs per tag, then a length byte, then the data.
    const QByteArray cabecalho = QByteArray::fromHex("1d77021d68321d6b840000") + "\x1dH\x02\x1dk";
    struct Caso {
        const char *tag;
        const char *conteudo;
        int versao;
        bool escECF;
        QByteArray esperado;
    };
    // EAN-13 trims the spaces and pads with zeros to 12 digits (length 0x0c). EAN-8 keeps the last
    // 7 of 9 digits. Code 39 prints nothing at version 310, is wrapped in asterisks at 10100
    // (length 5), and gets no asterisks when escECF is set. Codabar "*12" only gains the closing
    // asterisk. An unknown tag gives back its content unchanged.
    const Caso casos[] = {
        {"<ean13>", " 123 ", 310, false, cabecalho + "C\x0c" "000000000123"},
        {"<ean8>", "123456789", 310, false, cabecalho + "D\x07" "3456789"},
        {"<code128>", "ABC", 310, false, cabecalho + "I\x03" "ABC"},
        {"<code39>", "ABC", 310, false, ""},
        {"<code39>", "ABC", 10100, false, cabecalho + "E\x05*ABC*"},
        {"<codabar>", "*12", 10100, false, cabecalho + "G\x04*12*"},
        {"<code39>", "ABC", 0, true, cabecalho + "E\x03" "ABC"},
        {"<xyz>", "texto", 310, false, "texto"},
    };
    // With the width, height and margin arguments at zero, the header carries 02, 0x32 and 00 00.
    // The true flag shows as the 02 after 0x1d 0x48.
    for (const Caso &c : casos)
        EXPECT_EQ(TRURoECFBematech::TagBlocoBematech(QString::fromLatin1(c.tag), QString::fromLatin1(c.conteudo), 0, 0,
                                                    0, true, c.escECF, c.versao)
                      .toLatin1(),
                  c.esperado)
            << c.tag << ' ' << c.versao;
    // Limits of the settings: width 2..4, height 1..255, margin low byte first.
    EXPECT_EQ(TRURoECFBematech::TagBlocoBematech(QStringLiteral("<code128>"), QStringLiteral("A"), 9, 300, 258, false,
                                                false, 0)
                  .toLatin1(),
              QByteArray::fromHex("1d77041d68ff1d6b8402011d48001d6b490141"));
}

TEST_F(OperacoesBematechTest, RateTextsTakeThePrintersForm)
{
    Simulador &s = ativa(false);
    s.Registrador(29, QByteArray("\x40\x00", 2));  // the second rate is a service
    // After a leading zero byte come four two-byte BCD rates: 18.00, 5.00, 0.00 and 12.00, then
    // zero padding. The test expects exactly four entries, so the zero third rate is kept.
    s.Responde("\x1a", QByteArray(1, '\0') + Simulador::Bcd("1800" "0500" "0000" "1200") + QByteArray(24, '\0'));
    ecf->CarregaAliquotas();
    ASSERT_EQ(ecf->GetAliquotas()->Count(), 4);
    EXPECT_EQ(ecf->GetAliquotas()->Objects(1)->Tipo(), u'S');
    EXPECT_EQ(ecf->GetAliquotas()->Objects(3)->Aliquota, decimal("12"));
    const struct {
        const char *entrada;
        const char *saida;
    } casos[] = {{"t1", "01"}, {"T3", "03"}, {"N", "NN"}, {"F", "FF"}, {"I1", "II"}};
    for (const auto &c : casos) {
        QString a = QString::fromLatin1(c.entrada);
        ecf->AchaICMSAliquota(a);
        EXPECT_EQ(a, QString::fromLatin1(c.saida)) << c.entrada;
    }
}

TEST_F(OperacoesBematechTest, TheOtherCommandsCarryTheirFields)
{
    // d1 and d2 go out as 010326 and 110326, day, month and two-digit year, in the fiscal-memory
    // case below.
    const QDateTime d1(QDate(2026, 3, 1), QTime(8, 0));
    const QDateTime d2(QDate(2026, 3, 11), QTime(8, 0));
    struct Caso {
        const char *nome;
        bool unico;
        QList<QByteArray> esperado;  // answered in turn, printing ones with the status poll
        std::function<void(TRURoECFBematech &)> chamada;
    };
    // Amounts travel as digits of cents: 2.5 is 00000250 in an item increase and 00000000000250 in
    // the subtotal and the payment. Item 7 becomes 007 in a discount and 12 becomes 0012 in a
    // cancellation. Needle levels 0 and 5 are clamped to 1 and 3.
    const Caso casos[] = {
        {"needles, level 0 is 1", false, {"|1"}, [](TRURoECFBematech &e) { e.ImpactoAgulhas(0); }},
        {"needles, level 5 is 3", false, {"|3"}, [](TRURoECFBematech &e) { e.ImpactoAgulhas(5); }},
        {"fiscal memory by reductions", false, {"\x08" "000003" "000017" "I", "\x13"},
         [](TRURoECFBematech &e) { e.LeituraMemoriaFiscal(3, 17, false); }},
        {"fiscal memory by dates, simplified", true, {"\x08" "010326" "110326" "i", "\x13"},
         [&](TRURoECFBematech &e) { e.LeituraMemoriaFiscal(d1, d2, true); }},
        {"item discount of 10 %", true, {"]D0070010"},
         [](TRURoECFBematech &e) { e.DescontoAcrescimoItemAnterior(decimal("0.10"), "D", "%", 7); }},
        {"item increase of a value", true, {"]A00700000250"},
         [](TRURoECFBematech &e) { e.DescontoAcrescimoItemAnterior(decimal("2.5"), "A", "$", 7); }},
        {"older printers ignore item discounts", false, {},
         [](TRURoECFBematech &e) { e.DescontoAcrescimoItemAnterior(decimal("1"), "D", "%", 1); }},
        {"subtotal increase", true, {" a00000000000250"},
         [](TRURoECFBematech &e) { e.SubtotalizaCupom(decimal("2.5"), QStringLiteral("ignorada")); }},
        {"payment", true, {"H01" "00000000001000" "VISA"},
         [](TRURoECFBematech &e) { e.EfetuaPagamento("01", decimal("10"), "VISA", true, 0); }},
        {"item cancelled", true, {"\x1f" "0012"}, [](TRURoECFBematech &e) { e.CancelaItemVendido(12); }},
        {"reduction Z with its time", true, {"\x05" "150326235959", "\x13"},
         [](TRURoECFBematech &e) { e.ReducaoZ(QDateTime(QDate(2026, 3, 15), QTime(23, 59, 59))); }},
        {"drawer", true, {"\x16" "d"}, [](TRURoECFBematech &e) { e.AbreGaveta(); }},
        {"rounding off", true, {QByteArray("'\0", 2)}, [](TRURoECFBematech &e) { e.MudaArredondamento(false); }},
    };
    for (const Caso &c : casos) {
        // SetUp runs again for each case, so every case starts with its own driver, simulator and
        // empty sent log.
        SetUp();
        Simulador &s = ativa(c.unico);
        // Each expected command is also registered as an answer, so the simulator acknowledges
        // each in turn, the 0x13 poll included.
        for (const QByteArray &cmd : c.esperado)
            s.Responde(cmd);
        c.chamada(*ecf);
        EXPECT_EQ(comandos(device().Enviado), c.esperado) << c.nome;
    }
    // On the unique-protocol printer, raising the needle impact and an unknown ticket type both
    // fail, and the empty log afterwards shows neither sent anything.
    SetUp();
    ativa(true);
    EXPECT_EQ(mensagemDe([&] { ecf->ImpactoAgulhas(2); }),
              "Comando para aumentar o impacto das agulhas não disponível neste modelo de ECF.");
    EXPECT_EQ(mensagemDe([&] {
                  ecf->AbreBilhetePassagem({}, {}, {}, {}, d1, {}, {}, TRURoECFTipoBilhete(9), {}, {}, {}, {});
              }),
              "Tipo de Bilhete de passagem desconhecido!");
    EXPECT_TRUE(device().Enviado.isEmpty());
    // The cached rounding answer follows the change.
    sim->Responde(QByteArray("'\x01", 2));
    ecf->MudaArredondamento(true);
    EXPECT_TRUE(ecf->Arredonda());
}

class ReducaoZBematechTest : public BematechFixture
{
protected:
    void SetUp() override
    {
        // comMapa must be set before the base SetUp runs, since the tests cast the device to
        // DispositivoMapa.
        comMapa = true;
        BematechFixture::SetUp();
    }
};

// Digits of a BCD answer with fields written at their 1-based positions.
QByteArray digitosCom(int tamanho, std::initializer_list<std::pair<int, const char *>> campos)
{
    // Starting from tamanho * 2 zero digits makes the packed answer tamanho bytes long. A later
    // field overwrites an earlier one where they overlap.
    QByteArray d(tamanho * 2, '0');
    for (const auto &[posicao, valor] : campos)
        d.replace(posicao - 1, qsizetype(strlen(valor)), valor);
    return Simulador::Bcd(d);
}

TEST_F(ReducaoZBematechTest, TheLastReductionComesFromRegisterEightyEight)
{
    ativa(true);
    ASSERT_TRUE(ecf->MFD);
    // A second, unique-protocol simulator on the same device supplies the answers that
    // DadosUltimaReducaoZ reads.
    SimuladorBematech<DispositivoMapa> mapa(static_cast<DispositivoMapa &>(device()), true);
    mapa.Registrador(29, QByteArray("\x40\x00", 2));
    // This gives two rates, 18.00 and 5.00. Register 29 marks the second as a service, which
    // appears as the S in 02S0500.
    mapa.Responde("\x1a", QByteArray(1, '\0') + Simulador::Bcd("1800" "0500") + QByteArray(28, '\0'));
    // Register 33 holds 31-byte entries: 12 zero bytes, then a 19-character name. The first gives
    // SA_Sangria, and the third gives the RECARGA total and counter lines.
    QByteArray r33(1550, ' ');
    const char *nomes[] = {"SANGRIA", "SUPRIMENTO", "RECARGA"};
    for (int i = 0; i < 3; ++i) {
        r33.replace(i * 31, 12, QByteArray(12, '\0'));
        r33.replace(i * 31 + 12, 19, QByteArray(nomes[i]).leftJustified(19, ' '));
    }
    mapa.Registrador(33, r33);
    mapa.Registrador(47, Simulador::Bcd(QByteArray(120, '0')));
    mapa.Responde("W", QByteArray(436, '\0'));
    // The first 19-byte entry of register 51 is a two-byte field and the name TEF, which yields
    // 01_TEF. The other 29 entries start with 00 ff.
    QByteArray r51(570, ' ');
    r51.replace(0, 2, QByteArray("\x00\x03", 2));
    r51.replace(2, 17, QByteArray("TEF").leftJustified(17, ' '));
    for (int i = 1; i < 30; ++i)
        r51.replace(i * 19, 2, QByteArray("\x00\xff", 2));
    mapa.Registrador(51, r51);
    // Register 26 becomes DataHoraEmissao 15/03/26 00:05:09.
    mapa.Registrador(26, Simulador::Bcd("150326000509"));
    // The X answer is 621 BCD bytes, with fields at 1-based digit positions. Position 3 is NumCRO,
    // 7 is NumCRZ, 11 is NumCOO, and 41 is both NumNFC and NumGNFC. Position 301 is GrandeTotal,
    // 627 is TotalDescontos and 1237 is DataMovimento.
    mapa.Responde("X", digitosCom(621, {{3, "0002"},
                                        {7, "0045"},
                                        {11, "001234"},
                                        {41, "0005"},
                                        {57, "0007"},           // counter of receipt 03 (slot 4)
                                        {169, "0003"},          // counter of report 01
                                        {301, "000000000001234567"},
                                        {319, "00000000010000"},  // rate 01
                                        {333, "00000000002050"},  // rate 02
                                        {627, "00000000000150"},
                                        {739, "00000000003000"},   // total of receipt 03 (slot 4)
                                        {1103, "00000000000500"},  // withdrawals (slot 0)
                                        {1237, "140326"}}));
    // Amounts come back with a comma and two decimals, counters widened to six digits. Each rate
    // line joins index, type and rate, as in 01T1800.
    const QString rz = ecf->DadosUltimaReducaoZ();
    for (const char *linha :
         {"DataMovimento = 14/03/26", "DataHoraEmissao = 15/03/26 00:05:09", "NumCOO = 001234", "NumCRZ = 000045",
          "NumCRO = 000002", "NumNFC = 000005", "NumGNFC = 000005", "GrandeTotal = 12345,67", "TotalDescontos = 1,50",
          "01T1800 = 100,00", "02S0500 = 20,50", "SA_Sangria = 5,00", "03_RECARGA = 30,00", "CON_RECARGA = 0007",
          "01_TEF = 0003"})
        EXPECT_TRUE(rz.contains(QString::fromLatin1(linha))) << linha << "\n" << rz.toStdString();
}

} // namespace

namespace {

TEST_F(ReducaoZBematechTest, TheFirstCouponOfTheDayFallsBackToTheLastReduction)
{
    ativa(true);
    SimuladorBematech<DispositivoMapa> mapa(static_cast<DispositivoMapa &>(device()), true);
    // With register 72 all zeros, NumCOOInicial falls back to the COO at digit 569 of the >7
    // answer, 000120, plus one.
    mapa.Registrador(72, Simulador::Bcd("000000000000"));  // no first COO yet
    mapa.Responde(">7", digitosCom(308, {{3, "000000000000100000"}, {569, "000120"}}));
    mapa.Registrador(3, Simulador::Bcd("000000000000250000"));
    EXPECT_EQ(ecf->NumCOOInicial(), "000121");
    // VendaBruta is register 3's total, 2500.00, less the 1000.00 at digit 3 of the >7 answer.
    EXPECT_EQ(ecf->VendaBruta(), decimal("1500"));
}

TEST_F(OperacoesBematechTest, ANonFiscalReceiptProgrammedBeyondTheTableTakesTheNextIndex)
{
    Simulador &s = ativa(false);
    // Same register-33 layout as in the reduction test: three entries of 12 zero bytes and a
    // 19-character name.
    QByteArray r33(1550, ' ');
    const char *nomes[] = {"SANGRIA", "SUPRIMENTO", "RECARGA"};
    for (int i = 0; i < 3; ++i) {
        r33.replace(i * 31, 12, QByteArray(12, '\0'));
        r33.replace(i * 31 + 12, 19, QByteArray(nomes[i]).leftJustified(19, ' '));
    }
    s.Registrador(33, r33);
    // Older printers answer the totalizer block to the bare ESC.
    device().Responde(Simulador::Quadro("\x1b"), {"\x06", QByteArray(221, '\0')});
    // The program command is "(" plus the index 04 and the name padded to 19.
    const QByteArray programa = "(04" + QByteArray("RECARGA 2").leftJustified(19, ' ');
    s.Responde(programa);
    QString descricao = QStringLiteral("RECARGA 2");
    // The requested index 99 is not used. With three entries already in register 33, the new
    // receipt takes index 04.
    ecf->ProgramaComprovanteNaoFiscal(descricao, QString(), QStringLiteral("99"));
    EXPECT_EQ(comandos(device().Enviado).last(), programa);
    const TRURoECFComprovantesNaoFiscais *lista = ecf->GetComprovantesNaoFiscais();
    // The list ends with the three entries plus the new one, the first two shown as SA and SU.
    ASSERT_EQ(lista->Count(), 4);
    EXPECT_EQ(lista->Objects(0)->Indice, "SA");
    EXPECT_EQ(lista->Objects(1)->Indice, "SU");
    EXPECT_EQ(lista->Objects(3)->Indice, "04");
}

} // namespace
