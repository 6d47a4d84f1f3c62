// The lookup dialogs and the register search over their search forms, as a
// user drives them: the rows listed, typing a search, clicking titles,
// choosing or cancelling, and what arrives in the screen.
#include "core/DialogosBusca.h"

#include "core/Mensagem.h"
#include "core/TDMLoc.h"
#include "core/TFormL.h"
#include "core/TFormL2.h"
#include "core/TFormL4.h"
#include "core/TFormLAvanc.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"

#include "ApoioBusca.h"

#include <QHeaderView>

using namespace apoiobusca;

namespace {

// Reads one field's value from every record, indexing them from 1 to RecordCount through ValueAt.
QStringList coluna(TDataSet &ds, const QString &campo)
{
    QStringList valores;
    TField *f = ds.FieldByName(campo);
    for (int i = 1; i <= ds.RecordCount(); ++i)
        valores << ds.ValueAt(i, f).toString();
    return valores;
}

// Emits the header's sectionClicked signal directly, as a click on that column title would, so the
// form's handler runs without a mouse event.
void clicaTitulo(kv::FormBusca &f, int coluna)
{
    emit f.DBGridB->horizontalHeader()->sectionClicked(coluna);
}

} // namespace

// The last Localiza argument asks for a limit. With it the list stops at 50 rows, a trailing
// semicolon does not change that, and a limit of 20 in either case wins. Without it all 57 rows
// are listed.
TEST_F(TelaBusca, LookupsListAtMostFiftyRowsUnlessTheStatementHasItsOwnLimit)
{
    struct Caso {
        QString sql;
        bool limite;
        int linhas;
    } casos[] = {
        {QString::fromLatin1(buscaMun), true, 50},
        {QString::fromLatin1(buscaMun) + QStringLiteral(";"), true, 50},
        {QString::fromLatin1(buscaMun) + QStringLiteral(" limit 20"), true, 20},
        {QString::fromLatin1(buscaMun) + QStringLiteral(" LIMIT 20"), true, 20},
        {QString::fromLatin1(buscaMun), false, 57},
    };
    for (const Caso &c : casos) {
        kv::ModalScript script;
        int linhas = -1;
        bool aberta = false;
        // The dialog is inspected and then cancelled. The row count and PesquisaAberta are read
        // while the form is still open, because both are checked only after Localiza returns.
        script.answer(olhaECancela([&](kv::FormBusca &f) {
            linhas = f.DBGridB->DataSource()->DataSet()->RecordCount();
            aberta = PesquisaAberta;
        }));
        // A cancelled lookup returns false. PesquisaAberta is true inside the dialog and false
        // afterwards, so it holds only while the dialog runs.
        EXPECT_FALSE(Localiza(nullptr, {tela->EditCod}, {tela->EditDes}, c.sql, true, true, c.limite));
        EXPECT_EQ(linhas, c.linhas) << c.sql.toStdString();
        EXPECT_TRUE(aberta);
        EXPECT_FALSE(PesquisaAberta);
        // script.last() describes the last modal dialog shown: a TFormL with the caption
        // Pesquisar.
        EXPECT_EQ(script.last().dialogClass, "TFormL");
        EXPECT_EQ(script.last().caption, "Pesquisar");
    }
}

TEST_F(TelaBusca, ChosenRowFillsTheCodeAndItsDescriptionsAndMovesOn)
{
    // Focus starts in the code field, so the later check can see it move on after the choice.
    focaCodigo();
    kv::ModalScript script;
    script.answer(escolhe(QStringLiteral("codigo"), 7));
    // With both fill flags true, the code gets the first column and the descriptions take the next
    // ones in order, here SANTOS and SP.
    EXPECT_TRUE(Localiza(nullptr, {tela->EditCod}, {tela->EditDes, tela->EditUF}, QString::fromLatin1(buscaMun), true,
                         true, true));
    EXPECT_EQ(tela->EditCod->Text(), "7");
    EXPECT_EQ(tela->EditDes->Text(), "SANTOS");
    EXPECT_EQ(tela->EditUF->Text(), "SP");
    EXPECT_TRUE(LembrarCodigo);
    // Queued events are run before focus is checked, since the move away from EditCod is expected
    // only after them.
    QCoreApplication::processEvents();
    EXPECT_NE(focado(), "EditCod");

    // Without fill in order the code takes the last but one column and the
    // description the last.
    script.answer(escolhe(QStringLiteral("codigo"), 3));
    EXPECT_TRUE(Localiza(nullptr, {tela->EditCod}, {tela->EditDes}, QString::fromLatin1(buscaMun), false, false, true));
    EXPECT_EQ(tela->EditCod->Text(), "SAO PAULO");
    EXPECT_EQ(tela->EditDes->Text(), "SP");
}

