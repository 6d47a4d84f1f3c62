// The vehicle register: plates kept as letters and digits, refused when
// short or when another vehicle of the state holds them, the consultation's
// filters as values, and two workstations registering one plate at once.

#include "core/tests/ApoioTelas.h"
#include "logistics/loading/RegistroCarregamento.h"
#include "logistics/loading/TDMVei.h"
#include "logistics/loading/TFormVeiculos.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct CadastroVeiculos : ::testing::Test, kv::test::BancoDeTela {
    CadastroVeiculos()
    {
        // Company 10 and user 101 are process-wide values; the destructor sets them back to 0.
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        // Vehicle 1 holds plate ABC1234 in SP. The sequence is set to 50, so vehicles saved here
        // get codes above it.
        tdb.exec("insert into uf (ufsigla, ufdes) values ('SP', 'SAO PAULO'), ('MG', 'MINAS GERAIS') on conflict do nothing;"
                 "insert into par (parcod, pardes) values (10, 'DISTRIBUIDORA'), (55, 'JOSE MOTORISTA');"
                 "insert into emp (empparcod) values (10); insert into mot (motparcod) values (55);"
                 "insert into vei (veicod, veides, veiplaca, veiufplaca, veiempparcod, veiativo) values "
                 "(1, 'TRUCK AZUL', 'ABC1234', 'SP', 10, 'A');"
                 "select setval('seq_vei', 50)");
        // Opens the register by name through the screen registry; it fills FormVeiculos, which the
        // fixture keeps as form.
        kv::RegistraTelasCarregamento();
        kv::MostraTela(QStringLiteral("TFormVeiculos"));
        form = FormVeiculos;
        kv::test::showActive(form);
    }
    ~CadastroVeiculos() override
    {
        delete FormVeiculos;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Fields of the module's vehicle query, the record the screen edits and saves.
    TField *campo(const char *nome) const { return form->DMVei->QVei.FieldByName(QString::fromLatin1(nome)); }
    // A new vehicle typed and saved; the messages shown.
    QStringList novo(const QString &descricao, const QString &placa, const QString &uf)
    {
        form->tbNovo->Click();
        campo("veides")->SetAsString(descricao);
        campo("veiplaca")->SetAsString(placa);
        campo("veiufplaca")->SetAsString(uf);
        campo("veiempparcod")->SetAsInteger(10);
        return grava();
    }
    // Answers up to two dialogs with result 1 and returns each shown text from its second line on.
    // An empty list means the save showed nothing.
    QStringList grava()
    {
        kv::ModalScript script;
        script.result(1).result(1);
        form->tbGravar->Click();
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << d.text.section(QLatin1Char('\n'), 1);
        return textos;
    }

    TFormVeiculos *form = nullptr;
};

TEST_F(CadastroVeiculos, PlatesAreStoredAsLettersAndDigitsAndShortOnesRefused)
{
    // A null guardada marks a refused plate; recusa is then the one expected message.
    const struct {
        const char *digitada;
        const char *uf;
        const char *guardada; // null: refused
        const char *recusa;
    } casos[] = {
        {"DEF-5678", "SP", "DEF5678", nullptr},
        {"gh-123", "SP", nullptr, "Placa inválida "},
        {"ijç 4k56", "MG", "IJC4K56", nullptr},
        {"abc.1234", "SP", nullptr, "A placa informada já está sendo utilizada no veículo: \nTRUCK AZUL"},
        {"ABC-1234", "MG", "ABC1234", nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitada);
        // The vehicle count before each case shows that a refusal writes nothing.
        const QString antes = noBanco("select count(*) from vei");
        const QStringList mensagens = novo(QStringLiteral("VEICULO ") + c.digitada, QString::fromUtf8(c.digitada),
                                           QString::fromLatin1(c.uf));
        if (c.guardada) {
            EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
            EXPECT_EQ(noBanco(QStringLiteral("select veiplaca || ' ' || veiufplaca || ' ' || veiativo from vei where "
                                             "veicod = %1")
                                  .arg(campo("veicod")->AsInteger())),
                      QStringLiteral("%1 %2 A").arg(QLatin1String(c.guardada), QLatin1String(c.uf)));
        } else {
            EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(c.recusa)});
            EXPECT_EQ(noBanco("select count(*) from vei"), antes);
            // The vehicle stays as typed for the user to correct.
            EXPECT_EQ(form->DMVei->QVei.State(), dsInsert);
            // Cancels the refused insert so the next case's new vehicle starts clean.
            form->DMVei->QVei.Cancel();
        }
    }
}

