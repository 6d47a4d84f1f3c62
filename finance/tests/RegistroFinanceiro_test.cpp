// The deletion of a manual cash movement from the deletion-reason dialog,
// as the finance folder registers it: the movement reversed through the
// reversal service, the caller's list read again; a refusal shown and the
// dialog kept open.

#include "finance/RegistroFinanceiro.h"

#include "core/TFormExc.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ExclusaoLancamento : ::testing::Test, kv::test::BancoCaixa {
    TQuery lista;
    TDataSource fonte;

    ExclusaoLancamento()
    {
        tdb.exec("insert into tme (tmecod, tmedes, tmettme) values (3, 'LANCAMENTO ERRADO', 'L')");
        Movimento(400, 1, "BR", 1, "10", "2026-03-12");
        Movimento(401, 2, "BR", 1, "10", "2026-03-12");  // register 2 is closed on that day
        kv::RegistraTelasFinanceiro();
        lista.SetDatabase(&db);
        lista.SQL.SetText("select cxmvcod, cxmvempparcod, cxmvsta from cxmv order by cxmvcod");
        lista.Open();
        fonte.SetDataSet(&lista);
    }
    ~ExclusaoLancamento() override
    {
        kv::RetiraExclusao(QStringLiteral("formlanccx"));
        kv::LimpaRegistroTelas();
    }
};

TEST_F(ExclusaoLancamento, TheMovementIsReversedWithTheReasonOrTheRefusalIsShown)
{
    const struct {
        int movimento;
        const char *mensagem;
        const char *situacao;
    } casos[] = {
        {401, "Exclusão Rejeitada. Caixa fechado.", "400B 401B"},
        {400, "Exclusão efetuada.", "400X 401B"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.movimento);
        ASSERT_TRUE(lista.Locate(QStringLiteral("cxmvcod"), c.movimento));
        auto dialogo = std::make_unique<TFormExc>();
        dialogo->Origem = QStringLiteral("formlanccx");
        dialogo->Fonte = &fonte;
        dialogo->FormShow(dialogo.get());
        dialogo->EditMot->SetText(QStringLiteral("3"));
        dialogo->Memo1->SetText(QStringLiteral("LANCADO NO CAIXA ERRADO"));
        kv::ModalScript script;
        script.press("&OK");
        try {
            dialogo->ToolButton5Click(dialogo->ToolButton5);
        } catch (const EAbort &) {
            // The refusal was shown; the dialog stays for another try.
        }
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(noBanco("select string_agg(cxmvcod || cxmvsta, ' ' order by cxmvcod) from cxmv"), c.situacao);
    }
    EXPECT_EQ(noBanco("select cxmvtmecod || ' ' || cxmvsobs from cxmv join cxmvs on cxmvscxmvcod = cxmvcod and "
                      "cxmvscxmvsta = 'X'"),
              "3 LANCADO NO CAIXA ERRADO");
    // The caller's list was read again.
    ASSERT_TRUE(lista.Locate(QStringLiteral("cxmvcod"), 400));
    EXPECT_EQ(lista.FieldByName(QStringLiteral("cxmvsta"))->AsString(), "X");
}

} // namespace
