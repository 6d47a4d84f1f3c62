// The modal groups other than road: air (aereo), waterway (aquav), rail
// (ferrov), pipeline (duto) and multimodal.

#include "dfe/cte/xml/TCTeXmlWriter.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/cte/TCTe.h"
#include "platform/util/Texto.h"

namespace cte
{

// ---------------------------------------------------------------- air

TRURoXmlNodePtr TCTeXmlWriter::GerarAereo(const TAereo &Aereo)
{
    // The version test is an exact match on ve200, so every later layout takes the else branch
    // below; it decides both which fields are written and the order of the tarifa and natCarga
    // groups.
    const bool v200 = VersaoDF == ve200;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("aereo"));
    // nMinu is written as an integer field with minimum and maximum both 9, so the minute number
    // is expected at exactly that width.
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("#02"), QStringLiteral("nMinu"), 9, 9, 0, Aereo.nMinu,
                              QStringLiteral("Número da Minuta")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#03"), QStringLiteral("nOCA"), 11, 11, 0, Aereo.nOCA,
                              QStringLiteral("Número Operacional do Conhecimento Aéreo")));
    g->AppendChild(GerarCampo(fcData, QStringLiteral("#04"), QStringLiteral("dPrevAereo"), 10, 10, 0, Aereo.dPrevAereo,
                              QStringLiteral("Data prevista de entrega")));
    // Child order is what the layout sees, so the two branches differ in sequence as well as
    // content: under 2.00 the emitter fields, then tarifa, then natCarga; otherwise natCarga, then
    // tarifa, then the dangerous-goods items.
    if (v200) {
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#05"), QStringLiteral("xLAgEmi"), 1, 20, 0, Aereo.xLAgEmi,
                                  QStringLiteral("Identificação do Emissor")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#06"), QStringLiteral("IdT"), 1, 14, 0, Aereo.IdT,
                                  QStringLiteral("Identificação Interna do Tomador")));
        // Under 2.00 tarifa comes before natCarga; swapping these two calls would change the
        // element order in the output.
        g->AppendChild(GerarTarifa(Aereo.tarifa));
        g->AppendChild(GerarNatCarga(Aereo.natCarga));
    } else {
        // GerarNatCarga can return nullptr when there is nothing to write, and the result goes
        // straight to AppendChild like the other optional groups here.
        g->AppendChild(GerarNatCarga(Aereo.natCarga));
        g->AppendChild(GerarTarifa(Aereo.tarifa));
        // From 3.00 the peri items are written inside aereo through the same GerarPeri that
        // GerarInfCTeNorm calls only for 2.00. Each returned node is moved into this group, so the
        // vector is left holding empty pointers.
        for (TRURoXmlNodePtr &p : GerarPeri(Aereo.peri))
            g->AppendChild(std::move(p));
    }
    return g;
}

// Returns nullptr only when there is no dimension text, no handling codes and no special-cargo
// code that counts. cIMP counts only under 2.00. Example: on 3.00, with xDime blank, cInfManu
// empty and cIMP "ABC", the third test is true and the group is dropped.
TRURoXmlNodePtr TCTeXmlWriter::GerarNatCarga(const TNatCarga &Nat)
{
    const bool v200 = VersaoDF == ve200;
    // The special-cargo code left the layout with 3.00.
    if (Nat.xDime.trimmed().isEmpty() && Nat.cInfManu.Count() == 0 && !(v200 && !Nat.cIMP.trimmed().isEmpty()))
        return nullptr;
    // Once the group exists, xDime is always passed to GerarCampo, even if it is blank and the
    // group only exists because of its handling codes.
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("natCarga"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#12"), QStringLiteral("xDime"), 5, 14, 0, Nat.xDime,
                              QStringLiteral("Dimensão")));
    // Each handling-code item becomes a separate repeated cInfManu element, converted to text by
    // cInfManuToStr.
    for (const TpInfManuCollectionItem &item : Nat.cInfManu)
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#13"), QStringLiteral("cInfManu"), 1, 2, 0,
                                  cInfManuToStr(item.cInfManu), QStringLiteral("Informações de Manuseio")));
    // cIMP is written only for 2.00, so on later versions a filled cIMP neither creates the group
    // nor appears in it.
    if (v200)
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#14"), QStringLiteral("cIMP"), 3, 3, 1, Nat.cIMP,
                                  QStringLiteral("Carga Especial")));
    return g;
}

