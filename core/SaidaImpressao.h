#pragma once
// The text print output: the bytes of a text print written to a printer
// port or, for the destination "<Arquivo>", to a file the user chose. It
// writes exactly the bytes it is given: which control codes a print carries
// (set-up sequences, double width, form feeds) is its writer's rule.
//
// A port name reaches the printer as every device port of the program does,
// through the setting "PortasImpressora" (platform/device/PortasImpressao.h):
// a device path, a file, or a raw job of the print server.

#include "platform/device/PortasImpressao.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;

namespace kv {

// The destination that means "into a file" (opened in a text editor later).
extern const QString DestinoArquivo;

// The code page texts are written in: Windows-1252 unless a print's writer
// asks for ISO-8859-1 (the listings whose printers expect Latin-1, where the
// bytes 80 to 9F are control codes, not letters).
enum class PaginaCodigo { Windows1252, Latin1 };

// The text of the user's setting "PortasImpressora"; the program hands it
// to the device layer's MapaPortasImpressoraHook.
QString MapaPortasImpressora();
// Where a port name goes, by the setting "PortasImpressora".
DestinoPorta ResolvePorta(const QString &porta);
// Raises the error of an output that cannot be opened: "Cannot create file
// "<name>". " and the reason.
[[noreturn]] void RecusaAberturaSaida(const QString &nome, const QString &motivo);

class SaidaImpressao
{
public:
    // "<Arquivo>" writes into `nomeArquivo`; anything else is a port name.
    SaidaImpressao(const QString &destino, const QString &nomeArquivo);
    ~SaidaImpressao();
    SaidaImpressao(const SaidaImpressao &) = delete;
    SaidaImpressao &operator=(const SaidaImpressao &) = delete;

    bool ParaArquivo() const { return m_destino == DestinoArquivo; }
    QString Destino() const { return m_destino; }
    QString NomeArquivo() const { return m_nomeArquivo; }

    // Creates or truncates the output; raises "Cannot create file ..." when
    // it cannot be opened.
    void Abre();
    // Raw bytes, unchanged (control codes included).
    void Escreve(const QByteArray &bytes);
    PaginaCodigo Codigo() const { return m_codigo; }
    void DefineCodigo(PaginaCodigo codigo) { m_codigo = codigo; }
    // The text in the code page (characters outside it become "?").
    void EscreveTexto(const QString &texto);
    // The text followed by CR LF.
    void ImprimeLinha(const QString &texto);
    // A form feed (byte 0C), without a line end after it.
    void AvancaPagina();
    // What was written so far reaches the device or file now; raises the
    // input/output error when it cannot. A print-server job waits for Fecha.
    void Descarrega();
    // True when the bytes go out only on Fecha (a print-server job): until
    // then nothing has reached the printer.
    bool EntregaAoFechar() const { return m_porta.tipo == DestinoPorta::FilaCups; }
    // Closes the output; a print-server job is sent here, and its refusal
    // raises with the server's message. A second call does nothing.
    void Fecha();

private:
    void verificaAberta() const;
    QByteArray codifica(const QString &texto) const;

    QString m_destino;
    QString m_nomeArquivo;
    DestinoPorta m_porta;
    std::unique_ptr<QFile> m_arquivo;
    QByteArray m_job;  // bytes of a print-server job, sent on Fecha
    bool m_aberta = false;
    PaginaCodigo m_codigo = PaginaCodigo::Windows1252;
};

} // namespace kv
