#pragma once
// A failure injected into a save: the n-th statement a database sends from
// inside the save's transaction (the first one to begin; its "commit"
// counted) fails as the server would,
// with "falha injetada no comando n (UPDATE em nf)", before it reaches the
// server (a refused commit rolls the transaction back, as the server does).
// A test tries a save with the failure at statement 1, 2, ... until
// one goes through: every statement of the save has failed once.

#include "platform/db/Exceptions.h"
#include "platform/db/ObservaComandos.h"
#include "platform/db/TDatabase.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv::test {

class FalhaInjetada
{
public:
    // `comando` 0 only records the statements.
    FalhaInjetada(TDatabase &db, int comando) : m_db(db), m_comando(comando)
    {
        kv::ObservaComandos(&m_db, [this](const char *sql, int, const unsigned *, const char *const *) {
            const QString texto = QString::fromUtf8(sql).trimmed();
            const QString primeira = texto.section(QLatin1Char(' '), 0, 0).toLower();
            if (primeira == QLatin1String("begin") || primeira == QLatin1String("start")) {
                // Only the save's own transaction: what runs after its
                // commit is work after the save.
                m_dentro = !m_confirmada;
                return;
            }
            if (!m_dentro)
                return;
            if (primeira == QLatin1String("rollback")) {
                m_dentro = false;
                m_abortada = false;
                return;
            }
            // As the server does: after a failure the transaction takes no
            // other statement, and its commit rolls it back.
            if (m_abortada) {
                if (primeira == QLatin1String("commit")) {
                    m_dentro = m_abortada = false;
                    m_db.Rollback();
                }
                throw EDBEngineError(QStringLiteral("current transaction is aborted, commands ignored until end of "
                                                    "transaction block"),
                                     QStringLiteral("25P02"));
            }
            if (primeira == QLatin1String("commit")) {
                m_dentro = false;
                m_confirmada = int(m_enviados.size()) + 1 != m_comando;
            }
            const QString nome = QStringLiteral("%1 (%2)").arg(m_enviados.size() + 1).arg(descreve(texto));
            m_enviados << nome;
            if (int(m_enviados.size()) == m_comando && !m_falhou) {
                m_falhou = true;
                // A commit the server refuses has rolled the transaction back.
                if (primeira == QLatin1String("commit"))
                    m_db.Rollback();
                else
                    m_abortada = true;
                throw EDBEngineError(QStringLiteral("falha injetada no comando ") + nome, QStringLiteral("XX000"));
            }
        });
    }
    ~FalhaInjetada() { kv::ObservaComandos(&m_db, nullptr); }
    FalhaInjetada(const FalhaInjetada &) = delete;
    FalhaInjetada &operator=(const FalhaInjetada &) = delete;

    bool Falhou() const { return m_falhou; }
    // "n (UPDATE em nf)" of each statement sent inside a transaction.
    const QStringList &Enviados() const { return m_enviados; }

    // "UPDATE em nf", "INSERT em car", "SELECT", "COMMIT".
    static QString descreve(const QString &sql)
    {
        static const QRegularExpression escrita(
            QStringLiteral(R"(^\s*(insert\s+into|update|delete\s+from)\s+("?[\w.]+"?))"),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = escrita.match(sql);
        if (m.hasMatch())
            return m.captured(1).section(QLatin1Char(' '), 0, 0).toUpper() + QStringLiteral(" em ")
                   + m.captured(2).remove(QLatin1Char('"'));
        return sql.section(QLatin1Char(' '), 0, 0).toUpper();
    }

private:
    TDatabase &m_db;
    int m_comando;
    bool m_dentro = false, m_falhou = false, m_confirmada = false, m_abortada = false;
    QStringList m_enviados;
};

// Tries `tentativa` with the failure at statement 1, 2, ... until an
// attempt in which none failed (the save went through), calling
// `depoisDaFalha` with the statement's number after each failed one; at most
// `limite` attempts. Returns the number of statements that failed.
inline int FalhaEmCadaComando(TDatabase &db, const std::function<void()> &tentativa,
                              const std::function<void(int comando)> &depoisDaFalha, int limite = 200)
{
    for (int comando = 1; comando <= limite; ++comando) {
        FalhaInjetada falha(db, comando);
        tentativa();
        if (!falha.Falhou())
            return comando - 1;
        depoisDaFalha(comando);
    }
    return limite;
}

} // namespace kv::test
