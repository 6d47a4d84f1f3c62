// The CT-e component and its settings: defaults and INI keys, folders, the
// services-table key and lookups, the QR code, schema names, the count
// limits of a batch before anything is signed, the situation query and the
// link with the DACTE.

#include "ApoioComponenteCTe.h"
#include "platform/util/ArquivoIni.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/cte/ERURoCTeException.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TRURoCTeDACTEClass.h"
#include "tests/support/QtPrinters.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace ctecomponente;

namespace {

// Services table read by the component: each section is named from a services key, and SP holds a
// status entry for 4.00 and one for 3.00 so that the version picks the address. The three QR URLs
// differ in their endings (one with no query, one ending in '?', one that already has a parameter)
// so the separator rule can be seen.
const QString tabelaTeste = QStringLiteral(R"INI(
[CTe_SP_H]
CTeStatusServico_4.00=https://sp.local/status4
CTeStatusServico_3.00=https://sp.local/status3
CTeRecepcaoOS_4.00=https://sp.local/os
URL-QRCode=https://sp.local/qrcode
[CTe_PR_H]
URL-QRCode=https://pr.local/qrcode?
[CTe_SVC-SP_H]
CTeStatusServico_4.00=https://svcsp.local/status
[CTe_SVC-RS_H]
CTeStatusServico_4.00=https://svcrs.local/status
[CTe_RJ_H]
URL-QRCode=https://rj.local/qrcode?x=1
)INI");

// What reaches the web-service set.
class ServicosGravados : public ConjuntoServicosCTe
{
public:
    // Counts each clearing; after one accepted send of 50 documents the batch test expects 4.
    void LimparEnvio() override { ++limpezas; }
    // Records the lot and the synchronous flag as text. A bool goes through arg as a number, so
    // true is written as 1, which is the form the query test expects.
    bool Envia(const QString &Lote, bool Sincrono) override
    {
        envios << QStringLiteral("Envia %1 %2").arg(Lote).arg(Sincrono);
        return true;
    }
    bool EnviarOS(const QString &Lote) override
    {
        envios << QStringLiteral("EnviarOS ") + Lote;
        return true;
    }
    void Consultar(const QString &Chave, bool ExtrairEventos) override
    {
        envios << QStringLiteral("Consultar %1 %2").arg(Chave).arg(ExtrairEventos);
    }

    // Compared against an exact count, so any extra clearing changes test results.
    int limpezas = 0;
    // Calls in the order they reached the set. The batch test checks that this stays empty when a
    // limit is broken.
    QStringList envios;
};

// A main schema that takes any document: the batch tests look at the
// sending, not at the content.
QString pastaSchemasPermissivos(const QString &base)
{
    // The schemas go in a "schemas" subfolder of the given base, which is created if absent.
    const QString pasta = base + QStringLiteral("/schemas");
    QDir().mkpath(pasta);
    // The file name uses the element name in lower case (cte_v4.00.xsd, cteos_v4.00.xsd), while
    // the root element keeps its case.
    for (const char *elemento : {"CTe", "CTeOS"}) {
        gravarTexto(pasta + QStringLiteral("/") + QLatin1StringView(elemento).toString().toLower() +
                        QStringLiteral("_v4.00.xsd"),
                    QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                                   "targetNamespace=\"http://www.portalfiscal.inf.br/cte\" elementFormDefault=\"qualified\">"
                                   "<xs:element name=\"%1\"><xs:complexType><xs:sequence>"
                                   "<xs:any processContents=\"skip\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"
                                   "</xs:sequence><xs:anyAttribute processContents=\"skip\"/></xs:complexType></xs:element>"
                                   "</xs:schema>")
                        .arg(QLatin1StringView(elemento)));
    }
    // The caller hands this folder to SetPathSchemas, so validation resolves the main schemas
    // here.
    return pasta;
}

