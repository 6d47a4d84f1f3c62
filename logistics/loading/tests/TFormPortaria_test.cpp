// The gate screen: a loading or an occurrence chosen, the exit and entry
// posted with their refusals, the record shown read-only once posted, the
// undo, and the loadings the gate stops offering.

#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/RegistroCarregamento.h"
#include "logistics/loading/TFormPortaria.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

const QDateTime kAgora(QDate(2026, 5, 4), QTime(7, 30, 15));

// Each test gets company 10 and user 101, a seeded database and the gate form shown and active.
// The form's clock is pinned to kAgora, so every stamp the tests compare is known in advance.
struct TelaPortaria : ::testing::Test, kv::test::BancoDeTela {
    TelaPortaria()
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        // Loading 40 holds orders 500 and 501, worth 150 + 50 = 200,00. Their items of 10 + 2 + 4
        // = 16 units of packaging 1 (2.5 gross, 0.1 volume) give 40,00 weight and 1,60 volume.
        // Occurrence 7 carries vehicle 4 and driver 56, and the test reads these back.
        tdb.exec("insert into par (parcod, pardes) values (10, 'DISTRIBUIDORA'), (55, 'JOSE MOTORISTA'),"
                 "  (56, 'PEDRO MOTORISTA');"
                 "insert into vei (veicod, veides, veiplaca, veiufplaca) values (3, 'TRUCK AZUL', 'ABC1234', 'SP'),"
                 "  (4, 'VAN BRANCA', 'VAN0001', 'SP');"
                 "insert into car (carcod, carempparcod, carnum, carsta, carveicod, carmotparcod, carcadhorario) values"
                 "  (40, 10, 7, 'MT', 3, 55, '2026-05-03 16:00'), (41, 10, 8, 'MT', 3, 55, '2026-05-03 16:10');"
                 "insert into uve (uvecod, uveprocod, uvepesobruto, uvevolume) values (1, 900, 2.5, 0.1);"
                 "insert into pv (pvempparcod, pvcod, pvcarcod, pvvltotalatecar) values (10, 500, 40, 150), "
                 "  (10, 501, 40, 50), (10, 502, 41, 80);"
                 "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtdeatecar) values"
                 "  (10, 500, 1, 900, 1, 10), (10, 500, 2, 900, 1, 2), (10, 501, 1, 900, 1, 4), (10, 502, 1, 900, 1, 0);"
                 "insert into servicoportaria (servportcod, servportdes, servportvl) values (2, 'BUSCA', 35);"
                 "insert into portariaocorr (portocorrcod, portocorrempparcod, portocorrdes, portocorrveicod, "
                 "  portocorrmotparcod, portocorrservportcod, portocorrservportvl, portocorrsta) values "
                 "  (7, 10, 'BUSCAR PALETES', 4, 56, 2, 35, 'A')");
        kv::RegistraTelasCarregamento();
        kv::MostraTela(QStringLiteral("TFormPortaria"));
        // The form comes from the global that MostraTela filled; the destructor deletes it through
        // that same global.
        form = FormPortaria;
        // The exit date field defaults to kAgora's date. An exit posts kAgora itself as
        // portsaidahorariolan, next to the hour that was typed.
        form->RelogioEstacao = [] { return kAgora; };
        kv::test::showActive(form);
    }
    ~TelaPortaria() override
    {
        // The codes are reset and the screen registry emptied, so the next fixture registers and
        // shows a fresh form.
        delete FormPortaria;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Loading trip, the loading chosen from its list.
    void escolheCarregamento(int codigo)
    {
        // The loading trip must be chosen first. The script is armed before bbCar opens the
        // search, and it answers with the row whose Codigo matches.
        form->bbTVCarregamento->Click();
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("Codigo"), codigo));
        form->bbCar->Click();
    }
    // Runs a button answered Yes; the messages after the question.
    QStringList executa(TBitBtn *botao)
    {
        kv::ModalScript script;
        // Only the confirmation is pressed. Messages shown after it are returned for the caller to
        // check.
        script.press("&Sim").result(1);
        botao->Click();
        QStringList textos;
        // shown()[0] is the confirmation itself, so the loop starts at 1. Each text keeps only
        // what follows its first line.
        for (size_t i = 1; i < script.shown().size(); ++i)
            textos << script.shown()[i].text.section(QLatin1Char('\n'), 1);
        return textos;
    }

    TFormPortaria *form = nullptr;
};

