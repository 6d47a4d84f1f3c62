/*
 * Tests the NCM tax group screen, which finds NCMs through filters and a situation choice and
 * edits a group per regime and state pair. A search fills QNCM with each NCM and its product count
 * and QTribUF with every rule row at once; moving through QNCM only changes which rows show.
 * Edited rows are marked, and Gravar writes the marked rows of every NCM, undone as a whole if one
 * fails, then runs the search again. F7 and F8 repeat a group over the NCM's other states,
 * overwriting or filling only empty ones, and Ctrl+F8 does so over every listed NCM. The fixture
 * opens the screen for company 10 on its filter tab.
 */
#include "fiscal/taxrules/TFormTrib.h"

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "fiscal/taxrules/tests/ApoioTributacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Key codes as the grid handler receives them; the shift state passed with them selects the Ctrl
// variants.
constexpr quint16 kF7 = VK_F1 + 6;
constexpr quint16 kF8 = VK_F1 + 7;

struct TributacaoNCM : ::testing::Test, kv::test::BancoDeTela {
    TributacaoNCM()
    {
        kv::test::CriaCadastrosTributacao(tdb);
        CodigoEmpresa = 10;
        kv::RegistraTelasFiscais();
        kv::MostraTela(QStringLiteral("TFormTrib"));
        kv::test::showActive(FormTrib);
    }
    ~TributacaoNCM() override
    {
        delete FormTrib;
        CodigoEmpresa = 0;
        kv::LimpaRegistroTelas();
    }

    // The rules stored, "regime origin-destination NCM:group".
    QString regras() const
    {
        // Ordered by NCM first, then regime and states, so expected strings run NCM by NCM;
        // coalesce gives "" when no rule is stored.
        return noBanco("select coalesce(string_agg(tribregtribcod || ' ' || tribuforig || '-' || tribufdest || ' ' || "
                       "tribncm || ':' || tribgtcod, ', ' order by tribncm, tribregtribcod, tribuforig, tribufdest), "
                       "'') from trib");
    }
    // The rule rows the grid shows, "regime origin-destination:group", with
    // the row's NCM in front when asked.
    static QString linhas(bool comNCM = false)
    {
        TQuery &q = FormTrib->QTribUF;
        QStringList l;
        for (int i = 1; i <= q.RecordCount(); ++i) {
            auto v = [&](const char *campo) { return q.ValueAt(i, q.FieldByName(campo)).toString(); };
            l << (comNCM ? v("proncm") + ' ' : QString()) + v("regtribcod") + ' ' + v("uforig") + '-' + v("ufdest")
                     + ':' + v("gtcod");
        }
        return l.join(", ");
    }
    static QString ncms()
    {
        TQuery &q = FormTrib->QNCM;
        QStringList l;
        for (int i = 1; i <= q.RecordCount(); ++i)
            l << q.ValueAt(i, q.FieldByName("ncmnum")).toString() + ':' + q.ValueAt(i, q.FieldByName("qtde_pro")).toString();
        return l.join(", ");
    }
    static void pesquisa(int situacao = 2)
    {
        // The tests use 0 for pairs without a group, 1 for pairs with one and the default 2 for
        // all pairs.
        FormTrib->RGSituacao->SetItemIndex(situacao);
        FormTrib->tbBuscar->Click();
    }
    // Selecting an NCM switches the rule rows QTribUF shows to that NCM's.
    static void ncm(const char *numero) { ASSERT_TRUE(FormTrib->QNCM.Locate("ncmnum", numero)); }
    // The group typed into the row of the current NCM.
    static void grupo(int regime, const char *origem, const char *destino, const char *grupo)
    {
        TQuery &q = FormTrib->QTribUF;
        // The rule row is found by regime and both states within the current NCM.
        ASSERT_TRUE(q.Locate("regtribcod;uforig;ufdest", QVariantList{regime, origem, destino}));
        q.Edit();
        q.FieldByName("gtcod")->SetText(grupo);
        q.Post();
    }
    static void tecla(quint16 tecla, TShiftState estado = 0)
    {
        // Calls the grid's key handler directly; a zero shift state is the plain key.
        FormTrib->DBGridTribUFKeyDown(FormTrib->DBGridTribUF, tecla, estado);
    }
    // Gravar answered Yes; the message that follows, without the login line.
    static QString grava()
    {
        // Returns the message instead of checking it, so each test compares the text itself.
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        FormTrib->tbGravar->Click();
        return script.last().text.section('\n', 1);
    }
};

