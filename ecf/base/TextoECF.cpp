/*
 * Formats and parses the fixed texts of the fiscal-printer layer. It fills message masks with
 * whole numbers, texts or decimal amounts, and wraps text into printer lines without splitting a
 * tag. It also builds zero-filled numeric fields and reads amounts, numbers and dates back from
 * printer answers and state files. Each function stands alone and keeps no state between calls.
 */
#include "ecf/base/TextoECF.h"
#include "ecf/base/ExcecoesECF.h"

#include "platform/util/BaseException.h"

#include <QStringList>

#include <algorithm>
#include <vector>

QString MensagemDeECF(const std::exception &e)
{
    // The program's own exceptions give their message(); any other std::exception gives what(),
    // read as UTF-8.
    if (const auto *b = dynamic_cast<const kv::BaseException *>(&e))
        return b->message();
    return QString::fromUtf8(e.what());
}

QString FormataECF(const QString &mascara, std::initializer_list<QVariant> argumentos)
{
    const std::vector<QVariant> args(argumentos);
    size_t proximo = 0;
    QString r;
    for (qsizetype i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara.at(i);
        if (c != u'%') {
            r += c;
            continue;
        }
        // A lone "%" at the very end has no directive after it, so the whole mask comes back
        // unchanged, like every other mismatch.
        if (i + 1 >= mascara.size())
            return mascara;
        const QChar tipo = mascara.at(++i);
        if (tipo == u'%') {
            r += u'%';
            continue;
        }
        if (proximo >= args.size())
            return mascara;
        const QVariant &v = args[proximo++];
        // Only the four integer types count as numbers, so a double given for "%d" falls to the
        // last branch and returns the mask. Example: "%d itens" with {3} gives "3 itens", but with
        // {QString("3")} it gives "%d itens".
        const bool numero = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
                            || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong;
        if (tipo == u'd' && numero)
            r += QString::number(v.toLongLong());
        else if (tipo == u's' && v.typeId() == QMetaType::QString)
            r += v.toString();
        else
            return mascara;
    }
    return r;
}

QString AjustaLinhasECF(const QString &texto, int colunas, int maxLinhas)
{
    // A width below 1 would make corte 0 and the inner loop would never shorten resto, so the
    // width is raised to at least 1.
    colunas = std::max(colunas, 1);
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    // Dropping one trailing line feed keeps a text that already ends a line from gaining an extra
    // empty line. An empty text still splits into one empty piece and comes back as "\n".
    if (t.endsWith(u'\n'))
        t.chop(1);
    QStringList linhas;
    for (QString resto : t.split(u'\n')) {
        do {
            qsizetype corte = std::min<qsizetype>(resto.size(), colunas);
            // The search for "<" starts at the last character that fits. Example at width 5:
            // "abc<b>def" gives corte 5 and abre 3, and ">" sits at 5, which is at or past the
            // cut, so the piece is "abc". The rest "<b>def" has its tag at 0, and abre > 0 fails,
            // so it is cut at 5 into "<b>de" and "f". This guarantees every pass takes at least
            // one character.
            const qsizetype abre = resto.lastIndexOf(u'<', corte - 1);
            if (corte < resto.size() && abre > 0 && resto.indexOf(u'>', abre) >= corte)
                corte = abre;
            linhas << resto.left(corte);
            resto = resto.mid(corte);
        } while (!resto.isEmpty());
    }
    // A maxLinhas of 0 or below keeps every line.
    if (maxLinhas > 0 && linhas.size() > maxLinhas)
        linhas = linhas.mid(0, maxLinhas);
    QString r;
    for (const QString &l : linhas)
        r += l + u'\n';
    return r;
}

