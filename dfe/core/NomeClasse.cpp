/*
 * Demangles the type's name with the C++ ABI call, falling back to the raw name when that fails,
 * and keeps only the part after the last "::".
 */
#include "dfe/core/NomeClasse.h"

#include <cxxabi.h>

#include <cstdlib>

namespace kv {

QString nomeClasse(const std::type_info &tipo)
{
    int estado = 0;
    char *nome = abi::__cxa_demangle(tipo.name(), nullptr, nullptr, &estado);
    QString r = estado == 0 && nome ? QString::fromLatin1(nome) : QString::fromLatin1(tipo.name());
    std::free(nome);
    const qsizetype dois = r.lastIndexOf(QLatin1StringView("::"));
    return dois >= 0 ? r.mid(dois + 2) : r;
}

} // namespace kv