TEST_F(TributacaoNCM, ASearchWithoutFiltersListsEveryHeldNcmWithAllItsPairs)
{
    // Before any search the screen sits on the filter tab with Alterar disabled.
    EXPECT_EQ(FormTrib->PageControl1->ActivePage(), FormTrib->TabFiltros);
    EXPECT_FALSE(FormTrib->tbAlterar->Enabled());
    pesquisa();
    EXPECT_EQ(FormTrib->PageControl1->ActivePage(), FormTrib->TabResultado);
    // SAL is held by no company; every product carrying an NCM is counted.
    EXPECT_EQ(ncms(), "11111111:2, 22222222:1");
    EXPECT_EQ(FormTrib->LabelRegistros->text(), "Número de registros: 2");
    // Every company holding a product of the NCM takes part, with each of
    // its price books' states.
    ncm("11111111");
    // Only SP-SP holds a stored rule, 7; the other pairs come with an empty group.
    EXPECT_EQ(linhas(), "1 SP-RJ:, 1 SP-SP:7, 3 MG-MG:, 3 MG-SP:");
    ncm("22222222");
    // "1 RJ-:" carries no destination state.
    EXPECT_EQ(linhas(), "1 RJ-:, 1 SP-RJ:, 1 SP-SP:");

    // Rows come only from the search.
    FormTrib->tbAlterar->Click();
    // Appending is aborted even while editing, and the rows stay as they were.
    EXPECT_THROW(FormTrib->QTribUF.Append(), EAbort);
    EXPECT_EQ(linhas(), "1 RJ-:, 1 SP-RJ:, 1 SP-SP:");
    // The row of a company without price books has no key for a rule.
    ASSERT_TRUE(FormTrib->QTribUF.Locate("uforig", "RJ"));
    // Editing that row is aborted and the dataset stays in browse.
    EXPECT_THROW(FormTrib->QTribUF.Edit(), EAbort);
    EXPECT_EQ(FormTrib->QTribUF.State(), dsBrowse);
    kv::ModalScript script;
    script.press("&Sim");
    // F7 on that row leaves every row unchanged.
    tecla(kF7);
    EXPECT_EQ(linhas(), "1 RJ-:, 1 SP-RJ:, 1 SP-SP:");
}

TEST_F(TributacaoNCM, NaoTributadoListsOnlyPairsWithoutAGroupAndNoLongerOnceTheyAreSaved)
{
    pesquisa(0);
    ncm("11111111");
    // Situation 0 leaves out SP-SP, the one pair already holding a group.
    EXPECT_EQ(linhas(), "1 SP-RJ:, 3 MG-MG:, 3 MG-SP:");
    FormTrib->tbAlterar->Click();
    grupo(1, "SP", "RJ", "8");
    grupo(3, "MG", "SP", "9");
    EXPECT_EQ(grava(), "Tributação por Produto atualizada com sucesso!");
    // A successful save leaves editing.
    EXPECT_FALSE(FormTrib->Editando());
    EXPECT_EQ(regras(), "1 SP-RJ 11111111:8, 1 SP-SP 11111111:7, 3 MG-SP 11111111:9");
    // The search ran again with the same situation.
    ncm("11111111");
    // Re-run with situation 0, the saved pairs drop out and only MG-MG is left.
    EXPECT_EQ(linhas(), "3 MG-MG:");

    pesquisa(1);
    ncm("11111111");
    EXPECT_EQ(linhas(), "1 SP-RJ:8, 1 SP-SP:7, 3 MG-SP:9");
    // NCM 22222222 holds no group, so situation 1 no longer finds it.
    EXPECT_EQ(ncms(), "11111111:2");
}

TEST_F(TributacaoNCM, ClearingAGroupDeletesTheRuleAndInsertsNothing)
{
    pesquisa();
    ncm("11111111");
    FormTrib->tbAlterar->Click();
    grupo(1, "SP", "SP", "");
    // "0" is handled like an empty group: the row turns N and its group description blank.
    grupo(1, "SP", "RJ", "0");
    EXPECT_EQ(FormTrib->QTribUF.FieldByName("presente")->AsString(), "N");
    EXPECT_EQ(FormTrib->QTribUF.FieldByName("gtdes")->AsString(), "");
    EXPECT_EQ(grava(), "Tributação por Produto atualizada com sucesso!");
    // SP-SP's 7 is deleted and SP-RJ, which had no rule, gets none.
    EXPECT_EQ(regras(), "");
}

