#pragma once
// An INI document held in memory: sections and keys in file order, names
// compared without regard to letter case, lines beginning with ";" taken as
// comments. Serves the services table and the configuration file of the
// fiscal-document components.

#include <QString>
#include <QStringList>

#include <vector>

namespace kv {

class ArquivoIni
{
public:
    // The file name is only remembered; nothing is read until Carregar.
    explicit ArquivoIni(const QString &nomeArquivo = QString());

    QString NomeArquivo() const { return m_nomeArquivo; }
    void SetNomeArquivo(const QString &nome) { m_nomeArquivo = nome; }

    // Replaces the whole content by these lines.
    void SetStrings(const QStringList &linhas);
    QStringList GetStrings() const;
    // Reads the file (UTF-8); a missing file gives an empty document.
    void Carregar();
    // Writes the whole document to the file, replacing it. Raises
    // kv::BaseException when the file cannot be written.
    void Gravar() const;

    bool SectionExists(const QString &secao) const;
    // The keys of the section in file order.
    QStringList ReadSection(const QString &secao) const;
    bool ValueExists(const QString &secao, const QString &chave) const;

    // The default only when the key is missing; a key present with no value
    // gives the empty text.
    QString ReadString(const QString &secao, const QString &chave, const QString &padrao) const;
    // A value that is not a whole number gives the default.
    int ReadInteger(const QString &secao, const QString &chave, int padrao) const;
    // A number other than 0 is true; anything not a number gives the default.
    bool ReadBool(const QString &secao, const QString &chave, bool padrao) const;

    void WriteString(const QString &secao, const QString &chave, const QString &valor);
    void WriteInteger(const QString &secao, const QString &chave, int valor);
    // Written as "1" or "0".
    void WriteBool(const QString &secao, const QString &chave, bool valor);

private:
    struct Entrada
    {
        QString chave;
        QString valor;
    };
    struct Secao
    {
        QString nome;
        std::vector<Entrada> entradas;
    };

    const Secao *acharSecao(const QString &nome) const;
    const Entrada *acharEntrada(const QString &secao, const QString &chave) const;

    QString m_nomeArquivo;
    std::vector<Secao> m_secoes;
};

} // namespace kv
