/*
 * Tests the document facade: its configuration and namespace hooks, services-table lookups, schema
 * files, saving of XML, error reporting, e-mail and links to other components. ServicosTest loads
 * a services table through SetParams whose sections exercise highest-version lookup, WSDL and
 * SoapAction side sections, Usar redirections and their failures. GravarTest saves under a
 * temporary PathSalvar and captures OnGerarLog, whose handled flag decides whether a failure
 * throws or returns false. DiscoCheio limits the process's file size so that a write fails
 * partway, and EmailGravador records each mail call as text so that their order can be compared.
 */
#include "dfe/core/TRURoDFe.h"

#include "dfe/core/ComponenteEmail.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/Integrador.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/tests/ApoioDFeTeste.h"
#include "tests/support/QtPrinters.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using namespace kv::test;

// A document kind of its own, as the NF-e and CT-e components are.
class DFeDeTeste : public TRURoDFe
{
public:
    using TRURoDFe::TRURoDFe;
    // The model name, namespace and service-to-schema mapping the facade asks its descendant for;
    // only NFeStatusServico maps to a schema, consStatServ.
    QString GetNomeModeloDFe() override { return QStringLiteral("NFe"); }
    QString GetNameSpaceURI() override { return QStringLiteral("http://www.portalfiscal.inf.br/nfe"); }
    QString NomeServicoToNomeSchema(const QString &NomeServico) override
    {
        return NomeServico == QLatin1StringView("NFeStatusServico") ? QStringLiteral("consStatServ") : QString();
    }
};

class ConfiguracoesDeTeste : public TConfiguracoes
{
public:
    using TConfiguracoes::TConfiguracoes;

protected:
    // The services settings built by this hook carry a 30000 timeout that the test expects to
    // reach SSL()->TimeOut.
    TWebServicesConf *CriarWebServicesConf() override
    {
        auto *ws = new TWebServicesConf(this);
        ws->SetTimeOut(30000);
        ws->ResourceName = QStringLiteral("TabelaDeTeste");
        return ws;
    }
};

class DFeComConfiguracaoPropria : public DFeDeTeste
{
public:
    using DFeDeTeste::DFeDeTeste;

protected:
    // The configuration factory hook; the facade is expected to build its settings through it.
    TConfiguracoes *CreateConfiguracoes() override { return new ConfiguracoesDeTeste(this); }
};

TEST(TRURoDFe, DescendantsConfigurationAndNamespaceReachTheFacade)
{
    DFeComConfiguracaoPropria dfe;
    EXPECT_NE(dynamic_cast<ConfiguracoesDeTeste *>(dfe.Configuracoes()), nullptr);
    EXPECT_EQ(dfe.Configuracoes()->GetName(), QStringLiteral("Configuracoes"));
    EXPECT_EQ(dfe.Configuracoes()->WebServices()->ResourceName, QStringLiteral("TabelaDeTeste"));
    EXPECT_EQ(dfe.SSL()->TimeOut, 30000);
    EXPECT_EQ(dfe.SSL()->NameSpaceURI, QStringLiteral("http://www.portalfiscal.inf.br/nfe"));

    int chamadas = 0;
    // The handler stored through SetOnAntesDeAssinar must be the one SSL holds and the one
    // OnAntesDeAssinar returns; calling it once counts one call.
    dfe.SetOnAntesDeAssinar([&chamadas](QString &, const QString &, const QString &, const QString &, const QString &,
                                        const QString &) { ++chamadas; });
    ASSERT_TRUE(static_cast<bool>(dfe.SSL()->AntesDeAssinar));
    QString xml;
    dfe.OnAntesDeAssinar()(xml, {}, {}, {}, {}, {});
    EXPECT_EQ(chamadas, 1);
}

// ---------------------------------------------------------------- services table

class ServicosTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    DFeDeTeste dfe;

    void SetUp() override
    {
        // The schemas folder holds nfe_v4.00.xsd, a file for another schema name, so consStatServ
        // lookups must pass it over.
        dfe.Configuracoes()->Arquivos()->SetIniServicos(dir.filePath(QStringLiteral("servicos.ini")));
        dfe.Configuracoes()->Arquivos()->SetPathSchemas(dir.filePath(QStringLiteral("schemas")));
        QDir().mkpath(dir.filePath(QStringLiteral("schemas")));
        gravarArquivo(dir.filePath(QStringLiteral("schemas/nfe_v4.00.xsd")), "<xs:schema/>");
        // The sections cover versioned keys, WSDL and SoapAction pointers to side sections (one
        // written in lower case), a redirection from AC to SVRS, a loop between AM and RR, a
        // redirection of PA to a missing section, and a TO section lacking the key.
        dfe.Configuracoes()->WebServices()->SetParams(QStringList{
            QStringLiteral("; comments are not keys"),
            QStringLiteral("[NFe_SP_H]"),
            QStringLiteral("NFeStatusServico_3.10=http://127.0.0.1:8080/sp/status310"),
            QStringLiteral("NFeStatusServico_4.00=http://127.0.0.1:8080/sp/status400"),
            QStringLiteral("NFeAutorizacao=http://127.0.0.1:8080/sp/autorizacao"),
            QStringLiteral("WSDL=NFe_WSDL"),
            QStringLiteral("SoapAction=NFe_Acoes"),
            QStringLiteral("[NFe_WSDL]"),
            QStringLiteral("NFeStatusServico_3.10=http://ns/status310"),
            QStringLiteral("NFeStatusServico_4.00=http://ns/status400"),
            QStringLiteral("[nfe_acoes]"),
            QStringLiteral("nfestatusservico_3.10=http://ns/status310/acao"),
            QStringLiteral("nfestatusservico_4.00=http://ns/status400/acao"),
            QStringLiteral("[NFe_AC_H]"),
            QStringLiteral("Usar=NFe_SVRS_H"),
            QStringLiteral("[NFe_SVRS_H]"),
            QStringLiteral("NFeStatusServico_4.00=http://127.0.0.1:8080/svrs/status"),
            QStringLiteral("[NFe_AM_H]"),
            QStringLiteral("Usar=NFe_RR_H"),
            QStringLiteral("[NFe_RR_H]"),
            QStringLiteral("Usar=NFe_AM_H"),
            QStringLiteral("[NFe_PA_H]"),
            QStringLiteral("Usar=NFe_XX_H"),
            QStringLiteral("[NFe_TO_H]"),
            QStringLiteral("Outro_4.00=http://127.0.0.1/outro"),
        });
    }

    // The services file path as the facade stores it; error messages quote it.
    QString arquivoIni() { return dfe.Configuracoes()->Arquivos()->IniServicos(); }
};

TEST_F(ServicosTest, HighestVersionNotAboveTheOneAsked)
{
    const struct
    {
        double pedida;
        double achada;
        const char *valor;
    } casos[] = {
        {4.00, 4.00, "http://127.0.0.1:8080/sp/status400"},
        {5.00, 4.00, "http://127.0.0.1:8080/sp/status400"},
        {3.50, 3.10, "http://127.0.0.1:8080/sp/status310"},
        {3.10, 3.10, "http://127.0.0.1:8080/sp/status310"},
        {2.00, 0.00, ""},
    };
    for (const auto &c : casos) {
        double versao = c.pedida;
        EXPECT_EQ(dfe.LerChaveIniServicos(QStringLiteral("NFe_SP_H"), QStringLiteral("NFeStatusServico"), versao),
                  QString::fromLatin1(c.valor))
            << c.pedida;
        EXPECT_DOUBLE_EQ(versao, c.achada) << c.pedida;
    }
    // Without a versioned key, the plain one; a missing section changes nothing.
    double versao = 4.00;
    // With no versioned key, the plain key answers and versao becomes 0; the section name matches
    // in lower case.
    EXPECT_EQ(dfe.LerChaveIniServicos(QStringLiteral("nfe_sp_h"), QStringLiteral("NFeAutorizacao"), versao),
              QStringLiteral("http://127.0.0.1:8080/sp/autorizacao"));
    EXPECT_DOUBLE_EQ(versao, 0.0);
    versao = 4.00;
    EXPECT_EQ(dfe.LerChaveIniServicos(QStringLiteral("NFe_ZZ_H"), QStringLiteral("NFeStatusServico"), versao), QString());
    EXPECT_DOUBLE_EQ(versao, 4.00);
}

