/*
 * Runs one web-service call from start to end: Executar prepares the URL, service and action,
 * builds the payload (DadosMsg) and wraps it in a SOAP envelope (EnvelopeSoap), saves copies,
 * sends it, then hands the answer (RespostaSoap, narrowed to RespostaDados by ExtrairResposta) to
 * TratarResposta, and finally calls EncerrarServico. The Definir* steps, TratarResposta and
 * GerarVersaoDadosSoap are meant to be overridden, and their base versions report "not
 * implemented". Sending takes one of three routes: the component's OnTransmit hook, the
 * integrador's parameter list, or the SSL back-end. A failed send can be retried through
 * OnTransmitError.
 */
#include "dfe/core/TDFeWebService.h"

#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/Integrador.h"
#include "dfe/core/NomeClasse.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/TGerador.h"
#include "dfe/core/TRURoDFe.h"
#include "dfe/core/TRURoXmlWriter.h"
#include "platform/util/Codificacao.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// A text that holds a signature was signed as UTF-8 and must travel as it is.
bool wsAssinado(const QString &texto)
{
    // The match ignores case, so the XML-DSig element "<Signature ...>" counts, and so does any
    // element whose name begins with those letters.
    return texto.contains(QLatin1StringView("<signature"), Qt::CaseInsensitive);
}

void wsRemoverParametro(QStringList &parametros, const QString &nome)
{
    // The '=' keeps the match to exact names: removing "dados" drops "dados=abc" but leaves
    // "dadosExtra=1".
    const QString chave = nome + QLatin1Char('=');
    // Every matching entry is removed, including duplicates, so a name set twice never survives.
    parametros.erase(std::remove_if(parametros.begin(), parametros.end(),
                                    [&](const QString &p) { return p.startsWith(chave); }),
                     parametros.end());
}

// One "name=value" entry per name.
void wsDefinirParametro(QStringList &parametros, const QString &nome, const QString &valor)
{
    wsRemoverParametro(parametros, nome);
    parametros.append(nome + QLatin1Char('=') + valor);
}

// The legacy generator's options and the writers' share these fields.
template <typename Opcoes>
void wsCopiarOpcoes(TConfiguracoes *configuracoes, Opcoes &opcoes)
{
    // With no configuration the options keep whatever values they already held.
    if (!configuracoes)
        return;
    TGeralConf *geral = configuracoes->Geral();
    opcoes.FormatoAlerta = geral->FormatoAlerta();
    opcoes.RetirarAcentos = geral->RetirarAcentos;
    opcoes.RetirarEspacos = geral->RetirarEspacos;
    opcoes.IdentarXML = geral->IdentarXML;
    // The line-break option comes from the web-service settings, not the general ones.
    opcoes.QuebraLinha = configuracoes->WebServices()->QuebradeLinha;
}

} // namespace

// Environment and state code are reset to the configured values rather than cleared; with no
// configuration they keep their previous values.
void RespostaDFe::limparResposta(TConfiguracoes *Configuracoes)
{
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    if (Configuracoes) {
        tpAmb = Configuracoes->WebServices()->Ambiente;
        cUF = Configuracoes->WebServices()->UFCodigo();
    }
}

// With no owner, both Componente and Configuracoes are null, and every step that needs them is
// skipped or fails.
TDFeWebService::TDFeWebService(TRURoDFe *AOwner)
    : Componente(AOwner)
    , Configuracoes(AOwner ? AOwner->Configuracoes() : nullptr)
    , AtributosEnvelope(QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                       "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\""))
{
    // In a constructor the call resolves to this class's Clear whatever the dynamic type is, and
    // the qualification makes that explicit.
    TDFeWebService::Clear();
}

TDFeWebService::~TDFeWebService() = default;

bool TDFeWebService::UsaIntegrador() const
{
    // Both the component and its integrador must be present.
    return Componente && Componente->Integrador();
}

void TDFeWebService::Clear()
{
    DadosMsg.clear();
    RespostaSoap.clear();
    RespostaDados.clear();
    MensagemRetorno.clear();
    // Only the payload, answers and return message are cleared here; URL, Servico, SoapAction and
    // EnvelopeSoap are left as they are.
    if (UsaIntegrador())
        Componente->Integrador()->Limpar();
}

void TDFeWebService::RegistrarLog(const QString &Mensagem, bool Exibir)
{
    // Showing the message in a box belongs to the screens, which this layer
    // does not reach.
    Q_UNUSED(Exibir);
    // Empty messages are dropped, so the default MontarMensagemLog logs nothing.
    if (Mensagem.isEmpty() || !Componente)
        return;
    bool tratado = false;
    Componente->EnviarLog(Mensagem, tratado);
}

