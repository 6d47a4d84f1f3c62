// The closing reversal screen: its refusals, its question naming the day,
// and the reversal itself.

#include "finance/cash/TFormEstFechCX.h"

#include "finance/tests/ApoioCaixa.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the closing reversal screen against the test database. The fixture pins the server clock
// to 21/03/2026 before opening the form. estorna types a register and a day, clicks tbGerar,
// answers the dialogs in the given order and returns every message shown. fechamentos reads the
// closures still stored as register:day pairs.
struct TelaEstornoFechamento : ::testing::Test, kv::test::BancoCaixa {
    std::unique_ptr<TFormEstFechCX> form;

    TelaEstornoFechamento()
    {
        // The clock is pinned before the form exists because the date field starts on the server's
        // day, checked as 21/03 below.
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-03-21 09:00:00-03"));
        form = std::make_unique<TFormEstFechCX>();
        kv::test::showActive(form.get());
    }
    QStringList estorna(const char *caixa, const QDate &dia, std::initializer_list<const char *> respostas)
    {
        form->EditCaixa->SetText(QString::fromLatin1(caixa));
        form->DTFech->SetDate(dia);
        return respondendo(respostas, [&] { form->tbGerar->Click(); });
    }
    QString fechamentos() const
    {
        return noBanco("select string_agg(cxfcxcod || ':' || to_char(cxfdfech, 'DD'), ' ' order by cxfcxcod, "
                       "cxfdfech) from cxf");
    }
};

TEST_F(TelaEstornoFechamento, RefusesFirstAsksNamingTheDayThenReopens)
{
    EXPECT_EQ(form->DTFech->Date(), QDate(2026, 3, 21));
    EXPECT_EQ(estorna("", QDate(2026, 3, 10), {"&OK"}), QStringList{"Informe o número do Caixa!"});
    // Register 1 has no closure on 11/03, so the screen refuses before asking anything.
    EXPECT_EQ(estorna("1", QDate(2026, 3, 11), {"&OK"}), QStringList{"Não há estorno para ser realizado!"});
    const QString pergunta = QStringLiteral(
        "Atenção! O estorno deste fechamento se estenderá progressivamente pelas datas posteriores a 10/03/2026, ou "
        "seja, tudo que foi fechado posteriormente será estornado também.\nDeseja realmente realizar o estorno do "
        "fechamento deste caixa?");
    EXPECT_EQ(estorna("1", QDate(2026, 3, 10), {"&Não"}), QStringList{pergunta});
    // Answering Não leaves all three closures in place.
    EXPECT_EQ(fechamentos(), "1:09 1:10 2:20");
    EXPECT_EQ(estorna("1", QDate(2026, 3, 10), {"&Sim", "&OK"}), (QStringList{pergunta, "Estorno Realizado."}));
    // Only 1:10 goes; 1:09 before it and register 2's 20/03 stay.
    EXPECT_EQ(fechamentos(), "1:09 2:20");
    EXPECT_EQ(noBanco("select hcxfcxcod || ':' || hcxfdfech || ':' || hcxffun_estornou from hcxf"), "1:2026-03-10:101");
}

} // namespace
