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
        // Without a management account: out, and in by its direction.
        Movimento(202, 1, "BR", 0, "10", "2026-03-11");
        Movimento(206, 2, "BR", 0, "5", "2026-03-21");
        tdb.exec("update cxmv set cxmvtipo = 'C' where cxmvcod = 206");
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

TEST_F(TelaEstornoCaixa, ListsTheCompanysMovementsInEffectOfThePeriodAndRegister)
{
    EXPECT_EQ(form->DTPLanc1->Date(), QDate(2026, 3, 1));
    EXPECT_EQ(listados(""), "202D 200C 204C 206C 201D");
    EXPECT_TRUE(form->tbGravar->Enabled());
    EXPECT_EQ(listados("2"), "204C 206C 201D");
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
        EXPECT_EQ(linhas.join(' '), "204 206 201") << texto;
    }
    // A negative code (pasted) names no register: it lists nothing, never
    // every register.
    EXPECT_EQ(listados("-1"), "");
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
    EXPECT_EQ(form->Marcados(), (QList<int>{202, 200, 204, 206, 201}));
    kv::ModalScript script;
    script.press("&Sim").press("&OK");
    form->tbGravar->Click();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(corpo(script.shown()[0]), "Tem certeza que deseja estornar?");
    EXPECT_EQ(corpo(script.shown()[1]).replace(QLatin1String("\r"), QString()),
              "Número de lançamentos estornados: 4\nNão estornados:\n204: Exclusão Rejeitada. Caixa fechado.");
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
    EXPECT_EQ(noBanco("select count(*) from cxmvs where cxmvscxmvsta = 'X'"), "4");
}

// A movement without a management account is money in the register like
// any other: it is listed, signed by its direction, and its reversal gives
// back exactly what it put in or took out.
TEST_F(TelaEstornoCaixa, AMovementWithoutAnAccountIsReversedAndGivesBackExactlyItsMoney)
{
    const auto saldos = [this] {
        return noBanco("select string_agg(fretsaldocxcod || ':' || fretsaldovlsaldo, ' ' order by fretsaldocxcod) "
                       "from f_retornar_saldo_anterior('2026-04-01')");
    };
    // Register 1: 80 in, 10 out; register 2: 15 in, 5 in, 30 out.
    EXPECT_EQ(saldos(), "1:70 2:-10 3:10");
    listados("");
    TQuery &q = form->QueryCxmv;
    for (const int codigo : {202, 206}) {
        ASSERT_TRUE(q.Locate(QStringLiteral("cxmvcod"), codigo)) << codigo;
        form->DBGrid1->OnDblClick(form->DBGrid1);
    }
    ASSERT_EQ(form->Marcados(), (QList<int>{202, 206}));
    EXPECT_EQ(respondendo({"&Sim", "&OK"}, [this] { form->tbGravar->Click(); }).value(1),
              "Número de lançamentos estornados: 2");
    EXPECT_EQ(noBanco("select string_agg(cxmvcod || cxmvsta, ' ' order by cxmvcod) from cxmv where cxmvsta = 'X' "
                      "or cxmvcod in (202, 206)"),
              "202X 205X 206X");
    // The 10 taken out comes back to register 1, the 5 put in leaves
    // register 2; nothing else moves.
    EXPECT_EQ(saldos(), "1:80 2:-15 3:10");
    EXPECT_EQ(noBanco("select string_agg(cxmvscxmvsta || ':' || (cxmvsdhf is null), ' ' order by cxmvsdhi) from "
                      "cxmvs where cxmvscxmvcod = 206"),
              "B:false X:true");
}

// A failure in the middle of one movement's reversal leaves that movement as
// it was (status and history) while the others go on; once the cause is
// gone, "Gravar" again reverses it as a first attempt would.
TEST_F(TelaEstornoCaixa, AFailureInTheMiddleLeavesTheMovementWholeAndGravarAgainReversesIt)
{
    tdb.exec("create function falha_historico() returns trigger language plpgsql as $$ begin "
             "if new.cxmvscxmvcod = 201 then raise exception 'disco cheio'; end if; return new; end $$;"
             "create trigger falha_historico before insert on cxmvs for each row execute function falha_historico()");
    listados("2");
    TQuery &q = form->QueryCxmv;
    for (const int codigo : {206, 201}) {
        ASSERT_TRUE(q.Locate(QStringLiteral("cxmvcod"), codigo)) << codigo;
        form->DBGrid1->OnDblClick(form->DBGrid1);
    }
    const QString antes = noBanco("select string_agg(cxmvscxmvsta || ':' || (cxmvsdhf is null), ' ') from cxmvs "
                                  "where cxmvscxmvcod = 201");
    const QStringList primeira = respondendo({"&Sim", "&OK"}, [this] { form->tbGravar->Click(); });
    ASSERT_EQ(primeira.size(), 2);
    EXPECT_TRUE(primeira[1].startsWith("Número de lançamentos estornados: 1\nNão estornados:\n201: ")) << primeira[1].toStdString();
    EXPECT_TRUE(primeira[1].contains("disco cheio")) << primeira[1].toStdString();
    EXPECT_EQ(noBanco("select string_agg(cxmvcod || cxmvsta || coalesce(cxmvfunparcod, 0), ' ' order by cxmvcod) "
                      "from cxmv where cxmvcod in (201, 206)"),
              "201B0 206X101");
    EXPECT_EQ(noBanco("select string_agg(cxmvscxmvsta || ':' || (cxmvsdhf is null), ' ') from cxmvs where "
                      "cxmvscxmvcod = 201"),
              antes);

    // The marks stay; the cause removed, the same "Gravar" reverses 201 and
    // says why 206 is not reversed twice.
    tdb.exec("drop trigger falha_historico on cxmvs");
    EXPECT_EQ(respondendo({"&Sim", "&OK"}, [this] { form->tbGravar->Click(); }).value(1),
              "Número de lançamentos estornados: 1\nNão estornados:\n206: Exclusão Rejeitada. Movimento já estornado.");
    EXPECT_EQ(noBanco("select string_agg(cxmvscxmvsta || ':' || (cxmvsdhf is null), ' ' order by cxmvsdhi) from "
                      "cxmvs where cxmvscxmvcod = 201"),
              "B:false X:true");
}

// Another workstation reverses a listed movement while this screen is
// open: "Gravar" waits for its lock, then refuses with the rule's message
// and writes no second reversal.
TEST_F(TelaEstornoCaixa, AMovementReversedByAnotherWorkstationMeanwhileIsRefused)
{
    listados("1");
    form->DBGrid1->OnTitleClick(form->DBGrid1->Columns(0));
    ASSERT_EQ(form->Marcados(), (QList<int>{202, 200}));
    kv::test::SegundaEstacao b(*this);
    b.emB([] { TServicoEstornoLancamentoMovCaixa().Estornar(10, 202, QStringLiteral("ESTACAO B"), 0); });
    QStringList mensagens;
    EXPECT_EQ(b.emAEnquantoBTermina([&] { mensagens = respondendo({"&Sim", "&OK"}, [this] { form->tbGravar->Click(); }); }),
              "");
    EXPECT_EQ(mensagens.value(1),
              "Número de lançamentos estornados: 1\nNão estornados:\n202: Exclusão Rejeitada. Movimento já estornado.");
    EXPECT_EQ(noBanco("select string_agg(cxmvsobs, ',') from cxmvs where cxmvscxmvcod = 202 and cxmvscxmvsta = 'X'"),
              "ESTACAO B");
    EXPECT_EQ(noBanco("select cxmvsta from cxmv where cxmvcod = 200"), "X");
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
