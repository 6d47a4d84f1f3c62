/*
 * Checks the menu rights tree routines against two small branches of a QTreeWidget and a
 * three-item check list whose states stand for the rights a, i and e. The fixture keeps one NoMenu
 * record per tree item in nos, created in the same pre-order as the items, so a record's index,
 * its posicao and the item's display position all agree. Marks are set with kv::MarcaImagemNo and
 * read back with kv::NoMarcado. The tests expect priva, privi and prive to be written when
 * kv::RegistroDireitosAberto points at the fixture's registro, and left as they were when it is
 * null, so tests that check rights open it first.
 */
#include "core/ArvoreDireitos.h"

#include "tests/support/QtPrinters.h"

#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A  (0)            B (6)
//   a1 (1)            b1 (7)
//   F  (2)
//     f1 (3)
//     f2 (4)
//   a2 (5)
struct ArvoreDireitos : ::testing::Test {
    QTreeWidget arvore;
    QListWidget checagem;
    // One record per tree item in creation order; the tests expect a fresh record to read NNN
    // through direitos.
    std::vector<NoMenu> nos;
    // Bound to nos and the check list, but used by the routines under test only once a test stores
    // its address in kv::RegistroDireitosAberto.
    kv::RegistroDireitos registro{&nos, &checagem};
    QTreeWidgetItem *A, *a1, *F, *f1, *f2, *a2, *B, *b1;

    ArvoreDireitos()
    {
        // Creates the item under pai, or as a top-level item when pai is null, starts it unmarked
        // and appends a record whose posicao is the index it lands at; calling it as A, a1, F, f1,
        // f2, a2, B, b1 gives positions 0 to 7 as drawn above.
        auto novo = [this](QTreeWidgetItem *pai, const char *nome) {
            auto *no = pai ? new QTreeWidgetItem(pai, {nome}) : new QTreeWidgetItem(&arvore, {nome});
            kv::MarcaImagemNo(no, false);
            NoMenu registro;
            registro.menuform = QString::fromLatin1(nome);
            registro.posicao = int(nos.size());
            nos.push_back(registro);
            return no;
        };
        A = novo(nullptr, "A");
        a1 = novo(A, "a1");
        F = novo(A, "F");
        f1 = novo(F, "f1");
        f2 = novo(F, "f2");
        a2 = novo(A, "a2");
        B = novo(nullptr, "B");
        b1 = novo(B, "b1");
        // The order of the check list matters: marca maps item 0 to a, 1 to i and 2 to e, and
        // direitos joins priva, privi and prive in that same order.
        for (const char *item : {"Alterar", "Incluir", "Excluir"}) {
            auto *i = new QListWidgetItem(QString::fromLatin1(item), &checagem);
            i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
            i->setCheckState(Qt::Unchecked);
        }
    }
    // Resets the global register so a test that opened it does not leave it pointing at a
    // destroyed fixture for the next test.
    ~ArvoreDireitos() override { kv::RegistroDireitosAberto = nullptr; }

    void marca(const QString &direitos)  // letters a, i, e checked
    {
        // Each letter present checks its item and each absent one unchecks it, so marca("ae")
        // gives checked, unchecked, checked.
        checagem.item(0)->setCheckState(direitos.contains(u'a') ? Qt::Checked : Qt::Unchecked);
        checagem.item(1)->setCheckState(direitos.contains(u'i') ? Qt::Checked : Qt::Unchecked);
        checagem.item(2)->setCheckState(direitos.contains(u'e') ? Qt::Checked : Qt::Unchecked);
    }
    QString marcados() const
    {
        QString s;
        // Walks the whole tree in display order and joins the texts of marked items with spaces;
        // the const_cast is there because the iterator takes a non-const tree.
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(&arvore)); *it; ++it)
            if (kv::NoMarcado(*it))
                s += (*it)->text(0) + u' ';
        return s.trimmed();
    }
    QString direitos(int posicao) const
    {
        // nos.at throws std::out_of_range for a position past the end, so a bad position fails
        // loudly.
        const NoMenu &n = nos.at(size_t(posicao));
        return n.priva + n.privi + n.prive;
    }
};

TEST_F(ArvoreDireitos, AbsolutePositionCountsEveryNodeAboveInDisplayOrder)
{
    int esperado = 0;
    // The iterator visits items in pre-order, so the expected absolute position is a running count
    // from zero.
    for (QTreeWidgetItemIterator it(&arvore); *it; ++it)
        EXPECT_EQ(kv::PosicaoAbsoluta(*it), esperado++) << (*it)->text(0).toStdString();
}

