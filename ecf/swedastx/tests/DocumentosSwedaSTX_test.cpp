// The SwedaSTX documents against a scripted printer: the activation's
// registers, the command texts of a whole coupon on model letters with and
// without the item's rounding flag, refusals sent before anything, report
// text cut around barcodes and at line feeds, receipts, and a printer that
// goes silent in the middle of a coupon.

#include "ecf/swedastx/tests/ApoioSwedaSTX.h"

namespace kv::test {
namespace {

using DocumentosSTXFixture = FixtureSwedaSTX;

kv::Decimal dec(const char16_t *texto) { return kv::Decimal::fromString(texto); }

// Each case deactivates and activates again with its own registers. The expected columns agree
// with the four digits at the end of R2 divided by the two-digit value read: 576 / 12 = 48 and 384
// / 6 = 64. A zero there leaves the default 56.
TEST_F(DocumentosSTXFixture, ActivationReadsModelDecimalsAndColumns)
{
    const struct {
        const char *nome;
        AtivacaoSTX registros;
        int decimaisPreco;
        int decimaisQtd;
        int colunas;
    } casos[] = {
        {"defaults", {}, 2, 3, 56},
        {"three price decimals, two for quantities", {registroI1('C'), "000010001SS", "2", {}}, 3, 2, 56},
        {"one price decimal; quantity flag not a digit keeps the last", {registroI1('C'), "000010001NS", "x", {}}, 1, 2, 56},
        {"no price decimals; width at 37 after an A",
         {registroI1('C'), "000010001NN", "0", QByteArray(35, ' ') + "A12" + QByteArray(6, ' ') + "0576"}, 0, 0, 48},
        {"width at 41 otherwise",
         {registroI1('C'), "000010001NN", "0", QByteArray(35, ' ') + "B" + QByteArray(4, ' ') + "06  0384"}, 0, 0, 64},
        {"a zero width keeps 56",
         {registroI1('C'), "000010001NN", "0", QByteArray(35, ' ') + "A00" + QByteArray(6, ' ') + "0576"}, 0, 0, 56},
    };
    // The cases run in order, and one depends on another. The third case's quantity flag "x" keeps
    // the 2 left by the second case, so reordering the cases would change its expected quantity
    // decimals.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ecf->Desativar();
        ativaSTX(*ecf, device(), c.registros);
        EXPECT_TRUE(ecf->Ativo());
        EXPECT_EQ(ecf->DecimaisPreco(), c.decimaisPreco);
        EXPECT_EQ(ecf->DecimaisQtd(), c.decimaisQtd);
        EXPECT_EQ(ecf->Colunas, c.colunas);
        EXPECT_TRUE(ecf->MFD);
        EXPECT_TRUE(ecf->Termica);
        // Zero remaining steps means each of the four scripted register readings (I1, H2, U2, R2)
        // was requested and answered.
        EXPECT_EQ(device().PassosRestantes(), 0);
    }
    // The last activation in the loop used the letter 'C', so that letter is what the driver
    // keeps.
    EXPECT_EQ(ecf->LetraModelo, "C");

