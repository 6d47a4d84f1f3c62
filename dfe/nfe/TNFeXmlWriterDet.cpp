// det, prod with the product-specific groups, and the imposto frame.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/nfe/NFeXmlWriterInterno.h"
#include "dfe/nfe/TNFe.h"
#include "platform/util/Texto.h"

#include <QDate>

using kv::nfexml::conteudoInvalido;
using kv::nfexml::positivo;

namespace {

// Description passed with every occurrence-limit alert in this file except the origComb one, which
// passes an empty QString instead.
const QString nxdDescNumeroItem = QStringLiteral("Numero do item");
// Written in place of an empty barcode. gerarGtin compares the final value against this exact text
// to skip the GTIN check, so the written marker and the comparison must stay identical.
const QString nxdSemGtin = QStringLiteral("SEM GTIN");
// Replaces xProd of the first item of a model 65 document in the homologation environment. It is
// assigned into the model, not only into the XML.
const QString nxdHomologacaoProd = QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
// The ANP code of liquefied petroleum gas, whose origin shares are written.
constexpr int nxdAnpGLP = 210203001;

} // namespace

// Builds one det element per item, in collection order. Each carries prod, imposto, the optional
// devolution group, infAdProd, obsItem, vItem and the referenced documents, appended in that
// order. Because child order in the XML follows the order of the AppendChild calls, moving a call
// moves the element in the output.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarDet()
{
    std::vector<TRURoXmlNodePtr> r;
    const int total = NFe->det.Count();
    r.reserve(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
        const TDetCollectionItem &item = ItemDet(i);
        TRURoXmlNodePtr det = CreateElement(QStringLiteral("det"));
        // The attribute comes from prod.nItem, not from the loop index i. Gaps or duplicates in
        // the model's numbering therefore reach the XML unchanged.
        det->SetAttribute(QStringLiteral("nItem"), QString::number(item.prod.nItem));
        det->AppendChild(GerarDetProd(i));
        det->AppendChild(GerarDetImposto(i));
        // The devolution group is added only when pDevol is positive. Zero or a negative value
        // leaves it out.
        if (positivo(item.pDevol))
            det->AppendChild(GerarImpostoDevol(i));
        // infAdProd is optional (sixth argument 0), with length 1 to 500.
        det->AppendChild(GerarCampo(fcTexto, QStringLiteral("V01"), QStringLiteral("infAdProd"), 1, 500, 0,
                                    item.infAdProd, QStringLiteral("Informações adicionais do Produto")));
        det->AppendChild(GerarObsItem(i));
        // vItem goes through Valor and is written with two decimals. Like infAdProd it is passed
        // as optional.
        det->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("V01"), QStringLiteral("vItem"), 1, 15, 0,
                                    Valor(item.vItem), QStringLiteral("Valor total do Item")));
        det->AppendChild(GerarDFeReferenciado(i));
        r.push_back(std::move(det));
    }
    // The check runs after the loop, so every item is still written. A document with 991 items
    // gets all 991 det elements plus one alert carrying the limit 990.
    if (total > 990)
        AnexarAlertaOcorrencias(QStringLiteral("H02"), QStringLiteral("nItem"), nxdDescNumeroItem, 990);
    return r;
}

