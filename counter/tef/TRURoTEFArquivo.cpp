/*
 * Implements the key-value exchange file and its helpers. TRURoTEFArquivo keeps raw line texts in
 * a list sorted case-insensitively. Every read parses one line into the single TRURoTEFLinha it
 * owns, whose TRURoInformacao holds the value. GravaInformacao removes the key's old line and
 * inserts the new one at its sorted place. Files are read in Windows-1252 with a size cap and
 * written with CR LF. TRURoTEFParametros keeps an unsorted "n=value" list, and the kv functions
 * read, write and delete raw line files for the back-ends.
 */
#include "counter/tef/TRURoTEFArquivo.h"

#include "platform/util/Texto.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

const QString Separador = QStringLiteral(" = ");

// The order of m_linhas; the lower_bound in AdicionaLinha is correct only while every insertion
// goes through it.
bool menor(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

QString TRURoTEFLinha::MontaChave(int identificacao, int sequencia)
{
    // Each part is zero-padded to three digits, and a longer number keeps all its digits: (1, 2)
    // gives "001-002" and (1234, 5) gives "1234-005".
    return QStringLiteral("%1-%2").arg(identificacao, 3, 10, QLatin1Char('0')).arg(sequencia, 3, 10, QLatin1Char('0'));
}

QString TRURoTEFLinha::Linha() const
{
    // The text given to SetLinha wins over the fields, so SetIdentificacao or SetSequencia after a
    // SetLinha change neither Linha nor Chave. Only an object with empty text builds its line from
    // the fields, and identification 0 then gives an empty line.
    if (!m_linha.isEmpty())
        return m_linha;
    if (m_identificacao != 0)
        return MontaChave(m_identificacao, m_sequencia) + Separador + m_informacao.AsRaw();
    return {};
}

void TRURoTEFLinha::SetLinha(const QString &linha)
{
    // Reading the same non-empty text again skips the parse; an empty text is always parsed and
    // clears the fields.
    if (linha == m_linha && !linha.isEmpty())
        return;
    m_linha = linha;
    // A line ending in " =" still has a key and an empty value.
    const qsizetype p = (linha + QLatin1Char(' ')).indexOf(Separador);
    if (p < 0) {
        m_informacao.SetAsRaw(QString());
        m_identificacao = 0;
        m_sequencia = 0;
        return;
    }
    const QString chave = linha.left(p);
    // For "001-000 = abc", p is 7, the key is "001-000" and the value starts three characters
    // later: "abc".
    m_informacao.SetAsRaw(linha.mid(p + 3));
    // A key without a dash reads as if the dash were its fourth character.
    qsizetype d = chave.indexOf(u'-') + 1;
    // "001-000" gives d 4, identification 1 from "001" and the sequence from the three characters
    // after the dash. "123456" gives identification 123 and sequence 56 from "56", skipping the
    // fourth character. A part that is not a number reads as 0.
    if (d < 4)
        d = 4;
    bool ok = false;
    const int id = chave.left(d - 1).toInt(&ok);
    m_identificacao = ok ? id : 0;
    const int seq = chave.mid(d, 3).toInt(&ok);
    m_sequencia = ok ? static_cast<qint16>(seq) : 0;
}

QString TRURoTEFLinha::Chave() const
{
    if (!m_linha.isEmpty()) {
        const qsizetype p = (m_linha + QLatin1Char(' ')).indexOf(Separador);
        return p < 0 ? QString() : m_linha.left(p);
    }
    if (m_identificacao != 0)
        return MontaChave(m_identificacao, m_sequencia);
    return {};
}

void TRURoTEFArquivo::AdicionaLinha(const QString &linha)
{
    const auto pos = std::lower_bound(m_linhas.begin(), m_linhas.end(), linha, menor);
    // A line equal to one already kept, apart from letter case, is dropped, so the first text kept
    // wins.
    if (pos != m_linhas.end() && QString::compare(*pos, linha, Qt::CaseInsensitive) == 0)
        return;
    m_linhas.insert(pos, linha);
}

void TRURoTEFArquivo::GravaInformacao(const QString &chave, const QString &valor)
{
    // The old line is found by the exact, case-sensitive prefix "key = ", and only the first match
    // is removed. An empty value leaves the key absent, which reads back as one blank.
    const QString prefixo = chave + Separador;
    for (qsizetype i = 0; i < m_linhas.size(); ++i) {
        if (m_linhas.at(i).startsWith(prefixo)) {
            m_linhas.removeAt(i);
            break;
        }
    }
    if (!valor.isEmpty())
        AdicionaLinha(prefixo + valor);
}

void TRURoTEFArquivo::GravaInformacao(const QString &chave, const TRURoInformacao &informacao)
{
    GravaInformacao(chave, informacao.AsRaw());
}

void TRURoTEFArquivo::GravaInformacao(int identificacao, int sequencia, const QString &valor)
{
    GravaInformacao(TRURoTEFLinha::MontaChave(identificacao, sequencia), valor);
}

void TRURoTEFArquivo::GravaInformacao(int identificacao, int sequencia, const TRURoInformacao &informacao)
{
    GravaInformacao(TRURoTEFLinha::MontaChave(identificacao, sequencia), informacao.AsRaw());
}

int TRURoTEFArquivo::AchaLinha(const QString &chave) const
{
    const QString prefixo = chave + Separador;
    for (qsizetype i = 0; i < m_linhas.size(); ++i)
        if (m_linhas.at(i).startsWith(prefixo))
            return static_cast<int>(i);
    return -1;
}

int TRURoTEFArquivo::AchaLinha(int identificacao, int sequencia) const
{
    return AchaLinha(TRURoTEFLinha::MontaChave(identificacao, sequencia));
}

TRURoTEFLinha *TRURoTEFArquivo::lerPara(int indice, const QString &chave)
{
    // An absent field reads as one blank: its text is " " and its numbers 0.
    m_linha.SetLinha(indice >= 0 ? m_linhas.at(indice) : chave + QStringLiteral(" =  "));
    return &m_linha;
}

TRURoTEFLinha *TRURoTEFArquivo::LeLinha(const QString &chave)
{
    return lerPara(AchaLinha(chave), chave);
}

TRURoTEFLinha *TRURoTEFArquivo::LeLinha(int identificacao, int sequencia)
{
    return LeLinha(TRURoTEFLinha::MontaChave(identificacao, sequencia));
}

TRURoInformacao *TRURoTEFArquivo::LeInformacao(const QString &chave)
{
    return LeLinha(chave)->Informacao();
}

TRURoInformacao *TRURoTEFArquivo::LeInformacao(int identificacao, int sequencia)
{
    return LeLinha(identificacao, sequencia)->Informacao();
}

TRURoTEFLinha *TRURoTEFArquivo::Linhas(int i)
{
    // i must be in 0..Count()-1.
    m_linha.SetLinha(m_linhas.at(i));
    return &m_linha;
}

void TRURoTEFArquivo::LeArquivo(const QString &nomeArquivo)
{
    // Cleared first, so a missing, oversized or unopenable file leaves the object empty: a missing
    // file raises, the others return quietly.
    Clear();
    QFile arquivo(nomeArquivo);
    if (nomeArquivo.isEmpty() || !arquivo.exists())
        throw ERURoTEFArquivo(QStringLiteral("Arquivo: %1 não encontrado").arg(nomeArquivo));
    // An oversized file is malformed: it is never read whole.
    if (arquivo.size() > TamanhoMaximo || !arquivo.open(QIODevice::ReadOnly))
        return;
    // Reading at most one byte past the cap catches a file that grew after the size check.
    const QByteArray conteudo = arquivo.read(TamanhoMaximo + 1);
    if (conteudo.size() > TamanhoMaximo)
        return;
    const QString texto = kv::cp1252ParaTexto(conteudo);
    // Lines may end in LF or CR LF. Blank lines are skipped, and each line goes through
    // AdicionaLinha, so the loaded list is sorted and case-insensitive duplicates are dropped.
    for (QString linha : texto.split(u'\n')) {
        if (linha.endsWith(u'\r'))
            linha.chop(1);
        if (!linha.isEmpty())
            AdicionaLinha(linha);
    }
}

void TRURoTEFArquivo::GravarArquivo(const QString &nomeArquivo, bool DoFlushToDisk) const
{
    if (nomeArquivo.isEmpty())
        return;
    if (m_linhas.isEmpty() && QFile::exists(nomeArquivo))
        return;
    kv::GravaLinhasTEF(nomeArquivo, m_linhas, DoFlushToDisk);
}

void TRURoTEFArquivo::GravarArquivoPorRenomeacao(const QString &nomeArquivo) const
{
    const QString temporario = nomeArquivo + QStringLiteral(".tmp");
    // The stale temporary is removed first, so GravarArquivo writes it even with no lines; an
    // empty object then renames an empty file over the target.
    QFile::remove(temporario);
    GravarArquivo(temporario, true);
    // On failure the temporary is removed and the error names both files.
    if (std::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(nomeArquivo).constData()) != 0) {
        QFile::remove(temporario);
        throw ERURoTEFArquivo(QStringLiteral("Erro ao Renomear:\r\n") + temporario + QStringLiteral("para:") +
                              QStringLiteral("\r\n") + nomeArquivo);
    }
}

