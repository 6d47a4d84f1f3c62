/*
 * Checks that a test filter chose exactly one source file's tests. Each registered test is matched
 * to the file by the end of its path. Tests of that file that did not run, and tests of other
 * files that did, go into an error text. An empty result means the selection was right. The
 * GoogleTest overload copies the registry into plain records and passes them to the list overload.
 */
#include "tests/support/SelecaoTestes.h"

#include <gtest/gtest.h>

namespace kv::test {

// Compares the ends of the two paths, so "/src/core/tests/A_test.cpp" matches
// "core/tests/A_test.cpp", because the character before the match is '/'. An empty relative path
// never matches.
bool MesmoArquivo(std::string_view doCompilador, std::string_view relativo)
{
    if (relativo.empty() || doCompilador.size() < relativo.size())
        return false;
    if (doCompilador.substr(doCompilador.size() - relativo.size()) != relativo)
        return false;
    // A whole path component: "xcore/tests/A_test.cpp" is not "core/tests/A_test.cpp".
    return doCompilador.size() == relativo.size()
           || doCompilador[doCompilador.size() - relativo.size() - 1] == '/';
}

std::string ConfereSelecao(const std::vector<TesteRegistrado> &testes, std::string_view arquivo)
{
    std::string faltaram, sobraram;
    for (const TesteRegistrado &t : testes) {
        const bool doArquivo = MesmoArquivo(t.arquivo, arquivo);
        // A disabled test of the file is expected not to run, so it is not reported as missing.
        if (doArquivo && !t.rodou && !t.desativado)
            faltaram += "  " + t.nome + "\n";
        else if (!doArquivo && t.rodou)
            sobraram += "  " + t.nome + " (" + t.arquivo + ")\n";
    }
    std::string erro;
    if (!faltaram.empty())
        erro += "Tests of " + std::string(arquivo) + " that the filter did not run:\n" + faltaram;
    if (!sobraram.empty())
        erro += "Tests of other files that the filter ran as " + std::string(arquivo) + "'s:\n" + sobraram;
    if (!erro.empty())
        erro += "Configure the build again; a test written through a macro of its own needs the "
                "TEST/TEST_F/TEST_P form spelt out in its file.\n";
    return erro;
}

std::string ConfereSelecao(const ::testing::UnitTest &unidade, std::string_view arquivo)
{
    const bool comDesativados = GTEST_FLAG_GET(also_run_disabled_tests);
    std::vector<TesteRegistrado> testes;
    for (int i = 0; i < unidade.total_test_suite_count(); ++i) {
        const ::testing::TestSuite *suite = unidade.GetTestSuite(i);
        const std::string nomeSuite = suite->name();
        for (int j = 0; j < suite->total_test_count(); ++j) {
            const ::testing::TestInfo *info = suite->GetTestInfo(j);
            TesteRegistrado t;
            t.nome = nomeSuite + "." + info->name();
            t.arquivo = info->file() ? info->file() : "";
            t.rodou = info->should_run();
            // With the flag to run disabled tests set, no test counts as disabled, so a DISABLED_
            // test of the file that did not run is reported.
            t.desativado = !comDesativados
                           && (nomeSuite.rfind("DISABLED_", 0) == 0
                               || std::string_view(info->name()).rfind("DISABLED_", 0) == 0);
            testes.push_back(std::move(t));
        }
    }
    return ConfereSelecao(testes, arquivo);
}

} // namespace kv::test
