#pragma once
// The ad-hoc SQL routines every screen uses, all on the database component
// `vuzov` and inside whatever transaction is open on it.
//
// Parameters are positional (":0", ":1" ..., one per occurrence, bound by
// position). The parameter argument is one QVariant: a QVariantList (or
// QStringList) gives element i to parameter i; any other valid value goes to
// the first parameter when the statement has one and is ignored otherwise;
// an invalid QVariant binds nothing.

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class TDataSet;
class TQuery;

// A typed text made literal inside a LIKE pattern: backslash, "%" and "_"
// get a backslash (PostgreSQL's default LIKE escape), so the user's characters
// match only themselves; the caller adds its own wildcards around it.
QString EscapaLike(const QString &texto);

// The first row as one value (one column) or as a QVariantList (several
// columns). NULL, and every column when there is no row, becomes the default
// of the column's type: "" for texts, memos and bytes; 0 for numbers; false;
// the date 01/01/1500; the time 00:00:00; 01/01/1500 00:00 for date-times;
// an invalid QVariant for other types. A failing open raises as AbreTabela.
QVariant RetornaValor(const QString &sql, const QVariant &params = QVariant());
namespace kv {
// RetornaValor for a statement that writes and answers (a server function
// that inserts or updates, say): a failure raises "Erro ao gravar " +
// `gravacao` (what it writes, as the user knows it), a blank line and the
// engine's message.
QVariant GravaRetornando(const QString &gravacao, const QString &sql, const QVariant &params = QVariant());
} // namespace kv
// True when the statement yields at least one row.
bool ExisteRegistro(const QString &sql, const QVariant &params = QVariant());
// Runs the statement as a command; begins and commits nothing.
void ExecutaSQL(const QString &sql, const QVariant &params = QVariant());
// Runs a save in a transaction of its own on `vuzov`, or inside the one the
// caller has open; a failure rolls back what this one began and raises.
void GravaNaTransacao(const std::function<void()> &grava);
// An open query on its first row; the caller owns it.
std::unique_ptr<TQuery> AbreConsulta(const QString &sql, const QVariant &params = QVariant());
// Opens the dataset when closed (hourglass meanwhile). A failure raises
// Exception "Erro na abertura da tabela", a blank line and the engine's
// message; for a statement that writes (insert, update, delete) "Erro ao
// gravar na tabela " and its table instead of the first line. The
// statement, with "?" for each parameter, goes to the log (category
// "kelvora.sql"), never to the user. Always true.
bool AbreTabela(TDataSet *dataSet);
// The server's clock in the session's zone (the company's), whatever the workstation's own.
QDateTime DataHoraServidor();
// The current company's partner code, as an integer variant.
QVariant EmpresaAtual();
// usu.usufunparcod of the logged user (0 when no row).
QVariant FuncionarioUsuario();
// par.pardes / par.parfan of the current company ("" when no row).
QString NomeEmpresa();
QString FantasiaEmpresa();
// A number as an SQL literal with four decimals and no digit before the point
// when the integer part is 0: 1234.5 -> "1234.5000", 0.5 -> ".5000", 0 -> ".0000",
// -0.25 -> "-.2500".
QString ValorSQL(double value);
QString ValorSQL(const kv::Decimal &value);
