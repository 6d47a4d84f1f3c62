#pragma once
// The official schemas as the tests read them: the shortest text each
// simple element accepts, by its path of element names from a global
// element ("NFe/infNFe/ide/cUF"), and sample documents holding every
// element of a schema, so that a reader fills every field of its model and
// a writer writes every group it has.
//
// Only what the NF-e schema packages use is understood: named and inline
// types, sequences and choices, element references, restrictions with
// length, minLength, enumeration and pattern facets, and the pattern syntax
// of those files (alternatives, groups, classes, escapes, quantifiers).

#include "dfe/core/TRURoFormatoCampo.h"
#include "dfe/core/TRURoXmlWriter.h"
#include "dfe/nfe/tests/ApoioNFeTeste.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace nfeteste::xsd {

// The shortest text a simple element takes, and the shortest one that is
// not empty (what it must have whenever it is written).
struct Limite
{
    static constexpr int kNunca = INT_MAX / 4;
    int minimo;
    int minimoNaoVazio;
};

// A pattern of the schema read piece by piece: the fewest characters of a
// matching text, and of a matching text that is not empty (what an element
// left out when empty must have when it is written), or one matching text
// (the last alternative of every choice, a digit or letter of every class,
// each repetition at least once), which keeps amounts away from zero and
// dates valid.
class Padrao
{
public:
    explicit Padrao(const QString &texto) : m_t(texto) {}

    // (fewest characters, fewest characters of a text that is not empty)
    std::pair<int, int> minimos()
    {
        m_i = 0;
        const Parte p = alternativas();
        return {p.minimo, p.minimoNaoVazio};
    }

    QString exemplo()
    {
        m_i = 0;
        return alternativas().exemplo;
    }

private:
    static constexpr int kNunca = Limite::kNunca;

    struct Parte
    {
        int minimo;
        int minimoNaoVazio;
        QString exemplo;
    };

    // The alternatives up to ")" or the end.
    Parte alternativas()
    {
        Parte r = sequencia();
        while (m_i < m_t.size() && m_t[m_i] == u'|') {
            ++m_i;
            const Parte outra = sequencia();
            r.minimo = std::min(r.minimo, outra.minimo);
            r.minimoNaoVazio = std::min(r.minimoNaoVazio, outra.minimoNaoVazio);
            r.exemplo = outra.exemplo;
        }
        return r;
    }

    Parte sequencia()
    {
        Parte r{0, kNunca, QString()};
        int umNaoVazio = kNunca;
        while (m_i < m_t.size() && m_t[m_i] != u'|' && m_t[m_i] != u')') {
            const Parte a = atomo();
            const auto [de, ate] = quantificador();
            r.minimo += a.minimo * de;
            if (ate > 0)
                umNaoVazio = std::min(umNaoVazio, std::max(a.minimoNaoVazio, a.minimo * de));
            const int vezes = ate == 0 ? 0 : std::max(de, 1);
            for (int k = 0; k < vezes; ++k)
                r.exemplo += a.exemplo;
        }
        // Never empty: its shortest text; else one piece made not empty.
        r.minimoNaoVazio = r.minimo > 0 ? r.minimo : umNaoVazio;
        return r;
    }

    Parte atomo()
    {
        const QChar c = m_t[m_i++];
        if (c == u'(') {
            Parte r = alternativas();
            if (m_i >= m_t.size() || m_t[m_i] != u')')
                throw std::runtime_error("padrão sem ')': " + m_t.toStdString());
            ++m_i;
            return r;
        }
        if (c == u'[')
            return {1, 1, QString(classe())};
        if (c == u'\\')
            return {1, 1, QString(escape())};
        if (c == u'.')
            return {1, 1, QStringLiteral("A")};
        return {1, 1, QString(c)};
    }
    // After "\": one character, or a category "\p{..}".
    QChar escape()
    {
        const QChar c = m_t[m_i++];
        if (c == u'p' || c == u'P') {
            m_i = m_t.indexOf(u'}', m_i) + 1;
            return u'A';
        }
        if (c == u'd')
            return u'1';
        if (c == u's')
            return u' ';
        if (c == u'w' || c == u'i' || c == u'c')
            return u'A';
        return c;
    }

