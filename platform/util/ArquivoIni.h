#pragma once
// An INI document held in memory: sections and keys in file order, names
// compared without regard to letter case, lines beginning with ";" taken as
// comments, read whole and written back whole. A key written twice in a
// section keeps both lines; reading it gives the first, as the platform's
// own settings files do. A file is read as UTF-8 when it is valid UTF-8 and
// as Windows-1252 otherwise (a settings file typed on Windows), and is
// written back in the encoding it was read in. Serves the services table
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
    // Reads the file (UTF-8, else Windows-1252); a missing file gives an
    // empty document.
    void Carregar();
    // Writes the whole document to the file through a temporary file and a
    // rename, so a failure leaves the old file whole. Lines end with
    // QuebraLinha; the encoding is the one the file was read in, or, for a
    // document never read, the one of the file already there (UTF-8 for a
    // new file). Raises kv::BaseException when the file cannot be written.
    void Gravar() const;
    // True when the file read was not UTF-8 and was taken as Windows-1252.
    bool Windows1252() const { return m_codificacao == Codificacao::Windows1252; }
    QString QuebraLinha = QStringLiteral("\n");

    bool SectionExists(const QString &secao) const;
    // The sections in file order.
    QStringList ReadSections() const;
    void EraseSection(const QString &secao);
    void DeleteKey(const QString &secao, const QString &chave);
    // The keys of the section in file order (a repeated key as often as it
    // is written).
    QStringList ReadSection(const QString &secao) const;
    // Every "key=value" line of the section in file order, repeated keys
    // included, each with its own value.
    QStringList ReadSectionValues(const QString &secao) const;
    bool ValueExists(const QString &secao, const QString &chave) const;

    // The default only when the key is missing; a key present with no value
    // gives the empty text; a repeated key gives its first value.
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

    enum class Codificacao { Nenhuma, Utf8, Windows1252 };

    QString m_nomeArquivo;
    std::vector<Secao> m_secoes;
    Codificacao m_codificacao = Codificacao::Nenhuma;
};

} // namespace kv
