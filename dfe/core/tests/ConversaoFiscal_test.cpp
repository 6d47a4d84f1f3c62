/*
 * Tests the typed fiscal converters. Each writer maps an enum value to its schema code, and each
 * reader maps a code back, comparing the text exactly and throwing ERURoException that names the
 * type and quotes the rejected text. Round trips from 0 to each enum's last enumerator check every
 * table. The tax-reform CST reader accepts any three digits and keeps unnamed codes as offsets
 * from cstibsSemNome. The Simples Nacional CSOSN values map onto group suffixes shared by related
 * codes.
 */
#include "dfe/core/ConversaoFiscal.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ConversaoFiscal, CodesWrittenByValue)
{
    EXPECT_EQ(TipoAmbienteToStr(taHomologacao), QStringLiteral("2"));
    // The Nenhum and Vazio values write an empty string, whereas rtNenhum has the code "0".
    EXPECT_EQ(IndicadorExToStr(indExNenhum), QString());
    EXPECT_EQ(RegTribISSQNToStr(rtNenhum), QStringLiteral("0"));
    EXPECT_EQ(ModalToStr(mdMultimodal), QStringLiteral("06"));
    EXPECT_EQ(OrigemMercadoriaToStr(oeVazio), QString());
    EXPECT_EQ(CSTPisToStr(pis49), QStringLiteral("49"));
    EXPECT_EQ(CSTCofinsToStr(cof99), QStringLiteral("99"));
    EXPECT_EQ(CSTIBSCBSToStr(cstibs830), QStringLiteral("830"));
    EXPECT_EQ(cCredPresToStr(cp13), QStringLiteral("13"));
    EXPECT_EQ(UnidMedToStr(umMMBTU), QStringLiteral("05"));
    // teNaoMapeado writes "-99999" rather than an empty string.
    EXPECT_EQ(TipoEventoToStr(teNaoMapeado), QStringLiteral("-99999"));
    EXPECT_EQ(TipoEventoToStr(teCTeAutorizado), QStringLiteral("000000"));
    EXPECT_EQ(TipoEventoToStr(tePerecPerdaRouboFurtoTranspContratAqu), QStringLiteral("211124"));
    EXPECT_EQ(TipoEventoToStr(teCancVinculoPgto), QStringLiteral("110301"));
}

TEST(ConversaoFiscal, CstIcmsReadsVariantsAndWritesTheirBaseCode)
{
    struct Caso
    {
        TCSTIcms valor;
        const char *lido;
        const char *escrito;
    };
    // cst91 and the part and rep variants read from their own text but write the base code of
    // their group, so for them the round trip is not the identity.
    const Caso casos[] = {
        {cstVazio, "", ""},       {cst00, "00", "00"},         {cst91, "91", "90"},
        {cstICMSSN, "SN", "SN"},  {cstPart10, "10part", "10"}, {cstPart90, "90part", "90"},
        {cstRep41, "41rep", "41"}, {cstRep60, "60rep", "60"},  {cst61, "61", "61"},
        {cst74, "74", "74"},      {cstPart20, "20part", "20"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.lido);
        EXPECT_EQ(CSTIcmsToStr(c.valor), QString::fromLatin1(c.escrito));
        EXPECT_EQ(StrToCSTIcms(QString::fromLatin1(c.lido)), c.valor);
    }
    // The plain code reads as cst10, not cstPart10: only the suffixed text selects the variant.
    EXPECT_EQ(StrToCSTIcms(QStringLiteral("10")), cst10);
}

