/*
 * Asks the authority for the status of one NF-e by access key and merges the answer into the
 * loaded note or saves its events. SetNFeChave validates and stores the key. Clear resets the
 * service and creates new answer objects. DefinirURL and DefinirDadosMsg take the environment, UF
 * and model from that key. TratarResposta reads the answer and picks the protocol to report,
 * letting a cancellation outrank the authorisation. It then cuts the raw events section out of the
 * SOAP text and passes it to MesclarNaNota for the matching note, or to SalvarEventos when no
 * notes are loaded. MesclarNaNota checks keys and digest before it rewrites the note's protocol,
 * XML and files.
 */
#include "dfe/nfe/TNFeConsulta.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/ProtocoloSituacao.h"
#include "dfe/nfe/ConversaoNFe.h"
#include "dfe/nfe/ElementosXml.h"
#include "dfe/nfe/TConfiguracoesNFe.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TProcNFe.h"
#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/messages/TConsSitNFe.h"
#include "platform/util/Texto.h"

namespace {


// Only letters and digits: the name comes from the authority's answer and
// must not lead the file out of its folder.
bool nomeSeguro(const QString &nome)
{
    if (nome.isEmpty())
        return false;
    // Tests c.unicode() < 128 first because isLetterOrNumber alone would also pass accented or
    // other-script letters; "NFe1" passes, while "../x" or "é" fails.
    for (const QChar c : nome)
        if (!(c.unicode() < 128 && c.isLetterOrNumber()))
            return false;
    return true;
}

} // namespace

TNFeConsulta::TNFeConsulta(TRURoNFe *AOwner)
    : TNFeWebService(AOwner)
    , m_protNFe(std::make_unique<TProcNFe>())
    , m_retCancNFe(std::make_unique<TRetCancNFe>())
    , m_retorno(std::make_unique<TRetConsSitNFe>())
{
    // In the constructor this class's Clear runs anyway; it sets the service and builds fresh
    // answer objects, and cUF is left alone because no key is set yet.
    TNFeConsulta::Clear();
}

TNFeConsulta::~TNFeConsulta() = default;

// The list lives inside m_retorno, so the reference is invalid once Clear or TratarResposta
// replaces that object.
TListaEvento<TRetEventoNFeCollectionItem> &TNFeConsulta::procEventoNFe() const
{
    return m_retorno->procEventoNFe;
}

void TNFeConsulta::SetNFeChave(const QString &Valor)
{
    // Compares against the stored, already extracted key, so only an identical value skips the
    // check; any other form is extracted and validated again.
    if (Valor == m_nfeChave)
        return;
    const QString chave = ExtrairChaveAcesso(Valor);
    // On an invalid key it throws and the previous key stays in place.
    if (!ValidarChave(chave))
        throw ERURoNFeException(QStringLiteral("Chave \"") + Valor + QStringLiteral("\" inválida."));
    m_nfeChave = chave;
}

void TNFeConsulta::Clear()
{
    LimparServico(4, LayNfeConsultaProtocolo, QStringLiteral("ped-sit"), QStringLiteral("sit"));
    limparResposta(ConfiguracoesNFe);
    Protocolo.clear();
    DhRecbto = QDateTime();
    ChaveResposta.clear();
    XMLNFeDFe.clear();
    // New objects, so references taken from an earlier answer no longer point at live data.
    m_protNFe = std::make_unique<TProcNFe>();
    m_retCancNFe = std::make_unique<TRetCancNFe>();
    m_retorno = std::make_unique<TRetConsSitNFe>();
    // cUF follows the key only when a component exists and a key has been set.
    if (Componente && !m_nfeChave.isEmpty())
        cUF = ExtrairUFChaveAcesso(m_nfeChave);
}

