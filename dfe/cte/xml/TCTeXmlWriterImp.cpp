// The value of the service with its components, and the taxes: the one ICMS
// group the tax situation selects, the ICMS shared with the destination
// state and the federal taxes of the CT-e OS.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "platform/util/Texto.h"

namespace cte {

namespace {

// Builds the service value and tax elements of a CT-e as XML nodes. GerarVPrest writes the totals
// and the non-empty components from GerarComp. GerarImp assembles the tax group in tag order: the
// ICMS group picked by SituTrib, totals and notes, the destination-state ICMS when it applies, the
// federal taxes of a CT-e OS and, from version 4.00, the IBS/CBS group. Optional groups come back
// as null nodes and are appended unchecked, and version gates rely on the ordering of the version
// enum.
const QString ciDescCST = QStringLiteral("Código da situação tributária");
const QString ciDescBC = QStringLiteral("Valor da BC do ICMS");
const QString ciDescAliquota = QStringLiteral("Alíquota do imposto");
const QString ciDescICMS = QStringLiteral("Valor do ICMS");
const QString ciDescRedBC = QStringLiteral("Percentual da Redução de BC");
const QString ciDescCred = QStringLiteral("Valor do Crédito outorgado/presumido");

} // namespace

TRURoXmlNodePtr TCTeXmlWriter::GerarVPrest()
{
    const TVPrest &v = CTe->vPrest;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("vPrest"));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#209"), QStringLiteral("vTPrest"), 1, 15, 1,
                              cxDecimal(v.vTPrest), QStringLiteral("Valor total da prestação do serviço")));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#210"), QStringLiteral("vRec"), 1, 15, 1, cxDecimal(v.vRec),
                              QStringLiteral("Valor a Receber")));
    for (TRURoXmlNodePtr &c : GerarComp(v.Comp))
        e->AppendChild(std::move(c));
    return e;
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarComp(const TCompCollection &Lista)
{
    std::vector<TRURoXmlNodePtr> nos;
    // Items with a blank name or a zero value are skipped, yet the count alert below uses
    // Lista.Count(), so 995 items with ten blank ones still raise it.
    for (const TCompCollectionItem &item : Lista) {
        if (kv::aparar(item.xNome).isEmpty() || item.vComp == kv::DecimalFixo())
            continue;
        TRURoXmlNodePtr c = CreateElement(QStringLiteral("Comp"));
        c->AppendChild(GerarCampo(fcTexto, QStringLiteral("#212"), QStringLiteral("xNome"), 1, 15, 1, item.xNome,
                                  QStringLiteral("Nome do Componente")));
        c->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#213"), QStringLiteral("vComp"), 1, 15, 1,
                                  cxDecimal(item.vComp), QStringLiteral("Valor do Componente")));
        nos.push_back(std::move(c));
    }
    if (Lista.Count() > 990)
        AlertaOcorrencias(QStringLiteral("#211"), QStringLiteral("Comp"), QString(), QStringLiteral("990"));
    return nos;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarImp()
{
    const TImp &imp = CTe->imp;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("imp"));
    e->AppendChild(GerarICMS());
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#250"), QStringLiteral("vTotTrib"), 1, 15, 0,
                              cxDecimal(imp.vTotTrib), QStringLiteral("Valor do Componente")));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#251"), QStringLiteral("infAdFisco"), 1, 2000, 0,
                              imp.infAdFisco, QStringLiteral("Informações adicionais de interesse do Fisco")));
    e->AppendChild(GerarICMSUFFim());
    // Federal taxes belong to the CT-e OS only, from 3.00 on, since the comparison uses the
    // version enum's order.
    if (VersaoDF >= ve300 && ModeloDF == moCTeOS)
        e->AppendChild(GerarInfTribFed());
    if (VersaoDF >= ve400) {
        TRURoXmlNodePtr ibscbs = GerarIBSCBS(imp.IBSCBS);
        // vTotDFe depends on whether the IBS/CBS group produced a node, so it is recorded before
        // the node is moved into imp.
        const bool escrito = ibscbs != nullptr;
        e->AppendChild(std::move(ibscbs));
        // The simplified CT-e carries the document total in its total group.
        if (escrito && (ModeloDF == moCTe || ModeloDF == moCTeOS))
            e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#250"), QStringLiteral("vTotDFe"), 1, 15, 1,
                                      imp.vTotDFe, QStringLiteral("Valor total do documento fiscal")));
    }
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarICMS()
{
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("ICMS"));
    // CSTs 40, 41 and 51 share the ICMS45 group, and the CST itself tells them apart inside it.
    switch (CTe->imp.ICMS.SituTrib) {
    case cst00: e->AppendChild(GerarCST00()); break;
    case cst20: e->AppendChild(GerarCST20()); break;
    case cst40:
    case cst41:
    case cst51: e->AppendChild(GerarCST45()); break;
    case cst60: e->AppendChild(GerarCST60()); break;
    case cst90: e->AppendChild(GerarCST90()); break;
    case cst91: e->AppendChild(GerarICMSOutraUF()); break;
    case cstICMSSN: e->AppendChild(GerarICMSSN()); break;
    default: break; // no CT-e group: the element stays empty
    }
    return e;
}

