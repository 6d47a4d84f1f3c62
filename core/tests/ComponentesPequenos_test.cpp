/*
 * Tests small UI components through what they do: a process runner and its log window, a waiting
 * window with an animation, a min/max filter frame that builds an SQL condition, a month panel
 * that reports whole-month periods, and a resizer that folds and unfolds a group box in height
 * steps. The resizer's steps reach the box only when the event loop runs. Two helpers support the
 * checks. One counts process windows still alive after deferred deletes run, and the other reads
 * the colour of a logged fragment. All tests share one QApplication, so a test that leaves a
 * process window open would affect the counts in later tests.
 */
#include "core/TFormAguarde.h"
#include "core/TFormProcesso.h"
#include "core/TFramePainelMeses.h"
#include "core/TFrameValorMinMax.h"
#include "core/TPainelResizer.h"
#include "core/TProcessamento.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

// Deferred deletes are flushed first, so a window that was closed and scheduled with deleteLater
// no longer appears among the top-level widgets. Only TFormProcesso windows are counted.
int janelasDeProcesso()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += qobject_cast<TFormProcesso *>(w) ? 1 : 0;
    return n;
}

// Finds the first occurrence of the fragment and returns the foreground colour of the selected
// characters' format.
QColor corDoTexto(TRichEdit *log, const QString &trecho)
{
    QTextCursor c = log->document()->find(trecho);
    return c.charFormat().foreground().color();
}

} // namespace

TEST(TProcessamento, TheRunWritesItsLogAndLeavesTheWindowToBeClosed)
{
    // A null routine is refused as soon as the object is constructed.
    EXPECT_THROW(TProcessamento(nullptr), Exception);

    // The routine captures p by reference so it can reach the form. p is assigned before Executar
    // runs the routine.
    TProcessamento *p = nullptr;
    bool fecharDuranteExecucao = true;
    TProcessamento processo([&] {
        // Records whether Close was enabled during the run. The test expects it disabled while the
        // routine runs and enabled once it ends.
        fecharDuranteExecucao = p->Formulario()->bbFechar->Enabled();
        // The second argument picks the colour, as checked below: 0 black, 1 red, 2 dark red, 3
        // green.
        p->Formulario()->AdicionarMensagem("lendo pedidos", 0);
        p->Formulario()->AdicionarMensagem("pedido 12 recusado", 1);
        p->Formulario()->AdicionarMensagem("atenção", 2);
        p->Formulario()->AdicionarMensagem("concluído", 3);
    });
    p = &processo;
    processo.Executar();

    TFormProcesso *f = processo.Formulario();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(fecharDuranteExecucao);
    EXPECT_TRUE(f->bbFechar->Enabled());
    EXPECT_EQ(f->Caption(), "Processamento");
    // Each message becomes its own line, written as a space, an [hh:mm:ss] timestamp, a space and
    // then the text.
    const QStringList linhas = f->RichEdit1->Text().split('\n');
    ASSERT_GE(linhas.size(), 4);
    EXPECT_TRUE(QRegularExpression("^ \\[\\d\\d:\\d\\d:\\d\\d\\] lendo pedidos$").match(linhas[0]).hasMatch())
        << linhas[0].toStdString();
    EXPECT_EQ(corDoTexto(f->RichEdit1, "lendo pedidos"), QColor(0, 0, 0));
    EXPECT_EQ(corDoTexto(f->RichEdit1, "pedido 12 recusado"), QColor(255, 0, 0));
    EXPECT_EQ(corDoTexto(f->RichEdit1, "atenção"), QColor(128, 0, 0));
    EXPECT_EQ(corDoTexto(f->RichEdit1, "concluído"), QColor(0, 128, 0));
    EXPECT_EQ(corDoTexto(f->RichEdit1, "["), QColor(0, 0, 0));

    // Esc asks before closing the window.
    kv::test::showActive(f);
    {
        // The script answers the confirmation dialogs in order. The first Esc is answered "Não",
        // so the window stays open. The second Esc is answered "Sim", so the window closes.
        kv::ModalScript script;
        script.press("&Não").press("&Sim");
        kv::test::key(Qt::Key_Escape, Qt::NoModifier, {}, f);
        EXPECT_TRUE(f->isVisible());
        kv::test::key(Qt::Key_Escape, Qt::NoModifier, {}, f);
        // section('\n', 1) drops the first line of the dialog text and keeps everything after it.
        EXPECT_EQ(script.last().text.section('\n', 1), "Deseja realmente desistir da operação?");
    }
    EXPECT_EQ(janelasDeProcesso(), 0);
}

