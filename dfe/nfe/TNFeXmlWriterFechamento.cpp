// The closing groups (infIntermed, infAdic, exporta, compra, cana and
// infRespTec) and the authorisation protocol protNFe.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/nfe/NFeXmlWriterInterno.h"
#include "dfe/nfe/TNFe.h"
#include "platform/util/Texto.h"

using kv::nfexml::conteudoInvalido;

namespace {

// True when the text is still non-empty after kv::aparar, so the builders below treat a value that
// aparar reduces to nothing as absent when deciding whether to write a group at all.
bool nxfPreenchido(const QString &texto)
{
    return !kv::aparar(texto).isEmpty();
}

} // namespace

namespace kv::nfexml {

// Builds one observation element for both obsCont and obsFisco. The element takes the caller's
// name, xCampo becomes an attribute and xTexto a mandatory child of 1 to 60 characters. The xCampo
// checks only register alerts under idCampo. The element is returned in every case, so an invalid
// observation still appears in the output.
TRURoXmlNodePtr gerarObservacao(TNFeXmlWriter &w, const QString &xCampo, const QString &xTexto,
                                const QString &elemento, const QString &idCampo, const QString &idTexto)
{
    TRURoXmlNodePtr g = w.CreateElement(elemento);
    g->SetAttribute(QStringLiteral("xCampo"), xCampo);
    // The attribute above keeps xCampo as given, while both checks use the copy after aparar.
    // Padding around a 20-character name therefore does not trigger the length alert.
    const QString campo = kv::aparar(xCampo);
    const QString descCampo = QStringLiteral("Identificação do Campo");
    if (campo.size() > 20)
        w.RegistrarAlerta(idCampo, QStringLiteral("xCampo"), descCampo, QStringLiteral("Tamanho maior que o máximo permitido"));
    // The two checks are independent, yet at most one can fire, since an empty name has size zero.
    if (campo.isEmpty())
        w.RegistrarAlerta(idCampo, QStringLiteral("xCampo"), descCampo, QStringLiteral("Nenhum valor informado"));
    g->AppendChild(w.GerarCampo(fcTexto, idTexto, QStringLiteral("xTexto"), 1, 60, 1, xTexto,
                                QStringLiteral("Conteúdo do Campo")));
    return g;
}

} // namespace kv::nfexml

// Gives no group before layout 4.00, or when neither CNPJ nor idCadIntTran is filled; the nullptr
// lets the caller skip it. Once either is filled, both are passed as mandatory, so a missing
// partner reaches GerarCampo as an empty mandatory value.
TRURoXmlNodePtr TNFeXmlWriter::GerarInfIntermed()
{
    const TinfIntermed &i = NFe->infIntermed;
    if (!VersaoMinima(4.00) || (!nxfPreenchido(i.CNPJ) && !nxfPreenchido(i.idCadIntTran)))
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("infIntermed"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("YB02"), QStringLiteral("CNPJ"), 14, 14, 1, i.CNPJ,
                              QStringLiteral("CNPJ do Intermediador da Transação")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("YB03"), QStringLiteral("idCadIntTran"), 2, 60, 1, i.idCadIntTran,
                              QStringLiteral("Nome do usuário ou identificação do perfil do vendedor no site do "
                                             "intermediador")));
    return g;
}

// Returns nullptr only when all five parts are absent: the two texts, judged after aparar, and the
// three lists. Both texts are optional, so a group that exists only for its lists leaves them out.
// The children follow in the fixed order infAdFisco, infCpl, obsCont, obsFisco, procRef.
TRURoXmlNodePtr TNFeXmlWriter::GerarInfAdic()
{
    const TInfAdic &a = NFe->infAdic;
    if (!nxfPreenchido(a.infAdFisco) && !nxfPreenchido(a.infCpl) && a.obsCont.IsEmpty() && a.obsFisco.IsEmpty() &&
        a.procRef.IsEmpty())
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("infAdic"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("Z02"), QStringLiteral("infAdFisco"), 1, 2000, 0, a.infAdFisco,
                              QStringLiteral("Informações adicionais de interesse do Fisco")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("Z03"), QStringLiteral("infCpl"), 1, 5000, 0, a.infCpl,
                              QStringLiteral("Informações complementares de interesse do Contribuinte")));
    // Each node built by the helper is moved into the group, which then holds it.
    for (TRURoXmlNodePtr &obs : GerarInfAdicObsCont())
        g->AppendChild(std::move(obs));
    for (TRURoXmlNodePtr &obs : GerarInfAdicObsFisco())
        g->AppendChild(std::move(obs));
    for (TRURoXmlNodePtr &proc : GerarProcRef())
        g->AppendChild(std::move(proc));
    return g;
}

