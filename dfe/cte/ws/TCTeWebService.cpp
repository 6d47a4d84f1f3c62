/*
 * Holds the steps shared by the CT-e services: finding the service address and data version,
 * reading answers, matching protocols to documents, and building and saving processed documents.
 * Subclasses set Status, Layout and the file suffixes through LimparServico, then override the
 * URL, service, message and answer steps. PrepararServico stamps the file prefix from the
 * component clock, and after the base preparation sets the component status to Status;
 * EncerrarServico puts it back to 0. TCTeStatusServico asks for the service status and can set the
 * wait before a receipt query from the average time.
 */
#include "dfe/cte/ws/TCTeWebService.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/ProtocoloSituacao.h"
#include "dfe/core/TConsReciDFe.h"
#include "dfe/core/TConsStatServ.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/core/TProcDFe.h"
#include "dfe/cte/ERURoCTeException.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TConhecimentos.h"
#include "dfe/cte/TProcCTe.h"
#include "dfe/cte/TRURoCTe.h"
#include "dfe/cte/messages/LeituraMensagemCTe.h"
#include "platform/util/Numeros.h"
#include "platform/util/Texto.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace cte {

// ---------------------------------------------------------------- TCTeWebService

TCTeWebService::TCTeWebService(TRURoCTe *AOwner)
    : TDFeWebService(AOwner)
    , ConfiguracoesCTe(AOwner ? AOwner->GetConfiguracoes() : nullptr)
{
    ElementoCabecalho = QStringLiteral("cteCabecMsg");
    ElementoCorpo = QStringLiteral("cteDadosMsg");
    Layout = LayCTeStatusServico;
}

TRURoCTe *TCTeWebService::CTeComponente() const
{
    return static_cast<TRURoCTe *>(Componente);
}

bool TCTeWebService::Layout400() const
{
    // False without configuration; versions compare by enumeration order, so any version from 4.00
    // up counts.
    return ConfiguracoesCTe && ConfiguracoesCTe->GetGeral()->VersaoDF() >= ve400;
}

QString TCTeWebService::ServicoWsdl(const QString &Nome)
{
    return MontarURLWsdl() + Nome;
}

void TCTeWebService::DefinirCabecalhoPorVersao()
{
    // Layout 4.00 sends no header element.
    ElementoCabecalho = Layout400() ? QString() : QStringLiteral("cteCabecMsg");
}

void TCTeWebService::Clear()
{
    TDFeWebService::Clear();
    Status = 0;
    // Each clear turns the HTTP certificate use back on in the component's SSL object.
    if (Componente)
        Componente->SSL()->UseCertificateHTTP = true;
}

void TCTeWebService::LimparServico(int NovoStatus, TLayoutServicoCTe NovoLayout, const QString &Envio,
                                   const QString &Resposta)
{
    // Qualified, so that a subclass Clear that calls LimparServico does not run itself again.
    TCTeWebService::Clear();
    Status = NovoStatus;
    Layout = NovoLayout;
    SufixoEnvio = Envio;
    SufixoResposta = Resposta;
}

void TCTeWebService::DefinirURLDoLote()
{
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    TModeloCTe modelo = ConfiguracoesCTe->GetGeral()->ModeloDF();
    int uf = ConfiguracoesCTe->WebServices()->UFCodigo();
    double versao = VersaoCTeToDbl(ConfiguracoesCTe->GetGeral()->VersaoDF());
    TConhecimentos &colecao = CTeComponente()->Conhecimentos();
    // With documents, the first one decides state, model and version. A simplified tpCTe goes to
    // the simplified service whatever its mod; otherwise mod 64 goes to GTV-e, 67 to CT-e OS, and
    // anything else to CT-e.
    if (colecao.Count() > 0) {
        const TCTe &primeiro = colecao[0].CTe();
        uf = primeiro.ide.cUF;
        if (primeiro.ide.tpCTe == tcSimplificado || primeiro.ide.tpCTe == tcSubstSimplificado)
            modelo = moCTeSimp;
        else if (primeiro.ide.mod == 64)
            modelo = moGTVe;
        else if (primeiro.ide.mod == 67)
            modelo = moCTeOS;
        else
            modelo = moCTe;
        // A document made for an environment other than the configured one stops the call before
        // any address is read.
        if (primeiro.ide.tpAmb != ConfiguracoesCTe->WebServices()->Ambiente)
            throw ERURoCTeException(QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no "
                                                   "Componente (Configuracoes.WebServices.Ambiente)"));
        versao = primeiro.infCte.versao;
    }
    // The address and version are read from the service table, keyed by model prefix, section,
    // environment and layout name.
    CTeComponente()->LerURLEVersaoDoIni(ModeloCTeToPrefixo(modelo), SecaoDaEmissao(uf),
                                        ConfiguracoesCTe->WebServices()->Ambiente,
                                        LayoutServicoCTeToStr(Layout), versao, URL);
    // Two decimals with a point: 4.0 becomes "4.00".
    VersaoDados = kv::formatarDecimal(versao, 2, QLatin1Char('.'));
}

