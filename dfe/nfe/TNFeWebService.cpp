/*
 * Implements the NF-e web-service calls on top of the general document service. TNFeWebService
 * holds what they share, and the subclasses for service status, batch sending, receipt polling and
 * receipt query each supply the URL, SOAP action, request data and answer handling.
 * PrepararServico saves the SSL type and header element that EncerrarServico puts back, and both
 * report a status to the owning component. Batch sending either gets a note's protocol at once or
 * a receipt. TNFeRetRecepcao polls that receipt and merges each protocol into the note with the
 * same key, building the processed XML and possibly saving it.
 */
#include "dfe/nfe/TNFeWebService.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/Integrador.h"
#include "dfe/core/RelogioDFe.h"
#include "dfe/core/TConsReciDFe.h"
#include "dfe/core/TConsStatServ.h"
#include "dfe/core/TDistDFeInt.h"
#include "dfe/core/TretEnvDFe.h"
#include "dfe/nfe/TConfiguracoesNFe.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TProcNFe.h"
#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/messages/TConsSitNFe.h"
#include "platform/util/FusoHorario.h"
#include "platform/util/Numeros.h"
#include "platform/util/Texto.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>

namespace {

// The authority gives no answer faster than this; polling sooner only adds
// load.
constexpr unsigned intervaloMinimoTentativas = 1000;

// Clears every protocol field of a note. TNFeRetRecepcao::Clear uses it so values merged from an
// earlier poll are not taken for the next one's.
void apagarProtocolo(TProcNFe &p)
{
    p.verAplic.clear();
    p.chNFe.clear();
    p.dhRecbto = QDateTime();
    p.nProt.clear();
    p.digVal.clear();
    p.cStat = 0;
    p.xMotivo.clear();
    p.cMsg = 0;
    p.xMsg.clear();
}

// Trims the key and drops a leading "NFe" in any case, so " nfe123 " becomes "123"; the result is
// compared with ChaveNumerica.
QString semPrefixoChave(const QString &chave)
{
    QString c = chave.trimmed();
    if (c.startsWith(QStringLiteral("NFe"), Qt::CaseInsensitive))
        c = c.mid(3);
    return c;
}

} // namespace

// ---------------------------------------------------------------- TNFeWebService

TNFeWebService::TNFeWebService(TRURoNFe *AOwner)
    : TDFeWebService(AOwner)
    , ConfiguracoesNFe(AOwner ? AOwner->GetConfiguracoes() : nullptr)
{
    // Default layout; each subclass replaces it through LimparServico or LimparRetorno.
    Layout = LayNfeStatusServico;
}

TRURoNFe *TNFeWebService::NFeComponente() const
{
    // The cast relies on Componente being the TRURoNFe passed to the constructor.
    return static_cast<TRURoNFe *>(Componente);
}

bool TNFeWebService::Layout400() const
{
    // False when there is no configuration, so the older layout branches run then.
    return ConfiguracoesNFe && ConfiguracoesNFe->GetGeral()->VersaoDF() >= ve400;
}

// Reads the model field of the key: "55" gives moNFe and "65" gives moNFCe. An empty key or any
// other value falls back to the configured model, or moNFe with no configuration.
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

// The name is appended to the base from MontarURLWsdl.
QString TNFeWebService::ServicoWsdl(const QString &Nome)
{
    return MontarURLWsdl() + Nome;
}

// On the 4.00 layout only empty values are filled, so names already taken from the service table
// stay. For example Servico becomes base + "NFeInutilizacao4" and the action adds
// "/nfeInutilizacaoNF". Older layouts always overwrite both with the same name.
void TNFeWebService::DefinirServicoPorLayout(const QString &Servico4, const QString &Acao4,
                                             const QString &ServicoAnterior)
{
    if (Layout400()) {
        if (Servico.isEmpty())
            Servico = ServicoWsdl(Servico4);
        if (SoapAction.isEmpty())
            SoapAction = Servico + QLatin1Char('/') + Acao4;
        return;
    }
    Servico = ServicoWsdl(ServicoAnterior);
    SoapAction = Servico;
}

void TNFeWebService::LimparServico(int NovoStatus, TLayOutNFe NovoLayout, const QString &Envio,
                                   const QString &Resposta)
{
    // Qualified, so a subclass Clear that calls LimparServico does not call itself again.
    TNFeWebService::Clear();
    Status = NovoStatus;
    Layout = NovoLayout;
    SufixoEnvio = Envio;
    SufixoResposta = Resposta;
}

