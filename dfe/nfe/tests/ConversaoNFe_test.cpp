/*
 * Tests the NF-e converters between enumeration values and their codes in the XML. The
 * table-search converters (`XToStr` / `StrToX(bool &ok, ...)`) are checked pair by pair in both
 * directions, along with the value an unknown code falls back to and how the `ok` flag reports it.
 * The strict converters take only the text and throw `ERURoException` on an unknown code. Event
 * codes are read as event-type positions, and the last test checks that `registrarConversoresNFe`
 * makes `StrToTpEventoDFe` use this reader.
 */
#include "dfe/nfe/ConversaoNFe.h"

#include "dfe/core/ConversaoDFe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

// Every pair of a table-search enumeration both ways, plus what an unknown
// code reads as.
template <typename E>
void conferirPares(const char *tipo, QString (*paraCodigo)(E), E (*paraValor)(bool &, const QString &),
                   std::initializer_list<std::pair<E, const char *>> pares, E seDesconhecido)
{
    // The outer trace names the enumeration and the inner one names the code, so a failure report
    // shows both.
    SCOPED_TRACE(tipo);
    for (const auto &[valor, codigo] : pares) {
        SCOPED_TRACE(codigo);
        // The value must give exactly this text. For the "not informed" values that text is empty,
        // not a space or a zero.
        EXPECT_EQ(paraCodigo(valor), QString::fromLatin1(codigo));
        // `ok` starts false, so the converter must set it to true itself for a known code.
        bool ok = false;
        EXPECT_EQ(paraValor(ok, QString::fromLatin1(codigo)), valor);
        EXPECT_TRUE(ok);
    }
    // `ok` starts true here, so a converter that never clears the flag fails. "?x" is not a code
    // in any table checked below.
    bool ok = true;
    EXPECT_EQ(paraValor(ok, QStringLiteral("?x")), seDesconhecido);
    EXPECT_FALSE(ok);
}