// With a component, the decision whether to throw belongs to it. Without one this always throws,
// joining the texts: "Falha" plus an exception saying "timeout" gives "Falha\r\ntimeout".
void TDFeWebService::ReportarErro(const QString &Mensagem, const std::exception *E)
{
    if (Componente) {
        Componente->ReportarErro(Mensagem, E);
        return;
    }
    if (!E)
        throw ERURoDFeException(Mensagem);
    const QString doErro = kv::mensagemDaExcecao(*E);
    throw ERURoDFeException(Mensagem.isEmpty() ? doErro : Mensagem + QStringLiteral("\r\n") + doErro);
}

void TDFeWebService::naoImplementado(const char *passo)
{
    ReportarErro(QString::fromLatin1(passo) + QStringLiteral(" não implementado para: ") +
                 kv::nomeClasse(typeid(*this)));
}

// URL is defined before service and action, and each empty value is reported separately.
void TDFeWebService::PrepararServico()
{
    Clear();
    const QString classe = kv::nomeClasse(typeid(*this));
    DefinirURL();
    if (URL.isEmpty())
        ReportarErro(QStringLiteral("URL não definida para: ") + classe);
    DefinirServicoEAction();
    if (Servico.isEmpty())
        ReportarErro(QStringLiteral("Servico não definido para: ") + classe);
    if (SoapAction.isEmpty())
        ReportarErro(QStringLiteral("SoapAction não definido para: ") + classe);
    // "*" marks a service that deliberately sends no action: it passes the empty check above, then
    // goes out empty.
    if (SoapAction == QLatin1StringView("*"))
        SoapAction.clear();
}

void TDFeWebService::DefinirServicoEAction()
{
    Servico.clear();
    SoapAction.clear();
    naoImplementado("DefinirServicoEAction");
}

void TDFeWebService::DefinirURL()
{
    naoImplementado("DefinirURL");
}

void TDFeWebService::DefinirDadosMsg()
{
    DadosMsg.clear();
    naoImplementado("DefinirDadosMsg");
}

// Limpar runs before the parameters are set, so no values from an earlier call remain. cUF becomes
// 0 with no configuration.
void TDFeWebService::PrepararIntegrador()
{
    if (!UsaIntegrador())
        return;
    TRURoIntegrador *integrador = Componente->Integrador();
    integrador->Limpar();
    wsDefinirParametro(integrador->Parametros, QStringLiteral("versaoDados"), VersaoDados);
    wsDefinirParametro(integrador->Parametros, QStringLiteral("cUF"),
                       QString::number(Configuracoes ? Configuracoes->WebServices()->UFCodigo() : 0));
}

// Builds "<p:Envelope attrs>[<p:Header><Cab xmlns="Servico">header</Cab></p:Header>]<p:Body><Corpo
// xmlns="Servico">DadosMsg</Corpo></p:Body></p:Envelope>". DadosMsg is inserted unescaped, so it
// must already be XML.
void TDFeWebService::MontarEnvelopeSoap()
{
    const QString &p = PrefixoSoap;
    QString envelope = QLatin1Char('<') + p + QStringLiteral(":Envelope");
    if (!AtributosEnvelope.isEmpty())
        envelope += QLatin1Char(' ') + AtributosEnvelope;
    envelope += QLatin1Char('>');
    // MontarCabecalhoSoap is called only when a header element is named, so services without a
    // header never reach GerarVersaoDadosSoap.
    if (!ElementoCabecalho.isEmpty())
        envelope += QLatin1Char('<') + p + QStringLiteral(":Header><") + ElementoCabecalho +
                    QStringLiteral(" xmlns=\"") + Servico + QStringLiteral("\">") + MontarCabecalhoSoap() +
                    QStringLiteral("</") + ElementoCabecalho + QStringLiteral("></") + p + QStringLiteral(":Header>");
    envelope += QLatin1Char('<') + p + QStringLiteral(":Body><") + ElementoCorpo + QStringLiteral(" xmlns=\"") +
                Servico + QStringLiteral("\">") + DadosMsg + QStringLiteral("</") + ElementoCorpo +
                QStringLiteral("></") + p + QStringLiteral(":Body></") + p + QStringLiteral(":Envelope>");
    EnvelopeSoap = envelope;
}

