#pragma once
// What every program of the family does before its own start: a platform
// to draw on, the application object's settings and the registrations of
// the subsystems.

namespace kv {

// Without any display Qt would abort at start; the offscreen platform lets
// the program run and its messages go to stderr instead. Before the
// application object exists.
void PreparaPlataforma();
// After the application object exists: the screens' font, numbers the
// libraries read and write keep the point, the settings' name, dialogs written to stderr when
// nobody can see them, and the subsystems' registrations.
void PreparaAplicacao();

} // namespace kv
