/*
 * Writes the consSitNFe request as plain text and reads its answer into the holder's fields. The
 * reader copies the root's own fields first. It then takes the protocol and the cancellation
 * return only for the statuses that carry them. Each procEventoNFe element goes to its own
 * TRetEventoNFe reader. Protocol and cancellation fields that a later answer does not fill keep
 * their earlier values, except retCancNFe.cStat, which is reset on each read.
 */
#include "dfe/nfe/messages/TConsSitNFe.h"

#include "dfe/nfe/TNFeXmlWriter.h"
#include "dfe/nfe/messages/LeituraMensagem.h"

#include <algorithm>
#include <stdexcept>

using namespace kv::mensagemnfe;

void TConsSitNFe::GerarXml(QString &xml) const
{
    xml = inicioRaiz("consSitNFe", versao) + elemento("tpAmb", TipoAmbienteToStr(tpAmb)) +
          elemento("xServ", QStringLiteral("CONSULTAR")) + elemento("chNFe", chNFe) + QStringLiteral("</consSitNFe>");
}

// The protocol holder is built from the document, an xmlns attribute text for the NF-e namespace,
// and the element names nfeProc and NFe.
TRetConsSitNFe::TRetConsSitNFe(const QString &documento)
    : protNFe(documento, QStringLiteral("xmlns=\"") + QLatin1StringView(NFeNamespace) + QLatin1Char('"'),
              QStringLiteral("nfeProc"), QStringLiteral("NFe"))
{
}

bool TRetConsSitNFe::LerXml()
{
    return lerMensagem(TextoXml, [this](const TRURoXmlNode *raiz) {
        // A missing root is reported by throwing, and lerMensagem decides what LerXml then
        // returns.
        if (!raiz)
            throw std::runtime_error("sem elemento raiz");
        versao = atributo(raiz, "versao");
        verAplic = texto(raiz, "verAplic");
        tpAmb = ambiente(raiz, "tpAmb", tpAmb);
        cUF = inteiro(raiz, "cUF");
        nRec = texto(raiz, "nRec");
        cStat = inteiro(raiz, "cStat");
        xMotivo = texto(raiz, "xMotivo");
        dhRecbto = dataHora(raiz, "dhRecbto");
        chNFe = texto(raiz, "chNFe");

        // The protocol only of the statuses that carry one (authorised,
        // cancelled, denied...); any other answer may hold a stale one.
        static constexpr int comProtocolo[] = {100, 101, 104, 150, 151, 155};
        const bool temProtocolo = std::find(std::begin(comProtocolo), std::end(comProtocolo), cStat) !=
                                  std::end(comProtocolo);
        if (const TRURoXmlNode *prot = filho(raiz, "protNFe"); prot && temProtocolo) {
            // The whole protNFe element is kept as text even when it has no infProt.
            XmlProtNFe = prot->GetOuterXml();
            if (const TRURoXmlNode *inf = filho(prot, "infProt")) {
                protNFe.tpAmb = ambiente(inf, "tpAmb", protNFe.tpAmb);
                protNFe.verAplic = texto(inf, "verAplic");
                protNFe.chDFe = texto(inf, "chNFe");
                protNFe.dhRecbto = dataHora(inf, "dhRecbto");
                protNFe.nProt = texto(inf, "nProt");
                protNFe.digVal = texto(inf, "digVal");
                protNFe.cStat = inteiro(inf, "cStat");
                protNFe.xMotivo = texto(inf, "xMotivo");
                protNFe.cMsg = inteiro(inf, "cMsg");
                protNFe.xMsg = texto(inf, "xMsg");
            }
        }

        // Reset so that an answer without a cancellation return does not show the previous read's
        // code; the other retCancNFe fields are kept.
        retCancNFe.cStat = 0;
        if (cStat == 101 || cStat == 151 || cStat == 155) {
            if (const TRURoXmlNode *inf = filho(filho(raiz, "retCancNFe"), "infCanc")) {
                retCancNFe.tpAmb = ambiente(inf, "tpAmb", retCancNFe.tpAmb);
                retCancNFe.verAplic = texto(inf, "verAplic");
                retCancNFe.cStat = inteiro(inf, "cStat");
                retCancNFe.xMotivo = texto(inf, "xMotivo");
                retCancNFe.cUF = inteiro(inf, "cUF");
                retCancNFe.chNFe = texto(inf, "chNFe");
                retCancNFe.dhRecbto = dataHora(inf, "dhRecbto");
                retCancNFe.nProt = texto(inf, "nProt");
            }
        }

        // Rebuilt on each read; each event's outer XML serves both as the text to read and as its
        // event XML.
        procEventoNFe.Clear();
        for (const TRURoXmlNode *proc : raiz->Children().FindAllByLocalName(QStringLiteral("procEventoNFe"))) {
            TRetEventoNFe &leitor = procEventoNFe.New().RetEventoNFe;
            leitor.TextoXml = proc->GetOuterXml();
            leitor.XmlEvento = leitor.TextoXml;
            // An event that cannot be read stays in the list with what it got.
            leitor.LerXml();
        }
    });
}
