// The exclusion of an order through the deletion-reason dialog: the order
// marked excluded, the customer's last real order recomputed and the
// order's discount requests removed, all or nothing, also when two orders
// of one customer are excluded at once.

#include "core/TFormExc.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ExclusaoPedido.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/tests/ApoioEstacoes.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>


namespace {

// Each test starts from the constructor's rows and the inherited tdb, db and noBanco; lista and
// fonte play the calling screen, whose current row the dialog is given as the order to exclude.
struct ExclusaoPedido : ::testing::Test, kv::test::BancoDeTela {
    // A one-row list of pv by order code, carrying the company next to the code; its parameter 0
    // is set before each open.
    TQuery lista;
    TDataSource fonte;

    ExclusaoPedido()
    {
        // Company 10 and user 101 are the session's: the exclusions write user 101 into
        // pvaltusuparcod, and order 604 of company 20 never counts as customer 50's last order.
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        // Registers the order exclusion; the destructor withdraws it for both the "formpv" and
        // "formpvbalcao" origins, so no test leaves it registered for the next.
        kv::RegistraExclusaoPedido();
        // Party 102 is the other user of the hold and race cases; the refusals quote its
        // description after "usuário :".
        tdb.exec("insert into par (parcod, pardes) values (50, 'MERCADO AZUL'), (51, 'PADARIA SOL'), "
                 "(102, 'BETO OPERADOR')");
        // Both customers start with a last order the tests expect recomputed: 602 for customer 50
        // (601 once 602 is excluded) and 610 for customer 51 (0 once 610 is, having no other).
        tdb.exec("insert into cli (cliparcod, cliultpvcod) values (50, 602), (51, 610)");
        // Motive 3 is the one every exclusion here passes, by the dialog's motive field or as
        // ExcluiPedido's third argument, and it shows as the 3 in estado.
        tdb.exec("insert into tme (tmecod, tmedes, tmettme) values (3, 'DESISTENCIA', 'P')");
        // Customer 50: 601 (earlier, real), 602 (to exclude), 603 (later,
        // pending) and 604 in another company. Customer 51: only 610.
        tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvcbopcod) values "
                 "(10, 601, 'AA', 50, null), (10, 602, 'AA', 50, 77), (10, 603, 'AP', 50, null), "
                 "(20, 604, 'AA', 50, null), (10, 610, 'AA', 51, null)");
        // Requests 1 and 2 belong to 602 and must go with it; request 3 belongs to 601 and must
        // survive 602's exclusion.
        tdb.exec("insert into descpv (descpvcod, descpvpvcod, descpvtipo) values (1, 602, 'P'), (2, 602, 'I'), "
                 "(3, 601, 'P')");
        // Bound to db, with fonte over the query, so the dialog reaches the order through a data
        // source as it would from a screen.
        lista.SetDatabase(&db);
        lista.SQL.SetText(QStringLiteral("select pvcod, pvempparcod from pv where pvcod = :0"));
        fonte.SetDataSet(&lista);
    }
    // Undoes the registration and the session globals, which outlive the fixture object.
    ~ExclusaoPedido() override
    {
        kv::RetiraExclusao(QStringLiteral("formpv"));
        kv::RetiraExclusao(QStringLiteral("formpvbalcao"));
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // The order shown by the calling screen, excluded through the dialog.
    void excluiPelaTela(int pedido, const QString &observacao)
    {
        // Closed first so that setting the parameter and reopening reads the requested order
        // afresh.
        lista.Close();
        lista.Params[0].SetValue(pedido);
        lista.Open();
        TFormExc dialogo;
        dialogo.Origem = QStringLiteral("formpv");
        dialogo.Fonte = &fonte;
        // Motive code 3 and the observation typed as a user would; the observation ends up after
        // "EXCLUSAO DE PEDIDO - " in pvacao, single quotes included.
        dialogo.EditMot->SetText(QStringLiteral("3"));
        dialogo.Memo1->SetText(observacao);
        // Calls the confirm button's handler directly, with no sender; its message is answered by
        // the caller's ModalScript, and a failed exclusion reaches the caller as EAbort.
        dialogo.ToolButton5Click(nullptr);
    }
    // concat_ws skips nulls, so the parts shift with the state: untouched, 602 reads "AA|77|f"
    // (status, pvcbopcod 77, no change time); excluded, "EX|3|<action>|101|t", with motive 3, the
    // action text and user 101 and without the 77. Only company 10's row is read.
    QString estado(int pedido) const
    {
        return noBanco(QStringLiteral("select concat_ws('|', pvsta, pvtmecod, pvcbopcod, pvacao, pvaltusuparcod, "
                                      "pvalthorario is not null) from pv where pvcod = %1 and pvempparcod = 10")
                           .arg(pedido));
    }
    // Returns cliultpvcod as text, "0" meaning no last order.
    QString ultimo(int cliente) const
    {
        return noBanco(QStringLiteral("select cliultpvcod from cli where cliparcod = %1").arg(cliente));
    }
};

