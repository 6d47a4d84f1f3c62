/*
 * The base component for the document components. It owns the SSL facade and the services INI,
 * creates its configuration on first access and copies certificate, proxy and library settings
 * into the facade. It writes XML files under a UTF-8 declaration and sends mail through a linked
 * mail component. It resolves a web service's URL, WSDL, SOAP action and version from the services
 * INI by model, state and environment, following "Usar" redirections and taking the best key
 * version not above the one asked for. Errors go to OnGerarLog first and are raised only when no
 * handler marks them handled.
 */
#include "dfe/core/TRURoDFe.h"

#include "platform/util/ArquivoIni.h"
#include "dfe/core/ComponenteEmail.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/Integrador.h"
#include "dfe/core/TConfiguracoes.h"
#include "platform/util/BaseException.h"
#include "platform/util/Numeros.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Prepended to content that does not already declare UTF-8.
const QString dfDeclaracaoUTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

QString dfMensagemDe(const std::exception &e)
{
    // A BaseException gives its own message; any other exception gives what() read as UTF-8.
    if (const auto *b = dynamic_cast<const kv::BaseException *>(&e))
        return b->message();
    return QString::fromUtf8(e.what());
}

QString dfVersaoChave(double versao)
{
    // Versions are written with two decimals and a dot, so 4 gives "4.00" and key "Consulta" at
    // version 4 becomes "CONSULTA_4.00".
    return kv::formatarDecimal(versao, 2, QLatin1Char('.'));
}

} // namespace

namespace kv {

bool declaraUTF8(const QString &xml)
{
    // Only the first 50 characters are checked, lowercased, and "utf-8" must come after
    // "encoding"; text with no declaration counts as not UTF-8.
    const QString inicio = xml.left(50).toLower();
    const qsizetype enc = inicio.indexOf(QLatin1StringView("encoding"));
    return enc >= 0 && inicio.indexOf(QLatin1StringView("utf-8"), enc) >= 0;
}

QString removerDeclaracaoXml(const QString &xml)
{
    const QString semBrancos = xml.trimmed();
    // Only a declaration at the start, after blanks, is removed; what follows "?>" is returned,
    // and text without one comes back unchanged.
    if (!semBrancos.startsWith(QLatin1StringView("<?xml")))
        return xml;
    const qsizetype fim = semBrancos.indexOf(QLatin1StringView("?>"));
    return fim < 0 ? xml : semBrancos.mid(fim + 2);
}

} // namespace kv

TRURoDFe::TRURoDFe(TRURoComponent *AOwner)
    : TRURoComponent(AOwner)
    , m_ssl(std::make_unique<TDFeSSL>())
    , m_servicos(std::make_unique<kv::ArquivoIni>())
{
}

TRURoDFe::~TRURoDFe()
{
    // Links are dropped through the setters so that their free-notification registrations are
    // removed before the SSL facade and configuration are freed.
    SetMAIL(nullptr);
    SetIntegrador(nullptr);
    m_ssl.reset();
    delete m_configuracoes;
    m_configuracoes = nullptr;
}

TConfiguracoes *TRURoDFe::CreateConfiguracoes()
{
    return new TConfiguracoes(this);
}

TConfiguracoes *TRURoDFe::Configuracoes()
{
    // The flag stops re-entry: a call made while the configuration is being created gets the
    // current, still null, pointer instead of recursing.
    if (m_configuracoes || m_criandoConfiguracoes)
        return m_configuracoes;
    m_criandoConfiguracoes = true;
    try {
        m_configuracoes = CreateConfiguracoes();
    } catch (...) {
        // Reset on failure so a later call tries the creation again.
        m_criandoConfiguracoes = false;
        throw;
    }
    m_configuracoes->SetName(QStringLiteral("Configuracoes"));

    // The facade starts from the configuration, which from now on tells it
    // every change.
    TCertificadosConf *cert = m_configuracoes->Certificados();
    m_ssl->SetURLPFX(cert->URLPFX());
    m_ssl->SetArquivoPFX(cert->ArquivoPFX());
    m_ssl->SetDadosPFX(cert->DadosPFX());
    m_ssl->SetNumeroSerie(cert->NumeroSerie());
    m_ssl->SetSenha(cert->Senha());
    TWebServicesConf *ws = m_configuracoes->WebServices();
    m_ssl->ProxyHost = ws->ProxyHost();
    m_ssl->ProxyPass = ws->ProxyPass();
    m_ssl->ProxyPort = ws->ProxyPort();
    m_ssl->ProxyUser = ws->ProxyUser();
    m_ssl->TimeOut = ws->TimeOut();
    m_ssl->TimeOutPorThread = ws->TimeOutPorThread();
    TGeralConf *geral = m_configuracoes->Geral();
    m_ssl->SetSSLCryptLib(geral->SSLCryptLib());
    m_ssl->SetSSLHttpLib(geral->SSLHttpLib());
    m_ssl->SetSSLXmlSignLib(geral->SSLXmlSignLib());
    m_ssl->NameSpaceURI = GetNameSpaceURI();
    m_servicos->SetNomeArquivo(m_configuracoes->Arquivos()->IniServicos());
    m_criandoConfiguracoes = false;
    return m_configuracoes;
}

