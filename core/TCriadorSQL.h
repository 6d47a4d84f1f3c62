#pragma once
// The two statements of a code field's lookup, built from a table, its key
// column and the description columns, or from a complete SELECT:
//   - the by-code statement (kind 1): the descriptions of the row whose key
//     is ":0";
//   - the search statement (kind 2): the key and the descriptions of every
//     row whose key, as text, is like ":0", ordered by the key.
// The lookup binder asks its provider for them by kind.

#include <QString>

#include <functional>

class QObject;

// Gives the statement of a kind (1 by code, 2 search) in `sql`; any other
// kind leaves `sql` as it is.
using TProvedorSQL = std::function<void(QObject *Sender, quint8 tipo, QString &sql)>;

// A provider of two statements written out: by code and search.
TProvedorSQL ProvedorSQL(const QString &porCodigo, const QString &busca);

class TCriadorSQL
{
public:
    // `chave` may carry an alias ("parcod as Codigo"); `descricoes` is a
    // column list as written in a select list.
    TCriadorSQL(const QString &tabela, const QString &chave, const QString &descricoes);
    // Both statements from a complete SELECT whose first column is the key.
    explicit TCriadorSQL(const QString &select);

    void RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const;
    // A provider with a copy of both statements.
    TProvedorSQL Provedor() const;

    QString SQLPorCodigo() const { return m_porCodigo; }
    QString SQLBusca() const { return m_busca; }

private:
    QString m_tabela;
    QString m_chave;
    QString m_descricoes;
    QString m_porCodigo;
    QString m_busca;
};
