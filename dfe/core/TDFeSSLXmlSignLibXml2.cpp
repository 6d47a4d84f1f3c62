#include "dfe/core/TDFeSSLXmlSignLibXml2.h"

#include "dfe/core/DFeUtil.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/TRURoDFe.h"
#include "dfe/core/TRURoXmlDocument.h"
#include "dfe/core/TextoAssinavel.h"
#include "platform/util/BaseException.h"
#include "platform/util/Codificacao.h"

#include <QBuffer>
#include <QFile>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include <deque>
#include <memory>

namespace {

constexpr const char *xsNsDSig = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char *xsDeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

struct XsLiberaDoc
{
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
using XsDoc = std::unique_ptr<xmlDoc, XsLiberaDoc>;

const xmlChar *xsX(const char *s)
{
    return reinterpret_cast<const xmlChar *>(s);
}

QString xsTexto(const xmlChar *s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char *>(s)) : QString();
}

// The message followed by libxml2's last error, when it holds one.
QString xsTextoErro(const QString &mensagem)
{
    QString r = mensagem;
    const xmlError *e = xmlGetLastError();
    if (e && e->code != 0) {
        r += QStringLiteral(" --> ") + QString::number(e->code);
        const QString texto = e->message ? QString::fromUtf8(e->message).trimmed() : QString();
        if (!texto.isEmpty())
            r += QStringLiteral(" - ") + texto;
    }
    return r;
}

QString xsSemPrefixo(const QString &nome)
{
    const QString n = nome.trimmed();
    const qsizetype doisPontos = n.indexOf(QLatin1Char(':'));
    return doisPontos < 0 ? n : n.mid(doisPontos + 1);
}

xmlNodePtr xsBuscar(xmlNodePtr no, const QByteArray &nome, const QByteArray &ns)
{
    if (no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, xsX(nome.constData())) &&
        (ns.isEmpty() || (no->ns && xmlStrEqual(no->ns->href, xsX(ns.constData())))))
        return no;
    for (xmlNodePtr filho = no->children; filho; filho = filho->next)
        if (xmlNodePtr achado = xsBuscar(filho, nome, ns))
            return achado;
    return nullptr;
}

// The node itself, then its descendants in document order; an empty name
// gives the starting node.
xmlNodePtr xsLocalizar(xmlNodePtr inicio, const QString &nome, const QString &ns = QString())
{
    if (!inicio)
        return nullptr;
    if (nome.trimmed().isEmpty())
        return inicio;
    return xsBuscar(inicio, nome.trimmed().toUtf8(), ns.toUtf8());
}

// Nothing, with the library's last error, for a text that is not XML; what
// the document model refuses in a received text (a document type
// declaration, the size and depth limits) is raised with its message.
XsDoc xsLer(const QByteArray &texto)
{
    try {
        return XsDoc(kv::xml::lerTextoRecebido(texto, nullptr));
    } catch (const ERURoXmlException &e) {
        throw ERURoDFeException(e.message());
    }
}

// For the checks, which answer with a message instead of raising: nothing,
// with the message set, for a text that is refused or is not XML.
XsDoc xsLerParaConferir(const QString &xml, QString &MsgErro)
{
    XsDoc doc;
    try {
        doc = xsLer(xml.toUtf8());
    } catch (const ERURoDFeException &e) {
        MsgErro = e.message();
        return doc;
    }
    if (!doc)
        MsgErro = xsTextoErro(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\""));
    return doc;
}

// Inclusive canonical XML renders every namespace in scope of the element,
// not only those its names use: the copy gets every declaration of its
// ancestors that it does not make itself, the nearest first.
QByteArray xsCanonizar(xmlDocPtr doc, xmlNodePtr no, TSSLC14NMode modo)
{
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    if (!raiz)
        throw ERURoDFeException(QStringLiteral("Erro: Falha ao localizar o nó Raiz"));
    xmlChar *saida = nullptr;
    int tamanho = 0;
    if (!no || no == raiz) {
        tamanho = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &saida);
    } else {
        XsDoc copiaDoc(xmlNewDoc(xsX("1.0")));
        xmlNodePtr copia = copiaDoc ? xmlDocCopyNode(no, copiaDoc.get(), 1) : nullptr;
        if (!copia)
            throw ERURoDFeException(QStringLiteral("Erro ao selecionar os elementos do XML."));
        xmlDocSetRootElement(copiaDoc.get(), copia);
        for (xmlNodePtr acima = no->parent; acima && acima->type == XML_ELEMENT_NODE; acima = acima->parent)
            for (xmlNsPtr ns = acima->nsDef; ns; ns = ns->next)
                xmlNewNs(copia, ns->href, ns->prefix); // refused where the copy has that prefix already
        tamanho = xmlC14NDocDumpMemory(copiaDoc.get(), nullptr,
                                       modo == cmC14N_EXCLUSIVE ? XML_C14N_EXCLUSIVE_1_0 : XML_C14N_1_0, nullptr,
                                       0, &saida);
    }
    if (tamanho <= 0 || !saida) {
        xmlFree(saida);
        throw ERURoDFeException(QStringLiteral("Erro ao aplicar transformação C14N"));
    }
    QByteArray r(reinterpret_cast<const char *>(saida), tamanho);
    xmlFree(saida);
    return r;
}

