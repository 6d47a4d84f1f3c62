// The campaign and service-channel registers on the sales data module: a
// campaign is not deleted from its screen, a channel is after the question,
// and a new channel is saved active.

#include "commercial/visits/RegistroVisitas.h"
#include "commercial/visits/TFormCamp.h"

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "registers/TDMVen.h"
#include "registers/tests/ApoioCadastrosPlanos.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

// The fixture seeds campaign 1 and active channel 1, then registers the visits screens so
// MostraTela can open them by class name.
struct CampanhasECanais : ::testing::Test, kv::test::BancoDeTela {
    TDMVen modulo;
    CampanhasECanais()
    {
        // setval to 1 makes the sequence's next value 2, past the seeded key 1; the new-channel
        // test finds its row with ca_cod <> 1.
        tdb.exec("insert into camp (campcod, campdes, campsigla) values (1, 'INVERNO', 'I');"
                 "insert into canal_atendimento (ca_cod, ca_des, ca_dt_vinc_inicio, ca_ativo) values "
                 "(1, 'TELEFONE', '2026-01-01', 'S'); select setval('seq_canal_atendimento', 1)");
        kv::RegistraTelasVisitas();
    }
    // Deletes the forms MostraTela left in the globals before clearing the registry, so a later
    // test finds none; a null pointer deletes to nothing.
    ~CampanhasECanais() override
    {
        delete FormCamp;
        delete FormCanal_Atendimento;
        kv::LimpaRegistroTelas();
    }
};

TEST_F(CampanhasECanais, ACampaignStaysAndAChannelIsDeletedAfterTheQuestion)
{
    // The campaign expects no question and the flag false; the channel expects the question naming
    // "TELEFONE" and the flag true, as the test name says.
    const kv::test::CasoExclusao casos[] = {
        {"TFormCamp", "camp", "campcod", 1, "", false},
        {"TFormCanal_Atendimento", "canal_atendimento", "ca_cod", 1,
         "tem certeza que deseja excluir o Canal\n\"TELEFONE\"?", true},
    };
    // Each screen is shown first, since ConfereExclusao gets the global form pointer that showing
    // it fills.
    kv::MostraTela(QStringLiteral("TFormCamp"));
    kv::test::ConfereExclusao(*this, FormCamp, casos[0]);
    kv::MostraTela(QStringLiteral("TFormCanal_Atendimento"));
    kv::test::ConfereExclusao(*this, FormCanal_Atendimento, casos[1]);
}

TEST_F(CampanhasECanais, ANewChannelIsSavedActive)
{
    kv::MostraTela(QStringLiteral("TFormCanal_Atendimento"));
    ASSERT_TRUE(FormCanal_Atendimento);
    kv::test::showActive(FormCanal_Atendimento);
    FormCanal_Atendimento->tbNovo->Click();
    TDataSet *ds = FormCanal_Atendimento->Fonte()->DataSet();
    ASSERT_EQ(ds->State(), dsInsert);
    EXPECT_TRUE(FormCanal_Atendimento->DBCheckAtivo->isChecked());
    ds->FieldByName(QStringLiteral("ca_des"))->SetAsString(QStringLiteral("WHATSAPP"));
    ds->FieldByName(QStringLiteral("ca_dt_vinc_inicio"))->SetValue(QDate(2026, 2, 1));
    FormCanal_Atendimento->tbGravar->Click();
    // concat_ws joins description and flag, so "WHATSAPP S" means the new row was saved active.
    EXPECT_EQ(noBanco("select concat_ws(' ', ca_des, ca_ativo) from canal_atendimento where ca_cod <> 1"),
              "WHATSAPP S");
}

// A channel that a sales order or a visit names stays: the database holds
// it back after the question, and the screen shows why.
TEST_F(CampanhasECanais, AChannelAnOrderOrAVisitNamesIsNotDeleted)
{
    kv::MostraTela(QStringLiteral("TFormCanal_Atendimento"));
    const struct {
        const char *quem, *insere, *recusa;
    } casos[] = {
        {"order", "insert into pv (pvempparcod, pvcod, pv_canal_atendimento) values (1, 500, 1)", "Pedidos de Venda"},
        {"visit", "insert into visitas (visitas_cod, visitas_canal_atendimento) values (70, 1)", "Visitas"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.quem);
        // Both tables are emptied each round so only the current case's row names the channel; the
        // last field is the reason expected on screen.
        tdb.exec("delete from pv; delete from visitas");
        tdb.exec(c.insere);
        kv::test::ConfereExclusao(*this, FormCanal_Atendimento,
                                  {"TFormCanal_Atendimento", "canal_atendimento", "ca_cod", 1,
                                   "tem certeza que deseja excluir o Canal\n\"TELEFONE\"?", true, c.recusa});
    }
}

} // namespace
