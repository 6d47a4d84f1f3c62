// The NF-e settings: the security-code setters, the INI section, the copy
// that keeps each component's own NF-e settings, the event folders and the
// built-in services table.

#include "ApoioComponenteNFe.h"
#include "platform/util/ArquivoIni.h"
#include "tests/support/QtPrinters.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

TEST(ConfiguracoesNFe, SecurityCodeIdIsSixDigitsAndCodeIsTrimmed)
{
    // Each case pairs a value given to SetIdCSC with what IdCSC reads back. Digits are left-padded
    // with zeros to six places, so "1" becomes "000001" and " 42 " loses its spaces and becomes
    // "000042". A value with no digits, such as "abc", reads as "000000".
    struct Caso
    {
        const char *valor;
        const char *lido;
    };
    const Caso casos[] = {{"1", "000001"}, {"123456", "123456"}, {"abc", "000000"}, {" 42 ", "000042"}};
    for (const Caso &c : casos) {
        TConfiguracoesNFe conf;
        conf.GetGeral()->SetIdCSC(QString::fromLatin1(c.valor));
        EXPECT_EQ(conf.GetGeral()->IdCSC(), QString::fromLatin1(c.lido)) << c.valor;
    }

    TConfiguracoesNFe conf;
    // SetCSC trims spaces at both ends but leaves the inner hyphen alone.
    conf.GetGeral()->SetCSC(QStringLiteral("  TOKEN-123 "));
    EXPECT_EQ(conf.GetGeral()->CSC(), QStringLiteral("TOKEN-123"));
}

TEST(ConfiguracoesNFe, ModelCodeFollowsTheModelAlsoFromTheIni)
{
    TConfiguracoesNFe conf;
    // With no model set, the code is 55. NFC-e gives 65.
    EXPECT_EQ(conf.GetGeral()->ModeloDFCodigo(), 55);
    conf.GetGeral()->SetModeloDF(moNFCe);
    EXPECT_EQ(conf.GetGeral()->ModeloDFCodigo(), 65);

    TConfiguracoesNFe lida;
    kv::ArquivoIni ini;
    // The INI keeps the model as ModeloDF=1 for NFC-e, not as its code 65. IdCSC=7 goes through
    // the same padding as the setter and reads back as "000007".
    ini.SetStrings({QStringLiteral("[NFe]"), QStringLiteral("ModeloDF=1"), QStringLiteral("IdCSC=7")});
    lida.LerIni(ini);
    EXPECT_EQ(lida.GetGeral()->ModeloDF(), moNFCe);
    EXPECT_EQ(lida.GetGeral()->ModeloDFCodigo(), 65);
    EXPECT_EQ(lida.GetGeral()->IdCSC(), QStringLiteral("000007"));
    // Keys the file lacks keep their values.
    EXPECT_EQ(lida.GetGeral()->VersaoDF(), ve400);
    EXPECT_TRUE(lida.GetGeral()->CamposFatObrigatorios);
}

TEST(ConfiguracoesNFe, IniRoundTripOfTheNFeKeys)
{
    // Every value written by GravarIni must come back through LerIni into a fresh configuration.
    TConfiguracoesNFe conf;
    conf.GetGeral()->SetModeloDF(moNFCe);
    conf.GetGeral()->SetVersaoDF(ve310);
    conf.GetGeral()->SetIdCSC(QStringLiteral("12"));
    conf.GetGeral()->SetCSC(QStringLiteral("ABC"));
    conf.GetGeral()->VersaoQRCode = veqr300;
    conf.GetGeral()->ForcarGerarTagRejeicao938 = fgtSempre;
    conf.GetArquivos()->SalvarApenasNFeProcessadas = true;
    conf.GetArquivos()->PathEvento = QStringLiteral("/tmp/eventos");
    kv::ArquivoIni ini;
    conf.GravarIni(ini);
    // ForcarGerarTagRejeicao938 is stored under the key TagNT2018005, and fgtSempre is written
    // there as "3".
    EXPECT_EQ(ini.ReadString(QStringLiteral("NFe"), QStringLiteral("TagNT2018005"), QString()), QStringLiteral("3"));

    TConfiguracoesNFe lida;
    lida.LerIni(ini);
    EXPECT_EQ(lida.GetGeral()->ModeloDF(), moNFCe);
    EXPECT_EQ(lida.GetGeral()->VersaoDF(), ve310);
    EXPECT_EQ(lida.GetGeral()->IdCSC(), QStringLiteral("000012"));
    EXPECT_EQ(lida.GetGeral()->CSC(), QStringLiteral("ABC"));
    EXPECT_EQ(lida.GetGeral()->VersaoQRCode, veqr300);
    EXPECT_EQ(lida.GetGeral()->ForcarGerarTagRejeicao938, fgtSempre);
    EXPECT_TRUE(lida.GetArquivos()->SalvarApenasNFeProcessadas);
    EXPECT_EQ(lida.GetArquivos()->PathEvento, QStringLiteral("/tmp/eventos"));
}

