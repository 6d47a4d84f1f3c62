/*
 * Keeps one name-to-dataset map in a function-local static, created on first use. Every function
 * lowers the name, so registration and lookup ignore case.
 */
#include "core/ConexoesRelatorio.h"

#include <map>

namespace kv {

namespace {

std::map<QString, TDataSet *> &conexoes()
{
    static std::map<QString, TDataSet *> registro;
    return registro;
}

} // namespace

void RegistraConexaoRelatorio(const QString &nome, TDataSet *dados)
{
    // operator[] inserts the name or replaces the dataset it held.
    conexoes()[nome.toLower()] = dados;
}

void RetiraConexaoRelatorio(const QString &nome, const TDataSet *dados)
{
    const auto it = conexoes().find(nome.toLower());
    if (it != conexoes().end() && it->second == dados)
        conexoes().erase(it);
}

TDataSet *ConexaoRelatorio(const QString &nome)
{
    const auto it = conexoes().find(nome.toLower());
    return it == conexoes().end() ? nullptr : it->second;
}

QStringList ConexoesRelatorio()
{
    QStringList nomes;
    for (const auto &c : conexoes())
        nomes << c.first;
    return nomes;
}

} // namespace kv