TEST(ConversaoFiscal, ReadersCompareExactlyAndRaiseWithTheTypeName)
{
    EXPECT_EQ(StrToTipoAmbiente(QStringLiteral("2")), taHomologacao);
    // Empty text reads as the none value for these types; StrToIndicador, below, rejects it
    // instead.
    EXPECT_EQ(StrToIndicadorEx(QString()), indExNenhum);
    EXPECT_EQ(StrTotpEnteGov(QString()), tegNenhum);
    EXPECT_EQ(StrToCSTIBSCBS(QString()), cstibsNenhum);
    EXPECT_EQ(StrToModal(QStringLiteral("02")), mdAereo);

    struct Caso
    {
        std::function<void()> ler;
        const char *mensagem;
    };
    // "sn" fails where "SN" passes and " 00" fails where "00" passes, so the readers neither fold
    // case nor trim; the message ends with the text exactly as given.
    const Caso casos[] = {
        {[] { StrToTipoAmbiente(QStringLiteral("3")); }, "Valor string inválido para TRURoTipoAmbiente: 3"},
        {[] { StrToModal(QStringLiteral("1")); }, "Valor string inválido para TModal: 1"},
        {[] { StrToCSTIcms(QStringLiteral("sn")); }, "Valor string inválido para TCSTIcms: sn"},
        {[] { StrToCSTIcms(QStringLiteral(" 00")); }, "Valor string inválido para TCSTIcms:  00"},
        {[] { StrToIndicador(QString()); }, "Valor string inválido para TIndicador: "},
        {[] { StrTocCredPres(QStringLiteral("1")); }, "Valor string inválido para TcCredPres: 1"},
        {[] { StrToTipoEmissao(QStringLiteral("0")); }, "Valor string inválido para TRURoTipoEmissao: 0"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        try {
            c.ler();
            // ADD_FAILURE instead of FAIL, so the loop goes on with the next case rather than
            // leaving the test.
            ADD_FAILURE() << "no exception";
        } catch (const ERURoException &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
    }
}

// Each loop casts every int from 0 up to a named enumerator, which relies on each enum's values
// running without gaps from 0.
TEST(ConversaoFiscal, EveryTypedReaderInvertsItsWriter)
{
    // A round trip over each table catches a code out of place.
    for (int i = 0; i <= tiSimplificadoTipo2; ++i)
        EXPECT_EQ(StrToTipoImpressao(TipoImpressaoToStr(TRURoTipoImpressao(i))), i);
    for (int i = 0; i <= pe4; ++i)
        EXPECT_EQ(StrToProcessoEmissao(ProcessoEmissaoToStr(TRURoProcessoEmissao(i))), i);
    for (int i = 0; i <= tr06; ++i)
        EXPECT_EQ(StrToTipoRodado(TipoRodadoToStr(TTipoRodado(i))), i);
    for (int i = 0; i <= tc05; ++i)
        EXPECT_EQ(StrToTipoCarroceria(TipoCarroceriaToStr(TTipoCarroceria(i))), i);
    for (int i = 0; i <= ut7; ++i)
        EXPECT_EQ(StrToUnidTransp(UnidTranspToStr(TUnidTransp(i))), i);
    for (int i = 0; i <= uc4; ++i)
        EXPECT_EQ(StrToUnidCarga(UnidCargaToStr(TUnidCarga(i))), i);
    for (int i = 0; i <= tp2; ++i)
        EXPECT_EQ(StrTotpProp(tpPropToStr(TtpProp(i))), i);
    for (int i = 0; i <= tnav1; ++i)
        EXPECT_EQ(StrToTipoNavegacao(TipoNavegacaoToStr(TTipoNavegacao(i))), i);
    for (int i = 0; i <= ie9; ++i)
        EXPECT_EQ(StrToindIEDest(indIEDestToStr(TindIEDest(i))), i);
    for (int i = 0; i <= tog4; ++i)
        EXPECT_EQ(StrTotpOperGov(tpOperGovToStr(TtpOperGov(i))), i);
    for (int i = 0; i <= teg6; ++i)
        EXPECT_EQ(StrTotpEnteGov(tpEnteGovToStr(TtpEnteGov(i))), i);
    for (int i = 0; i <= cp13; ++i)
        EXPECT_EQ(StrTocCredPres(cCredPresToStr(TcCredPres(i))), i);
    for (int i = 0; i <= ia1; ++i)
        EXPECT_EQ(StrToIndAceitacao(IndAceitacaoToStr(TIndAceitacao(i))), i);
    for (int i = 0; i <= alc1; ++i)
        EXPECT_EQ(StrTotpALCZFMCBS(tpALCZFMCBSToStr(TtpALCZFMCBS(i))), i);
    for (int i = 0; i <= cstibs830; ++i)
        EXPECT_EQ(StrToCSTIBSCBS(CSTIBSCBSToStr(TCSTIBSCBS(i))), i);
    for (int i = 0; i <= indNao; ++i)
        EXPECT_EQ(StrToIndicador(IndicadorToStr(TIndicador(i))), i);
}

TEST(ConversaoFiscal, EveryThreeDigitTaxReformCstReadsAndWritesBackUnchanged)
{
    // The schema takes any three digits; the table's names stay where they exist.
    for (int n = 0; n < 1000; ++n) {
        // Zero-padded to three digits, so 7 becomes "007".
        const QString codigo = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        // Every string from "000" to "999" must read without throwing and write back as the same
        // text.
        const TCSTIBSCBS lido = StrToCSTIBSCBS(codigo);
        EXPECT_EQ(CSTIBSCBSToStr(lido), codigo);
    }
    EXPECT_EQ(StrToCSTIBSCBS(QStringLiteral("410")), cstibs410);
    EXPECT_EQ(StrToCSTIBSCBS(QStringLiteral("000")), cstibs000);
    // "100" has no named enumerator, so it reads as cstibsSemNome plus the number.
    EXPECT_EQ(StrToCSTIBSCBS(QStringLiteral("100")), TCSTIBSCBS(cstibsSemNome + 100));
    EXPECT_EQ(CSTIBSCBSToStr(cstibsNenhum), QString());

    // Refused: too few and too many digits, a letter in place of a digit, a leading space and a
    // sign.
    for (const char *recusado : {"99", "1000", "1O0", " 100", "-10"}) {
        try {
            StrToCSTIBSCBS(QString::fromLatin1(recusado));
            ADD_FAILURE() << recusado;
        } catch (const ERURoException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Valor string inválido para TCSTIBSCBS: ") + QLatin1StringView(recusado));
        }
    }
}

TEST(ConversaoFiscal, SimplesNacionalGroupSuffix)
{
    // csosn103, csosn300 and csosn400 share the "102" group and csosn203 the "202" group;
    // csosnVazio has no suffix.
    const std::pair<TCSOSNIcms, const char *> casos[] = {
        {csosnVazio, ""},     {csosn101, "101"}, {csosn102, "102"}, {csosn103, "102"},
        {csosn201, "201"},    {csosn202, "202"}, {csosn203, "202"}, {csosn300, "102"},
        {csosn400, "102"},    {csosn500, "500"}, {csosn900, "900"},
    };
    for (const auto &[valor, sufixo] : casos)
        EXPECT_EQ(CSOSNToSufixoGrupo(valor), QString::fromLatin1(sufixo)) << valor;
    // The code itself stays distinct; only the group suffix merges.
    EXPECT_EQ(CSOSNToStr(csosn203), QStringLiteral("203"));
}

} // namespace
