// The bulk reversal screen: what it lists, and the marked movements
// reversed one by one, those on a closed day refused.

#include "finance/cash/TFormEstornoCaixa.h"
#include "finance/cash/TServicoEstornoLancamentoMovCaixa.h"
#include "finance/cash/TransferenciaCaixa.h"

#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TelaEstornoCaixa : ::testing::Test, kv::test::BancoCaixa {
    std::unique_ptr<TFormEstornoCaixa> form;

    TelaEstornoCaixa()
    {
        Movimento(200, 1, "BR", 1, "80", "2026-03-12");
        Movimento(201, 2, "BP", 2, "30", "2026-03-22");
        Movimento(202, 1, "BR", 0, "10", "2026-03-12");  // no management account
        Movimento(203, 3, "BR", 1, "10", "2026-03-12", 20);  // another company
        Movimento(204, 2, "BR", 1, "15", "2026-03-15");  // on register 2's closed days
        Movimento(205, 1, "BR", 1, "10", "2026-03-12");
        tdb.exec("update cxmv set cxmvsta = 'X' where cxmvcod = 205");
        form = std::make_unique<TFormEstornoCaixa>();
        kv::test::showActive(form.get());
        form->DTPLanc1->SetDate(QDate(2026, 3, 1));
        form->DTPLanc2->SetDate(QDate(2026, 3, 31));
    }
    QString listados(const char *caixa)
    {
        form->EditCxCod->SetText(QString::fromLatin1(caixa));
        form->tbSelecionar->Click();
        QStringList linhas;
        TQuery &q = form->QueryCxmv;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.FieldByName(QStringLiteral("cxmvcod"))->AsString() + q.FieldByName(QStringLiteral("tipo"))->AsString();
        return linhas.join(' ');
    }
    QString situacao() const
    {
        return noBanco("select string_agg(cxmvcod || cxmvsta, ' ' order by cxmvcod) from cxmv where cxmvcod in "
                       "(200, 201, 204)");
    }
};

TEST_F(TelaEstornoCaixa, ListsTheCompanysMovementsInEffectWithAnAccountOfThePeriodAndRegister)
{
    EXPECT_EQ(form->DTPLanc1->Date(), QDate(2026, 3, 1));
    EXPECT_EQ(listados(""), "200C 204C 201D");
    EXPECT_TRUE(form->tbGravar->Enabled());
    EXPECT_EQ(listados("2"), "204C 201D");
    // A register typed that is no whole number is refused by the screen,
    // its field focused, never taken as "any register": the list stays.
    for (const char *texto : {"1,2", "1 or 1=1"}) {
        form->EditCxCod->SetFocus();
        form->EditCxCod->selectAll();
        // The code field lets digits and a comma through the keys; a text
        // with letters can only arrive pasted.
        if (QString::fromLatin1(texto).contains(QLatin1Char(' ')))
            form->EditCxCod->SetText(QString::fromLatin1(texto));
        else
            kv::test::type(QString::fromLatin1(texto));
        kv::ModalScript script;
        script.press("OK");
        form->tbSelecionar->Click();
        ASSERT_EQ(script.shown().size(), 1u) << texto;
        EXPECT_EQ(script.last().text.section('\n', 1), "Valor inválido para o campo \"Caixa\".") << texto;
        EXPECT_EQ(form->focusWidget(), form->EditCxCod) << texto;
        QStringList linhas;
        TQuery &q = form->QueryCxmv;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.FieldByName(QStringLiteral("cxmvcod"))->AsString();
        EXPECT_EQ(linhas.join(' '), "204 201") << texto;
    }
    form->DTPLanc1->SetDate(QDate(2026, 3, 13));
    EXPECT_EQ(listados("1"), "");
    EXPECT_FALSE(form->tbGravar->Enabled());
    EXPECT_TRUE(form->DBGrid1->ReadOnly());
}

TEST_F(TelaEstornoCaixa, NothingMarkedChangesNothing)
{
    listados("");
    kv::ModalScript script;
    script.press("&OK");
    form->tbGravar->Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].flags, 8);
    EXPECT_EQ(corpo(script.shown()[0]), "Nenhum título marcado para estornar.");
    EXPECT_EQ(situacao(), "200B 201B 204B");
    EXPECT_FALSE(form->QueryCxmv.Filtered());
}

