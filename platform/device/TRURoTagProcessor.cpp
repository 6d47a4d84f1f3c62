/*
 * Replaces registered formatting tags in a text with the owner's translations. AddTags stores each
 * group's tags in lower case, grupoDe finds the first group holding a tag, and
 * DecodificarTagsFormatacao scans for "<...>" and sends each match to the single or block
 * callback. A block's content is decoded on its own first.
 */
#include "platform/device/TRURoTagProcessor.h"

void TRURoTagProcessor::AddTags(const QStringList &tags, const QString &ajuda, bool bloco)
{
    Grupo g{{}, ajuda, bloco};
    // Stored lower case so the lowered slice of the text finds them in any case.
    for (const QString &t : tags)
        g.tags << t.toLower();
    m_grupos.push_back(std::move(g));
}

const TRURoTagProcessor::Grupo *TRURoTagProcessor::grupoDe(const QString &tag) const
{
    for (const Grupo &g : m_grupos)
        if (g.tags.contains(tag))
            return &g;
    return nullptr;
}

QString TRURoTagProcessor::DecodificarTagsFormatacao(const QString &texto) const
{
    QString saida;
    qsizetype i = 0;
    while (i < texto.size()) {
        const qsizetype abre = texto.indexOf(u'<', i);
        if (abre < 0) {
            saida += texto.mid(i);
            break;
        }
        saida += texto.mid(i, abre - i);
        const qsizetype fecha = texto.indexOf(u'>', abre);
        if (fecha < 0) {
            saida += texto.mid(abre);
            break;
        }
        const QString tag = texto.mid(abre, fecha - abre + 1).toLower();
        const Grupo *g = grupoDe(tag);
        if (!g) {
            // Not a registered tag: its "<" stays and the scan goes on after it.
            saida += u'<';
            i = abre + 1;
            continue;
        }
        if (!g->bloco) {
            // Without a callback the tag simply disappears.
            saida += OnTraduzirTag ? OnTraduzirTag(tag) : QString();
            i = fecha + 1;
            continue;
        }
        const QString fechamento = QStringLiteral("</") + tag.mid(1);
        // The first closing tag after the opening one ends the block, e.g. "<ce>" pairs with the
        // next "</ce>".
        const qsizetype fim = texto.indexOf(fechamento, fecha + 1, Qt::CaseInsensitive);
        if (fim < 0) {
            i = fecha + 1;  // an opening tag without its closing one is dropped
            continue;
        }
        const QString conteudo = DecodificarTagsFormatacao(texto.mid(fecha + 1, fim - fecha - 1));
        saida += OnTraduzirTagBloco ? OnTraduzirTagBloco(tag, conteudo) : conteudo;
        // The scan resumes past the closing tag.
        i = fim + fechamento.size();
    }
    return saida;
}

QStringList TRURoTagProcessor::Ajuda() const
{
    QStringList linhas;
    for (const Grupo &g : m_grupos)
        linhas << g.ajuda + QStringLiteral(": ") + g.tags.join(u' ');
    return linhas;
}