// More than ten entries registers an occurrence alert with the limit 10, but every entry is still
// converted, so the XML carries all of them. Each goes through gerarObservacao with Z06 for
// xTexto.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarInfAdicObsCont()
{
    std::vector<TRURoXmlNodePtr> r;
    const TobsContCollection &lista = NFe->infAdic.obsCont;
    if (lista.Count() > 10)
        AnexarAlertaOcorrencias(QStringLiteral("Z04"), QStringLiteral("obsCont"),
                                QStringLiteral("Observações de interesse do Contribuite"), 10);
    // "ZO5" (letter O) is the identifier these alerts have always carried.
    for (const TobsContCollectionItem &obs : lista)
        r.push_back(kv::nfexml::gerarObservacao(*this, obs.xCampo, obs.xTexto, QStringLiteral("obsCont"),
                                                QStringLiteral("ZO5"), QStringLiteral("Z06")));
    return r;
}

// Mirrors GerarInfAdicObsCont for the fiscal observations: an alert beyond ten entries, then every
// entry written, with ZO8 for xCampo alerts and Z09 for xTexto.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarInfAdicObsFisco()
{
    std::vector<TRURoXmlNodePtr> r;
    const TobsFiscoCollection &lista = NFe->infAdic.obsFisco;
    if (lista.Count() > 10)
        AnexarAlertaOcorrencias(QStringLiteral("Z07"), QStringLiteral("obsFisco"),
                                QStringLiteral("Observações de interesse do Fisco"), 10);
    for (const TobsFiscoCollectionItem &obs : lista)
        r.push_back(kv::nfexml::gerarObservacao(*this, obs.xCampo, obs.xTexto, QStringLiteral("obsFisco"),
                                                QStringLiteral("ZO8"), QStringLiteral("Z09")));
    return r;
}

// Writes one procRef per entry, with nProc and indProc as mandatory children and tpAto only when
// set. The occurrence check runs after the loop, against a limit of 100 and with no description,
// so all entries are written even when it fires.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarProcRef()
{
    std::vector<TRURoXmlNodePtr> r;
    const TprocRefCollection &lista = NFe->infAdic.procRef;
    for (const TprocRefCollectionItem &proc : lista) {
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("procRef"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("Z11"), QStringLiteral("nProc"), 1, 60, 1, proc.nProc,
                                  QStringLiteral("Identificador do processo ou ato concessório")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("Z12"), QStringLiteral("indProc"), 1, 1, 1,
                                  IndProcToStr(proc.indProc), QStringLiteral("Indicador da origem do processo")));
        // tacNenhum means no act type; the tag is then left out entirely rather than written
        // empty.
        if (proc.tpAto != tacNenhum)
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("Z13"), QStringLiteral("tpAto"), 2, 2, 0,
                                      TpAtoToStr(proc.tpAto), QStringLiteral("Tipo do Ato Concessório")));
        r.push_back(std::move(g));
    }
    if (lista.Count() > 100)
        AnexarAlertaOcorrencias(QStringLiteral("Z10"), QStringLiteral("procRef"), QString(), 100);
    return r;
}

// Picks the tag pair by layout: from 3.10 UFSaidaPais and xLocExporta, before it UFEmbarq and
// xLocEmbarq. Only the pair for the current layout decides presence and is written. For example, a
// 2.00 document with only UFSaidaPais filled returns nullptr, since uf and local then refer to the
// empty older fields.
TRURoXmlNodePtr TNFeXmlWriter::GerarExporta()
{
    const TExporta &e = NFe->exporta;
    const bool atual = VersaoMinima(3.10);
    const QString &uf = atual ? e.UFSaidaPais : e.UFEmbarq;
    const QString &local = atual ? e.xLocExporta : e.xLocEmbarq;
    if (!nxfPreenchido(uf) && !nxfPreenchido(local))
        return nullptr;
    const QString tagUF = atual ? QStringLiteral("UFSaidaPais") : QStringLiteral("UFEmbarq");
    const QString descUF = QStringLiteral("Sigla da UF onde ocorrerá o embarque dos produtos");
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("exporta"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZA02"), tagUF, 2, 2, 1, uf, descUF));
    // Beyond the length bounds given to GerarCampo, ValidarUF judges the value itself. A failure
    // only registers an alert, and the tag stays in the group.
    if (!ValidarUF(uf))
        RegistrarAlerta(QStringLiteral("ZA02"), tagUF, descUF, conteudoInvalido());
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZA03"),
                              atual ? QStringLiteral("xLocExporta") : QStringLiteral("xLocEmbarq"), 1, 60, 1, local,
                              QStringLiteral("Local onde ocorrerá o embarque dos produtos")));
    // xLocDespacho is written only from layout 3.10 and is optional there.
    if (atual)
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZA04"), QStringLiteral("xLocDespacho"), 1, 60, 0,
                                  e.xLocDespacho, QStringLiteral("Local de Despacho")));
    return g;
}

