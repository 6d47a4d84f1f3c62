#include "finance/payables/TServicoGerarFolhaPagamento.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/payables/RegrasFolha.h"
#include "finance/payables/TDMFolhaPagamento.h"
#include "finance/receivables/TDMDocCDE.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

#include <vector>

namespace {

struct FuncionarioFolha {
    int codigo;
    QString nome;
    int centroCusto;
    kv::Decimal salario;
    kv::Decimal liquido;
};

} // namespace

TServicoGerarFolhaPagamento::TServicoGerarFolhaPagamento(int folha, QObject *dono)
    : QObject(dono), m_folha(new TDMFolhaPagamento(this)), m_documentos(new TDMDocCDE(this))
{
    m_folha->AbrirFolha(folha);
    m_folha->AbrirItens(m_folha->QFolha.FieldByName(QStringLiteral("folhames"))->AsInteger(),
                        m_folha->QFolha.FieldByName(QStringLiteral("folhaano"))->AsInteger());
    m_documentos->AbreDocumento(0);
}

void TServicoGerarFolhaPagamento::Mensagem(const QString &texto) const
{
    if (OnMensagem)
        OnMensagem(texto, 0);
}

void TServicoGerarFolhaPagamento::Gerar()
{
    TQuery &itens = m_folha->QIFolha;
    const auto campo = [&itens](const char *nome) { return itens.FieldByName(QString::fromLatin1(nome)); };
    std::vector<FuncionarioFolha> marcados;
    for (itens.First(); !itens.Eof(); itens.Next())
        if (campo("chk")->AsString() == QLatin1String("X"))
            marcados.push_back({campo("funparcod")->AsInteger(), campo("pardes")->AsString(),
                                campo("funcentrocustocod")->AsInteger(), campo("funfolhasalario")->AsDecimal(),
                                campo("salarioLiq")->AsDecimal()});
    if (marcados.empty())
        throw Exception(QStringLiteral("Marque pelo menos um Funcionário para geração desta folha"));

    Mensagem(QStringLiteral("Validando Folha de Pagamento"));
    const TQuery &f = m_folha->QFolha;
    const int folha = f.FieldByName(QStringLiteral("folhacod"))->AsInteger();
    const int conta = f.FieldByName(QStringLiteral("folhacontacod"))->AsInteger();
    if (conta <= 0)
        throw Exception(QStringLiteral("Informe a conta"));
    for (const FuncionarioFolha &m : marcados) {
        const auto recusa = [&m](const char *texto) {
            throw Exception(QLatin1Char('"') + m.nome + QStringLiteral("\":") + QString::fromUtf8(texto));
        };
        if (m.salario <= kv::Decimal(0))
            recusa("O Salário Base deve ser maior que zero.");
        if (m.liquido <= kv::Decimal(0))
            recusa("O Salário Líquido deve ser maior que zero.");
        if (m.centroCusto <= 0)
            recusa("Informe o Centro de custo no Cadastro do Funcionário");
    }

    const int mes = f.FieldByName(QStringLiteral("folhames"))->AsInteger();
    const int ano = f.FieldByName(QStringLiteral("folhaano"))->AsInteger();
    kv::PagavelFolha p;
    p.folha = folha;
    p.conta = conta;
    p.cobranca = f.FieldByName(QStringLiteral("folhatccod"))->AsInteger();
    p.vencimento = f.FieldByName(QStringLiteral("folhadtvenc"))->AsDateTime().date();

    TControleTransacao::IniciarTransacao(&m_lote);
    try {
        kv::MarcaFolhaGerada(folha);
        Mensagem(QStringLiteral("Gerando Folha de Pagamento"));
        p.carteira = RetornaValor(QStringLiteral("select cart_codigo from carteiras limit 1")).toInt();
        p.momento = DataHoraServidor();
        for (const FuncionarioFolha &m : marcados) {
            Mensagem(QStringLiteral("------------------------"));
            Mensagem(m.nome);
            Mensagem(QStringLiteral("Associando Folha de Pagamento aos adiantamentos"));
            kv::AssociaAdiantamentosFolha(folha, CodigoEmpresa, m.codigo, mes, ano);
            p.funcionario = m.codigo;
            p.centroCusto = m.centroCusto;
            p.valor = m.liquido;
            kv::LancaPagavelFolha(p, *m_documentos);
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
    Mensagem(QStringLiteral("Folha de Pagamento gerada com sucesso"));
}