TDFeSSL *TRURoDFe::SSL()
{
    // Forces the configuration to exist first, so the facade has its settings before anyone uses
    // it.
    Configuracoes();
    return m_ssl.get();
}

TDFeSSLAntesDeAssinar TRURoDFe::OnAntesDeAssinar()
{
    return SSL()->AntesDeAssinar;
}

void TRURoDFe::SetOnAntesDeAssinar(const TDFeSSLAntesDeAssinar &valor)
{
    SSL()->AntesDeAssinar = valor;
}

void TRURoDFe::SetMAIL(kv::ComponenteEmail *valor)
{
    // Setting the same value is a no-op; otherwise the old link is unregistered and the new one
    // registered, so Notification can clear the pointer when it is freed.
    if (valor == m_mail)
        return;
    if (m_mail)
        RemoveFreeNotification(m_mail);
    m_mail = valor;
    if (valor)
        FreeNotification(valor);
}

void TRURoDFe::SetIntegrador(TRURoIntegrador *valor)
{
    if (valor == m_integrador)
        return;
    if (m_integrador)
        RemoveFreeNotification(m_integrador);
    m_integrador = valor;
    if (valor)
        FreeNotification(valor);
}

void TRURoDFe::Notification(TRURoComponent *AComponent, TOperation Operation)
{
    TRURoComponent::Notification(AComponent, Operation);
    // Only removals matter here; other operations just go to the base class.
    if (Operation != opRemove)
        return;
    // By identity: the going component is already half destroyed, and another
    // mail component going must not cut the link to ours.
    if (m_mail && AComponent == m_mail)
        m_mail = nullptr;
    else if (m_integrador && AComponent == m_integrador)
        m_integrador = nullptr;
}

bool TRURoDFe::Gravar(const QString &NomeArquivo, const QString &ConteudoXML, const QString &aPath,
                      bool ConteudoEhUTF8)
{
    // The program's text is Unicode whatever the flag says, so both ways end
    // in the same UTF-8 file; a declaration of another encoding is always
    // replaced, never left behind a second one.
    Q_UNUSED(ConteudoEhUTF8);
    try {
        // Only "/" separates folder from name: "x/y.xml" gives folder "x/" and name "y.xml", while
        // a bare name takes aPath and then PathSalvar.
        const qsizetype barra = NomeArquivo.lastIndexOf(QLatin1Char('/'));
        const QString nome = NomeArquivo.mid(barra + 1);
        if (nome.isEmpty())
            throw ERURoDFeException(QStringLiteral("Nome de arquivo não informado"));
        QString pasta = barra >= 0 ? NomeArquivo.left(barra + 1) : QString();
        if (pasta.isEmpty())
            pasta = aPath;
        if (pasta.isEmpty())
            pasta = Configuracoes()->Arquivos()->PathSalvar();
        pasta = kv::comSeparadorFinal(pasta.trimmed());

        QString conteudo = ConteudoXML;
        // Removes every "<-><->" marker from the content before saving.
        conteudo.remove(QStringLiteral("<-><->"));
        // Content lacking a UTF-8 declaration loses any declaration it has and gets the UTF-8 one
        // in front.
        if (!kv::declaraUTF8(conteudo))
            conteudo = dfDeclaracaoUTF8 + kv::removerDeclaracaoXml(conteudo);

        if (!pasta.isEmpty() && !QDir(pasta).exists() && !QDir().mkpath(pasta))
            throw kv::BaseException(QStringLiteral("Não foi possível criar a pasta: ") + pasta);
        if (conteudo.isEmpty())
            return true;
        kv::gravarArquivoInteiro(pasta + nome, conteudo.toUtf8());
        return true;
    } catch (const ERURoDFeException &e) {
        bool tratado = false;
        EnviarLog(QStringLiteral("ERRO: ") + e.message(), tratado);
        if (!tratado)
            throw;
        return false;
    } catch (const std::exception &e) {
        // ReportarErro raises ERURoDFeException unless the log handler takes it, so false is
        // returned only when handled.
        ReportarErro(QStringLiteral("Erro ao salvar."), &e);
        return false;
    }
}