// Checks defaults, then a write and read round trip through the INI section named by SessaoIni.
TEST(ConfiguracoesCTe, DefaultsModelCodesAndIniKeys)
{
    TConfiguracoesCTe conf;
    EXPECT_EQ(conf.SessaoIni, QStringLiteral("CTe"));
    EXPECT_EQ(conf.WebServices()->ResourceName, QStringLiteral("RURoCTeServicos"));
    TGeralConfCTe *geral = conf.GetGeral();
    EXPECT_EQ(geral->ModeloDF(), moCTe);
    EXPECT_EQ(geral->ModeloDFCodigo(), 57);
    EXPECT_EQ(geral->VersaoDF(), ve400);
    TArquivosConfCTe *arq = conf.GetArquivos();
    EXPECT_FALSE(arq->EmissaoPathCTe || arq->SalvarEvento || arq->SalvarApenasCTeProcessados ||
                 arq->NormatizarMunicipios);
    EXPECT_TRUE(arq->PathCTe.isEmpty() && arq->PathInu.isEmpty() && arq->PathEvento.isEmpty() &&
                arq->PathArquivoMunicipios.isEmpty());

    // moCTeSimp shares code 57 with moCTe, so the code alone cannot tell these two models apart.
    const std::pair<TModeloCTe, int> codigos[] = {{moCTe, 57}, {moGTVe, 64}, {moCTeOS, 67}, {moCTeSimp, 57}};
    for (const auto &[modelo, codigo] : codigos) {
        geral->SetModeloDF(modelo);
        EXPECT_EQ(geral->ModeloDFCodigo(), codigo) << modelo;
    }

    geral->SetModeloDF(moCTeOS);
    geral->SetVersaoDF(ve300);
    // Every flag is set to the opposite of its default, so the read-back proves each value was
    // actually stored.
    arq->EmissaoPathCTe = arq->SalvarEvento = arq->SalvarApenasCTeProcessados = arq->NormatizarMunicipios = true;
    arq->PathCTe = QStringLiteral("/x/cte");
    arq->PathInu = QStringLiteral("/x/inu");
    arq->PathEvento = QStringLiteral("/x/eve");
    arq->PathArquivoMunicipios = QStringLiteral("/x/mun");
    kv::ArquivoIni ini;
    conf.GravarIni(ini);
    // All ten keys must exist under the "CTe" section after GravarIni.
    for (const char *chave : {"ModeloDF", "VersaoDF", "SalvarEvento", "SalvarApenasCTeProcessados", "EmissaoPathCTe",
                              "NormatizarMunicipios", "PathCTe", "PathInu", "PathEvento", "PathArquivoMunicipios"})
        EXPECT_TRUE(ini.ValueExists(QStringLiteral("CTe"), QLatin1StringView(chave))) << chave;

    // A fresh object reads the file, so the expected values can only come from the INI.
    TConfiguracoesCTe lida;
    lida.LerIni(ini);
    EXPECT_EQ(lida.GetGeral()->ModeloDF(), moCTeOS);
    EXPECT_EQ(lida.GetGeral()->ModeloDFCodigo(), 67);
    EXPECT_EQ(lida.GetGeral()->VersaoDF(), ve300);
    EXPECT_TRUE(lida.GetArquivos()->EmissaoPathCTe && lida.GetArquivos()->SalvarApenasCTeProcessados &&
                lida.GetArquivos()->SalvarEvento && lida.GetArquivos()->NormatizarMunicipios);
    EXPECT_EQ(lida.GetArquivos()->PathEvento, QStringLiteral("/x/eve"));
    EXPECT_EQ(lida.GetArquivos()->PathArquivoMunicipios, QStringLiteral("/x/mun"));

    // A hand-edited model beyond the list leaves the setting alone.
    ini.WriteInteger(QStringLiteral("CTe"), QStringLiteral("ModeloDF"), 9);
    // The same object reads again after model 9 was written; it must keep moCTeOS rather than take
    // an unknown value.
    lida.LerIni(ini);
    EXPECT_EQ(lida.GetGeral()->ModeloDF(), moCTeOS);
}

// With AdicionarLiteral on, each folder ends in a literal named after the model.
TEST(ConfiguracoesCTe, FoldersCarryTheModelLiteral)
{
    ComponenteDeTeste t;
    TArquivosConfCTe *arq = t.conf()->GetArquivos();
    arq->AdicionarLiteral = true;
    arq->PathInu = t.pasta.path() + QStringLiteral("/inu");
    arq->PathEvento = t.pasta.path() + QStringLiteral("/eve");
    t.conf()->GetGeral()->SetModeloDF(moCTeOS);
    const QDateTime data(QDate(2024, 3, 15), QTime(10, 0));
    const QString cnpj = QStringLiteral("11222333000181");
    // Code 0 falls back to the configured model (moCTeOS), so it gives "CTeOS" like code 67.
    const std::pair<int, const char *> casos[] = {{57, "CTe"}, {64, "GTVe"}, {67, "CTeOS"}, {0, "CTeOS"}};
    for (const auto &[modelo, literal] : casos) {
        const QString pasta = arq->PastaCTe(data, cnpj, QString(), modelo);
        EXPECT_TRUE(kv::comSeparadorFinal(pasta).endsWith(QLatin1Char('/') + QLatin1StringView(literal) + QLatin1Char('/')))
            << modelo << " " << pasta.toStdString();
    }
    // Inutilisation folders take the literal "Inu" instead of the model name.
    EXPECT_TRUE(kv::comSeparadorFinal(arq->PastaInutilizacao(cnpj, QString(), data)).endsWith(QStringLiteral("/Inu/")));
    const QString evento = arq->PastaEvento(teCCe, cnpj, QString(), data);
    EXPECT_TRUE(evento.endsWith(QStringLiteral("/Evento/CCe"))) << evento.toStdString();
    // PastaEvento creates the folder as well as naming it.
    EXPECT_TRUE(QDir(evento).exists());
}

