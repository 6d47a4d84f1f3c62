// The holiday calendar: the month grid and its month picker, holidays of
// every year and of one year, the movable holidays that this screen never
// changes, and the days that open nothing.

#include "registers/tests/ApoioPessoal.h"

#include "core/TFramePainelMeses.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMFeriado.h"
#include "registers/TFormCalendarioFeriado.h"
#include "registers/TFormFeriado.h"
#include "registers/TFrameCalendario.h"

#include <QDate>

namespace {

// Tests the holiday calendar frame on its own and inside the TFormCalendarioFeriado screen. The
// frame lays a month out in six rows of seven day cells, with columns 1 to 7 starting on Sunday.
// DataNoMes moves a date into another month for the month picker. The Calendario fixture seeds two
// holidays, shows the screen, and drives it by clicking day panels through clica. clica queues a
// handler for TFormFeriado and answers for any message, then reports what was shown. What each
// save or removal stored is read back through noBanco.
TEST(FrameCalendario, TheGridStartsOnTheSundayBeforeTheFirstWeeksMonday)
{
    const struct {
        QDate mes, inicio;
    } casos[] = {
        // September 2024 begins on a Sunday: a whole week of August first.
        {QDate(2024, 9, 15), QDate(2024, 8, 25)},
        {QDate(2025, 1, 10), QDate(2024, 12, 29)},
        {QDate(2024, 7, 1), QDate(2024, 6, 30)},
    };
    TFrameCalendario frame;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mes.toString(Qt::ISODate).toStdString());
        frame.ExibirMes(c.mes);
        EXPECT_EQ(frame.DataInicial(), c.inicio);
        EXPECT_EQ(frame.Celula(0, 1)->Data, c.inicio);
        // Six rows of seven make 42 cells, so the last cell is the start plus 41 days: for
        // September 2024, 25 August plus 41 days is 5 October.
        EXPECT_EQ(frame.Celula(5, 7)->Data, c.inicio.addDays(41));
        // The second cell's panel shows its day number, which is 26 in the September 2024 grid.
        EXPECT_EQ(frame.PainelDia(0, 2)->Caption(), QString::number(c.inicio.addDays(1).day()));
        // Column 1 is Sunday in every row, and its panel takes no click while column 2's does.
        for (int linha = 0; linha < 6; ++linha) {
            EXPECT_TRUE(frame.Celula(linha, 1)->Domingo);
            EXPECT_FALSE(frame.PainelDia(linha, 1)->OnClick);
            EXPECT_TRUE(frame.PainelDia(linha, 2)->OnClick);
        }
    }
    // The title follows the last month shown, which is July 2024 here.
    EXPECT_EQ(frame.PanelTitulo->Caption(), "Julho de 2024");
}

TEST(FrameCalendario, TheMonthPickerKeepsTheDayWithinTheNewMonth)
{
    const struct {
        QDate atual;
        int mes, ano;
        QDate esperada;
    } casos[] = {
        {QDate(2024, 1, 31), 4, 2024, QDate(2024, 4, 30)},
        // February stops at the 28th, in leap years too.
        {QDate(2024, 1, 31), 2, 2024, QDate(2024, 2, 28)},
        {QDate(2023, 3, 15), 2, 2023, QDate(2023, 2, 15)},
        {QDate(2024, 4, 30), 5, 2024, QDate(2024, 5, 30)},
    };
    // April has 30 days, so 31 January becomes 30 April. A day that fits stays the same, as 15
    // March goes to 15 February and 30 April to 30 May.
    for (const auto &c : casos)
        EXPECT_EQ(TFrameCalendario::DataNoMes(c.atual, c.mes, c.ano), c.esperada) << c.mes;

    TFrameCalendario frame;
    QList<int> meses;
    // Every month change is recorded, including the one made by ExibirMes.
    frame.OnMesAlterado = [&](int mes, int) { meses << mes; };
    frame.ExibirMes(QDate(2024, 1, 31));
    // sb[3] leads to month 4, so the date clamps from the 31st to 30 April and the record reads 1,
    // then 4.
    frame.FramePainelMeses->sb[3]->Click();
    EXPECT_EQ(frame.Data(), QDate(2024, 4, 30));
    EXPECT_EQ(meses, (QList<int>{1, 4}));
}

