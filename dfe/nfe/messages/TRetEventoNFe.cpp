/*
 * Reads an NF-e event message into TRetEventoNFe. LerXml checks the text, hands it to lerMensagem
 * and picks a path by the root element's name: an event with its answer (procEventoNFe, envEvento,
 * the NFeDFe wrapper) goes through lerInfEvento and then lerRetorno, a bare retEnvEvento only
 * through lerRetorno, and a bare evento only through lerInfEvento. lerInfEvento fills the header
 * of InfEvento and passes detEvento to lerDetEvento, which reads the common fields and then the
 * groups chosen by the event code. lerRetorno fills the batch status and adds one retEvento per
 * answered infEvento. Missing parts are reported by throwing inside the callback.
 */
#include "dfe/nfe/messages/TRetEventoNFe.h"

#include "dfe/core/TRURoXmlReader.h"
#include "dfe/nfe/messages/LeituraMensagem.h"

#include <stdexcept>

using namespace kv::mensagemnfe;

namespace {

// Collects the children of no named nome. A null node gives an empty array, so loops over absent
// groups run zero times and the result of filho can be passed without checking.
TRURoXmlNodeArray todos(const TRURoXmlNode *no, const char *nome)
{
    return no ? no->Children().FindAll(QLatin1StringView(nome)) : TRURoXmlNodeArray{};
}

// The items of the tax-reform groups are numbered by their position; the
// nItem attribute is not trusted. Quantity and unit sit inside the item's
// gControleEstoque in every one of these groups, as the writer puts them.
void lerItensEstoque(const TRURoXmlNode *det, const char *tag, TListaEvento<TgItemEstoqueCollectionItem> &lista,
                     const char *qtd, const char *un, bool valoresNoEstoque)
{
    // Items are numbered by position, so the third gPerecimento element gets nItem 3 whatever its
    // attribute says.
    int n = 0;
    for (const TRURoXmlNode *g : todos(det, tag)) {
        TgItemEstoqueCollectionItem &it = lista.New();
        it.nItem = ++n;
        it.vIBS = decimal(g, "vIBS");
        it.vCBS = decimal(g, "vCBS");
        const TRURoXmlNode *e = filho(g, "gControleEstoque");
        // An item without gControleEstoque keeps quantity 0 and an empty unit, but its vIBS and
        // vCBS have already been read.
        if (!e)
            continue;
        it.gControleEstoque.quantidade = decimal(e, qtd);
        it.gControleEstoque.unidade = texto(e, un);
        // Of the calls below, only the supplier-loss event (112130) passes true.
        if (valoresNoEstoque) {
            it.gControleEstoque.vIBS = decimal(e, "vIBS");
            it.gControleEstoque.vCBS = decimal(e, "vCBS");
        }
    }
}

} // namespace

bool TRetEventoNFe::LerXml()
{
    // Cleared first so that a message from an earlier read does not survive a successful one.
    MsgErro.clear();
    // Text of only whitespace is refused before any parsing.
    if (TextoXml.trimmed().isEmpty()) {
        MsgErro = QStringLiteral("Nenhum XML de evento informado");
        return false;
    }
    const bool lido = lerMensagem(TextoXml, [this](const TRURoXmlNode *raiz) {
        if (!raiz)
            return;
        const QString nome = raiz->GetLocalName();
        // Only the first evento child is read; when there is none, reading stops with an
        // exception.
        auto primeiroEvento = [](const TRURoXmlNode *no) {
            const TRURoXmlNode *evento = filho(no, "evento");
            if (!evento)
                throw std::runtime_error("evento ausente");
            return evento;
        };
        // The issuer's signature sits inside the event it signs; a bare
        // answer carries the authority's at its root.
        const TRURoXmlNode *assinado = raiz;
        // lerRetorno then reads the same root again, taking versao, the batch status and any
        // retEvento children from it.
        if (nome == u"procEventoNFe" || nome == u"envEvento") {
            versao = atributo(raiz, "versao");
            assinado = primeiroEvento(raiz);
            lerInfEvento(assinado);
            lerRetorno(*raiz);
        } else if (nome == u"NFeDFe") {
            // The event proper is a procEventoNFe nested inside another procEventoNFe under the
            // root; when it is absent, reading stops with an exception.
            const TRURoXmlNode *interno = filho(filho(raiz, "procEventoNFe"), "procEventoNFe");
            if (!interno)
                throw std::runtime_error("procEventoNFe ausente");
            versao = atributo(interno, "versao");
            assinado = primeiroEvento(interno);
            lerInfEvento(assinado);
            // The batch status is read from the wrapper root, not from the inner procEventoNFe.
            lerRetorno(*raiz);
        } else if (nome == u"retEnvEvento") {
            // Only the answer is read; InfEvento keeps whatever it already held.
            lerRetorno(*raiz);
        } else if (nome == u"evento") {
            lerInfEvento(raiz);
        } else {
            // Another document (a CT-e event, a query answer) would read as
            // an empty event of no type.
            MsgErro = QStringLiteral("O XML não é um evento de NF-e: elemento raiz <%1>").arg(raiz->GetName());
            throw std::runtime_error("raiz desconhecida");
        }
        // The signature is looked for first among the signed event's children, and then at the
        // root when the event is nested. For a bare evento or retEnvEvento, assinado is the root,
        // so there is one lookup.
        const TRURoXmlNode *assinatura = assinado->Children().Find(QStringLiteral("Signature"));
        if (!assinatura && assinado != raiz)
            assinatura = raiz->Children().Find(QStringLiteral("Signature"));
        if (assinatura)
            LerAssinatura(assinatura, signature);
    });
    // The generic message is used only when nothing specific was set, such as the unknown-root
    // message stored before throwing.
    if (!lido && MsgErro.isEmpty())
        MsgErro = QStringLiteral("Falha na leitura do XML do evento");
    return lido;
}

