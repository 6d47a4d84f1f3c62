#pragma once
// One transaction on the application's database for a whole save, however
// many modules take part: the first module to begin it becomes its owner,
// and only the owner commits or rolls it back. A module saving inside
// another's save (a master data module saving its dependants) begins,
// confirms and undoes nothing, so the outer owner's decision covers all.
//
// Program-wide state without locks: user-interface thread, one save at a
// time.

class TDatabase;

class TControleTransacao
{
public:
    TControleTransacao() = delete;

    // Recorded once at start, right after the central data module exists.
    static void DefineDatabase(TDatabase *database);
    static TDatabase *RetornaDatabase();

    // Begins a transaction owned by `dono`, unless an owner is recorded or
    // the database is already in a transaction (begun by someone else).
    static void IniciarTransacao(const void *dono);
    // Only the owner ends the transaction; anyone else's call does nothing.
    static void ConfirmarTransacao(const void *dono);
    static void DesfazerTransacao(const void *dono);

    // The current owner (null when none); for diagnostics and tests.
    static const void *Dono();
};
