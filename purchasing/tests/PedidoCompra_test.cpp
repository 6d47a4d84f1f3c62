// The purchase order's rules without the window: a new order with the
// supplier's defaults, its lines and the plan's instalments saved in one
// transaction (number, status, quantities on order, the columns the entry
// from purchase orders reads); the refusals of the save; the instalment
// checks and the typed panel; a failure inside the save; deletion; and two
// workstations saving or receiving at once.

#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "purchasing/orders/PedidoCompra.h"
#include "purchasing/orders/TDMPC.h"
#include "purchasing/tests/ApoioPedidoCompra.h"
#include "registers/RotinasCadastros.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::Decimal;

// Exercises the purchase order's rules through PedidoCompra over a TDMPC data module, without its
// window. RegrasPedidoCompra opens an empty order list and builds new orders for supplier 20 under
// operation 1 with kv::GravarItem lines. It reads results back both from the tables and from the
// QueryPCPg cache. Most tests call Novo or Alterar, then GerarParcelas or GravarParcela, then
// Gravar, with a ModalScript answering the dialogs. DuasEstacoesPedidoCompra adds a second
// connection that keeps a transaction open while this one saves or deletes, and a helper thread
// commits it once a lock waiter appears.
QString corpo(const kv::ShownDialog &d)
{
    // Keeps every line after the first; a text with no line break gives an empty string.
    return d.text.section(QLatin1Char('\n'), 1);
}

struct RegrasPedidoCompra : ::testing::Test, kv::test::BancoPedidoCompra {
    // dm is declared before pedido, so it is built first and already exists when pedido is given
    // it.
    TDMPC dm{nullptr};
    kv::PedidoCompra pedido{dm};

    RegrasPedidoCompra() { abre(0); }
    // Reopens QueryPC with its own SQL and the given code. abre(0) is also used to start over
    // after the tables are emptied.
    void abre(int codigo) { kv::AbreComValores(dm.QueryPC, dm.QueryPC.SQL.Text(), {codigo}); }
    TField *campo(const char *nome) const { return dm.QueryPC.FieldByName(QString::fromLatin1(nome)); }
    QString valor(const char *sql) const { return tdb.scalar(QString::fromUtf8(sql)); }
    // A new order of Alimentos under operation 1 with his defaults and the
    // given lines.
    void novo(std::initializer_list<kv::ItemPedido> itens)
    {
        pedido.Novo();
        campo("pcforparcod")->SetAsInteger(20);
        campo("pcopnfcod")->SetAsInteger(1);
        pedido.CarregarPadroesFornecedor();
        for (const kv::ItemPedido &i : itens)
            kv::GravarItem(dm, i);
    }
    // A saved order of 120,00 in three instalments: the plan's first of
    // 60,00 on 15/07, 50,00 on 14/08 and 10,00 on 01/07 typed.
    void gravaTresParcelas()
    {
        novo({arroz()});
        // The plan turns 120 into 60 + 60. The two GravarParcela calls then set number 2 to 50 and
        // add 10 as number 3, so the total is still 120.
        pedido.GerarParcelas(QStringLiteral("DEPOSITO"));
        pedido.GravarParcela(2, 2, QStringLiteral("DEPOSITO"), QDate(2026, 8, 14), Decimal(50));
        pedido.GravarParcela(3, 1, QStringLiteral("BOLETO"), QDate(2026, 7, 1), Decimal(10));
        kv::ModalScript script;
        ASSERT_TRUE(pedido.Gravar(QString(), QStringLiteral("DEPOSITO")));
    }
    // The message of the save's refusal; empty when it saved.
    QString gravaRecusando()
    {
        try {
            pedido.Gravar(QString(), QStringLiteral("DEPOSITO"));
        } catch (const Exception &e) {
            return e.Message();
        }
        return {};
    }
    // Reads the stored instalments from pcpg as "number dd/MM value", ordered by number, with
    // values as the database prints them, e.g. 60 rather than 60,00.
    QString parcelas() const
    {
        return tdb.scalar("select string_agg(pcpgcod || ' ' || to_char(pcpgdtvenc, 'DD/MM') || ' ' || pcpgvl, '; ' "
                          "order by pcpgcod) from pcpg");
    }
    // Reads the same from the cache, with values formatted to two decimals. The lines are sorted
    // as text, which matches numeric order only while the numbers stay single-digit.
    QString parcelasCache()
    {
        QStringList s;
        for (dm.QueryPCPg.First(); !dm.QueryPCPg.Eof(); dm.QueryPCPg.Next())
            s << QStringLiteral("%1 %2 %3")
                     .arg(dm.QueryPCPg.FieldByName(QStringLiteral("pcpgcod"))->AsInteger())
                     .arg(dm.QueryPCPg.FieldByName(QStringLiteral("pcpgdtvenc"))->AsDate().toString(u"dd/MM"),
                          dm.QueryPCPg.FieldByName(QStringLiteral("pcpgvl"))->AsDecimal().format(u"0.00"));
        s.sort();
        return s.join(u"; ");
    }
};

