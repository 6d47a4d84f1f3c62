#pragma once
// What the simple and the complete payroll share: month codes, the month's
// caption, the advance window, the proposed due date, the tie between the
// month's salary advances and the payroll, the payroll header's save and the
// lock of its generation.
//
// Month codes 1 to 12 are the calendar months; 13 and 14 are the two
// instalments of the thirteenth salary, paid in November and December.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The calendar month of a month code (13 -> 11, 14 -> 12).
int MesCompetenciaFolha(int mes);

// The rules of the simple payroll's net salary.
class TPoliticaFolhaPagamento
{
public:
    TPoliticaFolhaPagamento(const kv::Decimal &salario, const kv::Decimal &adicional, const kv::Decimal &ajudaCusto,
                            const kv::Decimal &desconto, const kv::Decimal &adiantamento);
    kv::Decimal SalarioLiquido() const;

private:
    kv::Decimal m_salario, m_adicional, m_ajudaCusto, m_desconto, m_adiantamento;
};

namespace kv {

// "Janeiro" ... "Dezembro", "13º Novembro", "13º Dezembro"; empty for any
// other code.
QString NomeMesFolha(int mes);
// The first and the last day of the month code's calendar month: the window
// of the salary advances that the payroll deducts.
QDate InicioMesFolha(int mes, int ano);
QDate FimMesFolha(int mes, int ano);
// The fourth working day (Monday to Friday, no holiday) counted after the
// first day of the month following the month code's calendar month; that
// first day is never counted.
QDate VencimentoPropostoFolha(int mes, int ano);

// A payroll amount as it is booked: two decimals, halves to even.
Decimal ValorFolha(const Decimal &v);

// Ties the titles behind the employee's salary advances of the month (live
// 'CRV' documents of the company due inside the window) to the payroll.
void AssociaAdiantamentosFolha(int folha, int empresa, int funcionario, int mes, int ano);

// The payroll header in `folha` (a row of "select * from folha"), being
// inserted or edited, is checked and given its user, time and (when new)
// key; the caller applies it in the transaction this opens. Both run inside
// the save's transaction, after a lock of the month and year, so that two
// workstations saving one month at once end with one payroll: the second
// waits and then is refused with "Já existe uma Folha para esse mês/ano".
// With `comConta` the payroll account is read from the account
// configuration and copied into the row.
void PreparaFolha(TDataSet *folha, bool comConta);

// The payroll header's query ("select * from folha where folhacod = :0"),
// cached, with its update statements, required fields and new-row values;
// without `comConta` the payroll has no account and no collection type.
void DefineFolha(TQuery &folha, TUpdateSQL &atualizacao, TDataSource &fonte, bool comConta);
// Saves the header being inserted or edited (PreparaFolha) and, in the same
// transaction, `itens` for its code (`nova` while the payroll is not in the
// database yet); commits the header's and the items' caches only when all
// was written. A failure leaves both as typed for another try.
void GravaFolha(TQuery &folha, TDataSource &fonte, bool comConta, TQuery &itens,
                const std::function<void(int folha, bool nova)> &gravaItens);
// Writes the item rows of `itens` whose columns are `colunas` (the payroll
// and the employee first, then the rest in the table's order), by key: every
// row of a new payroll, only the rows changed on screen of one that exists,
// so that two workstations altering one payroll keep each other's rows.
// `valor` gives the value of column i (from 2 on) of the current row.
void GravaItensFolha(TQuery &itens, int folha, bool nova, const QStringList &colunas,
                     const std::function<QVariant(int coluna)> &valor);

// Reopens the payroll of that code; then its items for the month code and
// year: parameters month, year, the payroll's code, the company and the
// first and last day of the calendar month.
void AbreFolha(TQuery &folha, int codigo);
void AbreItensFolha(const TQuery &folha, TQuery &itens, int mes, int ano);

// Deletes an open payroll with its items, in one transaction; a payroll
// generated meanwhile is refused and stays.
void ExcluiFolha(int folha);

// Marks the payroll generated, inside the caller's transaction, as one
// conditional statement: a second workstation generating it at once waits
// for the first and is then refused.
void MarcaFolhaGerada(int folha);

// One payable of a payroll: a 'CPO' title of the employee with one
// instalment and, unless it waits for approval, its financial document with
// history row and link, written through `documentos`.
struct PagavelFolha {
    int folha = 0;
    int funcionario = 0;
    int centroCusto = 0;
    int conta = 0;
    int cobranca = 0;
    int carteira = 0;
    QDate vencimento;
    QDateTime momento;
    Decimal valor;
    bool pendente = false;
};

} // namespace kv

class TDMDocCDE;

namespace kv {

void LancaPagavelFolha(const PagavelFolha &p, TDMDocCDE &documentos);

// A marked employee of a generation with the payables it gets, the net
// salary first.
struct FuncionarioFolha {
    int codigo = 0;
    QString nome;
    int centroCusto = 0;
    Decimal salario;
    std::vector<Decimal> pagaveis;
};
// "Marque pelo menos um Funcionário para geração desta folha" when none.
void ExigeMarcadosFolha(const std::vector<FuncionarioFolha> &marcados);
// Salary, net salary and cost centre above zero, each refusal naming the
// employee.
void ValidaFuncionariosFolha(const std::vector<FuncionarioFolha> &marcados);
// The generation of the payroll row `folha` in one transaction: marked
// generated (MarcaFolhaGerada), then per employee the progress lines, the
// advances tied and payable i on contas[i] when it rounds above zero, on the
// values of `base` (collection type, approval). Any error rolls everything
// back and leaves `documentos` empty.
void GeraFolha(const TDataSet *folha, const std::vector<FuncionarioFolha> &marcados, const std::vector<int> &contas,
               PagavelFolha base, TDMDocCDE &documentos, const std::function<void(const QString &)> &mensagem);

} // namespace kv