// With SufixoEnvio "ped", the general Salvar flag writes "<timestamp>-ped.xml" and the web-service
// flag writes "<timestamp>-ped-soap.xml". Each file is flagged as signed only if its own text
// holds a signature.
void TDFeWebService::SalvarEnvio()
{
    if (SufixoEnvio.isEmpty() || !Componente || !Configuracoes)
        return;
    const QString prefixo = PrefixoArquivo();
    const QString pasta = Configuracoes->Arquivos()->PathSalvar();
    if (Configuracoes->Geral()->Salvar)
        Componente->Gravar(prefixo + QLatin1Char('-') + SufixoEnvio + QStringLiteral(".xml"), DadosMsg, pasta,
                           wsAssinado(DadosMsg));
    if (Configuracoes->WebServices()->Salvar)
        Componente->Gravar(prefixo + QLatin1Char('-') + SufixoEnvio + QStringLiteral("-soap.xml"), EnvelopeSoap,
                           pasta, wsAssinado(EnvelopeSoap));
}

// Answers are always written with that flag set to true, whatever their content.
void TDFeWebService::SalvarResposta()
{
    if (SufixoResposta.isEmpty() || !Componente || !Configuracoes)
        return;
    const QString prefixo = PrefixoArquivo();
    const QString pasta = Configuracoes->Arquivos()->PathSalvar();
    if (Configuracoes->Geral()->Salvar)
        Componente->Gravar(prefixo + QLatin1Char('-') + SufixoResposta + QStringLiteral(".xml"), RespostaDados,
                           pasta, true);
    if (Configuracoes->WebServices()->Salvar)
        Componente->Gravar(prefixo + QLatin1Char('-') + SufixoResposta + QStringLiteral("-soap.xml"),
                           RespostaSoap, pasta, true);
}

void TDFeWebService::EnviarDados()
{
    RespostaDados.clear();
    RespostaSoap.clear();
    if (!Componente)
        throw ERURoDFeException(QStringLiteral("Componente não definido para: ") + kv::nomeClasse(typeid(*this)));
    TDFeSSL *ssl = Componente->SSL();

    // The expiry check runs only when a certificate is configured by serial number, PFX data or
    // PFX file, and VerificarValidade is on.
    if (Configuracoes) {
        TCertificadosConf *certificados = Configuracoes->Certificados();
        const bool temCertificado = !certificados->NumeroSerie().isEmpty() || !certificados->DadosPFX().isEmpty() ||
                                    !certificados->ArquivoPFX().isEmpty();
        if (temCertificado && certificados->VerificarValidade) {
            const QDateTime vencimento = ssl->CertDataVenc();
            if (QDateTime::currentDateTime() > vencimento)
                throw ERURoDFeException(QStringLiteral("Data de Validade do Certificado já expirou: ") +
                                        vencimento.toString(QStringLiteral("dd/MM/yyyy")));
        }
    }

    // An unsigned XML envelope (or one with no MIME type) that does not already declare UTF-8 has
    // any existing declaration replaced by a UTF-8 one. A signed envelope is sent byte for byte as
    // it is.
    if ((MimeType.isEmpty() || MimeType.contains(QLatin1StringView("xml"), Qt::CaseInsensitive)) &&
        !EnvelopeSoap.isEmpty() && !wsAssinado(EnvelopeSoap) && !kv::declaraUTF8(EnvelopeSoap))
        EnvelopeSoap = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
                       kv::removerDeclaracaoXml(EnvelopeSoap);

    // Each pass starts with empty answers. OnTransmitError may set retentar to send again, or
    // tratado to swallow the failure; the latter ends the loop with empty answers and no
    // exception.
    bool retentar = true;
    while (retentar) {
        retentar = false;
        bool tratado = false;
        RespostaDados.clear();
        RespostaSoap.clear();
        int codigoHTTP = 0;
        int codigoInterno = 0;
        try {
            enviarUmaVez(codigoHTTP, codigoInterno);
        } catch (const std::exception &) {
            if (Componente->OnTransmitError)
                Componente->OnTransmitError(codigoHTTP, codigoInterno, URL, EnvelopeSoap, SoapAction, retentar,
                                            tratado);
            // Internal code 10060 always becomes a timeout exception, even when the handler asked
            // for a retry.
            if (codigoInterno == 10060)
                throw ERURoDFeExceptionTimeOut(QStringLiteral("Connection Time Out"));
            if (!retentar && !tratado)
                throw;
        }
    }
}