TEST(TProcessamento, AFailingRunClosesTheWindowAndPassesTheErrorOn)
{
    // When the routine throws, Executar passes the exception on and still removes its window.
    TProcessamento processo([] { throw Exception("Falha na leitura"); });
    EXPECT_THROW(processo.Executar(), Exception);
    EXPECT_EQ(janelasDeProcesso(), 0);
}

TEST(TFormAguarde, TheAnimationRunsWhileTheWindowIsShown)
{
    TFormAguarde f;
    EXPECT_EQ(f.Caption(), "Processando");
    EXPECT_EQ(f.Label1->Caption(), "Imprimindo Relatório");
    // The animation is active only while the window is shown.
    EXPECT_FALSE(f.Animate1->Active());
    f.Show();
    EXPECT_TRUE(f.Animate1->Active());
    f.Close();
    EXPECT_FALSE(f.Animate1->Active());
}

TEST(TFrameValorMinMax, TheFilterBecomesAConditionOnTheColumn)
{
    // Each case gives a combo index, the start and end texts, a column type and the expected
    // fragment. Index 0 means >=, 1 means <= and 2 means between. Type 1 prints integers and type
    // 0 prints four decimals. A comma is the decimal mark and a dot groups thousands, so "1.234,5"
    // becomes 1234.5000. Unreadable text counts as 0. The end value is ignored unless the operator
    // is between. With between, an empty start becomes 0 if an end is given.
    const struct {
        int operador;
        const char *inicio, *fim;
        int tipo;
        const char *condicao;
    } casos[] = {
        {2, "", "7", 1, " and c between 0 and 7"},
        {0, "", "", 0, ""},
        {0, "", "9", 0, ""},
        {0, "1,5", "", 0, " and c >= 1.5000"},
        {1, "abc", "", 1, " and c <= 0"},
        {1, "1.234,5", "", 0, " and c <= 1234.5000"},
        {2, "1", "2,25", 0, " and c between 1.0000 and 2.2500"},
        {2, "", "", 1, ""},
    };
    TFrameValorMinMax frame;
    for (const auto &c : casos) {
        // SetItemIndex chooses the operator directly. The visibility test below goes through the
        // activated signal instead.
        frame.cbFlag->SetItemIndex(c.operador);
        frame.EditVlIni->SetText(c.inicio);
        frame.EditVlFim->SetText(c.fim);
        EXPECT_EQ(frame.CondicaoSQL("c", c.tipo), c.condicao) << c.operador << " " << c.inicio << " " << c.fim;
    }
}

TEST(TFrameValorMinMax, TheEndValueShowsOnlyForBetween)
{
    TFrameValorMinMax frame;
    EXPECT_FALSE(frame.EditVlFim->Visible());
    // The frame responds to activated, so the test sets the index and then emits the signal as a
    // user's choice would.
    frame.cbFlag->setCurrentIndex(2);
    emit frame.cbFlag->activated(2);
    EXPECT_TRUE(frame.EditVlFim->Visible());
    EXPECT_TRUE(frame.Lblentre->Visible());
    frame.cbFlag->setCurrentIndex(1);
    emit frame.cbFlag->activated(1);
    EXPECT_FALSE(frame.EditVlFim->Visible());
}

