/*
 * Checks a discount approver's credentials for a company and his rights to the special
 * authorisation screen, grants an order's open discount requests, and turns the order's
 * authorisation situation into the block details the screen shows. The two checks raise their
 * refusal as an Exception and return nothing else but the approver's employee code, the value
 * ConcedeAutorizacoesPedido takes as approver. The grants run in one transaction keyed by the
 * address of the file-local owner, so a failure undoes every grant of the call.
 */
#include "sales/orders/pv/AutorizacaoPedido.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "sales/orders/TServicoAutorizacaoDesconto.h"
#include "shell/Login.h"

#include <QVariantList>

namespace autorizacaopedido {

// The transaction owner of the grant.
const int donoConcessao = 0;

} // namespace autorizacaopedido

namespace kv {

int ValidaLoginAutorizador(int empresa, const QString &login, const QString &senha)
{
    // Typed text is bound; the login and the password are short fields of
    // the dialog, the server compares them as they are.
    const QVariantList usuario =
        RetornaValor(QStringLiteral("select usuempempparcod,usufunparcod,usulogin from usu left join usuemp on "
                                    "usufunparcod = usuempfunparcod and usuempempparcod = :0 where usulogin = :1 and "
                                    "ususenha = md5(:2)"),
                     QVariantList{empresa, login.left(64), senha.left(256)})
            .toList();
    // Column 0 is the company link (null from the left join when he has no access), 1 the employee
    // code and 2 the login; with no matching user the list has no values, value(1) reads 0 and the
    // login is refused.
    const int codigo = usuario.value(1).toInt();
    if (codigo <= 0)
        throw Exception(QStringLiteral("Login e/ou senha incorretos!"));
    // The support login passes without a usuemp row for the company; anyone else needs one with a
    // positive company code.
    if (!EhLoginSuporte(usuario.value(2).toString()) && usuario.value(0).toInt() <= 0)
        throw Exception(QStringLiteral("O usuário digitado não possui acesso à empresa selecionada!"));
    return codigo;
}

void ValidaAcessoAutorizacao(const QString &login)
{
    // The form name is compared in lower case, so the rights row may store it in any case; the
    // login is cut to 64 characters as in the credential check.
    if (!ExisteRegistro(QStringLiteral("select privmenuform from priv where lower(privmenuform) = "
                                       "'formautorizdescespecial' and privusulogin = :0"),
                        login.left(64)))
        throw Exception(QStringLiteral("O usuário ") + login
                        + QStringLiteral(" não possui acesso à tela de autorização de desconto!"));
}

int ConcedeAutorizacoesPedido(int pedido, const QList<int> &chaves, int aprovador)
{
    // Only requests actually granted count: a key of 0 or less, another order's key or an answered
    // request adds nothing.
    int concedidas = 0;
    // TControleTransacao tells transactions apart by this address; confirm and undo below must
    // pass the same one.
    TControleTransacao::IniciarTransacao(&autorizacaopedido::donoConcessao);
    try {
        for (const int chave : chaves) {
            // Locked and read again: a request answered meanwhile at the
            // special authorisation screen keeps its answer.
            if (chave <= 0
                || !ExisteRegistro(QStringLiteral("select descpvcod from descpv where descpvcod = :0 and descpvpvcod = "
                                                  ":1 and coalesce(descpvparecerusuparcod,0) = 0 for update"),
                                   QVariantList{chave, pedido}))
                continue;
            TServicoAutorizacaoDesconto::ConcedeAutorizacao(chave, aprovador);
            ++concedidas;
        }
        TControleTransacao::ConfirmarTransacao(&autorizacaopedido::donoConcessao);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&autorizacaopedido::donoConcessao);
        throw;
    }
    return concedidas;
}

DetalheBloqueio DetalhaBloqueioPedido(int pedido)
{
    DetalheBloqueio d;
    switch (TServicoAutorizacaoDesconto::SituacaoAutorizacoesPedido(pedido)) {
    // Releasing writes pvbloq 'N' under the session's company (CodigoEmpresa), so the order must
    // belong to it.
    case 0:
        ExecutaSQL(QStringLiteral("update pv set pvbloq = 'N' where pvcod = :0 and pvempparcod = :1"),
                   QVariantList{pedido, CodigoEmpresa});
        d.informacao = QStringLiteral("Pedido autorizado com sucesso");
        d.liberado = true;
        d.recarrega = true;
        break;
    // The block text stored on the order is shown as it is; nothing is written.
    case 1:
        d.informacao = RetornaValor(QStringLiteral("select pvbloqobs from pv where pvcod =:0 and pvempparcod = :1"),
                                    QVariantList{pedido, CodigoEmpresa})
                           .toString();
        d.recarrega = true;
        break;
    // Any other result only reports waiting; recarrega stays false because nothing changed.
    default:
        d.informacao = QStringLiteral("Aguardando autorização");
        break;
    }
    return d;
}

} // namespace kv