QByteArray xsCanonizarElemento(xmlDocPtr doc, const QString &nome, TSSLC14NMode modo)
{
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    if (!raiz)
        throw ERURoDFeException(QStringLiteral("Erro: Falha ao localizar o nó Raiz"));
    const QString semPrefixo = xsSemPrefixo(nome);
    if (semPrefixo.isEmpty())
        return xsCanonizar(doc, nullptr, modo);
    xmlNodePtr no = xsLocalizar(raiz, semPrefixo);
    if (!no)
        throw ERURoDFeException(QStringLiteral("Erro: Falha ao localizar o nó de Assinatura"));
    return xsCanonizar(doc, no, modo);
}

// An existing signature: behind the signed element under its parent, then
// after it, then at the end of the root, then after the root.
xmlNodePtr xsLocalizarAssinatura(xmlDocPtr doc, const QString &infElement, const QString &nome, const QString &ns)
{
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    if (!raiz)
        return nullptr;
    const auto procurar = [&](xmlNodePtr no) { return xsLocalizar(no, nome, ns); };
    if (xmlNodePtr inf = xsLocalizar(raiz, xsSemPrefixo(infElement))) {
        if (inf->parent && inf->parent->type == XML_ELEMENT_NODE)
            for (xmlNodePtr no = inf->parent->last; no && no != inf; no = no->prev)
                if (xmlNodePtr achado = procurar(no))
                    return achado;
        for (xmlNodePtr no = inf->next; no; no = no->next)
            if (xmlNodePtr achado = procurar(no))
                return achado;
    }
    if (raiz->last)
        if (xmlNodePtr achado = procurar(raiz->last))
            return achado;
    for (xmlNodePtr no = raiz->next; no; no = no->next)
        if (xmlNodePtr achado = procurar(no))
            return achado;
    return nullptr;
}

xmlNodePtr xsInserirAssinatura(xmlDocPtr doc, const QString &modelo, const QString &docElement)
{
    const QByteArray texto = (QStringLiteral("<a>") + modelo + QStringLiteral("</a>")).toUtf8();
    XsDoc modeloDoc = xsLer(texto);
    xmlNodePtr envoltorio = modeloDoc ? xmlDocCopyNode(xmlDocGetRootElement(modeloDoc.get()), doc, 1) : nullptr;
    if (!envoltorio)
        throw ERURoDFeException(QStringLiteral("Erro ao selecionar os elementos do XML."));
    xmlNodePtr alvo = xsLocalizar(xmlDocGetRootElement(doc), xsSemPrefixo(docElement));
    if (!alvo) {
        xmlFreeNode(envoltorio);
        throw ERURoDFeException(QStringLiteral("Nenhum elemento encontrado"));
    }
    xmlNodePtr assinatura = envoltorio->children;
    // The Signature declares its own namespace, so it moves with every
    // reference of its children intact.
    for (xmlNodePtr filho = envoltorio->children; filho;) {
        xmlNodePtr seguinte = filho->next;
        xmlUnlinkNode(filho);
        xmlAddChild(alvo, filho);
        filho = seguinte;
    }
    xmlFreeNode(envoltorio);
    return assinatura;
}

void xsPreencher(xmlNodePtr assinatura, const char *nome, const QByteArray &valor)
{
    xmlNodePtr no = xsLocalizar(assinatura, QString::fromLatin1(nome));
    if (!no)
        throw ERURoDFeException(QStringLiteral("Node ") + QString::fromLatin1(nome) +
                                QStringLiteral(" não encontrado"));
    xmlNodeSetContent(no, xsX(valor.constData()));
}

