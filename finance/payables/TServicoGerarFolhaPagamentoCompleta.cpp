/*
 * Generates the complete payroll from the caller's data module. Gerar posts any pending grid edit
 * and builds one entry per marked employee, with seven values computed by that row's policy. It
 * then reads the seven accounts and the charging type from the account configuration, checks them,
 * and sets the pending flag from the company's configuration. Everything goes to kv::GeraFolha,
 * and afterwards the header and the month's items are reopened so the screen shows the result.
 * Progress lines reach OnMensagem, when it is set, with type 0.
 */
#include "finance/payables/TServicoGerarFolhaPagamentoCompleta.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "finance/payables/RegrasFolha.h"
#include "finance/payables/TDMFolhaPagamentoCompleta.h"
#include "finance/payables/TPoliticaFolhaPagamentoCompleta.h"
#include "finance/receivables/TDMDocCDE.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

#include <QVariantList>

#include <vector>

namespace {

using kv::Decimal;

// The seven payables in the order of the configuration's accounts.
const char *const kPagaveis[] = {"Salário",       "INSS do Funcionário", "INSS Empregador", "VT Empregador",
                                 "VR Empregador", "VA Empregador",       "FGTS"};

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
    // A value still being typed in the grid is posted so the loop below reads it.
    if (itens.State() == dsEdit)
        itens.Post();
    const auto campo = [&itens](const char *nome) { return itens.FieldByName(QString::fromLatin1(nome)); };
    std::vector<kv::FuncionarioFolha> marcados;
    // The current row is restored after the scan so the user keeps the selected employee; the
    // validity check covers a row that is no longer there.
    const TBookmark marca = itens.GetBookmark();
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (campo("chk")->AsString() != QLatin1String("X"))
            continue;
        const TPoliticaFolhaPagamentoCompleta p = TDMFolhaPagamentoCompleta::Politica(&itens);
        // The seven values follow kPagaveis and the configuration's columns 0 to 6, and changing
        // one order without the others puts amounts on the wrong accounts.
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
    kv::ExigeMarcadosFolha(marcados);
    Mensagem(QStringLiteral("Validando Folha de Pagamento"));

    const QVariantList conf =
        RetornaValor(QStringLiteral("select cfcfolhasalariocontacod ,cfcfolhainssfuncionariocontacod "
                                    ",cfcfolhainssempregadorcontacod ,cfcfolhavtempregadorcontacod "
                                    ",cfcfolhavrempregadorcontacod ,cfcfolhavaempregadorcontacod ,cfcfolhafgtscontacod "
                                    ",cfcfolhatccod from confconta limit 1"))
            .toList();
    kv::PagavelFolha p;
    // Column 7 is the charging type. QVariantList::value gives an invalid QVariant past the end,
    // which reads as 0, so a short or empty list fails on the first account, Salário.
    p.cobranca = conf.value(7).toInt();
    std::vector<int> contas;
    for (int i = 0; i < int(std::size(kPagaveis)); ++i) {
        contas.push_back(conf.value(i).toInt());
        const QString nome = QString::fromUtf8(kPagaveis[i]);
        if (contas.back() <= 0)
            throw Exception(QStringLiteral("É necessário configurar a conta ") + nome);
        // p.cobranca does not change in the loop, so this can only fail on the first pass, right
        // after the Salário account passed, and the message then names Salário.
        if (p.cobranca <= 0)
            throw Exception(QStringLiteral("É necessário configurar a uma cobrança para conta ") + nome);
    }
    kv::ValidaFuncionariosFolha(marcados);

    p.pendente = RetornaValor(QStringLiteral("select confusaautorizacaocpag from conf where confempparcod = :0"),
                              CodigoEmpresa)
                     .toString()
                     .trimmed()
                 == QLatin1String("S");
    const TQuery &f = m_folha->QFolha;
    const int folha = f.FieldByName(QStringLiteral("folhacod"))->AsInteger();
    const int mes = f.FieldByName(QStringLiteral("folhames"))->AsInteger();
    const int ano = f.FieldByName(QStringLiteral("folhaano"))->AsInteger();
    kv::GeraFolha(&f, marcados, contas, p, *m_documentos, [this](const QString &t) { Mensagem(t); });
    m_folha->AbrirFolha(folha);
    m_folha->AbrirItens(mes, ano);
    Mensagem(QStringLiteral("Folha de Pagamento gerada com sucesso"));
}
