/*
 * Checks that the NF-e description helpers turn payment forms, freight modes, process origins and
 * vehicle and weapon codes into fixed Portuguese texts. Each test pairs inputs with expected texts
 * and compares them with EXPECT_EQ. Expected texts with accents are kept as UTF-8 char literals
 * and turned into QString with fromUtf8, so accented letters compare equal to what the helpers
 * return.
 */
#include "dfe/nfe/DescricoesNFe.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(DescricoesNFe, PaymentMeans)
{
    // With fpOutro, a non-empty free text is returned as it stands in place of the fixed label.
    EXPECT_EQ(FormaPagamentoToDescricao(fpOutro, QStringLiteral("Permuta de mercadorias")),
              QStringLiteral("Permuta de mercadorias"));
    // An empty complement with fpOutro falls back to the fixed label "Outro".
    EXPECT_EQ(FormaPagamentoToDescricao(fpOutro, QString()), QStringLiteral("Outro"));
    // The free text is ignored for any form other than fpOutro: fpDinheiro with "Permuta" still
    // gives "Dinheiro".
    EXPECT_EQ(FormaPagamentoToDescricao(fpDinheiro, QStringLiteral("Permuta")), QStringLiteral("Dinheiro"));

    // Passing an empty complement for every row makes each case test only the fixed label of its
    // form, fpOutro included.
    const struct
    {
        TdfFormaPagamento forma;
        const char *texto;
    } casos[] = {
        {fpDinheiro, "Dinheiro"},
        {fpCheque, "Cheque"},
        {fpCartaoCredito, "Cartão de Crédito"},
        {fpCartaoDebito, "Cartão de Débito"},
        {fpCartaoLoja, "Cartão da Loja (Private Label)"},
        {fpValeAlimentacao, "Vale Alimentação"},
        {fpValeRefeicao, "Vale Refeição"},
        {fpValePresente, "Vale Presente"},
        {fpValeCombustivel, "Vale Combustível"},
        {fpDuplicataMercantil, "Duplicata Mercantil"},
        {fpBoletoBancario, "Boleto Bancário"},
        {fpDepositoBancario, "Deposito Bancário"},
        {fpPixDinamico, "PIX - Dinâmico"},
        {fpTransferenciaBancaria, "Transferência Bancária"},
        {fpProgramaFidelidade, "Programa Fidelidade"},
        {fpSemPagamento, "Sem Pagamento"},
        {fpRegimeEspecial, "Regime Especial NFF"},
        {fpOutro, "Outro"},
        {fpPixEstatico, "PIX - Estático"},
        {fpCreditoEmLoja, "Crédito em Loja"},
        {fpFalhaHardware, "Falha de hardware do sistema emissor"},
        {fpPagamentoPosterior, "Pagamento Posterior"},
        {fpPixAutomatico, "PIX - Automatico"},
        {fpTEFBookTransfer, "TEF - Book Transfer"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(FormaPagamentoToDescricao(c.forma, QString()), QString::fromUtf8(c.texto));
}

// The freight label depends on the layout version. Versions 2.00, 3.10 and 3.00 share the older
// labels, while 4.00 renames codes 0 and 1 (EMITENTE becomes REMETENTE, DEST/REM becomes
// DESTINATARIO) and keeps the other four as they were.
TEST(DescricoesNFe, FreightModeByLayoutVersion)
{
    const struct
    {
        TdfModalidadeFrete modo;
        const char *antes, *em400;
    } casos[] = {
        {mfContaEmitente, "0 - EMITENTE", "0 - REMETENTE"},     {mfContaDestinatario, "1 - DEST/REM", "1 - DESTINATARIO"},
        {mfContaTerceiros, "2 - TERCEIROS", "2 - TERCEIROS"},   {mfProprioRemetente, "3 - PROP/REMT", "3 - PROP/REMT"},
        {mfProprioDestinatario, "4 - PROP/DEST", "4 - PROP/DEST"}, {mfSemFrete, "9 - SEM FRETE", "9 - SEM FRETE"},
    };
    for (const auto &c : casos) {
        // Every version before 4.00 must give the very same label, so one expected text covers all
        // three.
        for (TdfVersaoDF v : {ve200, ve300, ve310})
            EXPECT_EQ(ModFreteToDescricao(c.modo, v), QLatin1String(c.antes));
        EXPECT_EQ(ModFreteToDescricao(c.modo, ve400), QLatin1String(c.em400));
    }
}

TEST(DescricoesNFe, ProcessVehicleAndWeaponTexts)
{
    // This array and the texts below are parallel: index i pairs a process with its label, and the
    // loop bound of 6 matches both lengths.
    const TdfIndicadorProcesso processos[] = {iprSEFAZ, iprJusticaFederal, iprJusticaEstadual, iprSecexRFB, iprCONFAZ,
                                              iprOutros};
    const char *const textosProcesso[] = {"SEFAZ", "JUSTIÇA FEDERAL", "JUSTIÇA ESTADUAL", "SECEX / RFB", "CONFAZ",
                                          "OUTROS"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(IndicadorProcessoToDescricao(processos[i]), QString::fromUtf8(textosProcesso[i]));

    // Vehicle, condition and weapon labels carry their code as a prefix with a hyphen, e.g.
    // toOutros gives "0-OUTROS".
    EXPECT_EQ(VeiculoTipoOperacaoToDescricao(toVendaConcessionaria), QString::fromUtf8("1-VENDA CONCESSIONÁRIA"));
    EXPECT_EQ(VeiculoTipoOperacaoToDescricao(toFaturamentoDireto), QStringLiteral("2-FAT. DIRETO CONS. FINAL"));
    EXPECT_EQ(VeiculoTipoOperacaoToDescricao(toVendaDireta), QStringLiteral("3-VENDA DIRETA"));
    EXPECT_EQ(VeiculoTipoOperacaoToDescricao(toOutros), QStringLiteral("0-OUTROS"));
    EXPECT_EQ(VeiculoCondicaoToDescricao(cvAcabado), QStringLiteral("1-ACABADO"));
    EXPECT_EQ(VeiculoCondicaoToDescricao(cvInacabado), QStringLiteral("2-INACABADO"));
    EXPECT_EQ(VeiculoCondicaoToDescricao(cvSemiAcabado), QStringLiteral("3-SEMI-ACABADO"));
    EXPECT_EQ(ArmaTipoToDescricao(tarUsoPermitido), QStringLiteral("0-USO PERMITIDO"));
    EXPECT_EQ(ArmaTipoToDescricao(tarUsoRestrito), QStringLiteral("1-USO RESTRITO"));
}

// Coded vehicle fields take raw numbers or strings. A known code gives its label, zero-padded
// where the table pads it (6 gives "06-AUTOMÓVEL"). An unknown code gives the raw input glued
// straight onto "NÃO DEFINIDO/A" with no separator (5 gives "5NÃO DEFINIDO"; type codes 0 and 27
// fall outside 1..26). Colour accepts "1" and "01" alike, while "azul" and "17" fall back. VIN is
// case-sensitive: "r" is undefined, and an empty input gives only "NÃO DEFINIDA".
TEST(DescricoesNFe, CodedVehicleFieldsAndTheirFallbacks)
{
    const struct
    {
        // Each result is computed when the table is initialised, so every call runs before the
        // first comparison.
        QString obtido;
        const char *esperado;
    } casos[] = {
        {VeiculoRestricaoToDescricao(0), "0-NÃO HÁ"},
        {VeiculoRestricaoToDescricao(9), "9-OUTRAS"},
        {VeiculoRestricaoToDescricao(5), "5NÃO DEFINIDO"},
        {VeiculoEspecieToDescricao(5), "05-TRAÇÃO"},
        {VeiculoEspecieToDescricao(8), "8NÃO DEFINIDA"},
        {VeiculoTipoToDescricao(6), "06-AUTOMÓVEL"},
        {VeiculoTipoToDescricao(26), "26-MOTOR-CASA"},
        {VeiculoTipoToDescricao(0), "0NÃO DEFINIDO"},
        {VeiculoTipoToDescricao(27), "27NÃO DEFINIDO"},
        {VeiculoCorToDescricao(QStringLiteral("1")), "01-AMARELO"},
        {VeiculoCorToDescricao(QStringLiteral("01")), "01-AMARELO"},
        {VeiculoCorToDescricao(QStringLiteral("16")), "16-FANTASIA"},
        {VeiculoCorToDescricao(QStringLiteral("17")), "17NÃO DEFINIDA"},
        {VeiculoCorToDescricao(QString()), "NÃO DEFINIDA"},
        {VeiculoCorToDescricao(QStringLiteral("azul")), "azulNÃO DEFINIDA"},
        {VeiculoCombustivelToDescricao(QStringLiteral("01")), "01-ÁLCOOL"},
        {VeiculoCombustivelToDescricao(QStringLiteral("27")), "27-ETANOL/ELÉTRICO"},
        {VeiculoCombustivelToDescricao(QStringLiteral("x")), "xNÃO DEFINIDO"},
        {VeiculoCombustivelToDescricao(QStringLiteral("0")), "0NÃO DEFINIDO"},
        {VeiculoVINToDescricao(QStringLiteral("R")), "R-REMARCADO"},
        {VeiculoVINToDescricao(QStringLiteral("N")), "N-NORMAL"},
        {VeiculoVINToDescricao(QStringLiteral("r")), "NÃO DEFINIDA"},
        {VeiculoVINToDescricao(QString()), "NÃO DEFINIDA"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(c.obtido, QString::fromUtf8(c.esperado));
}

} // namespace