void TNFeWebService::PrepararServico()
{
    // Cleared first, so EncerrarServico after a failed base preparation restores no values that
    // were never saved.
    m_preparado = false;
    try {
        TDFeWebService::PrepararServico();
    } catch (...) {
        EncerrarServico();
        throw;
    }
    // Saved only once the base preparation succeeded; EncerrarServico puts these back.
    m_tipoSSLAnterior = Componente->SSL()->SSLType;
    m_elementoCabecalhoAnterior = ElementoCabecalho;
    m_preparado = true;
    // The 4.00 layout sends no header element. A subclass may set one again after this call, as
    // the free-send service does.
    if (Layout400())
        ElementoCabecalho.clear();
    NFeComponente()->AlterarStatus(Status);
}

void TNFeWebService::DefinirURL()
{
    // All four are cleared first, so any value ObterServico leaves unset is empty rather than left
    // over from a previous call.
    VersaoDados.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    double versao = 0;
    NFeComponente()->ObterServico(Layout, versao, URL, Servico, SoapAction);
    // The version is formatted to two decimals with '.', as the arguments ask.
    VersaoDados = kv::formatarDecimal(versao, 2, QLatin1Char('.'));
}

void TNFeWebService::DefinirURLDoLote(TdfVersaoDF Versao, TLayOutNFe Autorizacao, TLayOutNFe Recepcao)
{
    // The first note of the batch decides model and state; with no notes, the configured model and
    // state are used.
    TNotasFiscais &notas = NFeComponente()->NotasFiscais();
    TdfModeloDF modelo = ConfiguracoesNFe->GetGeral()->ModeloDF();
    int uf = ConfiguracoesNFe->WebServices()->UFCodigo();
    if (notas.Count() > 0) {
        const TIde &ide = notas[0].NFe().ide;
        modelo = ide.mod == 65 ? moNFCe : moNFe;
        if (ide.cUF > 0)
            uf = ide.cUF;
        // A note made for another environment stops the send before any URL is chosen.
        if (ide.tpAmb != ConfiguracoesNFe->WebServices()->Ambiente)
            throw ERURoNFeException(QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no "
                                                   "Componente (Configuracoes.WebServices.Ambiente)"));
    }
    // The component decides from version, model and state whether the authorisation layout or the
    // older reception layout applies.
    Layout = TRURoNFe::UsaServicoAutorizacao(Versao, modelo, uf) ? Autorizacao : Recepcao;
    // In contingency the section is the virtual authority's, not the state's.
    DefinirURLPara(ModeloDFToNome(modelo), AutoridadeDaEmissao(CodigoUFParaSigla(uf)),
                   ConfiguracoesNFe->WebServices()->Ambiente);
}

void TNFeWebService::DefinirURLPara(const QString &NomeModelo, const QString &Secao, TRURoTipoAmbiente Ambiente)
{
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    // The lookup starts from the configured version; VersaoDados is built from the version after
    // the lookup.
    double versao = VersaoDFToDbl(ConfiguracoesNFe->GetGeral()->VersaoDF());
    NFeComponente()->LerServicoDoIni(NomeModelo, Secao, Ambiente, LayOutToServico(Layout), versao, URL, Servico,
                                     SoapAction);
    VersaoDados = kv::formatarDecimal(versao, 2, QLatin1Char('.'));
}

QString TNFeWebService::AutoridadeDaEmissao(const QString &UF) const
{
    // SVC contingency forms map to their own sections; every other form uses the state passed in.
    switch (ConfiguracoesNFe->Geral()->FormaEmissao) {
    case teSVCAN:
        return QStringLiteral("SVC-AN");
    case teSVCRS:
        return QStringLiteral("SVC-RS");
    default:
        return UF;
    }
}

void TNFeWebService::GravarArquivoDaNota(NotaFiscal &Nota)
{
    // An existing file at NomeArq is rewritten with XMLOriginal. If the computed full name
    // differs, GravarXML also writes the note under that name.
    if (!Nota.NomeArq.isEmpty() && QFileInfo::exists(Nota.NomeArq))
        NFeComponente()->Gravar(Nota.NomeArq, Nota.XMLOriginal);
    if (Nota.CalcularNomeArquivoCompleto() != Nota.NomeArq)
        Nota.GravarXML();
}

