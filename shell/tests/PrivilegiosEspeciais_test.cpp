/*
 * Tests the special-right checks of ModeloPrivAcaoUsuario against privesp, whose rows pair a user
 * code with a right name. A table-driven test ties each named check to the exact right string it
 * must look up for current user 101. It inserts and deletes that row around each call, so a check
 * that reads the wrong name or user fails under the trace of its right. Other tests cover a login
 * that holds every right, trailing blanks in stored names, and the rule that only sales
 * representatives need the right to see third-party sales.
 */
#include "shell/PrivilegiosEspeciais.h"

#include "core/tests/ApoioSessao.h"

namespace {

using PrivilegiosEspeciaisTest = kv::test::SessaoTest;

TEST_F(PrivilegiosEspeciaisTest, EachCheckAsksForItsOwnRight)
{
    // Each case couples a check that takes no arguments with the right it should require.
    const struct {
        bool (*funcao)();
        const char *direito;
    } casos[] = {
        {&ModeloPrivAcaoUsuario::VisualizaVendaOutrasEmpresasCaixa, "VISUALIZAR_VENDA_DE_OUTRAS_EMPRESAS_CAIXA"},
        {&ModeloPrivAcaoUsuario::PermiteDesconciliarMovimento, "PERMITE_DESCONCILIAR_CXMV"},
        {&ModeloPrivAcaoUsuario::PermiteDescontoPVMax, "PERMITE_DESCONTO_PV_MAX"},
        {&ModeloPrivAcaoUsuario::AlteraPedidoMapeado, "ALTERAR_PEDIDO_MAPEADO"},
        {&ModeloPrivAcaoUsuario::AlteraPedidoMontado, "ALTERAR_PEDIDO_MONTADO"},
        {&ModeloPrivAcaoUsuario::AlteraDadoGerencialCliente, "ALTERAR_DADO_GERENCIAL_CLIENTE"},
        {&ModeloPrivAcaoUsuario::PermiteSelecionarCaixaEfetivacao, "PERMITIR_SELECIONAR_CAIXA_EFETIVACAO"},
        {&ModeloPrivAcaoUsuario::DesbloqueiaMotoristaEfetivacaoPendente, "DESBLOQUEAR_MOT_EFET_PENDENTE"},
        {&ModeloPrivAcaoUsuario::AlteraClienteCaixaBalcao, "ALTERAR_CLIENTE_CAIXA_BALCAO"},
        {&ModeloPrivAcaoUsuario::AlteraPlanoPagamentoCaixaBalcao, "ALTERAR_PLPG_CAIXA_BALCAO"},
        {&ModeloPrivAcaoUsuario::AlteraCobrancaCaixaBalcao, "ALTERAR_COBRANCA_CAIXA_BALCAO"},
        {&ModeloPrivAcaoUsuario::AlteraOperacaoCaixaBalcao, "ALTERAR_OPNF_CAIXA_BALCAO"},
        {&ModeloPrivAcaoUsuario::PermiteAlterarCobrancaEfetivacao, "PERMITIR_ALTERAR_COBRANCA_EFETIVACAO"},
        {&ModeloPrivAcaoUsuario::NaoRecalculaPrecoTrocaPlano, "NAO_RECALCULAR_PRECO_TROCA_PLANO"},
        {&ModeloPrivAcaoUsuario::PermiteCancelarNF, "PERMITIR_CANCELAR_NF"},
        {&ModeloPrivAcaoUsuario::PermiteRenegociarAcimaPrazoMaximoCliente,
         "PERMITIR_RENEGOCIAR_CONTAS_RECEBER_ACIMA_PRAZO_MAXIMO_CLIENTE"},
        {&ModeloPrivAcaoUsuario::PermiteAcessoDadosFolhaPagamento, "PERMITIR_ACESSO_DADOS_FOLHA_PAGAMENTO"},
        {&ModeloPrivAcaoUsuario::PermiteLancarContasPagarPendente, "PERMITIR_LANCAR_CONTAS_A_PAGAR_PENDENTE"},
        {&ModeloPrivAcaoUsuario::PermiteAutorizarContasPagarPendente, "PERMITIR_AUTORIZAR_CONTAS_A_PAGAR_PENDENTE"},
        {&ModeloPrivAcaoUsuario::PermiteEscolherAtualizacaoCustoEntrada,
         "PERMITE_ESCOLHER_SIM_NAO_ATUALIZACAO_CUSTO_NA_ENTRADA"},
        {&ModeloPrivAcaoUsuario::PermiteVerCustoProduto, "PERMITIR_VER_CUSTO_PRODUTO"},
    };
    // Another employee's row and a neighbouring name must not count.
    tdb.exec("insert into privesp values (102, 'PERMITIR_CANCELAR_NF'), (101, 'PERMITIR_CANCELAR_NF_X')");
    // For each case the right is first absent, then granted to 101, then all of 101's rows are
    // deleted so the next case starts empty. The 102 row and the longer name stay in place the
    // whole time, so a check matching by prefix or ignoring the user would already pass before the
    // insert.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.direito);
        EXPECT_FALSE(c.funcao());
        tdb.exec(QStringLiteral("insert into privesp values (101, '%1')").arg(c.direito));
        EXPECT_TRUE(c.funcao());
        tdb.exec("delete from privesp where privespusucod = 101");
    }
}