TEST(ComponenteCTe, StatusCodesModelNamesAndSchemas)
{
    // Only 100 and 150 count as authorised and processed; 101, 151 and 155 count as cancelled. The
    // codes 110, 135 and 204 fall in neither group.
    for (int cStat : {100, 101, 110, 135, 150, 151, 155, 204}) {
        EXPECT_EQ(TRURoCTe::StatusAutorizado(cStat), cStat == 100 || cStat == 150) << cStat;
        EXPECT_EQ(TRURoCTe::StatusProcessado(cStat), cStat == 100 || cStat == 150) << cStat;
        EXPECT_EQ(TRURoCTe::StatusCancelado(cStat), cStat == 101 || cStat == 151 || cStat == 155) << cStat;
    }

    ComponenteDeTeste t;
    const std::pair<TModeloCTe, const char *> nomes[] = {
        {moCTe, "CTe"}, {moGTVe, "GTVe"}, {moCTeOS, "CTeOS"}, {moCTeSimp, "CTeSimp"}};
    for (const auto &[modelo, nome] : nomes) {
        t.conf()->GetGeral()->SetModeloDF(modelo);
        EXPECT_EQ(t.cte.GetNomeModeloDFe(), QLatin1StringView(nome));
    }
    EXPECT_EQ(t.cte.GetNameSpaceURI(), QStringLiteral("http://www.portalfiscal.inf.br/cte"));
    // Service names map to schema names; the QR entry and unknown names give an empty name and so
    // no schema.
    EXPECT_EQ(t.cte.NomeServicoToNomeSchema(QStringLiteral("CTeRecepcaoOS")), QStringLiteral("CTeOS"));
    EXPECT_EQ(t.cte.NomeServicoToNomeSchema(QStringLiteral("URL-QRCode")), QString());
    EXPECT_EQ(t.cte.NomeServicoToNomeSchema(QStringLiteral("Nenhum")), QString());
    // The file name is built from the schema folder, the name and the version with two decimals.
    EXPECT_EQ(t.cte.ArquivoSchema(LayCTeRecepcao, 4.0), pastaSchemasCTe() + QStringLiteral("/cte_v4.00.xsd"));
    EXPECT_EQ(t.cte.ArquivoSchema(LayCTeURLQRCode, 4.0), QString());
    EXPECT_EQ(t.cte.ArquivoSchemaEvento(schevCCeCTe, 4.0), pastaSchemasCTe() + QStringLiteral("/evCCeCTe_v4.00.xsd"));
    // Version 0 yields no event schema file.
    EXPECT_EQ(t.cte.ArquivoSchemaEvento(schevCCeCTe, 0), QString());

    struct CasoModal
    {
        const char *xml;
        TSchemaCTe schema;
    };
    // Modal detection: the self-closed <aereo/> is expected to give schErro while <aereo></aereo>
    // gives the air schema. Cases without versaoModal are still recognised, and XML with no modal
    // element gives schErro.
    const CasoModal modais[] = {
        {"<infModal versaoModal=\"4.00\"><rodo><RNTRC>1</RNTRC></rodo></infModal>", schcteModalRodoviario},
        {"<infModal versaoModal=\"4.00\"><rodoOS><TAF>1</TAF></rodoOS></infModal>", schcteModalRodoviarioOS},
        {"<infModal versaoModal=\"4.00\"><aereo/></infModal>", schErro},
        {"<infModal versaoModal=\"4.00\"><aereo></aereo></infModal>", schcteModalAereo},
        {"<infModal><aquav></aquav></infModal>", schcteModalAquaviario},
        {"<infModal><duto></duto></infModal>", schcteModalDutoviario},
        {"<infModal><ferrov></ferrov></infModal>", schcteModalFerroviario},
        {"<infModal><multimodal></multimodal></infModal>", schcteMultiModal},
        {"<ide/>", schErro},
    };
    for (const CasoModal &k : modais)
        EXPECT_EQ(TRURoCTe::SchemaDoModal(QLatin1StringView(k.xml)), k.schema) << k.xml;
    // Uses the first case, a road modal, to check the resulting file name.
    EXPECT_EQ(t.cte.ArquivoSchemaModal(QLatin1StringView(modais[0].xml), 4.0),
              pastaSchemasCTe() + QStringLiteral("/cteModalRodoviario_v4.00.xsd"));
}