// Nothing is written for a zero or negative value; a positive one makes both tags required, so
// cBenef must then hold 8 to 10 characters.
void TCTeXmlWriter::gerarDesoneracao(TRURoXmlNode &e, double vICMSDeson, const QString &cBenef)
{
    if (vICMSDeson <= 0)
        return;
    e.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#227"), QStringLiteral("vICMSDeson"), 1, 15, 1, vICMSDeson,
                             QStringLiteral("Valor de ICMS de Desoneração")));
    e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#228"), QStringLiteral("cBenef"), 8, 10, 1, cBenef,
                             QStringLiteral("Código do Benefício Fiscal")));
}

// Every ICMS builder reads its own member of CTe->imp.ICMS, so only the member that SituTrib
// selects needs to be filled.
TRURoXmlNodePtr TCTeXmlWriter::GerarCST00()
{
    const TCST00 &g = CTe->imp.ICMS.ICMS00;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("ICMS00"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#217"), QStringLiteral("CST"), 2, 2, 1, CSTIcmsToStr(g.CST),
                              ciDescCST));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#218"), QStringLiteral("vBC"), 1, 15, 1, cxDecimal(g.vBC),
                              ciDescBC));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#219"), QStringLiteral("pICMS"), 1, 5, 1, cxDecimal(g.pICMS),
                              ciDescAliquota));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#220"), QStringLiteral("vICMS"), 1, 15, 1, cxDecimal(g.vICMS),
                              ciDescICMS));
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarCST20()
{
    const TCST20 &g = CTe->imp.ICMS.ICMS20;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("ICMS20"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#217"), QStringLiteral("CST"), 2, 2, 1, CSTIcmsToStr(g.CST),
                              ciDescCST));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#223"), QStringLiteral("pRedBC"), 1, 5, 1,
                              cxDecimal(g.pRedBC), ciDescRedBC));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#224"), QStringLiteral("vBC"), 1, 15, 1, cxDecimal(g.vBC),
                              ciDescBC));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#225"), QStringLiteral("pICMS"), 1, 5, 1, cxDecimal(g.pICMS),
                              ciDescAliquota));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#226"), QStringLiteral("vICMS"), 1, 15, 1, cxDecimal(g.vICMS),
                              ciDescICMS));
    gerarDesoneracao(*e, g.vICMSDeson, g.cBenef);
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarCST45()
{
    const TCST45 &g = CTe->imp.ICMS.ICMS45;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("ICMS45"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#228"), QStringLiteral("CST"), 2, 2, 1, CSTIcmsToStr(g.CST),
                              ciDescCST));
    gerarDesoneracao(*e, g.vICMSDeson, g.cBenef);
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarCST60()
{
    const TCST60 &g = CTe->imp.ICMS.ICMS60;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("ICMS60"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#230"), QStringLiteral("CST"), 2, 2, 1, CSTIcmsToStr(g.CST),
                              ciDescCST));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#231"), QStringLiteral("vBCSTRet"), 1, 15, 1,
                              cxDecimal(g.vBCSTRet), ciDescBC));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#232"), QStringLiteral("vICMSSTRet"), 1, 15, 1,
                              cxDecimal(g.vICMSSTRet), ciDescICMS));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#233"), QStringLiteral("pICMSSTRet"), 1, 5, 1,
                              cxDecimal(g.pICMSSTRet), ciDescAliquota));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#234"), QStringLiteral("vCred"), 1, 15, 0, cxDecimal(g.vCred),
                              ciDescCred));
    gerarDesoneracao(*e, g.vICMSDeson, g.cBenef);
    return e;
}