TEST(ConversaoNFe, TableSearchConvertersBothWays)
{
    // Each call lists every pair of one enumeration and then its fallback. The fallback is usually
    // the first value, but not always; see `IndTot` and `CRT` below.
    conferirPares<TdfDestinoOperacao>("TdfDestinoOperacao", DestinoOperacaoToStr, StrToDestinoOperacao,
                                      {{doInterna, "1"}, {doInterestadual, "2"}, {doExterior, "3"}}, doInterna);
    conferirPares<TdfFinalidadeNFe>("TdfFinalidadeNFe", FinalidadeNFeToStr, StrToFinalidadeNFe,
                                    {{fnNormal, "1"}, {fnComplementar, "2"}, {fnAjuste, "3"}, {fnDevolucao, "4"},
                                     {fnCredito, "5"}, {fnDebito, "6"}},
                                    fnNormal);
    conferirPares<TdfConsumidorFinal>("TdfConsumidorFinal", ConsumidorFinalToStr, StrToConsumidorFinal,
                                      {{cfNao, "0"}, {cfConsumidorFinal, "1"}}, cfNao);
    conferirPares<TdfPresencaComprador>(
        "TdfPresencaComprador", PresencaCompradorToStr, StrToPresencaComprador,
        {{pcNao, "0"}, {pcPresencial, "1"}, {pcInternet, "2"}, {pcTeleatendimento, "3"}, {pcEntregaDomicilio, "4"},
         {pcPresencialForaEstabelecimento, "5"}, {pcOutros, "9"}},
        pcNao);
    // `iitNenhum` is both the value of the empty code and the fallback, so an unknown code differs
    // from an empty one only through `ok`.
    conferirPares<TdfIndIntermed>("TdfIndIntermed", IndIntermedToStr, StrToIndIntermed,
                                  {{iitNenhum, ""}, {iitSemIntermediador, "0"}, {iitIntermediadorTerceiros, "1"}},
                                  iitNenhum);
    conferirPares<TdfECFModRef>("TdfECFModRef", ECFModRefToStr, StrToECFModRef,
                                {{ECFModRefVazio, ""}, {ECFModRef2B, "2B"}, {ECFModRef2C, "2C"}, {ECFModRef2D, "2D"}},
                                ECFModRefVazio);
    // Unknown codes fall back to `crtRegimeNormal` ("3"), not to the first pair. The edge-case
    // test shows that empty text also reads as `crtRegimeNormal`, but with `ok` true.
    conferirPares<TdfCRT>("TdfCRT", CRTToStr, StrToCRT,
                          {{crtSimplesNacional, "1"}, {crtSimplesExcessoReceita, "2"}, {crtRegimeNormal, "3"},
                           {crtMEI, "4"}},
                          crtRegimeNormal);
    // The fallback is `itNaoSomaTotalNFe`, the "0" value, not `itSomaTotalNFe`, which is listed
    // first.
    conferirPares<TdfIndicadorTotal>("TdfIndicadorTotal", IndTotToStr, StrToIndTot,
                                     {{itSomaTotalNFe, "1"}, {itNaoSomaTotalNFe, "0"}}, itNaoSomaTotalNFe);
    // The empty code reads as `ieNenhum`, but an unknown code falls back to `ieRelevante` ("S").
    conferirPares<TdfIndEscala>("TdfIndEscala", IndEscalaToStr, StrToIndEscala,
                                {{ieRelevante, "S"}, {ieNaoRelevante, "N"}, {ieNenhum, ""}}, ieRelevante);
    conferirPares<TdfTipoViaTransp>(
        "TdfTipoViaTransp", TipoViaTranspToStr, StrToTipoViaTransp,
        {{tvMaritima, "1"}, {tvFluvial, "2"}, {tvLacustre, "3"}, {tvAerea, "4"}, {tvPostal, "5"},
         {tvFerroviaria, "6"}, {tvRodoviaria, "7"}, {tvConduto, "8"}, {tvMeiosProprios, "9"},
         {tvEntradaSaidaFicta, "10"}, {tvCourier, "11"}, {tvEmMaos, "12"}, {tvPorReboque, "13"}},
        tvMaritima);
    conferirPares<TdfTipoIntermedio>("TdfTipoIntermedio", TipoIntermedioToStr, StrToTipoIntermedio,
                                     {{tiContaPropria, "1"}, {tiContaOrdem, "2"}, {tiEncomenda, "3"}}, tiContaPropria);
    conferirPares<TdfTipoOperacaoVeiculo>("TdfTipoOperacaoVeiculo", TipoOperacaoVeiculoToStr, StrToTipoOperacaoVeiculo,
                                          {{toVendaConcessionaria, "1"}, {toFaturamentoDireto, "2"},
                                           {toVendaDireta, "3"}, {toOutros, "0"}},
                                          toVendaConcessionaria);
    conferirPares<TdfCondicaoVeiculo>("TdfCondicaoVeiculo", CondicaoVeiculoToStr, StrToCondicaoVeiculo,
                                      {{cvAcabado, "1"}, {cvInacabado, "2"}, {cvSemiAcabado, "3"}}, cvAcabado);
    conferirPares<TdfTipoArma>("TdfTipoArma", TipoArmaToStr, StrToTipoArma,
                               {{tarUsoPermitido, "0"}, {tarUsoRestrito, "1"}}, tarUsoPermitido);
    conferirPares<TdfIndImport>("TdfIndImport", IndImportToStr, StrToIndImport,
                                {{iimNacional, "0"}, {iimImportado, "1"}}, iimNacional);
    // `dbiNenhum` pairs with the empty code, while an unknown code falls back to
    // `dbiMargemValorAgregado` ("0").
    conferirPares<TdfDeterminacaoBaseIcms>("TdfDeterminacaoBaseIcms", ModBCToStr, StrToModBC,
                                           {{dbiMargemValorAgregado, "0"}, {dbiPauta, "1"}, {dbiPrecoTabelado, "2"},
                                            {dbiValorOperacao, "3"}, {dbiNenhum, ""}},
                                           dbiMargemValorAgregado);
    conferirPares<TdfDeterminacaoBaseIcmsST>(
        "TdfDeterminacaoBaseIcmsST", ModBCSTToStr, StrToModBCST,
        {{dbisPrecoTabelado, "0"}, {dbisListaNegativa, "1"}, {dbisListaPositiva, "2"}, {dbisListaNeutra, "3"},
         {dbisMargemValorAgregado, "4"}, {dbisPauta, "5"}, {dbisValorOperacao, "6"}, {dbisNenhum, ""}},
        dbisPrecoTabelado);
    conferirPares<TdfMotRedAdRem>("TdfMotRedAdRem", MotRedAdRemToStr, StrToMotRedAdRem,
                                  {{mraTransporteColetivo, "1"}, {mraOutros, "9"}}, mraTransporteColetivo);
    conferirPares<TdfIndSomaPISST>("TdfIndSomaPISST", IndSomaPISSTToStr, StrToIndSomaPISST,
                                   {{ispNenhum, ""}, {ispPISSTNaoCompoe, "0"}, {ispPISSTCompoe, "1"}}, ispNenhum);
    conferirPares<TdfIndSomaCOFINSST>("TdfIndSomaCOFINSST", IndSomaCOFINSSTToStr, StrToIndSomaCOFINSST,
                                      {{iscNenhum, ""}, {iscCOFINSSTNaoCompoe, "0"}, {iscCOFINSSTCompoe, "1"}},
                                      iscNenhum);
    conferirPares<TdfISSQNcSitTrib>("TdfISSQNcSitTrib", ISSQNcSitTribToStr, StrToISSQNcSitTrib,
                                    {{ISSQNcSitTribVazio, ""}, {ISSQNcSitTribNormal, "N"}, {ISSQNcSitTribRetida, "R"},
                                     {ISSQNcSitTribSubstituta, "S"}, {ISSQNcSitTribIsenta, "I"}},
                                    ISSQNcSitTribVazio);
    conferirPares<TdfIndISS>("TdfIndISS", IndISSToStr, StrToIndISS,
                             {{iiExigivel, "1"}, {iiNaoIncidencia, "2"}, {iiIsencao, "3"}, {iiExportacao, "4"},
                              {iiImunidade, "5"}, {iiExigSuspDecisaoJudicial, "6"}, {iiExigSuspProcessoAdm, "7"}},
                             iiExigivel);
    // The codes are not consecutive: after "12" the table jumps to "16" and then "90". Each code
    // in between is unknown.
    conferirPares<TdfMotivoDesoneracaoICMS>(
        "TdfMotivoDesoneracaoICMS", MotDesICMSToStr, StrToMotDesICMS,
        {{mdiTaxi, "1"}, {mdiDeficienteFisico, "2"}, {mdiProdutorAgropecuario, "3"}, {mdiFrotistaLocadora, "4"},
         {mdiDiplomaticoConsular, "5"}, {mdiAmazoniaLivreComercio, "6"}, {mdiSuframa, "7"},
         {mdiVendaOrgaoPublico, "8"}, {mdiOutros, "9"}, {mdiDeficienteCondutor, "10"},
         {mdiDeficienteNaoCondutor, "11"}, {mdiOrgaoFomento, "12"}, {mdiOlimpiadaRio2016, "16"},
         {mdiSolicitadoFisco, "90"}, {mdiNenhum, ""}},
        mdiTaxi);
    // The pairs are listed out of numeric order, and each code keeps its leading zero ("01", not
    // "1").
    conferirPares<TdfCSTIpi>("TdfCSTIpi", CSTIPIToStr, StrToCSTIPI,
                             {{ipi00, "00"}, {ipi49, "49"}, {ipi50, "50"}, {ipi99, "99"}, {ipi01, "01"},
                              {ipi02, "02"}, {ipi03, "03"}, {ipi04, "04"}, {ipi05, "05"}, {ipi51, "51"},
                              {ipi52, "52"}, {ipi53, "53"}, {ipi54, "54"}, {ipi55, "55"}},
                             ipi00);
    conferirPares<TdfModalidadeFrete>("TdfModalidadeFrete", ModFreteToStr, StrToModFrete,
                                      {{mfContaEmitente, "0"}, {mfContaDestinatario, "1"}, {mfContaTerceiros, "2"},
                                       {mfProprioRemetente, "3"}, {mfProprioDestinatario, "4"}, {mfSemFrete, "9"}},
                                      mfContaEmitente);
    conferirPares<TdfIndicadorProcesso>("TdfIndicadorProcesso", IndProcToStr, StrToIndProc,
                                        {{iprSEFAZ, "0"}, {iprJusticaFederal, "1"}, {iprJusticaEstadual, "2"},
                                         {iprSecexRFB, "3"}, {iprCONFAZ, "4"}, {iprOutros, "9"}},
                                        iprSEFAZ);
    conferirPares<TdfTipoAtoConcessorio>("TdfTipoAtoConcessorio", TpAtoToStr, StrToTpAto,
                                         {{tacNenhum, ""}, {tacTermoAcordo, "08"}, {tacRegimeEspecial, "10"},
                                          {tacAutorizacaoEspecifica, "12"}, {tacAjusteSINIEF, "14"},
                                          {tacConvenioICMS, "15"}},
                                         tacNenhum);
    // `bc99` ("99") comes right after `bc27`, and `bcNenhum` takes the empty code. The next test
    // pins their ordinals.
    conferirPares<TdfBandeiraCartao>(
        "TdfBandeiraCartao", BandeiraCartaoToStr, StrToBandeiraCartao,
        {{bc01, "01"}, {bc02, "02"}, {bc03, "03"}, {bc04, "04"}, {bc05, "05"}, {bc06, "06"}, {bc07, "07"},
         {bc08, "08"}, {bc09, "09"}, {bc10, "10"}, {bc11, "11"}, {bc12, "12"}, {bc13, "13"}, {bc14, "14"},
         {bc15, "15"}, {bc16, "16"}, {bc17, "17"}, {bc18, "18"}, {bc19, "19"}, {bc20, "20"}, {bc21, "21"},
         {bc22, "22"}, {bc23, "23"}, {bc24, "24"}, {bc25, "25"}, {bc26, "26"}, {bc27, "27"}, {bc99, "99"},
         {bcNenhum, ""}},
        bc01);
    // Every code has two digits. A one-digit "3" is unknown, as the edge-case test below shows.
    conferirPares<TdfFormaPagamento>(
        "TdfFormaPagamento", FormaPagamentoToStr, StrToFormaPagamento,
        {{fpDinheiro, "01"}, {fpCheque, "02"}, {fpCartaoCredito, "03"}, {fpCartaoDebito, "04"},
         {fpCartaoLoja, "05"}, {fpValeAlimentacao, "10"}, {fpValeRefeicao, "11"}, {fpValePresente, "12"},
         {fpValeCombustivel, "13"}, {fpDuplicataMercantil, "14"}, {fpBoletoBancario, "15"},
         {fpDepositoBancario, "16"}, {fpPixDinamico, "17"}, {fpTransferenciaBancaria, "18"},
         {fpProgramaFidelidade, "19"}, {fpSemPagamento, "90"}, {fpRegimeEspecial, "98"}, {fpOutro, "99"},
         {fpPixEstatico, "20"}, {fpCreditoEmLoja, "21"}, {fpFalhaHardware, "22"}, {fpPagamentoPosterior, "91"},
         {fpPixAutomatico, "23"}, {fpTEFBookTransfer, "24"}},
        fpDinheiro);
    // No value has code "4" or "7". `taAutor8` ("8") is listed after "9", and the pairs are
    // matched by code, not by position.
    conferirPares<TdfTipoAutor>("TdfTipoAutor", TipoAutorToStr, StrToTipoAutor,
                                {{taEmpresaEmitente, "1"}, {taEmpresaDestinataria, "2"}, {taEmpresa, "3"},
                                 {taFisco, "5"}, {taRFB, "6"}, {taOutrosOrgaos, "9"}, {taAutor8, "8"}},
                                taEmpresaEmitente);
    conferirPares<TdfTipoAutorizacao>("TdfTipoAutorizacao", TipoAutorizacaoToStr, StrToTipoAutorizacao,
                                      {{tauNaoPermite, "0"}, {tauPermite, "1"}, {tauNenhum, ""}}, tauNaoPermite);
    conferirPares<TdfTipoMotivoInsucesso>("TdfTipoMotivoInsucesso", TipoMotivoInsucessoToStr, StrToTipoMotivoInsucesso,
                                          {{tmRecebedorNaoEncontrado, "1"}, {tmRecusaRecebedor, "2"},
                                           {tmEnderecoInexistente, "3"}, {tmOutros, "4"}},
                                          tmRecebedorNaoEncontrado);
    conferirPares<TdfIndOperacaoCSC>("TdfIndOperacaoCSC", IndicadorOperacaoCSCToStr, StrToIndicadorOperacaoCSC,
                                     {{ioConsultaCSC, "1"}, {ioNovoCSC, "2"}, {ioRevogaCSC, "3"}}, ioConsultaCSC);
}

