#pragma once
// The configuration tree of a fiscal-document component: general options,
// web services, certificate, files and folders, and the technical
// responsible. Settings that concern the certificate, the proxy, the
// time-outs and the libraries are handed to the component's signing facade
// the moment they change, so the two never differ. The document components
// derive their own classes and create them through the factories.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/DFeSSLTipos.h"
#include "dfe/core/SenhaEmbaralhada.h"
#include "dfe/core/TDFeSSL.h"
#include "platform/util/TRURoComponent.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

class TConfiguracoes;
class TRURoDFe;

namespace kv {
class ArquivoIni;
}

// An enumeration read from a number outside its range.
class ERURoConversaoEnumeradoException : public ERURoException
{
public:
    using ERURoException::ERURoException;
};

enum TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomSoap, libWinCrypt, libCustom };

enum TTimeZoneModoDeteccao { tzSistema, tzDFe, tzManual };

// How the offset written beside the document's date-times is found.
class TTimeZoneConf
{
public:
    TTimeZoneModoDeteccao ModoDeteccao = tzSistema;
    QString TimeZoneStr;
};

// Base of the five parts: each reaches the component through its owning
// configuration.
class TConfiguracaoParte : public TRURoComponent
{
public:
    explicit TConfiguracaoParte(TConfiguracoes *AOwner);

    TConfiguracoes *Configuracoes() const { return fpConfiguracoes; }

protected:
    // The component's signing facade; none for a configuration used alone.
    TDFeSSL *SSL() const;
    TRURoDFe *DFe() const;

    TConfiguracoes *fpConfiguracoes;
};

class TGeralConf : public TConfiguracaoParte
{
public:
    static inline const QString FormatoAlertaPadrao =
        QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");

    explicit TGeralConf(TConfiguracoes *AOwner);

    TRURoTipoEmissao FormaEmissao = teNormal;
    bool Salvar = true;
    bool ExibirErroSchema = true;
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool ValidarDigest = true;

    // Sets the three libraries of its row (libCustom changes none).
    TSSLLib SSLLib() const { return m_sslLib; }
    void SetSSLLib(TSSLLib valor);
    // Each hands the value to the facade first (which may refuse it), then
    // finds the shortcut that matches the three libraries.
    TSSLCryptLib SSLCryptLib() const { return m_sslCryptLib; }
    void SetSSLCryptLib(TSSLCryptLib valor);
    TSSLHttpLib SSLHttpLib() const { return m_sslHttpLib; }
    void SetSSLHttpLib(TSSLHttpLib valor);
    TSSLXmlSignLib SSLXmlSignLib() const { return m_sslXmlSignLib; }
    void SetSSLXmlSignLib(TSSLXmlSignLib valor);

    // The default template when the stored one names none of the markers.
    QString FormatoAlerta() const;
    void SetFormatoAlerta(const QString &valor) { m_formatoAlerta = valor; }
    // The tpEmis code as a number.
    int FormaEmissaoCodigo() const;

    virtual void Assign(const TGeralConf &origem);
    virtual void GravarIni(kv::ArquivoIni &ini) const;
    virtual void LerIni(const kv::ArquivoIni &ini);

private:
    void atualizarSSLLib();

    TSSLLib m_sslLib = libNone;
    TSSLCryptLib m_sslCryptLib = cryNone;
    TSSLHttpLib m_sslHttpLib = httpNone;
    TSSLXmlSignLib m_sslXmlSignLib = xsNone;
    QString m_formatoAlerta = FormatoAlertaPadrao;
    bool m_aplicandoSSLLib = false;
};

class TWebServicesConf : public TConfiguracaoParte
{
public:
    explicit TWebServicesConf(TConfiguracoes *AOwner);

    // Show each logged web-service message in a message box.
    bool Visualizar = false;
    TRURoTipoAmbiente Ambiente = taHomologacao;
    unsigned AguardarConsultaRet = 0;
    bool AjustaAguardaConsultaRet = false;
    // Save the SOAP envelopes of requests and replies.
    bool Salvar = false;
    QString QuebradeLinha = QStringLiteral("|");
    TTimeZoneConf TimeZoneConf;
    // Name of the program resource that holds the built-in services table.
    QString ResourceName = QStringLiteral("RIRiDivadova");

    QString UF() const { return m_uf; }
    int UFCodigo() const { return m_ufCodigo; }
    // Only the 27 state abbreviations, exactly; anything else is ignored.
    void SetUF(const QString &valor);
    // tpAmb code: 1 production, 2 homologation.
    int AmbienteCodigo() const;

