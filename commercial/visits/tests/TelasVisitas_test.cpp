// The visit management and rescheduling screens: selecting fills the lists
// and the totals panel, marks choose what is written, nothing marked is
// refused, and a failed save gives the screen back with nothing written.

#include "commercial/visits/RegistroVisitas.h"
#include "commercial/visits/TFrmManVisitas.h"
#include "commercial/visits/TFrmReagVisitas.h"

#include "commercial/visits/tests/ApoioVisitas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

// The messages shown while the action runs, without their login line.
QStringList mensagens(const std::function<void()> &acao)
{
    kv::ModalScript script;
    script.result(1).result(1);
    acao();
    QStringList textos;
    for (const kv::ShownDialog &d : script.shown())
        textos << d.text.section(QLatin1Char('\n'), 1);
    return textos;
}

struct TelaManVisitas : ::testing::Test, kv::test::BancoVisitas {
    TFrmManVisitas *f = nullptr;
    TelaManVisitas()
    {
        kv::RegistraTelasVisitas();
        kv::MostraTela(QStringLiteral("TFrmManVisitas"));
        f = FrmManVisitas;
    }
    ~TelaManVisitas() override
    {
        delete FrmManVisitas;
        kv::LimpaRegistroTelas();
    }
    void marca(int cliente)
    {
        ASSERT_TRUE(f->QCliSV.Locate(QStringLiteral("cliparcod"), cliente));
        f->DBGrid1->OnDblClick(nullptr);
    }
    QString totais() const
    {
        QStringList l;
        for (TEdit *e : {f->EditTotVisitas, f->EditTotPendentes, f->EditTotRealizadas, f->EditTotClientes,
                         f->EditTotProspects, f->EditTotCompraram, f->EditTotPedidos, f->EditTotValor})
            l << e->Text();
        return l.join(QLatin1Char('|'));
    }
};

TEST_F(TelaManVisitas, SelectingFillsBothListsAndTheTotals)
{
    f->tbselecionar->OnClick(nullptr);
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabVisitas);
    EXPECT_EQ(f->QVisitas.RecordCount(), 5);
    EXPECT_EQ(totais(), "5|1|4|2|1|2|2|R$ 120,00");
    EXPECT_EQ(f->StatusBar1->Panels(0)->Text(), "Qtde de clientes : 3");
    // The memo shows the current visit's text.
    ASSERT_TRUE(f->QVisitas.Locate(QStringLiteral("visitas_cod"), 2));
    EXPECT_EQ(f->MemoObs->Text(), "retorno");
    EXPECT_TRUE(f->sbIncluirVisita->isEnabled());
    // A code that is no number is refused naming its field.
    f->EditCli->SetText(QStringLiteral("3x"));
    EXPECT_EQ(mensagens([&] { f->tbselecionar->OnClick(nullptr); }),
              QStringList{QStringLiteral("Valor inválido para o campo \"Cliente\".")});
}

TEST_F(TelaManVisitas, MarkedCustomersAreScheduledAndTheListReopens)
{
    f->tbselecionar->OnClick(nullptr);
    EXPECT_EQ(mensagens([&] { f->sbIncluirVisita->OnClick(nullptr); }),
              QStringList{QStringLiteral("Marque algum cliente.")});
    EXPECT_EQ(noBanco("select count(*) from visitas"), "5");

    marca(31);
    marca(32);
    marca(30);
    marca(30);  // a second double click takes the mark away
    f->DtVisita->SetDateTime(QDateTime(QDate(2026, 5, 4), QTime(14, 30)));
    f->ComboNat->SetItemIndex(1);
    f->MemoObsVi->SetText(QStringLiteral("ligar"));
    EXPECT_EQ(mensagens([&] { f->sbIncluirVisita->OnClick(nullptr); }), QStringList{});
    EXPECT_EQ(visitas(), "1 30 2026-03-15 09:00 N I 10 primeira; 2 30 2026-03-16 09:00 R E 9 retorno; "
                         "3 31 2026-05-04 14:30 N E 9 ligar *; 4 31 2026-03-18 09:00 P E 9 cancelado; "
                         "5 31 2026-03-19 09:00 N I 9 outra empresa; 101 32 2026-05-04 14:30 N E 9 ligar *");
    // Reopened: the marks are gone.
    EXPECT_FALSE(f->QCliSV.UpdatesPending());
    EXPECT_EQ(f->QCliSV.RecordCount(), 3);
}