template <typename Protocolo>
void TNFeWebService::MesclarProtocolo(NotaFiscal &Nota, const Protocolo &Dados, const QString &XMLProtocolo)
{
    // The check runs only when enabled and when the answer carries a digest. A mismatch throws
    // before anything is copied into the note.
    if (ConfiguracoesNFe->Geral()->ValidarDigest && !Dados.digVal.isEmpty() &&
        Dados.digVal != Nota.NFe().Signature.DigestValue)
        throw ERURoNFeException(QStringLiteral("DigestValue do documento ") + Nota.ChaveNumerica() +
                                QStringLiteral(" não confere."));
    kv::copiarProtocolo(Nota.NFe().procNFe, Dados);

    // A denied or rejected note keeps its XML and gets no file.
    if (!TRURoNFe::EhCStatProcessamento(Dados.cStat))
        return;
    // The processed XML joins the signed note, without its declaration, and the protocol XML under
    // VersaoDados. It replaces the note's XML.
    TProcNFe proc;
    CopiarOpcoes(proc.Gerador.Opcoes);
    proc.XML_NFe = kv::removerDeclaracaoXml(Nota.ObterXMLAssinado());
    proc.XML_Prot = XMLProtocolo;
    proc.versao = VersaoDados;
    proc.GerarXML();
    Nota.SetXML(proc.Gerador.ArquivoFormatoXML);

    TArquivosConfNFe *arquivos = ConfiguracoesNFe->GetArquivos();
    // The note is saved when saving is on, and either all notes are saved or this one is
    // processed.
    if (arquivos->Salvar && (!arquivos->SalvarApenasNFeProcessadas || Nota.Processada()))
        GravarArquivoDaNota(Nota);
}

// Instantiated for the two protocol types this file merges: polled receipt items and synchronous
// answers.
template void TNFeWebService::MesclarProtocolo(NotaFiscal &, const TProtDFeCollectionItem &, const QString &);
template void TNFeWebService::MesclarProtocolo(NotaFiscal &, const TProcDFe &, const QString &);

void TNFeWebService::PrepararIntegrador()
{
    TDFeWebService::PrepararIntegrador();
    // The Integrador gets the model name in upper case as its component name.
    if (UsaIntegrador())
        Componente->Integrador()->NomeComponente = NFeComponente()->GetNomeModeloDFe().toUpper();
}

void TNFeWebService::PrepararIntegradorDaNota(const QString &Metodo)
{
    // Qualified, so a subclass PrepararIntegrador that calls this does not call itself again.
    TNFeWebService::PrepararIntegrador();
    if (!UsaIntegrador())
        return;
    TRURoIntegrador *integrador = Componente->Integrador();
    TNotasFiscais &notas = NFeComponente()->NotasFiscais();
    if (notas.Count() > 0) {
        const TNFe &nfe = notas[0].NFe();
        // The note's own version replaces the one the template put in.
        integrador->Parametros.removeIf(
            [](const QString &p) { return p.startsWith(QStringLiteral("versaoDados=")); });
        integrador->Parametros.append(QStringLiteral("versaoDados=") +
                                      kv::formatarDecimal(nfe.infNFe.versao, 2, QLatin1Char('.')));
        // The key, issue time and total all come from the first note only.
        integrador->Parametros.append(QStringLiteral("NumeroNFCe=") + notas[0].ChaveNumerica());
        integrador->Parametros.append(QStringLiteral("DataHoraNFCeGerado=") +
                                      nfe.ide.dhEmi.toString(QStringLiteral("yyyyMMddHHmmss")));
        integrador->Parametros.append(QStringLiteral("ValorNFCe=") + nfe.total.ICMSTot.vNF.paraTexto(2));
    }
    // The second argument is true only when the environment code is 2.
    integrador->SetNomeMetodo(Metodo, ConfiguracoesNFe->WebServices()->AmbienteCodigo() == 2);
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
    // Detached only for this call; it is set back on both the normal and the exception path so
    // later services still find it.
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
    // Only a preparation that completed has values to restore; the status goes back to 0 either
    // way.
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
    // Status 1 and the "ped-sta"/"sta" suffixes name the files.
    LimparServico(1, LayNfeStatusServico, QStringLiteral("ped-sta"), QStringLiteral("sta"));
    limparResposta(ConfiguracoesNFe);
    dhRecbto = QDateTime();
    TMed = 0;
    dhRetorno = QDateTime();
    xObs.clear();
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
    // The request carries VersaoDados and the component's namespace as an xmlns attribute.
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
    // The configured version replaces any versaoDados parameter already in the list.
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
    copiarResposta(retorno);
    TMed = retorno.tMed;
    dhRetorno = retorno.dhRetorno;
    xObs = retorno.xObs;
    // xObs follows the reason on a new line, even when it is empty.
    MensagemRetorno = xMotivo + QStringLiteral("\r\n") + xObs;

    // The RS virtual authority has answered an hour ahead when the state
    // was not in daylight-saving time; a gap of more than 50 minutes from
    // our clock shows it.
    dhRecbto = retorno.dhRecbto;
    if (dhRecbto.isValid() && !HostSVRS.isEmpty() && URL.contains(HostSVRS, Qt::CaseInsensitive)) {
        // Example: clock 13:00 and answer 14:00 give 60 minutes, over 50, so outside daylight
        // saving the time becomes 13:00. A 3000-second gap gives exactly 50 and is kept. An
        // unknown zone counts as no daylight saving.
        const qint64 minutos = std::llabs(QDateTime::currentDateTime().secsTo(dhRecbto)) / 60;
        const QTimeZone zona(kv::zonaDaUF(CodigoUFParaSigla(cUF)).toUtf8());
        const bool horarioVerao = zona.isValid() && zona.isDaylightTime(dhRecbto);
        if (minutos > 50 && !horarioVerao)
            dhRecbto = dhRecbto.addSecs(-3600);
    }

    // TMed is in seconds and becomes milliseconds, negatives count as 0: TMed 3 sets a 3000 ms
    // wait before the first receipt poll.
    if (ConfiguracoesNFe->WebServices()->AjustaAguardaConsultaRet)
        ConfiguracoesNFe->WebServices()->AguardarConsultaRet = static_cast<unsigned>(std::max(TMed, 0)) * 1000;
    // Only 107 counts as the service being up.
    return cStat == 107;
}

