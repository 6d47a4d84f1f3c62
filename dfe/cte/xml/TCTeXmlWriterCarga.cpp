// What is carried: the cargo with its quantities, the simplified CT-e's
// items with their previous documents, and the GTV-e's cash and vehicles.

#include "dfe/cte/xml/TCTeXmlWriter.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/cte/TCTe.h"

namespace cte
{

TRURoXmlNodePtr TCTeXmlWriter::GerarInfCarga()
{
    // Renders the document's own cargo; the overload below takes any TInfCarga, so callers can
    // render cargo that is not stored in CTe->infCarga.
    return GerarInfCarga(CTe->infCarga);
}

TRURoXmlNodePtr TCTeXmlWriter::GerarInfCarga(const TInfCarga &Carga)
{
    // Children come out in the order they are appended: vCarga, proPred, xOutCat, then every infQ,
    // and vCargaAverb last when the layout allows it.
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("infCarga"));
    g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#254"), QStringLiteral("vCarga"), 1, 15, 1,
                              cxDecimal(Carga.vCarga), QStringLiteral("Valor total da mercadoria")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#255"), QStringLiteral("proPred"), 1, 60, 1, Carga.proPred,
                              QStringLiteral("Produto predominante")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#256"), QStringLiteral("xOutCat"), 1, 30, 0, Carga.xOutCat,
                              QStringLiteral("Outras características da carga")));
    // infQ nodes must sit between xOutCat and vCargaAverb, so they are moved in here rather than
    // appended after the version check.
    for (TRURoXmlNodePtr &q : GerarInfQ(Carga))
        g->AppendChild(std::move(q));
    // The insured value came with layout 3.00.
    if (VersaoDF >= ve300)
        g->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#250"), QStringLiteral("vCargaAverb"), 1, 15, 0,
                                  cxDecimal(Carga.vCargaAverb), QStringLiteral("Valor total da mercadoria")));
    return g;
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfQ(const TInfCarga &Carga)
{
    // gerarLista gets the quantity collection, the element name, a count of 990, the ID and
    // description, and a lambda that fills one infQ element per item.
    return gerarLista(
        Carga.infQ, QStringLiteral("infQ"), 990, QStringLiteral("#257"),
        QStringLiteral("Informações de quantidades da Carga"), [&](TRURoXmlNode &q, const TInfQCollectionItem &item) {
            // cUnid passes through UnidMedToStr, so the enum becomes its two-character code before
            // it is written.
            q.AppendChild(GerarCampo(fcTexto, QStringLiteral("#258"), QStringLiteral("cUnid"), 2, 2, 1,
                                     UnidMedToStr(item.cUnid), QStringLiteral("Código da unidade de medida")));
            q.AppendChild(GerarCampo(fcTexto, QStringLiteral("#259"), QStringLiteral("tpMed"), 1, 20, 1, item.tpMed,
                                     QStringLiteral("Tipo da Medida")));
            // The quantity uses fcDecimal4, unlike the two-decimal money fields around it.
            q.AppendChild(GerarCampo(fcDecimal4, QStringLiteral("#260"), QStringLiteral("qCarga"), 1, 15, 1,
                                     cxDecimal(item.qCarga), QStringLiteral("Quantidade")));
        });
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarDet()
{
    // Static, so the start and end municipality fields and both of their alerts share one
    // description string.
    static const QString descricaoMunicipio = QStringLiteral("Código do Município onde o CT-e está sendo emitido");
    std::vector<TRURoXmlNodePtr> nos;
    // Item numbers are 1-based: the pre-increment means the first det gets nItem "1", the second
    // "2", and so on.
    int nItem = 0;
    for (const TdetCollectionItem &item : CTe->det) {
        TRURoXmlNodePtr d = CreateElement(QStringLiteral("det"));
        d->SetAttribute(QStringLiteral("nItem"), QString::number(++nItem));
        d->AppendChild(GerarCampo(fcInteiro, QStringLiteral("#027"), QStringLiteral("cMunIni"), 7, 7, 1, item.cMunIni,
                                  descricaoMunicipio));
        // The code is written first and checked afterwards, so an invalid municipality raises an
        // alert but the field still stays in the det.
        if (!ValidarMunicipio(item.cMunIni))
            AlertaConteudoInvalido(QStringLiteral("#027"), QStringLiteral("cMunIni"), descricaoMunicipio);
        d->AppendChild(GerarCampo(fcTexto, QStringLiteral("#028"), QStringLiteral("xMunIni"), 2, 60, 1, item.xMunIni,
                                  QStringLiteral("Nome do município")));
        d->AppendChild(GerarCampo(fcInteiro, QStringLiteral("#030"), QStringLiteral("cMunFim"), 7, 7, 1, item.cMunFim,
                                  descricaoMunicipio));
        if (!ValidarMunicipio(item.cMunFim))
            AlertaConteudoInvalido(QStringLiteral("#030"), QStringLiteral("cMunFim"), descricaoMunicipio);
        d->AppendChild(GerarCampo(fcTexto, QStringLiteral("#031"), QStringLiteral("xMunFim"), 2, 60, 1, item.xMunFim,
                                  QStringLiteral("Nome do município")));
        d->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#209"), QStringLiteral("vPrest"), 1, 15, 1,
                                  cxDecimal(item.vPrest), QStringLiteral("Valor total da prestação do serviço")));
        d->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#210"), QStringLiteral("vRec"), 1, 15, 1,
                                  cxDecimal(item.vRec), QStringLiteral("Valor a Receber")));
        // Each det carries its components, then its NF-e references, then its previous documents,
        // in that order.
        for (TRURoXmlNodePtr &comp : GerarComp(item.Comp))
            d->AppendChild(std::move(comp));
        for (TRURoXmlNodePtr &nfe : GerarInfNFe(item.infNFe))
            d->AppendChild(std::move(nfe));
        for (TRURoXmlNodePtr &ant : GerarInfDocAnt(item.infDocAnt))
            d->AppendChild(std::move(ant));
        nos.push_back(std::move(d));
    }
    // The count is checked only after the loop, so with 1000 items all 1000 det nodes are still
    // returned and only an alert is added.
    if (CTe->det.Count() > 999)
        AlertaOcorrencias(QStringLiteral("#148"), QStringLiteral("det"), QString(), QStringLiteral("999"));
    return nos;
}

