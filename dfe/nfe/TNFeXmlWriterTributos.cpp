// The item taxes besides ICMS: IPI, II, PIS, PISST, COFINS, COFINSST, ISSQN
// and ICMSUFDest, and the item extras impostoDevol, obsItem and gCred.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "dfe/core/DFeUtil.h"
#include "dfe/nfe/NFeXmlWriterInterno.h"
#include "dfe/nfe/TNFe.h"
#include "platform/util/Texto.h"

using kv::nfexml::conteudoInvalido;
using kv::nfexml::positivo;

namespace {

// Descriptions shared by PIS, COFINS, their ST groups and IPI.
const QString nxtDescCST = QStringLiteral("Código da situação tributária ");
const QString nxtDescBC = QStringLiteral("Valor da BC do ICMS");
const QString nxtDescQBCProd = QStringLiteral("BC da CIDE");
const QString nxtDescAliqProd = QStringLiteral("Valor da alíquota (em reais)");

// What sets PIS and COFINS (and their ST groups) apart: element and tag
// names, identifiers, descriptions and alert texts.
struct NxtTributo
{
    // Subgroup names for the Aliq, Qtde, NT and Outr cases. The ST tables set these to nullptr
    // because nxtGerarST writes its fields straight into the top element.
    const char *elemento, *grupoAliq, *grupoQtde, *grupoNT, *grupoOutr;
    // Field identifiers. idCST is nullptr in the ST tables, which carry no CST, and idSoma is
    // nullptr in the PIS and COFINS tables, which carry no sum indicator.
    const char *idCST, *idBC, *idTaxa, *idQBCProd, *idAliqProd, *idValor, *idSoma;
    const char *tagTaxa, *descTaxa, *tagValor, *descValor, *tagSoma, *descSoma;
    // Identifier, tag, description and message used when a group mixes the value form and the
    // quantity form.
    const char *idAlerta, *tagAlerta, *descAlerta, *msgAlerta;
};

// Filled positionally in the order of the NxtTributo fields, so inserting a field in the struct
// shifts every entry of all four tables.
const NxtTributo nxtPIS = {
    "PIS", "PISAliq", "PISQtde", "PISNT", "PISOutr", "Q06", "Q07", "Q08", "Q10", "Q11", "Q09", nullptr, "pPIS",
    "Alíquota do PIS (em percentual)", "vPIS", "Valor do PIS", nullptr, nullptr, "Q05", "PISOutr",
    "Grupo PIS outras operações",
    "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};
const NxtTributo nxtCOFINS = {
    "COFINS", "COFINSAliq", "COFINSQtde", "COFINSNT", "COFINSOutr", "S06", "S07", "S08", "S09", "S10", "S11", nullptr,
    "pCOFINS", "Alíquota da COFINS (em percentual)", "vCOFINS", "Valor do COFINS", nullptr, nullptr, "S05",
    "COFINSOutr", "Grupo COFINS outras operações",
    "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};
// The ST tables fill idSoma, tagSoma and descSoma and leave the group names and idCST empty.
const NxtTributo nxtPISST = {
    "PISST", nullptr, nullptr, nullptr, nullptr, nullptr, "R02", "R03", "R04", "R05", "R06", "R07", "pPIS",
    "Alíquota do PIS (em percentual)", "vPIS", "Valor do PIS", "indSomaPISST",
    "Indica se o valor do PIS ST compõe o valor total da NF-e", "R01", "PISST", "Grupo PIS outras operações",
    "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};
const NxtTributo nxtCOFINSST = {
    "COFINSST", nullptr, nullptr, nullptr, nullptr, nullptr, "T02", "T03", "T04", "T05", "T06", "T07", "pCOFINS",
    "Alíquota da COFINS (em percentual)", "vCOFINS", "Valor do COFINS", "indSomaCOFINSST",
    "Indica se o valor da COFINS ST compõe o valor total da NF-e", "T01", "COFINSST",
    "Grupo de COFINS Substituição Tributária",
    "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};

// The values of one PIS or COFINS group.
struct NxtValores
{
    // cst is the two-character code compared by nxtGerarPISCOFINS. The ST wrappers pass an empty
    // QString, since nxtGerarST never reads it.
    QString cst;
    kv::DecimalFixo vBC, taxa, valor, qBCProd, vAliqProd;
    QString soma; // code of the sum indicator of the ST groups, empty for none
};

// Turns a table's char pointer into the QString reference that kv::nfexml::textoDaTabela returns,
// so every table entry passed through here must be non-null.
const QString &nxtL(const char *s)
{
    return kv::nfexml::textoDaTabela(s);
}

// This is a plain string comparison, which is right for two-digit codes: "07" lies between "04"
// and "09", while "10" does not because '1' sorts after '0'.
bool nxtEntre(const QString &cst, const char *de, const char *ate)
{
    return cst >= QLatin1StringView(de) && cst <= QLatin1StringView(ate);
}

} // namespace

// The value form (base and rate) or the quantity form (quantity and amount
// per unit), followed by the tax value.
static void nxtFormas(TNFeXmlWriter &w, TRURoXmlNode *g, const NxtTributo &t, const NxtValores &v, bool quantidade)
{
    // The quantity form writes qBCProd and vAliqProd with four decimals. The value form writes vBC
    // with two decimals and the rate in the writer's percentage format.
    if (quantidade) {
        g->AppendChild(w.GerarCampo(fcDecimal4, nxtL(t.idQBCProd), QStringLiteral("qBCProd"), 1, 16, 1,
                                    QVariant::fromValue(v.qBCProd), nxtDescQBCProd));
        g->AppendChild(w.GerarCampo(fcDecimal4, nxtL(t.idAliqProd), QStringLiteral("vAliqProd"), 1, 15, 1,
                                    QVariant::fromValue(v.vAliqProd), nxtDescAliqProd));
    } else {
        g->AppendChild(w.GerarCampo(fcDecimal2, nxtL(t.idBC), QStringLiteral("vBC"), 1, 15, 1,
                                    QVariant::fromValue(v.vBC), nxtDescBC));
        // The rate's maximum length follows PercentualQuatroDecimais: 7 characters fits "12.3456",
        // 5 fits "12.34".
        g->AppendChild(w.GerarCampo(w.FormatoPercentual, nxtL(t.idTaxa), nxtL(t.tagTaxa), 1,
                                    w.PercentualQuatroDecimais ? 7 : 5, 1, QVariant::fromValue(v.taxa),
                                    nxtL(t.descTaxa)));
    }
    // The tax value is written in both forms, always after the form's two fields.
    g->AppendChild(w.GerarCampo(fcDecimal2, nxtL(t.idValor), nxtL(t.tagValor), 1, 15, 1, QVariant::fromValue(v.valor),
                                nxtL(t.descValor)));
}

static bool nxtAmbasAsFormas(const NxtValores &v)
{
    return positivo(v.taxa + v.vBC) && positivo(v.vAliqProd + v.qBCProd);
}

static void nxtAlertaAmbasAsFormas(TNFeXmlWriter &w, const NxtTributo &t)
{
    w.RegistrarAlerta(nxtL(t.idAlerta), nxtL(t.tagAlerta), nxtL(t.descAlerta),
                      nxtL(t.msgAlerta));
}

// modelo is the document model. The function builds the group for PIS or COFINS, depending on the
// table t.
static TRURoXmlNodePtr nxtGerarPISCOFINS(TNFeXmlWriter &w, int modelo, const NxtTributo &t, const NxtValores &v)
{
    // tudoZero looks only at the five amounts, never at the CST.
    const bool tudoZero = v.vBC.ehZero() && v.taxa.ehZero() && v.valor.ehZero() && v.qBCProd.ehZero() &&
                          v.vAliqProd.ehZero();
    // These CSTs are valid without amounts, so their group survives even in an NFC-e with
    // everything zero.
    const bool semValores = nxtEntre(v.cst, "04", "09") || v.cst == QLatin1StringView("49") ||
                            v.cst == QLatin1StringView("99");
    // An NFC-e leaves out a taxed group that carries nothing.
    if (modelo != 55 && tudoZero && !semValores)
        return nullptr;

    TRURoXmlNodePtr elemento = w.CreateElement(nxtL(t.elemento));
    // The lambda appends the named subgroup to elemento and writes the CST first. The raw pointer
    // it returns stays owned by elemento.
    auto grupo = [&](const char *nome) {
        TRURoXmlNode *g = elemento->AppendChild(w.CreateElement(nxtL(nome)));
        g->AppendChild(w.GerarCampo(fcTexto, nxtL(t.idCST), QStringLiteral("CST"), 2, 2, 1, v.cst, nxtDescCST));
        return g;
    };
    // "01" and "02" take the value form, "03" the quantity form, and "04" to "09" a group holding
    // only the CST. Every other code, for example "49", "99" or "50", goes to Outr, which picks
    // the quantity form when vAliqProd plus qBCProd is positive.
    if (v.cst == QLatin1StringView("01") || v.cst == QLatin1StringView("02")) {
        nxtFormas(w, grupo(t.grupoAliq), t, v, false);
    } else if (v.cst == QLatin1StringView("03")) {
        nxtFormas(w, grupo(t.grupoQtde), t, v, true);
    } else if (nxtEntre(v.cst, "04", "09")) {
        grupo(t.grupoNT);
    } else {
        // In the Outr case a mix of both forms is reported, but the group is still built, with the
        // quantity form winning.
        if (nxtAmbasAsFormas(v))
            nxtAlertaAmbasAsFormas(w, t);
        nxtFormas(w, grupo(t.grupoOutr), t, v, positivo(v.vAliqProd + v.qBCProd));
    }
    return elemento;
}

static TRURoXmlNodePtr nxtGerarST(TNFeXmlWriter &w, bool v400, const NxtTributo &t, const NxtValores &v)
{
    // The ST group is dropped when none of the five amounts is positive. The CST and the sum
    // indicator alone never produce it.
    if (!positivo(v.vBC) && !positivo(v.taxa) && !positivo(v.qBCProd) && !positivo(v.vAliqProd) &&
        !positivo(v.valor))
        return nullptr;
    if (nxtAmbasAsFormas(v))
        nxtAlertaAmbasAsFormas(w, t);
    // With both forms informed the quantity form wins, so the value form
    // is not built at all.
    const bool quantidade = positivo(v.vAliqProd + v.qBCProd);
    // This catches a group whose only positive amount is valor. For example, vPIS 3 with
    // everything else zero passes the first test, but no form can be written, so nothing is
    // emitted.
    if (!quantidade && !positivo(v.taxa + v.vBC))
        return nullptr;
    TRURoXmlNodePtr elemento = w.CreateElement(nxtL(t.elemento));
    nxtFormas(w, elemento.get(), t, v, quantidade);
    // The sum indicator is written only from layout 4.00 on, and only when the ...ToStr conversion
    // gave a non-empty code.
    if (v400 && !v.soma.isEmpty())
        elemento->AppendChild(w.GerarCampo(fcTexto, nxtL(t.idSoma), nxtL(t.tagSoma), 1, 1, 1, v.soma,
                                           nxtL(t.descSoma)));
    return elemento;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarIPI(int Item)
{
    // ItemDet hands back a modifiable item here, because cEnq may be filled in further down and
    // that change stays in the document data.
    TIPI &ipi = ItemDet(Item).imposto.IPI;
    // IPI is produced only for model 55. Any other model skips it whatever the item holds.
    if (NFe->ide.mod != 55)
        return nullptr;
    // CSTs 00, 49, 50 and 99 take IPITrib. Any other CST goes to IPINT and is generated only when
    // GerarIPINaoTributado is set.
    const bool tributado = ipi.CST == ipi00 || ipi.CST == ipi49 || ipi.CST == ipi50 || ipi.CST == ipi99;
    if (!Opcoes()->GerarIPINaoTributado && !tributado)
        return nullptr;
    // A CST 00 item with no cEnq and every amount zero is treated as having no IPI at all.
    if (ipi.cEnq.isEmpty() && ipi.CST == ipi00 && ipi.vBC.ehZero() && ipi.qUnid.ehZero() && ipi.vUnid.ehZero() &&
        ipi.pIPI.ehZero() && ipi.vIPI.ehZero())
        return nullptr;

    TRURoXmlNodePtr g = CreateElement(QStringLiteral("IPI"));
    // clEnq exists only before layout 4.00.
    if (!VersaoMinima(4.00))
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("O02"), QStringLiteral("clEnq"), 1, 5, 0, ipi.clEnq,
                                  QStringLiteral("Classe de enquadramento do IPI para Cigarros e Bebidas")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("O03"), QStringLiteral("CNPJProd"), 14, 14, 0, ipi.CNPJProd,
                              QStringLiteral("CNPJ do produtor da mercadoria, quando diferente do emitente")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("O04"), QStringLiteral("cSelo"), 1, 60, 0, ipi.cSelo,
                              QStringLiteral("Código do selo")));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("O05"), QStringLiteral("qSelo"), 1, 12, 0, ipi.qSelo,
                              QStringLiteral("Quantidade de selo de controle")));
    // "999" is the legal framework code of the ordinary taxation.
    if (ipi.cEnq.isEmpty())
        ipi.cEnq = QStringLiteral("999");
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("O06"), QStringLiteral("cEnq"), 1, 3, 1, ipi.cEnq,
                              QStringLiteral("Código de Enquadramento Legal do IPI")));

    const QString cst = CSTIPIToStr(ipi.CST);
    // A non-taxed CST writes IPINT with just the CST and returns early, skipping every amount.
    if (!tributado) {
        TRURoXmlNode *nt = g->AppendChild(CreateElement(QStringLiteral("IPINT")));
        nt->AppendChild(GerarCampo(fcTexto, QStringLiteral("O09"), QStringLiteral("CST"), 2, 2, 1, cst, nxtDescCST));
        return g;
    }
    // As in the PIS Outr case, a mix of both forms gets an alert and the quantity form is the one
    // written.
    const bool quantidade = positivo(ipi.vUnid + ipi.qUnid);
    if (positivo(ipi.pIPI + ipi.vBC) && quantidade)
        RegistrarAlerta(QStringLiteral("O07"), QStringLiteral("IPITrib"), QStringLiteral("IPI Tributável"),
                        QStringLiteral("As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG "
                                       "<qUnid> e <vUnid>"));
    TRURoXmlNode *trib = g->AppendChild(CreateElement(QStringLiteral("IPITrib")));
    trib->AppendChild(GerarCampo(fcTexto, QStringLiteral("O09"), QStringLiteral("CST"), 2, 2, 1, cst, nxtDescCST));
    if (quantidade) {
        trib->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("O11"), QStringLiteral("qUnid"), 1, 16, 1,
                                     Valor(ipi.qUnid),
                                     QStringLiteral("Quantidade total na unidade padrão para tributação (somente "
                                                    "para os produtos tributados por unidade)")));
        trib->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("O12"), QStringLiteral("vUnid"), 1, 15, 1,
                                     Valor(ipi.vUnid), QStringLiteral("Valor por Unidade Tributável")));
    } else {
        trib->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("O10"), QStringLiteral("vBC"), 1, 15, 1, Valor(ipi.vBC),
                                     nxtDescBC));
        // The rate goes through GerarTaxa, unlike the fixed two-decimal vBC written just above it.
        trib->AppendChild(GerarTaxa(QStringLiteral("O13"), QStringLiteral("pIPI"), 1, Valor(ipi.pIPI),
                                    QStringLiteral("Alíquota do IPI")));
    }
    trib->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("O14"), QStringLiteral("vIPI"), 1, 15, 1, Valor(ipi.vIPI),
                                 QStringLiteral("Valor do Imposto sobre Produtos Industrializados")));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarII(int Item)
{
    const TDetCollectionItem &item = ItemDet(Item);
    const TII &ii = item.imposto.II;
    // An import (CFOP starting with 3) always declares its import tax.
    const bool importacao = kv::aparar(item.prod.CFOP).startsWith(QLatin1Char('3'));
    // Outside an import, II is left out when no amount is positive.
    if (!positivo(ii.vBC) && !positivo(ii.vDespAdu) && !positivo(ii.vII) && !positivo(ii.vIOF) && !importacao)
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("II"));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("P02"), QStringLiteral("vBC"), 1, 15, 1, Valor(ii.vBC), nxtDescBC));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("P03"), QStringLiteral("vDespAdu"), 1, 15, 1, Valor(ii.vDespAdu),
                              QStringLiteral("Valor das despesas aduaneiras")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("P04"), QStringLiteral("vII"), 1, 15, 1, Valor(ii.vII),
                              QStringLiteral("Valor do Imposto de Importação")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("P04"), QStringLiteral("vIOF"), 1, 15, 1, Valor(ii.vIOF),
                              QStringLiteral("Valor do Imposto sobre operações Financeiras")));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarPIS(int Item)
{
    // The braces fill NxtValores in field order: cst, vBC, taxa, valor, qBCProd, vAliqProd, soma.
    // PIS has no sum indicator, so soma is empty.
    const TPIS &p = ItemDet(Item).imposto.PIS;
    return nxtGerarPISCOFINS(*this, NFe->ide.mod, nxtPIS,
                             {CSTPisToStr(p.CST), p.vBC, p.pPIS, p.vPIS, p.qBCProd, p.vAliqProd, QString()});
}

