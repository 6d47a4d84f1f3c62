#pragma once
// The sibling program kelvora-produto: the classic product register on its
// own, started by the routine "formpro" with the standard command line of
// the sibling programs (program path, database server, port, database user,
// password, database name, company, user code and login). It connects to
// that database, takes the session from the line, creates the data modules
// the register reads and shows the register; the program ends when the
// register closes.

#include <QString>
#include <QStringList>

#include <memory>

class QObject;
class TDatabase;
class TFormPro;

namespace kv {

// The fields of the line after the program's path.
struct ArgumentosPrograma {
    QString servidor;  // a host name, or a socket folder
    int porta = 0;
    QString usuario, senha, banco;
    int empresa = 0;
    int usuarioCodigo = 0;
    QString login;
};

// The nine fields, the program's path first. A missing, extra or malformed
// field raises the usage text.
ArgumentosPrograma LeArgumentosPrograma(const QStringList &argumentos);

// The program while it runs: the database component `vuzov`, the session,
// the search and configuration data modules (the routine's rights are those
// of "formpro" for the login) and the register on the screen. Destroying it
// closes the register and ends the session.
class ProgramaProduto
{
public:
    // Raises when the line, the connection or the company is wrong.
    explicit ProgramaProduto(const QStringList &argumentos);
    ~ProgramaProduto();
    ProgramaProduto(const ProgramaProduto &) = delete;
    ProgramaProduto &operator=(const ProgramaProduto &) = delete;

    TFormPro *Tela() const;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

// The program's run: the start, then the message loop until the register
// closes. A failed start shows its message and gives 1.
int ExecutaProgramaProduto(const QStringList &argumentos);

} // namespace kv
