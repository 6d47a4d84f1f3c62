/*
 * Checks how a routine's rights become the include, change and delete flags. The current routine
 * row grants each right only on an upper-case S, and restriction letters then remove rights. One
 * lower-case login gets every right before the letters apply.
 */
#include "core/Privilegios.h"

#include "core/Sessao.h"

#include <gtest/gtest.h>

namespace {

struct Privilegios : ::testing::Test {
    // Resets the shared rights callback, the login and the flags, so no case leaks into other
    // tests.
    ~Privilegios() override
    {
        kv::DireitosRotinaAtual = {};
        LoginUsuario.clear();
        DireitoIncluir = DireitoAlterar = DireitoExcluir = false;
    }
    // Installs a current routine row whose columns a, i and e feed change, include and delete.
    static void linha(const char *a, const char *i, const char *e)
    {
        const kv::DireitosRotina d{a, i, e};
        kv::DireitosRotinaAtual = [d] { return d; };
    }
};

TEST_F(Privilegios, RightsFromTheRoutineRowThenTheRestrictionLetters)
{
    const struct {
        const char *login, *priva, *privi, *prive, *letras;
        bool incluir, alterar, excluir;
    } casos[] = {
        {"ANA", "S", "N", "S", "", false, true, true},
        {"ANA", "S", "S", "S", "ae", true, false, false},
        {"ANA", "s", "X", "", "", false, false, false},
        {"ANA", "S", "S", "S", "xyz", true, true, true},
        {"kelvora", "N", "N", "N", "", true, true, true},
        {"kelvora", "N", "N", "N", "ae", true, false, false},
        {"KELVORA", "N", "N", "N", "", false, false, false},
    };
    // Letters a, e and i remove their rights; other letters are ignored. The upper-case form of
    // the privileged login gets nothing.
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.login) + " " + c.priva + c.privi + c.prive + " " + c.letras);
        LoginUsuario = QString::fromLatin1(c.login);
        linha(c.priva, c.privi, c.prive);
        bool incluir = false, alterar = false, excluir = false;
        VerificaPrivilegios(incluir, alterar, excluir, QString::fromLatin1(c.letras));
        EXPECT_EQ(incluir, c.incluir);
        EXPECT_EQ(alterar, c.alterar);
        EXPECT_EQ(excluir, c.excluir);
    }
}

TEST_F(Privilegios, NoCurrentRowRefusesEverything)
{
    LoginUsuario = "ANA";
    bool incluir = true, alterar = true, excluir = true;
    // With no routine row installed, flags that start true all come back false.
    VerificaPrivilegios(incluir, alterar, excluir);
    EXPECT_FALSE(incluir || alterar || excluir);
}

TEST_F(Privilegios, RestringePrivilegiosNeverGrantsExceptToTheSupportLogin)
{
    LoginUsuario = "ANA";
    RestringePrivilegios("xyz");
    EXPECT_FALSE(DireitoIncluir || DireitoAlterar || DireitoExcluir);
    DireitoIncluir = DireitoAlterar = DireitoExcluir = true;
    // Restricting clears only the flag named; the others keep their earlier values.
    RestringePrivilegios("i");
    EXPECT_FALSE(DireitoIncluir);
    EXPECT_TRUE(DireitoAlterar && DireitoExcluir);

    // For this login, restricting also sets the rights it does not name.
    LoginUsuario = "kelvora";
    RestringePrivilegios("e");
    EXPECT_TRUE(DireitoIncluir && DireitoAlterar);
    EXPECT_FALSE(DireitoExcluir);
}

} // namespace