void TRetEventoNFe::lerInfEvento(const TRURoXmlNode *evento)
{
    // Without infEvento, InfEvento keeps its previous values.
    const TRURoXmlNode *inf = filho(evento, "infEvento");
    if (!inf)
        return;
    InfEvento.Id = atributo(inf, "Id");
    // Stored through the setter, so an absent or zero cOrgao lets getcOrgao fall back to the state
    // of the access key.
    InfEvento.setcOrgao(inteiro(inf, "cOrgao"));
    // The current value is the default when tpAmb is absent.
    InfEvento.tpAmb = ambiente(inf, "tpAmb", InfEvento.tpAmb);
    InfEvento.CNPJ = cnpjCpf(inf);
    InfEvento.chNFe = texto(inf, "chNFe");
    InfEvento.dhEvento = dataHora(inf, "dhEvento");
    bool ok = false;
    // The success flag of the conversion is not checked here.
    InfEvento.tpEvento = StrToTipoEvento(ok, texto(inf, "tpEvento"));
    InfEvento.nSeqEvento = inteiro(inf, "nSeqEvento");
    InfEvento.versaoEvento = texto(inf, "verEvento");
    // lerDetEvento returns at once on a null node, so a missing detEvento leaves the detail
    // untouched.
    lerDetEvento(filho(inf, "detEvento"));
}