// Writes the prod group for one item. prod is a non-const reference because the writer changes the
// model: gerarGtin may store the marker into cEAN and cEANTrib, and xProd may be overwritten for
// homologation. The product-specific helpers are called in a fixed sequence, with NVE after NCM,
// DI and detExport before xPed, and veicProd, med, arma, comb last. Each helper reads the same
// item index.
TRURoXmlNodePtr TNFeXmlWriter::GerarDetProd(int Item)
{
    TProd &prod = ItemDet(Item).prod;
    const TIde &ide = NFe->ide;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("prod"));

    // An empty barcode became "SEM GTIN" for documents issued after
    // 1 December 2018; the model keeps the text the XML carries.
    auto gerarGtin = [&](QString &gtin, const QString &id, const QString &tag, const QString &descricao) {
        // The barcode is trimmed before the test, so whitespace-only counts as empty. The date
        // test is strict. Traced: version 4.00 with an empty cEAN emitted on 2018-12-01 keeps the
        // empty value; the same data dated 2018-12-02 gets the marker.
        if (VersaoMinima(4.00) && kv::aparar(gtin).isEmpty() && ide.dhEmi.isValid() &&
            ide.dhEmi.date() > QDate(2018, 12, 1))
            gtin = nxdSemGtin;
        // The field is written before it is validated, so an invalid barcode still appears in the
        // XML and only raises an alert.
        g->AppendChild(GerarCampo(fcTexto, id, tag, 0, 14, 1, gtin, descricao));
        // Only a non-empty value other than the marker reaches kv::ErroGTIN. Under versions below
        // 4.00 no replacement happens, so a whitespace-only barcode is non-empty and is sent to
        // the check as is.
        if (!gtin.isEmpty() && gtin != nxdSemGtin)
            RegistrarAlerta(id, tag, descricao, kv::ErroGTIN(gtin));
    };

    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I02"), QStringLiteral("cProd"), 1, 60, 1, prod.cProd,
                              QStringLiteral("Código do produto ou serviço")));
    // cEAN must follow cProd and precede cBarra. The lambda appends to g at the point of the call.
    gerarGtin(prod.cEAN, QStringLiteral("I03"), QStringLiteral("cEAN"), QStringLiteral("Código de Barra do Item"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I03a"), QStringLiteral("cBarra"), 3, 30, 0, prod.cBarra,
                              QStringLiteral("Código de Barras próprio ou de terceiros")));
    // This runs only for the item whose nItem is 1, not for index 0. If the first item is numbered
    // differently, no description is replaced.
    if (prod.nItem == 1 && ide.tpAmb == taHomologacao && ide.mod == 65)
        prod.xProd = nxdHomologacaoProd;
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I04"), QStringLiteral("xProd"), 1, 120, 1, prod.xProd,
                              QStringLiteral("Descrição do Produto ou Serviço")));
    // NCM becomes mandatory from version 2.00. Older versions pass it as optional.
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I05"), QStringLiteral("NCM"), 2, 8, VersaoMinima(2.00) ? 1 : 0,
                              prod.NCM, QStringLiteral("Código NCM")));
    // The NVE elements are moved into g directly after NCM, one per entry of prod.NVE.
    for (TRURoXmlNodePtr &nve : GerarDetProdNVE(Item))
        g->AppendChild(std::move(nve));

    const QString descCEST = QStringLiteral("Código Identificador da Substitução Tributária");
    // Only digits are kept. For example, "12.345.67" becomes "1234567", which fits the 7-to-7
    // length; an input with no digits yields an empty string.
    const QString cest = kv::somenteDigitos(prod.CEST);
    // From version 4.00, CEST, indEscala and CNPJFab are written only when CEST has digits, so
    // indEscala or CNPJFab set without a CEST is dropped. Older versions write CEST alone as
    // optional, under the id I05w.
    if (VersaoMinima(4.00)) {
        if (!cest.isEmpty()) {
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I05c"), QStringLiteral("CEST"), 7, 7, 1, cest, descCEST));
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I05d"), QStringLiteral("indEscala"), 1, 1, 0,
                                      IndEscalaToStr(prod.indEscala), QStringLiteral("Indicador de Escala de Produção")));
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I05e"), QStringLiteral("CNPJFab"), 14, 14, 0,
                                      prod.CNPJFab, QStringLiteral("CNPJ do Fabricante da Mercadoria")));
        }
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I05f"), QStringLiteral("cBenef"), 8, 10, 0, prod.cBenef,
                                  QStringLiteral("Código de Benefício Fiscal na UF aplicado ao item")));
        // GerarGCred fills the vector through its out parameter. The credit groups are appended
        // after cBenef and only from version 4.00.
        std::vector<TRURoXmlNodePtr> creditos;
        GerarGCred(Item, creditos);
        for (TRURoXmlNodePtr &c : creditos)
            g->AppendChild(std::move(c));
    } else {
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I05w"), QStringLiteral("CEST"), 7, 7, 0, cest, descCEST));
    }
    // Emitted only when the classification is not tcpNenhum. It uses the same id I06 as EXTIPI, so
    // alerts for either field carry that id.
    if (prod.tpCredPresIBSZFM != tcpNenhum)
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I06"), QStringLiteral("tpCredPresIBSZFM"), 1, 1, 0,
                                  TpCredPresIBSZFMToStr(prod.tpCredPresIBSZFM),
                                  QStringLiteral("Classificação de acordo com o art. 450, § 1º, da LC 214/25 para o "
                                                 "cálculo do crédito presumido na ZFM")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I06"), QStringLiteral("EXTIPI"), 2, 3, 0, prod.EXTIPI,
                              QStringLiteral("EX_TIPI")));
    // Non-digits are stripped before the 4-to-4 length applies. For example, "5.102" is written as
    // "5102".
    g->AppendChild(GerarCampo(fcDigitos, QStringLiteral("I08"), QStringLiteral("CFOP"), 4, 4, 1,
                              kv::somenteDigitos(prod.CFOP), QStringLiteral("CFOP")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I09"), QStringLiteral("uCom"), 1, 6, 1, prod.uCom,
                              QStringLiteral("Unidade Comercial")));
    // Quantities go through Valor with four decimals. The unit prices use the writer's
    // FormatoValorUnitario and receive the model value directly, without Valor.
    g->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("I10"), QStringLiteral("qCom"), 0, 15, 1, Valor(prod.qCom),
                              QStringLiteral("Quantidade Comercial")));
    g->AppendChild(GerarCampo(FormatoValorUnitario, QStringLiteral("I10a"), QStringLiteral("vUnCom"), 0, 21, 1,
                              prod.vUnCom, QStringLiteral("Valor Unitário de Comercialização")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("I11"), QStringLiteral("vProd"), 0, 15, 1, Valor(prod.vProd),
                              QStringLiteral("Valor Total Bruto dos Produtos ou Serviços")));
    // The taxable barcode follows the same replacement and check rule as cEAN, and it is written
    // after vProd.
    gerarGtin(prod.cEANTrib, QStringLiteral("I12"), QStringLiteral("cEANTrib"),
              QStringLiteral("Código de Barra do Item Tributação"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I12a"), QStringLiteral("cBarraTrib"), 3, 30, 0, prod.cBarraTrib,
                              QStringLiteral("Código de Barras próprio ou de terceiros (Tributação)")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I13"), QStringLiteral("uTrib"), 1, 6, 1, prod.uTrib,
                              QStringLiteral("Unidade Tributável")));
    g->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("I14"), QStringLiteral("qTrib"), 0, 15, 1, Valor(prod.qTrib),
                              QStringLiteral("Quantidade Tributável")));
    g->AppendChild(GerarCampo(FormatoValorUnitario, QStringLiteral("I14a"), QStringLiteral("vUnTrib"), 0, 21, 1,
                              prod.vUnTrib, QStringLiteral("Valor unitário de Tributação")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("I15"), QStringLiteral("vFrete"), 0, 15, 0, Valor(prod.vFrete),
                              QStringLiteral("Valor Total do Frete")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("I16"), QStringLiteral("vSeg"), 0, 15, 0, Valor(prod.vSeg),
                              QStringLiteral("Valor Total do Seguro")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("I17"), QStringLiteral("vDesc"), 0, 15, 0, Valor(prod.vDesc),
                              QStringLiteral("Valor do desconto")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("I17a"), QStringLiteral("vOutro"), 0, 15, 0, Valor(prod.vOutro),
                              QStringLiteral("Outras Despesas Acessórias")));
    // indTot is mandatory from version 2.00 and absent before it.
    if (VersaoMinima(2.00))
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I17b"), QStringLiteral("indTot"), 1, 1, 1,
                                  IndTotToStr(prod.indTot), QStringLiteral("Indicador de soma no total da NFe")));
    // The used-movable-goods indicator is written only from version 4.00, and only when it is
    // indExSim. Any other value omits the field.
    if (VersaoMinima(4.00) && prod.indBemMovelUsado == indExSim)
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I17c"), QStringLiteral("indBemMovelUsado"), 1, 1, 1,
                                  IndicadorExToStr(prod.indBemMovelUsado),
                                  QStringLiteral("Indicador de fornecimento de bem móvel usado")));
    for (TRURoXmlNodePtr &di : GerarDetProdDI(Item))
        g->AppendChild(std::move(di));
    for (TRURoXmlNodePtr &ex : GerarDetProdDetExport(Item))
        g->AppendChild(std::move(ex));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I30"), QStringLiteral("xPed"), 1, 15, 0, prod.xPed,
                              QStringLiteral("Pedido")));
    // Only the digits of nItemPed are kept before the 1-to-6 length applies.
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I31"), QStringLiteral("nItemPed"), 1, 6, 0,
                              kv::somenteDigitos(prod.nItemPed),
                              QStringLiteral("Item do Pedido de Compra da DI – adição")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I70"), QStringLiteral("nFCI"), 36, 36, 0, prod.nFCI,
                              QStringLiteral("Número de Controle da FCI")));
    // rastro lots are emitted only from version 4.00. Older versions carry lot data inside med
    // instead (see GerarDetProdMed).
    if (VersaoMinima(4.00)) {
        for (TRURoXmlNodePtr &r : GerarDetProdRastro(Item))
            g->AppendChild(std::move(r));
    }
    // veicProd and comb may each come back as nullptr when their key field is blank or not
    // positive.
    g->AppendChild(GerarDetProdVeicProd(Item));
    for (TRURoXmlNodePtr &m : GerarDetProdMed(Item))
        g->AppendChild(std::move(m));
    for (TRURoXmlNodePtr &a : GerarDetProdArma(Item))
        g->AppendChild(std::move(a));
    g->AppendChild(GerarDetProdComb(Item));
    const QString descRecopi = QStringLiteral("Número do RECOPI");
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("L109"), QStringLiteral("nRECOPI"), 20, 20, 0, prod.nRECOPI,
                              descRecopi));
    // The RECOPI number is checked only when it is non-blank after trimming. The field is written
    // either way, so an invalid number still appears with an alert.
    if (!kv::aparar(prod.nRECOPI).isEmpty() && !ValidarRECOPI(prod.nRECOPI))
        RegistrarAlerta(QStringLiteral("L109"), QStringLiteral("nRECOPI"), descRecopi, conteudoInvalido());
    return g;
}

