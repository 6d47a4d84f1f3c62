/*
 * Checks the DFe conversion layer through its public functions. It covers the generic table
 * lookups, the df-prefixed readers and the writers that turn a value into its code, plus the code
 * and name tables for events, states and schemas. The readers return a value and report success
 * through a bool out-parameter, and on failure they give a fallback value. StrToSchemaDFe throws
 * ERURoException instead. The last test registers event readers by kind and shows which one
 * StrToTpEventoDFe dispatches to.
 */
#include "dfe/core/ConversaoDFe.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ConversaoDFe, GenericRoutinesLastMatchWinsAndFailureGivesTheFirstValue)
{
    enum E { a, b, c };
    bool ok = false;
    // Each string of the first list is compared with the text, and the value at the same index in
    // the second list is returned for the last match: here index 2 gives c.
    EXPECT_EQ(StrToEnumerado(ok, QStringLiteral("X"), {"x", "y", "X"}, {a, b, c}), c);
    EXPECT_TRUE(ok);
    // Without a match the result is the first entry of the value list, b rather than the enum's
    // first enumerator a, and ok is false.
    EXPECT_EQ(StrToEnumerado(ok, QStringLiteral("z"), {"y", "x"}, {b, c}), b);
    EXPECT_FALSE(ok);
    // The reverse lookup also keeps the last match: a stands at indexes 0 and 2, so the string at
    // index 2, "3", is returned.
    EXPECT_EQ(EnumeradoToStr(a, {"", "1", "3"}, {a, b, a}), QStringLiteral("3"));
    // A value absent from the list gives an empty string.
    EXPECT_EQ(EnumeradoToStr(c, {"1"}, {a}), QString());
}