    // No model letter: the driver is left inactive.
    ecf->Desativar();
    // Only I1 is scripted, under 43, because ativaSTX left the sequence at 42. registroI1(0)
    // appends no letter, so activation must stop after this one reading.
    device().Responde(frameSTX(43, "34|I1"), {"\x06", blocoSTX(43, "34", '+', "0000", registroI1(0))});
    // Activation must raise the not-initialized error; reaching the next line means it did not.
    try {
        ecf->Ativar();
        ADD_FAILURE() << "activated without a model letter";
    } catch (const ERURoECFNaoInicializado &e) {
        EXPECT_EQ(MensagemDeECF(e), QStringLiteral("Erro inicializando a impressora SWEDA"));
    }
    EXPECT_FALSE(ecf->Ativo());
    // The failed activation also leaves the in-memory device inactive, not only the driver.
    EXPECT_FALSE(device().Ativo());
}

// Adds loading of the tax rates, which VendeItem needs before it can turn "T01" into a rate text.
class CupomSTXFixture : public FixtureSwedaSTX
{
protected:
    void carregaAliquotas()
    {
        // With this D4 answer, the index T01 later goes out as "T18,00%", as the coupon commands
        // below expect.
        responde("34|D4", "1800");
        responde("34|E4", "0500");
        ecf->CarregaAliquotas();
    }
};

TEST_F(CupomSTXFixture, WholeCouponOnModelLettersWithAndWithoutTheRoundingFlag)
{
    const struct {
        char letra;
        bool arredonda;
        const char *flag;
        bool consumidorNoFim;
    } casos[] = {{'E', false, "|T", false}, {'E', true, "|A", false}, {'C', true, "", true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.letra + std::string(c.flag));
        // SetUp is called again so each case starts from a freshly emplaced driver, activated with
        // letter E and sequence 42. Other letters then activate once more over it.
        SetUp();
        if (c.letra != 'E') {
            ecf->Desativar();
            AtivacaoSTX a;
            a.i1 = registroI1(c.letra);
            ativaSTX(*ecf, device(), a);
        }
        carregaAliquotas();
        // Clears what the rate loading sent, so that comandos() lists only the coupon's commands.
        device().Enviado.clear();
        ecf->ArredondaItemMFD = c.arredonda;
        // The consumer command ends in "0" when sent before the coupon opens and "1" when sent
        // after the payment, as the expected lists show.
        const QByteArray consumidor = "12|12345678909|Fulano de Tal|Rua A, 10|";

        if (!c.consumidorNoFim) {
            ecf->Consumidor.AtribuiConsumidor(QStringLiteral("12345678909"), QStringLiteral("Fulano de Tal"),
                                              QStringLiteral("Rua A, 10"));
            // Scripted answers are consumed in the order the commands go out, so each responde
            // must come in the same order as the driver's calls below.
            responde(consumidor + "0");
        }
        respondeImpressao("01");
        ecf->AbreCupom();
        if (c.consumidorNoFim)
            ecf->Consumidor.AtribuiConsumidor(QStringLiteral("12345678909"), QStringLiteral("Fulano de Tal"),
                                              QStringLiteral("Rua A, 10"));
        const QByteArray flag(c.flag);
        // Quantity 1.5 goes with three decimals and a comma ("1,500"), the price with two, then
        // the rate text, the description and the case's rounding flag.
        responde("02|1,500|123|2,35|UN|T18,00%|ARROZ" + flag);
        ecf->VendeItem(QStringLiteral("123"), QStringLiteral("ARROZ"), QStringLiteral("T01"), dec(u"1.5"), dec(u"2.35"),
                       kv::Decimal(), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
        // A percentage discount on the item just sold.
        responde("02|2,000|78910001234567|5,00|KG|F|FEIJAO CARIOCA TIPO 1 PACOTE DE 1" + flag);
        // The item's 10% discount goes as a command of its own right after the item. The item
        // itself is sent with its code cut to 14 characters, its description to 33 and its unit
        // "KGS" to "KG".
        responde("04|10,00%");
        ecf->VendeItem(QStringLiteral("7891000123456789"), QStringLiteral("FEIJAO CARIOCA TIPO 1 PACOTE DE 1 KG"),
                       QStringLiteral("F"), kv::Decimal(2), kv::Decimal(5), kv::Decimal(10), QStringLiteral("KGS"),
                       QStringLiteral("%"), QStringLiteral("D"), 0);
        // A surcharge in money on an earlier item.
        responde("03|1,50|1");
        // A surcharge of 1.5 in money on item 1 becomes "03|1,50|1".
        ecf->DescontoAcrescimoItemAnterior(dec(u"1.5"), QStringLiteral("A"), QStringLiteral("$"), 1);
        // A subtotal discount of -2.5 is sent as "55|2,50" followed by "64"; the observation text
        // is not sent.
        responde("55|2,50");
        responde("64");
        ecf->SubtotalizaCupom(dec(u"-2.5"), QStringLiteral("não enviada"));
        // A zero adjustment sends only the subtotal command "64".
        responde("64");
        ecf->SubtotalizaCupom(kv::Decimal(), QString());
        responde("06|01|20,00|Troco 3,00");
        ecf->EfetuaPagamento(QStringLiteral("01"), kv::Decimal(20), QStringLiteral("Troco 3,00"), true, 0);
        if (c.consumidorNoFim)
            responde(consumidor + "1");
        // respondeImpressao also scripts the end-of-printing status request, which comandos()
        // leaves out of the list below.
        respondeImpressao("07|Obrigado, volte sempre");
        ecf->FechaCupom(QStringLiteral("Obrigado, volte sempre"), 0);

        EXPECT_EQ(device().PassosRestantes(), 0);
        QList<QByteArray> esperado;
        if (!c.consumidorNoFim)
            esperado << consumidor + "0";
        esperado << "01"
                 << "02|1,500|123|2,35|UN|T18,00%|ARROZ" + flag
                 << "02|2,000|78910001234567|5,00|KG|F|FEIJAO CARIOCA TIPO 1 PACOTE DE 1" + flag << "04|10,00%"
                 << "03|1,50|1"
                 << "55|2,50"
                 << "64"
                 << "64"
                 << "06|01|20,00|Troco 3,00";
        if (c.consumidorNoFim)
            esperado << consumidor + "1";
        esperado << "07|Obrigado, volte sempre";
        EXPECT_EQ(comandos(), esperado);
        // Only the model letters after "D" take the flag; the others clear it.
        EXPECT_EQ(ecf->ArredondaItemMFD, c.letra == 'E' && c.arredonda);
    }
}

// Each refused call must raise before any byte is written; the check of comandos() further down
// shows that only the three register readings went out.
TEST_F(CupomSTXFixture, RefusalsSendNothing)
{
    carregaAliquotas();
    device().Enviado.clear();
    EXPECT_EQ(erroDe([&] {
                  // A quantity of 9999.001 is over the limit the message names.
                  ecf->VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("T01"), dec(u"9999.001"),
                                 kv::Decimal(1), kv::Decimal(), QStringLiteral("UN"), QStringLiteral("%"),
                                 QStringLiteral("D"), 0);
              }),
              QStringLiteral("Quantidade deve ser inferior a 9999."));
    EXPECT_EQ(erroDe([&] {
                  // Only the rates loaded from D4 and E4 exist, so T07 is not found.
                  ecf->VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("T07"), kv::Decimal(1),
                                 kv::Decimal(1), kv::Decimal(), QStringLiteral("UN"), QStringLiteral("%"),
                                 QStringLiteral("D"), 0);
              }),
              QStringLiteral("Aliquota não encontrada: T07"));