TEST_F(TelaManVisitas, AFailedSchedulingWritesNothingAndGivesTheScreenBack)
{
    tdb.exec(R"(create function recusa_visita() returns trigger language plpgsql as $$
                begin raise exception 'visita recusada'; end $$;
                create trigger recusa before insert on visitas for each row
                  when (new.visitas_cliparcod = 32) execute function recusa_visita())");
    f->tbselecionar->OnClick(nullptr);
    marca(31);
    marca(32);
    const QString antes = visitas();
    const QStringList m = mensagens([&] { f->sbIncluirVisita->OnClick(nullptr); });
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].contains(QStringLiteral("visita recusada"))) << m[0].toStdString();
    EXPECT_EQ(visitas(), antes);
    EXPECT_TRUE(f->PanelIncluirVisita->isEnabled());
    // The marks stay, so the user can correct and press again.
    tdb.exec("drop trigger recusa on visitas");
    EXPECT_EQ(mensagens([&] { f->sbIncluirVisita->OnClick(nullptr); }), QStringList{});
    EXPECT_EQ(noBanco("select count(*) from visitas where visitas_data_realizacao is null"), "2");
}

struct TelaReagVisitas : ::testing::Test, kv::test::BancoVisitas {
    TFrmReagVisitas *f = nullptr;
    TelaReagVisitas()
    {
        // An open visit launched today, one launched before.
        tdb.exec("insert into visitas (visitas_cod, visitas_cliparcod, visitas_data_agendamento, visitas_tipo, "
                 "visitas_nat, visitas_cod_vendedor, visitas_obs) values (6, 32, '2026-04-10 09:00', 'R', 'E', 10, "
                 "'hoje')");
        kv::RegistraTelasVisitas();
        kv::MostraTela(QStringLiteral("TFrmReagVisitas"));
        f = FrmReagVisitas;
    }
    ~TelaReagVisitas() override
    {
        delete FrmReagVisitas;
        kv::LimpaRegistroTelas();
    }
};

TEST_F(TelaReagVisitas, MarkedOpenVisitsMoveToTheNewDateOnly)
{
    // By default only open visits launched today are listed.
    f->tbselecionar->OnClick(nullptr);
    EXPECT_EQ(f->QVisitas.RecordCount(), 1);
    f->CheckQdataVisita->SetChecked(false);
    f->CheckQdataVisita->SetChecked(true);
    f->tbselecionar->OnClick(nullptr);
    EXPECT_EQ(f->QVisitas.RecordCount(), 2);
    EXPECT_EQ(mensagens([&] { f->sbIncluirVisita->OnClick(nullptr); }),
              QStringList{QStringLiteral("Marque algum cliente.")});
    // A double click off the mark column marks nothing; the title marks all.
    f->DBGrid9->SetSelectedIndex(3);
    f->DBGrid9->OnDblClick(nullptr);
    EXPECT_EQ(f->QVisitas.FieldByName(QStringLiteral("check"))->AsString(), "");
    // The title starts as "X": the first click clears every mark, the
    // second sets them.
    f->DBGrid9->OnTitleClick(f->DBGrid9->Columns(0));
    EXPECT_EQ(f->DBGrid9->Columns(0)->Title()->Caption(), " ");
    f->DBGrid9->OnTitleClick(f->DBGrid9->Columns(0));
    // Visit 3 is realised by another workstation before the move.
    tdb.exec("update visitas set visitas_data_realizacao = '2026-04-02 10:00' where visitas_cod = 3");
    f->DtVisita->SetDateTime(QDateTime(QDate(2026, 6, 1), QTime(8, 0)));
    EXPECT_EQ(mensagens([&] { f->sbIncluirVisita->OnClick(nullptr); }), QStringList{});
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', visitas_cod, to_char(visitas_data_agendamento, "
                      "'YYYY-MM-DD HH24:MI'), visitas_tipo, visitas_nat, visitas_cod_vendedor, visitas_obs), '; ' "
                      "order by visitas_cod) from visitas where visitas_cod in (3, 6)"),
              "3 2026-04-01 09:00 N I 10 aberta; 6 2026-06-01 08:00 R E 10 hoje");
    EXPECT_TRUE(f->PanelIncluirVisita->isEnabled());
    EXPECT_EQ(f->QVisitas.RecordCount(), 1);
}

} // namespace
