#pragma once
// Logging a user in for a company, and the one session per user and company
// that the session table usuonline keeps.
//
// The checks run on the connection they are given and fill the session
// values they are given, so that two workstations can live in one process
// (tests); the program's EfetuaLogin gives them `vuzov` and the process-wide
// session values.

#include <QDateTime>
#include <QString>

#include <functional>

class TDatabase;

namespace kv {

// What a login fills: the company chosen, the user's employee code
// (usu.usufunparcod) and the login as the database holds it (usulogin,
// without the trailing blanks a typed login may carry).
struct SessaoUsuario {
    int CodigoEmpresa = 0;
    int CodigoUsuario = 0;
    QString LoginUsuario;
};

// The workstation's clock; the current time when empty.
using Relogio = std::function<QDateTime()>;

// The support login enters any company, is never written to the session
// table and is never asked to take a session over. Compared exactly.
bool EhLoginSuporte(const QString &login);

// Runs the shared SQL routines (which work on `vuzov`) on another
// connection while it lives.
class UsaConexao
{
public:
    explicit UsaConexao(TDatabase &db);
    ~UsaConexao();
    UsaConexao(const UsaConexao &) = delete;
    UsaConexao &operator=(const UsaConexao &) = delete;

private:
    TDatabase *m_anterior;
};

// The checks of a login on one workstation.
class VerificaLogin
{
public:
    // `endereco` is the workstation's address recorded with the session.
    VerificaLogin(TDatabase &db, SessaoUsuario &sessao, QString endereco, Relogio relogio = {});

    // Checks login and password for the company in sessao.CodigoEmpresa and
    // opens the session: on success the session holds the login and the
    // user's code. A refusal raises Exception with the text the user reads;
    // an open session of the user in that company is met with the takeover
    // question (Mensagem), whose Yes closes the user's sessions in every
    // company and still refuses, so that the user logs in again.
    void Verifica(const QString &login, const QString &senha);

private:
    TDatabase &m_db;
    SessaoUsuario &m_sessao;
    QString m_endereco;
    Relogio m_relogio;
};

// Shows the login form on `db` until a login succeeds (true) or the user
// leaves the form (false). Each refusal is shown as a warning and the form
// comes back as it was. The last login is remembered per user.
bool EfetuaLogin(TDatabase &db, SessaoUsuario &sessao, const QString &endereco, const Relogio &relogio = {});

} // namespace kv

// The program's login on `vuzov` from this workstation: fills CodigoEmpresa,
// and on success CodigoUsuario and LoginUsuario. False when the user left.
bool EfetuaLogin();
