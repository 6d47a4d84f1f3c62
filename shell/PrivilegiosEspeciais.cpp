/*
 * Answers the special-right checks that routines make before single actions. Every check except
 * VisualizaVendaDeTerceiros only passes its own fixed right name to TemPrivilegio. TemPrivilegio
 * lets the support login through before asking PossuiPrivilegioEspecial about anyone else. Nothing
 * is kept between calls, so each check asks again.
 */
#include "shell/PrivilegiosEspeciais.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "shell/ControleAcesso.h"
#include "shell/Login.h"

#include <QVariantList>

bool ModeloPrivAcaoUsuario::TemPrivilegio(const QString &direito)
{
    // The support login is tested first and the || stops there, so for it PossuiPrivilegioEspecial
    // is never called and no privesp row is needed.
    return kv::EhLoginSuporte(LoginUsuario) || PossuiPrivilegioEspecial(direito);
}

bool ModeloPrivAcaoUsuario::VisualizaVendaOutrasEmpresasCaixa()
{
    // The right's name is matched as written. Changing a string here makes the check look for
    // another row, so users who held the old name lose the action.
    return TemPrivilegio(QStringLiteral("VISUALIZAR_VENDA_DE_OUTRAS_EMPRESAS_CAIXA"));
}

bool ModeloPrivAcaoUsuario::PermiteDesconciliarMovimento()
{
    return TemPrivilegio(QStringLiteral("PERMITE_DESCONCILIAR_CXMV"));
}

bool ModeloPrivAcaoUsuario::PermiteDescontoPVMax()
{
    return TemPrivilegio(QStringLiteral("PERMITE_DESCONTO_PV_MAX"));
}

bool ModeloPrivAcaoUsuario::AlteraPedidoMapeado()
{
    return TemPrivilegio(QStringLiteral("ALTERAR_PEDIDO_MAPEADO"));
}

bool ModeloPrivAcaoUsuario::AlteraPedidoMontado()
{
    return TemPrivilegio(QStringLiteral("ALTERAR_PEDIDO_MONTADO"));
}

bool ModeloPrivAcaoUsuario::AlteraDadoGerencialCliente()
{
    return TemPrivilegio(QStringLiteral("ALTERAR_DADO_GERENCIAL_CLIENTE"));
}

bool ModeloPrivAcaoUsuario::PermiteSelecionarCaixaEfetivacao()
{
    return TemPrivilegio(QStringLiteral("PERMITIR_SELECIONAR_CAIXA_EFETIVACAO"));
}

bool ModeloPrivAcaoUsuario::DesbloqueiaMotoristaEfetivacaoPendente()
{
    return TemPrivilegio(QStringLiteral("DESBLOQUEAR_MOT_EFET_PENDENTE"));
}

bool ModeloPrivAcaoUsuario::VisualizaVendaDeTerceiros()
{
    // A user code with no rca row is not a representative and sees every sale with no right at
    // all. Only a code found there goes on to the right, which the support login also passes. The
    // query binds CodigoUsuario to :0.
    if (!ExisteRegistro(QStringLiteral("select rcaparcod from rca where rcaparcod =:0"), CodigoUsuario))
        return true;
    return TemPrivilegio(QStringLiteral("VISUALIZAR_VENDA_DE_TERCEIROS"));
}

bool ModeloPrivAcaoUsuario::AlteraClienteCaixaBalcao()
{
    return TemPrivilegio(QStringLiteral("ALTERAR_CLIENTE_CAIXA_BALCAO"));
}

bool ModeloPrivAcaoUsuario::AlteraPlanoPagamentoCaixaBalcao()
{
    return TemPrivilegio(QStringLiteral("ALTERAR_PLPG_CAIXA_BALCAO"));
}

bool ModeloPrivAcaoUsuario::AlteraCobrancaCaixaBalcao()
{
    return TemPrivilegio(QStringLiteral("ALTERAR_COBRANCA_CAIXA_BALCAO"));
}

bool ModeloPrivAcaoUsuario::AlteraOperacaoCaixaBalcao()
{
    return TemPrivilegio(QStringLiteral("ALTERAR_OPNF_CAIXA_BALCAO"));
}

bool ModeloPrivAcaoUsuario::PermiteAlterarCobrancaEfetivacao()
{
    return TemPrivilegio(QStringLiteral("PERMITIR_ALTERAR_COBRANCA_EFETIVACAO"));
}

bool ModeloPrivAcaoUsuario::NaoRecalculaPrecoTrocaPlano()
{
    return TemPrivilegio(QStringLiteral("NAO_RECALCULAR_PRECO_TROCA_PLANO"));
}

bool ModeloPrivAcaoUsuario::PermiteCancelarNF()
{
    return TemPrivilegio(QStringLiteral("PERMITIR_CANCELAR_NF"));
}

bool ModeloPrivAcaoUsuario::PermiteRenegociarAcimaPrazoMaximoCliente()
{
    return TemPrivilegio(QStringLiteral("PERMITIR_RENEGOCIAR_CONTAS_RECEBER_ACIMA_PRAZO_MAXIMO_CLIENTE"));
}

bool ModeloPrivAcaoUsuario::PermiteAcessoDadosFolhaPagamento()
{
    return TemPrivilegio(QStringLiteral("PERMITIR_ACESSO_DADOS_FOLHA_PAGAMENTO"));
}

bool ModeloPrivAcaoUsuario::PermiteLancarContasPagarPendente()
{
    return TemPrivilegio(QStringLiteral("PERMITIR_LANCAR_CONTAS_A_PAGAR_PENDENTE"));
}

bool ModeloPrivAcaoUsuario::PermiteAutorizarContasPagarPendente()
{
    return TemPrivilegio(QStringLiteral("PERMITIR_AUTORIZAR_CONTAS_A_PAGAR_PENDENTE"));
}

bool ModeloPrivAcaoUsuario::PermiteEscolherAtualizacaoCustoEntrada()
{
    // The stored name contains SIM_NAO although the method name drops it, so search the database
    // by this string, not by the method's name.
    return TemPrivilegio(QStringLiteral("PERMITE_ESCOLHER_SIM_NAO_ATUALIZACAO_CUSTO_NA_ENTRADA"));
}

bool ModeloPrivAcaoUsuario::PermiteVerCustoProduto()
{
    return TemPrivilegio(QStringLiteral("PERMITIR_VER_CUSTO_PRODUTO"));
}