// Returns one NVE element per entry. ValidarNVE runs on every entry, including empty ones, and
// each failure adds its own alert. After the loop, more than 8 entries adds one occurrence alert
// with the limit 8; the extra entries are still returned.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarDetProdNVE(int Item)
{
    std::vector<TRURoXmlNodePtr> r;
    const TNVECollection &lista = ItemDet(Item).prod.NVE;
    const QString desc = QStringLiteral("Nomenclatura de Valor Aduaneiro e Estatística");
    for (const TNVECollectionItem &nve : lista) {
        r.push_back(GerarCampo(fcTexto, QStringLiteral("I05a"), QStringLiteral("NVE"), 6, 6, 0, nve.NVE, desc));
        if (!ValidarNVE(nve.NVE))
            RegistrarAlerta(QStringLiteral("I05a"), QStringLiteral("NVE"), desc, conteudoInvalido());
    }
    if (lista.Count() > 8)
        AnexarAlertaOcorrencias(QStringLiteral("I05a"), QStringLiteral("NVE"), nxdDescNumeroItem, 8);
    return r;
}

// Uses an index loop rather than range-for because GerarDetProdDIadi needs the DI position to find
// that declaration's additions. Every DI is written; more than 100 only raises an alert.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarDetProdDI(int Item)
{
    std::vector<TRURoXmlNodePtr> r;
    const TDICollection &lista = ItemDet(Item).prod.DI;
    for (int i = 0; i < lista.Count(); ++i) {
        const TDICollectionItem &di = *lista.GetItem(i);
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("DI"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I19"), QStringLiteral("nDI"), 1, 15, 1, di.nDI,
                                  QStringLiteral("Numero do Documento de Importação DI/DSI/DA")));
        g->AppendChild(GerarCampo(fcData, QStringLiteral("I20"), QStringLiteral("dDI"), 10, 10, 1, di.dDI,
                                  QStringLiteral("Data de registro da DI/DSI/DA")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I21"), QStringLiteral("xLocDesemb"), 1, 60, 1, di.xLocDesemb,
                                  QStringLiteral("Local de Desembaraço")));
        const QString descUFDesemb = QStringLiteral("Sigla da UF onde ocorreu o Desembaraço Aduaneiro");
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I22"), QStringLiteral("UFDesemb"), 2, 2, 1, di.UFDesemb,
                                  descUFDesemb));
        // UFDesemb is mandatory and always validated, even when empty. UFTerceiro below is
        // optional and is checked only when non-empty.
        if (!ValidarUF(di.UFDesemb))
            RegistrarAlerta(QStringLiteral("I22"), QStringLiteral("UFDesemb"), descUFDesemb, conteudoInvalido());
        g->AppendChild(GerarCampo(fcData, QStringLiteral("I23"), QStringLiteral("dDesemb"), 10, 10, 1, di.dDesemb,
                                  QStringLiteral("Data do Desembaraço Aduaneiro")));
        // From version 3.00 the transport, intermediation, third-party and AFRMM fields are added
        // between dDesemb and cExportador. Older versions skip the whole block.
        if (VersaoMinima(3.00)) {
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I23a"), QStringLiteral("tpViaTransp"), 1, 2, 1,
                                      TipoViaTranspToStr(di.tpViaTransp),
                                      QStringLiteral("Via de Transporte Internacional")));
            // The merchant-navy levy is due on sea transport only.
            g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("I23b"), QStringLiteral("vAFRMM"), 0, 15,
                                      di.tpViaTransp == tvMaritima ? 1 : 0, Valor(di.vAFRMM),
                                      QStringLiteral("Valor da AFRMM")));
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I23c"), QStringLiteral("tpIntermedio"), 1, 1, 1,
                                      TipoIntermedioToStr(di.tpIntermedio), QStringLiteral("Forma de Importação")));
            g->AppendChild(GerarCampoCNPJCPF(QStringLiteral("I23d"), QStringLiteral("I23d1"), di.CNPJ, false, true));
            const QString descUF = QStringLiteral("Sigla da UF");
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I23e"), QStringLiteral("UFTerceiro"), 2, 2, 0,
                                      di.UFTerceiro, descUF));
            if (!di.UFTerceiro.isEmpty() && !ValidarUF(di.UFTerceiro))
                RegistrarAlerta(QStringLiteral("I23e"), QStringLiteral("UFTerceiro"), descUF, conteudoInvalido());
        }
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I24"), QStringLiteral("cExportador"), 1, 60, 1,
                                  di.cExportador, QStringLiteral("Código do exportador")));
        // The additions are nested inside this DI element, after cExportador.
        for (TRURoXmlNodePtr &adi : GerarDetProdDIadi(Item, i))
            g->AppendChild(std::move(adi));
        r.push_back(std::move(g));
    }
    if (lista.Count() > 100)
        AnexarAlertaOcorrencias(QStringLiteral("I18"), QStringLiteral("DI"), nxdDescNumeroItem, 100);
    return r;
}