struct Calendario : kv::test::BancoPessoal {
    Calendario()
    {
        // CARNAVAL is movable ('N') and falls on 4 March 2025 only. ANIVERSARIO DA CIDADE is fixed
        // ('S') with no year, so it falls on 25 March of any year. The sequence at 10 gives new
        // holidays keys 11 and 12.
        tdb.exec("insert into feriados values (1, 'CARNAVAL', 'N', '4', '3', '2025'), "
                 "(2, 'ANIVERSARIO DA CIDADE', 'S', '25', '3', null); select setval('seq_feriados', 10)");
        kv::MostraTela(QStringLiteral("TFormCalendarioFeriado"));
        kv::test::showActive(FormCalendarioFeriado);
    }
    ~Calendario() override { delete FormCalendarioFeriado; }

    TFrameCalendario *frame() const { return FormCalendarioFeriado->FrameCalendario; }
    // Finds the cell showing a date in the current grid, and returns nullptr when the date is
    // outside the 42 cells.
    TInfoPainel *dia(const QDate &data) const
    {
        for (int linha = 0; linha < 6; ++linha)
            for (int coluna = 1; coluna <= 7; ++coluna)
                if (frame()->Celula(linha, coluna)->Data == data)
                    return frame()->Celula(linha, coluna);
        return nullptr;
    }
    // Clicks the day and answers its dialog.
    QStringList clica(const QDate &data, const std::function<void(TFormFeriado &)> &dialogo,
                      std::initializer_list<const char *> respostas = {})
    {
        kv::ModalScript script;
        // The handler runs when TFormFeriado opens, and the answers go in order to the message
        // dialogs.
        if (dialogo)
            script.with<TFormFeriado>(dialogo);
        for (const char *r : respostas)
            script.press(QString::fromUtf8(r));
        dia(data)->Painel->Click();
        QStringList vistos;
        for (const kv::ShownDialog &d : script.shown())
            vistos << (d.dialogClass == "TFormFeriado" ? QStringLiteral("dialogo") : d.text.section('\n', 1));
        return vistos;
    }
    // Builds the handler that fills in a new holiday. An empty year checks cbAno, and any other
    // year is typed into EditAno. Remover must be disabled because no holiday exists on that day
    // yet.
    static std::function<void(TFormFeriado &)> salva(const char *descricao, const char *ano)
    {
        return [descricao, ano](TFormFeriado &d) {
            EXPECT_FALSE(d.btRemover->isEnabled());
            DMFeriado->QFeriado.FieldByName("fer_desc")->SetAsString(descricao);
            d.cbAno->SetChecked(!*ano);
            if (*ano)
                d.EditAno->SetText(ano);
            d.btSalvar->Click();
        };
    }
    // Members are built before the constructor body runs, so this data module exists before the
    // screen is shown.
    TDMFeriado feriados;
};

TEST_F(Calendario, AHolidayOfEveryYearShowsInAnyYearAndOneWithAYearOnlyInThatYear)
{
    // May 2030 has no seeded holiday, so both clicks open an empty dialog.
    frame()->ExibirMes(QDate(2030, 5, 1));
    EXPECT_EQ(clica(QDate(2030, 5, 10), salva("FESTA DE TODO ANO", "")), QStringList{"dialogo"});
    EXPECT_EQ(clica(QDate(2030, 5, 20), salva("FESTA DE UM ANO", "2030")), QStringList{"dialogo"});
    // Both new rows are fixed ('S'). The yearless one stores a null year, which the query shows as
    // -.
    EXPECT_EQ(noBanco("select string_agg(fer_id || ':' || fer_dia || '/' || fer_mes || '/' || coalesce(fer_ano, '-') "
                      "|| ':' || fer_fixo, ' ' order by fer_id) from feriados where fer_id > 10"),
              "11:10/5/-:S 12:20/5/2030:S");

    const struct {
        int ano;
        bool dia10, dia20;
        const char *lista;
    } casos[] = {
        {2030, true, true, "10 - FESTA DE TODO ANO\n20 - FESTA DE UM ANO"},
        {2031, true, false, "10 - FESTA DE TODO ANO"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.ano);
        frame()->ExibirMes(QDate(c.ano, 5, 1));
        // In 2031 only the yearless holiday on the 10th shows.
        EXPECT_EQ(dia(QDate(c.ano, 5, 10))->Feriado, c.dia10);
        EXPECT_EQ(dia(QDate(c.ano, 5, 20))->Feriado, c.dia20);
        EXPECT_EQ(dia(QDate(c.ano, 5, 10))->Painel->Font()->Color(), c.dia10 ? TColor(0x00FFFF) : clBlack);
        // The list keeps the order the rows come in, which nothing sets.
        QStringList linhas = FormCalendarioFeriado->MemoFeriados->Text().split('\n');
        linhas.sort();
        EXPECT_EQ(linhas.join('\n'), QString::fromUtf8(c.lista));
    }
}