// The group is written when any of the three references is filled after aparar. All three are
// optional, so only the filled ones need appear.
TRURoXmlNodePtr TNFeXmlWriter::GerarCompra()
{
    const TCompra &c = NFe->compra;
    if (!nxfPreenchido(c.xNEmp) && !nxfPreenchido(c.xPed) && !nxfPreenchido(c.xCont))
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("compra"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZB02"), QStringLiteral("xNEmp"), 1, 22, 0, c.xNEmp,
                              QStringLiteral("Nota de Empenho")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZB03"), QStringLiteral("xPed"), 1, 60, 0, c.xPed,
                              QStringLiteral("Pedido")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZB04"), QStringLiteral("xCont"), 1, 60, 0, c.xCont,
                              QStringLiteral("Contrato")));
    return g;
}

// Presence depends only on safra, ref and the two lists; the totals and values are not consulted.
// A cana with only qTotMes or vFor set therefore returns nullptr. Once written, the group always
// carries the three quantity totals and the three values as mandatory. The forDia entries sit
// between ref and the totals, and the deduc entries between the totals and the values.
TRURoXmlNodePtr TNFeXmlWriter::GerarCana()
{
    const Tcana &c = NFe->cana;
    if (!nxfPreenchido(c.safra) && !nxfPreenchido(c.ref) && c.forDia.IsEmpty() && c.deduc.IsEmpty())
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("cana"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZC02"), QStringLiteral("safra"), 4, 9, 0, c.safra,
                              QStringLiteral("Identificação da safra")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZC03"), QStringLiteral("ref"), 7, 9, 0, c.ref,
                              QStringLiteral("Mês e ano de referência")));
    for (TRURoXmlNodePtr &dia : GerarForDia())
        g->AppendChild(std::move(dia));
    g->AppendChild(GerarCampo(fcDecimal10, QStringLiteral("ZC07"), QStringLiteral("qTotMes"), 1, 21, 1, c.qTotMes,
                              QStringLiteral("Quantidade Total do Mês")));
    g->AppendChild(GerarCampo(fcDecimal10, QStringLiteral("ZC08"), QStringLiteral("qTotAnt"), 1, 21, 1, c.qTotAnt,
                              QStringLiteral("Quantidade Total Anterior")));
    g->AppendChild(GerarCampo(fcDecimal10, QStringLiteral("ZC09"), QStringLiteral("qTotGer"), 1, 21, 1, c.qTotGer,
                              QStringLiteral("Quantidade Total Geral")));
    for (TRURoXmlNodePtr &deducao : GerarDeduc())
        g->AppendChild(std::move(deducao));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("ZC13"), QStringLiteral("vFor"), 1, 15, 1, Valor(c.vFor),
                              QStringLiteral("Valor dos Fornecimentos")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("ZC14"), QStringLiteral("vTotDed"), 1, 15, 1, Valor(c.vTotDed),
                              QStringLiteral("Valor Total da Dedução")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("ZC15"), QStringLiteral("vLiqFor"), 1, 15, 1, Valor(c.vLiqFor),
                              QStringLiteral("Valor Líquido dos Fornecimentos")));
    return g;
}

// Writes one forDia per entry, with the day number as attribute and the quantity as its only
// child. The check fires at 32 or more entries, that is above the limit 31 passed along, and still
// lets every entry through.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarForDia()
{
    std::vector<TRURoXmlNodePtr> r;
    const TForDiaCollection &lista = NFe->cana.forDia;
    if (lista.Count() >= 32)
        AnexarAlertaOcorrencias(QStringLiteral("ZC04"), QStringLiteral("forDia"),
                                QStringLiteral("Grupo de Fornecimento diário de cana"), 31);
    for (const TForDiaCollectionItem &dia : lista) {
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("forDia"));
        g->SetAttribute(QStringLiteral("dia"), QString::number(dia.dia));
        g->AppendChild(GerarCampo(fcDecimal10, QStringLiteral("ZC06"), QStringLiteral("qtde"), 11, 21, 1,
                                  Valor(dia.qtde), QStringLiteral("Quantidade")));
        r.push_back(std::move(g));
    }
    return r;
}