void TRetEventoNFe::lerDetEvento(const TRURoXmlNode *det)
{
    if (!det)
        return;
    // Lists are filled through New and never cleared, so reading twice into the same object
    // accumulates items.
    TDetEvento &d = InfEvento.detEvento;
    d.descEvento = texto(det, "descEvento");
    d.xCorrecao = texto(det, "xCorrecao");
    // An empty or absent xCondUso stores the standard condition of use through the setter.
    d.setxCondUso(texto(det, "xCondUso"));
    d.nProt = texto(det, "nProt");
    d.xJust = texto(det, "xJust");
    d.cOrgaoAutor = inteiro(det, "cOrgaoAutor");
    d.verAplic = texto(det, "verAplic");
    d.dhEmi = dataHora(det, "dhEmi");
    d.IE = texto(det, "IE");
    d.dhEntrega = dataHora(det, "dhEntrega");
    d.nDoc = texto(det, "nDoc");
    d.xNome = texto(det, "xNome");
    d.latGPS = decimal(det, "latGPS");
    d.longGPS = decimal(det, "longGPS");
    d.hashComprovante = texto(det, "hashComprovante");
    d.dhHashComprovante = dataHora(det, "dhHashComprovante");
    d.nProtEvento = texto(det, "nProtEvento");
    d.idPedidoCancelado = texto(det, "idPedidoCancelado");
    d.dhTentativaEntrega = dataHora(det, "dhTentativaEntrega");
    d.nTentativa = inteiro(det, "nTentativa");
    d.xJustMotivo = texto(det, "xJustMotivo");
    d.hashTentativaEntrega = texto(det, "hashTentativaEntrega");
    d.dhHashTentativaEntrega = dataHora(det, "dhHashTentativaEntrega");

    bool ok = false;
    // These enums are overwritten only when their text is present, so the defaults
    // (taEmpresaEmitente, tnfSaida, tauNenhum) remain otherwise.
    if (const QString s = texto(det, "tpAutor"); !s.isEmpty())
        d.tpAutor = StrToTipoAutor(ok, s);
    if (const QString s = texto(det, "tpNF"); !s.isEmpty())
        d.tpNF = dfStrToTpNF(ok, s);
    if (const QString s = texto(det, "tpAutorizacao"); !s.isEmpty())
        d.tpAutorizacao = StrToTipoAutorizacao(ok, s);
    d.tpMotivo = StrToTipoMotivoInsucesso(ok, texto(det, "tpMotivo"));

    // The invoice totals vNF, vICMS and vST are read from inside dest, together with the
    // recipient's identification.
    if (const TRURoXmlNode *dest = filho(det, "dest")) {
        d.dest.UF = texto(dest, "UF");
        d.dest.CNPJCPF = cnpjCpf(dest);
        d.dest.idEstrangeiro = texto(dest, "idEstrangeiro");
        d.dest.IE = texto(dest, "IE");
        d.vNF = dinheiro(dest, "vNF");
        d.vICMS = dinheiro(dest, "vICMS");
        d.vST = dinheiro(dest, "vST");
    }
    // Only the first autXML element is read, giving at most one item.
    if (const TRURoXmlNode *aut = filho(det, "autXML"))
        d.autXML.New().CNPJCPF = cnpjCpf(aut);
    for (const TRURoXmlNode *no : todos(det, "itemPedido")) {
        TitemPedidoCollectionItem &it = d.itemPedido.New();
        // Unlike the tax-reform items, numItem comes from the attribute. Text that is not a number
        // gives 0 through QString::toInt.
        it.numItem = atributo(no, "numItem").toInt();
        it.qtdeItem = dinheiro(no, "qtdeItem");
    }
    for (const TRURoXmlNode *no : todos(det, "detPag")) {
        TdetPagCollectionItem &p = d.detPag.New();
        // An absent indPag maps to ipNenhum without calling the converter.
        p.indPag = texto(no, "indPag").isEmpty() ? ipNenhum : StrToIndicadorPagamento(texto(no, "indPag"));
        if (const QString s = texto(no, "tPag"); !s.isEmpty())
            p.tPag = StrToFormaPagamento(ok, s);
        p.xPag = texto(no, "xPag");
        p.vPag = dinheiro(no, "vPag");
        p.dPag = data(no, "dPag");
        p.CNPJPag = texto(no, "CNPJPag");
        p.UFPag = texto(no, "UFPag");
        p.CNPJIF = texto(no, "CNPJIF");
        if (const QString s = texto(no, "tBand"); !s.isEmpty())
            p.tBand = StrToBandeiraCartao(ok, s);
        p.cAut = texto(no, "cAut");
        p.CNPJReceb = texto(no, "CNPJReceb");
        p.UFReceb = texto(no, "UFReceb");
    }

    // The event code as a number selects the type-specific groups; for example 110112 reads
    // chNFeRef. Codes not listed here get only the common fields.
    switch (InfEvento.TipoEvento().toInt()) {
    case 110112:
        d.chNFeRef = texto(det, "chNFeRef");
        break;
    case 110001:
        d.tpEventoAut = texto(det, "tpEventoAut");
        d.nProtEvento = texto(det, "nProtEvento");
        break;
    case 112120:
        // The consumption items take their quantity and unit from qtde and unidade in
        // gControleEstoque.
        lerItensEstoque(det, "gConsumo", d.gConsumoZFM, "qtde", "unidade", false);
        break;
    case 112130:
        lerItensEstoque(det, "gPerecimento", d.gPerecimentoForn, "qPerecimento", "uPerecimento", true);
        break;
    case 112140:
        lerItensEstoque(det, "gItemNaoFornecido", d.gItemNaoFornecido, "qNaoFornecida", "uNaoFornecida", false);
        break;
    // Presumed-credit items are numbered by position. A missing IBS or CBS subgroup leaves that
    // pair at zero.
    case 211110: {
        int n = 0;
        for (const TRURoXmlNode *g : todos(det, "gCredPresOper")) {
            TgCredPresCollectionItem &it = d.gCredPres.New();
            it.nItem = ++n;
            it.vBCCredPres = decimal(g, "vBCCredPres");
            if (const TRURoXmlNode *ibs = filho(g, "gIBSCredPres"))
                it.gIBSCredPres = {decimal(ibs, "pCredPres"), decimal(ibs, "vCredPres")};
            if (const TRURoXmlNode *cbs = filho(g, "gCBSCredPres"))
                it.gCBSCredPres = {decimal(cbs, "pCredPres"), decimal(cbs, "vCredPres")};
        }
        break;
    }
    case 211124:
        lerItensEstoque(det, "gPerecimento", d.gPerecimento, "qPerecimento", "uPerecimento", false);
        break;
    case 211128: case 212110: case 212120:
        // An absent or unknown indicator is refused by the converter.
        d.setindAceitacao(StrToIndAceitacao(texto(det, "indAceitacao")));
        break;
    case 211130:
        lerItensEstoque(det, "gImobilizacao", d.gImobilizacao, "qImobilizado", "uImobilizado", false);
        break;
    case 211140:
        lerItensEstoque(det, "gConsumoComb", d.gConsumoComb, "qComb", "uComb", false);
        break;
    case 211150: {
        int n = 0;
        for (const TRURoXmlNode *g : todos(det, "gCredito")) {
            TgCreditoCollectionItem &it = d.gCredito.New();
            it.nItem = ++n;
            it.vCredIBS = decimal(g, "vCredIBS");
            it.vCredCBS = decimal(g, "vCredCBS");
        }
        break;
    }
    case 112150:
        d.dPrevEntrega = data(det, "dPrevEntrega");
        break;
    case 790700:
        // Each itensAverbados element makes one item. Its cEnq codes are collected from enquad,
        // and a missing enquad gives an empty list.
        for (const TRURoXmlNode *g : todos(det, "itensAverbados")) {
            TitemAverbadoEvento &it = d.itensAverbados.New();
            it.dhEmbarque = dataHora(g, "dhEmbarque");
            it.dhAverbacao = dataHora(g, "dhAverbacao");
            it.nDue = texto(g, "nDue");
            it.nItem = inteiro(g, "nItem");
            it.nItemDue = inteiro(g, "nItemDue");
            it.qItem = decimal(g, "qItem");
            it.motAlteracao = inteiro(g, "motAlteracao");
            for (const TRURoXmlNode *codigo : todos(filho(g, "enquad"), "cEnq"))
                it.cEnq.append(LerConteudoNo(codigo, fcTexto).toString());
        }
        break;
    default:
        break;
    }
}

