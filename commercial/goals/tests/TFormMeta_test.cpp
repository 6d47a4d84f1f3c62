// The goals administration: the menu's configurations, the one-target rule
// of a row, the period check, the repetition keys, the save by pair (other
// companies' and other workstations' targets survive), a failed save that
// keeps the typed goal, the deletion, and the search limited to the
// screen's labels.

#include "commercial/goals/TFormMeta.h"

#include "commercial/goals/RotinasMeta.h"
#include "commercial/goals/tests/ApoioMetas.h"
#include "core/FormBusca.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/TabelasDespacho.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using kv::test::TextoMensagem;

// The message a save shows when one row holds more than one target. It carries CR-LF breaks, and
// the test turns them into plain newlines before comparing, the way the message box shows them.
const char *const kQuatroColunas =
    "É permitido informar apenas uma das quatro colunas.\r\nValor - Qtde - Peso - Litro \r\n";

// Each test gets the goals database from BancoMetas. The destructor deletes the screen left in
// FormMeta, so no screen opened in one test reaches the next.
struct AdministracaoMetas : ::testing::Test, kv::test::BancoMetas {
    ~AdministracaoMetas() override { delete FormMeta; }

    // Deletes the open screen first, because an open screen is only brought to the front with its
    // old configuration. The menu call then builds a new one, taking its arguments in the order
    // group, item, show-groups flag, condition.
    static TFormMeta *abre(quint8 grupo, quint8 item, const QString &condicao = {}, bool mostraGrupos = true)
    {
        delete FormMeta;
        kv::MostraTela(QStringLiteral("TFormMeta"), QVariantList{int(grupo), int(item), mostraGrupos, condicao});
        return FormMeta;
    }
    // The goal stored under that code, shown as a search would show it.
    static void mostra(TFormMeta *f, int codigo)
    {
        // The query is closed before the parameter changes so that reopening fetches the goal with
        // the new code, which goes in parameter 0.
        f->QueryMeta.Close();
        f->QueryMeta.Params[0].SetAsInteger(codigo);
        f->QueryMeta.Open();
    }
    // The group is located first because the item rows shown follow the selected group. An ASSERT
    // failing here only returns from this helper, not from the test.
    static void vaiPara(TFormMeta *f, int grupo, int item)
    {
        ASSERT_TRUE(f->QueryGrupo.Locate(QStringLiteral("grupocod"), grupo)) << grupo;
        ASSERT_TRUE(f->QueryItem.Locate(QStringLiteral("itemcod"), item)) << item;
    }
    static void digita(TFormMeta *f, int grupo, int item, const char *campo, const QString &valor)
    {
        vaiPara(f, grupo, item);
        // Edit is called only outside edit state, so a row already being edited takes the new
        // value directly.
        if (f->QueryItem.State() != dsEdit)
            f->QueryItem.Edit();
        f->QueryItem.FieldByName(QLatin1String(campo))->SetAsString(valor);
    }
    static void nova(TFormMeta *f, const QString &descricao)
    {
        // tbNovoClick leaves QueryMeta in insert, as the later dsInsert checks show, so the
        // description can be set at once.
        f->tbNovoClick(nullptr);
        f->QueryMeta.FieldByName(QStringLiteral("metades"))->SetAsString(descricao);
    }
    // Saves and gives the messages shown (without the login line).
    static QStringList grava(TFormMeta *f)
    {
        // Mensagens runs the click and collects the texts of the message boxes it raises. An empty
        // list means the save showed nothing.
        return kv::test::Mensagens([f] { f->tbGravarClick(nullptr); });
    }
    // Returns each stored target of the goal as group|item|value|quantity|weight|litre, with '-'
    // for a null column, sorted by group then item and joined with spaces. A goal with no rows
    // gives an empty string. For example, group 10, item 1 with value 10.5 gives
    // "10|1|10.5000|-|-|-".
    QString alvos(int meta) const
    {
        return noBanco(QStringLiteral(
                           "select coalesce(string_agg(concat_ws('|', metaigrupocod, metaiitemcod, "
                           "coalesce(metaiobjvl::text, '-'), coalesce(metaiobjqt::text, '-'), "
                           "coalesce(metaiobjpeso::text, '-'), coalesce(metaiobjlitro::text, '-')), ' ' order by "
                           "metaigrupocod, metaiitemcod), '') from metai where metaimetacod = %1")
                           .arg(meta));
    }
    // Returns the highest goal code, or 0 when the table is empty. Tests that start from an empty
    // table use it as the code of the goal just saved.
    QString metaSalva() const { return noBanco("select coalesce(max(metacod), 0) from meta"); }
};