    // After "[": the class up to its "]", and the member a sample takes: a
    // non-zero digit, a capital, a small letter, zero or else the first.
    QChar classe()
    {
        QString membros;
        bool negada = false;
        if (m_i < m_t.size() && m_t[m_i] == u'^') {
            negada = true;
            ++m_i;
        }
        while (m_i < m_t.size() && m_t[m_i] != u']') {
            if (m_t[m_i] == u'-' && m_i + 1 < m_t.size() && m_t[m_i + 1] == u'[') {
                // A subtraction "-[...]": what it takes away is left alone.
                ++m_i;
                ++m_i;
                classe();
                continue;
            }
            QChar de = m_t[m_i++];
            if (de == u'\\')
                de = escape();
            QChar ate = de;
            if (m_i + 1 < m_t.size() && m_t[m_i] == u'-' && m_t[m_i + 1] != u']' && m_t[m_i + 1] != u'[') {
                ++m_i;
                ate = m_t[m_i++];
                if (ate == u'\\')
                    ate = escape();
            }
            for (char16_t u = de.unicode(); u <= ate.unicode() && membros.size() < 512; ++u)
                membros += QChar(u);
        }
        ++m_i;
        if (negada)
            return u'A';
        for (const QString &preferidos : {QStringLiteral("123456789"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                                          QStringLiteral("abcdefghijklmnopqrstuvwxyz"), QStringLiteral("0")})
            for (QChar p : preferidos)
                if (membros.contains(p))
                    return p;
        return membros.isEmpty() ? QChar(u'A') : membros.front();
    }

    std::pair<int, int> quantificador()
    {
        if (m_i >= m_t.size())
            return {1, 1};
        const QChar c = m_t[m_i];
        if (c == u'?' || c == u'*') {
            ++m_i;
            return {0, INT_MAX};
        }
        if (c == u'+') {
            ++m_i;
            return {1, INT_MAX};
        }
        if (c != u'{')
            return {1, 1};
        const qsizetype fim = m_t.indexOf(u'}', m_i);
        const QString dentro = m_t.mid(m_i + 1, fim - m_i - 1);
        m_i = fim + 1;
        const QStringList partes = dentro.split(u',');
        const int de = partes.front().toInt();
        const int ate = partes.size() == 1 ? de : partes.back().isEmpty() ? INT_MAX : partes.back().toInt();
        return {de, ate};
    }

    QString m_t;
    qsizetype m_i = 0;
};

inline std::pair<int, int> minimosDoPadrao(const QString &padrao)
{
    return Padrao(padrao).minimos();
}

class Schema
{
public:
    // The files of the schema package, with everything they include.
    explicit Schema(const QStringList &arquivos, const QString &pasta = pastaSchemas()) : m_pasta(pasta)
    {
        for (const QString &a : arquivos)
            carregar(a);
    }
    ~Schema()
    {
        for (xmlDocPtr d : m_docs)
            xmlFreeDoc(d);
    }
    Schema(const Schema &) = delete;
    Schema &operator=(const Schema &) = delete;

    // The shortest texts of every simple element below the global element
    // `raiz`, by path; a path declared more than once (in the alternatives
    // of a choice) keeps each of its declarations.
    std::map<QString, std::vector<Limite>> minimos(const QString &raiz) const
    {
        std::map<QString, std::vector<Limite>> r;
        percorrer(global(raiz), QString(), 0, r);
        return r;
    }