void TCTeWebService::DesescaparResposta()
{
    // An answer already starting with '<' is left as it is.
    if (!RespostaDados.startsWith(QLatin1Char('<')))
        RespostaDados = kv::desescaparXml(RespostaDados).trimmed();
}

bool TCTeWebService::RespostaLegivel(const QString &Servico)
{
    QString erro;
    // Only whether the answer parses is checked; the node callback does nothing.
    if (leitura::lerResposta(RespostaDados, erro, [](const TRURoXmlNode &) {}))
        return true;
    MensagemRetorno = QStringLiteral("Resposta do serviço ") + Servico + QStringLiteral(" inválida: ") + erro;
    return false;
}

QString TCTeWebService::SecaoDaEmissao(int CodigoUF) const
{
    // The contingency forms have their own sections; otherwise the section is the state's
    // initials.
    switch (ConfiguracoesCTe->Geral()->FormaEmissao) {
    case teSVCRS: return QStringLiteral("SVC-RS");
    case teSVCSP: return QStringLiteral("SVC-SP");
    default: return CodigoUFParaSigla(CodigoUF);
    }
}

bool TCTeWebService::ChaveDe44Digitos(const QString &Chave)
{
    // Exactly 44 digits and nothing else, so 43 digits or a key with spaces fails.
    static const QRegularExpression chaveValida(QStringLiteral("^[0-9]{44}$"));
    return chaveValida.match(Chave).hasMatch();
}

namespace {

// Start and end of the first element of that name: where its start tag
// begins, where its content begins and ends, and where it ends.
bool localizarElemento(const QString &xml, const QString &nome, qsizetype &inicio, qsizetype &conteudo,
                       qsizetype &fimConteudo, qsizetype &fim)
{
    // The name is escaped, and it must be followed by whitespace or '>', so "chCTe" does not match
    // "<chCTeX>".
    const QRegularExpression abertura(QStringLiteral("<") + QRegularExpression::escape(nome) +
                                      QStringLiteral("(\\s[^>]*)?>"));
    const QRegularExpressionMatch m = abertura.match(xml);
    if (!m.hasMatch())
        return false;
    const QString fechamento = QStringLiteral("</") + nome + QLatin1Char('>');
    // The closing tag is searched from where the opening tag ends.
    fimConteudo = xml.indexOf(fechamento, m.capturedEnd());
    if (fimConteudo < 0)
        return false;
    inicio = m.capturedStart();
    conteudo = m.capturedEnd();
    // For "<a>x</a>" at 0 this gives inicio 0, conteudo 3, fimConteudo 4 and fim 8.
    fim = fimConteudo + fechamento.size();
    return true;
}

} // namespace

QString TCTeWebService::ElementoDoXml(const QString &xml, const QString &nome)
{
    qsizetype inicio = 0, conteudo = 0, fimConteudo = 0, fim = 0;
    return localizarElemento(xml, nome, inicio, conteudo, fimConteudo, fim) ? xml.mid(inicio, fim - inicio) : QString();
}

QString TCTeWebService::ConteudoDoElemento(const QString &xml, const QString &nome)
{
    qsizetype inicio = 0, conteudo = 0, fimConteudo = 0, fim = 0;
    return localizarElemento(xml, nome, inicio, conteudo, fimConteudo, fim) ? xml.mid(conteudo, fimConteudo - conteudo)
                                                                           : QString();
}

Conhecimento *TCTeWebService::ConhecimentoDaChave(const QString &Chave) const
{
    // A key that is not 44 digits matches nothing, without a search.
    if (!ChaveDe44Digitos(Chave))
        return nullptr;
    TConhecimentos &colecao = CTeComponente()->Conhecimentos();
    for (int i = 0; i < colecao.Count(); ++i)
        if (colecao[i].NumID() == Chave)
            return &colecao[i];
    return nullptr;
}