// Pins the ordinals. The "not informed" values sit at 255, apart from the values before them,
// which run on from 0: `dbisValorOperacao` is 6 and `bc99` is 27.
TEST(ConversaoNFe, ValuesDeclaredAsNotInformedHaveOrdinal255)
{
    EXPECT_EQ(int(dbisNenhum), 255);
    EXPECT_EQ(int(mdiNenhum), 255);
    EXPECT_EQ(int(bcNenhum), 255);
    EXPECT_EQ(int(dbisValorOperacao), 6);
    EXPECT_EQ(int(bc99), 27);
}

TEST(ConversaoNFe, TableSearchEdgeCasesReportThroughTheFlag)
{
    // Each case calls one converter with a chosen text and names the value and flag it must give.
    // The value is compared as an `int` so that different enumerations fit one table.
    const struct
    {
        const char *nome;
        int (*ler)(bool &ok);
        int esperado;
        bool ok;
    } casos[] = {
        {"CRT empty", [](bool &ok) { return int(StrToCRT(ok, QString())); }, crtRegimeNormal, true},
        {"CRT 5", [](bool &ok) { return int(StrToCRT(ok, QStringLiteral("5"))); }, crtRegimeNormal, false},
        {"IndTot x", [](bool &ok) { return int(StrToIndTot(ok, QStringLiteral("x"))); }, itNaoSomaTotalNFe, false},
        {"ModBC empty", [](bool &ok) { return int(StrToModBC(ok, QString())); }, dbiNenhum, true},
        {"ModBCST empty", [](bool &ok) { return int(StrToModBCST(ok, QString())); }, 255, true},
        {"MotDesICMS empty", [](bool &ok) { return int(StrToMotDesICMS(ok, QString())); }, 255, true},
        {"IndEscala s", [](bool &ok) { return int(StrToIndEscala(ok, QStringLiteral("s"))); }, ieRelevante, true},
        {"ECFModRef 2b", [](bool &ok) { return int(StrToECFModRef(ok, QStringLiteral("2b"))); }, ECFModRef2B, true},
        {"ISSQN cSitTrib i", [](bool &ok) { return int(StrToISSQNcSitTrib(ok, QStringLiteral("i"))); },
         ISSQNcSitTribIsenta, true},
        {"tPag 3", [](bool &ok) { return int(StrToFormaPagamento(ok, QStringLiteral("3"))); }, fpDinheiro, false},
        {"tPag 99", [](bool &ok) { return int(StrToFormaPagamento(ok, QStringLiteral("99"))); }, fpOutro, true},
        {"CST IPI 1", [](bool &ok) { return int(StrToCSTIPI(ok, QStringLiteral("1"))); }, ipi00, false},
        {"tBand empty", [](bool &ok) { return int(StrToBandeiraCartao(ok, QString())); }, 255, true},
        {"modFrete blank", [](bool &ok) { return int(StrToModFrete(ok, QStringLiteral(" 9"))); }, mfContaEmitente,
         false},
    };
    for (const auto &c : casos) {
        // The flag starts at the opposite of the expected result, so the test passes only if the
        // converter writes `ok` in every case, including the ones that succeed.
        bool ok = !c.ok;
        EXPECT_EQ(c.ler(ok), c.esperado) << c.nome;
        EXPECT_EQ(ok, c.ok) << c.nome;
    }
    EXPECT_EQ(CRTToStr(crtRegimeNormal), QStringLiteral("3"));
    // Writing `dbisNenhum` gives empty text, matching the empty code it is read from.
    EXPECT_EQ(ModBCSTToStr(dbisNenhum), QString());
}