QString TNFeStatusServico::MontarMensagemLog()
{
    return MensagemLogStatusServico(versao, tpAmb, verAplic, cStat, xMotivo, cUF, dhRecbto, TMed, dhRetorno, xObs);
}

QString TNFeStatusServico::MontarMensagemErro(const std::exception &)
{
    return MensagemErroStatusServico();
}

// ---------------------------------------------------------------- TNFeRecepcao

namespace {

// The authorities refuse a batch beyond these.
constexpr int maximoNFCe = 1;
// maximoDadosMsg counts characters of the text sent, as QString::size gives them.
constexpr int maximoNFe = 50;
constexpr qsizetype maximoDadosMsg = 500 * 1024;

} // namespace

TNFeRecepcao::TNFeRecepcao(TRURoNFe *AOwner)
    : TNFeWebService(AOwner)
    , m_retornoAssincrono(std::make_unique<TretEnvDFe>())
{
    TNFeRecepcao::Clear();
}

TNFeRecepcao::~TNFeRecepcao() = default;

void TNFeRecepcao::Clear()
{
    // Status 2, authorisation layout, and the "env-lot"/"rec" suffixes.
    LimparServico(2, LayNfeAutorizacao, QStringLiteral("env-lot"), QStringLiteral("rec"));
    Recibo.clear();
    limparResposta(ConfiguracoesNFe);
    dhRecbto = QDateTime();
    TMed = 0;
    Protocolo.clear();
    chNFe.clear();
    m_respondeuSincrono = false;
    // A fresh answer object, so nothing from the previous send can be read as this one's.
    m_retornoAssincrono = std::make_unique<TretEnvDFe>();
}

void TNFeRecepcao::PrepararServico()
{
    TNotasFiscais &notas = NFeComponente()->NotasFiscais();
    const int quantidade = notas.Count();
    // NFC-e is always sent synchronously and one at a time.
    if (ConfiguracoesNFe->GetGeral()->ModeloDF() == moNFCe) {
        Sincrono = true;
        if (quantidade > maximoNFCe)
            ReportarErro(QStringLiteral("ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. "
                                        "Quantidade atual: ") +
                         QString::number(quantidade));
    } else if (quantidade > maximoNFe) {
        ReportarErro(QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. "
                                    "Quantidade atual: ") +
                     QString::number(quantidade));
    }

    // The first note's own version wins over the configured one when it converts; with no notes or
    // a failed conversion the configured one stays.
    VersaoDF = ConfiguracoesNFe->GetGeral()->VersaoDF();
    if (quantidade > 0) {
        bool ok = false;
        const TdfVersaoDF daNota = DblToVersaoDF(ok, notas[0].NFe().infNFe.versao);
        if (ok)
            VersaoDF = daNota;
    }
    // Runs after VersaoDF is set, since DefinirURL and DefinirServicoEAction read it.
    TNFeWebService::PrepararServico();
}

void TNFeRecepcao::DefinirURL()
{
    DefinirURLDoLote(VersaoDF, LayNfeAutorizacao, LayNfeRecepcao);
}

