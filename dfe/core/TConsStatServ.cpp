#include "dfe/core/TConsStatServ.h"

#include "dfe/core/RetornoDFe.h"

TConsStatServ::TConsStatServ(const QString &Versao, const QString &AtributoNamespace, const QString &SufixoTag,
                             bool EnviarcUF)
    : m_versao(Versao)
    , m_atributoNamespace(AtributoNamespace)
    , m_sufixoTag(SufixoTag)
    , m_enviarcUF(EnviarcUF)
{
}

QString TConsStatServ::GerarXML() const
{
    QString xml = QStringLiteral("<consStatServ") + m_sufixoTag + QLatin1Char(' ') + m_atributoNamespace +
                  QStringLiteral(" versao=\"") + m_versao + QStringLiteral("\">");
    xml += QStringLiteral("<tpAmb>") + TipoAmbienteToStr(tpAmb) + QStringLiteral("</tpAmb>");
    if (m_enviarcUF)
        xml += QStringLiteral("<cUF>") + QString::number(cUF) + QStringLiteral("</cUF>");
    xml += QStringLiteral("<xServ>STATUS</xServ></consStatServ") + m_sufixoTag + QLatin1Char('>');
    return xml;
}

TRetConsStatServ::TRetConsStatServ(const QString &SufixoTag)
    : m_sufixoTag(SufixoTag)
{
}

bool TRetConsStatServ::LerXml()
{
    return kv::retorno::lerComRaiz(XmlResposta, [this](const TRURoXmlNode &raiz) {
        using namespace kv::retorno;
        versao = atributo(&raiz, "versao");
        tpAmb = StrToTipoAmbiente(texto(&raiz, "tpAmb"));
        verAplic = texto(&raiz, "verAplic");
        cStat = inteiro(&raiz, "cStat");
        xMotivo = texto(&raiz, "xMotivo");
        cUF = inteiro(&raiz, "cUF");
        dhRecbto = dataHora(&raiz, "dhRecbto");
        tMed = inteiro(&raiz, "tMed");
        dhRetorno = dataHora(&raiz, "dhRetorno");
        xObs = texto(&raiz, "xObs");
    });
}