TEST_F(TributacaoNCM, F7OverwritesEveryStateOfTheNcmWhileF8FillsOnlyTheMissingOnes)
{
    const struct {
        quint16 tecla;
        const char *depois;
    } casos[] = {
        {kF7, "1 SP-RJ 11111111:8, 1 SP-SP 11111111:8, 3 MG-MG 11111111:8, 3 MG-SP 11111111:8"},
        {kF8, "1 SP-RJ 11111111:8, 1 SP-SP 11111111:7, 3 MG-MG 11111111:8, 3 MG-SP 11111111:8"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tecla);
        // The table is reset on every pass so each key starts from the single SP-SP rule of 7.
        tdb.exec("delete from trib; insert into trib values (1, 'SP', 'SP', '11111111', 7)");
        pesquisa();
        ncm("11111111");
        // Browsing: the keys do nothing.
        tecla(c.tecla);
        FormTrib->tbAlterar->Click();
        grupo(3, "MG", "MG", "8");
        {
            kv::ModalScript script;
            script.press("&Sim");
            // Starting from MG-MG with 8, F7 writes 8 over SP-SP's 7 while F8 keeps it and fills
            // only SP-RJ and MG-SP.
            tecla(c.tecla);
            EXPECT_EQ(script.last().text.section('\n', 1),
                      "Tem certeza que deseja repetir os valores desse estado para os demais estados?");
        }
        // Back on the row it started from; the other NCM is untouched.
        EXPECT_EQ(FormTrib->QTribUF.FieldByName("ufdest")->AsString(), "MG");
        ncm("22222222");
        EXPECT_EQ(linhas(), "1 RJ-:, 1 SP-RJ:, 1 SP-SP:");
        EXPECT_EQ(grava(), "Tributação por Produto atualizada com sucesso!");
        EXPECT_EQ(regras(), c.depois);
    }
}

TEST_F(TributacaoNCM, CtrlF8FillsEveryListedNcmAndStoresEachRowUnderItsOwnNcm)
{
    pesquisa();
    ncm("22222222");
    FormTrib->tbAlterar->Click();
    grupo(1, "SP", "RJ", "9");
    {
        kv::ModalScript script;
        script.press("&Sim");
        // Ctrl+F8 fills only empty pairs, over every listed NCM: 11111111 keeps its SP-SP 7 while
        // its empty pairs and 22222222's SP-SP take 9.
        tecla(kF8, ssCtrl);
        EXPECT_EQ(script.last().text.section('\n', 1),
                  "Tem certeza que deseja repetir os valores desse NCM para os demais NCMs?");
    }
    // The list and the grid are back where they were.
    EXPECT_EQ(FormTrib->QNCM.FieldByName("ncmnum")->AsString(), "22222222");
    EXPECT_EQ(FormTrib->QTribUF.FieldByName("ufdest")->AsString(), "RJ");
    // RJ- has no key for a rule, so it stays empty.
    EXPECT_EQ(linhas(), "1 RJ-:, 1 SP-RJ:9, 1 SP-SP:9");
    EXPECT_EQ(grava(), "Tributação por Produto atualizada com sucesso!");
    EXPECT_EQ(regras(), "1 SP-RJ 11111111:9, 1 SP-SP 11111111:7, 3 MG-MG 11111111:9, 3 MG-SP 11111111:9, "
                        "1 SP-RJ 22222222:9, 1 SP-SP 22222222:9");
}

TEST_F(TributacaoNCM, AFailingRowUndoesTheWholeSaveAndASecondGravarStoresTheMarkedRows)
{
    pesquisa();
    ncm("11111111");
    FormTrib->tbAlterar->Click();
    grupo(1, "SP", "SP", "8");
    grupo(3, "MG", "MG", "9");
    ncm("22222222");
    grupo(1, "SP", "RJ", "9");
    // The constraint makes any row with origin MG fail, so the MG-MG insert fails while the other
    // rows would not.
    tdb.exec("alter table trib add constraint trib_teste check (tribuforig <> 'MG')");
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        FormTrib->tbGravar->Click();
        // The error shown carries the constraint's name.
        EXPECT_TRUE(script.last().text.contains("trib_teste")) << script.last().text.toStdString();
        EXPECT_EQ(script.last().flags, 4);
    }
    // Only the seeded rule is left, so the SP-SP update and the NCM 22222222 row were rolled back
    // too.
    EXPECT_EQ(regras(), "1 SP-SP 11111111:7");
    // Editing goes on after the failure.
    EXPECT_TRUE(FormTrib->Editando());
    // The marked rows of every NCM are shown, and stay marked.
    EXPECT_EQ(linhas(true), "11111111 1 SP-SP:8, 11111111 3 MG-MG:9, 22222222 1 SP-RJ:9");

    tdb.exec("alter table trib drop constraint trib_teste");
    // With the constraint gone the same marked rows are stored without retyping.
    EXPECT_EQ(grava(), "Tributação por Produto atualizada com sucesso!");
    EXPECT_EQ(regras(), "1 SP-SP 11111111:8, 3 MG-MG 11111111:9, 1 SP-RJ 22222222:9");
}