// Every line break goes, whichever its form.
void xsSemQuebras(QString &texto)
{
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
}

// A reference the template carries through parsing and saving unchanged.
bool xsUriSimples(const QString &uri)
{
    if (uri.isEmpty())
        return false;
    for (QChar c : uri) {
        const char16_t u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-' ||
              u == '.'))
            return false;
    }
    return true;
}

bool xsBase64Simples(const QByteArray &texto)
{
    for (char ch : texto) {
        const auto c = static_cast<unsigned char>(ch);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
              c == '='))
            return false;
    }
    return true;
}

QByteArray xsGravar(xmlDocPtr doc)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_EMPTY);
    xmlSaveDoc(ctx, doc);
    xmlSaveClose(ctx);
    QByteArray r(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return r;
}

} // namespace

TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2(TDFeSSL *AOwner)
    : TDFeSSLXmlSignClass(AOwner)
{
}

// Documents are parsed without entity substitution and without network
// access, and saved with explicit options, so no process-wide setting of
// libxml2 is changed here: a received document cannot make the parser read
// local files through an external entity.
void TDFeSSLXmlSignLibXml2::inicializar()
{
    if (!kv::xml::garantirLibXml2())
        throw ERURoDFeException(QStringLiteral("Erro ao inicializar a Biblioteca LibXML2"));
}

void TDFeSSLXmlSignLibXml2::AjustarNomeAssinatura(QString &SignatureNode, QString &SelectionNamespaces)
{
    SignatureNode = QStringLiteral("Signature");
    SelectionNamespaces = QString::fromLatin1(xsNsDSig);
}

QString TDFeSSLXmlSignLibXml2::Assinar(const QString &ConteudoXML, const QString &docElement,
                                       const QString &infElement, const QString &SignatureNode,
                                       const QString &SelectionNamespaces, const QString &IdSignature,
                                       const QString &IdAttr, const QString &IdSignatureValue)
{
    inicializar();
    QString nomeAssinatura = SignatureNode;
    QString nsAssinatura = SelectionNamespaces;
    AjustarNomeAssinatura(nomeAssinatura, nsAssinatura);

    // The characters are Unicode already; only the declaration may say
    // otherwise.
    QString xml = ConteudoXML;
    const bool declaracaoIncluida = !kv::declaraUTF8(xml);
    if (declaracaoIncluida)
        xml = QString::fromLatin1(xsDeclaracaoUTF8) + kv::removerDeclaracaoXml(xml);

    // The result is written without line breaks; they go before the
    // canonical forms are taken, or the signature would cover a content
    // that the result no longer has.
    QByteArray texto = xml.toUtf8();
    if (texto.contains('\n') || texto.contains('\r')) {
        xsSemQuebras(xml);
        texto = xml.toUtf8();
    }

    const QString uri =
        ExtrairURIReferencia(xml, docElement, IdAttr.isEmpty() ? QStringLiteral("Id") : IdAttr);

    if (m_leituraDireta && IdSignature.isEmpty() && IdSignatureValue.isEmpty()) {
        if (const std::optional<QByteArray> assinado = assinarTexto(texto, docElement, infElement, uri)) {
            // Written as read: no line break, and the declaration put in
            // front above leaves again.
            const qsizetype inicio = declaracaoIncluida ? qstrlen(xsDeclaracaoUTF8) : 0;
            return QString::fromUtf8(QByteArrayView(*assinado).sliced(inicio));
        }
    }

    QString resultado = QString::fromUtf8(assinarArvore(texto, docElement, infElement, nomeAssinatura, nsAssinatura,
                                                        IdSignature, IdSignatureValue, uri));
    if (declaracaoIncluida)
        resultado = kv::removerDeclaracaoXml(resultado);
    // Only the break after a declaration is left: the content had its own
    // removed before signing.
    xsSemQuebras(resultado);
    return resultado;
}

