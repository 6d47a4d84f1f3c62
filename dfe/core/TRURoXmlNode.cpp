/*
 * Wraps libxml2 nodes, attributes and namespace declarations in objects made in the owning
 * document's arena. A node wrapper's constructor wraps its whole existing subtree, so the lists of
 * children, attributes and namespaces mirror the library tree from the start. The lists search by
 * full name or by the part after the prefix. On destruction, a node wrapper first makes every
 * descendant wrapper let go of its library pointer, then frees its library subtree in one call.
 * Attribute and namespace wrappers that still hold a pointer free their own library part.
 * AppendChild moves nodes between documents and handles text nodes the library merges.
 */
#include "dfe/core/TRURoXmlNode.h"

#include "dfe/core/TRURoXmlDocument.h"
#include "dfe/core/Utf8Curto.h"
#include "platform/util/Texto.h"

#include <libxml/tree.h>

#include <cstring>

namespace {

// The pointer stays valid only while the QByteArray it came from lives.
const xmlChar *xnUtf8(const QByteArray &b)
{
    return reinterpret_cast<const xmlChar *>(b.constData());
}

// A null string gives a null QString; the library's string stays owned by the caller.
QString xnTexto(const xmlChar *s)
{
    if (!s)
        return QString();
    return kv::utf8ParaTexto(QByteArray(reinterpret_cast<const char *>(s)));
}

// The part of a library name after its first ':'.
const char *xnLocal(const xmlChar *nome)
{
    // For example, "nfe:det" gives "det", a name with no colon comes back whole, and a null name
    // gives "".
    const char *n = reinterpret_cast<const char *>(nome);
    if (!n)
        return "";
    const char *dois = std::strchr(n, ':');
    return dois ? dois + 1 : n;
}

// Compares exact UTF-8 bytes with the prefix included, so "nfe:det" does not match "det"; a null
// name never matches.
bool xnIgual(const xmlChar *nome, const QByteArray &procurado)
{
    return nome && std::strcmp(reinterpret_cast<const char *>(nome), procurado.constData()) == 0;
}

} // namespace

// ---- lists ----

TRURoXmlNode *TRURoXMLNodeList::Find(const QString &Name) const
{
    // Returns the first match in list order, or nullptr; the list keeps ownership.
    const QByteArray procurado = Name.toUtf8();
    for (const auto &n : m_itens) {
        if (xnIgual(n->LibraryNode()->name, procurado))
            return n.get();
    }
    return nullptr;
}

// Matches keep list order; none gives an empty array.
TRURoXmlNodeArray TRURoXMLNodeList::FindAll(const QString &Name) const
{
    const QByteArray procurado = Name.toUtf8();
    TRURoXmlNodeArray r;
    for (const auto &n : m_itens) {
        if (xnIgual(n->LibraryNode()->name, procurado))
            r.push_back(n.get());
    }
    return r;
}

// Ignores prefixes: "det" matches both "det" and "nfe:det".
TRURoXmlNode *TRURoXMLNodeList::FindByLocalName(const QString &Name) const
{
    const QByteArray procurado = Name.toUtf8();
    for (const auto &n : m_itens) {
        if (std::strcmp(xnLocal(n->LibraryNode()->name), procurado.constData()) == 0)
            return n.get();
    }
    return nullptr;
}

TRURoXmlNodeArray TRURoXMLNodeList::FindAllByLocalName(const QString &Name) const
{
    const QByteArray procurado = Name.toUtf8();
    TRURoXmlNodeArray r;
    for (const auto &n : m_itens) {
        if (std::strcmp(xnLocal(n->LibraryNode()->name), procurado.constData()) == 0)
            r.push_back(n.get());
    }
    return r;
}

TRURoXmlAttribute *TRURoXMLAttributeList::Find(const QString &Name) const
{
    const QByteArray procurado = Name.toUtf8();
    for (const auto &a : m_itens) {
        if (xnIgual(a->LibraryAttribute()->name, procurado))
            return a.get();
    }
    return nullptr;
}