TEST_F(AdministracaoMetas, TheMenuRowsConfigureTheScreenOnceAndWithoutKindsItOffersNoGoals)
{
    // Menu row 1/6 with groups shown and no condition. The VENDEDOR and CATEGORIA captions come
    // from that row.
    AbreFormMeta(1, 6, true, QString());
    TFormMeta *f = FormMeta;
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Configurada());
    EXPECT_EQ(f->GroupBoxGrupo->Caption(), "VENDEDOR");
    EXPECT_EQ(f->GroupBoxItem->Caption(), "CATEGORIA");
    EXPECT_TRUE(f->tbNovo->isEnabled());
    // Another row of the menu finds the screen open: it comes to the front
    // as it is.
    AbreFormMeta(3, 1, false, QStringLiteral(" and empparcod  = 1"));
    // The same pointer is returned and the caption is unchanged, so the 3/1 row's settings were
    // not applied.
    EXPECT_EQ(FormMeta, f);
    EXPECT_EQ(f->GroupBoxItem->Caption(), "CATEGORIA");
    delete FormMeta;

    // Opened with no arguments, the screen stays unconfigured: it has generic captions and New and
    // Search are disabled.
    kv::MostraTela(QStringLiteral("TFormMeta"));
    ASSERT_NE(FormMeta, nullptr);
    EXPECT_FALSE(FormMeta->Configurada());
    EXPECT_EQ(FormMeta->GroupBoxGrupo->Caption(), "Grupo");
    EXPECT_EQ(FormMeta->GroupBoxItem->Caption(), "Itens");
    EXPECT_FALSE(FormMeta->tbNovo->isEnabled());
    EXPECT_FALSE(FormMeta->tbBuscar->isEnabled());
    // The handler is called directly although its button is disabled, to show that the handler
    // itself creates nothing without a configuration.
    FormMeta->tbNovoClick(nullptr);
    EXPECT_FALSE(FormMeta->QueryMeta.Active());
}

