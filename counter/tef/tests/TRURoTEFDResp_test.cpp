/*
 * Checks the exchange-file response and the balance of a list of pending responses. decodifica
 * clears the response, adds each line and decodes, so one object can be reused across decodes. The
 * tests cover how the status is read, the split of receipt lines into two copies, transaction
 * kinds and instalments, the fields derived from the card, the state a pending response keeps in
 * its content for Assign and for backups, and how the remaining balance leaves out registered
 * responses.
 */
#include "counter/tef/TRURoTEFDResp.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

Decimal reais(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// A response decoded from exchange-file lines.
void decodifica(TRURoTEFDRespTXT &resp, const QStringList &linhas)
{
    // Clear comes first because the tests decode several times into the same object, and earlier
    // properties must not survive.
    resp.Clear();
    for (const QString &l : linhas)
        resp.Conteudo.AdicionaLinha(l);
    resp.ConteudoToProperty();
}

TEST(TRURoTEFDRespTXTDecodifica, ApprovalFollowsTheStatusWhileSuccessNeedsExactlyZero)
{
    struct Caso
    {
        const char *status;
        bool aprovada;
        bool sucesso;
    };
    // Only the exact text "0" gives Sucesso. "00", a padded zero and P-prefixed statuses are
    // approved but not successful; other values and an empty one are neither.
    const Caso casos[] = {{"0", true, true},   {"00", true, false},  {" 0 ", true, false}, {"P1", true, false},
                          {"p1", true, false}, {"05", false, false}, {"FF", false, false}, {"", false, false}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.status);
        TRURoTEFDRespTXT resp;
        decodifica(resp, {QStringLiteral("009-000 = ") + QString::fromLatin1(c.status)});
        EXPECT_EQ(resp.TransacaoAprovada(), c.aprovada);
        EXPECT_EQ(resp.Sucesso, c.sucesso);
    }
}

TEST(TRURoTEFDRespTXTDecodifica, ReceiptCopiesSplitAtTheLineCountWithQuotesStripped)
{
    TRURoTEFDRespTXT resp;
    // Field 028 sends two lines to copy 1, and the remaining 029 lines form copy 2. Outer quotes
    // are stripped, while inner quotes and padding stay.
    decodifica(resp, {"028-000 = 2", "029-001 = \"CLIENTE \"A\"\"", "029-002 = \"linha 2\"", "029-003 = \"  LOJA  \"",
                      "029-004 = x", "029-005 = y"});
    EXPECT_EQ(resp.ImagemComprovante1aVia, (QStringList{"CLIENTE \"A\"", "linha 2"}));
    EXPECT_EQ(resp.ImagemComprovante2aVia, (QStringList{"  LOJA  ", "x", "y"}));
    EXPECT_TRUE(resp.ExigeConfirmacao);

    // When every line fits in copy 1, copy 2 repeats it.
    decodifica(resp, {"028-000 = 2", "029-001 = um", "029-002 = dois"});
    EXPECT_EQ(resp.ImagemComprovante2aVia, resp.ImagemComprovante1aVia);

    // A response with only a status has no receipt and needs no confirmation.
    decodifica(resp, {"009-000 = 0"});
    EXPECT_TRUE(resp.ImagemComprovante1aVia.isEmpty());
    EXPECT_FALSE(resp.ExigeConfirmacao);
}

TEST(TRURoTEFDRespTXTDecodifica, TransactionKindSetsDebitCreditAndInstalments)
{
    TRURoTEFDRespTXT resp;
    // Kind 40 is debit; with field 017 at 0 it is by instalments of the administrator.
    decodifica(resp, {"011-000 = 40", "017-000 = 0"});
    EXPECT_TRUE(resp.Debito);
    EXPECT_FALSE(resp.Credito);
    EXPECT_EQ(resp.TipoOperacao, opParcelado);
    EXPECT_EQ(resp.ParceladoPor, parcADM);

    // With field 018 at 2 the instalments are by the store, but with no 019 line there are no
    // instalment entries.
    decodifica(resp, {"011-000 = 11", "017-000 = 0", "018-000 = 2"});
    EXPECT_TRUE(resp.Credito);
    EXPECT_EQ(resp.ParceladoPor, parcLoja);
    EXPECT_TRUE(resp.Parcelas.empty());  // no 019 line: no instalments

    // Index n of fields 019, 020 and 021 builds instalment n: 10022025 is 10 Feb 2025 and 5050
    // cents is 50.50. Field 024 then makes the operation predated on 5 Jan 2025.
    decodifica(resp, {"011-000 = 24", "018-000 = 2", "019-001 = 10012025", "020-001 = 5000", "021-001 = N1",
                      "019-002 = 10022025", "020-002 = 5050", "024-000 = 05012025"});
    ASSERT_EQ(resp.Parcelas.size(), 2u);
    EXPECT_EQ(resp.Parcelas[1].Vencimento, QDate(2025, 2, 10));
    EXPECT_EQ(resp.Parcelas[1].Valor, reais("50.50"));
    EXPECT_EQ(resp.Parcelas[0].NSUParcela, QStringLiteral("N1"));
    EXPECT_EQ(resp.TipoOperacao, opPreDatado);
    EXPECT_EQ(resp.DataPreDatado, QDate(2025, 1, 5));
}