TEST_F(ArvoreDireitos, MarkingAFolderMarksItsBranchAndGivesTheLeavesTheCheckedRights)
{
    kv::RegistroDireitosAberto = &registro;
    // A leaf already marked with other rights still takes the checked ones.
    kv::MarcaImagemNo(f2, true);
    // Position 4 is f2; its rights start as all S to show the checked rights replace them rather
    // than being merged.
    nos[4].priva = nos[4].privi = nos[4].prive = "S";
    marca("ae");

    // Expected: every node of A's branch marked, positions 0 to 5 set to SNS (a and e checked, i
    // not), and B's branch at positions 6 and 7 untouched.
    MarcaNo(A);

    EXPECT_EQ(marcados(), "A a1 F f1 f2 a2");
    for (int posicao : {0, 1, 2, 3, 4, 5})
        EXPECT_EQ(direitos(posicao), "SNS") << posicao;
    EXPECT_EQ(direitos(6), "NNN");
    EXPECT_EQ(direitos(7), "NNN");
    // The mark also shows as the value 1 under kv::PapelImagemNo on column 0.
    EXPECT_TRUE(kv::NoMarcado(A) && A->data(0, kv::PapelImagemNo).toInt() == 1);
}

TEST_F(ArvoreDireitos, AMarkedNodeIsLeftAloneWithItsWholeBranch)
{
    kv::RegistroDireitosAberto = &registro;
    // F starts marked, so MarcaNo(F) is expected to change nothing: no mark reaches f1 or f2 and
    // positions 2 to 4 keep NNN.
    kv::MarcaImagemNo(F, true);
    marca("aie");

    MarcaNo(F);
    EXPECT_EQ(marcados(), "F");
    EXPECT_EQ(direitos(2) + direitos(3) + direitos(4), "NNNNNNNNN");

    // Marking above it skips the marked folder's children too.
    MarcaNo(A);
    // F keeps its mark while f1 and f2 stay unmarked; a1 takes all three checked rights and f1 at
    // position 3 keeps NNN.
    EXPECT_EQ(marcados(), "A a1 F a2");
    EXPECT_EQ(direitos(1), "SSS");
    EXPECT_EQ(direitos(3), "NNN");
}

TEST_F(ArvoreDireitos, WithTheRegisterClosedOnlyTheMarksChange)
{
    // kv::RegistroDireitosAberto is left null here, so B's branch gets marked but positions 6 and
    // 7 keep NNN.
    marca("aie");
    MarcaNo(B);
    EXPECT_EQ(marcados(), "B b1");
    EXPECT_EQ(direitos(6) + direitos(7), "NNNNNN");
}

TEST_F(ArvoreDireitos, AFolderOfMoreThan255RoutinesIsMarkedWhole)
{
    // The 300 extra children have no NoMenu records and the register stays closed; the test only
    // checks that none of them is left unmarked.
    std::vector<QTreeWidgetItem *> filhos;
    for (int i = 0; i < 300; ++i) {
        auto *no = new QTreeWidgetItem(b1, {QString::number(i)});
        kv::MarcaImagemNo(no, false);
        filhos.push_back(no);
    }
    MarcaNo(b1);
    for (QTreeWidgetItem *no : filhos)
        ASSERT_TRUE(kv::NoMarcado(no)) << no->text(0).toStdString();
}

TEST_F(ArvoreDireitos, MarcaPaisStopsAtTheFirstMarkedAncestor)
{
    kv::MarcaImagemNo(F, true);
    // MarcaPais walks up from f1 and returns F, the first ancestor already marked; f1 itself gets
    // no mark.
    EXPECT_EQ(MarcaPais(f1), F);
    EXPECT_EQ(marcados(), "F");

    // With no marked ancestor it marks the unmarked ones on the way up (A here) and returns null.
    EXPECT_EQ(MarcaPais(a1), nullptr);
    EXPECT_EQ(marcados(), "A F");
    EXPECT_EQ(MarcaPais(A), nullptr);
    EXPECT_EQ(MarcaPais(b1), nullptr);
    EXPECT_EQ(marcados(), "A F B");
}

TEST_F(ArvoreDireitos, AtualizaDireitosNoWritesOnlyTheRecordOfTheKey)
{
    marca("i");
    // Key 3 writes only that record, as NSN from the check list; key 99 matches no record and is
    // expected to change nothing rather than fail.
    AtualizaDireitosNo(nos, 3, &checagem);
    AtualizaDireitosNo(nos, 99, &checagem);
    for (int posicao = 0; posicao < int(nos.size()); ++posicao)
        EXPECT_EQ(direitos(posicao), posicao == 3 ? "NSN" : "NNN") << posicao;
}

