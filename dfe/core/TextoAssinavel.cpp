/*
 * Checks a saved document text in one forward pass and, along the way, builds what a signer needs:
 * the canonical bytes of the signed element, the offset of the parent's end tag and the parent's
 * prefixed namespace declarations. lerTextoAssinavel refuses an empty signed name or an oversized
 * text. TaLeitor::ler then hands each piece of markup to texto, cdata, inicioDeElemento or
 * fimDeElemento. These share a stack of open elements and a list of namespace declarations, which
 * is cut back when an element closes. Canonical bytes are written only while the signed element is
 * open, and any byte outside the accepted form ends the read with nothing.
 */
#include "dfe/core/TextoAssinavel.h"

#include "dfe/core/TRURoXmlDocument.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kv::xmldsig {

namespace {

// What libxml2 writes before the root when it saves a document.
constexpr QByteArrayView taDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Deeper documents go the parser's way, which has its own limit.
constexpr std::size_t taProfundidadeMaxima = 200;

// Byte classes: letters and "_" may start a name; digits, "-" and "." go
// on; in character data every byte that is not plain needs a look.
enum : unsigned char { taInicio = 1, taNome = 2, taEspecialTexto = 4, taEspecialValor = 8 };

// Built at compile time. For example, 'a' gets taInicio|taNome and '7' gets only taNome. A tab is
// plain in text but special in a value, while '"' is special only in a value. Every byte below
// 0x20 other than tab, every byte from 0x80 up, and '<', '&' and '>' are special in both.
constexpr std::array<unsigned char, 256> taTabela = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        unsigned char v = 0;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
            v |= taInicio | taNome;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.')
            v |= taNome;
        if ((c < 0x20 && c != '\t') || c == '<' || c == '&' || c == '>' || c >= 0x80)
            v |= taEspecialTexto;
        if (c < 0x20 || c == '<' || c == '&' || c == '>' || c == '"' || c >= 0x80)
            v |= taEspecialValor;
        t[static_cast<std::size_t>(c)] = v;
    }
    return t;
}();

unsigned char taClasse(char c)
{
    return taTabela[static_cast<unsigned char>(c)];
}

bool taComeca(const char *p, const char *fim, QByteArrayView v)
{
    // True when at least v.size() bytes remain before fim and they equal v. Callers pass the end
    // of whatever range they scan, so a match never reads past it.
    return fim - p >= v.size() && std::memcmp(p, v.data(), static_cast<size_t>(v.size())) == 0;
}

bool taIgual(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), static_cast<size_t>(a.size())) == 0;
}

// Plain byte order with a shorter prefix first: "ab" comes before "abc", and "Z" before "a". It
// sorts attribute names and namespace prefixes, and an empty prefix comes before every other.
bool taMenor(QByteArrayView a, QByteArrayView b)
{
    const int c = std::memcmp(a.data(), b.data(), static_cast<size_t>(std::min(a.size(), b.size())));
    return c < 0 || (c == 0 && a.size() < b.size());
}