// Unlike natCarga, the tarifa group has no emptiness test, so it is built on every call. vTar is
// wrapped with QVariant::fromValue and written with two decimal places.
TRURoXmlNodePtr TCTeXmlWriter::GerarTarifa(const TTarifa &Tarifa)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("tarifa"));
    g->AppendChild(
        GerarCampo(fcTexto, QStringLiteral("#08"), QStringLiteral("CL"), 1, 2, 1, Tarifa.CL, QStringLiteral("Classe")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#09"), QStringLiteral("cTar"), 1, 4, 0, Tarifa.cTar,
                              QStringLiteral("Código da Tarifa")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#10"), QStringLiteral("vTar"), 1, 15, 1,
                              QVariant::fromValue(Tarifa.vTar), QStringLiteral("Valor da Tarifa")));
    return g;
}

// ---------------------------------------------------------------- waterway

TRURoXmlNodePtr TCTeXmlWriter::GerarAquav(const TAquav &Aquav)
{
    // As in GerarAereo, only exactly ve200 gets the 2.00-only fields; any other version follows
    // the later layout.
    const bool v200 = VersaoDF == ve200;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("aquav"));
    // Both values are decimals wrapped in QVariant and written with two places, in the order
    // vPrest and then vAFRMM.
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#02"), QStringLiteral("vPrest"), 1, 15, 1,
                              QVariant::fromValue(Aquav.vPrest), QStringLiteral("Valor da prestação BC do AFRMM")));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#03"), QStringLiteral("vAFRMM"), 1, 15, 1,
                              QVariant::fromValue(Aquav.vAFRMM), QStringLiteral("Valor da AFRMM")));
    // nBooking and nCtrl go between vAFRMM and xNavio only under 2.00.
    if (v200) {
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#04"), QStringLiteral("nBooking"), 1, 10, 0, Aquav.nBooking,
                                  QStringLiteral("Número do Booking")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#05"), QStringLiteral("nCtrl"), 1, 10, 0, Aquav.nCtrl,
                                  QStringLiteral("Número de Controle")));
    }
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#06"), QStringLiteral("xNavio"), 1, 60, 1, Aquav.xNavio,
                              QStringLiteral("Identificação do Navio")));
    // The balsa elements sit directly under aquav, between xNavio and nViag, not inside a wrapper;
    // each node is moved out of the returned vector.
    for (TRURoXmlNodePtr &b : GerarBalsa(Aquav.balsa))
        g->AppendChild(std::move(b));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#09"), QStringLiteral("nViag"), 1, 10, 0, Aquav.nViag,
                              QStringLiteral("Número da Viagem")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#10"), QStringLiteral("direc"), 1, 1, 1, direcToStr(Aquav.direc),
                              QStringLiteral("Direção")));
    // The 2.00-only port fields and tpNav follow direc. With the matching block after detCont for
    // other versions, tpNav is written once in either case: here as #14 under 2.00, or last as #28
    // otherwise.
    if (v200) {
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#11"), QStringLiteral("prtEmb"), 1, 60, 0, Aquav.prtEmb,
                                  QStringLiteral("Porto de Embarque")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#12"), QStringLiteral("prtTrans"), 1, 60, 0, Aquav.prtTrans,
                                  QStringLiteral("Porto de Transbordo")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#13"), QStringLiteral("prtDest"), 1, 60, 0, Aquav.prtDest,
                                  QStringLiteral("Porto de Destino")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#14"), QStringLiteral("tpNav"), 1, 1, 1,
                                  TipoNavegacaoToStr(Aquav.tpNav), QStringLiteral("Tipo de Navegação")));
    }
    // irin is placed after the direction and port fields and before the container details in every
    // version.
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#15"), QStringLiteral("irin"), 1, 10, 1, Aquav.irin,
                              QStringLiteral("Irin do navio sempre deverá ser informado")));
    // Each detCont node carries its own nCont, seals and document group, built by GerarDetCont.
    for (TRURoXmlNodePtr &d : GerarDetCont(Aquav.detCont))
        g->AppendChild(std::move(d));
    // From 3.00 the navigation type closes the group.
    if (!v200)
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#28"), QStringLiteral("tpNav"), 1, 1, 0,
                                  TipoNavegacaoToStr(Aquav.tpNav), QStringLiteral("Tipo de Navegação")));
    return g;
}

