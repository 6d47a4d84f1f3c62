#pragma once
// Checking fiscal XML against the official schema packages, which lie in
// the shared folder beside the checkout (shared/schemas/<document>/<package>).

#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <map>
#include <mutex>

namespace kv::test {

// The folder of a schema package such as "cte/PL_CTe_400". A worktree sits
// one folder deeper than the main checkout, so the folder above that counts
// too.
inline QString pastaSchemas(const QString &pacote)
{
    const QString caminho = QStringLiteral("/shared/schemas/") + pacote;
    for (const char *acima : {"/..", "/../.."}) {
        const QString pasta = sourceDir() + QLatin1String(acima) + caminho;
        if (QFileInfo::exists(pasta))
            return pasta;
    }
    return sourceDir() + QStringLiteral("/..") + caminho;
}

// Every message the schema file gives for the text (empty when valid). The
// serialised text is what is checked, as a receiver would read it. Parsed
// schemas are kept for the run.
inline QStringList errosDeSchema(const QString &xml, const QString &arquivoXsd)
{
    static std::mutex trava;
    static std::map<QString, xmlSchemaPtr> schemas;
    const std::lock_guard<std::mutex> guarda(trava);

    QStringList erros;
    xmlSchemaPtr &schema = schemas[arquivoXsd];
    if (!schema) {
        const QByteArray caminho = QFile::encodeName(arquivoXsd);
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(caminho.constData());
        schema = pc ? xmlSchemaParse(pc) : nullptr;
        if (pc)
            xmlSchemaFreeParserCtxt(pc);
        if (!schema)
            return {QStringLiteral("schema não carregado: ") + arquivoXsd};
    }
    const QByteArray texto = xml.toUtf8();
    xmlDocPtr doc = xmlReadMemory(texto.constData(), static_cast<int>(texto.size()), "documento.xml", "UTF-8",
                                  XML_PARSE_NONET);
    if (!doc)
        return {QStringLiteral("XML mal formado")};
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
    xmlStructuredErrorFunc coletor = [](void *lista, auto erro) {
        static_cast<QStringList *>(lista)->append(
            QStringLiteral("linha %1: %2").arg(erro->line).arg(QString::fromUtf8(erro->message).trimmed()));
    };
    xmlSchemaSetValidStructuredErrors(vc, coletor, &erros);
    const int r = xmlSchemaValidateDoc(vc, doc);
    if (r != 0 && erros.isEmpty())
        erros.append(QStringLiteral("falha de validação %1").arg(r));
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    return erros;
}

} // namespace kv::test