void TNFeConsulta::DefinirURL()
{
    const TNotasFiscais &notas = NFeComponente()->NotasFiscais();
    // Uses the first loaded note's environment, not that of the note matching the key; with no
    // notes it falls back to the configured environment.
    tpAmb = notas.Count() > 0 ? notas[0].NFe().ide.tpAmb : ConfiguracoesNFe->WebServices()->Ambiente;
    cUF = ExtrairUFChaveAcesso(m_nfeChave);
    Layout = LayNfeConsultaProtocolo;
    // The model read from the key chooses the service, and the UF taken from the key chooses the
    // issuing authority.
    DefinirURLPara(ModeloDFToNome(ModeloDaChave(m_nfeChave)), AutoridadeDaEmissao(CodigoUFParaSigla(cUF)), tpAmb);
}

void TNFeConsulta::DefinirServicoEAction()
{
    DefinirServicoPorLayout(QStringLiteral("NFeConsultaProtocolo4"), QStringLiteral("nfeConsultaNF"), QStringLiteral("NfeConsulta2"));
}

void TNFeConsulta::DefinirDadosMsg()
{
    TConsSitNFe consulta;
    consulta.tpAmb = tpAmb;
    consulta.chNFe = m_nfeChave;
    consulta.versao = VersaoDados;
    consulta.GerarXml(DadosMsg);
}

QString TNFeConsulta::MontarUFSoap()
{
    // Reads the UF from the key again instead of using the cUF member.
    return QStringLiteral("<cUF>") + QString::number(ExtrairUFChaveAcesso(m_nfeChave)) + QStringLiteral("</cUF>");
}

QString TNFeConsulta::PrefixoArquivo()
{
    // Files of repeated queries for the same key share this prefix.
    return m_nfeChave;
}