// Steps over one character of two to four UTF-8 bytes whose code point XML
// allows; false for anything else (overlong forms, surrogates, U+FFFE,
// U+FFFF, cut sequences).
bool taCaractereLongo(const char *&p, const char *fim)
{
    const auto c = static_cast<unsigned char>(*p);
    int seguintes = 0;
    char32_t cp = 0;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF4 is the last lead byte that
    // can reach U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        seguintes = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        seguintes = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        seguintes = 3;
        cp = c & 0x07;
    } else {
        return false;
    }
    // The lead byte counts in fim - p, so E2 82 at the end gives 2, which is not above 2, and the
    // cut sequence is refused.
    if (fim - p <= seguintes)
        return false;
    for (int i = 1; i <= seguintes; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if ((b & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // E0 80 80 builds 0 and F4 90 80 80 builds 0x110000; both are refused.
    if ((seguintes == 2 && cp < 0x800) || (seguintes == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
        return false;
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
        return false;
    p += seguintes + 1;
    return true;
}

// The canonical text grows in one buffer, written through a pointer.
class TaSaida
{
public:
    void escrever(const char *s, qsizetype n)
    {
        garantir(n);
        std::memcpy(m_p, s, static_cast<size_t>(n));
        m_p += n;
    }
    void escrever(QByteArrayView v) { escrever(v.data(), v.size()); }
    void escrever(char c)
    {
        garantir(1);
        *m_p++ = c;
    }
    void reservar(qsizetype n) { garantir(n); }
    QByteArray terminar()
    {
        // The buffer is longer than what was written, so it is cut to the written length, or to
        // empty when nothing was written.
        m_b.truncate(m_p ? m_p - m_b.data() : 0);
        return std::move(m_b);
    }

private:
    // Grows to twice what the data would then need, with a floor of 4096 bytes. A first write of
    // 10 bytes gives 4096, and needing 5000 more with 3000 used gives 16000. Both pointers start
    // null, so their difference is 0 and the first non-empty write allocates.
    void garantir(qsizetype n)
    {
        if (m_fim - m_p >= n)
            return;
        const qsizetype usado = m_p ? m_p - m_b.data() : 0;
        m_b.resize(std::max<qsizetype>(2 * (usado + n), 4096));
        // The resize may move the data, so both pointers are rebuilt from the offset.
        m_p = m_b.data() + usado;
        m_fim = m_b.data() + m_b.size();
    }

    QByteArray m_b;
    char *m_p = nullptr;
    char *m_fim = nullptr;
};

// Views into the input text, which must outlive the reader; nsDoPai copies them into bytes of its
// own.
struct TaNs
{
    QByteArrayView prefixo; // empty: the default namespace
    QByteArrayView uri;
};

struct TaAtributo
{
    QByteArrayView nome;
    QByteArrayView valor; // as written, escapes included
};

struct TaNivel
{
    QByteArrayView nome;
    std::size_t nsAntes; // declarations in scope before this element's own
};

class TaLeitor
{
public:
    TaLeitor(QByteArrayView texto, QByteArrayView pai, QByteArrayView assinado)
        : m_inicio(texto.data()), m_p(texto.data()), m_fim(texto.data() + texto.size()), m_pai(pai),
          m_assinado(assinado)
    {
    }

    std::optional<TextoAssinavel> ler()
    {
        if (taComeca(m_p, m_fim, taDeclaracao))
            m_p += taDeclaracao.size();
        // An empty text, or anything but '<' right after the optional declaration, is refused.
        if (m_p == m_fim || *m_p != '<')
            return std::nullopt;
        while (m_p < m_fim) {
            bool ok = false;
            if (*m_p != '<')
                ok = texto();
            else if (m_fim - m_p >= 2 && m_p[1] == '/')
                ok = fimDeElemento();
            else if (m_fim - m_p >= 2 && m_p[1] == '!')
                ok = cdata();
            else
                ok = inicioDeElemento();
            if (!ok)
                return std::nullopt;
            // Stopping here leaves any byte after the root's end tag unread, so the check below
            // refuses it.
            if (m_pilha.empty())
                break; // the root is closed
        }
        // Each tracker reaches Fechado only if its element was found and then closed; one still at
        // Ausente means that element never appeared.
        if (m_p != m_fim || !m_pilha.empty() || m_nivelAssinado != Fechado || m_nivelPai != Fechado)
            return std::nullopt;
        m_r.canonico = m_canonico.terminar();
        return std::move(m_r);
    }

private:
    // Values that m_nivelPai and m_nivelAssinado take besides a depth (root 0): the element has
    // not been met yet, or it has been met and closed.
    static constexpr qsizetype Ausente = -1;
    static constexpr qsizetype Fechado = -2;

    bool canonizando() const { return m_nivelAssinado >= 0; }

    void copiar(const char *de, const char *ate) { m_canonico.escrever(de, ate - de); }

    // Character data with the escapes libxml2 writes in text and nothing
    // else, so that saving the parsed text gives these very bytes back. The
    // canonical form has the same escapes, but "&#xD;" for a CR.
    bool texto()
    {
        // Character data outside the root is refused.
        if (m_pilha.empty())
            return false;
        // trecho starts the run not yet copied to the canonical text. It moves past each &#13; so
        // that the reference is replaced rather than copied.
        const char *trecho = m_p;
        while (m_p < m_fim) {
            while (m_p < m_fim && !(taClasse(*m_p) & taEspecialTexto))
                ++m_p;
            if (m_p == m_fim || *m_p == '<')
                break;
            if (static_cast<unsigned char>(*m_p) >= 0x80) {
                if (!taCaractereLongo(m_p, m_fim))
                    return false;
            } else if (taComeca(m_p, m_fim, "&amp;") || taComeca(m_p, m_fim, "&gt;")) {
                // Both start with "&", so the second byte tells them apart: 'a' means the five
                // bytes of &amp;, anything else the four of &gt;.
                m_p += m_p[1] == 'a' ? 5 : 4;
            } else if (taComeca(m_p, m_fim, "&lt;")) {
                m_p += 4;
            } else if (taComeca(m_p, m_fim, "&#13;")) {
                if (canonizando()) {
                    copiar(trecho, m_p);
                    m_canonico.escrever("&#xD;");
                }
                m_p += 5;
                trecho = m_p;
            } else {
                return false; // a raw '>', another reference, a control character
            }
        }
        // Copies the rest of the run, up to the next '<' or the end.
        if (canonizando())
            copiar(trecho, m_p);
        return true;
    }

    // A CDATA section is kept as it is in the saved text and becomes
    // escaped character data in the canonical form.
    bool cdata()
    {
        constexpr QByteArrayView abre = "<![CDATA[";
        // Any other "<!" markup, such as a comment, is refused here.
        if (m_pilha.empty() || !taComeca(m_p, m_fim, abre))
            return false;
        m_p += abre.size();
        const char *inicio = m_p;
        while (m_p < m_fim && !taComeca(m_p, m_fim, "]]>")) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c >= 0x80) {
                if (!taCaractereLongo(m_p, m_fim))
                    return false;
            } else if (c < 0x20 && c != '\t') {
                // No control byte but tab is allowed, so no CR can reach the canonical text and no
                // &#xD; is needed here.
                return false;
            } else {
                ++m_p;
            }
        }
        // An empty section is no node of the parsed tree.
        if (m_p == m_fim || m_p == inicio)
            return false;
        // Example: <![CDATA[a<b]]> becomes a&lt;b.
        if (canonizando()) {
            for (const char *q = inicio; q < m_p; ++q) {
                switch (*q) {
                case '&': m_canonico.escrever("&amp;"); break;
                case '<': m_canonico.escrever("&lt;"); break;
                case '>': m_canonico.escrever("&gt;"); break;
                default: m_canonico.escrever(*q); break;
                }
            }
        }
        m_p += 3;
        return true;
    }

    // Names are ASCII letters, digits, '_', '-' and '.', starting with a letter or '_'; an empty
    // view means no valid name. Element names never take a prefix, so a prefixed element is
    // refused.
    QByteArrayView nome(bool prefixoXmlns)
    {
        const char *inicio = m_p;
        if (m_p == m_fim || !(taClasse(*m_p) & taInicio))
            return {};
        ++m_p;
        while (m_p < m_fim && (taClasse(*m_p) & taNome))
            ++m_p;
        // Only a namespace declaration may carry a prefix ("xmlns:p").
        if (prefixoXmlns && m_p < m_fim && *m_p == ':' && taIgual(QByteArrayView(inicio, m_p - inicio), "xmlns")) {
            ++m_p;
            const char *prefixo = m_p;
            if (m_p == m_fim || !(taClasse(*m_p) & taInicio))
                return {};
            while (m_p < m_fim && (taClasse(*m_p) & taNome))
                ++m_p;
            // Refuses every prefix that starts with "xml", including xml and xmlns themselves.
            if (taComeca(prefixo, m_p, "xml"))
                return {};
        }
        return QByteArrayView(inicio, m_p - inicio);
    }

    // An attribute value with the escapes libxml2 writes in attributes.
    bool valorAtributo()
    {
        // Leaves m_p on the closing quote, which the caller steps over; without a quote the end of
        // the text is reached and the result is false. A tab or other control byte, a raw '>', and
        // any reference but the seven listed are refused.
        while (m_p < m_fim) {
            while (m_p < m_fim && !(taClasse(*m_p) & taEspecialValor))
                ++m_p;
            if (m_p == m_fim || *m_p == '"')
                break;
            if (static_cast<unsigned char>(*m_p) >= 0x80) {
                if (!taCaractereLongo(m_p, m_fim))
                    return false;
                continue;
            }
            if (*m_p != '&')
                return false;
            qsizetype n = 0;
            for (QByteArrayView ref : {QByteArrayView("&amp;"), QByteArrayView("&lt;"), QByteArrayView("&gt;"),
                                       QByteArrayView("&quot;"), QByteArrayView("&#10;"), QByteArrayView("&#13;"),
                                       QByteArrayView("&#9;")})
                if (taComeca(m_p, m_fim, ref))
                    n = ref.size();
            if (n == 0)
                return false;
            m_p += n;
        }
        return m_p < m_fim;
    }

    // libxml2 writes a namespace name as it is, between double quotes.
    static bool uriSimples(QByteArrayView uri)
    {
        // An empty value, as in xmlns="", is refused, as is any blank, control, non-ASCII, '&',
        // '<' or '>' byte. A '"' cannot occur, because the value stopped at it.
        if (uri.isEmpty())
            return false;
        for (char ch : uri) {
            const auto c = static_cast<unsigned char>(ch);
            if (c <= 0x20 || c >= 0x7F || c == '&' || c == '<' || c == '>')
                return false;
        }
        return true;
    }

    // The canonical text of a value saved by libxml2: the same escapes but
    // ">" itself and hexadecimal character references.
    void valorCanonico(QByteArrayView v)
    {
        // Example: a&gt;b&#9;c becomes a>b&#x9;c, while &amp;, &lt; and &quot; are copied as
        // written.
        const char *p = v.data();
        const char *fim = p + v.size();
        const char *trecho = p;
        while (const char *amp = static_cast<const char *>(std::memchr(p, '&', static_cast<size_t>(fim - p)))) {
            p = amp;
            QByteArrayView troca;
            qsizetype tamanho = 0;
            if (taComeca(p, fim, "&gt;")) {
                troca = ">";
                tamanho = 4;
            } else if (taComeca(p, fim, "&#10;")) {
                troca = "&#xA;";
                tamanho = 5;
            } else if (taComeca(p, fim, "&#13;")) {
                troca = "&#xD;";
                tamanho = 5;
            } else if (taComeca(p, fim, "&#9;")) {
                troca = "&#x9;";
                tamanho = 4;
            }
            // Any other reference is kept: step one byte past its '&' and go on searching.
            if (tamanho == 0) {
                ++p;
                continue;
            }
            copiar(trecho, p);
            m_canonico.escrever(troca);
            p += tamanho;
            trecho = p;
        }
        copiar(trecho, fim);
    }

    void atributosCanonicos()
    {
        // Names are unique, since this is checked as they are read, and namespace declarations are
        // kept apart, so sorting the names alone gives the canonical order.
        if (m_atributos.size() > 1)
            std::sort(m_atributos.begin(), m_atributos.end(),
                      [](const TaAtributo &a, const TaAtributo &b) { return taMenor(a.nome, b.nome); });
        for (const TaAtributo &a : m_atributos) {
            m_canonico.escrever(' ');
            m_canonico.escrever(a.nome);
            m_canonico.escrever("=\"");
            valorCanonico(a.valor);
            m_canonico.escrever('"');
        }
    }

    // The namespaces in scope now: the nearest declaration of each prefix,
    // the default one first, then by prefix.
    std::vector<TaNs> nsEmEscopo() const
    {
        std::vector<TaNs> r;
        // Walking from the newest declaration, the first one of each prefix wins. With xmlns="a"
        // on an outer element and xmlns="b" on an inner one, only b is kept.
        for (auto it = m_ns.rbegin(); it != m_ns.rend(); ++it) {
            const bool visto =
                std::any_of(r.begin(), r.end(), [&](const TaNs &n) { return taIgual(n.prefixo, it->prefixo); });
            if (!visto)
                r.push_back(*it);
        }
        // The empty prefix sorts first.
        std::sort(r.begin(), r.end(), [](const TaNs &a, const TaNs &b) { return taMenor(a.prefixo, b.prefixo); });
        return r;
    }

    static QByteArray declaracaoNs(const TaNs &n)
    {
        // Example: prefix p with uri urn:x gives ` xmlns:p="urn:x"`, and an empty prefix gives `
        // xmlns="urn:x"`.
        QByteArray r(" xmlns");
        if (!n.prefixo.isEmpty())
            r.append(':').append(n.prefixo);
        return r.append("=\"").append(n.uri).append('"');
    }

    bool inicioDeElemento()
    {
        ++m_p;
        const QByteArrayView nomeElemento = nome(false);
        // An existing signature is removed by the signer first.
        if (nomeElemento.isEmpty() || taIgual(nomeElemento, "Signature"))
            return false;
        // Declarations this element adds are pushed after this size and dropped again when it
        // closes.
        const std::size_t nsAntes = m_ns.size();
        m_atributos.clear();
        bool temAtributo = false;
        while (true) {
            if (m_p == m_fim)
                return false;
            if (*m_p == '>') {
                ++m_p;
                break;
            }
            // Exactly one space must come before each attribute; other blanks and self-closed tags
            // such as <a/> are refused.
            if (*m_p != ' ')
                return false;
            ++m_p;
            const QByteArrayView nomeAtributo = nome(true);
            if (nomeAtributo.isEmpty() || !taComeca(m_p, m_fim, "=\""))
                return false;
            m_p += 2;
            const char *inicioValor = m_p;
            if (!valorAtributo())
                return false;
            const QByteArrayView valor(inicioValor, m_p - inicioValor);
            // Steps over the closing quote that valorAtributo stopped on.
            ++m_p;
            if (taIgual(nomeAtributo, "xmlns") ||
                taComeca(nomeAtributo.data(), nomeAtributo.data() + nomeAtributo.size(), "xmlns:")) {
                // libxml2 writes declarations before attributes; below the
                // signed element none is declared.
                if (temAtributo || canonizando() || !uriSimples(valor))
                    return false;
                // xmlns gives the empty prefix, and xmlns:p takes its prefix from byte 6 on.
                const QByteArrayView prefixo = nomeAtributo.size() > 5 ? nomeAtributo.sliced(6) : QByteArrayView();
                // A prefix declared twice on one element is refused; a prefix declared on an
                // ancestor may be declared again here.
                for (std::size_t i = nsAntes; i < m_ns.size(); ++i)
                    if (taIgual(m_ns[i].prefixo, prefixo))
                        return false;
                m_ns.push_back({prefixo, valor});
            } else {
                for (const TaAtributo &a : m_atributos)
                    if (taIgual(a.nome, nomeAtributo))
                        return false;
                m_atributos.push_back({nomeAtributo, valor});
                temAtributo = true;
            }
        }
        if (m_pilha.size() >= taProfundidadeMaxima)
            return false;
        // Depth of this element, the root being 0.
        const auto nivel = static_cast<qsizetype>(m_pilha.size());
        m_pilha.push_back({nomeElemento, nsAntes});

        // Only the first match counts; with an empty parent name that is the root. The default
        // namespace is left out of nsDoPai.
        if (m_nivelPai == Ausente && (m_pai.isEmpty() ? nivel == 0 : taIgual(nomeElemento, m_pai))) {
            m_nivelPai = nivel;
            for (const TaNs &n : nsEmEscopo())
                if (!n.prefixo.isEmpty())
                    m_r.nsDoPai.append(declaracaoNs(n));
        }
        if (m_nivelAssinado == Ausente && taIgual(nomeElemento, m_assinado)) {
            // The whole document is canonicalised when the root is signed.
            if (nivel == 0)
                return false;
            m_nivelAssinado = nivel;
            // Reserves the rest of the input plus some room. Escapes and declarations may still
            // make the text grow, and garantir handles that.
            m_canonico.reservar((m_fim - m_p) + 256);
            m_canonico.escrever('<');
            m_canonico.escrever(nomeElemento);
            // As the apex of the canonical text, the signed element carries every namespace in
            // scope, both its own and its ancestors'.
            for (const TaNs &n : nsEmEscopo())
                m_canonico.escrever(declaracaoNs(n));
            atributosCanonicos();
            m_canonico.escrever('>');
        } else if (canonizando()) {
            m_canonico.escrever('<');
            m_canonico.escrever(nomeElemento);
            atributosCanonicos();
            m_canonico.escrever('>');
        }
        return true;
    }

    bool fimDeElemento()
    {
        const char *inicio = m_p;
        m_p += 2;
        const QByteArrayView nomeElemento = nome(false);
        // The end tag must name the open element and close right after its name, with no blank.
        if (m_pilha.empty() || !taIgual(nomeElemento, m_pilha.back().nome) || m_p == m_fim || *m_p != '>')
            return false;
        ++m_p;
        const auto nivel = static_cast<qsizetype>(m_pilha.size()) - 1;
        // Copied before the level check, so the signed element's own end tag is part of the
        // canonical text and nothing after it is.
        if (canonizando())
            copiar(inicio, m_p);
        if (nivel == m_nivelAssinado)
            m_nivelAssinado = Fechado;
        if (nivel == m_nivelPai) {
            // Offset of the end tag's '<' from the start of the text.
            m_r.fimDoPai = inicio - m_inicio;
            m_nivelPai = Fechado;
        }
        // Drops the declarations made by the element being closed.
        m_ns.resize(m_pilha.back().nsAntes);
        m_pilha.pop_back();
        return true;
    }

    const char *m_inicio;
    const char *m_p;
    const char *m_fim;
    QByteArrayView m_pai;
    QByteArrayView m_assinado;
    qsizetype m_nivelPai = Ausente;
    qsizetype m_nivelAssinado = Ausente;
    std::vector<TaNivel> m_pilha;
    std::vector<TaNs> m_ns;
    std::vector<TaAtributo> m_atributos;
    TaSaida m_canonico;
    TextoAssinavel m_r;
};

} // namespace

std::optional<TextoAssinavel> lerTextoAssinavel(QByteArrayView texto, QByteArrayView pai, QByteArrayView assinado)
{
    // Larger texts are refused by the parser with a message of its own.
    if (assinado.isEmpty() || texto.size() > kv::xml::TamanhoMaximoPadrao)
        return std::nullopt;
    // The reader keeps views into texto and lives only for this call; the returned canonical bytes
    // and declarations are copies of its own.
    return TaLeitor(texto, pai, assinado).ler();
}

} // namespace kv::xmldsig