    // The C4 answer holds "+" and a 19-character receipt name, so only index 01 exists. Index 02
    // is then not found, and "x" is not a number at all.
    responde("34|C4", "+" + QByteArray("Recebimento").leftJustified(19, ' '));
    ecf->CarregaComprovantesNaoFiscais();
    EXPECT_EQ(erroDe([&] { ecf->RegistraItemNaoFiscal(QStringLiteral("02"), kv::Decimal(1), QString()); }),
              QStringLiteral("Indice não encontrado!"));
    EXPECT_THROW(ecf->RegistraItemNaoFiscal(QStringLiteral("x"), kv::Decimal(1), QString()), kv::EConvertError);

    // F1 holds report names in 26-character slots; with this F2 answer, report 3 is not
    // registered.
    responde("34|F1", QByteArray("Geral").leftJustified(26, ' ') + QByteArray("Vendas").leftJustified(26, ' '));
    responde("34|F2", "00010002");
    ecf->CarregaRelatoriosGerenciais();
    EXPECT_EQ(erroDe([&] { ecf->AbreRelatorioGerencial(3); }), QStringLiteral("Relatório Gerencial: 3 não foi cadastrado."));
    EXPECT_EQ(comandos(), (QList<QByteArray>{"34|C4", "34|F1", "34|F2"}));

