// The texts the DANFE builds from a note, one table of cases: each sets the
// options and the note, calls one builder and names the exact text.
#include "dfe/nfe/danfe/TRURoNFeDANFEClass.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/tests/ApoioNFeTeste.h"
#include "tests/support/QtPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using nfeteste::d;

namespace {

// Every builder that ends its lines does so with CR LF, so the expected texts are assembled with
// this.
const QString crlf = QStringLiteral("\r\n");
// Three distinct keys used only as references. The expectations pass them through
// FormatarChaveAcesso, so the cases do not depend on how a key is grouped for print.
const QString chaveNFe1 = QStringLiteral("35240311222333000181550010000012341123456780");
const QString chaveNFe2 = QStringLiteral("35240311222333000181550010000012351123456781");
const QString chaveCTe = QStringLiteral("35240311222333000181570010000000011123456782");

// One table row: nome becomes the test's name, prepara sets the component's options and the note,
// texto calls the builder(s), and esperado is the exact result. An empty QString means nothing may
// be printed.
struct CasoTexto {
    const char *nome;
    std::function<void(TRURoNFeDANFEClass &, TNFe &)> prepara;
    std::function<QString(TRURoNFeDANFEClass &, const TNFe &)> texto;
    QString esperado;
};

// Adds the single item with code "001" that the per-item builders read at index 0.
void umItem(TNFe &n)
{
    nfeteste::novoItem(n, QStringLiteral("001"), "2", 50.0, "100.00");
}

// Attaches the medicine to det[0], so umItem must run first. It fills both the fields the older
// layout prints and those layout 4.00 prints; versao decides which appear.
TMedCollectionItem &medicamento(TNFe &n)
{
    TMedCollectionItem &m = *n.det[0]->prod.med.New();
    m.cProdANVISA = QStringLiteral("1234567890123");
    m.nLote = QStringLiteral("L77");
    m.qLote = d("3");
    m.dFab = QDateTime(QDate(2024, 1, 2), QTime());
    m.dVal = QDateTime(QDate(2026, 1, 2), QTime());
    m.vPMC = d("12.5");
    return m;
}

// A function-local static, built once on the first call from INSTANTIATE_TEST_SUITE_P and shared
// by every case.
const std::vector<CasoTexto> &casos()
{
    static const std::vector<CasoTexto> c = {
        {"ReferencedNFeAndCTeKeysJoinUnderTheirLabels",
         [](auto &, TNFe &n) {
             // Both NFe keys join with ", " under one "NFe Ref.:" label, and the CTe key goes
             // under its own label on the same line.
             n.ide.NFref.New()->refNFe = chaveNFe1;
             n.ide.NFref.New()->refNFe = chaveNFe2;
             n.ide.NFref.New()->refCTe = chaveCTe;
         },
         [](auto &dn, const TNFe &n) { return dn.TextoDocReferenciados(n); },
         QStringLiteral("NFe Ref.:(") + FormatarChaveAcesso(chaveNFe1) + QStringLiteral("), (") +
             FormatarChaveAcesso(chaveNFe2) + QStringLiteral("), CTe Ref.:(") + FormatarChaveAcesso(chaveCTe) +
             QStringLiteral(")") + crlf},
        {"ReferencedDocumentsOffGiveNothing",
         [](auto &dn, TNFe &n) {
             // With the option off the text is empty even though a reference exists.
             dn.ExibeDadosDocReferenciados = false;
             n.ide.NFref.New()->refNFe = chaveNFe1;
         },
         [](auto &dn, const TNFe &n) { return dn.TextoDocReferenciados(n); }, QString()},
        {"PaymentsInTheAdditionalText",
         [](auto &dn, TNFe &n) {
             // eipAdicionais puts payments into the text, each as its name and value, for example
             // 100 printed as "R$100,00".
             dn.ExibeCampoDePagamento = eipAdicionais;
             nfeteste::novoPagamento(n, fpDinheiro, "100");
             nfeteste::novoPagamento(n, fpCheque, "50");
         },
         [](auto &dn, const TNFe &n) { return dn.TextoPagamentos(n); },
         QStringLiteral("Pagamento(s): (Dinheiro R$100,00, Cheque R$50,00)") + crlf},
        {"PaymentsInTheirOwnBoxStayOutOfTheText",
         [](auto &dn, TNFe &n) {
             // With payments in their own box (eipQuadro), the text builder returns nothing.
             dn.ExibeCampoDePagamento = eipQuadro;
             nfeteste::novoPagamento(n, fpDinheiro, "100");
         },
         [](auto &dn, const TNFe &n) { return dn.TextoPagamentos(n); }, QString()},
        {"DpecContingency",
         [](auto &, TNFe &n) {
             // DPEC prints three '|'-ended parts: the notice, the start date/time as dd/MM/yyyy
             // hh:mm:ss, and the reason.
             n.ide.tpEmis = teDPEC;
             n.ide.dhCont = QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7));
             n.ide.xJust = QStringLiteral("SEFAZ FORA DO AR");
         },
         [](auto &dn, const TNFe &n) { return dn.TextoContingencia(n); },
         QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL|"
                        "DATA/HORA INÍCIO: 15/03/2024 09:05:07|MOTIVO CONTINGÊNCIA: SEFAZ FORA DO AR|")},
        {"DpecContingencyWithoutDateOrReasonKeepsABlank", [](auto &, TNFe &n) { n.ide.tpEmis = teDPEC; },
         [](auto &dn, const TNFe &n) { return dn.TextoContingencia(n); },
         QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL|"
                        "DATA/HORA INÍCIO:  |MOTIVO CONTINGÊNCIA:  |")},
        {"OtherContingency", [](auto &, TNFe &n) { n.ide.tpEmis = teSVCAN; },
         [](auto &dn, const TNFe &n) { return dn.TextoContingencia(n); },
         QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS|")},
        {"NormalEmissionHasNoContingencyText", [](auto &, TNFe &) {},
         [](auto &dn, const TNFe &n) { return dn.TextoContingencia(n); }, QString()},
        {"ItemIndexBelowTheListGivesNothing",
         [](auto &dn, TNFe &n) {
             // Index -1 is below the list, so every builder returns empty. vTotTrib is set, so the
             // tax line would otherwise print, as in the 12.34 case.
             umItem(n);
             dn.ExibeTotalTributosItem = true;
             n.det[0]->imposto.vTotTrib = d("10");
         },
         [](auto &dn, const TNFe &n) {
             return dn.TextoInfAdProduto(n, -1) + dn.TextoVTribItemPerc(n, -1) + dn.TextoVeiculo(n, -1) +
                    dn.TextoMedicamentos(n, -1) + dn.TextoArmamentos(n, -1) + dn.TextoCombustivel(n, -1) +
                    dn.TextoRastros(n, -1);
         },
         QString()},
        {"ItemIndexEqualToTheCountGivesNothing",
         [](auto &dn, TNFe &n) {
             // With one item, index 1 is one past the end and must also give empty text from every
             // builder.
             umItem(n);
             dn.ExibeTotalTributosItem = true;
             n.det[0]->imposto.vTotTrib = d("10");
         },
         [](auto &dn, const TNFe &n) {
             return dn.TextoInfAdProduto(n, 1) + dn.TextoVTribItemPerc(n, 1) + dn.TextoVeiculo(n, 1) +
                    dn.TextoMedicamentos(n, 1) + dn.TextoArmamentos(n, 1) + dn.TextoCombustivel(n, 1) +
                    dn.TextoRastros(n, 1);
         },
         QString()},
        {"VehicleWithoutChassiPrintsNothing",
         [](auto &dn, TNFe &n) {
             umItem(n);
             // Even with every detail flag of the mask set and a colour present, a vehicle without
             // chassi prints nothing.
             dn.DetVeiculos = TDetVeiculos::DeValor(0xFFFFFF);
             n.det[0]->prod.veicProd.xCor = QStringLiteral("AZUL");
         },
         [](auto &dn, const TNFe &n) { return dn.TextoVeiculo(n, 0); }, QString()},
        {"VehicleDefaultDetailsInMemberOrder",
         [](auto &, TNFe &n) {
             // The default DetVeiculos is used. cCor is set but absent from the expected text, so
             // the default set leaves out the colour code.
             umItem(n);
             TveicProd &v = n.det[0]->prod.veicProd;
             v.chassi = QStringLiteral("9BWZZZ377VT004251");
             v.xCor = QStringLiteral("AZUL");
             v.cCor = QStringLiteral("07");
             v.nSerie = QStringLiteral("S1");
             v.nMotor = QStringLiteral("M9");
             v.anoMod = 2024;
             v.anoFab = 2023;
         },
         [](auto &dn, const TNFe &n) {
             // Only the member-driven labels; the fuel description comes
             // from its own converter.
             QString t = dn.TextoVeiculo(n, 0);
             // Strips the fuel line up to its CR LF, leaving the member-driven lines in order.
             t.remove(QRegularExpression(QStringLiteral("COMBUSTÍVEL: [^\\r]*\\r\\n")));
             return t;
         },
         crlf + QStringLiteral("CHASSI: 9BWZZZ377VT004251") + crlf + QStringLiteral("NOME DA COR: AZUL") + crlf +
             QStringLiteral("NÚMERO DE SÉRIE: S1") + crlf + QStringLiteral("NÚMERO DO MOTOR: M9") + crlf +
             QStringLiteral("ANO DO MODELO: 2024") + crlf + QStringLiteral("ANO DE FABRICAÇÃO: 2023") + crlf},
        {"MedicineOfLayout400PrintsAnvisaAndPmcOnly",
         [](auto &, TNFe &n) {
             // Under the base note's layout, only the ANVISA registry and PMC print. 12.5 becomes
             // "R$12,50".
             umItem(n);
             medicamento(n);
         },
         [](auto &dn, const TNFe &n) { return dn.TextoMedicamentos(n, 0); },
         crlf + QStringLiteral("Registro ANVISA 1234567890123") + crlf + QStringLiteral("PMC: R$12,50") + crlf},
        {"MedicineOfOlderLayoutPrintsBatchQuantityAndDates",
         [](auto &, TNFe &n) {
             umItem(n);
             // Dropping versao to 3.10 switches to batch, quantity with three decimals ("3,000"),
             // dd/MM/yyyy dates and PMC.
             n.infNFe.versao = 3.10;
             medicamento(n);
         },
         [](auto &dn, const TNFe &n) { return dn.TextoMedicamentos(n, 0); },
         crlf + QStringLiteral("LOTE: L77") + crlf + QStringLiteral("QTD: 3,000") + crlf +
             QStringLiteral("FAB: 02/01/2024") + crlf + QStringLiteral("VAL: 02/01/2026") + crlf +
             QStringLiteral("PMC: R$12,50") + crlf},
        {"FuelWithProductCodeZeroPrintsNothingEncerranteIncluded",
         [](auto &, TNFe &n) {
             // cProdANP stays zero, and that alone empties the text, even with UF of consumption
             // and encerrante data present.
             umItem(n);
             TComb &c = n.det[0]->prod.comb;
             c.UFCons = QStringLiteral("SP");
             c.encerrante.nBico = 3;
             c.encerrante.nTanque = 1;
         },
         [](auto &dn, const TNFe &n) { return dn.TextoCombustivel(n, 0); }, QString()},
        {"FuelWithCideAndEncerrante",
         [](auto &dn, TNFe &n) {
             umItem(n);
             dn.DetCombustiveis.Exclui(dc_CIDE);  // governs nothing
             TComb &c = n.det[0]->prod.comb;
             // Formats as traced in the expectation: temperature quantity, CIDE base and rate with
             // four decimals, CIDE value with two, and encerrante readings with three (2235
             // becomes "2.235,000").
             c.cProdANP = 210203001;
             c.qTemp = d("1000.5");
             c.UFCons = QStringLiteral("SP");
             c.CIDE.qBCProd = d("1000");
             c.CIDE.vAliqProd = d("0.05");
             c.CIDE.vCIDE = d("50");
             c.encerrante.nBico = 3;
             c.encerrante.nTanque = 1;
             c.encerrante.vEncIni = d("1234.5");
             c.encerrante.vEncFin = d("2235");
         },
         [](auto &dn, const TNFe &n) { return dn.TextoCombustivel(n, 0); },
         crlf + QStringLiteral("CÓD. PRODUTO ANP: 210203001") + crlf +
             QStringLiteral("QTD. FATURADA TEMP. AMBIENTE: 1.000,5000") + crlf + QStringLiteral("UF DE CONSUMO: SP") +
             crlf + QStringLiteral("BASE DE CÁLCULO CIDE: 1.000,0000") + crlf +
             QStringLiteral("ALÍQUOTA CIDE: 0,0500") + crlf + QStringLiteral("VALOR CIDE: 50,00") + crlf +
             QStringLiteral("ENCERRANTE") + crlf + QStringLiteral("BICO: 3") + crlf + QStringLiteral("TANQUE: 1") +
             crlf + QStringLiteral("NO INÍCIO: 1.234,500") + crlf + QStringLiteral("NO FINAL: 2.235,000") + crlf},
        {"BatchesWithoutEmptyFields",
         [](auto &, TNFe &n) {
             umItem(n);
             // No dFab is set, so no FAB line is printed. Only filled fields appear, and qLote 2.5
             // prints as "2,500".
             TRastroCollectionItem &r = *n.det[0]->prod.rastro.New();
             r.nLote = QStringLiteral("A1");
             r.qLote = d("2.5");
             r.dVal = QDateTime(QDate(2025, 12, 31), QTime());
         },
         [](auto &dn, const TNFe &n) { return dn.TextoRastros(n, 0); },
         crlf + QStringLiteral("LOTE: A1") + crlf + QStringLiteral("QTD: 2,500") + crlf +
             QStringLiteral("VAL: 31/12/2025") + crlf},
        {"WeaponDetails",
         [](auto &, TNFe &n) {
             umItem(n);
             TArmaCollectionItem &a = *n.det[0]->prod.arma.New();
             a.nSerie = QStringLiteral("X1");
             a.nCano = QStringLiteral("C2");
             a.descr = QStringLiteral("PISTOLA");
         },
         [](auto &dn, const TNFe &n) {
             // Cuts everything before the first "No. SÉRIE", so only the weapon's own lines are
             // compared.
             QString t = dn.TextoArmamentos(n, 0);
             return t.mid(t.indexOf(QStringLiteral("No. SÉRIE")));
         },
         QStringLiteral("No. SÉRIE ARMA: X1") + crlf + QStringLiteral("No. SÉRIE CANO: C2") + crlf +
             QStringLiteral("DESCRIÇÃO ARMA: PISTOLA") + crlf},
        {"ItemTaxWithPercentageOfProducts",
         [](auto &dn, TNFe &n) {
             // 12.34 of tax over the item's 100 of product value gives 12,34%.
             umItem(n);
             dn.ExibeTotalTributosItem = true;
             n.det[0]->imposto.vTotTrib = d("12.34");
         },
         [](auto &dn, const TNFe &n) { return dn.TextoVTribItemPerc(n, 0); },
         crlf + QStringLiteral("Val Aprox Tributos: 12,34 (12,34%)")},
        {"ItemTaxWithPercentageOfTheItemsWholeValue",
         [](auto &dn, TNFe &n) {
             umItem(n);
             dn.ExibeTotalTributosItem = true;
             // Under ptValorNF the base is the item's whole value: 100 + 20 + 5 + 5 + 10 IPI + 10
             // ICMS ST = 150, and 15 / 150 gives 10,00%.
             dn.SetTributosPercentual(ptValorNF);
             n.det[0]->prod.vFrete = d("20");
             n.det[0]->prod.vSeg = d("5");
             n.det[0]->prod.vOutro = d("5");
             n.det[0]->imposto.IPI.vIPI = d("10");
             n.det[0]->imposto.ICMS.vICMSST = d("10");
             n.det[0]->imposto.vTotTrib = d("15");
         },
         [](auto &dn, const TNFe &n) { return dn.TextoVTribItemPerc(n, 0); },
         crlf + QStringLiteral("Val Aprox Tributos: 15,00 (10,00%)")},
        {"AdditionalTextInOrderWithTheMarkerAsLineBreaks",
         [](auto &dn, TNFe &n) {
             // FSDA emission makes the protocol line appear and adds the other-contingency text.
             // The expected order is protocol, SUFRAMA, payments, infCpl with each '|' as CR LF,
             // then the contingency text.
             n.ide.tpEmis = teFSDA;
             n.procNFe.cStat = 100;
             n.procNFe.nProt = QStringLiteral("135240000000001");
             n.procNFe.dhRecbto = QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0));
             n.dest.ISUF = QStringLiteral("123456789");
             dn.ExibeCampoDePagamento = eipAdicionais;
             nfeteste::novoPagamento(n, fpDinheiro, "10");
             n.infAdic.infCpl = QStringLiteral("PRIMEIRA|SEGUNDA");
         },
         [](auto &dn, const TNFe &n) { return dn.TextoDadosAdicionais(n); },
         QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: 135240000000001 15/03/2024 10:30:00") + crlf +
             QStringLiteral("INSCRIÇÃO SUFRAMA: 123456789") + crlf + QStringLiteral("Pagamento(s): (Dinheiro R$10,00)") +
             crlf + QStringLiteral("PRIMEIRA") + crlf + QStringLiteral("SEGUNDA") +
             QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS") + crlf},
        {"NormalNoteNeverCarriesTheProtocolLine",
         [](auto &, TNFe &n) {
             // Under normal emission, even an authorised note with a protocol gets neither the
             // protocol line nor additional text.
             n.procNFe.cStat = 100;
             n.procNFe.nProt = QStringLiteral("135240000000001");
         },
         [](auto &dn, const TNFe &n) { return dn.TextoProtocolo(n) + dn.TextoDadosAdicionais(n); }, QString()},
        {"ItemDescriptionCarriesTheDetails",
         [](auto &, TNFe &n) {
             // The description is the product text, then infAdProd with '|' as line breaks, then
             // the batch lines. A batch with only nLote yields only "LOTE".
             umItem(n);
             n.det[0]->infAdProd = QStringLiteral("COR|AZUL");
             TRastroCollectionItem &r = *n.det[0]->prod.rastro.New();
             r.nLote = QStringLiteral("A1");
         },
         [](auto &dn, const TNFe &n) { return dn.TextoDescricaoProduto(n, 0); },
         QStringLiteral("Produto 001") + crlf + QStringLiteral("COR") + crlf + QStringLiteral("AZUL") + crlf +
             QStringLiteral("LOTE: A1") + crlf},
    };
    return c;
}