TRURoXmlNodePtr TNFeXmlWriter::GerarCOFINS(int Item)
{
    const TCOFINS &c = ItemDet(Item).imposto.COFINS;
    return nxtGerarPISCOFINS(*this, NFe->ide.mod, nxtCOFINS,
                             {CSTCofinsToStr(c.CST), c.vBC, c.pCOFINS, c.vCOFINS, c.qBCProd, c.vAliqProd, QString()});
}

TRURoXmlNodePtr TNFeXmlWriter::GerarPISST(int Item)
{
    const TPISST &p = ItemDet(Item).imposto.PISST;
    // The ST wrappers pass an empty CST and take the layout test from VersaoMinima(4.00), which
    // decides whether the sum indicator is written.
    return nxtGerarST(*this, VersaoMinima(4.00), nxtPISST,
                      {QString(), p.vBC, p.pPIS, p.vPIS, p.qBCProd, p.vAliqProd, IndSomaPISSTToStr(p.indSomaPISST)});
}

TRURoXmlNodePtr TNFeXmlWriter::GerarCOFINSST(int Item)
{
    const TCOFINSST &c = ItemDet(Item).imposto.COFINSST;
    return nxtGerarST(*this, VersaoMinima(4.00), nxtCOFINSST,
                      {QString(), c.vBC, c.pCOFINS, c.vCOFINS, c.qBCProd, c.vAliqProd,
                       IndSomaCOFINSSTToStr(c.indSomaCOFINSST)});
}