// Writes the adi groups of DI number DI of the given item. GetItem(DI) is dereferenced without a
// check, so DI must be a valid index into prod.DI; GerarDetProdDI guarantees this by passing its
// loop index. nAdicao is optional and nSeqAdic is mandatory.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarDetProdDIadi(int Item, int DI)
{
    std::vector<TRURoXmlNodePtr> r;
    const TAdiCollection &lista = ItemDet(Item).prod.DI.GetItem(DI)->adi;
    const QString descDraw = QStringLiteral("Número do Drawback");
    for (const TAdiCollectionItem &adi : lista) {
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("adi"));
        g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("I26"), QStringLiteral("nAdicao"), 1, 3, 0, adi.nAdicao,
                                  QStringLiteral("Numero da Adição")));
        g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("I27"), QStringLiteral("nSeqAdic"), 1, 3, 1, adi.nSeqAdic,
                                  QStringLiteral("Numero seqüencial do item dentro da adição")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I28"), QStringLiteral("cFabricante"), 1, 60, 1,
                                  adi.cFabricante, QStringLiteral("Fabricante")));
        g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("I29"), QStringLiteral("vDescDI"), 0, 15, 0,
                                  Valor(adi.vDescDI), QStringLiteral("Valor do desconto do item da DI – adição")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I29a"), QStringLiteral("nDraw"), 1, 20, 0, adi.nDraw, descDraw));
        // The drawback number is validated only when non-blank after trimming. The same rule
        // applies to detExport's nDraw.
        if (!kv::aparar(adi.nDraw).isEmpty() && !ValidarDrawback(adi.nDraw))
            RegistrarAlerta(QStringLiteral("I29a"), QStringLiteral("nDraw"), descDraw, conteudoInvalido());
        r.push_back(std::move(g));
    }
    // Past 999 additions all are still written, and one occurrence alert with the limit 999 is
    // attached.
    if (lista.Count() > 999)
        AnexarAlertaOcorrencias(QStringLiteral("I25"), QStringLiteral("adi"), nxdDescNumeroItem, 999);
    return r;
}

// Writes one detExport per entry. The exportInd subgroup exists only when nRE or chNFe is
// non-empty; these are isEmpty tests, not trimmed ones. Once the subgroup exists, both nRE and
// chNFe are written and validated, so an entry with only nRE still runs ValidarChave on an empty
// key.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarDetProdDetExport(int Item)
{
    std::vector<TRURoXmlNodePtr> r;
    const TdetExportCollection &lista = ItemDet(Item).prod.detExport;
    const QString descDraw = QStringLiteral("Número do Drawback");
    const QString descRE = QStringLiteral("Número do Registro de Exportação");
    const QString descChave = QStringLiteral("Chave de acesso das NF-e referenciadas");
    for (const TdetExportCollectionItem &ex : lista) {
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("detExport"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I51"), QStringLiteral("nDraw"), 1, 20, 0, ex.nDraw, descDraw));
        if (!kv::aparar(ex.nDraw).isEmpty() && !ValidarDrawback(ex.nDraw))
            RegistrarAlerta(QStringLiteral("I51"), QStringLiteral("nDraw"), descDraw, conteudoInvalido());
        if (!ex.nRE.isEmpty() || !ex.chNFe.isEmpty()) {
            // g takes ownership of the new element. ind is a non-owning pointer used to fill it
            // afterwards, and it stays usable only while g lives.
            TRURoXmlNode *ind = g->AppendChild(CreateElement(QStringLiteral("exportInd")));
            ind->AppendChild(GerarCampo(fcTexto, QStringLiteral("I53"), QStringLiteral("nRE"), 0, 12, 1, ex.nRE, descRE));
            if (!ValidarNumeroRE(ex.nRE))
                RegistrarAlerta(QStringLiteral("I53"), QStringLiteral("nRE"), descRE, conteudoInvalido());
            // The written key comes from ExtrairChaveAcesso, while ValidarChave checks the raw
            // chNFe. Both must accept the same input form for the alert to match what is written.
            ind->AppendChild(GerarCampo(fcTexto, QStringLiteral("I54"), QStringLiteral("chNFe"), 44, 44, 1,
                                        ExtrairChaveAcesso(ex.chNFe), descChave));
            if (!ValidarChave(ex.chNFe))
                RegistrarAlerta(QStringLiteral("I54"), QStringLiteral("chNFe"), descChave, conteudoInvalido());
            ind->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("I55"), QStringLiteral("qExport"), 0, 15, 1,
                                        Valor(ex.qExport), QStringLiteral("Qtde Exportada")));
        }
        r.push_back(std::move(g));
    }
    if (lista.Count() > 500)
        AnexarAlertaOcorrencias(QStringLiteral("I50"), QStringLiteral("detExport"), nxdDescNumeroItem, 500);
    return r;
}