TEST_F(PrivilegiosEspeciaisTest, SupportLoginHoldsEveryRightWithoutRows)
{
    // Under this login, user 900 passes every check without any row, even for a right name no
    // check uses.
    LoginUsuario = "kelvora";
    CodigoUsuario = 900;
    EXPECT_TRUE(ModeloPrivAcaoUsuario::PermiteCancelarNF());
    EXPECT_TRUE(ModeloPrivAcaoUsuario::TemPrivilegio("QUALQUER_COISA"));
    // The same code under another login passes nothing, so the login, not the code, grants the
    // rights.
    LoginUsuario = "ana";
    CodigoUsuario = 900;
    EXPECT_FALSE(ModeloPrivAcaoUsuario::PermiteCancelarNF());
}

TEST_F(PrivilegiosEspeciaisTest, StoredNameIsTrimmedButTheAskedOneIsNot)
{
    // Rows written before the catalogue was cleaned may carry blanks.
    tdb.exec("alter table privesp drop constraint privesp_privespacao_check");
    // The check constraint is dropped first so a name with trailing blanks can be stored at all.
    tdb.exec("insert into privesp values (101, 'PERMITIR_VER_CUSTO_PRODUTO   ')");
    // The stored name is trimmed before comparing, so it matches.
    EXPECT_TRUE(ModeloPrivAcaoUsuario::PermiteVerCustoProduto());
    // The name asked for keeps its blank and matches nothing.
    EXPECT_FALSE(ModeloPrivAcaoUsuario::TemPrivilegio("PERMITIR_VER_CUSTO_PRODUTO "));
}

TEST_F(PrivilegiosEspeciaisTest, OnlySalesRepresentativesNeedTheRightToSeeThirdPartySales)
{
    // A user with no rca row sees third-party sales without any right; once 101 becomes a
    // representative, the privesp row is required.
    EXPECT_TRUE(ModeloPrivAcaoUsuario::VisualizaVendaDeTerceiros());
    tdb.exec("insert into rca (rcaparcod) values (101)");
    EXPECT_FALSE(ModeloPrivAcaoUsuario::VisualizaVendaDeTerceiros());
    tdb.exec("insert into privesp values (101, 'VISUALIZAR_VENDA_DE_TERCEIROS')");
    EXPECT_TRUE(ModeloPrivAcaoUsuario::VisualizaVendaDeTerceiros());
}

} // namespace
