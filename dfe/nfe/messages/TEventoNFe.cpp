/*
 * Builds the envEvento batch of NF-e events as an XML tree, and holds the descriptions, time
 * formatting and sequence rules the events need. GerarXml clears the alerts and the document,
 * writes the batch id, and calls gerarInfEvento for each event. gerarInfEvento derives the Id,
 * author document, organ and sequence, then calls gerarDetEvento. gerarDetEvento picks the detail
 * layout by the type's number and hands shared parts to gerarAutor, gerarItensEstoque, gerarEPEC
 * and gerarAverbacao. Rule breaks do not stop generation: the field is still written and an alert
 * is collected through RegistrarAlerta. The result is stored in XmlGerado as one line.
 */
#include "dfe/nfe/messages/TEventoNFe.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/nfe/TNFeXmlWriter.h"
#include "dfe/nfe/messages/LeituraMensagem.h"
#include "platform/util/FusoHorario.h"

#include <QTimeZone>

namespace {

// Prefix of the count alert; alertaMaximo appends the limit, so a limit of 20 ends the message
// with "Máximo 20".
const QString kMaximo = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");

// Fixed xCondUso text, written only in the interested-party detail when tpAutorizacao is
// tauPermite.
const QString kCondicaoInteressado = QStringLiteral(
    "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo CNPJ/CPF deste "
    "evento a autorizar os transportadores subcontratados ou redespachados a terem acesso ao download da NF-e");

// One row of the type-to-description table. The text is kept as UTF-8 and read back with fromUtf8,
// so the accented rows keep their accents.
struct DescricaoEvento
{
    TdfTpEvento tipo;
    const char *descricao;
};

// The NF-e rows first; after them the shared types of the transport
// documents, which have no NF-e code but a name of their own.
const DescricaoEvento kDescricoes[] = {
    {teCCe, "Carta de Correcao"},
    {teCancelamento, "Cancelamento"},
    {teCancelamentoPorSubstituicao, "Cancelamento por substituicao"},
    {teComprEntregaNFe, "Comprovante de Entrega da NF-e"},
    {teCancComprEntregaNFe, "Cancelamento Comprovante de Entrega da NF-e"},
    {teEPECNFe, "EPEC"},
    {teAtorInteressadoNFe, "Ator interessado na NF-e"},
    {teComprEntrega, "Comprovante de Entrega do CT-e"},
    {teInsucessoEntregaNFe, "Insucesso na Entrega da NF-e"},
    {teCancInsucessoEntregaNFe, "Cancelamento Insucesso na Entrega da NF-e"},
    {teConcFinanceira, "ECONF"},
    {teCancConcFinanceira, "Cancelamento Conciliação Financeira"},
    {teCancGenerico, "Cancelamento de Evento"},
    {tePedProrrog1, "Pedido de Prorrogacao"},
    {tePedProrrog2, "Pedido de Prorrogacao"},
    {teCanPedProrrog1, "Cancelamento de Pedido de Prorrogacao"},
    {teCanPedProrrog2, "Cancelamento de Pedido de Prorrogacao"},
    {tePagIntegLibCredPresAdq,
     "Informação de efetivo pagamento integral para liberar crédito presumido do adquirente"},
    {teImporALCZFM, "Importação em ALC/ZFM não convertida em isenção"},
    {tePerecPerdaRouboFurtoTranspContratFornec,
     "Perecimento, perda, roubo ou furto durante o transporte contratado pelo fornecedor"},
    {teFornecNaoRealizPagAntec, "Fornecimento não realizado com pagamento antecipado"},
    {teAtualizacaoDataPrevisaoEntrega, "Atualização da Data de Previsão de Entrega"},
    {teManifDestConfirmacao, "Confirmacao da Operacao"},
    {teManifDestCiencia, "Ciencia da Operacao"},
    {teManifDestDesconhecimento, "Desconhecimento da Operacao"},
    {teManifDestOperNaoRealizada, "Operacao nao Realizada"},
    {teSolicApropCredPres, "Solicitação de Apropriação de crédito presumido"},
    {tePerecPerdaRouboFurtoTranspContratAqu,
     "Perecimento, perda, roubo ou furto durante o transporte contratado pelo adquirente"},
    {teAceiteDebitoApuracaoNotaCredito, "Aceite de débito na apuração por emissão de nota de crédito"},
    {teImobilizacaoItem, "Imobilização de Item"},
    {teSolicApropCredCombustivel, "Solicitação de Apropriação de Crédito de Combustível"},
    {teSolicApropCredBensServicos,
     "Solicitação de Apropriação de Crédito para bens e serviços que dependem de atividade do adquirente"},
    {teManifPedTransfCredIBSSucessao,
     "Manifestação sobre Pedido de Transferência de Crédito de IBS em Operação de Sucessão"},
    {teManifPedTransfCredCBSSucessao,
     "Manifestação sobre Pedido de Transferência de Crédito de CBS em Operação de Sucessão"},
    {teRegistroCTe, "CT-e Autorizado para NF-e"},
    {teCTeCancelado, "CT-e Cancelado"},
    {teMDFeAutorizado, "MDF-e Autorizado"},
    {teRegistroPassagemNFe, "Registro de Passagem NF-e"},
    {teVistoriaSuframa, "Vistoria SUFRAMA"},
    {teConfInternalizacao, "Confirmacao de Internalizacao da Mercadoria na SUFRAMA"},
    // Registered by the federal revenue; its detail must carry this text.
    {teAverbacaoExportacao, "Averbação para Exportação"},
    {teEncerramento, "Encerramento"},
    {teEPEC, "EPEC"},
    {teInclusaoCondutor, "Inclusao Condutor"},
    {teMultiModal, "Registro Multimodal"},
    {teRegistroPassagem, "Registro de Passagem"},
    {teRegistroPassagemBRId, "Registro de Passagem BRId"},
    {teRegistroPassagemNFeCancelado, "Registro de Passagem para NF-e Cancelado"},
    {teRegistroPassagemNFeRFID, "Registro de Passagem para NF-e RFID"},
    {teMDFeCancelado, "MDF-e Cancelado"},
    {teMDFeCancelado2, "MDF-e Cancelado"},
    {teEventoFiscoPP1, "Evento Fisco"},
    {teEventoFiscoPP2, "Evento Fisco"},
    {teEventoFiscoCPP1, "Evento Fisco"},
    {teEventoFiscoCPP2, "Evento Fisco"},
    {teCTeAutorizado, "CT-e Autorizado"},
    {teMDFeAutorizado2, "MDF-e Autorizado"},
};

// The types whose descriptions and texts carry accents: from the first of
// them on, the writer stops removing accents.
bool mantemAcentos(int codigo)
{
    // Codes are listed one by one. A code not named here, such as 110750, leaves the writer's
    // accent setting as it is; it never turns accent removal back on.
    switch (codigo) {
    case 110150: case 110751: case 112110: case 112120: case 112130: case 112140: case 112150:
    case 211110: case 211124: case 211128: case 211130: case 211140: case 211150: case 212110: case 212120:
        return true;
    default:
        return false;
    }
}

QString dataHoraLocal(const QDateTime &momento)
{
    // Gives 19 characters without an offset. The fields that take it are sized 25 to 25, which
    // leaves six characters for what offsetUTC appends.
    return momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

} // namespace

using kv::mensagemnfe::letrasEDigitos;

QString DescricaoTipoEventoNFe(TdfTpEvento tipo)
{
    // Linear scan that returns the first match. Types that share a text, such as the two
    // prorrogation requests, each have their own row. A type missing from the table gets an empty
    // string, which is below the 4-character minimum that gerarDetEvento gives descEvento.
    for (const DescricaoEvento &d : kDescricoes) {
        if (d.tipo == tipo)
            return QString::fromUtf8(d.descricao);
    }
    return QString();
}

QString DataHoraEventoComFuso(const QDateTime &momento, const QString &uf)
{
    return dataHoraLocal(momento) + kv::offsetUTC(momento, kv::ModoFusoHorario::UF, uf);
}

QString DataHoraEventoComFuso(const QDateTime &momento, int codigoUF)
{
    // The national environment and the virtual authorities answer from Brasília.
    const QString uf = (codigoUF == 90 || codigoUF == 91) ? QStringLiteral("DF") : CodigoUFParaSigla(codigoUF);
    return DataHoraEventoComFuso(momento, uf);
}

// The unaccented text. setxCondUso falls back to it, and gerarDetEvento lets only this text and
// its accented twin through untouched.
QString TDetEvento::CondicaoUsoPadrao()
{
    return QStringLiteral(
        "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de "
        "1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
        "erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de "
        "calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de "
        "dados cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de "
        "saida.");
}

// Compared character for character in gerarDetEvento, so any edit here changes which texts count
// as the official one.
QString TDetEvento::CondicaoUsoPadraoAcentuada()
{
    return QStringLiteral(
        "A Carta de Correção é disciplinada pelo § 1º-A do art. 7º do Convênio S/N, de 15 de dezembro de 1970 e "
        "pode ser utilizada para regularização de erro ocorrido na emissão de documento fiscal, desde que o erro "
        "não esteja relacionado com: I - as variáveis que determinam o valor do imposto tais como: base de "
        "cálculo, alíquota, diferença de preço, quantidade, valor da operação ou da prestação; II - a correção de "
        "dados cadastrais que implique mudança do remetente ou do destinatário; III - a data de emissão ou de "
        "saída.");
}

void TDetEvento::setxCondUso(const QString &texto)
{
    // An empty text stores the unaccented default instead of staying empty.
    m_xCondUso = texto.isEmpty() ? CondicaoUsoPadrao() : texto;
}

int TInfEvento::getcOrgao() const
{
    // An explicitly set organ takes priority. Otherwise the first two characters of chNFe are read
    // as a number: a key starting 35 gives 35, and a start that is not numeric gives 0.
    if (m_cOrgao != 0)
        return m_cOrgao;
    bool ok = false;
    const int codigo = chNFe.left(2).toInt(&ok);
    return ok ? codigo : 0;
}

QString TInfEvento::TipoEvento() const { return dfTpEventoToStr(tpEvento); }

QString TInfEvento::DescEvento() const { return DescricaoTipoEventoNFe(tpEvento); }

namespace {

// A state's IBGE code, or 90 to 92 for the national environments.
bool orgaoValido(int codigo)
{
    return ValidarCodigoUF(codigo) || (codigo >= 90 && codigo <= 92);
}

// The sequence the event's schema accepts: 1 to 20 for the correction
// letter, the cancellations, EPEC and the delivery and interested-party
// events; 0 to 99 for the recipient's manifestations; 1 to 99 otherwise.
bool manifestacaoDestinatario(const QString &tipo)
{
    // Compares the six-digit type text. These four types are also the only ones whose 14-character
    // author document is never shortened to a CPF in gerarInfEvento.
    return tipo == u"210200" || tipo == u"210210" || tipo == u"210220" || tipo == u"210240";
}

int sequenciaMinima(const QString &tipo)
{
    return manifestacaoDestinatario(tipo) ? 0 : 1;
}

int sequenciaMaxima(const QString &tipo)
{
    // Any type not listed, the manifestations included, gets 99. So 110110 with sequence 21 is
    // flagged, while 110750 with sequence 21 passes.
    static const char *const ate20[] = {"110110", "110111", "110112", "110130", "110131",
                                        "110140", "110150", "110192", "110193"};
    for (const char *t : ate20)
        if (tipo == QLatin1StringView(t))
            return 20;
    return 99;
}

} // namespace

std::unique_ptr<TRURoXmlWriterOptions> TEventoNFe::CreateOptions()
{
    // Returns default options; gerarInfEvento later switches RetirarAcentos off on these options
    // for accented types.
    return std::make_unique<TRURoXmlWriterOptions>();
}

void TEventoNFe::alertaMaximo(const QString &tag, int quantos, int maximo)
{
    // Only a count above the limit raises an alert. With a maximum of 20, twenty events pass and
    // twenty-one are flagged.
    if (quantos > maximo)
        RegistrarAlerta(QStringLiteral("#1"), tag, QString(), kMaximo + QString::number(maximo));
}

void TEventoNFe::gerarAverbacao(TRURoXmlNode &det, const TInfEvento &ev)
{
    const TDetEvento &d = ev.detEvento;
    // This detail writes the author type and application version but no cOrgaoAutor, unlike the
    // authored types built through gerarAutor.
    det.AppendChild(GerarCampo(fcTexto, QStringLiteral("P20"), QStringLiteral("tpAutor"), 1, 1, 1,
                               TipoAutorToStr(d.tpAutor)));
    det.AppendChild(GerarCampo(fcTexto, QStringLiteral("P21"), QStringLiteral("verAplic"), 1, 20, 1, d.verAplic));
    const QString tag = QStringLiteral("itensAverbados");
    // Each endorsed item becomes its own itensAverbados group. Both of its times take the offset
    // of the event's organ, not of anything in the item.
    for (int i = 0; i < d.itensAverbados.Count(); ++i) {
        const TitemAverbadoEvento &it = d.itensAverbados.Items(i);
        TRURoXmlNode *g = det.AppendChild(CreateElement(tag));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("P23"), QStringLiteral("dhEmbarque"), 25, 25, 1,
                                  DataHoraEventoComFuso(it.dhEmbarque, ev.getcOrgao())));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("P24"), QStringLiteral("dhAverbacao"), 25, 25, 1,
                                  DataHoraEventoComFuso(it.dhAverbacao, ev.getcOrgao())));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("P25"), QStringLiteral("nDue"), 14, 14, 1, it.nDue));
        g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("P26"), QStringLiteral("nItem"), 1, 3, 1, it.nItem));
        g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("P27"), QStringLiteral("nItemDue"), 1, 4, 1, it.nItemDue));
        g->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("P28"), QStringLiteral("qItem"), 1, 15, 1, it.qItem));
        g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("P29"), QStringLiteral("motAlteracao"), 1, 1, 0,
                                  it.motAlteracao));
        // The enquad group is written only when there is at least one cEnq. More than four codes
        // are still written, and then flagged.
        if (!it.cEnq.isEmpty()) {
            TRURoXmlNode *enquad = g->AppendChild(CreateElement(QStringLiteral("enquad")));
            for (const QString &codigo : it.cEnq)
                enquad->AppendChild(GerarCampo(fcTexto, QStringLiteral("P31"), QStringLiteral("cEnq"), 5, 5, 1, codigo));
            alertaMaximo(QStringLiteral("cEnq"), int(it.cEnq.size()), 4);
        }
    }
    // The endorsement is of at least one item.
    if (d.itensAverbados.Count() == 0)
        RegistrarAlerta(QStringLiteral("P22"), tag, QString(), QStringLiteral("Nenhum valor informado"));
    // More than 990 items are written and then flagged.
    alertaMaximo(tag, d.itensAverbados.Count(), 990);
}