TEST(ConversaoNFe, IndexAndStrictConvertersRoundTrip)
{
    // Entry i of each array is the code of ordinal i. For `TdfIndicadorPagamento` that is "0",
    // "1", "2", and then the empty code for `ipNenhum`.
    const char *const indPag[] = {"0", "1", "2", ""};
    for (int i = 0; i <= ipNenhum; ++i) {
        const auto v = TdfIndicadorPagamento(i);
        EXPECT_EQ(IndPagToStr(v), QLatin1String(indPag[i]));
        // The two writers for the payment indicator must agree on every value.
        EXPECT_EQ(IndicadorPagamentoToStr(v), IndPagToStr(v));
        EXPECT_EQ(StrToIndicadorPagamento(QLatin1String(indPag[i])), v);
    }
    // Here ordinal 0 is the empty code, and "1" to "7" follow it.
    const char *const guia[] = {"", "1", "2", "3", "4", "5", "6", "7"};
    for (int i = 0; i <= tg7; ++i) {
        EXPECT_EQ(tpGuiaToStr(TtpGuia(i)), QLatin1String(guia[i]));
        EXPECT_EQ(StrTotpGuia(QLatin1String(guia[i])), TtpGuia(i));
    }
    const char *const debito[] = {"", "01", "02", "03", "04", "05", "06", "07", "08"};
    for (int i = 0; i <= tnd08; ++i) {
        EXPECT_EQ(tpNFDebitoToStr(TtpNFDebito(i)), QLatin1String(debito[i]));
        EXPECT_EQ(StrTotpNFDebito(QLatin1String(debito[i])), TtpNFDebito(i));
    }
    // `TtpNFCredito` reuses the debit codes: ordinal 0 is empty and ordinals 1 to 6 are "01" to
    // "06".
    for (int i = 0; i <= tnc06; ++i) {
        EXPECT_EQ(tpNFCreditoToStr(TtpNFCredito(i)), QLatin1String(debito[i]));
        EXPECT_EQ(StrTotpNFCredito(QLatin1String(debito[i])), TtpNFCredito(i));
    }
    // Ordinal 0 is the empty code, so code "0" is ordinal 1 and "4" is ordinal 5.
    const char *const credPres[] = {"", "0", "1", "2", "3", "4"};
    for (int i = 0; i <= tcp4; ++i) {
        EXPECT_EQ(TpCredPresIBSZFMToStr(TTpCredPresIBSZFM(i)), QLatin1String(credPres[i]));
        EXPECT_EQ(StrToTpCredPresIBSZFM(QLatin1String(credPres[i])), TTpCredPresIBSZFM(i));
    }
}