TEST_F(ServicosTest, AddressNamespaceAndActionOfAService)
{
    double versao = 4.00;
    QString url, servico, acao;
    // The section is built from model, state and environment, so NFe, SP and homologation read
    // NFe_SP_H, and its WSDL and SoapAction values name the sections read for the namespace and
    // the action.
    dfe.LerServicoDoIni(QStringLiteral("NFe"), QStringLiteral("SP"), taHomologacao, QStringLiteral("NFeStatusServico"),
                        versao, url, servico, acao);
    EXPECT_EQ(url, QStringLiteral("http://127.0.0.1:8080/sp/status400"));
    EXPECT_EQ(servico, QStringLiteral("http://ns/status400"));
    EXPECT_EQ(acao, QStringLiteral("http://ns/status400/acao")) << "section and key names ignore letter case";
    EXPECT_DOUBLE_EQ(versao, 4.00);

    versao = 3.50;
    // Asking 3.50 resolves the same 3.10 version across the address, namespace and action.
    dfe.LerServicoDoIni(QStringLiteral("NFe"), QStringLiteral("SP"), taHomologacao, QStringLiteral("NFeStatusServico"),
                        versao, url, servico, acao);
    EXPECT_EQ(url, QStringLiteral("http://127.0.0.1:8080/sp/status310"));
    EXPECT_EQ(servico, QStringLiteral("http://ns/status310"));
    EXPECT_EQ(acao, QStringLiteral("http://ns/status310/acao"));
    EXPECT_DOUBLE_EQ(versao, 3.10);

    // A state served by a shared environment.
    versao = 4.00;
    // The AC section only says Usar=NFe_SVRS_H, so the address is read from that section.
    EXPECT_EQ(dfe.LerURLDoIni(QStringLiteral("NFe"), QStringLiteral("AC"), taHomologacao,
                              QStringLiteral("NFeStatusServico"), versao),
              QStringLiteral("http://127.0.0.1:8080/svrs/status"));
}

TEST_F(ServicosTest, RedirectionFailures)
{
    double versao = 4.00;
    QString url;
    const auto ler = [&](const char *uf, const char *modelo = "NFe") {
        // mensagemDe turns the exception thrown by the lookup into its message text.
        return mensagemDe([&] {
            dfe.LerURLEVersaoDoIni(QString::fromLatin1(modelo), QString::fromLatin1(uf), taHomologacao,
                                   QStringLiteral("NFeStatusServico"), versao, url);
        });
    };
    const QString arquivo = QLatin1Char('"') + arquivoIni() + QLatin1Char('"');
    // AM leads to RR and back to AM; the loop is reported at the section seen twice.
    EXPECT_EQ(ler("AM"), QStringLiteral("Redirecionamento circular detectado: Sessão \"NFe_AM_H\" no arquivo ") + arquivo);
    EXPECT_EQ(ler("PA"), QStringLiteral("Sessão \"NFe_XX_H\", não encontrada no arquivo ") + arquivo);
    EXPECT_EQ(ler("TO"), QStringLiteral("URL para o serviço \"NFeStatusServico\" não encontrada na sessão \"NFe_TO_H\" "
                                        "no arquivo ") +
                             arquivo);
    EXPECT_EQ(ler("SP", ""), QStringLiteral("ModeloDFe não pode ser vazio"));
    EXPECT_EQ(ler(""), QStringLiteral("UF não pode ser vazia"));
}

