#pragma once
// The XML document of every fiscal document: one libxml2 document, the
// wrapper of its root element and the save options used by GetXml.

#include "dfe/core/TRURoXmlNode.h"

#include <QString>

#include <set>

struct _xmlDoc;

class TRURoXmlDocument
{
public:
    // libxml2 save flags used by the system.
    static constexpr int XML_SAVE_FORMAT = 1;   // indented output
    static constexpr int XML_SAVE_NO_DECL = 2;  // no XML declaration
    static constexpr int XML_SAVE_NO_EMPTY = 4; // never <a/>
    static constexpr int XML_SAVE_AS_XML = 32;

    // A document of version "1.0", saved with {XML_SAVE_FORMAT,
    // XML_SAVE_AS_XML}; with a root name, a root element of that name,
    // declaring the namespace when one is given.
    explicit TRURoXmlDocument(const QString &RootName = QString(), const QString &NamespaceURI = QString(),
                              const QString &Prefix = QString());
    ~TRURoXmlDocument();

    TRURoXmlDocument(const TRURoXmlDocument &) = delete;
    TRURoXmlDocument &operator=(const TRURoXmlDocument &) = delete;

    // Each option is a save flag value (0 to 128).
    std::set<int> SaveOptions;
    // The largest text LoadFromXml accepts, in bytes of UTF-8.
    qint64 TamanhoMaximo;
    int GetSaveOptionsValue() const;

    TRURoXmlNode *Root() const { return m_root.get(); }
    _xmlDoc *LibraryDocument() const { return m_doc; }

    // Detached nodes, owned by the caller until appended or made the root.
    // They must be appended to (or dropped before) this document's next
    // LoadFromXml, since they live in its current library document.
    TRURoXmlNodePtr CreateElement(const QString &Name, const QString &NamespaceURI = QString(),
                                  const QString &Prefix = QString());
    TRURoXmlNodePtr CreateCDATA(const QString &Text);

    // Frees the current root with its whole tree, then takes the node over.
    TRURoXmlNode *SetRoot(TRURoXmlNodePtr Node);
    // Frees the root; the document stays, without root.
    void Clear();
    // Parses the text and replaces the whole tree. The text is Unicode, so
    // it is handed over as UTF-8 whatever encoding its declaration names.
    // On a parse error the document keeps its tree. Texts come from outside
    // (supplier invoices, server replies): a document type declaration, a
    // text over TamanhoMaximo or elements nested deeper than the library's
    // limit are refused before anything is wrapped.
    void LoadFromXml(const QString &Xml);
    // Raw bytes: the declaration gives the encoding, UTF-8 when it has none.
    void LoadFromXml(const QByteArray &Xml);
    // The whole document serialised as UTF-8 with SaveOptions.
    QString GetXml() const;

    [[noreturn]] static void RaiseLastError();

    // Where this document's node wrappers are made.
    kv::xml::ArenaNos &Arena() const { return *m_arena; }

private:
    void carregar(_xmlDoc *novo);

    kv::xml::ArenaNos *m_arena;
    _xmlDoc *m_doc = nullptr;
    TRURoXmlNodePtr m_root;
};

namespace kv::xml {
// Initialises libxml2 once per process (thread-safe); true when usable.
bool garantirLibXml2();

// The default size limit of a received XML text: an NF-e of 990 items is
// well under 1 MB.
inline constexpr qint64 TamanhoMaximoPadrao = 20LL * 1024 * 1024;
inline constexpr int ProfundidadeMaxima = 256;

// Parses a received text with no network access, refusing a document type
// declaration (and with it every entity), a text over tamanhoMaximo bytes
// and nesting over ProfundidadeMaxima: those raise ERURoXmlException with a
// message of ours. Any other parse failure returns nothing and leaves the
// library's last error. The caller frees the document (xmlFreeDoc).
_xmlDoc *lerTextoRecebido(const QByteArray &texto, const char *codificacao,
                          qint64 tamanhoMaximo = TamanhoMaximoPadrao);
// The refusal of a text that is larger than the limit.
[[noreturn]] void recusarTamanho(qint64 tamanhoMaximo);
} // namespace kv::xml