    // A document of the global element `raiz` in the NF-e namespace holding
    // every element once, optional ones included, and the element at the
    // path `repetido` that many times. Each choice and each list of codes
    // is taken in turn, starting at `rodada`, so that consecutive rounds,
    // and the repetitions within one, go through all their alternatives.
    // `fixos` gives the text of elements, by the end of their path
    // ("IBSCBS/CST"), whose type admits codes the reader does not know.
    QString exemplo(const QString &raiz, int rodada, const QString &repetido = QString(), int vezes = 1,
                    const std::map<QString, QString> &fixos = {}) const
    {
        Exemplo e{rodada, repetido, vezes, fixos, {}, QString()};
        gerarElemento(e, global(raiz), QString(), 0, true);
        return e.xml;
    }

private:
    struct Exemplo
    {
        int rodada;
        QString repetido;
        int repeticoes;
        std::map<QString, QString> fixos;
        std::map<QString, int> vezes;
        QString xml;
        int escolher(const QString &onde, int quantas)
        {
            return (rodada + vezes[onde]++) % quantas;
        }
    };

    static bool eh(xmlNodePtr no, const char *nome)
    {
        return no && no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, BAD_CAST nome);
    }

    static QString atributo(xmlNodePtr no, const char *nome)
    {
        xmlChar *v = xmlGetProp(no, BAD_CAST nome);
        const QString r = v ? QString::fromUtf8(reinterpret_cast<const char *>(v)) : QString();
        xmlFree(v);
        return r;
    }

    static QString semPrefixo(const QString &nome) { return nome.mid(nome.indexOf(u':') + 1); }
    static QString prefixo(const QString &nome)
    {
        const qsizetype i = nome.indexOf(u':');
        return i < 0 ? QString() : nome.left(i);
    }

    static std::vector<xmlNodePtr> filhos(xmlNodePtr no)
    {
        std::vector<xmlNodePtr> r;
        for (xmlNodePtr f = no ? no->children : nullptr; f; f = f->next)
            if (f->type == XML_ELEMENT_NODE)
                r.push_back(f);
        return r;
    }

    static xmlNodePtr filho(xmlNodePtr no, const char *nome)
    {
        for (xmlNodePtr f : filhos(no))
            if (eh(f, nome))
                return f;
        return nullptr;
    }