void TNFeRecepcao::DefinirServicoEAction()
{
    // Three cases: the older reception layout, authorisation before 4.00, and 4.00, where only
    // empty names are filled.
    if (Layout == LayNfeRecepcao) {
        Servico = ServicoWsdl(QStringLiteral("NfeRecepcao2"));
        SoapAction = Servico;
    } else if (VersaoDF < ve400) {
        Servico = ServicoWsdl(QStringLiteral("NfeAutorizacao"));
        SoapAction = Servico;
    } else {
        if (Servico.isEmpty())
            Servico = ServicoWsdl(QStringLiteral("NFeAutorizacao4"));
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/nfeAutorizacaoLote");
    }
    // A compressed batch changes the action, "LoteZip" before 4.00 and "ZIP" on 4.00, and uses its
    // own body element.
    if (Zipado) {
        SoapAction += VersaoDF < ve400 ? QStringLiteral("LoteZip") : QStringLiteral("ZIP");
        ElementoCorpo = QStringLiteral("nfeDadosMsgZip");
    } else {
        ElementoCorpo = QStringLiteral("nfeDadosMsg");
    }
}

void TNFeRecepcao::DefinirDadosMsg()
{
    QString indSinc;
    // indSinc goes in for the authorisation layout, for NFC-e and from 3.10 on. An NF-e 2.00 batch
    // on the reception layout has none.
    if (Layout == LayNfeAutorizacao || ConfiguracoesNFe->GetGeral()->ModeloDF() == moNFCe || VersaoDF >= ve310)
        indSinc = QStringLiteral("<indSinc>") + (Sincrono ? QLatin1Char('1') : QLatin1Char('0')) +
                  QStringLiteral("</indSinc>");

    // Only the NFe element of each signed note goes in: its declaration and
    // anything around it would break the batch.
    QString notasXml;
    TNotasFiscais &notas = NFeComponente()->NotasFiscais();
    for (int i = 0; i < notas.Count(); ++i) {
        const QString xml = notas[i].ObterXMLAssinado();
        const qsizetype inicio = xml.indexOf(QStringLiteral("<NFe"));
        const qsizetype fim = xml.lastIndexOf(QStringLiteral("</NFe>"));
        // A note without a complete NFe element is left out of the batch without an error.
        if (inicio < 0 || fim < inicio)
            continue;
        // The 6 is the length of "</NFe>", so the closing tag is kept.
        notasXml += xml.mid(inicio, fim + 6 - inicio);
    }

    // The lot number is escaped so its text cannot break the XML.
    DadosMsg = QStringLiteral("<enviNFe xmlns=\"") + NFeComponente()->GetNameSpaceURI() +
               QStringLiteral("\" versao=\"") + VersaoDados + QStringLiteral("\"><idLote>") + Lote.toHtmlEscaped() +
               QStringLiteral("</idLote>") + indSinc + notasXml + QStringLiteral("</enviNFe>");
    if (Zipado)
        DadosMsg = QString::fromLatin1(
            kv::compactarGzip((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + DadosMsg).toUtf8())
                .toBase64());

    // Measured on the text as sent, after compression; the size in the message is rounded down to
    // whole Kbytes.
    if (DadosMsg.size() > maximoDadosMsg)
        ReportarErro(QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: ") +
                     QString::number(DadosMsg.size() / 1024) + QStringLiteral(" Kbytes"));
    // Cleared so a receipt from an earlier send is not kept for this one.
    Recibo.clear();
}

void TNFeRecepcao::PrepararIntegrador()
{
    PrepararIntegradorDaNota(QStringLiteral("NfeAutorizacaoLote12"));
}

bool TNFeRecepcao::respostaSincrona() const
{
    // An NF-e before 3.10 is always read as asynchronous, even when Sincrono is set.
    const bool nfeAntiga = ConfiguracoesNFe->GetGeral()->ModeloDF() == moNFe && VersaoDF < ve310;
    return Sincrono && !nfeAntiga;
}

bool TNFeRecepcao::TratarResposta()
{
    ExtrairResposta({QStringLiteral("nfeAutorizacaoLoteResult"), QStringLiteral("nfeAutorizacaoResult"),
                     QStringLiteral("nfeAutorizacaoLoteZipResult"), QStringLiteral("nfeResultMsg"),
                     QStringLiteral("nfeResultMsgZip"), QStringLiteral("nfeRecepcaoLote2Result")});
    ConferirResposta();
    if (respostaSincrona())
        return TratarRespostaSincrona();

    // A new object each time, so fields of an earlier answer do not survive a read.
    m_retornoAssincrono = std::make_unique<TretEnvDFe>();
    m_retornoAssincrono->XmlResposta = RespostaDados;
    m_retornoAssincrono->LerXml();
    copiarResposta(*m_retornoAssincrono);
    dhRecbto = m_retornoAssincrono->infRec.dhRecbto;
    TMed = m_retornoAssincrono->infRec.tMed;
    Recibo = m_retornoAssincrono->infRec.nRec;
    MensagemRetorno = xMotivo;
    // Only 103 counts as a received batch; Recibo is set from the answer in either case.
    return cStat == 103;
}

