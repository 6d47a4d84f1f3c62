#pragma once
// The session watchdog: every 30 seconds while the main form lives, the
// program looks for its own row in usuonline and ends itself when the row is
// gone (another workstation took the session over, or an administrator
// removed it). The support login is never watched.

#include <QString>

#include <functional>
#include <memory>

class TDatabase;
class TTimer;

namespace kv {

struct SessaoUsuario;

class SessaoWatchdog
{
public:
    static constexpr int Intervalo = 30000;  // ms

    // `endereco` gives the workstation's address at each check, so that a
    // workstation whose address changed is disconnected too; `encerra` ends
    // the program.
    SessaoWatchdog(TDatabase &db, const SessaoUsuario &sessao, std::function<QString()> endereco,
                   std::function<void()> encerra);
    ~SessaoWatchdog();
    SessaoWatchdog(const SessaoWatchdog &) = delete;
    SessaoWatchdog &operator=(const SessaoWatchdog &) = delete;

    // The timer (named "TimerLogin"), stopped until Inicia.
    TTimer *TimerLogin() const { return m_timer.get(); }
    void Inicia();

    // One check, as the timer runs it. A missing row shows "O usuário foi
    // desconectado do banco de dados!" and ends the program (once); an error
    // during the check is shown as a warning and the checks go on.
    void Verifica();
    bool Desconectado() const { return m_desconectado; }

private:
    TDatabase &m_db;
    const SessaoUsuario &m_sessao;
    std::function<QString()> m_endereco;
    std::function<void()> m_encerra;
    std::unique_ptr<TTimer> m_timer;
    bool m_verificando = false;
    bool m_desconectado = false;
};

} // namespace kv
