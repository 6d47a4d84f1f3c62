// The loading map of a return to suppliers: a file produced outside the
// system, read as untrusted input.

#include "purchasing/returns/DevolucaoFornecedor.h"

#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "dfe/core/ERURoXmlException.h"
#include "dfe/core/TRURoXmlDocument.h"
#include "platform/db/Exceptions.h"

#include <QVariantList>

#include <libxml/tree.h>

#include <memory>

namespace kv {

namespace {

// The map is a short list of products: 2000 of them stay far below this.
constexpr qint64 TamanhoMaximoMapa = 4LL * 1024 * 1024;

// Returns the text content of the first element child named `nome`, or empty when the parent is
// null or has no such child. The string libxml2 allocates is copied into the QString before
// xmlFree releases it.
QString textoFilhoMapa(xmlNode *pai, const char *nome)
{
    for (xmlNode *n = pai ? pai->children : nullptr; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST nome) == 0) {
            xmlChar *t = xmlNodeGetContent(n);
            const QString s = QString::fromUtf8(reinterpret_cast<const char *>(t));
            xmlFree(t);
            return s;
        }
    }
    return {};
}

QString linhaMapa(const QStringList &colunas)
{
    return colunas.join(QLatin1Char('|'));
}

// A border row: '+' at both ends around Replica(c, 124).
QString molduraMapa(QChar c)
{
    return QLatin1Char('+') + Replica(c, 124) + QLatin1Char('+');
}

// Ok/Kelvora lines: four columns left-aligned, the last two centred.
QString linhaProdutoMapa(const QString &a, const QString &b, const QString &c)
{
    // The name is cut to 55 characters before padding, and the three trailing columns are blank.
    return linhaMapa({Alinha(a, 12, QStringLiteral("e"), false), Alinha(b, 8, QStringLiteral("e"), false),
                      Alinha(c.left(55), 55, QStringLiteral("e"), false), Alinha(QString(), 28, QStringLiteral("e"), false),
                      Alinha(QString(), 8, QStringLiteral("c"), false), Alinha(QString(), 9, QStringLiteral("c"), false)});
}

} // namespace