// gerarLista is given the tag, the number 3, an ID and a description, and the lambda fills the
// node it is handed for each barge with that barge's xBalsa.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarBalsa(const TBalsaCollection &Lista)
{
    return gerarLista(Lista, QStringLiteral("balsa"), 3, QStringLiteral("#07"),
                      QStringLiteral("Identificador da Balsa"), [&](TRURoXmlNode &g, const TBalsaCollectionItem &item) {
                          g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#08"), QStringLiteral("xBalsa"), 1, 60, 1,
                                                   item.xBalsa, QStringLiteral("Identificador da Balsa")));
                      });
}

// Builds each container from three sources in order: nCont, then the lacre list from GerarLacre,
// then infDoc from GerarInfDocAquav, which may be nullptr when the container has no fiscal
// documents.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarDetCont(const TdetContCollection &Lista)
{
    return gerarLista(Lista, QStringLiteral("detCont"), 999, QStringLiteral("#16"),
                      QStringLiteral("Detalhamento dos Containers"),
                      [&](TRURoXmlNode &g, const TdetContCollectionItem &item) {
                          g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#17"), QStringLiteral("nCont"), 1, 20, 1,
                                                   item.nCont, QStringLiteral("Identificação do Container")));
                          // Seal nodes are appended straight into the container node, ahead of its
                          // infDoc.
                          for (TRURoXmlNodePtr &l : GerarLacre(item.lacre))
                              g.AppendChild(std::move(l));
                          g.AppendChild(GerarInfDocAquav(item.infDoc));
                      });
}

// Each seal item yields one lacre node holding nLacre; this is called once per container from
// GerarDetCont.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarLacre(const TLacreCollection &Lista)
{
    return gerarLista(Lista, QStringLiteral("lacre"), 3, QStringLiteral("#18"), QStringLiteral("Número dos Lacres"),
                      [&](TRURoXmlNode &g, const TLacreCollectionItem &item) {
                          g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#19"), QStringLiteral("nLacre"), 1, 20, 1,
                                                   item.nLacre, QStringLiteral("Número dos Lacres")));
                      });
}

// Returns nullptr when both the NF and NF-e lists are empty. Otherwise all infNF entries come
// before all infNFe entries, whatever order the caller filled them in.
TRURoXmlNodePtr TCTeXmlWriter::GerarInfDocAquav(const TInfDocAquav &Doc)
{
    if (Doc.infNF.Count() == 0 && Doc.infNFe.Count() == 0)
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("infDoc"));
    for (TRURoXmlNodePtr &n : GerarInfNFAquav(Doc.infNF))
        g->AppendChild(std::move(n));
    for (TRURoXmlNodePtr &n : GerarInfNFeAquav(Doc.infNFe))
        g->AppendChild(std::move(n));
    return g;
}

// Each paper-invoice item writes serie, then nDoc after it passes through kv::somenteDigitos, then
// unidRat.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfNFAquav(const TInfNFAquavCollection &Lista)
{
    return gerarLista(
        Lista, QStringLiteral("infNF"), 999, QStringLiteral("#21"), QStringLiteral("Informações da Nota Fiscal"),
        [&](TRURoXmlNode &g, const TInfNFAquavCollectionItem &item) {
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#22"), QStringLiteral("serie"), 1, 3, 1, item.serie,
                                     QStringLiteral("Série do Documento Fiscal")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#23"), QStringLiteral("nDoc"), 1, 20, 1,
                                     kv::somenteDigitos(item.nDoc), QStringLiteral("Número da Nota Fiscal")));
            // unidRat is passed as item.unidRat without QVariant::fromValue, unlike the other
            // decimal fields in this file.
            g.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#24"), QStringLiteral("unidRat"), 1, 5, 0,
                                     item.unidRat, QStringLiteral("Quantidade Rateada")));
        });
}