void TCTeWebService::ConferirDigest(Conhecimento &CTe, const QString &digVal, bool SemCaixa)
{
    // Nothing is checked when digest validation is off or the answer gave no digest.
    if (!ConfiguracoesCTe->Geral()->ValidarDigest || digVal.isEmpty())
        return;
    const QString &doCTe = CTe.CTe().Signature.DigestValue;
    // With SemCaixa, a document without a digest passes, and the comparison ignores case.
    if (SemCaixa && doCTe.isEmpty())
        return;
    // Throws on a mismatch; the callers here check before copying any protocol.
    if (digVal.compare(doCTe, SemCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0)
        throw ERURoCTeException(QStringLiteral("DigestValue do documento ") + CTe.NumID() +
                                QStringLiteral(" não confere."));
}

template <typename Protocolo>
void TCTeWebService::CopiarProtocolo(Conhecimento &CTe, const Protocolo &Dados, const QString &Chave)
{
    // The environment is copied too, while TCTeRetRecepcao::Clear leaves it in place.
    TProcCTe &p = CTe.CTe().protCTe;
    p.tpAmb = Dados.tpAmb;
    p.verAplic = Dados.verAplic;
    p.chCTe = Chave;
    p.dhRecbto = Dados.dhRecbto;
    p.nProt = Dados.nProt;
    p.digVal = Dados.digVal;
    p.cStat = Dados.cStat;
    p.xMotivo = Dados.xMotivo;
}

// Explicit instantiations for the three protocol types the services pass.
template void TCTeWebService::CopiarProtocolo(Conhecimento &, const TProtDFeCollectionItem &, const QString &);
template void TCTeWebService::CopiarProtocolo(Conhecimento &, const TProcCTe &, const QString &);
template void TCTeWebService::CopiarProtocolo(Conhecimento &, const TProcDFe &, const QString &);

void TCTeWebService::GerarProcessado(Conhecimento &CTe, const QString &XMLBase, const QString &XMLProtocolo,
                                     bool CopiarOpcoesGerador)
{
    // A protocol naming another key throws before anything is built.
    ConferirChaveDoProtocolo(CTe, ConteudoDoElemento(XMLProtocolo, QStringLiteral("chCTe")).trimmed());
    TProcCTe proc;
    if (CopiarOpcoesGerador)
        CopiarOpcoes(proc.Gerador.Opcoes);
    // The XML declaration is stripped so the signed document can sit inside the processed one.
    proc.XMLCTe = kv::removerDeclaracaoXml(XMLBase);
    proc.XMLProt = XMLProtocolo;
    proc.versao = VersaoDados;
    // A failed build would leave the document, and then its file, empty or
    // stale: the signed CT-e stays as it was.
    if (!proc.GerarXML() || proc.Gerador.ArquivoFormatoXML.isEmpty() || XMLProtocolo.trimmed().isEmpty())
        throw ERURoCTeException(QStringLiteral("XML processado do CT-e ") + CTe.NumID() +
                                QStringLiteral(" não gerado: ") +
                                (proc.Gerador.ListaDeAlertas.isEmpty()
                                     ? QStringLiteral("resposta sem protocolo de autorização.")
                                     : proc.Gerador.ListaDeAlertas.join(QStringLiteral("; "))));
    // Only a successful build replaces the document's XML.
    CTe.SetXMLDocumento(proc.Gerador.ArquivoFormatoXML);
}

QString TCTeWebService::RecusaDaChaveDoProtocolo(const Conhecimento &CTe, const QString &Chave)
{
    // An answer that names no key is taken as this CT-e's; one that names a
    // key is compared by the one rule of the fiscal documents (its digits).
    if (Chave.isEmpty() || !kv::RecusaChaveProtocolo({"outro CT-e", "do CT-e"}, CTe.NumID(), Chave))
        return QString();
    // At most 60 characters of the answer's key go into the message.
    return QStringLiteral("O protocolo da resposta é da chave ") + Chave.left(60) +
           QStringLiteral(", não da chave do CT-e ") + CTe.NumID() + QLatin1Char('.');
}

void TCTeWebService::ConferirChaveDoProtocolo(const Conhecimento &CTe, const QString &Chave)
{
    const QString recusa = RecusaDaChaveDoProtocolo(CTe, Chave);
    if (!recusa.isEmpty())
        throw ERURoCTeException(recusa);
}

void TCTeWebService::SalvarProcessado(Conhecimento &CTe)
{
    TArquivosConfCTe *arquivos = ConfiguracoesCTe->GetArquivos();
    // Nothing is saved when saving is off, or when only processed documents are wanted and this
    // one is not processed.
    if (!arquivos->Salvar || (arquivos->SalvarApenasCTeProcessados && !CTe.Processado()))
        return;
    QString reescrito;
    // An existing file named by the document is rewritten in place.
    if (!CTe.NomeArq.isEmpty() && QFileInfo::exists(CTe.NomeArq)) {
        CTeComponente()->Gravar(CTe.NomeArq, CTe.XMLDocumento());
        reescrito = CTe.NomeArq;
    }
    // The computed name is written as well, unless it is the file just rewritten; with NomeArq
    // empty, only the computed name is written.
    if (CTe.CalcularNomeArquivoCompleto() != reescrito)
        CTe.GravarXML();
}

void TCTeWebService::PrepararServico()
{
    // Taken before the base preparation, so PrefixoArquivo gives the same stamp for the whole
    // call.
    m_prefixoArquivo = Componente->Relogio().agora().toString(QStringLiteral("yyyyMMddHHmmss"));
    // The component's status goes back to idle also when the preparation
    // itself fails (no address, no service in the table).
    try {
        TDFeWebService::PrepararServico();
    } catch (...) {
        EncerrarServico();
        throw;
    }
    // Reached only when the preparation succeeds.
    CTeComponente()->MudarStatus(Status);
}

void TCTeWebService::DefinirURL()
{
    // Cleared first, so values from a previous service do not survive a lookup that fills nothing.
    VersaoDados.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    double versao = 0;
    CTeComponente()->LerURLServico(Layout, URL, versao);
    VersaoDados = kv::formatarDecimal(versao, 2, QLatin1Char('.'));
    DefinirCabecalhoPorVersao();
}

void TCTeWebService::EncerrarServico()
{
    if (Componente)
        CTeComponente()->MudarStatus(0);
}

QString TCTeWebService::PrefixoArquivo()
{
    return m_prefixoArquivo;
}

QString TCTeWebService::GerarVersaoDadosSoap()
{
    // Read from the service table when no earlier step has set it.
    if (VersaoDados.isEmpty())
        VersaoDados = CTeComponente()->LerVersaoServico(Layout);
    return QStringLiteral("<versaoDados>") + VersaoDados + QStringLiteral("</versaoDados>");
}

// ---------------------------------------------------------------- TCTeStatusServico

TCTeStatusServico::TCTeStatusServico(TRURoCTe *AOwner)
    : TCTeWebService(AOwner)
{
    TCTeStatusServico::Clear();
}

void TCTeStatusServico::Clear()
{
    // Status 1 for the component; "ped-sta" and "sta" suffix the request and answer files.
    LimparServico(1, LayCTeStatusServico, QStringLiteral("ped-sta"), QStringLiteral("sta"));
    limparResposta(ConfiguracoesCTe);
    dhRecbto = QDateTime();
    TMed = 0;
    dhRetorno = QDateTime();
    xObs.clear();
}

void TCTeStatusServico::DefinirServicoEAction()
{
    Servico = ServicoWsdl(Layout400() ? QStringLiteral("CTeStatusServicoV4") : QStringLiteral("CteStatusServico"));
    SoapAction = Servico + QStringLiteral("/cteStatusServicoCT");
}

void TCTeStatusServico::DefinirDadosMsg()
{
    const bool v400 = Layout400();
    TConsStatServ consulta(VersaoDados,
                           QStringLiteral("xmlns=\"") + CTeComponente()->GetNameSpaceURI() + QLatin1Char('"'),
                           v400 ? QStringLiteral("CTe") : QStringLiteral("Cte"), v400);
    consulta.tpAmb = ConfiguracoesCTe->WebServices()->Ambiente;
    consulta.cUF = ConfiguracoesCTe->WebServices()->UFCodigo();
    DadosMsg = consulta.GerarXML();
}

bool TCTeStatusServico::TratarResposta()
{
    ExtrairResposta({QStringLiteral("cteStatusServicoCTResult")});
    // Renames the older root spelling so the reader, built for "CTe", accepts it.
    RespostaDados.replace(QStringLiteral("retConsStatServCte"), QStringLiteral("retConsStatServCTe"));
    ConferirResposta();

    TRetConsStatServ retorno(QStringLiteral("CTe"));
    retorno.XmlResposta = RespostaDados;
    // An answer that does not read is no answer: never taken for success.
    if (!retorno.LerXml()) {
        MensagemRetorno = QStringLiteral("Resposta do serviço de status inválida: ") + RespostaDados.left(200);
        return false;
    }
    copiarResposta(retorno);
    dhRecbto = retorno.dhRecbto;
    TMed = retorno.tMed;
    dhRetorno = retorno.dhRetorno;
    xObs = retorno.xObs;
    // The reason and the observation are joined by a line break; the observation may be empty.
    MensagemRetorno = xMotivo + QStringLiteral("\r\n") + xObs;

    if (ConfiguracoesCTe->WebServices()->AjustaAguardaConsultaRet)
        ConfiguracoesCTe->WebServices()->AguardarConsultaRet = static_cast<unsigned>(std::max(TMed, 0)) * 1000;
    // Only 107 and 113 return true.
    return cStat == 107 || cStat == 113;
}

QString TCTeStatusServico::MontarMensagemLog()
{
    return MensagemLogStatusServico(versao, tpAmb, verAplic, cStat, xMotivo, cUF, dhRecbto, TMed, dhRetorno, xObs);
}

QString TCTeStatusServico::MontarMensagemErro(const std::exception &)
{
    // Whatever the exception, the message comes from the shared status-service builder.
    return MensagemErroStatusServico();
}

} // namespace cte
