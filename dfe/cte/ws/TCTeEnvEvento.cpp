/*
 * Registers one event of a CT-e with the tax authority, using the event the component holds as
 * both input and output. DefinirURL checks that there is exactly one event with a valid key and
 * picks the state or national layout and address from the key and the event code. DefinirDadosMsg
 * copies the event into a new request, signs it, validates it and its detail group against their
 * schemas and writes the Id back. TratarResposta reads retEventoCTe, copies each answer into the
 * matching event and, for registered ones, builds procEventoCTe from the signed request and the
 * answer, saving it when configured.
 */
#include "dfe/cte/ws/TCTeEnvEvento.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/cte/ERURoCTeException.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TRURoCTe.h"
#include "dfe/cte/messages/TEventoCTe.h"
#include "dfe/cte/messages/TRetEventoCTe.h"
#include "platform/util/Numeros.h"
#include "platform/util/Texto.h"

#include <utility>

namespace cte {

namespace {

const QString declaracaoUtf8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// A tpEvento that is not a number gives 0, which matches no table entry and so has no schema.
int codigoDoEvento(const TInfEvento &e)
{
    bool ok = false;
    const int codigo = e.TipoEvento().toInt(&ok);
    return ok ? codigo : 0;
}

// The detail group and schema of each type the state's service takes;
// every other type goes to the national service and has no detail schema.
TSchemaCTe schemaDoEvento(int codigo)
{
    // Thirteen types; a code is looked up by a linear scan of this table.
    static const std::pair<int, TSchemaCTe> tabela[] = {
        {110110, schevCCeCTe},          {110111, schevCancCTe},   {110113, schevEPECCTe},
        {110160, schevRegMultimodal},   {610110, schevPrestDesacordo}, {110170, schevGTV},
        {110180, schevCECTe},           {110181, schevCancCECTe}, {610111, schevCancPrestDesacordo},
        {110190, schevIECTe},           {110191, schevCancIECTe}, {110300, schevVincPgto},
        {110301, schevCancVincPgto},
    };
    for (const auto &[c, schema] : tabela)
        if (c == codigo)
            return schema;
    return schErro;
}

// 110113 has a detail schema but still goes to the national service. For example, 110111 goes to
// the state and 110113 to the national service.
bool doEstado(int codigo)
{
    return codigo != 110113 && schemaDoEvento(codigo) != schErro;
}

// Statuses 134, 135 and 136, all three inclusive, count as a registered event, both for the whole
// answer and for each event in it.
bool registrado(int cStat)
{
    return cStat >= 134 && cStat <= 136;
}

} // namespace

TCTeEnvEvento::TCTeEnvEvento(TRURoCTe *AOwner)
    : TCTeWebService(AOwner)
    , m_eventoRetorno(std::make_unique<TRetEventoCTe>())
{
    TCTeEnvEvento::Clear();
}

TCTeEnvEvento::~TCTeEnvEvento() = default;

// The component's own event: the caller fills it before sending, and the answer and the Id are
// written back into it.
TEventoCTe &TCTeEnvEvento::Evento() const
{
    return CTeComponente()->EventoCTe();
}

void TCTeEnvEvento::Clear()
{
    LimparServico(11, LayCTeRecepcaoEvento, QStringLiteral("ped-eve"), QStringLiteral("eve"));
    cStat = 0;
    xMotivo.clear();
    CNPJ.clear();
    // Without a configuration the environment keeps its earlier value.
    if (ConfiguracoesCTe)
        tpAmb = ConfiguracoesCTe->WebServices()->Ambiente;
    m_eventoRetorno = std::make_unique<TRetEventoCTe>();
}

QString TCTeEnvEvento::GerarPathEvento(const QString &CNPJ, const QString &IE)
{
    // The folder follows the first event's type, or teNaoMapeado when the list is empty.
    const TdfTpEvento tipo = Evento().Evento.Count() > 0 ? Evento().Evento[0]->InfEvento.tpEvento : teNaoMapeado;
    return ConfiguracoesCTe->GetArquivos()->PastaEvento(tipo, CNPJ, IE, QDateTime());
}

void TCTeEnvEvento::DefinirURL()
{
    const TInfEventoCollection &eventos = Evento().Evento;
    // Both checks come before anything is signed or any address is read.
    if (eventos.Count() == 0)
        throw ERURoCTeException(QStringLiteral("Nenhum evento adicionado ao lote"));
    if (eventos.Count() > 1)
        throw ERURoCTeException(QStringLiteral("Envie um evento de CT-e por vez: o lote aceita um único evento"));
    const TInfEvento &primeiro = eventos[0]->InfEvento;
    // The key names the request's Id and the processed event's file.
    const QString chave = ExtrairChaveAcesso(primeiro.chCTe);
    if (!ChaveDe44Digitos(chave))
        throw ERURoCTeException(QStringLiteral("Chave \"") + primeiro.chCTe + QStringLiteral("\" inválida."));

    DefinirCabecalhoPorVersao();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    CNPJ = primeiro.CNPJ;
    IE = primeiro.detEvento.IE;
    tpAmb = primeiro.tpAmb;

    bool ok = false;
    // The model comes from the two digits at offset 20 of the key and the table section from its
    // first two, so the address follows the document's state rather than the configured one.
    const TModeloCTe modelo = StrToModeloCTe(ok, chave.mid(20, 2));
    // For example, 110110 uses the state layout, while 110113 or an unlisted code uses the
    // national one.
    Layout = doEstado(codigoDoEvento(primeiro)) ? LayCTeRecepcaoEvento : LayCTeRecepcaoEventoAN;
    double versao = VersaoCTeToDbl(ConfiguracoesCTe->GetGeral()->VersaoDF());
    CTeComponente()->LerURLEVersaoDoIni(ModeloCTeToPrefixo(modelo), SecaoDaEmissao(chave.left(2).toInt()), tpAmb,
                                        LayoutServicoCTeToStr(Layout), versao, URL);
    VersaoDados = kv::formatarDecimal(versao, 2, QLatin1Char('.'));
}

void TCTeEnvEvento::DefinirServicoEAction()
{
    // Layout400 chooses the V4 service name; the action is always the service plus
    // /cteRecepcaoEvento.
    Servico = ServicoWsdl(Layout400() ? QStringLiteral("CTeRecepcaoEventoV4") : QStringLiteral("CteRecepcaoEvento"));
    SoapAction = Servico + QStringLiteral("/cteRecepcaoEvento");
}

void TCTeEnvEvento::DefinirDadosMsg()
{
    TInfEventoCollectionItem &chamador = *Evento().Evento[0];
    // A fresh request each time, so nothing of an earlier sending (its Id,
    // its signature) is carried into this one.
    TEventoCTe pedido;
    pedido.idLote = idLote;
    TInfEvento &copia = pedido.Evento.New()->InfEvento;
    copia = chamador.InfEvento;
    // The request carries the environment DefinirURL took from the event.
    copia.tpAmb = tpAmb;
    copia.setcOrgao(chamador.InfEvento.getcOrgao());
    pedido.Versao = VersaoDados;
    CopiarOpcoesWriter(*pedido.Opcoes());
    pedido.GerarXml();

    // The signed document ends up in DadosMsg, and its declaration is dropped because it goes
    // inside the envelope's body.
    AssinarXML(pedido.Xml, QStringLiteral("eventoCTe"), QStringLiteral("infEvento"),
               QStringLiteral("Falha ao assinar o Envio de Evento "));
    DadosMsg = kv::removerDeclaracaoXml(DadosMsg);

    // There are two checks. The whole signed event is checked against the layout schema. Then the
    // group named by the detail schema, taken from inside detEvento, is wrapped with its own
    // declaration and namespace and checked against the event's detail schema.
    const TSchemaCTe schemaDetalhe = schemaDoEvento(codigoDoEvento(copia));
    const double versao = CTeComponente()->VersaoSchemaStrToFloat(VersaoDados);
    QString mensagem;
    bool valido = Componente->SSL()->Validar(DadosMsg, CTeComponente()->ArquivoSchema(Layout, versao), mensagem);
    if (valido) {
        // A type missing from the table fails here even when the outer schema passed, so only the
        // thirteen listed types get through.
        if (schemaDetalhe == schErro) {
            valido = false;
            mensagem = QStringLiteral("Schema do Evento não foi definido");
        } else {
            const QString grupo = SchemaCTeToStr(schemaDetalhe);
            const QString detalhe = declaracaoUtf8 + QLatin1Char('<') + grupo + QStringLiteral(" xmlns=\"") +
                                    CTeComponente()->GetNameSpaceURI() + QStringLiteral("\">") +
                                    ConteudoDoElemento(ConteudoDoElemento(DadosMsg, QStringLiteral("detEvento")), grupo)
                                        .trimmed() +
                                    QStringLiteral("</") + grupo + QLatin1Char('>');
            valido = Componente->SSL()->Validar(detalhe, CTeComponente()->ArquivoSchemaEvento(schemaDetalhe, versao),
                                                mensagem);
        }
    }
    // Set whether or not validation passed, so a successful call shows the validator's text until
    // the answer replaces it.
    MensagemRetorno = mensagem;
    if (!valido)
        throw ERURoCTeException(QStringLiteral("Falha na validação dos dados do Evento: ") + mensagem);
    // The caller's event takes the signed Id, which later names the procEventoCTe file.
    chamador.InfEvento.Id = copia.Id;
}

void TCTeEnvEvento::MontarEnvelopeSoap()
{
    // UF code 51 uses the prefix soap and every other code uses soap12; both are bound to the SOAP
    // 1.2 namespace.
    const QString p = ConfiguracoesCTe->WebServices()->UFCodigo() == 51 ? QStringLiteral("soap") : QStringLiteral("soap12");
    EnvelopeSoap = declaracaoUtf8 + QLatin1Char('<') + p +
                   QStringLiteral(":Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                  "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:") +
                   p + QStringLiteral("=\"http://www.w3.org/2003/05/soap-envelope\"><") + p +
                   QStringLiteral(":Body><cteDadosMsg xmlns=\"") + Servico + QStringLiteral("\">") + DadosMsg +
                   QStringLiteral("</cteDadosMsg></") + p + QStringLiteral(":Body></") + p + QStringLiteral(":Envelope>");
}

bool TCTeEnvEvento::TratarResposta()
{
    Evento().idLote = idLote;
    ExtrairResposta({QStringLiteral("cteRecepcaoEventoResult")});
    ConferirResposta();

    // A fresh object for each answer, so a failed read leaves nothing of an earlier answer in
    // EventoRetorno().
    m_eventoRetorno = std::make_unique<TRetEventoCTe>();
    m_eventoRetorno->XmlRetorno = RespostaDados;
    // An answer that does not read is no answer: never a registered event.
    if (!m_eventoRetorno->LerXml()) {
        MensagemRetorno = QStringLiteral("Resposta do serviço de eventos inválida: ") + m_eventoRetorno->MsgErro;
        return false;
    }
    cStat = m_eventoRetorno->cStat;
    xMotivo = m_eventoRetorno->xMotivo;
    tpAmb = m_eventoRetorno->tpAmb;
    MensagemRetorno = xMotivo;
    // A lot status outside 134–136 returns false before any event receives an answer.
    if (!registrado(cStat))
        return false;

    // The version of the state layout is used even when the event went to the national service.
    const QString versao = CTeComponente()->LerVersaoServico(LayCTeRecepcaoEvento);
    TArquivosConfCTe *arquivos = ConfiguracoesCTe->GetArquivos();
    for (int i = 0; i < Evento().Evento.Count(); ++i) {
        TInfEventoCollectionItem &evento = *Evento().Evento[i];
        const QString chave = ExtrairChaveAcesso(evento.InfEvento.chCTe);
        TRetInfEvento *resultado = nullptr;
        // Answers are matched to events by access key; an event with no answer is left untouched.
        for (int j = 0; j < m_eventoRetorno->retEvento.Count() && !resultado; ++j)
            if (m_eventoRetorno->retEvento[j]->RetInfEvento.chCTe == chave)
                resultado = &m_eventoRetorno->retEvento[j]->RetInfEvento;
        if (!resultado)
            continue;

        // The answer is copied whether or not this event was registered; only a registered one
        // gets a procEventoCTe.
        TRetInfEvento &destino = evento.RetInfEvento;
        destino.tpAmb = resultado->tpAmb;
        destino.nProt = resultado->nProt;
        destino.dhRegEvento = resultado->dhRegEvento;
        destino.cStat = resultado->cStat;
        destino.xMotivo = resultado->xMotivo;
        destino.chCTe = resultado->chCTe;
        if (!registrado(resultado->cStat))
            continue;

        // Kept as written: decoding its references would turn an escaped
        // "&" of a justification into markup.
        const QString proc = QStringLiteral("<procEventoCTe versao=\"") + versao + QStringLiteral("\" xmlns=\"") +
                             CTeComponente()->GetNameSpaceURI() + QStringLiteral("\"><eventoCTe versao=\"") + versao +
                             QStringLiteral("\">") + ElementoDoXml(DadosMsg, QStringLiteral("infEvento")) +
                             QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">") +
                             ConteudoDoElemento(DadosMsg, QStringLiteral("Signature")) +
                             QStringLiteral("</Signature></eventoCTe><retEventoCTe versao=\"") + versao +
                             QStringLiteral("\">") + resultado->XML + QStringLiteral("</retEventoCTe></procEventoCTe>");
        // The file name is the digits of the event's Id plus -procEventoCTe.xml; NomeArquivo is
        // set only when the file is saved.
        if (arquivos->SalvarEvento) {
            const QString pasta = GerarPathEvento(evento.InfEvento.CNPJ, evento.InfEvento.detEvento.IE);
            const QString nome = kv::somenteDigitos(evento.InfEvento.Id) + QStringLiteral("-procEventoCTe.xml");
            CTeComponente()->Gravar(nome, proc, pasta);
            resultado->NomeArquivo = kv::comSeparadorFinal(pasta) + nome;
            destino.NomeArquivo = resultado->NomeArquivo;
        }
        // The XML is kept with its declaration whether or not it was saved.
        resultado->XML = declaracaoUtf8 + proc;
        destino.XML = resultado->XML;
    }
    return true;
}

QString TCTeEnvEvento::MontarMensagemLog()
{
    QString log = QStringLiteral("Versão Layout: ") + m_eventoRetorno->versao + QStringLiteral(" \r\nAmbiente: ") +
                  TipoAmbienteToStr(tpAmb) + QStringLiteral(" \r\nVersão Aplicativo: ") + m_eventoRetorno->verAplic +
                  QStringLiteral(" \r\nStatus Código: ") + QString::number(cStat) +
                  QStringLiteral(" \r\nStatus Descrição: ") + xMotivo + QStringLiteral(" \r\n");
    if (m_eventoRetorno->retEvento.Count() > 0) {
        // Only the first event's registration time is logged; an invalid date logs as empty.
        const QDateTime d = m_eventoRetorno->retEvento[0]->RetInfEvento.dhRegEvento;
        log += QStringLiteral("Recebimento: ") +
               (d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString()) + QStringLiteral(" \r\n");
    }
    return log;
}

QString TCTeEnvEvento::PrefixoArquivo()
{
    // The request and answer files are named by the lot number.
    return QString::number(idLote);
}

} // namespace cte
