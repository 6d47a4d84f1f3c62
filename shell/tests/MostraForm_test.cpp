/*
 * Tests MostraForm, which shows a form through its pointer variable. It creates the form only
 * while that variable is null and otherwise brings the existing window back. Three test form
 * classes each do one thing: one counts its creations and OnShow runs in globals, one shows itself
 * while being created, and one throws during creation. The fixture zeroes the counters, and
 * afterwards deletes the forms that survive and frees the form-type list. The helper aberta walks
 * that list to read the open flag registered for a form name.
 */
#include "shell/MostraForm.h"

#include "core/ListaForms.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Creations and shows of the test screens, reset by each test.
int criadas = 0;
int mostradas = 0;
bool variavelNaCriacao = false;

class TTelaUnica : public TForm
{
public:
    TTelaUnica()
    {
        SetName(QStringLiteral("TelaUnica"));
        OnCreate = [this](TObject *) {
            ++criadas;
            // The first test expects true here, so MostraForm has already filled the variable with
            // the new form by the time OnCreate runs.
            variavelNaCriacao = variavel == this;
        };
        OnShow = [](TObject *) { ++mostradas; };
    }
    static TTelaUnica *variavel;
};
TTelaUnica *TTelaUnica::variavel = nullptr;

// A screen whose creation already shows it.
class TTelaVisivel : public TForm
{
public:
    TTelaVisivel()
    {
        SetName(QStringLiteral("TelaVisivel"));
        // Showing from inside OnCreate fires OnShow once here and once more when MostraForm shows
        // the form, which is why the third test expects a count of 2.
        OnCreate = [this](TObject *) { Show(); };
        OnShow = [](TObject *) { ++mostradas; };
    }
};
TTelaVisivel *FormVisivel = nullptr;

class TTelaQueFalha : public TForm
{
public:
    TTelaQueFalha()
    {
        OnCreate = [](TObject *) { throw Exception(QStringLiteral("sem configuração")); };
    }
};
TTelaQueFalha *FormQueFalha = nullptr;

struct MostraFormTest : ::testing::Test {
    MostraFormTest() { criadas = mostradas = 0; }
    ~MostraFormTest() override
    {
        // Only the two forms that can survive a test are deleted; the failing form's variable is
        // expected to stay null.
        delete TTelaUnica::variavel;
        delete FormVisivel;
        LiberaListaForms();
    }
    static bool aberta(const QString &nome)
    {
        // Returns the open flag of the first entry with that name, and false when no entry
        // matches.
        for (TipoForm *r = PrimeiroTipoForm(); r; r = r->next)
            if (r->name == nome)
                return r->open;
        return false;
    }
};

TEST_F(MostraFormTest, CreatesOnceAndBringsTheOpenScreenBack)
{
    MostraForm(TTelaUnica::variavel);
    TTelaUnica *primeira = TTelaUnica::variavel;
    ASSERT_NE(primeira, nullptr);
    EXPECT_TRUE(variavelNaCriacao);
    EXPECT_TRUE(primeira->isVisible());
    EXPECT_EQ(criadas, 1);
    EXPECT_EQ(mostradas, 1);
    EXPECT_TRUE(aberta(QStringLiteral("TelaUnica")));

    primeira->showMinimized();
    // The form is marked closed while its object still exists. The next MostraForm reuses it,
    // clears the minimized state and marks it open again, and it runs neither OnCreate nor OnShow,
    // so both counters stay at 1.
    RegistraFormFechado(primeira);
    MostraForm(TTelaUnica::variavel);
    EXPECT_EQ(TTelaUnica::variavel, primeira);
    EXPECT_FALSE(primeira->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(criadas, 1);
    EXPECT_EQ(mostradas, 1);
    EXPECT_TRUE(aberta(QStringLiteral("TelaUnica")));
}

TEST_F(MostraFormTest, ADestroyedScreenIsCreatedAnew)
{
    MostraForm(TTelaUnica::variavel);
    TTelaUnica::variavel->Close();
    TTelaUnica::variavel->Release();
    // Deferred deletes are flushed so the released form is destroyed now; the variable must be
    // null afterwards, so destroying the form clears it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TTelaUnica::variavel, nullptr);

    MostraForm(TTelaUnica::variavel);
    ASSERT_NE(TTelaUnica::variavel, nullptr);
    EXPECT_EQ(criadas, 2);
    EXPECT_EQ(mostradas, 2);
}

TEST_F(MostraFormTest, AScreenShownWhileCreatedRunsItsShowHandlerTwice)
{
    MostraForm(FormVisivel);
    ASSERT_NE(FormVisivel, nullptr);
    EXPECT_EQ(mostradas, 2);
    EXPECT_TRUE(aberta(QStringLiteral("TelaVisivel")));
}

TEST_F(MostraFormTest, AScreenThatFailsToStartIsNotKept)
{
    EXPECT_THROW(MostraForm(FormQueFalha), Exception);
    // When OnCreate throws, the exception reaches the caller and the variable is left null instead
    // of pointing at a half-built form.
    EXPECT_EQ(FormQueFalha, nullptr);
}

} // namespace
