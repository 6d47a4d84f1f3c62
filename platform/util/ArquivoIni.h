#pragma once
// An INI document held in memory: sections and keys in file order, names
// compared without regard to letter case, lines beginning with ";" taken as
// comments, read whole and written back whole. Serves the services table
// and the configuration file of the fiscal-document components, and the
// fiscal printers' state, settings and reduction files.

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
    // The whole document as one text (lines ended by CR LF or LF), and back.
    void SetTexto(const QString &texto);
    QString Texto(const QString &quebra = QStringLiteral("\n")) const;
    // Reads the file (UTF-8); a missing file gives an empty document.
    void Carregar();
    // Writes the whole document to the file through a temporary file and a
    // rename, so a failure leaves the old file whole. Lines end with
    // QuebraLinha. Raises kv::BaseException when the file cannot be written.
    void Gravar() const;
    QString QuebraLinha = QStringLiteral("\n");

    bool SectionExists(const QString &secao) const;
    // The sections in file order.
    QStringList ReadSections() const;
    void EraseSection(const QString &secao);
    void DeleteKey(const QString &secao, const QString &chave);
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
