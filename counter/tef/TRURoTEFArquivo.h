#pragma once
// The key-value exchange file of every TEF protocol: one field per line,
// "iii-sss = value", kept sorted so a file written here is always in field
// order. Requests, status and response files of the manager programs, the
// responses of the library back-ends and the backup copies of pending
// transactions all use it.

#include "counter/tef/TRURoInformacao.h"
#include "platform/util/ERURoException.h"

#include <QString>
#include <QStringList>

// Base of every TEF exception.
class ERURoTEFErro : public ERURoException
{
public:
    using ERURoException::ERURoException;
};

// A TEF file that is missing or cannot be written, renamed or deleted.
class ERURoTEFArquivo : public ERURoTEFErro
{
public:
    using ERURoTEFErro::ERURoTEFErro;
};

// One line of an exchange file.
class TRURoTEFLinha
{
public:
    // "iii-sss": identification of at least three digits, sequence of at
    // least three.
    static QString MontaChave(int identificacao, int sequencia);

    QString Linha() const;
    void SetLinha(const QString &linha);
    QString Chave() const;
    int Identificacao() const { return m_identificacao; }
    void SetIdentificacao(int valor) { m_identificacao = valor; }
    int Sequencia() const { return m_sequencia; }
    void SetSequencia(int valor) { m_sequencia = static_cast<qint16>(valor); }
    TRURoInformacao *Informacao() { return &m_informacao; }

private:
    QString m_linha;
    int m_identificacao = 0;
    qint16 m_sequencia = 0;
    TRURoInformacao m_informacao;
};

class TRURoTEFArquivo
{
public:
    // Status, response and backup files come from other programs: a file
    // larger than this is taken as malformed and read as empty.
    static constexpr qint64 TamanhoMaximo = 256 * 1024;

    TRURoTEFArquivo() = default;
    TRURoTEFArquivo(const TRURoTEFArquivo &) = default;
    TRURoTEFArquivo &operator=(const TRURoTEFArquivo &) = default;
    virtual ~TRURoTEFArquivo() = default;

    void Clear() { m_linhas.clear(); }

    virtual void GravaInformacao(const QString &chave, const QString &valor);
    virtual void GravaInformacao(const QString &chave, const TRURoInformacao &informacao);
    virtual void GravaInformacao(int identificacao, int sequencia, const QString &valor);
    virtual void GravaInformacao(int identificacao, int sequencia, const TRURoInformacao &informacao);
    // The value of a field; an absent field reads as a single blank. The
    // holder is shared: the next read replaces it.
    virtual TRURoInformacao *LeInformacao(int identificacao, int sequencia = 0);
    virtual TRURoInformacao *LeInformacao(const QString &chave);
    virtual TRURoTEFLinha *LeLinha(int identificacao, int sequencia = 0);
    virtual TRURoTEFLinha *LeLinha(const QString &chave);

    int AchaLinha(int identificacao, int sequencia = 0) const;
    int AchaLinha(const QString &chave) const;

    int Count() const { return static_cast<int>(m_linhas.size()); }
    // Line i parsed into the shared line object.
    TRURoTEFLinha *Linhas(int i);
    const QStringList &StringList() const { return m_linhas; }
    // Adds a line text at its sorted place (a duplicate is dropped).
    void AdicionaLinha(const QString &linha);

    // Raises ERURoTEFArquivo "Arquivo: %s não encontrado" when missing.
    void LeArquivo(const QString &nomeArquivo);
    // Each line followed by CR LF, replacing the file; nothing with an empty
    // name, and an existing file stays untouched when there are no lines.
    void GravarArquivo(const QString &nomeArquivo, bool DoFlushToDisk = false) const;
    // The same through a temporary file beside it and a rename, so a reader
    // never finds the file half-written.
    void GravarArquivoPorRenomeacao(const QString &nomeArquivo) const;

private:
    TRURoTEFLinha *lerPara(int indice, const QString &chave);

    QStringList m_linhas;
    TRURoTEFLinha m_linha;
};

// A list of numbered parameters ("n=value", n from 0 to 65535).
class TRURoTEFParametros
{
public:
    QString ValueInfo(int n) const;
    // An empty value removes the entry.
    void SetValueInfo(int n, const QString &valor);
    // Appends the entry without looking for one of the same number: for a
    // list filled once in ascending order.
    void Adiciona(int n, const QString &valor) { m_linhas.append(QString::number(n) + QLatin1Char('=') + valor); }
    const QStringList &Linhas() const { return m_linhas; }
    void Clear() { m_linhas.clear(); }

private:
    int indice(int n) const;
    QStringList m_linhas;
};

namespace kv {

// Deletes a file; raises ERURoTEFArquivo "Erro ao apagar o arquivo:\r\n" +
// name when it is still there afterwards. An empty name is skipped.
void ApagaArquivoTEF(const QString &nomeArquivo);
// Writes the lines in Windows-1252, each ended by CR LF (flushed to disk
// when asked); raises ERURoTEFArquivo "Erro ao gravar o arquivo:\r\n" + name.
void GravaLinhasTEF(const QString &nomeArquivo, const QStringList &linhas, bool DoFlushToDisk = true);
// The lines of a file another program wrote (Windows-1252, CR LF or LF).
// A missing file raises ERURoTEFArquivo "Arquivo: name não encontrado"; one
// larger than `tamanhoMaximo` is malformed and never read whole: it raises
// `ERRO` "Arquivo de resposta inválido:\r\n" + name.
template <class ERRO>
QStringList LeLinhasTEF(const QString &nomeArquivo, qint64 tamanhoMaximo);
QStringList LeLinhasTEFLimitado(const QString &nomeArquivo, qint64 tamanhoMaximo, bool &grandeDemais);

template <class ERRO>
QStringList LeLinhasTEF(const QString &nomeArquivo, qint64 tamanhoMaximo)
{
    bool grandeDemais = false;
    QStringList linhas = LeLinhasTEFLimitado(nomeArquivo, tamanhoMaximo, grandeDemais);
    if (grandeDemais)
        throw ERRO(QStringLiteral("Arquivo de resposta inválido:\r\n") + nomeArquivo);
    return linhas;
}

} // namespace kv