TEST_F(ServicosTest, SchemaFileOfTheVersion)
{
    // A folder with no schema at all gives an error naming the folder after CR LF.
    const QString vazia = dir.filePath(QStringLiteral("vazia/"));
    QDir().mkpath(vazia);
    dfe.Configuracoes()->Arquivos()->SetPathSchemas(vazia);
    EXPECT_EQ(mensagemDe([&] {
                  double v = 4.00;
                  dfe.LocalizarArquivoSchema(QStringLiteral("consStatServ"), v);
              }),
              QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: \r\n") + vazia);

    dfe.Configuracoes()->Arquivos()->SetPathSchemas(dir.filePath(QStringLiteral("schemas")));
    // The folder is read back from the settings, so the expected paths use the form the setter
    // stored.
    const QString schemas = dfe.Configuracoes()->Arquivos()->PathSchemas();
    for (const char *nome : {"consStatServ_v3.10.xsd", "consStatServ_v4.00.xsd", "leiaute.txt"})
        gravarArquivo(schemas + QLatin1StringView(nome), "<xs:schema/>");
    // Only .xsd files named after the schema count, so leiaute.txt is ignored; 3.00 is below every
    // version, giving an empty name and v of 0.
    const struct
    {
        double pedida;
        const char *arquivo;
        double achada;
    } casos[] = {
        {4.00, "consStatServ_v4.00.xsd", 4.00},
        {3.50, "consStatServ_v3.10.xsd", 3.10},
        {3.00, "", 0},
    };
    for (const auto &c : casos) {
        double v = c.pedida;
        const QString esperado = *c.arquivo ? schemas + QLatin1StringView(c.arquivo) : QString();
        EXPECT_EQ(dfe.LocalizarArquivoSchema(QStringLiteral("consStatServ"), v), esperado) << c.pedida;
        EXPECT_DOUBLE_EQ(v, c.achada) << c.pedida;
    }

    // The schema found sets the version of the service call.
    double versao = 3.50;
    QString url;
    dfe.LerURLEVersaoDoIni(QStringLiteral("NFe"), QStringLiteral("SP"), taHomologacao,
                           QStringLiteral("NFeStatusServico"), versao, url);
    EXPECT_DOUBLE_EQ(versao, 3.10);

    // A new schema folder is read anew.
    const QString outra = dir.filePath(QStringLiteral("schemas2/"));
    // Asking 4.00 when only 5.00 exists finds nothing, showing that files from the previous folder
    // are not reused.
    QDir().mkpath(outra);
    gravarArquivo(outra + QStringLiteral("consStatServ_v5.00.xsd"), "<xs:schema/>");
    dfe.Configuracoes()->Arquivos()->SetPathSchemas(outra);
    double v = 4.00;
    EXPECT_EQ(dfe.LocalizarArquivoSchema(QStringLiteral("consStatServ"), v), QString());
    EXPECT_DOUBLE_EQ(v, 0.0);
    v = 5.00;
    EXPECT_EQ(dfe.LocalizarArquivoSchema(QStringLiteral("consStatServ"), v), outra + QStringLiteral("consStatServ_v5.00.xsd"));
}

TEST(TRURoDFe, SchemaVersionTexts)
{
    TRURoDFe dfe;
    // The version is the text after "_v", without ".xsd"; a name without one gives empty text.
    EXPECT_EQ(dfe.VersaoDoArquivoSchema(QStringLiteral("consStatServ_v4.00.xsd")), QStringLiteral("4.00"));
    EXPECT_EQ(dfe.VersaoDoArquivoSchema(QStringLiteral("tiposBasico.xsd")), QString());
    EXPECT_EQ(dfe.VersaoSchemaFloatToStr(3.1), QStringLiteral("3.10"));
    EXPECT_EQ(dfe.VersaoSchemaFloatToStr(0), QString());
    // Strings are read with a comma as the decimal mark and a dot as the group mark; text that is
    // not a number gives 0.
    EXPECT_DOUBLE_EQ(dfe.VersaoSchemaStrToFloat(QStringLiteral("1,01")), 1.01);
    EXPECT_DOUBLE_EQ(dfe.VersaoSchemaStrToFloat(QStringLiteral("1.000,5")), 1000.5);
    EXPECT_DOUBLE_EQ(dfe.VersaoSchemaStrToFloat(QStringLiteral("v4")), 0.0);
}

// ---------------------------------------------------------------- Gravar

class GravarTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TRURoDFe dfe;
    QStringList logs;
    // The value the log handler writes into tratado: true makes Gravar return false, false makes
    // it throw.
    bool absorver = false;

    void SetUp() override
    {
        dfe.Configuracoes()->Arquivos()->SetPathSalvar(dir.filePath(QStringLiteral("salvos")));
        dfe.OnGerarLog = [this](const QString &linha, bool &tratado) {
            logs.append(linha);
            tratado = absorver;
        };
    }
};