// Builds one 44-character key field and checks the key in one call, so both reference lists get
// the same treatment.
TRURoXmlNodePtr TCTeXmlWriter::gerarChaveReferenciada(const QString &ID, const QString &TAG, const QString &Chave)
{
    static const QString descricao = QStringLiteral("Chave de acesso das NF-e referenciadas");
    // The field holds the key as returned by ExtrairChaveAcesso, while conferirChave below is
    // given the raw input.
    TRURoXmlNodePtr no = GerarCampo(fcTexto, ID, TAG, 44, 44, 1, ExtrairChaveAcesso(Chave), descricao);
    conferirChave(ID, TAG, Chave, descricao);
    return no;
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfDocAnt(const TinfDocAntCollection &Lista)
{
    return gerarLista(
        Lista, QStringLiteral("infDocAnt"), 990, QStringLiteral("#345"),
        QStringLiteral("Emissor do documento anterior"), [&](TRURoXmlNode &a, const TinfDocAntCollectionItem &item) {
            // The previous CT-e's key goes first, then tpPrest as text, then the nested list of
            // partially carried NF-e.
            a.AppendChild(gerarChaveReferenciada(QStringLiteral("#298"), QStringLiteral("chCTe"), item.chCTe));
            a.AppendChild(GerarCampo(fcTexto, QStringLiteral("#349"), QStringLiteral("tpPrest"), 1, 1, 1,
                                     tpPrestToStr(item.tpPrest), QStringLiteral("Tipo de Prestação")));
            for (TRURoXmlNodePtr &p : GerarInfNFeTranspParcial(item.infNFeTranspParcial))
                a.AppendChild(std::move(p));
        });
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfNFeTranspParcial(const TinfNFeTranspParcialCollection &Lista)
{
    // Each infNFeTranspParcial element holds only its NF-e key; the list is passed a count of 999.
    return gerarLista(Lista, QStringLiteral("infNFeTranspParcial"), 999, QStringLiteral("#351"),
                      QStringLiteral("Documentos de transporte anterior"),
                      [&](TRURoXmlNode &p, const TinfNFeTranspParcialCollectionItem &item) {
                          p.AppendChild(
                              gerarChaveReferenciada(QStringLiteral("#298"), QStringLiteral("chNFe"), item.chNFe));
                      });
}

TRURoXmlNodePtr TCTeXmlWriter::GerarDetGTV()
{
    // detGTV order is fixed: every infEspecie, then the total quantity, then every infVeiculo.
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("detGTV"));
    for (TRURoXmlNodePtr &e : GerarInfEspecie())
        g->AppendChild(std::move(e));
    // qCarga is passed to GerarCampo as stored, without the cxDecimal conversion used for the
    // other quantities in this file.
    g->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("#143"), QStringLiteral("qCarga"), 1, 15, 1,
                              CTe->detGTV.qCarga, QStringLiteral("Quantidade")));
    for (TRURoXmlNodePtr &v : GerarInfVeiculo())
        g->AppendChild(std::move(v));
    return g;
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfEspecie()
{
    const TinfEspecieCollection &lista = CTe->detGTV.infEspecie;
    // No description is passed for this list, only the element name, a count of 999 and the ID.
    return gerarLista(
        lista, QStringLiteral("infEspecie"), 999, QStringLiteral("#138"), QString(),
        [&](TRURoXmlNode &e, const TinfEspecieCollectionItem &item) {
            // Enum fields pass through their ToStr converters so each is written as a single
            // character.
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#139"), QStringLiteral("tpEspecie"), 1, 1, 1,
                                     tpEspecieToStr(item.tpEspecie), QStringLiteral("Tipo de Espécie")));
            e.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#140"), QStringLiteral("vEspecie"), 1, 15, 1,
                                     item.vEspecie, QStringLiteral("Valor em Espécie")));
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#141"), QStringLiteral("tpNumerario"), 1, 1, 1,
                                     tpNumerarioToStr(item.tpNumerario), QStringLiteral("Tipo de Numerário")));
            // The foreign currency name is passed with 0 where the other fields of this element
            // pass 1.
            e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#142"), QStringLiteral("xMoedaEstr"), 2, 60, 0,
                                     item.xMoedaEstr, QStringLiteral("Nome da Moeda Estrangeira")));
        });
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfVeiculo()
{
    const TinfVeiculoCollection &lista = CTe->detGTV.infVeiculo;
    // Each vehicle gets a plate of up to 7 characters; UF and RNTRC are passed with 0 where placa
    // passes 1.
    return gerarLista(lista, QStringLiteral("infVeiculo"), 999, QStringLiteral("#148"), QString(),
                      [&](TRURoXmlNode &v, const TinfVeiculoCollectionItem &item) {
                          v.AppendChild(GerarCampo(fcTexto, QStringLiteral("#145"), QStringLiteral("placa"), 1, 7, 1,
                                                   item.placa, QStringLiteral("Placa do Veículo")));
                          v.AppendChild(GerarCampo(fcTexto, QStringLiteral("#146"), QStringLiteral("UF"), 2, 2, 0,
                                                   item.UF, QStringLiteral("Sigla da UF")));
                          v.AppendChild(
                              GerarCampo(fcTexto, QStringLiteral("#147"), QStringLiteral("RNTRC"), 8, 8, 0, item.RNTRC,
                                         QStringLiteral("Registro Nacional de Transportadores Rodoviários de Carga")));
                      });
}

} // namespace cte
