// The reader's frame (roots, protocol, infCte with its Id and versao, the
// choice of the kind), its value conversions, and the groups the kinds
// share: ide, compl, the parties and their addresses, autXML, infRespTec,
// pgtoVinc, infCTeSupl and the signature.

#include "dfe/cte/TCTeXmlReader.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/TSignature.h"
#include "dfe/cte/FilhosXml.h"
#include "dfe/cte/TCTe.h"
#include "platform/util/BaseException.h"
#include "platform/util/Datas.h"
#include "platform/util/Numeros.h"
#include "platform/util/Texto.h"

#include <QTime>

#include <optional>

namespace cte {

namespace {

// The processed forms: the root, and the element of the document it wraps.
struct FormaProcessada
{
    const char *raiz;
    const char *documento;
};
const FormaProcessada lxProcessadas[] = {
    {"cteProc", "CTe"}, {"cteOSProc", "CTeOS"}, {"cteSimpProc", "CTeSimp"}, {"GTVeProc", "GTVe"}};

// The attribute of that exact name, or nothing.
const TRURoXmlAttribute *lxAtributo(const TRURoXmlNode *no, const char *nome)
{
    // A null node gives null, so callers can pass the result of a lookup that found nothing. The
    // name must match exactly, prefix included.
    return no ? no->Attributes().Find(QLatin1StringView(nome)) : nullptr;
}

// "4.00", "4,00" and " 1.234,5 " read as numbers: both separators count, and
// only the last of several is kept.
double lxVersao(const QString &texto)
{
    // Text that yields no number, such as an empty attribute, raises EConvertError with the
    // trimmed text in its message. Otherwise the number comes back as read, so "4,00" gives 4.
    const std::optional<double> v = kv::lerNumeroLeniente(texto);
    if (!v)
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(kv::aparar(texto)));
    return *v;
}

// A whole number in the attribute's or element's text, as the run time
// converts one; anything else raises.
int lxInteiroEstrito(const QString &texto)
{
    bool ok = false;
    // Base 10 only. Empty text, any stray character, or a value beyond the range of int leaves ok
    // false and raises, quoting the text untrimmed.
    const int v = texto.toInt(&ok, 10);
    if (!ok)
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return v;
}

} // namespace

// The target may still be null here; LerXml refuses to read until one is set.
TCTeXmlReader::TCTeXmlReader(TCTe *ACTe)
    : CTe(ACTe)
{
}

TCTeXmlReader::~TCTeXmlReader() = default;

// ---------------------------------------------------------------- values

QString TCTeXmlReader::Texto(const TRURoXmlNode *no)
{
    return ObterConteudo(no, fcTexto).toString();
}

int TCTeXmlReader::Inteiro(const TRURoXmlNode *no)
{
    return ObterConteudo(no, fcInteiro).toInt();
}

int TCTeXmlReader::InteiroEstrito(const TRURoXmlNode *no)
{
    return lxInteiroEstrito(Texto(no));
}

kv::DecimalFixo TCTeXmlReader::Decimal(const TRURoXmlNode *no)
{
    const double v = ObterConteudo(no, fcDecimal4).toDouble();
    // A zero reading gives a default-built DecimalFixo rather than one converted from 0.0.
    return v == 0 ? kv::DecimalFixo() : kv::DecimalFixo::deDouble(v);
}

double TCTeXmlReader::Real(const TRURoXmlNode *no)
{
    return ObterConteudo(no, fcDecimal10).toDouble();
}

QDateTime TCTeXmlReader::Data(const TRURoXmlNode *no)
{
    return ObterConteudo(no, fcData).toDateTime();
}

QDateTime TCTeXmlReader::DataHora(const TRURoXmlNode *no)
{
    return ObterConteudo(no, fcDataHora).toDateTime();
}

