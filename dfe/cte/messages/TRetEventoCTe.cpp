/*
 * LerXml passes XmlRetorno to lerResposta with a lambda that chooses the reading by the root's
 * local name. A processed event reads its version, then its request, then each answer. A bare
 * answer reads only answers, and a bare request reads only the request. lerRequisicao fills
 * InfEvento and signature and hands detEvento to lerDetalhe, which picks the event's own element
 * from the tpEvento just read. lerRetorno appends one retEvento item per answer and copies its
 * tpAmb, cStat and xMotivo onto the object, so those fields hold the last answer read.
 */
#include "dfe/cte/messages/TRetEventoCTe.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/TRURoXmlReader.h"
#include "dfe/cte/messages/LeituraMensagemCTe.h"
#include "platform/util/Texto.h"

namespace cte {

using namespace leitura;

namespace {

TdfTpEvento tipoEvento(const TRURoXmlNode *no, const char *nome)
{
    bool ok = false;
    // The ok flag is discarded, so whatever StrToTipoEventoCTe returns for unknown text is stored
    // as the type.
    return StrToTipoEventoCTe(ok, texto(no, nome));
}

void lerParte(const TRURoXmlNode *no, TInfRemDest &parte)
{
    // A missing group leaves parte as it was; nothing is cleared, so values from an earlier
    // reading remain.
    if (!no)
        return;
    parte.CNPJCPF = LerCNPJCPF(no);
    parte.IE = texto(no, "IE");
    parte.UF = texto(no, "UF");
    parte.xNome = texto(no, "xNome");
}

// An attribute's digits as a number; 0 when there are none or too many.
int inteiroDoAtributo(const TRURoXmlNode *no, const char *nome)
{
    bool ok = false;
    // Non-digits are dropped before converting, so an attribute such as "02" gives 2. A digit run
    // too long for int fails toInt and gives 0.
    const int valor = kv::somenteDigitos(atributo(no, nome)).toInt(&ok);
    return ok ? valor : 0;
}

} // namespace

bool TRetEventoCTe::LerXml()
{
    return lerResposta(XmlRetorno, MsgErro, [this](const TRURoXmlNode &raiz) {
        const QString nome = raiz.GetLocalName();
        if (nome == u"procEventoCTe") {
            versao = atributo(&raiz, "versao");
            // The request may be named eventoCTe or evento. If neither is present, the reading
            // fails before any request field is touched.
            const TRURoXmlNode *evento = filho(&raiz, "eventoCTe");
            if (!evento)
                evento = filho(&raiz, "evento");
            if (!evento)
                throw kv::BaseException(QStringLiteral("O evento processado não contém o pedido do evento (eventoCTe)"));
            lerRequisicao(*evento);
            // The answer group is optional, so a processed event without one still reads its
            // request and succeeds.
            if (const TRURoXmlNode *retorno = filho(&raiz, "retEventoCTe")) {
                for (const TRURoXmlNode *inf : retorno->Children().FindAllByLocalName(QStringLiteral("infEvento")))
                    lerRetorno(*inf);
            }
        } else if (nome == u"retEventoCTe") {
            for (const TRURoXmlNode *inf : raiz.Children().FindAllByLocalName(QStringLiteral("infEvento")))
                lerRetorno(*inf);
        } else if (nome == u"eventoCTe" || nome == u"evento") {
            lerRequisicao(raiz);
        } else {
            // Another document (an NF-e event, a query answer) would read
            // as an empty event of no type.
            throw kv::BaseException(
                QStringLiteral("O XML não é um evento de CT-e: elemento raiz <%1>").arg(raiz.GetName()));
        }
    });
}

void TRetEventoCTe::lerRequisicao(const TRURoXmlNode &evento)
{
    // The author's signature sits inside the request it signs.
    LerAssinatura(filho(&evento, "Signature"), signature);
    const TRURoXmlNode *inf = filho(&evento, "infEvento");
    // Without infEvento, InfEvento keeps its previous contents.
    if (!inf)
        return;
    InfEvento.Id = atributo(inf, "Id");
    InfEvento.tpAmb = ambiente(inf, "tpAmb");
    InfEvento.setcOrgao(inteiro(inf, "cOrgao"));
    InfEvento.CNPJ = LerCNPJCPF(inf);
    InfEvento.chCTe = texto(inf, "chCTe");
    InfEvento.dhEvento = dataHora(inf, "dhEvento");
    // tpEvento must be set before lerDetalhe runs, because lerDetalhe chooses the child element
    // from it.
    InfEvento.tpEvento = tipoEvento(inf, "tpEvento");
    InfEvento.nSeqEvento = inteiro(inf, "nSeqEvento");
    if (const TRURoXmlNode *det = filho(inf, "detEvento")) {
        InfEvento.versaoEvento = atributo(det, "versaoEvento");
        lerDetalhe(*det);
    }
}

void TRetEventoCTe::lerDetalhe(const TRURoXmlNode &detalhe)
{
    const DetalheEventoCTe *tipo = DetalheDoEventoCTe(InfEvento.tpEvento);
    // An unknown event type, or a detail without that type's element, leaves detEvento untouched.
    const TRURoXmlNode *ev = tipo ? filho(&detalhe, tipo->elemento) : nullptr;
    if (!ev)
        return;
    TDetEvento &d = InfEvento.detEvento;
    // ok is shared by every conversion below and is never checked, so a failed conversion stores
    // the converter's result silently.
    bool ok = false;
    d.descEvento = texto(ev, "descEvento");
    d.nProt = texto(ev, "nProt");
    // The protocol of the disagreement that a cancellation withdraws.
    if (d.nProt.isEmpty())
        d.nProt = texto(ev, "nProtEvPrestDes");
    d.xJust = texto(ev, "xJust");
    d.vICMS = dinheiro(ev, "vICMS");
    d.vICMSST = dinheiro(ev, "vICMSST");
    d.vTPrest = dinheiro(ev, "vTPrest");
    d.vCarga = dinheiro(ev, "vCarga");
    // The EPEC names its taker in a group of its own.
    const TRURoXmlNode *tomador = ev;
    // For an EPEC, the taker fields are read from toma4, or from toma04 when toma4 is absent;
    // other types read them directly from the event element.
    if (InfEvento.tpEvento == teEPEC) {
        tomador = filho(ev, "toma4");
        if (!tomador)
            tomador = filho(ev, "toma04");
    }
    d.toma = StrTotoma(ok, texto(tomador, "toma"));
    d.UF = texto(tomador, "UF");
    d.CNPJCPF = LerCNPJCPF(tomador);
    d.IE = texto(tomador, "IE");
    d.modal = dfStrToTpModal(ok, texto(ev, "modal"));
    d.UFIni = texto(ev, "UFIni");
    d.UFFim = texto(ev, "UFFim");
    // What the writer writes comes back: the EPEC's kind and planned issue
    // and the multimodal registration text.
    d.tpCTe = StrTotpCTe(ok, texto(ev, "tpCTe"));
    d.dhEmi = dataHora(ev, "dhEmi");
    d.xRegistro = texto(ev, "xRegistro");
    d.xOBS = texto(ev, "xOBS");
    // Both spellings of the observation tag are accepted; xOBS wins when both are present.
    if (d.xOBS.isEmpty())
        d.xOBS = texto(ev, "xObs");
    d.dhEntrega = dataHora(ev, "dhEntrega");
    d.nDoc = texto(ev, "nDoc");
    d.xNome = texto(ev, "xNome");
    d.latitude = decimal(ev, "latitude");
    d.longitude = decimal(ev, "longitude");
    d.hashEntrega = texto(ev, "hashEntrega");
    d.dhHashEntrega = dataHora(ev, "dhHashEntrega");
    d.nProtCE = texto(ev, "nProtCE");
    d.dhTentativaEntrega = dataHora(ev, "dhTentativaEntrega");
    d.nTentativa = inteiro(ev, "nTentativa");
    d.tpMotivo = StrTotpMotivo(ok, texto(ev, "tpMotivo"));
    d.xJustMotivo = texto(ev, "xJustMotivo");
    d.hashTentativaEntrega = texto(ev, "hashTentativaEntrega");
    d.dhHashTentativaEntrega = dataHora(ev, "dhHashTentativaEntrega");
    d.nProtIE = texto(ev, "nProtIE");

    // Items are appended with New, so reading a second document adds to the lists already filled.
    for (const TRURoXmlNode *no : todos(ev, "infCorrecao")) {
        TInfCorrecaoCollectionItem &c = *d.infCorrecao.New();
        c.grupoAlterado = texto(no, "grupoAlterado");
        c.campoAlterado = texto(no, "campoAlterado");
        c.valorAlterado = texto(no, "valorAlterado");
        c.nroItemAlterado = inteiro(no, "nroItemAlterado");
    }
    for (const TRURoXmlNode *no : todos(ev, "infGTV")) {
        TInfGTVCollectionItem &g = *d.infGTV.New();
        g.nDoc = texto(no, "nDoc");
        g.id = texto(no, "id");
        g.serie = texto(no, "serie");
        g.subserie = texto(no, "subserie");
        g.dEmi = data(no, "dEmi");
        g.nDV = inteiro(no, "nDV");
        g.qCarga = dinheiro(no, "qCarga");
        g.placa = texto(no, "placa");
        g.UF = texto(no, "UF");
        g.RNTRC = texto(no, "RNTRC");
        // Each species is read only inside its own infGTV, so species stay attached to the right
        // GTV.
        for (const TRURoXmlNode *e : todos(no, "infEspecie")) {
            TInfEspecieCollectionItem &especie = *g.infEspecie.New();
            especie.tpEspecie = StrTotpEspecie(ok, texto(e, "tpEspecie"));
            especie.vEspecie = dinheiro(e, "vEspecie");
        }
        lerParte(filho(no, "rem"), g.rem);
        lerParte(filho(no, "dest"), g.dest);
    }
    for (const TRURoXmlNode *no : todos(ev, "infEntrega"))
        d.infEntrega.New()->chNFe = texto(no, "chNFe");
    if (const TRURoXmlNode *mdfe = filho(ev, "MDFe")) {
        d.MDFe.chMDFe = texto(mdfe, "chMDFe");
        d.MDFe.modal = dfStrToTpModal(ok, texto(mdfe, "modal"));
        d.MDFe.dhEmi = dataHora(mdfe, "dhEmi");
        d.MDFe.nProt = texto(mdfe, "nProt");
        d.MDFe.dhRecbto = dataHora(mdfe, "dhRecbto");
    }
    lerParte(filho(ev, "emit"), d.emit_);
    d.cUFTransito = inteiro(ev, "cUFTransito");
    d.cUnidFiscal = inteiro(ev, "cUnidFiscal");
    d.xUnidFiscal = texto(ev, "xUnidFiscal");
    d.dhPass = dataHora(ev, "dhPass");
    d.CPFFunc = texto(ev, "CPFFunc");
    d.xFunc = texto(ev, "xFunc");
    d.tpTransm = texto(ev, "tpTransm");
    d.tpSentido = texto(ev, "tpSentido");
    d.placa = texto(ev, "placa");
    d.SegCodBarras = texto(ev, "SegCodBarras");
    d.chMDFe = texto(ev, "chMDFe");
    d.nProtVincPgto = texto(ev, "nProtVincPgto");
    if (const TRURoXmlNode *pgto = filho(ev, "pgto")) {
        // nPag and idTransacao are attributes of pgto, not child elements.
        d.pgto.nPag = inteiroDoAtributo(pgto, "nPag");
        d.pgto.idTransacao = atributo(pgto, "idTransacao");
        d.pgto.tpMeioPgto = texto(pgto, "tpMeioPgto");
        d.pgto.CNPJReceb = texto(pgto, "CNPJReceb");
        d.pgto.CNPJBasePSP = texto(pgto, "CNPJBasePSP");
    }
}

void TRetEventoCTe::lerRetorno(const TRURoXmlNode &inf)
{
    TRetInfEvento &r = retEvento.New()->RetInfEvento;
    // The answer's whole element text is kept alongside the parsed fields.
    r.XML = inf.GetOuterXml();
    r.Id = atributo(&inf, "Id");
    r.tpAmb = ambiente(&inf, "tpAmb");
    r.verAplic = texto(&inf, "verAplic");
    r.cOrgao = inteiro(&inf, "cOrgao");
    r.cStat = inteiro(&inf, "cStat");
    r.xMotivo = texto(&inf, "xMotivo");
    r.chCTe = texto(&inf, "chCTe");
    r.tpEvento = tipoEvento(&inf, "tpEvento");
    r.xEvento = texto(&inf, "xEvento");
    r.nSeqEvento = inteiro(&inf, "nSeqEvento");
    r.CNPJDest = texto(&inf, "CNPJDest");
    r.dhRegEvento = dataHora(&inf, "dhRegEvento");
    r.nProt = texto(&inf, "nProt");
    // These overwrite the object-level fields on every answer, so after several answers they
    // reflect the last one in document order.
    tpAmb = r.tpAmb;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
}

} // namespace cte
