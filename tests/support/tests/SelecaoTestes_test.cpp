#include "tests/support/SelecaoTestes.h"

#include <gtest/gtest.h>

using kv::test::ConfereSelecao;
using kv::test::MesmoArquivo;
using kv::test::TesteRegistrado;

// The compiler names a file as the build gave it: absolute, or relative to
// the build folder when the compiler cache rewrites paths.
TEST(SelecaoTestes, FileNamesMatchOnlyWholePathComponents)
{
    struct Caso {
        const char *doCompilador;
        bool mesmo;
    } casos[] = {
        {"core/tests/A_test.cpp", true},
        {"/work/kelvora/core/tests/A_test.cpp", true},
        {"../core/tests/A_test.cpp", true},
        {"/work/kelvora/dfe/core/tests/A_test.cpp", true},  // another folder's file never shares an executable
        {"/work/kelvora/xcore/tests/A_test.cpp", false},
        {"/work/kelvora/core/tests/BA_test.cpp", false},
        {"core/tests/A_test.cpp.in", false},
        {"", false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(MesmoArquivo(c.doCompilador, "core/tests/A_test.cpp"), c.mesmo) << c.doCompilador;
    EXPECT_FALSE(MesmoArquivo("/x/core/tests/A_test.cpp", ""));
}

TEST(SelecaoTestes, ExactlyTheFilesEnabledTestsPass)
{
    const std::vector<TesteRegistrado> testes = {
        {"Comum.A", "/src/core/tests/A_test.cpp", true, false},
        {"Perfis/Param.P/0", "../core/tests/A_test.cpp", true, false},
        {"Comum.DISABLED_Lento", "/src/core/tests/A_test.cpp", false, true},
        {"Comum.B", "/src/core/tests/B_test.cpp", false, false},
    };
    EXPECT_EQ(ConfereSelecao(testes, "core/tests/A_test.cpp"), "");
}

TEST(SelecaoTestes, MissedAndStrayTestsAreNamed)
{
    const std::vector<TesteRegistrado> testes = {
        {"Comum.A", "/src/core/tests/A_test.cpp", true, false},
        {"Macro.Gerado", "/src/core/tests/A_test.cpp", false, false},
        {"Comum.B", "/src/core/tests/B_test.cpp", true, false},
    };
    const std::string erro = ConfereSelecao(testes, "core/tests/A_test.cpp");
    EXPECT_NE(erro.find("did not run:\n  Macro.Gerado\n"), std::string::npos) << erro;
    EXPECT_NE(erro.find("  Comum.B (/src/core/tests/B_test.cpp)\n"), std::string::npos) << erro;
    EXPECT_EQ(erro.find("Comum.A"), std::string::npos) << erro;
}

// The real unit as a run leaves it: each test knows its file in a form the
// check recognises, and a test running now counts as run.
TEST(SelecaoTestes, TheRunningUnitIsReadWithEachTestsFile)
{
    const auto &unidade = *::testing::UnitTest::GetInstance();
    const std::string proprio = ConfereSelecao(unidade, "tests/support/tests/SelecaoTestes_test.cpp");
    EXPECT_EQ(proprio.find("did not run"), std::string::npos) << proprio;
    const std::string outro = ConfereSelecao(unidade, "tests/support/tests/Outro_test.cpp");
    EXPECT_NE(outro.find("  SelecaoTestes.TheRunningUnitIsReadWithEachTestsFile ("), std::string::npos) << outro;
}
