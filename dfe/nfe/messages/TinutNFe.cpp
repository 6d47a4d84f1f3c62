#include "dfe/nfe/messages/TinutNFe.h"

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
        // Inside a processed voiding the answer sits beside the request.
        const TRURoXmlNode *resposta = filho(raiz, "retInutNFe");
        if (!resposta)
            resposta = raiz;
        versao = atributo(raiz, "versao");
        const TRURoXmlNode *inf = filho(resposta, "infInut");
        if (!inf)
            return;
        Id = atributo(inf, "Id");
        tpAmb = ambiente(inf, "tpAmb", tpAmb);
        verAplic = texto(inf, "verAplic");
        cStat = inteiro(inf, "cStat");
        xMotivo = texto(inf, "xMotivo");
        cUF = inteiro(inf, "cUF");
        ano = inteiro(inf, "ano");
        CNPJ = cnpjCpf(inf);
        modelo = inteiro(inf, "mod");
        serie = inteiro(inf, "serie");
        nNFIni = inteiro(inf, "nNFIni");
        nNFFin = inteiro(inf, "nNFFin");
        dhRecbto = dataHora(inf, "dhRecbto");
        nProt = texto(inf, "nProt");
        xJust = texto(inf, "xJust");
    });
}
