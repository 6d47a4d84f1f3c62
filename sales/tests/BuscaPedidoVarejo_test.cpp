// Finding and deleting orders in the retail and approval screens: which
// orders each screen's search lists by channel, status and the company's
// settings; the sub-total and discount shown after a retail search; the
// deletion refused while another workstation holds the order, and through
// the exclusion dialog otherwise.

#include "core/SqlHelpers.h"
#include "core/TFormExc.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/BuscaPedidoVarejo.h"
#include "sales/orders/ExclusaoPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/tests/ApoioVendaVarejo.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::test::dv;

// Ten orders of company 10 (101 to 110) and order 111 of company 20, all held by nobody, with
// customers 50 and 51 and representatives 60 and 101. Every listing of company 10 must leave 111
// out, and the representative filter can set 102 and 104 apart from the rest.
struct BuscaPedidoVarejo : ::testing::Test, kv::test::BancoVendaVarejo {
    BuscaPedidoVarejo()
    {
        // Orders of company 10 by code: channel, status and representative;
        // 120 is of company 20 under a code of company 10's range.
        tdb.exec("insert into pv (pvempparcod, pvcod, pvca, pvsta, pvcliparcod, pvparcod, pvopnfcod, pvvt, "
                 "pvusuparcodalterando) values "
                 "(10, 101, 'BL', 'AP', 50, 60, 211, 10, 0), (10, 102, 'BL', 'AA', 50, 101, 211, 20, 0), "
                 "(10, 103, 'BL', 'EP', 51, 60, 211, 30, 0), (10, 104, 'BL', 'MP', 50, 101, 211, 40, 0), "
                 "(10, 105, 'BL', 'FT', 50, 60, 211, 50, 0), (10, 106, 'TA', 'AP', 50, 60, 211, 60, 0), "
                 "(10, 107, 'TP', 'AA', 51, 60, 211, 70, 0), (10, 108, 'AV', 'MP', 50, 60, 211, 80, 0), "
                 "(10, 109, 'FV', 'AP', 50, 60, 211, 90, 0), (10, 110, 'CC', 'RJ', 50, 60, 211, 95, 0), "
                 "(20, 111, 'BL', 'AP', 50, 60, 211, 99, 0)");
    }
    // Runs the search statement of the retail screen (aprovacao false) or the approval screen for
    // company 10 and binds padrao as the typed code. It joins the first column of each row in the
    // order the statement returns them, and no rows gives the empty string. The default "%" lets
    // every code through, so only channel, status and settings decide.
    QString lista(bool aprovacao, const QString &padrao = QStringLiteral("%"), int funcionario = 101)
    {
        const auto q = AbreConsulta(kv::SQLBuscaPedidoPV(aprovacao, 10, funcionario), padrao);
        QStringList codigos;
        for (; !q->Eof(); q->Next())
            codigos << q->Fields()[0]->AsString();
        return codigos.join(u',');
    }
};

TEST_F(BuscaPedidoVarejo, EachScreenListsItsChannelsAndStatuses)
{
    // Before each listing, configura writes both settings that the case depends on, so no case
    // inherits a setting from the case before it.
    const struct Caso {
        const char *nome;
        bool aprovacao;
        const char *conf;
        int funcionario;
        const char *esperado;
    } casos[] = {
        {"retail: BL in AP, AA, EP", false, "confmappv = 'N', confvenvispedoutven = 'S'", 101, "101,102,103"},
        {"retail: in separation too", false, "confmappv = 'S', confvenvispedoutven = 'S'", 101, "101,102,103,104"},
        {"retail: a representative sees his own", false, "confmappv = 'S', confvenvispedoutven = 'N'", 101,
         "102,104"},
        {"retail: a user who is no representative sees all", false, "confmappv = 'N', confvenvispedoutven = 'N'",
         70, "101,102,103"},
        {"approval: the configured statuses", true, "confpvstadisp = '''AP'',''AA''', conf_per_alt_pv_map = 'N'",
         101, "101,102,106,107"},
        {"approval: in separation too", true, "confpvstadisp = '''AP'',''AA''', conf_per_alt_pv_map = 'S'", 101,
         "101,102,104,106,107,108"},
        {"approval: rejected configured", true, "confpvstadisp = '''RJ''', conf_per_alt_pv_map = 'N'", 101, "110"},
        {"approval: nothing configured lists nothing", true, "confpvstadisp = null, conf_per_alt_pv_map = 'N'", 101,
         ""},
        {"approval: a setting that is no list of codes", true,
         "confpvstadisp = $$'AP', 'X') or true --'$$, conf_per_alt_pv_map = 'N'", 101, "101,106"},
    };
    // Retail lists only channel BL: 101 to 103 by status, 104 (MP) only when confmappv is 'S', and
    // never 105 (FT). With confvenvispedoutven 'N', employee 101 sees only the orders where he is
    // the representative (102, 104), while 70 still sees all. Approval lists the confpvstadisp
    // statuses on channels BL, TA, TP, AV and CC, but never 109 (FV). The text with a parenthesis
    // and "or true" still gives only the AP orders 101 and 106.
    for (const Caso &caso : casos) {
        configura(caso.conf);
        EXPECT_EQ(lista(caso.aprovacao, QStringLiteral("%"), caso.funcionario), caso.esperado) << caso.nome;
    }
    // Neither the listings nor the settings added or removed an order.
    EXPECT_EQ(noBanco("select count(*) from pv"), "11");
    // The typed part of the code is a bound pattern.
    configura("confmappv = 'S', confvenvispedoutven = 'S'");
    // With both retail settings on, "%3" keeps only the code among 101 to 104 that ends in 3.
    EXPECT_EQ(lista(false, QStringLiteral("%3")), "103");
    // A pattern made of quotes and "or" matches no code, because it is compared as a bound value.
    EXPECT_EQ(lista(false, QStringLiteral("' or ''='")), "");
}