TEST(TFramePainelMeses, ThePeriodIsAlwaysAWholeMonth)
{
    TFramePainelMeses frame;
    QList<QPair<QDate, QDate>> periodos;
    frame.OnMudarPeriodo = [&](const QDate &i, const QDate &f) { periodos.append({i, f}); };

    // DefinirMes moves any day to the whole month that contains it and does not fire
    // OnMudarPeriodo. January's button, sb[0], ends up pressed.
    frame.DefinirMes(QDate(2024, 1, 31));
    EXPECT_TRUE(periodos.isEmpty());
    EXPECT_EQ(frame.DataInicio(), QDate(2024, 1, 1));
    EXPECT_EQ(frame.DataFim(), QDate(2024, 1, 31));
    EXPECT_TRUE(frame.sb[0]->Down());

    // Each click reports one period. Next month gives February 2024, which has 29 days because
    // 2024 is a leap year. sb[2] then gives March. Previous year gives March 2023. Previous month
    // gives February 2023, with 28 days.
    frame.sbProxMes->click();
    frame.sb[2]->click();
    frame.sbAntAno->click();
    frame.sbAntMes->click();

    const QList<QPair<QDate, QDate>> esperados{
        {QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2024, 3, 1), QDate(2024, 3, 31)},
        {QDate(2023, 3, 1), QDate(2023, 3, 31)},
        {QDate(2023, 2, 1), QDate(2023, 2, 28)},
    };
    EXPECT_EQ(periodos, esperados);
    EXPECT_EQ(frame.lbAno->Caption(), "2023");
    EXPECT_TRUE(frame.sb[1]->Down());
    EXPECT_FALSE(frame.sb[2]->Down());

    // Habilitar(false) disables the month buttons, the year arrows and the year label.
    frame.Habilitar(false);
    EXPECT_FALSE(frame.sb[11]->Enabled() || frame.sbProxAno->Enabled() || frame.lbAno->Enabled());
}

TEST(TPainelResizer, TogglesUnfoldAndFoldInStepsAppliedByTheUserInterfaceThread)
{
    TGroupBox caixa(nullptr, "Filtros");
    TPainelResizer resizer(&caixa, 12, 260);
    EXPECT_EQ(caixa.Height(), 12);
    // The caption starts with " + " while folded and with " - " while unfolded.
    EXPECT_EQ(caixa.Caption(), " + Filtros");
    EXPECT_FALSE(resizer.Expandido());

    QList<int> alturas;
    struct Observa : QObject {
        QList<int> *alturas;
        // Records the height at each resize. Returning false still lets the box handle the event.
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Resize)
                alturas->append(static_cast<QWidget *>(o)->height());
            return false;
        }
    } observa;
    observa.alturas = &alturas;
    caixa.show();
    caixa.installEventFilter(&observa);

    resizer.Alternar();
    // AguardarTermino waits until all steps have been produced. Because the steps are posted, the
    // height stays 12 until processEvents delivers them.
    resizer.AguardarTermino();
    EXPECT_EQ(caixa.Height(), 12);  // nothing applied outside the event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(caixa.Height(), 252);
    EXPECT_EQ(caixa.Caption(), " - Filtros");
    EXPECT_TRUE(resizer.Expandido());
    ASSERT_FALSE(alturas.isEmpty());
    // Unfolding from 12 takes 24 resizes, the first to 22 and the last to 252.
    EXPECT_EQ(alturas.first(), 22);
    EXPECT_EQ(alturas.size(), 24);

    resizer.Alternar();
    resizer.AguardarTermino();
    QCoreApplication::processEvents();
    // Folding back ends at 20, not at the starting 12.
    EXPECT_EQ(caixa.Height(), 20);
    EXPECT_EQ(caixa.Caption(), " + Filtros");
    EXPECT_FALSE(resizer.Expandido());
}
