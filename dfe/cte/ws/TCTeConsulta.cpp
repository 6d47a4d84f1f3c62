/*
 * Asks the situation service about one CT-e, identified by its access key, and applies the answer.
 * SetCTeChave validates the key. DefinirURL reads the model and state from the key and picks the
 * address and version, and DefinirDadosMsg builds the request from the tpAmb and VersaoDados that
 * DefinirURL sets, so it must run after it. TratarResposta reads the answer and decides which
 * protocol stands: a cancellation (from a cancellation answer or a cancellation event) wins over
 * the authorisation. When documents are loaded it updates the one with the same key; otherwise it
 * may only save the events. Protocolo, dhRecbto, MensagemRetorno, procEventoCTe and CTeDFe are
 * shared between these steps.
 */
#include "dfe/cte/ws/TCTeConsulta.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/cte/ERURoCTeException.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TConhecimentos.h"
#include "dfe/cte/TRURoCTe.h"
#include "platform/util/Numeros.h"

#include <QRegularExpression>

namespace cte {

TCTeConsulta::TCTeConsulta(TRURoCTe *AOwner)
    : TCTeWebService(AOwner)
{
    TCTeConsulta::Clear();
}

TCTeConsulta::~TCTeConsulta() = default;

void TCTeConsulta::Clear()
{
    LimparServico(4, LayCTeConsultaProtocolo, QStringLiteral("ped-sit"), QStringLiteral("sit"));
    limparResposta(ConfiguracoesCTe);
    dhRecbto = QDateTime();
    Protocolo.clear();
    CTeDFe.clear();
    procCTe = TProcCTe();
    retCancCTe = TRetCancCTe();
    // A fresh collection instead of a null pointer, since SalvarEventos dereferences it without a
    // check.
    procEventoCTe = std::make_unique<TRetEventoCTeCollection>();
}

void TCTeConsulta::SetCTeChave(const QString &Valor)
{
    // A value equal to the stored key returns at once, skipping validation.
    if (Valor == m_chave)
        return;
    const QString chave = ExtrairChaveAcesso(Valor);
    // An invalid key throws quoting the input as given, and the previous key stays.
    if (!ValidarChave(chave))
        throw ERURoCTeException(QStringLiteral("Chave \"") + Valor + QStringLiteral("\" inválida."));
    m_chave = chave;
}

void TCTeConsulta::DefinirURL()
{
    DefinirCabecalhoPorVersao();
    URL.clear();
    Servico.clear();
    SoapAction.clear();

    bool ok = false;
    // Characters 20 and 21 of the key give the model; in
    // 35240311222333000181570010000001231123456785 they are "57", and the first two, "35", give
    // cUF.
    const TModeloCTe modelo = StrToModeloCTe(ok, m_chave.mid(20, 2));
    cUF = m_chave.left(2).toInt();
    TConhecimentos &colecao = CTeComponente()->Conhecimentos();
    // The environment of the first loaded document takes precedence over the configured one.
    tpAmb = colecao.Count() > 0 ? colecao[0].CTe().ide.tpAmb : ConfiguracoesCTe->WebServices()->Ambiente;

    double versaoPedida = VersaoCTeToDbl(ConfiguracoesCTe->GetGeral()->VersaoDF());
    // versaoPedida is passed in and read back afterwards, so the version written to the request is
    // the one this lookup leaves in it.
    CTeComponente()->LerURLEVersaoDoIni(ModeloCTeToPrefixo(modelo), SecaoDaEmissao(cUF), tpAmb,
                                        LayoutServicoCTeToStr(Layout), versaoPedida, URL);
    // Two decimals with a dot, so 4 becomes "4.00".
    VersaoDados = kv::formatarDecimal(versaoPedida, 2, QLatin1Char('.'));
}

void TCTeConsulta::DefinirServicoEAction()
{
    // The 4.00 layout uses a different WSDL service name; the action is that name plus the
    // operation.
    Servico = ServicoWsdl(Layout400() ? QStringLiteral("CTeConsultaV4") : QStringLiteral("CteConsulta"));
    SoapAction = Servico + QStringLiteral("/cteConsultaCT");
}

void TCTeConsulta::DefinirDadosMsg()
{
    TConsSitCTe consulta;
    consulta.tpAmb = tpAmb;
    consulta.chCTe = m_chave;
    consulta.versao = VersaoDados;
    DadosMsg = consulta.GerarXML();
}

QString TCTeConsulta::MontarUFSoap()
{
    return QStringLiteral("<cUF>") + QString::number(cUF) + QStringLiteral("</cUF>");
}

bool TCTeConsulta::TratarResposta()
{
    ExtrairResposta({QStringLiteral("cteConsultaCTResult")});
    ConferirResposta();

    TRetConsSitCTe retorno;
    retorno.XmlRetorno = RespostaDados;
    // An answer that cannot be read ends with false and a message, and leaves the earlier state as
    // it was.
    if (!retorno.LerXml()) {
        MensagemRetorno = QStringLiteral("Resposta do serviço de consulta inválida: ") + retorno.MsgErro;
        return false;
    }
    copiarResposta(retorno);
    dhRecbto = retorno.dhRecbto;
    MensagemRetorno = xMotivo;

    bool cancelado = false;
    // A cancellation block in the answer sets the protocol, date and message that stand unless a
    // cancellation event follows.
    if (retorno.retCancCTe.cStat > 0) {
        retCancCTe = retorno.retCancCTe;
        cancelado = true;
        Protocolo = retCancCTe.nProt;
        dhRecbto = retCancCTe.dhRecbto;
        MensagemRetorno = retorno.xMotivo;
    }

    const TProcDFe &protocolo = retorno.protCTe;
    // procCTe takes the authorisation protocol even when the document was cancelled.
    procCTe.tpAmb = protocolo.tpAmb;
    procCTe.verAplic = protocolo.verAplic;
    procCTe.chCTe = protocolo.chDFe;
    procCTe.dhRecbto = protocolo.dhRecbto;
    procCTe.nProt = protocolo.nProt;
    procCTe.digVal = protocolo.digVal;
    procCTe.cStat = protocolo.cStat;
    procCTe.xMotivo = protocolo.xMotivo;
    // The key names files: an answer's key is taken only when it is one.
    if (m_chave.isEmpty() && ChaveDe44Digitos(protocolo.chDFe)) {
        m_chave = protocolo.chDFe;
        dhRecbto = protocolo.dhRecbto;
    }

    if (retorno.procEventoCTe && retorno.procEventoCTe->Count() > 0) {
        procEventoCTe = std::move(retorno.procEventoCTe);
        // Every cancellation event overwrites the previous one, so the last one in the answer
        // decides.
        for (int i = 0; i < procEventoCTe->Count(); ++i) {
            const TRetInfEventoCollection &entradas = (*procEventoCTe)[i]->RetEventoCTe.retEvento;
            for (int j = 0; j < entradas.Count(); ++j) {
                const TRetInfEvento &entrada = entradas[j]->RetInfEvento;
                if (entrada.tpEvento != teCancelamento)
                    continue;
                cancelado = true;
                Protocolo = entrada.nProt;
                dhRecbto = entrada.dhRegEvento;
                MensagemRetorno = entrada.xMotivo;
            }
        }
    }

    // The authorisation protocol is used only when nothing cancelled the document and the answer
    // has a protocol number.
    if (!cancelado && !protocolo.nProt.isEmpty()) {
        Protocolo = protocolo.nProt;
        dhRecbto = protocolo.dhRecbto;
        MensagemRetorno = protocolo.xMotivo;
    }

    // Only codes 100 and 150 (processed) or 101, 151 and 155 (cancelled) count as success; any
    // other code returns false without touching documents.
    const bool resultado = TRURoCTe::StatusProcessado(cStat) || TRURoCTe::StatusCancelado(cStat);
    if (!resultado)
        return false;

    TConhecimentos &colecao = CTeComponente()->Conhecimentos();
    if (colecao.Count() > 0) {
        // A loaded set with no document of this key changes nothing and still returns true.
        if (Conhecimento *cte = ConhecimentoDaChave(m_chave))
            AtualizarConhecimento(*cte, retorno);
    } else if (ExtrairEventos && ConfiguracoesCTe->GetArquivos()->SalvarEvento &&
               RespostaDados.contains(QStringLiteral("<procEventoCTe"))) {
        // With nothing loaded, events are saved only when asked, configured and present in the raw
        // answer.
        SalvarEventos();
    }
    return true;
}

void TCTeConsulta::AtualizarConhecimento(Conhecimento &CTe, const TRetConsSitCTe &Retorno)
{
    const TProcDFe &protocolo = Retorno.protCTe;
    // A cancelled document keeps its authorisation protocol, except where
    // the state of Mato Grosso answers a cancellation with it.
    const bool renovar = (!Retorno.XMLprotCTe.isEmpty() && !TRURoCTe::StatusCancelado(protocolo.cStat)) ||
                         (Retorno.cUF == 51 && Retorno.cStat == 101);

    // Checked before anything is taken in: another document's protocol
    // would make this one pass for authorised under it.
    ConferirChaveDoProtocolo(CTe, protocolo.chDFe.trimmed());
    ConferirChaveDoProtocolo(CTe, Retorno.chCTe.trimmed());
    // The key and digest checks run before cStat is stored, so a mismatch throws with the document
    // unchanged.
    ConferirDigest(CTe, protocolo.digVal, true);
    TProcCTe &p = CTe.CTe().protCTe;
    // cStat is stored even when the rest of the protocol is kept.
    p.cStat = protocolo.cStat;

    TArquivosConfCTe *arquivos = ConfiguracoesCTe->GetArquivos();
    if (renovar) {
        p.tpAmb = Retorno.tpAmb;
        p.verAplic = Retorno.verAplic;
        p.chCTe = Retorno.chCTe.isEmpty() ? m_chave : Retorno.chCTe;
        // Uses the date and protocol chosen in TratarResposta, which may be those of a
        // cancellation.
        p.dhRecbto = dhRecbto;
        p.nProt = Protocolo;
        p.digVal = protocolo.digVal;
        p.cStat = protocolo.cStat;
        p.xMotivo = protocolo.xMotivo;
        // A cancellation of Mato Grosso may come without protCTe: the
        // document is then kept as it is.
        if (!Retorno.XMLprotCTe.isEmpty())
            GerarProcessado(CTe, CTe.XMLDocumento(), Retorno.XMLprotCTe, false);

        const qsizetype inicioEventos = RespostaDados.indexOf(QStringLiteral("<procEventoCTe"));
        if (inicioEventos >= 0) {
            // The events run from the first procEventoCTe up to the closing retConsSitCTe; without
            // that tag, mid(..., -1) takes the rest of the answer.
            const qsizetype fimEventos = RespostaDados.indexOf(QStringLiteral("</retConsSitCTe"), inicioEventos);
            const QString atributo = QStringLiteral(" versao=\"") + versao.toHtmlEscaped() + QStringLiteral("\">");
            CTeDFe = QStringLiteral("<CTeDFe><procCTe") + atributo +
                     ConteudoDoElemento(CTe.XMLDocumento(), QStringLiteral("cteProc")) +
                     QStringLiteral("</procCTe><procEventoCTe") + atributo +
                     RespostaDados.mid(inicioEventos, fimEventos < 0 ? -1 : fimEventos - inicioEventos) +
                     QStringLiteral("</procEventoCTe></CTeDFe>");
        }

        // Files are written only when saving is on and, if only processed documents are to be
        // kept, this one is processed.
        if (arquivos->Salvar && (!arquivos->SalvarApenasCTeProcessados || CTe.Processado())) {
            if (!CTeDFe.isEmpty()) {
                const TCTe &dados = CTe.CTe();
                const QDateTime data =
                    arquivos->EmissaoPathCTe ? dados.ide.dhEmi : Componente->Relogio().agora();
                CTeComponente()->Gravar(m_chave + QStringLiteral("-CTeDFe.xml"), CTeDFe,
                                        arquivos->PastaCTe(data, dados.emit_.CNPJ, dados.emit_.IE, 0));
            }
            SalvarProcessado(CTe);
        }
    }
    // Events are saved even when the protocol was not renewed.
    if (ExtrairEventos)
        SalvarEventos();
}

void TCTeConsulta::SalvarEventos()
{
    static const QRegularExpression soDigitos(QStringLiteral("^[0-9]+$"));
    TArquivosConfCTe *arquivos = ConfiguracoesCTe->GetArquivos();
    // The Id length to read is 53 for version 4.00 and 52 otherwise.
    const int tamanhoId = versao == QLatin1StringView("4.00") ? 53 : 52;
    for (int i = 0; i < procEventoCTe->Count(); ++i) {
        const TRetEventoCTe &evento = (*procEventoCTe)[i]->RetEventoCTe;
        QString texto = QStringLiteral("<procEventoCTe versao=\"") + versao.toHtmlEscaped() +
                        QStringLiteral("\" xmlns=\"") + CTeComponente()->GetNameSpaceURI() + QStringLiteral("\">") +
                        ConteudoDoElemento(evento.XML, QStringLiteral("procEventoCTe")) +
                        QStringLiteral("</procEventoCTe>");

        // The name comes from the answer: only the digits of an event Id
        // name a file, anything else gets the time stamp.
        QString nome;
        const qsizetype id = texto.indexOf(QStringLiteral("Id="));
        // Skips "Id=", the quote and the two characters after it, then reads the Id digits.
        if (id >= 0)
            nome = texto.mid(id + 6, tamanhoId);
        if (nome.size() != tamanhoId || !soDigitos.match(nome).hasMatch())
            nome = Componente->Relogio().agora().toString(QStringLiteral("yyyyMMddHHmmss"));

        const TInfEvento &inf = evento.InfEvento;
        const QString pasta = arquivos->PastaEvento(inf.tpEvento, inf.CNPJ, QString(), inf.dhEvento);
        // Every "ds:" in the text is removed before saving.
        texto.remove(QStringLiteral("ds:"));
        if (arquivos->SalvarEvento && !texto.isEmpty())
            CTeComponente()->Gravar(nome + QStringLiteral("-procEventoCTe.xml"), texto, pasta);
    }
}

QString TCTeConsulta::MontarMensagemLog()
{
    // An invalid date is logged as empty text.
    const QString recebimento =
        dhRecbto.isValid() ? dhRecbto.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
    return QStringLiteral("Versão Layout: ") + versao + QStringLiteral(" \r\nIdentificador: ") + m_chave +
           QStringLiteral(" \r\nAmbiente: ") + TipoAmbienteToStr(tpAmb) + QStringLiteral(" \r\nVersão Aplicativo: ") +
           verAplic + QStringLiteral(" \r\nStatus Código: ") + QString::number(cStat) +
           QStringLiteral(" \r\nStatus Descrição: ") + xMotivo + QStringLiteral(" \r\nUF: ") + CodigoUFParaSigla(cUF) +
           QStringLiteral(" \r\nChave Acesso: ") + m_chave + QStringLiteral(" \r\nRecebimento: ") + recebimento +
           QStringLiteral(" \r\nProtocolo: ") + Protocolo + QStringLiteral(" \r\nDigest Value: ") + procCTe.digVal +
           QStringLiteral(" \r\n");
}

QString TCTeConsulta::PrefixoArquivo()
{
    // The trimmed key is the prefix of this service's files.
    return m_chave.trimmed();
}

} // namespace cte