void TRURoDFe::EnviarEmail(const QString &sPara, const QString &sAssunto, const QStringList *sMensagem,
                           const QStringList *sCC, const QStringList *Anexos, QIODevice *StreamNFe,
                           const QString &NomeArq, const QStringList *sReplyTo, const QStringList *sBCC)
{
    // Mail needs a linked component; without one this raises before any change is made.
    if (!m_mail)
        throw ERURoDFeException(QStringLiteral("Componente RURoMail não associado"));
    m_mail->Clear();
    m_mail->AddAddress(sPara, QString());
    m_mail->SetSubject(sAssunto);
    if (sMensagem) {
        QString corpo;
        // Each message line ends in CR LF; the plain alternative is the same body with anything
        // between "<" and ">" removed.
        for (const QString &linha : *sMensagem)
            corpo += linha + QStringLiteral("\r\n");
        m_mail->SetBody(corpo);
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        m_mail->SetAltBody(QString(corpo).remove(tag));
    }
    // Attachments are cleared, then the stream goes first and the files follow in list order.
    m_mail->ClearAttachments();
    if (StreamNFe)
        m_mail->AddAttachment(StreamNFe, NomeArq);
    if (Anexos) {
        for (const QString &a : *Anexos)
            m_mail->AddAttachmentFile(a);
    }
    if (sCC) {
        for (const QString &e : *sCC)
            m_mail->AddCC(e);
    }
    if (sReplyTo) {
        for (const QString &e : *sReplyTo)
            m_mail->AddReplyTo(e);
    }
    if (sBCC) {
        for (const QString &e : *sBCC)
            m_mail->AddBCC(e);
    }
    m_mail->Send();
}

void TRURoDFe::CarregarIniServicos(bool ApenasSeNaoCarregado)
{
    // With the flag set the table is loaded only once; without it the INI is rebuilt from the
    // parameters each call.
    if (ApenasSeNaoCarregado && m_servicosCarregados)
        return;
    TWebServicesConf *ws = Configuracoes()->WebServices();
    if (ws->Params().isEmpty())
        ws->CarregarTabelaServicos();
    m_servicos->SetNomeArquivo(Configuracoes()->Arquivos()->IniServicos());
    m_servicos->SetStrings(ws->Params());
    m_servicosCarregados = true;
}

QString TRURoDFe::LerChaveIniServicos(const QString &Secao, const QString &Chave, double &Versao)
{
    CarregarIniServicos(true);
    // A missing section gives an empty text and leaves Versao unchanged.
    if (!m_servicos->SectionExists(Secao))
        return QString();

    const QString prefixo = Chave.toUpper() + QLatin1Char('_');
    double achada = 0;
    QString escolhida;
    const QString exata = prefixo + dfVersaoChave(Versao);
    // The exact version key wins; otherwise the section's keys are scanned for the highest version
    // not above the one asked for.
    if (!m_servicos->ReadString(Secao, exata, QString()).isEmpty()) {
        achada = Versao;
        escolhida = exata;
    } else {
        const QStringList chaves = m_servicos->ReadSection(Secao);
        for (const QString &k : chaves) {
            const QString maiuscula = k.toUpper();
            if (!maiuscula.startsWith(prefixo))
                continue;
            bool ok = false;
            // A suffix that is not a number counts as 0 and is never chosen, since it must beat
            // the found value, which starts at 0.
            double numero = maiuscula.mid(prefixo.size()).toDouble(&ok);
            if (!ok)
                numero = 0;
            // Asking 3.10 with keys "_2.00" and "_4.00" picks 2.00, and Versao becomes 2.
            if (numero > achada && numero <= Versao) {
                achada = numero;
                escolhida = k;
            }
        }
    }
    Versao = achada;
    if (Versao > 0)
        return m_servicos->ReadString(Secao, escolhida, QString());
    // No versioned key: Versao is 0 and the plain key is read.
    return m_servicos->ReadString(Secao, Chave, QString());
}