void TDFeWebService::enviarUmaVez(int &codigoHTTP, int &codigoInterno)
{
    // The hook replaces the whole transport, and any nonzero internal code it sets counts as a
    // failure.
    if (Componente->OnTransmit) {
        Componente->OnTransmit(EnvelopeSoap, URL, SoapAction, MimeType, RespostaSoap, codigoHTTP, codigoInterno);
        if (codigoInterno != 0)
            throw ERURoDFeException(QStringLiteral("Erro ao Transmitir"));
        return;
    }

    if (UsaIntegrador()) {
        TRURoIntegrador *integrador = Componente->Integrador();
        // The envelope travels base64-encoded from its UTF-8 bytes.
        wsDefinirParametro(integrador->Parametros, QStringLiteral("dados"),
                           kv::base64Codificar(EnvelopeSoap.toUtf8()));
        // A new attempt gets a new session number, not a second one.
        wsRemoverParametro(integrador->Parametros, QStringLiteral("numeroSessao"));
        integrador->Enviar(true);
        const QStringList &campos = integrador->Respostas;
        // Field 6 holds the answer, decoded only when it is valid base64. With 3 to 6 fields,
        // field 2 is taken as the error text.
        if (campos.size() >= 7) {
            const QString &resposta = campos.at(6);
            RespostaSoap = kv::ehBase64Valido(resposta) ? QString::fromUtf8(kv::base64Decodificar(resposta)) : resposta;
        } else if (campos.size() >= 3) {
            throw ERURoDFeException(campos.at(2));
        } else {
            throw ERURoDFeException(QStringLiteral("Resposta do Integrador inválida"));
        }
        return;
    }

    TDFeSSL *ssl = Componente->SSL();
    // The codes are read even on failure, so the retry handler in EnviarDados receives them before
    // the exception is rethrown.
    try {
        RespostaSoap = ssl->Enviar(EnvelopeSoap, URL, SoapAction, MimeType, CabecalhoAutorizacao, ValidarCodigoHTTP);
    } catch (...) {
        codigoHTTP = ssl->HTTPResultCode();
        codigoInterno = ssl->InternalErrorCode();
        throw;
    }
    codigoHTTP = ssl->HTTPResultCode();
    codigoInterno = ssl->InternalErrorCode();
}

bool TDFeWebService::TratarResposta()
{
    naoImplementado("TratarResposta");
    return false;
}

void TDFeWebService::EncerrarServico()
{
}

