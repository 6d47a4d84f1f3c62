// The main form: its closing with a routine still open, the session
// watchdog, the kind of menu, the shortcut box, the message indicator and the
// daily tasks of its creation.

#include "shell/TFormPrincipal.h"

#include "shell/tests/ApoioPrincipal.h"
#include "core/ListaForms.h"
#include "core/TFormBase.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/SessaoWatchdog.h"
#include "shell/TarefasDiarias.h"

#include <QCoreApplication>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTreeWidget>
#include <QSettings>

#include <utility>

namespace {

using kv::test::BasePrincipalTest;

// Fixture for the main form over the test database; tdb, corpo and registraFalsa come from
// BasePrincipalTest, and each test builds its own form through criaPrincipal.
class PrincipalTest : public BasePrincipalTest
{
protected:
    // Frees the global list of open forms, so a screen that one test registers with
    // RegistraFormAberto is not seen by the main form of the next test.
    ~PrincipalTest() override { LiberaListaForms(); }

    // The lambda given to the constructor is what the form calls to end the program; here it only
    // counts in encerramentos, so a test can check that the program would end without quitting.
    // DoCreate is called by hand so the creation steps, such as the timers and the watchdog, have
    // run before the test looks at the form.
    std::unique_ptr<TFormPrincipal> criaPrincipal()
    {
        auto form = std::make_unique<TFormPrincipal>([this] { ++encerramentos; });
        form->DoCreate();
        return form;
    }

    // Session rows of user 101, as text: "1" while the session is open and "0" once the main form
    // has ended it.
    QString sessao() { return tdb.scalar(QStringLiteral("select count(*) from usuonline where usuonlineusuparcod = 101")); }

    // How many times the form asked to end the program; it stays 0 while a close is refused.
    int encerramentos = 0;
};

// The main form's own size is the screen's available area, whether or not
// a window manager maximises it as the program asks: never more, and its
// menu and panels laid out in it, not scrolled.
TEST_F(PrincipalTest, TheMainFormFillsTheScreensAvailableArea)
{
    auto principal = criaPrincipal();
    // Read before Show: the form already has exactly this geometry when it is built.
    const QRect disponivel = principal->screen()->availableGeometry();
    EXPECT_EQ(principal->geometry(), disponivel);
    principal->Show();
    QCoreApplication::processEvents();
    // frameGeometry includes the window frame, so its fitting inside the available area shows that
    // the decorated window is not larger than the screen either; the size is printed on failure.
    EXPECT_TRUE(disponivel.contains(principal->frameGeometry()))
        << principal->frameGeometry().width() << "x" << principal->frameGeometry().height();
    // No scroll container named kvRolagemForm exists, so the menu and panels are laid out directly
    // in the form.
    EXPECT_EQ(principal->findChild<QWidget *>(QStringLiteral("kvRolagemForm")), nullptr);
}

TEST_F(PrincipalTest, ClosingWithAnOpenScreenBringsItForwardAndKeepsTheMainForm)
{
    auto principal = criaPrincipal();
    principal->Show();
    auto *tela = new TFormBase;
    tela->setObjectName(QStringLiteral("FormCli"));
    int pedidos = 0;
    // The open screen refuses every close and counts each time it is asked.
    tela->OnCloseQuery = [&pedidos](TObject *, bool &podeFechar) {
        ++pedidos;
        podeFechar = false;  // pending changes the user keeps
    };
    tela->Show();
    // Registering puts the screen in the list that the main form goes through when it closes.
    RegistraFormAberto(tela);
    // Twelve access rows for user 101, one to twelve minutes old. A refused close must leave all
    // 12, while the close that ends the session leaves 10, so the history is cut only on a real
    // end.
    tdb.exec(QStringLiteral("insert into menu values (9, 'Rotina', 1, '9', 'rot', 'S', 'N');"
                            "insert into hist_acesso select 101, 'rot', now() - (g || ' minute')::interval "
                            "from generate_series(1, 12) g"));

    // The screen's refusal stops the whole close: it was asked once, both windows stay visible,
    // the end callback did not run and the session row is still there.
    principal->Close();
    EXPECT_EQ(pedidos, 1);
    EXPECT_TRUE(tela->isVisible());
    EXPECT_TRUE(principal->isVisible());
    EXPECT_EQ(encerramentos, 0);
    EXPECT_EQ(sessao(), QStringLiteral("1"));
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from hist_acesso")), QStringLiteral("12"));

    // Once the screen is gone the main form ends the session and the program.
    tela->OnCloseQuery = nullptr;
    // With the handler cleared the screen closes, so the second close of the main form goes
    // through: the callback runs once, the session row is removed and the history is cut to 10
    // rows.
    tela->Close();
    principal->Close();
    EXPECT_EQ(encerramentos, 1);
    EXPECT_EQ(sessao(), QStringLiteral("0"));
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from hist_acesso")), QStringLiteral("10"));
    // The screen was made with new and no parent, so the test deletes it itself.
    delete tela;
}

TEST_F(PrincipalTest, RemovingTheSessionRowEndsTheProgramAtTheNextWatchdogRound)
{
    auto principal = criaPrincipal();
    // The watchdog's timer exists right after creation and is already enabled; it and TimerCorreio
    // both run with an interval of 30000.
    ASSERT_NE(principal->TimerLogin(), nullptr);
    EXPECT_EQ(principal->TimerLogin()->Interval(), 30000);
    EXPECT_TRUE(principal->TimerLogin()->Enabled());
    EXPECT_EQ(principal->TimerCorreio->Interval(), 30000);

    // Removing every session row is how the watchdog sees the user disconnected.
    tdb.exec(QStringLiteral("delete from usuonline"));
    kv::ModalScript script;
    // Answers the modal message with result 1, so the round does not wait for a user.
    script.result(1);
    // What the timer runs at its next round.
    principal->Watchdog()->Verifica();
    // Exactly one message, with the disconnection text, followed by one call to the end callback.
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.last()), QStringLiteral("O usuário foi desconectado do banco de dados!"));
    EXPECT_EQ(encerramentos, 1);
}

