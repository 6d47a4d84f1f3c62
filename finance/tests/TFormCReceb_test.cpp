// The receivables consultation: the status filters against today's date,
// typed filters bound as values, the buttons each status leaves, the
// refresh on its worker thread (the latest of several requests wins and the
// event loop keeps answering while a long one runs), and the marked
// documents settled through the settlement form.

#include "finance/receivables/TFormCReceb.h"

#include "finance/receivables/TFormBaixaCReceb.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "core/TFrameValorMinMax.h"
#include "tests/support/LockWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct ConsultaReceber : ::testing::Test, kv::test::BancoReceber {
    // 961 due yesterday, 962 due today, 963 due tomorrow (all 'LA'), 964
    // 'AN', 965 'BA', 966 'EX'.
    ConsultaReceber()
    {
        // Gives partner 50 a municipality; the documents created below use that partner.
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'CIDADE', 'SP');"
                 "update par set parmuncod = 1 where parcod = 50");
        const struct {
            int codigo;
            const char *status;
            int dias;
        } docs[] = {{961, "LA", -1}, {962, "LA", 0}, {963, "LA", 1}, {964, "AN", 5}, {965, "BA", 5}, {966, "EX", 5}};
        for (const auto &d : docs) {
            // Due dates are set relative to current_date, so the split into overdue and still to
            // fall due holds on any day the test runs.
            Documento(d.codigo, d.status, 1, "10");
            tdb.exec(QStringLiteral("update doc set docdvenc = current_date + %1 where doccod = %2")
                         .arg(d.dias)
                         .arg(d.codigo));
        }
    }

    // Pumps events until no refresh is running and QueryCR is open. The 20 s cap makes a refresh
    // that never ends fail the assertions instead of hanging the run, and the final processEvents
    // delivers anything posted as the refresh finished.
    static void Espera(TFormCReceb &f)
    {
        QElapsedTimer t;
        t.start();
        while ((f.Atualizando() || !f.QueryCR.Active()) && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    }
    static QString Linhas(TFormCReceb &f)
    {
        QStringList l;
        for (f.QueryCR.First(); !f.QueryCR.Eof(); f.QueryCR.Next())
            l << f.QueryCR.FieldByName("doccod")->AsString();
        return l.join(u' ');
    }
    static void Status(TFormCReceb &f, int status)
    {
        // OnChange is called by hand after the index is set, as a user's choice would call it. The
        // tests wait right after this, so the handler starts the refresh.
        f.cbStatus->SetItemIndex(status);
        f.cbStatus->OnChange(f.cbStatus);
    }
    std::unique_ptr<TFormCReceb> Tela()
    {
        auto f = std::make_unique<TFormCReceb>();
        f->Show();
        // Checking CBQData keeps the period from bounding the due date; the second test unchecks
        // it.
        f->CBQData->SetChecked(true);
        return f;
    }
};

TEST_F(ConsultaReceber, EachStatusListsItsDocumentsAndLeavesItsButtons)
{
    const struct {
        int status;
        const char *linhas;
        bool renegociar, baixar;
    } casos[] = {
        {kv::EmAberto, "961 962 963", true, true},
        {kv::Vencidos, "961", true, true}, // due today is not overdue
        {kv::AVencer, "962 963", true, true},
        {kv::Antecipados, "964", false, true},
        {kv::Recebidos, "965", false, false},
        {kv::Todos, "961 962 963 964 965 966", true, true},
    };
    auto f = Tela();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.status);
        Status(*f, c.status);
        Espera(*f);
        EXPECT_EQ(Linhas(*f), c.linhas);
        EXPECT_TRUE(f->bbNovo->Enabled());
        EXPECT_EQ(f->bbRenegociar->Enabled(), c.renegociar);
        EXPECT_EQ(f->bbBaixar->Enabled(), c.baixar);
    }
    EXPECT_EQ(f->PanelSumarioAb->Caption(), "Qt.Títulos: 6              Total: 60,00");
}

TEST_F(ConsultaReceber, ThePeriodBoundsTheDueDateUnlessAnyDateIsChecked)
{
    auto f = Tela();
    f->CBQData->SetChecked(false);
    const QDate hoje = QDate::currentDate();
    // The window runs from yesterday to today with both ends included, so 961 and 962 are listed
    // and 963, due tomorrow, is left out.
    f->DTP1Ab->SetDate(hoje.addDays(-1));
    f->DTP2Ab->SetDate(hoje);
    Status(*f, kv::Todos);
    Espera(*f);
    EXPECT_EQ(Linhas(*f), "961 962");
    f->CBQData->SetChecked(true);
    // Checking the box does not refresh on its own, so Atualizar is called to list everything
    // again.
    f->Atualizar();
    Espera(*f);
    EXPECT_EQ(Linhas(*f), "961 962 963 964 965 966");
}

TEST_F(ConsultaReceber, TypedFiltersAreValuesAndABadCodeIsNamed)
{
    auto f = Tela();
    f->EditDoc->SetText(QStringLiteral("NF96"));
    // The quoted text in the observation filter matches no row because it is compared as a value.
    f->EditObs->SetText(QStringLiteral("x' or '1'='1"));
    f->Atualizar();
    Espera(*f);
    EXPECT_EQ(Linhas(*f), "");
    f->EditObs->SetText(QStringLiteral("ORIG"));
    f->Atualizar();
    Espera(*f);
    EXPECT_EQ(Linhas(*f), "961 962 963");

    // A code filter that is no number is refused with a message naming "Cobrança". bbSelecionar
    // stays enabled, so no refresh is left running.
    f->EditTC->SetText(QStringLiteral("1 or 1=1"));
    kv::ModalScript script;
    script.press("&OK");
    f->Atualizar();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.contains("Cobrança")) << script.shown()[0].text.toStdString();
    EXPECT_TRUE(f->bbSelecionar->Enabled());
}

