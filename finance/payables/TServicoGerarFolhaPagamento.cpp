/*
 * Generates the simple payroll of one stored payroll. The constructor loads its header and the
 * items of its month and year. Gerar gathers the marked employees with their net salary, checks
 * the header's account and hands everything to kv::GeraFolha with the document module, then
 * reloads the header. Progress lines reach OnMensagem, when it is set, with type 0.
 */
#include "finance/payables/TServicoGerarFolhaPagamento.h"

#include "finance/payables/RegrasFolha.h"
#include "finance/payables/TDMFolhaPagamento.h"
#include "finance/receivables/TDMDocCDE.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

#include <vector>

TServicoGerarFolhaPagamento::TServicoGerarFolhaPagamento(int folha, QObject *dono)
    : QObject(dono), m_folha(new TDMFolhaPagamento(this)), m_documentos(new TDMDocCDE(this))
{
    // The header must be open first, because the items are opened for the month and year read from
    // its current row.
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
    std::vector<kv::FuncionarioFolha> marcados;
    for (itens.First(); !itens.Eof(); itens.Next())
        if (campo("chk")->AsString() == QLatin1String("X"))
            marcados.push_back({campo("funparcod")->AsInteger(), campo("pardes")->AsString(),
                                campo("funcentrocustocod")->AsInteger(), campo("funfolhasalario")->AsDecimal(),
                                {campo("salarioLiq")->AsDecimal()}});
    kv::ExigeMarcadosFolha(marcados);
    Mensagem(QStringLiteral("Validando Folha de Pagamento"));
    const TQuery &f = m_folha->QFolha;
    const int conta = f.FieldByName(QStringLiteral("folhacontacod"))->AsInteger();
    if (conta <= 0)
        throw Exception(QStringLiteral("Informe a conta"));
    kv::ValidaFuncionariosFolha(marcados);

    kv::PagavelFolha p;
    p.cobranca = f.FieldByName(QStringLiteral("folhatccod"))->AsInteger();
    // Read before generating, so the reopen below reloads the same payroll and the screen sees
    // what GeraFolha wrote.
    const int folha = f.FieldByName(QStringLiteral("folhacod"))->AsInteger();
    // A single account serves every employee, and each employee carries one value, the net salary.
    kv::GeraFolha(&f, marcados, {conta}, p, *m_documentos, [this](const QString &t) { Mensagem(t); });
    m_folha->AbrirFolha(folha);
    Mensagem(QStringLiteral("Folha de Pagamento gerada com sucesso"));
}