QString FormataValoresECF(const QString &mascara, std::initializer_list<kv::Decimal> valores)
{
    const std::vector<kv::Decimal> vs(valores);
    size_t proximo = 0;
    QString r;
    for (qsizetype i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara.at(i);
        if (c != u'%') {
            r += c;
            continue;
        }
        qsizetype j = i + 1;
        if (j < mascara.size() && mascara.at(j) == u'%') {
            r += u'%';
            i = j;
            continue;
        }
        int casas = 2;
        // Only one digit is read after the point: "%.3f" gives 3 decimals. In "%.12f" the point
        // takes 1, then "2" is no directive and the mask comes back whole.
        if (j + 1 < mascara.size() && mascara.at(j) == u'.' && mascara.at(j + 1).isDigit()) {
            casas = mascara.at(j + 1).digitValue();
            j += 2;
        }
        if (j >= mascara.size() || (mascara.at(j) != u'f' && mascara.at(j) != u'n') || proximo >= vs.size())
            return mascara;
        // The pattern grows with the decimals: 2 gives "0.00", 0 gives "0". For "%n" the grouping
        // prefix makes "#,##0.00".
        QString formato = casas > 0 ? QStringLiteral("0.") + QString(casas, u'0') : QStringLiteral("0");
        if (mascara.at(j) == u'n')
            formato = QStringLiteral("#,##") + formato;
        r += vs[proximo++].format(formato);
        i = j;
    }
    return r;
}

QString DigitosECF(qint64 numero, int n)
{
    // With truncation on, a number longer than n keeps its first n characters: 12345 in 3 gives
    // "123". A minus sign counts as one of the characters.
    return QString::number(numero).rightJustified(n, u'0', true);
}

qint64 ValorInteiroECF(const kv::Decimal &valor, qint64 fator, kv::Rounding modo)
{
    // The product is rounded to 0 decimals with the given mode. Example at factor 100 with
    // HalfEven: 1.235 gives 123.5 and rounds to 124; 1.225 gives 122.5 and rounds to 122.
    return valor.multiply(kv::Decimal(static_cast<long long>(fator)), 0, modo).toInt64();
}

QString ValorDigitosECF(const kv::Decimal &valor, qint64 fator, int n, kv::Rounding modo)
{
    const qint64 inteiro = ValorInteiroECF(valor, fator, modo);
    const QString digitos = QString::number(inteiro);
    // The check runs on the whole number before any padding. Example: 100.00 at factor 100 is
    // 10000, five digits; a field of 4 throws, while a field of 6 gives "010000".
    if (inteiro < 0 || digitos.size() > n)
        throw ERURoECFErro(QStringLiteral("Valor %1 fora do limite do campo do ECF (%2 dígitos)")
                               .arg(valor.toString(), QString::number(n)));
    return digitos.rightJustified(n, u'0');
}

kv::Decimal LeValorECF(const QString &campo)
{
    QString t = campo.trimmed();
    // Dots go first and then the comma becomes the decimal point: "1.234,56" becomes "1234.56". A
    // text that tryParse rejects yields a default-constructed Decimal.
    t.remove(u'.');
    t.replace(u',', u'.');
    kv::Decimal valor;
    return kv::Decimal::tryParse(t, &valor) ? valor : kv::Decimal();
}

QString TextoNumeroEstadoECF(const kv::Decimal &valor)
{
    QString t = valor.toString();
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

kv::Decimal LerNumeroEstadoECF(const QString &texto)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    kv::Decimal d;
    // Exponent notation is refused explicitly, so only the plain "," decimals that
    // TextoNumeroEstadoECF writes are read back.
    if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive) || !kv::Decimal::tryParse(t, &d))
        throw ERURoECFErro(QStringLiteral("'%1' não é um número válido").arg(texto));
    return d;
}

QString TextoDataEstadoECF(const QDate &data) { return data.toString(QStringLiteral("dd/MM/yyyy")); }

QDate LerDataEstadoECF(const QString &texto)
{
    // QDate::fromString gives an invalid date for any text that does not match dd/MM/yyyy exactly.
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