TEST_F(PrincipalTest, TheCompanyChoosesTheTreeOrTheClassicMenuBar)
{
    auto principal = criaPrincipal();
    // confmenu = 1 picks the tree: its panel shows, no menu bar is made, the tree has two
    // top-level groups and the caption ends with the session login in brackets.
    tdb.exec(QStringLiteral("update conf set confmenu = 1"));
    principal->FormShow(principal.get());
    EXPECT_FALSE(principal->PanelMenu->isHidden());
    EXPECT_EQ(principal->MainMenu1, nullptr);
    EXPECT_EQ(principal->TreeMenu->topLevelItemCount(), 2);
    EXPECT_EQ(principal->Caption(), QStringLiteral("Kelvora - Sistema Integrado de Gestão  -  [ANA]"));

    // FormShow reads the setting again on each call, so the same form switches: with confmenu null
    // the panel hides and MainMenu1 is built with 14 top-level entries, Cadastros first.
    tdb.exec(QStringLiteral("update conf set confmenu = null"));
    principal->FormShow(principal.get());
    EXPECT_TRUE(principal->PanelMenu->isHidden());
    ASSERT_NE(principal->MainMenu1, nullptr);
    QStringList menus;
    for (QAction *a : principal->MainMenu1->actions())
        menus << a->text();
    EXPECT_EQ(menus.size(), 14);
    EXPECT_EQ(menus.first(), QStringLiteral("Cadastros"));
    EXPECT_TRUE(menus.contains(QStringLiteral("Vendas")));
}

TEST_F(PrincipalTest, ARoutineOfTheTreeOpensOnceByDoubleClickEnterOrSpace)
{
    // clientes counts in aberturas how often the routine class TFormCli is opened from the menu.
    TelaFalsa clientes;
    registraFalsa(QStringLiteral("TFormCli"), clientes);
    auto principal = criaPrincipal();
    tdb.exec(QStringLiteral("update conf set confmenu = 1"));
    principal->FormShow(principal.get());
    // The form must be shown and active so that the key events below reach the tree.
    kv::test::showActive(principal.get());
    QTreeWidget *arvore = principal->TreeMenu;
    QTreeWidgetItem *grupo = arvore->topLevelItem(0);
    ASSERT_NE(grupo, nullptr);
    grupo->setExpanded(true);
    QTreeWidgetItem *rotina = grupo->child(0);
    ASSERT_NE(rotina, nullptr);
    // The first child of the first group is the client routine the test opens.
    ASSERT_EQ(rotina->text(0), QStringLiteral("101-Cadastro de Clientes"));

    // A double click as the mouse sends it: press, release, double click,
    // release.
    const QPoint ponto = arvore->visualItemRect(rotina).center();
    // Mouse events go to the viewport, the widget that takes a tree's mouse input; each release
    // carries no held button, as a real release does.
    QWidget *area = arvore->viewport();
    for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent evento(tipo, QPointF(ponto), QPointF(area->mapToGlobal(ponto)), Qt::LeftButton,
                           tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &evento);
    }
    // The whole sequence opens the routine once, so the press and the double click are not both
    // counted as openings.
    EXPECT_EQ(clientes.aberturas, 1);

    arvore->setFocus();
    arvore->setCurrentItem(rotina);
    // With the routine current and the tree focused, Return and then Space each open it one more
    // time.
    for (const auto &[tecla, texto] : {std::pair{Qt::Key_Return, "\r"}, std::pair{Qt::Key_Space, " "}}) {
        const int antes = clientes.aberturas;
        kv::test::key(tecla, Qt::NoModifier, QString::fromLatin1(texto), arvore);
        EXPECT_EQ(clientes.aberturas, antes + 1) << texto;
    }
}