QDateTime TCTeXmlReader::Hora(const TRURoXmlNode *no)
{
    // An empty text means "not informed" and gives a null date-time. Any other time lies on
    // kv::dataZero, so "14:30:00" becomes that zero date at 14:30, as the model's convention asks.
    if (Texto(no).isEmpty())
        return QDateTime();
    return QDateTime(kv::dataZero(), ObterConteudo(no, fcHora).toTime());
}

// ---------------------------------------------------------------- frame

bool TCTeXmlReader::LerXml()
{
    // Both checks come before the parse, so a failed call leaves the document and the target
    // untouched.
    if (!CTe)
        throw kv::BaseException(QStringLiteral("Destino não informado, informe a classe [TCTe] de destino."));
    if (Arquivo.isEmpty())
        throw kv::BaseException(QStringLiteral("Arquivo Xml do CTe não carregado."));

    // Cleared first, so a second reading on the same reader starts from a fresh tree.
    Document()->Clear();
    Document()->LoadFromXml(Arquivo);

    const TRURoXmlNode *raiz = Document()->Root();
    const QString nomeRaiz = nomeCompleto(raiz);
    // A bare document, with CTe, CTeOS, CTeSimp or GTVe as its root, is read as it stands; a
    // processed root replaces this with the wrapped element below.
    const TRURoXmlNode *documento = raiz;
    // The key of the protocol this reading found, if any.
    std::optional<QString> chaveProtocolo;
    // The roots in the table all differ, so at most one matches, and the break ends the search.
    for (const FormaProcessada &forma : lxProcessadas) {
        if (nomeRaiz != QLatin1StringView(forma.raiz))
            continue;
        const FilhosXml filhos(raiz);
        // Returns false when protCTe or its infProt is absent. The key then stays unset and no key
        // check follows.
        if (LerProtCTe(filhos.filho("protCTe"), CTe->protCTe))
            chaveProtocolo = kv::aparar(CTe->protCTe.chCTe);
        // A signature covers one document: with two, the one checked and
        // the one read could differ.
        if (filhos.todos(forma.documento).size() > 1)
            throw kv::BaseException(QStringLiteral("Arquivo Xml incorreto: mais de um elemento %1.")
                                        .arg(QLatin1StringView(forma.documento)));
        // A processed root without its document element gives null here. Nothing is gathered from
        // it, and the missing infCte raises below.
        documento = filhos.filho(forma.documento);
        break;
    }

    const FilhosXml doc(documento);
    // infCte and the groups after it are found by local name, so their prefix does not matter.
    const TRURoXmlNode *inf = doc.filho("infCte");
    if (!inf)
        throw kv::BaseException(QStringLiteral("Arquivo Xml incorreto."));
    if (doc.todos("infCte").size() > 1)
        throw kv::BaseException(QStringLiteral("Arquivo Xml incorreto: mais de um elemento infCte."));

    const TRURoXmlAttribute *id = lxAtributo(inf, "Id");
    if (!id)
        throw kv::BaseException(QStringLiteral("Não encontrei o atributo: Id."));
    // Stored before the key check, so the check compares against the Id just read.
    CTe->infCte.Id = id->GetContent();
    // A protocol of another key would make this document pass for
    // authorised.
    if (chaveProtocolo && !chaveProtocolo->isEmpty() && *chaveProtocolo != ExtrairChaveAcesso(CTe->infCte.Id))
        throw kv::BaseException(
            QStringLiteral("Arquivo Xml incorreto: o protocolo de autorização é da chave %1, não da chave do CT-e %2.")
                .arg(*chaveProtocolo, ExtrairChaveAcesso(CTe->infCte.Id)));
    const TRURoXmlAttribute *versao = lxAtributo(inf, "versao");
    if (!versao)
        throw kv::BaseException(QStringLiteral("Não encontrei o atributo: versão."));
    // The version is the attribute on infCte. A text that is not a number raises from lxVersao.
    CTe->infCte.versao = lxVersao(versao->GetContent());

    // Body first, then infCTeSupl and Signature, which are siblings of infCte inside the document
    // element rather than its children.
    LerCorpo(FilhosXml(inf));
    LerInfCTeSupl(doc.filho("infCTeSupl"));
    LerSignature(doc.filho("Signature"), CTe->Signature);
    // Every failure raises, so a return is always true.
    return true;
}

