/*
 * Checks the conversions between model, layout version, QR-code version, layout, service and
 * schema enums and their text or number forms. Text-to-enum lookups report success through a bool
 * and fall back to a fixed value when they fail. Number-to-version conversion maps ranges and
 * always succeeds. Service names resolve to layouts, layouts to schemas, and schemas to base names
 * or event file names.
 */
#include "dfe/nfe/VersoesNFe.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(VersoesNFe, ModelsAndVersions)
{
    EXPECT_EQ(ModeloDFToStr(moNFe), QStringLiteral("55"));
    EXPECT_EQ(ModeloDFToStr(moNFCe), QStringLiteral("65"));
    EXPECT_EQ(ModeloDFToNome(moNFe), QStringLiteral("NFe"));
    EXPECT_EQ(ModeloDFToNome(moNFCe), QStringLiteral("NFCe"));
    bool ok = false;
    EXPECT_EQ(StrToModeloDF(ok, QStringLiteral("65")), moNFCe);
    EXPECT_TRUE(ok);
    // An unknown model falls back to moNFe with ok cleared, so a caller must test ok.
    EXPECT_EQ(StrToModeloDF(ok, QStringLiteral("57")), moNFe);
    EXPECT_FALSE(ok);

    const struct
    {
        TdfVersaoDF versao;
        const char *texto;
        double numero;
    } versoes[] = {{ve200, "2.00", 2.0}, {ve300, "3.00", 3.0}, {ve310, "3.10", 3.1}, {ve400, "4.00", 4.0}};
    for (const auto &v : versoes) {
        EXPECT_EQ(VersaoDFToStr(v.versao), QLatin1String(v.texto));
        // The exact double comparison works only because each version maps to one fixed number,
        // and that number must convert back to the same enum.
        EXPECT_EQ(VersaoDFToDbl(v.versao), v.numero);
        EXPECT_EQ(DblToVersaoDF(ok, VersaoDFToDbl(v.versao)), v.versao) << v.texto;
    }

    const struct
    {
        double numero;
        TdfVersaoDF versao;
    } faixas[] = {{0, ve200},    {2.0, ve200},   {2.99, ve200}, {3.0, ve300}, {3.0999, ve300},
                  {3.1, ve310},  {3.99, ve310},  {4.0, ve400},  {5, ve400},   {-1, ve200}};
    for (const auto &f : faixas) {
        // ok is cleared before each call, so a pass proves the conversion itself sets it for every
        // number.
        ok = false;
        EXPECT_EQ(DblToVersaoDF(ok, f.numero), f.versao) << f.numero;
        EXPECT_TRUE(ok);
    }

    EXPECT_EQ(VersaoQrCodeToDbl(veqr000), 0.0);
    EXPECT_EQ(VersaoQrCodeToDbl(veqr100), 1.0);
    EXPECT_EQ(VersaoQrCodeToDbl(veqr200), 2.0);
    EXPECT_EQ(VersaoQrCodeToDbl(veqr300), 3.0);
}

