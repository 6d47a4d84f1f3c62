#pragma once
// Element wrappers of the XML document model over libxml2. A node wrapper
// owns its library node and, through its three lists, the wrappers of its
// children, attributes and namespace declarations; freeing a wrapper frees
// that whole subtree. Texts going in are handed to the library as UTF-8;
// texts coming out are UTF-8 decoded (bytes that are not UTF-8 are read as
// Windows-1252).

#include "dfe/core/ArenaXml.h"
#include "dfe/core/ERURoXmlException.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

struct _xmlNode;
struct _xmlAttr;
struct _xmlNs;

class TRURoXmlDocument;
class TRURoXmlNode;
class TRURoXmlAttribute;
class TRURoXmlNamespace;

namespace kv::xml {
// The wrappers are made only in their document's arena: `new (arena) T(...)`.
struct NaArena
{
    static void *operator new(std::size_t tamanho, ArenaNos &arena) { return arena.Alocar(tamanho); }
    static void operator delete(void *p, ArenaNos &) noexcept { ArenaNos::Liberar(p); }
    static void operator delete(void *p) noexcept { ArenaNos::Liberar(p); }
};
} // namespace kv::xml

using TRURoXmlNodePtr = std::unique_ptr<TRURoXmlNode>;
// Found nodes; the array does not own them.
using TRURoXmlNodeArray = std::vector<TRURoXmlNode *>;

// A cursor over one of a node's lists: a position starting before the
// first item.
template <typename Lista, typename Item>
class TRURoXmlListEnumerator
{
public:
    explicit TRURoXmlListEnumerator(const Lista *lista) : m_lista(lista) {}
    int Position() const { return m_posicao; }
    bool MoveNext()
    {
        if (m_posicao >= m_lista->GetCount())
            return false;
        ++m_posicao;
        return m_posicao < m_lista->GetCount();
    }
    Item *GetCurrent() const { return m_lista->GetItem(m_posicao); }

private:
    const Lista *m_lista;
    int m_posicao = -1;
};

// An owning list of wrappers in document order.
template <typename Item>
class TRURoXmlOwningList
{
public:
    explicit TRURoXmlOwningList(kv::xml::ArenaNos *arena) : m_itens(Alocador(arena)) {}

    int GetCount() const { return static_cast<int>(m_itens.size()); }
    // Nothing for an index outside the list.
    Item *GetItem(int indice) const
    {
        if (indice < 0 || indice >= GetCount())
            return nullptr;
        return m_itens[static_cast<std::size_t>(indice)].get();
    }
    Item *Add(std::unique_ptr<Item> item)
    {
        m_itens.push_back(std::move(item));
        return m_itens.back().get();
    }

    class const_iterator
    {
    public:
        using Base = typename std::vector<std::unique_ptr<Item>, kv::xml::AlocadorArena<std::unique_ptr<Item>>>::const_iterator;
        explicit const_iterator(Base it) : m_it(it) {}
        Item *operator*() const { return m_it->get(); }
        const_iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator!=(const const_iterator &o) const { return m_it != o.m_it; }

    private:
        Base m_it;
    };
    const_iterator begin() const { return const_iterator(m_itens.begin()); }
    const_iterator end() const { return const_iterator(m_itens.end()); }

protected:
    friend class TRURoXmlNode;
    using Alocador = kv::xml::AlocadorArena<std::unique_ptr<Item>>;
    std::vector<std::unique_ptr<Item>, Alocador> m_itens;
};

class TRURoXMLNodeList : public TRURoXmlOwningList<TRURoXmlNode>
{
public:
    using TRURoXmlOwningList::TRURoXmlOwningList;
    // First child whose name equals the text exactly (prefix included).
    TRURoXmlNode *Find(const QString &Name) const;
    TRURoXmlNodeArray FindAll(const QString &Name) const;
    // Compare the part of the name after its first ":" (so "Signature"
    // finds "ds:Signature").
    TRURoXmlNode *FindByLocalName(const QString &Name) const;
    TRURoXmlNodeArray FindAllByLocalName(const QString &Name) const;
};

class TRURoXMLAttributeList : public TRURoXmlOwningList<TRURoXmlAttribute>
{
public:
    using TRURoXmlOwningList::TRURoXmlOwningList;
    TRURoXmlAttribute *Find(const QString &Name) const;
};

class TRURoXMLNamespaceList : public TRURoXmlOwningList<TRURoXmlNamespace>
{
public:
    using TRURoXmlOwningList::TRURoXmlOwningList;
};

using TRURoXMLNodeListEnumerator = TRURoXmlListEnumerator<TRURoXMLNodeList, TRURoXmlNode>;
using TRURoXMLAttributeListEnumerator = TRURoXmlListEnumerator<TRURoXMLAttributeList, TRURoXmlAttribute>;
using TRURoXMLNamespaceListEnumerator = TRURoXmlListEnumerator<TRURoXMLNamespaceList, TRURoXmlNamespace>;