bool TNFeRecepcao::TratarRespostaSincrona()
{
    m_respondeuSincrono = true;
    // The protocol comes in the answer itself, read as a situation answer.
    const QString raiz = RespostaDados.contains(QStringLiteral("retEnviNFe"), Qt::CaseInsensitive)
                             ? QStringLiteral("retEnviNFe")
                             : QStringLiteral("retConsReciNFe");
    TRetConsSitNFe retorno;
    retorno.TextoXml = QString(RespostaDados).replace(raiz, QStringLiteral("retConsSitNFe"), Qt::CaseInsensitive);
    retorno.LerXml();
    versao = retorno.versao;
    tpAmb = retorno.tpAmb;
    verAplic = retorno.verAplic;
    dhRecbto = retorno.dhRecbto;
    Recibo = retorno.nRec;
    cUF = retorno.cUF;
    const TProcDFe &protocolo = retorno.protNFe;
    // The protocol's status and reason win; the outer ones fill in when the protocol has none.
    cStat = protocolo.cStat > 0 ? protocolo.cStat : retorno.cStat;
    xMotivo = protocolo.xMotivo.isEmpty() ? retorno.xMotivo : protocolo.xMotivo;
    MensagemRetorno = xMotivo;
    chNFe = semPrefixoChave(protocolo.chDFe);
    // Answer files end in "pro-rec" when a receipt came back, otherwise in "pro-lot".
    SufixoResposta = Recibo.isEmpty() ? QStringLiteral("pro-lot") : QStringLiteral("pro-rec");

    // True only when the outer status is 104 and the protocol's status is a processing one. Only
    // the first note with the same key gets the protocol.
    if (retorno.cStat != 104 || !TRURoNFe::EhCStatProcessamento(protocolo.cStat))
        return false;
    Protocolo = protocolo.nProt;
    TNotasFiscais &notas = NFeComponente()->NotasFiscais();
    for (int i = 0; i < notas.Count(); ++i) {
        if (notas[i].ChaveNumerica() == chNFe) {
            MesclarProtocolo(notas[i], protocolo, retorno.XmlProtNFe);
            break;
        }
    }
    return true;
}

QString TNFeRecepcao::MontarMensagemLog()
{
    // An invalid receipt time leaves that log line empty.
    const QString recebimento = dhRecbto.isValid() ? dhRecbto.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                                   : QString();
    // Concatenated: the answer's texts may hold "%1" themselves.
    const QString inicio = QStringLiteral("Versão Layout: ") + versao + QStringLiteral(" \r\nAmbiente: ") +
                           TipoAmbienteToStr(tpAmb) + QStringLiteral(" \r\nVersão Aplicativo: ") + verAplic +
                           QStringLiteral(" \r\nStatus Código: ") + QString::number(cStat) +
                           QStringLiteral(" \r\nStatus Descrição: ") + xMotivo + QStringLiteral(" \r\nUF: ") +
                           CodigoUFParaSigla(cUF);
    // A synchronous answer logs the note key; an asynchronous one logs receipt and average time.
    if (m_respondeuSincrono)
        return inicio + QStringLiteral(" \r\ndhRecbto: ") + recebimento + QStringLiteral(" \r\nchNFe: ") + chNFe +
               QStringLiteral(" \r\n");
    return inicio + QStringLiteral(" \r\nRecibo: ") + Recibo + QStringLiteral(" \r\nRecebimento: ") + recebimento +
           QStringLiteral(" \r\nTempo Médio: ") + QString::number(TMed) + QStringLiteral(" \r\n");
}

QString TNFeRecepcao::PrefixoArquivo()
{
    // A synchronous answer is saved under its receipt when it has one.
    return m_respondeuSincrono && !GetRecibo().isEmpty() ? GetRecibo() : GetLote();
}

// ---------------------------------------------------------------- TNFeRetRecepcao


