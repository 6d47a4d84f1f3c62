// The content of a normal or substitute CT-e and CT-e OS (infCTeNorm), and
// the groups only it carries: the CT-e OS's service and referenced
// documents, insurance, dangerous goods, new vehicles, the globalised CT-e
// and the services tied to a multimodal transport.

#include "dfe/cte/xml/TCTeXmlWriter.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoFiscal.h"
#include "platform/util/Texto.h"
#include "dfe/cte/TCTe.h"

namespace cte
{

// Writes nothing itself; callers write the field and then call this with the same raw value. An
// empty extracted key is skipped, so an unset optional key raises no alert; only a non-empty key
// that fails ValidarChave triggers AlertaConteudoInvalido.
void TCTeXmlWriter::conferirChave(const QString &ID, const QString &TAG, const QString &Chave, const QString &Descricao)
{
    const QString chave = ExtrairChaveAcesso(Chave);
    if (!chave.isEmpty() && !ValidarChave(chave))
        AlertaConteudoInvalido(ID, TAG, Descricao);
}

// Returns nullptr unless the CT-e type text is "0" or "3". Example: a tpCTe that converts to "1"
// produces no infCTeNorm at all.
TRURoXmlNodePtr TCTeXmlWriter::GerarInfCTeNorm()
{
    const QString tpCTe = tpCTeToStr(CTe->ide.tpCTe);
    if (tpCTe != QLatin1StringView("0") && tpCTe != QLatin1StringView("3"))
        return nullptr;
    const TInfCTeNorm &n = CTe->infCTeNorm;
    const QString tpServ = tpServToStr(CTe->ide.tpServ);
    const bool os = ModeloDF == moCTeOS;

    TRURoXmlNodePtr g = CreateElement(QStringLiteral("infCTeNorm"));
    // anexar takes the vector by value and moves each node into g, so list builders can be passed
    // straight in.
    const auto anexar = [&g](std::vector<TRURoXmlNodePtr> nos) {
        for (TRURoXmlNodePtr &no : nos)
            g->AppendChild(std::move(no));
    };

    // A CT-e OS on 3.00 or later gets service, referenced documents and insurance in place of
    // cargo and documents. Every other case, including an OS on 2.00, takes the cargo branch.
    if (os && VersaoDF >= ve300) {
        g->AppendChild(GerarInfServico());
        anexar(GerarInfDocRef());
        anexar(GerarSeg());
    } else {
        g->AppendChild(GerarInfCarga(n.infCarga));
        // The document group is left out when tpServ is "3" or "4".
        if (tpServ != QLatin1StringView("3") && tpServ != QLatin1StringView("4"))
            g->AppendChild(GerarInfDoc());
        if (n.docAnt.emiDocAnt.Count() > 0)
            g->AppendChild(GerarDocAnt());
        // In this branch insurance is written only for 2.00, so a 3.00 CT-e gets no seg here at
        // all.
        if (VersaoDF == ve200)
            anexar(GerarSeg());
    }

    // Every CT-e gets infModal. A CT-e OS gets it only when the modal is "01" and tpServ is not
    // "7". Example: an OS with modal "01" and tpServ "7" skips infModal and writes refCTeCanc
    // further down.
    if (!os || (ModalToStr(CTe->ide.modal) == QLatin1StringView("01") && tpServ != QLatin1StringView("7")))
        g->AppendChild(GerarInfModal());

    if (!os) {
        // Dangerous goods moved into the air group with layout 3.00.
        if (VersaoDF == ve200)
            anexar(GerarPeri(n.peri));
        // For a CT-e the order is new vehicles, cobr, then infCteSub; the OS branch writes
        // infCteSub before cobr.
        anexar(GerarVeicNovos());
        g->AppendChild(GerarCobr());
        g->AppendChild(GerarInfCteSub());
        // Both groups return nullptr when their data is empty, so on 3.00 or later they appear
        // only when filled.
        if (VersaoDF >= ve300) {
            g->AppendChild(GerarInfGlobalizado());
            g->AppendChild(GerarInfServVinc());
        }
    } else {
        g->AppendChild(GerarInfCteSub());
        if (tpServ == QLatin1StringView("7")) {
            // The cancelled CT-e key is written from ExtrairChaveAcesso. It is checked afterwards
            // under ID "#" with a different description, so an alert does not repeat this field's
            // ID or text.
            g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#133"), QStringLiteral("refCTeCanc"), 44, 44, 0,
                                      ExtrairChaveAcesso(n.refCTeCanc), QStringLiteral("Chave do DFe")));
            conferirChave(QStringLiteral("#"), QStringLiteral("refCTeCanc"), n.refCTeCanc,
                          QStringLiteral("Chave de acesso das NF-e referenciadas"));
        }
        g->AppendChild(GerarCobr());
        anexar(GerarInfGTVe());
    }
    return g;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarInfServico()
{
    const TInfServico &s = CTe->infCTeNorm.infServico;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("infServico"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#133"), QStringLiteral("xDescServ"), 1, 30, 1, s.xDescServ,
                              QStringLiteral("Descrição do Serviço")));
    // infQ is written only when qCarga is greater than a default-constructed kv::DecimalFixo.
    if (s.qCarga > kv::DecimalFixo())
        g->AppendChild(GerarInfQServico());
    return g;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarInfQServico()
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("infQ"));
    g->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("#135"), QStringLiteral("qCarga"), 1, 15, 1,
                              QVariant::fromValue(CTe->infCTeNorm.infServico.qCarga),
                              QStringLiteral("Quantidade de Carga")));
    return g;
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfDocRef()
{
    // The static description is shared by the chBPe field and its key check, so both report the
    // same text.
    static const QString descricaoBPe = QStringLiteral("Chave do BP-e");
    const TinfDocRefCollection &lista = CTe->infCTeNorm.infDocRef;
    return gerarLista(
        lista, QStringLiteral("infDocRef"), 990, QStringLiteral("#136"),
        QStringLiteral("Informações de quantidades da Carga"),
        [&](TRURoXmlNode &g, const TinfDocRefCollectionItem &item) {
            // The choice between the two item shapes depends only on whether chBPe is empty,
            // without trimming. A filled chBPe hides every nDoc, serie, subserie, dEmi and vDoc
            // value on that item.
            if (!item.chBPe.isEmpty()) {
                g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#137"), QStringLiteral("chBPe"), 44, 44, 1,
                                         ExtrairChaveAcesso(item.chBPe), descricaoBPe));
            } else {
                g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#137"), QStringLiteral("nDoc"), 1, 20, 1,
                                         kv::somenteDigitos(item.nDoc), QStringLiteral("Número da Nota Fiscal")));
                g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#138"), QStringLiteral("serie"), 1, 3, 0, item.serie,
                                         QStringLiteral("Série do Documento Fiscal")));
                g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#139"), QStringLiteral("subserie"), 1, 3, 0,
                                         item.subserie, QStringLiteral("Série do Documento Fiscal")));
                g.AppendChild(GerarCampo(fcData, QStringLiteral("#140"), QStringLiteral("dEmi"), 10, 10, 1, item.dEmi,
                                         QStringLiteral("Data de emissão")));
                g.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#141"), QStringLiteral("vDoc"), 1, 15, 0,
                                         QVariant::fromValue(item.vDoc), QStringLiteral("Valor Total do DF-e")));
            }
            // This runs for every item, including those written as plain documents.
            conferirChave(QStringLiteral("#137"), QStringLiteral("chBPe"), item.chBPe, descricaoBPe);
        });
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarSeg()
{
    const TSegCollection &lista = CTe->infCTeNorm.seg;
    // nAver and vCarga are written only for the CT-e model, so a CT-e OS insurance entry stops
    // after nApol.
    const bool cte = ModeloDF == moCTe;
    return gerarLista(
        lista, QStringLiteral("seg"), 990, QStringLiteral("#360"), QStringLiteral("Informações de seguro da carga"),
        [&](TRURoXmlNode &g, const TSegCollectionItem &item) {
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#361"), QStringLiteral("respSeg"), 1, 1, 1,
                                     respSegToStr(item.respSeg), QStringLiteral("Responsável pelo Seguro")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#362"), QStringLiteral("xSeg"), 1, 30, 0, item.xSeg,
                                     QStringLiteral("Nome da Seguradora")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#363"), QStringLiteral("nApol"), 1, 20, 0, item.nApol,
                                     QStringLiteral("Número da Apólice")));
            if (cte) {
                g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#364"), QStringLiteral("nAver"), 1, 20, 0, item.nAver,
                                         QStringLiteral("Número da Averbação")));
                g.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#365"), QStringLiteral("vCarga"), 1, 15, 0,
                                         QVariant::fromValue(item.vCarga),
                                         QStringLiteral("Valor da mercadoria para efeito de averbação")));
            }
        });
}