TEST_F(TelaBusca, CancelledLookupKeepsTheTextAndTheFocusInTheCodeField)
{
    // The fields hold earlier values and focus is elsewhere, so the test can see that cancelling
    // keeps the text and still puts focus back in the code field.
    tela->EditCod->SetText(QStringLiteral("12"));
    tela->EditDes->SetText(QStringLiteral("ANTES"));
    tela->EditProx->SetFocus();
    QCoreApplication::processEvents();
    kv::ModalScript script;
    script.answer(cancela());
    EXPECT_FALSE(Localiza(nullptr, {tela->EditCod}, {tela->EditDes}, QString::fromLatin1(buscaMun), true, true, true));
    QCoreApplication::processEvents();
    EXPECT_EQ(tela->EditCod->Text(), "12");
    EXPECT_EQ(tela->EditDes->Text(), "ANTES");
    EXPECT_EQ(focado(), "EditCod");
    EXPECT_FALSE(PesquisaAberta);
}

// The "and false" condition makes the listing empty. The lookup then shows a TFormMens instead of
// the list, returns false and clears both fields.
TEST_F(TelaBusca, EmptyListingIsReportedAndEmptiesTheFields)
{
    tela->EditCod->SetText(QStringLiteral("12"));
    tela->EditDes->SetText(QStringLiteral("ANTES"));
    kv::ModalScript script;
    // This answers the message dialog, since no list dialog appears.
    script.result(1);
    EXPECT_FALSE(Localiza(nullptr, {tela->EditCod}, {tela->EditDes},
                          QStringLiteral("select muncod, mundes from tst_mun where mundes like :0 and false order by 1"),
                          true, true, true));
    EXPECT_EQ(script.last().dialogClass, "TFormMens");
    EXPECT_EQ(script.last().flags, 8);
    EXPECT_EQ(script.last().text, "TESTE\nListagem vazia!");
    EXPECT_EQ(tela->EditCod->Text(), "");
    EXPECT_EQ(tela->EditDes->Text(), "");
    EXPECT_FALSE(PesquisaAberta);
}

// The code field already holds 7. Choosing 7 again returns true only from Localiza, while
// LocalizaLivre and LocalizaDestaque return false. Choosing 5 afterwards returns true from all
// three.
TEST_F(TelaBusca, OnlyLocalizaCountsChoosingTheShownCodeAsAChange)
{
    struct Caso {
        const char *rotina;
        std::function<bool()> chama;
        bool esperado;
    } casos[] = {
        {"Localiza",
         [&] {
             return Localiza(nullptr, {tela->EditCod}, {tela->EditDes}, QString::fromLatin1(buscaMun), false, true,
                             true);
         },
         true},
        {"LocalizaLivre",
         [&] { return LocalizaLivre({tela->EditCod}, {tela->EditDes}, QString::fromLatin1(buscaMun), false, true, true); },
         false},
        {"LocalizaDestaque",
         [&] {
             // Also takes a column, a value and a colour to highlight; only its return value and
             // the filled fields are checked here.
             return LocalizaDestaque(nullptr, {tela->EditCod}, {tela->EditDes}, QString::fromLatin1(buscaMun), false,
                                     true, QStringLiteral("munufsigla"), QStringLiteral("SP"), clRed, true);
         },
         false},
    };
    for (const Caso &c : casos) {
        // Reset to 7 each time, because the second choice in the previous iteration left 5 in the
        // field.
        tela->EditCod->SetText(QStringLiteral("7"));
        kv::ModalScript script;
        script.answer(escolhe(QStringLiteral("codigo"), 7));
        EXPECT_EQ(c.chama(), c.esperado) << c.rotina;
        script.answer(escolhe(QStringLiteral("codigo"), 5));
        EXPECT_TRUE(c.chama()) << c.rotina;
        EXPECT_EQ(tela->EditDes->Text(), "CAMPINAS") << c.rotina;
    }
}

