/*
 * Sends a batch of events taken from the component's TEventoNFe. DefinirURL reads only the first
 * event to set CNPJ, IE, tpAmb, Layout and the authority section. DefinirDadosMsg depends on those
 * values: it copies the events into a fresh batch, signs each event separately, validates the
 * result and writes the generated Ids back to the caller's events. It also fills
 * m_eventosAssinados, which is index-aligned with Evento. TratarResposta later reads that list to
 * build each registered event's procEventoNFe.
 */
#include "dfe/nfe/TNFeEnvEvento.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/Integrador.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/nfe/ElementosXml.h"
#include "dfe/nfe/TConfiguracoesNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/messages/TRetEventoNFe.h"
#include "platform/util/Texto.h"

#include <utility>

#include <vector>

namespace {

// Closing tag used to cut the generated batch into one piece per event.
const QString fimEvento = QStringLiteral("</evento>");

// The detail schema of each event type that can be sent.
TSchemaNFe schemaDoEvento(int codigo)
{
    // Linear lookup. A code not in the table returns schErro, which later stops the message with a
    // validation error.
    static const std::pair<int, TSchemaNFe> tabela[] = {
        {110110, schEnvCCe},
        {110111, schcancNFe},
        {110112, schCancSubst},
        {110140, schEnvEPEC},
        {210200, schManifDestConfirmacao},
        {210210, schManifDestCiencia},
        {210220, schManifDestDesconhecimento},
        {210240, schManifDestOperNaoRealizada},
        {111500, schPedProrrog1},
        {111501, schPedProrrog2},
        {111502, schCanPedProrrog1},
        {111503, schCanPedProrrog2},
        {110130, schCompEntrega},
        {110131, schCancCompEntrega},
        {110150, schAtorInteressadoNFe},
        {110192, schInsucessoEntregaNFe},
        {110193, schCancInsucessoEntregaNFe},
        {110750, schConcFinanceira},
        {110751, schCancConcFinanceira},
        {110001, schCancGenerico},
        {112110, schPagIntegLibCredPresAdq},
        {112120, schImporALCZFM},
        {112130, schPerecPerdaRouboFurtoTranspContratFornec},
        {112140, schFornecNaoRealizPagAntec},
        {211110, schSolicApropCredPres},
        {211124, schPerecPerdaRouboFurtoTranspContratAqu},
        {211128, schAceiteDebitoApuracaoNotaCredito},
        {211130, schImobilizacaoItem},
        {211140, schSolicApropCredCombustivel},
        {211150, schSolicApropCredBensServicos},
        {212110, schManifPedTransfCredIBSSucessao},
        {212120, schManifPedTransfCredCBSSucessao},
        {112150, schAtualizacaoDataPrevisaoEntrega},
    };
    for (const auto &[c, schema] : tabela)
        if (c == codigo)
            return schema;
    return schErro;
}

int codigoDoEvento(TdfTpEvento tipo)
{
    // The event type goes through its text form. Text that is not a number converts to 0, which
    // matches no table entry and no explicit case in DefinirURL.
    return TipoEventoToStr(tipo).toInt();
}

} // namespace

TNFeEnvEvento::TNFeEnvEvento(TRURoNFe *AOwner)
    : TNFeWebService(AOwner)
    , m_eventoRetorno(std::make_unique<TRetEventoNFe>())
{
    TNFeEnvEvento::Clear();
}

TNFeEnvEvento::~TNFeEnvEvento() = default;

TEventoNFe &TNFeEnvEvento::Evento() const
{
    return NFeComponente()->EventoNFe();
}

void TNFeEnvEvento::Clear()
{
    LimparServico(11, LayNfeEvento, QStringLiteral("ped-eve"), QStringLiteral("eve"));
    cStat = 0;
    xMotivo.clear();
    // Without a configuration, the previous tpAmb is kept.
    if (ConfiguracoesNFe)
        tpAmb = ConfiguracoesNFe->WebServices()->Ambiente;
    m_eventoRetorno = std::make_unique<TRetEventoNFe>();
    m_eventosAssinados.clear();
}