TEST_F(ExclusaoPedido, ExcludingSetsTheCustomersLastRealOrderAndRemovesTheRequests)
{
    {
        // The script answers the success message with OK and records it; section('\n', 1) drops
        // the message's first line and compares the rest.
        kv::ModalScript script;
        script.press("OK");
        excluiPelaTela(602, QStringLiteral("CLIENTE DESISTIU 'HOJE'"));
        EXPECT_EQ(script.last().text.section('\n', 1), QStringLiteral("Exclusão efetuada."));
    }
    EXPECT_EQ(estado(602), "EX|3|EXCLUSAO DE PEDIDO - CLIENTE DESISTIU 'HOJE'|101|t");
    // The later order is pending and the other company's is not his here.
    EXPECT_EQ(ultimo(50), "601");
    // Only request 3, of order 601, is left: 602's two requests went with it.
    EXPECT_EQ(noBanco("select string_agg(descpvcod::text, ',') from descpv"), "3");
    // The caller's list was read again.
    EXPECT_TRUE(lista.Active());

    // A second script, after the first one's block closed, answers the next exclusion's message.
    kv::ModalScript script;
    script.press("OK");
    excluiPelaTela(610, QStringLiteral("PEDIDO EM DUPLICIDADE"));
    // Customer 51's only order was 610, so with it excluded no real order is left and the field
    // reads 0.
    EXPECT_EQ(ultimo(51), "0");

    // An order that does not exist changes nothing.
    ExcluiPedido(999, 10, 3, QStringLiteral("NADA"));
    // Two excluded orders, 602 and 610; order 999 added none.
    EXPECT_EQ(noBanco("select count(*) from pv where pvsta = 'EX'"), "2");
}