std::optional<QByteArray> TDFeSSLXmlSignLibXml2::assinarTexto(const QByteArray &texto, const QString &docElement,
                                                              const QString &infElement, const QString &uri)
{
    // The canonical forms written below are those of inclusive Canonical XML.
    const TSSLC14NMode modo = FpDFeSSL->SSLC14NMode;
    if (modo != cmC14N_1_0 || !xsUriSimples(uri))
        return std::nullopt;
    const std::optional<kv::xmldsig::TextoAssinavel> lido =
        kv::xmldsig::lerTextoAssinavel(texto, xsSemPrefixo(docElement).toUtf8(), xsSemPrefixo(infElement).toUtf8());
    if (!lido)
        return std::nullopt;

    const TSSLDgst digest = FpDFeSSL->SSLDgst;
    const AlgoritmosAssinatura algoritmos = AlgoritmosDaAssinatura(digest, modo);
    QByteArray canonico = lido->canonico;
    QBuffer bufferDigest(&canonico);
    bufferDigest.open(QIODevice::ReadOnly);
    const QByteArray digestValue = FpDFeSSL->CalcHashStream(&bufferDigest, digest, fshBase64, false);

    // SignedInfo as the template leaves it once filled: as saved inside the
    // Signature, and canonical (its namespace and every prefixed one in
    // scope at the parent declared on it).
    const auto signedInfo = [&](const QByteArray &declaracoes) {
        QByteArray r;
        r.reserve(700);
        r.append("<SignedInfo").append(declaracoes).append('>');
        r.append("<CanonicalizationMethod Algorithm=\"").append(algoritmos.c14n).append("\"></CanonicalizationMethod>");
        r.append("<SignatureMethod Algorithm=\"").append(algoritmos.assinatura).append("\"></SignatureMethod>");
        r.append("<Reference URI=\"#").append(uri.toLatin1()).append("\"><Transforms>");
        r.append("<Transform Algorithm=\"").append(xsNsDSig).append("enveloped-signature\"></Transform>");
        r.append("<Transform Algorithm=\"").append(algoritmos.c14n).append("\"></Transform></Transforms>");
        r.append("<DigestMethod Algorithm=\"").append(algoritmos.digest).append("\"></DigestMethod>");
        r.append("<DigestValue>").append(digestValue).append("</DigestValue></Reference></SignedInfo>");
        return r;
    };
    QByteArray canonicoSignedInfo =
        signedInfo(QByteArray(" xmlns=\"").append(xsNsDSig).append('"').append(lido->nsDoPai));
    QBuffer bufferSignedInfo(&canonicoSignedInfo);
    bufferSignedInfo.open(QIODevice::ReadOnly);
    const QByteArray signatureValue = FpDFeSSL->CalcHashStream(&bufferSignedInfo, digest, fshBase64, true);
    const QByteArray certificado = FpDFeSSL->DadosCertificado().DERBase64.toLatin1();
    // The parsed tree would escape anything else a certificate text held.
    if (!xsBase64Simples(certificado))
        return std::nullopt;

    QByteArray r;
    r.reserve(texto.size() + canonicoSignedInfo.size() + certificado.size() + 512);
    r.append(texto.constData(), lido->fimDoPai);
    r.append("<Signature xmlns=\"").append(xsNsDSig).append("\">");
    r.append(signedInfo(QByteArray()));
    r.append("<SignatureValue>").append(signatureValue).append("</SignatureValue>");
    r.append("<KeyInfo><X509Data><X509Certificate>").append(certificado);
    r.append("</X509Certificate></X509Data></KeyInfo></Signature>");
    r.append(texto.constData() + lido->fimDoPai, texto.size() - lido->fimDoPai);
    return r;
}