// Unlike CST 20, the base reduction is optional here (occurrence 0), as is the presumed credit.
TRURoXmlNodePtr TCTeXmlWriter::GerarCST90()
{
    const TCST90 &g = CTe->imp.ICMS.ICMS90;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("ICMS90"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#236"), QStringLiteral("CST"), 2, 2, 1, CSTIcmsToStr(g.CST),
                              ciDescCST));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#237"), QStringLiteral("pRedBC"), 1, 5, 0,
                              cxDecimal(g.pRedBC), ciDescRedBC));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#238"), QStringLiteral("vBC"), 1, 15, 1, cxDecimal(g.vBC),
                              ciDescBC));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#239"), QStringLiteral("pICMS"), 1, 5, 1, cxDecimal(g.pICMS),
                              ciDescAliquota));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#240"), QStringLiteral("vICMS"), 1, 15, 1, cxDecimal(g.vICMS),
                              ciDescICMS));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#241"), QStringLiteral("vCred"), 1, 15, 0, cxDecimal(g.vCred),
                              ciDescCred));
    gerarDesoneracao(*e, g.vICMSDeson, g.cBenef);
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarICMSOutraUF()
{
    const TICMSOutraUF &g = CTe->imp.ICMS.ICMSOutraUF;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("ICMSOutraUF"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#243"), QStringLiteral("CST"), 2, 2, 1, CSTIcmsToStr(g.CST),
                              ciDescCST));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#244"), QStringLiteral("pRedBCOutraUF"), 1, 5, 0,
                              cxDecimal(g.pRedBCOutraUF), ciDescRedBC));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#245"), QStringLiteral("vBCOutraUF"), 1, 15, 1,
                              cxDecimal(g.vBCOutraUF), ciDescBC));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#246"), QStringLiteral("pICMSOutraUF"), 1, 5, 1,
                              cxDecimal(g.pICMSOutraUF), ciDescAliquota));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#247"), QStringLiteral("vICMSOutraUF"), 1, 15, 1,
                              cxDecimal(g.vICMSOutraUF), ciDescICMS));
    gerarDesoneracao(*e, g.vICMSDeson, g.cBenef);
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarICMSSN()
{
    const TICMSSN &g = CTe->imp.ICMS.ICMSSN;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("ICMSSN"));
    // The layout fixes the CST of this form at "90" from 3.00 on.
    if (VersaoDF >= ve300)
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#248"), QStringLiteral("CST"), 2, 2, 1,
                                  QStringLiteral("90"), ciDescCST));
    e->AppendChild(GerarCampo(fcInteiro, QStringLiteral("#249"), QStringLiteral("indSN"), 1, 1, 1, g.indSN,
                              QStringLiteral("Indicador de Simples Nacional")));
    return e;
}

