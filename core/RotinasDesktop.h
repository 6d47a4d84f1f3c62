#pragma once
// What screens ask of the workstation: choosing a folder, a file or a
// printer, the print manager, the user's desktop folder, the last login kept
// for the next start, the connection text of the main form, and opening a web
// or mail address in the desktop's own programs. User-interface thread only.

#include <QString>

class QWidget;
#include <QVariant>

#include <functional>

class QLineEdit;
class QUrl;

namespace kv {

class EditBase;

// The texts DescricaoConexao read last: database, server and port of the
// alias' data source (the web synchronisation builds its address from them).
extern QString BaseConexao;
extern QString ServidorConexao;
extern QString PortaConexao;

// Opens an address in the desktop's default handler (browser, mail program);
// tests replace it to record the addresses. Empty: QDesktopServices.
extern std::function<void(const QUrl &)> AbreEnderecoHook;

// The printer choice of the printing subsystem, registered at start: shows
// the message, and tells the port and copies chosen (escolhida false on
// "Cancelar").
struct EscolhaImpressora {
    bool escolhida = false;
    QString porta;
    int copias = 1;
};
extern std::function<EscolhaImpressora(const QString &mensagem)> MostraEscolhaImpressora;
// The print manager of the printing subsystem, registered at start; shown
// modally with the report's name and its parameter text.
extern std::function<void(const QString &relatorio, const QString &parametros)> MostraGerenciadorImpressao;
// The user edit of the login form while it exists (the shell registers it).
extern std::function<QLineEdit *()> EditUsuarioLogin;

// Opens a file in the desktop's program for its kind (through
// AbreEnderecoHook when set, so tests record the path).
void AbreArquivo(const QString &caminho);

// Delphi-style filter ("Texto|*.txt|Todos|*.*") as a file dialog's filter.
QString FiltroDialogo(const QString &filtro);

} // namespace kv

// Lets the user pick a folder ("Diretórios"); a chosen one goes into the
// edit's field (data-aware) or text, and the edit takes the focus.
void EscolheDiretorio(kv::EditBase *edit);
// An open-file dialog starting at the edit's current file; a chosen file goes
// into the edit as EscolheDiretorio does.
void EscolheArquivo(kv::EditBase *edit, const QString &filtro, const QString &titulo);
// An open-file dialog over the window, starting in `pasta` when one is given
// (otherwise in no folder of its own): the file chosen, or an empty text.
QString EscolheArquivoAbrir(QWidget *pai, const QString &filtro, const QString &titulo,
                            const QString &pasta = QString());
// The printer choice with a message: NULL on "Cancelar", otherwise the list
// [port, 0, 0, copies]. The first argument is not used.
QVariant EscolheImpressora(const QString &naoUsado, const QString &mensagem);
// The chosen port, or an empty text on cancel.
QString EscolhePortaImpressora();
// Opens the print manager with the report and its parameters.
void GerenciadorImpressao(const QString &relatorio, const QString &parametros);

// The user's desktop folder (the XDG desktop directory), created when it is
// missing; empty when unknown.
QString PastaDesktop();
// Keeps the session's login for the next start (the per-user value
// "usuario"), puts it in the open login form's user edit, and, with the
// database connected, reads the session's employee code again.
void GravaUltimoUsuario();
// "<database> em <server>" of the alias' data source, with " : <port>" for
// the support login.
QString DescricaoConexao();
// Kind "H": the address as a web page ("http://" in front); any other kind:
// a new mail to the address with empty subject and body.
void AbreURL(const QString &endereco, const QString &tipo);