TEST_F(AdministracaoMetas, ARowTakesOneTargetAndASaveNeedsOne)
{
    const std::vector<std::pair<const char *, QString>> doisAlvos{{"metaiobjvl", "10"}, {"metaiobjpeso", "5"}};
    // Each case types its targets on group 10, item 1 and saves. It gives the first message
    // expected and the stored targets expected, where an empty value means nothing may be stored.
    // Zeros count as no target, so "10,5" alone passes and is stored as 10.5000. A negative value
    // is treated as no target.
    struct Caso {
        const char *nome;
        std::vector<std::pair<const char *, QString>> alvos;
        QString mensagem;
        QString gravado;
    } casos[] = {
        {"value and weight", doisAlvos, QString::fromUtf8(kQuatroColunas), ""},
        {"three targets",
         {{"metaiobjqt", "1"}, {"metaiobjpeso", "2"}, {"metaiobjlitro", "3"}},
         QString::fromUtf8(kQuatroColunas),
         ""},
        {"one target and zeros", {{"metaiobjvl", "10,5"}, {"metaiobjqt", "0"}, {"metaiobjpeso", "0"}}, "",
         "10|1|10.5000|-|-|-"},
        {"a negative target is none", {{"metaiobjlitro", "-5"}}, "Informe os dados de pelo menos um item.", ""},
        {"no target", {}, "Informe os dados de pelo menos um item.", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Both tables are emptied before each case, so the meta count and metaSalva refer only to
        // this case.
        tdb.exec("delete from metai; delete from meta");
        TFormMeta *f = abre(1, 6);
        nova(f, QStringLiteral("META DE CATEGORIAS"));
        vaiPara(f, 10, 1);
        f->QueryItem.Edit();
        for (const auto &[campo, valor] : c.alvos)
            f->QueryItem.FieldByName(QLatin1String(campo))->SetAsString(valor);
        const QStringList mensagens = grava(f);
        // The message box shows the line breaks as lines.
        EXPECT_EQ(mensagens.value(0), QString(c.mensagem).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // A refused save writes no header and keeps QueryMeta in insert, so the user can correct
        // the goal and save again.
        if (c.gravado.isEmpty()) {
            EXPECT_EQ(noBanco("select count(*) from meta"), "0");
            EXPECT_EQ(f->QueryMeta.State(), dsInsert);
        } else {
            EXPECT_EQ(alvos(metaSalva().toInt()), c.gravado);
            // The saved header carries the screen's group and item labels, status A and user code
            // 9.
            EXPECT_EQ(noBanco("select metagrupo || '/' || metaitem || '/' || metasta || '/' || metausuparcod "
                              "from meta"),
                      "VENDEDOR/CATEGORIA/A/9");
            EXPECT_EQ(f->QueryMeta.State(), dsBrowse);
        }
        // A row with two targets stays in edit for the user to correct.
        EXPECT_EQ(f->QueryItem.State() == dsEdit, c.mensagem == QString::fromUtf8(kQuatroColunas));
    }
}

TEST_F(AdministracaoMetas, AnEndBeforeTheStartIsRefusedAndOneDayPasses)
{
    TFormMeta *f = abre(1, 6);
    nova(f, QStringLiteral("META DE UM DIA"));
    digita(f, 10, 2, "metaiobjqt", QStringLiteral("7"));
    // An end date one day before the start is refused before anything is written. Setting the end
    // equal to the start then passes.
    f->DTPInicio->SetDate(QDate(2026, 5, 10));
    f->DTPFim->SetDate(QDate(2026, 5, 9));
    EXPECT_EQ(grava(f), QStringList{QStringLiteral("A data de Início deve ser anterior à data de Fim da Meta.")});
    EXPECT_EQ(f->QueryMeta.State(), dsInsert);
    EXPECT_EQ(noBanco("select count(*) from meta"), "0");

    f->DTPFim->SetDate(QDate(2026, 5, 10));
    EXPECT_EQ(grava(f), QStringList());
    EXPECT_EQ(noBanco("select metadtini || ' ' || metadtfim from meta"), "2026-05-10 2026-05-10");
    // The quantity 7 typed on group 10, item 2 is the goal's only stored target.
    EXPECT_EQ(alvos(metaSalva().toInt()), "10|2|-|7.0000|-|-");
}

TEST_F(AdministracaoMetas, F8FillsTheRowsWithoutTargetAndF7OverwritesAndClearsTheOthers)
{
    TFormMeta *f = abre(1, 6);
    nova(f, QStringLiteral("REPETICAO"));
    digita(f, 10, 2, "metaiobjqt", QStringLiteral("7"));
    digita(f, 10, 1, "metaiobjvl", QStringLiteral("100"));
    // Posts row 10/1 with value 100, which is the current row whose value the keys copy.
    f->QueryItem.Post();
    // Selects the given grid column, answers Yes to any confirmation and presses the key. It
    // returns how many dialogs appeared, so 0 means the key did nothing.
    auto tecla = [&](quint16 k, int coluna) {
        f->DBGridItem->SetSelectedIndex(coluna);
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        f->DBGridItemKeyDown(nullptr, k, 0);
        return int(script.shown().size());
    };
    // Lists each item row as value/quantity/group code in record order. For example, "100//10
    // /7/10 //0" means row 1 has value 100, row 2 has quantity 7, and row 3 is empty with group
    // code 0.
    auto linhas = [&] {
        QStringList l;
        for (int r = 1; r <= f->QueryItem.RecordCount(); ++r) {
            QStringList v;
            for (const char *c : {"metaiobjvl", "metaiobjqt", "metaigrupocod"})
                v << f->QueryItem.ValueAt(r, f->QueryItem.FieldByName(QLatin1String(c))).toString();
            l << v.join(QLatin1Char('/'));
        }
        return l.join(QLatin1Char(' '));
    };
    // On the code column, and on the description, nothing is asked or done.
    EXPECT_EQ(tecla(kv::VK_F8, 0), 0);
    EXPECT_EQ(tecla(kv::VK_F7, 1), 0);
    EXPECT_EQ(linhas(), "100//10 /7/10 //0");

    // F8 on the value column (index 2) asks once and fills only row 3, the row with no target,
    // with 100. Row 2 keeps its quantity 7, and the cursor is back on item 1.
    EXPECT_EQ(tecla(kv::VK_F8, 2), 1);
    EXPECT_EQ(linhas(), "100//10 /7/10 100//10");
    EXPECT_EQ(f->QueryItem.FieldByName(QStringLiteral("itemcod"))->AsInteger(), 1);

    // F7 on the same column writes 100 into every row and clears row 2's quantity.
    EXPECT_EQ(tecla(kv::VK_F7, 2), 1);
    EXPECT_EQ(linhas(), "100//10 100//10 100//10");
    // Only the group shown: the other sellers' rows are untouched.
    ASSERT_TRUE(f->QueryGrupo.Locate(QStringLiteral("grupocod"), 11));
    EXPECT_EQ(linhas(), "//0 //0 //0");

    // While browsing the keys do nothing.
    EXPECT_EQ(grava(f), QStringList());
    ASSERT_EQ(f->QueryMeta.State(), dsBrowse);
    ASSERT_TRUE(f->QueryGrupo.Locate(QStringLiteral("grupocod"), 10));
    EXPECT_EQ(tecla(kv::VK_F7, 3), 0);
    EXPECT_EQ(alvos(metaSalva().toInt()), "10|1|100.0000|-|-|- 10|2|100.0000|-|-|- 10|3|100.0000|-|-|-");
}

TEST_F(AdministracaoMetas, UnderTheCompanyConfigurationOtherCompaniesTargetsSurviveASave)
{
    tdb.exec(R"(insert into meta (metacod, metades, metasta, metadtini, metadtfim, metagrupo, metaitem)
                values (5, 'VENDAS DO MES', 'A', '2026-05-01', '2026-05-31', 'EMPRESA', 'VENDEDOR');
                insert into metai (metaimetacod, metaigrupocod, metaiitemcod, metaiobjvl) values
                  (5, 1, 10, 1000), (5, 2, 10, 2000), (5, 2, 11, 3000))");
    // Company configuration 3/1 hides the group box, and its condition limits the groups to
    // company 1. Goal 5 therefore shows one group, whose qtdeItem is 1.
    TFormMeta *f = abre(3, 1, QStringLiteral(" and empparcod  = 1"), false);
    EXPECT_FALSE(f->GroupBoxGrupo->isVisible());
    mostra(f, 5);
    EXPECT_EQ(f->QueryGrupo.RecordCount(), 1);
    EXPECT_EQ(f->QueryGrupo.FieldByName(QStringLiteral("qtdeItem"))->AsInteger(), 1);
    f->tbAlterarClick(nullptr);
    digita(f, 1, 10, "metaiobjvl", QStringLiteral("1500"));
    digita(f, 1, 11, "metaiobjpeso", QStringLiteral("40"));
    // Company 2's values 2000 and 3000 are still stored after the save. Group 1, item 10 becomes
    // 1500 and item 11 gains weight 40.
    EXPECT_EQ(grava(f), QStringList());
    EXPECT_EQ(alvos(5), "1|10|1500.0000|-|-|- 1|11|-|-|40.0000|- 2|10|2000.0000|-|-|- 2|11|3000.0000|-|-|-");

    // Clearing a stored target takes its pair out of the goal.
    f->tbAlterarClick(nullptr);
    // A target set to 0 makes the save remove the 1/10 row instead of storing a zero.
    digita(f, 1, 10, "metaiobjvl", QStringLiteral("0"));
    EXPECT_EQ(grava(f), QStringList());
    EXPECT_EQ(alvos(5), "1|11|-|-|40.0000|- 2|10|2000.0000|-|-|- 2|11|3000.0000|-|-|-");
}

TEST_F(AdministracaoMetas, ASaveLeavesAloneThePairsAnotherWorkstationWroteMeanwhile)
{
    tdb.exec(R"(insert into meta (metacod, metades, metasta, metadtini, metadtfim, metagrupo, metaitem)
                values (6, 'CATEGORIAS', 'A', '2026-05-01', '2026-05-31', 'VENDEDOR', 'CATEGORIA');
                insert into metai (metaimetacod, metaigrupocod, metaiitemcod, metaiobjvl) values (6, 10, 1, 50))");
    TFormMeta *f = abre(1, 6);
    mostra(f, 6);
    f->tbAlterarClick(nullptr);
    // The second workstation (a connection of its own) saves a target of a
    // pair this screen shows empty.
    tdb.exec("insert into metai (metaimetacod, metaigrupocod, metaiitemcod, metaiobjqt) values (6, 11, 3, 9)");
    // This row 11/3 was inserted after the screen loaded the goal. The save updates 10/1 to 60 and
    // keeps quantity 9 on 11/3.
    digita(f, 10, 1, "metaiobjvl", QStringLiteral("60"));
    EXPECT_EQ(grava(f), QStringList());
    EXPECT_EQ(alvos(6), "10|1|60.0000|-|-|- 11|3|-|9.0000|-|-");
}

TEST_F(AdministracaoMetas, AFailedSaveKeepsTheTypedGoalToBeSavedAgain)
{
    // A trigger refuses every insert into metai. The header count of 0 afterwards shows that the
    // failed save left no goal behind.
    tdb.exec(R"(create function recusa_metai() returns trigger language plpgsql as $$
                begin raise exception 'metas bloqueadas'; end $$;
                create trigger recusa_metai before insert on metai for each row execute function recusa_metai())");
    TFormMeta *f = abre(1, 6);
    nova(f, QStringLiteral("META BLOQUEADA"));
    digita(f, 11, 3, "metaiobjlitro", QStringLiteral("12"));
    EXPECT_EQ(grava(f), QStringList{QStringLiteral("metas bloqueadas")});
    EXPECT_EQ(noBanco("select count(*) from meta"), "0");
    // After the failure QueryMeta is in edit, not insert, with the description and the litre value
    // 12 still in place.
    EXPECT_EQ(f->QueryMeta.State(), dsEdit);
    EXPECT_EQ(f->QueryMeta.FieldByName(QStringLiteral("metades"))->AsString(), "META BLOQUEADA");
    vaiPara(f, 11, 3);
    EXPECT_EQ(f->QueryItem.FieldByName(QStringLiteral("metaiobjlitro"))->AsInteger(), 12);

    // With the trigger dropped, the same typed goal saves with its kept values.
    tdb.exec("drop trigger recusa_metai on metai");
    EXPECT_EQ(grava(f), QStringList());
    EXPECT_EQ(noBanco("select metades from meta"), "META BLOQUEADA");
    EXPECT_EQ(alvos(metaSalva().toInt()), "11|3|-|-|-|12.0000");
}

TEST_F(AdministracaoMetas, DeletingAsksFirstAndTakesTheGoalWithItsTargets)
{
    tdb.exec(R"(insert into meta (metacod, metades, metasta, metagrupo, metaitem)
                values (7, 'APAGAR', 'A', 'VENDEDOR', 'DISTRIBUICAO');
                insert into metai (metaimetacod, metaigrupocod, metaiitemcod, metaiobjvl) values (7, 10, 1, 5))");
    // Menu row 1/11 matches goal 7's DISTRIBUICAO label, so mostra can show it.
    TFormMeta *f = abre(1, 11);
    mostra(f, 7);
    {
        // Answering No keeps the goal and its target. TextoMensagem gives the text of the question
        // that was shown.
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        f->tbExcluirClick(nullptr);
        EXPECT_EQ(TextoMensagem(script.shown().at(0).text), "Tem certeza que deseja excluir essa meta?");
    }
    EXPECT_EQ(noBanco("select count(*) from metai"), "1");
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    f->tbExcluirClick(nullptr);
    // Answering Yes removes the header and its target rows. The two counts joined give "00".
    EXPECT_EQ(noBanco("select count(*) from meta") + noBanco("select count(*) from metai"), "00");
}

TEST_F(AdministracaoMetas, TheSearchListsOnlyTheGoalsOfTheScreensLabels)
{
    // Only goals 1 and 4 have the VENDEDOR/CATEGORIA labels. Goal 4 is inactive and is still
    // listed, and the list comes ordered by description.
    tdb.exec(R"(insert into meta (metacod, metades, metasta, metagrupo, metaitem) values
                  (1, 'CATEGORIAS DE MAIO', 'A', 'VENDEDOR', 'CATEGORIA'),
                  (2, 'DISTRIBUICOES DE MAIO', 'A', 'VENDEDOR', 'DISTRIBUICAO'),
                  (3, 'CAMPANHA DE MAIO', 'A', 'VENDEDOR', 'VENDEDOR'),
                  (4, 'CATEGORIAS DE JUNHO', 'I', 'VENDEDOR', 'CATEGORIA'))");
    TFormMeta *f = abre(1, 6);
    QStringList listadas;
    kv::ModalScript script;
    // The search's rows are read when it appears. Rejecting it makes tbBuscarClick return without
    // loading a goal.
    script.with<kv::FormBusca>([&](kv::FormBusca &b) {
        for (b.Consulta().First(); !b.Consulta().Eof(); b.Consulta().Next())
            listadas << b.Consulta().FieldByName(QStringLiteral("metades"))->AsString();
        b.reject();
    });
    f->tbBuscarClick(nullptr);
    EXPECT_EQ(listadas, QStringList({"CATEGORIAS DE JUNHO", "CATEGORIAS DE MAIO"}));
}

} // namespace
