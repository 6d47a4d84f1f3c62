// The FiscNET documents: the item sale with its two fallbacks (the sale
// command the printer knows, the department it refuses), discounts, the
// subtotal, the closing with the PAF text, the cancellation that reverses
// linked coupons, reports chunked at line breaks, readings read back as a
// print image, and the tags.

#include "ecf/fiscnet/tests/ApoioFiscNET.h"

#include <gmock/gmock.h>

#include <QRegularExpression>

namespace kv::test {
namespace {

// These are the parameters the driver sends for vende(). The price appears with a decimal comma,
// and every expected text lists parameters in name order, which is why CodDepartamento goes before
// CodAliquota.
const QByteArray kVenda = "CodAliquota=0 CodProduto=\"789\" NomeProduto=\"ARROZ\" PrecoUnitario=4,99 Quantidade=2 "
                          "Unidade=\"UN\"";

class DocumentosFiscNET : public FiscNETFixture
{
protected:
    void SetUp() override
    {
        FiscNETFixture::SetUp();
        // Activation happens here, and ativa() clears what was sent, so every test sees only its
        // own commands.
        ativa();
    }
    // A `departamento` of -1 sends no department, a zero `desconto` sends no discount command, and
    // `tipo` picks a percentage ("%") or an amount ("$").
    void vende(int departamento = -1, const kv::Decimal &desconto = kv::Decimal(), const QString &tipo = QStringLiteral("%"))
    {
        ecf->VendeItem(QStringLiteral("789"), QStringLiteral("ARROZ"), QStringLiteral("0"), kv::Decimal(2),
                       kv::Decimal::fromString(u"4.99"), desconto, QStringLiteral("UN"), tipo, QStringLiteral("D"),
                       departamento);
    }
};

// The 8000 refusal makes the driver resend the same sale as VendaDeItem, dropping the department.
// The next sale goes straight to VendaDeItem with a single answer, and only a new activation
// brings back VendeItem.
TEST_F(DocumentosFiscNET, APrinterNotKnowingVendeItemGetsVendaDeItemUntilReactivation)
{
    // The refusal and the ok() that follows are both used up by the first vende(3): one for
    // VendeItem and one for its VendaDeItem retry.
    responde(recusaFN(8000, "ErroProtComandoInexistente"));
    ok();
    vende(3);
    ok();
    vende();
    EXPECT_EQ(comandos(), (QList<QByteArray>{"VendeItem;CodDepartamento=3 " + kVenda, "VendaDeItem;" + kVenda,
                                             "VendaDeItem;" + kVenda}));
    ecf->Desativar();
    ativa();
    ok();
    vende();
    EXPECT_EQ(comandos(), (QList<QByteArray>{"VendeItem;" + kVenda}));
}

// With ArredondaItemMFD set, the driver first reads "Arredondamento"; an answer of 1 clears the
// flag. That first sale carries CodDepartamento=1 even though vende() passes -1. After the 8031
// refusal it is resent without the department, and the next sale also leaves it out.
TEST_F(DocumentosFiscNET, ADepartmentRefusedWith8031IsDroppedOnceAndForGood)
{
    ecf->ArredondaItemMFD = true;
    inteiro(1);  // the printer truncates
    responde(recusaFN(8031, "ErroCMDDepartamentoInvalido"));
    ok();
    vende();
    ok();
    vende();
    EXPECT_FALSE(ecf->ArredondaItemMFD);
    EXPECT_EQ(comandos(), (QList<QByteArray>{"LeInteiro;NomeInteiro=\"Arredondamento\"",
                                             "VendeItem;CodDepartamento=1 " + kVenda, "VendeItem;" + kVenda,
                                             "VendeItem;" + kVenda}));

    // Refused again after the retry: the refusal is raised, not repeated.
    ecf->ArredondaItemMFD = true;
    // Setting the flag again does not cause another "Arredondamento" read. Only two commands go
    // out, each gets one scripted refusal, and the second refusal is raised.
    device().Enviado.clear();
    responde(recusaFN(8031, "ErroCMDDepartamentoInvalido"));
    responde(recusaFN(8031, "ErroCMDDepartamentoInvalido"));
    EXPECT_THAT(erroFN([&] { vende(); }).toStdString(), ::testing::HasSubstr("Erro: 8031"));
    EXPECT_EQ(comandos().size(), 2);
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(DocumentosFiscNET, DiscountsGoAsAcresceItemFiscalAndASubtotalWithoutValueSendsNothing)
{
    ok();
    vende();
    ok();
    ok();
    vende(-1, kv::Decimal(10));
    ok();
    ok();
    vende(-1, kv::Decimal::fromString(u"1.5"), QStringLiteral("$"));
    EXPECT_EQ(comandos(),
              (QList<QByteArray>{"VendeItem;" + kVenda, "VendeItem;" + kVenda,
                                 "AcresceItemFiscal;Cancelar=f ValorPercentual=-10", "VendeItem;" + kVenda,
                                 "AcresceItemFiscal;Cancelar=f ValorAcrescimo=-1,5"}));
    // The rate "T18" is rejected before anything is sent, so no answer is scripted for it.
    EXPECT_EQ(erroFN([&] {
                  ecf->VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("T18"), kv::Decimal(1),
                                 kv::Decimal(1), kv::Decimal(), QStringLiteral("UN"), QStringLiteral("%"),
                                 QStringLiteral("D"), -1);
              }),
              "Aliquota Inválida: T18");

    device().Enviado.clear();
    // A zero subtotal value with a message sends nothing. Estado() then reads the state from the
    // printer, and the answer 2 maps to estPagamento.
    ecf->SubtotalizaCupom(kv::Decimal(), QStringLiteral("obrigado"));
    EXPECT_TRUE(comandos().isEmpty());
    inteiro(2);
    EXPECT_EQ(ecf->Estado(), estPagamento);
    ok();
    ecf->SubtotalizaCupom(kv::Decimal(-2), QString());
    EXPECT_EQ(comandos().last(), "AcresceSubtotal;Cancelar=f ValorAcrescimo=-2");
}

TEST_F(DocumentosFiscNET, TheClosingPrintsThePAFTextOnceAndIdentifiesTheConsumer)
{
    // The cached PAF text is printed at closing. If the closing message is empty, the cache is
    // printed followed by a line break. If the message already starts with that text, only the
    // message is printed, so the text never appears twice.
    ecf->CacheTextoPAF = QStringLiteral("MD5: ABC");
    ok();
    ok();
    ecf->FechaCupom(QString(), 0);
    ok();
    ok();
    ecf->FechaCupom(QStringLiteral("MD5: ABC\nVOLTE SEMPRE"), 0);
    ecf->Consumidor.AtribuiConsumidor(QStringLiteral("123"), QStringLiteral("ANA"), QString());
    // The refused consumer identification is not raised; the document is still closed with the one
    // remaining answer.
    responde(recusaFN(9000, "ErroQualquer"));
    ok();
    ecf->CacheTextoPAF.clear();
    ecf->FechaCupom(QString(), 0);
    EXPECT_EQ(comandos(), (QList<QByteArray>{"ImprimeTexto;TextoLivre=\"MD5: ABC\\x0A\"", "EncerraDocumento;",
                                             "ImprimeTexto;TextoLivre=\"MD5: ABC\\x0AVOLTE SEMPRE\"",
                                             "EncerraDocumento;",
                                             "IdentificaConsumidor;IdConsumidor=\"123\" NomeConsumidor=\"ANA\"",
                                             "EncerraDocumento;"}));
}

// The 8086 refusal starts the reversals. COO and CDC are read once. With 2 linked coupons, the
// driver reverses COO 50 and then 49, closing after each one and trying the cancellation again
// each time. The third attempt is accepted, after which the driver reads EstadoFiscal and
// Indicadores, and Subtotalizado is cleared.
TEST_F(DocumentosFiscNET, CancellingReversesLinkedCouponsUntilThePrinterAccepts)
{
    ecf->Operador = QStringLiteral("ANA");
    responde(recusaFN(8086, "ErroCMDCupomComVinculado"));
    inteiro(50);  // COO
    inteiro(2);   // linked coupons issued
    ok();
    ok();
    responde(recusaFN(8086, "ErroCMDCupomComVinculado"));
    ok();
    ok();
    ok();
    // These two answers go to the EstadoFiscal and Indicadores reads at the end of the expected
    // list.
    inteiro(1);  // the state afterwards: no report to close
    inteiro(0);
    ecf->Subtotalizado = true;
    ecf->CancelaCupom(0);
    EXPECT_FALSE(ecf->Subtotalizado);
    EXPECT_EQ(comandos(), (QList<QByteArray>{"CancelaCupom;Operador=\"ANA\"", "LeInteiro;NomeInteiro=\"COO\"",
                                             "LeInteiro;NomeInteiro=\"CDC\"", "EstornaCreditoDebito;COO=50",
                                             "EncerraDocumento;Operador=\"ANA\"", "CancelaCupom;Operador=\"ANA\"",
                                             "EstornaCreditoDebito;COO=49", "EncerraDocumento;Operador=\"ANA\"",
                                             "CancelaCupom;Operador=\"ANA\"", "LeInteiro;NomeInteiro=\"EstadoFiscal\"",
                                             "LeInteiro;NomeInteiro=\"Indicadores\""}));
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(DocumentosFiscNET, APrinterThatKeepsRefusingTheCancellationGetsItsRefusalRaised)
{
    // Any command with no entry gets an empty ok. CancelaCupom keeps its only refusal as its last
    // answer, so it is refused on every attempt.
    impressora().Padrao = respostaFN(0);
    quando("CancelaCupom;", {recusaFN(8086, "ErroCMDCupomComVinculado")});
    quando("LeInteiro;NomeInteiro=\"COO\"", {respostaFN(0, "ValorInteiro=50")});
    quando("LeInteiro;NomeInteiro=\"CDC\"", {respostaFN(0, "ValorInteiro=3")});
    ecf->Subtotalizado = true;
    const QString erro = erroFN([&] { ecf->CancelaCupom(0); });
    EXPECT_TRUE(erro.contains(u"8086")) << erro.toStdString();
    // With CDC=3 the cancellation is sent four times, once at the start and once after each of the
    // three reversals. The last refusal is raised, and Subtotalizado stays set.
    EXPECT_EQ(comandos().count("CancelaCupom;"), 4);
    EXPECT_TRUE(ecf->Subtotalizado);
}

// The type 13 answer starts the reversal of the coupon at the COO that was read, which is 80. It
// is reversed and closed, and the call returns 1.
TEST_F(DocumentosFiscNET, ReversingLinkedCouponsCountsThem)
{
    inteiro(13);
    inteiro(80);
    ok();
    ok();
    EXPECT_EQ(ecf->EstornaCCD(false), 1);
    inteiro(14);
    inteiro(80);
    ok();
    ok();
    // With `true`, the driver goes on past the first reversal. This fifth answer, an 8050 refusal,
    // ends the count at 1 without being raised.
    responde(recusaFN(8050, "ErroCMDCOOInvalido"));
    EXPECT_EQ(ecf->EstornaCCD(true), 1);
    // A last-document type of 1 reverses nothing and returns 0.
    inteiro(1);
    EXPECT_EQ(ecf->EstornaCCD(true), 0);
    EXPECT_EQ(comandos().mid(0, 4), (QList<QByteArray>{"LeInteiro;NomeInteiro=\"TipoUltimoDocEmitido\"",
                                                       "LeInteiro;NomeInteiro=\"COO\"", "EstornaCreditoDebito;COO=80",
                                                       "EncerraDocumento;"}));
}

TEST_F(DocumentosFiscNET, ReportTextIsChunkedAtLineBreaksWithATimeOutByLineCount)
{
    ecf->Colunas = 48;
    struct Envio {
        int timeOut;
        bool aguarda;
    };
    std::map<int, Envio> envios;
    // The key is the number of frames sent so far, so only the first wait after each command is
    // recorded. Moving the clock forward by the waited time lets the driver's timed waits end.
    device().AoEsperar = [&](int ms) {
        const int n = int(device().Enviado.count('{'));
        if (!envios.count(n))
            envios[n] = {device().TimeOut, ecf->AguardaImpressao};
        relogio.agora = relogio.agora.addMSecs(ms);
    };
    // Starting from 0 means any TimeOut recorded was set by the driver.
    device().TimeOut = 0;
    const QString linha40 = QString(40, u'x') + u'\n';
    QString texto;
    for (int i = 0; i < 25; ++i)
        texto += linha40;
    ok();
    ok();
    ok();
    ecf->LinhaRelatorioGerencial(texto, 0);
    const QList<QByteArray> cmds = comandos();
    ASSERT_EQ(cmds.size(), 3);
    int total = 0;
    for (const QByteArray &c : cmds) {
        // This is the quoted TextoLivre value without its closing quote.
        const QByteArray t = c.mid(c.indexOf('"') + 1).chopped(1);
        EXPECT_TRUE(t.endsWith("\\x0A"));
        total += int(t.count("\\x0A"));
        // Each "\x0A" takes four bytes but prints as one character, so three are subtracted per
        // break. A 40-character line plus its break counts as 41, so at most 12 lines fit in 492,
        // and 25 lines need at least three chunks.
        EXPECT_LE(t.size() - 3 * t.count("\\x0A"), 492);
    }
    EXPECT_EQ(total, 25);
    EXPECT_EQ(envios[1].timeOut, 3);
    EXPECT_FALSE(envios[1].aguarda);

    // Sixteen short lines: one chunk, four seconds and the wait for printing.
    envios.clear();
    device().Enviado.clear();
    ok();
    // The regex turns every eleventh 'y' into a line break, giving 16 lines of 10 characters.
    ecf->LinhaCupomVinculado(QString(16 * 11, u'y').replace(QRegularExpression(QStringLiteral("(y{10})y")),
                                                                 QStringLiteral("\\1\n")));
    ASSERT_EQ(comandos().size(), 1);
    EXPECT_EQ(envios[1].timeOut, 4);
    EXPECT_TRUE(envios[1].aguarda);
}

TEST_F(DocumentosFiscNET, ReadingsAndSmallCommands)
{
    ecf->Operador = QStringLiteral("ANA");
    // These seven answers go to the first seven commands. The 8092 refusal is for the ReducaoZ
    // sent with a time, which the driver then resends without Hora.
    for (int i = 0; i < 7; ++i)
        ok();
    responde(recusaFN(8092, "ErroCMDHoraInvalida"));
    ok();
    ecf->PulaLinhas(0);
    ecf->CortaPapel(true);
    ecf->AbreGaveta();
    ecf->MudaHorarioVerao(true);
    ecf->LeituraX();
    ecf->LeituraMemoriaFiscal(3, 5, true);
    ecf->LeituraMemoriaFiscal(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 4), QTime()), false);
    ecf->ReducaoZ(QDateTime(QDate(2026, 3, 15), QTime(23, 50, 0)));
    // The expected list has no command for the cheque, so ImprimeCheque sends nothing.
    ecf->ImprimeCheque(QStringLiteral("001"), kv::Decimal(10), QStringLiteral("A"), QStringLiteral("B"), QDateTime(),
                       QString());
    EXPECT_EQ(comandos(),
              (QList<QByteArray>{"AvancaPapel;Avanco=210", "CortaPapel;TipoCorte=1", "AbreGaveta;",
                                 "AcertaHorarioVerao;EntradaHV=1", "EmiteLeituraX;Destino=\"I\" Operador=\"ANA\"",
                                 "EmiteLeituraMF;Destino=\"I\" LeituraSimplificada=t Operador=\"ANA\" ReducaoFinal=5 "
                                 "ReducaoInicial=3",
                                 "EmiteLeituraMF;DataFinal=#04/03/2026# DataInicial=#01/03/2026# Destino=\"I\" "
                                 "LeituraSimplificada=f Operador=\"ANA\"",
                                 "EmiteReducaoZ;Hora=#23:50:00# Operador=\"ANA\"", "EmiteReducaoZ;Operador=\"ANA\""}));

