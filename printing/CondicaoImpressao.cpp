/*
 * Turns the print manager's "&"-joined name=value string into SQL condition text or report
 * parameter text, and swaps one parameter name for a column; the three functions share no state.
 */
#include "printing/CondicaoImpressao.h"

#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"

#include <QRegularExpression>
#include <QStringList>

namespace kv {

QString CondicaoGerImpr(const QString &parametros)
{
    // A name starts with a letter or underscore and holds only letters, digits and underscores:
    // "P_CARCOD" passes, "P-CAR" raises.
    static const QRegularExpression nomeValido(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*$)"));
    // Whole numbers of up to 18 digits with an optional minus, comma-separated with optional
    // blanks: "1, -2,3" passes; "1.5" or an empty value raises.
    static const QRegularExpression numeros(QStringLiteral(R"(^-?\d{1,18}(\s*,\s*-?\d{1,18})*$)"));
    QString condicao;
    for (const QString &peca : parametros.split(u'&')) {
        const qsizetype igual = peca.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString nome = peca.left(igual).trimmed();
        const QString valor = peca.mid(igual + 1).trimmed();
        // A "0" value is skipped before either check, so its name is never validated.
        if (valor == QLatin1String("0"))
            continue;
        if (!nomeValido.match(nome).hasMatch())
            throw Exception(QStringLiteral("Parâmetro de impressão inválido: \"%1\".").arg(nome));
        if (!numeros.match(valor).hasMatch())
            throw Exception(QStringLiteral("O parâmetro %1 da impressão aceita só números inteiros: \"%2\".")
                                .arg(nome, valor));
        // "P_EMP=1&P_CARCOD=1,2" gives " and P_EMP = 1  and P_CARCOD in (1,2)"; the value is kept
        // as typed, blanks included.
        if (valor.contains(u','))
            condicao += QStringLiteral(" and ") + nome + QStringLiteral(" in (") + valor + u')';
        else
            condicao += QStringLiteral(" and ") + nome + QStringLiteral(" = ") + valor + u' ';
    }
    return condicao;
}

QString ParametrosRelatorio(const QString &parametros, const QString &parUsuario)
{
    QString texto = parametros + u'&' + ParametroURL(QStringLiteral("P_USU"), parUsuario);
    // Every "&" becomes a blank, both the separators of parametros and those added here.
    return texto.replace(u'&', u' ');
}

QString TrocaParametro(const QString &texto, const QString &nome, const QString &coluna)
{
    // Only the first match is replaced; when the name is absent the text comes back unchanged.
    const qsizetype pos = texto.indexOf(nome, 0, Qt::CaseSensitive);
    if (pos < 0)
        return texto;
    return QString(texto).replace(pos, nome.size(), coluna);
}

} // namespace kv