TEST_F(ConsultaReceber, TheRangesAndTheFreeSearchNarrowTheList)
{
    // With 963 at 25 and the others at 10, "value from 20" picks 963 alone.
    tdb.exec("update doc set docv = 25 where doccod = 963");
    const struct {
        const char *nome;
        std::function<void(TFormCReceb &)> prepara;
        const char *linhas;
    } casos[] = {
        {"value from 20",
         [](TFormCReceb &f) {
             f.FrVlNotaFiscal->cbFlag->SetItemIndex(0);
             f.FrVlNotaFiscal->EditVlIni->SetText(QStringLiteral("20"));
         },
         "963"},
        {"a day late or more",
         [](TFormCReceb &f) {
             f.frDiasAtraso->cbFlag->SetItemIndex(0);
             // One day late or more picks only 961; 962 is due today and counts 0 days.
             f.frDiasAtraso->EditVlIni->SetText(QStringLiteral("1"));
         },
         "961"},
        {"free search of a number", [](TFormCReceb &f) { f.EditBusca->SetText(QStringLiteral("NF965")); }, "965"},
        {"free search with wildcards and quotes",
         [](TFormCReceb &f) { f.EditBusca->SetText(QStringLiteral("%' or '1'='1")); }, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh screen for each case keeps the filters of the previous case from carrying over.
        auto f = Tela();
        f->cbStatus->SetItemIndex(kv::Todos);
        c.prepara(*f);
        f->Atualizar();
        Espera(*f);
        EXPECT_EQ(Linhas(*f), c.linhas);
    }
}

TEST_F(ConsultaReceber, TheLatestOfSeveralRequestsWinsAndTheScreenAnswersWhileOneRuns)
{
    auto f = Tela();
    // A second connection holds the documents so that the refresh waits.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("lock table doc in access exclusive mode"));

    Status(*f, kv::Vencidos);
    EXPECT_FALSE(f->bbSelecionar->Enabled());
    // The status and the dates stay live during the refresh.
    EXPECT_TRUE(f->cbStatus->isEnabled());
    EXPECT_TRUE(f->DTP1Ab->isEnabled());
    Status(*f, kv::Recebidos);
    // Two more requests arrive while the first waits; the list at the end shows only the last one,
    // Antecipados (964).
    Status(*f, kv::Antecipados);

    qint64 maior = 0;
    QElapsedTimer relogio;
    relogio.start();
    qint64 anterior = 0;
    QTimer batida;
    // A 10 ms timer records the longest gap between its ticks. If the event loop were blocked by
    // the statement, the four seconds would show as one large gap.
    QObject::connect(&batida, &QTimer::timeout, [&] {
        maior = qMax(maior, relogio.elapsed() - anterior);
        anterior = relogio.elapsed();
    });
    batida.start(10);
    while (relogio.elapsed() < 4000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    batida.stop();
    // A screen that waited for the statement would miss every tick of the
    // four seconds; a busy machine may hold the process back for a while,
    // never for half of them.
    EXPECT_LT(maior, 2000);
    // The lock is still held, so the refresh has not finished yet.
    EXPECT_TRUE(f->Atualizando());
    outra.Commit();

    Espera(*f);
    EXPECT_EQ(Linhas(*f), "964");
    // A single document of 10 gives the summary 1 title and 10,00.
    EXPECT_EQ(f->PanelSumarioAb->Caption(), "Qt.Títulos: 1              Total: 10,00");
    EXPECT_FALSE(f->bbRenegociar->Enabled());
    EXPECT_TRUE(f->bbSelecionar->Enabled());
}

TEST_F(ConsultaReceber, TheMarkedDocumentsGoToTheSettlementAndASettlementRefreshesTheList)
{
    auto f = Tela();
    Status(*f, kv::EmAberto);
    Espera(*f);
    {
        kv::ModalScript script;
        script.press("&OK");
        // With nothing marked, settling shows one message and no settlement form.
        f->bbBaixarClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.endsWith("Selecione pelo menos um documentos."));
    }
    for (int codigo : {961, 963}) {
        ASSERT_TRUE(f->QueryCR.Locate("doccod", codigo));
        f->QueryCR.Edit();
        // Marking means editing the chk field to "X" and posting it; DocumentosMarcados joins the
        // marked codes with commas.
        f->QueryCR.FieldByName("chk")->SetAsString(QStringLiteral("X"));
        f->QueryCR.Post();
    }
    EXPECT_EQ(f->DocumentosMarcados(), "961,963");
    QString listados;
    kv::ModalScript script;
    // This runs when the settlement form opens. It records the documents that form lists, fills
    // cash account 1 and settles; the OK press answers the message that follows.
    script.with<TFormBaixaCReceb>([&](TFormBaixaCReceb &b) {
        QStringList l;
        for (b.QueryDoc.First(); !b.QueryDoc.Eof(); b.QueryDoc.Next())
            l << b.QueryDoc.FieldByName("doccod")->AsString();
        listados = l.join(u' ');
        b.EditCxCod->SetText(QStringLiteral("1"));
        b.bbBaixarClick(nullptr);
    });
    script.press("&OK");
    f->bbBaixarClick(nullptr);
    EXPECT_EQ(listados, "961 963");
    // Only the two marked documents become BA; the others keep their status.
    EXPECT_EQ(Situacao(), "961BA 962LA 963BA 964AN 965BA 966EX");
    Espera(*f);
    // The settlement refreshes the list, so after waiting only 962 remains open.
    EXPECT_EQ(Linhas(*f), "962");
}

} // namespace