    // Report numbers 0 and 1 open report 02; receipts by their two-digit index.
    respondeImpressao("43|" + QByteArray("Vendas").leftJustified(15, ' '));
    // Report number 0 opens "Vendas", its name padded to 15 characters in the command.
    ecf->AbreRelatorioGerencial(0);
    responde("21|Recebimento|10,50");
    // Index "1" selects the receipt named "Recebimento". The name goes out trimmed and the value
    // with a comma; the observation is not sent.
    ecf->RegistraItemNaoFiscal(QStringLiteral("1"), dec(u"10.5"), QStringLiteral("não enviada"));
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(DocumentosSTXFixture, ReportTextAroundABarcodeAndInChunksAtLineFeeds)
{
    // An EAN-13 block goes as a command of its own between the texts.
    const QString barras = ecf->TraduzirTagBloco(QStringLiteral("<ean13>"), QStringLiteral("7891234567895"));
    // The text before the barcode keeps its own line feed. The text after it gains one.
    responde("25|ANTES\n");
    responde("10|C|789123456789|1|16|2|2|A|0");
    responde("25|DEPOIS\n");
    ecf->LinhaRelatorioGerencial(QStringLiteral("ANTES\n") + barras + QStringLiteral("DEPOIS"), 0);
    EXPECT_EQ(device().PassosRestantes(), 0);

    // 300 lines of 11 characters: cut after the last line feed within 1190
    // characters (108 lines); at more than 12 lines the chunk waits for the
    // printing to end.
    QString texto;
    QByteArray bloco;
    for (int i = 1; i <= 300; ++i) {
        // Each line is 11 characters. 108 lines make 1188, within 1190, while 109 would make 1199.
        // The chunks are therefore 108, 108 and 84 lines.
        const QString linha = QStringLiteral("LINHA %1\n").arg(i, 4, 10, QLatin1Char('0'));
        texto += linha;
        bloco += linha.toLatin1();
    }
    device().Enviado.clear();
    // Every chunk has more than 12 lines, so each one is scripted with the end-of-printing status
    // request after it.
    respondeImpressao("25|" + bloco.left(1188));
    respondeImpressao("25|" + bloco.mid(1188, 1188));
    respondeImpressao("25|" + bloco.mid(2376));
    ecf->LinhaRelatorioGerencial(texto, 0);
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_EQ(comandos().size(), 3);

    // Not thermal: one command a line, padded to the width.
    ecf->Termica = false;
    device().Enviado.clear();
    // When not thermal, each line goes alone, without its line feed, padded to the 56 columns kept
    // from activation.
    responde("25|" + QByteArray("AB").leftJustified(56, ' '));
    responde("25|" + QByteArray("CD").leftJustified(56, ' '));
    ecf->LinhaRelatorioGerencial(QStringLiteral("AB\nCD"), 0);
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_EQ(comandos().size(), 2);
    ecf->Termica = true;

    // A line wider than the printer is wrapped.
    device().Enviado.clear();
    responde("25|" + QByteArray(56, 'x') + "\nyy\n");
    // The printed text is 58 characters (56 x's and "yy"). It is wrapped at the 56-column width,
    // and each piece ends with a line feed.
    ecf->LinhaCupomVinculado(QString(58, u'x').left(56) + QStringLiteral("yy"));
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(DocumentosSTXFixture, TagsAndBarcodeBlocks)
{
    const QString stx(QChar(2)), etx(QChar(3));
    // Known tags become a 0x16 byte followed by a code byte; an unknown tag such as "<i>" yields
    // empty text.
    EXPECT_EQ(ecf->TraduzirTag(QStringLiteral("<e>")), QString(QChar(0x16)) + QChar(0xAB));
    EXPECT_EQ(ecf->TraduzirTag(QStringLiteral("</c>")), QString(QChar(0x16)) + QChar(0xAF));
    EXPECT_EQ(ecf->TraduzirTag(QStringLiteral("<i>")), QString());
    const struct {
        const char *tag;
        const char *conteudo;
        char letra;
        const char *esperado;
    } casos[] = {
        {"<ean8>", "123", 'E', "10|D|0000123|1|16|2|2|A|0"},
        {"<ean13>", " 7891234567895 ", 'E', "10|C|789123456789|1|16|2|2|A|0"},
        {"<upca>", "12345", 'E', "10|A|00000012345|1|16|2|2|A|0"},
        {"<code39>", "ABC-1", 'E', "10|E|ABC-1|1|16|2|2|A|0"},
        {"<code93>", "ABC", 'E', ""},
        {"<code93>", "ABC", 'F', "10|I|ABC|1|16|2|2|A|0"},
        {"<code128>", "ABC", 'F', "10|J|ABC|1|16|2|2|A|0"},
    };
    for (const auto &c : casos) {
        // The model letter decides whether Code 93 exists: with 'E' it yields no block, with 'F' a
        // type "I" block.
        ecf->LetraModelo = QString(QLatin1Char(c.letra));
        const QString r = ecf->TraduzirTagBloco(QString::fromLatin1(c.tag), QString::fromLatin1(c.conteudo));
        // An empty expected text means no STX/ETX block at all.
        const QString esperado = *c.esperado ? stx + QString::fromLatin1(c.esperado) + etx : QString();
        EXPECT_EQ(r, esperado) << c.tag << ' ' << c.letra;
    }
    // A tag that is not a barcode gives back its content unchanged.
    EXPECT_EQ(ecf->TraduzirTagBloco(QStringLiteral("<ad>"), QStringLiteral("texto")), QStringLiteral("texto"));
}

TEST_F(DocumentosSTXFixture, OtherCommandTexts)
{
    const struct {
        const char *nome;
        std::function<void(TRURoECFSwedaSTX &)> operacao;
        QByteArray comando;
    } casos[] = {
        {"partial cut", [](auto &e) { e.CortaPapel(true); }, "62|1"},
        {"full cut", [](auto &e) { e.CortaPapel(false); }, "62|2"},
        {"drawer", [](auto &e) { e.AbreGaveta(); }, "11"},
        {"operator", [](auto &e) { e.IdentificaOperador(QStringLiteral("Maria Aparecida dos Santos")); },
         "56|Maria Aparecida dos "},
        {"application", [](auto &e) { e.IdentificaPAF(QStringLiteral("Kelvora 1.0"), QStringLiteral("abc123")); },
         "39|D|" + QByteArray("abc123").leftJustified(56, ' ') + QByteArray("Kelvora 1.0").leftJustified(56, ' ')},
        {"undo the last item's adjustment", [](auto &e) { e.CancelaDescontoAcrescimoItem(0, QStringLiteral("D")); },
         "69"},
        {"undo an item's discount", [](auto &e) { e.CancelaDescontoAcrescimoItem(3, QStringLiteral("D")); }, "69|3|2"},
        {"undo an item's surcharge", [](auto &e) { e.CancelaDescontoAcrescimoItem(3, QStringLiteral("A")); }, "69|3|1"},
        {"cancel an item", [](auto &e) { e.CancelaItemVendido(2); }, "05|2"},
        {"linked coupon", [](auto &e) { e.AbreCupomVinculado(QStringLiteral("123"), QStringLiteral("02"), QString(), dec(u"15.5")); },
         "50|02|15,50"},
        {"non-fiscal receipt", [](auto &e) { e.AbreNaoFiscal(QStringLiteral("123"), QString(), QString()); }, "20"},
        {"summer time on", [](auto &e) { e.MudaHorarioVerao(true); }, "35|S"},
        {"fiscal memory by reductions", [](auto &e) { e.LeituraMemoriaFiscal(1, 5, false); }, "17|1|5|C"},
        {"cheque of bank 1",
         [](auto &e) {
             // Bank "1" becomes "001". The payee and city are padded to 80 and 30 characters and
             // the date goes as dd/MM/yyyy. A "|" in the observation is sent as is.
             e.ImprimeCheque(QStringLiteral("1"), dec(u"1234.5"), QStringLiteral("Fulano"), QStringLiteral("Lins"),
                             QDateTime(QDate(2026, 3, 14), QTime(0, 0)), QStringLiteral("obs|x"));
         },
         "14|001|1234,50|" + QByteArray("Real").leftJustified(20, ' ') + "|" + QByteArray("Reais").leftJustified(20, ' ')
             + "|" + QByteArray("Fulano").leftJustified(80, ' ') + "|" + QByteArray("Lins").leftJustified(30, ' ')
             + "|14/03/2026|N|N|obs|x"},
        {"cheque of a bank that is no number",
         [](auto &e) {
             // A bank that is not a number also goes out as "001", with blank payee and city
             // fields.
             e.ImprimeCheque(QStringLiteral("abc"), kv::Decimal(1), QString(), QString(),
                             QDateTime(QDate(2026, 3, 14), QTime(0, 0)), QString());
         },
         "14|001|1,00|" + QByteArray("Real").leftJustified(20, ' ') + "|" + QByteArray("Reais").leftJustified(20, ' ')
             + "|" + QByteArray(80, ' ') + "|" + QByteArray(30, ' ') + "|14/03/2026|N|N|"},
        {"cheque cancelled", [](auto &e) { e.CancelaImpressaoCheque(); }, "47"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        device().Enviado.clear();
        responde(c.comando);
        c.operacao(*ecf);
        // Each operation must send exactly its one command and consume its one scripted answer.
        EXPECT_EQ(comandos(), QList<QByteArray>{c.comando});
        EXPECT_EQ(device().PassosRestantes(), 0);
    }
    // A model letter up to "D" has one kind of cut only.
    ecf->LetraModelo = QStringLiteral("D");
    device().Enviado.clear();
    // With model letter "D", a partial cut sends "62" with no cut type.
    responde("62");
    ecf->CortaPapel(true);
    EXPECT_EQ(comandos(), QList<QByteArray>{"62"});
}

TEST_F(DocumentosSTXFixture, ClosingAReportOnlyWhenOneIsOpen)
{
    // The status answer "AA" means no report is open, so nothing is sent.
    responde("34", st("AA"));
    ecf->FechaRelatorio();
    responde("34", st("AE"));
    // With "AE", the report is closed with an empty "07|".
    respondeImpressao("07|");
    ecf->FechaRelatorio();
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_EQ(comandos(), QList<QByteArray>{"07|"});
}

TEST_F(DocumentosSTXFixture, CancellingClosesPendingLinkedReceiptsFirst)
{
    // The flag 0x20 in the 13th character of the status block means no report is open here.
    responde("34", st("AC", 0x20));   // not a report: nothing to close
    // L8 answers one pending linked receipt. Its closing returns code 0004, and the cancel still
    // goes on through "52" and a second closing before "08".
    responde("34|L8", "0001");
    respondeImpressao("07|", "0004");  // the first closing may fail
    responde("52");
    respondeImpressao("07|");
    responde("08");
    ecf->CancelaCupom(0);
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_EQ(comandos(), (QList<QByteArray>{"34|L8", "07|", "52", "07|", "08"}));
}

TEST_F(DocumentosSTXFixture, NonFiscalReceiptThroughTheComponentCancelledWhenAStepFails)
{
    componente.Chamadas.clear();
    // The component reports a failure for RegistraItemNaoFiscal. NaoFiscalCompleto must then call
    // CancelaNaoFiscal and raise the driver error.
    componente.Falhas << QStringLiteral("RegistraItemNaoFiscal");
    EXPECT_THROW(ecf->NaoFiscalCompleto(QStringLiteral("01"), kv::Decimal(10), QStringLiteral("01"),
                                        QStringLiteral("obs"), 2),
                 ERURoECFErro);
    // The opening gets empty arguments and the item omits the observation, as recorded by the
    // component.
    EXPECT_EQ(componente.Chamadas, (QStringList{QStringLiteral("AbreNaoFiscal(,,)"),
                                                QStringLiteral("RegistraItemNaoFiscal(01,10,)"),
                                                QStringLiteral("CancelaNaoFiscal")}));
    componente.Falhas.clear();
    componente.Chamadas.clear();
    ecf->NaoFiscalCompleto(QStringLiteral("01"), kv::Decimal(10), QStringLiteral("01"), QStringLiteral("obs"), 2);
    // Without a failure, the sequence ends by closing with the observation and the value 2.
    EXPECT_EQ(componente.Chamadas.last(), QStringLiteral("FechaNaoFiscal(obs,2)"));
}

TEST_F(DocumentosSTXFixture, SilentPrinterInACouponThenTheCouponIsCancelled)
{
    responde("34|D4", "1800");
    // An empty E4 answer loads no rates from that register; T01 still resolves from D4.
    responde("34|E4", "");
    ecf->CarregaAliquotas();
    respondeImpressao("01");
    ecf->AbreCupom();
    const auto vende = [&] {
        ecf->VendeItem(QStringLiteral("1"), QStringLiteral("ITEM"), QStringLiteral("T01"), kv::Decimal(1),
                       kv::Decimal(1), kv::Decimal(), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    };
    responde("02|1,000|1|1,00|UN|T18,00%|ITEM|T");
    vende();
    responde("02|1,000|1|1,00|UN|T18,00%|ITEM|T");
    vende();
    // The third item is acknowledged, then the printer says nothing more.
    seq = seguinteSTX(seq);
    // Only the acknowledge is scripted. With ReTentar off, the driver gives up with a timeout
    // instead of retrying, and it stays active.
    device().Responde(frameSTX(seq, "02|1,000|1|1,00|UN|T18,00%|ITEM|T"), {"\x06"});
    EXPECT_THROW(vende(), ERURoECFTimeOut);
    EXPECT_TRUE(ecf->Ativo());

    // Once it answers again, the open coupon is cancelled.
    responde("34", st("AC", 0x10));
    responde("34|L8", "0000");
    responde("08");
    ecf->CancelaCupom(0);
    EXPECT_EQ(device().PassosRestantes(), 0);
}

} // namespace
} // namespace kv::test