TEST(ComponenteCTe, ServicesKeyByEmissionTypeAndState)
{
    struct Caso
    {
        TRURoTipoEmissao tipo;
        const char *uf;
        const char *chave;
    };
    // Normal, contingency and FSDA keep the state's own key. Each SVC type uses its own key
    // whatever the state. DPEC sends PE, SP, MS and MT to SVC-RS and every other state listed here
    // to SVC-SP.
    const Caso casos[] = {
        {teNormal, "PR", "PR"},       {teContingencia, "PR", "PR"}, {teFSDA, "MG", "MG"},
        {teSVCAN, "PR", "SVC-AN"},    {teSVCRS, "PR", "SVC-RS"},    {teSVCSP, "PR", "SVC-SP"},
        {teDPEC, "PE", "SVC-RS"},     {teDPEC, "SP", "SVC-RS"},     {teDPEC, "MS", "SVC-RS"},
        {teDPEC, "MT", "SVC-RS"},     {teDPEC, "RO", "SVC-SP"},     {teDPEC, "TO", "SVC-SP"},
        {teDPEC, "MA", "SVC-SP"},     {teDPEC, "PB", "SVC-SP"},     {teDPEC, "AL", "SVC-SP"},
        {teDPEC, "BA", "SVC-SP"},     {teDPEC, "MG", "SVC-SP"},     {teDPEC, "RJ", "SVC-SP"},
        {teDPEC, "PR", "SVC-SP"},     {teDPEC, "RS", "SVC-SP"},     {teDPEC, "GO", "SVC-SP"},
        {teDPEC, "DF", "SVC-SP"},
    };
    ComponenteDeTeste t;
    for (const Caso &k : casos) {
        // The same component is reused; each case overwrites both the emission type and the state
        // before reading the key.
        t.conf()->Geral()->FormaEmissao = k.tipo;
        t.conf()->WebServices()->SetUF(QLatin1StringView(k.uf));
        EXPECT_EQ(t.cte.UFDosServicos(), QLatin1StringView(k.chave)) << k.tipo << " " << k.uf;
    }
}

TEST(ComponenteCTe, ServiceAddressesFollowTheKeyAndTheVersion)
{
    // Built with the local table, so every address below comes from tabelaTeste.
    ComponenteDeTeste t(tabelaTeste);
    t.conf()->WebServices()->SetUF(QStringLiteral("SP"));
    QString url;
    double versao = 0;
    // With version 4.00 and SP, the _4.00 entry is taken and the version comes back as 4.0.
    t.cte.LerURLServico(LayCTeStatusServico, url, versao);
    EXPECT_EQ(url, QStringLiteral("https://sp.local/status4"));
    EXPECT_EQ(versao, 4.0);

    t.conf()->GetGeral()->SetVersaoDF(ve300);
    // Lowering the configured version to 3.00 switches to the _3.00 entry of the same section.
    t.cte.LerURLServico(LayCTeStatusServico, url, versao);
    EXPECT_EQ(url, QStringLiteral("https://sp.local/status3"));
    EXPECT_EQ(t.cte.LerVersaoServico(LayCTeStatusServico), QStringLiteral("3.00"));

    // EPEC of São Paulo is answered by SVC-RS; the version question stays
    // with the state itself.
    t.conf()->GetGeral()->SetVersaoDF(ve400);
    t.conf()->Geral()->FormaEmissao = teDPEC;
    // DPEC with SP moves the key to SVC-RS, whose section has only a status address.
    t.cte.LerURLServico(LayCTeStatusServico, url, versao);
    EXPECT_EQ(url, QStringLiteral("https://svcrs.local/status"));
    EXPECT_EQ(t.cte.LerVersaoServico(LayCTeStatusServico), QStringLiteral("4.00"));
}

