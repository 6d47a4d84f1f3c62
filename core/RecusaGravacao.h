#pragma once
// A refusal found inside a save's transaction. It is raised, not shown, so
// that nothing waits for the user with rows locked: the transaction's owner
// rolls back first and then shows the message with its kind of box (a
// handler that shows any error as a warning shows it too). The required
// field check of ValidaEGeraSQL refuses this way when a transaction is open.

#include "platform/db/Exceptions.h"

#include <QString>

namespace kv {

class RecusaGravacao : public Exception
{
public:
    explicit RecusaGravacao(const QString &mensagem, quint8 tipo = 4) : Exception(mensagem), m_tipo(tipo) {}
    quint8 Tipo() const { return m_tipo; }

private:
    quint8 m_tipo;
};

// Refuses the operation with the message (Mensagem's kind `tipo`): outside
// a transaction it is shown at once and the operation stopped silently;
// inside one (on the program's database) it is raised as a RecusaGravacao
// for the owner to show after the rollback.
[[noreturn]] void RecusaOperacao(const QString &mensagem, quint8 tipo);
// What a save's owner does with a refusal once it has rolled back: shows
// it with its kind and stops silently.
[[noreturn]] void MostraRecusa(const RecusaGravacao &r);

} // namespace kv