// Writes one rastro group per lot, with all fields mandatory except cAgreg. More than 500 lots are
// all written and raise one alert with the limit 500.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarDetProdRastro(int Item)
{
    std::vector<TRURoXmlNodePtr> r;
    const TRastroCollection &lista = ItemDet(Item).prod.rastro;
    for (const TRastroCollectionItem &lote : lista) {
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("rastro"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I81"), QStringLiteral("nLote"), 1, 20, 1, lote.nLote,
                                  QStringLiteral("Número do Lote do medicamento")));
        g->AppendChild(GerarCampo(fcDecimal3, QStringLiteral("I82"), QStringLiteral("qLote"), 0, 11, 1, Valor(lote.qLote),
                                  QStringLiteral("Quantidade de produto no Lote do medicamento")));
        g->AppendChild(GerarCampo(fcData, QStringLiteral("I83"), QStringLiteral("dFab"), 10, 10, 1, lote.dFab,
                                  QStringLiteral("Data de fabricação")));
        g->AppendChild(GerarCampo(fcData, QStringLiteral("I84"), QStringLiteral("dVal"), 10, 10, 1, lote.dVal,
                                  QStringLiteral("Data de validade")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("I85"), QStringLiteral("cAgreg"), 1, 20, 0, lote.cAgreg,
                                  QStringLiteral("Código de Agregação")));
        r.push_back(std::move(g));
    }
    if (lista.Count() > 500)
        AnexarAlertaOcorrencias(QStringLiteral("I80"), QStringLiteral("rastro"), nxdDescNumeroItem, 500);
    return r;
}

// Returns nullptr, so no veicProd group, when the chassis is blank after trimming. Otherwise every
// field is written as mandatory through the two lambdas. The version flag switches two tag names
// and their minimum lengths: below 2.00, cilin is written as CM3 with length 4 to 4, and CMT as
// CMKG with length 9 to 9.
TRURoXmlNodePtr TNFeXmlWriter::GerarDetProdVeicProd(int Item)
{
    const TveicProd &v = ItemDet(Item).prod.veicProd;
    if (kv::aparar(v.chassi).isEmpty())
        return nullptr;
    const bool atual = VersaoMinima(2.00);
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("veicProd"));
    // Ids are plain ASCII and are wrapped with QLatin1StringView. Descriptions contain accented
    // letters, so they are decoded as UTF-8.
    auto texto = [&](const char *id, const QString &tag, int mn, int mx, const QString &valor, const char *desc) {
        g->AppendChild(GerarCampo(fcTexto, QLatin1StringView(id), tag, mn, mx, 1, valor, QString::fromUtf8(desc)));
    };
    auto inteiro = [&](const char *id, const QString &tag, int mn, int mx, int valor, const char *desc) {
        g->AppendChild(GerarCampo(fcInteiro, QLatin1StringView(id), tag, mn, mx, 1, valor, QString::fromUtf8(desc)));
    };
    texto("J02", QStringLiteral("tpOp"), 1, 1, TipoOperacaoVeiculoToStr(v.tpOp), "Tipo da operação");
    texto("J03", QStringLiteral("chassi"), 17, 17, v.chassi, "Número do chassi");
    texto("J04", QStringLiteral("cCor"), 1, 4, v.cCor, "Cor do Veículo");
    texto("J05", QStringLiteral("xCor"), 1, 40, v.xCor, "Descrição da Cor");
    texto("J06", QStringLiteral("pot"), 1, 4, v.pot, "Potência Motor");
    texto("J07", atual ? QStringLiteral("cilin") : QStringLiteral("CM3"), atual ? 1 : 4, 4, v.cilin, "Cilindradas");
    texto("J08", QStringLiteral("pesoL"), 1, 9, v.pesoL, "Peso Líquido (em kg)");
    texto("J09", QStringLiteral("pesoB"), 1, 9, v.pesoB, "Peso Bruto (em kg)");
    texto("J10", QStringLiteral("nSerie"), 1, 9, v.nSerie, "Número de série");
    texto("J11", QStringLiteral("tpComb"), 1, 2, v.tpComb, "Tipo de combustível");
    texto("J12", QStringLiteral("nMotor"), 1, 21, v.nMotor, "Número de Motor");
    texto("J13", atual ? QStringLiteral("CMT") : QStringLiteral("CMKG"), atual ? 1 : 9, 9, v.CMT, "Capacidade Máxima de Tração");
    texto("J14", QStringLiteral("dist"), 1, 4, v.dist, "Distância entre os eixos");
    inteiro("J16", QStringLiteral("anoMod"), 0, 4, v.anoMod, "Ano do Modelo de Fabricação");
    inteiro("J17", QStringLiteral("anoFab"), 0, 4, v.anoFab, "Ano de Fabricação");
    texto("J18", QStringLiteral("tpPint"), 1, 1, v.tpPint, "Tipo de Pintura");
    inteiro("J19", QStringLiteral("tpVeic"), 0, 2, v.tpVeic, "Tipo de Veículo");
    inteiro("J20", QStringLiteral("espVeic"), 0, 1, v.espVeic, "Espécie de veículo");
    texto("J21", QStringLiteral("VIN"), 1, 1, v.VIN, "Condição do VIN");
    texto("J22", QStringLiteral("condVeic"), 1, 1, CondicaoVeiculoToStr(v.condVeic), "Condições do Veículo");
    texto("J23", QStringLiteral("cMod"), 1, 6, v.cMod, "Modelo do Veículo");
    // The DENATRAN colour, capacity and restriction fields exist only from version 2.00.
    if (atual) {
        texto("J24", QStringLiteral("cCorDENATRAN"), 1, 2, v.cCorDENATRAN, "Código da Cor DENATRAN");
        inteiro("J25", QStringLiteral("lota"), 1, 3, v.lota, "Indicador de lotação");
        inteiro("J26", QStringLiteral("tpRest"), 1, 1, v.tpRest, "Restrição");
    }
    return g;
}