TEST_F(RegrasPedidoCompra, ANewOrderTakesTheSuppliersDefaultsItsLinesAndThePlansInstalmentsAndSavesOnce)
{
    pedido.Novo();
    EXPECT_EQ(dm.QueryPC.State(), dsInsert);
    EXPECT_EQ(campo("pccod")->AsInteger(), 0);
    EXPECT_EQ(campo("pcsta")->AsString(), "AA");
    EXPECT_EQ(campo("pctipofrete")->AsString(), "F");
    EXPECT_EQ(campo("pcempparcod")->AsInteger(), 10);
    EXPECT_EQ(campo("pccadusuparcod")->AsInteger(), 101);
    EXPECT_EQ(campo("pccadhorario")->AsDateTime(), QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    EXPECT_EQ(campo("pcdtprog")->AsDate(), QDate(2026, 6, 15));
    EXPECT_EQ(campo("pesototal")->AsDecimal(), Decimal());

    campo("pcforparcod")->SetAsInteger(20);
    campo("pcopnfcod")->SetAsInteger(1);
    EXPECT_TRUE(pedido.CarregarPadroesFornecedor());
    EXPECT_EQ(campo("pcdtprog")->AsDate(), QDate(2026, 6, 25));
    EXPECT_EQ(campo("pctccod")->AsInteger(), 2);
    EXPECT_EQ(campo("pcplpgcod")->AsInteger(), 2);

    kv::GravarItem(dm, arroz("2"));
    kv::GravarItem(dm, feijao());
    // The same product and packaging again changes its line: counted once.
    kv::GravarItem(dm, arroz("4"));
    EXPECT_EQ(dm.QueryPCI.RecordCount(), 2);
    EXPECT_EQ(campo("pcvltotal")->AsDecimal(), Decimal(360));
    EXPECT_EQ(campo("pcvlfrete")->AsDecimal(), Decimal(12));
    EXPECT_EQ(campo("pcvlipi")->AsDecimal(), Decimal(24));
    EXPECT_EQ(campo("pesototal")->AsDecimal(), Decimal(1020));
    EXPECT_EQ(pedido.ListarProdutosPedido(), "0, 1, 2");

    pedido.GerarParcelas(QStringLiteral("DEPOSITO"));
    // The plan splits 360 into two instalments of 180, due 30 and 60 days after 15/06, i.e. 15/07
    // and 14/08. Nothing is stored before Gravar.
    EXPECT_EQ(parcelasCache(), "1 15/07 180,00; 2 14/08 180,00");
    EXPECT_EQ(valor("select count(*) from pc"), "0");

    kv::ModalScript script;
    ASSERT_TRUE(pedido.Gravar(QStringLiteral("ENTREGAR PELA MANHA"), QStringLiteral("DEPOSITO")));
    // The order's number comes from pc_pccod_seq, and the data module must report the same value.
    const QString numero = valor("select last_value from pc_pccod_seq");
    EXPECT_EQ(QString::number(dm.Pedido()), numero);
    EXPECT_EQ(valor("select pccod || ' ' || pcsta || ' ' || pcempparcod || ' ' || pccadusuparcod || ' ' || pcobs || ' ' "
                    "|| pcvltotal || ' ' || pctccod from pc"),
              numero + " AA 10 101 ENTREGAR PELA MANHA 360 2");
    // Each instalment keeps its own value.
    EXPECT_EQ(parcelas(), "1 15/07 180; 2 14/08 180");
    // The quantities on order of both products, in product packagings.
    EXPECT_EQ(valor("select string_agg(estprocod || '=' || trim_scale(estqtdecompra) || '/' || "
                    "trim_scale(estqtdecomp), ' ' order by estprocod) from est where estempparcod = 10"),
              "1=24/24 2=30/30 3=0/0");
    // What the entry from purchase orders reads of the order.
    EXPECT_EQ(valor("select pcvt || ' ' || pcvt_prcontabil || ' ' || pcdpe || ' ' || pcea from pc"),
              "360 360 2026-06-25 S");
    // pcpgperc is 50 for each instalment: each one is half of the order.
    EXPECT_EQ(valor("select string_agg(pcpgcod || ' ' || pcpgvalor || ' ' || to_char(pcpgdvenc, 'DD/MM') || ' ' || "
                    "pcpgpz || ' ' || trim_scale(pcpgperc), '; ' order by pcpgcod) from pcpg"),
              "1 180 15/07 30 50; 2 180 14/08 60 50");
    EXPECT_EQ(valor("select string_agg(pciprocod || ' ' || pciuvessegcod || ' ' || pciprcompra || ' ' || "
                    "pci_custo_frete || ' ' || pci_custo_vipi || ' ' || pci_valor_vdesc, '; ' order by pciprocod) "
                    "from pci"),
              "1 11 240.00 12.00 24.00 0.00; 2 21 120.00 0.00 0.00 0.00");
    EXPECT_EQ(dm.QueryPC.State(), dsBrowse);
    EXPECT_FALSE(dm.QueryPCI.UpdatesPending());
    EXPECT_EQ(dm.QueryPCI.RecordCount(), 2);
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(RegrasPedidoCompra, EachRefusalOfTheSaveKeepsTheOrderInEditingAndWritesNothing)
{
    const struct {
        const char *caso;
        std::function<void(RegrasPedidoCompra &)> altera;
        const char *mensagem;
    } casos[] = {
        {"cobranca", [](RegrasPedidoCompra &t) { t.campo("pctccod")->Clear(); },
         "Selecione o Tipo de Cobrança do pedido."},
        {"fornecedor", [](RegrasPedidoCompra &t) { t.campo("pcforparcod")->SetAsInteger(0); },
         "Selecione o Fornecedor do pedido."},
        {"operacao", [](RegrasPedidoCompra &t) { t.campo("pcopnfcod")->Clear(); },
         "Selecione a Operação do pedido."},
        {"plano", [](RegrasPedidoCompra &t) { t.campo("pcplpgcod")->Clear(); },
         "Selecione o Plano de Pagamento do pedido."},
        {"programacao", [](RegrasPedidoCompra &t) { t.campo("pcdtprog")->SetAsDate(QDate(2026, 6, 14)); },
         "A data de programação para entrega não pode ser anterior à data de lançamento do pedido."},
        {"itens", [](RegrasPedidoCompra &t) { kv::RemoverItem(t.dm); },
         "Informe os itens de pedido."},
    };
    // Each case starts a fresh order, breaks one field, and expects its message, the order still
    // in editing and pc empty. Cancel then drops the order before the next case.
    for (const auto &c : casos) {
        novo({arroz()});
        c.altera(*this);
        EXPECT_EQ(gravaRecusando(), QString::fromUtf8(c.mensagem)) << c.caso;
        EXPECT_TRUE(dm.Editando()) << c.caso;
        EXPECT_EQ(valor("select count(*) from pc"), "0") << c.caso;
        dm.QueryPC.Cancel();
    }
    // A programmed delivery on the day of the order is accepted.
    novo({arroz()});
    // 15/06 is the order's own date, the boundary that the 14/06 case falls just below.
    campo("pcdtprog")->SetAsDate(QDate(2026, 6, 15));
    EXPECT_EQ(gravaRecusando(), QString());
    EXPECT_EQ(valor("select pcdtprog from pc"), "2026-06-15");
}

TEST_F(RegrasPedidoCompra, InstalmentsAreComparedWithTheTotalInCentsAndTheMinimumAsksOnlyWhenAbove)
{
    novo({arroz("1", "100")});
    pedido.GravarParcela(1, 1, QStringLiteral("BOLETO"), QDate(2026, 7, 15), Decimal(100));
    // 100,004 shows as 100,00: no question.
    campo("pcvltotal")->SetAsDecimal(Decimal::fromString(u"100.004"));
    {
        kv::ModalScript script;
        EXPECT_TRUE(pedido.ConferirParcelas(QStringLiteral("DEPOSITO")));
        EXPECT_TRUE(pedido.ConferirValorMinimo());
        EXPECT_TRUE(script.shown().empty());
    }
    // 120 against the single instalment of 100 is a 20,00 difference, so the check asks whether to
    // recalculate.
    campo("pcvltotal")->SetAsDecimal(Decimal(120));
    {
        kv::ModalScript script;
        script.press("&Não");
        // "Não" returns false and keeps the single 100 instalment in the cache.
        EXPECT_FALSE(pedido.ConferirParcelas(QStringLiteral("DEPOSITO")));
        EXPECT_EQ(corpo(script.last()), "Valor do pedido difere do valor das contas a pagar lançadas.\n"
                                        "Valor do pedido:  120,00\nValor das Contas: 100,00\n"
                                        "Deseja que o sistema recalcule automaticamente?");
        EXPECT_EQ(parcelasCache(), "1 15/07 100,00");
    }
    {
        kv::ModalScript script;
        script.press("&Sim");
        // "Sim" regenerates from the plan: 120 becomes 60 + 60.
        EXPECT_TRUE(pedido.ConferirParcelas(QStringLiteral("DEPOSITO")));
        EXPECT_EQ(parcelasCache(), "1 15/07 60,00; 2 14/08 60,00");
    }
    // Bebidas asks 1.000,00 at least.
    campo("pcforparcod")->SetAsInteger(21);
    {
        kv::ModalScript script;
        script.press("&Não");
        EXPECT_FALSE(pedido.ConferirValorMinimo());
        EXPECT_EQ(corpo(script.last()), "O valor do pedido é menor do que o valor mínimo para pedido para esse "
                                        "fornecedor.\nTem certeza que deseja continuar?\nValor Mínimo:1.000,00\n"
                                        "Valor Pedido:120,00");
    }
    campo("pcvltotal")->SetAsDecimal(Decimal(1000));
    kv::ModalScript script;
    EXPECT_TRUE(pedido.ConferirValorMinimo());
}

TEST_F(RegrasPedidoCompra, TheInstalmentPanelRefusesEachMissingOrWrongFieldAndStoresAGoodOne)
{
    using C = kv::CampoParcelaPedido;
    const QDateTime agora(QDate(2026, 6, 15), QTime(10, 30));
    const struct {
        kv::PainelParcelaPedido painel;
        const char *mensagem;
        C foco;
    } casos[] = {
        {{"", "1", "", "10", "16/06/2026"}, "Informe o codigo da parcela.", C::Parcela},
        {{"1", "", "", "10", "16/06/2026"}, "Informe a cobrança da parcela.", C::Cobranca},
        {{"1", "3", "", "10", "16/06/2026"}, "Código \"Tipo de Cobrança\" inexistente!", C::Cobranca},
        {{"1", "1", "", "", "16/06/2026"}, "Informe o valor da parcela.", C::Valor},
        {{"1", "1", "", "0,00", "16/06/2026"}, "Informe o valor da parcela.", C::Valor},
        {{"1", "1", "", "1,2,3", "16/06/2026"}, "Valor inválido para o campo \"Valor\".", C::Valor},
        {{"1", "1", "", "10", "  /  /    "}, "Informe a data de vencimento da parcela.", C::Vencimento},
        {{"1", "1", "", "10", "15/06/2026"}, "A data de vencimento da parcela deve ser posterior à data de hoje.",
         C::Vencimento},
        {{"1", "1", "", "10", "14/06/2026"}, "A data de vencimento da parcela deve ser posterior à data de hoje.",
         C::Vencimento},
    };
    // No case adds a row, so the cache stays empty after the loop.
    novo({arroz()});
    for (const auto &c : casos) {
        pedido.Painel = c.painel;
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_FALSE(pedido.ConfirmarParcela(agora)) << c.mensagem;
        EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(script.last().flags, 4);
        EXPECT_EQ(pedido.Foco, c.foco) << c.mensagem;
    }
    EXPECT_TRUE(dm.QueryPCPg.IsEmpty());
    // "1.234,5" is read with a point for thousands and a comma for decimals: 1234,50. After
    // storing, the number is cleared and focus returns to it.
    pedido.Painel = {"3", "1", "", "1.234,5", "16/06/2026"};
    kv::ModalScript script;
    EXPECT_TRUE(pedido.ConfirmarParcela(agora));
    EXPECT_EQ(parcelasCache(), "3 16/06 1234,50");
    EXPECT_EQ(dm.QueryPCPg.FieldByName(QStringLiteral("tcdes"))->AsString(), "BOLETO");
    EXPECT_EQ(pedido.Painel.Parcela, QString());
    EXPECT_EQ(pedido.Foco, C::Parcela);
}

TEST_F(RegrasPedidoCompra, RegeneratingDropsUnsavedInstalmentsAndSavedOnesBeyondThePlanAndRenumberingSaves)
{
    gravaTresParcelas();
    kv::ModalScript script;
    pedido.Alterar();
    // An unsaved fourth instalment is added before regenerating, so both the unsaved row and the
    // saved third row are beyond the plan of two.
    pedido.GravarParcela(4, 1, QStringLiteral("BOLETO"), QDate(2026, 9, 1), Decimal(10));
    pedido.GerarParcelas(QStringLiteral("DEPOSITO"));
    // The saved third one is beyond the plan of two: it goes, so the
    // instalments make up the order's 120,00.
    EXPECT_EQ(parcelasCache(), "1 15/07 60,00; 2 14/08 60,00");
    EXPECT_EQ(pedido.TotalParcelas(), Decimal(120));
    dm.QueryPC.Cancel();
    // Cancelling the order and the cache's updates brings back the three saved instalments as
    // loaded.
    dm.QueryPCPg.CancelUpdates();
    EXPECT_EQ(parcelasCache(), "1 15/07 60,00; 2 14/08 50,00; 3 01/07 10,00");

    // Taking out the second renumbers the others by due date: the saved
    // numbers 1 and 3 become 2 and 1 in one save.
    pedido.Alterar();
    // Removing number 2 leaves 01/07 and 15/07. Renumbered by date, the 10 becomes 1 and the 60
    // becomes 2.
    pedido.ExcluirParcela(2);
    EXPECT_EQ(parcelasCache(), "1 01/07 10,00; 2 15/07 60,00");
    // Number 2 raised to 110 keeps the total at 120, so the save asks nothing.
    pedido.GravarParcela(2, 1, QStringLiteral("BOLETO"), QDate(2026, 7, 15), Decimal(110));
    ASSERT_TRUE(pedido.Gravar(QString(), QStringLiteral("DEPOSITO")));
    EXPECT_EQ(parcelas(), "1 01/07 10; 2 15/07 110");
}

// A saved order of 120,00 in three instalments (60 + 50 + 10) is altered;
// whatever happens to its instalments, the stored ones add up to the order
// or the save is refused with nothing written.
TEST_F(RegrasPedidoCompra, TheSavedInstalmentsAlwaysAddUpToTheOrderOrTheSaveIsRefused)
{
    const struct {
        const char *caso;
        std::function<void(RegrasPedidoCompra &)> altera;
        const char *resposta; // to the question of the difference, if asked
        const char *recusa;   // empty when saved
        const char *gravadas;
    } casos[] = {
        {"regenerated from the plan",
         [](RegrasPedidoCompra &t) { t.pedido.GerarParcelas(QStringLiteral("DEPOSITO")); }, nullptr, "",
         "1 15/07 60; 2 14/08 60"},
        {"a typed extra instalment, recalculation accepted",
         [](RegrasPedidoCompra &t) {
             // The extra 10 makes 130 against the order's 120, so the save asks about the
             // difference.
             t.pedido.GravarParcela(4, 1, QStringLiteral("BOLETO"), QDate(2026, 9, 1), Decimal(10));
         },
         "&Sim", "", "1 15/07 60; 2 14/08 60"},
        {"a typed extra instalment, recalculation declined",
         [](RegrasPedidoCompra &t) {
             t.pedido.GravarParcela(4, 1, QStringLiteral("BOLETO"), QDate(2026, 9, 1), Decimal(10));
         },
         "&Não", nullptr, "1 15/07 60; 2 14/08 50; 3 01/07 10"},
        // A row stored meanwhile that the cached list does not show: the
        // order is no longer what this screen read.
        {"a stored instalment the list does not show",
         [](RegrasPedidoCompra &t) {
             // The row is written straight to pcpg, outside this screen, so the stored instalments
             // no longer match what was loaded.
             t.tdb.exec(QStringLiteral("insert into pcpg (pcpgpcempparcod, pcpgpccod, pcpgcod, pcpgvl, pcpgtccod, "
                                       "pcpgdtvenc) values (10, %1, 4, 10, 1, '2026-09-01')")
                            .arg(t.dm.Pedido()));
         },
         nullptr,
         "Gravação Cancelada! Este pedido foi alterado em outra estação depois que foi carregado. Consulte-o "
         "novamente.",
         "1 15/07 60; 2 14/08 50; 3 01/07 10; 4 01/09 10"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case starts from empty tables and a plan of 30 and 60 days, so the saved
        // three-instalment order is the same every time.
        tdb.exec("delete from pcpg; delete from pci; delete from pc; update plpg set plpgcondicao = '30;60'");
        abre(0);
        gravaTresParcelas();
        pedido.Alterar();
        c.altera(*this);
        kv::ModalScript script;
        if (c.resposta)
            script.press(c.resposta);
        const QString recusa = gravaRecusando();
        EXPECT_EQ(recusa, c.recusa ? QString::fromUtf8(c.recusa) : QString());
        // A dialog is expected exactly when an answer was queued for it.
        EXPECT_EQ(script.shown().size(), c.resposta ? 1u : 0u);
        EXPECT_EQ(parcelas(), QString::fromUtf8(c.gravadas));
        // Only a case that saved leaves editing; a declined or refused save keeps the order in
        // editing.
        EXPECT_EQ(dm.Editando(), !(c.recusa && !*c.recusa));
        if (c.recusa && !*c.recusa)
            // What the entry from purchase orders reads: 100 % of the order.
            EXPECT_EQ(valor("select trim_scale(sum(pcpgperc)) from pcpg"), "100");
        if (dm.Editando())
            dm.QueryPC.Cancel();
    }
}

TEST_F(RegrasPedidoCompra, AFailureInsideTheSaveWritesNothingKeepsEveryChangeAndTheNextSaveWritesItOnce)
{
    // A trigger on pci raises while falha_pci has a row, so the save fails after the order's
    // number is drawn and before the lines are stored.
    tdb.exec(R"(create table falha_pci (x integer);
                insert into falha_pci values (1);
                create function f_falha_pci() returns trigger language plpgsql as $$
                begin
                  if exists (select 1 from falha_pci) then raise exception 'linha recusada'; end if;
                  return new;
                end $$;
                create trigger pci_falha before insert on pci for each row execute function f_falha_pci();)");
    novo({arroz(), feijao()});
    pedido.GerarParcelas(QStringLiteral("DEPOSITO"));
    const QString recusa = gravaRecusando();
    EXPECT_TRUE(recusa.contains(QStringLiteral("linha recusada"))) << recusa.toStdString();
    // Still a new order, with the number the failed attempt drew.
    const int sorteado = dm.Pedido();
    EXPECT_GT(sorteado, 0);
    EXPECT_EQ(dm.QueryPC.State(), dsInsert);
    // Nothing from the attempt remains in the order, line or instalment tables, and the quantity
    // on order is unchanged.
    for (const char *tabela : {"pc", "pci", "pcpg"})
        EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(tabela))), "0")
            << tabela;
    EXPECT_EQ(valor("select trim_scale(estqtdecompra) from est where estprocod = 1 and estempparcod = 10"), "0");
    EXPECT_TRUE(dm.Editando());
    EXPECT_TRUE(dm.QueryPCI.UpdatesPending());
    EXPECT_TRUE(dm.QueryPCPg.UpdatesPending());
    // No transaction is left with an owner after the failure, so the next save can start its own.
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);

    // With falha_pci emptied the trigger lets rows through, and the same pending changes are
    // saved.
    tdb.exec("delete from falha_pci");
    EXPECT_EQ(gravaRecusando(), QString());
    // The next save writes that number: no gap.
    const int numero = dm.Pedido();
    EXPECT_EQ(numero, sorteado);
    EXPECT_EQ(valor("select string_agg(pccod::text, ',') from pc"), QString::number(numero));
    EXPECT_EQ(valor("select count(*) from pci"), "2");
    EXPECT_EQ(valor("select count(*) from pcpg"), "2");
    // 12 is one order of rice, the same figure the deletion test sees before deleting.
    EXPECT_EQ(valor("select trim_scale(estqtdecompra) from est where estprocod = 1 and estempparcod = 10"), "12");
}

