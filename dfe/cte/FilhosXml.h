#pragma once
// The element children of one XML element, gathered in a single walk and
// grouped by local name, so that a group reader finds each of its children
// without walking the list again: a document listing thousands of
// documents is read in time proportional to its size.

#include "dfe/core/TRURoXmlNode.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace cte {

class FilhosXml
{
public:
    // Nothing gathered for no element.
    explicit FilhosXml(const TRURoXmlNode *no);

    FilhosXml(const FilhosXml &) = delete;
    FilhosXml &operator=(const FilhosXml &) = delete;

    using Nos = std::vector<const TRURoXmlNode *>;

    // The first child of that local name (prefix ignored), or nothing.
    const TRURoXmlNode *filho(const char *local) const;
    // Every child of that local name, in document order. The list lives in
    // this object, so a temporary one may not hand it out.
    const Nos &todos(const char *local) const &;
    const Nos &todos(const char *local) const && = delete;
    // The same by whole name: "x" is an element written without a prefix,
    // "p:x" one written with the prefix p.
    const TRURoXmlNode *filhoCompleto(const char *nome) const;
    Nos todosCompletos(const char *nome) const;

private:
    struct Grupo
    {
        const char *local;
        Nos nos;
    };
    const Grupo *grupo(const char *local) const;

    std::vector<Grupo> m_grupos;
    // Each local name's place in m_grupos: a document of many different
    // names costs no more than one of many equal names.
    std::unordered_map<std::string_view, std::size_t> m_indice;
};

// The element's name as written, prefix included.
QString nomeCompleto(const TRURoXmlNode *no);

} // namespace cte