void TCTeXmlReader::LerCorpo(const FilhosXml &infCte)
{
    // ide goes first because tpCTe and mod choose the branch below. Without an ide group, both
    // keep whatever the target already held.
    LerIde(infCte.filho("ide"), CTe->ide);
    const TtpCTe tipo = CTe->ide.tpCTe;

    LerCompl(infCte.filho("compl"), CTe->compl_);
    LerEmit(infCte.filho("emit"));
    // The GTV-e is recognised by tpCTe, not by model 64.
    if (tipo == tcGTVe) {
        LerParte(infCte.filho("rem"), CTe->rem, "enderReme", &TRem::enderReme);
        LerParte(infCte.filho("dest"), CTe->dest, "enderDest", &TDest::enderDest);
        LerEndereco(infCte.filho("origem"), CTe->origem);
        LerEndereco(infCte.filho("destino"), CTe->destino);
        LerDetGTV(infCte.filho("detGTV"));
    } else if (tipo == tcSimplificado || tipo == tcSubstSimplificado) {
        LerToma(infCte.filho("toma"));
        LerInfCarga(infCte.filho("infCarga"), CTe->infCarga);
        LerDet(infCte);
        LerInfModalSimp(infCte.filho("infModal"));
        LerCobr(infCte.filho("cobr"), CTe->cobr);
        LerInfCteSub(infCte.filho("infCteSub"), CTe->infCteSub);
        LerImp(infCte.filho("imp"), CTe->imp);
        // filhoCompleto matches only an unprefixed pgtoVinc, while the other groups match by local
        // name.
        LerPgtoVinc(infCte.filhoCompleto("pgtoVinc"));
        LerTotal(infCte.filho("total"));
    } else {
        // Any model other than 57 reads the taker group instead of the four parties, and skips the
        // annulment group.
        const bool os = CTe->ide.mod != 57;
        if (os) {
            LerToma(infCte.filho("toma"));
        } else {
            LerParte(infCte.filho("rem"), CTe->rem, "enderReme", &TRem::enderReme);
            LerParte(infCte.filho("exped"), CTe->exped, "enderExped", &TExped::enderExped);
            LerParte(infCte.filho("receb"), CTe->receb, "enderReceb", &TReceb::enderReceb);
            LerParte(infCte.filho("dest"), CTe->dest, "enderDest", &TDest::enderDest);
        }
        LerVPrest(infCte.filho("vPrest"), CTe->vPrest);
        LerImp(infCte.filho("imp"), CTe->imp);
        LerPgtoVinc(infCte.filhoCompleto("pgtoVinc"));
        LerInfCTeNorm(infCte.filho("infCTeNorm"), CTe->infCTeNorm);
        // Given the whole child list, since layout 4.00 allows several complemented CT-e.
        LerInfCteComp(infCte);
        if (!os)
            LerInfCteAnu(infCte.filho("infCteAnu"));
    }
    // autXML and infRespTec are read for every kind.
    LerAutXML(infCte);
    LerInfRespTec(infCte.filho("infRespTec"));
}