// From version 4.00, each med carries the ANVISA code and exemption reason. Earlier versions write
// lot number, quantity and dates here. vPMC is written in both cases. The limit also depends on
// the version: two med entries at 4.00 are both written and raise an alert with the limit 1, while
// at 3.10 the limit is 500.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarDetProdMed(int Item)
{
    std::vector<TRURoXmlNodePtr> r;
    const TMedCollection &lista = ItemDet(Item).prod.med;
    const bool atual = VersaoMinima(4.00);
    for (const TMedCollectionItem &med : lista) {
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("med"));
        if (atual) {
            const QString desc = QStringLiteral("Código de Produto da ANVISA");
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("K01a"), QStringLiteral("cProdANVISA"), 6, 13, 1,
                                      med.cProdANVISA, desc));
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("K01b"), QStringLiteral("xMotivoIsencao"), 1, 255, 0,
                                      med.xMotivoIsencao, desc));
        } else {
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("K02"), QStringLiteral("nLote"), 1, 20, 1, med.nLote,
                                      QStringLiteral("Número do Lote do medicamento")));
            g->AppendChild(GerarCampo(fcDecimal3, QStringLiteral("K03"), QStringLiteral("qLote"), 0, 11, 1,
                                      Valor(med.qLote), QStringLiteral("Quantidade de produto no Lote do medicamento")));
            g->AppendChild(GerarCampo(fcData, QStringLiteral("K04"), QStringLiteral("dFab"), 10, 10, 1, med.dFab,
                                      QStringLiteral("Data de fabricação")));
            g->AppendChild(GerarCampo(fcData, QStringLiteral("K05"), QStringLiteral("dVal"), 10, 10, 1, med.dVal,
                                      QStringLiteral("Data de validade")));
        }
        g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("K06"), QStringLiteral("vPMC"), 0, 15, 1, Valor(med.vPMC),
                                  QStringLiteral("Preço Máximo ao Consumidor")));
        r.push_back(std::move(g));
    }
    const int maximo = atual ? 1 : 500;
    if (lista.Count() > maximo)
        AnexarAlertaOcorrencias(QStringLiteral("K01"), QStringLiteral("med"), nxdDescNumeroItem, maximo);
    return r;
}

// Writes one arma group per entry, with all four fields mandatory. Over 500 entries are kept and
// one alert with the limit 500 is attached.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarDetProdArma(int Item)
{
    std::vector<TRURoXmlNodePtr> r;
    const TArmaCollection &lista = ItemDet(Item).prod.arma;
    for (const TArmaCollectionItem &arma : lista) {
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("arma"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("L02"), QStringLiteral("tpArma"), 1, 1, 1,
                                  TipoArmaToStr(arma.tpArma), QStringLiteral("Indicador do tipo de arma de fogo")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("L03"), QStringLiteral("nSerie"), 1, 15, 1, arma.nSerie,
                                  QStringLiteral("Número de série")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("L04"), QStringLiteral("nCano"), 1, 15, 1, arma.nCano,
                                  QStringLiteral("Numero de série do cano")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("L05"), QStringLiteral("descr"), 1, 256, 1, arma.descr,
                                  QStringLiteral("Descrição completa")));
        r.push_back(std::move(g));
    }
    if (lista.Count() > 500)
        AnexarAlertaOcorrencias(QStringLiteral("L01"), QStringLiteral("arma"), nxdDescNumeroItem, 500);
    return r;
}

// Returns nullptr unless cProdANP is positive. From version 4.00 it writes descANP, the GLP shares
// and vPart; before that it writes pMixGN. Then it writes either the current
// UFCons/CIDE/encerrante/pBio/origComb sequence or the legacy ICMS groups, depending on the
// version and the legacy values.
TRURoXmlNodePtr TNFeXmlWriter::GerarDetProdComb(int Item)
{
    const TComb &comb = ItemDet(Item).prod.comb;
    if (comb.cProdANP <= 0)
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("comb"));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("L102"), QStringLiteral("cProdANP"), 9, 9, 1, comb.cProdANP,
                              QStringLiteral("Código do produto ANP")));
    if (VersaoMinima(4.00)) {
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("LA03"), QStringLiteral("descANP"), 2, 95, 1, comb.descANP,
                                  QStringLiteral("Descrição do produto conforme ANP")));
        if (comb.cProdANP == nxdAnpGLP) {
            // A whole share is written "100.00", which the layout's
            // four-decimal pattern would not fit in seven characters.
            auto parcela = [&](const char *id, const QString &tag, kv::DecimalFixo valor, const char *desc) {
                // Exactly 100 is written with two decimals and as optional, while any other value
                // uses four decimals and is mandatory. For example, 100 becomes "100.00" and 60.5
                // becomes "60.5000", both within the 1-to-7 length.
                const bool inteira = valor == kv::DecimalFixo(100);
                g->AppendChild(GerarCampo(inteira ? fcDecimal2 : fcDecimal4, QLatin1StringView(id), tag, 1, 7,
                                          inteira ? 0 : 1, Valor(valor), QString::fromUtf8(desc)));
            };
            parcela("LA03a", QStringLiteral("pGLP"), comb.pGLP, "Percentual do GLP derivado do petróleo no produto GLP");
            parcela("LA03b", QStringLiteral("pGNn"), comb.pGNn,
                    "Percentual de Gás Natural Nacional – GLGNn para o produto GLP");
            parcela("LA03c", QStringLiteral("pGNi"), comb.pGNi,
                    "Percentual de Gás Natural Importado – GLGNi para o produto GLP");
        }
        // vPart is optional and follows the GLP shares, so it is written for every fuel from
        // version 4.00.
        g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("LA03d"), QStringLiteral("vPart"), 1, 15, 0,
                                  Valor(comb.vPart), QStringLiteral("Valor de partida")));
    } else {
        g->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("L102a"), QStringLiteral("pMixGN"), 0, 6, 0,
                                  Valor(comb.pMixGN), QStringLiteral("Percentual de Gás Natural")));
    }
    // CODIF is emitted only when non-blank after trimming, and as digits.
    if (!kv::aparar(comb.CODIF).isEmpty())
        g->AppendChild(GerarCampo(fcDigitos, QStringLiteral("L103"), QStringLiteral("CODIF"), 1, 21, 1, comb.CODIF,
                                  QStringLiteral("Código de autorização / registro do CODIF")));
    // qTemp is written only when it is non-zero. A negative value still passes this test.
    if (!comb.qTemp.ehZero())
        g->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("L104"), QStringLiteral("qTemp"), 1, 16, 1,
                                  Valor(comb.qTemp),
                                  QStringLiteral("Quantidade de combustível faturada à temperatura ambiente.")));

    // Holds the eight values of the three legacy ICMS groups. semLegado stays true only if none of
    // them is positive.
    const kv::DecimalFixo legados[] = {comb.ICMSComb.vBCICMS,        comb.ICMSComb.vICMS,
                                       comb.ICMSComb.vBCICMSST,      comb.ICMSComb.vICMSST,
                                       comb.ICMSInter.vBCICMSSTDest, comb.ICMSInter.vICMSSTDest,
                                       comb.ICMSCons.vBCICMSSTCons,  comb.ICMSCons.vICMSSTCons};
    bool semLegado = true;
    for (kv::DecimalFixo v : legados)
        semLegado = semLegado && !positivo(v);
    // From version 2.00 the current sequence is always used. Below 2.00 it is used only when no
    // legacy value is positive. For example, version 1.10 with vICMS 10 takes the else branch and
    // writes ICMSComb, ICMSInter and ICMSCons.
    if (VersaoMinima(2.00) || semLegado) {
        const QString descUF = QStringLiteral("Sigla da UF de consumo");
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("L120"), QStringLiteral("UFCons"), 2, 2, 1, comb.UFCons, descUF));
        // UFCons is mandatory in this sequence, so it is validated even when empty.
        if (!ValidarUF(comb.UFCons))
            RegistrarAlerta(QStringLiteral("L120"), QStringLiteral("UFCons"), descUF, conteudoInvalido());
        g->AppendChild(GerarDetProdCombCIDE(Item));
        // The encerrante group requires a positive nozzle number. GerarDetProdCombEncerrante
        // itself does not check it.
        if (comb.encerrante.nBico > 0)
            g->AppendChild(GerarDetProdCombEncerrante(Item));
        g->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("LA17"), QStringLiteral("pBio"), 1, 7, 0, Valor(comb.pBio),
                                  QStringLiteral("Percentual do índice de mistura do Biodiesel")));
        for (TRURoXmlNodePtr &o : GerarDetProdCombOrigComb(Item))
            g->AppendChild(std::move(o));
    } else {
        // In the legacy sequence, CIDE, ICMSInter and ICMSCons can each come back as nullptr.
        // ICMSComb is always built.
        g->AppendChild(GerarDetProdCombCIDE(Item));
        g->AppendChild(GerarDetProdCombICMS(Item));
        g->AppendChild(GerarDetProdCombICMSInter(Item));
        g->AppendChild(GerarDetProdCombICMSCons(Item));
    }
    return g;
}