TEST_F(GravarTest, DeclarationIsUTF8AndTheMarkerGoes)
{
    const QByteArray declaracao("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    const struct
    {
        const char *conteudo;
        bool utf8;
        QByteArray esperado;
    } casos[] = {
        {"<a>ção</a>", true, declaracao + "<a>ção</a>"},
        {"<a>x<-><->y</a>", true, declaracao + "<a>xy</a>"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>ção</a>", false, declaracao + "<a>ção</a>"},
        // Never two declarations, whatever the caller says of the content.
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>ção</a>", true, declaracao + "<a>ção</a>"},
        {"<?xml version='1.0' encoding='utf-8'?><a/>", false, "<?xml version='1.0' encoding='utf-8'?><a/>"},
    };
    int n = 0;
    for (const auto &c : casos) {
        // The names carry no folder, so each case lands in its own file under PathSalvar.
        const QString nome = QStringLiteral("doc%1.xml").arg(++n);
        EXPECT_TRUE(dfe.Gravar(nome, QString::fromUtf8(c.conteudo), QString(), c.utf8));
        EXPECT_EQ(lerArquivo(dir.filePath(QStringLiteral("salvos/")) + nome), c.esperado) << c.conteudo;
    }
}

TEST_F(GravarTest, FolderComesFromTheNameThenThePathThenPathSalvar)
{
    const QString doNome = dir.filePath(QStringLiteral("a/b/"));
    // A folder inside the name wins over the path argument, and that unused folder is never
    // created.
    EXPECT_TRUE(dfe.Gravar(doNome + QStringLiteral("x.xml"), QStringLiteral("<x/>"), dir.filePath(QStringLiteral("nao"))));
    EXPECT_TRUE(QFile::exists(doNome + QStringLiteral("x.xml")));
    // The path argument is trimmed, so " …/c " saves into "…/c".
    EXPECT_TRUE(dfe.Gravar(QStringLiteral("y.xml"), QStringLiteral("<y/>"), QStringLiteral(" ") + dir.filePath(QStringLiteral("c "))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("c/y.xml"))));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("nao"))).exists());
}

TEST_F(GravarTest, FailuresGoThroughTheLog)
{
    // An empty name and a name that is only a folder both count as no file name.
    for (const QString &nome : {QString(), dir.filePath(QStringLiteral("pasta/"))}) {
        logs.clear();
        absorver = false;
        EXPECT_EQ(mensagemDe([&] { dfe.Gravar(nome, QStringLiteral("<a/>")); }),
                  QStringLiteral("Nome de arquivo não informado"));
        // The failure reaches the log as "ERRO: " plus the message before Gravar decides whether
        // to throw.
        EXPECT_EQ(logs, QStringList{QStringLiteral("ERRO: Nome de arquivo não informado")});
        absorver = true;
        EXPECT_FALSE(dfe.Gravar(nome, QStringLiteral("<a/>")));
    }

    // A file that cannot be written: a folder stands where it should be.
    QDir().mkpath(dir.filePath(QStringLiteral("salvos/ocupado.xml")));
    absorver = false;
    const QString msg = mensagemDe([&] { dfe.Gravar(QStringLiteral("ocupado.xml"), QStringLiteral("<a/>")); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro ao salvar.\r\n"))) << msg.toStdString();
    // The fixed prefix is followed by the system's own reason, so the message is longer than the
    // prefix alone.
    EXPECT_GT(msg.size(), QStringLiteral("Erro ao salvar.\r\n").size());
    EXPECT_EQ(logs.last(), QStringLiteral("ERRO: ") + msg);
    absorver = true;
    EXPECT_FALSE(dfe.Gravar(QStringLiteral("ocupado.xml"), QStringLiteral("<a/>")));
}

// A disk that holds only the first bytes of a file (a full disk, a quota):
// the file-size limit of the process stands for it while the object lives.
class DiscoCheio
{
public:
    // The soft file-size limit is lowered for the whole process; with SIGXFSZ ignored, a write
    // past the limit fails with an error instead of ending the process.
    explicit DiscoCheio(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_antes);
        m_sinal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite = m_antes;
        limite.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limite);
    }
    ~DiscoCheio()
    {
        // The old limit and the previous signal handler are put back in the destructor, so the
        // limit lasts exactly as long as the object.
        setrlimit(RLIMIT_FSIZE, &m_antes);
        std::signal(SIGXFSZ, m_sinal);
    }

private:
    rlimit m_antes{};
    void (*m_sinal)(int) = nullptr;
};