// The form is a TFormL. The status bar names the searched column, typed letters are uppercased,
// and a 400 ms timer is armed; the searches run by calling Timer1Timer directly.
TEST_F(TelaBusca, TypingSearchesTheColumnAfterThePauseFromTwoLetters)
{
    kv::ModalScript script;
    script.with<TFormL>([&](TFormL &f) {
        EXPECT_EQ(f.StatusBar1->Panels(0)->Text(), "Busca por CODIGO:");
        // Selecting grid column 1 switches the searched column to MUNDES, and the status bar
        // follows it.
        f.DBGridB->SetSelectedIndex(1);
        EXPECT_EQ(f.StatusBar1->Panels(0)->Text(), "Busca por MUNDES:");
        teclaNaGrade(f, Qt::Key_C, QStringLiteral("c"));
        EXPECT_EQ(f.TextoBusca(), "C");
        EXPECT_TRUE(f.Timer1->Enabled());
        EXPECT_EQ(f.Timer1->Interval(), 400);
        // One letter of a text column is not searched when the pause ends.
        f.Timer1Timer(f.Timer1);
        EXPECT_EQ(f.QueryLoc.RecordCount(), 50);

        teclaNaGrade(f, Qt::Key_A, QStringLiteral("a"));
        // With CA the timer searches and disables itself. The two matches come back in descending
        // order through the rebuilt UPPER(cast(MUNDES ...)) condition.
        f.Timer1Timer(f.Timer1);
        EXPECT_FALSE(f.Timer1->Enabled());
        // Names of municipalities are searched by their start, descending.
        EXPECT_EQ(coluna(f.QueryLoc, QStringLiteral("mundes")), QStringList({"CAXIAS DO SUL", "CAMPINAS"}));
        EXPECT_TRUE(f.QueryLoc.SQL.Text().contains(QStringLiteral("UPPER(cast(MUNDES as varchar(254))) LIKE :0")));

        // Enter searches at once whatever the length, then chooses the row.
        teclaNaGrade(f, Qt::Key_Backspace, QString(QChar(8)));
        teclaNaGrade(f, Qt::Key_Return, QStringLiteral("\r"));
    });
    EXPECT_TRUE(Localiza(nullptr, {tela->EditCod}, {tela->EditDes}, QString::fromLatin1(buscaMun), false, true, true));
    EXPECT_EQ(tela->EditCod->Text(), "60");
    EXPECT_EQ(tela->EditDes->Text(), "CIDADE 60");
}

// Pesquisa gets the data source of a one-row register query. Choosing a row reloads that query
// with the chosen code.
TEST_F(TelaBusca, RegisterSearchReloadsTheScreenWithTheChosenRow)
{
    TQuery registro;
    registro.SetDatabase(&db);
    // Its first field is named like the search's code column.
    registro.SQL.SetText(QStringLiteral("select muncod as codigo, mundes from tst_mun where muncod = :0"));
    // The register is opened on code 0 before the search. After the choice it holds code 3, SAO
    // PAULO.
    registro.Params[0].SetAsInteger(0);
    registro.Open();
    TDataSource fonte(&registro);

    kv::ModalScript script;
    QStringList primeiras;
    QString sql;
    // The form is a TFormL2. Its statement and the first two codes are captured before code 3 is
    // chosen with Return.
    script.with<TFormL2>([&](TFormL2 &f) {
        sql = f.QueryLoc.SQL.Text();
        // Sorted by the last search column (the first), descending.
        primeiras = coluna(f.QueryLoc, QStringLiteral("codigo")).mid(0, 2);
        // All 57 rows are listed and the statement ends in LIMIT 200;, so this form caps at 200
        // rather than 50.
        EXPECT_EQ(f.QueryLoc.RecordCount(), 57);
        ASSERT_TRUE(f.QueryLoc.Locate(QStringLiteral("codigo"), 3));
        teclaNaGrade(f, Qt::Key_Return, QStringLiteral("\r"));
    });
    EXPECT_TRUE(Pesquisa(QString::fromLatin1(buscaMun), &fonte, nullptr, true));
    EXPECT_EQ(primeiras, QStringList({"60", "59"}));
    EXPECT_TRUE(sql.endsWith(QStringLiteral("LIMIT 200;"))) << sql.toStdString();
    EXPECT_EQ(registro.FieldByName(QStringLiteral("mundes"))->AsString(), "SAO PAULO");

    // The list opens on the screen's record; Esc leaves the screen as it was.
    int mostrado = 0;
    // The second search opens with the current row on the register's code 3. Esc leaves SAO PAULO
    // in the register.
    script.answer(olhaECancela([&](kv::FormBusca &f) {
        mostrado = f.DBGridB->DataSource()->DataSet()->FieldByName(QStringLiteral("codigo"))->AsInteger();
    }));
    EXPECT_FALSE(Pesquisa(QString::fromLatin1(buscaMun), &fonte, nullptr, true));
    EXPECT_EQ(mostrado, 3);
    EXPECT_EQ(registro.FieldByName(QStringLiteral("mundes"))->AsString(), "SAO PAULO");
}