// Returns nullptr when none of the three CIDE values is positive. If any one is positive, all
// three are written as mandatory, including zeros.
TRURoXmlNodePtr TNFeXmlWriter::GerarDetProdCombCIDE(int Item)
{
    const TCIDE &cide = ItemDet(Item).prod.comb.CIDE;
    if (!positivo(cide.qBCProd) && !positivo(cide.vAliqProd) && !positivo(cide.vCIDE))
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("CIDE"));
    g->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("L106"), QStringLiteral("qBCProd"), 1, 16, 1,
                              Valor(cide.qBCProd), QStringLiteral("BC da CIDE")));
    g->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("L107"), QStringLiteral("vAliqProd"), 1, 15, 1,
                              Valor(cide.vAliqProd), QStringLiteral("Valor da alíquota (em reais)")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("L108"), QStringLiteral("vCIDE"), 1, 15, 1, Valor(cide.vCIDE),
                              QStringLiteral("Valor da CIDE")));
    return g;
}

// Has no emptiness check of its own and is called only when nBico is positive. Only nBomba is
// optional.
TRURoXmlNodePtr TNFeXmlWriter::GerarDetProdCombEncerrante(int Item)
{
    const Tencerrante &e = ItemDet(Item).prod.comb.encerrante;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("encerrante"));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("LA12"), QStringLiteral("nBico"), 1, 3, 1, e.nBico,
                              QStringLiteral("Número de identificação do bico")));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("LA13"), QStringLiteral("nBomba"), 1, 3, 0, e.nBomba,
                              QStringLiteral("Número de identificação da bomba")));
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("LA14"), QStringLiteral("nTanque"), 1, 3, 1, e.nTanque,
                              QStringLiteral("Número de identificação do tanque")));
    g->AppendChild(GerarCampo(fcDecimal3, QStringLiteral("LA15"), QStringLiteral("vEncIni"), 1, 15, 1, Valor(e.vEncIni),
                              QStringLiteral("Valor do Encerrante no início do abastecimento")));
    g->AppendChild(GerarCampo(fcDecimal3, QStringLiteral("LA16"), QStringLiteral("vEncFin"), 1, 15, 1, Valor(e.vEncFin),
                              QStringLiteral("Valor do Encerrante no final do abastecimento")));
    return g;
}

