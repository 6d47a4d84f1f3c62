/*
 * Holds the settings of a fiscal-document component in five parts: general, web services,
 * certificates, files and technical responsible. TConfiguracoes owns all five and creates them
 * together the first time any one is asked for. Setters that touch the transport store the value
 * and also push it into the owner's SSL facade when one exists, so the facade follows the
 * configuration. Each part copies another through Assign and writes and reads an INI file. Shared
 * keys go in the "DFe" and "Proxy" sections; per-document keys go in SessaoIni and are skipped
 * when that name is empty. MontarPasta turns the folder settings into a directory path and creates
 * it.
 */
#include "dfe/core/TConfiguracoes.h"

#include "platform/util/ArquivoIni.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/TRURoDFe.h"
#include "platform/util/BaseException.h"
#include "platform/util/Codificacao.h"
#include "platform/util/Datas.h"
#include "platform/util/Texto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// Keys in this section are written and read whatever SessaoIni is.
const QString cfSecaoDFe = QStringLiteral("DFe");
const QString cfSecaoProxy = QStringLiteral("Proxy");

// An ordinal read from the INI, kept only when it names a value of the
// enumeration; a hand-edited number outside it leaves the setting as it was.
template <typename E>
E cfEnumerado(int ordinal, E ultimo, E atual)
{
    // Any ordinal from 0 to ultimo is cast back, so each enumeration is treated as running without
    // gaps. For example, with ultimo at ordinal 4, a stored 7 or -1 returns atual unchanged.
    if (ordinal < 0 || ordinal > static_cast<int>(ultimo))
        return atual;
    return static_cast<E>(ordinal);
}

QString cfSemSeparadorFinal(const QString &pasta)
{
    QString r = pasta;
    // Only trailing slashes go, and a lone "/" survives. "/a/b//" becomes "/a/b". Used only for
    // the literal comparison in MontarPasta.
    while (r.size() > 1 && r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return r;
}

void cfCriarPasta(const QString &pasta)
{
    // An empty path has nothing to create, and an existing folder is left alone.
    if (pasta.isEmpty() || QDir(pasta).exists())
        return;
    // mkpath also creates the missing parent folders. On failure the whole call raises, naming the
    // path.
    if (!QDir().mkpath(pasta))
        throw kv::BaseException(QStringLiteral("Não foi possível criar a pasta: ") + pasta);
}

} // namespace

namespace kv {

QString pastaPrograma()
{
    // The result ends in '/', so callers append a folder name such as "Docs" directly.
    return comSeparadorFinal(QCoreApplication::applicationDirPath());
}

QString comSeparadorFinal(const QString &pasta)
{
    // An empty path stays empty rather than becoming "/". For example, "C:/x" becomes "C:/x/" and
    // "C:/x/" is returned as is.
    if (pasta.isEmpty() || pasta.endsWith(QLatin1Char('/')))
        return pasta;
    return pasta + QLatin1Char('/');
}

} // namespace kv

// ---------------------------------------------------------------- parts

TConfiguracaoParte::TConfiguracaoParte(TConfiguracoes *AOwner)
    : TRURoComponent(AOwner)
    , fpConfiguracoes(AOwner)
{
}

TRURoDFe *TConfiguracaoParte::DFe() const
{
    // Null when the part has no owner or the owner has no DFe. Every setter tests SSL() before
    // pushing to it.
    return fpConfiguracoes ? fpConfiguracoes->DFe() : nullptr;
}

TDFeSSL *TConfiguracaoParte::SSL() const
{
    TRURoDFe *dfe = DFe();
    return dfe ? dfe->SSL() : nullptr;
}

// ---------------------------------------------------------------- TGeralConf

TGeralConf::TGeralConf(TConfiguracoes *AOwner)
    : TConfiguracaoParte(AOwner)
{
}

void TGeralConf::SetSSLLib(TSSLLib valor)
{
    // While the flag is up, the three setters below do not recompute m_sslLib. Partway through,
    // the triple is a mix that matches no row and would resolve to libCustom.
    m_aplicandoSSLLib = true;
    try {
        switch (valor) {
        case libNone:
            SetSSLCryptLib(cryNone);
            SetSSLHttpLib(httpNone);
            SetSSLXmlSignLib(xsNone);
            break;
        case libOpenSSL:
            SetSSLCryptLib(cryOpenSSL);
            SetSSLHttpLib(httpOpenSSL);
            SetSSLXmlSignLib(xsLibXml2);
            break;
        case libCapicom:
            SetSSLCryptLib(cryCapicom);
            SetSSLHttpLib(httpWinINet);
            SetSSLXmlSignLib(xsMsXmlCapicom);
            break;
        case libCapicomSoap:
            SetSSLCryptLib(cryCapicom);
            SetSSLHttpLib(httpIndy);
            SetSSLXmlSignLib(xsMsXmlCapicom);
            break;
        case libWinCrypt:
            SetSSLCryptLib(cryWinCrypt);
            SetSSLHttpLib(httpWinHttp);
            SetSSLXmlSignLib(xsLibXml2);
            break;
        // libCustom changes none of the three libraries. Only m_sslLib is set, after the switch.
        case libCustom:
            break;
        }
    } catch (...) {
        // A library the facade refused leaves the others changed: the
        // shortcut must describe what is really set.
        m_aplicandoSSLLib = false;
        // The shortcut is derived again from the three values actually stored. It may keep its old
        // value or become libCustom.
        atualizarSSLLib();
        throw;
    }
    m_aplicandoSSLLib = false;
    // Set only after all three setters returned.
    m_sslLib = valor;
}