TEST_F(ArvoreDireitos, UnmarkingRoutinesOverTheSmallTree)
{
    // Each case sets the marks from marcadosAntes, runs passo and compares the marks with
    // marcadosDepois; all cases share one tree, so each one sets every mark itself first.
    struct Caso {
        const char *nome;
        const char *marcadosAntes;
        std::function<void(ArvoreDireitos &)> passo;
        const char *marcadosDepois;
    };
    // Trace of the fourth case: starting from A a1 F, DesmarcaPais(f2) unmarks F since neither f1
    // nor f2 is marked, then stops at A because a1 is still marked, leaving A a1.
    const std::vector<Caso> casos = {
        {"DesmarcaNo on a group unmarks it and its marked branch", "A a1 f1 a2 B b1",
         [](ArvoreDireitos &t) { DesmarcaNo(t.A); }, "B b1"},
        {"DesmarcaNo on an unmarked node changes nothing below it", "f1",
         [](ArvoreDireitos &t) { DesmarcaNo(t.F); }, "f1"},
        {"DesmarcaPais unmarks ancestors left without marked children", "A F",
         [](ArvoreDireitos &t) { DesmarcaPais(t.f1); }, ""},
        {"DesmarcaPais stops at an ancestor that keeps a marked child", "A a1 F",
         [](ArvoreDireitos &t) { DesmarcaPais(t.f2); }, "A a1"},
        {"DesmarcaPais leaves a parent that still has a marked child", "A F f2",
         [](ArvoreDireitos &t) { DesmarcaPais(t.f1); }, "A F f2"},
        {"unmarking the last routine of a group unmarks the group", "B b1",
         [](ArvoreDireitos &t) { DesmarcaNo(t.b1); DesmarcaPais(t.b1); }, ""},
    };
    for (const Caso &caso : casos) {
        for (QTreeWidgetItemIterator it(&arvore); *it; ++it)
            kv::MarcaImagemNo(*it, QString::fromLatin1(caso.marcadosAntes).split(u' ').contains((*it)->text(0)));
        caso.passo(*this);
        EXPECT_EQ(marcados(), caso.marcadosDepois) << caso.nome;
    }
}

TEST_F(ArvoreDireitos, TemFilhoMarcadoLooksAtTheNodeAndItsSiblings)
{
    // The tests expect TemFilhoMarcado to look at the children of the node's parent, the node
    // included: once f1 is marked both f1 and f2 answer true, while a1 sees only a1, F and a2.
    EXPECT_FALSE(TemFilhoMarcado(f1));
    kv::MarcaImagemNo(f1, true);
    EXPECT_TRUE(TemFilhoMarcado(f1));
    EXPECT_TRUE(TemFilhoMarcado(f2));
    EXPECT_FALSE(TemFilhoMarcado(a1));  // f1 is a grandchild of A, not a child
    kv::MarcaImagemNo(B, true);
    EXPECT_FALSE(TemFilhoMarcado(B));   // a root has no parent
}

TEST_F(ArvoreDireitos, AplicaDireitosRamoWritesTheCheckListIntoTheWholeBranch)
{
    kv::RegistroDireitosAberto = &registro;
    marca("ie");
    // AplicaDireitosRamo(F) writes the checked ie as NSS into F, f1 and f2 (positions 2 to 4) and
    // leaves the rest NNN, with no marks set at all.
    AplicaDireitosRamo(F);
    for (int posicao = 0; posicao < int(nos.size()); ++posicao)
        EXPECT_EQ(direitos(posicao), posicao >= 2 && posicao <= 4 ? "NSS" : "NNN") << posicao;
    marca("a");
    // On the leaf b1 only position 7 takes SNN; its parent B at position 6 keeps NNN.
    AplicaDireitosRamo(b1);
    EXPECT_EQ(direitos(6) + direitos(7), "NNNSNN");
}

TEST_F(ArvoreDireitos, LiberaNosMenuEmptiesTheListAndHidesThePanel)
{
    QWidget painel;
    painel.show();
    // A shown panel lets the test see it become hidden; the register is opened so LiberaNosMenu
    // acts on this fixture's nos and panel.
    registro.Panel3 = &painel;
    kv::RegistroDireitosAberto = &registro;
    LiberaNosMenu();
    EXPECT_TRUE(nos.empty());
    EXPECT_TRUE(painel.isHidden());
}

} // namespace
