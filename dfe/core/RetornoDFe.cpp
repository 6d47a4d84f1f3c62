/*
 * Thin helpers over the XML reader. lerComRaiz parses a reply and runs the caller's function on
 * its root. Each field reader looks up a child or attribute by name and converts its content
 * through LerConteudoNo with a fixed format.
 */
#include "dfe/core/RetornoDFe.h"

#include "dfe/core/TRURoXmlReader.h"

#include <exception>

namespace kv::retorno {

bool lerComRaiz(const QString &xml, const std::function<void(const TRURoXmlNode &raiz)> &ler)
{
    if (xml.trimmed().isEmpty())
        return false;
    // The document lives inside the try, so it is destroyed before either return. Only
    // std::exception is caught here.
    try {
        TRURoXmlDocument documento;
        documento.LoadFromXml(xml);
        const TRURoXmlNode *raiz = documento.Root();
        if (!raiz)
            return false;
        ler(*raiz);
        return true;
    } catch (const std::exception &) {
        // A reply that cannot be read is reported by the result; the fields
        // read so far stay for whoever wants to look at them.
        return false;
    }
}

const TRURoXmlNode *filho(const TRURoXmlNode *no, const char *nome)
{
    // Every field reader goes through this lookup, so a null node anywhere in a chain such as
    // filho(filho(r, a), b) just yields null instead of crashing.
    return no ? no->Children().Find(QLatin1StringView(nome)) : nullptr;
}

QString texto(const TRURoXmlNode *no, const char *nome)
{
    return LerConteudoNo(filho(no, nome), fcTexto).toString();
}

int inteiro(const TRURoXmlNode *no, const char *nome)
{
    return LerConteudoNo(filho(no, nome), fcInteiro).toInt();
}

double decimal(const TRURoXmlNode *no, const char *nome)
{
    return LerConteudoNo(filho(no, nome), fcDecimal2).toDouble();
}

QDateTime dataHora(const TRURoXmlNode *no, const char *nome)
{
    return LerConteudoNo(filho(no, nome), fcDataHora).toDateTime();
}

QString atributo(const TRURoXmlNode *no, const char *nome)
{
    return no ? LerConteudoAtributo(no->Attributes().Find(QLatin1StringView(nome))) : QString();
}

QString cnpjCpf(const TRURoXmlNode *no)
{
    return LerCNPJCPF(no);
}

} // namespace kv::retorno
