// The documents a CT-e carries, with the units the goods travel in and
// their seals, and the previous transport documents of a redispatch or a
// subcontracted transport.

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "platform/util/Texto.h"

#include <limits>

namespace cte {

namespace {

// The largest int. It is passed to gerarLista for the unit and seal lists, where the document
// lists pass 990.
constexpr int ciSemLimite = std::numeric_limits<int>::max();

// Takes the vector by value and moves every node into e in order, so a freshly returned list can
// be passed directly. The moved-from vector is discarded on return.
void anexar(TRURoXmlNode &e, std::vector<TRURoXmlNodePtr> nos)
{
    for (TRURoXmlNodePtr &no : nos)
        e.AppendChild(std::move(no));
}

} // namespace

// Returns nullptr only when all four document lists are empty. Otherwise the children always
// follow the order NF, NFe, other documents, DCe, however the items were entered.
TRURoXmlNodePtr TCTeXmlWriter::GerarInfDoc()
{
    const TInfDoc &d = CTe->infCTeNorm.infDoc;
    if (d.infNF.Count() == 0 && d.infNFe.Count() == 0 && d.infOutros.Count() == 0 && d.infDCe.Count() == 0)
        return nullptr;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("infDoc"));
    anexar(*e, GerarInfNF(d.infNF));
    anexar(*e, GerarInfNFe(d.infNFe));
    anexar(*e, GerarInfOutros(d.infOutros));
    anexar(*e, GerarInfDCe(d.infDCe));
    return e;
}

// Each paper invoice becomes one infNF element. The lambda appends its fields in order and then
// nests the invoice's cargo units before its transport units.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfNF(const TInfNFCollection &Lista)
{
    return gerarLista(
        Lista, QStringLiteral("infNF"), 990, QStringLiteral("#262"), QStringLiteral("Informações da Nota Fiscal"),
        [&](TRURoXmlNode &e, const TInfNFCollectionItem &nf) {
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#263"), QStringLiteral("nRoma"), 1, 20, 0, nf.nRoma,
                                     QStringLiteral("Numero do Romaneio")));
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#264"), QStringLiteral("nPed"), 1, 20, 0, nf.nPed,
                                     QStringLiteral("Numero do Pedido")));
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#265"), QStringLiteral("mod"), 2, 2, 1,
                                     ModeloNFToStr(nf.mod), QStringLiteral("Modelo do Documento Fiscal")));
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#266"), QStringLiteral("serie"), 1, 3, 1, nf.serie,
                                     QStringLiteral("Série do Documento Fiscal")));
            // nDoc is passed through kv::somenteDigitos before it is written, while serie, nRoma
            // and nPed go through unchanged.
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#267"), QStringLiteral("nDoc"), 1, 20, 1,
                                     kv::somenteDigitos(nf.nDoc), QStringLiteral("Número da Nota Fiscal")));
            e.AppendChild(GerarCampo(fcData, QStringLiteral("#268"), QStringLiteral("dEmi"), 10, 10, 1, nf.dEmi,
                                     QStringLiteral("Data de emissão")));
            // The money fields pass through cxDecimal and use fcDecimal2. nPeso also goes through
            // cxDecimal but uses fcDecimal3.
            e.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#269"), QStringLiteral("vBC"), 1, 15, 1,
                                     cxDecimal(nf.vBC), QStringLiteral("Valor da BC do ICMS")));
            e.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#270"), QStringLiteral("vICMS"), 1, 15, 1,
                                     cxDecimal(nf.vICMS), QStringLiteral("Valor do ICMS")));
            e.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#271"), QStringLiteral("vBCST"), 1, 15, 1,
                                     cxDecimal(nf.vBCST), QStringLiteral("Valor da BC do ICMS ST")));
            e.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#272"), QStringLiteral("vST"), 1, 15, 1,
                                     cxDecimal(nf.vST), QStringLiteral("Valor do ICMS Substituição Tributária")));
            e.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#273"), QStringLiteral("vProd"), 1, 15, 1,
                                     cxDecimal(nf.vProd),
                                     QStringLiteral("Valor Total Bruto dos Produtos ou Serviços")));
            e.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#274"), QStringLiteral("vNF"), 1, 15, 1,
                                     cxDecimal(nf.vNF), QStringLiteral("Valor Total do DF-e")));
            e.AppendChild(GerarCampo(fcInteiro, QStringLiteral("#275"), QStringLiteral("nCFOP"), 4, 4, 1, nf.nCFOP,
                                     QStringLiteral("CFOP")));
            e.AppendChild(GerarCampo(fcDecimal3, QStringLiteral("#276"), QStringLiteral("nPeso"), 1, 15, 0,
                                     cxDecimal(nf.nPeso), QStringLiteral("Peso")));
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#277"), QStringLiteral("PIN"), 2, 9, 0, nf.PIN,
                                     QStringLiteral("Inscrição na SUFRAMA")));
            // conferirSuframa receives the raw PIN with the same id and tag as the field above, so
            // both refer to #277 and PIN.
            conferirSuframa(QStringLiteral("#277"), QStringLiteral("PIN"), nf.PIN);
            e.AppendChild(GerarCampo(fcData, QStringLiteral("#278"), QStringLiteral("dPrev"), 10, 10, 0, nf.dPrev,
                                     QStringLiteral("Data prevista de entrega")));
            anexar(e, GerarInfUnidCarga(nf.infUnidCarga));
            anexar(e, GerarInfUnidTransp(nf.infUnidTransp));
        });
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfNFe(const TInfNFeCollection &Lista)
{
    // A CT-e simplificado writes the key under chNFe, and every other model uses chave. The tag is
    // computed once and captured by reference in the lambda.
    const QString tagChave = ModeloDF == moCTeSimp ? QStringLiteral("chNFe") : QStringLiteral("chave");
    return gerarLista(
        Lista, QStringLiteral("infNFe"), 990, QStringLiteral("#297"),
        QStringLiteral("Informações da Nota Fiscal Eletrônica"), [&](TRURoXmlNode &e, const TInfNFeCollectionItem &nfe) {
            // gerarChaveReferenciada builds the whole key element from the id #298, the chosen tag
            // and the stored key.
            e.AppendChild(gerarChaveReferenciada(QStringLiteral("#298"), tagChave, nfe.chave));
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#299"), QStringLiteral("PIN"), 2, 9, 0, nfe.PIN,
                                     QStringLiteral("Inscrição na SUFRAMA")));
            conferirSuframa(QStringLiteral("#299"), QStringLiteral("PIN"), nfe.PIN);
            e.AppendChild(GerarCampo(fcData, QStringLiteral("#300"), QStringLiteral("dPrev"), 10, 10, 0, nfe.dPrev,
                                     QStringLiteral("Data prevista de entrega")));
            anexar(e, GerarInfUnidCarga(nfe.infUnidCarga));
            anexar(e, GerarInfUnidTransp(nfe.infUnidTransp));
        });
}