TEST_F(RegrasPedidoCompra, DeletingMarksTheOpenOrderDeletedAndGivesBackItsQuantitiesOnOrder)
{
    novo({arroz()});
    kv::ModalScript script;
    ASSERT_TRUE(pedido.Gravar(QString(), QStringLiteral("DEPOSITO")));
    ASSERT_EQ(valor("select trim_scale(estqtdecompra) from est where estprocod = 1 and estempparcod = 10"), "12");
    // The order is marked EX rather than removed: its pci line stays, and the quantity on order
    // goes back to 0.
    pedido.Excluir();
    EXPECT_EQ(valor("select pcsta || ' ' || pcobs || ' ' || pcaltusuparcod || ' ' || pcalthorario from pc"),
              "EX Pedido Excluido na tela de Pedido de compra. 101 2026-06-15 10:30:00");
    EXPECT_EQ(valor("select count(*) from pci"), "1");
    EXPECT_EQ(valor("select trim_scale(estqtdecompra) from est where estprocod = 1 and estempparcod = 10"), "0");
    // Already deleted: refused, as any order that is no longer open.
    try {
        pedido.Excluir();
        ADD_FAILURE() << "deleted twice";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Exclusão Cancelada! Este pedido não mais está disponível para exclusão.");
    }
}

TEST_F(RegrasPedidoCompra, AnOrderSavedElsewhereIsReadAgainOnAlteringAndAnOutdatedScreenIsRefusedOnSaving)
{
    novo({arroz("2")});
    kv::ModalScript script;
    ASSERT_TRUE(pedido.Gravar(QString(), QStringLiteral("DEPOSITO")));
    const int numero = dm.Pedido();
    // Two other screens show the order as saved (2 x 60,00); C goes into
    // altering now, B only later.
    TDMPC dmB{nullptr}, dmC{nullptr};
    kv::PedidoCompra pedidoB{dmB}, pedidoC{dmC};
    for (TDMPC *d : {&dmB, &dmC})
        d->ReabrirPedido(numero);
    pedidoC.Alterar();

    // This one makes it 4 x 60,00.
    pedido.Alterar();
    // Rice 4 makes 240. The "Sim" answers the difference question so the instalments follow the
    // new total.
    kv::GravarItem(dm, arroz("4"));
    script.press("&Sim");
    ASSERT_TRUE(pedido.Gravar(QString(), QStringLiteral("DEPOSITO")));
    ASSERT_EQ(valor("select pcvltotal || ' ' || sum(pcpgvl) from pc join pcpg on pcpgpccod = pccod group by pccod"),
              "240 240");

    // B alters what is stored now and adds 1 x 40,00 of beans.
    pedidoB.Alterar();
    // Altering reads the stored 240, not the 120 that B reopened.
    EXPECT_EQ(dmB.QueryPC.FieldByName(QStringLiteral("pcvltotal"))->AsDecimal(), Decimal(240));
    // 240 plus 1 × 40 of beans gives 280.
    kv::GravarItem(dmB, feijao("1", "40"));
    script.press("&Sim");
    ASSERT_TRUE(pedidoB.Gravar(QString(), QStringLiteral("DEPOSITO")));
    const char *gravado = "select pcvltotal || ' ' || pcvt_prcontabil || ' | ' || (select string_agg(pciprocod || 'x' "
                          "|| trim_scale(pciqtde), ' ' order by pciprocod) from pci) || ' | ' || (select sum(pcpgvl) "
                          "from pcpg) from pc";
    EXPECT_EQ(valor(gravado), "280 280 | 1x4 2x1 | 280");

    // C still holds 2 x 60,00 and changes it to 3: refused, nothing written,
    // the screen kept as typed.
    kv::GravarItem(dmC, arroz("3"));
    script.press("&Sim");
    try {
        pedidoC.Gravar(QString(), QStringLiteral("DEPOSITO"));
        ADD_FAILURE() << "an outdated screen wrote the order";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Gravação Cancelada! Este pedido foi alterado em outra estação depois que foi "
                               "carregado. Consulte-o novamente.");
    }
    EXPECT_EQ(valor(gravado), "280 280 | 1x4 2x1 | 280");
    EXPECT_TRUE(dmC.Editando());
    EXPECT_EQ(dmC.QueryPC.FieldByName(QStringLiteral("pcvltotal"))->AsDecimal(), Decimal(180));
    // Altering again reads the order as stored, and the save goes through.
    dmC.QueryPC.Cancel();
    pedidoC.Alterar();
    kv::GravarItem(dmC, arroz("3"));
    script.press("&Sim");
    ASSERT_TRUE(pedidoC.Gravar(QString(), QStringLiteral("DEPOSITO")));
    // After reading the order again, 3 × 60 plus the beans' 40 gives 220.
    EXPECT_EQ(valor(gravado), "220 220 | 1x3 2x1 | 220");

    // A screen showing an order received since is refused on altering and
    // shows it as stored.
    tdb.exec(QStringLiteral("update pc set pcsta = 'FT' where pccod = %1").arg(numero));
    try {
        pedidoB.Alterar();
        ADD_FAILURE() << "a received order went into altering";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Alteração Cancelada! Este pedido não mais está disponível para alteração.");
    }
    EXPECT_FALSE(dmB.Editando());
    EXPECT_EQ(dmB.QueryPC.FieldByName(QStringLiteral("pcsta"))->AsString(), "FT");
}