bool TEventoNFe::GerarXml()
{
    // Alerts and the document are cleared so that the writer can be reused for a new batch. The
    // options are not reset.
    ListaDeAlertas.clear();
    Document()->Clear();
    const QString ns = QLatin1StringView(NFeNamespace);
    // The root and each evento get the NF-e namespace; infEvento and its children are created
    // without one.
    TRURoXmlNode *raiz = Document()->SetRoot(CreateElement(QStringLiteral("envEvento"), ns));
    raiz->SetAttribute(QStringLiteral("versao"), Versao);
    raiz->AppendChild(GerarCampo(fcInteiro64, QStringLiteral("#1"), QStringLiteral("idLote"), 1, 15, 1, idLote,
                                 QStringLiteral("Numero do Lote")));
    for (int i = 0; i < Evento.Count(); ++i) {
        TInfEventoCollectionItem &item = Evento.Items(i);
        TRURoXmlNodePtr evento = CreateElement(QStringLiteral("evento"), ns);
        evento->SetAttribute(QStringLiteral("versao"), Versao);
        // gerarInfEvento writes the Id it derives back into the item, which is why the item is
        // taken by non-const reference.
        evento->AppendChild(gerarInfEvento(item.InfEvento));
        // A signature node is added only when its URI is set; without one the event holds
        // infEvento alone.
        if (!item.signature.URI.isEmpty())
            evento->AppendChild(GerarNoAssinatura(item.signature));
        raiz->AppendChild(std::move(evento));
    }
    // More than 20 events in one batch are flagged after all of them have been written.
    alertaMaximo(QStringLiteral("evento"), Evento.Count(), 20);
    QString xml = Document()->GetXml();
    // Carriage returns and line feeds are removed, so the stored XML is one line.
    xml.remove(QLatin1Char('\r'));
    xml.remove(QLatin1Char('\n'));
    XmlGerado = xml;
    // Returns true whatever alerts were raised; callers must read ListaDeAlertas to learn of
    // problems.
    return true;
}