// Writes one deduc per entry with a mandatory description and value; more than ten entries only
// registers an occurrence alert.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarDeduc()
{
    std::vector<TRURoXmlNodePtr> r;
    const TDeducCollection &lista = NFe->cana.deduc;
    if (lista.Count() > 10)
        AnexarAlertaOcorrencias(QStringLiteral("ZC10"), QStringLiteral("deduc"),
                                QStringLiteral("Grupo de Deduções – Taxas e Contribuições"), 10);
    for (const TDeducCollectionItem &d : lista) {
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("deduc"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZC11"), QStringLiteral("xDed"), 1, 60, 1, d.xDed,
                                  QStringLiteral("Descrição da Dedução")));
        g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("ZC12"), QStringLiteral("vDed"), 1, 15, 1, Valor(d.vDed),
                                  QStringLiteral("Valor da Dedução")));
        r.push_back(std::move(g));
    }
    return r;
}

// Unlike the other groups, presence uses isEmpty without aparar, so a CNPJ of only spaces still
// produces the group. Contact, e-mail and phone are then mandatory.
TRURoXmlNodePtr TNFeXmlWriter::GerarInfRespTec()
{
    const TinfRespTec &t = NFe->infRespTec;
    if (t.CNPJ.isEmpty())
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("infRespTec"));
    g->AppendChild(GerarCampoCNPJ(QStringLiteral("#82"), t.CNPJ, 1058));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#083"), QStringLiteral("xContato"), 2, 60, 1, t.xContato,
                              QStringLiteral("Nome da pessoa a ser contatada")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#084"), QStringLiteral("email"), 6, 60, 1, t.email,
                              QStringLiteral("Endereço de E-mail")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#085"), QStringLiteral("fone"), 6, 12, 1, t.fone,
                              QStringLiteral("Telefone")));
    // The code itself never leaves the company: only its hash, bound to
    // this document's key, is written.
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        // Both tags come together or not at all: a zero IdCSRT or an empty CSRT leaves out the
        // identifier and the hash.
        g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("#086"), QStringLiteral("idCSRT"), 2, 2, 1, IdCSRT,
                                  QStringLiteral("Identificador do código de segurança do responsável técnico")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#087"), QStringLiteral("hashCSRT"), 28, 28, 1,
                                  CalcularHashCSRT(CSRT, ChaveAcesso),
                                  QStringLiteral("Hash do token do código de segurança do responsável técnico")));
    }
    return g;
}

// Builds the authorisation protocol from procNFe and always returns a group, filled or not. The
// infProt children are created directly with AddChild and SetContent, not through GerarCampo. No
// length checks or alerts apply, and every tag is written even when empty.
TRURoXmlNodePtr TNFeXmlWriter::GerarProtNFe()
{
    const TProcNFe &p = NFe->procNFe;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("protNFe"));
    // The version attribute uses two decimals, so a versao of 4 becomes "4.00" and 3.1 becomes
    // "3.10".
    g->SetAttribute(QStringLiteral("versao"), QString::number(NFe->infNFe.versao, 'f', 2));
    // infProt is owned by g, so the raw pointer captured by filho stays valid for every call below
    // while g is alive.
    TRURoXmlNode *inf = g->AddChild(QStringLiteral("infProt"));
    const auto filho = [inf](const char *tag, const QString &valor) {
        inf->AddChild(QLatin1StringView(tag))->SetContent(valor);
    };
    filho("tpAmb", dfTpAmbToStr(p.tpAmb));
    filho("verAplic", p.verAplic);
    filho("chNFe", p.chNFe);
    // From 3.10 the receipt time carries its offset through DataHoraComFuso; older layouts get the
    // plain yyyy-MM-dd'T'HH:mm:ss form with no offset.
    filho("dhRecbto", VersaoMinima(3.10) ? DataHoraComFuso(p.dhRecbto)
                                         : p.dhRecbto.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
    filho("nProt", p.nProt);
    filho("digVal", p.digVal);
    // cStat is held as a number and written in decimal.
    filho("cStat", QString::number(p.cStat));
    filho("xMotivo", p.xMotivo);
    return g;
}
