#pragma once
// Plain text, line by line, raw to a dot-matrix printer or into a text file
// shown to the user afterwards. It counts pages and lines so that its caller
// can break pages; it never breaks one on its own.

#include <QString>

#include <memory>

namespace kv {
class SaidaImpressao;
}

class TImpressaoMatricial
{
public:
    // `destino` is a printer port or "<Arquivo>" for the file `nomeArquivo`.
    TImpressaoMatricial(const QString &destino, const QString &nomeArquivo);
    ~TImpressaoMatricial();
    TImpressaoMatricial(const TImpressaoMatricial &) = delete;
    TImpressaoMatricial &operator=(const TImpressaoMatricial &) = delete;

    QString Destino;
    QString NomeArquivo;
    int Pagina = 1;
    int Linha = 1;
    int LinhasPorPagina = 62;

    // Opens the output (truncating it) and sends the printer's set-up codes;
    // the page count restarts, the line count does not.
    void Iniciar();
    // The text and CR LF; one line more on the page.
    void ImprimeLinha(const QString &texto);
    // The text in double width on a printer; unchanged in a file.
    QString Expandido(const QString &texto) const;
    // A form feed on a printer (none in a file); then page + 1, line 1.
    void NovaPagina();
    // True when n more lines fit on the page; otherwise starts a new page
    // and answers false, so the caller prints its header and retries.
    bool CabeNaPagina(int n);
    // Closes the output; a file is then opened in the desktop's editor.
    void Finalizar();

private:
    bool paraArquivo() const;

    std::unique_ptr<kv::SaidaImpressao> m_saida;
};