TNFeRetRecepcao::TNFeRetRecepcao(TRURoNFe *AOwner)
    : TNFeWebService(AOwner)
    , m_nfeRetorno(std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe")))
{
    TNFeRetRecepcao::Clear();
}

TNFeRetRecepcao::~TNFeRetRecepcao() = default;

void TNFeRetRecepcao::Clear()
{
    // The data merged from the previous answer would otherwise pass for this
    // poll's.
    if (m_nfeRetorno && Componente) {
        TNotasFiscais &notas = NFeComponente()->NotasFiscais();
        for (int i = 0; i < m_nfeRetorno->ProtDFe.Count(); ++i) {
            const QString chave = semPrefixoChave(m_nfeRetorno->ProtDFe.GetItem(i)->chDFe);
            for (int j = 0; j < notas.Count(); ++j)
                if (notas[j].ChaveNumerica() == chave)
                    apagarProtocolo(notas[j].NFe().procNFe);
        }
    }
    // The protocols are wiped above before LimparRetorno replaces the answer object that names
    // them.
    LimparRetorno();
    Status = 3;
}

void TNFeRetRecepcao::LimparRetorno()
{
    // Qualified for the same reason as in LimparServico: the base Clear, not this class's.
    TNFeWebService::Clear();
    Layout = LayNfeRetAutorizacao;
    SufixoEnvio = QStringLiteral("ped-rec");
    SufixoResposta = QStringLiteral("pro-rec");
    limparResposta(ConfiguracoesNFe);
    cMsg = 0;
    xMsg.clear();
    ChaveNFe.clear();
    Protocolo.clear();
    // A new answer object, so an empty poll does not show the previous protocols.
    m_nfeRetorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

bool TNFeRetRecepcao::Executar()
{
    kv::RelogioDFe &relogio = Componente->Relogio();
    TWebServicesConf *ws = ConfiguracoesNFe->WebServices();

    NFeComponente()->AlterarStatus(3);
    try {
        // The first poll waits AguardarConsultaRet; later ones wait at least
        // intervaloMinimoTentativas, so an interval of 500 becomes 1000.
        relogio.esperar(static_cast<int>(ws->AguardarConsultaRet));
        const int intervalo = static_cast<int>(std::max(ws->IntervaloTentativas(), intervaloMinimoTentativas));
        const int tentativas = ws->Tentativas();
        int feitas = 0;
        // Polling repeats while a call returns true, which TratarResposta gives for 105. With 3
        // attempts up to 4 calls are made.
        bool processando = TNFeWebService::Executar();
        while (processando && feitas < tentativas) {
            ++feitas;
            relogio.esperar(intervalo);
            processando = TNFeWebService::Executar();
        }
    } catch (...) {
        // Status goes back to 0 on both the exception and the normal path.
        NFeComponente()->AlterarStatus(0);
        throw;
    }
    NFeComponente()->AlterarStatus(0);

    // Protocols are merged only when the last answer's status is 104.
    if (m_nfeRetorno->cStat != 104)
        return false;
    return MesclarProtocolos();
}

void TNFeRetRecepcao::DefinirURL()
{
    DefinirURLDoLote(ConfiguracoesNFe->GetGeral()->VersaoDF(), LayNfeRetAutorizacao, LayNfeRetRecepcao);
}

void TNFeRetRecepcao::DefinirServicoEAction()
{
    if (Layout == LayNfeRetRecepcao) {
        Servico = ServicoWsdl(QStringLiteral("NfeRetRecepcao2"));
        SoapAction = Servico;
    } else if (!Layout400()) {
        Servico = ServicoWsdl(QStringLiteral("NfeRetAutorizacao"));
        SoapAction = Servico;
    } else {
        if (Servico.isEmpty())
            Servico = ServicoWsdl(QStringLiteral("NFeRetAutorizacao4"));
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/nfeRetAutorizacaoLote");
    }
}

void TNFeRetRecepcao::DefinirDadosMsg()
{
    TConsReciDFe consulta(VersaoDados,
                          QStringLiteral("xmlns=\"") + NFeComponente()->GetNameSpaceURI() + QLatin1Char('"'),
                          QStringLiteral("NFe"));
    consulta.tpAmb = ConfiguracoesNFe->WebServices()->Ambiente;
    consulta.nRec = GetRecibo();
    consulta.GerarXML();
    DadosMsg = consulta.Gerador.ArquivoFormatoXML;
}

bool TNFeRetRecepcao::TratarResposta()
{
    ExtrairResposta({QStringLiteral("nfeRetAutorizacaoResult"), QStringLiteral("nfeRetAutorizacaoLoteResult"),
                     QStringLiteral("nfeResultMsg"), QStringLiteral("nfeRetRecepcao2Result")});
    ConferirResposta();
    // Unescaped before reading, so escaped XML in the answer is parsed as elements.
    RespostaDados = kv::desescaparXml(RespostaDados);

    m_nfeRetorno->Leitor.Arquivo = RespostaDados;
    m_nfeRetorno->LerXml();
    copiarResposta(*m_nfeRetorno);
    cMsg = m_nfeRetorno->cMsg;
    xMsg = m_nfeRetorno->xMsg;
    MensagemRetorno = xMotivo;
    // True for 105, which keeps Executar polling.
    return cStat == 105;
}

bool TNFeRetRecepcao::MesclarProtocolos()
{
    TNotasFiscais &notas = NFeComponente()->NotasFiscais();
    TProtDFeCollection &protocolos = m_nfeRetorno->ProtDFe;
    // The first protocol's reason is the default message; the list of unconfirmed notes below
    // replaces it.
    if (protocolos.Count() > 0) {
        MensagemRetorno = protocolos.GetItem(0)->xMotivo;
        xMotivo = MensagemRetorno;
    }

    for (int i = 0; i < protocolos.Count(); ++i) {
        const TProtDFeCollectionItem &protocolo = *protocolos.GetItem(i);
        const QString chave = semPrefixoChave(protocolo.chDFe);
        // Each protocol goes to the first note with the same key; a protocol matching no note is
        // skipped.
        for (int j = 0; j < notas.Count(); ++j) {
            if (notas[j].ChaveNumerica() != chave)
                continue;
            MesclarProtocolo(notas[j], protocolo, protocolo.XMLprotDFe);
            break;
        }
    }

    bool algumaAutorizada = false;
    QString naoConfirmadas;
    for (int j = 0; j < notas.Count(); ++j) {
        if (notas[j].Autorizada()) {
            algumaAutorizada = true;
            continue;
        }
        const TProcNFe &p = notas[j].NFe().procNFe;
        // Each unconfirmed note adds a line "nNF->cStat-xMotivo" from its merged protocol.
        naoConfirmadas += QString::number(notas[j].NFe().ide.nNF) + QStringLiteral("->") + QString::number(p.cStat) +
                          QLatin1Char('-') + p.xMotivo + QLatin1Char('\n');
    }
    if (!naoConfirmadas.isEmpty())
        MensagemRetorno = QStringLiteral("Nota(s) não confirmadas:") + QLatin1Char('\n') + naoConfirmadas;

    // Only the first protocol's key, number and status are exposed, even for a batch.
    if (protocolos.Count() > 0) {
        const TProtDFeCollectionItem &primeiro = *protocolos.GetItem(0);
        ChaveNFe = primeiro.chDFe;
        Protocolo = primeiro.nProt;
        cStat = primeiro.cStat;
    }
    // True when any note is authorised, even if others in the batch are not.
    return algumaAutorizada;
}

QString TNFeRetRecepcao::MensagemLogRecibo() const
{
    return QStringLiteral("Versão Layout: ") + versao + QStringLiteral(" \r\nAmbiente: ") + TipoAmbienteToStr(tpAmb) +
           QStringLiteral(" \r\nVersão Aplicativo: ") + verAplic + QStringLiteral(" \r\nRecibo: ") + GetRecibo() +
           QStringLiteral(" \r\nStatus Código: ") + QString::number(cStat) + QStringLiteral(" \r\nStatus Descrição: ") +
           xMotivo + QStringLiteral(" \r\nUF: ") + CodigoUFParaSigla(cUF) + QStringLiteral(" \r\n");
}

QString TNFeRetRecepcao::MontarMensagemLog()
{
    return MensagemLogRecibo() + QStringLiteral("cMsg: ") + QString::number(cMsg) + QStringLiteral(" \r\nxMsg: ") +
           xMsg + QStringLiteral(" \r\n");
}

QString TNFeRetRecepcao::PrefixoArquivo()
{
    return GetRecibo();
}

// ---------------------------------------------------------------- TNFeRecibo

TNFeRecibo::TNFeRecibo(TRURoNFe *AOwner)
    : TNFeRetRecepcao(AOwner)
{
    TNFeRecibo::Clear();
}

void TNFeRecibo::Clear()
{
    // LimparRetorno, not the parent's Clear, so no protocols are wiped from the notes; status 7.
    LimparRetorno();
    Status = 7;
}

bool TNFeRecibo::Executar()
{
    // A single call: no wait, no retries and no protocol merge as in TNFeRetRecepcao::Executar.
    return TNFeWebService::Executar();
}

bool TNFeRecibo::TratarResposta()
{
    TNFeRetRecepcao::TratarResposta();
    // The parent's result is ignored; a query counts as done only at 104.
    return cStat == 104;
}

QString TNFeRecibo::MontarMensagemLog()
{
    return MensagemLogRecibo();
}

QString TNFeRecibo::PrefixoArquivo()
{
    // The base prefix is used instead of the receipt the parent uses.
    return TDFeWebService::PrefixoArquivo();
}
