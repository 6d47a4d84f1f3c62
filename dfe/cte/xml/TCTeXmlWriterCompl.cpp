// The complement group: free characteristics, the issuing employee, the
// cargo flow, the scheduled delivery, the freight municipalities and the
// observations, each by the document model.

#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "platform/util/Texto.h"

namespace cte {

namespace {

// A flow counts as empty only when origin, destination and route are all blank after kv::aparar
// and it has no passage items, so whitespace-only text counts as blank. GerarCompl and GerarFluxo
// share this test, so the compl emptiness check and the fluxo nullptr return always agree.
bool fluxoVazio(const TFluxo &f)
{
    return kv::aparar(f.xOrig).isEmpty() && kv::aparar(f.xDest).isEmpty() && kv::aparar(f.xRota).isEmpty() &&
           f.pass.Count() == 0;
}

// Formats only the time of day as HH:mm:ss, which is always eight characters, and drops the date.
// A moment at 14:05:09 on any day yields "14:05:09". An invalid QDateTime yields an empty QString,
// so an unset hour reaches GerarCampo as empty text rather than as a default time.
QString cxHora(const QDateTime &momento)
{
    return momento.isValid() ? momento.time().toString(QStringLiteral("HH:mm:ss")) : QString();
}

} // namespace

// Returns nullptr when nothing the current model can carry is filled. Otherwise it builds compl
// with its children in the append order: xCaracAd, xCaracSer, xEmi, fluxo, Entrega, origCalc,
// destCalc, xObs, then every ObsCont item and then every ObsFisco item.
TRURoXmlNodePtr TCTeXmlWriter::GerarCompl()
{
    const TCompl &c = CTe->compl_;
    // origCalc, destCalc and Entrega belong only to moCTe. xEmi is left out only for moCTeSimp,
    // and the flow only for moGTVe.
    const bool cte = ModeloDF == moCTe;
    const bool comEmi = ModeloDF != moCTeSimp;
    const bool comFluxo = ModeloDF != moGTVe;
    // Entrega is written only when both the date type and the hour type are informed. If either
    // one is tdNaoInformado or thNaoInformado, the whole group is dropped, including the half that
    // was set.
    const bool comEntrega =
        cte && c.Entrega.TipoData != tdNaoInformado && c.Entrega.TipoHora != thNaoInformado;

    const auto branco = [](const QString &t) { return kv::aparar(t).isEmpty(); };
    // Each field is tested only where the model would emit it. A value the model ignores, such as
    // xEmi under moCTeSimp, therefore cannot keep an otherwise empty compl alive. A pending
    // Entrega on its own makes the group non-empty.
    const bool vazio = branco(c.xCaracAd) && branco(c.xCaracSer) && (!comEmi || branco(c.xEmi)) &&
                       (!comFluxo || fluxoVazio(c.fluxo)) && !comEntrega &&
                       (!cte || (branco(c.origCalc) && branco(c.destCalc))) && branco(c.xObs) &&
                       c.ObsCont.Count() == 0 && c.ObsFisco.Count() == 0;
    if (vazio)
        return nullptr;

    TRURoXmlNodePtr e = CreateElement(QStringLiteral("compl"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#060"), QStringLiteral("xCaracAd"), 1, 15, 0, c.xCaracAd,
                              QStringLiteral("Caracteristica adicional do transporte")));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#061"), QStringLiteral("xCaracSer"), 1, 30, 0, c.xCaracSer,
                              QStringLiteral("Caracteristica adicional do serviço")));
    if (comEmi)
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#062"), QStringLiteral("xEmi"), 1, 20, 0, c.xEmi,
                                  QStringLiteral("Funcionário emissor do CTe")));
    // GerarFluxo repeats the emptiness test. In a compl that is non-empty for other reasons, a
    // blank flow makes GerarFluxo return nullptr, and that result is still passed to AppendChild.
    if (comFluxo)
        e->AppendChild(GerarFluxo());
    if (comEntrega)
        e->AppendChild(GerarEntrega());
    if (cte) {
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#063"), QStringLiteral("origCalc"), 2, 40, 0, c.origCalc,
                                  QStringLiteral("Município origem para efeito de cálculo do frete")));
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#064"), QStringLiteral("destCalc"), 2, 40, 0, c.destCalc,
                                  QStringLiteral("Município destino para efeito de cálculo do frete")));
    }
    // In a CT-e, #063 is taken by origCalc and #064 by destCalc, so xObs uses #065. In the other
    // models, which have neither of those fields, xObs uses #063.
    e->AppendChild(GerarCampo(fcTexto, cte ? QStringLiteral("#065") : QStringLiteral("#063"), QStringLiteral("xObs"),
                              1, 2000, 0, c.xObs, QStringLiteral("Observações Gerais")));
    // The nodes are moved out of the returned vectors into compl. This places all ObsCont items
    // before all ObsFisco items, and both after xObs.
    for (TRURoXmlNodePtr &no : GerarObsCont())
        e->AppendChild(std::move(no));
    for (TRURoXmlNodePtr &no : GerarObsFisco())
        e->AppendChild(std::move(no));
    return e;
}

