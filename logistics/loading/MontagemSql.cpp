/*
 * Builds the loading screens' filter statements a piece at a time on the text and parameter list
 * that MontagemSql inherits. Each piece goes through com, which numbers its placeholder and stores
 * the value.
 */
#include "logistics/loading/MontagemSql.h"

#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"

namespace kv {

void MontagemSql::com(const QString &trecho, const QVariant &valor)
{
    // Every '?' of one piece takes the same number, which is the count of values bound so far.
    // With two values already bound, " and x = ?" becomes " and x = :2" and its value is stored
    // third.
    QString t = trecho;
    t.replace(QLatin1Char('?'), QStringLiteral(":") + QString::number(parametros.size()));
    texto += t;
    parametros << valor;
}

void MontagemSql::codigo(const QString &trecho, const QString &digitado)
{
    // At most eighteen digits are kept, which always fit in a long long. "12-3a4" binds 1234.
    const QString digitos = SoDigitos(digitado).left(18);
    if (!digitos.isEmpty())
        com(trecho, digitos.toLongLong());
}

void MontagemSql::periodo(const QString &coluna, const QDate &de, const QDate &ate)
{
    // The range is split into two pieces so that each binds one value of its own.
    com(QStringLiteral(" and (Cast(") + coluna + QStringLiteral(" as date) between cast(? as timestamp)"),
        de.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    com(QStringLiteral(" and cast(? as timestamp)) "), ate.toString(QStringLiteral("yyyy-MM-dd 23:59:59")));
}

void MontagemSql::faixaValor(const QString &coluna, int tipo, const QString &valor1, const QString &valor2,
                             bool vincula)
{
    // An empty first value stops here unless tipo is 2 and the second is given. Any tipo other
    // than 0 or 1 writes the between form.
    if (valor1.trimmed().isEmpty() && !(tipo == 2 && !valor2.trimmed().isEmpty()))
        return;
    const QString valor = QStringLiteral(" and cast(case when ") + coluna + QStringLiteral(" is null then 0 else ")
                          + coluna + QStringLiteral(" end as numeric(14,4))");
    // Numbers of the program's own writing, with a point and four decimals,
    // or bound as numbers.
    const auto numero = [&](const QString &trecho, const QString &digitado) {
        if (vincula)
            com(trecho + QStringLiteral("cast(? as numeric)"),
                TextoParaValor(digitado, QStringLiteral("Valor")).toString());
        else
            texto += trecho + ValorSQL(TextoParaValor(digitado, QStringLiteral("Valor")));
    };
    if (tipo == 0) {
        numero(valor + QStringLiteral(">="), valor1);
    } else if (tipo == 1) {
        numero(valor + QStringLiteral("<"), valor1);
    } else {
        numero(valor + QStringLiteral(" between "), valor1);
        numero(QStringLiteral(" and "), valor2);
    }
    texto += QLatin1Char(' ');
}

} // namespace kv