// The NF-e key is written by gerarChaveReferenciada with ID #26, and the apportioned quantity
// follows it.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfNFeAquav(const TInfNFeAquavCollection &Lista)
{
    return gerarLista(
        Lista, QStringLiteral("infNFe"), 999, QStringLiteral("#25"), QStringLiteral("Informações da Nota Fiscal"),
        [&](TRURoXmlNode &g, const TInfNFeAquavCollectionItem &item) {
            g.AppendChild(gerarChaveReferenciada(QStringLiteral("#26"), QStringLiteral("chave"), item.chave));
            g.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#27"), QStringLiteral("unidRat"), 1, 5, 0,
                                     item.unidRat, QStringLiteral("Quantidade Rateada")));
        });
}

// ---------------------------------------------------------------- rail

TRURoXmlNodePtr TCTeXmlWriter::GerarFerrov()
{
    // GerarFerrov takes no argument and reads the rail data from CTe->infCTeNorm.ferrov, so CTe
    // must already be set. The traffic type is converted once and reused for the test below.
    const TFerrov &f = CTe->infCTeNorm.ferrov;
    const QString tpTraf = tpTrafToStr(f.tpTraf);
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("ferrov"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#02"), QStringLiteral("tpTraf"), 1, 1, 1, tpTraf,
                              QStringLiteral("Tipo de Tráfego")));
    // Mutual traffic only: the other railways share the freight.
    if (tpTraf == QLatin1StringView("1"))
        g->AppendChild(GerarTrafMut());
    // fluxo is written after trafMut, so in mutual traffic the shared-freight group comes before
    // the flow code.
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#22"), QStringLiteral("fluxo"), 1, 10, 1, f.fluxo,
                              QStringLiteral("Fluxo Ferroviário")));
    // Under 2.00 the train, freight, involved railways and wagons hang directly off ferrov. On
    // later versions GerarTrafMut writes ferroEnv instead, so the same collection is placed once,
    // at a different level.
    if (VersaoDF == ve200) {
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#07"), QStringLiteral("idTrem"), 1, 7, 0, f.idTrem,
                                  QStringLiteral("Identificação do Trem")));
        g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#08"), QStringLiteral("vFrete"), 1, 15, 0,
                                  QVariant::fromValue(f.vFrete), QStringLiteral("Valor Total do Frete")));
        for (TRURoXmlNodePtr &e : GerarFerroEnv())
            g->AppendChild(std::move(e));
        for (TRURoXmlNodePtr &v : GerarDetVag())
            g->AppendChild(std::move(v));
    }
    return g;
}

// Reads from the same ferrov structure as GerarFerrov. Both respFat and ferrEmi are converted with
// respFatToStr.
TRURoXmlNodePtr TCTeXmlWriter::GerarTrafMut()
{
    const TTrafMut &t = CTe->infCTeNorm.ferrov.trafMut;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("trafMut"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#04"), QStringLiteral("respFat"), 1, 1, 1,
                              respFatToStr(t.respFat), QStringLiteral("Responsável pelo Faturamento")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#05"), QStringLiteral("ferrEmi"), 1, 1, 1,
                              respFatToStr(t.ferrEmi), QStringLiteral("Ferrovia Emitente do CTe")));
    if (VersaoDF >= ve300) {
        // Required by the layout, 0.00 included.
        g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#06"), QStringLiteral("vFrete"), 1, 15, 1,
                                  QVariant::fromValue(t.vFrete), QStringLiteral("Valor Total do Frete")));
        // The key is written from ExtrairChaveAcesso whether or not it is valid. conferirChave
        // then checks the same raw value and only raises an alert, so an invalid key still reaches
        // the XML.
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#07"), QStringLiteral("chCTeFerroOrigem"), 44, 44, 0,
                                  ExtrairChaveAcesso(t.chCTeFerroOrigem), QStringLiteral("Chave do DFe")));
        conferirChave(QStringLiteral("#07"), QStringLiteral("chCTeFerroOrigem"), t.chCTeFerroOrigem,
                      QStringLiteral("Chave do DFe"));
        for (TRURoXmlNodePtr &e : GerarFerroEnv())
            g->AppendChild(std::move(e));
    }
    return g;
}

