/*
 * Builds the service-status query text, reads its reply, and formats the log and error texts for
 * status and number-voiding answers. The query and both log texts are plain concatenation. The
 * reply is read field by field from the root node that lerComRaiz passes to the lambda.
 */
#include "dfe/core/TConsStatServ.h"

#include "dfe/core/ConversaoDFe.h"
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
    // With suffix "CTe" the root is consStatServCTe; the namespace attribute is inserted as given,
    // without escaping, and the same suffix closes the root.
    QString xml = QStringLiteral("<consStatServ") + m_sufixoTag + QLatin1Char(' ') + m_atributoNamespace +
                  QStringLiteral(" versao=\"") + m_versao + QStringLiteral("\">");
    xml += QStringLiteral("<tpAmb>") + TipoAmbienteToStr(tpAmb) + QStringLiteral("</tpAmb>");
    // cUF goes out only when the constructor asked for it, written as its plain number.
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
        // Every field sits directly under the root, with no inner group, unlike the register
        // reply.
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

QString MensagemLogStatusServico(const QString &versao, TRURoTipoAmbiente tpAmb, const QString &verAplic, int cStat,
                                 const QString &xMotivo, int cUF, const QDateTime &dhRecbto, int TMed,
                                 const QDateTime &dhRetorno, const QString &xObs)
{
    // An invalid date, such as one from an absent element, prints as an empty value.
    const auto dataHora = [](const QDateTime &d) {
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
    };
    // Concatenated: the answer's texts may hold "%1" themselves.
    return QStringLiteral("Versão Layout: ") + versao + QStringLiteral(" \r\nAmbiente: ") + TipoAmbienteToStr(tpAmb) +
           QStringLiteral("\r\nVersão Aplicativo: ") + verAplic + QStringLiteral(" \r\nStatus Código: ") +
           QString::number(cStat) + QStringLiteral("\r\nStatus Descrição: ") + xMotivo + QStringLiteral("\r\nUF: ") +
           CodigoUFParaSigla(cUF) + QStringLiteral("\r\nRecebimento: ") + dataHora(dhRecbto) +
           QStringLiteral("\r\nTempo Médio: ") + QString::number(TMed) + QStringLiteral("\r\nRetorno: ") +
           dataHora(dhRetorno) + QStringLiteral("\r\nObservação: ") + xObs + QStringLiteral("\r\n");
}

QString MensagemErroStatusServico()
{
    // A fixed text that depends on no answer.
    return QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.");
}

QString MensagemLogInutilizacao(const QString &versao, TRURoTipoAmbiente tpAmb, const QString &verAplic, int cStat,
                                const QString &xMotivo, int cUF, const QDateTime &dhRecbto)
{
    // Same layout as the status log without the average time, return date and observation; an
    // invalid receipt date leaves Recebimento blank.
    const QString recebimento =
        dhRecbto.isValid() ? dhRecbto.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
    return QStringLiteral("Versão Layout: ") + versao + QStringLiteral(" \r\nAmbiente: ") + TipoAmbienteToStr(tpAmb) +
           QStringLiteral(" \r\nVersão Aplicativo: ") + verAplic + QStringLiteral(" \r\nStatus Código: ") +
           QString::number(cStat) + QStringLiteral(" \r\nStatus Descrição: ") + xMotivo + QStringLiteral(" \r\nUF: ") +
           CodigoUFParaSigla(cUF) + QStringLiteral(" \r\nRecebimento: ") + recebimento + QStringLiteral(" \r\n");
}