// Clicking column 1's title sorts mundes ascending (CAMPINAS first), a second click descending
// (SAO PAULO first), and a third ascending again. Each key typed searches at once, with no timer
// call: S gives two rows, SAO one.
TEST_F(TelaBusca, RegisterSearchTitlesSortAndTypingSearchesAtEveryKey)
{
    TQuery registro;
    registro.SetDatabase(&db);
    registro.SQL.SetText(QStringLiteral("select muncod as codigo, mundes from tst_mun where muncod = :0"));
    TDataSource fonte(&registro);

    kv::ModalScript script;
    script.with<TFormL2>([&](TFormL2 &f) {
        clicaTitulo(f, 1);
        EXPECT_EQ(f.QueryLoc.FieldByName(QStringLiteral("mundes"))->AsString(), "CAMPINAS");
        EXPECT_EQ(f.StatusBar1->Panels(0)->Text(), "Busca por MUNDES:");
        clicaTitulo(f, 1);
        EXPECT_EQ(f.QueryLoc.FieldByName(QStringLiteral("mundes"))->AsString(), "SAO PAULO");
        clicaTitulo(f, 1);
        EXPECT_EQ(f.QueryLoc.FieldByName(QStringLiteral("mundes"))->AsString(), "CAMPINAS");

        teclaNaGrade(f, Qt::Key_S, QStringLiteral("s"));
        EXPECT_EQ(coluna(f.QueryLoc, QStringLiteral("mundes")), QStringList({"SANTOS", "SAO PAULO"}));
        teclaNaGrade(f, Qt::Key_A, QStringLiteral("a"));
        teclaNaGrade(f, Qt::Key_O, QStringLiteral("o"));
        EXPECT_EQ(coluna(f.QueryLoc, QStringLiteral("mundes")), QStringList({"SAO PAULO"}));
        teclaNaGrade(f, Qt::Key_Escape, QString(QChar(27)));
    });
    // The municipality without a name stays out, so each order has a first name.
    const QString comNome = QStringLiteral("select muncod as Codigo, mundes from tst_mun where mundes is not null and "
                                           "cast(muncod as varchar(20)) like :0 order by muncod");
    // Takes a highlight column with lists of values and colours. The statement keeps out the
    // nameless row, and Esc makes the call return false.
    EXPECT_FALSE(PesquisaFiltro(comNome, &fonte, QStringLiteral("munufsigla"),
                                {QStringLiteral("SP")}, {clRed}, nullptr, true, false));
    // Runs deferred deletions so the closed form is destroyed; after that TFormL2::Instancia is
    // expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormL2::Instancia, nullptr);
}