QString TNFeEnvEvento::PastaEvento(const QString &CNPJ, const QString &IE)
{
    // With no events, the folder is chosen for teNaoMapeado.
    const TdfTpEvento tipo = Evento().Evento.Count() > 0 ? Evento().Evento.Items(0).InfEvento.tpEvento : teNaoMapeado;
    return ConfiguracoesNFe->GetArquivos()->PastaEvento(tipo, CNPJ, IE, QDateTime());
}

void TNFeEnvEvento::DefinirURL()
{
    // An empty batch throws before any address is chosen.
    if (Evento().Evento.Count() == 0)
        throw ERURoNFeException(QStringLiteral("Nenhum evento adicionado ao lote"));
    // The whole batch goes to the address chosen from the first event, and the first event's
    // environment is later forced onto every event.
    const TInfEvento &primeiro = Evento().Evento.Items(0).InfEvento;
    CNPJ = primeiro.CNPJ;
    IE = primeiro.detEvento.IE;
    tpAmb = primeiro.tpAmb;
    // The model comes from the key, while the NFC-e flag comes from the configuration.
    const TdfModeloDF modelo = ModeloDaChave(primeiro.chNFe);
    const QString ufDaChave = CodigoUFParaSigla(ExtrairUFChaveAcesso(primeiro.chNFe));
    const QString autoridade = AutoridadeDaEmissao(ufDaChave);
    const bool nfce = ConfiguracoesNFe->GetGeral()->ModeloDF() == moNFCe;

    Layout = LayNfeEvento;
    QString secao = autoridade;
    const int codigo = codigoDoEvento(primeiro.tpEvento);
    // EPEC (110140) from NFC-e with configured state code 35 keeps the key state's authority but
    // uses the EPEC layout.
    if (codigo == 110140 && nfce && ConfiguracoesNFe->WebServices()->UFCodigo() == 35) {
        Layout = LayEventoEPEC;
    } else {
        switch (codigo) {
        case 110110:
        case 110111:
        case 110112:
        case 111500:
        case 111501:
        case 111502:
        case 111503:
            // These types stay with the authority of the key's state.
            break;
        case 110192:
        case 110193:
            secao = QStringLiteral("SVRS");
            break;
        case 110750:
        case 110751:
            // For NFC-e this goes to the key's state, otherwise to SVRS.
            secao = nfce ? ufDaChave : QStringLiteral("SVRS");
            break;
        case 110001:
        case 112110:
        case 112120:
        case 112130:
        case 112140:
        case 211110:
        case 211124:
        case 211128:
        case 211130:
        case 211140:
        case 211150:
        case 212110:
        case 212120:
        case 112150:
            secao = QStringLiteral("SVRS");
            break;
        // Any other code goes to the national service. For example, 210200, or 110140 sent as
        // NF-e, ends up here.
        default:
            Layout = LayNfeEventoAN;
            secao = QStringLiteral("AN");
            break;
        }
    }
    DefinirURLPara(ModeloDFToNome(modelo), secao, tpAmb);
}

void TNFeEnvEvento::DefinirServicoEAction()
{
    DefinirServicoPorLayout(QStringLiteral("NFeRecepcaoEvento4"), QStringLiteral("nfeRecepcaoEvento"), QStringLiteral("RecepcaoEvento"));
}