bool TNFeConsulta::TratarResposta()
{
    // The result element may carry any of these three names.
    ExtrairResposta({QStringLiteral("NfeConsultaNF2Result"), QStringLiteral("NfeConsultaNFResult"),
                     QStringLiteral("nfeResultMsg")});
    ConferirResposta();

    // A new object for each answer, so the previous answer's event list is dropped here.
    m_retorno = std::make_unique<TRetConsSitNFe>();
    m_retorno->TextoXml = RespostaDados;
    m_retorno->LerXml();
    const TRetConsSitNFe &r = *m_retorno;
    copiarResposta(r);
    ChaveResposta = r.chNFe;
    MensagemRetorno = xMotivo;

    bool cancelada = false;
    // A cancellation section with cStat above 0 sets the protocol and time, but the message comes
    // from the answer's top-level xMotivo.
    if (r.retCancNFe.cStat > 0) {
        *m_retCancNFe = r.retCancNFe;
        cancelada = true;
        Protocolo = r.retCancNFe.nProt;
        DhRecbto = r.retCancNFe.dhRecbto;
        MensagemRetorno = r.xMotivo;
    }

    TProcNFe &prot = *m_protNFe;
    // m_protNFe gets the authorisation protocol with the answer's versao, whether or not a
    // cancellation was found.
    kv::copiarProtocolo(prot, r.protNFe);
    prot.versao = r.versao;

    // A cancellation registered as an event outranks the authorisation
    // protocol the answer still carries; the last one listed wins.
    for (int i = 0; i < r.procEventoNFe.Count(); ++i) {
        const TRetEventoNFe &evento = r.procEventoNFe.Items(i).RetEventoNFe;
        for (int j = 0; j < evento.retEvento.Count(); ++j) {
            const TRetInfEvento &resultado = evento.retEvento.Items(j).RetInfEvento;
            // Only the two cancellation event types count; when two cancellations are listed, the
            // second one's nProt ends up in Protocolo.
            if (resultado.tpEvento != teCancelamento && resultado.tpEvento != teCancelamentoPorSubstituicao)
                continue;
            cancelada = true;
            Protocolo = resultado.nProt;
            DhRecbto = resultado.dhRegEvento;
            MensagemRetorno = resultado.xMotivo;
        }
    }

    // The authorisation protocol is reported only when nothing was cancelled and a protocol number
    // came back.
    if (!cancelada && !prot.nProt.isEmpty()) {
        Protocolo = prot.nProt;
        DhRecbto = prot.dhRecbto;
        MensagemRetorno = prot.xMotivo;
    }

    // Any other cStat returns false before events are cut out or any note is touched.
    const bool resultado = TRURoNFe::EhCStatProcessamento(cStat) || TRURoNFe::EhCStatCancelamento(cStat);
    if (!resultado)
        return false;

    // The events part of the answer, as the authority wrote it.
    QString parteEventos;
    QString versaoEventos;
    // Takes the text from the first "<procEventoNFe" up to "</retConsSitNFe", or to the end of the
    // SOAP text when that closing tag is missing.
    const qsizetype inicioEventos = RespostaSoap.indexOf(QStringLiteral("<procEventoNFe"));
    if (inicioEventos >= 0) {
        const qsizetype fim = RespostaSoap.indexOf(QStringLiteral("</retConsSitNFe"), inicioEventos);
        parteEventos = fim < 0 ? RespostaSoap.mid(inicioEventos) : RespostaSoap.mid(inicioEventos, fim - inicioEventos);
        // The version is the text between the next two double quotes after the first versao=, so
        // versao="X" yields X; single quotes leave it empty.
        const qsizetype v = parteEventos.indexOf(QStringLiteral("versao="));
        if (v >= 0) {
            const qsizetype abre = parteEventos.indexOf(QLatin1Char('"'), v);
            const qsizetype fecha = abre < 0 ? -1 : parteEventos.indexOf(QLatin1Char('"'), abre + 1);
            // When no quote is found both positions are -1, the test fails and the version stays
            // empty.
            if (fecha > abre)
                versaoEventos = parteEventos.mid(abre + 1, fecha - abre - 1);
        }
    }

    TNotasFiscais &notas = NFeComponente()->NotasFiscais();
    // Only the first note whose numeric key matches is merged; if notes are loaded but none
    // matches, nothing is merged and no events are saved.
    if (notas.Count() > 0) {
        for (int i = 0; i < notas.Count(); ++i) {
            if (notas[i].ChaveNumerica() == m_nfeChave) {
                MesclarNaNota(notas[i], parteEventos, versaoEventos);
                break;
            }
        }
    } else if (ExtrairEventos && ConfiguracoesNFe->GetArquivos()->SalvarEvento && !parteEventos.isEmpty()) {
        SalvarEventos(parteEventos, versaoEventos);
    }
    return resultado;
}

