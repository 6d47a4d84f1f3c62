/*
 * Builds the payables search statement that lists one row per instalment of a title, filtered by
 * the dialog fields and by text typed into one result column. kColunas maps each result column
 * name to the SQL expression that is matched and ordered by, and says whether that column is
 * numeric. The public functions all use that one table to look up the column. PadraoBuscaPagar
 * builds the LIKE pattern from the typed text. MontaBuscaContasPagar numbers each bound value in
 * the order it is appended, so each filter's value gets the next placeholder.
 */
#include "finance/payables/BuscaContasPagar.h"

#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace buscacontaspagar {

// One searchable result column: its result name, the expression the statement matches and orders
// by, and whether typed text is read as a number.
struct Coluna {
    const char *nome;
    const char *expressao;
    bool numerica;
};

// The result columns and the expressions the search matches.
const Coluna kColunas[] = {
    {"cprcod", "cprcod", true},
    {"cprempparcod", "cprempparcod", true},
    {"cprdocnum",
     "cast(case when coalesce(cprpgparc, '') <> '' then cprdocnum || '-' || cprpgparc else cast(cprdocnum as "
     "varchar) end as varchar(20))",
     false},
    {"cprdocserie", "cprdocserie", false},
    {"cprdlan", "cprdlan", false},
    {"cprparcod", "cprparcod", true},
    {"razao", "pardes", false},
    {"fantasia", "parfan", false},
    {"valor_total", "round(cprvt, 2)", true},
    {"valor_parcela", "round(cprpgv, 2)", true},
    {"cprpgdvenc", "cprpgdvenc", false},
    {"nossonumero", "cprpgnn", false},
    {"cprobs", "cast(cprobs as varchar(250))", false},
    {"cpr_notafiscal", "cpr_notafiscal", false},
    {"cprsta", "cprsta", false},
};

// The name lookup ignores case. An unknown name falls back to the first entry, cprcod, which is a
// numeric column.
const Coluna &coluna(const QString &nome)
{
    for (const Coluna &c : kColunas)
        if (nome.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0)
            return c;
    return kColunas[0];
}

// A filter's whole number; a text that is none is refused naming the field.
int inteiro(const QString &texto, const char *rotulo)
{
    bool ok = false;
    // The text is trimmed before conversion, so " 42 " gives 42. "4a" throws an error naming the
    // field by the label passed in.
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(ValorInvalidoCampo(QString::fromUtf8(rotulo)));
    return v;
}

} // namespace buscacontaspagar

