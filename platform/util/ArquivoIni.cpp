/*
 * Keeps the INI document as a vector of sections, each holding a vector of key/value entries in
 * file order. Text comes in through SetStrings, directly or through SetTexto and Carregar, and
 * goes out through GetStrings, through Texto and Gravar. Every lookup goes through acharSecao and
 * acharEntrada, which compare names without regard to case and return the first match. So readers
 * see the first of a repeated key, and writers reuse an existing section. Carregar records which
 * encoding the bytes decoded as, and Gravar writes in that encoding. Pointers from the lookups
 * point into the vectors and stay valid only until those vectors next change.
 */
#include "platform/util/ArquivoIni.h"

#include "platform/util/BaseException.h"
#include "platform/util/Texto.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace kv {

ArquivoIni::ArquivoIni(const QString &nomeArquivo)
    : m_nomeArquivo(nomeArquivo)
{
}

void ArquivoIni::SetStrings(const QStringList &linhas)
{
    // Clearing first makes the call a full replacement. Comments, blank lines and the spacing
    // around '=' are not stored, so GetStrings gives the lines back without them.
    m_secoes.clear();
    Secao *atual = nullptr;
    for (const QString &bruta : linhas) {
        const QString linha = bruta.trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char(';')))
            continue;
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            // '[ Geral ]' gives 'Geral'. A later '[geral]' matches it because acharSecao ignores
            // case, and the first spelling is the one kept.
            const QString nome = linha.mid(1, linha.size() - 2).trimmed();
            // A section written twice continues where it was.
            atual = const_cast<Secao *>(acharSecao(nome));
            if (!atual) {
                m_secoes.push_back(Secao{nome, {}});
                atual = &m_secoes.back();
            }
            continue;
        }
        // Lines before the first section have nowhere to go.
        if (!atual)
            continue;
        // A line without '=' becomes a key with an empty value: 'Ativo' is stored as key 'Ativo'
        // with value '', and written back as 'Ativo='. Only the first '=' splits the line, so
        // 'a=b=c' gets the value 'b=c'.
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        const QString chave = (igual < 0 ? linha : linha.left(igual)).trimmed();
        const QString valor = igual < 0 ? QString() : linha.mid(igual + 1).trimmed();
        // A repeated key is kept as its own line: its first value is the one
        // read, and the later one is never lost on the way back.
        atual->entradas.push_back(Entrada{chave, valor});
    }
}

QStringList ArquivoIni::GetStrings() const
{
    QStringList linhas;
    for (const Secao &s : m_secoes) {
        // A blank line separates sections, but none comes before the first.
        if (!linhas.isEmpty())
            linhas.append(QString());
        linhas.append(QLatin1Char('[') + s.nome + QLatin1Char(']'));
        for (const Entrada &e : s.entradas)
            linhas.append(e.chave + QLatin1Char('=') + e.valor);
    }
    return linhas;
}

namespace {

// The bytes as UTF-8 when they are valid UTF-8; otherwise as Windows-1252,
// which `windows1252` then says.
QString Decodifica(const QByteArray &bytes, bool *windows1252)
{
    // hasError is checked after the whole array is decoded, so one invalid sequence anywhere sends
    // the full text down the Windows-1252 path; the two decodings are never mixed.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8(bytes);
    *windows1252 = utf8.hasError();
    return *windows1252 ? cp1252ParaTexto(bytes) : texto;
}

} // namespace

void ArquivoIni::Carregar()
{
    QFile arquivo(m_nomeArquivo);
    // A missing or unreadable file leaves an empty document and resets the encoding to Nenhuma.
    // Gravar then probes the file on disk again instead of reusing the previous encoding.
    if (!arquivo.open(QIODevice::ReadOnly)) {
        m_secoes.clear();
        m_codificacao = Codificacao::Nenhuma;
        return;
    }
    bool windows1252 = false;
    SetTexto(Decodifica(arquivo.readAll(), &windows1252));
    m_codificacao = windows1252 ? Codificacao::Windows1252 : Codificacao::Utf8;
}

void ArquivoIni::SetTexto(const QString &texto)
{
    QString t = texto;
    // Only CR LF pairs are joined. A text ending in a newline yields one empty last line, which
    // SetStrings skips.
    t.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
    SetStrings(t.split(QLatin1Char('\n')));
}

QString ArquivoIni::Texto(const QString &quebra) const
{
    QString t;
    for (const QString &linha : GetStrings())
        t += linha + quebra;
    return t;
}