// Called from GerarInfCTeNorm under 2.00 and from GerarAereo otherwise. From 3.00 the IDs restart
// at #13 and the per-product quantity moves into infTotAP, which is why the two branches share
// only nONU.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarPeri(const TPeriCollection &Lista)
{
    return gerarLista(
        Lista, QStringLiteral("peri"), 990, QStringLiteral("#369"), QStringLiteral("Produtos Perigosos"),
        [&](TRURoXmlNode &g, const TPeriCollectionItem &item) {
            if (VersaoDF >= ve300) {
                g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#13"), QStringLiteral("nONU"), 1, 4, 1, item.nONU,
                                         QStringLiteral("Número ONU/UN")));
                g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#14"), QStringLiteral("qTotEmb"), 1, 20, 1,
                                         item.qTotEmb, QStringLiteral("Quantidade Total de Embalagens")));
                g.AppendChild(GerarInfTotAP(item));
            } else {
                g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#370"), QStringLiteral("nONU"), 1, 4, 1, item.nONU,
                                         QStringLiteral("Número ONU/UN")));
                g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#371"), QStringLiteral("xNomeAE"), 1, 150, 1,
                                         item.xNomeAE, QStringLiteral("Nome apropriado para embarque do produto")));
                g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#372"), QStringLiteral("xClaRisco"), 1, 40, 1,
                                         item.xClaRisco, QStringLiteral("Classe e Risco secundário")));
                g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#373"), QStringLiteral("grEmb"), 1, 6, 0, item.grEmb,
                                         QStringLiteral("Grupo de Embalagem")));
                g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#374"), QStringLiteral("qTotProd"), 1, 20, 1,
                                         item.qTotProd, QStringLiteral("Quantidade total por produto")));
                g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#375"), QStringLiteral("qVolTipo"), 1, 60, 0,
                                         item.qVolTipo, QStringLiteral("Quantidade e tipo de volumes")));
                g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#376"), QStringLiteral("pontoFulgor"), 1, 6, 0,
                                         item.pontoFulgor, QStringLiteral("Ponto de Fulgor")));
            }
        });
}

