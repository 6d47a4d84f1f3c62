// The address of a batch service: model, state, environment and version
// come from the first CT-e of the collection, the section from the
// contingency authority of the emission type.

#include "dfe/core/ERURoDFeException.h"
#include "dfe/cte/ERURoCTeException.h"
#include "dfe/cte/tests/ApoioComponenteCTe.h"
#include "dfe/cte/ws/TCTeWebService.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace ctecomponente;

namespace {

// Makes the protected DefinirURLDoLote callable from the tests.
class ServicoDeLote : public TCTeWebService
{
public:
    using TCTeWebService::TCTeWebService;
    using TCTeWebService::DefinirURLDoLote;
};

// Sections are named by model prefix, state and environment letter; only CTeStatusServico keys
// exist, matching the default layout of the service. CTeOS_SP_H names CTe_SP_H under Usar, yet the
// cases expect its own "os4" address.
const QString tabela = QStringLiteral(
    "[CTe_SP_H]\nCTeStatusServico_4.00=https://sp.local/4\nCTeStatusServico_3.00=https://sp.local/3\n"
    "[CTe_SP_P]\nCTeStatusServico_4.00=https://sp.local/p4\n"
    "[CTe_MG_H]\nCTeStatusServico_4.00=https://mg.local/4\n"
    "[CTeOS_SP_H]\nUsar=CTe_SP_H\nCTeStatusServico_4.00=https://sp.local/os4\n"
    "[GTVe_SP_H]\nCTeStatusServico_4.00=https://sp.local/gtve4\n"
    "[CTeSimp_SP_H]\nCTeStatusServico_4.00=https://sp.local/simp4\n"
    "[CTe_SVC-RS_H]\nCTeStatusServico_4.00=https://svcrs.local/4\n"
    "[CTe_SVC-SP_H]\nCTeStatusServico_4.00=https://svcsp.local/4\n");

TEST(EnderecoDoLote, FirstDocumentGivesModelStateAndVersion)
{
    struct Caso
    {
        const char *nome;
        int mod;
        TtpCTe tpCTe;
        double versao;
        TRURoTipoEmissao emissao;
        const char *url;
        const char *versaoDados;
    };
    // Per row: model, type, layout version and emission type set on the first CT-e and the
    // settings, with the address and data version expected. Both simplified types lead to the
    // CTeSimp section, 3.0 to the "_3.00" key.
    const Caso casos[] = {
        {"CT-e", 57, tcNormal, 4.0, teNormal, "https://sp.local/4", "4.00"},
        {"CT-e 3.00", 57, tcNormal, 3.0, teNormal, "https://sp.local/3", "3.00"},
        {"CT-e OS", 67, tcNormal, 4.0, teNormal, "https://sp.local/os4", "4.00"},
        {"GTV-e", 64, tcGTVe, 4.0, teNormal, "https://sp.local/gtve4", "4.00"},
        {"simplified", 57, tcSimplificado, 4.0, teNormal, "https://sp.local/simp4", "4.00"},
        {"simplified substitute", 57, tcSubstSimplificado, 4.0, teNormal, "https://sp.local/simp4", "4.00"},
        {"SVC-RS", 57, tcNormal, 4.0, teSVCRS, "https://svcrs.local/4", "4.00"},
        {"SVC-SP", 57, tcNormal, 4.0, teSVCSP, "https://svcsp.local/4", "4.00"},
    };
    ComponenteDeTeste t(tabela);
    const QString schemas = t.pasta.path() + QStringLiteral("/schemas");
    QDir().mkpath(schemas);
    gravarTexto(schemas + QStringLiteral("/outro_v1.00.xsd"), QStringLiteral("<x/>"));
    t.conf()->Arquivos()->SetPathSchemas(schemas);
    // The configured state is another: the document's own decides.
    t.conf()->WebServices()->SetUF(QStringLiteral("MG"));
    ServicoDeLote servico(&t.cte);
    TCTe &cte = t.novo().CTe();
    // The expected addresses are all from SP sections, so this state code must select them over
    // the configured MG.
    cte.ide.cUF = 35;
    // Matches the environment the component runs in by default here, else the call would raise as
    // the second test shows.
    cte.ide.tpAmb = taHomologacao;
    for (const Caso &k : casos) {
        cte.ide.mod = k.mod;
        cte.ide.tpCTe = k.tpCTe;
        cte.infCte.versao = k.versao;
        // Set per row so the SVC rows pick their contingency sections and the others the state's.
        t.conf()->Geral()->FormaEmissao = k.emissao;
        servico.DefinirURLDoLote();
        EXPECT_EQ(servico.URL, QLatin1StringView(k.url)) << k.nome;
        EXPECT_EQ(servico.VersaoDados, QLatin1StringView(k.versaoDados)) << k.nome;
    }

    // Without documents the configured model and state.
    t.conf()->Geral()->FormaEmissao = teNormal;
    t.cte.Conhecimentos().Clear();
    servico.DefinirURLDoLote();
    EXPECT_EQ(servico.URL, QStringLiteral("https://mg.local/4"));
}

TEST(EnderecoDoLote, FirstDocumentOfAnotherEnvironmentIsRefused)
{
    ComponenteDeTeste t(tabela);
    t.conf()->WebServices()->Ambiente = taProducao;
    ServicoDeLote servico(&t.cte);
    TCTe &cte = t.novo().CTe();
    cte.ide.cUF = 35;
    cte.ide.tpAmb = taHomologacao;
    try {
        servico.DefinirURLDoLote();
        // Reached only when no exception was raised.
        ADD_FAILURE() << "a homologation CT-e was addressed in production";
    } catch (const ERURoCTeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                                              "(Configuracoes.WebServices.Ambiente)"));
    }
    // The service is new, so an empty URL shows the refusal came before any address was set.
    EXPECT_TRUE(servico.URL.isEmpty());
}

} // namespace
