// The menu tree of the user's routines, its search, the opening of a routine
// from it and the access history.

#include "shell/ArvoreMenu.h"

#include "shell/tests/ApoioPrincipal.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/AbrirRotina.h"

#include <QTreeWidget>

namespace {

using kv::test::BasePrincipalTest;

// Fixture that points the menu functions at its own widgets through DefineControlesMenu. The
// search text, the routine limit and the history panels then land in controls the tests can read.
class ArvoreMenuTest : public BasePrincipalTest
{
protected:
    ArvoreMenuTest()
    {
        controles.PanelInfoPesquisa = &painelPesquisa;
        controles.Label_texto_da_pesquisa = &textoPesquisa;
        controles.Label_texto_erro_pesquisa = &erroPesquisa;
        controles.Panel_hist_acesso = &historico;
        controles.EditLimRotinas = &limite;
        controles.Panel_hist = &painelHistorico;
        kv::DefineControlesMenu(&controles);
    }
    ~ArvoreMenuTest() override
    {
        // Frees the history panels built during the test, unregisters the controls and closes the
        // shared menu query, so no list, control pointer or open query reaches the next test.
        LiberaPaineisHistorico(kv::PaineisHistorico());
        kv::DefineControlesMenu(nullptr);
        kv::QueryMenu()->Close();
    }

    // Each root with its children: "GROUP: child, child".
    QStringList arvore(const QString &login, const QString &busca = {})
    {
        // Builds the tree for the login, with the search when one is given, then flattens each
        // root into "GROUP: child, child". A root without children yields "GROUP: " with nothing
        // after the colon.
        MontaMenuArvore(login, &tree, busca);
        QStringList linhas;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            QTreeWidgetItem *g = tree.topLevelItem(i);
            QStringList filhos;
            for (int j = 0; j < g->childCount(); ++j)
                filhos << g->child(j)->text(0);
            linhas << g->text(0) + QStringLiteral(": ") + filhos.join(QStringLiteral(", "));
        }
        return linhas;
    }

    QStringList rotinasNoHistorico()
    {
        QStringList nomes;
        // The history panels form a singly linked list that starts at PaineisHistorico and
        // continues through proximo, and the names come out in list order.
        for (auto *p = kv::PaineisHistorico().get(); p; p = p->proximo.get())
            nomes << p->nome;
        return nomes;
    }

    QTreeWidget tree;
    TPanel painelPesquisa, painelHistorico;
    TLabel textoPesquisa, erroPesquisa;
    QWidget historico;
    TEdit limite;
    kv::ControlesMenu controles;
};

TEST_F(ArvoreMenuTest, TheTreeShowsTheRoutinesOfTheUsersRightsAndEveryActiveOneForSupport)
{
    EXPECT_EQ(arvore(QStringLiteral("ana")),
              (QStringList{QStringLiteral("CADASTROS: 101-Cadastro de Clientes"),
                           QStringLiteral("MOVIMENTACAO: 401-Montagem de Carregamento")}));
    // Group nodes and routine nodes carry different image indexes, read back through ImagemNo.
    EXPECT_EQ(kv::ImagemNo(tree.topLevelItem(0)), 1);
    EXPECT_EQ(kv::ImagemNo(tree.topLevelItem(0)->child(0)), 3);
    // One record per routine, at its node's position; freed on request.
    ASSERT_EQ(kv::NosMenuPrincipal().size(), 2u);
    // Positions count every node in tree order: the first group is 0, its routine 1, the second
    // group 2 and its routine 3.
    EXPECT_EQ(kv::NosMenuPrincipal()[1].posicao, 3);
    LiberaNosMenuPrincipal();
    EXPECT_TRUE(kv::NosMenuPrincipal().empty());
    // No rights row, no routine and no group.
    EXPECT_TRUE(arvore(QStringLiteral("bruno")).isEmpty());
    // The support login needs no rights and sees the secret routine; an
    // inactive routine is shown to nobody.
    EXPECT_EQ(arvore(QStringLiteral("kelvora")),
              (QStringList{QStringLiteral("CADASTROS: 101-Cadastro de Clientes, 102-Rotina Secreta"),
                           QStringLiteral("MOVIMENTACAO: 401-Montagem de Carregamento")}));
}

TEST_F(ArvoreMenuTest, SearchIgnoresAccentsAndCaseAndShowsItsLine)
{
    struct Caso {
        const char *busca;
        QStringList esperado;
        int altura;
    };
    // A matching search leaves the panel at height 35. One that matches nothing makes it 170 and
    // also writes the quoted text to the error label.
    const Caso casos[] = {
        {"clientes", {QStringLiteral("CADASTROS: 101-Cadastro de Clientes")}, 35},
        {"CLÍENTES", {QStringLiteral("CADASTROS: 101-Cadastro de Clientes")}, 35},
        // Matching only the group's description keeps all its permitted routines.
        {"movimentação", {QStringLiteral("MOVIMENTACAO: 401-Montagem de Carregamento")}, 35},
        {"o'brien", {}, 170},
    };
    for (const Caso &c : casos) {
        const QString busca = QString::fromUtf8(c.busca);
        EXPECT_EQ(arvore(QStringLiteral("ana"), busca), c.esperado) << c.busca;
        EXPECT_EQ(painelPesquisa.height(), c.altura) << c.busca;
        // Every search, matching or not, is echoed between double quotes in the panel's text
        // label.
        EXPECT_EQ(textoPesquisa.Caption(), QLatin1Char('"') + busca + QLatin1Char('"'));
    }
    // After the loop, the error label holds the quoted text of the search that found nothing.
    EXPECT_EQ(erroPesquisa.Caption(), QStringLiteral("\"o'brien\""));
    // Rebuilding without a search collapses the search panel to height 0.
    arvore(QStringLiteral("ana"));
    EXPECT_EQ(painelPesquisa.height(), 0);
}