TRURoXmlNodePtr TNFeXmlWriter::GerarISSQN(int Item)
{
    const TISSQN &s = ItemDet(Item).imposto.ISSQN;
    // ISSQN is left out only when the amounts are not positive, cMunFG is not positive and
    // cListServ is empty.
    if (!positivo(s.vBC) && !positivo(s.vAliq) && !positivo(s.vISSQN) && s.cMunFG <= 0 && s.cListServ.isEmpty())
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("ISSQN"));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("U02"), QStringLiteral("vBC"), 1, 15, 1, Valor(s.vBC),
                              QStringLiteral("Valor da Base de Cálculo do ISSQN")));
    g->AppendChild(GerarTaxa(QStringLiteral("U03"), QStringLiteral("vAliq"), 1, Valor(s.vAliq), QStringLiteral("Alíquota")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("U04"), QStringLiteral("vISSQN"), 1, 15, 1, Valor(s.vISSQN),
                              QStringLiteral("Valor do Imposto sobre Serviço de Qualquer Natureza")));
    const QString descMunFG = QStringLiteral("Código do Município FG");
    // cMunFG is always written as a mandatory 7-digit integer, and an invalid code adds an alert
    // but still leaves the field in place.
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("U05"), QStringLiteral("cMunFG"), 7, 7, 1, s.cMunFG, descMunFG));
    if (!ValidarMunicipio(s.cMunFG))
        RegistrarAlerta(QStringLiteral("U05"), QStringLiteral("cMunFG"), descMunFG, conteudoInvalido());

    // From 3.10 the item is written "14.01" and looked up as 1401.
    const bool v310 = VersaoMinima(3.10);
    const QString descLista = QStringLiteral("Lista Prestação de Serviços");
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("U06"), QStringLiteral("cListServ"), v310 ? 5 : 3, v310 ? 5 : 4, 1,
                              s.cListServ, descLista));
    if (Opcoes()->ConferirListaServicos && !s.cListServ.isEmpty()) {
        // From 3.10, "14.01" becomes "14" plus "01", which gives 1401. Before 3.10 the whole
        // string, for example "1401", is parsed. Text that does not parse is validated as 0.
        const QString codigo = v310 ? s.cListServ.mid(0, 2) + s.cListServ.mid(3, 2) : s.cListServ;
        bool ok = false;
        const int numero = codigo.toInt(&ok);
        if (!ValidarListaServicos(ok ? numero : 0))
            RegistrarAlerta(QStringLiteral("U06"), QStringLiteral("cListServ"), descLista, conteudoInvalido());
    }
    // cSitTrib exists only in the 2.x layouts, from 2.00 up to but not including 3.00.
    if (VersaoMinima(2.00) && !VersaoMinima(3.00))
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("U07"), QStringLiteral("cSitTrib"), 1, 1, 1,
                                  ISSQNcSitTribToStr(s.cSitTrib), QStringLiteral("Código de Tributação do ISSQN")));
    // Layouts before 3.10 stop here. Everything below, from vDeducao to indIncentivo, is 3.10 and
    // later.
    if (!v310)
        return g;
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("U07"), QStringLiteral("vDeducao"), 1, 15, 0, Valor(s.vDeducao),
                              QStringLiteral("Valor da Dedução")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("U08"), QStringLiteral("vOutro"), 1, 15, 0, Valor(s.vOutro),
                              QStringLiteral("Valor Outras Deduções")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("U09"), QStringLiteral("vDescIncond"), 1, 15, 0,
                              Valor(s.vDescIncond), QStringLiteral("Valor Desconto Incondicionado")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("U10"), QStringLiteral("vDescCond"), 1, 15, 0,
                              Valor(s.vDescCond), QStringLiteral("Valor Desconto Condicionado")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("U12"), QStringLiteral("vISSRet"), 1, 15, 0, Valor(s.vISSRet),
                              QStringLiteral("Valor Retenção ISS")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("U13"), QStringLiteral("indISS"), 1, 1, 1, IndISSToStr(s.indISS),
                              QStringLiteral("Indicador da Exigibilidade do ISS")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("U14"), QStringLiteral("cServico"), 1, 20, 0, s.cServico,
                              QStringLiteral("Código do Serviço")));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("U15"), QStringLiteral("cMun"), 1, 7, 0, s.cMun,
                              QStringLiteral("Código IBGE do município")));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("U16"), QStringLiteral("cPais"), 1, 4, 0, s.cPais,
                              QStringLiteral("Código do País")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("U17"), QStringLiteral("nProcesso"), 1, 30, 0, s.nProcesso,
                              QStringLiteral("Número do Processo")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("U18"), QStringLiteral("indIncentivo"), 1, 1, 1,
                              indIncentivoToStr(s.indIncentivo), QStringLiteral("Indicador de Incentivo Fiscal")));
    return g;
}

