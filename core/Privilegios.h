#pragma once
// The three rights (insert, alter, delete) a user has on the routine being
// opened. The menu leaves the routine's rights row current in the
// configuration data module; screens read it when they are created, keep the
// rights in their own fields or in the program-wide flags below, and their
// toolbars follow them. User-interface thread only.

#include <QString>

#include <functional>

namespace kv {

// The rights columns of the current routine row: "S" grants, anything else
// refuses.
struct DireitosRotina {
    QString priva;  // alter
    QString privi;  // insert
    QString prive;  // delete
};

// Where the current routine row comes from; the configuration data module
// fills it at start. Not set (or no current row): every right refused.
extern std::function<DireitosRotina()> DireitosRotinaAtual;

// The support login, which holds every right of a routine.
bool LoginSuporte();

} // namespace kv

// Program-wide rights of the routine being opened; they keep their values
// until the next screen writes them.
extern bool DireitoIncluir;
extern bool DireitoAlterar;
extern bool DireitoExcluir;

// Reads the current routine's rights (all of them for the support login),
// then takes away one right for each restriction letter: "a" alter, "i"
// insert, "e" delete; other characters are ignored.
void VerificaPrivilegios(bool &incluir, bool &alterar, bool &excluir, const QString &restricoes = {});
// Takes rights away from the program-wide flags (the support login first
// gets all three); it never grants a right to anyone else.
void RestringePrivilegios(const QString &restricoes);