// Chooses by length alone. Exactly 14 characters is written and checked as a CNPJ. Anything else,
// empty included, is written with the 11-character CPF size and checked as a CPF.
void TEventoNFe::gerarDocumentoAutor(TRURoXmlNode &pai, const QString &documento, const char *idCNPJ,
                                     const char *idCPF, const char *alertaCNPJ, const char *alertaCPF)
{
    const QString idJ = QLatin1StringView(idCNPJ);
    const QString idF = QLatin1StringView(idCPF);
    if (documento.length() == 14) {
        pai.AppendChild(GerarCampo(fcTexto, idJ, QStringLiteral("CNPJ"), 14, 14, 1, documento,
                                   QStringLiteral("CNPJ(MF)")));
        if (!ValidarCNPJ(documento))
            RegistrarAlerta(QLatin1StringView(alertaCNPJ), QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"),
                            QStringLiteral("Conteúdo inválido"));
    } else {
        pai.AppendChild(GerarCampo(fcTexto, idF, QStringLiteral("CPF"), 11, 11, 1, documento, QStringLiteral("CPF")));
        if (!ValidarCPF(documento))
            RegistrarAlerta(QLatin1StringView(alertaCPF), QStringLiteral("CPF"), QStringLiteral("CPF"),
                            QStringLiteral("Conteúdo inválido"));
    }
}

