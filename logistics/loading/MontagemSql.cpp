#include "logistics/loading/MontagemSql.h"

#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"

namespace kv {

void MontagemSql::com(const QString &trecho, const QVariant &valor)
{
    QString t = trecho;
    t.replace(QLatin1Char('?'), QStringLiteral(":") + QString::number(parametros.size()));
    texto += t;
    parametros << valor;
}

void MontagemSql::codigo(const QString &trecho, const QString &digitado)
{
    const QString digitos = SoDigitos(digitado).left(18);
    if (!digitos.isEmpty())
        com(trecho, digitos.toLongLong());
}

void MontagemSql::faixaValor(const QString &coluna, int tipo, const QString &valor1, const QString &valor2)
{
    if (valor1.trimmed().isEmpty() && !(tipo == 2 && !valor2.trimmed().isEmpty()))
        return;
    // Numbers of the program's own writing, with a point and four decimals.
    const QString valor = QStringLiteral(" and cast(case when ") + coluna + QStringLiteral(" is null then 0 else ")
                          + coluna + QStringLiteral(" end as numeric(14,4))");
    const QString v1 = ValorSQL(TextoParaValor(valor1));
    if (tipo == 0)
        texto += valor + QStringLiteral(">=") + v1;
    else if (tipo == 1)
        texto += valor + QStringLiteral("<") + v1;
    else
        texto += valor + QStringLiteral(" between ") + v1 + QStringLiteral(" and ") + ValorSQL(TextoParaValor(valor2));
    texto += QLatin1Char(' ');
}

} // namespace kv
