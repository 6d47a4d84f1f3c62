/*
 * Builds the WHERE conditions of the written-off document lists from what the user typed. Each
 * condition starts with " and ", and each typed value is appended to the caller's parameter list
 * and named in the text by its index, so the text always stays fixed SQL. Empty fields add
 * nothing, and code fields that resolve to zero add nothing either. CodigoDoFiltro exposes the
 * same code parsing to the screens.
 */
#include "finance/receivables/FiltroBaixados.h"

#include "core/RotinasNumero.h"
#include "platform/db/Exceptions.h"
#include "platform/db/Decimal.h"

#include <QStringList>

namespace kv {

QString CondicoesBaixados(const FiltroBaixados &f, QVariantList &valores)
{
    // The date column is picked by FiltroBaixados::data; qBound clamps any value outside 0..3 to
    // the nearest end instead of reading past the array.
    static const char *const datas[] = {"docdlan", "docdvenc", "docdpag", "docdbai"};
    // Appends the value and returns its placeholder by position. If `valores` already holds two
    // values, the next one is named ":2", so the numbering continues whatever the caller bound
    // before.
    const auto valor = [&valores](const QVariant &v) {
        valores << v;
        return QStringLiteral(":") + QString::number(valores.size() - 1);
    };
    const auto contem = [](const QString &t) { return QStringLiteral("%") + t + QStringLiteral("%"); };
    QString sql;
    if (!f.qualquerData) {
        // Numbered one after the other: the operands of one expression may
        // be evaluated in any order, which once swapped the period's ends.
        const QString de = valor(f.de);
        const QString ate = valor(f.ate);
        sql += QStringLiteral(" and cast(") + QString::fromLatin1(datas[qBound(0, f.data, 3)])
               + QStringLiteral(" as date) between ") + de + QStringLiteral(" and ") + ate;
    }
    // A code of zero, or an empty field that yields no value, means "no filter"; typed text that
    // is not a whole number raises the field's message instead.
    if (const int tipo = InteiroDoCampo(f.cobranca, QStringLiteral("Tipo de cobrança")).value_or(0); tipo > 0)
        sql += QStringLiteral(" and doctccod=") + valor(tipo);
    if (const int devedor = InteiroDoCampo(f.devedor, QStringLiteral("Devedor")).value_or(0); devedor > 0)
        sql += QStringLiteral(" and docdevparcod=") + valor(devedor);
    if (const QString t = f.nossoNumero.trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and docnn like ") + valor(contem(t));
    if (const QString t = f.observacao.trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and upper(docobs) like ") + valor(contem(t));
    if (const QString t = f.documento.trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and docnum like ") + valor(contem(t));
    if (const QString t = f.notaFiscal.trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and cast(doc_notafiscal as varchar(254)) like ") + valor(contem(t));
    // The typed amount is converted, bound as text with four decimals and cast to numeric, so only
    // an exact equal value matches.
    if (const QString t = f.valor.trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and (docv = cast(") + valor(TextoParaValor(t, QStringLiteral("Valor")).toString(4)) + QStringLiteral(" as numeric)) ");
    return sql;
}

QString CondicoesTextos(const FiltroTextos &f, QVariantList &valores)
{
    // Binds the pattern already wrapped in percent signs, so the text matches anywhere in the
    // column.
    const auto contem = [&valores](const QString &t) {
        valores << QStringLiteral("%") + t + QStringLiteral("%");
        return QStringLiteral(":") + QString::number(valores.size() - 1);
    };
    QString sql;
    if (const QString t = f.documento.trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and docnum like ") + contem(t);
    if (const QString t = f.notaFiscal.trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and cast(doc_notafiscal as varchar(254)) like ") + contem(t);
    if (const QString t = f.nossoNumero.trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and docnn like ") + contem(t);
    // Both the column and the typed text are upper-cased, so the match ignores case.
    if (const QString t = f.observacao.trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and upper(docobs) like ") + contem(t.toUpper());
    if (const QString t = f.observacaoBoleto.trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and upper(docobsbol) like ") + contem(t.toUpper());
    return sql;
}

std::optional<int> CodigoDoFiltro(const QString &texto, const QString &campo)
{
    return InteiroDoCampo(texto, campo);
}

} // namespace kv
