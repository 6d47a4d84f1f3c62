#pragma once
// The screen the user is working in. Some shared routines behave by screen
// (the partner registers' document check, the record copy); they ask here
// instead of reaching for a screen class of a higher layer.

#include <QString>

#include <functional>

class QWidget;

namespace kv {

// The active top-level window; tests and the form layer may replace how it
// is found (an empty function restores the default).
extern std::function<QWidget *()> FormAtivoHook;
QWidget *FormAtivo();
// The active screen's object name ("FormCli"), empty when none.
QString NomeFormAtivo();
// True when the active screen is of that class or derives from it ("TFormPro").
bool FormAtivoDaClasse(const char *classe);

} // namespace kv
