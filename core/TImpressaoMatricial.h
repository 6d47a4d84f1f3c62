#pragma once
// Plain text, line by line, raw to a dot-matrix printer or into a text file
// shown to the user afterwards. It counts pages and lines so that its caller
// can break pages; it never breaks one on its own. Lines end in CR LF in the
// file too, since the file is often copied to a printer as it is. The code
// page is Windows-1252 unless the listing asks for ISO-8859-1 (Codigo),
// which the registration and price listings do: their printers' character
// table is Latin-1, both for the port and for the file.

#include "core/SaidaImpressao.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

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
    // The printer's set-up sequences, written one by one when a port opens
    // (a port is written unbuffered, so each reaches the printer at once);
    // never into a file. By default: draft, elite, condensed, 1/6", no skip
    // over the perforation, then the finer 66/360" spacing the forms are cut
    // for.
    QList<QByteArray> Configuracao;
    kv::PaginaCodigo Codigo = kv::PaginaCodigo::Windows1252;

    // Opens the output (truncating it) and sends the printer's set-up codes;
    // the page count restarts, the line count does not.
    void Iniciar();
    // The text and CR LF; one line more on the page.
    void ImprimeLinha(const QString &texto);
    // Bytes as they stand (a paper advance, say), to the printer and the
    // file alike; no line end, no line counted.
    void Escreve(const QByteArray &bytes);
    // The text in double width on a printer; unchanged in a file.
    QString Expandido(const QString &texto) const;
    // A form feed on a printer (none in a file); then page + 1, line 1.
    void NovaPagina();
    // A form feed in either output, for a page break the file keeps too;
    // then page + 1, line 1.
    void QuebraPagina();
    // True when n more lines fit on the page; otherwise starts a new page
    // and answers false, so the caller prints its header and retries.
    bool CabeNaPagina(int n);
    // What was written so far reaches the printer or file now (raises when
    // it cannot); a print-server job is sent only when the output closes.
    void Descarrega();
    bool EntregaAoFechar() const;
    // Closes the output and sends a print-server job, raising when it cannot;
    // opens nothing. A second call does nothing.
    void Fecha();
    // Closes the output; a file is then opened in the desktop's editor.
    void Finalizar();

private:
    bool paraArquivo() const;

    std::unique_ptr<kv::SaidaImpressao> m_saida;
};