TEST(ComponenteCTe, QrCodeKeepsOneQuestionMarkAndSignsTheKeyOfEpecAndFsda)
{
    ComponenteDeTeste t(tabelaTeste);
    t.usarCertificado();
    TCTe c;
    cteescrita::preencherCTe(c);
    // The Id is "CTe" followed by the 44-digit key; mid(3) leaves only the key, which is what the
    // URL carries.
    c.infCte.Id = QStringLiteral("CTe35240311222333000181570010000001231123456785");
    const QString chave = c.infCte.Id.mid(3);
    // The key and tpAmb are joined after the '?' the code appends, since the SP URL has no query.
    EXPECT_EQ(t.cte.URLQRCode(c), QStringLiteral("https://sp.local/qrcode?chCTe=") + chave + QStringLiteral("&tpAmb=2"));
    c.ide.cUF = 33;
    // cUF 33 selects the RJ entry, whose URL already has a parameter, so the key is joined with
    // '&'.
    EXPECT_EQ(t.cte.URLQRCode(c), QStringLiteral("https://rj.local/qrcode?x=1&chCTe=") + chave + QStringLiteral("&tpAmb=2"));

    c.ide.cUF = 41;
    // The PR URL already ends in '?', and no second one is added.
    EXPECT_EQ(t.cte.URLQRCode(c), QStringLiteral("https://pr.local/qrcode?chCTe=") + chave + QStringLiteral("&tpAmb=2"));

    c.ide.cUF = 35;
    // Only DPEC and FSDA add a signature. The URL must still have a single '?', and everything
    // before "&sign=" must match the unsigned form.
    for (TRURoTipoEmissao tipo : {teDPEC, teFSDA}) {
        c.ide.tpEmis = tipo;
        const QString url = t.cte.URLQRCode(c);
        ASSERT_EQ(url.count(QLatin1Char('?')), 1);
        const qsizetype sign = url.indexOf(QStringLiteral("&sign="));
        ASSERT_GT(sign, 0) << url.toStdString();
        EXPECT_EQ(url.left(sign), QStringLiteral("https://sp.local/qrcode?chCTe=") + chave + QStringLiteral("&tpAmb=2"));

        // The value is the key signed with the certificate's private key:
        // its public key verifies it.
        const QString base = certteste::pasta() + QStringLiteral("qr-%1").arg(tipo);
        certteste::gravar(base + QStringLiteral(".txt"), chave.toUtf8());
        // sign + 6 skips the six characters of "&sign="; the rest is Base64 and is decoded before
        // being written.
        certteste::gravar(base + QStringLiteral(".sig"), QByteArray::fromBase64(url.mid(sign + 6).toLatin1()));
        certteste::gravar(base + QStringLiteral(".pub"),
                          certteste::openssl({QStringLiteral("x509"), QStringLiteral("-pubkey"), QStringLiteral("-noout"),
                                              QStringLiteral("-in"), certteste::empresa().pem}));
        // certteste::openssl is expected to throw when the command fails, so NO_THROW here means
        // the signature verified.
        EXPECT_NO_THROW(certteste::openssl({QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-verify"),
                                            base + QStringLiteral(".pub"), QStringLiteral("-signature"),
                                            base + QStringLiteral(".sig"), base + QStringLiteral(".txt")}));
        // Replacing the 44th character with 0 changes the text, since the key ends in 5. The same
        // signature must then fail to verify.
        certteste::gravar(base + QStringLiteral(".txt"), (chave.left(43) + QStringLiteral("0")).toUtf8());
        EXPECT_ANY_THROW(certteste::openssl({QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-verify"),
                                             base + QStringLiteral(".pub"), QStringLiteral("-signature"),
                                             base + QStringLiteral(".sig"), base + QStringLiteral(".txt")}));
    }
}