TEST_F(GravarTest, FileTheDiskCannotHoldFailsAndKeepsTheStoredOne)
{
    const QString nome = QStringLiteral("nota.xml");
    // ASSERT stops the test here because every later check compares against this stored file.
    ASSERT_TRUE(dfe.Gravar(nome, QStringLiteral("<antiga/>")));
    const QByteArray guardado = lerArquivo(dir.filePath(QStringLiteral("salvos/")) + nome);
    // About four thousand characters, well past the 256-byte limit set below.
    const QString grande = QStringLiteral("<nova>") + QString(4000, QLatin1Char('x')) + QStringLiteral("</nova>");
    QString msg;
    {
        DiscoCheio disco(256);
        // The limit is lifted when the block ends, before the stored file is read back.
        msg = mensagemDe([&] { dfe.Gravar(nome, grande); });
    }
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro ao salvar.\r\n"))) << msg.toStdString();
    // An unchanged file and a folder holding only it mean the failed write neither truncated the
    // target nor left a partial file.
    EXPECT_EQ(lerArquivo(dir.filePath(QStringLiteral("salvos/")) + nome), guardado);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("salvos"))).entryList(QDir::Files), QStringList{nome})
        << "no piece of the failed file is left beside it";
}

TEST(TRURoDFe, ReportarErroJoinsTheExceptionsMessage)
{
    TRURoDFe dfe;
    const kv::BaseException causa(QStringLiteral("causa"));
    // The message and the cause's text are joined by CR LF; an empty message leaves the cause
    // alone, and no cause leaves the message alone.
    EXPECT_EQ(mensagemDe([&] { dfe.ReportarErro(QStringLiteral("Falhou"), &causa); }), QStringLiteral("Falhou\r\ncausa"));
    EXPECT_EQ(mensagemDe([&] { dfe.ReportarErro(QString(), &causa); }), QStringLiteral("causa"));
    EXPECT_EQ(mensagemDe([&] { dfe.ReportarErro(QStringLiteral("Só texto")); }), QStringLiteral("Só texto"));

    bool tratado = true;
    // Without an OnGerarLog handler, EnviarLog sets tratado to false even though it came in true.
    dfe.EnviarLog(QStringLiteral("x"), tratado);
    EXPECT_FALSE(tratado) << "no handler absorbs nothing";
    dfe.OnGerarLog = [](const QString &, bool &t) { t = true; };
    // Once the handler marks the log as handled, ReportarErro raises nothing, so the text expected
    // is the one for a call that did not throw.
    EXPECT_EQ(mensagemDe([&] { dfe.ReportarErro(QStringLiteral("Falhou"), &causa); }), QStringLiteral("(sem erro)"));
}

// ---------------------------------------------------------------- mail

class EmailGravador : public kv::ComponenteEmail
{
public:
    using kv::ComponenteEmail::ComponenteEmail;
    // Each overridden call appends one line here, so a test can compare both the calls and their
    // order.
    QStringList chamadas;
    QString erroAoEnviar;

    void Clear() override { chamadas << QStringLiteral("Clear"); }
    void AddAddress(const QString &email, const QString &nome) override
    {
        chamadas << QStringLiteral("AddAddress ") + email + QLatin1Char('|') + nome;
    }
    void SetSubject(const QString &a) override { chamadas << QStringLiteral("Subject ") + a; }
    void SetBody(const QString &c) override { chamadas << QStringLiteral("Body ") + c; }
    void SetAltBody(const QString &c) override { chamadas << QStringLiteral("AltBody ") + c; }
    void ClearAttachments() override { chamadas << QStringLiteral("ClearAttachments"); }
    void AddAttachment(QIODevice *dados, const QString &nome) override
    {
        // The device is rewound first so the whole attachment is recorded whatever was read from
        // it before.
        dados->seek(0);
        chamadas << QStringLiteral("Attachment ") + nome + QLatin1Char('=') + QString::fromUtf8(dados->readAll());
    }
    void AddAttachmentFile(const QString &arquivo) override { chamadas << QStringLiteral("File ") + arquivo; }
    void AddCC(const QString &e) override { chamadas << QStringLiteral("CC ") + e; }
    void AddReplyTo(const QString &e) override { chamadas << QStringLiteral("ReplyTo ") + e; }
    void AddBCC(const QString &e) override { chamadas << QStringLiteral("BCC ") + e; }
    void Send() override
    {
        // Send is recorded before it throws, so a failed send still counts as a call.
        chamadas << QStringLiteral("Send");
        if (!erroAoEnviar.isEmpty())
            throw kv::BaseException(erroAoEnviar);
    }
};

