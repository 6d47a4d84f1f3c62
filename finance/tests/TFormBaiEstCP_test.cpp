// "Estorno de baixas a pagar" driven as the user drives it: the written-off
// payables listed, the marked ones reversed one by one until a refusal.

#include "finance/payables/TFormBaiEstCP.h"

#include "finance/tests/ApoioPagar.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

struct TelaEstornoPagar : ::testing::Test, kv::test::BancoPagar {
    TelaEstornoPagar()
    {
        // Two payables and a receivable written off; 902 on a day its
        // register (1, closed up to 10/03) had already closed.
        tdb.exec(R"(insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, docsta, docdbai, docdpag,
                                     docdvenc, doctccod) values
                      (10, 901, 'CPF', 30, 80, 'BA', '2026-03-15 10:00', '2026-03-15', '2026-03-01', 1),
                      (10, 902, 'CPO', 30, 60, 'BA', '2026-03-10 10:00', '2026-03-10', '2026-03-02', 1),
                      (10, 903, 'CRC', 30, 70, 'BA', '2026-03-15 10:00', '2026-03-15', '2026-03-01', 1);
                    insert into docs values (10, 901, 'LA', '2026-03-01 08:00', 101), (10, 902, 'LA', '2026-03-01 08:00', 101);)");
        Movimento(901, 1, "BP", 2, "80", "2026-03-15", 10, 901);
        Movimento(902, 1, "BP", 2, "60", "2026-03-10", 10, 902);
    }
};

TEST_F(TelaEstornoPagar, TheMarkedPayablesAreReversedUntilARefusal)
{
    TFormBaiEstCP f;
    // The payables' list has no titled box.
    EXPECT_EQ(f.GroupBoxGrade, nullptr);
    f.Show();
    f.CheckQualquerData->SetChecked(true);
    f.tbSelecionarClick(nullptr);
    ASSERT_EQ(f.QueryDoc.RecordCount(), 2);
    EXPECT_TRUE(f.tbEstornar->Enabled());
    {
        kv::ModalScript script;
        script.press("&OK");
        f.tbEstornarClick(nullptr);
        EXPECT_TRUE(script.shown()[0].text.endsWith("Selecione ao menos um documento."));
    }
    for (f.QueryDoc.First(); !f.QueryDoc.Eof(); f.QueryDoc.Next()) {
        f.QueryDoc.Edit();
        f.QueryDoc.FieldByName("check")->SetAsString("X");
        f.QueryDoc.Post();
    }
    kv::ModalScript script;
    script.press("&Sim").press("&OK").press("&OK");
    f.tbEstornarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_TRUE(script.shown()[1].text.endsWith("Documento estornado com sucesso."));
    EXPECT_TRUE(script.shown()[2].text.endsWith("A baixa do documento: 902  não pode ser estornada, o caixa deste "
                                                "movimento já está fechado."));
    EXPECT_EQ(noBanco("select string_agg(doccod || docsta, ' ' order by doccod) from doc"), "901LA 902BA 903BA");
}

} // namespace