// Shared by GerarFerrov (2.00) and GerarTrafMut (3.00 and later), and reads the collection
// directly from CTe. An item whose CNPJ and xNome are both blank after trimming is skipped
// entirely. Example: an item with only IE filled produces no node.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarFerroEnv()
{
    std::vector<TRURoXmlNodePtr> nos;
    for (const TFerroEnvCollectionItem &item : CTe->infCTeNorm.ferrov.ferroEnv) {
        if (item.CNPJ.trimmed().isEmpty() && item.xNome.trimmed().isEmpty())
            continue;
        TRURoXmlNodePtr g = CreateElement(QStringLiteral("ferroEnv"));
        // The same 1058 is passed to AjustarMunicipio for this railway's address.
        g->AppendChild(GerarCampoCNPJ(QStringLiteral("#10"), item.CNPJ, 1058));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#11"), QStringLiteral("cInt"), 1, 10, 0, item.cInt,
                                  QStringLiteral("Código interno da Ferrovia envolvida")));
        // IE is written only when it is not blank. It is checked against the railway's own address
        // UF only when Opcoes()->ConferirInscricoes is set. A failed check raises an alert but
        // does not remove the field.
        if (!item.IE.trimmed().isEmpty()) {
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#12"), QStringLiteral("IE"), 2, 14, 1, item.IE,
                                      QStringLiteral("Inscrição Estadual")));
            if (Opcoes()->ConferirInscricoes && !ValidarIE(item.IE, item.enderFerro.UF))
                AlertaConteudoInvalido(QStringLiteral("#12"), QStringLiteral("IE"),
                                       QStringLiteral("Inscrição Estadual"));
        }
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#13"), QStringLiteral("xNome"), 2, 60, 1, item.xNome,
                                  QStringLiteral("Razão social ou Nome")));
        g->AppendChild(GerarEnderFerro(item.enderFerro));
        nos.push_back(std::move(g));
    }
    return nos;
}

// AjustarMunicipio fills the local cMun, xMun and uf from the stored address. Only those adjusted
// values reach gerarLogradouro; street, number, complement, district and CEP pass through
// unchanged.
TRURoXmlNodePtr TCTeXmlWriter::GerarEnderFerro(const TEnderFerro &Ender)
{
    int cMun = 0;
    QString xMun;
    QString uf;
    AjustarMunicipio(Ender.cMun, Ender.xMun, Ender.UF, 1058, cMun, xMun, uf);
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("enderFerro"));
    gerarLogradouro(*g, Ender.xLgr, Ender.nro, Ender.xCpl, Ender.xBairro, cMun, xMun, Ender.CEP, uf, true);
    return g;
}

// Each wagon writes nVag as a fixed 8-digit integer, then capacity, then a 3-character tpVag, then
// the real and base-of-calculation weights as two-place decimals.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarDetVag()
{
    const TDetVagCollection &lista = CTe->infCTeNorm.ferrov.detVag;
    return gerarLista(
        lista, QStringLiteral("detVag"), 990, QStringLiteral("#23"), QStringLiteral("Identificação do vagão"),
        [&](TRURoXmlNode &g, const TDetVagCollectionItem &item) {
            g.AppendChild(GerarCampo(fcInteiro, QStringLiteral("#24"), QStringLiteral("nVag"), 8, 8, 1, item.nVag,
                                     QStringLiteral("Identificação do vagão")));
            g.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#25"), QStringLiteral("cap"), 1, 5, 0,
                                     QVariant::fromValue(item.cap), QStringLiteral("Capacidade em Toneladas")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#26"), QStringLiteral("tpVag"), 3, 3, 0, item.tpVag,
                                     QStringLiteral("Tipo de Vagão")));
            g.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#27"), QStringLiteral("pesoR"), 1, 5, 1,
                                     QVariant::fromValue(item.pesoR), QStringLiteral("Peso Real em Toneladas")));
            g.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#28"), QStringLiteral("pesoBC"), 1, 5, 1,
                                     QVariant::fromValue(item.pesoBC),
                                     QStringLiteral("Peso Base de Calculo de Frete em Toneladas")));
        });
}