TEST_F(TributacaoNCM, TwoWorkstationsSavingTheSameRuleBothSucceedAndTheLaterCommitStands)
{
    // The other workstation writes SP-SP of 11111111 as this screen does,
    // and commits once this save waits for it; this save commits later.
    const struct {
        const char *caso;
        const char *antes;  // what is stored when both begin
    } casos[] = {
        {"a rule both replace", "insert into trib values (1, 'SP', 'SP', '11111111', 7)"},
        {"a rule both create", "select 1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // "select 1" gives the second case a statement that stores nothing, so the table is just
        // emptied.
        tdb.exec(QStringLiteral("delete from trib; ") + c.antes);
        pesquisa();
        ncm("11111111");
        FormTrib->tbAlterar->Click();
        grupo(1, "SP", "SP", "9");

        TDatabase outra;
        outra.SetConnectionString(tdb.conninfo());
        outra.Open();
        outra.StartTransaction();
        // The other connection deletes and upserts group 8 for the same key without committing, so
        // this save's write has to wait for it.
        outra.Execute(QStringLiteral("delete from trib where tribregtribcod = 1 and tribuforig = 'SP' and tribufdest = "
                                     "'SP' and tribncm = '11111111'; insert into trib values (1, 'SP', 'SP', "
                                     "'11111111', 8) on conflict (tribregtribcod, tribuforig, tribufdest, tribncm) do "
                                     "update set tribgtcod = excluded.tribgtcod"));
        std::thread termina([&] {
            // Commits once a session is seen waiting on a lock, forcing the two saves to overlap.
            kv::test::waitForLockWaiter(tdb);
            outra.Commit();
        });
        const QString mensagem = grava();
        // Joined before outra leaves scope, since the lambda captures it by reference.
        termina.join();
        EXPECT_EQ(mensagem, "Tributação por Produto atualizada com sucesso!");
        // This save commits last, so its 9 is what stays.
        EXPECT_EQ(regras(), "1 SP-SP 11111111:9");
    }
}

TEST_F(TributacaoNCM, EscapeAsksBeforeLeavingEditingModeAndLeavesTheRowsMarked)
{
    // Nothing found: nothing to alter.
    FormTrib->Filtros->Do(kv::FiltroTrib::NCM)->codigo->SetText("33333333");
    pesquisa();
    EXPECT_EQ(ncms(), "");
    // With no NCM found there is nothing to alter, so Alterar stays disabled.
    EXPECT_FALSE(FormTrib->tbAlterar->Enabled());

    FormTrib->Filtros->Do(kv::FiltroTrib::NCM)->codigo->Clear();
    pesquisa();
    ncm("11111111");
    FormTrib->tbAlterar->Click();
    // Editing turns Buscar and the filter fields off and Gravar and Sair on.
    EXPECT_FALSE(FormTrib->tbBuscar->Enabled());
    EXPECT_TRUE(FormTrib->tbGravar->Enabled());
    EXPECT_TRUE(FormTrib->tbSair->Enabled());
    EXPECT_FALSE(FormTrib->Filtros->Do(kv::FiltroTrib::NCM)->codigo->isEnabled());
    grupo(3, "MG", "MG", "8");
    const struct {
        const char *resposta;
        bool editando;
    } respostas[] = {{"&Não", true}, {"&Sim", false}};
    // Não first keeps editing and Sim then leaves it; the form stays open either way.
    for (const auto &r : respostas) {
        kv::ModalScript script;
        script.press(r.resposta);
        kv::test::key(Qt::Key_Escape, Qt::NoModifier, {}, FormTrib->DBGridTribUF);
        EXPECT_EQ(script.last().text.section('\n', 1), "Tem certeza que deseja desistir dessa operação?");
        EXPECT_EQ(FormTrib->Editando(), r.editando);
        EXPECT_TRUE(FormTrib->isVisible());
    }
    EXPECT_TRUE(FormTrib->tbBuscar->Enabled());
    // Leaving without saving keeps the row's alterado mark at S.
    EXPECT_EQ(FormTrib->QTribUF.FieldByName("alterado")->AsString(), "S");
    FormTrib->tbAlterar->Click();
    // The mark survives re-entering editing, so Gravar stores MG-MG's 8 without retyping.
    EXPECT_EQ(grava(), "Tributação por Produto atualizada com sucesso!");
    EXPECT_EQ(regras(), "1 SP-SP 11111111:7, 3 MG-MG 11111111:8");
}

TEST_F(TributacaoNCM, TypedFiltersAreBoundAsValuesAndACodeThatIsNoNumberIsRefusedByName)
{
    auto *ncmFiltro = FormTrib->Filtros->Do(kv::FiltroTrib::NCM)->codigo;
    // A filter text with quotes matches no NCM instead of widening the search.
    ncmFiltro->SetText("1' or '1'='1");
    pesquisa();
    EXPECT_EQ(ncms(), "");
    ncmFiltro->Clear();

    // States compare in capitals.
    FormTrib->Filtros->Do(kv::FiltroTrib::UfDestino)->codigo->setText("rj");
    pesquisa();
    ncm("11111111");
    EXPECT_EQ(linhas(), "1 SP-RJ:");
    FormTrib->Filtros->Do(kv::FiltroTrib::UfDestino)->codigo->Clear();

    FormTrib->Filtros->Do(kv::FiltroTrib::Fornecedor)->codigo->SetText("60");
    pesquisa();
    // With supplier 60, NCM 11111111 is still listed with a count of 2, but only regime 3's rows
    // show.
    EXPECT_EQ(ncms(), "11111111:2");
    EXPECT_EQ(linhas(), "3 MG-MG:, 3 MG-SP:");

    FormTrib->Filtros->Do(kv::FiltroTrib::Fornecedor)->codigo->SetText("6,0");
    kv::ModalScript script;
    script.press("&OK");
    // A code that is not a number makes Pesquisa return false with a message naming the filter,
    // and the filter tab stays active.
    EXPECT_FALSE(FormTrib->Pesquisa());
    EXPECT_EQ(script.last().text.section('\n', 1), "Valor inválido para o campo \"Fornecedor\".");
    EXPECT_EQ(FormTrib->PageControl1->ActivePage(), FormTrib->TabFiltros);
}

TEST_F(TributacaoNCM, AGroupThatIsNotRegisteredIsRefusedBeforeItIsRepeated)
{
    pesquisa();
    ncm("11111111");
    FormTrib->tbAlterar->Click();
    grupo(1, "SP", "RJ", "77");
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        // With 77 not registered, Ctrl+F7 refuses the group and repeats nothing.
        tecla(kF7, ssCtrl);
        EXPECT_EQ(script.last().text.section('\n', 1), "Código \"Grupo Trib\" inexistente!");
    }
    // The typed 77 stays in its own row while the other rows and NCM 22222222 are unchanged.
    EXPECT_EQ(linhas(), "1 SP-RJ:77, 1 SP-SP:7, 3 MG-MG:, 3 MG-SP:");
    ncm("22222222");
    EXPECT_EQ(linhas(), "1 RJ-:, 1 SP-RJ:, 1 SP-SP:");
}