    // Refused with 8092 again without the time: raised.
    responde(recusaFN(8092, "ErroCMDHoraInvalida"));
    // The second refusal hits the resend without the time, and the driver raises
    // ERURoECFSemResposta instead of trying again.
    responde(recusaFN(8092, "ErroCMDHoraInvalida"));
    EXPECT_THROW(ecf->ReducaoZ(QDateTime(QDate(2026, 3, 15), QTime(23, 50, 0))), ERURoECFSemResposta);
    EXPECT_EQ(device().PassosRestantes(), 0);

    // A linked coupon needs a known payment form before anything is sent.
    impressora().Padrao = recusaFN(8011, "ErroCMDFormaPagamentoIndefinida");
    device().Enviado.clear();
    EXPECT_EQ(erroFN([&] {
                  ecf->AbreCupomVinculado(QStringLiteral("12"), QStringLiteral("7"), QString(), kv::Decimal(5));
              }),
              "Forma de Pagamento: 7 não foi cadastrada.");
    for (const QByteArray &c : comandos())
        EXPECT_FALSE(c.startsWith("AbreCreditoDebito")) << c.constData();
}

TEST_F(DocumentosFiscNET, ADetailMemoryReadingComesBackAsAPrintImage)
{
    const QByteArray tracos(48, '-');
    // The first ok() answers EmiteLeituraFitaDetalhe, and each later answer adds a piece of the
    // print image. Escape sequences are removed, "\x0A" splits lines, the 50 A's wrap at 48
    // columns, and an empty TextoImpressao ends the reading.
    ok();
    ok("TextoImpressao=\"\\x1BE1CUPOM FISCAL\\x1BE0\\x0A" + tracos + "\\x0A\"");
    ok("TextoImpressao=\"" + QByteArray(50, 'A') + "\"");
    ok("TextoImpressao=\"\"");
    QStringList linhas;
    ecf->LeituraMFDSerial(10, 12, linhas, {kTipoDocumentoTodos});
    EXPECT_EQ(comandos().first(), "EmiteLeituraFitaDetalhe;COOFinal=12 COOInicial=10 Destino=\"S\"");
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("CUPOM FISCAL"), QString::fromLatin1(tracos), QString(48, u'A'),
                                   QString(2, u'A')}));

    // A printer whose image never ends: the reading stops at the size bound.
    ecf->TamanhoMaximoResposta = 1000;
    // The default answer repeats 100 bytes of image without end, so the reading stops with an
    // error once the total would pass 1000 bytes.
    impressora().Padrao = respostaFN(0, "TextoImpressao=\"" + QByteArray(100, 'B') + "\"");
    EXPECT_EQ(erroFN([&] { ecf->LeituraXSerial(linhas); }),
              "Resposta da Impressora FiscNET: Elgin - TM-T81 excede o tamanho máximo de 1000 bytes");
    impressora().Padrao.clear();

    struct Caso {
        TRURoECFTiposDocumento tipos;
        QString codigos;
    } casos[] = {{{kTipoDocumentoTodos, 1}, QString()},
                 {{13, 14}, QStringLiteral("5,6")},
                 {{11, 13, 14}, QStringLiteral("4,5,6")},
                 {{1, 2, 6}, QStringLiteral("1,3,12,13,14")},
                 {{0, 5, 10, 15, 16, 17}, QStringLiteral("2,7,8,11,15,16,17")}};
    for (const Caso &c : casos)
        EXPECT_EQ(TRURoECFFiscNET::TiposDocumentoFiscNET(c.tipos), c.codigos);
}