// Each case calls a strict converter with an unknown code. The message must name the type and
// repeat the code exactly as given, trailing blank included ("1 ").
TEST(ConversaoNFe, StrictConvertersRaiseForUnknownCodes)
{
    const struct
    {
        void (*ler)();
        const char *mensagem;
    } casos[] = {
        {[] { StrToIndicadorPagamento(QStringLiteral("3")); }, "Valor string inválido para TdfIndicadorPagamento: 3"},
        {[] { StrTotpGuia(QStringLiteral("1 ")); }, "Valor string inválido para TtpGuia: 1 "},
        {[] { StrTotpNFDebito(QStringLiteral("1")); }, "Valor string inválido para TtpNFDebito: 1"},
        {[] { StrTotpNFCredito(QStringLiteral("07")); }, "Valor string inválido para TtpNFCredito: 07"},
        {[] { StrToTpCredPresIBSZFM(QStringLiteral("5")); }, "Valor string inválido para TTpCredPresIBSZFM: 5"},
    };
    for (const auto &c : casos) {
        // `ADD_FAILURE` runs only if nothing is thrown. Only `ERURoException` is caught, so an
        // exception of any other type ends the test as an error.
        try {
            c.ler();
            ADD_FAILURE() << "no exception: " << c.mensagem;
        } catch (const ERURoException &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
    }
}

// The position is the event type's ordinal, and it does not follow the code order: "110112" reads
// as 53, while "110140" reads as 13.
TEST(ConversaoNFe, EventCodesReadAsEventTypes)
{
    // Code and the position of the event type it reads as.
    const std::pair<const char *, int> pares[] = {
        {"-99999", 0}, {"110110", 1},  {"110111", 2},  {"110112", 53}, {"110140", 13}, {"111500", 20},
        {"111501", 21}, {"111502", 22}, {"111503", 23}, {"210200", 3},  {"210210", 4},  {"210220", 5},
        {"210240", 6},  {"610600", 14}, {"610614", 37}, {"790700", 42}, {"990900", 19}, {"990910", 29},
        {"110180", 55}, {"610554", 40}, {"610510", 38}, {"610615", 41}, {"610610", 31}, {"110130", 64},
        {"110131", 65}, {"110150", 66}, {"610130", 67}, {"610131", 68}, {"610601", 17}, {"110192", 74},
        {"110193", 75}, {"610514", 39}, {"610500", 28}, {"110750", 76}, {"110751", 77}, {"510630", 78},
        {"110001", 79}, {"112110", 80}, {"112120", 81}, {"112130", 82}, {"112140", 83}, {"211110", 84},
        {"211124", 85}, {"211128", 86}, {"211130", 87}, {"211140", 88}, {"211150", 89}, {"212110", 90},
        {"212120", 91}, {"112150", 92}};
    for (const auto &[codigo, posicao] : pares) {
        bool ok = false;
        // `ok` starts false, so every listed code must set it, including "-99999", which reads as
        // position 0.
        EXPECT_EQ(int(StrToTipoEvento(ok, QLatin1String(codigo))), posicao) << codigo;
        EXPECT_TRUE(ok) << codigo;
    }
    bool ok = true;
    // "211120" lies between the known codes "211110" and "211124" but is itself unknown. It gives
    // `teNaoMapeado` and clears an `ok` that started true.
    EXPECT_EQ(StrToTipoEvento(ok, QStringLiteral("211120")), teNaoMapeado);
    EXPECT_FALSE(ok);
}

TEST(ConversaoNFe, RegisteredAsTheEventReaderOfTheNFe)
{
    // Registering twice must leave the same single reader in place.
    kv::registrarConversoresNFe();
    kv::registrarConversoresNFe();  // a second start-up call changes nothing
    bool ok = false;
    // The NF-e reader is chosen by the name "nfe" and resolves "211124" to the same type as the
    // direct lookup.
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("211124"), QStringLiteral("nfe")),
              tePerecPerdaRouboFurtoTranspContratAqu);
    EXPECT_TRUE(ok);
    // `ok` is still true from the previous call, so this call must clear it itself when it reports
    // `teNaoMapeado`.
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("211120"), QStringLiteral("NFe")), teNaoMapeado);
    EXPECT_FALSE(ok);
}

} // namespace
