/*
 * Builds the admCscNFCe request by joining text pieces from the request's fields, and fills the
 * answer's fields from its XML through lerMensagem. The answer's list of codes is rebuilt on every
 * read.
 */
#include "dfe/nfe/messages/TAdmCSCNFCe.h"

#include "dfe/nfe/messages/LeituraMensagem.h"

using namespace kv::mensagemnfe;

void TAdmCSCNFCe::GerarXml(QString &xml) const
{
    xml = inicioRaiz("admCscNFCe", versao) + elemento("tpAmb", TipoAmbienteToStr(tpAmb)) +
          elemento("indOp", IndicadorOperacaoCSCToStr(indOp)) + elemento("raizCNPJ", raizCNPJ);
    // Only the revocation names the code it revokes.
    if (indOp == ioRevogaCSC)
        xml += QStringLiteral("<dadosCsc>") +
               elemento("idCsc", QStringLiteral("%1").arg(idCsc, 6, 10, QLatin1Char('0'))) +
               elemento("codigoCsc", codigoCsc) + QStringLiteral("</dadosCsc>");
    xml += QStringLiteral("</admCscNFCe>");
}

bool TRetAdmCSCNFCe::LerXml()
{
    return lerMensagem(TextoXml, [this](const TRURoXmlNode *raiz) {
        // An answer without a root leaves every field as it was, where the situation query's
        // reader throws instead.
        if (!raiz)
            return;
        versao = atributo(raiz, "versao");
        tpAmb = ambiente(raiz, "tpAmb", tpAmb);
        bool ok = false;
        indOp = StrToIndicadorOperacaoCSC(ok, texto(raiz, "indOp"));
        cStat = inteiro(raiz, "cStat");
        xMotivo = texto(raiz, "xMotivo");
        // Cleared first so that a second read does not append to the codes of the first.
        dadosCsc.Clear();
        for (const TRURoXmlNode *no : raiz->Children().FindAllByLocalName(QStringLiteral("dadosCsc"))) {
            TdadosCscCollectionItem &item = dadosCsc.New();
            item.idCsc = inteiro(no, "idCsc");
            item.codigoCsc = texto(no, "codigoCsc");
        }
    });
}