TEST(ConfiguracoesNFe, CopyTakesOnlyTheBaseSettings)
{
    // The source differs from the defaults in its model, version, CSC, NFe folder and issue form.
    TConfiguracoesNFe origem;
    origem.GetGeral()->SetModeloDF(moNFCe);
    origem.GetGeral()->SetVersaoDF(ve310);
    origem.GetGeral()->SetCSC(QStringLiteral("ORIGEM"));
    origem.GetArquivos()->PathNFe = QStringLiteral("/origem/nfe");
    origem.Geral()->FormaEmissao = teSVCAN;

    TConfiguracoesNFe destino;
    destino.GetGeral()->SetCSC(QStringLiteral("DESTINO"));
    destino.GetArquivos()->PathNFe = QStringLiteral("/destino/nfe");
    // Assign copies base settings such as FormaEmissao. The destination keeps its own NF-e
    // settings, which are the default moNFe and ve400, its own CSC "DESTINO" and its own PathNFe.
    destino.Assign(origem);

    EXPECT_EQ(destino.Geral()->FormaEmissao, teSVCAN);
    EXPECT_EQ(destino.GetGeral()->ModeloDF(), moNFe);
    EXPECT_EQ(destino.GetGeral()->VersaoDF(), ve400);
    EXPECT_EQ(destino.GetGeral()->CSC(), QStringLiteral("DESTINO"));
    EXPECT_EQ(destino.GetArquivos()->PathNFe, QStringLiteral("/destino/nfe"));
}

TEST(ConfiguracoesNFe, EventFolderGetsTheEventNameWithLiterals)
{
    QTemporaryDir pasta;
    TConfiguracoesNFe conf;
    TArquivosConfNFe *arquivos = conf.GetArquivos();
    arquivos->PathEvento = pasta.path();
    // With AdicionarLiteral set, PastaEvento puts Evento/Cancelamento under PathEvento and creates
    // that folder on disk.
    arquivos->AdicionarLiteral = true;
    const QString cancelamento = arquivos->PastaEvento(teCancelamento, QString(), QString(), QDateTime());
    EXPECT_TRUE(cancelamento.endsWith(QStringLiteral("/Evento/Cancelamento"))) << cancelamento.toStdString();
    EXPECT_TRUE(QDir(cancelamento).exists());

    // AdicionarLiteral is left at its default here, and the event's name does not appear in the
    // folder.
    TConfiguracoesNFe semLiteral;
    semLiteral.GetArquivos()->PathEvento = pasta.path();
    const QString simples = semLiteral.GetArquivos()->PastaEvento(teCancelamento, QString(), QString(), QDateTime());
    EXPECT_FALSE(simples.contains(QStringLiteral("Cancelamento")));
}

TEST(ConfiguracoesNFe, NFeFolderIsNamedByModel)
{
    QTemporaryDir pasta;
    TConfiguracoesNFe conf;
    TArquivosConfNFe *arquivos = conf.GetArquivos();
    arquivos->PathNFe = pasta.path();
    arquivos->AdicionarLiteral = true;
    // The folder name follows the model code passed in, 65 for NFCe and 55 for NFe, whatever model
    // the configuration holds.
    EXPECT_TRUE(arquivos->PastaNFe(QDateTime(), QString(), QString(), 65).endsWith(QStringLiteral("/NFCe")));
    EXPECT_TRUE(arquivos->PastaNFe(QDateTime(), QString(), QString(), 55).endsWith(QStringLiteral("/NFe")));
}

TEST(ConfiguracoesNFe, NewConfigurationReadsTheBuiltInServicesTable)
{
    TConfiguracoesNFe conf;
    // A new configuration reads its table from the embedded resource RURoNFeServicos, and its INI
    // section is "NFe".
    EXPECT_EQ(conf.WebServices()->ResourceName, QStringLiteral("RURoNFeServicos"));
    EXPECT_EQ(conf.SessaoIni, QStringLiteral("NFe"));
    const QString tabela = conf.WebServices()->LerTabelaServicosInterna();
    // The sections checked cover one state, the national environment, SVRS and both contingency
    // services, in homologation (_H) and production (_P).
    for (const char *secao : {"[NFe_SP_H]", "[NFe_AN_P]", "[NFe_SVRS_H]", "[NFe_SVC-AN_P]", "[NFe_SVC-RS_H]"})
        EXPECT_TRUE(tabela.contains(QString::fromLatin1(secao))) << secao;

    // The component finds a state's address there, following its redirect.
    ComponenteDeTeste c;
    c.conf()->WebServices()->SetUF(QStringLiteral("SC"));
    c.conf()->WebServices()->Ambiente = taHomologacao;
    double versao = 0;
    QString url, servico, acao;
    // ObterServico fills in the version, address, service and action through its reference
    // arguments. For SC in homologation it must yield the SVRS address and version 4.0.
    c.nfe.ObterServico(LayNfeStatusServico, versao, url, servico, acao);
    EXPECT_EQ(url, QStringLiteral("https://nfe-homologacao.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx"));
    EXPECT_DOUBLE_EQ(versao, 4.0);
}

} // namespace
