/*
 * Implements the CT-e component: the constructor registers the CT-e converters and builds the
 * configuration, the document collection, the event and the web-service set, and the destructor
 * tears them down after unlinking the DACTE. Service lookups go through UFDosServicos, which turns
 * the emission type into the key of the services table. Enviar and Consultar reach the services
 * only through servicos(), which refuses when no set is present. The DACTE link is kept both ways
 * by SetDACTE and the DACTE's SetRURoCTE, whose guards stop the two from calling each other
 * forever.
 */
#include "dfe/cte/TRURoCTe.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/FusoHorarioDFe.h"
#include "dfe/cte/ERURoCTeException.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TConhecimentos.h"
#include "dfe/cte/TRURoCTeDACTEClass.h"
#include "dfe/cte/messages/TEventoCTe.h"
#include "dfe/cte/ws/TWebServices.h"

namespace cte {

namespace {

// Two fixed decimals: 4.0 gives "4.00" and 3.5 gives "3.50", both for version texts and for the
// "_v" part of schema file names.
QString rcVersao(double versao)
{
    return QString::number(versao, 'f', 2);
}

// The authority that answers EPEC for each state.
QString rcAutorizadorEPEC(int codigoUF)
{
    // A code in neither list gives an empty string, which UFDosServicos then hands on as the
    // services-table key.
    switch (codigoUF) {
    case 26: case 35: case 50: case 51:
        return QStringLiteral("SVC-RS");
    case 11: case 12: case 13: case 14: case 15: case 16: case 17:
    case 21: case 22: case 23: case 24: case 25: case 27: case 28: case 29:
    case 31: case 32: case 33: case 41: case 42: case 43: case 52: case 53:
        return QStringLiteral("SVC-SP");
    default:
        return QString();
    }
}

} // namespace

TRURoCTe::TRURoCTe(TRURoComponent *AOwner)
    : TRURoDFe(AOwner)
{
    // Readers of the core (distributed event summaries) name CT-e event
    // types through this registry; a second registration changes nothing.
    kv::registrarConversoresCTe();
    // The configuration is touched first so it exists before the collection and the web services,
    // which both receive this component, are built.
    Configuracoes();
    m_conhecimentos = std::make_unique<TConhecimentos>(this);
    m_eventoCTe = std::make_unique<TEventoCTe>();
    m_webServices = std::make_unique<TWebServices>(this);
}

TRURoCTe::~TRURoCTe()
{
    // The DACTE is unlinked before the members go, so a DACTE that outlives this component no
    // longer points back to it.
    SetDACTE(nullptr);
    m_conhecimentos.reset();
    m_eventoCTe.reset();
    m_webServices.reset();
}

TConfiguracoes *TRURoCTe::CreateConfiguracoes()
{
    return new TConfiguracoesCTe(this);
}

TConfiguracoesCTe *TRURoCTe::GetConfiguracoes()
{
    // The cast holds because CreateConfiguracoes builds a TConfiguracoesCTe.
    return static_cast<TConfiguracoesCTe *>(Configuracoes());
}

void TRURoCTe::SetWebServices(std::unique_ptr<ConjuntoServicosCTe> valor)
{
    m_webServices = std::move(valor);
}

ConjuntoServicosCTe &TRURoCTe::servicos()
{
    // Every send and query passes through here, so after SetWebServices(nullptr) they throw before
    // any other check.
    if (!m_webServices)
        throw ERURoCTeException(QStringLiteral("Os serviços web do CT-e não estão disponíveis nesta versão"));
    return *m_webServices;
}

void TRURoCTe::SetDACTE(TRURoCTeDACTEClass *valor)
{
    // This guard ends the mutual calls: valor->SetRURoCTE(this) calls back SetDACTE(this), which
    // finds m_dacte already equal and returns.
    if (valor == m_dacte)
        return;
    TRURoCTeDACTEClass *antigo = m_dacte;
    if (antigo)
        RemoveFreeNotification(antigo);
    m_dacte = valor;
    // m_dacte is replaced before this call, so when the old DACTE unlinks itself its check of
    // DACTE() no longer sees it and it does not call back; a DACTE already linked to another
    // component is left alone.
    if (antigo && antigo->RURoCTE() == this)
        antigo->SetRURoCTE(nullptr);
    if (valor) {
        FreeNotification(valor);
        valor->SetRURoCTE(this);
    }
}

void TRURoCTe::Notification(TRURoComponent *AComponent, TOperation Operation)
{
    TRURoDFe::Notification(AComponent, Operation);
    // The departing DACTE is only forgotten, never called, since it is being removed.
    if (Operation == opRemove && AComponent == m_dacte)
        m_dacte = nullptr;
}

void TRURoCTe::MudarStatus(int valor)
{
    if (valor == m_status)
        return;
    m_status = valor;
    if (OnStatusChange)
        OnStatusChange(this);
}

bool TRURoCTe::StatusAutorizado(int cStat)
{
    return cStat == 100 || cStat == 150;
}

bool TRURoCTe::StatusProcessado(int cStat)
{
    return cStat == 100 || cStat == 150;
}

bool TRURoCTe::StatusCancelado(int cStat)
{
    return cStat == 101 || cStat == 151 || cStat == 155;
}

QString TRURoCTe::UFDosServicos()
{
    TConfiguracoesCTe *conf = GetConfiguracoes();
    switch (conf->Geral()->FormaEmissao) {
    case teSVCAN: return QStringLiteral("SVC-AN");
    case teSVCRS: return QStringLiteral("SVC-RS");
    case teSVCSP: return QStringLiteral("SVC-SP");
    // EPEC is looked up by the configured state's numeric code, not by its abbreviation.
    case teDPEC: return rcAutorizadorEPEC(conf->WebServices()->UFCodigo());
    default: return conf->WebServices()->UF();
    }
}

void TRURoCTe::LerURLServico(TLayoutServicoCTe Layout, QString &URL, double &Versao)
{
    TConfiguracoesCTe *conf = GetConfiguracoes();
    Versao = VersaoCTeToDbl(conf->GetGeral()->VersaoDF());
    // Versao starts as the configured document version and URL starts empty before both go to the
    // table lookup.
    URL.clear();
    LerURLEVersaoDoIni(GetNomeModeloDFe(), UFDosServicos(), conf->WebServices()->Ambiente,
                       LayoutServicoCTeToStr(Layout), Versao, URL);
}

QString TRURoCTe::LerVersaoServico(TLayoutServicoCTe Layout)
{
    TConfiguracoesCTe *conf = GetConfiguracoes();
    const double versao =
        LerVersaoDoIni(GetNomeModeloDFe(), conf->WebServices()->UF(), conf->WebServices()->Ambiente,
                       LayoutServicoCTeToStr(Layout), VersaoCTeToDbl(conf->GetGeral()->VersaoDF()));
    return rcVersao(versao);
}

QString TRURoCTe::URLQRCode(const TCTe &CTe)
{
    QString url = LerURLDoIni(QStringLiteral("CTe"), CodigoUFParaSigla(CTe.ide.cUF), CTe.ide.tpAmb,
                              QStringLiteral("URL-QRCode"), 0);
    // With no '?', "a/qr" becomes "a/qr?chCTe=..."; "a/qr?x=1" becomes "a/qr?x=1&chCTe=..."; an
    // address ending in '?' or '&' gets nothing added.
    if (!url.contains(QLatin1Char('?')))
        url += QLatin1Char('?');
    else if (!url.endsWith(QLatin1Char('?')) && !url.endsWith(QLatin1Char('&')))
        // An address that already carries a parameter gets the key as the
        // next one, not run into the last value.
        url += QLatin1Char('&');
    const QString chave = ExtrairChaveAcesso(CTe.infCte.Id);
    url += QStringLiteral("chCTe=") + chave + QStringLiteral("&tpAmb=") + TipoAmbienteToStr(CTe.ide.tpAmb);
    // Only these two emission types add the sign parameter: the SHA-1 hash of the key in Base64,
    // made with the loaded certificate.
    if (CTe.ide.tpEmis == teDPEC || CTe.ide.tpEmis == teFSDA) {
        SSL()->GarantirCertificadoCarregado();
        url += QStringLiteral("&sign=") + QString::fromLatin1(SSL()->CalcHash(chave, dgstSHA1, fshBase64, true));
    }
    return url;
}

TSchemaCTe TRURoCTe::SchemaDoModal(const QString &XML)
{
    // Only the first opening tag and the first closing tag count; a closing tag missing or placed
    // before the opening one gives schErro.
    const qsizetype inicio = XML.indexOf(QLatin1StringView("<infModal"));
    const qsizetype fim = XML.indexOf(QLatin1StringView("</infModal>"));
    if (inicio < 0 || fim < inicio)
        return schErro;
    const QString modal = XML.mid(inicio, fim - inicio).trimmed();
    static const std::pair<const char *, TSchemaCTe> tabela[] = {
        {"<rodo>", schcteModalRodoviario}, {"<rodoOS>", schcteModalRodoviarioOS}, {"<aereo>", schcteModalAereo},
        {"<aquav>", schcteModalAquaviario}, {"<duto>", schcteModalDutoviario},   {"<ferrov>", schcteModalFerroviario},
        {"<multimodal>", schcteMultiModal}};
    // Tags are tried in table order and the first one found wins; "<rodoOS>" does not contain
    // "<rodo>", so the two never mix.
    for (const auto &[marca, schema] : tabela)
        if (modal.contains(QLatin1StringView(marca)))
            return schema;
    return schErro;
}

QString TRURoCTe::ArquivoSchema(TLayoutServicoCTe Layout, double Versao)
{
    const QString schema = NomeServicoToNomeSchema(LayoutServicoCTeToStr(Layout));
    if (schema.isEmpty())
        return QString();
    return LocalizarArquivoSchema(schema, Versao);
}

QString TRURoCTe::ArquivoSchemaModal(const QString &XML, double Versao)
{
    // A zero version gives an empty name; otherwise, for version 4, the name is the schemas path
    // plus the modal schema plus "_v4.00.xsd".
    if (Versao == 0)
        return QString();
    return kv::comSeparadorFinal(Configuracoes()->Arquivos()->PathSchemas()) + SchemaCTeToStr(SchemaDoModal(XML)) +
           QStringLiteral("_v") + rcVersao(Versao) + QStringLiteral(".xsd");
}

QString TRURoCTe::ArquivoSchemaEvento(TSchemaCTe Schema, double Versao)
{
    if (Versao == 0)
        return QString();
    return kv::comSeparadorFinal(Configuracoes()->Arquivos()->PathSchemas()) + SchemaCTeToStr(Schema) +
           QStringLiteral("_v") + rcVersao(Versao) + QStringLiteral(".xsd");
}

bool TRURoCTe::Enviar(int Lote, bool Imprimir, bool Sincrono)
{
    return Enviar(QString::number(Lote), Imprimir, Sincrono);
}

bool TRURoCTe::Enviar(const QString &Lote, bool Imprimir, bool Sincrono)
{
    // Earlier reception and receipt results are cleared before the counts are checked.
    ConjuntoServicosCTe &ws = servicos();
    ws.LimparEnvio();

    const int quantidade = m_conhecimentos->Count();
    if (quantidade <= 0)
        ReportarErro(QStringLiteral("Nenhum CT-e adicionado ao Lote"));
    // A synchronous send takes one CT-e at most and an asynchronous one takes fifty.
    if (Sincrono && quantidade > 1)
        ReportarErro(QStringLiteral("Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade atual: ") +
                     QString::number(quantidade));
    if (!Sincrono && quantidade > 50)
        ReportarErro(QStringLiteral("Conjunto de CT-e transmitidos (máximo de 50 CT-e) excedido. Quantidade atual: ") +
                     QString::number(quantidade));

    m_conhecimentos->Assinar();
    m_conhecimentos->Validar();

    // The CT-e OS model always goes through EnviarOS, which takes no Sincrono flag.
    const bool resultado =
        GetConfiguracoes()->GetGeral()->ModeloDF() == moCTeOS ? ws.EnviarOS(Lote) : ws.Envia(Lote, Sincrono);

    // Printing runs after the send and covers only the documents whose cStat counts as authorised;
    // the send result is returned whatever printing does.
    if (m_dacte && Imprimir)
        for (int i = 0; i < m_conhecimentos->Count(); ++i)
            if (StatusAutorizado((*m_conhecimentos)[i].cStat()))
                (*m_conhecimentos)[i].Imprimir();
    return resultado;
}

bool TRURoCTe::Consultar(const QString &Chave, bool AExtrairEventos)
{
    if (m_conhecimentos->Count() == 0 && Chave.isEmpty())
        ReportarErro(QStringLiteral("Nenhum CT-e ou Chave Informada!"));
    ConjuntoServicosCTe &ws = servicos();
    if (!Chave.isEmpty()) {
        // A key query empties the collection first; without a key, each loaded CT-e is queried by
        // its own NumID.
        m_conhecimentos->Clear();
        ws.Consultar(Chave, AExtrairEventos);
    } else {
        for (int i = 0; i < m_conhecimentos->Count(); ++i)
            ws.Consultar((*m_conhecimentos)[i].NumID(), AExtrairEventos);
    }
    return true;
}

void TRURoCTe::AplicarFusoHorario()
{
    kv::aplicarFusoHorarioDFe(Configuracoes()->WebServices()->TimeZoneConf);
}

QString TRURoCTe::NomeServicoToNomeSchema(const QString &NomeServico)
{
    bool ok = false;
    const TLayoutServicoCTe layout = StrToLayoutServicoCTe(ok, NomeServico);
    if (!ok)
        return QString();
    const TSchemaCTe schema = LayoutServicoCTeToSchema(layout);
    return schema == schErro ? QString() : SchemaCTeToStr(schema);
}

QString TRURoCTe::GetNomeModeloDFe()
{
    return ModeloCTeToPrefixo(GetConfiguracoes()->GetGeral()->ModeloDF());
}

QString TRURoCTe::GetNameSpaceURI()
{
    return QString::fromLatin1(NamespaceCTe);
}

void TRURoCTe::EnviarEmail(const QString &sPara, const QString &sAssunto, const QStringList *sMensagem,
                           const QStringList *sCC, const QStringList *Anexos, QIODevice *StreamNFe,
                           const QString &NomeArq, const QStringList *sReplyTo, const QStringList *sBCC)
{
    // Status stays 9 for the whole send and goes back to 0 on success and on failure alike; the
    // exception is then rethrown.
    MudarStatus(9);
    try {
        TRURoDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamNFe, NomeArq, sReplyTo, sBCC);
    } catch (...) {
        MudarStatus(0);
        throw;
    }
    MudarStatus(0);
}

} // namespace cte