// ---- node ----

TRURoXmlNode::TRURoXmlNode(TRURoXmlDocument *Document, _xmlNode *LibraryNode)
    : m_document(Document),
      m_node(LibraryNode),
      m_children(Document ? &Document->Arena() : nullptr),
      m_attributes(Document ? &Document->Arena() : nullptr),
      m_namespaces(Document ? &Document->Arena() : nullptr),
      m_childrenCursor(&m_children),
      m_attributesCursor(&m_attributes),
      m_namespacesCursor(&m_namespaces)
{
    // Checked after the members are built; with a null document the lists got a null arena, but
    // the throw comes before anything uses them.
    if (!Document)
        throw ERURoXmlException(QStringLiteral("XmlDocument não pode ser nulo."));
    if (!LibraryNode)
        throw ERURoXmlException(QStringLiteral("XmlNode não pode ser nulo."));

    // An entity reference's children are the entity's shared declaration,
    // not nodes of its own: wrapping them would free them once per
    // reference.
    if (m_node->type != XML_ENTITY_REF_NODE) {
        // Each child's constructor wraps its own children in turn, so text, CDATA and element
        // descendants are all wrapped here.
        for (xmlNodePtr filho = m_node->children; filho; filho = filho->next)
            m_children.Add(TRURoXmlNodePtr(new (m_document->Arena()) TRURoXmlNode(m_document, filho)));
    }
    // Attributes and namespace declarations are read only from element nodes.
    if (m_node->type == XML_ELEMENT_NODE) {
        for (xmlAttrPtr a = m_node->properties; a; a = a->next) {
            if (a->type == XML_ATTRIBUTE_NODE)
                m_attributes.Add(std::unique_ptr<TRURoXmlAttribute>(new (m_document->Arena()) TRURoXmlAttribute(this, a)));
        }
        for (xmlNsPtr ns = m_node->nsDef; ns; ns = ns->next)
            m_namespaces.Add(std::unique_ptr<TRURoXmlNamespace>(new (m_document->Arena()) TRURoXmlNamespace(this, ns)));
    }
}

TRURoXmlNode::~TRURoXmlNode()
{
    // A wrapper already let go by its parent frees nothing; the parent's xmlFreeNode covers its
    // library part.
    if (!m_node)
        return;
    // The library frees the whole subtree (children, attributes, namespace
    // declarations) in one call; the wrappers below only let go of their
    // parts, instead of unlinking and freeing them one by one.
    xmlNodePtr no = m_node;
    // With every descendant pointer cleared, the destructors run by the clears below skip
    // xmlRemoveProp, xmlFreeNs and xmlFreeNode.
    soltarSubarvore();
    // The wrappers go first: any large piece they give back to the heap
    // then meets few of the library's small freed nodes to merge.
    m_children.m_itens.clear();
    m_attributes.m_itens.clear();
    m_namespaces.m_itens.clear();
    // Unlinking first keeps the parent's child list from pointing at the freed node.
    xmlUnlinkNode(no);
    xmlFreeNode(no);
}

void TRURoXmlNode::soltarSubarvore()
{
    // Clears this node first, then recurses through the children; attributes and namespaces are
    // only cleared.
    m_node = nullptr;
    for (const auto &filho : m_children.m_itens)
        filho->soltarSubarvore();
    for (const auto &a : m_attributes.m_itens)
        a->m_attr = nullptr;
    for (const auto &ns : m_namespaces.m_itens)
        ns->m_ns = nullptr;
}

// Stops where a subtree already has this document; attributes and namespaces keep their owner
// node.
void TRURoXmlNode::definirDocumento(TRURoXmlDocument *documento)
{
    if (m_document == documento)
        return;
    m_document = documento;
    for (const auto &filho : m_children.m_itens)
        filho->definirDocumento(documento);
}