// The group has no blank-data guard, so it is built whenever this method is called. Whether it
// belongs in the item depends on the caller.
TRURoXmlNodePtr TNFeXmlWriter::GerarICMSUFDest(int Item)
{
    const TICMSUFDest &u = ItemDet(Item).imposto.ICMSUFDest;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("ICMSUFDest"));
    const QString descBase = QStringLiteral("Valor da BC do ICMS na UF do destinatário");
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("NA03"), QStringLiteral("vBCUFDest"), 1, 15, 1,
                              Valor(u.vBCUFDest), descBase));
    // vBCFCPUFDest exists only from 4.00 and reuses the description of vBCUFDest.
    if (VersaoMinima(4.00))
        g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("NA04"), QStringLiteral("vBCFCPUFDest"), 1, 15, 1,
                                  Valor(u.vBCFCPUFDest), descBase));
    g->AppendChild(GerarTaxa(QStringLiteral("NA05"), QStringLiteral("pFCPUFDest"), 1, Valor(u.pFCPUFDest),
                             QStringLiteral("Alíquota do ICMS realtivo ao Fundo de Combate à Pobreza")));
    g->AppendChild(GerarTaxa(QStringLiteral("NA07"), QStringLiteral("pICMSUFDest"), 1, Valor(u.pICMSUFDest),
                             QStringLiteral("Alíquota interna da UF do destinatário")));
    // The interstate rate has two decimals at every layout.
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("NA09"), QStringLiteral("pICMSInter"), 1, 5, 1,
                              Valor(u.pICMSInter), QStringLiteral("Alíquota interestadual das UF envolvidas")));
    g->AppendChild(GerarTaxa(QStringLiteral("NA11"), QStringLiteral("pICMSInterPart"), 1, Valor(u.pICMSInterPart),
                             QStringLiteral("Percentual provisório de partilha entre os Estados")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("NA13"), QStringLiteral("vFCPUFDest"), 1, 15, 1,
                              Valor(u.vFCPUFDest), QStringLiteral("Valor do ICMS realtivo ao Fundo de Combate à Pobreza")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("NA15"), QStringLiteral("vICMSUFDest"), 1, 15, 1,
                              Valor(u.vICMSUFDest), QStringLiteral("Valor do ICMS de partilha para a UF do destinatário")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("NA17"), QStringLiteral("vICMSUFRemet"), 1, 15, 1,
                              Valor(u.vICMSUFRemet), QStringLiteral("Valor do ICMS de partilha para a UF do remetente")));
    return g;
}