TEST_F(ExclusaoPedido, AnExclusionReleasesExactlyTheOrdersReservationInItsOwnTransaction)
{
    // 602 holds 10 boxes of 12, 601 two: 144 reserved.
    tdb.exec("insert into est (estempparcod, estprocod, estqtde) values (10, 1, 1000);"
             "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtde, pviqtdeate, pviuvemult) values "
             "(10, 602, 1, 1, 10, 10, 12), (10, 601, 1, 1, 2, 2, 12);"
             "select f_tratar_reserva(10); select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    // 10 boxes of 12 for 602 plus 2 of 12 for 601: 120 + 24 = 144.
    EXPECT_EQ(noBanco("select estqtderes from est"), "144");
    EXPECT_EQ(ExcluiPedido(602, 10, 3, QStringLiteral("DESISTIU")), "");
    // Only 602's 120 were released, leaving 601's 24.
    EXPECT_EQ(noBanco("select estqtderes from est"), "24");
}

TEST_F(ExclusaoPedido, RefusedWhenInvoicedExcludedSeparatedWithoutTheRightOrHeldByAnotherLiveSession)
{
    const QString rejeitada = QStringLiteral("Exclusão Rejeitada. ");
    // Each case starts from 602 approved and unheld and applies its ajuste; an empty recusa means
    // the exclusion must go through. A hold refuses only while its holder is in usuonline: 102
    // online refuses, 102 gone lets it through, and the user's own hold (101) never refuses.
    const struct {
        const char *caso;
        const char *ajuste;  // the order (and the world) before the exclusion
        QString recusa;      // empty: excluded
        bool notaCancelada = false;  // the exclusion of an invoice's cancellation
    } casos[] = {
        {"approved", "", ""},
        {"invoiced", KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvcod = 602", rejeitada + "Pedido já foi Faturado."},
        {"already excluded", KV_CARGA_STATUS "update pv set pvsta = 'EX' where pvcod = 602", rejeitada + "Pedido já foi excluído."},
        {"in separation", KV_CARGA_STATUS "update pv set pvsta = 'MP' where pvcod = 602",
         rejeitada + "Pedido já foi Separado. Solicite ao supervisor a exclusão do pedido."},
        {"in separation, with the right",
         KV_CARGA_STATUS "update pv set pvsta = 'MP' where pvcod = 602; insert into privesp (privespusucod, privespacao) values (101, "
         "'ALTERAR_PEDIDO_MAPEADO')",
         ""},
        {"assembled", KV_CARGA_STATUS "update pv set pvsta = 'MT' where pvcod = 602",
         rejeitada + "Pedido já foi Carregado. Solicite ao supervisor a exclusão do pedido."},
        {"held by another user logged in",
         "update pv set pvusuparcodalterando = 102 where pvcod = 602; insert into usuonline (usuonlineempparcod, "
         "usuonlineusuparcod) values (10, 102)",
         rejeitada + "Pedido está sendo manipulado pelo usuário :BETO OPERADOR!"},
        {"held by the user himself", "update pv set pvusuparcodalterando = 101 where pvcod = 602", ""},
        // Refused for whoever holds it when the status is not what refuses.
        {"in separation, with the right, held by another user",
         KV_CARGA_STATUS "update pv set pvsta = 'MP', pvusuparcodalterando = 102 where pvcod = 602; insert into privesp (privespusucod, "
         "privespacao) values (101, 'ALTERAR_PEDIDO_MAPEADO'); insert into usuonline (usuonlineempparcod, "
         "usuonlineusuparcod) values (10, 102)",
         rejeitada + "Pedido está sendo manipulado pelo usuário :BETO OPERADOR!"},
        {"invoiced, its invoice being cancelled", KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvcod = 602", "", true},
        {"invoiced, its invoice being cancelled, held by another user",
         KV_CARGA_STATUS "update pv set pvsta = 'FT', pvusuparcodalterando = 102 where pvcod = 602; insert into usuonline "
         "(usuonlineempparcod, usuonlineusuparcod) values (10, 102)",
         rejeitada + "Pedido está sendo manipulado pelo usuário :BETO OPERADOR!", true},
        {"held by a session that is gone", "update pv set pvusuparcodalterando = 102 where pvcod = 602", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Resets 602 to approved, unheld, with pvtmecod 77 and as customer 50's last order, and
        // clears the rights and online users a previous case added, so each case sees only its own
        // ajuste.
        tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AA', pvusuparcodalterando = 0, pvtmecod = 77 where pvcod = 602; "
                 "update cli set cliultpvcod = 602 where cliparcod = 50; delete from privesp; delete from usuonline");
        // An empty ajuste is the plain approved case.
        if (*c.ajuste)
            tdb.exec(QString::fromLatin1(c.ajuste));
        // The state before, to prove a refusal wrote nothing to the order.
        const QString antes = estado(602);
        // Only the two invoice-cancellation cases pass the fifth argument as true; an invoiced
        // order then goes through unless another online user holds it.
        EXPECT_EQ(ExcluiPedido(602, 10, 3, QStringLiteral("MOTIVO"), c.notaCancelada), c.recusa);
        if (c.recusa.isEmpty()) {
            EXPECT_TRUE(estado(602).startsWith(QStringLiteral("EX|3|")));
            EXPECT_EQ(ultimo(50), "601");
        } else {
            // Nothing was written: the order, the customer and the requests.
            EXPECT_EQ(estado(602), antes);
            EXPECT_EQ(ultimo(50), "602");
            EXPECT_EQ(noBanco("select count(*) from descpv where descpvpvcod = 602"), "2");
        }
        // Puts back 602's two requests that a successful exclusion deleted, so the next refusal's
        // count of 2 holds.
        tdb.exec("delete from descpv; insert into descpv (descpvcod, descpvpvcod, descpvtipo) values (1, 602, 'P'), "
                 "(2, 602, 'I'), (3, 601, 'P')");
    }
}

TEST_F(ExclusaoPedido, ACounterOrderIsExcludedByTheCounterStatusesWhereItsMTIsAtTheCashDesk)
{
    const QString rejeitada = QStringLiteral("Exclusão Rejeitada. ");
    const QString pedir = QStringLiteral(". Solicite ao supervisor a exclusão do pedido.");
    // The order entry's refusal for statuses it no longer treats as open, followed by the status
    // code and a period.
    const QString naoDisponivel =
        rejeitada + QStringLiteral("Este pedido não está mais disponível para alteração.\r\nSituação atual: ");
    // For each status, both routes: counter (ExcluiPedidoBalcao) and order entry (ExcluiPedido).
    // MT is refused only by the order entry; CX and EP by both with different texts; MP by both
    // unless the user has the mapped-order right; FT by both, the counter adding the request to
    // the supervisor.
    const struct {
        const char *status;
        bool mapeado;           // the right to alter mapped orders
        QString balcao, outro;  // the refusal of the counter's and of the order entry's exclusion
    } casos[] = {
        {"MT", false, "", rejeitada + "Pedido já foi Carregado" + pedir},
        // At the cash desk or at the point-of-sale station the order is the
        // cashier's: neither exclusion takes it.
        {"CX", false, rejeitada + "Pedido já foi pro Caixa" + pedir, naoDisponivel + "CX."},
        {"EP", false, rejeitada + "Pedido já foi pro Caixa" + pedir, naoDisponivel + "EP."},
        {"MP", false, rejeitada + "Pedido já foi Separado" + pedir, rejeitada + "Pedido já foi Separado" + pedir},
        {"MP", true, "", ""},
        {"FT", false, rejeitada + "Pedido já foi Faturado" + pedir, rejeitada + "Pedido já foi Faturado."},
    };
    for (const auto &c : casos) {
        for (const bool balcao : {true, false}) {
            SCOPED_TRACE(std::string(c.status) + (c.mapeado ? " with the right" : "") + (balcao ? " counter" : ""));
            // Each pass resets the status and drops the right, since the previous pass may have
            // excluded 602 or granted the right.
            tdb.exec(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = '%1', pvtmecod = 77 where pvcod = 602; delete from privesp")
                         .arg(QLatin1String(c.status)));
            if (c.mapeado)
                tdb.exec("insert into privesp (privespusucod, privespacao) values (101, 'ALTERAR_PEDIDO_MAPEADO')");
            const QString antes = estado(602);
            const QString recusa = balcao ? ExcluiPedidoBalcao(602, 10, 3, QStringLiteral("MOTIVO"))
                                          : ExcluiPedido(602, 10, 3, QStringLiteral("MOTIVO"));
            EXPECT_EQ(recusa, balcao ? c.balcao : c.outro);
            // An empty refusal must have excluded with motive 3; any refusal must leave estado
            // untouched.
            if (recusa.isEmpty())
                EXPECT_TRUE(estado(602).startsWith(QStringLiteral("EX|3|")));
            else
                EXPECT_EQ(estado(602), antes);
        }
    }
}

TEST_F(ExclusaoPedido, AnExclusionRacingAFinalisationOrAnotherUsersChangeLetsExactlyOneWin)
{
    // User 102 is logged in on workstation B.
    tdb.exec("insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 102)");
    // The finalisation of the retail screen: "AA" to "FN", taking the order
    // for its invoicing.
    const auto finaliza = [] {
        // The finalisation as workstation B runs it: from AA to FN for user 102, taking the
        // order's mark; it yields whether the status changed.
        kv::MudancaStatusPedido m;
        m.empresa = 10;
        m.pedido = 602;
        m.statusCarregado = QStringLiteral("AA");
        m.status = QStringLiteral("FN");
        m.rotina = kv::RotinaStatusPedido::Finalizacao;
        m.usuario = 102;
        m.tomaMarca = true;
        return kv::MudaStatusPedido(m).mudou;
    };
    const QString manipulado = QStringLiteral("Exclusão Rejeitada. Pedido está sendo manipulado pelo usuário :BETO "
                                              "OPERADOR!");
    const struct {
        const char *caso;
        std::function<void()> estacaoB;
        const char *status;
    } casos[] = {
        {"finalised first", [&] { EXPECT_TRUE(finaliza()); }, "FN"},
        {"taken for a change first", [] { EXPECT_TRUE(kv::MarcaPedidoEmUso(10, 602, 102, true)); }, "AA"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Back to approved and unheld before each race.
        tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AA', pvusuparcodalterando = 0 where pvcod = 602");
        QString recusa;
        // B's step is the first function and A's exclusion the second; only A's refusal is kept.
        kv::test::DuasEstacoes(tdb, db, c.estacaoB, [&] { recusa = ExcluiPedido(602, 10, 3, QStringLiteral("A")); });
        EXPECT_EQ(recusa, manipulado);
        EXPECT_EQ(noBanco("select pvsta || '|' || pvusuparcodalterando from pv where pvcod = 602"),
                  QStringLiteral("%1|102").arg(QLatin1String(c.status)));
    }

    // Excluded first: the finalisation finds no approved order, and the
    // change takes the mark of an excluded order, which the screen then
    // refuses to change (its own test).
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AA', pvusuparcodalterando = 0 where pvcod = 602");
    // Starts true so the check below proves the finalisation ran and reported no change.
    bool finalizou = true;
    kv::test::DuasEstacoes(
        tdb, db, [] { EXPECT_EQ(ExcluiPedido(602, 10, 3, QStringLiteral("B")), ""); },
        [&] { finalizou = finaliza(); });
    EXPECT_FALSE(finalizou);
    // Excluded, and the mark never taken: the finalisation found no approved order.
    EXPECT_EQ(noBanco("select pvsta || '|' || pvusuparcodalterando from pv where pvcod = 602"), "EX|0");
}

TEST_F(ExclusaoPedido, AFailureInTheLastStepLeavesTheOrderAsItWas)
{
    // A trigger that raises on any delete from descpv makes the removal of the requests, the
    // exclusion's last step, fail.
    tdb.exec("create function f_falha() returns trigger language plpgsql as $$ begin raise exception 'falha'; end $$");
    tdb.exec("create trigger descpv_falha before delete on descpv for each row execute function f_falha()");
    kv::ModalScript script;
    script.press("OK");
    // The failure reaches the caller as EAbort after the problem message is answered.
    EXPECT_THROW(excluiPelaTela(602, QStringLiteral("CLIENTE DESISTIU DA COMPRA")), EAbort);
    EXPECT_EQ(script.last().text.section('\n', 1), QStringLiteral("Problema na exclusão!"));
    // All rolled back: the order as at the start, the customer's last order still 602, all three
    // requests, and no transaction left with an owner.
    EXPECT_EQ(estado(602), "AA|77|f");
    EXPECT_EQ(ultimo(50), "602");
    EXPECT_EQ(noBanco("select count(*) from descpv"), "3");
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

TEST_F(ExclusaoPedido, TwoOrdersOfOneCustomerExcludedAtOnceLeaveNoExcludedOrderAsHisLast)
{
    // Workstation B excludes 601 and has not committed; A excludes 602
    // meanwhile and must count B's exclusion.
    kv::test::DuasEstacoes(
        tdb, db, [] { ExcluiPedido(601, 10, 3, QStringLiteral("B")); },
        [] { ExcluiPedido(602, 10, 3, QStringLiteral("A")); });
    // 601 and 602 both excluded, 603 pending and 604 another company's: customer 50 has no real
    // order left, so 0; 601 here would mean A missed B's exclusion.
    EXPECT_EQ(ultimo(50), "0");
}

} // namespace
