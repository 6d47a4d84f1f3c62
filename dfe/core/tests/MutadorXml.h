#pragma once
// The mutations of the fuzz runs over fiscal XML readers: a text cut,
// spans dropped or repeated, characters replaced, element texts swapped
// for awkward values, tags renamed, a prolog put in front (document type
// and entity declarations among them) and markup inserted before a tag
// (comments, processing instructions, CDATA sections, entity references).
// Each reader's test gives the values, fragments, prologs and tag names of
// its own layout; the run is deterministic for a seed.

#include <QString>

#include <random>
#include <span>

namespace kv::test {

class MutadorXml
{
public:
    struct Listas
    {
        std::span<const char *const> valores;
        std::span<const char *const> fragmentos;
        std::span<const char *const> prologos;
        std::span<const char *const> nomes;
    };

    MutadorXml(unsigned semente, Listas listas) : m_rng(semente), m_listas(listas) {}

    // One to four mutations of the text.
    QString mutar(const QString &original)
    {
        QString t = original;
        const int vezes = 1 + sortear(4);
        for (int i = 0; i < vezes && !t.isEmpty(); ++i)
            mutarUmaVez(t);
        return t;
    }

private:
    int sortear(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }
    qsizetype posicao(const QString &t) { return t.isEmpty() ? 0 : static_cast<qsizetype>(m_rng() % t.size()); }
    QString um(std::span<const char *const> lista) { return QString::fromUtf8(lista[m_rng() % lista.size()]); }

    void mutarUmaVez(QString &t)
    {
        switch (sortear(8)) {
        case 0: // truncated
            t.truncate(posicao(t));
            break;
        case 1: // a span dropped
            t.remove(posicao(t), 1 + sortear(64));
            break;
        case 2: { // a span repeated
            const qsizetype de = posicao(t);
            t.insert(posicao(t), t.mid(de, 1 + sortear(200)));
            break;
        }
        case 3: { // one character replaced
            static const QString paleta = QStringLiteral("<>&\"'/=;:xX0129.,- \n][!?");
            t[posicao(t)] = paleta.at(sortear(static_cast<int>(paleta.size())));
            break;
        }
        case 4: { // an element's text replaced
            const qsizetype fim = t.indexOf(QLatin1Char('>'), posicao(t));
            const qsizetype proximo = fim < 0 ? -1 : t.indexOf(QLatin1Char('<'), fim);
            if (proximo > fim)
                t.replace(fim + 1, proximo - fim - 1, um(m_listas.valores));
            break;
        }
        case 5: { // a tag renamed
            const QString de = QLatin1Char('<') + um(m_listas.nomes);
            const qsizetype p = t.indexOf(de, posicao(t));
            if (p >= 0)
                t.replace(p, de.size(), QLatin1Char('<') + um(m_listas.nomes));
            break;
        }
        case 6: // a prolog in front
            t.prepend(um(m_listas.prologos));
            break;
        default: { // markup inserted before a tag
            const qsizetype p = t.indexOf(QLatin1Char('<'), posicao(t));
            t.insert(p < 0 ? t.size() : p, um(m_listas.fragmentos));
            break;
        }
        }
    }

    std::mt19937 m_rng;
    Listas m_listas;
};

} // namespace kv::test
