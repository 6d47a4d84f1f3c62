/*
 * Drives the Sintegra form end to end over a seeded test database. The fixture builds one company
 * in SP with a Sintegra configuration, two products, and a stock closing dated 2023-12-31. It then
 * registers the fiscal screens so the form can be opened by name. Each test opens the form,
 * prepares a run with tbNovo and answers its message boxes through a ModalScript. The tests pin
 * the server clock to decide which month counts as finished, and check the file written into the
 * temporary folder.
 */
#include "fiscal/files/sintegra/TFormSintegra.h"

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/RelogioServidor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TelaSintegra : ::testing::Test, kv::test::BancoDeTela {
    TelaSintegra()
    {
        // Company 1 must match confempparcod and CodigoEmpresa below; otherwise the form finds no
        // configuration row.
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (9101, 'SAO PAULO', 'SP')");
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) "
                 "values (1, 'KELVORA', '12345678000195', '110042490114', 9101)");
        tdb.exec("insert into emp (empparcod, empregtribcod) values (1, 1)");
        // pasta is a member, so it is already built when the constructor body runs and path() is
        // valid here.
        tdb.exec(QStringLiteral("update conf set conf_sint_data_nf_sai = 'nfdtsai', confanosintegra = 2024, "
                                "confmessintegra = 0, confespsintegra = 'NF', confnatsintegra = 2, "
                                "confdirsintegra = '%1', confdtisintegra = '2024-01-01' where confempparcod = 1")
                     .arg(pasta.path()));
        tdb.exec("insert into pro (procod, prodes, proref) values (501, 'ARROZ', 'A1'), (502, 'FEIJAO', 'F1')");
        tdb.exec("insert into est (estprocod, estempparcod) values (501, 1), (502, 1)");
        tdb.exec("insert into uve (uvecod, uveprocod, uveun, uvedes, uvetipo) values "
                 "(5010, 501, 'UN', 'UNIDADE', 'P'), (5020, 502, 'UN', 'UNIDADE', 'P')");
        tdb.exec("insert into estfech (estfechcod, estfechempparcod, estfechdt) values (2, 1, '2023-12-31')");
        // Costs 5.555 and 2 give the expected total 61,60: 5.555 rounds to 5,56, times 10 gives
        // 55,60, and 3 times 2 adds 6,00.
        tdb.exec("insert into estfechi (estfechiestfechcod, estfechiprocod, estfechiqtde, estfechicustocompra) "
                 "values (2, 501, 10, 5.555), (2, 502, 3, 2)");
        CodigoEmpresa = 1;
        // MostraTela looks the form up by class name, so registration has to happen before any
        // test calls Abre.
        kv::RegistraTelasFiscais();
    }
    ~TelaSintegra() override
    {
        // FormSintegra is the global that MostraTela fills, so deleting it here closes whatever
        // form the test left open.
        delete FormSintegra;
        CodigoEmpresa = 0;
        kv::LimpaRegistroTelas();
    }
    static TFormSintegra *Abre()
    {
        kv::MostraTela(QStringLiteral("TFormSintegra"));
        kv::test::showActive(FormSintegra);
        return FormSintegra;
    }
    QTemporaryDir pasta;
};