QByteArray TDFeSSLXmlSignLibXml2::assinarArvore(const QByteArray &texto, const QString &docElement,
                                                const QString &infElement, const QString &nomeAssinatura,
                                                const QString &nsAssinatura, const QString &IdSignature,
                                                const QString &IdSignatureValue, const QString &uri)
{
    XsDoc doc = xsLer(texto);
    if (!doc)
        throw ERURoDFeException(xsTextoErro(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\"")));
    if (!xmlDocGetRootElement(doc.get()))
        throw ERURoDFeException(QStringLiteral("Erro: Falha ao localizar o nó Raiz"));

    if (xmlNodePtr anterior = xsLocalizarAssinatura(doc.get(), infElement, nomeAssinatura, nsAssinatura)) {
        xmlUnlinkNode(anterior);
        xmlFreeNode(anterior);
    }

    const TSSLC14NMode modo = FpDFeSSL->SSLC14NMode;
    const TSSLDgst digest = FpDFeSSL->SSLDgst;
    // Taken before the template goes in: the enveloped signature is not
    // part of what it signs.
    QByteArray canonico = uri.isEmpty() ? xsCanonizar(doc.get(), nullptr, modo)
                                        : xsCanonizarElemento(doc.get(), infElement, modo);

    const QString modelo = ModeloAssinaturaXml(uri, true, IdSignature, modo, IdSignatureValue, digest);
    xmlNodePtr assinatura = xsInserirAssinatura(doc.get(), modelo, docElement);

    QBuffer bufferDigest(&canonico);
    bufferDigest.open(QIODevice::ReadOnly);
    xsPreencher(assinatura, "DigestValue", FpDFeSSL->CalcHashStream(&bufferDigest, digest, fshBase64, false));

    xmlNodePtr signedInfo = xsLocalizar(assinatura, QStringLiteral("SignedInfo"));
    if (!signedInfo)
        throw ERURoDFeException(QStringLiteral("Node SignedInfo não encontrado"));
    QByteArray canonicoSignedInfo = xsCanonizar(doc.get(), signedInfo, modo);
    QBuffer bufferSignedInfo(&canonicoSignedInfo);
    bufferSignedInfo.open(QIODevice::ReadOnly);
    xsPreencher(assinatura, "SignatureValue", FpDFeSSL->CalcHashStream(&bufferSignedInfo, digest, fshBase64, true));
    xsPreencher(assinatura, "X509Certificate", FpDFeSSL->DadosCertificado().DERBase64.toLatin1());
    return xsGravar(doc.get());
}

void TDFeSSLXmlSignLibXml2::UsarLeituraDireta(bool usar)
{
    m_leituraDireta = usar;
}

bool TDFeSSLXmlSignLibXml2::Validar(const QString &ConteudoXML, const QString &ArqSchema, QString &MsgErro)
{
    inicializar();
    MsgErro.clear();

    XsDoc doc = xsLerParaConferir(ConteudoXML, MsgErro);
    if (!doc)
        return false;
    if (!xmlDocGetRootElement(doc.get())) {
        MsgErro = xsTextoErro(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\""));
        return false;
    }

    bool valido = false;
    const QByteArray arquivo = QFile::encodeName(ArqSchema);
    xmlResetLastError();
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(arquivo.constData());
    xmlSchemaPtr schema = nullptr;
    xmlSchemaValidCtxtPtr validacao = nullptr;
    if (!parser) {
        MsgErro =
            xsTextoErro(QStringLiteral("Error: não foi possivel criar um contexto de validação para o Schema"));
    } else if (!(schema = xmlSchemaParse(parser))) {
        MsgErro = xsTextoErro(QStringLiteral("Erro: Schema inválido"));
    } else if (!(validacao = xmlSchemaNewValidCtxt(schema))) {
        MsgErro = xsTextoErro(QStringLiteral("Erro: Não foi possivel criar um contexto para o Schema"));
    } else {
        xmlResetLastError();
        valido = xmlSchemaValidateDoc(validacao, doc.get()) == 0;
        if (!valido) {
            const xmlError *e = xmlGetLastError();
            MsgErro = e && e->code != 0 ? xsTextoErro(QString())
                                        : QStringLiteral("Erro indefinido, ao validar o Documento com o Schema");
        }
    }
    if (validacao)
        xmlSchemaFreeValidCtxt(validacao);
    if (schema)
        xmlSchemaFree(schema);
    if (parser)
        xmlSchemaFreeParserCtxt(parser);
    return valido;
}

namespace {

// The first element child of that name in the XML-DSig namespace.
xmlNodePtr xsFilhoDSig(xmlNodePtr pai, const char *nome)
{
    for (xmlNodePtr no = pai ? pai->children : nullptr; no; no = no->next)
        if (no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, xsX(nome)) && no->ns &&
            xmlStrEqual(no->ns->href, xsX(xsNsDSig)))
            return no;
    return nullptr;
}

int xsContarFilhosDSig(xmlNodePtr pai, const char *nome)
{
    int n = 0;
    for (xmlNodePtr no = pai ? pai->children : nullptr; no; no = no->next)
        n += no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, xsX(nome)) && no->ns &&
             xmlStrEqual(no->ns->href, xsX(xsNsDSig));
    return n;
}

QString xsTextoDoNo(xmlNodePtr no)
{
    if (!no)
        return QString();
    xmlChar *c = xmlNodeGetContent(no);
    const QString r = xsTexto(c).trimmed();
    xmlFree(c);
    return r;
}