// Each other-document item writes tpDoc, descOutros, nDoc, dEmi, vDocFisc and dPrev, then nests
// its cargo units and transport units in the same order used for invoices.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfOutros(const TInfOutrosCollection &Lista)
{
    return gerarLista(
        Lista, QStringLiteral("infOutros"), 990, QStringLiteral("#319"),
        QStringLiteral("informações dos demais documentos"), [&](TRURoXmlNode &e, const TInfOutrosCollectionItem &o) {
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#320"), QStringLiteral("tpDoc"), 2, 2, 1,
                                     tpDocOutrosToStr(o.tpDoc), QStringLiteral("Tipo de documento originário")));
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#321"), QStringLiteral("descOutros"), 1, 100, 0,
                                     o.descOutros, QStringLiteral("Descrição")));
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#322"), QStringLiteral("nDoc"), 1, 20, 0, o.nDoc,
                                     QStringLiteral("Número do Logradouro")));
            e.AppendChild(GerarCampo(fcData, QStringLiteral("#323"), QStringLiteral("dEmi"), 10, 10, 0, o.dEmi,
                                     QStringLiteral("Data de emissão")));
            e.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#324"), QStringLiteral("vDocFisc"), 1, 15, 0,
                                     cxDecimal(o.vDocFisc), QStringLiteral("Valor do documento")));
            e.AppendChild(GerarCampo(fcData, QStringLiteral("#325"), QStringLiteral("dPrev"), 10, 10, 0, o.dPrev,
                                     QStringLiteral("Data prevista de entrega")));
            anexar(e, GerarInfUnidCarga(o.infUnidCarga));
            anexar(e, GerarInfUnidTransp(o.infUnidTransp));
        });
}

// Each DCe holds only its key. The key is always written under the tag chave, whatever the model,
// and with the same ids #297 and #298 and the same description that infNFe uses.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfDCe(const TInfDCeCollection &Lista)
{
    return gerarLista(Lista, QStringLiteral("infDCe"), 990, QStringLiteral("#297"),
                      QStringLiteral("Informações da Nota Fiscal Eletrônica"),
                      [&](TRURoXmlNode &e, const TInfDCeCollectionItem &d) {
                          e.AppendChild(gerarChaveReferenciada(QStringLiteral("#298"), QStringLiteral("chave"), d.chave));
                      });
}

// Chooses the format of qtdRat: fcDecimal3 from ve400 on, fcDecimal2 before that. Both unit
// builders call it for each item, so the format follows VersaoDF at the moment of generation.
TRURoFormatoCampo TCTeXmlWriter::TipoQtdRat() const
{
    return VersaoDF >= ve400 ? fcDecimal3 : fcDecimal2;
}

