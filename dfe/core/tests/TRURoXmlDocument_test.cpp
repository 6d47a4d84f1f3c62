/*
 * Exercises TRURoXmlDocument and its node, list, attribute and namespace wrappers through their
 * public calls: building trees, serialising them under different save options, loading text or
 * bytes into them and looking nodes up by name. Each test starts from a fresh document. Nodes are
 * reached through Root() and the Children(), Attributes() and Namespaces() lists. GetXml() applies
 * the document's save options, while a node's GetOuterXml() does not. A refused load is expected
 * to raise ERURoXmlException and to leave the previous tree in place.
 */
#include "dfe/core/TRURoXmlDocument.h"

#include "tests/support/QtPrinters.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

// Namespace URI used as the default namespace of the NFe roots built below; the expected texts
// spell it out literally.
const QString nsNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

TEST(TRURoXmlDocument, SaveOptionsDecideDeclarationAndEmptyTags)
{
    struct Caso
    {
        const char *nome;
        std::set<int> opcoes;
        int valor;
        const char *esperado;
    };
    // GetSaveOptionsValue() folds the option set into one integer, as OR-ing bit flags would: {1,
    // 32} gives 33 and {2, 4} gives 6. The first set keeps the declaration and writes an empty
    // root as a self-closing tag. The second drops the declaration and writes an explicit closing
    // tag.
    const Caso casos[] = {
        {"default", {1, 32}, 33,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>\n"},
        {"writer", {2, 4}, 6, "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"></NFe>\n"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The two-argument constructor builds the root in a default namespace, which GetXml prints
        // as an xmlns attribute.
        TRURoXmlDocument doc(QStringLiteral("NFe"), nsNFe);
        doc.SaveOptions = c.opcoes;
        EXPECT_EQ(doc.GetSaveOptionsValue(), c.valor);
        EXPECT_EQ(doc.GetXml(), QString::fromUtf8(c.esperado));
    }
}

TEST(TRURoXmlDocument, NewDocumentHasDefaultOptionsAndNoRoot)
{
    TRURoXmlDocument doc;
    // A default-constructed document uses options value 33, the same as the "default" case above,
    // and has no root, so GetXml yields only the declaration line.
    EXPECT_EQ(doc.GetSaveOptionsValue(), 33);
    EXPECT_EQ(doc.Root(), nullptr);
    EXPECT_EQ(doc.GetXml(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
}

TEST(TRURoXmlDocument, SetContentEscapesTextAndKeepsOnlyTheCdataBody)
{
    struct Caso
    {
        const char *conteudo;
        const char *esperado;
        int filhosListados;
    };
    // SetContent escapes &, < and > but leaves double quotes and non-ASCII letters as they are. A
    // CDATA section inside the text keeps only that section and drops the text around it. An
    // unclosed section runs to the end and is closed on output. The last field counts what
    // Children() lists: plain text adds no child, a CDATA section adds one.
    const Caso casos[] = {
        {"x & y", "<a>x &amp; y</a>\n", 0},
        {"<b>\"ok\"</b>", "<a>&lt;b&gt;\"ok\"&lt;/b&gt;</a>\n", 0},
        {"antes<![CDATA[http://q?p=1&x=<2>]]>depois", "<a><![CDATA[http://q?p=1&x=<2>]]></a>\n", 1},
        {"<![CDATA[sem fim", "<a><![CDATA[sem fim]]></a>\n", 1},
        {"ação", "<a>ação</a>\n", 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.conteudo);
        TRURoXmlDocument doc(QStringLiteral("a"));
        // No declaration and explicit closing tags, so each expected text is just the root element
        // and a newline.
        doc.SaveOptions = {TRURoXmlDocument::XML_SAVE_NO_DECL, TRURoXmlDocument::XML_SAVE_NO_EMPTY};
        doc.Root()->SetContent(QString::fromUtf8(c.conteudo));
        EXPECT_EQ(doc.GetXml(), QString::fromUtf8(c.esperado));
        EXPECT_EQ(doc.Root()->Children().GetCount(), c.filhosListados);
    }
}

TEST(TRURoXmlDocument, SetContentTwiceAppends)
{
    TRURoXmlDocument doc(QStringLiteral("a"));
    doc.Root()->SetContent(QStringLiteral("um"));
    doc.Root()->SetContent(QStringLiteral("dois"));
    // A second SetContent adds to the existing text rather than replacing it: "um" then "dois"
    // reads back as "umdois".
    EXPECT_EQ(doc.Root()->GetContent(), QStringLiteral("umdois"));
}

TEST(TRURoXmlDocument, FindComparesWholeNamesAndFindByLocalNameIgnoresPrefix)
{
    // Written elements carry their prefix in the name itself.
    TRURoXmlDocument doc(QStringLiteral("NFe"));
    TRURoXmlNode *raiz = doc.Root();
    raiz->AddChild(QStringLiteral("infNFe"));
    TRURoXmlNode *assinatura = raiz->AddChild(QStringLiteral("ds:Signature"));
    raiz->AddChild(QStringLiteral("x:infNFe"));
    const TRURoXMLNodeList &filhos = raiz->Children();
    // Find matches the full qualified name, case included, so "Signature" misses "ds:Signature"
    // and "infnfe" misses "infNFe". The ByLocalName variants strip the prefix, so
    // FindAllByLocalName("infNFe") sees both "infNFe" and "x:infNFe" while FindAll sees one.
    // FindAll with no match returns an empty container, not an error.
    EXPECT_EQ(filhos.Find(QStringLiteral("Signature")), nullptr);
    EXPECT_EQ(filhos.FindByLocalName(QStringLiteral("Signature")), assinatura);
    EXPECT_EQ(filhos.Find(QStringLiteral("ds:Signature")), assinatura);
    EXPECT_EQ(filhos.Find(QStringLiteral("infnfe")), nullptr);
    EXPECT_EQ(filhos.FindAll(QStringLiteral("infNFe")).size(), 1u);
    EXPECT_EQ(filhos.FindAllByLocalName(QStringLiteral("infNFe")).size(), 2u);
    EXPECT_TRUE(filhos.FindAll(QStringLiteral("nada")).empty());

    // A parsed prefixed element is found by its local name as well.
    TRURoXmlDocument lido;
    // A parsed element with a declared prefix is matched by its local name just like one built
    // with the prefix in its name.
    lido.LoadFromXml(QStringLiteral("<NFe><ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/></NFe>"));
    EXPECT_NE(lido.Root()->Children().FindByLocalName(QStringLiteral("Signature")), nullptr);
}

TEST(TRURoXmlDocument, LocalNameIsTheNameAfterTheFirstColon)
{
    TRURoXmlDocument doc;
    const TRURoXmlNodePtr simples = doc.CreateElement(QStringLiteral("infNFe"));
    // Only the first colon separates prefix from local name: "a:b:c" has local name "b:c", and a
    // name with no colon is its own local name.
    const TRURoXmlNodePtr prefixado = doc.CreateElement(QStringLiteral("a:b:c"));
    EXPECT_EQ(simples->GetLocalName(), QStringLiteral("infNFe"));
    EXPECT_EQ(prefixado->GetLocalName(), QStringLiteral("b:c"));
}

TEST(TRURoXmlDocument, LoadedIndentationShowsAsTextChildren)
{
    TRURoXmlDocument doc;
    // Whitespace between elements is kept on load, so the children are text, b, text, c, text,
    // five in all, and text nodes report the name "text".
    doc.LoadFromXml(QStringLiteral("<a>\n  <b>1</b>\n  <c/>\n</a>"));
    const TRURoXMLNodeList &filhos = doc.Root()->Children();
    EXPECT_EQ(filhos.GetCount(), 5);
    EXPECT_EQ(filhos.GetItem(1)->GetName(), QStringLiteral("b"));
    EXPECT_EQ(filhos.GetItem(0)->GetName(), QStringLiteral("text"));
    // An index past the end returns nullptr instead of raising.
    EXPECT_EQ(filhos.GetItem(99), nullptr);
}

TEST(TRURoXmlDocument, LoadingReplacesTheWholeTree)
{
    TRURoXmlDocument doc(QStringLiteral("velho"));
    doc.Root()->AddChild(QStringLiteral("filho"))->SetContent(QStringLiteral("x"));
    // Loading discards the old root and its children. The new root has a single element child
    // because the source has no whitespace between its tags.
    doc.LoadFromXml(QStringLiteral("<novo a=\"1\"><b>2</b></novo>"));
    ASSERT_NE(doc.Root(), nullptr);
    EXPECT_EQ(doc.Root()->GetName(), QStringLiteral("novo"));
    EXPECT_EQ(doc.Root()->Children().GetCount(), 1);
    EXPECT_EQ(doc.Root()->Attributes().Find(QStringLiteral("a"))->GetContent(), QStringLiteral("1"));
    doc.LoadFromXml(QStringLiteral("<terceiro/>"));
    EXPECT_EQ(doc.Root()->GetName(), QStringLiteral("terceiro"));
    EXPECT_EQ(doc.Root()->Children().GetCount(), 0);
}

TEST(TRURoXmlDocument, ParseErrorRaisesAndKeepsTheTree)
{
    TRURoXmlDocument doc;
    doc.LoadFromXml(QStringLiteral("<a><b/></a>"));
    // A mismatched closing tag raises, and the tree from the earlier successful load is still
    // there with its b child.
    EXPECT_THROW(doc.LoadFromXml(QStringLiteral("<a><b></a>")), ERURoXmlException);
    ASSERT_NE(doc.Root(), nullptr);
    EXPECT_EQ(doc.Root()->Children().GetItem(0)->GetName(), QStringLiteral("b"));
    try {
        // Text that is not XML at all also raises, with a non-empty message.
        doc.LoadFromXml(QStringLiteral("nada de xml"));
        FAIL();
    } catch (const ERURoXmlException &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST(TRURoXmlDocument, ReceivedTextOutsideTheLimitsIsRefusedAndTheTreeKept)
{
    // Builds niveis nested a elements, e.g. 2 gives <a><a></a></a>, to probe the nesting limit.
    const auto aninhado = [](int niveis) {
        return QString(QStringLiteral("<a>")).repeated(niveis) + QString(QStringLiteral("</a>")).repeated(niveis);
    };
    TRURoXmlDocument doc;
    doc.TamanhoMaximo = 64;
    // TamanhoMaximo is a byte limit: "<b>" plus 57 characters plus "</b>" is 3 + 57 + 4 = 64,
    // exactly at the limit, and it loads both as QString and as UTF-8 bytes.
    const QString noLimite = QStringLiteral("<b>") + QString(57, QLatin1Char('x')) + QStringLiteral("</b>");
    ASSERT_EQ(noLimite.size(), 64);
    doc.LoadFromXml(noLimite);
    doc.LoadFromXml(noLimite.toUtf8());

    struct Caso
    {
        const char *nome;
        QString texto;
        QString mensagem;
    };
    // Each case must be refused with its exact message in both load forms. The second case is 60
    // characters as a QString, but each é takes two bytes in UTF-8, so it is 3 + 106 + 4 = 113
    // bytes and the limit is judged on that size. A DOCTYPE is refused whatever the size.
    const Caso casos[] = {
        {"one byte over the limit", noLimite + QLatin1Char(' '),
         QStringLiteral("Documento XML maior que o limite de 64 bytes não é aceito.")},
        {"over the limit only as UTF-8", QStringLiteral("<b>") + QString(53, QChar(0xE9)) + QStringLiteral("</b>"),
         QStringLiteral("Documento XML maior que o limite de 64 bytes não é aceito.")},
        {"document type", QStringLiteral("<!DOCTYPE b><b/>"),
         QStringLiteral("Documento XML com declaração de tipo (DOCTYPE) não é aceito: documentos fiscais e "
                        "respostas de serviço não a usam.")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        for (bool bytes : {false, true}) {
            try {
                bytes ? doc.LoadFromXml(c.texto.toUtf8()) : doc.LoadFromXml(c.texto);
                ADD_FAILURE() << "carregou";
            } catch (const ERURoXmlException &e) {
                EXPECT_EQ(e.message(), c.mensagem);
            }
            // After every refusal the root is still the b element from the last accepted load.
            ASSERT_NE(doc.Root(), nullptr);
            EXPECT_EQ(doc.Root()->GetName(), QStringLiteral("b"));
        }
    }

    // With the default size limit, 200 levels of nesting load while 300 exceed the 256-level limit
    // named in the message.
    doc.TamanhoMaximo = kv::xml::TamanhoMaximoPadrao;
    doc.LoadFromXml(aninhado(200));
    try {
        doc.LoadFromXml(aninhado(300));
        ADD_FAILURE() << "carregou 300 níveis";
    } catch (const ERURoXmlException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Documento XML com mais de 256 níveis de elementos não é aceito."));
    }
}

TEST(TRURoXmlDocument, UnicodeTextLoadsWhateverItsDeclarationSays)
{
    TRURoXmlDocument doc;
    // A QString is already decoded, so its ISO-8859-1 declaration does not change the text. A byte
    // array is decoded by the declared encoding and must yield the same text.
    doc.LoadFromXml(QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Ação</a>"));
    EXPECT_EQ(doc.Root()->GetContent(), QString::fromUtf8("Ação"));
    doc.LoadFromXml(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>A\xe7\xe3o</a>"));
    EXPECT_EQ(doc.Root()->GetContent(), QString::fromUtf8("Ação"));
}

TEST(TRURoXmlDocument, AttributesAreReplacedInPlace)
{
    TRURoXmlDocument doc(QStringLiteral("det"));
    doc.SaveOptions = {TRURoXmlDocument::XML_SAVE_NO_DECL};
    TRURoXmlAttribute *a = doc.Root()->SetAttribute(QStringLiteral("nItem"), QStringLiteral("1"));
    // Setting an existing attribute updates the same attribute object: the returned pointer is
    // unchanged and the count stays at one. The value is stored raw and escaped only when written.
    EXPECT_EQ(doc.Root()->SetAttribute(QStringLiteral("nItem"), QStringLiteral("2 & 3")), a);
    EXPECT_EQ(doc.Root()->Attributes().GetCount(), 1);
    EXPECT_EQ(a->GetContent(), QStringLiteral("2 & 3"));
    EXPECT_EQ(doc.GetXml(), QStringLiteral("<det nItem=\"2 &amp; 3\"/>\n"));
}

TEST(TRURoXmlDocument, NamespaceDeclarationsAndTheirErrors)
{
    TRURoXmlDocument doc(QStringLiteral("NFe"));
    doc.SaveOptions = {TRURoXmlDocument::XML_SAVE_NO_DECL};
    TRURoXmlNode *raiz = doc.Root();
    raiz->AddNamespace(nsNFe);
    // The prefix is trimmed, so " xsi " declares xmlns:xsi, while the call with no prefix declares
    // the default namespace.
    raiz->AddNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral(" xsi "));
    EXPECT_EQ(raiz->Namespaces().GetCount(), 2);
    EXPECT_EQ(doc.GetXml(), QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>\n"));

    struct Caso
    {
        QString uri;
        QString prefixo;
        const char *mensagem;
    };
    // A blank URI raises, and so does reusing the prefix xsi for another URI. Neither failed call
    // adds a declaration, so the count stays at two.
    const Caso erros[] = {
        {QStringLiteral("  "), QString(), "Erro Namespace não pode ser vazio ou nulo"},
        {QStringLiteral("http://outro"), QStringLiteral("xsi"), "Erro ao adicionar namespace"},
    };
    for (const Caso &c : erros) {
        try {
            raiz->AddNamespace(c.uri, c.prefixo);
            ADD_FAILURE() << c.mensagem;
        } catch (const ERURoXmlException &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
    }
    EXPECT_EQ(raiz->Namespaces().GetCount(), 2);
}

TEST(TRURoXmlDocument, WrapperNeedsDocumentAndNode)
{
    TRURoXmlDocument doc;
    try {
        // The node wrapper checks its document before its node, so with both null the document
        // message is the one raised.
        TRURoXmlNode n(nullptr, nullptr);
        FAIL();
    } catch (const ERURoXmlException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("XmlDocument não pode ser nulo."));
    }
    try {
        TRURoXmlNode n(&doc, nullptr);
        FAIL();
    } catch (const ERURoXmlException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("XmlNode não pode ser nulo."));
    }
}

TEST(TRURoXmlDocument, BuiltTreeSerialisesAndRoundTrips)
{
    TRURoXmlDocument doc;
    doc.SaveOptions = {TRURoXmlDocument::XML_SAVE_NO_DECL, TRURoXmlDocument::XML_SAVE_NO_EMPTY};
    // SetRoot returns the installed root as a raw pointer, while CreateElement hands over an
    // owning TRURoXmlNodePtr.
    TRURoXmlNode *raiz = doc.SetRoot(doc.CreateElement(QStringLiteral("NFe"), nsNFe));
    TRURoXmlNode *inf = raiz->AddChild(QStringLiteral("infNFe"));
    inf->SetAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
    inf->AddChild(QStringLiteral("cUF"))->SetContent(QStringLiteral("35"));
    inf->AddChild(QStringLiteral("vazio"));
    // Appending a null node changes nothing and returns nullptr.
    EXPECT_EQ(raiz->AppendChild(nullptr), nullptr);
    const QString xml = doc.GetXml();
    EXPECT_EQ(xml, QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\">"
                                  "<cUF>35</cUF><vazio></vazio></infNFe></NFe>\n"));
    // GetOuterXml ignores the document's save options: the empty element is self-closing here,
    // while GetXml above wrote <vazio></vazio>.
    EXPECT_EQ(inf->GetOuterXml(), QStringLiteral("<infNFe versao=\"4.00\"><cUF>35</cUF><vazio/></infNFe>"));

    TRURoXmlDocument lido;
    lido.LoadFromXml(xml);
    // The serialised text loads back. The nested Find chain works because the output has no
    // whitespace between tags, and the xmlns attribute comes back as one namespace declaration.
    const TRURoXmlNode *cuf = lido.Root()->Children().Find(QStringLiteral("infNFe"))->Children().Find(QStringLiteral("cUF"));
    ASSERT_NE(cuf, nullptr);
    EXPECT_EQ(cuf->GetContent(), QStringLiteral("35"));
    EXPECT_EQ(lido.Root()->Namespaces().GetCount(), 1);
}

// A document keeps its names once: a node built in another document is
// taken over with its names, and stays whole after that document is gone.
TEST(TRURoXmlDocument, NodeOfAnotherDocumentOutlivesIt)
{
    TRURoXmlDocument destino(QStringLiteral("lote"));
    destino.SaveOptions = {TRURoXmlDocument::XML_SAVE_NO_DECL, TRURoXmlDocument::XML_SAVE_NO_EMPTY};
    {
        auto origem = std::make_unique<TRURoXmlDocument>();
        TRURoXmlNodePtr nota = origem->CreateElement(QStringLiteral("NFe"), nsNFe);
        nota->AddChild(QStringLiteral("infNFe"))->SetAttribute(QStringLiteral("Id"), QStringLiteral("N1"));
        TRURoXmlNode *anexada = destino.Root()->AppendChild(std::move(nota));
        ASSERT_NE(anexada, nullptr);
        origem.reset();
        // The source document is already destroyed when the appended node gains a child, and both
        // its old and new content must still serialise below.
        anexada->AddChild(QStringLiteral("obs"))->SetContent(QStringLiteral("x"));
        auto outra = std::make_unique<TRURoXmlDocument>();
        TRURoXmlNodePtr raiz = outra->CreateElement(QStringLiteral("retorno"));
        raiz->AddChild(QStringLiteral("cStat"))->SetContent(QStringLiteral("100"));
        TRURoXmlDocument segundo;
        // Copying SaveOptions gives the second document the same no-declaration, explicit-closing
        // output.
        segundo.SaveOptions = destino.SaveOptions;
        segundo.SetRoot(std::move(raiz));
        outra.reset();
        EXPECT_EQ(segundo.GetXml(), QStringLiteral("<retorno><cStat>100</cStat></retorno>\n"));
    }
    EXPECT_EQ(destino.GetXml(), QStringLiteral("<lote><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                               "<infNFe Id=\"N1\"></infNFe><obs>x</obs></NFe></lote>\n"));
    // After Clear there is no root and GetXml returns an empty string, without even the
    // declaration.
    destino.Clear();
    EXPECT_EQ(destino.GetXml(), QString());
}

TEST(TRURoXmlDocument, SetRootAndClearFreeThePreviousRoot)
{
    TRURoXmlDocument doc(QStringLiteral("a"));
    doc.SaveOptions = {TRURoXmlDocument::XML_SAVE_NO_DECL};
    // SetRoot replaces the root built by the constructor, so only b is written.
    doc.SetRoot(doc.CreateElement(QStringLiteral("b")));
    EXPECT_EQ(doc.GetXml(), QStringLiteral("<b/>\n"));
    doc.Clear();
    EXPECT_EQ(doc.Root(), nullptr);
    EXPECT_EQ(doc.GetXml(), QString());
}

} // namespace
