#include "dfe/core/TConfiguracoes.h"

#include "platform/util/ArquivoIni.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/TRURoDFe.h"
#include "dfe/core/tests/ApoioDFeTeste.h"
#include "platform/util/Codificacao.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace kv::test;

class DFeNFe : public TRURoDFe
{
public:
    using TRURoDFe::TRURoDFe;
    QString GetNomeModeloDFe() override { return QStringLiteral("NFe"); }
};

TEST(TConfiguracoes, OwnerMustBeADFeComponent)
{
    TRURoComponent outro;
    EXPECT_EQ(mensagemDe([&] { TConfiguracoes c(&outro); }),
              QStringLiteral("Owner de TConfiguracoes deve ser do tipo TRURoDFe"));
    EXPECT_TRUE(outro.Components().empty()) << "the refused configuration does not stay with the owner";

    TConfiguracoes sozinha;
    EXPECT_EQ(sozinha.DFe(), nullptr);
    // Alone, the settings still work; there is just no facade to tell.
    sozinha.WebServices()->SetProxyHost(QStringLiteral("proxy"));
    EXPECT_EQ(sozinha.WebServices()->ProxyHost(), QStringLiteral("proxy"));
    EXPECT_EQ(sozinha.Geral()->GetName(), QStringLiteral("GeralConf"));
    EXPECT_EQ(sozinha.RespTec()->GetName(), QStringLiteral("RespTecConf"));
}

TEST(TConfiguracoes, SettersKeepTheirRules)
{
    TConfiguracoes c;
    TWebServicesConf *ws = c.WebServices();
    EXPECT_EQ(ws->UF(), QStringLiteral("SP"));
    EXPECT_EQ(ws->UFCodigo(), 35);
    ws->SetUF(QStringLiteral("sp"));
    ws->SetUF(QStringLiteral("XX"));
    EXPECT_EQ(ws->UF(), QStringLiteral("SP"));
    ws->SetUF(QStringLiteral("TO"));
    EXPECT_EQ(ws->UFCodigo(), 17);
    ws->SetUF(QStringLiteral("RS"));
    EXPECT_EQ(ws->UFCodigo(), 43);

    EXPECT_EQ(ws->AmbienteCodigo(), 2);
    ws->Ambiente = taProducao;
    EXPECT_EQ(ws->AmbienteCodigo(), 1);

    ws->SetIntervaloTentativas(200);
    EXPECT_EQ(ws->IntervaloTentativas(), 1000u);
    ws->SetIntervaloTentativas(1500);
    EXPECT_EQ(ws->IntervaloTentativas(), 1500u);
    ws->SetTentativas(0);
    EXPECT_EQ(ws->Tentativas(), 5);
    ws->SetTentativas(-3);
    EXPECT_EQ(ws->Tentativas(), 5);
    ws->SetTentativas(2);
    EXPECT_EQ(ws->Tentativas(), 2);

    TGeralConf *g = c.Geral();
    g->SetFormatoAlerta(QStringLiteral("erro"));
    EXPECT_EQ(g->FormatoAlerta(), TGeralConf::FormatoAlertaPadrao);
    g->SetFormatoAlerta(QString());
    EXPECT_EQ(g->FormatoAlerta(), TGeralConf::FormatoAlertaPadrao);
    g->SetFormatoAlerta(QStringLiteral("%MSG% apenas"));
    EXPECT_EQ(g->FormatoAlerta(), QStringLiteral("%MSG% apenas"));
    g->FormaEmissao = teSVCAN;
    EXPECT_EQ(g->FormaEmissaoCodigo(), 6);

    TArquivosConf *a = c.Arquivos();
    a->SetSepararPorDia(true);
    EXPECT_TRUE(a->SepararPorMes());
    a->SetSepararPorMes(false);
    EXPECT_FALSE(a->SepararPorDia());

    c.Certificados()->SetNumeroSerie(QStringLiteral(" 0a 1b "));
    EXPECT_EQ(c.Certificados()->NumeroSerie(), QStringLiteral("0A1B"));
}