TRURoXmlNodePtr TEventoNFe::gerarInfEvento(TInfEvento &ev)
{
    const QString tipo = ev.TipoEvento();
    // Sequences 0 to 9 are zero-padded to two digits, so 3 gives 03. Other values are written as
    // they are: 12 gives 12, and -1 gives -1.
    const QString seq = ev.nSeqEvento < 10 && ev.nSeqEvento >= 0
                            ? QStringLiteral("%1").arg(ev.nSeqEvento, 2, 10, QLatin1Char('0'))
                            : QString::number(ev.nSeqEvento);
    // The Id is ID, the six-digit type, the 44-digit key and the two-digit sequence: 2 + 6 + 44 +
    // 2 = 54 characters, so anything shorter is flagged. The Id is stored in ev so that the
    // caller's item keeps it.
    ev.Id = QStringLiteral("ID") + tipo + ExtrairChaveAcesso(ev.chNFe) + seq;
    if (ev.Id.length() < 54)
        RegistrarAlerta(QStringLiteral("HP07"), QStringLiteral("ID"), QString(), QStringLiteral("ID de Evento inválido"));

    TRURoXmlNodePtr inf = CreateElement(QStringLiteral("infEvento"));
    inf->SetAttribute(QStringLiteral("Id"), ev.Id);
    // Computed once and also used for the dhEvento offset, so the event time follows the organ's
    // state.
    const int cOrgao = ev.getcOrgao();
    inf->AppendChild(GerarCampo(fcInteiro, QStringLiteral("HP08"), QStringLiteral("cOrgao"), 1, 2, 1, cOrgao));
    if (!orgaoValido(cOrgao))
        RegistrarAlerta(QStringLiteral("HP08"), QStringLiteral("cOrgao"), QString(), QStringLiteral("Conteúdo inválido"));
    inf->AppendChild(GerarCampo(fcTexto, QStringLiteral("HP09"), QStringLiteral("tpAmb"), 1, 1, 1,
                                TipoAmbienteToStr(ev.tpAmb), QStringLiteral("Identificação do Ambiente")));

    // Non-alphanumeric characters are stripped from the given document. If none is given, the
    // author is the CNPJ/CPF taken from the key.
    QString documento = letrasEDigitos(ev.CNPJ);
    if (documento.isEmpty())
        documento = ExtrairCNPJCPFChaveAcesso(ev.chNFe);
    const int serie = ExtrairSerieChaveAcesso(ev.chNFe);
    const bool manifestacao = manifestacaoDestinatario(tipo);
    // Series 910 to 969 belong to individuals issuing with a CPF written
    // in the key's 14 positions, except for the recipient's manifestations.
    if (documento.length() == 14 && serie >= 910 && serie <= 969 && !manifestacao)
        documento = documento.mid(3);
    // For example, a 14-character document from a key with series 920, in a type that is not a
    // manifestation, loses its first three characters and goes out as an 11-character CPF.
    gerarDocumentoAutor(*inf, documento, "HP10", "HP11", "HP10", "HP11");

    inf->AppendChild(GerarCampo(fcTexto, QStringLiteral("HP12"), QStringLiteral("chNFe"), 44, 44, 1, ev.chNFe,
                                QStringLiteral("Chave do DFe")));
    if (!ValidarChave(ev.chNFe))
        RegistrarAlerta(QStringLiteral("HP12"), QStringLiteral("chNFe"), QString(),
                        QStringLiteral("Chave de NF-e inválida"));
    inf->AppendChild(GerarCampo(fcTexto, QStringLiteral("HP13"), QStringLiteral("dhEvento"), 25, 25, 1,
                                DataHoraEventoComFuso(ev.dhEvento, cOrgao)));
    // tpEvento is the integer of the type text; a text that is not numeric becomes 0.
    inf->AppendChild(GerarCampo(fcInteiro, QStringLiteral("HP14"), QStringLiteral("tpEvento"), 6, 6, 1, tipo.toInt()));
    // The field allows one or two digits, while the check below applies the type's own bounds from
    // sequenciaMinima and sequenciaMaxima.
    inf->AppendChild(GerarCampo(fcInteiro, QStringLiteral("HP15"), QStringLiteral("nSeqEvento"), 1, 2, 1,
                                ev.nSeqEvento));
    if (ev.nSeqEvento < sequenciaMinima(tipo) || ev.nSeqEvento > sequenciaMaxima(tipo))
        RegistrarAlerta(QStringLiteral("HP15"), QStringLiteral("nSeqEvento"), QString(),
                        QStringLiteral("Conteúdo inválido"));
    inf->AppendChild(GerarCampo(fcTexto, QStringLiteral("HP16"), QStringLiteral("verEvento"), 1, 4, 1, Versao));

    // Once switched off for an accented type, accent removal stays off for
    // the rest of this writer's life.
    if (mantemAcentos(tipo.toInt()))
        Opcoes()->RetirarAcentos = false;
    // The detail is built after the accent setting above, so that setting is already in force when
    // its fields are made.
    inf->AppendChild(gerarDetEvento(ev));
    return inf;
}

void TEventoNFe::gerarAutor(TRURoXmlNode &det, const TDetEvento &d, const char *id1, const char *id2,
                            const char *id3, bool autorFixo)
{
    // Writes cOrgaoAutor, tpAutor and verAplic under the ids the caller gives. When autorFixo is
    // set, tpAutor is always written as 1 and d.tpAutor is ignored.
    det.AppendChild(GerarCampo(fcInteiro, QLatin1StringView(id1), QStringLiteral("cOrgaoAutor"), 1, 2, 1,
                               d.cOrgaoAutor));
    if (!orgaoValido(d.cOrgaoAutor))
        RegistrarAlerta(QLatin1StringView(id1), QStringLiteral("cOrgaoAutor"), QString(),
                        QStringLiteral("Conteúdo inválido"));
    det.AppendChild(GerarCampo(fcTexto, QLatin1StringView(id2), QStringLiteral("tpAutor"), 1, 1, 1,
                               autorFixo ? QStringLiteral("1") : TipoAutorToStr(d.tpAutor)));
    det.AppendChild(GerarCampo(fcTexto, QLatin1StringView(id3), QStringLiteral("verAplic"), 1, 20, 1, d.verAplic));
}