TEST_F(TributacaoNCM, RowsWithoutARuleAreWrittenInRed)
{
    // Whether the rule grid, as drawn, holds red text.
    auto vermelho = [] {
        // The grid is grabbed as drawn and scanned for any strongly red pixel.
        const QImage imagem = FormTrib->DBGridTribUF->grab().toImage();
        for (int y = 0; y < imagem.height(); ++y)
            for (int x = 0; x < imagem.width(); ++x) {
                const QColor c = imagem.pixelColor(x, y);
                // A pixel counts as red when its red is above 180 and its green and blue are both
                // under 80.
                if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                    return true;
            }
        return false;
    };
    pesquisa(1);
    ncm("11111111");
    ASSERT_EQ(linhas(), "1 SP-SP:7");
    // Situation 1 shows only the row with a rule, drawn without red.
    EXPECT_FALSE(vermelho());
    pesquisa(0);
    ncm("11111111");
    // Situation 0 shows rows without a rule, which are drawn in red.
    EXPECT_TRUE(vermelho());
}

TEST_F(TributacaoNCM, MovingThroughTheNcmListRunsNoQuery)
{
    pesquisa();
    // The screen's connection goes away: the rule rows are already there.
    const QString pid = QString::fromUtf8(db.Execute("select pg_backend_pid()")->value(0, 0));
    tdb.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    // Locating NCMs after that still shows their rows, so the search had loaded them all.
    ncm("22222222");
    EXPECT_EQ(linhas(), "1 RJ-:, 1 SP-RJ:, 1 SP-SP:");
    ncm("11111111");
    EXPECT_EQ(linhas(), "1 SP-RJ:, 1 SP-SP:7, 3 MG-MG:, 3 MG-SP:");
}

} // namespace
