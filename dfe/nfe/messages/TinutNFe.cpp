#include "dfe/nfe/messages/TinutNFe.h"

#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/TRURoXmlReader.h"
#include "dfe/nfe/messages/LeituraMensagem.h"

using namespace kv::mensagemnfe;

namespace {

// The number in decimal, zero-padded to the width and cut to it when longer.
QString larguraFixa(qint64 numero, int largura)
{
    return QStringLiteral("%1").arg(numero, largura, 10, QLatin1Char('0')).left(largura);
}

} // namespace

void TinutNFe::GerarXml(QString &xml)
{
    // The authority refuses a justification outside these bounds; an empty
    // one used to go out as if it were complete.
    if (xJust.size() < 15 || xJust.size() > 255)
        throw ERURoNFeException(
            QStringLiteral("A justificativa da inutilização (xJust) deve ter de 15 a 255 caracteres; tem %1.")
                .arg(xJust.size()));
    const QString documento = letrasEDigitos(CNPJ);
    // Mato Grosso lets individuals void numbers with their CPF, written in
    // the Id in the 14 positions of a CNPJ.
    const bool cpfMT = cUF == 51 && documento.length() == 11;
    Id = QStringLiteral("ID") + larguraFixa(cUF, 2) + larguraFixa(ano, 4).mid(2, 2) +
         (cpfMT ? QStringLiteral("000") + documento : documento) + larguraFixa(modelo, 2) + larguraFixa(serie, 3) +
         larguraFixa(nNFIni, 9) + larguraFixa(nNFFin, 9);
    if (ano > 2000)
        ano -= 2000;

    xml = inicioRaiz("inutNFe", versao) + QStringLiteral("<infInut Id=\"") + kv::mensagemnfe::escaparAtributo(Id) +
          QStringLiteral("\">") + elemento("tpAmb", TipoAmbienteToStr(tpAmb)) +
          elemento("xServ", QStringLiteral("INUTILIZAR")) + elemento("cUF", QString::number(cUF)) +
          elemento("ano", QString::number(ano)) + elemento(cpfMT ? "CPF" : "CNPJ", documento) +
          elemento("mod", QString::number(modelo)) + elemento("serie", QString::number(serie)) +
          elemento("nNFIni", QString::number(nNFIni)) + elemento("nNFFin", QString::number(nNFFin)) +
          elemento("xJust", xJust) + QStringLiteral("</infInut></inutNFe>");
}

bool TRetInutNFe::LerXml()
{
    return lerMensagem(TextoXml, [this](const TRURoXmlNode *raiz) {
        if (!raiz)
            return;
        // Inside a processed voiding the answer sits beside the request,
        // which alone holds the justification and the issuer's signature,
        // and the numbers an answer may leave out.
        const TRURoXmlNode *resposta = filho(raiz, "retInutNFe");
        const TRURoXmlNode *pedido = resposta ? filho(raiz, "inutNFe") : nullptr;
        if (!resposta)
            resposta = raiz;
        versao = atributo(raiz, "versao");
        const auto lerNumeracao = [this](const TRURoXmlNode *inf, bool todos) {
            const auto presente = [&](const char *nome) { return todos || filho(inf, nome); };
            if (presente("ano"))
                ano = inteiro(inf, "ano");
            if (presente("CNPJ") || filho(inf, "CPF"))
                CNPJ = cnpjCpf(inf);
            if (presente("mod"))
                modelo = inteiro(inf, "mod");
            if (presente("serie"))
                serie = inteiro(inf, "serie");
            if (presente("nNFIni"))
                nNFIni = inteiro(inf, "nNFIni");
            if (presente("nNFFin"))
                nNFFin = inteiro(inf, "nNFFin");
            if (presente("xJust"))
                xJust = texto(inf, "xJust");
        };
        if (const TRURoXmlNode *inf = filho(pedido, "infInut")) {
            IdPedido = atributo(inf, "Id");
            tpAmb = ambiente(inf, "tpAmb", tpAmb);
            cUF = inteiro(inf, "cUF");
            lerNumeracao(inf, true);
            if (const TRURoXmlNode *assinatura = pedido->Children().FindByLocalName(QStringLiteral("Signature")))
                LerAssinatura(assinatura, signature);
        }
        const TRURoXmlNode *inf = filho(resposta, "infInut");
        if (!inf)
            return;
        Id = atributo(inf, "Id");
        tpAmb = ambiente(inf, "tpAmb", tpAmb);
        verAplic = texto(inf, "verAplic");
        cStat = inteiro(inf, "cStat");
        xMotivo = texto(inf, "xMotivo");
        cUF = inteiro(inf, "cUF");
        lerNumeracao(inf, !pedido);
        dhRecbto = dataHora(inf, "dhRecbto");
        nProt = texto(inf, "nProt");
    });
}