TEST_F(ArvoreMenuTest, OpeningARoutineRecordsItOnceAndPutsItInTheHistory)
{
    // The fake screen is registered under the form class name, and each opening of the routine
    // adds one to its aberturas.
    TelaFalsa clientes;
    registraFalsa(QStringLiteral("TFormCli"), clientes);
    arvore(QStringLiteral("ana"));
    // A day-old access of the same routine. After the opening only one row is left for the routine
    // and its date is recent, so an opening does not add a second row.
    tdb.exec(QStringLiteral("insert into hist_acesso values (101, 'formcli', now() - interval '1 day')"));

    AbreRotinaMenu(QStringLiteral("Cadastro de Clientes"), QStringLiteral("101"));
    EXPECT_EQ(clientes.aberturas, 1);
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) || ' ' || (max(ha_data) > localtimestamp - interval '12 hour') "
                                        "from hist_acesso where ha_usuparcod = 101")),
              QStringLiteral("1 true"));
    // The history panel is named "panel_" followed by the routine's form name.
    EXPECT_EQ(rotinasNoHistorico(), QStringList{QStringLiteral("panel_formcli")});
    EXPECT_EQ(limite.Text(), QStringLiteral("5"));
    // The height for one history entry: 25 times the single entry, plus 40.
    EXPECT_EQ(painelHistorico.height(), 25 * 1 + 40);

    // The description and shortcut must match exactly; nothing happens
    // otherwise.
    AbreRotinaMenu(QStringLiteral("cadastro de clientes"), QStringLiteral("101"));
    EXPECT_EQ(clientes.aberturas, 1);
}

TEST_F(ArvoreMenuTest, ARoutineNoTableKnowsIsReportedAndNotRecorded)
{
    // The routine and the right both point to a form name that has no registered screen.
    tdb.exec(QStringLiteral("update menu set menuform = 'rotinainexistente' where menucod = 6;"
                            "update priv set privmenuform = 'rotinainexistente' where privmenuform = 'formcar'"));
    arvore(QStringLiteral("ana"));
    kv::ModalScript script;
    // Answers the error message that the failed opening shows.
    script.result(1);
    AbreRotinaMenu(QStringLiteral("Montagem de Carregamento"), QStringLiteral("401"));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.last()), QStringLiteral("Tela não encontrada: rotinainexistente"));
    EXPECT_EQ(script.last().flags, 8);
    // A routine that could not be opened leaves no access row.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from hist_acesso")), QStringLiteral("0"));
}

TEST_F(ArvoreMenuTest, TheHistoryShowsTheNewestActiveRoutinesUpToTheLimit)
{
    tdb.exec(QStringLiteral("insert into hist_acesso values (101, 'formcli', now() - interval '3 hour'), "
                            "(101, 'formcar', now() - interval '1 hour'), (101, 'formmun', now())"));
    // With a limit of 1, the newest access, to the inactive routine, is skipped, and formcar from
    // one hour ago takes the only place.
    limite.SetText(QStringLiteral("1"));
    MontaHistoricoAcesso();
    // The inactive routine is left out; the limit counts what is shown.
    EXPECT_EQ(rotinasNoHistorico(), QStringList{QStringLiteral("panel_formcar")});
    auto *rotulo = historico.findChild<TLabel *>(QStringLiteral("label_formcar"));
    ASSERT_NE(rotulo, nullptr);
    // The caption is the shortcut, the group and the routine in capitals. The hint keeps the
    // routine's description as registered.
    EXPECT_EQ(rotulo->Caption(), QStringLiteral("401-MOVIMENTACAO => MONTAGEM DE CARREGAMENTO"));
    EXPECT_EQ(rotulo->Hint(), QStringLiteral("401-Montagem de Carregamento"));
}

TEST_F(ArvoreMenuTest, TrimmingKeepsTheTenNewestRowsOfTheUser)
{
    // Twelve routines of the user, one a minute, and another user's old row.
    tdb.exec(QStringLiteral(
        "insert into menu select 100 + g, 'Rotina ' || g, 1, (500 + g)::text, 'rot' || g, 'S', 'N' "
        "from generate_series(1, 12) g;"
        "insert into hist_acesso select 101, 'rot' || g, now() - (g || ' minute')::interval from generate_series(1, 12) g;"
        "insert into hist_acesso values (102, 'rot1', now() - interval '1 year');"));
    // The accesses are one minute apart, rot1 newest and rot12 oldest, so trimming to ten drops
    // rot11 and rot12 and leaves the other user's year-old row alone.
    LimpaHistoricoAcesso();
    EXPECT_EQ(tdb.scalar(QStringLiteral("select string_agg(ha_menuform, ',' order by ha_data desc) from hist_acesso "
                                        "where ha_usuparcod = 101")),
              QStringLiteral("rot1,rot2,rot3,rot4,rot5,rot6,rot7,rot8,rot9,rot10"));
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from hist_acesso where ha_usuparcod = 102")),
              QStringLiteral("1"));

    // With no row of the user nothing is deleted.
    CodigoUsuario = 555;
    LimpaHistoricoAcesso();
    // The ten rows of user 101 plus the one row of user 102 give 11.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from hist_acesso")), QStringLiteral("11"));
}

} // namespace
