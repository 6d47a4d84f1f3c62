/*
 * Maps CT-e event types to the text shown for them, and some types to a record that pairs the type
 * with two strings, the second of which may be null. Each lookup scans its constant table in order
 * and returns the first entry whose type matches. An unlisted type gets an empty string or a null
 * pointer. The file also returns the fixed usage-conditions text of the correction letter. It
 * implements the TInfEvento accessors, where the issuing-body code falls back to the first two
 * digits of the CT-e key when no code was stored.
 */
#include "dfe/cte/messages/EventoCTe.h"

#include "dfe/core/ConversaoDFe.h"

namespace cte {

namespace {

// One row of the description table: an event type and its Latin-1 text. The text is converted to
// QString only when it is looked up.
struct DescricaoEvento
{
    TdfTpEvento tipo;
    const char *descricao;
};

// Written as the authority's lists spell them.
const DescricaoEvento kDescricoes[] = {
    {teCCe, "Carta de Correcao"},
    {teCancelamento, "Cancelamento"},
    {teManifDestConfirmacao, "Confirmacao da Operacao"},
    {teManifDestCiencia, "Ciencia da Operacao"},
    {teManifDestDesconhecimento, "Resultonhecimento da Operacao"},
    {teManifDestOperNaoRealizada, "Operacao nao Realizada"},
    {teEncerramento, "Encerramento"},
    {teEPEC, "EPEC"},
    {teInclusaoCondutor, "Inclusao Condutor"},
    {teMultiModal, "Registro Multimodal"},
    {teRegistroPassagem, "Registro de Passagem"},
    {teRegistroPassagemBRId, "Registro de Passagem BRId"},
    {teEPECNFe, "EPEC"},
    {teRegistroCTe, "CT-e Autorizado para NF-e"},
    {teRegistroPassagemNFeCancelado, "Registro de Passagem para NF-e Cancelado"},
    {teRegistroPassagemNFeRFID, "Registro de Passagem para NF-e RFID"},
    {teCTeCancelado, "CT-e Cancelado"},
    {teMDFeCancelado, "MDF-e Cancelado"},
    {teMDFeCancelado2, "MDF-e Cancelado"},
    {teVistoriaSuframa, "Vistoria SUFRAMA"},
    {teConfInternalizacao, "Confirmacao de Internalizacao da Mercadoria na SUFRAMA"},
    {teCTeAutorizado, "CT-e Autorizado"},
    {teMDFeAutorizado, "MDF-e Autorizado"},
    {teMDFeAutorizado2, "MDF-e Autorizado"},
    {tePrestDesacordo, "Prestacao do Servico em Desacordo"},
    {teGTV, "Informacoes da GTV"},
    {teAutCteComplementar, "Autorizado CTe Complemetnar"},
    {teCancCteComplementar, "Cancelado CTe Complementar"},
    {teCTeSubstituicao, "CTe de Substituicao"},
    {teCTeAnulacao, "CTe de Anulacao"},
    {teLiberacaoEPEC, "Liberacao de EPEC"},
    {teLiberacaoPrazoCanc, "Liberacao Prazo Cancelamento"},
    {teAutorizadoRedespacho, "Autorizado Redespacho"},
    {teAutorizadoRedespIntermed, "Autorizado Redespacho Intermediario"},
    {teAutorizadoSubcontratacao, "Autorizado Subcontratacao"},
    {teAutorizadoServMultimodal, "Autorizado Servico Vinculado Multimodal"},
    {teComprEntrega, "Comprovante de Entrega do CT-e"},
    {teCancComprEntrega, "Cancelamento do Comprovante de Entrega do CT-e"},
    {teCancPrestDesacordo, "Cancelamento Prestacao do Servico em Desacordo"},
    {teInsucessoEntregaCTe, "Insucesso na Entrega do CT-e"},
    {teCancInsucessoEntregaCTe, "Cancelamento do Insucesso de Entrega do CT-e"},
    {teVinculoPagamento, "Vinculacao do Pagamento"},
    {teCancVinculoPgto, "Cancelamento da vinculacao do pagamento"},
};

// Only these types have a detail record. DetalheDoEventoCTe returns null for every other type, so
// callers must check the pointer before use. Three rows carry null as their last string.
const DetalheEventoCTe kDetalhes[] = {
    {teCCe, "evCCeCTe", "HP19"},
    {teCancelamento, "evCancCTe", "EP02"},
    {teEPEC, "evEPECCTe", "EP02"},
    {teMultiModal, "evRegMultimodal", "HP19"},
    {teRegistroPassagem, "evCTeRegPassagem", nullptr},
    {tePrestDesacordo, "evPrestDesacordo", "EP02"},
    {teGTV, "evGTV", "EP02"},
    {teMDFeAutorizado2, "evCTeAutorizadoMDFe", nullptr},
    {teComprEntrega, "evCECTe", "EP02"},
    {teCancComprEntrega, "evCancCECTe", "IP02"},
    {teCancPrestDesacordo, "evCancPrestDesacordo", "EP02"},
    {teInsucessoEntregaCTe, "evIECTe", "EP02"},
    {teCancInsucessoEntregaCTe, "evCancIECTe", "IP02"},
    {teRegistroPassagemMDFe, "evCTeRegPassagemAutoMDFe", nullptr},
    {teVinculoPagamento, "evVincPgto", "EP02"},
    {teCancVinculoPgto, "evCancVincPgto", "EP02"},
};

} // namespace

// Linear scan that returns the address of the table row itself. The row is static, so the pointer
// stays valid for the whole program and must not be freed.
const DetalheEventoCTe *DetalheDoEventoCTe(TdfTpEvento tipo)
{
    for (const DetalheEventoCTe &d : kDetalhes) {
        if (d.tipo == tipo)
            return &d;
    }
    return nullptr;
}

// Returns the same constant correction-letter conditions text on every call, whatever the object's
// state.
QString TDetEvento::CondicaoUsoCTe()
{
    return QStringLiteral(
        "A Carta de Correcao e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao "
        "de carta de correcao, para regularizacao de erro ocorrido na emissao de documentos fiscais relativos a "
        "prestacao de servico de transporte, desde que o erro nao esteja relacionado com: I - as variaveis que "
        "determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de preco, quantidade, valor "
        "da prestacao;II - a correcao de dados cadastrais que implique mudanca do emitente, tomador, remetente ou "
        "do destinatario;III - a data de emissao ou de saida.");
}

// The first match wins. teEPEC and teEPECNFe are separate keys that happen to share the text
// "EPEC", as do the two MDF-e pairs. An unlisted type returns an empty QString, not an error.
QString DescricaoTipoEventoCTe(TdfTpEvento tipo)
{
    for (const DescricaoEvento &d : kDescricoes) {
        if (d.tipo == tipo)
            return QString::fromLatin1(d.descricao);
    }
    return QString();
}

// Any nonzero stored code is returned as is. Only a zero falls back to the key.
int TInfEvento::getcOrgao() const
{
    if (m_cOrgao != 0)
        return m_cOrgao;
    bool ok = false;
    // Example: a key starting with "35" yields 35. An empty or non-numeric start fails the
    // conversion and yields 0, the same as "unknown".
    const int codigo = chCTe.left(2).toInt(&ok);
    return ok ? codigo : 0;
}

// Text form of tpEvento via the shared conversion in ConversaoDFe.
QString TInfEvento::TipoEvento() const { return dfTpEventoToStr(tpEvento); }

// Same table lookup as DescricaoTipoEventoCTe, so an event type absent from the table gives an
// empty description.
QString TInfEvento::DescEvento() const { return DescricaoTipoEventoCTe(tpEvento); }

} // namespace cte