TEST(VersoesNFe, LayoutsServicesAndSchemas)
{
    const struct
    {
        TLayOutNFe layout;
        const char *servico;
        TSchemaNFe schema;
        const char *nomeSchema;
    } casos[] = {
        {LayNfeRecepcao, "NfeRecepcao", schNfe, "Nfe"},
        {LayNfeRetRecepcao, "NfeRetRecepcao", schconsReciNFe, "consReciNFe"},
        {LayNfeCancelamento, "NfeCancelamento", schcancNFe, "cancNFe"},
        {LayNfeInutilizacao, "NfeInutilizacao", schInutNFe, "InutNFe"},
        {LayNfeConsultaProtocolo, "NfeConsultaProtocolo", schconsSitNFe, "consSitNFe"},
        {LayNfeStatusServico, "NfeStatusServico", schconsStatServ, "consStatServ"},
        {LayNfeConsultaCadastro, "NfeConsultaCadastro", schconsCad, "consCad"},
        {LayNfeRecepcaoEvento, "RecepcaoEvento", schenvEvento, "envEvento"},
        {LayNfeEvento, "RecepcaoEvento", schenvEvento, "envEvento"},
        {LayNfeEventoAN, "RecepcaoEvento", schenvEvento, "envEvento"},
        {LayNfeConsultaDest, "NfeConsultaDest", schconsNFeDest, "consNFeDest"},
        {LayNfeDownloadNF, "NfeDownloadNF", schdownloadNFe, "downloadNFe"},
        {LayNfeAutorizacao, "NfeAutorizacao", schNfe, "Nfe"},
        {LayNfeRetAutorizacao, "NfeRetAutorizacao", schretEnviNFe, "retEnviNFe"},
        {LayAdministrarCSCNFCe, "AdministrarCSCNFCe", schadmCscNFCe, "admCscNFCe"},
        {LayNFeDistribuicaoDFe, "NFeDistribuicaoDFe", schdistDFeInt, "distDFeInt"},
        {LayEventoEPEC, "EventoEPEC", scheventoEPEC, "eventoEPEC"},
        {LayURLQRCode, "", schErro, "Erro"},
        {LayURLConsultaNFe, "", schErro, "Erro"},
        {LayURLConsultaNFCe, "", schErro, "Erro"},
    };
    for (const auto &c : casos) {
        // The layout's number tags each failure, since the loop shares one assertion site.
        SCOPED_TRACE(int(c.layout));
        EXPECT_EQ(LayOutToServico(c.layout), QLatin1String(c.servico));
        EXPECT_EQ(LayOutToSchema(c.layout), c.schema);
        EXPECT_EQ(SchemaNFeToStr(c.schema), QLatin1String(c.nomeSchema));
    }

    // The component's chain from a service name to a schema base name.
    auto schemaDoServico = [](const QString &servico) {
        bool ok = false;
        const TLayOutNFe layout = ServicoToLayOut(ok, servico);
        // Any name the lookup rejects yields an empty string instead of the fallback layout's
        // schema.
        return ok ? SchemaNFeToStr(LayOutToSchema(layout)) : QString();
    };
    EXPECT_EQ(schemaDoServico(QStringLiteral("NfeStatusServico")), QStringLiteral("consStatServ"));
    // A lower-case name still resolves, so the lookup ignores case.
    EXPECT_EQ(schemaDoServico(QStringLiteral("nfeautorizacao")), QStringLiteral("Nfe"));
    EXPECT_EQ(schemaDoServico(QStringLiteral("NfeQualquer")), QString());
    // An empty name must fail the lookup, otherwise an address layout's empty service would give
    // "Erro" here.
    EXPECT_EQ(schemaDoServico(QString()), QString());  // the address layouts have no service name

    bool ok = false;
    // Of the three layouts sharing this service name, the lookup returns LayNfeEventoAN.
    EXPECT_EQ(ServicoToLayOut(ok, QStringLiteral("recepcaoevento")), LayNfeEventoAN);
    EXPECT_TRUE(ok);
    // An unknown name returns LayNfeRecepcao with ok false.
    EXPECT_EQ(ServicoToLayOut(ok, QStringLiteral("Inexistente")), LayNfeRecepcao);
    EXPECT_FALSE(ok);

    // These two schemas have names even though no layout above maps to them.
    EXPECT_EQ(SchemaNFeToStr(schInsucessoEntregaNFe), QStringLiteral("InsucessoEntregaNFe"));
    EXPECT_EQ(SchemaNFeToStr(schAtualizacaoDataPrevisaoEntrega), QStringLiteral("AtualizacaoDataPrevisaoEntrega"));
}

TEST(VersoesNFe, EventSchemaNames)
{
    const struct
    {
        TSchemaNFe schema;
        const char *nome;
    } casos[] = {
        {schCancGenerico, "e110001"}, {schEnvCCe, "e110110"}, {schcancNFe, "e110111"}, {schCancSubst, "e110112"},
        {schEnvEPEC, "e110140"}, {schPedProrrog1, "e111500"}, {schPedProrrog2, "e111501"},
        {schCanPedProrrog1, "e111502"}, {schCanPedProrrog2, "e111503"}, {schManifDestConfirmacao, "e210200"},
        {schManifDestCiencia, "e210210"}, {schManifDestDesconhecimento, "e210220"},
        {schManifDestOperNaoRealizada, "e210240"}, {schCompEntrega, "e110130"}, {schCancCompEntrega, "e110131"},
        {schAtorInteressadoNFe, "e110150"}, {schInsucessoEntregaNFe, "e110192"},
        {schCancInsucessoEntregaNFe, "e110193"}, {schConcFinanceira, "e110750"}, {schCancConcFinanceira, "e110751"},
        {schPagIntegLibCredPresAdq, "e112110"}, {schImporALCZFM, "e112120"},
        {schPerecPerdaRouboFurtoTranspContratFornec, "e112130"}, {schFornecNaoRealizPagAntec, "e112140"},
        {schSolicApropCredPres, "e211110"}, {schDestItemConsPessoal, "e211120"},
        {schPerecPerdaRouboFurtoTranspContratAqu, "e211124"}, {schAceiteDebitoApuracaoNotaCredito, "e211128"},
        {schImobilizacaoItem, "e211130"}, {schSolicApropCredCombustivel, "e211140"},
        {schSolicApropCredBensServicos, "e211150"}, {schManifPedTransfCredIBSSucessao, "e212110"},
        {schManifPedTransfCredCBSSucessao, "e212120"}, {schAtualizacaoDataPrevisaoEntrega, "e112150"},
        // Not event schemas.
        {schEnvEventoCancNFe, ""}, {schErro, ""}, {schNfe, ""}, {schenvEvento, ""}, {schEnvConfRecebto, ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TipoEventoToSchemaStr(c.schema), QLatin1String(c.nome)) << int(c.schema);
}

} // namespace
