/*
 * Tests the NF-e module that is configured on demand: ConfiguraComponente reads the program's ini
 * file and the company rows on each call and applies them to the component and its DANFE. The
 * cases fix the defaults without a file, the schema folder setting, the rereading of both sources
 * on a second call, and where an unknown or non-numeric code stops the steps. Together they show
 * the order: certificate serial, emission form, state, environment, company on the DANFE, then
 * print type.
 */
#include "dfe/nfe/issuing/TDMRuroNFE.h"

#include "ApoioEmissao.h"

#include "core/TDMConfig.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/nfe/tests/ApoioNFeTeste.h"
#include "platform/db/Exceptions.h"
#include "platform/util/BaseException.h"

using namespace emissaoteste;

namespace {

class TDMRuroNFETest : public EmissaoTest
{
protected:
    // The shared configuration module on which each tested module is built.
    TDMConfig config;
};

TEST_F(TDMRuroNFETest, WithoutIniNormalProductionPortraitAndProgramSchemas)
{
    TDMRuroNFE dm(&config);
    dm.ConfiguraComponente();
    TConfiguracoes *conf = dm.RURoNFe1.Configuracoes();
    EXPECT_EQ(conf->Geral()->FormaEmissao, teNormal);
    EXPECT_EQ(conf->WebServices()->Ambiente, taProducao);
    EXPECT_EQ(dm.RURoNFeDANFeRL1.TipoDANFE(), tiRetrato);
    // Without PastaSchemas, the schemas are looked for in the Schemas subfolder of the program
    // folder.
    EXPECT_EQ(conf->Arquivos()->PathSchemas(), pastaPrograma() + "Schemas/");

    EXPECT_EQ(conf->Certificados()->NumeroSerie(), "0A1B2C3D");
    EXPECT_TRUE(conf->Geral()->Salvar);
    EXPECT_FALSE(conf->Geral()->ValidarDigest);
    EXPECT_EQ(conf->Arquivos()->PathSalvar(), pastaXml());
    EXPECT_EQ(conf->WebServices()->UF(), "RJ");
    EXPECT_EQ(dm.RURoNFeDANFeRL1.Site, "www.empresa.com.br");
    EXPECT_EQ(dm.RURoNFeDANFeRL1.Email, "nfe@empresa.com.br");
    EXPECT_EQ(dm.RURoNFeDANFeRL1.GetPathPDF(), pastaPdf());
    EXPECT_EQ(dm.RURoNFeDANFeRL1.Logo, "/srv/logo.png");
    EXPECT_FALSE(dm.RURoNFeDANFeRL1.ExibeCampoFatura);
    EXPECT_EQ(dm.RURoNFe1.DANFE(), &dm.RURoNFeDANFeRL1);
}

TEST_F(TDMRuroNFETest, SchemaFolderIsASettingAndEachConfigurationReadsTheIniAgain)
{
    TDMRuroNFE dm(&config);
    dm.PastaSchemas = nfeteste::pastaSchemas();
    gravaIni("[DANFE]\nOrientacao=1\nFormaEmissao=5\n[WebService]\nAmbiente=1\n");
    dm.ConfiguraComponente();
    TConfiguracoes *conf = dm.RURoNFe1.Configuracoes();
    // The configured folder gains a trailing slash, and the real schema file must be found under
    // it.
    EXPECT_EQ(conf->Arquivos()->PathSchemas(), nfeteste::pastaSchemas() + "/");
    EXPECT_TRUE(QFileInfo::exists(conf->Arquivos()->PathSchemas() + "nfe_v4.00.xsd"));
    // Emission form 5 reads as SVCAN and orientation 1 as landscape.
    EXPECT_EQ(conf->Geral()->FormaEmissao, teSVCAN);
    EXPECT_EQ(conf->WebServices()->Ambiente, taHomologacao);
    EXPECT_EQ(dm.RURoNFeDANFeRL1.TipoDANFE(), tiPaisagem);

    gravaIni("[WebService]\nAmbiente=0\n");
    tdb.exec("update conf set conf_nfe_uf = 'MG' where confempparcod = 10");
    // The second call rereads both the file and the database: environment 0 returns to production
    // and the changed state is taken.
    dm.ConfiguraComponente();
    EXPECT_EQ(conf->WebServices()->Ambiente, taProducao);
    EXPECT_EQ(conf->WebServices()->UF(), "MG");
}

// An unknown code raises after its property took the first value; what came
// before stays set and what comes after does not run.
TEST_F(TDMRuroNFETest, UnknownCodeRaisesAndStopsTheLaterSteps)
{
    struct Caso {
        const char *ini;
        const char *mensagem;
        TRURoTipoEmissao emissao;
        TRURoTipoAmbiente ambiente;
        // Which of the later steps ran: the state, the company on the DANFE.
        bool ufDefinida;
        bool empresaNoDANFE;
        TRURoTipoImpressao tipo;
    };
    // In the first case, emission form 9 raises before the state and environment are set, so the
    // preset homologation and SP remain. In the second, environment 5 raises after the state was
    // set. In the third, orientation 6 raises last, after the company reached the DANFE, and
    // leaves no DANFE.
    const Caso casos[] = {
        {"[DANFE]\nFormaEmissao=9\nOrientacao=1\n[WebService]\nAmbiente=1\n",
         "Não foi possivel encontrar a forma de emissão selecionada.", teNormal, taHomologacao, false, false,
         tiRetrato},
        {"[WebService]\nAmbiente=5\n[DANFE]\nOrientacao=1\nFormaEmissao=1\n",
         "Não foi possivel encontrar o tipo de Ambiente selecionado.", teContingencia, taProducao, true, false,
         tiRetrato},
        {"[DANFE]\nOrientacao=6\nFormaEmissao=1\n", "Não foi possivel encontrar o tipo de impressão selecionado.",
         teContingencia, taProducao, true, true, tiSemGeracao},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ini);
        gravaIni(QString::fromUtf8(c.ini));
        TDMRuroNFE dm(&config);
        // A value the environment cannot start from, so a step that did not
        // run shows.
        dm.RURoNFe1.Configuracoes()->WebServices()->Ambiente = taHomologacao;
        try {
            dm.ConfiguraComponente();
            ADD_FAILURE() << "configured";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
        TConfiguracoes *conf = dm.RURoNFe1.Configuracoes();
        EXPECT_EQ(conf->Certificados()->NumeroSerie(), "0A1B2C3D");
        EXPECT_EQ(conf->Geral()->FormaEmissao, c.emissao);
        EXPECT_EQ(conf->WebServices()->Ambiente, c.ambiente);
        EXPECT_EQ(conf->WebServices()->UF(), c.ufDefinida ? "RJ" : "SP");
        EXPECT_EQ(dm.RURoNFeDANFeRL1.Site, c.empresaNoDANFE ? "www.empresa.com.br" : "");
        EXPECT_EQ(dm.RURoNFeDANFeRL1.TipoDANFE(), c.tipo);
    }
}

TEST_F(TDMRuroNFETest, ValueThatIsNoNumberRaisesTheConversionError)
{
    gravaIni("[WebService]\nAmbiente=homologacao\n");
    TDMRuroNFE dm(&config);
    try {
        dm.ConfiguraComponente();
        ADD_FAILURE() << "configured";
    } catch (const kv::EConvertError &e) {
        EXPECT_EQ(e.message(), "'homologacao' is not a valid integer value");
    }
    // The state step runs before the environment step, so the conversion error on Ambiente comes
    // after RJ was already set.
    EXPECT_EQ(dm.RURoNFe1.Configuracoes()->WebServices()->UF(), "RJ");
}

} // namespace