bool TCTeXmlReader::LerProtCTe(const TRURoXmlNode *no, TProcCTe &p)
{
    // A null node gathers nothing, so an absent protocol returns false and leaves the model as it
    // was.
    const FilhosXml prot(no);
    const TRURoXmlNode *inf = prot.filho("infProt");
    if (!inf)
        return false;
    const FilhosXml g(inf);
    p.tpAmb = Codigo(g.filho("tpAmb"), StrToTipoAmbiente);
    p.verAplic = Texto(g.filho("verAplic"));
    p.chCTe = Texto(g.filho("chCTe"));
    p.dhRecbto = DataHora(g.filho("dhRecbto"));
    p.nProt = Texto(g.filho("nProt"));
    p.digVal = Texto(g.filho("digVal"));
    p.cStat = Inteiro(g.filho("cStat"));
    p.xMotivo = Texto(g.filho("xMotivo"));
    // The protocol's identifier and version belong to it as much as its
    // fields: a processed document rebuilt from the model keeps them.
    const TRURoXmlAttribute *id = lxAtributo(inf, "Id");
    // Cleared when absent, so an Id from an earlier reading does not linger.
    p.Id = id ? id->GetContent() : QString();
    // The version is the attribute of protCTe itself, not of infProt.
    p.versao = LerConteudoAtributo(lxAtributo(no, "versao"));
    // The authority's message: in infProt when a document carries it there,
    // else in infFisco beside it, where the processed-document builder
    // writes it.
    const FilhosXml fisco(prot.filho("infFisco"));
    // If infProt has either cMsg or xMsg, both are read from it; otherwise both come from
    // infFisco. An absent infFisco gathered nothing, so both then read as absent.
    const FilhosXml &mensagem = g.filho("cMsg") || g.filho("xMsg") ? g : fisco;
    p.cMsg = Inteiro(mensagem.filho("cMsg"));
    p.xMsg = Texto(mensagem.filho("xMsg"));
    return true;
}

// ---------------------------------------------------------------- identification

