#pragma once
// A look at the statements a database component sends, for code that
// measures the data layer: a benchmark records what a routine sent and sends
// the same statements again without the routine around them.

#include <functional>

class TDatabase;

namespace kv {

// Each statement `db` sends (text with $n markers, parameter count, type
// OIDs and text values, a null pointer for NULL) is handed to `observador`
// before it goes to the server; an empty function stops the observation.
// One database is observed at a time.
using ObservadorComandos =
    std::function<void(const char *sql, int parametros, const unsigned *tipos, const char *const *valores)>;
void ObservaComandos(const TDatabase *db, ObservadorComandos observador);

} // namespace kv