TRURoXmlNodePtr TCTeXmlWriter::GerarInfTotAP(const TPeriCollectionItem &Peri)
{
    // Used only by the 3.00 and later peri branch; pairs qTotProd with its unit, which is
    // converted by uniAPToStr.
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("infTotAP"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#16"), QStringLiteral("qTotProd"), 1, 20, 1, Peri.qTotProd,
                              QStringLiteral("Quantidade total por produto")));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#17"), QStringLiteral("uniAP"), 1, 1, 1, uniAPToStr(Peri.uniAP),
                              QStringLiteral("Unidade de Medida")));
    return g;
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarVeicNovos()
{
    const TVeicNovosCollection &lista = CTe->infCTeNorm.veicNovos;
    return gerarLista(
        lista, QStringLiteral("veicNovos"), 990, QStringLiteral("#377"), QStringLiteral("Veículos Novos"),
        [&](TRURoXmlNode &g, const TVeicNovosCollectionItem &item) {
            // chassi is written with both length limits set to 17, so the chassis number is
            // expected at exactly that width.
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#378"), QStringLiteral("chassi"), 17, 17, 1, item.chassi,
                                     QStringLiteral("Número do chassi")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#379"), QStringLiteral("cCor"), 1, 4, 1, item.cCor,
                                     QStringLiteral("Cor do Veículo")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#380"), QStringLiteral("xCor"), 1, 40, 1, item.xCor,
                                     QStringLiteral("Descrição da Cor")));
            g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#381"), QStringLiteral("cMod"), 1, 6, 1, item.cMod,
                                     QStringLiteral("Modelo do Veículo")));
            g.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#382"), QStringLiteral("vUnit"), 1, 15, 1,
                                     QVariant::fromValue(item.vUnit), QStringLiteral("Valor Unitário do Veículo")));
            g.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#383"), QStringLiteral("vFrete"), 1, 15, 1,
                                     QVariant::fromValue(item.vFrete), QStringLiteral("Frete Unitário")));
        });
}

TRURoXmlNodePtr TCTeXmlWriter::GerarInfGlobalizado()
{
    const QString &xObs = CTe->infCTeNorm.infGlobalizado.xObs;
    // A whitespace-only xObs counts as absent. Once present, xObs is written with a minimum length
    // of 15.
    if (xObs.trimmed().isEmpty())
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("infGlobalizado"));
    g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#387"), QStringLiteral("xObs"), 15, 256, 1, xObs,
                              QStringLiteral("Observações Gerais")));
    return g;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarInfServVinc()
{
    const TInfCTeMultimodalCollection &lista = CTe->infCTeNorm.infServVinc.infCTeMultimodal;
    // Returns nullptr when there are no linked multimodal CT-es. GerarInfCTeMultimodal then reads
    // the same list from CTe again.
    if (lista.Count() == 0)
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("infServVinc"));
    for (TRURoXmlNodePtr &m : GerarInfCTeMultimodal())
        g->AppendChild(std::move(m));
    return g;
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfCTeMultimodal()
{
    const TInfCTeMultimodalCollection &lista = CTe->infCTeNorm.infServVinc.infCTeMultimodal;
    return gerarLista(lista, QStringLiteral("infCTeMultimodal"), 999, QStringLiteral("#389"),
                      QStringLiteral("Informações do CT-e Multimodal"),
                      [&](TRURoXmlNode &g, const TInfCTeMultimodalCollectionItem &item) {
                          // chCTeMultimodal is written as stored, with no ExtrairChaveAcesso and
                          // no conferirChave call, unlike the other keys in these files.
                          g.AppendChild(GerarCampo(fcTexto, QStringLiteral("#390"), QStringLiteral("chCTeMultimodal"),
                                                   44, 44, 1, item.chCTeMultimodal,
                                                   QStringLiteral("Chave do CT-e Multimodal")));
                      });
}

} // namespace cte