TEST(ComponenteCTe, BatchLimitsAreCheckedBeforeAnythingIsSigned)
{
    // The certificate and the permissive schemas are in place, so only the count limits can stop a
    // send.
    ComponenteDeTeste t(tabelaTeste);
    t.usarCertificado();
    t.conf()->Arquivos()->SetPathSchemas(pastaSchemasPermissivos(t.pasta.path()));
    int assinaturas = 0;
    // Counts every signature attempt, to show that the limit checks run before any signing.
    t.cte.SSL()->AntesDeAssinar = [&assinaturas](QString &, const QString &, const QString &, const QString &,
                                                 const QString &, const QString &) { ++assinaturas; };
    auto servicos = std::make_unique<ServicosGravados>();
    ServicosGravados *ws = servicos.get();
    // The component takes ownership; ws is kept only to read what reached the set.
    t.cte.SetWebServices(std::move(servicos));

    // Nothing to send.
    try {
        // An empty collection is refused with this message before anything else happens.
        t.cte.Enviar(1);
        FAIL() << "an empty batch was sent";
    } catch (const ERURoDFeException &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Nenhum CT-e adicionado ao Lote"));
    }

    // An air CT-e OS: validated against its main schema only.
    t.conf()->GetGeral()->SetModeloDF(moCTeOS);
    const auto novoOS = [&t] {
        Conhecimento &item = t.novo(67);
        item.CTe().ide.modal = mdAereo;
        return &item;
    };
    novoOS();
    novoOS();
    try {
        // The third argument asks for a synchronous send, which allows a single document, so two
        // documents are refused.
        t.cte.Enviar(7, true, true);
        FAIL() << "two documents went synchronously";
    } catch (const ERURoDFeException &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade atual: 2"));
    }
    // Fills up to 51, one more than the batch maximum of 50 that the message reports.
    while (t.cte.Conhecimentos().Count() < 51)
        novoOS();
    QStringList log;
    t.cte.OnGerarLog = [&log](const QString &linha, bool &) { log << linha; };
    try {
        // Goes through the overload that takes the lot as text; the limit message is the same.
        t.cte.Enviar(QStringLiteral("8"), true, false);
        FAIL() << "51 documents went in one batch";
    } catch (const ERURoDFeException &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Conjunto de CT-e transmitidos (máximo de 50 CT-e) excedido. Quantidade atual: 51"));
    }
    // The refusal is also logged, with an "ERRO: " prefix.
    EXPECT_EQ(log.last(),
              QStringLiteral("ERRO: Conjunto de CT-e transmitidos (máximo de 50 CT-e) excedido. Quantidade atual: 51"));
    // Neither refusal signed anything or reached the services.
    EXPECT_EQ(assinaturas, 0);
    EXPECT_TRUE(ws->envios.isEmpty());

    // Exactly the limit is signed, validated and handed to the services.
    TRURoCTeDACTEClass dacte;
    // A base DACTE is linked; it would throw if asked to print, so the send passing shows nothing
    // was printed.
    t.cte.SetDACTE(&dacte);
    t.cte.Conhecimentos().Clear();
    // Exactly 50 documents, the largest batch that is accepted.
    for (int i = 0; i < 50; ++i)
        novoOS();
    ASSERT_EQ(t.cte.Conhecimentos().Count(), 50);
    // Each of the 50 documents is signed once, and a CT-e OS batch goes through EnviarOS once with
    // the lot text.
    EXPECT_TRUE(t.cte.Enviar(QStringLiteral("9"), true, false));
    EXPECT_EQ(assinaturas, 50);
    EXPECT_EQ(ws->envios, QStringList{QStringLiteral("EnviarOS 9")});
    EXPECT_EQ(ws->limpezas, 4);
    // No document came back authorised, so nothing was printed (the base
    // DACTE would have refused).
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(t.cte.Conhecimentos()[i].XMLAssinadoAtual().isEmpty());

}

// A DACTE layout that only counts what it is asked to print.
class DACTEContador : public TRURoCTeDACTEClass
{
public:
    // Records nCT instead of printing, so the test sees which documents were printed and in what
    // order.
    void ImprimirDACTE(TCTe *CTe) override { impressos << CTe->ide.nCT; }
    QList<int> impressos;
};

// Services that answer each document with the next code of the list.
class ServicosQueAutorizam : public ServicosGravados
{
public:
    // Keeps a reference to the component's collection, which must outlive this object, and the
    // codes to hand out by position.
    ServicosQueAutorizam(TConhecimentos &c, QList<int> codigos)
        : m_colecao(c)
        , m_codigos(std::move(codigos))
    {
    }
    bool EnviarOS(const QString &Lote) override
    {
        // value(i) gives 0 when a position has no code, so extra documents are left unauthorised.
        for (int i = 0; i < m_colecao.Count(); ++i)
            m_colecao[i].CTe().protCTe.cStat = m_codigos.value(i);
        // Falls back to the parent so the send is still recorded.
        return ServicosGravados::EnviarOS(Lote);
    }

private:
    TConhecimentos &m_colecao;
    QList<int> m_codigos;
};