TEST_F(DocumentosFiscNET, FormattingAndBarcodeTags)
{
    const QString esc(QChar(0x1B));
    // With the default model, <e> becomes SO, </e> and the unknown <x> become nothing, and <n>
    // becomes ESC E. After the model is changed, these tags become ESC ! followed by a mode byte.
    EXPECT_EQ(ecf->TraduzirTag(QStringLiteral("<e>")), QString(QChar(0x0E)));
    EXPECT_EQ(ecf->TraduzirTag(QStringLiteral("</e>")), QString());
    EXPECT_EQ(ecf->TraduzirTag(QStringLiteral("<n>")), esc + u'E');
    EXPECT_EQ(ecf->TraduzirTag(QStringLiteral("<x>")), QString());
    ecf->Modelo = QStringLiteral("ELGIN K");
    EXPECT_EQ(ecf->TraduzirTag(QStringLiteral("<e>")), esc + u'!' + QChar(0x20));
    EXPECT_EQ(ecf->TraduzirTag(QStringLiteral("</n>")), esc + u'!' + QChar(0));

    const QString gs(QChar(0x1D));
    // EAN-13 sends three GS settings (H 2, f 0, k 2), then the digits and a closing NUL. A block
    // tag the driver does not translate, such as <ad>, returns its text unchanged.
    EXPECT_EQ(ecf->TraduzirTagBloco(QStringLiteral("<ean13>"), QStringLiteral("789")),
              gs + u'H' + QChar(2) + gs + u'f' + QChar(0) + gs + u'k' + QChar(2) + QStringLiteral("789") + QChar(0));
    EXPECT_EQ(ecf->TraduzirTagBloco(QStringLiteral("<ad>"), QStringLiteral("texto")), "texto");
}