class TRURoXmlNode : public kv::xml::NaArena
{
public:
    // Wraps the library node and, at once, everything below it. Raises when
    // the document or the node is missing.
    TRURoXmlNode(TRURoXmlDocument *Document, _xmlNode *LibraryNode);
    ~TRURoXmlNode();

    TRURoXmlNode(const TRURoXmlNode &) = delete;
    TRURoXmlNode &operator=(const TRURoXmlNode &) = delete;

    TRURoXmlDocument *Document() const { return m_document; }
    _xmlNode *LibraryNode() const { return m_node; }

    const TRURoXMLNodeList &Children() const { return m_children; }
    const TRURoXMLAttributeList &Attributes() const { return m_attributes; }
    const TRURoXMLNamespaceList &Namespaces() const { return m_namespaces; }
    TRURoXMLNodeListEnumerator &ChildrenEnumerator() { return m_childrenCursor; }
    TRURoXMLAttributeListEnumerator &AttributesEnumerator() { return m_attributesCursor; }
    TRURoXMLNamespaceListEnumerator &NamespacesEnumerator() { return m_namespacesCursor; }

    // The name as stored, prefix included.
    QString GetName() const;
    QString GetLocalName() const;
    // The text of the node and of everything below it.
    QString GetContent() const;
    // Adds text (escaped when saved). A text holding "<![CDATA[" adds, instead,
    // one CDATA child with what stands between that marker and the next
    // "]]>"; anything around the markers is dropped. Nothing is replaced.
    void SetContent(const QString &Text);

    // A new element appended as the last child.
    TRURoXmlNode *AddChild(const QString &Name, const QString &NamespaceURI = QString(),
                           const QString &Prefix = QString());
    // Takes the node over as the last child; a missing node is ignored
    // (nothing is returned then).
    TRURoXmlNode *AppendChild(TRURoXmlNodePtr Node);
    // Creates or replaces the attribute; one wrapper per attribute.
    TRURoXmlAttribute *SetAttribute(const QString &Name, const QString &Value);
    // Declares a namespace on this element (the default one for an empty
    // prefix); the element's own name stays outside it.
    TRURoXmlNamespace *AddNamespace(const QString &NamespaceURI, const QString &Prefix = QString());
    // The node and its subtree as UTF-8 text, unformatted, no declaration.
    QString GetOuterXml() const;

private:
    friend class TRURoXmlDocument;

    // Drops the library parts of this wrapper and of every wrapper below,
    // which the caller frees at once with the subtree.
    void soltarSubarvore();
    // The wrapper and those below it now belong to that document.
    void definirDocumento(TRURoXmlDocument *documento);
    TRURoXmlDocument *m_document;
    _xmlNode *m_node;
    TRURoXMLNodeList m_children;
    TRURoXMLAttributeList m_attributes;
    TRURoXMLNamespaceList m_namespaces;
    TRURoXMLNodeListEnumerator m_childrenCursor;
    TRURoXMLAttributeListEnumerator m_attributesCursor;
    TRURoXMLNamespaceListEnumerator m_namespacesCursor;
};

class TRURoXmlAttribute : public kv::xml::NaArena
{
    friend class TRURoXmlNode;

public:
    TRURoXmlAttribute(TRURoXmlNode *Node, _xmlAttr *LibraryAttribute);
    // Removes the attribute from its element.
    ~TRURoXmlAttribute();

    TRURoXmlAttribute(const TRURoXmlAttribute &) = delete;
    TRURoXmlAttribute &operator=(const TRURoXmlAttribute &) = delete;

    TRURoXmlNode *Node() const { return m_owner; }
    _xmlAttr *LibraryAttribute() const { return m_attr; }
    QString GetName() const;
    // The value of the attribute of this name (outside any namespace) on
    // its element.
    QString GetContent() const;

private:
    TRURoXmlNode *m_owner;
    _xmlAttr *m_attr;
};

class TRURoXmlNamespace : public kv::xml::NaArena
{
    friend class TRURoXmlNode;

public:
    TRURoXmlNamespace(TRURoXmlNode *Node, _xmlNs *LibraryNamespace);
    // Takes the declaration out of its element.
    ~TRURoXmlNamespace();

    TRURoXmlNamespace(const TRURoXmlNamespace &) = delete;
    TRURoXmlNamespace &operator=(const TRURoXmlNamespace &) = delete;

    TRURoXmlNode *Node() const { return m_owner; }
    QString GetPrefix() const;
    QString GetHref() const;

private:
    TRURoXmlNode *m_owner;
    _xmlNs *m_ns;
};