// Empty fixture: every case's data comes through GetParam().
class TextosDANFE : public ::testing::TestWithParam<CasoTexto>
{
};

} // namespace

TEST_P(TextosDANFE, BuildsTheExactText)
{
    // A fresh component and base note per case keep options and items from carrying between rows.
    TRURoNFeDANFEClass danfe;
    TNFe nfe;
    nfeteste::preencherBase(nfe);
    GetParam().prepara(danfe, nfe);
    EXPECT_EQ(GetParam().texto(danfe, nfe), GetParam().esperado);
}

// Each row's nome is used as the test name, so names must stay unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Casos, TextosDANFE, ::testing::ValuesIn(casos()),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST(OpcoesDANFE, DefaultSetsAndPersonalisedTaxPercentage)
{
    TRURoNFeDANFEClass danfe;
    // Default option sets are checked as fixed mask values.
    EXPECT_EQ(danfe.DetVeiculos.Valor(), 26378u);
    EXPECT_EQ(danfe.DetCombustiveis.Valor(), 0xFFu);

    // The custom percentage is ignored unless the mode is already ptPersonalizado, and switching
    // away from it resets the percentage to 0.
    danfe.SetTributosPercentualPersonalizado(12.5);  // not personalised yet: dropped
    EXPECT_EQ(danfe.TributosPercentualPersonalizado(), 0);
    danfe.SetTributosPercentual(ptPersonalizado);
    danfe.SetTributosPercentualPersonalizado(12.5);
    EXPECT_EQ(danfe.TributosPercentualPersonalizado(), 12.5);
    // In the custom mode the arguments do not matter: the custom value is returned.
    EXPECT_EQ(danfe.PercentualTributos(1, 2, 3), 12.5);
    danfe.SetTributosPercentual(ptValorProdutos);
    EXPECT_EQ(danfe.TributosPercentualPersonalizado(), 0);
    // Under ptValorProdutos, 10 over 200 gives 5 (%). A zero second argument gives 0.
    EXPECT_EQ(danfe.PercentualTributos(10, 200, 400), 5);
    EXPECT_EQ(danfe.PercentualTributos(10, 0, 400), 0);
}

TEST(OpcoesDANFE, DiscountColumnAndDiscountValue)
{
    TRURoNFeDANFEClass danfe;
    // By default the discount column shows even for 0. idaiComValor shows it only for a non-zero
    // discount (0.01 counts), and idaiNunca never shows it.
    EXPECT_TRUE(danfe.MostrarDescontoItem(0));
    danfe.ImprimeDescAcrescItem = idaiComValor;
    EXPECT_FALSE(danfe.MostrarDescontoItem(0));
    EXPECT_TRUE(danfe.MostrarDescontoItem(0.01));
    danfe.ImprimeDescAcrescItem = idaiNunca;
    EXPECT_FALSE(danfe.MostrarDescontoItem(5));

    // Without percent mode the discount comes back as given. With ImprimeDescPorPercentual, (5,
    // 10, 2) gives 25, and a zero third argument gives 0.
    EXPECT_EQ(danfe.ValorDescontoItem(d("5"), 10, 2), 5);
    danfe.ImprimeDescPorPercentual = true;
    EXPECT_EQ(danfe.ValorDescontoItem(d("5"), 10, 2), 25);
    EXPECT_EQ(danfe.ValorDescontoItem(d("5"), 10, 0), 0);
}
