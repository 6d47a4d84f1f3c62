/*
 * Checks the PayGoWeb response decoding. Resposta writes each (field, value) pair at index 0
 * exactly as the back-end stores it, sets the reduced-client-copy flag and then decodes once, so
 * every check reads a response built from a handful of fields. The tests cover which receipt
 * copies the selector field picks, how instalment amounts and due dates are derived, and how
 * single fields map onto flags, texts, dates, currency and fiscal data.
 */
#include "counter/tef/TRURoTEFDRespPayGoWeb.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

using kv::Decimal;

// A response whose content holds the lines as the back-end writes them
// (values as stored, escapes included), decoded.
struct Resposta : TRURoTEFDRespPayGoWeb
{
    Resposta(std::initializer_list<std::pair<int, const char *>> linhas, bool reduzida = false)
    {
        // The flag is set before decoding because the client copy that is chosen depends on it, as
        // semReduzida shows.
        ViaClienteReduzida = reduzida;
        for (const auto &[id, valor] : linhas)
            Conteudo.GravaInformacao(id, 0, QString::fromLatin1(valor));
        ConteudoToProperty();
    }
};

QStringList linhas(std::initializer_list<const char *> l)
{
    QStringList r;
    for (const char *s : l)
        r << QString::fromLatin1(s);
    return r;
}

TEST(RespPayGoWeb, TheSelectorChoosesTheReceiptCopies)
{
    // Selector 244 at "1" keeps only the client copy. With the reduced copy wanted, field 85 is
    // used over field 84 and splits into two lines.
    const Resposta soCliente({{244, "1"}, {82, "COMPLETO"}, {84, "CLIENTE"}, {85, "REDUZIDA\\x0D\\x0ADUAS"}}, true);
    EXPECT_EQ(soCliente.ImagemComprovante1aVia, linhas({"REDUZIDA", "DUAS"}));
    EXPECT_TRUE(soCliente.ImagemComprovante2aVia.isEmpty());
    EXPECT_EQ(soCliente.QtdLinhasComprovante, 2);

    // Selector "0" keeps only the store copy from field 83.
    const Resposta soLoja({{244, "0"}, {83, "LOJA"}});
    EXPECT_TRUE(soLoja.ImagemComprovante1aVia.isEmpty());
    EXPECT_EQ(soLoja.ImagemComprovante2aVia, linhas({"LOJA"}));

    // With no selector, the full receipt in field 82 fills both copies.
    const Resposta semSeletor({{82, "COMPLETO\\x0D\\x0ALINHA 2\\x0D\\x0ALINHA 3"}});
    EXPECT_EQ(semSeletor.ImagemComprovante1aVia, linhas({"COMPLETO", "LINHA 2", "LINHA 3"}));
    EXPECT_EQ(semSeletor.ImagemComprovante2aVia, semSeletor.ImagemComprovante1aVia);
    EXPECT_EQ(semSeletor.QtdLinhasComprovante, 3);

    // The full copy when the reduced one is wanted but absent.
    const Resposta semReduzida({{84, "CLIENTE"}, {83, "LOJA"}}, true);
    EXPECT_EQ(semReduzida.ImagemComprovante1aVia, linhas({"CLIENTE"}));

    // No receipt text at all: nothing to print.
    const Resposta nada({{0, "0"}});
    EXPECT_EQ(nada.QtdLinhasComprovante, 0);
}

