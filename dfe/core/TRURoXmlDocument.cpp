#include "dfe/core/TRURoXmlDocument.h"
#include "dfe/core/Utf8Curto.h"

#include "platform/util/Texto.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <cstring>
#include <memory>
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

// Called by the parser at "<!DOCTYPE", before the internal subset with its
// entity declarations is read: the parse stops there.
void xdDeclaracaoDeTipo(void *contexto, const xmlChar *, const xmlChar *, const xmlChar *)
{
    auto *ctxt = static_cast<xmlParserCtxtPtr>(contexto);
    ctxt->_private = ctxt;
    xmlStopParser(ctxt);
}

struct XdLiberaContexto
{
    void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); }
};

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

void recusarTamanho(qint64 tamanhoMaximo)
{
    throw ERURoXmlException(
        QStringLiteral("Documento XML maior que o limite de %1 bytes não é aceito.").arg(tamanhoMaximo));
}

_xmlDoc *lerTextoRecebido(const QByteArray &texto, const char *codificacao, qint64 tamanhoMaximo)
{
    garantirLibXml2();
    if (texto.size() > tamanhoMaximo)
        recusarTamanho(tamanhoMaximo);
    std::unique_ptr<xmlParserCtxt, XdLiberaContexto> ctxt(xmlNewParserCtxt());
    if (!ctxt)
        throw ERURoXmlException(QStringLiteral("Não foi possível carregar a biblioteca LibXml2."));
    // Fiscal documents and service replies never carry a document type
    // declaration; refusing it refuses every entity, so no entity is ever
    // expanded and no local or network file is ever opened.
    ctxt->sax->internalSubset = xdDeclaracaoDeTipo;
    ctxt->_private = nullptr;
    xmlResetLastError();
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt.get(), texto.constData(), static_cast<int>(texto.size()), nullptr,
                                      codificacao, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (ctxt->_private || (doc && (doc->intSubset || doc->extSubset))) {
        xmlFreeDoc(doc);
        throw ERURoXmlException(
            QStringLiteral("Documento XML com declaração de tipo (DOCTYPE) não é aceito: documentos fiscais e "
                           "respostas de serviço não a usam."));
    }
    if (!doc) {
        const xmlError *erro = xmlGetLastError();
        // The library stops at its own depth limit with an internal error.
        if (erro && erro->code == XML_ERR_INTERNAL_ERROR && erro->message &&
            std::strncmp(erro->message, "Excessive depth", 15) == 0)
            throw ERURoXmlException(
                QStringLiteral("Documento XML com mais de %1 níveis de elementos não é aceito.")
                    .arg(ProfundidadeMaxima));
    }
    return doc;
}

} // namespace kv::xml

TRURoXmlDocument::TRURoXmlDocument(const QString &RootName, const QString &NamespaceURI, const QString &Prefix)
    : SaveOptions{XML_SAVE_FORMAT, XML_SAVE_AS_XML}
    , TamanhoMaximo(kv::xml::TamanhoMaximoPadrao)
    , m_arena(kv::xml::ArenaNos::Criar())
{
    kv::xml::garantirLibXml2();
    m_doc = xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"));
    // Element and attribute names are kept once, as in a parsed document,
    // instead of once per node.
    m_doc->dict = xmlDictCreate();
    if (!RootName.isEmpty()) {
        const QByteArray nome = RootName.toUtf8();
        xmlNodePtr raiz = xmlNewDocNode(m_doc, nullptr, xdUtf8(nome), nullptr);
        TRURoXmlNode *r = SetRoot(TRURoXmlNodePtr(new (*m_arena) TRURoXmlNode(this, raiz)));
        if (!NamespaceURI.isEmpty())
            r->AddNamespace(NamespaceURI, Prefix);
    }
}

TRURoXmlDocument::~TRURoXmlDocument()
{
    // The wrappers and the arena's blocks go before the library's nodes,
    // for the reason given in ~TRURoXmlNode.
    if (m_root)
        m_root->soltarSubarvore();
    m_root.reset();
    m_arena->Soltar();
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
    const kv::xml::Utf8Curto nome(Name);
    xmlNodePtr n = xmlNewDocNode(m_doc, nullptr, nome.dados(), nullptr);
    TRURoXmlNodePtr no(new (*m_arena) TRURoXmlNode(this, n));
    if (!NamespaceURI.isEmpty())
        no->AddNamespace(NamespaceURI, Prefix);
    return no;
}

TRURoXmlNodePtr TRURoXmlDocument::CreateCDATA(const QString &Text)
{
    const QByteArray t = Text.toUtf8();
    xmlNodePtr n = xmlNewCDataBlock(m_doc, xdUtf8(t), static_cast<int>(t.size()));
    return TRURoXmlNodePtr(new (*m_arena) TRURoXmlNode(this, n));
}

TRURoXmlNode *TRURoXmlDocument::SetRoot(TRURoXmlNodePtr Node)
{
    m_root.reset();
    if (!Node)
        return nullptr;
    m_root = std::move(Node);
    m_root->definirDocumento(this);
    xmlNodePtr raiz = m_root->LibraryNode();
    // See TRURoXmlNode::AppendChild.
    if (raiz->doc != m_doc)
        xmlDOMWrapAdoptNode(nullptr, raiz->doc, raiz, m_doc, nullptr, 0);
    xmlDocSetRootElement(m_doc, raiz);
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
    m_root = TRURoXmlNodePtr(new (*m_arena) TRURoXmlNode(this, raiz));
}

void TRURoXmlDocument::LoadFromXml(const QString &Xml)
{
    // UTF-8 never takes fewer bytes than UTF-16 units: a text refused here
    // is not even converted.
    if (Xml.size() > TamanhoMaximo)
        kv::xml::recusarTamanho(TamanhoMaximo);
    carregar(kv::xml::lerTextoRecebido(Xml.toUtf8(), "UTF-8", TamanhoMaximo));
}

void TRURoXmlDocument::LoadFromXml(const QByteArray &Xml)
{
    carregar(kv::xml::lerTextoRecebido(Xml, nullptr, TamanhoMaximo));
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
