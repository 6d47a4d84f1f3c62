#pragma once
// The base of the report runs: a report name and its ordered parameters,
// handed to the local report viewer (TRelatorioVisualizador) or, by the
// report forms, to the report web service. The viewer program is started
// directly with an argument list, never through a shell, so a parameter's
// text reaches it literally whatever characters it holds.

#include <QDateTime>
#include <QString>
#include <QStringList>

// Output kinds: 0 on-screen viewer, 1 PDF, 2 XLS, 3 HTML.
QString FormatoSaidaJasper(int tipo);

class TRelatorioJasper
{
public:
    // Keeps the name and starts the parameters with P_USU, the current
    // user's partner code.
    explicit TRelatorioJasper(const QString &relatorio);
    virtual ~TRelatorioJasper();

    // "nome=valor"; an empty value is sent as "0". Nothing is escaped.
    void AdicionaParametro(const QString &nome, const QString &valor);
    void AdicionaParametroInteiro(const QString &nome, qint64 valor);
    // The date as "yyyy-mm-dd", with "Thh:mm:ss" after it when asked.
    void AdicionaParametroData(const QString &nome, const QDateTime &data, bool comHora = false);

    QString Relatorio() const { return m_relatorio; }
    const QStringList &Parametros() const { return m_parametros; }

private:
    QString m_relatorio;
    QStringList m_parametros;
};

// A report run through the local viewer.
class TRelatorioVisualizador : public TRelatorioJasper
{
public:
    using TRelatorioJasper::TRelatorioJasper;

    // Each parameter preceded by one blank (the text starts with a blank).
    QString TextoParametros() const;
    // ExecutaRelatorioJasper with the parameter text, the kind's format
    // and the flag "N".
    void Executa(int tipo);
};

namespace kv {

// The viewer's arguments of a parameter text: split at the blanks, as the
// viewer receives them (a value holding a blank arrives as two).
QStringList ArgumentosParametros(const QString &parametros);

// Starts the program (a name looked up on PATH, or a path) with the
// arguments, detached and without a shell. The support login sees its
// output on the program's terminal; for every other login it goes nowhere.
// False when the program could not be started.
bool IniciaVisualizador(const QString &programa, const QStringList &argumentos);

} // namespace kv

// The server-built runner command: the database composes the runner
// program's arguments for the company, the report and the parameter text
// ("P_EMP=1&P_USU=7"); the program is started with them, split at the
// blanks, directly (never through a shell) and not waited for. A NULL or
// failed answer of the server still starts it with what came back; a
// database error passes to the caller. The result of the start is ignored.
void ExecutaJasperReader(const QString &relatorio, const QString &parametros);

namespace kv {

// The runner program of the server-built command: $KELVORA_JASPERREADER
// when set (a path, or a name looked up on PATH), else "JasperReader" in the
// program's folder.
QString ProgramaJasperReader();

} // namespace kv