TEST_F(TelaSintegra, SettingsInventoryAndARunThroughTheForm)
{
    TFormSintegra *f = Abre();
    // These are the conf values seeded above; month 0 with year 2024 is the January period named
    // in the output file.
    EXPECT_EQ(f->EditAno->Text(), "2024");
    EXPECT_EQ(f->ComboMes->ItemIndex(), 0);
    EXPECT_EQ(f->EditEspecie->Text(), "NF");
    EXPECT_EQ(f->EditLocal->Text(), pasta.path());
    EXPECT_EQ(f->DtInventario->Date(), QDate(2023, 12, 31));
    EXPECT_TRUE(f->ComboMes->isVisibleTo(f));
    EXPECT_FALSE(f->Dtini->isVisibleTo(f));
    EXPECT_FALSE(f->tbGerar->Enabled());

    f->cbEnviarInv->SetChecked(true);
    f->tbNovo->Click();
    // Esc in the prepared state asks; No keeps it.
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        quint16 esc = VK_ESCAPE;
        // FormKeyDown takes the key by reference, which is why it goes through a local variable.
        f->FormKeyDown(f, esc, {});
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.endsWith("Deseja realmente desistir da operação?"));
    }
    // Answering No keeps the prepared state, so Gerar stays available and Novo stays locked.
    EXPECT_TRUE(f->Pronto());
    EXPECT_TRUE(f->tbGerar->Enabled());
    EXPECT_FALSE(f->tbNovo->Enabled());
    EXPECT_EQ(f->DBGrid4->RowCount(), 2);
    EXPECT_EQ(f->lbQtde->Caption(), "2");
    EXPECT_EQ(f->lbValotTotal->Caption(), "61,60");
    // A quantity typed in the grid changes the total and reaches record 74.
    f->DBGrid4->SetCells(6, 1, QStringLiteral("4"));
    EXPECT_EQ(f->lbValotTotal->Caption(), "63,60");
    EXPECT_EQ(f->Inventario()[1].qtde, kv::Decimal(4));

    // The current month is refused and the run stays prepared.
    kv::test::FixaRelogio(tdb, QStringLiteral("2024-01-31 23:00:00-03"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->tbGerar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_TRUE(script.shown()[0].text.endsWith("O arquivo somente pode ser gerado para um mês finalizado."));
    }
    EXPECT_TRUE(f->tbGerar->Enabled());

    // One day later January is closed, so the same click writes the file.
    kv::test::FixaRelogio(tdb, QStringLiteral("2024-02-01 08:00:00-03"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->tbGerar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 8) << qPrintable(script.shown()[0].text);
        EXPECT_TRUE(script.shown()[0].text.endsWith("Arquivo gerado com sucesso em " + pasta.path()));
    }
    EXPECT_FALSE(f->tbGerar->Enabled());
    EXPECT_TRUE(f->tbNovo->Enabled());
    // A second Novo prepares a new run; Esc with Yes then drops it back to idle.
    f->tbNovo->Click();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        quint16 esc = VK_ESCAPE;
        f->FormKeyDown(f, esc, {});
    }
    EXPECT_FALSE(f->Pronto());
    EXPECT_TRUE(f->isVisible()) << "Esc of a prepared run returns to idle, it does not close";
    QFile arquivo(QDir(pasta.path()).filePath("Sintegra01-01-2024ate31-01-2024.txt"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The record carries type 74, date 20231231, product 502, quantity 4 with three decimals and
    // value 8,00, so the grid edit reached the file.
    EXPECT_TRUE(arquivo.readAll().contains("7420231231502           00000000040000000000000800"));
}

// A year typed wrong, or a range that ends before it starts, is refused as
// the other checks are: nothing is written and the prepared run keeps its
// Gerar button. The year used to raise past the form with Gerar left
// disabled, and a reversed range wrote an empty file reported as success.
TEST_F(TelaSintegra, APeriodTypedWrongIsRefusedAndTheRunStaysPrepared)
{
    kv::test::FixaRelogio(tdb, QStringLiteral("2024-02-01 08:00:00-03"));
    TFormSintegra *f = Abre();
    f->tbNovo->Click();
    f->EditAno->SetFocus();
    // Processing events lets the focus change land before the simulated keystrokes are typed.
    QCoreApplication::processEvents();
    f->EditAno->SetText(QString());
    // The letter O in place of a zero makes the year fail parsing while the field still accepts
    // the text.
    kv::test::type(QStringLiteral("2O24"));
    ASSERT_EQ(f->EditAno->Text(), QStringLiteral("2O24"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->tbGerar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_TRUE(script.shown()[0].text.endsWith("Ano inválido: informe um ano de 1900 a 9999."))
            << qPrintable(script.shown()[0].text);
    }
    EXPECT_TRUE(f->tbGerar->Enabled());
    // The folder stays empty, so the refusal happened before anything was written.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList());
    // The first form is closed before the configuration changes, so the next Abre opens it under
    // the new settings.
    delete FormSintegra;

    // Partial mode shows the date range fields. A start date of 2024-01-31 after an end date of
    // 2024-01-01 makes the range reversed.
    tdb.exec("update conf set confsintegraparcial = 'S', confdtisintegra = '2024-01-31', "
             "confdtfsintegra = '2024-01-01' where confempparcod = 1");
    f = Abre();
    ASSERT_TRUE(f->Dtini->isVisibleTo(f));
    f->tbNovo->Click();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->tbGerar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_TRUE(script.shown()[0].text.endsWith("A data inicial deve ser anterior ou igual a data final."))
            << qPrintable(script.shown()[0].text);
    }
    EXPECT_TRUE(f->tbGerar->Enabled());
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList());
}

} // namespace