void TCTeXmlReader::LerIde(const TRURoXmlNode *no, TIde &ide)
{
    if (!no)
        return;
    const FilhosXml g(no);
    ide.cUF = Inteiro(g.filho("cUF"));
    ide.cCT = Inteiro(g.filho("cCT"));
    // CFOP, mod and serie are strict: text that is not a whole number raises EConvertError, and
    // mod steers LerCorpo.
    ide.CFOP = InteiroEstrito(g.filho("CFOP"));
    ide.natOp = Texto(g.filho("natOp"));
    ide.mod = InteiroEstrito(g.filho("mod"));
    ide.serie = InteiroEstrito(g.filho("serie"));
    ide.nCT = Inteiro(g.filho("nCT"));
    ide.dhEmi = DataHora(g.filho("dhEmi"));
    ide.tpImp = Codigo(g.filho("tpImp"), StrToTipoImpressao);
    ide.tpEmis = Codigo(g.filho("tpEmis"), StrToTipoEmissao);
    ide.cDV = Inteiro(g.filho("cDV"));
    ide.tpAmb = Codigo(g.filho("tpAmb"), StrToTipoAmbiente);
    ide.tpCTe = Codigo(g.filho("tpCTe"), StrTotpCTe);
    // The GTV-e's identification has no emission process: requiring it
    // would refuse every GTV-e.
    CodigoSePresente(g.filho("procEmi"), StrToProcessoEmissao, ide.procEmi);
    ide.verProc = Texto(g.filho("verProc"));
    // Only the exact text "1" gives indSim. Anything else, including an absent element, gives
    // indNao.
    ide.indGlobalizado = Texto(g.filho("indGlobalizado")) == QLatin1StringView("1") ? indSim : indNao;
    ide.refCTE = Texto(g.filho("refCTE"));
    ide.cMunEnv = Inteiro(g.filho("cMunEnv"));
    ide.xMunEnv = Texto(g.filho("xMunEnv"));
    ide.UFEnv = Texto(g.filho("UFEnv"));
    ide.modal = Codigo(g.filho("modal"), StrToModal);
    ide.tpServ = Codigo(g.filho("tpServ"), StrTotpServ);
    ide.cMunIni = Inteiro(g.filho("cMunIni"));
    ide.xMunIni = Texto(g.filho("xMunIni"));
    ide.UFIni = Texto(g.filho("UFIni"));
    ide.cMunFim = Inteiro(g.filho("cMunFim"));
    ide.xMunFim = Texto(g.filho("xMunFim"));
    ide.UFFim = Texto(g.filho("UFFim"));
    // Read only when informed; otherwise retira keeps its current value.
    if (!Texto(g.filho("retira")).isEmpty())
        ide.retira = Codigo(g.filho("retira"), StrToretira);
    ide.xDetRetira = Texto(g.filho("xDetRetira"));
    CodigoSePresente(g.filho("indIEToma"), StrToindIEDest, ide.indIEToma);
    ide.dhSaidaOrig = DataHora(g.filho("dhSaidaOrig"));
    ide.dhChegadaDest = DataHora(g.filho("dhChegadaDest"));
    ide.dhCont = DataHora(g.filho("dhCont"));
    ide.xJust = Texto(g.filho("xJust"));

    // The group must be unprefixed, as must its three fields, but refDFeAnt items match by local
    // name.
    if (const TRURoXmlNode *compra = g.filhoCompleto("gCompraGov")) {
        const FilhosXml c(compra);
        TgCompraGovReduzido &gov = ide.gCompraGov;
        gov.tpEnteGov = Codigo(c.filhoCompleto("tpEnteGov"), StrTotpEnteGov);
        gov.pRedutor = Real(c.filhoCompleto("pRedutor"));
        gov.tpOperGov = Codigo(c.filhoCompleto("tpOperGov"), StrTotpOperGov);
        // Emptied before refilling, so reading twice into one target does not double the list.
        gov.refDFeAnt.Clear();
        for (const TRURoXmlNode *ref : c.todos("refDFeAnt"))
            gov.refDFeAnt.New()->refDFeAnt = Texto(ref);
    }

    // Emptied even when no infPercurso follows, so the list mirrors this document.
    ide.infPercurso.Clear();
    for (const TRURoXmlNode *percurso : g.todos("infPercurso"))
        ide.infPercurso.New()->UFPer = Texto(FilhosXml(percurso).filho("UFPer"));

    // Tried in this order: toma03 of layout 2.00, then toma3, then a toma inside ide. The first
    // one found is used.
    const TRURoXmlNode *toma3 = g.filho("toma03");
    if (!toma3)
        toma3 = g.filho("toma3");
    if (!toma3)
        toma3 = g.filho("toma");
    if (toma3)
        ide.toma3.toma = Codigo(FilhosXml(toma3).filho("toma"), StrTotoma);

    const TRURoXmlNode *toma4 = g.filho("toma4");
    if (!toma4)
        toma4 = g.filho("tomaTerceiro");
    if (toma4) {
        ide.toma4.toma = Codigo(FilhosXml(toma4).filho("toma"), StrTotoma);
        // toma4 overrides whatever toma3 gave, so toma3.toma always names the taker.
        ide.toma3.toma = ide.toma4.toma;
        // The toma4 node itself is the party: LerParte reads its CNPJ or CPF, names and address
        // enderToma.
        LerParte(toma4, ide.toma4, "enderToma", &TToma4::enderToma);
    }
}

// ---------------------------------------------------------------- complement