int TRURoTEFParametros::indice(int n) const
{
    // The "=" keeps 1 from matching "10=..."; only the first matching entry is read or changed.
    const QString prefixo = QString::number(n) + QLatin1Char('=');
    for (qsizetype i = 0; i < m_linhas.size(); ++i)
        if (m_linhas.at(i).startsWith(prefixo))
            return static_cast<int>(i);
    return -1;
}

QString TRURoTEFParametros::ValueInfo(int n) const
{
    const int i = indice(n);
    return i < 0 ? QString() : m_linhas.at(i).mid(QString::number(n).size() + 1);
}

void TRURoTEFParametros::SetValueInfo(int n, const QString &valor)
{
    const int i = indice(n);
    if (valor.isEmpty()) {
        if (i >= 0)
            m_linhas.removeAt(i);
        return;
    }
    const QString linha = QString::number(n) + QLatin1Char('=') + valor;
    // An existing entry is replaced where it stands and a new one is appended, so the list keeps
    // the order entries were first set in.
    if (i >= 0)
        m_linhas[i] = linha;
    else
        m_linhas.append(linha);
}

namespace kv {

void GravaLinhasTEF(const QString &nomeArquivo, const QStringList &linhas, bool DoFlushToDisk)
{
    QByteArray dados;
    for (const QString &linha : linhas)
        dados += kv::textoParaCp1252(linha) + "\r\n";
    QFile arquivo(nomeArquivo);
    if (nomeArquivo.isEmpty() || !arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        arquivo.write(dados) != dados.size() || !arquivo.flush())
        throw ERURoTEFArquivo(QStringLiteral("Erro ao gravar o arquivo:\r\n") + nomeArquivo);
    // flush only hands Qt's buffer to the system; fsync asks for the data on disk.
    if (DoFlushToDisk)
        ::fsync(arquivo.handle());
}

QStringList LeLinhasTEFLimitado(const QString &nomeArquivo, qint64 tamanhoMaximo, bool &grandeDemais)
{
    grandeDemais = false;
    QFile f(nomeArquivo);
    if (nomeArquivo.isEmpty() || !f.exists())
        throw ERURoTEFArquivo(QStringLiteral("Arquivo: %1 não encontrado").arg(nomeArquivo));
    QByteArray dados;
    if (f.size() <= tamanhoMaximo && f.open(QIODevice::ReadOnly))
        dados = f.read(tamanhoMaximo + 1);
    // An oversized file, one that could not be opened, or one that grew past the cap all report
    // grandeDemais with no lines, so LeLinhasTEF raises the same error for each.
    if (f.size() > tamanhoMaximo || !f.isOpen() || dados.size() > tamanhoMaximo) {
        grandeDemais = true;
        return {};
    }
    QStringList linhas = kv::cp1252ParaTexto(dados).split(u'\n');
    for (QString &l : linhas)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // A file ending in a line break splits into a final empty piece, which is dropped. Other empty
    // lines and the file order are kept, unlike in LeArquivo.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

void ApagaArquivoTEF(const QString &nomeArquivo)
{
    if (nomeArquivo.isEmpty())
        return;
    // Only a removal that failed is an error: once removed, the manager may
    // already have written a new file under the same name.
    if (!QFile::remove(nomeArquivo) && QFileInfo::exists(nomeArquivo))
        throw ERURoTEFArquivo(QStringLiteral("Erro ao apagar o arquivo:\r\n") + nomeArquivo);
}

} // namespace kv