// The other workstation: a connection of its own, and the gate that lets it
// go once this one waits.
struct DuasEstacoesPedidoCompra : RegrasPedidoCompra {
    // A separate connection to the same database, so its open transaction blocks tdb's statements
    // on the rows it holds.
    TDatabase outra;

    DuasEstacoesPedidoCompra()
    {
        outra.SetConnectionString(tdb.conninfo());
        outra.Open();
    }
    // Runs `acao` while the other workstation holds what it took; the other
    // commits as soon as this one waits for it.
    void enquantoOutraSegura(const std::function<void()> &acao, bool &esperou)
    {
        // The thread waits until some session on tdb waits for a lock, records whether one was
        // present, then commits the other transaction. Without that commit, acao would keep
        // waiting.
        std::thread libera([&] {
            kv::test::waitForLockWaiter(tdb);
            esperou = kv::test::lockWaiterPresent(tdb);
            outra.Commit();
        });
        // The thread is joined on both paths because destroying a joinable std::thread calls
        // std::terminate.
        try {
            acao();
        } catch (...) {
            libera.join();
            throw;
        }
        libera.join();
    }
};

TEST_F(DuasEstacoesPedidoCompra, TwoOrdersOfOneProductSavedAtOnceAreBothOnOrder)
{
    novo({arroz("2")});
    // The other workstation has written its order of 5 rice bales and is
    // recounting under the company's stock lock when this one saves.
    outra.StartTransaction();
    // The other transaction inserts an order of 5 bales and runs f_tratar_estoquecompra(10)
    // without committing, so it keeps holding whatever that call took.
    outra.Execute(QStringLiteral(
        "insert into pc (pccod, pcempparcod, pcsta, pcforparcod, pcopnfcod, pcplpgcod, pctccod, pcvltotal, pcdtprog) "
        "values (nextval('pc_pccod_seq'), 10, 'AA', 20, 1, 2, 2, 300, '2026-06-25');"
        "insert into pci (pcipcempparcod, pcipccod, pciprocod, pciuvecod, pciqtde, pciuvemult, pcivl) "
        "values (10, currval('pc_pccod_seq'), 1, 11, 5, 6, 60);"
        "select f_tratar_estoquecompra(10)"));
    bool esperou = false;
    kv::ModalScript script;
    enquantoOutraSegura([this] { EXPECT_TRUE(pedido.Gravar(QString(), QStringLiteral("DEPOSITO"))); }, esperou);
    EXPECT_TRUE(esperou) << "this save never waited for the other workstation's recount";
    EXPECT_EQ(valor("select count(distinct pccod) from pc"), "2");
    // 42 is the other order's 5 × 6 = 30 plus 12 for this one.
    EXPECT_EQ(valor("select trim_scale(estqtdecompra) from est where estprocod = 1 and estempparcod = 10"), "42");
}