void TCTeXmlReader::LerCompl(const TRURoXmlNode *no, TCompl &c)
{
    if (!no)
        return;
    const FilhosXml g(no);
    c.xCaracAd = Texto(g.filho("xCaracAd"));
    c.xCaracSer = Texto(g.filho("xCaracSer"));
    c.xEmi = Texto(g.filho("xEmi"));
    c.origCalc = Texto(g.filho("origCalc"));
    c.destCalc = Texto(g.filho("destCalc"));
    c.xObs = Texto(g.filho("xObs"));

    if (const TRURoXmlNode *fluxo = g.filho("fluxo")) {
        const FilhosXml f(fluxo);
        c.fluxo.xOrig = Texto(f.filho("xOrig"));
        c.fluxo.xDest = Texto(f.filho("xDest"));
        c.fluxo.xRota = Texto(f.filho("xRota"));
        // The stops are emptied and refilled only when fluxo is present; otherwise the list keeps
        // what it held.
        c.fluxo.pass.Clear();
        for (const TRURoXmlNode *pass : f.todos("pass"))
            c.fluxo.pass.New()->xPass = Texto(FilhosXml(pass).filho("xPass"));
    }

    LerEntrega(g.filho("Entrega"), c);

    // xCampo as written: a blank may be part of the field's name.
    const auto lerObs = [this](const FilhosXml::Nos &nos, TObsContCollection &lista) {
        // Each list is emptied first, so ObsCont and ObsFisco hold exactly this document's
        // entries.
        lista.Clear();
        for (const TRURoXmlNode *obs : nos) {
            TObsContCollectionItem &item = *lista.New();
            const TRURoXmlAttribute *campo = lxAtributo(obs, "xCampo");
            // An item without the attribute gets an empty field name.
            item.xCampo = campo ? campo->GetContent() : QString();
            item.xTexto = Texto(FilhosXml(obs).filho("xTexto"));
        }
    };
    lerObs(g.todos("ObsCont"), c.ObsCont);
    lerObs(g.todos("ObsFisco"), c.ObsFisco);
}

void TCTeXmlReader::LerEntrega(const TRURoXmlNode *no, TCompl &c)
{
    if (!no)
        return;
    const FilhosXml g(no);
    TEntrega &e = c.Entrega;
    // Set to "none" before the search, so a delivery group without a date or time group reads as
    // not informed rather than as the new object's "no date set".
    e.TipoData = tdNaoInformado;
    e.TipoHora = thNaoInformado;

    // Only the first group found counts, in this order: a delivery that has both semData and
    // comData reads as semData.
    if (const TRURoXmlNode *sem = g.filho("semData")) {
        e.TipoData = tdSemData;
        e.semData.tpPer = Codigo(FilhosXml(sem).filho("tpPer"), StrTotpPer);
    } else if (const TRURoXmlNode *com = g.filho("comData")) {
        const FilhosXml d(com);
        e.TipoData = tdNaData;
        e.comData.tpPer = Codigo(d.filho("tpPer"), StrTotpPer);
        e.comData.dProg = Data(d.filho("dProg"));
    } else if (const TRURoXmlNode *periodo = g.filho("noPeriodo")) {
        const FilhosXml d(periodo);
        e.TipoData = tdNoPeriodo;
        e.noPeriodo.tpPer = Codigo(d.filho("tpPer"), StrTotpPer);
        e.noPeriodo.dIni = Data(d.filho("dIni"));
        e.noPeriodo.dFim = Data(d.filho("dFim"));
    }

    // The time groups are chosen the same way, independently of the date groups.
    if (const TRURoXmlNode *sem = g.filho("semHora")) {
        e.TipoHora = thSemHorario;
        e.semHora.tpHor = Codigo(FilhosXml(sem).filho("tpHor"), StrTotpHor);
    } else if (const TRURoXmlNode *com = g.filho("comHora")) {
        const FilhosXml h(com);
        e.TipoHora = thNoHorario;
        e.comHora.tpHor = Codigo(h.filho("tpHor"), StrTotpHor);
        e.comHora.hProg = Hora(h.filho("hProg"));
    } else if (const TRURoXmlNode *intervalo = g.filho("noInter")) {
        const FilhosXml h(intervalo);
        e.TipoHora = thNoIntervalo;
        e.noInter.tpHor = Codigo(h.filho("tpHor"), StrTotpHor);
        e.noInter.hIni = Hora(h.filho("hIni"));
        e.noInter.hFim = Hora(h.filho("hFim"));
    }
}

// ---------------------------------------------------------------- parties

