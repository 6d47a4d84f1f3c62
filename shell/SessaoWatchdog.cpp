/*
 * Runs the periodic session check. The constructor wires the owned timer to Verifica, and Inicia
 * starts it. Each tick looks up the usuonline row of this company, this user and the current
 * address. A missing row stops the timer, tells the user and calls the ending callback. The flags
 * m_verificando and m_desconectado keep one tick from overlapping another and keep a disconnection
 * from being repeated.
 */
#include "shell/SessaoWatchdog.h"

#include "core/Mensagem.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ExtCtrls.h"
#include "shell/Login.h"

namespace kv {

SessaoWatchdog::SessaoWatchdog(TDatabase &db, const SessaoUsuario &sessao, std::function<QString()> endereco,
                               std::function<void()> encerra)
    : m_db(db)
    , m_sessao(sessao)
    , m_endereco(std::move(endereco))
    , m_encerra(std::move(encerra))
    , m_timer(std::make_unique<TTimer>())
{
    m_timer->SetName(QStringLiteral("TimerLogin"));
    m_timer->SetInterval(Intervalo);
    m_timer->SetEnabled(false);
    // Capturing this holds because the timer is owned by the watchdog and is destroyed with it.
    m_timer->OnTimer = [this](TObject *) { Verifica(); };
}

SessaoWatchdog::~SessaoWatchdog() = default;

void SessaoWatchdog::Inicia()
{
    m_timer->SetEnabled(true);
}

void SessaoWatchdog::Verifica()
{
    // A tick that comes while the previous one's message is still open
    // would stack a second message on it.
    if (m_verificando || m_desconectado || EhLoginSuporte(m_sessao.LoginUsuario))
        return;
    m_verificando = true;
    // The guard clears m_verificando on every way out: the normal end, the early returns, and an
    // exception thrown by Mensagem or by the callback.
    struct FimDaVerificacao {
        bool &verificando;
        ~FimDaVerificacao() { verificando = false; }
    } fim{m_verificando};
    bool semSessao = false;
    try {
        UsaConexao conexao(m_db);
        const QVariantList linha =
            RetornaValor(QStringLiteral("select usuonlineempparcod,usuonlineusuparcod,usuonlineip,usuonlinedt from "
                                        "usuonline where usuonlineempparcod = :0 and usuonlineusuparcod =:1 and "
                                        "coalesce(usuonlineip, '') = coalesce(:2, '')"),
                         QVariantList{m_sessao.CodigoEmpresa, m_sessao.CodigoUsuario, m_endereco()})
                .toList();
        // Found or not by the user's code: a session stored without an
        // address is still a session.
        semSessao = linha.value(1).toInt() <= 0;
    } catch (const BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    if (!semSessao)
        return;
    // Set before the message and the callback, so no later tick can repeat the disconnection.
    m_desconectado = true;
    m_timer->SetEnabled(false);
    Mensagem(QStringLiteral("O usuário foi desconectado do banco de dados!"), 8);
    m_encerra();
}

} // namespace kv