TEST(ComponenteCTe, AuthorisedDocumentsArePrintedWhenAsked)
{
    for (bool imprimir : {true, false}) {
        ComponenteDeTeste t(tabelaTeste);
        t.usarCertificado();
        t.conf()->Arquivos()->SetPathSchemas(pastaSchemasPermissivos(t.pasta.path()));
        t.conf()->GetGeral()->SetModeloDF(moCTeOS);
        // Codes 100, 204, 150: the first and third documents come back authorised and the second
        // does not.
        t.cte.SetWebServices(std::make_unique<ServicosQueAutorizam>(t.cte.Conhecimentos(), QList<int>{100, 204, 150}));
        DACTEContador dacte;
        t.cte.SetDACTE(&dacte);
        for (int n = 1; n <= 3; ++n) {
            Conhecimento &item = t.novo(67);
            item.CTe().ide.modal = mdAereo;
            item.CTe().ide.nCT = n;
        }
        // The second argument asks for printing; with it, documents 1 and 3 are printed in order,
        // and without it none are.
        EXPECT_TRUE(t.cte.Enviar(5, imprimir));
        EXPECT_EQ(dacte.impressos, imprimir ? (QList<int>{1, 3}) : QList<int>{});
    }
}

TEST(ComponenteCTe, SituationQueryOfAKeyOrOfEveryLoadedDocument)
{
    ComponenteDeTeste t;
    try {
        // Neither a key nor a loaded document: refused with this message.
        t.cte.Consultar();
        FAIL() << "a query without key nor document";
    } catch (const ERURoDFeException &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Nenhum CT-e ou Chave Informada!"));
    }
    // The component's own set asks the real service, which this table
    // does not hold.
    EXPECT_THROW(t.cte.Consultar(QStringLiteral("35240311222333000181570010000001231123456785")), ERURoDFeException);
    // No web-service set: a plain refusal, never a false success.
    t.cte.SetWebServices(nullptr);
    // With the set removed, a different exception type is expected.
    EXPECT_THROW(t.cte.Consultar(QStringLiteral("35240311222333000181570010000001231123456785")), ERURoCTeException);

    auto servicos = std::make_unique<ServicosGravados>();
    ServicosGravados *ws = servicos.get();
    t.cte.SetWebServices(std::move(servicos));
    t.novo().CTe().infCte.Id = QStringLiteral("CTe35240311222333000181570010000001231123456785");
    t.novo().CTe().infCte.Id = QStringLiteral("CTe35240311222333000181570010000001241123456780");
    // An empty key with documents loaded queries each one, using its Id minus the "CTe" prefix.
    // The events flag true shows as 1.
    EXPECT_TRUE(t.cte.Consultar(QString(), true));
    EXPECT_EQ(ws->envios, (QStringList{QStringLiteral("Consultar 35240311222333000181570010000001231123456785 1"),
                                       QStringLiteral("Consultar 35240311222333000181570010000001241123456780 1")}));
    // An explicit key is queried as given, with the events flag false shown as 0.
    EXPECT_TRUE(t.cte.Consultar(QStringLiteral("35240311222333000181570010000009991123456785")));
    EXPECT_EQ(ws->envios.last(), QStringLiteral("Consultar 35240311222333000181570010000009991123456785 0"));
    // The collection is expected to be empty once these queries are done.
    EXPECT_EQ(t.cte.Conhecimentos().Count(), 0);
}

TEST(ComponenteCTe, MailSendingShowsItsStatusAndClearsItOnFailure)
{
    ComponenteDeTeste t;
    QList<int> estados;
    // Records the status on every change. Sending mail with nothing set up fails, and the status
    // must be expected to go to 9 and back to 0.
    t.cte.OnStatusChange = [&](TRURoComponent *) { estados << t.cte.Status(); };
    EXPECT_ANY_THROW(t.cte.EnviarEmail(QStringLiteral("a@b.c"), QStringLiteral("CT-e")));
    EXPECT_EQ(estados, (QList<int>{9, 0}));
}

// ---------------------------------------------------------------- DACTE

TEST(DACTE, LinkGoesBothWaysAndFollowsRemoval)
{
    // The link is kept on both sides; setting it from either end replaces the previous partner and
    // clears that partner's link.
    TRURoCTe cte;
    auto primeiro = std::make_unique<TRURoCTeDACTEClass>();
    TRURoCTeDACTEClass segundo;
    cte.SetDACTE(primeiro.get());
    EXPECT_EQ(primeiro->RURoCTE(), &cte);
    segundo.SetRURoCTE(&cte);
    EXPECT_EQ(cte.DACTE(), &segundo);
    EXPECT_EQ(primeiro->RURoCTE(), nullptr);
    cte.SetDACTE(primeiro.get());
    EXPECT_EQ(segundo.RURoCTE(), nullptr);
    // Destroying the linked DACTE clears the component's pointer, so it does not dangle.
    primeiro.reset();
    EXPECT_EQ(cte.DACTE(), nullptr);

    {
        // The component leaves scope while linked; the DACTE must then see no component.
        TRURoCTe outro;
        segundo.SetRURoCTE(&outro);
    }
    EXPECT_EQ(segundo.RURoCTE(), nullptr);

    TRURoComponent qualquer;
    try {
        // Only a CT-e component is accepted; any other component throws with this message.
        segundo.SetRURoCTE(&qualquer);
        FAIL() << "a DACTE linked to something else";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("DACTE deve ser do tipo TRURoCTE"));
    }
}

