/*
 * Tests TServicoUsrCopiarPermissoes, which copies one login's rows in priv to another login.
 * Copiar(true) adds only the routines the target lacks, and Copiar(false) replaces the target's
 * rights with the source's. A failure throws and leaves the target's rights as they were, with no
 * transaction open.
 */
#include "shell/CopiaPermissoes.h"

#include "platform/db/Exceptions.h"
#include "core/tests/ApoioSessao.h"

namespace {

class CopiaPermissoesTest : public kv::test::SessaoTest
{
protected:
    CopiaPermissoesTest()
    {
        tdb.exec(R"(insert into priv values
            ('ana', 'S', 'S', 'N', 'formcli'), ('ana', 'N', 'S', 'S', 'formpro'),
            ('bruno', 'N', 'N', 'N', 'formcli'), ('bruno', 'S', 'S', 'S', 'formrca'),
            ('carla', 'S', 'N', 'S', 'formemp'))");
    }
    // Renders a login's rights as "form:flags" sorted by form, or an empty string when the login
    // has none.
    QString direitos(const char *login) const
    {
        return tdb.scalar(QStringLiteral("select coalesce(string_agg(privmenuform || ':' || priva || privi || prive, ' '"
                                         " order by privmenuform), '') from priv where privusulogin = '%1'")
                              .arg(login));
    }
};

TEST_F(CopiaPermissoesTest, AddingGivesOnlyTheMissingRoutinesWithTheSourceFlags)
{
    TServicoUsrCopiarPermissoes("ana", "bruno").Copiar(true);
    // The target's own formcli keeps its NNN flags, and only formpro arrives, carrying the
    // source's NSS.
    EXPECT_EQ(direitos("bruno"), "formcli:NNN formpro:NSS formrca:SSS");
    EXPECT_EQ(direitos("ana"), "formcli:SSN formpro:NSS");

    // Nothing left to add: nothing changes.
    TServicoUsrCopiarPermissoes("ana", "bruno").Copiar(true);
    EXPECT_EQ(direitos("bruno"), "formcli:NNN formpro:NSS formrca:SSS");
}

TEST_F(CopiaPermissoesTest, ReplacingLeavesExactlyTheSourceRights)
{
    TServicoUsrCopiarPermissoes("ana", "bruno").Copiar(false);
    EXPECT_EQ(direitos("bruno"), "formcli:SSN formpro:NSS");

    // A source without rights leaves the target without rights.
    TServicoUsrCopiarPermissoes("davi", "carla").Copiar(false);
    EXPECT_EQ(direitos("carla"), "");
    EXPECT_EQ(direitos("ana"), "formcli:SSN formpro:NSS");
}

TEST_F(CopiaPermissoesTest, LoginsAreValuesNotStatementText)
{
    // A login that holds quotes. Copying moves only that login's row, so the login is compared as
    // a value.
    tdb.exec("insert into priv values ('x'' or ''1''=''1', 'S', 'S', 'S', 'formx')");
    TServicoUsrCopiarPermissoes("x' or '1'='1", "bruno").Copiar(false);
    EXPECT_EQ(direitos("bruno"), "formx:SSS");
    EXPECT_EQ(direitos("ana"), "formcli:SSN formpro:NSS");
}

TEST_F(CopiaPermissoesTest, MissingLoginsAndFailedReplacementsChangeNothing)
{
    // Both empty logins are refused with a message before any row changes.
    const struct {
        const char *origem;
        const char *destino;
        const char *mensagem;
    } casos[] = {{"", "bruno", "Informe o usuário de Origem"}, {"ana", "", "Informe o usuário de Destino"}};
    for (const auto &c : casos) {
        try {
            TServicoUsrCopiarPermissoes(c.origem, c.destino).Copiar(false);
            ADD_FAILURE() << "no exception for " << c.mensagem;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
        }
    }
    EXPECT_EQ(direitos("bruno"), "formcli:NNN formrca:SSS");

    // The insert fails after the delete ran: the target keeps its rights.
    tdb.exec("alter table priv add constraint priv_teste check (privmenuform <> 'formpro') not valid");
    // A NOT VALID check tests only new rows. The delete of the target's rows succeeds, the insert
    // of formpro fails, and the whole copy is rolled back.
    EXPECT_ANY_THROW(TServicoUsrCopiarPermissoes("ana", "bruno").Copiar(false));
    EXPECT_EQ(direitos("bruno"), "formcli:NNN formrca:SSS");
    EXPECT_FALSE(database.InTransaction());
}

} // namespace