void TRetEventoNFe::lerRetorno(const TRURoXmlNode &no)
{
    // Overwrites the versao already read by LerXml with this node's attribute.
    versao = atributo(&no, "versao");
    idLote = inteiro64(&no, "idLote");
    tpAmb = ambiente(&no, "tpAmb", tpAmb);
    verAplic = texto(&no, "verAplic");
    cOrgao = inteiro(&no, "cOrgao");
    cStat = inteiro(&no, "cStat");
    xMotivo = texto(&no, "xMotivo");
    // A retEvento without infEvento is skipped. Each one kept stores the raw infEvento in XML,
    // besides its parsed fields.
    for (const TRURoXmlNode *ret : todos(&no, "retEvento")) {
        const TRURoXmlNode *inf = filho(ret, "infEvento");
        if (!inf)
            continue;
        TRetInfEvento &r = retEvento.New().RetInfEvento;
        r.XML = inf->GetOuterXml();
        r.Id = atributo(inf, "Id");
        r.tpAmb = ambiente(inf, "tpAmb", r.tpAmb);
        r.verAplic = texto(inf, "verAplic");
        r.cOrgao = inteiro(inf, "cOrgao");
        r.cStat = inteiro(inf, "cStat");
        r.xMotivo = texto(inf, "xMotivo");
        r.chNFe = texto(inf, "chNFe");
        bool ok = false;
        r.tpEvento = StrToTipoEvento(ok, texto(inf, "tpEvento"));
        r.xEvento = texto(inf, "xEvento");
        r.nSeqEvento = inteiro(inf, "nSeqEvento");
        r.CNPJDest = texto(inf, "CNPJDest");
        // When CNPJDest is empty or absent, the recipient's CPF is stored in the same field.
        if (r.CNPJDest.isEmpty())
            r.CNPJDest = texto(inf, "CPFDest");
        r.emailDest = texto(inf, "emailDest");
        r.cOrgaoAutor = inteiro(inf, "cOrgaoAutor");
        r.dhRegEvento = dataHora(inf, "dhRegEvento");
        r.nProt = texto(inf, "nProt");
        // Every pending access key is appended, in document order.
        for (const TRURoXmlNode *pend : todos(inf, "chNFePend"))
            r.chNFePend.append(LerConteudoNo(pend, fcTexto).toString());
    }
}
