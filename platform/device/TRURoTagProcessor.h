#pragma once
// Formatting tags in texts sent to a printer ("<n>bold</n>", "<ce>title</ce>",
// "</linha_simples>"): tags are registered in groups, single or block, and
// translated through two callbacks of the owner: one for a single tag, one
// for a block tag with its content.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TRURoTagProcessor
{
public:
    // Registers the tags (as "<n>" or "</linha_simples>", any case) of one
    // group with its help text. Block tags take a content up to their
    // closing tag ("</" + name).
    void AddTags(const QStringList &tags, const QString &ajuda, bool bloco);

    // The single-tag callback: the text that replaces the tag.
    std::function<QString(const QString &tag)> OnTraduzirTag;
    // The block callback: the text that replaces the tag, its content and
    // its closing tag; the content comes already translated.
    std::function<QString(const QString &tag, const QString &conteudo)> OnTraduzirTagBloco;

    // The text with every registered tag translated (tags matched without
    // regard to case and handed over in lower case); a block tag without
    // its closing tag is removed; unregistered tags stay as they are.
    QString DecodificarTagsFormatacao(const QString &texto) const;

    // One line per group: its help text and its tags.
    QStringList Ajuda() const;

private:
    struct Grupo {
        QStringList tags;
        QString ajuda;
        bool bloco;
    };
    const Grupo *grupoDe(const QString &tag) const;

    std::vector<Grupo> m_grupos;
};