void TNFeEnvEvento::DefinirDadosMsg()
{
    TEventoNFe &chamador = Evento();
    // A fresh batch, so that tpAmb from DefinirURL replaces each event's own environment.
    TEventoNFe lote;
    lote.idLote = idLote;
    TSchemaNFe schema = schErro;
    for (int i = 0; i < chamador.Evento.Count(); ++i) {
        const TInfEvento &de = chamador.Evento.Items(i).InfEvento;
        TInfEvento &para = lote.Evento.New().InfEvento;
        para.tpAmb = tpAmb;
        para.CNPJ = de.CNPJ;
        para.setcOrgao(de.getcOrgao());
        para.chNFe = de.chNFe;
        para.dhEvento = de.dhEvento;
        para.tpEvento = de.tpEvento;
        para.nSeqEvento = de.nSeqEvento;
        para.versaoEvento = de.versaoEvento;
        para.detEvento = de.detEvento;
        // If several types are mixed, the last recognised type's schema is used to check every
        // event's detail.
        const TSchemaNFe doTipo = schemaDoEvento(codigoDoEvento(de.tpEvento));
        if (doTipo != schErro)
            schema = doTipo;
    }
    lote.Versao = VersaoDados;
    CopiarOpcoesWriter(*lote.Opcoes());
    lote.GerarXml();
    const QString escrito = lote.XmlGerado;

    // The head is everything before the first event; the events run up to the batch's closing tag,
    // or to the end if that tag is absent.
    const qsizetype primeiroEvento = escrito.indexOf(QStringLiteral("<evento "));
    const QString cabeca = primeiroEvento < 0 ? escrito : escrito.left(primeiroEvento);
    QString eventos;
    if (primeiroEvento >= 0) {
        const qsizetype fimLote = escrito.lastIndexOf(QStringLiteral("</envEvento>"));
        eventos = escrito.mid(primeiroEvento, (fimLote < primeiroEvento ? escrito.size() : fimLote) - primeiroEvento);
    }

    // Each event is signed on its own: the authority checks every
    // signature against its own infEvento.
    QStringList naoAssinados;
    QString declaracao;
    QString assinados;
    m_eventosAssinados.clear();
    // Takes one piece ending at </evento> per pass and shortens the remaining text. Anything after
    // the last closing tag is dropped.
    for (qsizetype fim = eventos.indexOf(fimEvento); fim >= 0; fim = eventos.indexOf(fimEvento)) {
        const QString pedaco = eventos.left(fim + fimEvento.size());
        eventos = eventos.mid(fim + fimEvento.size());
        naoAssinados.append(pedaco);
        // AssinarXML leaves its signed output in DadosMsg, which is read on the next line.
        // DadosMsg is therefore overwritten on each pass until it is rebuilt below.
        AssinarXML(pedaco, QStringLiteral("evento"), QStringLiteral("infEvento"),
                   QStringLiteral("Falha ao assinar o Envio de Evento "));
        QString assinado = DadosMsg;
        // Only the first XML declaration is kept, and it is placed in front of the whole message;
        // each piece is stripped of its own.
        if (assinado.startsWith(QStringLiteral("<?xml"))) {
            const qsizetype fimDeclaracao = assinado.indexOf(QStringLiteral("?>"));
            if (declaracao.isEmpty())
                declaracao = assinado.left(fimDeclaracao + 2);
            assinado = kv::removerDeclaracaoXml(assinado);
        }
        m_eventosAssinados.append(assinado);
        assinados += assinado;
    }
    // Reassembles the declaration, the head, the signed events and the batch's closing tag.
    DadosMsg = declaracao + cabeca + assinados + QStringLiteral("</envEvento>");

    // Nothing goes out unless the batch and every detail pass their schemas.
    const double versao = NFeComponente()->VersaoSchemaStrToFloat(VersaoDados);
    QString mensagem;
    // Uses the service schema for Layout, which was set in DefinirURL, so DefinirURL must run
    // first.
    bool valido = Componente->SSL()->Validar(DadosMsg, NFeComponente()->ArquivoSchemaServico(Layout, versao), mensagem);
    // Details are checked only when the batch passes and a schema was found.
    if (valido && schema != schErro) {
        const QString arquivoDetalhe = NFeComponente()->ArquivoSchemaEvento(schema, versao);
        for (const QString &pedaco : std::as_const(naoAssinados)) {
            // The detail is rebuilt from the unsigned piece with the version and namespace, then
            // validated on its own.
            const QString detalhe = QStringLiteral("<detEvento versao=\"") + VersaoDados + QStringLiteral("\" xmlns=\"") +
                                    NFeComponente()->GetNameSpaceURI() + QStringLiteral("\">") +
                                    kv::conteudoElementoXml(kv::primeiroElementoXml(pedaco, QStringLiteral("detEvento"))) +
                                    QStringLiteral("</detEvento>");
            QString erroDetalhe;
            if (!Componente->SSL()->Validar(detalhe, arquivoDetalhe, erroDetalhe))
                throw ERURoNFeException(QStringLiteral("Falha na validação dos dados do Evento: ") + erroDetalhe);
        }
        // Copies Ids generated in the batch back by position, so TratarResposta can name files
        // after them. This only happens when validation passes.
        for (int i = 0; i < chamador.Evento.Count() && i < lote.Evento.Count(); ++i)
            chamador.Evento.Items(i).InfEvento.Id = lote.Evento.Items(i).InfEvento.Id;
        return;
    }
    // When the batch passed but no schema was found, this message is used instead. A failed batch
    // keeps the validator's own message.
    if (schema == schErro && mensagem.isEmpty())
        mensagem = QStringLiteral("Schema do Evento não foi definido");
    throw ERURoNFeException(QStringLiteral("Falha na validação da Mensagem do Evento: ") + mensagem);
}