void TNFeConsulta::MesclarNaNota(NotaFiscal &Nota, const QString &ParteEventos, const QString &VersaoEventos)
{
    const bool cancelada = TRURoNFe::EhCStatCancelamento(cStat);
    const bool atualizarCancelada = ConfiguracoesNFe->GetGeral()->AtualizarXMLCancelado;
    // Starts from whether the answer carried protocol XML, is turned off for a cancellation when
    // the setting forbids updating it, and is forced on when the protocol's cStat is a processing
    // code.
    bool atualizar = !m_retorno->XmlProtNFe.isEmpty();
    if (cancelada && !atualizarCancelada)
        atualizar = false;
    if (TRURoNFe::EhCStatProcessamento(m_protNFe->cStat))
        atualizar = true;

    // A protocol or cancellation naming another key never reaches this
    // note nor its files, whatever the digest setting; the answer's fields
    // stay for the caller, which refuses it by the same key check.
    const kv::NomeDocumentoFiscal nome{"outra NF-e", "da NF-e"};
    for (const QString &chaveResposta : {m_retorno->protNFe.chDFe, m_retorno->retCancNFe.chNFe})
        if (!chaveResposta.isEmpty() && kv::RecusaChaveProtocolo(nome, m_nfeChave, chaveResposta))
            return;

    const QString digestNota = Nota.NFe().Signature.DigestValue;
    // The digests are compared without regard to case, and only when the check is on and both are
    // present; a mismatch throws before the note is changed.
    if (ConfiguracoesNFe->Geral()->ValidarDigest && !m_protNFe->digVal.isEmpty() && !digestNota.isEmpty() &&
        m_protNFe->digVal.toUpper() != digestNota.toUpper())
        throw ERURoNFeException(QStringLiteral("DigestValue do documento ") + m_nfeChave +
                                QStringLiteral(" não confere."));

    TProcNFe &daNota = Nota.NFe().procNFe;
    // The status is written even when the note's XML is not updated.
    daNota.cStat = cStat;
    if (!atualizar)
        return;

    // Uses the Protocolo and DhRecbto chosen in TratarResposta, so the note gets the cancellation
    // protocol rather than the authorisation one.
    if (cancelada && atualizarCancelada) {
        daNota.tpAmb = tpAmb;
        daNota.verAplic = verAplic;
        daNota.chNFe = m_nfeChave;
        daNota.dhRecbto = DhRecbto;
        daNota.nProt = Protocolo;
        daNota.cStat = cStat;
        daNota.xMotivo = xMotivo;
        // The note's own XML now carries the cancellation protocol.
        Nota.GerarXML();
    } else {
        kv::copiarProtocolo(daNota, m_retorno->protNFe);

        // Wraps the signed note and the answer's protocol XML into a new proc document, turning
        // single quotes into double quotes; the version falls back to VersaoDados when the answer
        // had none.
        TProcNFe proc;
        CopiarOpcoes(proc.Gerador.Opcoes);
        proc.XML_NFe = kv::removerDeclaracaoXml(Nota.ObterXMLAssinado());
        proc.XML_Prot = QString(m_retorno->XmlProtNFe).replace(QLatin1Char('\''), QLatin1Char('"'));
        proc.versao = versao.isEmpty() ? VersaoDados : versao;
        proc.GerarXML();
        Nota.SetXML(proc.Gerador.ArquivoFormatoXML);
    }

    // Built only when the answer had events; the nfeProc content comes from the note's
    // XMLOriginal.
    if (!ParteEventos.isEmpty())
        XMLNFeDFe = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + QStringLiteral("<NFeDFe><procNFe versao=\"") + versao + QStringLiteral("\">") +
                    kv::conteudoElementoXml(kv::primeiroElementoXml(Nota.XMLOriginal, QStringLiteral("nfeProc"))) + QStringLiteral("</procNFe>") +
                    ParteEventos + QStringLiteral("</NFeDFe>");

    TArquivosConfNFe *arquivos = ConfiguracoesNFe->GetArquivos();
    // With saving off, the note is already updated in memory, but no file is written.
    if (!arquivos->Salvar)
        return;
    const TNFe &nfe = Nota.NFe();
    // The folder date is the emission date when EmissaoPathNFe is on and that date is valid;
    // otherwise it is the component clock's current time.
    const QDateTime data = arquivos->EmissaoPathNFe && nfe.ide.dhEmi.isValid() ? nfe.ide.dhEmi
                                                                               : Componente->Relogio().agora();
    const QString pasta = arquivos->PastaNFe(data, nfe.emit_.CNPJCPF, nfe.emit_.IE, nfe.ide.mod);
    if (!XMLNFeDFe.isEmpty())
        NFeComponente()->Gravar(m_nfeChave + QStringLiteral("-NFeDFe.xml"), XMLNFeDFe, pasta);
    GravarArquivoDaNota(Nota);
    if (ExtrairEventos && !ParteEventos.isEmpty())
        SalvarEventos(ParteEventos, VersaoEventos);
}