TEST_F(TelaEstornoCaixa, TheMarkedAreReversedEachOnItsOwnAndAClosedDayIsRefused)
{
    listados("");
    // Every row marked from the mark column's title.
    form->DBGrid1->OnTitleClick(form->DBGrid1->Columns(0));
    EXPECT_EQ(form->Marcados(), (QList<int>{200, 204, 201}));
    kv::ModalScript script;
    script.press("&Sim").press("&OK");
    form->tbGravar->Click();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(corpo(script.shown()[0]), "Tem certeza que deseja estornar?");
    EXPECT_EQ(corpo(script.shown()[1]).replace(QLatin1String("\r"), QString()),
              "Número de lançamentos estornados: 2\nNão estornados:\n204: Exclusão Rejeitada. Caixa fechado.");
    EXPECT_EQ(situacao(), "200X 201X 204B");
    EXPECT_EQ(noBanco("select cxmvfunparcod || ' ' || (cxmvdsis is not null) from cxmv where cxmvcod = 200"),
              "101 true");
    // The interval in effect ends where the reversal's begins.
    EXPECT_EQ(noBanco("select string_agg(cxmvscxmvsta || ':' || cxmvsobs || ':' || (cxmvsdhf is null), ' ' order by "
                      "cxmvsdhi) from cxmvs where cxmvscxmvcod = 200"),
              "B:Lancamento no Caixa:false X:Estorno:true");
    EXPECT_FALSE(form->QueryCxmv.Filtered());

    // Marked again, the reversed ones are refused and keep one reversal.
    script.press("&Sim").press("&OK");
    form->tbGravar->Click();
    EXPECT_TRUE(corpo(script.last()).startsWith(QStringLiteral("Número de lançamentos estornados: 0")));
    EXPECT_EQ(noBanco("select count(*) from cxmvs where cxmvscxmvsta = 'X'"), "2");
}

// A transfer written by the transfer screen's rule, from register 1 to
// register 2: reversing either half, in bulk or with a reason, takes the
// other along, so no register keeps money the other gave back.
TEST_F(TelaEstornoCaixa, EitherHalfOfATransferReversesBothHalves)
{
    const auto transfere = [this] {
        kv::TransferenciaCaixa t;
        t.origem = 1;
        t.destino = 2;
        t.contaDebito = 4;
        t.contaCredito = 3;
        t.valor = kv::Decimal::fromString(QStringLiteral("70"));
        t.conciliacaoDebito = t.conciliacaoCredito = QDateTime(QDate(2026, 3, 25), QTime(9, 0));
        const int dono = 0;
        kv::GravaTransferencia(t, &dono);
        // The last transfer's halves, by the transfer type and their side.
        const auto metade = [this](const char *tipo) {
            return noBanco(QStringLiteral("select max(cxmvcod) from cxmv join tcxmv on tcxmvcod = cxmvtcxmvcod and "
                                          "tcxmvsigla = 'TR' where cxmvtipo = '%1'")
                               .arg(QLatin1String(tipo)))
                .toInt();
        };
        return std::pair{metade("D"), metade("C")};
    };
    const auto situacao = [this](std::pair<int, int> p) {
        return noBanco(QStringLiteral("select string_agg(cxmvsta, '' order by cxmvcod) from cxmv where cxmvcod in (%1, %2)")
                           .arg(p.first)
                           .arg(p.second));
    };

    // The credit half marked alone in the bulk screen.
    const auto primeira = transfere();
    form->DTPLanc2->SetDate(QDate::currentDate().addDays(1));
    listados("2");
    TQuery &q = form->QueryCxmv;
    ASSERT_TRUE(q.Locate(QStringLiteral("cxmvcod"), primeira.second));
    form->DBGrid1->OnDblClick(form->DBGrid1);
    ASSERT_EQ(form->Marcados(), QList<int>({primeira.second}));
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        form->tbGravar->Click();
        EXPECT_EQ(corpo(script.last()), "Número de lançamentos estornados: 2") << corpo(script.last()).toStdString();
    }
    EXPECT_EQ(situacao(primeira), "XX");

    // The debit half with a reason.
    const auto segunda = transfere();
    TServicoEstornoLancamentoMovCaixa().Estornar(10, segunda.first, QStringLiteral("ERRO"), 0);
    EXPECT_EQ(situacao(segunda), "XX");
    EXPECT_EQ(noBanco(QStringLiteral("select cxmvsobs from cxmvs where cxmvscxmvcod = %1 and cxmvscxmvsta = 'X'")
                          .arg(segunda.second)),
              QStringLiteral("ERRO Estornado automaticamente pelo estorno do movimento: %1").arg(segunda.first));
}

} // namespace