TEST(TRURoTEFDRespTXTDecodifica, CardNumberAndFiscalFieldsGiveBinAndLastDigits)
{
    TRURoTEFDRespTXT resp;
    // Surrounding spaces are ignored. The BIN is the first six characters and the last four go to
    // the fiscal data.
    resp.SetNumeroCartao(QStringLiteral(" 123456******7890 "));
    EXPECT_EQ(resp.BIN, QStringLiteral("123456"));
    EXPECT_EQ(resp.NFCeSAT.UltimosQuatroDigitos, QStringLiteral("7890"));

    TRURoTEFDRespTXT curto;
    // A number with a space inside gives no BIN.
    curto.SetNumeroCartao(QStringLiteral("1234 5678"));
    EXPECT_EQ(curto.BIN, QString());

    // From these two fields the decoder gives BIN 401234, last digits 5678 and person document
    // 12345.
    decodifica(resp, {"715-018 = 401234X5678", "565-010 = xx0512345678"});
    EXPECT_EQ(resp.BIN, QStringLiteral("401234"));
    EXPECT_EQ(resp.NFCeSAT.UltimosQuatroDigitos, QStringLiteral("5678"));
    EXPECT_EQ(resp.DocumentoPessoa, QStringLiteral("12345"));
}

TEST(TRURoTEFDRespTXTDecodifica, PendingStateSurvivesInTheContentAndACopyDecodesIt)
{
    TRURoTEFDRespTXT resp;
    // Field 003 at 6000 cents decodes to a total of 60.
    decodifica(resp, {"000-000 = CRT", "001-000 = 7", "003-000 = 6000", "012-000 = 999", "999-999 = 0"});
    resp.TipoGP = gpTefDial;
    resp.SetCNFEnviado(true);
    resp.SetIndiceFPG_ECF(QStringLiteral("03"));
    resp.SetOrdemPagamento(0);
    resp.ArqRespPendente = QStringLiteral("/tmp/resp");

    TRURoTEFDRespTXT copia;
    // Assign carries the directly set TipoGP and ArqRespPendente as well as the decoded fields.
    copia.Assign(resp);
    EXPECT_EQ(copia.TipoGP, gpTefDial);
    EXPECT_EQ(copia.Header, QStringLiteral("CRT"));
    EXPECT_EQ(copia.ValorTotal, reais("60"));
    EXPECT_EQ(copia.ArqRespPendente, QStringLiteral("/tmp/resp"));
    EXPECT_EQ(copia.Conteudo.LeInformacao(899, 3)->AsString(), QStringLiteral("0"));

    // What a backup file keeps is decoded from the content alone.
    TRURoTEFDRespTXT lida;
    // Only the content lines are copied, so the CNF flag and the payment-method index must have
    // been written into the content by their setters.
    for (const QString &l : resp.Conteudo.StringList())
        lida.Conteudo.AdicionaLinha(l);
    lida.ConteudoToProperty();
    EXPECT_TRUE(lida.CNFEnviado());
    EXPECT_EQ(lida.IndiceFPG_ECF(), QStringLiteral("03"));
    EXPECT_EQ(lida.NSU, QStringLiteral("999"));
}

TEST(TRURoTEFDRespostasPendentesSaldo, RemainingBalanceCountsOnlyUnregisteredResponses)
{
    TRURoTEFDRespostasPendentes lista;
    // With nothing registered, the balance is 100 - 50 - 30 = 20.
    lista.SaldoAPagar = reais("100");
    auto r1 = std::make_unique<TRURoTEFDRespTXT>();
    r1->ValorTotal = reais("50");
    auto r2 = std::make_unique<TRURoTEFDRespTXT>();
    r2->ValorTotal = reais("30");
    TRURoTEFDResp *primeira = r1.get();
    lista.Add(std::move(r1));
    lista.Add(std::move(r2));
    EXPECT_EQ(lista.SaldoRestante(), reais("20"));

    lista.SaldoAPagar = reais("50");
    // Payment order 1 marks the first response as registered and takes it out of the sum, so the
    // balance is 50 - 30 = 20.
    primeira->SetOrdemPagamento(1);
    EXPECT_EQ(lista.SaldoRestante(), reais("20"));

    auto saque = std::make_unique<TRURoTEFDRespTXT>();
    saque->ValorTotal = reais("60");
    saque->Saque = reais("10");
    lista.Add(std::move(saque));
    // A response with a withdrawal counts its total minus the withdrawal: 50 - 30 - (60 - 10) =
    // -30. A negative balance is kept as it is.
    EXPECT_EQ(lista.SaldoRestante(), reais("-30"));
}

} // namespace