// impostoDevol is always built with pDevol and a nested IPI holding vIPIDevol. This IPI node is
// separate from the item's IPI tax group.
TRURoXmlNodePtr TNFeXmlWriter::GerarImpostoDevol(int Item)
{
    const TDetCollectionItem &item = ItemDet(Item);
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("impostoDevol"));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("U51"), QStringLiteral("pDevol"), 1, 5, 1, Valor(item.pDevol),
                              QStringLiteral("Percentual da Mercadoria Devolvida")));
    TRURoXmlNode *ipi = g->AppendChild(CreateElement(QStringLiteral("IPI")));
    ipi->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("U61"), QStringLiteral("vIPIDevol"), 1, 15, 1,
                                Valor(item.vIPIDevol), QStringLiteral("Valor do IPI Devolvido")));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarObsItem(int Item)
{
    const TDetCollectionItem &item = ItemDet(Item);
    // obsItem is left out when both texts are empty. Each child is added only when its own text is
    // non-empty.
    if (item.obsCont.xTexto.isEmpty() && item.obsFisco.xTexto.isEmpty())
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("obsItem"));
    if (!item.obsCont.xTexto.isEmpty())
        g->AppendChild(GerarObsCont(Item));
    if (!item.obsFisco.xTexto.isEmpty())
        g->AppendChild(GerarObsFisco(Item));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarObsCont(int Item)
{
    const TobsItem &obs = ItemDet(Item).obsCont;
    // obsCont and obsFisco share kv::nfexml::gerarObservacao and differ only in the element name
    // and the two identifiers.
    return kv::nfexml::gerarObservacao(*this, obs.xCampo, obs.xTexto, QStringLiteral("obsCont"),
                                       QStringLiteral("VA03"), QStringLiteral("VA04"));
}