void TRURoDFe::lerServicoNaSecao(const QString &secao, const QString &NomeServico, double &versao, QString &URL,
                                 QString &Servico, QString &SoapAction)
{
    // The URL comes from the section itself; its WSDL and SoapAction entries name other sections
    // searched the same way, each call starting from the version the previous one found.
    URL = LerChaveIniServicos(secao, NomeServico, versao);
    Servico = LerChaveIniServicos(m_servicos->ReadString(secao, QStringLiteral("WSDL"), QString()), NomeServico,
                                  versao);
    SoapAction = LerChaveIniServicos(m_servicos->ReadString(secao, QStringLiteral("SoapAction"), QString()),
                                     NomeServico, versao);
}

void TRURoDFe::LerServicoDoIni(const QString &ModeloDFe, const QString &UF, TRURoTipoAmbiente Ambiente,
                               const QString &NomeServico, double &Versao, QString &URL, QString &Servico,
                               QString &SoapAction)
{
    if (ModeloDFe.isEmpty())
        throw ERURoDFeException(QStringLiteral("ModeloDFe não pode ser vazio"));
    if (UF.isEmpty())
        throw ERURoDFeException(QStringLiteral("UF não pode ser vazia"));

    // Section names look like "Model_UF_P" for production and "Model_UF_H" otherwise.
    QString secao = ModeloDFe + QLatin1Char('_') + UF + QLatin1Char('_') +
                    (Ambiente == taProducao ? QLatin1Char('P') : QLatin1Char('H'));
    double versao = Versao;
    lerServicoNaSecao(secao, NomeServico, versao, URL, Servico, SoapAction);

    const auto arquivo = [this]() {
        return QLatin1Char('"') + Configuracoes()->Arquivos()->IniServicos() + QLatin1Char('"');
    };
    // Sections met so far, compared whole: a name that merely contains
    // another is not a loop.
    QStringList visitadas;
    // Each empty URL follows the section's "Usar" entry, with the version reset to the one asked
    // for; coming back to a section already visited raises instead of looping forever.
    while (URL.isEmpty()) {
        if (visitadas.contains(secao, Qt::CaseInsensitive))
            throw ERURoDFeException(QStringLiteral("Redirecionamento circular detectado: Sessão \"") + secao +
                                    QStringLiteral("\" no arquivo ") + arquivo());
        visitadas.append(secao);
        if (!m_servicos->SectionExists(secao))
            throw ERURoDFeException(QStringLiteral("Sessão \"") + secao +
                                    QStringLiteral("\", não encontrada no arquivo ") + arquivo());
        const QString usar = m_servicos->ReadString(secao, QStringLiteral("Usar"), QString());
        if (usar.isEmpty())
            throw ERURoDFeException(QStringLiteral("URL para o serviço \"") + NomeServico +
                                    QStringLiteral("\" não encontrada na sessão \"") + secao +
                                    QStringLiteral("\" no arquivo ") + arquivo());
        secao = usar;
        versao = Versao;
        lerServicoNaSecao(secao, NomeServico, versao, URL, Servico, SoapAction);
    }

    const QString schema = NomeServicoToNomeSchema(NomeServico);
    // When the service has a schema, a positive schema file version found at or below the asked
    // one overrides the INI version.
    if (!schema.isEmpty()) {
        double versaoSchema = Versao;
        LocalizarArquivoSchema(schema, versaoSchema);
        if (versaoSchema > 0)
            versao = versaoSchema;
    }
    // Versao is overwritten only by a positive version, so an unresolved one keeps the caller's
    // value.
    if (versao > 0)
        Versao = versao;
}

void TRURoDFe::LerURLEVersaoDoIni(const QString &ModeloDFe, const QString &UF, TRURoTipoAmbiente Ambiente,
                                  const QString &NomeServico, double &Versao, QString &URL)
{
    QString servico;
    QString soapAction;
    LerServicoDoIni(ModeloDFe, UF, Ambiente, NomeServico, Versao, URL, servico, soapAction);
}

double TRURoDFe::LerVersaoDoIni(const QString &ModeloDFe, const QString &UF, TRURoTipoAmbiente Ambiente,
                                const QString &NomeServico, double Versao)
{
    QString url;
    LerURLEVersaoDoIni(ModeloDFe, UF, Ambiente, NomeServico, Versao, url);
    return Versao;
}

QString TRURoDFe::LerURLDoIni(const QString &ModeloDFe, const QString &UF, TRURoTipoAmbiente Ambiente,
                              const QString &NomeServico, double Versao)
{
    QString url;
    LerURLEVersaoDoIni(ModeloDFe, UF, Ambiente, NomeServico, Versao, url);
    return url;
}

