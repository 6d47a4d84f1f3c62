#pragma once
// Named special rights that guard single actions inside routines. They
// belong to the logged user's employee (privesp.privespusucod is
// usu.usufunparcod), not to the login, and are read from the database at
// every check, so a right granted or withdrawn counts from the next check on.

#include <QString>

class ModeloPrivAcaoUsuario
{
public:
    ModeloPrivAcaoUsuario() = delete;

    // The support login holds every right here without a row; anyone else
    // needs a privesp row whose name, trimmed, equals `direito` as given.
    static bool TemPrivilegio(const QString &direito);

    static bool VisualizaVendaOutrasEmpresasCaixa();
    static bool PermiteDesconciliarMovimento();
    static bool PermiteDescontoPVMax();
    static bool AlteraPedidoMapeado();
    static bool AlteraPedidoMontado();
    static bool AlteraDadoGerencialCliente();
    static bool PermiteSelecionarCaixaEfetivacao();
    static bool DesbloqueiaMotoristaEfetivacaoPendente();
    // True for a user who is not a sales representative; a representative
    // needs the right to see the other representatives' sales and customers.
    static bool VisualizaVendaDeTerceiros();
    static bool AlteraClienteCaixaBalcao();
    static bool AlteraPlanoPagamentoCaixaBalcao();
    static bool AlteraCobrancaCaixaBalcao();
    static bool AlteraOperacaoCaixaBalcao();
    static bool PermiteAlterarCobrancaEfetivacao();
    static bool NaoRecalculaPrecoTrocaPlano();
    static bool PermiteCancelarNF();
    static bool PermiteRenegociarAcimaPrazoMaximoCliente();
    static bool PermiteAcessoDadosFolhaPagamento();
    static bool PermiteLancarContasPagarPendente();
    static bool PermiteAutorizarContasPagarPendente();
    static bool PermiteEscolherAtualizacaoCustoEntrada();
    static bool PermiteVerCustoProduto();
};