// Names are tried in order, and the first one with both an opening and a closing tag wins. The
// "(\s[^>]*)?" group stops "ret" from matching "<retorno>". Example: for "<a:ret x=\"1\"> ok
// </a:ret>", group 1 is "a:" and the result is "ok".
void TDFeWebService::ExtrairResposta(const QStringList &Elementos)
{
    RespostaDados.clear();
    for (const QString &nome : Elementos) {
        // The element may carry a namespace prefix of the server's choice.
        const QRegularExpression abertura(QStringLiteral("<([A-Za-z_][\\w.-]*:)?") +
                                          QRegularExpression::escape(nome) + QStringLiteral("(\\s[^>]*)?>"),
                                          QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = abertura.match(RespostaSoap);
        if (!m.hasMatch())
            continue;
        // A self-closing match ends the search with RespostaDados left empty, so later names are
        // not tried.
        if (m.captured(0).endsWith(QStringLiteral("/>")))
            return;
        const QString fechamento = QStringLiteral("</") + m.captured(1) + nome + QLatin1Char('>');
        const qsizetype inicio = m.capturedEnd(0);
        // The first closing tag after the opening one ends the content.
        const qsizetype fim = RespostaSoap.indexOf(fechamento, inicio, Qt::CaseInsensitive);
        if (fim < 0)
            continue;
        RespostaDados = RespostaSoap.mid(inicio, fim - inicio).trimmed();
        return;
    }
}

// Turns an empty extraction into an exception that carries the raw SOAP answer, when there is one,
// for diagnosis.
void TDFeWebService::ConferirResposta()
{
    if (!RespostaDados.isEmpty())
        return;
    QString mensagem = QStringLiteral("Erro ao obter resposta do webservice.");
    if (!RespostaSoap.isEmpty())
        mensagem += QStringLiteral("\r\n") + RespostaSoap;
    throw ERURoDFeException(mensagem);
}

QString TDFeWebService::MontarURLWsdl()
{
    // Yields the component's namespace URI followed by "/wsdl/", or just "/wsdl/" with no
    // component.
    return (Componente ? Componente->GetNameSpaceURI() : QString()) + QStringLiteral("/wsdl/");
}

QString TDFeWebService::MontarMensagemLog()
{
    return QString();
}

// The base gives an empty text, so ReportarErro without a component falls back to the exception's
// own message.
QString TDFeWebService::MontarMensagemErro(const std::exception &)
{
    return QString();
}

// The header is the cUF element followed by the data-version element that subclasses supply.
QString TDFeWebService::MontarCabecalhoSoap()
{
    return MontarUFSoap() + GerarVersaoDadosSoap();
}

QString TDFeWebService::GerarVersaoDadosSoap()
{
    naoImplementado("GerarVersaoDadosSoap");
    return QString();
}

QString TDFeWebService::MontarUFSoap()
{
    // With no configuration this yields "<cUF>0</cUF>".
    return QStringLiteral("<cUF>") +
           QString::number(Configuracoes ? Configuracoes->WebServices()->UFCodigo() : 0) + QStringLiteral("</cUF>");
}

QString TDFeWebService::PrefixoArquivo()
{
    // The prefix has one-second resolution, and the request and answer saves each take their own.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

// Signs ConteudoXML into DadosMsg. Any failure, including a missing component, is reported with
// MsgErro placed before the cause's text.
void TDFeWebService::AssinarXML(const QString &ConteudoXML, const QString &docElement, const QString &infElement,
                                const QString &MsgErro, const QString &SignatureNode,
                                const QString &SelectionNamespaces, const QString &IdSignature)
{
    try {
        if (!Componente)
            throw ERURoDFeException(QStringLiteral("Componente não definido para: ") +
                                    kv::nomeClasse(typeid(*this)));
        // No Id attribute name or signature-value Id is passed from this layer.
        DadosMsg = Componente->SSL()->Assinar(ConteudoXML, docElement, infElement, SignatureNode,
                                              SelectionNamespaces, IdSignature, QString(), QString());
    } catch (const std::exception &e) {
        const QString doErro = kv::mensagemDaExcecao(e);
        ReportarErro(MsgErro.isEmpty() ? doErro : MsgErro + QStringLiteral("\r\n") + doErro);
    }
}

// Both option types share the same fields, so one template fills either.
void TDFeWebService::CopiarOpcoes(TGeradorOpcoes &Opcoes) const
{
    wsCopiarOpcoes(Configuracoes, Opcoes);
}

void TDFeWebService::CopiarOpcoesWriter(TRURoXmlWriterOptions &Opcoes) const
{
    wsCopiarOpcoes(Configuracoes, Opcoes);
}

// PrepararServico runs outside the try, so its failures skip EncerrarServico. From DefinirDadosMsg
// on, EncerrarServico runs once, whether the call succeeds or throws.
bool TDFeWebService::Executar()
{
    RegistrarLog(QStringLiteral("Inicio ") + kv::nomeClasse(typeid(*this)), false);
    PrepararServico();
    bool resultado = false;
    try {
        DefinirDadosMsg();
        if (UsaIntegrador())
            PrepararIntegrador();
        MontarEnvelopeSoap();
        SalvarEnvio();
        try {
            EnviarDados();
            std::exception_ptr falha;
            try {
                // A failure while reading the answer is held back, so logging and saving still
                // happen before it is rethrown. OnTransmitted runs only after TratarResposta
                // returns.
                resultado = TratarResposta();
                if (Componente && Componente->OnTransmitted)
                    Componente->OnTransmitted(EnvelopeSoap, Componente->SSL()->HTTPResultCode());
            } catch (...) {
                falha = std::current_exception();
            }
            // The answer is logged and saved also when reading it failed.
            RegistrarLog(MontarMensagemLog(), true);
            try {
                SalvarResposta();
            } catch (const std::exception &) {
                // The copy of the answer is work after the call: Gravar has
                // put its failure in the log ("ERRO: Erro ao salvar."), and
                // what the service answered (an authorisation, say) still
                // reaches the caller, or the reading's own failure does.
            }
            if (falha)
                std::rethrow_exception(falha);
        } catch (const ERURoDFeException &e) {
            // An ERURoDFeException is logged with an "ERRO: " prefix and rethrown unless the log
            // handler marks it handled, in which case the result is false.
            bool tratado = false;
            if (Componente)
                Componente->EnviarLog(QStringLiteral("ERRO: ") + e.message(), tratado);
            if (!tratado)
                throw;
            resultado = false;
        } catch (const std::exception &e) {
            // Any other std::exception goes through ReportarErro; if the component's handler does
            // not throw, false is returned.
            resultado = false;
            ReportarErro(MontarMensagemErro(e), &e);
        }
    } catch (...) {
        EncerrarServico();
        throw;
    }
    EncerrarServico();
    return resultado;
}
