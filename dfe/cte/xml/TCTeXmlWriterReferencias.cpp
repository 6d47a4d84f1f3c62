// What ties a CT-e to other documents: the CT-e a complementary CT-e
// complements, the CT-e an annulment CT-e annuls, and the GTV-e documents a
// CT-e OS of a value transport covers.

#include "dfe/core/ChaveAcesso.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"

namespace cte {

namespace {

// One description serves the key checks of all three references, the CT-e keys of infCteComp and
// infCteAnu included.
const QString ciDescChaveNFe = QStringLiteral("Chave de acesso das NF-e referenciadas");

} // namespace

TRURoXmlNodePtr TCTeXmlWriter::GerarInfCteComp()
{
    // The type is compared through its string form; only "1" produces infCteComp, any other type
    // returns null and no key is checked.
    if (tpCTeToStr(CTe->ide.tpCTe) != QLatin1StringView("1"))
        return nullptr;
    // Held by reference: the same key feeds both the extracted field value and conferirChave.
    const QString &chave = CTe->infCteComp.chCTe;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("infCteComp"));
    // Layout 2.00 named the key chave.
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#411"),
                              VersaoDF >= ve300 ? QStringLiteral("chCTe") : QStringLiteral("chave"), 44, 44, 1,
                              ExtrairChaveAcesso(chave), QStringLiteral("Chave do DFe")));
    // conferirChave gets the key as held, not the ExtrairChaveAcesso result, and always reports
    // the tag as "chave", even on ve300 or later where the element is named chCTe.
    conferirChave(QStringLiteral("#411"), QStringLiteral("chave"), chave, ciDescChaveNFe);
    return e;
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfCteCompLista()
{
    if (tpCTeToStr(CTe->ide.tpCTe) != QLatin1StringView("1"))
        return {};
    // The list form is gated on the same type "1" as GerarInfCteComp and returns an empty vector
    // otherwise; it takes at most 10 entries under ID "#382".
    return gerarLista(CTe->infCteCompLista, QStringLiteral("infCteComp"), 10, QStringLiteral("#382"), QString(),
                      [&](TRURoXmlNode &e, const TInfCteCompCollectionItem &item) {
                          // Each entry's key goes through ExtrairChaveAcesso and must be exactly
                          // 44 characters.
                          e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#383"), QStringLiteral("chCTe"), 44, 44, 1,
                                                   ExtrairChaveAcesso(item.chCTe), QStringLiteral("Chave do DFe")));
                          conferirChave(QStringLiteral("#383"), QStringLiteral("chCTe"), item.chCTe, ciDescChaveNFe);
                      });
}

TRURoXmlNodePtr TCTeXmlWriter::GerarInfCteAnu()
{
    // Only type "2" produces infCteAnu; every other type returns null.
    if (tpCTeToStr(CTe->ide.tpCTe) != QLatin1StringView("2"))
        return nullptr;
    const TInfCteAnu &a = CTe->infCteAnu;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("infCteAnu"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#413"), QStringLiteral("chCte"), 44, 44, 1,
                              ExtrairChaveAcesso(a.chCte), QStringLiteral("Chave do DFe")));
    conferirChave(QStringLiteral("#413"), QStringLiteral("chCte"), a.chCte, ciDescChaveNFe);
    // The emission date is a fixed 10-character date field and is required alongside the annulled
    // key.
    e->AppendChild(GerarCampo(fcData, QStringLiteral("#414"), QStringLiteral("dEmi"), 10, 10, 1, a.dEmi,
                              QStringLiteral("Data de emissão")));
    return e;
}

// Up to 999 infGTVe entries; each holds the key followed by its value components.
std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfGTVe()
{
    // The GTV-e key is written as held: the reference is checked by the
    // authority against its own GTV-e records.
    return gerarLista(CTe->infCTeNorm.infGTVe, QStringLiteral("infGTVe"), 999, QStringLiteral("#"),
                      QStringLiteral("Informações do GTVe"), [&](TRURoXmlNode &e, const TinfGTVeCollectionItem &g) {
                          // Unlike the other references, the key goes out unchanged, without
                          // ExtrairChaveAcesso and without conferirChave, so its 44-character
                          // length is the only check here.
                          e.AppendChild(GerarCampo(fcTexto, QStringLiteral("#390"), QStringLiteral("chCTe"), 44, 44, 1,
                                                   g.chCTe, QStringLiteral("Chave do DFe")));
                          // Components are nested inside each infGTVe after chCTe, in list order.
                          for (TRURoXmlNodePtr &c : GerarInfGTVeComp(g.Comp))
                              e.AppendChild(std::move(c));
                      });
}

std::vector<TRURoXmlNodePtr> TCTeXmlWriter::GerarInfGTVeComp(const TinfGTVeCompCollection &Lista)
{
    // Every component is written, 0.00 included: the layout wants at least
    // one under each GTV-e.
    std::vector<TRURoXmlNodePtr> nos;
    // An empty list only raises an alert; the method still returns an empty vector and the GTV-e
    // is written without Comp.
    if (Lista.Count() == 0)
        RegistrarAlerta(QStringLiteral("#211"), QStringLiteral("Comp"), QStringLiteral("Componentes do Valor da GTV-e"),
                        QStringLiteral("Nenhum valor informado"));
    for (const TinfGTVeCompCollectionItem &c : Lista) {
        TRURoXmlNodePtr e = CreateElement(QStringLiteral("Comp"));
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#212"), QStringLiteral("tpComp"), 1, 1, 1,
                                  tpCompToStr(c.tpComp), QStringLiteral("Tipo de Componente")));
        e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#213"), QStringLiteral("vComp"), 1, 15, 1,
                                  cxDecimal(c.vComp), QStringLiteral("Valor do Componente")));
        // xComp reuses ID "#213", so alerts from vComp and xComp share an ID and are told apart by
        // tag.
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#213"), QStringLiteral("xComp"), 1, 15, 0, c.xComp,
                                  QStringLiteral("Descrição do Componente")));
        nos.push_back(std::move(e));
    }
    // The count is checked after every component has been built, so a list of 995 is written in
    // full and then flagged against the limit "990".
    if (Lista.Count() > 990)
        AlertaOcorrencias(QStringLiteral("#211"), QStringLiteral("Comp"), QString(), QStringLiteral("990"));
    return nos;
}

} // namespace cte