// For each cargo unit the order is type, id, each seal as lacUnidCarga, then qtdRat. gerarLista
// receives an empty id and an empty description for this list.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfUnidCarga(const TinfUnidCargaCollection &Lista)
{
    return gerarLista(Lista, QStringLiteral("infUnidCarga"), ciSemLimite, QString(), QString(),
                      [&](TRURoXmlNode &e, const TinfUnidCargaCollectionItem &u) {
                          e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#292"), QStringLiteral("tpUnidCarga"), 1, 1,
                                                   1, UnidCargaToStr(u.tpUnidCarga),
                                                   QStringLiteral("Tipo de Unidade de Carga")));
                          e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#293"), QStringLiteral("idUnidCarga"), 1,
                                                   20, 1, u.idUnidCarga,
                                                   QStringLiteral("Identificação da Unidade de Carga")));
                          anexar(e, GerarLacUnidCarga(u.lacUnidCarga));
                          e.AppendChild(GerarCampo(TipoQtdRat(), QStringLiteral("#296"), QStringLiteral("qtdRat"), 1,
                                                   5, 0, u.qtdRat, QStringLiteral("Quantidade Rateada")));
                      });
}

// A transport unit nests its own cargo units between its seals and qtdRat. GerarInfUnidCarga is
// therefore reached both directly from each document and through each of its transport units.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfUnidTransp(const TinfUnidTranspCollection &Lista)
{
    return gerarLista(Lista, QStringLiteral("infUnidTransp"), ciSemLimite, QString(), QString(),
                      [&](TRURoXmlNode &e, const TinfUnidTranspCollectionItem &u) {
                          e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#280"), QStringLiteral("tpUnidTransp"), 1,
                                                   1, 1, UnidTranspToStr(u.tpUnidTransp),
                                                   QStringLiteral("Tipo de Unidade de Transporte")));
                          e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#281"), QStringLiteral("idUnidTransp"), 1,
                                                   20, 1, u.idUnidTransp,
                                                   QStringLiteral("Identificação da Unidade de Transporte")));
                          anexar(e, GerarLacUnidTransp(u.lacUnidTransp));
                          anexar(e, GerarInfUnidCarga(u.infUnidCarga));
                          // Uses the same id #296 and the same version-dependent format as the
                          // qtdRat of a cargo unit.
                          e.AppendChild(GerarCampo(TipoQtdRat(), QStringLiteral("#296"), QStringLiteral("qtdRat"), 1,
                                                   5, 0, u.qtdRat, QStringLiteral("Quantidade Rateada")));
                      });
}

// This seal builder and GerarLacUnidTransp differ only in their tag and id: #295 here for cargo
// units, #283 for transport units.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarLacUnidCarga(const TLacreCollection &Lista)
{
    return gerarLista(Lista, QStringLiteral("lacUnidCarga"), ciSemLimite, QString(), QString(),
                      [&](TRURoXmlNode &e, const TLacreCollectionItem &l) {
                          e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#295"), QStringLiteral("nLacre"), 1, 20, 1,
                                                   l.nLacre, QStringLiteral("Número dos Lacres")));
                      });
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarLacUnidTransp(const TLacreCollection &Lista)
{
    return gerarLista(Lista, QStringLiteral("lacUnidTransp"), ciSemLimite, QString(), QString(),
                      [&](TRURoXmlNode &e, const TLacreCollectionItem &l) {
                          e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#283"), QStringLiteral("nLacre"), 1, 20, 1,
                                                   l.nLacre, QStringLiteral("Número dos Lacres")));
                      });
}

// Unlike GerarInfDoc, this never returns nullptr. docAnt is created even when emiDocAnt is empty,
// which leaves an element with no children.
TRURoXmlNodePtr TCTeXmlWriter::GerarDocAnt()
{
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("docAnt"));
    anexar(*e, GerarEmiDocAnt(CTe->infCTeNorm.docAnt.emiDocAnt));
    return e;
}

