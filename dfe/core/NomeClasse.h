#pragma once
// The class name the messages of the fiscal-document layer show ("... não
// implementado em: TRURoDFeDANFeReport"): the most derived class of the
// object, without namespace.

#include <QString>

#include <typeinfo>

namespace kv {
QString nomeClasse(const std::type_info &tipo);
} // namespace kv
