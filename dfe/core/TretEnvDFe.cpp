/*
 * Fills the reply fields from XmlResposta: lerComRaiz hands its root node to the lambda, which
 * reads the root's attribute and children; LerXml returns what lerComRaiz returns.
 */
#include "dfe/core/TretEnvDFe.h"

#include "dfe/core/RetornoDFe.h"

bool TretEnvDFe::LerXml()
{
    return kv::retorno::lerComRaiz(XmlResposta, [this](const TRURoXmlNode &raiz) {
        using namespace kv::retorno;
        versao = atributo(&raiz, "versao");
        tpAmb = StrToTipoAmbiente(texto(&raiz, "tpAmb"));
        cUF = inteiro(&raiz, "cUF");
        verAplic = texto(&raiz, "verAplic");
        cStat = inteiro(&raiz, "cStat");
        xMotivo = texto(&raiz, "xMotivo");
        // Without infRec in the reply, infRec keeps its earlier values.
        if (const TRURoXmlNode *rec = filho(&raiz, "infRec")) {
            infRec.nRec = texto(rec, "nRec");
            infRec.dhRecbto = dataHora(rec, "dhRecbto");
            infRec.tMed = inteiro(rec, "tMed");
        }
    });
}