TEST(TRURoDFe, EnviarEmailFillsTheMailInOrder)
{
    TRURoDFe dfe;
    // Without a mail component, EnviarEmail fails with this message.
    EXPECT_EQ(mensagemDe([&] { dfe.EnviarEmail(QStringLiteral("a@b"), QStringLiteral("NF-e")); }),
              QStringLiteral("Componente RURoMail não associado"));

    EmailGravador mail;
    dfe.SetMAIL(&mail);
    QByteArray xml("<NFe/>");
    QBuffer anexo(&xml);
    anexo.open(QIODevice::ReadOnly);
    const QStringList mensagem{QStringLiteral("<b>Olá</b>, segue a nota"), QStringLiteral("<br>Obrigado")};
    const QStringList cc{QStringLiteral("c1@x"), QStringLiteral("c2@x")};
    const QStringList anexos{QStringLiteral("/tmp/danfe.pdf")};
    const QStringList resposta{QStringLiteral("r@x")};
    const QStringList oculta{QStringLiteral("o@x")};
    dfe.EnviarEmail(QStringLiteral("cliente@x"), QStringLiteral("Nota 1"), &mensagem, &cc, &anexos, &anexo,
                    QStringLiteral("nota.xml"), &resposta, &oculta);
    // Expected order: clear, address with an empty name, subject, body with each line ending in CR
    // LF, a plain-text body with the tags removed, attachments cleared, stream attachment, file
    // attachments, each CC, reply-to, BCC and send.
    EXPECT_EQ(mail.chamadas,
              QStringList({QStringLiteral("Clear"), QStringLiteral("AddAddress cliente@x|"), QStringLiteral("Subject Nota 1"),
                           QStringLiteral("Body <b>Olá</b>, segue a nota\r\n<br>Obrigado\r\n"),
                           QStringLiteral("AltBody Olá, segue a nota\r\nObrigado\r\n"), QStringLiteral("ClearAttachments"),
                           QStringLiteral("Attachment nota.xml=<NFe/>"), QStringLiteral("File /tmp/danfe.pdf"),
                           QStringLiteral("CC c1@x"), QStringLiteral("CC c2@x"), QStringLiteral("ReplyTo r@x"),
                           QStringLiteral("BCC o@x"), QStringLiteral("Send")}));

    mail.chamadas.clear();
    mail.erroAoEnviar = QStringLiteral("SMTP recusou");
    // The error thrown by Send reaches the caller unchanged.
    EXPECT_EQ(mensagemDe([&] { dfe.EnviarEmail(QStringLiteral("a@b"), QStringLiteral("x")); }),
              QStringLiteral("SMTP recusou"));
    EXPECT_EQ(mail.chamadas.size(), 5) << "no body, no attachment: clear, address, subject, attachments, send";
}

TEST(TRURoDFe, LinksAreClearedWhenTheLinkedComponentGoes)
{
    TRURoDFe dfe;
    {
        auto mail = std::make_unique<EmailGravador>();
        auto integrador = std::make_unique<TRURoIntegrador>();
        dfe.SetMAIL(mail.get());
        dfe.SetIntegrador(integrador.get());
        // Destroying the mail component clears only the mail link; the integrator link stays until
        // the integrator is destroyed.
        mail.reset();
        EXPECT_EQ(dfe.MAIL(), nullptr);
        EXPECT_EQ(dfe.Integrador(), integrador.get());
        integrador.reset();
        EXPECT_EQ(dfe.Integrador(), nullptr);
    }
    // And the other way round: a component that goes first unlinks itself.
    EmailGravador mail;
    {
        TRURoDFe breve;
        // breve is destroyed before mail, so mail must not be left pointing at it; SUCCEED marks
        // that the test ends without a crash when mail is destroyed after it.
        breve.SetMAIL(&mail);
    }
    SUCCEED();
}

} // namespace