namespace kv {

bool ColunaNumericaBuscaPagar(const QString &nome)
{
    return buscacontaspagar::coluna(nome).numerica;
}

// Examples: for "valor_parcela" the text "12,5" becomes "12.5%", anchored at the start. For
// "razao" the text "joao silva" becomes "%JOAO%SILVA%", which matches anywhere.
QString PadraoBuscaPagar(const QString &texto, const QString &nome)
{
    QString t = texto;
    if (ColunaNumericaBuscaPagar(nome))
        t.replace(u',', u'.');
    t.replace(u' ', u'%');
    t += u'%';
    if (!ColunaNumericaBuscaPagar(nome))
        t.prepend(u'%');
    return t.toUpper();
}

ConsultaBuscaPagar MontaBuscaContasPagar(const FiltrosBuscaPagar &f, const QString &nome, bool inicial)
{
    using namespace buscacontaspagar;
    const Coluna &c = coluna(nome);
    ConsultaBuscaPagar q;
    // :0 starts as "%", which matches every row until the caller replaces it with the typed
    // pattern. Because of this, every filter value starts at :1.
    q.valores << QStringLiteral("%");
    // Appends the value and returns the placeholder of its index. With dates and a note number
    // given, de becomes :1, ate becomes :2 and the note number becomes :3.
    auto valor = [&q](const QVariant &v) {
        q.valores << v;
        return QStringLiteral(":%1").arg(q.valores.size() - 1);
    };
    QString sql = QStringLiteral(
        "select cprcod, cprempparcod, cast(case when coalesce(cprpgparc, '') <> '' then cprdocnum || '-' || "
        "cprpgparc else cast(cprdocnum as varchar) end as varchar(20)) as cprdocnum, cprdocserie, cprdlan, cprparcod, "
        "pardes as razao, parfan as fantasia, round(cprvt, 2) as valor_total, round(cprpgv, 2) as valor_parcela, "
        "cprpgdvenc, cprpgnn as nossonumero, cast(cprobs as varchar(250)) as cprobs, cpr_notafiscal, cprsta, "
        "cprpgcod from cpr join par on cprparcod = parcod and cprtipo in ('CPF','CPO','CPV') "
        "join cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod and cprpgsta <> 'X' ");
    sql += QStringLiteral("where upper(cast(%1 as varchar(254))) like :0 ").arg(QString::fromLatin1(c.expressao));
    if (!f.qualquerData) {
        // tipoData is clamped to the array bounds, so a negative value picks the entry date and
        // anything above 2 picks the issue date.
        static const char *const datas[] = {"cprdlan", "cprpgdvenc", "cprdemi"};
        // One after the other: the placeholders number the values in the
        // order they are added.
        const QString de = valor(f.de);
        const QString ate = valor(f.ate);
        sql += QStringLiteral("and (cast(%1 as date) between %2 and %3) ")
                   .arg(QString::fromLatin1(datas[std::clamp(f.tipoData, 0, 2)]), de, ate);
    }
    if (!f.nota.trimmed().isEmpty())
        sql += QStringLiteral("and cpr_notafiscal = %1 ").arg(valor(f.nota.trimmed()));
    if (!f.numDoc.trimmed().isEmpty())
        sql += QStringLiteral("and cprdocnum = %1 ").arg(valor(inteiro(f.numDoc, "Num.Doc.")));
    if (!f.nossoNumero.trimmed().isEmpty())
        sql += QStringLiteral("and trim(cprpgnn) = %1 ").arg(valor(f.nossoNumero.trimmed()));
    if (!f.valor.trimmed().isEmpty()) {
        Decimal v;
        // The amount is parsed as a number typed by the user. It is then bound as text with four
        // decimals and cast to numeric on the server.
        if (!kv::LeNumeroDigitado(f.valor, &v))
            throw Exception(ValorInvalidoCampo(QStringLiteral("Valor")));
        sql += QStringLiteral("and cprpgv = cast(%1 as numeric) ").arg(valor(v.toString(4)));
    }
    // The codes and the labels below are parallel arrays in the same order. A code that is not a
    // whole number throws an error naming its label.
    const std::pair<const QString *, const char *> codigos[] = {
        {&f.empresa, "cprempparcod"}, {&f.parceiro, "cprparcod"}, {&f.cobranca, "cprpgtccod"},
        {&f.usuario, "cprfunparcod"}, {&f.conta, "cpr_conta_id"}};
    static const char *const rotulos[] = {"Empresa", "Parceiro", "Cobrança", "Usuário", "Conta Contábil"};
    for (size_t i = 0; i < std::size(codigos); ++i)
        if (!codigos[i].first->trimmed().isEmpty())
            sql += QStringLiteral("and %1 = %2 ")
                       .arg(QString::fromLatin1(codigos[i].second), valor(inteiro(*codigos[i].first, rotulos[i])));
    // Any other value of tipo adds no status filter.
    if (f.tipo == 1)
        sql += QStringLiteral("and cprsta = 'A' ");
    else if (f.tipo == 2)
        sql += QStringLiteral("and cprsta = 'P' ");
    // The first search orders by title number descending. Later searches order by the chosen
    // column's expression first.
    sql += inicial ? QStringLiteral("order by cprcod desc, cprpgcod")
                   : QStringLiteral("order by %1, cprcod desc, cprpgcod").arg(QString::fromLatin1(c.expressao));
    q.sql = sql;
    return q;
}

} // namespace kv
