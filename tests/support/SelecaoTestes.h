#pragma once
// The check that a ctest entry over a shared test executable ran exactly the
// tests of its own file.

#include <string>
#include <string_view>
#include <vector>

namespace testing {
class UnitTest;
}

namespace kv::test {

// One registered test as the run left it.
struct TesteRegistrado {
    std::string nome;     // "Suite.Case"
    std::string arquivo;  // the file the test was defined in, as the compiler named it
    bool rodou = false;   // selected by the filter
    bool desativado = false;
};

// True when the compiler's name of a file (absolute, or relative to the
// build folder) is the file named relative to the source tree.
bool MesmoArquivo(std::string_view doCompilador, std::string_view relativo);

// Empty when the tests run are exactly the enabled tests of `arquivo`;
// otherwise a message naming what was missed or let in.
std::string ConfereSelecao(const std::vector<TesteRegistrado> &testes, std::string_view arquivo);
std::string ConfereSelecao(const ::testing::UnitTest &unidade, std::string_view arquivo);

} // namespace kv::test