// A row of "Últimas rotinas acessadas" opens its routine on the click and
// the rows are built again with that routine first, while the label clicked
// is still inside its mouse event. Two rows double-clicked one after the
// other, as the mouse sends it.
TEST_F(PrincipalTest, DoubleClickingTwoRecentRoutinesOpensBoth)
{
    TelaFalsa clientes;
    TelaFalsa cargas;
    registraFalsa(QStringLiteral("TFormCli"), clientes);
    registraFalsa(QStringLiteral("TFormCar"), cargas);
    // Two history rows for user 101: formcli an hour old and formcar two hours old, so formcli
    // starts first in the panel.
    tdb.exec(QStringLiteral("update conf set confmenu = 1;"
                            "insert into hist_acesso values (101, 'formcli', now() - interval '1 hour'), "
                            "(101, 'formcar', now() - interval '2 hour')"));
    auto principal = criaPrincipal();
    principal->FormShow(principal.get());
    kv::test::showActive(principal.get());

    // formcar is clicked first, then formcli; each click opens its routine and rebuilds the rows
    // with it on top.
    for (const char *rotina : {"formcar", "formcli"}) {
        auto *rotulo = principal->Panel_hist_acesso->findChild<TLabel *>(QStringLiteral("label_") + QLatin1String(rotina));
        ASSERT_NE(rotulo, nullptr) << rotina;
        ASSERT_TRUE(rotulo->isVisible()) << rotina;
        // A double click as the mouse sends it: press, release, double
        // click, release.
        const QPointF ponto(rotulo->rect().center());
        // The QPointer turns null if the label is deleted, which the check before each event
        // catches when a rebuild destroys the row inside its own click.
        QPointer<TLabel> alvo(rotulo);
        for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent evento(tipo, ponto, rotulo->mapToGlobal(ponto), Qt::LeftButton,
                               tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            ASSERT_TRUE(alvo) << rotina << ": the row was destroyed inside its own click";
            QCoreApplication::sendEvent(alvo, &evento);
        }
        // The rows rebuilt are shown, and the old ones destroyed, once the
        // click has returned to the event loop.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(cargas.aberturas, 1);
    EXPECT_EQ(clientes.aberturas, 1);
    // The rows shown, top down: the routine opened last comes first.
    QStringList linhas;
    // Only visible widgets are read, so widgets still in the layout but hidden do not change the
    // order.
    QLayout *caixa = principal->Panel_hist_acesso->layout();
    for (int i = 0; i < caixa->count(); ++i)
        if (QWidget *w = caixa->itemAt(i)->widget(); w && w->isVisible())
            linhas << w->objectName();
    // formcli was opened last, so it now comes first, ahead of formcar.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("panel_formcli"), QStringLiteral("panel_formcar")}));
}

TEST_F(PrincipalTest, AShortcutNoRoutineHasIsReported)
{
    auto principal = criaPrincipal();
    // 999 is a shortcut that no routine has.
    principal->EditAtalho->SetText(QStringLiteral("999"));
    kv::ModalScript script;
    script.result(1);
    // The failure is reported with one message whose flags are pinned at 8.
    principal->AbreAtalho();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.last()), QStringLiteral("Não foi possível encontrar a rotina 999"));
    EXPECT_EQ(script.last().flags, 8);
}

TEST_F(PrincipalTest, TheIndicatorCountsTheUnreadMessages)
{
    auto principal = criaPrincipal();
    // With no messages for user 101 the label says so and the disabled letter image shows.
    EXPECT_EQ(principal->LabelMensagens->Caption(), QStringLiteral("Não há mensagens novas pra você."));
    EXPECT_FALSE(principal->ImageCartaDesabilitada->isHidden());
    // Two messages from user 102, but only message 1 is addressed to 101, so the count is 1 with
    // the singular wording; once message 2 gets its row the plural wording and the enabled letter
    // image show.
    tdb.exec(QStringLiteral("insert into mensagem (mens_cod, mens_dtlan, mens_de) values (1, now(), 102), (2, now(), 102);"
                            "insert into mens_para values (1, 101, null, null)"));
    principal->AtualizaMensagens();
    EXPECT_EQ(principal->LabelMensagens->Caption(), QStringLiteral("Há 1 nova mensagem pra você."));
    tdb.exec(QStringLiteral("insert into mens_para values (2, 101, null, null)"));
    principal->AtualizaMensagens();
    EXPECT_EQ(principal->LabelMensagens->Caption(), QStringLiteral("Há 2 novas mensagens pra você."));
    EXPECT_TRUE(principal->ImageCartaDesabilitada->isHidden());
    EXPECT_FALSE(principal->ImageCartaHabilitada->isHidden());
}

