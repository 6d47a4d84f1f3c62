/*
 * Checks how a CliSiTef response turns its content lines, written as "field-index = value", into
 * properties. Each case loads its lines into a new response through carrega, which adds them in
 * order and then decodes once. An optional step seeds the response before loading, which shows
 * which earlier values the decoding keeps or replaces. A second test shows that a conversion error
 * raised partway through keeps the fields decoded before it, skips the later ones and skips the
 * final summary.
 */
#include "counter/tef/TRURoTEFDRespCliSiTef.h"
#include "platform/util/BaseException.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::Decimal;

// Parses a dot-decimal text, so reais("13.00") is the amount that the decoded cent fields are
// compared with.
Decimal reais(const char *v)
{
    return Decimal::fromString(QString::fromLatin1(v));
}

// A response with the content lines ("iii-sss = value") decoded.
void carrega(TRURoTEFDRespCliSiTef &r, std::initializer_list<const char *> linhas)
{
    for (const char *l : linhas)
        r.Conteudo.AdicionaLinha(QString::fromLatin1(l));
    // Decoding runs once, after every line has been added, so each case's expectations hold for
    // its full set of lines.
    r.ConteudoToProperty();
}

TEST(RespostaCliSiTef, ResultFieldsDecodeIntoTheResponse)
{
    // One table row. antes may be empty and is then skipped; confere holds the expectations for
    // the decoded response.
    struct Caso
    {
        const char *nome;
        std::initializer_list<const char *> linhas;
        std::function<void(TRURoTEFDRespCliSiTef &)> antes;
        std::function<void(TRURoTEFDRespCliSiTef &)> confere;
    };
    const Caso casos[] = {
        {"credit by instalments of the administrator", {"100-000 = 0203"}, {},
         [](TRURoTEFDRespCliSiTef &r) {
             EXPECT_TRUE(r.Credito);
             EXPECT_FALSE(r.Debito);
             // The test expects field 100 at "0203" to mean credit by instalments of the
             // administrator, with the raw value kept as Finalizacao.
             EXPECT_EQ(r.ParceladoPor, parcADM);
             EXPECT_EQ(r.TipoOperacao, opParcelado);
             EXPECT_EQ(r.Finalizacao, QStringLiteral("0203"));
         }},
        {"debit in cash keeps who parcels", {"100-000 = 01"},
         [](TRURoTEFDRespCliSiTef &r) { r.ParceladoPor = parcLoja; },
         [](TRURoTEFDRespCliSiTef &r) {
             EXPECT_TRUE(r.Debito);
             EXPECT_EQ(r.TipoOperacao, opAVista);
             EXPECT_EQ(r.ParceladoPor, parcLoja);
         }},
        {"withdrawal adds and discount subtracts", {"899-103 = 1000", "130-000 = 500", "4029-000 = 200"}, {},
         [](TRURoTEFDRespCliSiTef &r) {
             // Worked: 1000 cents is 10.00, plus the withdrawal of 5.00, minus the discount of
             // 2.00, gives 13.00.
             EXPECT_EQ(r.ValorTotal, reais("13.00"));
             EXPECT_EQ(r.Saque, reais("5.00"));
             EXPECT_EQ(r.Desconto, reais("2.00"));
         }},
        {"equal instalments, the remainder on the last, 30 days apart",
         {"899-103 = 10000", "505-000 = 3", "105-000 = 20260110103000", "134-000 = 777"}, {},
         [](TRURoTEFDRespCliSiTef &r) {
             ASSERT_EQ(r.Parcelas.size(), 3u);
             // 100.00 split in three is 33.33 each, and the 0.01 left over goes on the last, so
             // the three add up to 100.00.
             EXPECT_EQ(r.Parcelas[0].Valor, reais("33.33"));
             EXPECT_EQ(r.Parcelas[1].Valor, reais("33.33"));
             EXPECT_EQ(r.Parcelas[2].Valor, reais("33.34"));
             // Due dates fall 30, 60 and 90 days after the date in field 105 (10 Jan 2026): 9 Feb,
             // 11 Mar and 10 Apr.
             EXPECT_EQ(r.Parcelas[0].Vencimento, QDate(2026, 2, 9));
             EXPECT_EQ(r.Parcelas[1].Vencimento, QDate(2026, 3, 11));
             EXPECT_EQ(r.Parcelas[2].Vencimento, QDate(2026, 4, 10));
             EXPECT_EQ(r.Parcelas[2].NSUParcela, QStringLiteral("777"));
         }},
        {"only the second copy still needs confirmation", {"122-000 = LOJA\\x0D\\x0ALINHA 2\\x0ALINHA 3\\x0D"}, {},
         [](TRURoTEFDRespCliSiTef &r) {
             // The escaped text splits at CR LF and at a lone LF, and a trailing CR leaves no
             // empty line, which gives three lines.
             EXPECT_EQ(r.ImagemComprovante2aVia,
                       QStringList({QStringLiteral("LOJA"), QStringLiteral("LINHA 2"), QStringLiteral("LINHA 3")}));
             EXPECT_TRUE(r.ImagemComprovante1aVia.isEmpty());
             EXPECT_EQ(r.QtdLinhasComprovante, 3);
             EXPECT_TRUE(r.ExigeConfirmacao);
             EXPECT_TRUE(r.Sucesso);
         }},
        {"an administrative value carried by field 146",
         {"899-100 = ADM", "899-103 = 0", "146-000 = 1500", "156-000 = REDE X"}, {},
         [](TRURoTEFDRespCliSiTef &r) {
             // With 899-103 at zero, field 146 (1500 cents) supplies both the total and the
             // original value, while the raw 899-103 content stays "0".
             EXPECT_EQ(r.ValorTotal, reais("15.00"));
             EXPECT_EQ(r.ValorOriginal, reais("15.00"));
             EXPECT_EQ(r.Conteudo.LeInformacao(899, 103)->AsRaw(), QStringLiteral("0"));
             EXPECT_EQ(r.Rede, QStringLiteral("REDE X"));
             EXPECT_EQ(r.Header, QStringLiteral("ADM"));
             EXPECT_FALSE(r.Sucesso) << "no NSU and no receipt";
         }},
        {"a correspondent item numbered 1 starts the list, 2 is appended",
         {"600-001 = 10012026", "601-001 = 2500", "607-001 = 1", "611-001 = DOC\\x41", "601-002 = 700",
          "607-002 = 2", "609-000 = 3200"},
         [](TRURoTEFDRespCliSiTef &r) { r.CorrespBancarios.Itens.push_back({}); },
         [](TRURoTEFDRespCliSiTef &r) {
             // antes left one empty item. Item number 1 restarts the list, so it holds exactly
             // items 1 and 2, not three.
             ASSERT_EQ(r.CorrespBancarios.Itens.size(), 2u);
             // Dates are day-month-year: 10012026 is 10 Jan 2026, and 2500 cents is 25.00.
             EXPECT_EQ(r.CorrespBancarios.Itens[0].Vencimento, QDate(2026, 1, 10));
             EXPECT_EQ(r.CorrespBancarios.Itens[0].ValorPago, reais("25.00"));
             EXPECT_EQ(r.CorrespBancarios.Itens[0].Documento, QStringLiteral("DOC\\x41")) << "taken as stored";
             EXPECT_EQ(r.CorrespBancarios.Itens[1].ValorPago, reais("7.00"));
             // Field 609 at 3200 cents is 32.00, which here equals 25.00 plus 7.00.
             EXPECT_EQ(r.CorrespBancarios.TotalTitulos, reais("32.00"));
         }},
        {"cheque, person and card",
         {"501-000 = 0", "613-000 = 12345678901234567890123456789012", "2021-000 = 411111******1234",
          "133-000 = 55"},
         {}, [](TRURoTEFDRespCliSiTef &r) {
             // Field 501 at 0 gives a legal person, 'J'.
             EXPECT_EQ(r.TipoPessoa, QLatin1Char('J'));
             EXPECT_EQ(r.Cheque, QStringLiteral("123456"));
             // The BIN is the first six characters and the last four digits come from the end of
             // the masked number in field 2021.
             EXPECT_EQ(r.BIN, QStringLiteral("411111"));
             EXPECT_EQ(r.NFCeSAT.UltimosQuatroDigitos, QStringLiteral("1234"));
             EXPECT_TRUE(r.Sucesso) << "an NSU of the TEF host approves";
             EXPECT_FALSE(r.ExigeConfirmacao);
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TRURoTEFDRespCliSiTef r;
        // antes runs before loading, so its values are the ones the decoding starts from.
        if (c.antes)
            c.antes(r);
        carrega(r, c.linhas);
        c.confere(r);
    }
}

TEST(RespostaCliSiTef, APaymentIdThatIsNotANumberStopsTheDecodingKeepingWhatCameBefore)
{
    TRURoTEFDRespCliSiTef r;
    // Field 161 must be a number, so "12a" makes the decoding throw kv::EConvertError at that
    // line.
    EXPECT_THROW(carrega(r, {"121-000 = VIA\\x0AUNICA", "134-000 = 4321", "161-000 = 12a", "4153-000 = DEPOIS"}),
                 kv::EConvertError);
    // Fields decoded before the failing one keep their values: the NSU, and the two receipt lines
    // from field 121.
    EXPECT_EQ(r.NSU, QStringLiteral("4321"));
    EXPECT_EQ(r.ImagemComprovante1aVia.size(), 2);
    EXPECT_TRUE(r.InformacaoAdicional1.isEmpty());
    EXPECT_EQ(r.QtdLinhasComprovante, 0) << "the summary did not run";
    EXPECT_FALSE(r.Sucesso);

    TRURoTEFDRespCliSiTef bom;
    // A numeric payment id decodes normally, so the failure comes from the value and not from the
    // field.
    carrega(bom, {"161-000 = 42"});
    EXPECT_EQ(bom.IdPagamento, 42);
}

} // namespace