// ---------------------------------------------------------------- pipeline and multimodal

TRURoXmlNodePtr TCTeXmlWriter::GerarDuto()
{
    // Here vTar uses fcDecimal6, where the air tarifa's vTar uses fcDecimal2. Every pipeline field
    // is written on each call, with no emptiness tests.
    const TDuto &d = CTe->infCTeNorm.duto;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("duto"));
    g->AppendChild(GerarCampo(fcDecimal6, QStringLiteral("#02"), QStringLiteral("vTar"), 1, 15, 0,
                              QVariant::fromValue(d.vTar), QStringLiteral("Valor da Tarifa")));
    g->AppendChild(GerarCampo(fcData, QStringLiteral("#03"), QStringLiteral("dIni"), 10, 10, 1, d.dIni,
                              QStringLiteral("Data inicial")));
    g->AppendChild(GerarCampo(fcData, QStringLiteral("#04"), QStringLiteral("dFim"), 10, 10, 1, d.dFim,
                              QStringLiteral("Data final")));
    // classDuto and tpContratacao are enums converted to their one-character text form before
    // writing.
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#05"), QStringLiteral("classDuto"), 1, 1, 0,
                              classDutoToStr(d.classDuto), QStringLiteral("Classificação do Dutoviário")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#06"), QStringLiteral("tpContratacao"), 1, 1, 0,
                              tpContratacaoToStr(d.tpContratacao),
                              QStringLiteral("Tipo de contratação do serviço de transporte (apenas para gasoduto)")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#07"), QStringLiteral("codPontoEntrada"), 2, 20, 0,
                              d.codPontoEntrada, QStringLiteral("Código do Ponto de Entrada")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#08"), QStringLiteral("codPontoSaida"), 2, 20, 0,
                              d.codPontoSaida, QStringLiteral("Código do Ponto de Saída")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#09"), QStringLiteral("nContrato"), 2, 20, 0, d.nContrato,
                              QStringLiteral("Número do Contrato de Capacidade")));
    return g;
}

// seg is added only from 3.00, and only when xSeg is non-empty. The test does not trim, so an xSeg
// made only of spaces still produces the insurance group.
TRURoXmlNodePtr TCTeXmlWriter::GerarMultimodal()
{
    const TMultimodal &m = CTe->infCTeNorm.multimodal;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("multimodal"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#02"), QStringLiteral("COTM"), 1, 255, 1, m.COTM,
                              QStringLiteral("Número do Certificado do Operador de Transporte Multimodal")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#03"), QStringLiteral("indNegociavel"), 1, 1, 1,
                              indNegociavelToStr(m.indNegociavel), QStringLiteral("Indicador Negociável")));
    if (VersaoDF >= ve300 && !m.xSeg.isEmpty())
        g->AppendChild(GerarSegMultimodal());
    return g;
}

// Builds infSeg first, then nApol and nAver, all from the same multimodal structure that
// GerarMultimodal read.
TRURoXmlNodePtr TCTeXmlWriter::GerarSegMultimodal()
{
    const TMultimodal &m = CTe->infCTeNorm.multimodal;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("seg"));
    g->AppendChild(GerarInfSeg());
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#08"), QStringLiteral("nApol"), 1, 20, 0, m.nApol,
                              QStringLiteral("Número da Apólice")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#09"), QStringLiteral("nAver"), 1, 20, 0, m.nAver,
                              QStringLiteral("Número da Averbação")));
    return g;
}

// Holds the insurer name and CNPJ; the CNPJ goes through GerarCampoCNPJ with the same 1058 used
// for the railway CNPJ.
TRURoXmlNodePtr TCTeXmlWriter::GerarInfSeg()
{
    const TMultimodal &m = CTe->infCTeNorm.multimodal;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("infSeg"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#06"), QStringLiteral("xSeg"), 1, 30, 0, m.xSeg,
                              QStringLiteral("Nome da Seguradora")));
    g->AppendChild(GerarCampoCNPJ(QStringLiteral("#07"), m.CNPJ, 1058));
    return g;
}

} // namespace cte
