/*
 * Tests the NF-e data module, which is built from the program's ini file and the company rows of
 * the test database. Building it reads the DANFE orientation, the emission form, the environment
 * and the copies. It shows a scripted warning for each unknown code and lets a conversion error
 * end the construction. Further tests check the company values and fixed settings handed to the
 * component and its DANFE, the choice of certificate by serial from a folder named in the
 * environment, the posting of the cached configuration row, and the observer, whose changes pause
 * only on the component's clock.
 */
#include "dfe/nfe/issuing/TDMNFe.h"

#include "ApoioEmissao.h"

#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/tests/ApoioNFeTeste.h"
#include "platform/util/BaseException.h"

#include <QDir>
#include <QElapsedTimer>

using namespace emissaoteste;

namespace {

class TDMNFeTest : public EmissaoTest
{
};

// One row of the ini table: the file text, then the DANFE type, emission form, environment, copies
// and warning texts the module must end with.
struct CasoIni {
    const char *nome;
    const char *ini; // nullptr: no file at all
    TRURoTipoImpressao tipo;
    TRURoTipoEmissao emissao;
    TRURoTipoAmbiente ambiente;
    int copias;
    QStringList avisos; // in the order they are shown
};

// An unknown orientation falls to no DANFE, an unknown emission form to normal and an unknown
// environment to production, each with its own warning. Orientation -1 gives no DANFE silently,
// and copies that are no number read as 1 instead of raising.
const CasoIni kCasosIni[] = {
    {"no file", nullptr, tiRetrato, teNormal, taProducao, 1, {}},
    {"neither section", "[Outra]\nOrientacao=1\nAmbiente=1\n", tiRetrato, teNormal, taProducao, 1, {}},
    {"homologation", "[WebService]\nAmbiente=1\n", tiRetrato, teNormal, taHomologacao, 1, {}},
    {"landscape, DPEC, three copies", "[DANFE]\nOrientacao=1\nFormaEmissao=3\nnum_copias=3\n", tiPaisagem, teDPEC,
     taProducao, 3, {}},
    {"copies that are no number", "[DANFE]\nnum_copias=abc\n", tiRetrato, teNormal, taProducao, 1, {}},
    {"no copies", "[DANFE]\nnum_copias=0\n", tiRetrato, teNormal, taProducao, 0, {}},
    {"no DANFE", "[DANFE]\nOrientacao=-1\n", tiSemGeracao, teNormal, taProducao, 1, {}},
    {"unknown print type", "[DANFE]\nOrientacao=6\n", tiSemGeracao, teNormal, taProducao, 1,
     {"Não foi possivel encontrar o tipo de impressão selecionado."}},
    {"unknown emission and environment", "[DANFE]\nFormaEmissao=9\n[WebService]\nAmbiente=5\n", tiRetrato, teNormal,
     taProducao, 1,
     {"Não foi possivel encontrar a forma de emissão selecionada.",
      "Não foi possivel encontrar o tipo de Ambiente selecionado."}},
};

TEST_F(TDMNFeTest, ProgramIniChoosesDanfeEmissionEnvironmentAndCopies)
{
    for (const CasoIni &c : kCasosIni) {
        SCOPED_TRACE(c.nome);
        // The file is removed first so that a case without one does not read the file the previous
        // case wrote.
        QFile::remove(kv::nfe::ArquivoIniPrograma());
        if (c.ini)
            gravaIni(QString::fromUtf8(c.ini));
        kv::ModalScript script;
        // One OK press is queued for each expected warning before the module exists, since its
        // construction shows them.
        for (qsizetype i = 0; i < c.avisos.size(); ++i)
            script.press("&OK");
        TDMNFe dm;
        EXPECT_EQ(dm.RURoNFeDANFeRL1.TipoDANFE(), c.tipo);
        EXPECT_EQ(dm.RURoNFe1.Configuracoes()->Geral()->FormaEmissao, c.emissao);
        EXPECT_EQ(dm.RURoNFe1.Configuracoes()->WebServices()->Ambiente, c.ambiente);
        EXPECT_EQ(dm.CopiasDANFE(), c.copias);
        QStringList mostrados;
        for (const kv::ShownDialog &d : script.shown()) {
            EXPECT_EQ(d.flags, 4);
            mostrados << corpo(d);
        }
        EXPECT_EQ(mostrados, c.avisos);
    }
}

// The enums fall back, yet the accessors keep the raw numbers read from the file; the three
// presses answer the three warnings.
TEST_F(TDMNFeTest, UnknownCodesKeepTheValuesAsRead)
{
    gravaIni("[DANFE]\nOrientacao=6\nFormaEmissao=9\n[WebService]\nAmbiente=5\n");
    kv::ModalScript script;
    script.press("&OK").press("&OK").press("&OK");
    TDMNFe dm;
    EXPECT_EQ(dm.Orientacao(), 6);
    EXPECT_EQ(dm.FormaEmissao(), 9);
    EXPECT_EQ(dm.Ambiente(), 5);
}

TEST_F(TDMNFeTest, ValueThatIsNoNumberStopsTheCreation)
{
    for (const char *ini : {"[DANFE]\nOrientacao=retrato\n", "[DANFE]\nFormaEmissao=\n", "[WebService]\nAmbiente=1.5\n"}) {
        SCOPED_TRACE(ini);
        gravaIni(QString::fromUtf8(ini));
        // The expected message quotes the text after the first '=', trimmed of its newline:
        // "retrato", an empty text, or "1.5".
        const QString valor = QString::fromUtf8(ini).section(u'=', 1).trimmed();
        try {
            TDMNFe dm;
            ADD_FAILURE() << "created";
        } catch (const kv::EConvertError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(valor));
        }
    }
}