TEST(DACTE, EveryPrintOfTheBaseRefusesWithItsName)
{
    TRURoCTeDACTEClass dacte;
    EXPECT_EQ(dacte.TipoDACTE, tiSemGeracao);
    EXPECT_EQ(dacte.TamanhoPapel, tpA4);
    EXPECT_EQ(dacte.PosCanhoto, prCabecalho);
    // Each print of the base class, including the QIODevice overloads, throws with the operation's
    // name as the message.
    const std::pair<const char *, std::function<void()>> operacoes[] = {
        {"ImprimirDACTE", [&] { dacte.ImprimirDACTE(); }},
        {"ImprimirDACTEPDF", [&] { dacte.ImprimirDACTEPDF(); }},
        {"ImprimirDACTEPDF", [&] { dacte.ImprimirDACTEPDF(static_cast<QIODevice *>(nullptr)); }},
        {"ImprimirEVENTO", [&] { dacte.ImprimirEVENTO(); }},
        {"ImprimirEVENTOPDF", [&] { dacte.ImprimirEVENTOPDF(); }},
        {"ImprimirEVENTOPDF", [&] { dacte.ImprimirEVENTOPDF(static_cast<QIODevice *>(nullptr)); }},
        {"ImprimirINUTILIZACAO", [&] { dacte.ImprimirINUTILIZACAO(); }},
        {"ImprimirINUTILIZACAOPDF", [&] { dacte.ImprimirINUTILIZACAOPDF(); }},
    };
    for (const auto &[nome, operacao] : operacoes) {
        try {
            operacao();
            ADD_FAILURE() << nome << " printed";
        } catch (const std::exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QLatin1StringView(nome));
        }
    }
}

TEST(DACTE, PdfFolderOfTheFirstDocument)
{
    ComponenteDeTeste t;
    TRURoCTeDACTEClass dacte;
    const QString base = t.pasta.path() + QStringLiteral("/pdf");
    // With no component, and then with a component but no documents, the base folder comes back
    // unchanged.
    EXPECT_EQ(dacte.SubPastaPDF(base), base);
    dacte.SetRURoCTE(&t.cte);
    EXPECT_EQ(dacte.SubPastaPDF(base), base);

    TArquivosConfCTe *arq = t.conf()->GetArquivos();
    // With every option on, the folder gets the CNPJ, the emission month and the model literal of
    // the document created below.
    arq->EmissaoPathCTe = true;
    arq->SepararPorCNPJ = true;
    arq->SetSepararPorMes(true);
    arq->AdicionarLiteral = true;
    t.novo(67);
    const QString pasta = kv::comSeparadorFinal(dacte.SubPastaPDF(base));
    EXPECT_TRUE(pasta.startsWith(base)) << pasta.toStdString();
    EXPECT_TRUE(pasta.contains(QStringLiteral("11222333000181"))) << pasta.toStdString();
    EXPECT_TRUE(pasta.contains(QStringLiteral("202403"))) << pasta.toStdString();
    EXPECT_TRUE(pasta.contains(QStringLiteral("/CTeOS"))) << pasta.toStdString();

    // Without the emission date, the month is today's on the component's
    // clock, as for every other file of the component.
    RelogioParado relogio(QDateTime(QDate(2031, 7, 9), QTime(8, 0)));
    // A stopped clock makes "today" fixed, so the month is checked as 203107.
    t.cte.SetRelogio(&relogio);
    arq->EmissaoPathCTe = false;
    const QString deHoje = kv::comSeparadorFinal(dacte.SubPastaPDF(base));
    EXPECT_TRUE(deHoje.contains(QStringLiteral("203107"))) << deHoje.toStdString();
    // The clock is a local declared after t, so the component must drop it before it is destroyed.
    t.cte.SetRelogio(nullptr);
}

} // namespace