    void carregar(const QString &arquivo)
    {
        if (m_carregados.contains(arquivo))
            return;
        m_carregados.insert(arquivo);
        const QByteArray caminho = QFile::encodeName(m_pasta + QLatin1Char('/') + arquivo);
        xmlDocPtr doc = xmlReadFile(caminho.constData(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        if (!doc)
            throw std::runtime_error("schema não lido: " + caminho.toStdString());
        m_docs.push_back(doc);
        for (xmlNodePtr no : filhos(xmlDocGetRootElement(doc))) {
            const QString nome = atributo(no, "name");
            if (eh(no, "include"))
                carregar(atributo(no, "schemaLocation"));
            else if (eh(no, "simpleType"))
                m_simples[nome] = no;
            else if (eh(no, "complexType"))
                m_complexos[nome] = no;
            else if (eh(no, "element"))
                m_globais[nome] = no;
        }
    }

    xmlNodePtr global(const QString &nome) const
    {
        const auto it = m_globais.find(nome);
        if (it == m_globais.end())
            throw std::runtime_error("elemento global ausente: " + nome.toStdString());
        return it->second;
    }

    static Limite minimoEmbutido(const QString &tipo)
    {
        static const std::map<QString, int> tamanhos = {
            {QStringLiteral("string"), 0},     {QStringLiteral("normalizedString"), 0},
            {QStringLiteral("token"), 0},      {QStringLiteral("anyURI"), 0},
            {QStringLiteral("base64Binary"), 0}, {QStringLiteral("hexBinary"), 0},
            {QStringLiteral("date"), 10},      {QStringLiteral("dateTime"), 19},
            {QStringLiteral("gYearMonth"), 7}, {QStringLiteral("gYear"), 4},
            {QStringLiteral("time"), 8},
        };
        const auto it = tamanhos.find(semPrefixo(tipo));
        const int m = it == tamanhos.end() ? 1 : it->second;
        return {m, std::max(m, 1)};
    }

    Limite minimoDoTipo(const QString &tipo) const
    {
        if (prefixo(tipo) == u"xs")
            return minimoEmbutido(tipo);
        const auto it = m_simples.find(semPrefixo(tipo));
        return it == m_simples.end() ? Limite{0, 1} : minimoTipoSimples(it->second);
    }

    // Each step of a derivation narrows the one before: the shortest text is
    // the largest of the bounds its facets set.
    Limite minimoTipoSimples(xmlNodePtr tipo) const
    {
        xmlNodePtr restricao = filho(tipo, "restriction");
        if (!restricao)
            return {0, 1};
        Limite m{0, 1};
        if (const QString base = atributo(restricao, "base"); !base.isEmpty())
            m = minimoDoTipo(base);
        else if (xmlNodePtr interno = filho(restricao, "simpleType"))
            m = minimoTipoSimples(interno);
        const auto elevar = [&m](Limite outro) {
            m.minimo = std::max(m.minimo, outro.minimo);
            m.minimoNaoVazio = std::max(m.minimoNaoVazio, outro.minimoNaoVazio);
        };
        std::optional<Limite> enumeracao, padrao;
        const auto menor = [](std::optional<Limite> &atual, Limite outro) {
            if (!atual)
                atual = outro;
            atual->minimo = std::min(atual->minimo, outro.minimo);
            atual->minimoNaoVazio = std::min(atual->minimoNaoVazio, outro.minimoNaoVazio);
        };
        // The length of binary values counts bytes, written as Base64 or hex.
        const QString base = semPrefixo(atributo(restricao, "base"));
        const auto caracteres = [&base](int bytes) {
            return base == u"base64Binary" ? (bytes + 2) / 3 * 4 : base == u"hexBinary" ? bytes * 2 : bytes;
        };
        for (xmlNodePtr f : filhos(restricao)) {
            const QString valor = atributo(f, "value");
            const int n = int(valor.size());
            if (eh(f, "length") || eh(f, "minLength"))
                elevar({caracteres(valor.toInt()), std::max(caracteres(valor.toInt()), 1)});
            else if (eh(f, "enumeration"))
                menor(enumeracao, {n, n == 0 ? Limite::kNunca : n});
            else if (eh(f, "pattern"))
                menor(padrao, {minimosDoPadrao(valor).first, minimosDoPadrao(valor).second});
        }
        if (enumeracao)
            elevar(*enumeracao);
        if (padrao)
            elevar(*padrao);
        return m;
    }

    // The declaration an element reference names; nothing for the
    // signature, which has a schema of its own.
    xmlNodePtr declaracao(xmlNodePtr elemento) const
    {
        const QString ref = atributo(elemento, "ref");
        if (ref.isEmpty())
            return elemento;
        if (!prefixo(ref).isEmpty())
            return nullptr;
        return global(ref);
    }

    // An element as both walks take it: its declaration, name and path,
    // type name and complex type (null for a simple one).
    struct Declarado
    {
        xmlNodePtr no;
        QString nome;
        QString caminho;
        QString tipo;
        xmlNodePtr complexo;
    };

    // Nothing for the signature (another schema's) and below a depth no
    // NF-e layout reaches.
    std::optional<Declarado> declarado(xmlNodePtr elemento, const QString &acima, int profundidade) const
    {
        elemento = declaracao(elemento);
        if (!elemento || profundidade > 40)
            return std::nullopt;
        Declarado d{elemento, atributo(elemento, "name"), QString(), atributo(elemento, "type"),
                    filho(elemento, "complexType")};
        d.caminho = (acima.isEmpty() ? QString() : acima + QLatin1Char('/')) + d.nome;
        if (!d.tipo.isEmpty() && prefixo(d.tipo) != u"xs") {
            if (prefixo(d.tipo) == u"ds")
                return std::nullopt;
            if (const auto it = m_complexos.find(semPrefixo(d.tipo)); it != m_complexos.end())
                d.complexo = it->second;
        }
        return d;
    }

    void percorrer(xmlNodePtr elemento, const QString &acima, int profundidade,
                   std::map<QString, std::vector<Limite>> &r) const
    {
        const std::optional<Declarado> d = declarado(elemento, acima, profundidade);
        if (!d)
            return;
        if (d->complexo)
            percorrerGrupo(d->complexo, d->caminho, profundidade, r);
        else if (xmlNodePtr simples = filho(d->no, "simpleType"))
            r[d->caminho].push_back(minimoTipoSimples(simples));
        else if (!d->tipo.isEmpty())
            r[d->caminho].push_back(minimoDoTipo(d->tipo));
    }

    void percorrerGrupo(xmlNodePtr grupo, const QString &caminho, int profundidade,
                        std::map<QString, std::vector<Limite>> &r) const
    {
        for (xmlNodePtr f : filhos(grupo)) {
            if (eh(f, "element"))
                percorrer(f, caminho, profundidade + 1, r);
            else if (eh(f, "sequence") || eh(f, "choice") || eh(f, "all"))
                percorrerGrupo(f, caminho, profundidade, r);
        }
    }

    // A text of the simple type: a code of its list in turn, else a text
    // of its pattern fitted into its length bounds.
    QString amostraTipoSimples(Exemplo &e, xmlNodePtr tipo, const QString &onde) const
    {
        xmlNodePtr restricao = filho(tipo, "restriction");
        if (!restricao)
            return QStringLiteral("1");
        QStringList codigos;
        QString padrao;
        int minimo = 0, maximo = INT_MAX;
        for (xmlNodePtr f : filhos(restricao)) {
            const QString valor = atributo(f, "value");
            if (eh(f, "enumeration"))
                codigos.append(valor);
            else if (eh(f, "pattern") && padrao.isEmpty())
                padrao = valor;
            else if (eh(f, "length"))
                minimo = maximo = valor.toInt();
            else if (eh(f, "minLength"))
                minimo = valor.toInt();
            else if (eh(f, "maxLength"))
                maximo = valor.toInt();
        }
        if (!codigos.isEmpty())
            return codigos.at(e.escolher(onde, int(codigos.size())));
        QString texto;
        if (!padrao.isEmpty()) {
            texto = Padrao(padrao).exemplo();
        } else if (const QString base = atributo(restricao, "base"); prefixo(base) == u"xs") {
            texto = amostraEmbutida(base);
        } else if (const auto it = m_simples.find(semPrefixo(base)); it != m_simples.end()) {
            texto = amostraTipoSimples(e, it->second, onde);
        }
        while (texto.size() < minimo)
            texto += u'A';
        return texto.left(maximo);
    }

    static QString amostraEmbutida(const QString &tipo)
    {
        static const std::map<QString, QString> amostras = {
            {QStringLiteral("ID"), QStringLiteral("ID1")},
            {QStringLiteral("date"), QStringLiteral("2025-01-31")},
            {QStringLiteral("dateTime"), QStringLiteral("2025-01-31T10:20:30-03:00")},
            {QStringLiteral("gYearMonth"), QStringLiteral("2025-01")},
            {QStringLiteral("gYear"), QStringLiteral("2025")},
            {QStringLiteral("time"), QStringLiteral("10:20:30")},
        };
        const auto it = amostras.find(semPrefixo(tipo));
        return it == amostras.end() ? QStringLiteral("1") : it->second;
    }

    QString amostra(Exemplo &e, xmlNodePtr declarado, const QString &onde) const
    {
        if (xmlNodePtr simples = filho(declarado, "simpleType"))
            return amostraTipoSimples(e, simples, onde);
        const QString tipo = atributo(declarado, "type");
        if (prefixo(tipo) == u"xs")
            return amostraEmbutida(tipo);
        if (const auto it = m_simples.find(semPrefixo(tipo)); it != m_simples.end())
            return amostraTipoSimples(e, it->second, onde);
        return QStringLiteral("1");
    }

    static QString escapar(const QString &s)
    {
        return s.toHtmlEscaped();
    }

    void gerarElemento(Exemplo &e, xmlNodePtr elemento, const QString &acima, int profundidade, bool raiz) const
    {
        const std::optional<Declarado> d = declarado(elemento, acima, profundidade);
        if (!d)
            return;
        const QString &nome = d->nome;
        const QString &caminho = d->caminho;
        const xmlNodePtr complexo = d->complexo;
        const int vezes = caminho == e.repetido ? e.repeticoes : 1;
        for (int k = 0; k < vezes; ++k) {
            e.xml += QLatin1Char('<') + nome;
            if (raiz)
                e.xml += QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
            if (complexo) {
                for (xmlNodePtr a : filhos(complexo)) {
                    if (!eh(a, "attribute"))
                        continue;
                    const QString valor = amostra(e, a, caminho + QStringLiteral("/@") + atributo(a, "name"));
                    e.xml += QLatin1Char(' ') + atributo(a, "name") + QStringLiteral("=\"") + escapar(valor) +
                             QLatin1Char('"');
                }
                e.xml += QLatin1Char('>');
                gerarGrupo(e, complexo, caminho, profundidade);
            } else {
                QString valor = amostra(e, d->no, caminho);
                for (const auto &[fim, fixo] : e.fixos)
                    if (caminho == fim || caminho.endsWith(QLatin1Char('/') + fim))
                        valor = fixo;
                e.xml += QLatin1Char('>') + escapar(valor);
            }
            e.xml += QStringLiteral("</") + nome + QLatin1Char('>');
        }
    }

    void gerarGrupo(Exemplo &e, xmlNodePtr grupo, const QString &caminho, int profundidade) const
    {
        std::vector<xmlNodePtr> partes;
        for (xmlNodePtr f : filhos(grupo))
            if (eh(f, "element") || eh(f, "sequence") || eh(f, "choice") || eh(f, "all"))
                partes.push_back(f);
        if (eh(grupo, "choice") && !partes.empty()) {
            xmlNodePtr escolhida =
                partes[std::size_t(e.escolher(caminho + QStringLiteral("/#escolha"), int(partes.size())))];
            partes = {escolhida};
        }
        for (xmlNodePtr f : partes) {
            if (eh(f, "element"))
                gerarElemento(e, f, caminho, profundidade + 1, false);
            else
                gerarGrupo(e, f, caminho, profundidade);
        }
    }

    QString m_pasta;
    QSet<QString> m_carregados;
    std::vector<xmlDocPtr> m_docs;
    std::map<QString, xmlNodePtr> m_simples;
    std::map<QString, xmlNodePtr> m_complexos;
    std::map<QString, xmlNodePtr> m_globais;
};

// A writer with every field it declares noted against the element made, so
// that the declarations can be set beside the schema's elements.
template <typename Escritor>
class Anotado : public Escritor
{
public:
    using Escritor::Escritor;

    struct Declaracao
    {
        TRURoFormatoCampo tipo;
        int minimo;
        int ocorrencias;
    };

    TRURoXmlNodePtr CreateElement(const QString &Name, const QString &NamespaceURI = QString(),
                                  const QString &Prefix = QString()) override
    {
        TRURoXmlNodePtr no = Escritor::CreateElement(Name, NamespaceURI, Prefix);
        // A group element may take the place of a field dropped earlier.
        m_declaracoes.erase(no->LibraryNode());
        return no;
    }

    TRURoXmlNodePtr GerarCampo(TRURoFormatoCampo Tipo, const QString &ID, const QString &TAG, int min, int max,
                               int ocorrencias, const QVariant &valor, const QString &Descricao = QString(),
                               bool ParseTextoXML = true, const QString &Atributo = QString()) override
    {
        TRURoXmlNodePtr no =
            Escritor::GerarCampo(Tipo, ID, TAG, min, max, ocorrencias, valor, Descricao, ParseTextoXML, Atributo);
        if (no)
            m_declaracoes[no->LibraryNode()] = {Tipo, min, ocorrencias};
        return no;
    }

    // Each field element of the written document with its path from the
    // root and its declaration.
    std::vector<std::pair<QString, Declaracao>> campos() const
    {
        std::vector<std::pair<QString, Declaracao>> r;
        percorrer(this->Document()->Root()->LibraryNode(), QString(), r);
        return r;
    }

private:
    void percorrer(xmlNodePtr no, const QString &acima, std::vector<std::pair<QString, Declaracao>> &r) const
    {
        const QString caminho = (acima.isEmpty() ? QString() : acima + QLatin1Char('/')) +
                                QString::fromUtf8(reinterpret_cast<const char *>(no->name));
        if (const auto it = m_declaracoes.find(no); it != m_declaracoes.end())
            r.emplace_back(caminho, it->second);
        for (xmlNodePtr f = no->children; f; f = f->next)
            if (f->type == XML_ELEMENT_NODE)
                percorrer(f, caminho, r);
    }

    std::map<const void *, Declaracao> m_declaracoes;
};

// A field's declaration as the writer made it.
struct Campo
{
    QString caminho;
    TRURoFormatoCampo tipo;
    int minimo;
    int ocorrencias;
    bool operator<(const Campo &o) const
    {
        return std::tie(caminho, tipo, minimo, ocorrencias) < std::tie(o.caminho, o.tipo, o.minimo, o.ocorrencias);
    }
};

// Why a declared minimum disagrees with the schema's, with the element's
// declarations in the schema; empty when it agrees with one of them.
inline QString desacordo(const Campo &c, const std::vector<Limite> &doSchema)
{
    const QString tag = c.caminho.mid(c.caminho.lastIndexOf(u'/') + 1);
    const auto algum = [&](auto &&aceita) { return std::any_of(doSchema.begin(), doSchema.end(), aceita); };
    // An amount is written with all its decimals: the minimum, raised by the
    // separator, must never pad it or call the shortest amount short.
    if (c.tipo >= fcDecimal2 && c.tipo <= fcDecimal10) {
        static const std::map<TRURoFormatoCampo, int> casas = {{fcDecimal2, 2}, {fcDecimal3, 3}, {fcDecimal4, 4},
                                                               {fcDecimal5, 5}, {fcDecimal6, 6}, {fcDecimal7, 7},
                                                               {fcDecimal8, 8}, {fcDecimal10, 10}};
        return c.minimo + 1 <= casas.at(c.tipo) + 2 ? QString() : QStringLiteral("pads the amount");
    }
    // A number is padded with zeros up to its minimum, so the minimum never
    // draws the length alert.
    if (c.tipo == fcInteiro || c.tipo == fcInteiro64 || c.tipo == fcNumeroTexto)
        return QString();
    // A CNPJ or CPF is judged by its own rules (digit count and check
    // digits), an empty one included where a party must be named.
    if (tag == u"CNPJ" || tag == u"CPF")
        return QString();
    if (c.ocorrencias == 1) {
        // Written even when empty, which is alerted only with a minimum.
        if (!algum([&](const Limite &l) { return (c.minimo > 0) == (l.minimo > 0); }))
            return QStringLiteral("empty text alerted otherwise");
        // Where the schema takes the empty text but nothing short of some
        // length, one minimum cannot say both: 0 keeps the valid empty text
        // free of alerts.
        if (c.minimo == 0)
            return QString();
    }
    // A text shorter than the minimum is alerted, one character included.
    if (!algum([&](const Limite &l) { return std::max(c.minimo, 1) == l.minimoNaoVazio; }))
        return QStringLiteral("length alert differs");
    return QString();
}

// The line of a disagreement, for the failure message.
inline QString linhaDeDesacordo(const Campo &c, const std::vector<Limite> &doSchema, const QString &motivo)
{
    QStringList m;
    for (const Limite &v : doSchema)
        m.append(QStringLiteral("%1/%2").arg(v.minimo).arg(v.minimoNaoVazio));
    return QStringLiteral("%1: kind %2, minimum %3, occurrence %4, schema %5 (%6)")
        .arg(c.caminho)
        .arg(int(c.tipo))
        .arg(c.minimo)
        .arg(c.ocorrencias)
        .arg(m.join(u','), motivo);
}

} // namespace nfeteste::xsd