QString TRURoXmlNode::GetName() const
{
    // The full name as stored, prefix included, such as "nfe:infNFe".
    return QString::fromUtf8(reinterpret_cast<const char *>(m_node->name));
}

QString TRURoXmlNode::GetLocalName() const
{
    return QString::fromUtf8(xnLocal(m_node->name));
}

QString TRURoXmlNode::GetContent() const
{
    // The library returns a new copy holding the text of all descendants, freed here.
    xmlChar *c = xmlNodeGetContent(m_node);
    const QString r = xnTexto(c);
    xmlFree(c);
    return r;
}

void TRURoXmlNode::SetContent(const QString &Text)
{
    static const QString inicio = QStringLiteral("<![CDATA[");
    {
        // Only a text with a '<' can hold the marker.
        const kv::xml::Utf8Curto t(Text);
        // Plain text is appended to any existing content, not put in its place; the library
        // escapes it when saving.
        if (!std::memchr(t.dados(), '<', static_cast<size_t>(t.tamanho())) || !Text.contains(inicio)) {
            xmlNodeAddContentLen(m_node, t.dados(), t.tamanho());
            return;
        }
    }
    // For example, "a<![CDATA[x<y]]>b" gives pos 1, corpo 10 and fim 13, so the CDATA is "x<y" and
    // the "a" and "b" around it are dropped; with no "]]>" the rest of the text is taken.
    const qsizetype pos = Text.indexOf(inicio);
    const qsizetype corpo = pos + inicio.size();
    const qsizetype fim = Text.indexOf(QLatin1StringView("]]>"), corpo);
    const QString cdata = fim < 0 ? Text.mid(corpo) : Text.mid(corpo, fim - corpo);
    AppendChild(m_document->CreateCDATA(cdata));
}

TRURoXmlNode *TRURoXmlNode::AddChild(const QString &Name, const QString &NamespaceURI, const QString &Prefix)
{
    return AppendChild(m_document->CreateElement(Name, NamespaceURI, Prefix));
}

TRURoXmlNode *TRURoXmlNode::AppendChild(TRURoXmlNodePtr Node)
{
    // A null node, or one already let go, is not appended.
    if (!Node || !Node->m_node)
        return nullptr;
    xmlNodePtr dado = Node->m_node;
    // Names of a document's nodes live in its dictionary: a node of another
    // document gets its names (and namespace references) again in this one.
    if (dado->doc != m_node->doc && xmlDOMWrapAdoptNode(nullptr, dado->doc, dado, m_node->doc, m_node, 0) != 0)
        return nullptr;
    // The library may merge a text node into the last text child and return that child instead.
    xmlNodePtr recebido = xmlAddChild(m_node, dado);
    if (!recebido) {
        // Refused by the library: the node stays detached and is freed with
        // its wrapper.
        return nullptr;
    }
    if (recebido != dado) {
        // A text node merged into the last text child: the library freed the
        // given node, and the merged one is already listed (or unlisted text).
        Node->m_node = nullptr;
        for (TRURoXmlNode *n : m_children) {
            if (n->m_node == recebido)
                return n;
        }
        return nullptr;
    }
    // Points the whole subtree at this document before this list takes ownership.
    Node->definirDocumento(m_document);
    return m_children.Add(std::move(Node));
}

TRURoXmlAttribute *TRURoXmlNode::SetAttribute(const QString &Name, const QString &Value)
{
    const kv::xml::Utf8Curto n(Name);
    const kv::xml::Utf8Curto v(Value);
    // For an existing name, xmlSetProp changes the value in the same attribute, so the loop below
    // returns that attribute's wrapper and no second wrapper is made.
    xmlAttrPtr a = xmlSetProp(m_node, n.dados(), v.dados());
    if (!a)
        throw ERURoXmlException(QStringLiteral("Erro ao adicionar atributo"));
    for (TRURoXmlAttribute *existente : m_attributes) {
        if (existente->LibraryAttribute() == a)
            return existente;
    }
    return m_attributes.Add(std::unique_ptr<TRURoXmlAttribute>(new (m_document->Arena()) TRURoXmlAttribute(this, a)));
}

