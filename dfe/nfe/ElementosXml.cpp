/*
 * Cuts elements out of XML by plain text search rather than by parsing, so the returned text keeps
 * the exact bytes of the source. textoElementoXml chains the two lower steps: it takes the first
 * element, then its inner text, then trims it.
 */
#include "dfe/nfe/ElementosXml.h"

namespace kv {

QString primeiroElementoXml(const QString &xml, const QString &nome)
{
    const qsizetype inicio = xml.indexOf(QLatin1Char('<') + nome);
    if (inicio < 0)
        return QString();
    const QString fecha = QStringLiteral("</") + nome + QLatin1Char('>');
    const qsizetype fim = xml.indexOf(fecha, inicio);
    // The slice runs from the '<' of the opening tag through the '>' of the closing tag.
    return fim < 0 ? QString() : xml.mid(inicio, fim + fecha.size() - inicio);
}

QString conteudoElementoXml(const QString &elemento)
{
    const qsizetype inicio = elemento.indexOf(QLatin1Char('>'));
    // Using lastIndexOf takes the element's final closing tag, so child elements stay inside the
    // content. When there is no '>' or no "</" after it, an empty string is returned.
    const qsizetype fim = elemento.lastIndexOf(QStringLiteral("</"));
    return inicio < 0 || fim <= inicio ? QString() : elemento.mid(inicio + 1, fim - inicio - 1);
}

QString textoElementoXml(const QString &xml, const QString &nome)
{
    return conteudoElementoXml(primeiroElementoXml(xml, nome)).trimmed();
}

} // namespace kv