QString TRURoDFe::NomeServicoToNomeSchema(const QString &)
{
    return QString();
}

QString TRURoDFe::VersaoDoArquivoSchema(const QString &NomeArquivo)
{
    // The version is the text between the separator and ".xsd": were the separator "_v",
    // "cons_v4.00.xsd" would give "4.00".
    const qsizetype v = NomeArquivo.indexOf(m_separadorVersao);
    if (v < 0)
        return QString();
    const qsizetype inicio = v + m_separadorVersao.size();
    const qsizetype fim = NomeArquivo.indexOf(QLatin1StringView(".xsd"), inicio, Qt::CaseInsensitive);
    return fim < 0 ? NomeArquivo.mid(inicio) : NomeArquivo.mid(inicio, fim - inicio);
}

QString TRURoDFe::VersaoSchemaFloatToStr(double Versao)
{
    // Zero or negative gives an empty text, so that no versioned name is built.
    if (Versao <= 0)
        return QString();
    return dfVersaoChave(Versao);
}

double TRURoDFe::VersaoSchemaStrToFloat(const QString &Texto)
{
    return kv::lerNumeroLeniente(Texto).value_or(0.0);
}

QString TRURoDFe::LocalizarArquivoSchema(const QString &NomeSchema, double &Versao)
{
    if (NomeSchema.isEmpty())
        return QString();

    const QString pasta = Configuracoes()->Arquivos()->PathSchemas();
    // The file list is cached for one folder and read again when the folder changes; a folder with
    // no .xsd files raises.
    if (pasta != m_pastaListaSchemas) {
        m_listaSchemas.clear();
        m_pastaListaSchemas = pasta;
    }
    if (m_listaSchemas.isEmpty()) {
        m_listaSchemas = QDir(pasta).entryList({QStringLiteral("*.xsd")}, QDir::Files);
        m_listaSchemas.sort();
        if (m_listaSchemas.isEmpty())
            throw ERURoDFeException(QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: \r\n") + pasta);
    }

    // Version 0 looks for the bare schema name, and any other version looks for the name plus
    // separator and version.
    const QString procurado = Versao != 0 ? NomeSchema + m_separadorVersao + VersaoSchemaFloatToStr(Versao) +
                                                QStringLiteral(".xsd")
                                          : NomeSchema + QStringLiteral(".xsd");
    QString resultado;
    for (const QString &nome : std::as_const(m_listaSchemas)) {
        // The name as the folder has it: the file system may tell case apart.
        if (nome.compare(procurado, Qt::CaseInsensitive) == 0) {
            resultado = nome;
            break;
        }
    }

    // With no exact match, the highest file version not above Versao is used, and Versao becomes
    // that version, or 0 when none fits.
    if (resultado.isEmpty() && Versao > 0) {
        const QString prefixo = NomeSchema + m_separadorVersao;
        double melhor = 0;
        for (const QString &nome : std::as_const(m_listaSchemas)) {
            if (!nome.startsWith(prefixo, Qt::CaseInsensitive))
                continue;
            const double v = VersaoSchemaStrToFloat(VersaoDoArquivoSchema(nome));
            if (v > 0 && v > melhor && v <= Versao) {
                melhor = v;
                resultado = nome;
            }
        }
        Versao = melhor;
    }
    // The result is the full path, or empty when nothing was found.
    return resultado.isEmpty() ? resultado : pasta + resultado;
}

QString TRURoDFe::GetNomeModeloDFe()
{
    return QString();
}

QString TRURoDFe::GetNameSpaceURI()
{
    return QString();
}

void TRURoDFe::EnviarLog(const QString &Mensagem, bool &Tratado)
{
    // Reset first so callers see false when there is no handler or the message is empty.
    Tratado = false;
    if (!Mensagem.isEmpty() && OnGerarLog)
        OnGerarLog(Mensagem, Tratado);
}

void TRURoDFe::ReportarErro(const QString &Mensagem, const std::exception *E)
{
    QString texto = Mensagem;
    if (E) {
        const QString doErro = dfMensagemDe(*E);
        // The caller's message and the exception text are joined with CR LF; either may stand
        // alone.
        texto = Mensagem.isEmpty() ? doErro : Mensagem + QStringLiteral("\r\n") + doErro;
    }
    bool tratado = false;
    EnviarLog(QStringLiteral("ERRO: ") + texto, tratado);
    if (!tratado)
        throw ERURoDFeException(texto);
}
