#include "shell/Login.h"

#include "core/Mensagem.h"
#include "core/RotinasEstacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/Forms.h"
#include "shell/TFormLogin.h"

namespace kv {

bool EhLoginSuporte(const QString &login)
{
    return login == QLatin1String("kelvora");
}

UsaConexao::UsaConexao(TDatabase &db) : m_anterior(vuzov)
{
    vuzov = &db;
}

UsaConexao::~UsaConexao()
{
    vuzov = m_anterior;
}

VerificaLogin::VerificaLogin(TDatabase &db, SessaoUsuario &sessao, QString endereco, Relogio relogio)
    : m_db(db), m_sessao(sessao), m_endereco(std::move(endereco)), m_relogio(std::move(relogio))
{
}

void VerificaLogin::Verifica(const QString &login, const QString &senha)
{
    UsaConexao conexao(m_db);
    const int empresa = m_sessao.CodigoEmpresa;

    // The server compares the login as typed and the password as its MD5
    // digest; an unknown login and a wrong password look the same.
    const QVariantList usuario =
        RetornaValor(QStringLiteral("select usuempempparcod,usufunparcod,usulogin from usu left join usuemp on "
                                    "usufunparcod = usuempfunparcod and usuempempparcod = :0 where usulogin = :1 and "
                                    "ususenha = md5(:2)"),
                     QVariantList{empresa, login, senha})
            .toList();
    const int acesso = usuario.value(0).toInt();
    const int codigo = usuario.value(1).toInt();
    const bool suporte = EhLoginSuporte(usuario.value(2).toString());
    if (codigo <= 0)
        throw Exception(QStringLiteral("Login e/ou senha incorretos!"));
    if (!suporte && acesso <= 0)
        throw Exception(QStringLiteral("O usuário digitado não possui acesso à empresa selecionada!"));

    if (!suporte) {
        const QDateTime agora = m_relogio ? m_relogio() : QDateTime::currentDateTime();
        // The unique index on user and company decides in one step: of two
        // workstations logging in at once, one row goes in and the other
        // meets the conflict and is asked as for any open session.
        for (int tentativa = 1;; ++tentativa) {
            const int inserido =
                RetornaValor(QStringLiteral("insert into usuonline (usuonlineempparcod,usuonlineusuparcod,usuonlineip,"
                                            "usuonlinedt) values (:0,:1,:2,:3) on conflict (usuonlineusuparcod, "
                                            "usuonlineempparcod) do nothing returning usuonlineusuparcod"),
                             QVariantList{empresa, codigo, m_endereco, agora})
                    .toInt();
            if (inserido > 0)
                break;
            const QVariantList aberta =
                RetornaValor(QStringLiteral("select usuonlineempparcod,usuonlineusuparcod,usuonlineip,usuonlinedt from "
                                            "usuonline where usuonlineempparcod = :0 and usuonlineusuparcod =:1 "),
                             QVariantList{empresa, codigo})
                    .toList();
            // The session ended between the two statements: try again.
            if (aberta.value(1).toInt() <= 0 && tentativa < 3)
                continue;
            // Asked also when the open session is this workstation's own: a
            // second program of the same user there counts as another session.
            if (Mensagem(QStringLiteral("O usuário já esta logado na maquina: ") + aberta.value(2).toString()
                             + QStringLiteral(", deseja utilizar o login nesse computador?"),
                         16)
                == mrYes) {
                ExecutaSQL(QStringLiteral("delete from usuonline where usuonlineusuparcod = :0 "), codigo);
                throw Exception(QStringLiteral("Por favor, realize novamente o login!"));
            }
            throw Exception(QStringLiteral("Por favor, utilize outro usuário!"));
        }
    }

    // The login as stored: usulogin is char(15), so a typed trailing blank
    // matched it above, and every later exact comparison (support login,
    // watchdog, rights) must see the same text.
    const QString gravado = usuario.value(2).toString();
    m_sessao.LoginUsuario = gravado;
    m_sessao.CodigoUsuario =
        RetornaValor(QStringLiteral("Select usufunparcod from usu where usulogin = :0"), gravado).toInt();
}

bool EfetuaLogin(TDatabase &db, SessaoUsuario &sessao, const QString &endereco, const Relogio &relogio)
{
    TFormLogin form(db, sessao);
    VerificaLogin verificacao(db, sessao, endereco, relogio);
    for (;;) {
        if (form.ShowModal() != mrOk)
            return false;
        try {
            verificacao.Verifica(form.EditUsuario->Text(), form.EditSenha->Text());
        } catch (const BaseException &e) {
            // Refusals and database errors alike; the form comes back as it was.
            Mensagem(e.message(), 4);
            continue;
        }
        GravaRegistro(QStringLiteral("usuario"), sessao.LoginUsuario);
        return true;
    }
}

} // namespace kv

bool EfetuaLogin()
{
    kv::SessaoUsuario sessao;
    sessao.CodigoEmpresa = CodigoEmpresa;
    const bool entrou = kv::EfetuaLogin(*vuzov, sessao, IPLocal());
    CodigoEmpresa = sessao.CodigoEmpresa;
    if (entrou) {
        CodigoUsuario = sessao.CodigoUsuario;
        LoginUsuario = sessao.LoginUsuario;
    }
    return entrou;
}