TEST_F(PrincipalTest, CustomersAreBlockedOncePerDayAndProgramFolder)
{
    // Block limit 30 days: 515 last bought 31 days ago and is blocked, 604 only 5 days ago and 787
    // never (null date), so neither of those is blocked.
    tdb.exec(QStringLiteral("update conf set confbloqclisemvenda = 30;"
                            "insert into par (parcod, pardes) values (515, 'A'), (604, 'B'), (787, 'C');"
                            "insert into cli (cliparcod, clibloq, cliducomp) values "
                            "(515, 'N', current_date - 31), (604, 'N', current_date - 5), (787, 'N', null)"));
    const QString bloqueados = QStringLiteral("select string_agg(cliparcod::text, ',' order by cliparcod) from cli "
                                              "where clibloq = 'S'");
    const QDate hoje = QDate::currentDate();
    // The run writes today's date under Bloqueio/UltimaExecucao in confclisemvenda.ini inside the
    // program folder pasta.
    kv::bloqueiaCliSemVenda(hoje);
    EXPECT_EQ(tdb.scalar(bloqueados), QStringLiteral("515"));
    EXPECT_EQ(QSettings(pasta.filePath(QStringLiteral("confclisemvenda.ini")), QSettings::IniFormat)
                  .value(QStringLiteral("Bloqueio/UltimaExecucao"))
                  .toString(),
              hoje.toString(QStringLiteral("yyyy-MM-dd")));

    // The same day in the same folder does nothing; another folder does it again.
    tdb.exec(QStringLiteral("update cli set clibloq = 'N'; update cli set cliducomp = current_date - 40 where cliparcod = 604"));
    // 604 is now 40 days without a purchase, but the ini already holds today, so this run blocks
    // nothing.
    kv::bloqueiaCliSemVenda(hoje);
    EXPECT_EQ(tdb.scalar(bloqueados), QString());
    QTemporaryDir outra;
    // A new program folder, given with a trailing slash, has no ini yet, so the run goes again and
    // blocks both 515 and 604.
    kv::DefinePastaPrograma(outra.path() + QLatin1Char('/'));
    kv::bloqueiaCliSemVenda(hoje);
    EXPECT_EQ(tdb.scalar(bloqueados), QStringLiteral("515,604"));
}

TEST_F(PrincipalTest, ThePayablesNoticeIsPostedOnceADayInAll)
{
    // Users 101 and 102 both hold the right to the payables notice.
    tdb.exec(QStringLiteral("insert into privesp values (101, 'PERMITIR_RECEBER_MENSAGEM_CONTAS_A_PAGAR'), "
                            "(102, 'PERMITIR_RECEBER_MENSAGEM_CONTAS_A_PAGAR');"
                            "insert into doc (doccod, docsta, doctipo, docempparcod, docdvenc, docv) values "
                            "(1, 'LA', 'CPF', 10, current_date, 1000.25), (2, 'LA', 'CPO', 10, current_date, 500.25), "
                            "(3, 'LA', 'CPF', 10, current_date + 1, 7), (4, 'QT', 'CPF', 10, current_date, 9)"));
    EXPECT_TRUE(kv::RecebeAvisoContasAPagar());
    // Only documents 1 and 2 count: both LA and due today, types CPF and CPO, 1000.25 + 500.25 =
    // 1500.50; 3 is due tomorrow and 4 has status QT. The one message goes from user 100 to 101
    // alone.
    kv::enviaContasAPagar();
    EXPECT_EQ(tdb.scalar(QStringLiteral("select mens_de || '|' || mens_assunto || '|' || mens_texto1 || '|' || "
                                        "menspara_para from mensagem join mens_para on menspara_mens_cod = mens_cod")),
              QStringLiteral("100|Boletos em Aberto|Existem 2 títulos vencendo hoje no total de R$ 1500,50.|101"));

    // Another user with the right on the same day gets nothing.
    CodigoUsuario = 102;
    LoginUsuario = QStringLiteral("bruno");
    // As user 102 the notice is not posted again that day, so mens_para keeps its one row.
    kv::enviaContasAPagar();
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from mens_para")), QStringLiteral("1"));
}

} // namespace
