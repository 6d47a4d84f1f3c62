#include "dfe/core/TDFeSSLXmlSignLibXml2.h"

#include "dfe/core/DFeUtil.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/TRURoDFe.h"
#include "dfe/core/TRURoXmlDocument.h"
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

XsDoc xsLer(const QByteArray &texto)
{
    xmlResetLastError();
    return XsDoc(xmlReadMemory(texto.constData(), static_cast<int>(texto.size()), nullptr, nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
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

QString xsConteudo(xmlNodePtr inicio, const char *nome)
{
    xmlNodePtr no = xsLocalizar(inicio, QString::fromLatin1(nome));
    if (!no)
        return QString();
    xmlChar *c = xmlNodeGetContent(no);
    const QString r = xsTexto(c).trimmed();
    xmlFree(c);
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

    const QString uri =
        ExtrairURIReferencia(xml, docElement, IdAttr.isEmpty() ? QStringLiteral("Id") : IdAttr);

    XsDoc doc = xsLer(xml.toUtf8());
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

    QString resultado = QString::fromUtf8(xsGravar(doc.get()));
    if (declaracaoIncluida)
        resultado = kv::removerDeclaracaoXml(resultado);
    // Safe only because the signed content is written without line breaks:
    // the writers turn them into their line-break marker.
    resultado.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
    resultado.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    resultado.remove(QLatin1Char('\n'));
    return resultado;
}

bool TDFeSSLXmlSignLibXml2::Validar(const QString &ConteudoXML, const QString &ArqSchema, QString &MsgErro)
{
    inicializar();
    MsgErro.clear();

    XsDoc doc = xsLer(ConteudoXML.toUtf8());
    if (!doc || !xmlDocGetRootElement(doc.get())) {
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

bool TDFeSSLXmlSignLibXml2::ValidarAssinatura(const QString &ConteudoXML, QString &MsgErro,
                                              const QString &infElement, const QString &SignatureNode,
                                              const QString &SelectionNamespaces)
{
    inicializar();
    MsgErro.clear();
    QString nomeAssinatura = SignatureNode;
    QString nsAssinatura = SelectionNamespaces;
    AjustarNomeAssinatura(nomeAssinatura, nsAssinatura);

    XsDoc doc = xsLer(ConteudoXML.toUtf8());
    if (!doc) {
        MsgErro = xsTextoErro(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\""));
        return false;
    }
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

    bool resultado = false;
    try {
        xmlBufferPtr buffer = xmlBufferCreate();
        xmlNodeDump(buffer, doc.get(), assinatura, 0, 0);
        const QString textoAssinatura =
            QString::fromUtf8(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
        xmlBufferFree(buffer);

        xmlNodePtr referencia = xsLocalizar(assinatura, QStringLiteral("Reference"));
        xmlChar *atributo = referencia ? xmlGetProp(referencia, xsX("URI")) : nullptr;
        const QString uri = xsTexto(atributo);
        xmlFree(atributo);
        const QByteArray digestValue = kv::base64Decodificar(xsConteudo(assinatura, "DigestValue"));
        const TSSLDgst digest = ObterDigestAssinatura(textoAssinatura);
        const TSSLC14NMode modo = FpDFeSSL->SSLC14NMode;

        QByteArray canonico;
        if (!uri.isEmpty()) {
            canonico = xsCanonizarElemento(doc.get(), infElement, modo);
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
        } else {
            FpDFeSSL->CarregarCertificadoPublico(xsConteudo(assinatura, "X509Certificate"));
            QByteArray canonicoSignedInfo = xsCanonizarElemento(doc.get(), QStringLiteral("SignedInfo"), modo);
            const QByteArray valor = kv::base64Decodificar(xsConteudo(assinatura, "SignatureValue"));
            QBuffer bufferSignedInfo(&canonicoSignedInfo);
            bufferSignedInfo.open(QIODevice::ReadOnly);
            resultado = !valor.isEmpty() && FpDFeSSL->ValidarHashStream(&bufferSignedInfo, digest, valor, true);
            if (!resultado)
                MsgErro = QStringLiteral("SignatureValue não confere");
        }
    } catch (const std::exception &e) {
        MsgErro = kv::mensagemDaExcecao(e);
        resultado = false;
    }
    FpDFeSSL->LiberarCertificado();
    return resultado;
}