TEST(TConfiguracoes, LibraryShortcutFollowsTheThreeLibraries)
{
    TConfiguracoes c;
    TGeralConf *g = c.Geral();
    g->SetSSLCryptLib(cryOpenSSL);
    EXPECT_EQ(g->SSLLib(), libCustom);
    g->SetSSLHttpLib(httpOpenSSL);
    EXPECT_EQ(g->SSLLib(), libCustom);
    g->SetSSLXmlSignLib(xsLibXml2);
    EXPECT_EQ(g->SSLLib(), libOpenSSL);

    g->SetSSLLib(libWinCrypt);
    EXPECT_EQ(g->SSLCryptLib(), cryWinCrypt);
    EXPECT_EQ(g->SSLHttpLib(), httpWinHttp);
    EXPECT_EQ(g->SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(g->SSLLib(), libWinCrypt);

    g->SetSSLLib(libCustom);
    EXPECT_EQ(g->SSLLib(), libCustom);
    EXPECT_EQ(g->SSLCryptLib(), cryWinCrypt) << "libCustom changes no library";
}

TEST(TConfiguracoes, ChangesReachTheComponentsFacade)
{
    TRURoDFe dfe;
    TConfiguracoes *c = dfe.Configuracoes();
    TDFeSSL *ssl = dfe.SSL();
    c->WebServices()->SetProxyHost(QStringLiteral("proxy.local"));
    c->WebServices()->SetProxyPort(QStringLiteral("3128"));
    c->WebServices()->SetProxyUser(QStringLiteral("eu"));
    c->WebServices()->SetProxyPass(QStringLiteral("pw"));
    c->WebServices()->SetTimeOut(9000);
    c->WebServices()->SetTimeOutPorThread(true);
    c->WebServices()->SetSSLType(LT_TLSv1_3);
    c->Certificados()->SetArquivoPFX(QStringLiteral("/x/cert.pfx"));
    c->Certificados()->SetSenha(QStringLiteral("segredo"));
    c->Geral()->SetSSLLib(libOpenSSL);
    EXPECT_EQ(ssl->ProxyHost, QStringLiteral("proxy.local"));
    EXPECT_EQ(ssl->ProxyPort, QStringLiteral("3128"));
    EXPECT_EQ(ssl->ProxyUser, QStringLiteral("eu"));
    EXPECT_EQ(ssl->ProxyPass, QStringLiteral("pw"));
    EXPECT_EQ(ssl->TimeOut, 9000);
    EXPECT_TRUE(ssl->TimeOutPorThread);
    EXPECT_EQ(ssl->SSLType, LT_TLSv1_3);
    EXPECT_EQ(ssl->ArquivoPFX(), QStringLiteral("/x/cert.pfx"));
    EXPECT_EQ(ssl->Senha(), QStringLiteral("segredo"));
    EXPECT_EQ(ssl->SSLCryptLib(), cryOpenSSL);
    EXPECT_EQ(ssl->SSLHttpLib(), httpOpenSSL);
    EXPECT_EQ(ssl->SSLXmlSignLib(), xsLibXml2);

    // A library the facade refuses is not stored, and the shortcut tells
    // what is really set.
    EXPECT_EQ(mensagemDe([&] { c->Geral()->SetSSLLib(libCapicom); }),
              QStringLiteral("Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, e sem a diretiva de "
                             "compilação {$DEFINE DFE_SEM_MSXML}"));
    EXPECT_EQ(c->Geral()->SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(ssl->SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(c->Geral()->SSLLib(), libCustom);
}

TEST(TConfiguracoes, IniRoundTripRestoresTheProtectedPasswords)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("conf.ini"));

    TRURoDFe origem;
    TConfiguracoes *c = origem.Configuracoes();
    c->SessaoIni = QStringLiteral("NFe");
    c->Certificados()->SetSenha(QStringLiteral("segredo"));
    c->Certificados()->SetDadosPFX(QByteArray("\x30\x82\x00\xff", 4));
    c->WebServices()->SetProxyHost(QStringLiteral("proxy.local"));
    c->WebServices()->SetProxyPass(QStringLiteral("senhaProxy"));
    c->WebServices()->SetUF(QStringLiteral("MG"));
    c->WebServices()->Ambiente = taProducao;
    c->WebServices()->SetTimeOut(12000);
    c->WebServices()->QuebradeLinha = QStringLiteral(";");
    c->WebServices()->TimeZoneConf.ModoDeteccao = tzManual;
    c->WebServices()->TimeZoneConf.TimeZoneStr = QStringLiteral("-04:00");
    c->Geral()->FormaEmissao = teContingencia;
    c->Geral()->IdentarXML = true;
    c->Arquivos()->SetPathSalvar(dir.filePath(QStringLiteral("xml")));
    c->Arquivos()->SetSepararPorDia(true);
    c->RespTec()->IdCSRT = 7;
    c->RespTec()->CSRT = QStringLiteral("CSRT123");
    {
        kv::ArquivoIni ini(arquivo);
        c->GravarIni(ini);
        ini.Gravar();
    }

    kv::ArquivoIni lido(arquivo);
    lido.Carregar();
    // Neither password is written in clear; without a key the certificate
    // password is only Base64, the proxy one is scrambled with the host.
    EXPECT_EQ(lido.ReadString(QStringLiteral("DFe"), QStringLiteral("Senha"), QString()),
              kv::base64Codificar("segredo"));
    EXPECT_NE(lido.ReadString(QStringLiteral("Proxy"), QStringLiteral("Senha"), QString()),
              kv::base64Codificar("senhaProxy"));

    TRURoDFe destino;
    TConfiguracoes *d = destino.Configuracoes();
    d->SessaoIni = QStringLiteral("NFe");
    d->LerIni(lido);
    EXPECT_EQ(d->Certificados()->Senha(), QStringLiteral("segredo"));
    EXPECT_EQ(destino.SSL()->Senha(), QStringLiteral("segredo"));
    EXPECT_EQ(d->Certificados()->DadosPFX(), QByteArray("\x30\x82\x00\xff", 4));
    EXPECT_EQ(d->WebServices()->ProxyPass(), QStringLiteral("senhaProxy"));
    EXPECT_EQ(d->WebServices()->UF(), QStringLiteral("MG"));
    EXPECT_EQ(d->WebServices()->UFCodigo(), 31);
    EXPECT_EQ(d->WebServices()->Ambiente, taProducao);
    EXPECT_EQ(d->WebServices()->TimeOut(), 12000);
    EXPECT_EQ(destino.SSL()->TimeOut, 12000);
    EXPECT_EQ(d->WebServices()->QuebradeLinha, QStringLiteral(";"));
    EXPECT_EQ(d->WebServices()->TimeZoneConf.ModoDeteccao, tzManual);
    EXPECT_EQ(d->WebServices()->TimeZoneConf.TimeZoneStr, QStringLiteral("-04:00"));
    EXPECT_EQ(d->Geral()->FormaEmissao, teContingencia);
    EXPECT_TRUE(d->Geral()->IdentarXML);
    EXPECT_EQ(d->Arquivos()->PathSalvar(), dir.filePath(QStringLiteral("xml")) + QLatin1Char('/'));
    EXPECT_TRUE(d->Arquivos()->SepararPorDia());
    EXPECT_TRUE(d->Arquivos()->SepararPorMes());
    EXPECT_EQ(d->RespTec()->IdCSRT, 7);
    EXPECT_EQ(d->RespTec()->CSRT, QStringLiteral("CSRT123"));

    // Without the component's section its settings are neither written nor read.
    TConfiguracoes semSecao;
    semSecao.LerIni(lido);
    EXPECT_EQ(semSecao.WebServices()->Ambiente, taHomologacao);
    EXPECT_EQ(semSecao.WebServices()->UF(), QStringLiteral("MG"));
}

TEST(TConfiguracoes, IniKeyProtectsThePasswords)
{
    TConfiguracoes c;
    c.ChaveCryptINI = QStringLiteral("chave-1");
    c.Certificados()->SetSenha(QStringLiteral("segredo"));
    c.WebServices()->SetProxyPass(QStringLiteral("senhaProxy"));
    kv::ArquivoIni ini;
    c.GravarIni(ini);
    EXPECT_NE(ini.ReadString(QStringLiteral("DFe"), QStringLiteral("Senha"), QString()),
              kv::base64Codificar("segredo"));

    TConfiguracoes mesmaChave;
    mesmaChave.ChaveCryptINI = QStringLiteral("chave-1");
    mesmaChave.LerIni(ini);
    EXPECT_EQ(mesmaChave.Certificados()->Senha(), QStringLiteral("segredo"));
    EXPECT_EQ(mesmaChave.WebServices()->ProxyPass(), QStringLiteral("senhaProxy"));

    TConfiguracoes outraChave;
    outraChave.ChaveCryptINI = QStringLiteral("chave-2");
    outraChave.LerIni(ini);
    EXPECT_NE(outraChave.Certificados()->Senha(), QStringLiteral("segredo"));
    EXPECT_NE(outraChave.WebServices()->ProxyPass(), QStringLiteral("senhaProxy"));
}

TEST(TConfiguracoes, AmbienteOutsideItsRangeIsRefusedOnlyWhenValidated)
{
    kv::ArquivoIni ini;
    ini.WriteInteger(QStringLiteral("NFe"), QStringLiteral("Ambiente"), 5);
    TConfiguracoes c;
    c.SessaoIni = QStringLiteral("NFe");
    EXPECT_EQ(mensagemDe([&] { c.LerIni(ini, true); }),
              QStringLiteral("5 não é valor válido para TRURoTipoAmbiente"));
    c.WebServices()->Ambiente = taProducao;
    EXPECT_EQ(mensagemDe([&] { c.LerIni(ini, false); }), QStringLiteral("(sem erro)"));
    EXPECT_EQ(c.WebServices()->Ambiente, taProducao) << "a number that names no environment keeps the setting";
}

TEST(TConfiguracoes, ServicesTableComesFromTheFileElseFromTheBuiltInTable)
{
    QTemporaryDir dir;
    TConfiguracoes c;
    c.Arquivos()->SetIniServicos(dir.filePath(QStringLiteral("servicos.ini")));
    c.WebServices()->CarregarTabelaServicos();
    ASSERT_FALSE(c.WebServices()->Params().isEmpty());
    EXPECT_TRUE(c.WebServices()->Params().first().startsWith(QStringLiteral("; Built-in table")));

    QFile f(dir.filePath(QStringLiteral("servicos.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[NFe_SP_H]\r\nStatusServico_4.00=http://127.0.0.1/status\r\n");
    f.close();
    c.WebServices()->CarregarTabelaServicos();
    EXPECT_EQ(c.WebServices()->Params(),
              QStringList({QStringLiteral("[NFe_SP_H]"), QStringLiteral("StatusServico_4.00=http://127.0.0.1/status")}));
}

TEST(TConfiguracoes, EmptyFoldersBecomeProgramFolders)
{
    TConfiguracoes c;
    const QString programa = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    EXPECT_EQ(c.Arquivos()->PathSalvar(), programa + QStringLiteral("Docs/"));
    EXPECT_EQ(c.Arquivos()->PathSchemas(), programa + QStringLiteral("Schemas/"));
    EXPECT_EQ(c.Arquivos()->IniServicos(), programa + QStringLiteral("RIRiDivadova.ini"));
    c.Arquivos()->SetPathSalvar(QStringLiteral("  /dados/xml  "));
    EXPECT_EQ(c.Arquivos()->PathSalvar(), QStringLiteral("/dados/xml/"));
}

class MontarPastaTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    DFeNFe dfe;
    TArquivosConf *arq = dfe.Configuracoes()->Arquivos();
    const QDateTime dia15 = QDateTime(QDate(2024, 3, 15), QTime(10, 0));

    QString base() const { return dir.path() + QStringLiteral("/Docs/"); }
    void SetUp() override { arq->SetPathSalvar(base()); }
};

TEST_F(MontarPastaTest, BuildsAndCreatesTheFolderOfTheExample)
{
    arq->SepararPorCNPJ = true;
    arq->SepararPorModelo = true;
    arq->SetSepararPorMes(true);
    arq->AdicionarLiteral = true;
    const QString pasta =
        arq->MontarPasta(QString(), QStringLiteral("Down"), QStringLiteral("11.222.333/0001-81"), QString(), dia15);
    EXPECT_EQ(pasta, base() + QStringLiteral("11222333000181/NFe/202403/Down"));
    EXPECT_TRUE(QDir(pasta).exists());
    // The model text given wins over the component's; a folder that already
    // ends with the literal does not get it twice.
    EXPECT_EQ(arq->MontarPasta(base() + QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("11222333000181"),
                               QString(), dia15, QStringLiteral("NFCe")),
              base() + QStringLiteral("Down/11222333000181/NFCe/202403/Down"));
    // Without a CNPJ the certificate's is asked for, which needs a source.
    EXPECT_EQ(mensagemDe([&] { arq->MontarPasta(QString(), QString(), QString(), QString(), dia15); }),
              QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));
    arq->OrdenacaoPath.Clear();
    arq->OrdenacaoPath.Add().Item = opLiteral;
    EXPECT_EQ(arq->MontarPasta(base() + QStringLiteral("Down/"), QStringLiteral("Down"), QString(), QString(), dia15),
              base() + QStringLiteral("Down/"));
}

TEST_F(MontarPastaTest, DatePartsFollowTheSwitches)
{
    const struct
    {
        bool ano, mes, dia;
        const char *esperado;
    } casos[] = {
        {true, false, false, "2024"},
        {false, true, false, "202403"},
        {true, true, false, "2024/03"},
        {true, true, true, "2024/03/15"},
        {false, true, true, "202403/15"},
    };
    for (const auto &c : casos) {
        arq->OrdenacaoPath.Clear();
        arq->SepararPorAno = c.ano;
        arq->SetSepararPorMes(c.mes);
        arq->SetSepararPorDia(c.dia);
        EXPECT_EQ(arq->MontarPasta(QString(), QString(), QString(), QStringLiteral("ISENTO"), dia15),
                  base() + QString::fromLatin1(c.esperado))
            << c.esperado;
    }
    // Day on, then month off: both go, the year stays alone.
    arq->OrdenacaoPath.Clear();
    arq->SepararPorAno = true;
    arq->SetSepararPorDia(true);
    arq->SetSepararPorMes(false);
    EXPECT_EQ(arq->MontarPasta(QString(), QString(), QString(), QString(), dia15), base() + QStringLiteral("2024"));
}

TEST_F(MontarPastaTest, OrderIsFixedByTheFirstCall)
{
    arq->SepararPorCNPJ = true;
    arq->SepararPorIE = true;
    const QString cnpj = QStringLiteral("11222333000181");
    EXPECT_EQ(arq->MontarPasta(QString(), QString(), cnpj, QStringLiteral("110.042.490.114"), dia15),
              base() + cnpj + QStringLiteral("/110042490114"));
    ASSERT_EQ(arq->OrdenacaoPath.Count(), 2);
    EXPECT_EQ(arq->OrdenacaoPath.GetItem(0).Item, opCNPJ);
    arq->SepararPorCNPJ = false;
    arq->SepararPorIE = false;
    EXPECT_EQ(arq->MontarPasta(QString(), QString(), cnpj, QStringLiteral("ISENTO"), dia15), base() + cnpj)
        << "switches changed later do not change a filled order; an IE without digits adds nothing";

    // An explicit order wins over the switches.
    arq->OrdenacaoPath.Clear();
    arq->OrdenacaoPath.Add().Item = opLiteral;
    arq->OrdenacaoPath.Add().Item = opModelo;
    EXPECT_EQ(arq->MontarPasta(QString(), QStringLiteral("Lit"), cnpj, QString(), dia15), base() + QStringLiteral("Lit/NFe"));
}

TEST_F(MontarPastaTest, DownloadFoldersAddTheirLiteralsAndTheEventName)
{
    arq->AdicionarLiteral = true;
    arq->DownloadDFe.SepararPorNome = true;
    EXPECT_EQ(arq->PastaDownload(QStringLiteral("Loja & Cia."), QString(), QString(), dia15),
              base() + QStringLiteral("LojaCia/Down"));
    EXPECT_EQ(arq->DownloadDFe.PathDownload, base()) << "an empty download folder becomes PathSalvar for good";
    const QString evento = arq->PastaDownloadEvento(teCancelamento, QString(), QString(), QString(), dia15);
    EXPECT_EQ(evento, base() + QStringLiteral("Evento/Cancelamento"));
    EXPECT_TRUE(QDir(evento).exists());
}

TEST(TOrdenacaoPathItem, DisplayNames)
{
    const struct
    {
        TTagOrdenacaoPath item;
        const char *nome;
    } casos[] = {{opNenhum, "(nenhum)"}, {opCNPJ, "CNPJ"}, {opModelo, "Modelo"},
                 {opData, "Data"},       {opLiteral, "Literal"}, {opIE, ""}};
    for (const auto &c : casos) {
        TOrdenacaoPathItem i;
        i.Item = c.item;
        EXPECT_EQ(i.GetDisplayName(), QString::fromLatin1(c.nome));
    }
}

TEST(TConfiguracoes, AssignCopiesEffectiveValuesAndTheOrder)
{
    TConfiguracoes origem;
    origem.Geral()->SetFormatoAlerta(QStringLiteral("erro"));
    origem.Geral()->SetSSLCryptLib(cryOpenSSL);
    origem.WebServices()->SetUF(QStringLiteral("BA"));
    origem.WebServices()->SetParams({QStringLiteral("[X]")});
    origem.Certificados()->SetSenha(QStringLiteral("abc"));
    origem.Arquivos()->OrdenacaoPath.Add().Item = opData;
    origem.Arquivos()->OrdenacaoPath.Add().Item = opCNPJ;
    origem.Arquivos()->SetSepararPorDia(true);

    TConfiguracoes copia;
    copia.Assign(origem);
    EXPECT_EQ(copia.Geral()->FormatoAlerta(), TGeralConf::FormatoAlertaPadrao);
    EXPECT_EQ(copia.Geral()->SSLLib(), libCustom);
    EXPECT_EQ(copia.WebServices()->UFCodigo(), 29);
    EXPECT_EQ(copia.WebServices()->Params(), QStringList{QStringLiteral("[X]")});
    EXPECT_EQ(copia.Certificados()->Senha(), QStringLiteral("abc"));
    EXPECT_EQ(copia.Arquivos()->PathSalvar(), origem.Arquivos()->PathSalvar());
    ASSERT_EQ(copia.Arquivos()->OrdenacaoPath.Count(), 2);
    EXPECT_EQ(copia.Arquivos()->OrdenacaoPath.GetItem(1).Item, opCNPJ);
    EXPECT_TRUE(copia.Arquivos()->SepararPorDia());
}

} // namespace
