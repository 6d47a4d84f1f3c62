#include "finance/payables/TServicoGerarFolhaPagamentoCompleta.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/payables/RegrasFolha.h"
#include "finance/payables/TDMFolhaPagamentoCompleta.h"
#include "finance/payables/TPoliticaFolhaPagamentoCompleta.h"
#include "finance/receivables/TDMDocCDE.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

#include <QVariantList>

#include <array>
#include <vector>

namespace {

using kv::Decimal;

// The seven payables in the order of the configuration's accounts.
const char *const kPagaveis[] = {"Salário",       "INSS do Funcionário", "INSS Empregador", "VT Empregador",
                                 "VR Empregador", "VA Empregador",       "FGTS"};

struct LinhaFolhaCompleta {
    int codigo;
    QString nome;
    int centroCusto;
    Decimal salario;
    std::array<Decimal, 7> valores;
};

} // namespace

TServicoGerarFolhaPagamentoCompleta::TServicoGerarFolhaPagamentoCompleta(TDMFolhaPagamentoCompleta *folha,
                                                                         QObject *dono)
    : QObject(dono), m_folha(folha), m_documentos(new TDMDocCDE(this))
{
    m_documentos->AbreDocumento(0);
}

void TServicoGerarFolhaPagamentoCompleta::Mensagem(const QString &texto) const
{
    if (OnMensagem)
        OnMensagem(texto, 0);
}

void TServicoGerarFolhaPagamentoCompleta::Gerar()
{
    TQuery &itens = m_folha->QIFolha;
    if (itens.State() == dsEdit)
        itens.Post();
    const auto campo = [&itens](const char *nome) { return itens.FieldByName(QString::fromLatin1(nome)); };
    std::vector<LinhaFolhaCompleta> marcados;
    const TBookmark marca = itens.GetBookmark();
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (campo("chk")->AsString() != QLatin1String("X"))
            continue;
        const TPoliticaFolhaPagamentoCompleta p = TDMFolhaPagamentoCompleta::Politica(&itens);
        marcados.push_back({campo("funparcod")->AsInteger(),
                            campo("pardes")->AsString(),
                            campo("funcentrocustocod")->AsInteger(),
                            campo("folhaivlsalario")->AsDecimal(),
                            {p.SalarioLiquido(campo("folhaiadiantsalario")->AsDecimal()), p.ValorINSS(),
                             p.ValorINSSEmpregador(), p.Descontos().ValeTransporteEmpregador(),
                             p.Descontos().ValeRefeicaoEmpregador(), p.Descontos().ValeAlimentacaoEmpregador(),
                             p.ValorFGTS()}});
    }
    if (itens.BookmarkValid(marca))
        itens.GotoBookmark(marca);
    if (marcados.empty())
        throw Exception(QStringLiteral("Marque pelo menos um Funcionário para geração desta folha"));
    Mensagem(QStringLiteral("Validando Folha de Pagamento"));

    const QVariantList conf =
        RetornaValor(QStringLiteral("select cfcfolhasalariocontacod ,cfcfolhainssfuncionariocontacod "
                                    ",cfcfolhainssempregadorcontacod ,cfcfolhavtempregadorcontacod "
                                    ",cfcfolhavrempregadorcontacod ,cfcfolhavaempregadorcontacod ,cfcfolhafgtscontacod "
                                    ",cfcfolhatccod from confconta limit 1"))
            .toList();
    const int cobranca = conf.value(7).toInt();
    std::array<int, 7> contas{};
    for (size_t i = 0; i < contas.size(); ++i) {
        contas[i] = conf.value(int(i)).toInt();
        const QString nome = QString::fromUtf8(kPagaveis[i]);
        if (contas[i] <= 0)
            throw Exception(QStringLiteral("É necessário configurar a conta ") + nome);
        if (cobranca <= 0)
            throw Exception(QStringLiteral("É necessário configurar a uma cobrança para conta ") + nome);
    }
    for (const LinhaFolhaCompleta &m : marcados) {
        const auto recusa = [&m](const char *texto) {
            throw Exception(QLatin1Char('"') + m.nome + QStringLiteral("\":") + QString::fromUtf8(texto));
        };
        if (m.salario <= Decimal(0))
            recusa("O Salário Base deve ser maior que zero.");
        if (m.valores[0] <= Decimal(0))
            recusa("O Salário Líquido deve ser maior que zero.");
        if (m.centroCusto <= 0)
            recusa("Informe o Centro de custo no Cadastro do Funcionário");
    }

    const TQuery &f = m_folha->QFolha;
    const int folha = f.FieldByName(QStringLiteral("folhacod"))->AsInteger();
    const int mes = f.FieldByName(QStringLiteral("folhames"))->AsInteger();
    const int ano = f.FieldByName(QStringLiteral("folhaano"))->AsInteger();
    kv::PagavelFolha p;
    p.folha = folha;
    p.cobranca = cobranca;
    p.vencimento = f.FieldByName(QStringLiteral("folhadtvenc"))->AsDateTime().date();

    TControleTransacao::IniciarTransacao(&m_lote);
    try {
        kv::MarcaFolhaGerada(folha);
        Mensagem(QStringLiteral("Gerando Folha de Pagamento"));
        p.pendente = RetornaValor(QStringLiteral("select confusaautorizacaocpag from conf where confempparcod = :0"),
                                  CodigoEmpresa)
                         .toString()
                         .trimmed()
                     == QLatin1String("S");
        p.carteira = RetornaValor(QStringLiteral("select cart_codigo from carteiras limit 1")).toInt();
        p.momento = DataHoraServidor();
        for (const LinhaFolhaCompleta &m : marcados) {
            Mensagem(QStringLiteral("------------------------"));
            Mensagem(m.nome);
            Mensagem(QStringLiteral("Associando Folha de Pagamento aos adiantamentos"));
            kv::AssociaAdiantamentosFolha(folha, CodigoEmpresa, m.codigo, mes, ano);
            p.funcionario = m.codigo;
            p.centroCusto = m.centroCusto;
            for (size_t i = 0; i < contas.size(); ++i) {
                // What rounds to nothing is not booked.
                if (kv::ValorFolha(m.valores[i]) <= Decimal(0))
                    continue;
                p.valor = m.valores[i];
                p.conta = contas[i];
                kv::LancaPagavelFolha(p, *m_documentos);
            }
        }
        TControleTransacao::ConfirmarTransacao(&m_lote);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&m_lote);
        m_documentos->QDoc.CancelUpdates();
        m_documentos->QDocs.CancelUpdates();
        m_documentos->QCDE.CancelUpdates();
        throw;
    }
    m_folha->AbrirFolha(folha);
    m_folha->AbrirItens(mes, ano);
    Mensagem(QStringLiteral("Folha de Pagamento gerada com sucesso"));
}