void TCTeXmlReader::LerEmit(const TRURoXmlNode *no)
{
    if (!no)
        return;
    const FilhosXml g(no);
    TEmit &e = CTe->emit_;
    // An issuer with a CPF keeps it in the CNPJ field.
    e.CNPJ = LerCNPJCPF(no);
    e.IE = Texto(g.filho("IE"));
    e.IEST = Texto(g.filho("IEST"));
    e.xNome = Texto(g.filho("xNome"));
    e.xFant = Texto(g.filho("xFant"));
    // ISUFEmit must be unprefixed, unlike the issuer's other fields.
    e.ISUFEmit = Texto(g.filhoCompleto("ISUFEmit"));
    e.CRT = Codigo(g.filho("CRT"), StrToCRTCTe);
    LerEndereco(g.filho("enderEmit"), e.enderEmit);
}

template <typename Parte>
void TCTeXmlReader::LerParte(const TRURoXmlNode *no, Parte &p, const char *endereco, TEndereco Parte::*ender)
{
    if (!no)
        return;
    const FilhosXml g(no);
    p.CNPJCPF = LerCNPJCPF(no);
    p.IE = Texto(g.filho("IE"));
    p.xNome = Texto(g.filho("xNome"));
    // Only parties that have the member read it: xFant for TRem, TToma and TToma4, and ISUF for
    // TDest.
    if constexpr (requires { p.xFant; })
        p.xFant = Texto(g.filho("xFant"));
    p.fone = Texto(g.filho("fone"));
    if constexpr (requires { p.ISUF; })
        p.ISUF = Texto(g.filho("ISUF"));
    p.email = Texto(g.filho("email"));
    // The address element's name differs per party, so the caller passes it together with the
    // member that receives it.
    LerEndereco(g.filho(endereco), p.*ender);
}

void TCTeXmlReader::LerToma(const TRURoXmlNode *no)
{
    if (!no)
        return;
    const FilhosXml g(no);
    TToma &t = CTe->toma;
    // The shared party fields are read first; then toma and indIEToma, which only this group has.
    LerParte(no, t, "enderToma", &TToma::enderToma);
    // Read only when informed; otherwise t.toma keeps its current value.
    if (!Texto(g.filho("toma")).isEmpty())
        t.toma = Codigo(g.filho("toma"), StrTotoma);
    CodigoSePresente(g.filho("indIEToma"), StrToindIEDest, t.indIEToma);
}

template <typename Endereco>
void TCTeXmlReader::LerEndereco(const TRURoXmlNode *no, Endereco &e)
{
    if (!no)
        return;
    const FilhosXml g(no);
    e.xLgr = Texto(g.filho("xLgr"));
    e.nro = Texto(g.filho("nro"));
    e.xCpl = Texto(g.filho("xCpl"));
    e.xBairro = Texto(g.filho("xBairro"));
    e.cMun = Inteiro(g.filho("cMun"));
    e.xMun = Texto(g.filho("xMun"));
    e.CEP = Inteiro(g.filho("CEP"));
    e.UF = Texto(g.filho("UF"));
    // cPais and xPais exist only in TEndereco, and fone only in TEnderEmit. TEnderFerro has
    // neither and reads the eight common fields.
    if constexpr (requires { e.cPais; }) {
        e.cPais = Inteiro(g.filho("cPais"));
        e.xPais = Texto(g.filho("xPais"));
    }
    if constexpr (requires { e.fone; })
        e.fone = Texto(g.filho("fone"));
}

// The railways' addresses are read by the modal readers.
template void TCTeXmlReader::LerEndereco<TEnderFerro>(const TRURoXmlNode *, TEnderFerro &);

// ---------------------------------------------------------------- the root's other groups

void TCTeXmlReader::LerAutXML(const FilhosXml &infCte)
{
    // Emptied first, so only this document's authorised parties remain.
    CTe->autXML.Clear();
    for (const TRURoXmlNode *aut : infCte.todos("autXML"))
        CTe->autXML.New()->CNPJCPF = LerCNPJCPF(aut);
}

