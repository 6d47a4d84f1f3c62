/*
 * Writes the situation query as one string and reads the authority's answer into `TRetConsSitCTe`.
 * `LerXml` first takes the answer's top-level fields. It fills the authorisation protocol and the
 * cancellation answer only for the statuses that carry them. It then gives each processed event
 * element to a fresh `TRetEventoCTe` that reads it on its own. All of this runs inside
 * `lerResposta`, so anything thrown on the way ends as false with the reason in `MsgErro`.
 */
#include "dfe/cte/messages/TConsSitCTe.h"

#include "dfe/cte/ConversaoCTe.h"
#include "dfe/cte/messages/LeituraMensagemCTe.h"

#include <algorithm>
#include <iterator>

namespace cte {

using namespace leitura;

QString TConsSitCTe::GerarXML() const
{
    // The namespace and the service text "CONSULTAR" are fixed; `versao` and `chCTe` are
    // HTML-escaped before they are spliced in.
    return QStringLiteral("<consSitCTe xmlns=\"") + QLatin1StringView(NamespaceCTe) + QStringLiteral("\" versao=\"") +
           versao.toHtmlEscaped() + QStringLiteral("\"><tpAmb>") + TipoAmbienteToStr(tpAmb) +
           QStringLiteral("</tpAmb><xServ>CONSULTAR</xServ><chCTe>") + chCTe.toHtmlEscaped() +
           QStringLiteral("</chCTe></consSitCTe>");
}

// The protocol holder receives the document, the namespace attribute text and the element names
// `cteProc` and `CTe`.
TRetConsSitCTe::TRetConsSitCTe(const QString &documento)
    : protCTe(documento, QStringLiteral("xmlns=\"") + QLatin1StringView(NamespaceCTe) + QLatin1Char('"'),
              QStringLiteral("cteProc"), QStringLiteral("CTe"))
{
}

bool TRetConsSitCTe::LerXml()
{
    return lerResposta(XmlRetorno, MsgErro, [this](const TRURoXmlNode &raiz) {
        const TRURoXmlNode *r = &raiz;
        versao = atributo(r, "versao");
        verAplic = texto(r, "verAplic");
        tpAmb = ambiente(r, "tpAmb");
        cUF = inteiro(r, "cUF");
        nRec = texto(r, "nRec");
        cStat = inteiro(r, "cStat");
        xMotivo = texto(r, "xMotivo");
        dhRecbto = dataHora(r, "dhRecbto");
        chCTe = texto(r, "chCTe");

        // Only the statuses of an authorised, cancelled or denied CT-e
        // carry its protocol.
        static constexpr int comProtocolo[] = {100, 101, 104, 150, 151, 155};
        // Example: with `cStat` 100 the protocol is read; with a status outside the list, a
        // `protCTe` element is ignored even when present, and `protCTe` and `XMLprotCTe` keep what
        // they held.
        const bool temProtocolo =
            std::find(std::begin(comProtocolo), std::end(comProtocolo), cStat) != std::end(comProtocolo);
        if (const TRURoXmlNode *prot = filho(r, "protCTe"); prot && temProtocolo) {
            XMLprotCTe = prot->GetOuterXml();
            if (const TRURoXmlNode *inf = filho(prot, "infProt")) {
                // An environment other than production or homologation
                // makes the whole answer unreadable.
                protCTe.tpAmb = StrToTipoAmbiente(texto(inf, "tpAmb"));
                protCTe.verAplic = texto(inf, "verAplic");
                protCTe.chDFe = texto(inf, "chCTe");
                protCTe.dhRecbto = dataHora(inf, "dhRecbto");
                protCTe.nProt = texto(inf, "nProt");
                protCTe.digVal = texto(inf, "digVal");
                protCTe.cStat = inteiro(inf, "cStat");
                protCTe.xMotivo = texto(inf, "xMotivo");
                // The layout puts the authority's message beside infProt.
                const TRURoXmlNode *fisco = filho(prot, "infFisco");
                // When `infFisco` is not beside `infProt`, it is also looked for inside it.
                if (!fisco)
                    fisco = filho(inf, "infFisco");
                if (fisco) {
                    protCTe.cMsg = inteiro(fisco, "cMsg");
                    protCTe.xMsg = texto(fisco, "xMsg");
                }
            }
        }

        // Reset so that an answer without a cancellation shows 0 after an earlier reading that had
        // one; the other fields of `retCancCTe` keep their earlier values.
        retCancCTe.cStat = 0;
        // Only the statuses 101, 151 and 155 take the cancellation block.
        if (const TRURoXmlNode *inf = filho(r, "infCanc"); inf && (cStat == 101 || cStat == 151 || cStat == 155)) {
            retCancCTe.tpAmb = ambiente(inf, "tpAmb");
            retCancCTe.verAplic = texto(inf, "verAplic");
            retCancCTe.cStat = inteiro(inf, "cStat");
            retCancCTe.xMotivo = texto(inf, "xMotivo");
            retCancCTe.cUF = inteiro(inf, "cUF");
            retCancCTe.chCTe = texto(inf, "chCTe");
            retCancCTe.dhRecbto = dataHora(inf, "dhRecbto");
            retCancCTe.nProt = texto(inf, "nProt");
        }

        // The events are read whatever the status.
        procEventoCTe = std::make_unique<TRetEventoCTeCollection>();
        // Matched by local name, so prefixed elements count too. The result of each event's
        // `LerXml` is not checked, so one failing event does not fail this reading.
        for (const TRURoXmlNode *proc : raiz.Children().FindAllByLocalName(QStringLiteral("procEventoCTe"))) {
            TRetEventoCTe &leitor = procEventoCTe->New()->RetEventoCTe;
            leitor.XmlRetorno = proc->GetOuterXml();
            // The event's `XML` gets the same outer text as its `XmlRetorno`.
            leitor.XML = leitor.XmlRetorno;
            leitor.LerXml();
        }
    });
}

} // namespace cte