TEST_F(Calendario, AMovableHolidayIsRefusedWithoutADialog)
{
    frame()->ExibirMes(QDate(2025, 3, 1));
    // 4 March 2025 is CARNAVAL, the movable one.
    EXPECT_TRUE(dia(QDate(2025, 3, 4))->Feriado);
    EXPECT_EQ(clica(QDate(2025, 3, 4), nullptr, {"OK"}),
              QStringList{"Esse feriado é um feriado móvel e é calculado automaticamente pelo sistema. Não é possível "
                          "alterá-lo"});
    // No edit was started, so the dataset stays in browse mode and the row is unchanged.
    EXPECT_EQ(DMFeriado->QFeriado.State(), dsBrowse);
    EXPECT_EQ(noBanco("select fer_desc from feriados where fer_id = 1"), "CARNAVAL");
}

TEST_F(Calendario, DaysOfTheNeighbouringMonthsOpenNothing)
{
    frame()->ExibirMes(QDate(2025, 3, 1));
    // March 2025 begins on a Saturday: February's last days come first.
    EXPECT_EQ(clica(QDate(2025, 2, 25), nullptr), QStringList{});
    EXPECT_EQ(DMFeriado->QFeriado.State(), dsBrowse);
    // Cells outside the month get their own font colour.
    EXPECT_EQ(dia(QDate(2025, 2, 25))->Painel->Font()->Color(), TColor(0xC0C0C0));
}

// A save the database refuses keeps the dialog open with what was typed;
// the next "Salvar" stores it and closes.
TEST_F(Calendario, AFailedSaveKeepsTheHolidayDialogOpenAsTyped)
{
    // The check constraint makes the database refuse exactly the description RECUSADO.
    tdb.exec("alter table feriados add constraint recusa_teste check (fer_desc <> 'RECUSADO')");
    frame()->ExibirMes(QDate(2030, 5, 1));
    bool abertoAposFalha = false;
    QString descricaoAposFalha, anoAposFalha;
    const QStringList vistos = clica(
        QDate(2030, 5, 10),
        [&](TFormFeriado &d) {
            DMFeriado->QFeriado.FieldByName("fer_desc")->SetAsString("RECUSADO");
            d.cbAno->SetChecked(false);
            d.EditAno->SetText("2030");
            d.btSalvar->Click();
            // These are read right after the refused save, while the dialog is still showing.
            abertoAposFalha = d.isVisible();
            descricaoAposFalha = DMFeriado->QFeriado.FieldByName("fer_desc")->AsString();
            anoAposFalha = d.EditAno->Text();
            EXPECT_EQ(DMFeriado->QFeriado.State(), dsInsert);
            DMFeriado->QFeriado.FieldByName("fer_desc")->SetAsString("FESTA");
            // The second save, with an allowed description, stores the row with year 2030 and
            // closes the dialog.
            d.btSalvar->Click();
        },
        {"OK"});
    // The dialog, then the failure's message over it.
    ASSERT_EQ(vistos.size(), 2) << vistos.join(" | ").toStdString();
    EXPECT_EQ(vistos[0], "dialogo");
    EXPECT_TRUE(abertoAposFalha);
    EXPECT_EQ(descricaoAposFalha, "RECUSADO");
    EXPECT_EQ(anoAposFalha, "2030");
    // Only the second attempt reached the table.
    EXPECT_EQ(noBanco("select string_agg(fer_desc || ':' || fer_ano, ' ') from feriados where fer_id > 10"),
              "FESTA:2030");
}

TEST_F(Calendario, AHolidayIsChangedOrRemovedFromItsDay)
{
    // ANIVERSARIO DA CIDADE has no year, so it also falls on 25 March 2026.
    frame()->ExibirMes(QDate(2026, 3, 1));
    EXPECT_EQ(clica(QDate(2026, 3, 25),
                    [](TFormFeriado &d) {
                        EXPECT_TRUE(d.btRemover->isEnabled());
                        // A yearless holiday opens with cbAno checked and the year field disabled.
                        EXPECT_TRUE(d.cbAno->Checked());
                        EXPECT_FALSE(d.EditAno->isEnabled());
                        d.btRemover->Click();
                    },
                    {"&Sim"}),
              (QStringList{"dialogo", "Tem certeza que deseja excluir o feriado \"ANIVERSARIO DA CIDADE\"?"}));
    EXPECT_EQ(noBanco("select count(*) from feriados where fer_id = 2"), "0");
    EXPECT_FALSE(dia(QDate(2026, 3, 25))->Feriado);
    // March 2026 has no other holiday, since CARNAVAL is bound to 2025, so the list ends up empty.
    EXPECT_EQ(FormCalendarioFeriado->MemoFeriados->Text(), "");
}

} // namespace
