#pragma once
// The statements of the cash statement: the movements of a period with the
// balance each register opened its day with and the running balance after
// each movement, the four summaries of the same period, the export, the
// bank-statement lines of the period and the report parameters. Every typed
// filter reaches the statements as bound values; codes must be whole
// numbers.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

class TRelatorioJasper;

namespace kv {

// A code edit and its description edit: one code, or "VÁRIOS" with the
// chosen codes, comma-separated, in the description.
struct CodigoFiltro {
    QString codigo;
    QString lista;
};

struct FiltroExtrato {
    QDate inicio, fim;
    // The period applies to the posting date instead of the reconciliation
    // date (the statement only; the summaries keep the reconciliation date).
    bool porLancamento = false;
    CodigoFiltro caixa, parceiro, cobranca, conta, empresa, centroCusto;
    // The amount filter counts only with both bounds typed.
    QString valorDe, valorAte;
    // Matched with LIKE as typed.
    QString documento;
};

// The codes of a filter: none for an empty edit, the list after "VÁRIOS",
// else the one code. A code that is no whole number raises 'Valor inválido
// para o campo "<rotulo>".'.
QList<qlonglong> CodigosFiltro(const CodigoFiltro &filtro, const QString &rotulo);
// The codes as the reports take them: "3" or "3,7"; empty for none.
QString TextoCodigos(const CodigoFiltro &filtro, const QString &rotulo);
// The one register chosen; 0 for none or several.
int CaixaUnico(const FiltroExtrato &filtro);

// The statement, one row per movement in effect, in reconciliation date and
// movement code order. A movement's running balance starts from its
// register's balance before its reconciliation day, as the day balances of
// the movements give it, and adds the movements of that register and day
// shown before it; the totals run over every row shown. The values of the
// statement's parameters are appended to `valores`.
QString SqlExtrato(const FiltroExtrato &filtro, QVariantList &valores);
// The same movements with the columns of the export, cost centre included.
QString SqlExtratoExportacao(const FiltroExtrato &filtro, QVariantList &valores);

enum class ResumoExtrato { Conta, GrupoConta, CentroCusto, Caixa };
// Credits, debits and their difference per management account, account
// group, cost centre or register, always over the reconciliation date and
// never narrowed by the cost-centre filter.
QString SqlResumoExtrato(ResumoExtrato resumo, const FiltroExtrato &filtro, QVariantList &valores);

// Whether the register filter names one bank account (the bank-statement
// panel is shown for it).
bool ExtratoDeBanco(const FiltroExtrato &filtro);
// The bank-statement lines of the period's days, per posting date and kind,
// with what is reconciled against each day and the remainder.
QString SqlResumoOfxExtrato(const FiltroExtrato &filtro, QVariantList &valores);
// The lines of the period of that kind ('C' or 'D'), balance lines left out.
QString SqlDetalheOfxExtrato(const FiltroExtrato &filtro, const QString &tipo, QVariantList &valores);

// The report of "&Imprimir" or "&Resumo" in the layout chosen.
QString RelatorioExtrato(bool resumo, bool layout2);
// The report's parameters after P_USU, in the order the reports read them.
void ParametrosRelatorioExtrato(TRelatorioJasper &relatorio, const FiltroExtrato &filtro, bool layout2);

} // namespace kv