TEST_F(TelaPortaria, AChosenLoadingShowsWhatItCarriesAndOffersOnlyTheExit)
{
    escolheCarregamento(40);
    // Page 1 is the trip page, where the chosen loading's group replaces the occurrence's.
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), 1);
    EXPECT_TRUE(form->GroupBoxCarregamento->isVisible());
    EXPECT_FALSE(form->GroupBoxOcorrencia->isVisible());
    const QStringList campos{form->EditCarNum->Text(),    form->EditCarQtdePed->Text(), form->EditCarValor->Text(),
                             form->EditCarPeso->Text(),   form->EditCarVolume->Text(),  form->EditCarVeiDes->Text(),
                             form->EditCarMotDes->Text(), form->EditCarStatus->Text()};
    // The figures come from the seed: 2 orders, 150 + 50 in value, 16 units × 2.5 of weight and 16
    // × 0.1 of volume.
    EXPECT_EQ(campos.join(QLatin1Char(0x7c)), "7|2|200,00|40,00|1,60|TRUCK AZUL|JOSE MOTORISTA|MT");
    // With no gate record yet, only the exit can run; entry and undo wait for a posted exit.
    EXPECT_TRUE(form->bbExecutarSaida->Enabled());
    EXPECT_FALSE(form->bbExecutarEntrada->Enabled());
    EXPECT_FALSE(form->bbDesfazer->Enabled());
    EXPECT_FALSE(form->GroupBoxEntrada->isVisible());
    EXPECT_EQ(form->DTSaidaData->Date(), kAgora.date());
}

TEST_F(TelaPortaria, AnExitWithoutKmIsRefusedAndAnExitWithItClearsTheScreen)
{
    escolheCarregamento(40);
    // The refusal puts the focus on the KM field and writes no record.
    EXPECT_EQ(executa(form->bbExecutarSaida), QStringList{"Informe o valor de KM para o evento."});
    EXPECT_EQ(QApplication::focusWidget(), form->EditSaidaKM);
    EXPECT_EQ(noBanco("select count(*) from portaria"), "0");

    form->EditSaidaKM->SetText("1200");
    form->DTSaidaHora->SetTime(QTime(8, 5, 30));
    form->MemoObs->SetText("CARGA CONFERIDA");
    EXPECT_EQ(executa(form->bbExecutarSaida), QStringList{"Dados cadastrados com sucesso."});
    // 'C' marks a loading trip; the vehicle and driver are copied from loading 40. The typed hour
    // goes to portsaidahorario and the clock's time to portsaidahorariolan.
    EXPECT_EQ(noBanco("select concat_ws('|', porttipooper, portcarcod, portveicod, portmotparcod, portsaidakm, "
                      "portsaidahorario, portsaidahorariolan, portsaidaobs) from portaria"),
              "C|40|3|55|1200|2026-05-04 08:05:30|2026-05-04 07:30:15|CARGA CONFERIDA");
    // A successful post returns to page 0 and empties the codes and notes for the next vehicle.
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
    EXPECT_TRUE(form->EditCarCod->Text().isEmpty());
    EXPECT_TRUE(form->EditPortCod->Text().isEmpty());
    EXPECT_TRUE(form->MemoObs->Text().isEmpty());
}