void TNFeConsulta::SalvarEventos(QString Eventos, const QString &Versao)
{
    const QString abertura = QStringLiteral("<procEventoNFe");
    const QString fechamento = QStringLiteral("</procEventoNFe>");
    TArquivosConfNFe *arquivos = ConfiguracoesNFe->GetArquivos();
    // Each pass takes one complete procEventoNFe block and drops everything up to its end; the
    // loop stops at the first opening with no closing tag.
    while (!Eventos.isEmpty()) {
        const qsizetype inicio = Eventos.indexOf(abertura);
        const qsizetype fim = inicio < 0 ? -1 : Eventos.indexOf(fechamento, inicio);
        if (fim < 0)
            break;
        const QString pedaco = Eventos.mid(inicio, fim + fechamento.size() - inicio);
        Eventos = Eventos.mid(fim + fechamento.size());

        // Rewraps the block with the given version and the component's namespace, replacing
        // whatever attributes the block's own opening tag had.
        const QString xml = QStringLiteral("<procEventoNFe versao=\"") + Versao + QStringLiteral("\" xmlns=\"") +
                            NFeComponente()->GetNameSpaceURI() + QStringLiteral("\">") +
                            kv::conteudoElementoXml(pedaco) + fechamento;

        // Past `Id="ID`: event code, key and two-digit sequence.
        QString nome;
        const qsizetype id = pedaco.indexOf(QStringLiteral("Id="));
        if (id >= 0)
            nome = pedaco.mid(id + 6, 52);
        // A short or missing Id leaves quotes or other characters in the name, the check fails,
        // and the name becomes the current time to the second.
        if (!nomeSeguro(nome))
            nome = Componente->Relogio().agora().toString(QStringLiteral("yyyyMMddHHmmss"));

        bool ok = false;
        // The parse result in ok is not checked; tipo is whatever StrToTipoEvento returns.
        const TdfTpEvento tipo = StrToTipoEvento(ok, kv::textoElementoXml(pedaco, QStringLiteral("tpEvento")));
        // Only the date part is kept; a missing dhEvento gives an invalid date.
        const QDateTime data = QDateTime::fromString(kv::textoElementoXml(pedaco, QStringLiteral("dhEvento")).left(10),
                                                     QStringLiteral("yyyy-MM-dd"));
        // CNPJ is tried before CPF, and a value that fails the name check is dropped rather than
        // used in the folder path.
        QString documento = kv::textoElementoXml(pedaco, QStringLiteral("CNPJ"));
        if (documento.isEmpty())
            documento = kv::textoElementoXml(pedaco, QStringLiteral("CPF"));
        if (!nomeSeguro(documento))
            documento.clear();
        // Checked here because MesclarNaNota calls this without testing the event-saving setting.
        if (arquivos->SalvarEvento)
            NFeComponente()->Gravar(nome + QStringLiteral("-procEventoNFe.xml"), xml,
                                    arquivos->PastaEvento(tipo, documento, QString(), data));
    }
}

QString TNFeConsulta::MontarMensagemLog()
{
    // An invalid receipt time gives an empty text in the log.
    const QString recebimento = DhRecbto.isValid() ? DhRecbto.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
    // Concatenated: the answer's texts may hold "%1" themselves.
    return QStringLiteral("Versão Layout: ") + versao + QStringLiteral(" \r\nIdentificador: ") + m_nfeChave +
           QStringLiteral(" \r\nAmbiente: ") + TipoAmbienteToStr(tpAmb) + QStringLiteral(" \r\nVersão Aplicativo: ") +
           verAplic + QStringLiteral(" \r\nStatus Código: ") + QString::number(cStat) +
           QStringLiteral(" \r\nStatus Descrição: ") + xMotivo + QStringLiteral(" \r\nUF: ") + CodigoUFParaSigla(cUF) +
           QStringLiteral(" \r\nChave Acesso: ") + m_nfeChave + QStringLiteral(" \r\nRecebimento: ") + recebimento +
           QStringLiteral(" \r\nProtocolo: ") + Protocolo + QStringLiteral(" \r\nDigest Value: ") + m_protNFe->digVal +
           QStringLiteral(" \r\n");
}
