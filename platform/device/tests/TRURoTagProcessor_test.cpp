// Formatting tags through the two callbacks: single tags, blocks with
// their translated content, tags in any case, an unclosed block and tags
// nobody registered.
#include "platform/device/TRURoTagProcessor.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(TRURoTagProcessorTest, TagsAreTranslatedThroughTheCallbacksAndUnknownOnesStay)
{
    // One group of single tags and one of block tags, each under the name that Ajuda reports.
    TRURoTagProcessor p;
    // The last argument sets the group's kind: false replaces each tag alone through
    // OnTraduzirTag, true passes an opening tag and the text up to its closing tag to
    // OnTraduzirTagBloco.
    p.AddTags({"<n>", "</n>", "</linha_simples>"}, QStringLiteral("caracter"), false);
    p.AddTags({"<ce>", "<ean13>"}, QStringLiteral("bloco"), true);
    QStringList simples;
    p.OnTraduzirTag = [&](const QString &tag) {
        simples << tag;
        return tag == QStringLiteral("</linha_simples>") ? QStringLiteral("----") : u'{' + tag.mid(1, tag.size() - 2) + u'}';
    };
    // Gets the opening tag in lower case and content whose single tags were already translated
    // ("Titulo {n}X{/n}").
    p.OnTraduzirTagBloco = [](const QString &tag, const QString &conteudo) {
        return u'[' + tag + u':' + conteudo + u']';
    };
    struct Caso {
        QString texto;
        QString esperado;
    } casos[] = {
        {"a<N>b</n>c", "a{n}b{/n}c"},
        {"</LINHA_SIMPLES>", "----"},
        {"<ce>Titulo <n>X</n></ce>!", "[<ce>:Titulo {n}X{/n}]!"},
        {"<CE>x</Ce>", "[<ce>:x]"},
        {"<ce>sem fim", "sem fim"},
        {"<b>nao registrada</b> 1 < 2 >", "<b>nao registrada</b> 1 < 2 >"},
        {"<ean13>7891234567895</ean13>", "[<ean13>:7891234567895]"},
        {"a < b", "a < b"},
    };
    // Case is ignored and tags reach the callbacks lower-cased; an unclosed block drops its
    // opening tag and keeps the text; unregistered tags and stray "<" or ">" stay as written.
    for (const Caso &c : casos)
        EXPECT_EQ(p.DecodificarTagsFormatacao(c.texto), c.esperado) << c.texto.toStdString();
    // One line per group, in registration order, as "group: tags".
    EXPECT_EQ(p.Ajuda(), QStringList({"caracter: <n> </n> </linha_simples>", "bloco: <ce> <ean13>"}));
}

} // namespace