TEST_F(TelaPortaria, AnExitShownReadOnlyThenTheEntryThenTheUndo)
{
    // An exit already posted for loading 40 makes the screen load record 90 instead of offering a
    // new exit.
    tdb.exec("insert into portaria (portcod, portempparcod, porttipooper, portcarcod, portsaidausuparcod, portsaidakm, "
             "portsaidahorario, portsaidahorariolan, portsaidaobs) values (90, 10, 'C', 40, 101, 1200, "
             "'2026-05-04 08:00', '2026-05-04 08:00', 'SAIU')");
    escolheCarregamento(40);
    EXPECT_EQ(form->EditPortCod->Text(), "90");
    EXPECT_EQ(form->EditSaidaKM->Text(), "1200");
    // A posted exit is shown read-only; only the entry and the undo are offered.
    EXPECT_TRUE(form->EditSaidaKM->ReadOnly());
    EXPECT_FALSE(form->DTSaidaData->Enabled());
    EXPECT_EQ(form->MemoObs->Text(), "SAIU");
    EXPECT_TRUE(form->GroupBoxEntrada->isVisible());
    EXPECT_FALSE(form->bbExecutarSaida->Enabled());
    EXPECT_TRUE(form->bbExecutarEntrada->Enabled());
    EXPECT_TRUE(form->bbDesfazer->Enabled());

    // An entry earlier than the exit: the service's refusal, the screen as it was.
    form->EditEntradaKM->SetText("1300");
    form->DTEntradaHora->SetTime(QTime(7, 59, 0));
    const QStringList recusa = executa(form->bbExecutarEntrada);
    ASSERT_EQ(recusa.size(), 1);
    EXPECT_TRUE(recusa[0].startsWith("A Data da Entrada deve ser Posterior à Data da Saída.")) << recusa[0].toStdString();
    // The refusal leaves the trip page open with what was typed.
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), 1);

    form->DTEntradaHora->SetTime(QTime(18, 0, 0));
    EXPECT_EQ(executa(form->bbExecutarEntrada), QStringList{"Dados cadastrados com sucesso."});
    EXPECT_EQ(noBanco("select portentradakm || ' ' || portentradahorario from portaria"), "1300 2026-05-04 18:00:00");

    // Both stamps set: the gate no longer offers the loading.
    form->bbTVCarregamento->Click();
    form->EditCarCod->SetText("40");
    form->PreencherCarregamento();
    EXPECT_TRUE(form->EditCarNum->Text().isEmpty());

    // The undo offers it again, and removes the record.
    form->EditPortCod->SetText("90");
    EXPECT_EQ(executa(form->bbDesfazer), QStringList{"Processo de Entrada/Saída Portaria desfeito com sucesso."});
    EXPECT_EQ(noBanco("select count(*) from portaria"), "0");
    // With the record removed, loading 40 is offered again as if no exit had been posted.
    escolheCarregamento(40);
    EXPECT_EQ(form->EditCarNum->Text(), "7");
    EXPECT_TRUE(form->bbExecutarSaida->Enabled());
}

TEST_F(TelaPortaria, AnOccurrenceTripRecordsTheOccurrencesVehicleAndDriver)
{
    // The occurrence trip shows its own group in place of the loading's.
    form->bbTVServico->Click();
    EXPECT_TRUE(form->GroupBoxOcorrencia->isVisible());
    EXPECT_FALSE(form->GroupBoxCarregamento->isVisible());
    {
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("Codigo"), 7));
        form->bbServPO->Click();
    }
    EXPECT_EQ(form->EditOcorrDes->Text(), "BUSCAR PALETES");
    EXPECT_EQ(form->EditOcorrVeiDes->Text(), "VAN BRANCA");
    EXPECT_TRUE(form->bbExecutarSaida->Enabled());
    // No loading is needed for an occurrence; its code is.
    form->EditSaidaKM->SetText("88");
    EXPECT_EQ(executa(form->bbExecutarSaida), QStringList{"Dados cadastrados com sucesso."});
    // 'S' marks an occurrence trip. No loading is stored, and the vehicle and driver come from
    // occurrence 7.
    EXPECT_EQ(noBanco("select concat_ws('|', porttipooper, portportocorrcod, coalesce(portcarcod, 0), portveicod, "
                      "portmotparcod, portsaidakm) from portaria"),
              "S|7|0|4|56|88");
}

TEST_F(TelaPortaria, EscAsksBeforeLeavingTheTripAndClosesOnTheFirstPage)
{
    form->bbTVCarregamento->Click();
    {
        kv::ModalScript script;
        script.press("&Não");
        // Esc on the trip page asks first; answering No leaves page 1 open.
        kv::test::key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), form);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Tem certeza que deseja desistir da operação?");
    }
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), 1);
    {
        kv::ModalScript script;
        script.press("&Sim");
        // Answering Yes leaves the trip and goes back to the first page.
        kv::test::key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), form);
    }
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
}

} // namespace