void TNFeEnvEvento::PrepararIntegrador()
{
    // A cancellation goes with the data of the note it cancels.
    const bool cancelamento = Evento().Evento.Count() > 0 &&
                              Evento().Evento.Items(0).InfEvento.tpEvento == teCancelamento &&
                              NFeComponente()->NotasFiscais().Count() > 0;
    if (cancelamento) {
        PrepararIntegradorDaNota(QStringLiteral("RecepcaoEvento"));
        return;
    }
    TNFeWebService::PrepararIntegrador();
    // The method name is set with the flag true when the environment code is 2.
    if (UsaIntegrador())
        Componente->Integrador()->SetNomeMetodo(QStringLiteral("RecepcaoEvento"),
                                                ConfiguracoesNFe->WebServices()->AmbienteCodigo() == 2);
}

bool TNFeEnvEvento::TratarResposta()
{
    TEventoNFe &chamador = Evento();
    // Copies the batch number onto the caller's event document.
    chamador.idLote = idLote;
    ExtrairResposta({QStringLiteral("nfeRecepcaoEventoResult"), QStringLiteral("nfeRecepcaoEventoNFResult"),
                     QStringLiteral("nfeResultMsg")});
    ConferirResposta();

    m_eventoRetorno = std::make_unique<TRetEventoNFe>();
    m_eventoRetorno->TextoXml = RespostaDados;
    m_eventoRetorno->LerXml();
    cStat = m_eventoRetorno->cStat;
    xMotivo = m_eventoRetorno->xMotivo;
    tpAmb = m_eventoRetorno->tpAmb;
    MensagemRetorno = xMotivo;
    // Any batch status other than 128 returns false without copying per-event results.
    if (cStat != 128)
        return false;

    const QString versao = NFeComponente()->VersaoServicoTexto(LayNfeEvento);
    const QString ns = NFeComponente()->GetNameSpaceURI();
    TArquivosConfNFe *arquivos = ConfiguracoesNFe->GetArquivos();
    // Each event takes the result of its own key, type and sequence; a
    // result that does not name them (a refusal of the event's form) goes
    // to the first event of its key still without one. Two events of one
    // note in a batch never share a result.
    std::vector<bool> tomado(size_t(m_eventoRetorno->retEvento.Count()), false);
    // Two passes: first an exact match on key, type and sequence, then a match on key alone.
    // Example: events A (key K, cancellation, seq 1) and B (key K, CCe, seq 1), results r0 (K, no
    // type) and r1 (K, CCe, 1). A finds no exact match and takes r0 on the loose pass; B takes r1
    // exactly. Each result is marked as taken so it is used once.
    auto resultadoDe = [&](const TInfEvento &ev) -> TRetInfEvento * {
        for (const bool exato : {true, false})
            for (int j = 0; j < m_eventoRetorno->retEvento.Count(); ++j) {
                TRetInfEvento &r = m_eventoRetorno->retEvento.Items(j).RetInfEvento;
                if (tomado[size_t(j)] || r.chNFe != ev.chNFe)
                    continue;
                if (exato && (r.tpEvento != ev.tpEvento || r.nSeqEvento != ev.nSeqEvento))
                    continue;
                tomado[size_t(j)] = true;
                return &r;
            }
        return nullptr;
    };
    for (int i = 0; i < chamador.Evento.Count(); ++i) {
        TInfEventoCollectionItem &evento = chamador.Evento.Items(i);
        TRetInfEvento *resultado = resultadoDe(evento.InfEvento);
        if (!resultado)
            continue;

        // The status fields are copied for every matched event, registered or not.
        TRetInfEvento &destino = evento.retInfEvento;
        destino.tpAmb = resultado->tpAmb;
        destino.nProt = resultado->nProt;
        destino.dhRegEvento = resultado->dhRegEvento;
        destino.cStat = resultado->cStat;
        destino.xMotivo = resultado->xMotivo;
        // Only statuses 135, 136 and 155 get a procEventoNFe.
        if (resultado->cStat != 135 && resultado->cStat != 136 && resultado->cStat != 155)
            continue;

        // Each event's own request part and answer, so that a batch of
        // several events never saves one event's data under another's name.
        const QString pedido = i < m_eventosAssinados.size() ? m_eventosAssinados.at(i) : DadosMsg;
        // Combines the signed infEvento, the contents of its Signature and this event's own result
        // XML.
        const QString proc = QStringLiteral("<procEventoNFe versao=\"") + versao + QStringLiteral("\" xmlns=\"") + ns +
                             QStringLiteral("\"><evento versao=\"") + versao + QStringLiteral("\">") +
                             kv::primeiroElementoXml(pedido, QStringLiteral("infEvento")) +
                             QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">") +
                             kv::conteudoElementoXml(kv::primeiroElementoXml(pedido, QStringLiteral("Signature"))) +
                             QStringLiteral("</Signature></evento><retEvento versao=\"") + versao +
                             QStringLiteral("\">") + resultado->XML + QStringLiteral("</retEvento></procEventoNFe>");
        // The file name is the event Id with its non-digits removed, plus "-procEventoNFe.xml".
        if (arquivos->SalvarEvento) {
            const QString pasta = PastaEvento(evento.InfEvento.CNPJ, evento.InfEvento.detEvento.IE);
            const QString nome = kv::somenteDigitos(evento.InfEvento.Id) + QStringLiteral("-procEventoNFe.xml");
            NFeComponente()->Gravar(nome, proc, pasta);
            resultado->CaminhoArquivo = kv::comSeparadorFinal(pasta) + nome;
            destino.CaminhoArquivo = resultado->CaminhoArquivo;
        }
        // The XML gets a declaration even when no file is saved.
        resultado->XML = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + proc;
        destino.XML = resultado->XML;
    }
    return true;
}

QString TNFeEnvEvento::MontarMensagemLog()
{
    QString log = QStringLiteral("Versão Layout: ") + m_eventoRetorno->versao + QStringLiteral(" \r\nAmbiente: ") +
                  TipoAmbienteToStr(tpAmb) + QStringLiteral(" \r\nVersão Aplicativo: ") + m_eventoRetorno->verAplic +
                  QStringLiteral(" \r\nStatus Código: ") + QString::number(cStat) +
                  QStringLiteral(" \r\nStatus Descrição: ") + xMotivo + QStringLiteral(" \r\n");
    // The receipt time comes from the first result only; an invalid date gives empty text.
    if (m_eventoRetorno->retEvento.Count() > 0) {
        const QDateTime d = m_eventoRetorno->retEvento.Items(0).RetInfEvento.dhRegEvento;
        log += QStringLiteral("Recebimento: ") + (d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString()) +
               QStringLiteral(" \r\n");
    }
    return log;
}

QString TNFeEnvEvento::PrefixoArquivo()
{
    // Files of this service are prefixed with the batch number.
    return QString::number(idLote);
}