    // The rest go to the facade when they change.
    QString ProxyHost() const { return m_proxyHost; }
    void SetProxyHost(const QString &valor);
    QString ProxyPort() const { return m_proxyPort; }
    void SetProxyPort(const QString &valor);
    QString ProxyUser() const { return m_proxyUser; }
    void SetProxyUser(const QString &valor);
    QString ProxyPass() const { return m_proxyPass; }
    void SetProxyPass(const QString &valor);
    TSSLType SSLType() const { return m_sslType; }
    void SetSSLType(TSSLType valor);
    int TimeOut() const { return m_timeOut; }
    void SetTimeOut(int valor);
    bool TimeOutPorThread() const { return m_timeOutPorThread; }
    void SetTimeOutPorThread(bool valor);

    // 0 or less becomes 5.
    int Tentativas() const { return m_tentativas; }
    void SetTentativas(int valor);
    // At least 1000.
    unsigned IntervaloTentativas() const { return m_intervaloTentativas; }
    void SetIntervaloTentativas(unsigned valor);

    // The services table, one line per entry.
    const QStringList &Params() const { return m_params; }
    void SetParams(const QStringList &valor) { m_params = valor; }

    // The file IniServicos when it exists, else the built-in table.
    void CarregarTabelaServicos();
    // The whole content of the file IniServicos; empty when there is none.
    virtual QString LerTabelaServicosArquivo();
    // The built-in table of ResourceName.
    virtual QString LerTabelaServicosInterna();

    virtual void Assign(const TWebServicesConf &origem);
    virtual void GravarIni(kv::ArquivoIni &ini) const;
    // With ValidarAmbiente an "Ambiente" other than 0 or 1 raises.
    virtual void LerIni(const kv::ArquivoIni &ini, bool ValidarAmbiente);

private:
    QString m_uf = QStringLiteral("SP");
    int m_ufCodigo = 35;
    QString m_proxyHost;
    QString m_proxyPort;
    QString m_proxyUser;
    QString m_proxyPass;
    TSSLType m_sslType = LT_TLSv1_2;
    int m_timeOut = 5000;
    bool m_timeOutPorThread = false;
    int m_tentativas = 5;
    unsigned m_intervaloTentativas = 1000;
    QStringList m_params;
};

class TCertificadosConf : public TConfiguracaoParte
{
public:
    explicit TCertificadosConf(TConfiguracoes *AOwner);

    bool VerificarValidade = true;

    QString URLPFX() const { return m_urlPFX; }
    void SetURLPFX(const QString &valor);
    QString ArquivoPFX() const { return m_arquivoPFX; }
    void SetArquivoPFX(const QString &valor);
    QByteArray DadosPFX() const { return m_dadosPFX; }
    void SetDadosPFX(const QByteArray &valor);
    // Without blanks, upper case, trimmed.
    QString NumeroSerie() const { return m_numeroSerie; }
    void SetNumeroSerie(const QString &valor);
    // Kept scrambled with a key of the assignment's time.
    QString Senha() const;
    void SetSenha(const QString &valor);

    virtual void Assign(const TCertificadosConf &origem);
    virtual void GravarIni(kv::ArquivoIni &ini) const;
    virtual void LerIni(const kv::ArquivoIni &ini);

private:
    QString m_urlPFX;
    QString m_arquivoPFX;
    QByteArray m_dadosPFX;
    QString m_numeroSerie;
    kv::SenhaEmbaralhada m_senha;
};

enum TTagOrdenacaoPath { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };

class TOrdenacaoPathItem
{
public:
    TTagOrdenacaoPath Item = opNenhum;
    // "(nenhum)", "CNPJ", "Modelo", "Data", "Literal"; empty for opIE.
    QString GetDisplayName() const;
};

// The order of the parts of a storage folder.
class TOrdenacaoPath
{
public:
    int Count() const { return static_cast<int>(m_itens.size()); }
    TOrdenacaoPathItem &GetItem(int i) { return m_itens.at(static_cast<std::size_t>(i)); }
    const TOrdenacaoPathItem &GetItem(int i) const { return m_itens.at(static_cast<std::size_t>(i)); }
    TOrdenacaoPathItem &Add()
    {
        m_itens.emplace_back();
        return m_itens.back();
    }
    void Clear() { m_itens.clear(); }

private:
    std::vector<TOrdenacaoPathItem> m_itens;
};

class TDownloadConf
{
public:
    QString PathDownload;
    bool SepararPorNome = false;
};

class TArquivosConf : public TConfiguracaoParte
{
public:
    explicit TArquivosConf(TConfiguracoes *AOwner);

    bool Salvar = true;
    bool AdicionarLiteral = false;
    bool SepararPorCNPJ = false;
    bool SepararPorIE = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    TDownloadConf DownloadDFe;
    TOrdenacaoPath OrdenacaoPath;