// Written when any value it tests is non-zero or when the trip is interstate with a taker whose IE
// indicator maps to "9"; pICMSInter is not tested. The states compare as exact strings, so UFIni
// "SP", UFFim "RJ" and indicator "9" with every value zero still write the group, filled with
// zeros.
TRURoXmlNodePtr TCTeXmlWriter::GerarICMSUFFim()
{
    const TICMSUFFim &g = CTe->imp.ICMSUFFim;
    const kv::DecimalFixo zero;
    const bool valores = g.vBCUFFim != zero || g.pFCPUFFim != zero || g.pICMSUFFim != zero ||
                         g.vFCPUFFim != zero || g.vICMSUFFim != zero || g.vICMSUFIni != zero;
    const TIde &ide = CTe->ide;
    const bool interestadualNaoContribuinte =
        ide.UFIni != ide.UFFim && indIEDestToStr(ide.indIEToma) == QLatin1StringView("9");
    if (!valores && !interestadualNaoContribuinte)
        return nullptr;

    TRURoXmlNodePtr e = CreateElement(QStringLiteral("ICMSUFFim"));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#244"), QStringLiteral("vBCUFFim"), 1, 15, 1,
                              cxDecimal(g.vBCUFFim), ciDescBC));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#245"), QStringLiteral("pFCPUFFim"), 1, 5, 1,
                              cxDecimal(g.pFCPUFFim), ciDescAliquota));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#246"), QStringLiteral("pICMSUFFim"), 1, 5, 1,
                              cxDecimal(g.pICMSUFFim), ciDescAliquota));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#247"), QStringLiteral("pICMSInter"), 1, 5, 1,
                              cxDecimal(g.pICMSInter), ciDescAliquota));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#247"), QStringLiteral("vFCPUFFim"), 1, 15, 1,
                              cxDecimal(g.vFCPUFFim), ciDescICMS));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#247"), QStringLiteral("vICMSUFFim"), 1, 15, 1,
                              cxDecimal(g.vICMSUFFim), ciDescICMS));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#247"), QStringLiteral("vICMSUFIni"), 1, 15, 1,
                              cxDecimal(g.vICMSUFIni), ciDescICMS));
    return e;
}

// INSS is required for a taker with a 14-character document after punctuation is removed, or a
// foreign taker, on service codes "6" or "8". A formatted CNPJ reduces to 14 characters and
// passes; an 11-digit CPF with a Brazilian address does not. A cPais still 0, before GerarToma
// writes its default, counts as foreign here.
bool TCTeXmlWriter::INSSObrigatorio() const
{
    const TToma &t = CTe->toma;
    const bool empresaOuExterior =
        kv::somenteLetrasEDigitos(t.CNPJCPF).toUpper().size() == 14 || t.enderToma.cPais != 1058;
    const QString servico = tpServToStr(CTe->ide.tpServ);
    return empresaOuExterior && (servico == QLatin1StringView("6") || servico == QLatin1StringView("8"));
}

TRURoXmlNodePtr TCTeXmlWriter::GerarInfTribFed()
{
    const TinfTribFed &g = CTe->imp.infTribFed;
    const kv::DecimalFixo zero;
    const bool inss = INSSObrigatorio();
    // The group is omitted unless some tax is positive or INSS is required; in that second case
    // vINSS becomes required even at zero.
    if (!(g.vPIS > zero || g.vCOFINS > zero || g.vIR > zero || g.vINSS > zero || g.vCSLL > zero || inss))
        return nullptr;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("infTribFed"));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#244"), QStringLiteral("vPIS"), 1, 15, 0, cxDecimal(g.vPIS),
                              QStringLiteral("Valor do PIS")));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#244"), QStringLiteral("vCOFINS"), 1, 15, 0,
                              cxDecimal(g.vCOFINS), QStringLiteral("Valor do COFINS")));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#244"), QStringLiteral("vIR"), 1, 15, 0, cxDecimal(g.vIR),
                              QStringLiteral("Valor do IR")));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#244"), QStringLiteral("vINSS"), 1, 15, inss ? 1 : 0,
                              cxDecimal(g.vINSS), QStringLiteral("Valor do INSS")));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#244"), QStringLiteral("vCSLL"), 1, 15, 0,
                              cxDecimal(g.vCSLL), QStringLiteral("Valor do CSLL")));
    return e;
}

} // namespace cte