TEST_F(BuscaPedidoVarejo, SubtotalAndDiscountShownAfterARetailSearch)
{
    // Order 101 of company 20 shares its code with company 10's order. Its 100 × 10 item must stay
    // out of the subtotal of company 10's order.
    tdb.exec("insert into pv (pvempparcod, pvcod, pvca, pvsta) values (20, 101, 'BL', 'AA')");
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde, pviqtdeate, pvivv) values "
             "(10, 101, 1, 101, 3, 1, 10), (10, 101, 2, 201, 2, 2, 5), (20, 101, 1, 101, 100, 100, 10)");
    // A reserving status counts the served quantities, any other the ordered.
    EXPECT_EQ(kv::SubtotalPedidoPV(101, 10, QStringLiteral("AA")), dv("20"));
    // Under AA the served quantities give 1 × 10 + 2 × 5 = 20. Under AP the ordered quantities
    // give 3 × 10 + 2 × 5 = 40.
    EXPECT_EQ(kv::SubtotalPedidoPV(101, 10, QStringLiteral("AP")), dv("40"));
    // An order code without items sums to 0.
    EXPECT_EQ(kv::SubtotalPedidoPV(102, 10, QStringLiteral("AP")), dv("0"));
    // 36 against 40 is 4 less out of 40, which is shown as "10".
    EXPECT_EQ(kv::PercentualDescontoBuscaPV(dv("36"), dv("40")), "10");
    EXPECT_EQ(kv::PercentualDescontoBuscaPV(dv("18.7"), dv("20")), "6");  // 6.5 without decimals, to even
    // With both totals zero the result is "0" and nothing is divided by zero.
    EXPECT_EQ(kv::PercentualDescontoBuscaPV(dv("0"), dv("0")), "0");
    // These are the statuses that get a row colour, in this order.
    EXPECT_EQ(kv::StatusCoresBuscaPV(), (QStringList{"AP", "CA", "AA"}));
}

TEST_F(BuscaPedidoVarejo, DeletionRefusedWhileHeldAndOtherwiseThroughTheDialog)
{
    // Registers the exclusion dialogs. The test ends by withdrawing both origins so that other
    // tests start without them.
    kv::RegistraExclusaoPedido();
    // Reason 3 is the one the dialog is filled with further down.
    tdb.exec("insert into tme (tmecod, tmedes, tmettme) values (3, 'DESISTENCIA', 'P')");
    kv::test::PedidoEmCache pedido(db);
    // Order 101 of company 10 is opened through the test's own connection db.
    pedido.abre(101);

    // Another workstation holds the order: refused, naming its user.
    {
        // A second session on the same database, so the order is marked by a session other than
        // the test's own.
        TDatabase outra;
        outra.SetConnectionString(tdb.conninfo());
        outra.Open();
        // vuzov points at the second session only while order 101 is marked for user 60. It is
        // then set back to db for every later call.
        vuzov = &outra;
        ASSERT_TRUE(kv::MarcaPedidoEmUso(10, 101, 60, false));
        vuzov = &db;
    }
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // The refusal returns false without opening the exclusion dialog.
        EXPECT_FALSE(kv::ExcluiPedidoPV(nullptr, &pedido.DsPV));
        ASSERT_EQ(script.shown().size(), 1u);
        // The message text after its first line names user 60 by name.
        EXPECT_EQ(script.last().text.section(u'\n', 1),
                  "Exclusão Rejeitada. Pedido está sendo manipulado pelo usuário :RCA SESSENTA!");
        EXPECT_EQ(script.last().flags, 8);
    }
    // Frees the order in the database for the blocks that follow.
    tdb.exec("update pv set pvusuparcodalterando = 0");

    // Free: the dialog of origin "formpv"; cancelling it still reads the
    // order again.
    {
        // Reopening reads the freed order. pvvt changes only afterwards, so the cache keeps 10
        // until the order is read again.
        pedido.QueryPV.Close();
        pedido.QueryPV.Open();
        tdb.exec("update pv set pvvt = 11 where pvcod = 101 and pvempparcod = 10");
        kv::ModalScript script;
        script.with<TFormExc>([&](TFormExc &d) {
            EXPECT_EQ(d.Origem, "formpv");
            EXPECT_EQ(d.Fonte, &pedido.DsPV);
            d.done(mrCancel);
        });
        // Returns true because the dialog opened, even though it was cancelled. pvvt 11 shows the
        // order was read again, and status AP shows that nothing was excluded.
        EXPECT_TRUE(kv::ExcluiPedidoPV(nullptr, &pedido.DsPV));
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(pedido.valor("pvvt"), dv("11"));
        EXPECT_EQ(pedido.campo("pvsta"), "AP");
    }
    // Excluded through the dialog: the order shows its new status.
    {
        kv::ModalScript script;
        script.with<TFormExc>([](TFormExc &d) {
            d.EditMot->SetText(QStringLiteral("3"));
            d.Memo1->SetText(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
            // Confirms the exclusion with reason 3 and its text.
            d.ToolButton5Click(nullptr);
        });
        // OK answers the message shown after the exclusion.
        script.press(QStringLiteral("&OK"));
        EXPECT_TRUE(kv::ExcluiPedidoPV(nullptr, &pedido.DsPV));
        EXPECT_EQ(pedido.campo("pvsta"), "EX");
    }
    kv::RetiraExclusao(QStringLiteral("formpv"));
    kv::RetiraExclusao(QStringLiteral("formpvbalcao"));
}

