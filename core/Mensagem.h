#pragma once
// Every message of the program to the user goes through Mensagem: one modal
// dialog whose flag bit chooses icon, caption, buttons and the focused button.
//
//   bit  kind                      buttons, left to right (result)        focus
//   1    confirm a deletion        &Sim (6)  &Não (7)                     &Não
//   2    confirm saving            &Sim (6)  &Não (7)  &Cancelar (2)      &Cancelar
//   4    warning                   &OK (1)                                &OK
//   8    information               &OK (1)                                &OK
//   16   yes/no question           &Sim (6)  &Não (7)                     &Não
//   32   alter or cancel           &Alterar (6)  &Cancelar (2)            &Cancelar
//   64   alter, delete or cancel   &Alterar (6)  &Excluir (7)  &Cancelar (2)  &Alterar
//
// Esc and closing the window give 2. Tests answer it through kv::ModalScript
// (platform/ui/ModalScript.h); each message is recorded with its flags and
// the memo text (the login line, "\n", the text).

#include <QString>

// Shows the text, preceded by the current login in capitals on a line of its
// own, and returns the modal result. Callers pass exactly one flag bit.
int Mensagem(const QString &texto, quint8 flags);

// Asks what to do with a record that already exists: "mrAlterar",
// "mrExcluir" (after a second confirmation) or "mrCancelar".
QString RegistroExistente();

// The standard "Informe um ..." warning.
void MensagemInforme(const QString &oque);