void TGeralConf::SetSSLCryptLib(TSSLCryptLib valor)
{
    // The facade gets the value first. If it raises, m_sslCryptLib and the shortcut keep their old
    // values.
    if (TDFeSSL *ssl = SSL())
        ssl->SetSSLCryptLib(valor);
    m_sslCryptLib = valor;
    // A direct change of one library derives the shortcut again. For example, from libOpenSSL,
    // SetSSLHttpLib(httpWinHttp) leaves cryOpenSSL/httpWinHttp/xsLibXml2, which matches no row, so
    // the shortcut becomes libCustom.
    if (!m_aplicandoSSLLib)
        atualizarSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib valor)
{
    if (TDFeSSL *ssl = SSL())
        ssl->SetSSLHttpLib(valor);
    m_sslHttpLib = valor;
    if (!m_aplicandoSSLLib)
        atualizarSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib valor)
{
    if (TDFeSSL *ssl = SSL())
        ssl->SetSSLXmlSignLib(valor);
    m_sslXmlSignLib = valor;
    if (!m_aplicandoSSLLib)
        atualizarSSLLib();
}

void TGeralConf::atualizarSSLLib()
{
    struct Linha
    {
        TSSLLib lib;
        TSSLCryptLib crypt;
        TSSLHttpLib http;
        TSSLXmlSignLib xml;
    };
    // The same triples SetSSLLib applies. The first row whose three libraries all match gives the
    // shortcut, and no match means libCustom.
    static constexpr Linha linhas[] = {
        {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2},
        {libNone, cryNone, httpNone, xsNone},
        {libCapicom, cryCapicom, httpWinINet, xsMsXmlCapicom},
        {libCapicomSoap, cryCapicom, httpIndy, xsMsXmlCapicom},
        {libWinCrypt, cryWinCrypt, httpWinHttp, xsLibXml2},
    };
    for (const Linha &l : linhas) {
        if (l.crypt == m_sslCryptLib && l.http == m_sslHttpLib && l.xml == m_sslXmlSignLib) {
            m_sslLib = l.lib;
            return;
        }
    }
    m_sslLib = libCustom;
}