// The append sequence sets the order inside fluxo: xOrig, then every pass item, then xDest and
// xRota. The method returns nullptr under the same fluxoVazio test that GerarCompl uses.
TRURoXmlNodePtr TCTeXmlWriter::GerarFluxo()
{
    const TFluxo &f = CTe->compl_.fluxo;
    if (fluxoVazio(f))
        return nullptr;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("fluxo"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#064"), QStringLiteral("xOrig"), 1, 60, 0, f.xOrig,
                              QStringLiteral("Sigla ou código interno de Origem")));
    for (TRURoXmlNodePtr &no : GerarPass())
        e->AppendChild(std::move(no));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#067"), QStringLiteral("xDest"), 1, 60, 0, f.xDest,
                              QStringLiteral("Sigla ou código interno do Destino")));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#068"), QStringLiteral("xRota"), 1, 10, 0, f.xRota,
                              QStringLiteral("Código da Rota de Entrega")));
    return e;
}

// Each passage becomes a pass element holding a single xPass field. gerarLista receives 990, the
// id #065 and an empty description, whereas the document lists pass a description.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarPass()
{
    return gerarLista(CTe->compl_.fluxo.pass, QStringLiteral("pass"), 990, QStringLiteral("#065"), QString(),
                      [&](TRURoXmlNode &e, const TPassCollectionItem &p) {
                          e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#066"), QStringLiteral("xPass"), 1, 15, 1,
                                                   p.xPass, QStringLiteral("Sigla ou código interno da Passagem")));
                      });
}

