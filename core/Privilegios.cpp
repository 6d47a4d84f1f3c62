/*
 * Decides the insert, alter and delete rights. The support login gets all three; other users get
 * the "S" columns of the routine row. Restriction letters then clear rights and never set them.
 */
#include "core/Privilegios.h"

#include "core/Sessao.h"

bool DireitoIncluir = false;
bool DireitoAlterar = false;
bool DireitoExcluir = false;

namespace kv {

std::function<DireitosRotina()> DireitosRotinaAtual;

bool LoginSuporte()
{
    return LoginUsuario == QLatin1String("kelvora");
}

} // namespace kv

namespace {

void restringeDireitos(bool &incluir, bool &alterar, bool &excluir, const QString &restricoes)
{
    // Letters only clear flags, so the scan order does not matter: with all three rights granted,
    // "ae" leaves insert only.
    for (qsizetype i = restricoes.size() - 1; i >= 0; --i) {
        const QChar letra = restricoes.at(i);
        if (letra == u'a')
            alterar = false;
        else if (letra == u'e')
            excluir = false;
        else if (letra == u'i')
            incluir = false;
    }
}

} // namespace

void VerificaPrivilegios(bool &incluir, bool &alterar, bool &excluir, const QString &restricoes)
{
    if (kv::LoginSuporte()) {
        incluir = alterar = excluir = true;
    } else {
        // Without a provider, the empty row refuses all three rights.
        const kv::DireitosRotina linha = kv::DireitosRotinaAtual ? kv::DireitosRotinaAtual() : kv::DireitosRotina{};
        incluir = linha.privi == QLatin1String("S");
        alterar = linha.priva == QLatin1String("S");
        excluir = linha.prive == QLatin1String("S");
    }
    restringeDireitos(incluir, alterar, excluir, restricoes);
}

void RestringePrivilegios(const QString &restricoes)
{
    // Other logins keep the flags as the last screen wrote them, and only the restrictions apply.
    if (kv::LoginSuporte())
        DireitoIncluir = DireitoAlterar = DireitoExcluir = true;
    restringeDireitos(DireitoIncluir, DireitoAlterar, DireitoExcluir, restricoes);
}