QString xsAtributo(xmlNodePtr no, const char *nome)
{
    xmlChar *v = no ? xmlGetNoNsProp(no, xsX(nome)) : nullptr;
    const QString r = xsTexto(v);
    xmlFree(v);
    return r;
}

// The element carrying the attribute Id with the value `id` below `no`
// (itself included), and how many carry it.
void xsVarrerId(xmlNodePtr no, const xmlChar *id, xmlNodePtr &comId, int &quantos)
{
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE)
            continue;
        xmlChar *v = xmlGetNoNsProp(no, xsX("Id"));
        if (v && xmlStrEqual(v, id) && quantos++ == 0)
            comId = no;
        xmlFree(v);
        xsVarrerId(no->children, id, comId, quantos);
    }
}

// The first element of that name a reader meets going down from the root
// level by level: the one a path from the root ("evento/infEvento",
// "NFe/infNFe") reaches before any other of its kind.
xmlNodePtr xsPrimeiroPorNivel(xmlNodePtr raiz, const xmlChar *nome)
{
    std::deque<xmlNodePtr> fila{raiz};
    while (!fila.empty()) {
        xmlNodePtr no = fila.front();
        fila.pop_front();
        if (!no || no->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(no->name, nome))
            return no;
        for (xmlNodePtr filho = no->children; filho; filho = filho->next)
            fila.push_back(filho);
    }
    return nullptr;
}

// The one element that the reference names and that a reader of the
// document will take: a digest of some other element proves nothing about
// it. Nothing, with the reason in `erro`, when another element of the signed
// kind stands beside the Signature, when the referenced Id is on no element
// of that kind or on more than one element, when an element of the kind
// comes before the signed one on the way down from the root (a wrapped
// original under a forged copy), or when the signed element is not beside
// the Signature. Elements of the kind further on are no concern of this
// signature: a processed event carries the authority's answer in a second
// infEvento.
xmlNodePtr xsElementoAssinado(xmlDocPtr doc, xmlNodePtr assinatura, const QString &infElement, const QString &uri,
                              QString &erro)
{
    const QString nome = xsSemPrefixo(infElement);
    if (nome.isEmpty()) {
        erro = QStringLiteral("Elemento assinado não informado para a referência \"%1\".").arg(uri);
        return nullptr;
    }
    const QByteArray nomeUtf8 = nome.toUtf8();
    const xmlChar *tipo = xsX(nomeUtf8.constData());
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    xmlNodePtr primeiro = xsPrimeiroPorNivel(raiz, tipo);
    if (!primeiro) {
        erro = QStringLiteral("Erro: Falha ao localizar o nó de Assinatura");
        return nullptr;
    }
    const QString maisDeUm = QStringLiteral("Assinatura recusada: o documento tem mais de um elemento <%1>.").arg(nome);
    int aoLado = 0;
    for (xmlNodePtr no = assinatura->parent ? assinatura->parent->children : nullptr; no; no = no->next)
        aoLado += no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, tipo);
    if (aoLado > 1) {
        erro = maisDeUm;
        return nullptr;
    }
    const QString naoEhOId =
        QStringLiteral("Assinatura recusada: a referência \"%1\" não é o Id do elemento <%2>.").arg(uri, nome);
    const QByteArray id = uri.startsWith(QLatin1Char('#')) ? uri.mid(1).toUtf8() : QByteArray();
    if (id.isEmpty()) {
        erro = naoEhOId;
        return nullptr;
    }
    xmlNodePtr elemento = nullptr;
    int comId = 0;
    xsVarrerId(raiz, xsX(id.constData()), elemento, comId);
    if (comId > 1) {
        erro = QStringLiteral("Assinatura recusada: o Id \"%1\" aparece em mais de um elemento.")
                   .arg(QString::fromUtf8(id));
        return nullptr;
    }
    if (!elemento || !xmlStrEqual(elemento->name, tipo)) {
        erro = naoEhOId;
        return nullptr;
    }
    if (elemento != primeiro) {
        erro = maisDeUm;
        return nullptr;
    }
    if (elemento->parent != assinatura->parent) {
        erro = QStringLiteral("Assinatura recusada: a assinatura não está junto do elemento <%1> assinado.").arg(nome);
        return nullptr;
    }
    return elemento;
}

} // namespace