TRURoXmlNamespace *TRURoXmlNode::AddNamespace(const QString &NamespaceURI, const QString &Prefix)
{
    // The URI and prefix are trimmed. An empty prefix declares the default namespace. The library
    // returns null, for example, when the element already declares that prefix.
    const QString uri = kv::aparar(NamespaceURI);
    if (uri.isEmpty())
        throw ERURoXmlException(QStringLiteral("Erro Namespace não pode ser vazio ou nulo"));
    const QString prefixo = kv::aparar(Prefix);
    const QByteArray u = uri.toUtf8();
    const QByteArray p = prefixo.toUtf8();
    xmlNsPtr ns = xmlNewNs(m_node, xnUtf8(u), prefixo.isEmpty() ? nullptr : xnUtf8(p));
    if (!ns)
        throw ERURoXmlException(QStringLiteral("Erro ao adicionar namespace"));
    return m_namespaces.Add(std::unique_ptr<TRURoXmlNamespace>(new (m_document->Arena()) TRURoXmlNamespace(this, ns)));
}

QString TRURoXmlNode::GetOuterXml() const
{
    xmlBufferPtr buf = xmlBufferCreate();
    // Level 0 and no formatting: the node and its descendants are written as they are, with no XML
    // declaration.
    xmlNodeDump(buf, m_node->doc, m_node, 0, 0);
    const QString r = QString::fromUtf8(reinterpret_cast<const char *>(xmlBufferContent(buf)),
                                        static_cast<qsizetype>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return r;
}

// ---- attribute ----

TRURoXmlAttribute::TRURoXmlAttribute(TRURoXmlNode *Node, _xmlAttr *LibraryAttribute)
    : m_owner(Node), m_attr(LibraryAttribute)
{
}

TRURoXmlAttribute::~TRURoXmlAttribute()
{
    // An attribute that is still attached is unlinked from its element and freed.
    if (m_attr)
        xmlRemoveProp(m_attr);
}

QString TRURoXmlAttribute::GetName() const
{
    return QString::fromUtf8(reinterpret_cast<const char *>(m_attr->name));
}

QString TRURoXmlAttribute::GetContent() const
{
    // Looks the value up on the owner element by name, with no namespace; the copy is freed here.
    xmlChar *v = xmlGetNoNsProp(m_owner->LibraryNode(), m_attr->name);
    const QString r = xnTexto(v);
    xmlFree(v);
    return r;
}

// ---- namespace ----

TRURoXmlNamespace::TRURoXmlNamespace(TRURoXmlNode *Node, _xmlNs *LibraryNamespace)
    : m_owner(Node), m_ns(LibraryNamespace)
{
}

TRURoXmlNamespace::~TRURoXmlNamespace()
{
    if (!m_ns)
        return;
    // The declaration is unlinked by hand from the element's singly linked nsDef list before it is
    // freed.
    xmlNodePtr elemento = m_owner->LibraryNode();
    if (elemento) {
        if (elemento->nsDef == m_ns) {
            elemento->nsDef = m_ns->next;
        } else {
            for (xmlNsPtr ant = elemento->nsDef; ant; ant = ant->next) {
                if (ant->next == m_ns) {
                    ant->next = m_ns->next;
                    break;
                }
            }
        }
        // The element itself may sit in the namespace it declared; it must
        // not keep pointing at the freed declaration.
        if (elemento->ns == m_ns)
            elemento->ns = nullptr;
    }
    // The freed declaration keeps no link into the element's remaining declarations.
    m_ns->next = nullptr;
    xmlFreeNs(m_ns);
}

QString TRURoXmlNamespace::GetPrefix() const
{
    // The default namespace has no prefix, which gives an empty QString.
    return xnTexto(m_ns->prefix);
}

QString TRURoXmlNamespace::GetHref() const
{
    return xnTexto(m_ns->href);
}