void TEventoNFe::gerarItensEstoque(TRURoXmlNode &det, const TListaEvento<TgItemEstoqueCollectionItem> &lista,
                                   const char *tag, const char *idV1, const char *idV2, const char *qtdTag,
                                   const char *unTag, const char *idQ, const char *idU, int maxQ,
                                   bool valoresNoEstoque)
{
    // Shared by the stock-type details. Each list item becomes a group named tag, with an nItem
    // attribute, its vIBS and vCBS, and a gControleEstoque. That control group holds the quantity
    // and unit under the caller's tag names, and maxQ bounds the quantity's length. When
    // valoresNoEstoque is set, the control group also carries the item's own vIBS and vCBS under
    // the fixed ids P31 and P32.
    const QString nome = QLatin1StringView(tag);
    for (int i = 0; i < lista.Count(); ++i) {
        const TgItemEstoqueCollectionItem &it = lista.Items(i);
        TRURoXmlNode *g = det.AppendChild(CreateElement(nome));
        g->SetAttribute(QStringLiteral("nItem"), QString::number(it.nItem));
        g->AppendChild(GerarCampo(fcDecimal2, QLatin1StringView(idV1), QStringLiteral("vIBS"), 1, 15, 1, it.vIBS));
        g->AppendChild(GerarCampo(fcDecimal2, QLatin1StringView(idV2), QStringLiteral("vCBS"), 1, 15, 1, it.vCBS));
        TRURoXmlNode *e = g->AppendChild(CreateElement(QStringLiteral("gControleEstoque")));
        e->AppendChild(GerarCampo(fcDecimal4, QLatin1StringView(idQ), QLatin1StringView(qtdTag), 1, maxQ, 1,
                                  it.gControleEstoque.quantidade));
        e->AppendChild(GerarCampo(fcTexto, QLatin1StringView(idU), QLatin1StringView(unTag), 1, 6, 1,
                                  it.gControleEstoque.unidade));
        if (valoresNoEstoque) {
            e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("P31"), QStringLiteral("vIBS"), 1, 15, 1,
                                      it.gControleEstoque.vIBS));
            e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("P32"), QStringLiteral("vCBS"), 1, 15, 1,
                                      it.gControleEstoque.vCBS));
        }
    }
    // More than 990 items are flagged.
    alertaMaximo(nome, lista.Count(), 990);
}

void TEventoNFe::gerarEPEC(TRURoXmlNode &det, const TInfEvento &ev)
{
    const TDetEvento &d = ev.detEvento;
    // In the EPEC detail the author type is always written as 1.
    gerarAutor(det, d, "HP20", "HP21", "HP22", true);
    det.AppendChild(GerarCampo(fcTexto, QStringLiteral("HP23"), QStringLiteral("dhEmi"), 25, 25, 1,
                               DataHoraEventoComFuso(d.dhEmi, d.cOrgaoAutor)));
    det.AppendChild(GerarCampo(fcTexto, QStringLiteral("HP24"), QStringLiteral("tpNF"), 1, 1, 1, dfTpNFToStr(d.tpNF)));
    det.AppendChild(GerarCampo(fcTexto, QStringLiteral("HP25"), QStringLiteral("IE"), 2, 14, 1, d.IE));

    // A recipient counts as foreign when idEstrangeiro is set or UF is EX. A foreign recipient
    // gets idEstrangeiro in place of a CNPJ/CPF.
    const bool estrangeiro = !d.dest.idEstrangeiro.isEmpty() || d.dest.UF == u"EX";
    auto gerarDestinatario = [&](TRURoXmlNode &dest) {
        dest.AppendChild(GerarCampo(fcTexto, QStringLiteral("HP27"), QStringLiteral("UF"), 2, 2, 1, d.dest.UF));
        if (estrangeiro)
            dest.AppendChild(GerarCampo(fcTexto, QStringLiteral("HP30"), QStringLiteral("idEstrangeiro"), 0, 20, 1,
                                        d.dest.idEstrangeiro));
        else
            gerarDocumentoAutor(dest, letrasEDigitos(d.dest.CNPJCPF), "HP28", "HP29", "HP28", "HP29");
    };
    auto valor = [&](TRURoXmlNode &pai, const char *id, const char *tag, double v, const char *descricao) {
        pai.AppendChild(GerarCampo(fcDecimal2, QLatin1StringView(id), QLatin1StringView(tag), 1, 15, 1, v,
                                   QString::fromUtf8(descricao)));
    };
    const QString digitos = ExtrairChaveAcesso(ev.chNFe);
    // Characters 20 and 21 of the key digits choose the layout. When they read 55, the recipient,
    // its IE and three totals go inside dest. Otherwise vNF and vICMS go straight under detEvento,
    // no vST is written, and dest appears only when a UF and an identifier are both given.
    if (digitos.mid(20, 2) == u"55") {
        TRURoXmlNode *dest = det.AppendChild(CreateElement(QStringLiteral("dest")));
        gerarDestinatario(*dest);
        dest->AppendChild(GerarCampo(fcTexto, QStringLiteral("HP31"), QStringLiteral("IE"), 2, 14, 0, d.dest.IE));
        valor(*dest, "HP32", "vNF", d.vNF, "Valor Total do DF-e");
        valor(*dest, "HP33", "vICMS", d.vICMS, "Valor do ICMS");
        valor(*dest, "HP34", "vST", d.vST, "Valor TOTAL Icms substituição Tributária");
    } else {
        if (!d.dest.UF.isEmpty() && (!d.dest.CNPJCPF.isEmpty() || !d.dest.idEstrangeiro.isEmpty()))
            gerarDestinatario(*det.AppendChild(CreateElement(QStringLiteral("dest"))));
        valor(det, "HP32", "vNF", d.vNF, "Valor Total do DF-e");
        valor(det, "HP33", "vICMS", d.vICMS, "Valor do ICMS");
    }
}