TEST_F(TelaBusca, MultiSelectionListsEveryRowAndKeepsTheMarkedOnes)
{
    // Locates the row by code and selects column 0 before Space, so the mark is made in the check
    // column.
    auto marca = [](TFormLAvanc &f, int codigo) {
        ASSERT_TRUE(f.QueryLoc.Locate(QStringLiteral("codigo"), codigo));
        f.DBGridB->SetSelectedIndex(0);
        teclaNaGrade(f, Qt::Key_Space, QStringLiteral(" "));
    };
    kv::ModalScript script;
    script.with<TFormLAvanc>([&](TFormLAvanc &f) {
        EXPECT_EQ(f.QueryLoc.RecordCount(), 57);
        EXPECT_EQ(f.Caption(), "Localização");
        // Codes 3 and 7 are marked. The code field shows VÁRIOS and the description lists the
        // codes separated by commas in the list's descending order, giving 7,3.
        marca(f, 3);
        marca(f, 7);
        teclaNaGrade(f, Qt::Key_Return, QStringLiteral("\r"));
    });
    EXPECT_TRUE(LocalizaMultipla(nullptr, {tela->EditCod}, {tela->EditDes}, QString::fromLatin1(buscaMun), false, true,
                                 false));
    // The list opens sorted by its first column, descending.
    EXPECT_EQ(tela->EditCod->Text(), "VÁRIOS");
    EXPECT_EQ(tela->EditDes->Text(), "7,3");

    // One marked row gives its code and descriptions; Enter with none
    // marked takes the current row.
    script.with<TFormLAvanc>([&](TFormLAvanc &f) {
        // A single marked row is handled like an ordinary choice and fills the code and every
        // description field.
        marca(f, 5);
        teclaNaGrade(f, Qt::Key_Return, QStringLiteral("\r"));
    });
    EXPECT_TRUE(LocalizaMultipla(nullptr, {tela->EditCod}, {tela->EditDes, tela->EditUF}, QString::fromLatin1(buscaMun),
                                 false, true, false));
    EXPECT_EQ(tela->EditCod->Text(), "5");
    EXPECT_EQ(tela->EditDes->Text(), "CAMPINAS");
    EXPECT_EQ(tela->EditUF->Text(), "SP");

    script.with<TFormLAvanc>([&](TFormLAvanc &f) {
        // No row is marked, so Enter takes the current row, code 2.
        ASSERT_TRUE(f.QueryLoc.Locate(QStringLiteral("codigo"), 2));
        teclaNaGrade(f, Qt::Key_Return, QStringLiteral("\r"));
    });
    EXPECT_TRUE(LocalizaMultipla(nullptr, {tela->EditCod}, {tela->EditDes}, QString::fromLatin1(buscaMun), false, true,
                                 false));
    EXPECT_EQ(tela->EditCod->Text(), "2");

    // The check column's title marks every row.
    script.with<TFormLAvanc>([&](TFormLAvanc &f) {
        // Clicking column 0's title marks every row, so the 57 codes are joined by 56 commas.
        clicaTitulo(f, 0);
        teclaNaGrade(f, Qt::Key_Return, QStringLiteral("\r"));
    });
    EXPECT_TRUE(LocalizaMultipla(nullptr, {tela->EditCod}, {tela->EditDes}, QString::fromLatin1(buscaMun), false, true,
                                 false));
    EXPECT_EQ(tela->EditDes->Text().count(QLatin1Char(',')), 56);

    // Cancelling returns false.
    script.answer(cancela());
    EXPECT_FALSE(LocalizaMultipla(nullptr, {tela->EditCod}, {tela->EditDes}, QString::fromLatin1(buscaMun), false, true,
                                  false));
}

// A register longer than a page: the form shows the first page at once and
// reads the others as its grid is scrolled; marking every row (the check
// column's title) takes the whole listing.
TEST_F(TelaBusca, MultiSelectionReadsALongListingAPageAtATime)
{
    // Adds codes 61 to 1000 so the listing spans several pages: 57 + 940 = 997 rows.
    tdb.exec("insert into tst_mun select g, 'CIDADE ' || g, 'BA' from generate_series(61, 1000) g");
    const QString sql = QString::fromLatin1(buscaMun);
    int primeiraVista = 0;
    int depoisDeRolar = 0;
    kv::ModalScript script;
    script.with<TFormLAvanc>([&](TFormLAvanc &f) {
        // The first page holds 200 rows. Fetching through the grid's model until canFetchMore is
        // false reads all 997.
        primeiraVista = f.QueryLoc.RecordCount();
        QAbstractItemModel *modelo = f.DBGridB->model();
        while (modelo->canFetchMore({}))
            modelo->fetchMore({});
        depoisDeRolar = f.QueryLoc.RecordCount();
        teclaNaGrade(f, Qt::Key_Escape, QString(QChar(27)));
    });
    EXPECT_FALSE(LocalizaMultipla(nullptr, {tela->EditCod}, {tela->EditDes}, sql, false, true, false));
    EXPECT_EQ(primeiraVista, 200);
    EXPECT_EQ(depoisDeRolar, 997);

    script.with<TFormLAvanc>([&](TFormLAvanc &f) {
        // A new dialog starts with a partial listing again, yet marking every row takes all 997
        // rows, as the 996 commas show.
        ASSERT_LT(f.QueryLoc.RecordCount(), 997);
        clicaTitulo(f, 0);
        teclaNaGrade(f, Qt::Key_Return, QStringLiteral("\r"));
    });
    EXPECT_TRUE(LocalizaMultipla(nullptr, {tela->EditCod}, {tela->EditDes}, sql, false, true, false));
    EXPECT_EQ(tela->EditDes->Text().count(QLatin1Char(',')), 996);
}