bool TDFeSSLXmlSignLibXml2::ValidarAssinatura(const QString &ConteudoXML, QString &MsgErro,
                                              const QString &infElement, const QString &SignatureNode,
                                              const QString &SelectionNamespaces)
{
    inicializar();
    MsgErro.clear();
    QString nomeAssinatura = SignatureNode;
    QString nsAssinatura = SelectionNamespaces;
    AjustarNomeAssinatura(nomeAssinatura, nsAssinatura);

    XsDoc doc = xsLerParaConferir(ConteudoXML, MsgErro);
    if (!doc)
        return false;
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    if (!raiz) {
        MsgErro = QStringLiteral("Erro: Falha ao localizar o nó Raiz");
        return false;
    }
    xmlNodePtr assinatura = xsLocalizarAssinatura(doc.get(), infElement, nomeAssinatura, nsAssinatura);
    if (!assinatura) {
        MsgErro = QStringLiteral("Erro: Falha ao localizar o nó de Assinatura");
        return false;
    }

    // Every part is taken from this Signature's own children, never by a
    // search of the document: a decoy placed elsewhere must not be the one
    // that is checked.
    const auto verificar = [&]() -> bool {
        xmlNodePtr signedInfo = xsFilhoDSig(assinatura, "SignedInfo");
        if (!signedInfo || xsContarFilhosDSig(signedInfo, "Reference") != 1) {
            MsgErro = QStringLiteral("Assinatura recusada: SignedInfo deve ter exatamente uma Reference.");
            return false;
        }
        xmlNodePtr referencia = xsFilhoDSig(signedInfo, "Reference");

        xmlBufferPtr buffer = xmlBufferCreate();
        xmlNodeDump(buffer, doc.get(), assinatura, 0, 0);
        const QString textoAssinatura =
            QString::fromUtf8(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
        xmlBufferFree(buffer);

        const QString uri = xsAtributo(referencia, "URI");
        const QByteArray digestValue = kv::base64Decodificar(xsTextoDoNo(xsFilhoDSig(referencia, "DigestValue")));
        const TSSLDgst digest = ObterDigestAssinatura(textoAssinatura);
        const TSSLC14NMode modo = FpDFeSSL->SSLC14NMode;

        QByteArray canonico;
        if (!uri.isEmpty()) {
            xmlNodePtr assinado = xsElementoAssinado(doc.get(), assinatura, infElement, uri, MsgErro);
            if (!assinado)
                return false;
            canonico = xsCanonizar(doc.get(), assinado, modo);
        } else {
            xmlUnlinkNode(assinatura);
            try {
                canonico = xsCanonizar(doc.get(), nullptr, modo);
            } catch (...) {
                xmlFreeNode(assinatura);
                throw;
            }
            xmlAddChild(raiz, assinatura);
        }

        QBuffer bufferDigest(&canonico);
        bufferDigest.open(QIODevice::ReadOnly);
        if (digestValue.isEmpty() || !FpDFeSSL->ValidarHashStream(&bufferDigest, digest, digestValue, false)) {
            MsgErro = QStringLiteral("DigestValue não confere. Conteúdo de \"%1\" foi alterado").arg(infElement);
            return false;
        }
        // Checked against the certificate the document carries, never the
        // one configured for signing.
        const QString certificado =
            xsTextoDoNo(xsFilhoDSig(xsFilhoDSig(xsFilhoDSig(assinatura, "KeyInfo"), "X509Data"), "X509Certificate"));
        if (!FpDFeSSL->CarregarCertificadoPublico(certificado)) {
            MsgErro = QStringLiteral("Assinatura recusada: o certificado X509 da assinatura está ausente ou "
                                     "não pôde ser lido.");
            return false;
        }
        QByteArray canonicoSignedInfo = xsCanonizar(doc.get(), signedInfo, modo);
        const QByteArray valor = kv::base64Decodificar(xsTextoDoNo(xsFilhoDSig(assinatura, "SignatureValue")));
        QBuffer bufferSignedInfo(&canonicoSignedInfo);
        bufferSignedInfo.open(QIODevice::ReadOnly);
        if (valor.isEmpty() || !FpDFeSSL->ValidarHashStream(&bufferSignedInfo, digest, valor, true)) {
            MsgErro = QStringLiteral("SignatureValue não confere");
            return false;
        }
        return true;
    };

    bool resultado = false;
    try {
        resultado = verificar();
    } catch (const std::exception &e) {
        MsgErro = kv::mensagemDaExcecao(e);
        resultado = false;
    }
    FpDFeSSL->LiberarCertificado();
    return resultado;
}