TEST_F(BuscaPedidoVarejo, DeletionSaysBeforeTheDialogWhatTheExclusionWouldRefuse)
{
    kv::RegistraExclusaoPedido();
    kv::test::PedidoEmCache pedido(db);
    // Every refusal starts with this text, and each case supplies the rest.
    const QString rejeitada = QStringLiteral("Exclusão Rejeitada. ");
    const struct {
        const char *caso;
        const char *ajuste;
        QString recusa;  // empty: the dialog opens
    } casos[] = {
        {"invoiced", KV_CARGA_STATUS "update pv set pvsta = 'FT'", rejeitada + "Pedido já foi Faturado."},
        {"excluded", KV_CARGA_STATUS "update pv set pvsta = 'EX'", rejeitada + "Pedido já foi excluído."},
        {"in separation, without the right", KV_CARGA_STATUS "update pv set pvsta = 'MP'",
         rejeitada + "Pedido já foi Separado. Solicite ao supervisor a exclusão do pedido."},
        {"in separation, with the right",
         KV_CARGA_STATUS "update pv set pvsta = 'MP'; insert into privesp (privespusucod, privespacao) values (101, "
         "'ALTERAR_PEDIDO_MAPEADO')",
         ""},
        {"assembled, without the right", KV_CARGA_STATUS "update pv set pvsta = 'MT'",
         rejeitada + "Pedido já foi Carregado. Solicite ao supervisor a exclusão do pedido."},
        {"held by the user himself", "update pv set pvusuparcodalterando = 101", ""},
        {"held by a session that is gone",
         "update pv set pvusuparcodalterando = 60; delete from usuonline where usuonlineusuparcod = 60", ""},
    };
    // An order held by user 101 himself, or by user 60 with no usuonline row, still opens the
    // dialog. MP opens it only when user 101 holds ALTERAR_PEDIDO_MAPEADO, and MT is refused.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // All cases share order 101, so each one first resets it to AP, held by nobody, with no
        // special rights.
        tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AP', pvusuparcodalterando = 0; delete from privesp");
        tdb.exec(QString::fromLatin1(c.ajuste));
        // The order is reopened after the change, so the cache holds the status and holder that
        // the check reads.
        pedido.abre(101);
        kv::ModalScript script;
        if (c.recusa.isEmpty())
            script.with<TFormExc>([](TFormExc &d) { d.done(mrCancel); });
        else
            script.press(QStringLiteral("&OK"));
        // True exactly when the dialog opened: a cancelled dialog still counts, and a refusal
        // never does.
        EXPECT_EQ(kv::ExcluiPedidoPV(nullptr, &pedido.DsPV), c.recusa.isEmpty());
        // One modal either way, since a refusal never goes on to the dialog.
        ASSERT_EQ(script.shown().size(), 1u);
        if (!c.recusa.isEmpty())
            EXPECT_EQ(script.last().text.section(u'\n', 1), c.recusa);
    }
    kv::RetiraExclusao(QStringLiteral("formpv"));
    kv::RetiraExclusao(QStringLiteral("formpvbalcao"));
}

} // namespace