TEST(RespPayGoWeb, InstalmentsAddUpToTheTotalEveryThirtyDays)
{
    // parcelas, primeira and regular are the raw values of fields 60, 79 and 80.
    struct Caso
    {
        const char *nome;
        const char *parcelas, *primeira, *regular;
        QList<Decimal> esperado;
    };
    const auto d = [](const char16_t *s) { return Decimal::fromString(s); };
    // Worked, for a total of 100.00: with no amounts the split is 33.33, 33.33 and 33.34; a first
    // of 40 and regular of 30 give 40, 30, 30; with a first of 50 the last takes 100 - 50 - 30 =
    // 20; a single instalment takes all 100.
    const Caso casos[] = {
        {"split by the program", "3", "", "", {d(u"33.33"), d(u"33.33"), d(u"33.34")}},
        {"first and regular amounts", "3", "4000", "3000", {d(u"40"), d(u"30"), d(u"30")}},
        {"the last absorbs the rest", "3", "5000", "3000", {d(u"50"), d(u"30"), d(u"20")}},
        {"a single one is the total", "1", "4000", "3000", {d(u"100")}},
        {"none", "0", "", "", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Field 49 gives the transaction date 10 Mar 2024, and each due date adds 30 days per
        // instalment. Field 69 is the NSU found on every instalment.
        const Resposta r({{37, "10000"}, {49, "20240310120000"}, {60, c.parcelas}, {69, "NSU9"}, {79, c.primeira},
                          {80, c.regular}});
        ASSERT_EQ(r.Parcelas.size(), static_cast<size_t>(c.esperado.size()));
        for (int i = 0; i < c.esperado.size(); ++i) {
            EXPECT_EQ(r.Parcelas[i].Valor, c.esperado[i]) << i;
            EXPECT_EQ(r.Parcelas[i].Vencimento, QDate(2024, 3, 10).addDays(30 * (i + 1))) << i;
            EXPECT_EQ(r.Parcelas[i].NSUParcela, QStringLiteral("NSU9"));
        }
    }
    // With field 61, the first due date is that date, 1 Jun 2024, and the next falls 30 days later
    // on 1 Jul.
    const Resposta comData({{37, "10000"}, {60, "2"}, {61, "01062024"}});
    EXPECT_EQ(comData.Parcelas.at(0).Vencimento, QDate(2024, 6, 1));
    EXPECT_EQ(comData.Parcelas.at(1).Vencimento, QDate(2024, 7, 1));
}

TEST(RespPayGoWeb, FieldsDecodeIntoTheResponse)
{
    // Kind 8 is predated and takes its date from field 61. Kind 2 is instalments by the
    // administrator and leaves the predated date invalid even when field 61 is present.
    const Resposta preDatado({{59, "8"}, {61, "01062024"}});
    EXPECT_EQ(preDatado.TipoOperacao, opPreDatado);
    EXPECT_EQ(preDatado.DataPreDatado, QDate(2024, 6, 1));
    const Resposta parcelado({{59, "2"}, {61, "01062024"}});
    EXPECT_EQ(parcelado.TipoOperacao, opParcelado);
    EXPECT_EQ(parcelado.ParceladoPor, parcADM);
    EXPECT_FALSE(parcelado.DataPreDatado.isValid());

    // The test expects 256 in field 192 to mark a keyed-in card, and 2 not to.
    EXPECT_TRUE(Resposta({{192, "256"}}).Digitado);
    EXPECT_FALSE(Resposta({{192, "2"}}).Digitado);

    // Result -2491 fails both Sucesso and TransacaoAprovada. The operator text comes from field
    // 116 ahead of field 66.
    Resposta cancelada({{0, "-2491"}, {116, "OPERACAO CANCELADA"}, {66, "OUTRA"}});
    EXPECT_FALSE(cancelada.Sucesso);
    EXPECT_FALSE(cancelada.TransacaoAprovada());
    EXPECT_EQ(cancelada.TextoEspecialOperador, QStringLiteral("OPERACAO CANCELADA"));
    // With neither text present, that result gets the fixed text "TRANSACAO FINALIZADA". A leading
    // CR in field 66 is dropped.
    EXPECT_EQ(Resposta({{0, "-2491"}}).TextoEspecialOperador, QStringLiteral("TRANSACAO FINALIZADA"));
    EXPECT_EQ(Resposta({{0, "0"}, {66, "\\x0DAPROVADA"}}).TextoEspecialOperador, QStringLiteral("APROVADA"));

    // An acquirer name in field 53 that the table knows gives its code, registration number and
    // brand. Field 196 overrides that brand, and a name the table doesn't map leaves field 75 as
    // the brand.
    const Resposta cielo({{53, "cielo"}, {75, "MASTER"}});
    EXPECT_EQ(cielo.NFCeSAT.CodCredenciadora, QStringLiteral("012"));
    EXPECT_EQ(cielo.NFCeSAT.CNPJCredenciadora, QStringLiteral("01.027.058/0001-91"));
    EXPECT_EQ(cielo.NFCeSAT.Bandeira, QStringLiteral("CIELO")) << "the table's name comes before 75";
    EXPECT_EQ(Resposta({{53, "cielo"}, {196, "MASTERCARD"}}).NFCeSAT.Bandeira, QStringLiteral("MASTERCARD"));
    EXPECT_EQ(Resposta({{53, "NENHUMA"}, {75, "ELO"}}).NFCeSAT.Bandeira, QStringLiteral("ELO"));

    // For this network and acquirer pair, the authorisation code is taken from field 69.
    const Resposta vero({{42, "BanriCompras"}, {53, "Vero"}, {69, "123"}});
    EXPECT_EQ(vero.CodigoAutorizacaoTransacao, QStringLiteral("123"));

    // Field 87 is a two-digit-year date (150324 is 15 Mar 2024) and field 115 is the time
    // 10:15:00.
    const Resposta desfeita({{87, "150324"}, {115, "101500"}});
    EXPECT_EQ(desfeita.DataHoraTransacaoCancelada, QDateTime(QDate(2024, 3, 15), QTime(10, 15, 0)));

    // Field 67 at 0 needs confirmation only when field 8055 is present.
    EXPECT_TRUE(Resposta({{67, "0"}, {8055, "QR"}}).ExigeConfirmacao);
    EXPECT_FALSE(Resposta({{67, "0"}}).ExigeConfirmacao);

    // Currency 840 maps to 1 and 32 maps to 0. The card number comes from field 8002 in preference
    // to field 200, and its last four digits go to the fiscal data.
    const Resposta cartao({{38, "840"}, {41, "4"}, {200, "411111******1111"}, {8002, "5555********4444"}});
    EXPECT_EQ(cartao.Moeda, 1);
    EXPECT_TRUE(cartao.Voucher);
    EXPECT_EQ(cartao.NumeroCartao(), QStringLiteral("5555********4444"));
    EXPECT_EQ(cartao.NFCeSAT.UltimosQuatroDigitos, QStringLiteral("4444"));
    EXPECT_EQ(Resposta({{38, "32"}}).Moeda, 0);
}

} // namespace
