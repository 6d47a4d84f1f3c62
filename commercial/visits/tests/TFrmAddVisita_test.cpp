// The next-visit dialog against a server clock the test fixes: the moment
// compared with its time of day, the type required at "OK", the text
// required however the dialog closes, and the window's close button giving
// back the values unchecked.

#include "commercial/visits/TFrmAddVisita.h"

#include "core/GanchosVisitas.h"
#include "core/tests/ApoioTelas.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

namespace {

const char *const kDataPassada = "A Data da próxima visita não pode ser anterior a data atual.";

struct DialogoProximaVisita : ::testing::Test, kv::test::BancoDeTela {
    // The dialog opened at 10:00; the clock has moved on a minute since.
    const QDateTime abertura{QDate(2026, 4, 10), QTime(10, 0)};
    DialogoProximaVisita() { kv::test::FixaRelogio(tdb, QStringLiteral("2026-04-10 10:01:00-03")); }
};

TEST_F(DialogoProximaVisita, OkChecksTheMomentThenTheTypeAndClosingNeedsTheText)
{
    struct Caso {
        const char *caso;
        int segundos;  // the proposal, from the opening
        bool tipo;
        const char *texto;
        QStringList mensagens;
        bool fecha;
    } casos[] = {
        {"the opening moment, once the clock moved on", 0, true, "ligar", {QString::fromUtf8(kDataPassada)}, false},
        {"today, a later time", 2 * 3600, true, "ligar", {}, true},
        {"a later day", 86400, true, "ligar", {}, true},
        {"a past date and no type: only the date", -86400, false, "ligar", {QString::fromUtf8(kDataPassada)}, false},
        {"no type", 86400, false, "ligar", {QStringLiteral("Escolha o tipo da visita.")}, false},
        {"a text of blanks is not empty", 86400, true, "   ", {}, true},
        {"no text", 86400, true, "", {QStringLiteral("Informe a Observação para o agendamento da visita.")}, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::ModalScript script;
        script.with<TFrmAddVisita>([&](TFrmAddVisita &d) {
            EXPECT_EQ(d.ComboTipo->ItemIndex(), -1);
            if (c.tipo)
                d.ComboTipo->SetItemIndex(1);
            d.memoaddobs->SetText(QString::fromUtf8(c.texto));
            d.BitBtn1Click();
        });
        for (qsizetype i = 0; i < c.mensagens.size(); ++i)
            script.result(1);
        // Refused: the dialog stays open until the user gives a text and
        // closes the window.
        if (!c.fecha)
            script.with<TFrmAddVisita>([](TFrmAddVisita &d) {
                d.memoaddobs->SetText(QStringLiteral("depois"));
                d.Close();
            });
        const kv::ProximaVisita v = kv::ExecutaAgendamentoProximaVisita(abertura.addSecs(c.segundos), QString());
        QStringList mostradas;
        // The messages' last lines, after the dialog itself; the date's
        // message carries the login line of its own first.
        for (size_t i = 1; i < script.shown().size(); ++i)
            if (!script.shown()[i].caption.startsWith(QStringLiteral("AGENDAMENTO")))
                mostradas << script.shown()[i].text.section(QLatin1Char('\n'), -1);
        EXPECT_EQ(mostradas, c.mensagens);
        if (!c.mensagens.isEmpty() && c.mensagens[0] == QString::fromUtf8(kDataPassada))
            EXPECT_EQ(script.shown()[1].text.section(QLatin1Char('\n'), 1, 1), "ana ");
        EXPECT_EQ(v.confirmada, c.fecha);
        if (c.fecha) {
            EXPECT_EQ(v.agendamento, abertura.addSecs(c.segundos));
            EXPECT_EQ(v.tipo, QLatin1Char('R'));
            EXPECT_EQ(v.texto, QString::fromUtf8(c.texto));
        }
    }
}

TEST_F(DialogoProximaVisita, TheCloseButtonReturnsThePastMomentAndNoType)
{
    kv::AgendaProximaVisitaHook = kv::ExecutaAgendamentoProximaVisita;
    kv::ModalScript script;
    script.with<TFrmAddVisita>([](TFrmAddVisita &d) {
        EXPECT_EQ(d.memoaddobs->Text(), "retornar a ligacao");
        d.Close();
    });
    const kv::ProximaVisita v = kv::AgendaProximaVisita(abertura.addDays(-3), QStringLiteral("retornar a ligacao"));
    kv::AgendaProximaVisitaHook = nullptr;
    EXPECT_FALSE(v.confirmada);
    EXPECT_EQ(v.agendamento, abertura.addDays(-3));
    EXPECT_TRUE(v.tipo.isNull());
    EXPECT_EQ(v.texto, "retornar a ligacao");
    // Without the visits subsystem the hook says so.
    EXPECT_THROW(kv::AgendaProximaVisita(abertura), Exception);
}

} // namespace