// Each emitter is written as CNPJ or CPF, then the optional IE and UF pair, then xNome, then its
// idDocAnt groups.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarEmiDocAnt(const TEmiDocAntCollection &Lista)
{
    return gerarLista(
        Lista, QStringLiteral("emiDocAnt"), 990, QStringLiteral("#345"), QStringLiteral("Emissor do documento anterior"),
        [&](TRURoXmlNode &e, const TEmiDocAntCollectionItem &emi) {
            e.AppendChild(GerarCampoCNPJCPF(QStringLiteral("#346"), QStringLiteral("#347"), emi.CNPJCPF));
            // The registration and its state go together or not at all.
            const bool semIE = kv::aparar(emi.IE).isEmpty();
            const bool semUF = kv::aparar(emi.UF).isEmpty();
            // Traces: IE "" and UF "" write neither field. IE "" with UF "SP" writes both and
            // raises the IE "Nenhum valor informado" alert. IE "123" with UF "" writes both with
            // no alert from this block.
            if (!(semIE && semUF)) {
                e.AppendChild(GerarIE(emi.IE, emi.UF));
                if (semIE)
                    RegistrarAlerta(QStringLiteral("#041"), QStringLiteral("IE"), QStringLiteral("Inscrição Estadual"),
                                    QStringLiteral("Nenhum valor informado"));
                e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#349"), QStringLiteral("UF"), 2, 2, 1, emi.UF,
                                         QStringLiteral("Sigla da UF")));
                // ValidarUF is consulted only for a non-blank UF, so a blank UF written next to an
                // IE skips this check.
                if (!semUF && !ValidarUF(emi.UF))
                    AlertaConteudoInvalido(QStringLiteral("#349"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"));
            }
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#350"), QStringLiteral("xNome"), 2, 60, 1, emi.xNome,
                                     QStringLiteral("Razão social ou Nome")));
            anexar(e, GerarIdDocAnt(emi.idDocAnt));
        });
}

// Builds its elements directly instead of through gerarLista. Each item yields one idDocAnt
// holding its paper documents first and its electronic documents after.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarIdDocAnt(const TIdDocAntCollection &Lista)
{
    std::vector<TRURoXmlNodePtr> nos;
    for (const TIdDocAntCollectionItem &item : Lista) {
        TRURoXmlNodePtr e = CreateElement(QStringLiteral("idDocAnt"));
        anexar(*e, GerarIdDocAntPap(item.idDocAntPap));
        anexar(*e, GerarIdDocAntEle(item.idDocAntEle));
        nos.push_back(std::move(e));
    }
    // The count is checked after the loop, so every item is still emitted. For example, three
    // items give three idDocAnt elements plus one alert that passes "02". An empty list gives an
    // empty vector and no alert.
    if (Lista.Count() > 2)
        AlertaOcorrencias(QStringLiteral("#351"), QStringLiteral("idDocAnt"),
                          QStringLiteral("Documentos de transporte anterior"), QStringLiteral("02"));
    return nos;
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarIdDocAntPap(const TIdDocAntPapCollection &Lista)
{
    return gerarLista(
        Lista, QStringLiteral("idDocAntPap"), 990, QStringLiteral("#352"),
        QStringLiteral("Documentos de transporte anterior de Papel"),
        [&](TRURoXmlNode &e, const TIdDocAntPapCollectionItem &p) {
            // Each paper document writes tpDoc, serie, subser, nDoc and dEmi, in that order.
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#353"), QStringLiteral("tpDoc"), 2, 2, 1,
                                     tpDocAntToStr(p.tpDoc), QStringLiteral("Tipo do Documento Fiscal")));
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#354"), QStringLiteral("serie"), 1, 3, 1, p.serie,
                                     QStringLiteral("Série do Documento Fiscal")));
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#355"), QStringLiteral("subser"), 1, 2, 0, p.subser,
                                     QStringLiteral("Série do Documento Fiscal")));
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#356"), QStringLiteral("nDoc"), 1, 30, 1, p.nDoc,
                                     QStringLiteral("Numero do Documento Fiscal")));
            e.AppendChild(GerarCampo(fcData, QStringLiteral("#357"), QStringLiteral("dEmi"), 10, 10, 1, p.dEmi,
                                     QStringLiteral("Data de emissão")));
        });
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarIdDocAntEle(const TIdDocAntEleCollection &Lista)
{
    // Layout 2.00 named the key chave; 3.00 renamed it chCTe.
    const bool chCTe = VersaoDF >= ve300;
    const QString tag = chCTe ? QStringLiteral("chCTe") : QStringLiteral("chave");
    return gerarLista(Lista, QStringLiteral("idDocAntEle"), 990, QStringLiteral("#358"),
                      QStringLiteral("Documentos de transporte anterior eletrônicos"),
                      [&](TRURoXmlNode &e, const TIdDocAntEleCollectionItem &d) {
                          // From ve300 on, the key is read from chCTe and written under chCTe.
                          // Before that, chave is used for both. The reference binds to whichever
                          // field of the item the version selects.
                          const QString &chave = chCTe ? d.chCTe : d.chave;
                          // The written value goes through ExtrairChaveAcesso, while conferirChave
                          // below receives the key exactly as stored in the item.
                          e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#359"), tag, 44, 44, 1,
                                                   ExtrairChaveAcesso(chave), QStringLiteral("Chave do DFe")));
                          conferirChave(QStringLiteral("#359"), tag, chave,
                                        QStringLiteral("Chave de acesso do CT-e referenciado"));
                      });
}

} // namespace cte
