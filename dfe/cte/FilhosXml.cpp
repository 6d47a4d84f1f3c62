#include "dfe/cte/FilhosXml.h"

#include <libxml/tree.h>

#include <cstring>

namespace cte {

namespace {

const char *fxNome(const TRURoXmlNode *no)
{
    const xmlChar *n = no->LibraryNode()->name;
    return n ? reinterpret_cast<const char *>(n) : "";
}

// The part after the first ':', as the core's lists compare local names: a
// parsed element keeps its prefix apart, a written one in its name.
const char *fxLocal(const char *nome)
{
    const char *dois = std::strchr(nome, ':');
    return dois ? dois + 1 : nome;
}

const char *fxPrefixo(const TRURoXmlNode *no)
{
    const xmlNs *ns = no->LibraryNode()->ns;
    return ns && ns->prefix ? reinterpret_cast<const char *>(ns->prefix) : nullptr;
}

// With prefix "ds" (n = 2), "ds:Signature" passes: its first two characters match, character 2 is
// ':', and "Signature" equals the node name. A node without a prefix must carry the whole text in
// its own name.
bool fxNomeCompletoIgual(const TRURoXmlNode *no, const char *procurado)
{
    const char *prefixo = fxPrefixo(no);
    if (!prefixo)
        return std::strcmp(fxNome(no), procurado) == 0;
    const std::size_t n = std::strlen(prefixo);
    return std::strncmp(procurado, prefixo, n) == 0 && procurado[n] == ':' &&
           std::strcmp(procurado + n + 1, fxNome(no)) == 0;
}

} // namespace

FilhosXml::FilhosXml(const TRURoXmlNode *no)
{
    if (!no)
        return;
    for (const TRURoXmlNode *filho : no->Children()) {
        // Text, comments, CDATA and processing instructions hold no group.
        if (filho->LibraryNode()->type != XML_ELEMENT_NODE)
            continue;
        const char *local = fxLocal(fxNome(filho));
        // try_emplace inserts only for a new name and gives it the index the group is about to
        // take. A repeated name therefore adds its node to the existing group, and groups stay in
        // order of first appearance.
        const auto [lugar, novo] = m_indice.try_emplace(std::string_view(local), m_grupos.size());
        if (novo)
            m_grupos.push_back(Grupo{local, {}});
        m_grupos[lugar->second].nos.push_back(filho);
    }
}

const FilhosXml::Grupo *FilhosXml::grupo(const char *local) const
{
    const auto lugar = m_indice.find(std::string_view(local));
    return lugar == m_indice.end() ? nullptr : &m_grupos[lugar->second];
}

const TRURoXmlNode *FilhosXml::filho(const char *local) const
{
    const Grupo *g = grupo(local);
    // A group is created only together with its first node, so front() never meets an empty list.
    return g ? g->nos.front() : nullptr;
}

const FilhosXml::Nos &FilhosXml::todos(const char *local) const &
{
    // A miss returns this shared empty list, so callers always get a valid reference.
    static const Nos nenhum;
    const Grupo *g = grupo(local);
    return g ? g->nos : nenhum;
}

const TRURoXmlNode *FilhosXml::filhoCompleto(const char *nome) const
{
    const Grupo *g = grupo(fxLocal(nome));
    if (!g)
        return nullptr;
    for (const TRURoXmlNode *n : g->nos) {
        if (fxNomeCompletoIgual(n, nome))
            return n;
    }
    return nullptr;
}

FilhosXml::Nos FilhosXml::todosCompletos(const char *nome) const
{
    Nos r;
    const Grupo *g = grupo(fxLocal(nome));
    if (!g)
        return r;
    for (const TRURoXmlNode *n : g->nos) {
        if (fxNomeCompletoIgual(n, nome))
            r.push_back(n);
    }
    return r;
}

QString nomeCompleto(const TRURoXmlNode *no)
{
    if (!no)
        return QString();
    const char *prefixo = fxPrefixo(no);
    const QString nome = QString::fromUtf8(fxNome(no));
    return prefixo ? QString::fromUtf8(prefixo) + QLatin1Char(':') + nome : nome;
}

} // namespace cte