void ArquivoIni::Gravar() const
{
    // QSaveFile writes to a temporary file until commit, so the probe below still reads the old
    // file.
    QSaveFile arquivo(m_nomeArquivo);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw BaseException(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                .arg(m_nomeArquivo, arquivo.errorString()));
    Codificacao codificacao = m_codificacao;
    if (codificacao == Codificacao::Nenhuma) {
        // Rewriting a file never read here keeps the encoding it has.
        QFile existente(m_nomeArquivo);
        bool windows1252 = false;
        if (existente.open(QIODevice::ReadOnly))
            Decodifica(existente.readAll(), &windows1252);
        // A missing or unreadable existing file leaves windows1252 false, which gives UTF-8.
        codificacao = windows1252 ? Codificacao::Windows1252 : Codificacao::Utf8;
    }
    const QString texto = Texto(QuebraLinha);
    arquivo.write(codificacao == Codificacao::Windows1252 ? textoParaCp1252(texto) : texto.toUtf8());
    if (!arquivo.commit())
        throw BaseException(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                .arg(m_nomeArquivo, arquivo.errorString()));
}

const ArquivoIni::Secao *ArquivoIni::acharSecao(const QString &nome) const
{
    for (const Secao &s : m_secoes) {
        if (s.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

const ArquivoIni::Entrada *ArquivoIni::acharEntrada(const QString &secao, const QString &chave) const
{
    const Secao *s = acharSecao(secao);
    if (!s)
        return nullptr;
    for (const Entrada &e : s->entradas) {
        if (e.chave.compare(chave, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

bool ArquivoIni::SectionExists(const QString &secao) const
{
    return acharSecao(secao) != nullptr;
}

QStringList ArquivoIni::ReadSections() const
{
    QStringList nomes;
    for (const Secao &s : m_secoes)
        nomes.append(s.nome);
    return nomes;
}

void ArquivoIni::EraseSection(const QString &secao)
{
    // At most one section can match, because SetStrings and WriteString both reuse an existing
    // section instead of adding a second one with the same name.
    std::erase_if(m_secoes, [&](const Secao &s) { return s.nome.compare(secao, Qt::CaseInsensitive) == 0; });
}

void ArquivoIni::DeleteKey(const QString &secao, const QString &chave)
{
    // Removes every line of the key, repeated ones included, so ValueExists is false afterwards.
    if (Secao *s = const_cast<Secao *>(acharSecao(secao)))
        std::erase_if(s->entradas, [&](const Entrada &e) { return e.chave.compare(chave, Qt::CaseInsensitive) == 0; });
}

QStringList ArquivoIni::ReadSection(const QString &secao) const
{
    QStringList chaves;
    if (const Secao *s = acharSecao(secao)) {
        for (const Entrada &e : s->entradas)
            chaves.append(e.chave);
    }
    return chaves;
}

QStringList ArquivoIni::ReadSectionValues(const QString &secao) const
{
    QStringList linhas;
    if (const Secao *s = acharSecao(secao)) {
        for (const Entrada &e : s->entradas)
            linhas.append(e.chave + QLatin1Char('=') + e.valor);
    }
    return linhas;
}

bool ArquivoIni::ValueExists(const QString &secao, const QString &chave) const
{
    return acharEntrada(secao, chave) != nullptr;
}

QString ArquivoIni::ReadString(const QString &secao, const QString &chave, const QString &padrao) const
{
    const Entrada *e = acharEntrada(secao, chave);
    return e ? e->valor : padrao;
}

int ArquivoIni::ReadInteger(const QString &secao, const QString &chave, int padrao) const
{
    const Entrada *e = acharEntrada(secao, chave);
    if (!e)
        return padrao;
    bool ok = false;
    // '12' gives 12, while '12a' or an empty value fails toInt and returns padrao.
    const int v = e->valor.toInt(&ok);
    return ok ? v : padrao;
}

bool ArquivoIni::ReadBool(const QString &secao, const QString &chave, bool padrao) const
{
    // The default passes through as 1 or 0, so a missing or non-numeric value returns padrao
    // unchanged, and '2' or '-1' read as true.
    return ReadInteger(secao, chave, padrao ? 1 : 0) != 0;
}

void ArquivoIni::WriteString(const QString &secao, const QString &chave, const QString &valor)
{
    // A missing section is added at the end, under the name exactly as given here.
    Secao *s = const_cast<Secao *>(acharSecao(secao));
    if (!s) {
        m_secoes.push_back(Secao{secao, {}});
        s = &m_secoes.back();
    }
    // Only the first line of a repeated key changes. With Porta=3 and Porta=4, writing 5 gives
    // Porta=5 and Porta=4, and ReadString then returns 5.
    for (Entrada &e : s->entradas) {
        if (e.chave.compare(chave, Qt::CaseInsensitive) == 0) {
            e.valor = valor;
            return;
        }
    }
    // A new key goes at the end of its section.
    s->entradas.push_back(Entrada{chave, valor});
}

void ArquivoIni::WriteInteger(const QString &secao, const QString &chave, int valor)
{
    WriteString(secao, chave, QString::number(valor));
}

void ArquivoIni::WriteBool(const QString &secao, const QString &chave, bool valor)
{
    WriteString(secao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace kv