void TCTeXmlReader::LerInfRespTec(const TRURoXmlNode *no)
{
    if (!no)
        return;
    const FilhosXml g(no);
    TinfRespTec &r = CTe->infRespTec;
    r.CNPJ = Texto(g.filho("CNPJ"));
    r.xContato = Texto(g.filho("xContato"));
    r.email = Texto(g.filho("email"));
    r.fone = Texto(g.filho("fone"));
    r.idCSRT = Inteiro(g.filho("idCSRT"));
    r.hashCSRT = Texto(g.filho("hashCSRT"));
}

void TCTeXmlReader::LerPgtoVinc(const TRURoXmlNode *no)
{
    if (!no)
        return;
    // Appended to what the list holds: the payments linked by events join
    // those of the document.
    for (const TRURoXmlNode *pgto : FilhosXml(no).todosCompletos("pgto")) {
        const FilhosXml g(pgto);
        TpgtoCollectionItem &item = *CTe->pgtoVinc.pgto.New();
        // nPag is strict: an attribute text that is not a whole number raises.
        item.nPag = lxInteiroEstrito(LerConteudoAtributo(lxAtributo(pgto, "nPag")));
        item.idTransacao = LerConteudoAtributo(lxAtributo(pgto, "idTransacao"));
        item.tpMeioPgto = Texto(g.filhoCompleto("tpMeioPgto"));
        item.CNPJReceb = Texto(g.filhoCompleto("CNPJReceb"));
        item.CNPJBasePSP = Texto(g.filhoCompleto("CNPJBasePSP"));
    }
}

void TCTeXmlReader::LerInfCTeSupl(const TRURoXmlNode *no)
{
    if (!no)
        return;
    // A CDATA section reads as its content; markers kept as escaped text
    // are taken off once each.
    QString qr = Texto(FilhosXml(no).filhoCompleto("qrCodCTe"));
    // Each marker is searched once, so only its first occurrence is removed.
    const qsizetype inicio = qr.indexOf(QLatin1StringView("<![CDATA["));
    const qsizetype fim = qr.indexOf(QLatin1StringView("]]>"));
    // Both found in the text as it came; the later one goes first so the
    // earlier one's place stands.
    if (fim > inicio) {
        qr.remove(fim, 3);
        if (inicio >= 0)
            qr.remove(inicio, 9);
    } else {
        // Reached when only the opener was found, or the closer comes first. The opener then lies
        // after the closer, so removing it leaves fim's position valid.
        if (inicio >= 0)
            qr.remove(inicio, 9);
        if (fim >= 0)
            qr.remove(fim, 3);
    }
    CTe->infCTeSupl.qrCodCTe = qr;
}

void TCTeXmlReader::LerSignature(const TRURoXmlNode *no, TSignature &s)
{
    if (!no)
        return;
    const FilhosXml g(no);
    const FilhosXml info(g.filho("SignedInfo"));
    // Only the first Reference is read. A missing URI attribute gives an empty URI.
    if (const TRURoXmlNode *referencia = info.filho("Reference")) {
        const TRURoXmlAttribute *uri = lxAtributo(referencia, "URI");
        s.URI = uri ? LerConteudoAtributo(uri) : QString();
        s.DigestValue = Texto(FilhosXml(referencia).filhoCompleto("DigestValue"));
    }
    // DigestValue, SignatureValue and X509Certificate must be unprefixed. SignedInfo, Reference,
    // KeyInfo and X509Data match by local name.
    s.SignatureValue = Texto(g.filhoCompleto("SignatureValue"));
    const FilhosXml chave(g.filho("KeyInfo"));
    if (const TRURoXmlNode *dados = chave.filho("X509Data"))
        s.X509Certificate = Texto(FilhosXml(dados).filhoCompleto("X509Certificate"));
}

} // namespace cte