TRURoXmlNodePtr TNFeXmlWriter::GerarObsFisco(int Item)
{
    const TobsItem &obs = ItemDet(Item).obsFisco;
    return kv::nfexml::gerarObservacao(*this, obs.xCampo, obs.xTexto, QStringLiteral("obsFisco"),
                                       QStringLiteral("VA06"), QStringLiteral("VA07"));
}

void TNFeXmlWriter::GerarGCred(int Item, std::vector<TRURoXmlNodePtr> &Elementos)
{
    // The output vector is cleared first, so anything the caller left in it is discarded. After
    // the call it holds exactly one gCred per entry of prod.gCred.
    Elementos.clear();
    const TCredPresumidoCollection &lista = ItemDet(Item).prod.gCred;
    for (const TCredPresumidoCollectionItem &c : lista) {
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("gCred"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I05h"), QStringLiteral("cCredPresumido"), 8, 10, 1,
                                  c.cCredPresumido,
                                  QStringLiteral("Código de Benefício Fiscal de Crédito Presumido na UF aplicado ao item")));
        // pCredPresumido is passed to GerarTaxa as stored, without the Valor conversion used for
        // the other rates.
        g->AppendChild(GerarTaxa(QStringLiteral("I05i"), QStringLiteral("pCredPresumido"), 1, c.pCredPresumido,
                                 QStringLiteral("Percentual do Crédito Presumido")));
        g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("I05j"), QStringLiteral("vCredPresumido"), 1, 15, 1,
                                  c.vCredPresumido, QStringLiteral("Valor do Crédito Presumido")));
        Elementos.push_back(std::move(g));
    }
    // The count check runs after the loop. More than four entries adds an occurrence alert, but
    // every gCred has already been built and returned.
    if (lista.Count() > 4)
        AnexarAlertaOcorrencias(QStringLiteral("I05g"), QStringLiteral("gCred"),
                                QStringLiteral("Quantidade de Documento Fiscal"), 4);
}
