#pragma once
// Access checks that screens call before sensitive actions.

#include <QString>

// Asks the logged user to type the password again. `sqlConferencia` yields a
// row when the password typed (":0") is right; empty stands for the user's
// own password. Returns 6 when confirmed; otherwise shows "Senha Incorreta!"
// and returns the dialog's result (7 for a wrong password or Cancelar, 2 for
// Esc).
int ConfirmaComSenha(const QString &texto, const QString &sqlConferencia = QString());

// True when the logged user holds the named special right: the one lookup
// every check of a special right asks (the name as given; the support login
// has no exemption here, ModeloPrivAcaoUsuario adds it).
bool PossuiPrivilegioEspecial(const QString &privilegio);
