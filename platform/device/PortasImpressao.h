#pragma once
// Where a printer port name leads, and raw jobs to the print server. One
// mapping serves every output of the program (text prints, label printers,
// fiscal printers), set per workstation user in the one setting
// "PortasImpressora": lines "PORTA=destino", where the destination is
// "cups:<queue>" (a raw job to the print server, "lp -o raw"),
// "arquivo:<path>" (a file) or a device path. A port without a line is a
// device when it is an absolute path and a print-server queue otherwise.

#include <QByteArray>
#include <QString>

#include <functional>

namespace kv {

struct DestinoPorta {
    enum Tipo { Dispositivo, FilaCups, Arquivo };
    Tipo tipo = Dispositivo;
    QString caminho;  // device or file path, or the queue's name
    bool mapeada = false;  // a line of the setting named the port
};

// The text of the setting "PortasImpressora". The settings live above this
// layer: the program sets the hook at start; unset, no port is mapped.
extern std::function<QString()> MapaPortasImpressoraHook;

// Where the port goes by the lines of `mapa` (names compared without case).
DestinoPorta ResolvePortaMapa(const QString &porta, const QString &mapa);
// Where the port goes by the user's setting (through the hook).
DestinoPorta ResolvePortaUsuario(const QString &porta);

// A queue name travels as one argument of lp: an empty one, or one that
// looks like an option, is refused.
bool FilaImpressaoValida(const QString &fila);

// The bytes as one raw job of the print server's queue. Raises
// ERURoException "Não foi possível imprimir em <fila>: " and the server's
// message when the job is refused.
void EnviaJobFila(const QString &fila, const QByteArray &dados);

} // namespace kv