TEST_F(DuasEstacoesPedidoCompra, AnOrderReceivedByTheOtherWorkstationMeanwhileIsNeitherDeletedNorWrittenOver)
{
    novo({arroz()});
    kv::ModalScript script;
    ASSERT_TRUE(pedido.Gravar(QString(), QStringLiteral("DEPOSITO")));
    const QString numero = QString::number(dm.Pedido());
    const QString recebe = QStringLiteral("update pc set pcsta = 'FT' where pccod = ") + numero;

    outra.StartTransaction();
    // The other connection receives the order as FT and keeps that update uncommitted until the
    // helper thread commits it.
    outra.Execute(recebe);
    bool esperou = false;
    enquantoOutraSegura(
        [this] {
            try {
                pedido.Excluir();
                ADD_FAILURE() << "a received order was deleted";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), "Exclusão Cancelada! Este pedido não mais está disponível para exclusão.");
            }
        },
        esperou);
    EXPECT_TRUE(esperou);
    // Deleting waited for the other connection, then found FT and refused, so there is no deletion
    // note.
    EXPECT_EQ(valor("select pcsta || ' ' || coalesce(pcobs, '-') from pc"), "FT -");

    // Altered here while the other workstation receives it: the save is
    // refused and the order stays received.
    tdb.exec(QStringLiteral("update pc set pcsta = 'AA' where pccod = ") + numero);
    abre(numero.toInt());
    pedido.Alterar();
    kv::GravarItem(dm, arroz("9"));
    outra.StartTransaction();
    outra.Execute(recebe);
    esperou = false;
    QString recusa;
    // The instalments no longer match the new total: recalculated.
    script.press("&Sim");
    enquantoOutraSegura([&] { recusa = gravaRecusando(); }, esperou);
    EXPECT_TRUE(esperou);
    EXPECT_EQ(recusa, "Gravação Cancelada! Este pedido não mais está disponível para alteração.");
    // The order stays received at its stored 120, and its line keeps 2 bales, not the 9 typed.
    EXPECT_EQ(valor("select pcsta || ' ' || pcvltotal from pc"), "FT 120");
    EXPECT_EQ(valor("select trim_scale(pciqtde) from pci"), "2");
}

} // namespace
