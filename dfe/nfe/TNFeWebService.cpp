#include "dfe/nfe/TNFeWebService.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/Integrador.h"
#include "dfe/core/TConsStatServ.h"
#include "dfe/nfe/TConfiguracoesNFe.h"
#include "dfe/nfe/TRURoNFe.h"
#include "platform/util/FusoHorario.h"
#include "platform/util/Numeros.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>

// ---------------------------------------------------------------- TNFeWebService

TNFeWebService::TNFeWebService(TRURoNFe *AOwner)
    : TDFeWebService(AOwner)
    , ConfiguracoesNFe(AOwner ? AOwner->GetConfiguracoes() : nullptr)
{
    Layout = LayNfeStatusServico;
}

TRURoNFe *TNFeWebService::NFeComponente() const
{
    return static_cast<TRURoNFe *>(Componente);
}

bool TNFeWebService::Layout400() const
{
    return ConfiguracoesNFe && ConfiguracoesNFe->GetGeral()->VersaoDF() >= ve400;
}

TdfModeloDF TNFeWebService::ModeloDaChave(const QString &Chave) const
{
    const QString chave = Chave.trimmed();
    if (!chave.isEmpty()) {
        const QString modelo = ExtrairModeloChaveAcesso(chave);
        if (modelo == QLatin1StringView("55"))
            return moNFe;
        if (modelo == QLatin1StringView("65"))
            return moNFCe;
    }
    return ConfiguracoesNFe ? ConfiguracoesNFe->GetGeral()->ModeloDF() : moNFe;
}

void TNFeWebService::Clear()
{
    TDFeWebService::Clear();
    Status = 0;
    if (Componente)
        Componente->SSL()->UseCertificateHTTP = true;
}

void TNFeWebService::ExtrairResposta(const QStringList &Elementos)
{
    RespostaDados.clear();
    for (const QString &nome : Elementos) {
        // The element may carry a namespace prefix of the server's choice.
        const QRegularExpression abertura(QStringLiteral("<([A-Za-z_][\\w.-]*:)?") +
                                          QRegularExpression::escape(nome) + QStringLiteral("(\\s[^>]*)?>"));
        const QRegularExpressionMatch m = abertura.match(RespostaSoap);
        if (!m.hasMatch())
            continue;
        if (m.captured(0).endsWith(QStringLiteral("/>")))
            return;
        const QString fechamento = QStringLiteral("</") + m.captured(1) + nome + QLatin1Char('>');
        const qsizetype inicio = m.capturedEnd(0);
        const qsizetype fim = RespostaSoap.indexOf(fechamento, inicio);
        if (fim < 0)
            continue;
        RespostaDados = RespostaSoap.mid(inicio, fim - inicio).trimmed();
        return;
    }
}

QString TNFeWebService::ServicoWsdl(const QString &Nome)
{
    return MontarURLWsdl() + Nome;
}

void TNFeWebService::PrepararServico()
{
    m_preparado = false;
    try {
        TDFeWebService::PrepararServico();
    } catch (...) {
        EncerrarServico();
        throw;
    }
    m_tipoSSLAnterior = Componente->SSL()->SSLType;
    m_elementoCabecalhoAnterior = ElementoCabecalho;
    m_preparado = true;
    if (Layout400())
        ElementoCabecalho.clear();
    NFeComponente()->AlterarStatus(Status);
}

void TNFeWebService::DefinirURL()
{
    VersaoDados.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    double versao = 0;
    NFeComponente()->ObterServico(Layout, versao, URL, Servico, SoapAction);
    VersaoDados = kv::formatarDecimal(versao, 2, QLatin1Char('.'));
}

void TNFeWebService::PrepararIntegrador()
{
    TDFeWebService::PrepararIntegrador();
    if (UsaIntegrador())
        Componente->Integrador()->NomeComponente = NFeComponente()->GetNomeModeloDFe().toUpper();
}

void TNFeWebService::EnviarDados()
{
    // The Integrador serves NFC-e only; an NF-e goes straight to the web
    // service, and the link is back however the send ends.
    TRURoIntegrador *integrador = Componente ? Componente->Integrador() : nullptr;
    if (!integrador || !ConfiguracoesNFe || ConfiguracoesNFe->GetGeral()->ModeloDF() != moNFe) {
        TDFeWebService::EnviarDados();
        return;
    }
    Componente->SetIntegrador(nullptr);
    try {
        TDFeWebService::EnviarDados();
    } catch (...) {
        Componente->SetIntegrador(integrador);
        throw;
    }
    Componente->SetIntegrador(integrador);
}

void TNFeWebService::EncerrarServico()
{
    if (m_preparado) {
        Componente->SSL()->SSLType = m_tipoSSLAnterior;
        ElementoCabecalho = m_elementoCabecalhoAnterior;
        m_preparado = false;
    }
    if (Componente)
        NFeComponente()->AlterarStatus(0);
}

QString TNFeWebService::GerarVersaoDadosSoap()
{
    if (VersaoDados.isEmpty())
        VersaoDados = NFeComponente()->VersaoServicoTexto(Layout);
    return QStringLiteral("<versaoDados>") + VersaoDados + QStringLiteral("</versaoDados>");
}

// ---------------------------------------------------------------- TNFeStatusServico

TNFeStatusServico::TNFeStatusServico(TRURoNFe *AOwner)
    : TNFeWebService(AOwner)
{
    TNFeStatusServico::Clear();
}