TEST(ConversaoDFe, LegacyReaders)
{
    // One row per reader; each lambda casts its reader's enum to int so that readers of different
    // enum types fit one table.
    struct Caso
    {
        const char *nome;
        std::function<int(bool &)> ler;
        int valor;
        bool ok;
    };
    // Rows with ok false pin the fallback on failure ("x" for tpAmb, "01" for CST, the one-digit
    // "1" for modal). The lower-case "20part" row shows the suffix is read in that case, and an
    // empty string is accepted with ok true for CSOSN, origin and integration.
    const Caso casos[] = {
        {"tpAmb 2", [](bool &ok) { return int(dfStrToTpAmb(ok, QStringLiteral("2"))); }, taHomologacao, true},
        {"tpAmb x", [](bool &ok) { return int(dfStrToTpAmb(ok, QStringLiteral("x"))); }, taProducao, false},
        {"CSOSN vazio", [](bool &ok) { return int(dfStrToCSOSNIcms(ok, QString())); }, csosnVazio, true},
        {"indicadorEx 0", [](bool &ok) { return int(dfStrToIndicadorEx(ok, QStringLiteral("0"))); }, indExNao, true},
        {"indicadorEx 2", [](bool &ok) { return int(dfStrToIndicadorEx(ok, QStringLiteral("2"))); }, indExNenhum, false},
        {"regTrib 0", [](bool &ok) { return int(dfStrToRegTribISSQN(ok, QStringLiteral("0"))); }, rtNenhum, true},
        {"regTrib 9", [](bool &ok) { return int(dfStrToRegTribISSQN(ok, QStringLiteral("9"))); }, rtNenhum, false},
        {"CST 90PART", [](bool &ok) { return int(dfStrToCSTICMS(ok, QStringLiteral("90PART"))); }, cstPart90, true},
        {"CST 01", [](bool &ok) { return int(dfStrToCSTICMS(ok, QStringLiteral("01"))); }, cstVazio, false},
        {"CST 20part", [](bool &ok) { return int(dfStrToCSTICMS(ok, QStringLiteral("20part"))); }, cstPart20, true},
        {"PIS 99", [](bool &ok) { return int(dfStrToCSTPIS(ok, QStringLiteral("99"))); }, pis99, true},
        {"COFINS 49", [](bool &ok) { return int(dfStrToCSTCOFINS(ok, QStringLiteral("49"))); }, cof49, true},
        {"modal 1", [](bool &ok) { return int(dfStrToTpModal(ok, QStringLiteral("1"))); }, mdRodoviario, false},
        {"origem vazia", [](bool &ok) { return int(dfStrToOrig(ok, QString())); }, oeVazio, true},
        {"situacao 3", [](bool &ok) { return int(dfStrToSituacaoDFe(ok, QStringLiteral("3"))); }, sit3, true},
        {"emissao 9", [](bool &ok) { return int(dfStrToTpEmis(ok, QStringLiteral("9"))); }, teOffLine, true},
        {"impressao 6", [](bool &ok) { return int(dfStrToTpImp(ok, QStringLiteral("6"))); }, tiSimplificadoTipo2, true},
        {"integra vazio", [](bool &ok) { return int(dfStrToTpIntegra(ok, QString())); }, tpiNenhum, true},
        {"indIEDest 9", [](bool &ok) { return int(dfStrToIndIEDest(ok, QStringLiteral("9"))); }, ie9, true},
        {"tpNF 1", [](bool &ok) { return int(dfStrToTpNF(ok, QStringLiteral("1"))); }, tnfSaida, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // ok starts opposite to the expected flag, so the check below passes only if the reader
        // wrote ok itself.
        bool ok = !c.ok;
        EXPECT_EQ(c.ler(ok), c.valor);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(ConversaoDFe, LegacyWriters)
{
    // Variant codes write their base code: cstPart90 and cst91 both give "90", and cstPart20 gives
    // "20".
    EXPECT_EQ(dfCSTICMSToStr(cstPart90), QStringLiteral("90"));
    EXPECT_EQ(dfCSTICMSToStr(cst91), QStringLiteral("90"));
    // cst01 comes out as an empty string from this writer.
    EXPECT_EQ(dfCSTICMSToStr(cst01), QString());
    EXPECT_EQ(dfCSTICMSToStr(cstPart20), QStringLiteral("20"));
    EXPECT_EQ(dfCSOSNIcmsToStr(csosn900), QStringLiteral("900"));
    EXPECT_EQ(dfCSTPISToStr(pis75), QStringLiteral("75"));
    EXPECT_EQ(dfOrigToStr(oe8), QStringLiteral("8"));
    EXPECT_EQ(dfTpEmisToStr(teSVCRS), QStringLiteral("7"));
    EXPECT_EQ(dfTpModalToStr(mdDutoviario), QStringLiteral("05"));
    EXPECT_EQ(dfTpNFToStr(tnfEntrada), QStringLiteral("0"));
    EXPECT_EQ(dfTpAmbToStr(taProducao), QStringLiteral("1"));
}

TEST(ConversaoDFe, EventCodesAndNames)
{
    EXPECT_EQ(dfTpEventoToStr(teCCe), QStringLiteral("110110"));
    EXPECT_EQ(dfTpEventoToStr(teSolicApropCredPres), QStringLiteral("211110"));
    EXPECT_EQ(dfTpEventoToStr(tePerecPerdaRouboFurtoTranspContratAqu), QStringLiteral("211124"));
    EXPECT_EQ(dfTpEventoToDescStr(teCCe), QStringLiteral("CCe"));
    EXPECT_EQ(dfTpEventoToDescStr(teNaoMapeado), QStringLiteral("NaoMapeado"));
    EXPECT_EQ(dfTpEventoToDescStr(teCancelamentoPorSubstituicao), QStringLiteral("CancelamentoPorSubstituicao"));
    EXPECT_EQ(dfTpEventoToDescStr(teCancVinculoPgto), QStringLiteral("CancVinculoPgto"));
    EXPECT_EQ(dfTpEventoToDescStr(teAlteracaoPoltrona), QStringLiteral("AlteracaoPoltrona"));
    EXPECT_EQ(dfTpEventoToDescStr(teExcessoBagagem), QStringLiteral("ExcessoBagagem"));
    EXPECT_EQ(dfTpEventoToDescStr(teCancPrestDesacordo), QStringLiteral("CancPrestDesacordo"));
    EXPECT_EQ(dfTpEventoToDescStr(teConcFinanceira), QStringLiteral("ConcFinanceira"));
    // These event kinds have no description and give an empty string; streaming the enum value
    // names the failing case.
    for (TdfTpEvento semNome : {teComprEntrega, teCancComprEntrega, teInclusaoDFe, teAutorizadoSubstituicao,
                                teAutorizadoAjuste, teLiberacaoPrazoCancelado, tePagamentoOperacao,
                                teConfirmaServMDFe, teAlteracaoPagtoServMDFe, teInsucessoEntregaNFe,
                                teCancInsucessoEntregaNFe})
        EXPECT_EQ(dfTpEventoToDescStr(semNome), QString()) << semNome;
}

TEST(ConversaoDFe, StateCodes)
{
    EXPECT_EQ(CodigoUFParaSigla(35), QStringLiteral("SP"));
    EXPECT_EQ(CodigoUFParaSigla(12), QStringLiteral("AC"));
    EXPECT_EQ(CodigoUFParaSigla(17), QStringLiteral("TO"));
    EXPECT_EQ(CodigoUFParaSigla(99), QString());
}

TEST(ConversaoDFe, SchemaNames)
{
    // Lookup tolerates a version suffix from "_v" on, a file extension, an existing "sch" prefix
    // and any letter case.
    EXPECT_EQ(StrToSchemaDFe(QStringLiteral("procNFe_v4.00.xsd")), schprocNFe);
    EXPECT_EQ(StrToSchemaDFe(QStringLiteral("resNFe_v1.01")), schresNFe);
    EXPECT_EQ(StrToSchemaDFe(QStringLiteral("schresEvento")), schresEvento);
    EXPECT_EQ(StrToSchemaDFe(QStringLiteral("PROCCTESIMP")), schprocCTeSimp);
    try {
        // The name in the message shows the normalisation: "abc_v1" loses "_v1" and gains the
        // "sch" prefix before the table lookup fails.
        StrToSchemaDFe(QStringLiteral("abc_v1"));
        FAIL();
    } catch (const ERURoException &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("\"schabc\" não é um valor TSchemaDFe válido."));
    }
}

// Stub readers ignore the text and return a fixed kind, so the result tells which registration
// answered.
TdfTpEvento conversorA(bool &ok, const QString &)
{
    ok = true;
    return teCCe;
}

TdfTpEvento conversorB(bool &ok, const QString &)
{
    ok = true;
    return teCancelamento;
}

TEST(ConversaoDFe, EventReaderRegistryKeepsTheFirstPerKind)
{
    // Both registrations use the same kind in different case. The lookup in a third case gets
    // conversorA's result, so kinds are matched without regard to case and the first registration
    // is kept.
    RegisterStrToTpEventoDFe(conversorA, QStringLiteral("testedfe"));
    RegisterStrToTpEventoDFe(conversorB, QStringLiteral("TesteDFe"));
    bool ok = false;
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("110110"), QStringLiteral("TESTEDFE")), teCCe);
    EXPECT_TRUE(ok);
    // A kind with no registered reader gives teNaoMapeado with ok false.
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("110110"), QStringLiteral("semregistro")), teNaoMapeado);
    EXPECT_FALSE(ok);
}

} // namespace
