// The anticipation reversal screen: the marked advance with the amount of
// its row, the configuration it needs, and No that writes nothing.

#include "finance/RegistroFinanceiro.h"
#include "finance/receivables/TFormEstAnt.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

// Document 903 of 80,00 advanced on register 2 by movement 805, reconciled
// 25/03/2026; its history holds 'LA' then 'AN'.
struct TelaEstornoAntecipacao : ::testing::Test, kv::test::BancoReceber {
    TelaEstornoAntecipacao()
    {
        Documento(903, "AN", 1, "80");
        tdb.exec("update docs set docsdocsta = 'LA' where docsdoccod = 903;"
                 "insert into docs values (10, 903, 'AN', '2026-03-25 10:00', 101);"
                 "select setval('seq_cxmv', 809)");
        Movimento(805, 2, "AR", 1, "80", "2026-03-25", 10, 903);
        kv::RegistraTelasFinanceiro();
        kv::MostraTela(QStringLiteral("TFormEstAnt"), QStringLiteral("RECEBER"));
    }
    ~TelaEstornoAntecipacao() override
    {
        delete FormEstAnt;
        kv::LimpaRegistroTelas();
    }
    // Marks 903 with the amount given and presses Estornar answering Yes.
    QStringList Estorna(const char *valor)
    {
        FormEstAnt->CheckQData->SetChecked(true);
        FormEstAnt->Selecionar();
        TQuery &q = FormEstAnt->QueryDoc;
        EXPECT_EQ(q.RecordCount(), 1);
        q.Edit();
        q.FieldByName(QStringLiteral("valor_pag"))->SetAsDecimal(kv::Decimal::fromString(QString::fromLatin1(valor)));
        q.Post();
        FormEstAnt->MarcarLinha();
        return respondendo({"&Sim", "&OK"}, [] { FormEstAnt->tbGravarClick(); });
    }
};

TEST_F(TelaEstornoAntecipacao, WithoutTheReversalAccountNothingIsWritten)
{
    ASSERT_NE(FormEstAnt, nullptr);
    tdb.exec("update conf set confcontaestornoantecip = null where confempparcod = 10");
    EXPECT_EQ(Estorna("50"), (QStringList{"Deseja realmente efetuar o estorno de antecipação dos documentos marcados?",
                                          "É necessário configurar a conta de Estorno de Antecipação."}));
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 903"), "AN");
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvcod > 809"), "0");
}

TEST_F(TelaEstornoAntecipacao, APartialAmountIsDebitedOnTheAnticipationsRegister)
{
    tdb.exec("update conf set confcontaestornoantecip = 4 where confempparcod = 10");
    Estorna("50");
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 903"), "LA");
    EXPECT_EQ(noBanco("select concat_ws(' ', cxmvtipo, cxmvcxcod, round(cxmvv, 2), cxmv_conta_id, cxmv_d_conc::date) "
                      "from cxmv where cxmvcod > 809"),
              "D 2 50.00 4 2026-03-25");
    EXPECT_EQ(FormEstAnt->QueryDoc.RecordCount(), 0);
}

} // namespace