TEST_F(DocumentosFiscNET, ACompleteNonFiscalReceiptRunsThroughTheComponentAndCancelsOnFailure)
{
    // The whole receipt runs through the component's own calls, in this order.
    ecf->NaoFiscalCompleto(QStringLiteral("01"), kv::Decimal(5), QStringLiteral("00"), QStringLiteral("obs"), 0);
    EXPECT_EQ(componente.Chamadas,
              (QStringList{QStringLiteral("AbreNaoFiscal(,,)"), QStringLiteral("RegistraItemNaoFiscal(01,5,)"),
                           QStringLiteral("SubtotalizaNaoFiscal(0,)"),
                           QStringLiteral("EfetuaPagamentoNaoFiscal(00,5,,0)"), QStringLiteral("FechaNaoFiscal(obs,0)")}));
    componente.Chamadas.clear();
    // When item registration fails, its error is raised and the receipt is cancelled as the last
    // call.
    componente.Falhas << QStringLiteral("RegistraItemNaoFiscal");
    EXPECT_EQ(erroFN([&] {
                  ecf->NaoFiscalCompleto(QStringLiteral("01"), kv::Decimal(5), QStringLiteral("00"), QString(), 0);
              }),
              "RegistraItemNaoFiscal falhou");
    EXPECT_EQ(componente.Chamadas.last(), "CancelaNaoFiscal");
}

} // namespace
} // namespace kv::test