// The expected values are the fixture's rows for company 10: state, certificate serial, folders,
// email text, site, email and logo.
TEST_F(TDMNFeTest, CompanyRowsReachTheComponents)
{
    TDMNFe dm;
    TConfiguracoes *conf = dm.RURoNFe1.Configuracoes();
    EXPECT_EQ(conf->WebServices()->UF(), "RJ");
    EXPECT_EQ(conf->Certificados()->NumeroSerie(), "0A1B2C3D");
    EXPECT_EQ(dm.RURoNFe1.SSL()->NumeroSerie(), "0A1B2C3D");
    EXPECT_EQ(conf->Arquivos()->PathSalvar(), pastaXml());
    EXPECT_TRUE(conf->Geral()->Salvar);
    EXPECT_EQ(dm.TextoEmail(), "Segue a nota.");

    TRURoNFeDANFeRL &danfe = dm.RURoNFeDANFeRL1;
    EXPECT_EQ(danfe.Site, "www.empresa.com.br");
    EXPECT_EQ(danfe.Email, "nfe@empresa.com.br");
    EXPECT_EQ(danfe.GetPathPDF(), pastaPdf());
    EXPECT_EQ(danfe.Logo, "/srv/logo.png");

    // The fixed settings of the module.
    EXPECT_EQ(dm.RURoNFe1.DANFE(), &danfe);
    EXPECT_EQ(danfe.RURoNFe(), &dm.RURoNFe1);
    EXPECT_FALSE(danfe.ExibeCampoFatura);
    EXPECT_EQ(danfe.MargemSuperior(), 0.7);
    EXPECT_EQ(danfe.MargemDireita(), 0.7);
    EXPECT_EQ(conf->Geral()->SSLCryptLib(), cryOpenSSL);
    EXPECT_EQ(conf->Geral()->SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(conf->WebServices()->AguardarConsultaRet, 0u);
    EXPECT_EQ(conf->WebServices()->QuebradeLinha, "|");
}

TEST_F(TDMNFeTest, MissingPartnerRowAndUnknownStateLeaveDefaults)
{
    // Without the partner row the site and email stay empty, and state 'XX', which matches no
    // state, leaves the component's default SP.
    tdb.exec("delete from par where parcod = 10");
    tdb.exec("update conf set conf_nfe_uf = 'XX' where confempparcod = 10");
    TDMNFe dm;
    EXPECT_EQ(dm.RURoNFe1.Configuracoes()->WebServices()->UF(), "SP");
    EXPECT_EQ(dm.RURoNFeDANFeRL1.Site, "");
    EXPECT_EQ(dm.RURoNFeDANFeRL1.Email, "");
}

TEST_F(TDMNFeTest, CertificateOfTheConfiguredSerialSignsTheNote)
{
    nfeteste::fixarFusoHorario();
    QTemporaryDir certificados;
    // Two certificates sit in the folder, so the CNPJ check below shows that the one with the
    // configured serial was picked, not merely the only one present.
    ASSERT_TRUE(QFile::copy(certteste::somenteOtherName().pfx, certificados.filePath("outra.pfx")));
    ASSERT_TRUE(QFile::copy(certteste::empresa().pfx, certificados.filePath("empresa.pfx")));
    QDir().mkpath(pastaXml());

    // The certificate folder comes from this variable only while the module is built. Its former
    // value, or its absence, is put back at once so later tests see the process environment
    // unchanged.
    const QByteArray antes = qgetenv("KELVORA_CERTIFICADOS");
    qputenv("KELVORA_CERTIFICADOS", QFile::encodeName(certificados.path()));
    TDMNFe dm;
    if (antes.isNull())
        qunsetenv("KELVORA_CERTIFICADOS");
    else
        qputenv("KELVORA_CERTIFICADOS", antes);
    dm.RURoNFe1.Configuracoes()->Certificados()->SetSenha(certteste::senha());

    NotaFiscal &nota = dm.RURoNFe1.NotasFiscais().Add();
    nfeteste::preencherBase(nota.NFe());
    nfeteste::novoItem(nota.NFe(), QStringLiteral("1001"), "1", 10.0, "10.00");
    nfeteste::somarTotais(nota.NFe());
    nfeteste::novoPagamento(nota.NFe(), fpDinheiro, "10.00");
    nota.Assinar();

    EXPECT_EQ(dm.RURoNFe1.SSL()->CertCNPJ(), "11222333000181");
    // There must be exactly one signature, and xmlsec must verify it over the infNFe element.
    EXPECT_EQ(nota.XMLAssinado.count(QStringLiteral("<Signature ")), 1);
    QString saida;
    EXPECT_TRUE(certteste::xmlsecAceita(nota.XMLAssinado, QStringLiteral("infNFe"), &saida)) << saida.toStdString();
}

TEST_F(TDMNFeTest, PostOfConfNeverPutsBackAnEmailTextChangedMeanwhile)
{
    // An Edit and Post with no change leaves the stored text as it was.
    TDMNFe dm;
    dm.QConf.Edit();
    dm.QConf.Post();
    EXPECT_EQ(tdb.scalar("select conf_email_text from conf where confempparcod = 10"), "Segue a nota.");

    // Another workstation's text stays: the post does not write back the
    // one read at creation over it.
    tdb.exec("update conf set conf_email_text = 'Mudado em outra estação' where confempparcod = 10");
    dm.QConf.Edit();
    dm.QConf.Post();
    EXPECT_EQ(tdb.scalar("select conf_email_text from conf where confempparcod = 10"), "Mudado em outra estação");

    // A changed column goes with the cached row.
    dm.QConf.Edit();
    dm.QConf.FieldByName("conf_email_smtp")->SetAsString("smtp.novo.com.br");
    dm.QConf.Post();
    // The changed SMTP column reaches the table only at ApplyUpdates, and the text written by the
    // other station is still there afterwards.
    dm.QConf.ApplyUpdates();
    EXPECT_EQ(tdb.scalar("select conf_email_smtp || ' ' || conf_email_text from conf where confempparcod = 10"),
              "smtp.novo.com.br Mudado em outra estação");
}

TEST_F(TDMNFeTest, ObserverIsKeptBetweenTwoPausesAndReceivesTheComponentLog)
{
    Eventos eventos;
    RelogioGravador relogio(eventos);
    ObservadorGravador observador(eventos);
    TDMNFe dm;
    dm.RURoNFe1.SetRelogio(&relogio);
    // Each recorded pause notes whether an observer was set when it happened, which tells the
    // pause before the change from the one after it.
    relogio.detalhe = [&] { return dm.Observador() ? QStringLiteral(", observer kept") : QStringLiteral(", none yet"); };

    // Before an observer exists, a log line goes nowhere.
    bool tratado = true;
    // The flag passed in as true comes back false both without and with an observer.
    dm.RURoNFe1.EnviarLog(QStringLiteral("antes"), tratado);
    EXPECT_FALSE(tratado);

    dm.DefineObservador(&observador);
    EXPECT_EQ(dm.Observador(), &observador);

    dm.RURoNFe1.EnviarLog(QStringLiteral("linha do componente"), tratado);
    EXPECT_FALSE(tratado);
    // An error the component reports is logged and still raised.
    EXPECT_THROW(dm.RURoNFe1.ReportarErro(QStringLiteral("falhou")), ERURoDFeException);
    // Setting the observer paused twice, once before it was kept and once after. The error reached
    // the observer with an ERRO prefix before it was raised.
    EXPECT_EQ(eventos, (QStringList{"espera 200 ms, none yet", "espera 200 ms, observer kept",
                                    "Log: linha do componente", "Log: ERRO: falhou"}));

    // The pauses are the component's clock's alone: twenty-five changes of
    // observer would pause ten seconds on the wall clock.
    QElapsedTimer tempo;
    tempo.start();
    for (int i = 0; i < 25; ++i)
        dm.DefineObservador(&observador);
    EXPECT_LT(tempo.elapsed(), 5000);
    // Each change adds exactly two pauses to the four earlier events. Staying under 5 s of wall
    // time shows that none of the 50 pauses of 200 ms really slept.
    EXPECT_EQ(eventos.size(), 4 + 25 * 2);
}

} // namespace