    // Switching it off also switches SepararPorDia off.
    bool SepararPorMes() const { return m_separarPorMes; }
    void SetSepararPorMes(bool valor);
    // Switching it on also switches SepararPorMes on.
    bool SepararPorDia() const { return m_separarPorDia; }
    void SetSepararPorDia(bool valor);

    // An empty folder becomes the program folder + "Docs" / "Schemas"; the
    // value is kept trimmed, with a trailing separator.
    QString PathSalvar();
    void SetPathSalvar(const QString &valor) { m_pathSalvar = valor; }
    QString PathSchemas();
    void SetPathSchemas(const QString &valor) { m_pathSchemas = valor; }
    // An empty name becomes the program folder + the table's resource
    // name + ".ini".
    QString IniServicos();
    void SetIniServicos(const QString &valor);

    // Builds, creates and returns a storage folder under APath (PathSalvar
    // when empty) in the order of OrdenacaoPath; the first call fills an
    // empty OrdenacaoPath from the switches, once.
    virtual QString MontarPasta(const QString &APath, const QString &ALiteral, const QString &CNPJ,
                                const QString &IE, const QDateTime &Data, const QString &ModeloDescr = QString());
    // The download folder of a document, with the literal "Down".
    QString PastaDownload(const QString &xNome, const QString &CNPJ, const QString &IE, const QDateTime &Data);
    // The event folder under APath, with the literal "Evento" and, when
    // literals are added, a sub-folder named after the event type; created.
    QString MontarPastaEvento(const QString &APath, TdfTpEvento tipoEvento, const QString &CNPJ, const QString &IE,
                              const QDateTime &Data);
    // The download folder of an event, with the literal "Evento" and, when
    // literals are added, the event's name.
    QString PastaDownloadEvento(TdfTpEvento tipoEvento, const QString &xNome, const QString &CNPJ,
                                const QString &IE, const QDateTime &Data);

    virtual void Assign(TArquivosConf &origem);
    virtual void GravarIni(kv::ArquivoIni &ini);
    virtual void LerIni(const kv::ArquivoIni &ini);

private:
    QString baseDownload(const QString &xNome);

    bool m_separarPorMes = false;
    bool m_separarPorDia = false;
    QString m_pathSalvar;
    QString m_pathSchemas;
    QString m_iniServicos;
};

class TRespTecConf : public TConfiguracaoParte
{
public:
    explicit TRespTecConf(TConfiguracoes *AOwner);

    int IdCSRT = 0;
    QString CSRT;

    virtual void Assign(const TRespTecConf &origem);
    virtual void GravarIni(kv::ArquivoIni &ini) const;
    virtual void LerIni(const kv::ArquivoIni &ini);
};

class TConfiguracoes : public TRURoComponent
{
public:
    // The owner, when given, must be a fiscal-document component.
    explicit TConfiguracoes(TRURoComponent *AOwner = nullptr);
    ~TConfiguracoes() override;

    // INI section of the component's own settings; none written when empty.
    QString SessaoIni;
    // Key that protects the passwords written to the INI.
    QString ChaveCryptINI;

    // The parts are made by the factories on first use, so a derived
    // configuration gets its own parts.
    TGeralConf *Geral();
    TWebServicesConf *WebServices();
    TCertificadosConf *Certificados();
    TArquivosConf *Arquivos();
    TRespTecConf *RespTec();

    TRURoDFe *DFe() const { return m_dfe; }

    virtual void Assign(TConfiguracoes &origem);
    virtual void GravarIni(kv::ArquivoIni &ini);
    virtual void LerIni(const kv::ArquivoIni &ini, bool ValidarAmbiente = false);

protected:
    virtual TGeralConf *CriarGeralConf();
    virtual TWebServicesConf *CriarWebServicesConf();
    virtual TCertificadosConf *CriarCertificadosConf();
    virtual TArquivosConf *CriarArquivosConf();
    virtual TRespTecConf *CriarRespTecConf();

private:
    void garantirPartes();

    TRURoDFe *m_dfe = nullptr;
    TGeralConf *m_geral = nullptr;
    TWebServicesConf *m_webServices = nullptr;
    TCertificadosConf *m_certificados = nullptr;
    TArquivosConf *m_arquivos = nullptr;
    TRespTecConf *m_respTec = nullptr;
};

namespace kv {
// An enumeration stored in an INI as its ordinal: a hand-edited number
// outside the enumeration leaves the setting as it was.
template <typename E>
E enumeradoDoOrdinal(int ordinal, E ultimo, E atual)
{
    if (ordinal < 0 || ordinal > static_cast<int>(ultimo))
        return atual;
    return static_cast<E>(ordinal);
}

// The folder of the program, with a trailing separator.
QString pastaPrograma();
// The text with a trailing separator, unless it is empty or has one.
QString comSeparadorFinal(const QString &pasta);
} // namespace kv