TEST_F(CadastroVeiculos, AlteringAVehicleWithoutChangingItsPlateIsNoDuplicate)
{
    // Opens vehicle 1 by its code parameter before altering it.
    form->DMVei->QVei.Close();
    form->DMVei->QVei.Params[0].SetAsInteger(1);
    form->DMVei->QVei.Open();
    form->tbAlterar->Click();
    campo("veides")->SetAsString("TRUCK VERDE");
    // Saving a vehicle with its own unchanged plate must not match that vehicle as a duplicate.
    EXPECT_EQ(grava(), QStringList{});
    EXPECT_EQ(noBanco("select veides || ' ' || veiplaca from vei where veicod = 1"), "TRUCK VERDE ABC1234");
}

TEST_F(CadastroVeiculos, TwoWorkstationsRegisteringOnePlateInOneStateKeepOneVehicle)
{
    // Workstation B saves the plate in its open transaction; A saves the same
    // plate meanwhile, waits for B and then finds B's vehicle.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    // With vuzov pointing at estacaoB, the module built below saves through B's open transaction.
    // It is pointed back at db before workstation A works.
    vuzov = &estacaoB;
    {
        TDMVei b(nullptr);
        b.QVei.Params[0].SetAsInteger(0);
        b.QVei.Open();
        b.QVei.Insert();
        b.QVei.FieldByName("veides")->SetAsString("CARRETA DE B");
        b.QVei.FieldByName("veiplaca")->SetAsString("XYZ-9876");
        b.QVei.FieldByName("veiufplaca")->SetAsString("SP");
        b.QVei.FieldByName("veiempparcod")->SetAsInteger(10);
        b.QVei.Post();
        b.QVei.ApplyUpdates();
    }
    vuzov = &db;
    // Commits B only once A's save is waiting on the lock B holds, so A then finds B's committed
    // vehicle.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const QStringList mensagens = novo("CARRETA DE A", "XYZ9876", "SP");
    terminaB.join();
    // A's plate XYZ9876 matches B's XYZ-9876 once normalized, so A is refused and only B's vehicle
    // exists.
    EXPECT_EQ(mensagens, QStringList{"A placa informada já está sendo utilizada no veículo: \nCARRETA DE B"});
    EXPECT_EQ(noBanco("select string_agg(veides, ',') from vei where veiplaca = 'XYZ9876'"), "CARRETA DE B");
}

TEST_F(CadastroVeiculos, TheConsultationTakesItsFiltersAsValues)
{
    // VAN belongs to driver 55 and category 3 in MG, and MOTO is in SP with no driver or category;
    // these cover each filter.
    tdb.exec("insert into categoriafrota (categfrotacod, categfrotades) values (3, 'LEVES');"
             "insert into vei (veicod, veides, veiplaca, veiufplaca, veiempparcod, veimotcod, veicategfrotacod, "
             "veitipofrota) values (2, 'VAN', 'VAN0001', 'MG', 10, 55, 3, 'T'), (3, 'MOTO', 'MOT0A02', 'SP', 10, null, "
             "null, 'P')");
    const struct {
        const char *motorista, *categoria, *uf, *placa;
        const char *esperado;
    } casos[] = {
        {"", "", "", "", "MOTO,TRUCK AZUL,VAN"},
        {"55", "", "", "", "VAN"},
        {"", "3", "", "", "VAN"},
        {"", "", "SP", "", "MOTO,TRUCK AZUL"},
        {"", "", "", "0A", "MOTO"},
        {"", "", "", "%", ""},
        {"", "", "SP' or '1'='1", "", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.motorista) + "/" + c.categoria + "/" + c.uf + "/" + c.placa);
        form->EditFiltroMot->SetText(c.motorista);
        form->EditFiltroCateg->SetText(c.categoria);
        form->EditFiltroUF->SetText(c.uf);
        form->EditFiltroPlaca->SetText(c.placa);
        form->bbSelecionar->Click();
        QStringList nomes;
        for (form->QConsulta.First(); !form->QConsulta.Eof(); form->QConsulta.Next())
            nomes << form->QConsulta.FieldByName("veides")->AsString();
        EXPECT_EQ(nomes.join(','), c.esperado);
    }
    // The fleet type comes with the rows for its column.
    form->EditFiltroUF->Clear();
    form->EditFiltroMot->SetText("55");
    form->bbSelecionar->Click();
    ASSERT_EQ(form->QConsulta.RecordCount(), 1);
    EXPECT_EQ(form->QConsulta.FieldByName("veitipofrota")->AsString(), "T");
}

} // namespace