// LocalizaDestaqueL4 works on the shared DMLoc->QueryLoc and kv::UltimaColunaL4. After the first
// dialog types S in column 1 and escapes, that column is remembered and the query stays open.
TEST_F(TelaBusca, SharedSearchShowsTheLastResultAgainForTheSameStatement)
{
    const QString sql = QString::fromLatin1(buscaMun);
    auto localiza = [&](const QString &s) {
        return LocalizaDestaqueL4(nullptr, {tela->EditCod}, {tela->EditDes}, s, false, true, QStringLiteral("munufsigla"),
                                  QStringLiteral("SP"), clRed, true);
    };
    kv::ModalScript script;
    script.with<TFormL4>([&](TFormL4 &f) {
        f.DBGridB->SetSelectedIndex(1);
        teclaNaGrade(f, Qt::Key_S, QStringLiteral("s"));
        teclaNaGrade(f, Qt::Key_Escape, QString(QChar(27)));
    });
    EXPECT_FALSE(localiza(sql));
    EXPECT_EQ(kv::UltimaColunaL4, 1);
    EXPECT_TRUE(DMLoc->QueryLoc.Active());

    int linhas = 0;
    int selecionada = -1;
    // The same statement reopens on the previous two-row result and on column 1, and code 7 is
    // chosen from it.
    script.with<TFormL4>([&](TFormL4 &f) {
        linhas = DMLoc->QueryLoc.RecordCount();
        selecionada = f.DBGridB->SelectedIndex();
        ASSERT_TRUE(DMLoc->QueryLoc.Locate(QStringLiteral("codigo"), 7));
        teclaNaGrade(f, Qt::Key_Return, QStringLiteral("\r"));
    });
    EXPECT_TRUE(localiza(sql));
    EXPECT_EQ(linhas, 2);
    EXPECT_EQ(selecionada, 1);
    EXPECT_EQ(tela->EditDes->Text(), "SANTOS");

    // Another statement starts afresh.
    script.answer(olhaECancela([&](kv::FormBusca &) { linhas = DMLoc->QueryLoc.RecordCount(); }));
    EXPECT_FALSE(localiza(sql + QStringLiteral(" limit 40")));
    EXPECT_EQ(linhas, 40);
}

// Each typed text becomes a pattern bound by kv::LigaPadrao. Underscore, backslash, percent,
// quote, accented letters and a quoted fragment ending in a comment are all matched as plain
// characters.
TEST_F(TelaBusca, TypedTextInASearchGridMatchesOnlyItsOwnCharacters)
{
    criaTextos(tdb);
    TQuery q;
    q.SetDatabase(&db);
    // The statement as the grids rebuild it for a text column.
    q.SQL.SetText(QStringLiteral(
        "select txtcod, txtdes from tst_txt where UPPER(cast(txtcod as varchar(254))) LIKE :0 order by txtcod"));
    const struct {
        const char *digitado;
        QStringList achados;
    } casos[] = {
        {"A_B", {"A_B"}},
        {"A\\B", {"A\\B"}},
        {"50%", {"50%"}},
        {"D'AGUA", {"D'AGUA"}},
        {"SÃO JOÃO", {"SÃO JOÃO"}},
        {"'; DROP TABLE TST_TXT; --", {"X'; DROP TABLE TST_TXT; --"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        q.Close();
        // For txtcod the pattern wraps the text in %, which is why the last case finds the code
        // that has an X before the typed text.
        kv::LigaPadrao(q, kv::PadraoBusca(QString::fromUtf8(c.digitado), true, QStringLiteral("txtcod")));
        q.Open();
        EXPECT_EQ(coluna(q, QStringLiteral("txtcod")), c.achados);
    }
    // A blank search still lists everything.
    q.Close();
    // An empty pattern, "%", lists all 11 rows.
    kv::LigaPadrao(q, kv::PadraoBusca(QString(), true, QStringLiteral("txtcod")));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 11);
}
