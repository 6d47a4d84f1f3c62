#include "dfe/core/TRURoXmlDocument.h"

#include "platform/util/Texto.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <mutex>

namespace {

std::once_flag xdUmaVez;
bool xdCarregada = false;

// Errors are raised as exceptions; the library must not print them.
void xdSilencio(void *, const char *, ...)
{
}

const xmlChar *xdUtf8(const QByteArray &b)
{
    return reinterpret_cast<const xmlChar *>(b.constData());
}

} // namespace

namespace kv::xml {

bool garantirLibXml2()
{
    std::call_once(xdUmaVez, [] {
        xmlInitParser();
        xmlThrDefSetGenericErrorFunc(nullptr, xdSilencio);
        xdCarregada = true;
    });
    // The error handler is kept per thread by the library.
    xmlSetGenericErrorFunc(nullptr, xdSilencio);
    return xdCarregada;
}

} // namespace kv::xml

TRURoXmlDocument::TRURoXmlDocument(const QString &RootName, const QString &NamespaceURI, const QString &Prefix)
    : SaveOptions{XML_SAVE_FORMAT, XML_SAVE_AS_XML}
{
    kv::xml::garantirLibXml2();
    m_doc = xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"));
    if (!RootName.isEmpty()) {
        const QByteArray nome = RootName.toUtf8();
        xmlNodePtr raiz = xmlNewDocNode(m_doc, nullptr, xdUtf8(nome), nullptr);
        TRURoXmlNode *r = SetRoot(std::make_unique<TRURoXmlNode>(this, raiz));
        if (!NamespaceURI.isEmpty())
            r->AddNamespace(NamespaceURI, Prefix);
    }
}

TRURoXmlDocument::~TRURoXmlDocument()
{
    m_root.reset();
    if (m_doc)
        xmlFreeDoc(m_doc);
}

int TRURoXmlDocument::GetSaveOptionsValue() const
{
    int soma = 0;
    for (int o : SaveOptions) {
        if (o >= 0 && o <= 128)
            soma += o;
    }
    return soma;
}

TRURoXmlNodePtr TRURoXmlDocument::CreateElement(const QString &Name, const QString &NamespaceURI,
                                                const QString &Prefix)
{
    const QByteArray nome = Name.toUtf8();
    xmlNodePtr n = xmlNewDocNode(m_doc, nullptr, xdUtf8(nome), nullptr);
    auto no = std::make_unique<TRURoXmlNode>(this, n);
    if (!NamespaceURI.isEmpty())
        no->AddNamespace(NamespaceURI, Prefix);
    return no;
}

TRURoXmlNodePtr TRURoXmlDocument::CreateCDATA(const QString &Text)
{
    const QByteArray t = Text.toUtf8();
    xmlNodePtr n = xmlNewCDataBlock(m_doc, xdUtf8(t), static_cast<int>(t.size()));
    return std::make_unique<TRURoXmlNode>(this, n);
}

TRURoXmlNode *TRURoXmlDocument::SetRoot(TRURoXmlNodePtr Node)
{
    m_root.reset();
    if (!Node)
        return nullptr;
    m_root = std::move(Node);
    m_root->m_document = this;
    xmlDocSetRootElement(m_doc, m_root->LibraryNode());
    return m_root.get();
}

void TRURoXmlDocument::Clear()
{
    m_root.reset();
}

void TRURoXmlDocument::carregar(_xmlDoc *novo)
{
    if (!novo)
        RaiseLastError();
    m_root.reset();
    if (m_doc)
        xmlFreeDoc(m_doc);
    m_doc = novo;
    xmlNodePtr raiz = xmlDocGetRootElement(m_doc);
    if (!raiz)
        RaiseLastError();
    m_root = std::make_unique<TRURoXmlNode>(this, raiz);
}

void TRURoXmlDocument::LoadFromXml(const QString &Xml)
{
    kv::xml::garantirLibXml2();
    xmlResetLastError();
    const QByteArray texto = Xml.toUtf8();
    carregar(xmlReadMemory(texto.constData(), static_cast<int>(texto.size()), nullptr, "UTF-8", XML_PARSE_NONET));
}

void TRURoXmlDocument::LoadFromXml(const QByteArray &Xml)
{
    kv::xml::garantirLibXml2();
    xmlResetLastError();
    carregar(xmlReadMemory(Xml.constData(), static_cast<int>(Xml.size()), nullptr, nullptr, XML_PARSE_NONET));
}

QString TRURoXmlDocument::GetXml() const
{
    xmlBufferPtr buf = xmlBufferCreate();
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", GetSaveOptionsValue());
    const long r = xmlSaveDoc(ctx, m_doc);
    xmlSaveClose(ctx);
    if (r == -1) {
        xmlBufferFree(buf);
        RaiseLastError();
    }
    const QString xml = QString::fromUtf8(reinterpret_cast<const char *>(xmlBufferContent(buf)),
                                          static_cast<qsizetype>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return xml;
}

void TRURoXmlDocument::RaiseLastError()
{
    if (!xdCarregada)
        throw ERURoXmlException(QStringLiteral("Não foi possível carregar a biblioteca LibXml2."));
    const xmlError *erro = xmlGetLastError();
    const QString msg = erro && erro->message ? QString::fromUtf8(erro->message) : QString();
    throw ERURoXmlException(kv::aparar(msg));
}