// Built without an emptiness check. The legacy branch that calls it guarantees some legacy value
// is positive, but not necessarily one of these four, so zeros can be written here.
TRURoXmlNodePtr TNFeXmlWriter::GerarDetProdCombICMS(int Item)
{
    const TICMSComb &c = ItemDet(Item).prod.comb.ICMSComb;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("ICMSComb"));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("L110"), QStringLiteral("vBCICMS"), 1, 15, 1, Valor(c.vBCICMS),
                              QStringLiteral("BC do ICMS")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("L111"), QStringLiteral("vICMS"), 1, 15, 1, Valor(c.vICMS),
                              QStringLiteral("Valor do ICMS")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("L112"), QStringLiteral("vBCICMSST"), 1, 15, 1,
                              Valor(c.vBCICMSST), QStringLiteral("BC do ICMS ST retido")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("L113"), QStringLiteral("vICMSST"), 1, 15, 1, Valor(c.vICMSST),
                              QStringLiteral("Valor do ICMS Substituição Tributaria")));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarDetProdCombICMSInter(int Item)
{
    const TICMSInter &c = ItemDet(Item).prod.comb.ICMSInter;
    // ICMSInter is emitted when either destination value is positive.
    if (!positivo(c.vBCICMSSTDest) && !positivo(c.vICMSSTDest))
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("ICMSInter"));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("L115"), QStringLiteral("vBCICMSSTDest"), 1, 15, 1,
                              Valor(c.vBCICMSSTDest), QStringLiteral("BC do ICMS ST da UF de destino")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("L116"), QStringLiteral("vICMSSTDest"), 1, 15, 1,
                              Valor(c.vICMSSTDest),
                              QStringLiteral("Valor do ICMS Substituição Tributaria da UF de Destino")));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarDetProdCombICMSCons(int Item)
{
    const TICMSCons &c = ItemDet(Item).prod.comb.ICMSCons;
    // The group is kept if either value is positive or UFCons is non-blank. Once kept, UFCons is
    // written as mandatory and validated.
    if (!positivo(c.vBCICMSSTCons) && !positivo(c.vICMSSTCons) && kv::aparar(c.UFCons).isEmpty())
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("ICMSCons"));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("L118"), QStringLiteral("vBCICMSSTCons"), 1, 15, 1,
                              Valor(c.vBCICMSSTCons), QStringLiteral("Valor do ICMS ST da UF de consumo")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("L119"), QStringLiteral("vICMSSTCons"), 1, 15, 1,
                              Valor(c.vICMSSTCons),
                              QStringLiteral("Valor do ICMS Substituição Tributaria da UF de Consumo")));
    const QString descUF = QStringLiteral("Sigla da UF de consumo");
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("L120"), QStringLiteral("UFCons"), 2, 2, 1, c.UFCons, descUF));
    if (!ValidarUF(c.UFCons))
        RegistrarAlerta(QStringLiteral("L120"), QStringLiteral("UFCons"), descUF, conteudoInvalido());
    return g;
}

// Writes one origComb per entry, calling GerarCampo without a description. The limit alert
// likewise passes an empty QString instead of nxdDescNumeroItem. Over 30 entries are all written,
// and one alert with the limit 30 is attached.
std::vector<TRURoXmlNodePtr> TNFeXmlWriter::GerarDetProdCombOrigComb(int Item)
{
    std::vector<TRURoXmlNodePtr> r;
    const TorigCombCollection &lista = ItemDet(Item).prod.comb.origComb;
    for (const TorigCombCollectionItem &o : lista) {
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("origComb"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("LA19"), QStringLiteral("indImport"), 1, 1, 1,
                                  IndImportToStr(o.indImport)));
        g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("LA20"), QStringLiteral("cUFOrig"), 2, 2, 1, o.cUFOrig));
        g->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("LA21"), QStringLiteral("pOrig"), 1, 7, 1, Valor(o.pOrig)));
        r.push_back(std::move(g));
    }
    if (lista.Count() > 30)
        AnexarAlertaOcorrencias(QStringLiteral("LA18"), QStringLiteral("origComb"), QString(), 30);
    return r;
}

// Writes the imposto frame. vTotTrib comes first, then the classic taxes when the note kind allows
// them, then IS when it has a CST and a positive base, and IBSCBS always last.
TRURoXmlNodePtr TNFeXmlWriter::GerarDetImposto(int Item)
{
    const TDetCollectionItem &item = ItemDet(Item);
    const TImposto &imp = item.imposto;
    const TIde &ide = NFe->ide;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("imposto"));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("M02"), QStringLiteral("vTotTrib"), 1, 15, 0, Valor(imp.vTotTrib),
                              QStringLiteral("Valor Aproximado Total de Tributos")));

    // Credit and debit notes carry only the reform taxes, except the kinds
    // that adjust the classic ones too.
    const QString credito = tpNFCreditoToStr(ide.tpNFCredito);
    // For example, a normal note without the government-purchase operation "2" gets the classic
    // taxes. A credit note with tpNFCredito "01" does not, so only IS and IBSCBS follow; with "03"
    // it does. The "07" debit test is evaluated independently of finNFe.
    const bool classicos =
        (ide.finNFe != fnCredito && ide.finNFe != fnDebito &&
         tpOperGovToStr(ide.gCompraGov.tpOperGov) != QLatin1StringView("2")) ||
        credito == QLatin1StringView("03") || credito == QLatin1StringView("04") || credito == QLatin1StringView("06") ||
        tpNFDebitoToStr(ide.tpNFDebito) == QLatin1StringView("07");
    if (classicos) {
        // An item counts as a service when ISSQN has a situation code. Above version 3.00 a
        // non-empty service list code is also enough. This test uses a strict comparison on
        // infNFe.versao rather than VersaoMinima.
        const bool servico = imp.ISSQN.cSitTrib != ISSQNcSitTribVazio ||
                             (NFe->infNFe.versao > 3.00 && !imp.ISSQN.cListServ.isEmpty());
        if (servico) {
            // For services, IPI precedes ISSQN from version 3.00 and is absent before. Goods get
            // ICMS, IPI and II in that order.
            if (VersaoMinima(3.00))
                g->AppendChild(GerarIPI(Item));
            g->AppendChild(GerarISSQN(Item));
        } else {
            g->AppendChild(GerarICMS(Item));
            g->AppendChild(GerarIPI(Item));
            g->AppendChild(GerarII(Item));
        }
        // PIS, PISST, COFINS and COFINSST follow in both branches, after the service or goods
        // groups.
        g->AppendChild(GerarPIS(Item));
        g->AppendChild(GerarPISST(Item));
        g->AppendChild(GerarCOFINS(Item));
        g->AppendChild(GerarCOFINSST(Item));
        // The destination-state ICMS share group needs a positive interstate sharing percentage.
        if (positivo(imp.ICMSUFDest.pICMSInterPart))
            g->AppendChild(GerarICMSUFDest(Item));
    }
    // IS is checked outside the classic branch, so credit and debit notes can carry it too.
    if (!imp.IS.CSTIS.isEmpty() && imp.IS.vBCIS > 0)
        g->AppendChild(GerarIS(Item));
    // IBSCBS is appended for every item and kind of note, after all other tax groups.
    g->AppendChild(GerarIBSCBS(Item));
    return g;
}