QString TGeralConf::FormatoAlerta() const
{
    // A stored format with none of these placeholders counts as unset, so a plain "Erro" returns
    // FormatoAlertaPadrao.
    static const char *const marcadores[] = {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"};
    for (const char *m : marcadores) {
        if (m_formatoAlerta.contains(QLatin1StringView(m)))
            return m_formatoAlerta;
    }
    return FormatoAlertaPadrao;
}

int TGeralConf::FormaEmissaoCodigo() const
{
    // The numeric code comes from the enumeration's text form. A text that is not a number gives
    // 0.
    return dfTpEmisToStr(FormaEmissao).toInt();
}

void TGeralConf::Assign(const TGeralConf &origem)
{
    // The shortcut goes first. The three explicit setters then rebuild the exact triple, which
    // matters when origem is libCustom, because that shortcut alone changes nothing.
    SetSSLLib(origem.SSLLib());
    SetSSLCryptLib(origem.SSLCryptLib());
    SetSSLHttpLib(origem.SSLHttpLib());
    SetSSLXmlSignLib(origem.SSLXmlSignLib());
    FormaEmissao = origem.FormaEmissao;
    Salvar = origem.Salvar;
    ExibirErroSchema = origem.ExibirErroSchema;
    // Copied through the getter, so a format with no placeholders arrives as the default.
    SetFormatoAlerta(origem.FormatoAlerta());
    RetirarAcentos = origem.RetirarAcentos;
    RetirarEspacos = origem.RetirarEspacos;
    IdentarXML = origem.IdentarXML;
    ValidarDigest = origem.ValidarDigest;
}

void TGeralConf::GravarIni(kv::ArquivoIni &ini) const
{
    // The libraries are stored as ordinals. LerIni filters them back through cfEnumerado.
    ini.WriteInteger(cfSecaoDFe, QStringLiteral("SSLCryptLib"), m_sslCryptLib);
    ini.WriteInteger(cfSecaoDFe, QStringLiteral("SSLHttpLib"), m_sslHttpLib);
    ini.WriteInteger(cfSecaoDFe, QStringLiteral("SSLXmlSignLib"), m_sslXmlSignLib);
    // fpConfiguracoes is dereferenced without a check, so the part must have an owner. With no
    // document section, only the three library keys are written.
    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    ini.WriteInteger(secao, QStringLiteral("FormaEmissao"), FormaEmissao);
    ini.WriteBool(secao, QStringLiteral("SalvarGer"), Salvar);
    ini.WriteBool(secao, QStringLiteral("ExibirErroSchema"), ExibirErroSchema);
    ini.WriteString(secao, QStringLiteral("FormatoAlerta"), FormatoAlerta());
    ini.WriteBool(secao, QStringLiteral("RetirarAcentos"), RetirarAcentos);
    ini.WriteBool(secao, QStringLiteral("RetirarEspacos"), RetirarEspacos);
    ini.WriteBool(secao, QStringLiteral("IdentarXML"), IdentarXML);
    ini.WriteBool(secao, QStringLiteral("ValidarDigest"), ValidarDigest);
}

void TGeralConf::LerIni(const kv::ArquivoIni &ini)
{
    // Each read uses the current value as its default, so a missing key keeps the setting.
    // Ordinals above cryCNGCrypt, httpIndy and xsLibXml2 are ignored. These setters run without
    // the batching flag, so the shortcut is derived again after each one.
    SetSSLCryptLib(cfEnumerado(ini.ReadInteger(cfSecaoDFe, QStringLiteral("SSLCryptLib"), m_sslCryptLib),
                               cryCNGCrypt, m_sslCryptLib));
    SetSSLHttpLib(cfEnumerado(ini.ReadInteger(cfSecaoDFe, QStringLiteral("SSLHttpLib"), m_sslHttpLib), httpIndy,
                              m_sslHttpLib));
    SetSSLXmlSignLib(cfEnumerado(ini.ReadInteger(cfSecaoDFe, QStringLiteral("SSLXmlSignLib"), m_sslXmlSignLib),
                                 xsLibXml2, m_sslXmlSignLib));
    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    // teOffLine is the highest form of emission accepted, and anything above it keeps the current
    // value.
    FormaEmissao = cfEnumerado(ini.ReadInteger(secao, QStringLiteral("FormaEmissao"), FormaEmissao), teOffLine,
                               FormaEmissao);
    Salvar = ini.ReadBool(secao, QStringLiteral("SalvarGer"), Salvar);
    ExibirErroSchema = ini.ReadBool(secao, QStringLiteral("ExibirErroSchema"), ExibirErroSchema);
    // The default is the effective format, so a missing key keeps what FormatoAlerta() returns
    // now.
    SetFormatoAlerta(ini.ReadString(secao, QStringLiteral("FormatoAlerta"), FormatoAlerta()));
    RetirarAcentos = ini.ReadBool(secao, QStringLiteral("RetirarAcentos"), RetirarAcentos);
    RetirarEspacos = ini.ReadBool(secao, QStringLiteral("RetirarEspacos"), RetirarEspacos);
    IdentarXML = ini.ReadBool(secao, QStringLiteral("IdentarXML"), IdentarXML);
    ValidarDigest = ini.ReadBool(secao, QStringLiteral("ValidarDigest"), ValidarDigest);
}

// ---------------------------------------------------------------- TWebServicesConf

TWebServicesConf::TWebServicesConf(TConfiguracoes *AOwner)
    : TConfiguracaoParte(AOwner)
{
}

void TWebServicesConf::SetUF(const QString &valor)
{
    // The IBGE state codes run from 11 to 53.
    for (int codigo = 11; codigo <= 53; ++codigo) {
        // Each code is turned into its state abbreviation until one equals the value exactly. A
        // value that matches none leaves both m_uf and m_ufCodigo as they were, without raising.
        const QString sigla = CodigoUFParaSigla(codigo);
        if (!sigla.isEmpty() && sigla == valor) {
            m_uf = sigla;
            m_ufCodigo = codigo;
            return;
        }
    }
}

int TWebServicesConf::AmbienteCodigo() const
{
    // Same conversion as FormaEmissaoCodigo: the text form read as a number, with 0 when it is not
    // one.
    return TipoAmbienteToStr(Ambiente).toInt();
}

void TWebServicesConf::SetProxyHost(const QString &valor)
{
    // An unchanged value is neither stored nor pushed to the facade again. The other proxy,
    // SSL-type and timeout setters follow the same rule.
    if (valor == m_proxyHost)
        return;
    m_proxyHost = valor;
    if (TDFeSSL *ssl = SSL())
        ssl->ProxyHost = valor;
}

void TWebServicesConf::SetProxyPort(const QString &valor)
{
    if (valor == m_proxyPort)
        return;
    m_proxyPort = valor;
    if (TDFeSSL *ssl = SSL())
        ssl->ProxyPort = valor;
}

void TWebServicesConf::SetProxyUser(const QString &valor)
{
    if (valor == m_proxyUser)
        return;
    m_proxyUser = valor;
    if (TDFeSSL *ssl = SSL())
        ssl->ProxyUser = valor;
}

void TWebServicesConf::SetProxyPass(const QString &valor)
{
    if (valor == m_proxyPass)
        return;
    m_proxyPass = valor;
    if (TDFeSSL *ssl = SSL())
        ssl->ProxyPass = valor;
}

void TWebServicesConf::SetSSLType(TSSLType valor)
{
    if (valor == m_sslType)
        return;
    m_sslType = valor;
    if (TDFeSSL *ssl = SSL())
        ssl->SSLType = valor;
}

void TWebServicesConf::SetTimeOut(int valor)
{
    if (valor == m_timeOut)
        return;
    m_timeOut = valor;
    if (TDFeSSL *ssl = SSL())
        ssl->TimeOut = valor;
}

void TWebServicesConf::SetTimeOutPorThread(bool valor)
{
    if (valor == m_timeOutPorThread)
        return;
    m_timeOutPorThread = valor;
    if (TDFeSSL *ssl = SSL())
        ssl->TimeOutPorThread = valor;
}

void TWebServicesConf::SetTentativas(int valor)
{
    // Zero or a negative count falls back to 5, so 0 gives 5 and 3 stays 3.
    m_tentativas = valor <= 0 ? 5 : valor;
}

void TWebServicesConf::SetIntervaloTentativas(unsigned valor)
{
    // The pause is never below 1000 ms, so 200 becomes 1000 and 2500 stays 2500.
    m_intervaloTentativas = valor < 1000 ? 1000 : valor;
}

void TWebServicesConf::CarregarTabelaServicos()
{
    // A readable file named by IniServicos wins. The built-in resource is used only when that file
    // is unnamed, unreadable or empty.
    QString texto = LerTabelaServicosArquivo();
    if (texto.isEmpty())
        texto = LerTabelaServicosInterna();
    // CRLF is turned into LF first so no line keeps a '\r'. The empty piece left by a final
    // newline is dropped, so "a\r\nb\r\n" gives ["a", "b"].
    texto.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    m_params = linhas;
}

QString TWebServicesConf::LerTabelaServicosArquivo()
{
    // IniServicos() fills in a default path on first use. Only a name made of blanks ends up empty
    // here.
    const QString arquivo = fpConfiguracoes->Arquivos()->IniServicos().trimmed();
    if (arquivo.isEmpty())
        return QString();
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QString TWebServicesConf::LerTabelaServicosInterna()
{
    // The resource name comes from ResourceName. A missing resource gives empty text.
    QFile f(QStringLiteral(":/dfe/servicos/") + ResourceName + QStringLiteral(".ini"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

void TWebServicesConf::Assign(const TWebServicesConf &origem)
{
    Visualizar = origem.Visualizar;
    // Goes through SetUF, so the state code is looked up again rather than copied. Tentativas and
    // IntervaloTentativas below also go through their setters, so their floors apply again.
    SetUF(origem.UF());
    Ambiente = origem.Ambiente;
    SetProxyHost(origem.ProxyHost());
    SetProxyPort(origem.ProxyPort());
    SetProxyUser(origem.ProxyUser());
    SetProxyPass(origem.ProxyPass());
    AguardarConsultaRet = origem.AguardarConsultaRet;
    SetTentativas(origem.Tentativas());
    SetIntervaloTentativas(origem.IntervaloTentativas());
    AjustaAguardaConsultaRet = origem.AjustaAguardaConsultaRet;
    Salvar = origem.Salvar;
    SetTimeOut(origem.TimeOut());
    SetTimeOutPorThread(origem.TimeOutPorThread());
    QuebradeLinha = origem.QuebradeLinha;
    SetSSLType(origem.SSLType());
    ResourceName = origem.ResourceName;
    // The service table is copied as it stands, without reloading it from a file.
    m_params = origem.m_params;
    TimeZoneConf = origem.TimeZoneConf;
}

void TWebServicesConf::GravarIni(kv::ArquivoIni &ini) const
{
    ini.WriteString(cfSecaoDFe, QStringLiteral("UF"), m_uf);
    ini.WriteInteger(cfSecaoDFe, QStringLiteral("TimeZone.Modo"), TimeZoneConf.ModoDeteccao);
    ini.WriteString(cfSecaoDFe, QStringLiteral("TimeZone.Str"), TimeZoneConf.TimeZoneStr);

    ini.WriteString(cfSecaoProxy, QStringLiteral("Servidor"), m_proxyHost);
    ini.WriteString(cfSecaoProxy, QStringLiteral("Porta"), m_proxyPort);
    ini.WriteString(cfSecaoProxy, QStringLiteral("Usuario"), m_proxyUser);
    // The proxy password key is ChaveCryptINI, or the proxy host when that is blank. LerIni
    // derives the key the same way after it has read the host, so both sides use the same key.
    const QString chaveProxy =
        fpConfiguracoes->ChaveCryptINI.trimmed().isEmpty() ? m_proxyHost : fpConfiguracoes->ChaveCryptINI;
    // The password is stored as base64 of the scrambled bytes.
    ini.WriteString(cfSecaoProxy, QStringLiteral("Senha"),
                    kv::base64Codificar(kv::embaralharSenha(m_proxyPass.toUtf8(), chaveProxy.toUtf8())));

    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    ini.WriteInteger(secao, QStringLiteral("Ambiente"), Ambiente);
    ini.WriteBool(secao, QStringLiteral("SalvarWS"), Salvar);
    ini.WriteInteger(secao, QStringLiteral("Timeout"), m_timeOut);
    ini.WriteBool(secao, QStringLiteral("TimeoutPorThread"), m_timeOutPorThread);
    ini.WriteBool(secao, QStringLiteral("Visualizar"), Visualizar);
    ini.WriteBool(secao, QStringLiteral("AjustaAguardaConsultaRet"), AjustaAguardaConsultaRet);
    // Unsigned values are written as int.
    ini.WriteInteger(secao, QStringLiteral("AguardarConsultaRet"), static_cast<int>(AguardarConsultaRet));
    ini.WriteInteger(secao, QStringLiteral("IntervaloTentativas"), static_cast<int>(m_intervaloTentativas));
    ini.WriteInteger(secao, QStringLiteral("Tentativas"), m_tentativas);
    ini.WriteInteger(secao, QStringLiteral("SSLType"), m_sslType);
    ini.WriteString(secao, QStringLiteral("QuebradeLinha"), QuebradeLinha);
}

void TWebServicesConf::LerIni(const kv::ArquivoIni &ini, bool ValidarAmbiente)
{
    // A stored state that SetUF does not recognise leaves the current one.
    SetUF(ini.ReadString(cfSecaoDFe, QStringLiteral("UF"), m_uf));
    TimeZoneConf.ModoDeteccao =
        cfEnumerado(ini.ReadInteger(cfSecaoDFe, QStringLiteral("TimeZone.Modo"), TimeZoneConf.ModoDeteccao), tzManual,
                    TimeZoneConf.ModoDeteccao);
    TimeZoneConf.TimeZoneStr = ini.ReadString(cfSecaoDFe, QStringLiteral("TimeZone.Str"), TimeZoneConf.TimeZoneStr);

    SetProxyHost(ini.ReadString(cfSecaoProxy, QStringLiteral("Servidor"), m_proxyHost));
    SetProxyPort(ini.ReadString(cfSecaoProxy, QStringLiteral("Porta"), m_proxyPort));
    SetProxyUser(ini.ReadString(cfSecaoProxy, QStringLiteral("Usuario"), m_proxyUser));
    // Worked out after SetProxyHost, so with a blank ChaveCryptINI the key is the host just read,
    // matching what GravarIni used.
    const QString chaveProxy =
        fpConfiguracoes->ChaveCryptINI.trimmed().isEmpty() ? m_proxyHost : fpConfiguracoes->ChaveCryptINI;
    const QByteArray senhaProxy = kv::base64Decodificar(ini.ReadString(cfSecaoProxy, QStringLiteral("Senha"), QString()));
    SetProxyPass(QString::fromUtf8(kv::embaralharSenha(senhaProxy, chaveProxy.toUtf8())));

    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    const int ambiente = ini.ReadInteger(secao, QStringLiteral("Ambiente"), Ambiente);
    // With ValidarAmbiente, any value other than production or homologation raises. The UF,
    // time-zone and proxy values read above stay applied, and the keys below are not read. Without
    // the check, an out-of-range ordinal keeps the current Ambiente.
    if (ValidarAmbiente && ambiente != taProducao && ambiente != taHomologacao)
        throw ERURoConversaoEnumeradoException(QString::number(ambiente) +
                                               QStringLiteral(" não é valor válido para TRURoTipoAmbiente"));
    Ambiente = cfEnumerado(ambiente, taHomologacao, Ambiente);
    Salvar = ini.ReadBool(secao, QStringLiteral("SalvarWS"), Salvar);
    SetTimeOut(ini.ReadInteger(secao, QStringLiteral("Timeout"), m_timeOut));
    SetTimeOutPorThread(ini.ReadBool(secao, QStringLiteral("TimeoutPorThread"), m_timeOutPorThread));
    Visualizar = ini.ReadBool(secao, QStringLiteral("Visualizar"), Visualizar);
    AjustaAguardaConsultaRet = ini.ReadBool(secao, QStringLiteral("AjustaAguardaConsultaRet"), AjustaAguardaConsultaRet);
    // Negatives are clamped to 0 before the unsigned conversion, so -5 becomes 0 rather than a
    // huge number.
    AguardarConsultaRet = static_cast<unsigned>(
        qMax(0, ini.ReadInteger(secao, QStringLiteral("AguardarConsultaRet"), static_cast<int>(AguardarConsultaRet))));
    // The value is clamped to 0 and then raised by SetIntervaloTentativas to at least 1000.
    SetIntervaloTentativas(static_cast<unsigned>(qMax(
        0, ini.ReadInteger(secao, QStringLiteral("IntervaloTentativas"), static_cast<int>(m_intervaloTentativas)))));
    SetTentativas(ini.ReadInteger(secao, QStringLiteral("Tentativas"), m_tentativas));
    // LT_SSHv2 is the highest SSL type accepted.
    SetSSLType(cfEnumerado(ini.ReadInteger(secao, QStringLiteral("SSLType"), m_sslType), LT_SSHv2, m_sslType));
    QuebradeLinha = ini.ReadString(secao, QStringLiteral("QuebradeLinha"), QuebradeLinha);
}

// ---------------------------------------------------------------- TCertificadosConf

TCertificadosConf::TCertificadosConf(TConfiguracoes *AOwner)
    : TConfiguracaoParte(AOwner)
{
}

void TCertificadosConf::SetURLPFX(const QString &valor)
{
    // An unchanged value is not pushed again. The other certificate setters do the same.
    if (valor == m_urlPFX)
        return;
    m_urlPFX = valor;
    if (TDFeSSL *ssl = SSL())
        ssl->SetURLPFX(valor);
}

void TCertificadosConf::SetArquivoPFX(const QString &valor)
{
    if (valor == m_arquivoPFX)
        return;
    m_arquivoPFX = valor;
    if (TDFeSSL *ssl = SSL())
        ssl->SetArquivoPFX(valor);
}

void TCertificadosConf::SetDadosPFX(const QByteArray &valor)
{
    if (valor == m_dadosPFX)
        return;
    m_dadosPFX = valor;
    if (TDFeSSL *ssl = SSL())
        ssl->SetDadosPFX(valor);
}

void TCertificadosConf::SetNumeroSerie(const QString &valor)
{
    // The serial is normalised before the comparison, so " ab 12" and "AB12" count as equal and
    // nothing is pushed.
    const QString limpo = kv::normalizarNumeroSerie(valor);
    if (limpo == m_numeroSerie)
        return;
    m_numeroSerie = limpo;
    if (TDFeSSL *ssl = SSL())
        ssl->SetNumeroSerie(limpo);
}

QString TCertificadosConf::Senha() const
{
    return m_senha.Texto();
}

void TCertificadosConf::SetSenha(const QString &valor)
{
    // Definir returns false for the value already held, and then the facade is left alone. A new
    // value goes to the facade as clear text.
    if (!m_senha.Definir(valor))
        return;
    if (TDFeSSL *ssl = SSL())
        ssl->SetSenha(valor);
}

void TCertificadosConf::Assign(const TCertificadosConf &origem)
{
    SetURLPFX(origem.URLPFX());
    SetArquivoPFX(origem.ArquivoPFX());
    SetDadosPFX(origem.DadosPFX());
    SetNumeroSerie(origem.NumeroSerie());
    // Senha() gives the clear text, which this object scrambles again under a fresh key of its
    // own.
    SetSenha(origem.Senha());
    VerificarValidade = origem.VerificarValidade;
}

void TCertificadosConf::GravarIni(kv::ArquivoIni &ini) const
{
    ini.WriteString(cfSecaoDFe, QStringLiteral("URLPFX"), m_urlPFX);
    ini.WriteString(cfSecaoDFe, QStringLiteral("ArquivoPFX"), m_arquivoPFX);
    ini.WriteString(cfSecaoDFe, QStringLiteral("NumeroSerie"), m_numeroSerie);
    ini.WriteBool(cfSecaoDFe, QStringLiteral("VerificarValidade"), VerificarValidade);
    // The raw PFX bytes are stored as base64.
    ini.WriteString(cfSecaoDFe, QStringLiteral("DadosPFX"), kv::base64Codificar(m_dadosPFX));
    // The certificate password uses ChaveCryptINI with no fallback to another key.
    const QByteArray chave = fpConfiguracoes->ChaveCryptINI.toUtf8();
    ini.WriteString(cfSecaoDFe, QStringLiteral("Senha"),
                    kv::base64Codificar(kv::embaralharSenha(Senha().toUtf8(), chave)));
}

void TCertificadosConf::LerIni(const kv::ArquivoIni &ini)
{
    SetURLPFX(ini.ReadString(cfSecaoDFe, QStringLiteral("URLPFX"), m_urlPFX));
    SetArquivoPFX(ini.ReadString(cfSecaoDFe, QStringLiteral("ArquivoPFX"), m_arquivoPFX));
    SetNumeroSerie(ini.ReadString(cfSecaoDFe, QStringLiteral("NumeroSerie"), m_numeroSerie));
    VerificarValidade = ini.ReadBool(cfSecaoDFe, QStringLiteral("VerificarValidade"), VerificarValidade);
    // The default is empty text, not the current data, so whatever decoding it yields replaces
    // m_dadosPFX.
    SetDadosPFX(kv::base64Decodificar(ini.ReadString(cfSecaoDFe, QStringLiteral("DadosPFX"), QString())));
    const QByteArray chave = fpConfiguracoes->ChaveCryptINI.toUtf8();
    const QByteArray senha = kv::base64Decodificar(ini.ReadString(cfSecaoDFe, QStringLiteral("Senha"), QString()));
    // Reverses GravarIni: base64 decoding, then embaralharSenha with the same key.
    SetSenha(QString::fromUtf8(kv::embaralharSenha(senha, chave)));
}

// ---------------------------------------------------------------- TArquivosConf

QString TOrdenacaoPathItem::GetDisplayName() const
{
    // opIE and any other value get an empty display name.
    switch (Item) {
    case opNenhum: return QStringLiteral("(nenhum)");
    case opCNPJ: return QStringLiteral("CNPJ");
    case opModelo: return QStringLiteral("Modelo");
    case opData: return QStringLiteral("Data");
    case opLiteral: return QStringLiteral("Literal");
    case opIE: break;
    }
    return QString();
}

TArquivosConf::TArquivosConf(TConfiguracoes *AOwner)
    : TConfiguracaoParte(AOwner)
{
}

void TArquivosConf::SetSepararPorMes(bool valor)
{
    m_separarPorMes = valor;
    // Turning month off also turns day off, since a day folder needs a month folder.
    if (!valor)
        m_separarPorDia = false;
}

void TArquivosConf::SetSepararPorDia(bool valor)
{
    m_separarPorDia = valor;
    // Turning day on turns month on. SetSepararPorDia(true) followed by SetSepararPorMes(false)
    // leaves both off.
    if (valor)
        m_separarPorMes = true;
}

QString TArquivosConf::PathSalvar()
{
    // An empty path defaults to the program folder plus "Docs". Each call trims the stored path,
    // adds the separator and writes it back.
    if (m_pathSalvar.isEmpty())
        m_pathSalvar = kv::pastaPrograma() + QStringLiteral("Docs");
    m_pathSalvar = kv::comSeparadorFinal(m_pathSalvar.trimmed());
    return m_pathSalvar;
}

QString TArquivosConf::PathSchemas()
{
    if (m_pathSchemas.isEmpty())
        m_pathSchemas = kv::pastaPrograma() + QStringLiteral("Schemas");
    m_pathSchemas = kv::comSeparadorFinal(m_pathSchemas.trimmed());
    return m_pathSchemas;
}

QString TArquivosConf::IniServicos()
{
    if (m_iniServicos.isEmpty())
        m_iniServicos = kv::pastaPrograma() + fpConfiguracoes->WebServices()->ResourceName + QStringLiteral(".ini");
    return m_iniServicos;
}

void TArquivosConf::SetIniServicos(const QString &valor)
{
    if (valor != m_iniServicos)
        m_iniServicos = valor;
}

QString TArquivosConf::MontarPasta(const QString &APath, const QString &ALiteral, const QString &CNPJ,
                                   const QString &IE, const QDateTime &Data, const QString &ModeloDescr)
{
    // An empty APath falls back to PathSalvar, with its defaults applied.
    QString pasta = APath.isEmpty() ? PathSalvar() : APath;

    // The order list is filled from the flags only while it is empty, always as CNPJ, IE, Modelo,
    // Data, Literal. Once filled it is kept, so later flag changes do not alter it.
    if (OrdenacaoPath.Count() == 0) {
        if (SepararPorCNPJ)
            OrdenacaoPath.Add().Item = opCNPJ;
        if (SepararPorIE)
            OrdenacaoPath.Add().Item = opIE;
        if (SepararPorModelo)
            OrdenacaoPath.Add().Item = opModelo;
        if (SepararPorAno || m_separarPorMes || m_separarPorDia)
            OrdenacaoPath.Add().Item = opData;
        if (AdicionarLiteral)
            OrdenacaoPath.Add().Item = opLiteral;
    }

    // Each level gets a separator in front, so a base with or without a trailing '/' builds the
    // same path.
    const auto anexar = [&pasta](const QString &parte) { pasta = kv::comSeparadorFinal(pasta) + parte; };

    for (int i = 0; i < OrdenacaoPath.Count(); ++i) {
        switch (OrdenacaoPath.GetItem(i).Item) {
        case opCNPJ: {
            // Only letters and digits are kept, in upper case. An empty CNPJ falls back to the
            // certificate's CNPJ when a DFe exists, and if both are empty no level is added.
            QString doc = kv::somenteLetrasEDigitos(CNPJ).toUpper();
            if (doc.isEmpty() && DFe())
                doc = kv::somenteLetrasEDigitos(SSL()->CertCNPJ()).toUpper();
            if (!doc.isEmpty())
                anexar(doc);
            break;
        }
        case opModelo: {
            QString modelo = ModeloDescr;
            // Falls back to the DFe's model name. An empty name still reaches anexar, which then
            // only appends a separator.
            if (modelo.isEmpty() && DFe())
                modelo = DFe()->GetNomeModeloDFe();
            anexar(modelo);
            break;
        }
        case opData: {
            // A zero date means the current time.
            const QDateTime data = kv::ehDataZero(Data) ? QDateTime::currentDateTime() : Data;
            // Year, month and day come out as yyyy/MM/dd when all three flags are on. With month
            // and day but no year they give yyyyMM/dd. Day never appears without month, because of
            // the setters.
            if (SepararPorAno)
                anexar(data.toString(QStringLiteral("yyyy")));
            if (m_separarPorMes) {
                anexar(data.toString(SepararPorAno ? QStringLiteral("MM") : QStringLiteral("yyyyMM")));
                if (m_separarPorDia)
                    anexar(data.toString(QStringLiteral("dd")));
            }
            break;
        }
        case opLiteral:
            // Skipped when the folder already ends with the literal, so a download base that ends
            // in "Down" does not get "Down/Down".
            if (!ALiteral.isEmpty() && !cfSemSeparadorFinal(pasta).endsWith(ALiteral))
                anexar(ALiteral);
            break;
        case opIE: {
            const QString ie = kv::somenteDigitos(IE);
            if (!ie.isEmpty())
                anexar(ie);
            break;
        }
        case opNenhum:
            break;
        }
    }

    // The folder is created only after every level is added. This may raise when mkpath fails.
    cfCriarPasta(pasta);
    return pasta;
}

QString TArquivosConf::baseDownload(const QString &xNome)
{
    // An empty download path is filled with PathSalvar and kept.
    if (DownloadDFe.PathDownload.isEmpty())
        DownloadDFe.PathDownload = PathSalvar();
    // SepararPorNome adds one level named after xNome, with letters and digits only. An empty
    // xNome adds nothing.
    if (DownloadDFe.SepararPorNome && !xNome.isEmpty())
        return kv::comSeparadorFinal(DownloadDFe.PathDownload) + kv::somenteLetrasEDigitos(xNome);
    return DownloadDFe.PathDownload;
}

QString TArquivosConf::PastaDownload(const QString &xNome, const QString &CNPJ, const QString &IE,
                                     const QDateTime &Data)
{
    return MontarPasta(baseDownload(xNome), QStringLiteral("Down"), CNPJ, IE, Data, QString());
}

QString TArquivosConf::MontarPastaEvento(const QString &APath, TdfTpEvento tipoEvento, const QString &CNPJ,
                                         const QString &IE, const QDateTime &Data)
{
    // MontarPasta adds the "Evento" literal. When AdicionarLiteral is on, the event description
    // becomes one more level, which is why the folder is created again.
    QString pasta = MontarPasta(APath, QStringLiteral("Evento"), CNPJ, IE, Data, QString());
    if (AdicionarLiteral)
        pasta = kv::comSeparadorFinal(pasta) + dfTpEventoToDescStr(tipoEvento);
    cfCriarPasta(pasta);
    return pasta;
}

QString TArquivosConf::PastaDownloadEvento(TdfTpEvento tipoEvento, const QString &xNome, const QString &CNPJ,
                                           const QString &IE, const QDateTime &Data)
{
    return MontarPastaEvento(baseDownload(xNome), tipoEvento, CNPJ, IE, Data);
}

void TArquivosConf::Assign(TArquivosConf &origem)
{
    // The getters apply their defaults, so the target receives origem's filled-in paths and not
    // empty ones.
    SetPathSalvar(origem.PathSalvar());
    SetPathSchemas(origem.PathSchemas());
    SetIniServicos(origem.IniServicos());
    Salvar = origem.Salvar;
    AdicionarLiteral = origem.AdicionarLiteral;
    SepararPorCNPJ = origem.SepararPorCNPJ;
    SepararPorIE = origem.SepararPorIE;
    SepararPorModelo = origem.SepararPorModelo;
    SepararPorAno = origem.SepararPorAno;
    // Month is set before day, so copying day = true also forces month on, keeping the pair
    // consistent.
    SetSepararPorMes(origem.SepararPorMes());
    SetSepararPorDia(origem.SepararPorDia());
    DownloadDFe = origem.DownloadDFe;
    // The order list is rebuilt item by item, replacing whatever order the target had built.
    OrdenacaoPath.Clear();
    for (int i = 0; i < origem.OrdenacaoPath.Count(); ++i)
        OrdenacaoPath.Add().Item = origem.OrdenacaoPath.GetItem(i).Item;
}

void TArquivosConf::GravarIni(kv::ArquivoIni &ini)
{
    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    // The effective paths are written, defaults included.
    ini.WriteString(secao, QStringLiteral("PathSalvar"), PathSalvar());
    ini.WriteString(secao, QStringLiteral("PathSchemas"), PathSchemas());
    ini.WriteString(secao, QStringLiteral("IniServicos"), IniServicos());
    ini.WriteBool(secao, QStringLiteral("SalvarArq"), Salvar);
    ini.WriteBool(secao, QStringLiteral("AdicionarLiteral"), AdicionarLiteral);
    ini.WriteBool(secao, QStringLiteral("SepararPorCNPJ"), SepararPorCNPJ);
    ini.WriteBool(secao, QStringLiteral("SepararPorIE"), SepararPorIE);
    ini.WriteBool(secao, QStringLiteral("SepararPorModelo"), SepararPorModelo);
    ini.WriteBool(secao, QStringLiteral("SepararPorAno"), SepararPorAno);
    ini.WriteBool(secao, QStringLiteral("SepararPorMes"), m_separarPorMes);
    ini.WriteBool(secao, QStringLiteral("SepararPorDia"), m_separarPorDia);
    ini.WriteString(secao, QStringLiteral("Download.PathDownload"), DownloadDFe.PathDownload);
    ini.WriteBool(secao, QStringLiteral("Download.SepararPorNome"), DownloadDFe.SepararPorNome);
}

void TArquivosConf::LerIni(const kv::ArquivoIni &ini)
{
    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    // The defaults come from the getters, so a missing key stores the default path explicitly.
    SetPathSalvar(ini.ReadString(secao, QStringLiteral("PathSalvar"), PathSalvar()));
    SetPathSchemas(ini.ReadString(secao, QStringLiteral("PathSchemas"), PathSchemas()));
    SetIniServicos(ini.ReadString(secao, QStringLiteral("IniServicos"), IniServicos()));
    Salvar = ini.ReadBool(secao, QStringLiteral("SalvarArq"), Salvar);
    AdicionarLiteral = ini.ReadBool(secao, QStringLiteral("AdicionarLiteral"), AdicionarLiteral);
    SepararPorCNPJ = ini.ReadBool(secao, QStringLiteral("SepararPorCNPJ"), SepararPorCNPJ);
    SepararPorIE = ini.ReadBool(secao, QStringLiteral("SepararPorIE"), SepararPorIE);
    SepararPorModelo = ini.ReadBool(secao, QStringLiteral("SepararPorModelo"), SepararPorModelo);
    SepararPorAno = ini.ReadBool(secao, QStringLiteral("SepararPorAno"), SepararPorAno);
    // Month is read before day, the same order as Assign, so the pair rules apply in the same way.
    SetSepararPorMes(ini.ReadBool(secao, QStringLiteral("SepararPorMes"), m_separarPorMes));
    SetSepararPorDia(ini.ReadBool(secao, QStringLiteral("SepararPorDia"), m_separarPorDia));
    DownloadDFe.PathDownload =
        ini.ReadString(secao, QStringLiteral("Download.PathDownload"), DownloadDFe.PathDownload);
    DownloadDFe.SepararPorNome =
        ini.ReadBool(secao, QStringLiteral("Download.SepararPorNome"), DownloadDFe.SepararPorNome);
}

// ---------------------------------------------------------------- TRespTecConf

TRespTecConf::TRespTecConf(TConfiguracoes *AOwner)
    : TConfiguracaoParte(AOwner)
{
}

void TRespTecConf::Assign(const TRespTecConf &origem)
{
    IdCSRT = origem.IdCSRT;
    CSRT = origem.CSRT;
}

void TRespTecConf::GravarIni(kv::ArquivoIni &ini) const
{
    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    ini.WriteInteger(secao, QStringLiteral("IdCSRT"), IdCSRT);
    ini.WriteString(secao, QStringLiteral("CSRT"), CSRT);
}

void TRespTecConf::LerIni(const kv::ArquivoIni &ini)
{
    const QString secao = fpConfiguracoes->SessaoIni;
    if (secao.isEmpty())
        return;
    IdCSRT = ini.ReadInteger(secao, QStringLiteral("IdCSRT"), IdCSRT);
    CSRT = ini.ReadString(secao, QStringLiteral("CSRT"), CSRT);
}

// ---------------------------------------------------------------- TConfiguracoes

TConfiguracoes::TConfiguracoes(TRURoComponent *AOwner)
    : TRURoComponent(AOwner)
{
    // The owner is optional, but when one is given it must be a TRURoDFe or the constructor
    // raises. Without one, DFe() is null and nothing is pushed to a facade.
    if (AOwner) {
        m_dfe = dynamic_cast<TRURoDFe *>(AOwner);
        if (!m_dfe)
            throw ERURoDFeException(QStringLiteral("Owner de TConfiguracoes deve ser do tipo TRURoDFe"));
    }
}

TConfiguracoes::~TConfiguracoes()
{
    // The parts are deleted explicitly here, in the reverse order of their creation.
    delete m_respTec;
    delete m_arquivos;
    delete m_certificados;
    delete m_webServices;
    delete m_geral;
}

void TConfiguracoes::garantirPartes()
{
    // m_geral marks creation: the first accessor call creates all five parts at once, and later
    // calls return them.
    if (m_geral)
        return;
    // Each part is made through its Criar method and given a fixed name.
    m_geral = CriarGeralConf();
    m_geral->SetName(QStringLiteral("GeralConf"));
    m_webServices = CriarWebServicesConf();
    m_webServices->SetName(QStringLiteral("WebServicesConf"));
    m_certificados = CriarCertificadosConf();
    m_certificados->SetName(QStringLiteral("CertificadosConf"));
    m_arquivos = CriarArquivosConf();
    m_arquivos->SetName(QStringLiteral("ArquivosConf"));
    m_respTec = CriarRespTecConf();
    m_respTec->SetName(QStringLiteral("RespTecConf"));
}

TGeralConf *TConfiguracoes::Geral()
{
    garantirPartes();
    return m_geral;
}

TWebServicesConf *TConfiguracoes::WebServices()
{
    garantirPartes();
    return m_webServices;
}

TCertificadosConf *TConfiguracoes::Certificados()
{
    garantirPartes();
    return m_certificados;
}

TArquivosConf *TConfiguracoes::Arquivos()
{
    garantirPartes();
    return m_arquivos;
}

TRespTecConf *TConfiguracoes::RespTec()
{
    garantirPartes();
    return m_respTec;
}

TGeralConf *TConfiguracoes::CriarGeralConf()
{
    return new TGeralConf(this);
}

TWebServicesConf *TConfiguracoes::CriarWebServicesConf()
{
    return new TWebServicesConf(this);
}

TCertificadosConf *TConfiguracoes::CriarCertificadosConf()
{
    return new TCertificadosConf(this);
}

TArquivosConf *TConfiguracoes::CriarArquivosConf()
{
    return new TArquivosConf(this);
}

TRespTecConf *TConfiguracoes::CriarRespTecConf()
{
    return new TRespTecConf(this);
}

void TConfiguracoes::Assign(TConfiguracoes &origem)
{
    // Each part copies from its counterpart. The general part goes first, so the library choices
    // reach the facade before the transport and certificate values do.
    Geral()->Assign(*origem.Geral());
    WebServices()->Assign(*origem.WebServices());
    Certificados()->Assign(*origem.Certificados());
    Arquivos()->Assign(*origem.Arquivos());
    RespTec()->Assign(*origem.RespTec());
}

void TConfiguracoes::GravarIni(kv::ArquivoIni &ini)
{
    Geral()->GravarIni(ini);
    WebServices()->GravarIni(ini);
    Certificados()->GravarIni(ini);
    Arquivos()->GravarIni(ini);
    RespTec()->GravarIni(ini);
}

void TConfiguracoes::LerIni(const kv::ArquivoIni &ini, bool ValidarAmbiente)
{
    // Parts are read in order. If WebServices raises on the environment check, Certificados,
    // Arquivos and RespTec are not read, while Geral has already changed.
    Geral()->LerIni(ini);
    WebServices()->LerIni(ini, ValidarAmbiente);
    Certificados()->LerIni(ini);
    Arquivos()->LerIni(ini);
    RespTec()->LerIni(ini);
}
