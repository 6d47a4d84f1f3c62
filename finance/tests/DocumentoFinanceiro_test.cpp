// The vocabulary of the financial documents: the settled statuses, the side
// of each kind, the invoice label of the lists, and the three tables written
// by position.

#include "finance/receivables/DocumentoFinanceiro.h"

#include "finance/tests/ApoioCaixa.h"
#include "platform/db/Decimal.h"

#include <gtest/gtest.h>

namespace {

// StatusBaixado must be true for BA, AN and CS, while StatusBaixadoSemCaixa must be true only for
// AN and CS; every other listed status must answer false to both.
TEST(VocabularioDocumento, SettledStatuses)
{
    const struct {
        const char *status;
        bool baixado, semCaixa;
    } casos[] = {
        {"BA", true, false}, {"AN", true, true}, {"CS", true, true}, {"LA", false, false},
        {"EX", false, false}, {"RN", false, false}, {"", false, false},
    };
    for (const auto &c : casos) {
        // Tags any failed expectation with the status, so the failing row of the table can be told
        // apart.
        SCOPED_TRACE(c.status);
        EXPECT_EQ(StatusBaixado(QString::fromLatin1(c.status)), c.baixado);
        EXPECT_EQ(StatusBaixadoSemCaixa(QString::fromLatin1(c.status)), c.semCaixa);
    }
    // Callers append it to "docsta in ": one blank before, two after.
    EXPECT_EQ(StatusDocumentoBaixado(), " ('AN','BA','CS')  ");
}

TEST(VocabularioDocumento, TheSideOfEachKindAndItsCaption)
{
    const struct {
        const char *tipo, *lado, *descricao;
    } casos[] = {
        {"CRC", "RECEBER", "Contas A Receber de Cliente"},
        {"CRF", "RECEBER", "Contas A Receber de Fornecedor"},
        {"CRO", "RECEBER", "Contas A Receber Outras"},
        {"CRV", "RECEBER", ""},
        {"CPF", "PAGAR", "Contas A Pagar de Fornecedor"},
        {"CPC", "PAGAR", "Contas A Pagar de Cliente"},
        {"CPO", "PAGAR", "Contas A Pagar Outras"},
        // The voucher payable is not among the kinds that post as payables.
        {"CPV", "RECEBER", ""},
    };
    // The table expects CPV on the RECEBER side with an empty caption, the same answers as CRV,
    // even though its code begins like the payable kinds.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(kv::LadoDocumento(QString::fromLatin1(c.tipo)), QString::fromLatin1(c.lado));
        EXPECT_EQ(kv::DescricaoTipoDocumento(QString::fromLatin1(c.tipo)), QString::fromUtf8(c.descricao));
    }
}

TEST(VocabularioDocumento, TheInvoiceLabelOfTheLists)
{
    const struct {
        const char *tipo, *parcela, *rotulo;
    } casos[] = {
        {"CRC", "2/3", "1234-2/3"},  {"CRO", "1/1", "1234-1/1"},  {"CPF", "2/3", "1234  2/3"},
        {"CPO", "A", "1234  A"},     {"CRC", "", "1234"},         {"CPF", "   ", "1234"},
        {"CRV", "2/3", "1234"},      {"CPC", "2/3", "1234"},
    };
    // Each label starts with the number. CRC and CRO add the parcel after a hyphen; CPF and CPO
    // add it after two blanks, so "2/3" gives "1234  2/3". An empty or all-blank parcel, and the
    // kinds CRV and CPC, give the bare number.
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " '" + c.parcela + "'");
        EXPECT_EQ(kv::NotaFiscalDocumento(QString::fromLatin1(c.tipo), QStringLiteral("1234"),
                                          QString::fromLatin1(c.parcela)),
                  QString::fromLatin1(c.rotulo));
    }
}

// BancoCaixa supplies the noBanco reads used to check what each call wrote.
struct TabelasPosicionais : ::testing::Test, kv::test::BancoCaixa {
};

// The statements name no column: the values must land in the columns they
// stand for.
TEST_F(TabelasPosicionais, EachValueLandsInItsColumn)
{
    const QDateTime quando(QDate(2026, 3, 5), QTime(14, 30));
    kv::InsereHistoricoDocumento(10, 901, QStringLiteral("BA"), quando, 101);
    kv::VinculaParcelaDocumento(10, 77, 2, 901);
    // The Decimal built from "12.5" goes in as a variant and must read back from clicredv as 12.5.
    kv::InsereCreditoCliente(5, 101, kv::Decimal::fromString(u"12.5").toVariant(), quando, 101, QStringLiteral("C"),
                             QStringLiteral("CREDITO DA RENEGOCIACAO"), 901);
    // concat_ws joins the columns in the order they are named, with one blank between. A single
    // string therefore shows whether each argument landed in its own column, for example 10 in
    // docsdocempparcod and 901 in docsdoccod.
    EXPECT_EQ(noBanco("select concat_ws(' ', docsdocempparcod, docsdoccod, docsdocsta, docsd, docsfunparcod) from docs"),
              "10 901 BA 2026-03-05 14:30:00 101");
    EXPECT_EQ(noBanco("select concat_ws(' ', cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod) from cde"),
              "10 77 2 901");
    EXPECT_EQ(noBanco("select concat_ws(' ', clicredcod, clicredcliparcod, clicredv, clicreddlanc, clicredfunparcod, "
                      "clicredtipo, clicredobs, clicreddoccod) from clicred"),
              "5 101 12.5 2026-03-05 14:30:00 101 C CREDITO DA RENEGOCIACAO 901");
}

} // namespace
