#include "shell/CopiaPermissoes.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"

#include "platform/db/Exceptions.h"

#include <QVariantList>

TServicoUsrCopiarPermissoes::TServicoUsrCopiarPermissoes(const QString &origem, const QString &destino)
    : m_origem(origem)
    , m_destino(destino)
{
}

void TServicoUsrCopiarPermissoes::Copiar(bool adicionar)
{
    if (m_origem.isEmpty())
        throw Exception(QStringLiteral("Informe o usuário de Origem"));
    if (m_destino.isEmpty())
        throw Exception(QStringLiteral("Informe o usuário de Destino"));

    // A replacement whose insert failed must not leave the target without
    // any right, so both statements share one transaction. The logins go
    // as parameters: they are typed text.
    TControleTransacao::IniciarTransacao(this);
    try {
        if (!adicionar)
            ExecutaSQL(QStringLiteral(" delete from priv where privusulogin = :0"), m_destino);
        ExecutaSQL(QStringLiteral(" insert into priv ( select :0,priva,privi,prive,privmenuform "
                                  "from priv where privusulogin = :1 and privmenuform not in ( "
                                  "select privmenuform from priv where privusulogin = :2 ))"),
                   QVariantList{m_destino, m_origem, m_destino});
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}