// Each failure to read the file throws an Exception whose text names `arquivo` and the reason. An
// unknown product does not throw; it is counted in `criticas` instead.
MapaCarregamento LeMapaCarregamento(const QByteArray &conteudo, const QString &arquivo, int empresa)
{
    const auto recusa = [&](const QString &motivo) {
        return Exception(QStringLiteral("Não foi possível ler o arquivo \"") + arquivo + QStringLiteral("\": ") + motivo);
    };
    if (!xml::garantirLibXml2())
        throw recusa(QStringLiteral("leitor de XML indisponível."));
    xmlDoc *bruto = nullptr;
    try {
        // The content is read through lerTextoRecebido with TamanhoMaximoMapa as its limit, and
        // its ERURoXmlException becomes the same kind of refusal.
        bruto = xml::lerTextoRecebido(conteudo, nullptr, TamanhoMaximoMapa);
    } catch (const ERURoXmlException &e) {
        throw recusa(e.message());
    }
    if (!bruto)
        throw recusa(QStringLiteral("o conteúdo não é um XML válido."));
    // From here on, the unique_ptr frees the document on every exit, including the throws below.
    const std::unique_ptr<xmlDoc, void (*)(xmlDoc *)> doc(bruto, xmlFreeDoc);

    MapaCarregamento m;
    QStringList critica;
    xmlNode *raiz = xmlDocGetRootElement(doc.get());
    if (!raiz || xmlStrcmp(raiz->name, BAD_CAST "MAPA") != 0)
        throw recusa(QStringLiteral("o elemento MAPA não foi encontrado."));
    m.numero = textoFilhoMapa(raiz, "NUMCAR");
    m.emissao = textoFilhoMapa(raiz, "DTEMISS");
    critica << Replica(QLatin1Char('='), 126);
    critica << QStringLiteral("1-CARREGAMENTO: ") + m.numero + QLatin1Char('-') + m.emissao;

    QList<xmlNode *> produtos;
    bool achou = false;
    for (xmlNode *n = raiz->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        // The products are the first PRODUTO element and its following siblings.
        if (!achou && xmlStrcmp(n->name, BAD_CAST "PRODUTO") != 0)
            continue;
        // `achou` never resets, so once the first PRODUTO is met, every later element sibling is
        // taken as a product, whatever its name.
        achou = true;
        produtos << n;
        // The count is checked while the products are collected, so a map with more than
        // MaximoProdutosMapa products is refused before any database lookup.
        if (produtos.size() > MaximoProdutosMapa)
            throw recusa(QStringLiteral("o mapa tem mais de %1 produtos.").arg(MaximoProdutosMapa));
    }

    critica << molduraMapa(QLatin1Char('='));
    critica << linhaMapa({Alinha(QStringLiteral("3-PRODUTO"), 12, QStringLiteral("e"), false),
                          Alinha(QStringLiteral("CÓD"), 8, QStringLiteral("e"), false),
                          Alinha(QStringLiteral("DESCRIÇÃO"), 55, QStringLiteral("e"), false),
                          Alinha(QStringLiteral("QT"), 47, QStringLiteral("e"), false)});
    critica << molduraMapa(QLatin1Char('='));
    for (xmlNode *p : produtos) {
        bool ok = false;
        const QString textoCodigo = textoFilhoMapa(p, "CODPROD").trimmed();
        const int codigo = textoCodigo.toInt(&ok);
        // A code that is not an integer becomes "0". A valid one loses its surrounding spaces and
        // leading zeros, so "00123" is looked up as "123".
        const QString codigoArquivo = QString::number(ok ? codigo : 0);
        const QString nome = textoFilhoMapa(p, "NOMEPROD");
        // The codes of every supplier of the company take part.
        const QVariantList achado = RetornaValor(
            QStringLiteral("select procod, prodes, uvecod, proref, fpecodproforn from fpe join pro on procod = fpeprocod "
                           "join uve on uveprocod = procod and uvetipo = 'P' where fpeempparcod = :0 and "
                           "fpecodproforn = :1 limit 1"),
            QVariantList{empresa, codigoArquivo}).toList();
        // A product counts as found only when the lookup returns a code above zero. `limit 1`
        // keeps one row when several suppliers share the code.
        if (achado.value(0).toInt() > 0) {
            critica << linhaProdutoMapa(QStringLiteral("Ok"), codigoArquivo, nome);
            critica << linhaProdutoMapa(QStringLiteral("Kelvora"), achado.value(0).toString(), achado.value(1).toString());
            ItemCarregamento i;
            i.produto = achado.value(0).toInt();
            i.descricao = achado.value(1).toString();
            i.referencia = achado.value(3).toString();
            i.codFornecedor = achado.value(4).toString();
            i.qtde = TextoParaValor(textoFilhoMapa(p, "QUANT"));
            m.itens << i;
        } else {
            critica << linhaMapa({Alinha(QStringLiteral("NAO CADASTR"), 12, QStringLiteral("e"), false),
                                  Alinha(codigoArquivo, 8, QStringLiteral("e"), false),
                                  Alinha(nome.left(55), 55, QStringLiteral("e"), false), Replica(QLatin1Char('*'), 47)});
            ++m.criticas;
        }
        critica << molduraMapa(QLatin1Char('-'));
    }
    critica << molduraMapa(QLatin1Char('='));
    critica << QStringLiteral("NÚMERO DE CRÍTICAS ENCONTRADAS: ") + QString::number(m.criticas);
    m.critica = critica.join(QLatin1Char('\n'));
    // A single unknown product empties the item list, so the map yields all of its products or
    // none, while `critica` still reports every line.
    if (m.criticas > 0)
        m.itens.clear();
    return m;
}

} // namespace kv