TRURoXmlNodePtr TEventoNFe::gerarDetEvento(const TInfEvento &ev)
{
    const int codigo = ev.TipoEvento().toInt();
    switch (codigo) {
    // These types have no detEvento, and the caller gets null. The default at the end does the
    // same for any type not handled.
    case 110180: case 610600: case 610601: case 610610: case 610500: case 990900: case 990910: case 610614:
    case 610554: case 610510: case 610615: case 610130: case 610131: case 610514: case 510630:
    case -99999:
        return nullptr;
    default:
        break;
    }
    const TDetEvento &d = ev.detEvento;
    TRURoXmlNodePtr det = CreateElement(QStringLiteral("detEvento"));
    det->SetAttribute(QStringLiteral("versao"), Versao);
    // Decides only the id under which descEvento is written, P19 or HP19. For example, 212110
    // falls in the range 211110 to 212120 and gets P19.
    const bool descP = codigo == 110750 || codigo == 110751 || (codigo >= 112110 && codigo <= 112150) ||
                       (codigo >= 211110 && codigo <= 212120) || codigo == 790700;
    det->AppendChild(GerarCampo(fcTexto, descP ? QStringLiteral("P19") : QStringLiteral("HP19"),
                                QStringLiteral("descEvento"), 4, 60, 1, ev.DescEvento()));

    auto texto = [&](const char *id, const char *tag, int min, int max, int occ, const QString &v,
                     const QString &descricao = QString()) {
        det->AppendChild(GerarCampo(fcTexto, QLatin1StringView(id), QLatin1StringView(tag), min, max, occ, v,
                                    descricao));
    };
    auto inteiro = [&](const char *id, const char *tag, int min, int max, int occ, int v) {
        det->AppendChild(GerarCampo(fcInteiro, QLatin1StringView(id), QLatin1StringView(tag), min, max, occ, v));
    };
    auto decimal = [&](TRURoFormatoCampo kind, const char *id, const char *tag, int max, int occ, double v) {
        det->AppendChild(GerarCampo(kind, QLatin1StringView(id), QLatin1StringView(tag), 1, max, occ, v));
    };
    const QString chaveDFe = QStringLiteral("Chave do DFe");
    const QString dataEmissao = QStringLiteral("Data de emissão");

    switch (codigo) {
    case 110110: {
        texto("HP20", "xCorrecao", 15, 1000, 1, d.xCorrecao);
        // The schema takes the condition of use only word for word, with or
        // without its accents: the text cleanup would turn the accented one
        // into neither. Any other text is cleaned as every text is, and named.
        const QString condicao = d.getxCondUso();
        const bool oficial =
            condicao == TDetEvento::CondicaoUsoPadrao() || condicao == TDetEvento::CondicaoUsoPadraoAcentuada();
        det->AppendChild(GerarCampo(fcTexto, QStringLiteral("HP20a"), QStringLiteral("xCondUso"), 1, 5000, 1, condicao,
                                    QString(), !oficial));
        if (!oficial)
            RegistrarAlerta(QStringLiteral("HP20a"), QStringLiteral("xCondUso"), QString(),
                            QStringLiteral("Conteúdo inválido"));
        break;
    }
    case 110111:
        texto("HP20", "nProt", 15, 17, 1, d.nProt);
        texto("HP21", "xJust", 15, 255, 1, d.xJust);
        break;
    case 110112:
        gerarAutor(*det, d, "HP20", "HP21", "HP22", true);
        texto("HP23", "nProt", 15, 17, 1, d.nProt);
        texto("HP24", "xJust", 15, 255, 1, d.xJust);
        texto("HP25", "chNFeRef", 44, 44, 1, d.chNFeRef, chaveDFe);
        if (!ValidarChave(d.chNFeRef))
            RegistrarAlerta(QStringLiteral("HP31"), QStringLiteral("chNFeRef"), QString(),
                            QStringLiteral("Chave de NF-e Refenciada inválida"));
        break;
    // These two types carry a detail with descEvento alone.
    case 210200: case 210210:
        break;
    case 210220:
        // Here the justification is optional (occurrence 0), while 210240 below requires it
        // (occurrence 1).
        texto("HP20", "xJust", 15, 255, 0, d.xJust);
        break;
    case 210240:
        texto("HP20", "xJust", 15, 255, 1, d.xJust);
        break;
    case 110140:
        gerarEPEC(*det, ev);
        break;
    case 111500: case 111501:
        texto("HP20", "nProt", 15, 17, 1, d.nProt);
        // Each requested item becomes an itemPedido with numItem as an attribute; more than 990
        // are flagged.
        for (int i = 0; i < d.itemPedido.Count(); ++i) {
            const TitemPedidoCollectionItem &it = d.itemPedido.Items(i);
            TRURoXmlNode *no = det->AppendChild(CreateElement(QStringLiteral("itemPedido")));
            no->SetAttribute(QStringLiteral("numItem"), QString::number(it.numItem));
            no->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("HP22"), QStringLiteral("qtdeItem"), 1, 15, 1,
                                       it.qtdeItem));
        }
        alertaMaximo(QStringLiteral("itemPedido"), d.itemPedido.Count(), 990);
        break;
    case 111502: case 111503:
        // idPedidoCancelado is held to 54 characters, the same length as the Id built in
        // gerarInfEvento.
        texto("HP20", "idPedidoCancelado", 54, 54, 1, d.idPedidoCancelado);
        texto("HP21", "nProt", 15, 17, 1, d.nProt);
        break;
    case 110130:
        gerarAutor(*det, d, "HP20", "HP21", "HP22", true);
        // The delivery time and the hash time take the offset of the author's organ, not of the
        // event's organ.
        texto("HP23", "dhEntrega", 25, 25, 1, DataHoraEventoComFuso(d.dhEntrega, d.cOrgaoAutor), dataEmissao);
        texto("HP24", "nDoc", 2, 20, 1, d.nDoc);
        texto("HP25", "xNome", 2, 60, 1, d.xNome);
        decimal(fcDecimal6, "HP26", "latGPS", 10, 0, d.latGPS);
        decimal(fcDecimal6, "HP27", "longGPS", 11, 0, d.longGPS);
        texto("HP28", "hashComprovante", 28, 28, 1, d.hashComprovante);
        texto("HP29", "dhHashComprovante", 25, 25, 1, DataHoraEventoComFuso(d.dhHashComprovante, d.cOrgaoAutor),
              dataEmissao);
        break;
    case 110131:
        gerarAutor(*det, d, "HP20", "HP21", "HP22", true);
        texto("HP23", "nProtEvento", 15, 17, 1, d.nProtEvento);
        break;
    case 110150:
        gerarAutor(*det, d, "HP20", "HP21", "HP22", false);
        // Each authorised CNPJ/CPF gets its own autXML group. The maximum passed is 1, so a second
        // entry is written and flagged.
        for (int i = 0; i < d.autXML.Count(); ++i) {
            TRURoXmlNode *no = det->AppendChild(CreateElement(QStringLiteral("autXML")));
            no->AppendChild(GerarCampoCNPJCPF(QStringLiteral("HP24"), QStringLiteral("HP25"),
                                              d.autXML.Items(i).CNPJCPF));
        }
        alertaMaximo(QStringLiteral("autXML"), d.autXML.Count(), 1);
        texto("HP27", "tpAutorizacao", 1, 1, 0, TipoAutorizacaoToStr(d.tpAutorizacao));
        // The fixed condition text is written only when tpAutorizacao is tauPermite.
        if (d.tpAutorizacao == tauPermite)
            texto("HP28", "xCondUso", 1, 255, 1, kCondicaoInteressado);
        break;
    case 110192:
        inteiro("P20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor);
        texto("P21", "verAplic", 1, 20, 1, d.verAplic);
        // The times in this detail take their offset from the detail's UF, not from an organ code.
        texto("P30", "dhTentativaEntrega", 25, 25, 1, DataHoraEventoComFuso(d.dhTentativaEntrega, d.UF));
        inteiro("P31", "nTentativa", 3, 3, 0, d.nTentativa);
        texto("P32", "tpMotivo", 1, 1, 1, TipoMotivoInsucessoToStr(d.tpMotivo));
        // The free-text reason is written only when tpMotivo is tmOutros.
        if (d.tpMotivo == tmOutros)
            texto("P33", "xJustMotivo", 25, 250, 0, d.xJustMotivo);
        decimal(fcDecimal6, "P34", "latGPS", 10, 0, d.latGPS);
        decimal(fcDecimal6, "P35", "longGPS", 11, 0, d.longGPS);
        // A SHA-1 in Base64, as the delivery proof's hash; another length
        // only adds the length alert and the value goes as it is.
        texto("P36", "hashTentativaEntrega", 28, 28, 1, d.hashTentativaEntrega);
        texto("P37", "dhHashTentativaEntrega", 25, 25, 0, DataHoraEventoComFuso(d.dhHashTentativaEntrega, d.UF));
        break;
    case 110193:
        inteiro("P20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor);
        texto("P21", "verAplic", 1, 20, 1, d.verAplic);
        texto("HP23", "nProtEvento", 15, 17, 1, d.nProtEvento);
        break;
    case 110750:
        texto("P20", "verAplic", 1, 20, 1, d.verAplic);
        // Each payment becomes a detPag group. The transaction pair CNPJPag/UFPag and the receiver
        // pair CNPJReceb/UFReceb both use the ids P28 and P29. Each pair is written only when one
        // of its two fields is set.
        for (int i = 0; i < d.detPag.Count(); ++i) {
            const TdetPagCollectionItem &p = d.detPag.Items(i);
            TRURoXmlNode *no = det->AppendChild(CreateElement(QStringLiteral("detPag")));
            auto t = [&](const char *id, const char *tag, int min, int max, int occ, const QVariant &v,
                         const char *descricao, TRURoFormatoCampo kind = fcTexto) {
                no->AppendChild(GerarCampo(kind, QLatin1StringView(id), QLatin1StringView(tag), min, max, occ, v,
                                           QString::fromUtf8(descricao)));
            };
            t("P22", "indPag", 1, 1, 0, IndPagToStr(p.indPag), "Indicador da forma de pagamento");
            t("P23", "tPag", 2, 2, 1, FormaPagamentoToStr(p.tPag), "Forma de Pagamento");
            t("P24", "xPag", 2, 60, 0, p.xPag, "Descrição da forma de Pagamento");
            t("P25", "vPag", 1, 15, 1, p.vPag, "Valor do Pagamento", fcDecimal2);
            t("P26", "dPag", 10, 10, 1, p.dPag, "Data de pagamento do Documento de Arrecadação", fcData);
            if (!p.CNPJPag.isEmpty() || !p.UFPag.isEmpty()) {
                t("P28", "CNPJPag", 14, 14, 1, p.CNPJPag, "CNPJ Transacional do Pagamento");
                t("P29", "UFPag", 2, 2, 1, p.UFPag,
                  "UF do CNPJ do estabelecimento onde o pagamento foi processado/transacionado/recebido");
                t("P30", "CNPJIF", 14, 14, 0, p.CNPJIF,
                  "CNPJ da instituição financeira, de pagamento, adquirente ou subadquirente.");
                t("P31", "tBand", 2, 2, 0, BandeiraCartaoToStr(p.tBand), "Bandeira da Operadora de Cartão");
                t("P32", "cAut", 1, 128, 0, p.cAut, "Número da Autorização");
            }
            if (!p.CNPJReceb.isEmpty() || !p.UFReceb.isEmpty()) {
                t("P28", "CNPJReceb", 14, 14, 1, p.CNPJReceb, "CNPJ do beneficiário do pagamento");
                t("P29", "UFReceb", 2, 2, 1, p.UFReceb, "UF do CNPJ do estabelecimento beneficiário do pagamento.");
            }
        }
        // More than 100 payments are flagged.
        alertaMaximo(QStringLiteral("dePag"), d.detPag.Count(), 100);
        break;
    case 110751:
        texto("P22", "verAplic", 1, 20, 1, d.verAplic);
        texto("P23", "nProtEvento", 15, 17, 1, d.nProtEvento);
        break;
    case 110001:
        inteiro("HP20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor);
        texto("P21", "verAplic", 1, 20, 1, d.verAplic);
        texto("HP22", "tpEventoAut", 6, 6, 1, d.tpEventoAut);
        texto("HP23", "nProtEvento", 15, 17, 1, d.nProtEvento);
        break;
    case 112110:
        gerarAutor(*det, d, "HP20", "HP21", "P22", false);
        // indQuitacao is always written as 1, since the detail has no field for it.
        texto("P23", "indQuitacao", 1, 1, 1, QStringLiteral("1"));
        break;
    case 112120:
        gerarAutor(*det, d, "P20", "P21", "P22", false);
        // The stock details pass a maxQ of 15, except 112140, which passes 14. Only 112130 repeats
        // the values inside gControleEstoque.
        gerarItensEstoque(*det, d.gConsumoZFM, "gConsumo", "P25", "P26", "qtde", "unidade", "P28", "P29", 15, false);
        break;
    case 112130:
        gerarAutor(*det, d, "P20", "P21", "P22", false);
        gerarItensEstoque(*det, d.gPerecimentoForn, "gPerecimento", "P25", "P26", "qPerecimento", "uPerecimento",
                          "P28", "P29", 15, true);
        break;
    case 112140:
        gerarAutor(*det, d, "P20", "P21", "P22", false);
        gerarItensEstoque(*det, d.gItemNaoFornecido, "gItemNaoFornecido", "P24", "P25", "qNaoFornecida",
                          "uNaoFornecida", "P28", "P29", 14, false);
        break;
    case 112150:
        gerarAutor(*det, d, "P20", "P21", "P22", false);
        det->AppendChild(GerarCampo(fcData, QStringLiteral("P23"), QStringLiteral("dPrevEntrega"), 10, 10, 1,
                                    d.dPrevEntrega));
        break;
    case 211110:
        gerarAutor(*det, d, "HP20", "HP21", "P22", false);
        for (int i = 0; i < d.gCredPres.Count(); ++i) {
            const TgCredPresCollectionItem &it = d.gCredPres.Items(i);
            TRURoXmlNode *g = det->AppendChild(CreateElement(QStringLiteral("gCredPresOper")));
            g->SetAttribute(QStringLiteral("nItem"), QString::number(it.nItem));
            g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("HP22"), QStringLiteral("vBCCredPres"), 1, 15, 1,
                                      it.vBCCredPres));
            // The IBS and CBS groups share one field layout and the same ids, so a single loop
            // writes both from the item's two TCredPresValor members.
            const std::pair<const char *, const TCredPresValor *> grupos[] = {{"gIBSCredPres", &it.gIBSCredPres},
                                                                             {"gCBSCredPres", &it.gCBSCredPres}};
            for (const auto &[nome, v] : grupos) {
                TRURoXmlNode *sub = g->AppendChild(CreateElement(QLatin1StringView(nome)));
                sub->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("HP28"), QStringLiteral("pCredPres"), 1, 7, 1,
                                            v->pCredPres));
                sub->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("HP29"), QStringLiteral("vCredPres"), 1, 15,
                                            1, v->vCredPres));
            }
        }
        alertaMaximo(QStringLiteral("gCredPres"), d.gCredPres.Count(), 990);
        break;
    case 211124:
        gerarAutor(*det, d, "HP20", "HP21", "P22", false);
        gerarItensEstoque(*det, d.gPerecimento, "gPerecimento", "HP25", "HP26", "qPerecimento", "uPerecimento",
                          "HP28", "HP29", 15, false);
        break;
    case 211128:
        gerarAutor(*det, d, "HP20", "HP21", "P22", false);
        // This type writes indAceitacao as the enumeration's integer, up to 2 digits, while 212110
        // and 212120 write it through IndAceitacaoToStr as a single character.
        inteiro("P23", "indAceitacao", 1, 2, 1, static_cast<int>(d.getindAceitacao()));
        break;
    case 211130:
        gerarAutor(*det, d, "HP20", "HP21", "P22", false);
        gerarItensEstoque(*det, d.gImobilizacao, "gImobilizacao", "HP25", "HP26", "qImobilizado", "uImobilizado",
                          "HP28", "HP29", 15, false);
        break;
    case 211140:
        gerarAutor(*det, d, "HP20", "HP21", "P22", false);
        gerarItensEstoque(*det, d.gConsumoComb, "gConsumoComb", "HP25", "HP26", "qComb", "uComb", "HP28", "HP29", 15,
                          false);
        break;
    case 211150:
        gerarAutor(*det, d, "HP20", "HP21", "P22", false);
        for (int i = 0; i < d.gCredito.Count(); ++i) {
            const TgCreditoCollectionItem &it = d.gCredito.Items(i);
            TRURoXmlNode *g = det->AppendChild(CreateElement(QStringLiteral("gCredito")));
            g->SetAttribute(QStringLiteral("nItem"), QString::number(it.nItem));
            g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("HP25"), QStringLiteral("vCredIBS"), 1, 15, 1,
                                      it.vCredIBS));
            g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("HP26"), QStringLiteral("vCredCBS"), 1, 15, 1,
                                      it.vCredCBS));
        }
        alertaMaximo(QStringLiteral("gCredito"), d.gCredito.Count(), 990);
        break;
    case 212110: case 212120:
        gerarAutor(*det, d, "P20", "P21", "P22", false);
        texto("P23", "indAceitacao", 1, 1, 1, IndAceitacaoToStr(d.getindAceitacao()));
        break;
    case 790700:
        // The endorsement detail, with its items and their limits, is built in gerarAverbacao.
        gerarAverbacao(*det, ev);
        break;
    default:
        // A type no case handles gets no detail, the same as the types listed at the top.
        return nullptr;
    }
    return det;
}
