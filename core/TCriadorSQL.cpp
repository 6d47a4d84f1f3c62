/*
 * Builds the two statements a lookup provider hands out, kind 1 by code and kind 2 search. They
 * are built either from a table, key and description list, or from a complete select whose first
 * column is the key. Provedor copies the builder into the closure, so the provider outlives the
 * builder. ProvedorSQL wraps two statements given as they are.
 */
#include "core/TCriadorSQL.h"

namespace criadorsql {

// The statement with the condition added to its last WHERE, or a new one.
QString comCondicao(const QString &s, const QString &condicao)
{
    // The search is case-sensitive, so only an uppercase WHERE is found.
    const qsizetype where = s.lastIndexOf(QStringLiteral("WHERE"));
    if (where < 0)
        return s + QStringLiteral(" WHERE ") + QLatin1Char(' ') + condicao;
    // Example: "SELECT A,B FROM T WHERE X=1" with " A = :0" gives "SELECT A,B FROM T WHERE  A = :0
    // and X=1".
    const QString cabeca = s.left(where + 5).trimmed();
    const QString cauda = s.mid(where + 5).trimmed();
    QString r = cabeca + QLatin1Char(' ') + condicao;
    if (!cauda.isEmpty())
        r += QStringLiteral(" and ") + cauda;
    return r;
}

} // namespace criadorsql

TCriadorSQL::TCriadorSQL(const QString &tabela, const QString &chave, const QString &descricoes)
    : m_tabela(tabela), m_chave(chave), m_descricoes(descricoes)
{
    // A key with its own alias keeps it, and a plain key gets " as Codigo". Example:
    // TCriadorSQL("mun","muncod","mundes") gives the by-code statement " select mundes from mun
    // where muncod = :0 " and a search ordered by muncod.
    const qsizetype as = chave.toLower().indexOf(QStringLiteral(" as "));
    const QString k = as >= 0 ? chave.left(as).trimmed() : chave;
    const QString apelido = as >= 0 ? QString() : QStringLiteral(" as Codigo");
    m_porCodigo = QStringLiteral(" select ") + descricoes + QStringLiteral(" from ") + tabela + QStringLiteral("  where ")
                  + k + QStringLiteral(" = :0 ");
    m_busca = QStringLiteral("select ") + chave + apelido + QLatin1Char(',') + descricoes + QStringLiteral("  from ")
              + tabela + QStringLiteral("  where cast(") + k + QStringLiteral(" as varchar(20)) like :0 ")
              + QStringLiteral(" order by ") + k;
}

TCriadorSQL::TCriadorSQL(const QString &select)
{
    using criadorsql::comCondicao;
    // The whole statement is uppercased, and the key is the first column without its " AS " alias.
    const QString s = select.toUpper();
    const qsizetype inicio = s.indexOf(QStringLiteral("SELECT"));
    const QString lista = s.mid(inicio < 0 ? 0 : inicio + 6).trimmed();
    const qsizetype virgula = lista.indexOf(QLatin1Char(','));
    QString k;
    if (virgula >= 0) {
        k = lista.left(virgula);
        if (const qsizetype as = k.indexOf(QStringLiteral(" AS ")); as >= 0)
            k = k.left(as);
        k = k.trimmed();
    }
    m_busca = comCondicao(s, QStringLiteral(" cast(") + k + QStringLiteral(" as varchar(20)) like :0 "))
              + QStringLiteral(" order by ") + k;
    // A select with a single column has no description to return, so the by-code statement stays
    // empty.
    if (virgula >= 0)
        m_porCodigo = comCondicao(QStringLiteral("SELECT ") + lista.mid(virgula + 1).trimmed(),
                                  QLatin1Char(' ') + k + QStringLiteral(" = :0"));
}

void TCriadorSQL::RetornaSQL(QObject *, quint8 tipo, QString &sql) const
{
    // Any other kind leaves sql untouched.
    if (tipo == 1)
        sql = m_porCodigo;
    else if (tipo == 2)
        sql = m_busca;
}

TProvedorSQL TCriadorSQL::Provedor() const
{
    // The builder is captured by value, so the provider holds its own statements.
    return [criador = *this](QObject *Sender, quint8 tipo, QString &sql) { criador.RetornaSQL(Sender, tipo, sql); };
}

TProvedorSQL ProvedorSQL(const QString &porCodigo, const QString &busca)
{
    return [porCodigo, busca](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = porCodigo;
        else if (tipo == 2)
            sql = busca;
    };
}