// GerarCompl calls this only when both types are informed. The date switch adds exactly one of
// semData, comData or noPeriodo, and the hour switch exactly one of semHora, comHora or noInter.
// Any other enum value adds nothing for that half.
TRURoXmlNodePtr TCTeXmlWriter::GerarEntrega()
{
    const TEntrega &en = CTe->compl_.Entrega;
    const QString descPer = QStringLiteral("Tipo de data/período programado para entrega");
    const QString descHor = QStringLiteral("Tipo de hora para entrega");
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("Entrega"));
    switch (en.TipoData) {
    case tdSemData: {
        TRURoXmlNode *g = e->AddChild(QStringLiteral("semData"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#071"), QStringLiteral("tpPer"), 1, 1, 1,
                                  tpPerToStr(en.semData.tpPer), descPer));
        break;
    }
    // The three dated types share one comData group. TipoData itself is not written, only tpPer
    // and dProg, so the group does not say which of the three was chosen.
    case tdNaData:
    case tdAteData:
    case tdApartirData: {
        TRURoXmlNode *g = e->AddChild(QStringLiteral("comData"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#073"), QStringLiteral("tpPer"), 1, 1, 1,
                                  tpPerToStr(en.comData.tpPer), descPer));
        g->AppendChild(GerarCampo(fcData, QStringLiteral("#074"), QStringLiteral("dProg"), 10, 10, 1, en.comData.dProg,
                                  QStringLiteral("Data programada")));
        break;
    }
    case tdNoPeriodo: {
        TRURoXmlNode *g = e->AddChild(QStringLiteral("noPeriodo"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#076"), QStringLiteral("tpPer"), 1, 1, 1,
                                  tpPerToStr(en.noPeriodo.tpPer), descPer));
        g->AppendChild(GerarCampo(fcData, QStringLiteral("#077"), QStringLiteral("dIni"), 10, 10, 1,
                                  en.noPeriodo.dIni, QStringLiteral("Data inicial")));
        g->AppendChild(GerarCampo(fcData, QStringLiteral("#078"), QStringLiteral("dFim"), 10, 10, 1,
                                  en.noPeriodo.dFim, QStringLiteral("Data final")));
        break;
    }
    default: break;
    }
    switch (en.TipoHora) {
    case thSemHorario: {
        TRURoXmlNode *g = e->AddChild(QStringLiteral("semHora"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#080"), QStringLiteral("tpHor"), 1, 1, 1,
                                  tpHorToStr(en.semHora.tpHor), descHor));
        break;
    }
    case thNoHorario:
    case thAteHorario:
    case thApartirHorario: {
        TRURoXmlNode *g = e->AddChild(QStringLiteral("comHora"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#082"), QStringLiteral("tpHor"), 1, 1, 1,
                                  tpHorToStr(en.comHora.tpHor), descHor));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#083"), QStringLiteral("hProg"), 8, 8, 1,
                                  cxHora(en.comHora.hProg), QStringLiteral("Hora programada")));
        break;
    }
    case thNoIntervalo: {
        TRURoXmlNode *g = e->AddChild(QStringLiteral("noInter"));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#085"), QStringLiteral("tpHor"), 1, 1, 1,
                                  tpHorToStr(en.noInter.tpHor), descHor));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#086"), QStringLiteral("hIni"), 8, 8, 1,
                                  cxHora(en.noInter.hIni), QStringLiteral("Hora inicial")));
        g->AppendChild(GerarCampo(fcTexto, QStringLiteral("#087"), QStringLiteral("hFim"), 8, 8, 1,
                                  cxHora(en.noInter.hFim), QStringLiteral("Hora final")));
        break;
    }
    default: break;
    }
    return e;
}

// Serves both ObsCont and ObsFisco. Each item becomes an element named by Tag, carrying xCampo as
// an attribute and one xTexto child, and gerarLista receives 10 and the id F01. The two static
// strings are built once and reused by both callers.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::gerarObservacoes(const kv::ListaPropria<TObsContCollectionItem> &Lista,
                                                             const QString &Tag, const QString &Descricao)
{
    static const QString idCampo = QStringLiteral("Z05");
    static const QString descCampo = QStringLiteral("Identificação do Campo");
    return gerarLista(Lista, Tag, 10, QStringLiteral("F01"), Descricao,
                      [&](TRURoXmlNode &e, const TObsContCollectionItem &o) {
                          // The attribute keeps xCampo exactly as given, but the checks below
                          // measure it after kv::aparar. For example, "  PLACA  " is written with
                          // its spaces but measured as 5 characters. A value longer than 20 or
                          // blank after aparar only raises an alert, and the element is still
                          // produced.
                          e.SetAttribute(QStringLiteral("xCampo"), o.xCampo);
                          const QString campo = kv::aparar(o.xCampo);
                          if (campo.size() > 20)
                              RegistrarAlerta(idCampo, QStringLiteral("xCampo"), descCampo,
                                              QStringLiteral("Tamanho maior que o máximo permitido"));
                          else if (campo.isEmpty())
                              RegistrarAlerta(idCampo, QStringLiteral("xCampo"), descCampo,
                                              QStringLiteral("Nenhum valor informado"));
                          e.AppendChild(GerarCampo(fcTexto, QStringLiteral("Z06"), QStringLiteral("xTexto"), 1, 160,
                                                   1, o.xTexto, QStringLiteral("Conteúdo do Campo")));
                      });
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarObsCont()
{
    return gerarObservacoes(CTe->compl_.ObsCont, QStringLiteral("ObsCont"),
                            QStringLiteral("Observações de interesse do Contribuite"));
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarObsFisco()
{
    return gerarObservacoes(CTe->compl_.ObsFisco, QStringLiteral("ObsFisco"),
                            QStringLiteral("Observações de interesse do Fisco"));
}

} // namespace cte