void TNFeStatusServico::Clear()
{
    TNFeWebService::Clear();
    Status = 1;
    Layout = LayNfeStatusServico;
    SufixoEnvio = QStringLiteral("ped-sta");
    SufixoResposta = QStringLiteral("sta");
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    dhRecbto = QDateTime();
    TMed = 0;
    dhRetorno = QDateTime();
    xObs.clear();
    if (ConfiguracoesNFe) {
        tpAmb = ConfiguracoesNFe->WebServices()->Ambiente;
        cUF = ConfiguracoesNFe->WebServices()->UFCodigo();
    }
}

void TNFeStatusServico::DefinirServicoEAction()
{
    if (Layout400()) {
        if (Servico.isEmpty())
            Servico = ServicoWsdl(QStringLiteral("NFeStatusServico4"));
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/nfeStatusServicoNF");
        return;
    }
    // Bahia kept its own names for NF-e 3.10 in normal emission.
    const bool bahia310 = ConfiguracoesNFe->WebServices()->UFCodigo() == 29 &&
                          ConfiguracoesNFe->GetGeral()->ModeloDF() == moNFe &&
                          ConfiguracoesNFe->GetGeral()->VersaoDF() == ve310 &&
                          ConfiguracoesNFe->Geral()->FormaEmissao == teNormal;
    if (bahia310) {
        Servico = ServicoWsdl(QStringLiteral("NfeStatusServico"));
        SoapAction = Servico + QStringLiteral("/NfeStatusServicoNF");
    } else {
        Servico = ServicoWsdl(QStringLiteral("NfeStatusServico2"));
        SoapAction = Servico;
    }
}

void TNFeStatusServico::DefinirDadosMsg()
{
    TConsStatServ consulta(VersaoDados, QStringLiteral("xmlns=\"") + NFeComponente()->GetNameSpaceURI() +
                                            QLatin1Char('"'),
                           QString(), true);
    consulta.tpAmb = ConfiguracoesNFe->WebServices()->Ambiente;
    consulta.cUF = ConfiguracoesNFe->WebServices()->UFCodigo();
    DadosMsg = consulta.GerarXML();
}

void TNFeStatusServico::PrepararIntegrador()
{
    TNFeWebService::PrepararIntegrador();
    if (!UsaIntegrador())
        return;
    TRURoIntegrador *integrador = Componente->Integrador();
    integrador->Parametros.removeIf([](const QString &p) { return p.startsWith(QStringLiteral("versaoDados=")); });
    integrador->Parametros.append(QStringLiteral("versaoDados=") +
                                  VersaoDFToStr(ConfiguracoesNFe->GetGeral()->VersaoDF()));
    integrador->SetNomeMetodo(QStringLiteral("NfeStatusServico2Soap12"),
                              ConfiguracoesNFe->WebServices()->AmbienteCodigo() == 2);
}

bool TNFeStatusServico::TratarResposta()
{
    ExtrairResposta({QStringLiteral("nfeStatusServicoNF2Result"), QStringLiteral("NfeStatusServicoNFResult"),
                     QStringLiteral("nfeResultMsg")});
    ConferirResposta();

    TRetConsStatServ retorno{QString()};
    retorno.XmlResposta = RespostaDados;
    retorno.LerXml();
    versao = retorno.versao;
    tpAmb = retorno.tpAmb;
    verAplic = retorno.verAplic;
    cStat = retorno.cStat;
    xMotivo = retorno.xMotivo;
    cUF = retorno.cUF;
    TMed = retorno.tMed;
    dhRetorno = retorno.dhRetorno;
    xObs = retorno.xObs;
    MensagemRetorno = xMotivo + QStringLiteral("\r\n") + xObs;

    // The RS virtual authority has answered an hour ahead when the state
    // was not in daylight-saving time; a gap of more than 50 minutes from
    // our clock shows it.
    dhRecbto = retorno.dhRecbto;
    if (dhRecbto.isValid() && !HostSVRS.isEmpty() && URL.contains(HostSVRS, Qt::CaseInsensitive)) {
        const qint64 minutos = std::llabs(QDateTime::currentDateTime().secsTo(dhRecbto)) / 60;
        const QTimeZone zona(kv::zonaDaUF(CodigoUFParaSigla(cUF)).toUtf8());
        const bool horarioVerao = zona.isValid() && zona.isDaylightTime(dhRecbto);
        if (minutos > 50 && !horarioVerao)
            dhRecbto = dhRecbto.addSecs(-3600);
    }

    if (ConfiguracoesNFe->WebServices()->AjustaAguardaConsultaRet)
        ConfiguracoesNFe->WebServices()->AguardarConsultaRet = static_cast<unsigned>(std::max(TMed, 0)) * 1000;
    return cStat == 107;
}

QString TNFeStatusServico::MontarMensagemLog()
{
    const auto dataHora = [](const QDateTime &d) {
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
    };
    // Concatenated: the answer's texts may hold "%1" themselves.
    return QStringLiteral("Versão Layout: ") + versao + QStringLiteral(" \r\nAmbiente: ") + TipoAmbienteToStr(tpAmb) +
           QStringLiteral("\r\nVersão Aplicativo: ") + verAplic + QStringLiteral(" \r\nStatus Código: ") +
           QString::number(cStat) + QStringLiteral("\r\nStatus Descrição: ") + xMotivo + QStringLiteral("\r\nUF: ") +
           CodigoUFParaSigla(cUF) + QStringLiteral("\r\nRecebimento: ") + dataHora(dhRecbto) +
           QStringLiteral("\r\nTempo Médio: ") + QString::number(TMed) + QStringLiteral("\r\nRetorno: ") +
           dataHora(dhRetorno) + QStringLiteral("\r\nObservação: ") + xObs + QStringLiteral("\r\n");
}

QString TNFeStatusServico::MontarMensagemErro(const std::exception &)
{
    return QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.");
}
