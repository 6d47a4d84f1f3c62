// Finalising and invoicing a retail order after its save: the engine's
// call (filter, mode by species, the settled-instalments switch off during
// the call and on after it), the order back in "AA" when the engine refuses,
// raises or is missing, and the prints by the company's settings.

#include "core/GanchosFaturamento.h"
#include "core/GanchosBoletosPedido.h"
#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "platform/ui/ModalScript.h"
#include "sales/orders/FinalizacaoPedidoVarejo.h"
#include "sales/tests/ApoioPosVendaVarejo.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Spells a flag as "true" or "false" so that recorded calls compare as plain text.
QString sim(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Each test finalises order 700 of company 10 through f; the hooks set here record into chamadas
// instead of printing, and the destructor clears each of them and turns
// EfetivacaoAutomaticaFaturamento back on, as they are globals that outlive the fixture.
struct FinalizacaoVarejo : ::testing::Test, kv::test::BancoPosVendaVarejo {
    DadosOperacao operacao;
    kv::FinalizacaoPV f;
    int dono = 0;
    // What the doubles and the screen's callbacks were asked, in order.
    QStringList chamadas;

    FinalizacaoVarejo()
    {
        // Order 700 saved and approved: value 80, pvvtatecar still 0, and its AA history period
        // open since two days back.
        gravaPedido(700, "AA");
        tdb.exec("update pv set pvvtate = 80, pvvtatecar = 0 where pvcod = 700;"
                 "insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, pvsdhi, pvsobs) values "
                 "(10, 700, 101, 'AA', now() - interval '2 days', 'Pedido Aceito e Aprovado')");
        // The request the finalisation reads: order 700 of company 10 with charging 1 and plan 2,
        // the operation filled by carrega, and two screen callbacks that only record "efetivacao"
        // and "limpa".
        f.dono = &dono;
        f.empresa = 10;
        f.pedido = 700;
        f.cobranca = 1;
        f.plano = 2;
        f.operacao = &operacao;
        f.abreEfetivacao = [this] { chamadas << QStringLiteral("efetivacao"); };
        f.limpaPedido = [this] { chamadas << QStringLiteral("limpa"); };
        // Operation 211 unless a test loads another; the print cases tie kind G to 211 and GC to
        // 217.
        carrega(211);
        // Records the invoice print as "nota <filter>/<company>".
        kv::ImprimeNotaFiscalBalcaoHook = [this](const QString &filtro, const QString &empresa) {
            chamadas << QStringLiteral("nota ") + filtro + u'/' + empresa;
        };
        // Runs the draft's SQL against the database and records the invoice numbers it selects, so
        // "rascunho 4321 LPT2 false true false" says the draft covers invoice 4321 on LPT2 with
        // the three flags as passed.
        kv::ImprimeRascunhoHook = [this](const QString &sql, const QString &porta, bool a, bool b, bool c) {
            const QString notas = tdb.scalar(QStringLiteral("select string_agg(nfnum::text, ',') from (") + sql
                                             + QStringLiteral(") r"));
            chamadas << QStringLiteral("rascunho %1 %2 %3 %4 %5").arg(notas, porta, sim(a), sim(b), sim(c));
        };
        // Records company, load, the order list, port and flag, e.g. "mapa 10 0 (700) LPT3 false".
        kv::ImprimeMapaSeparacaoHook = [this](int empresa, int carregamento, const QString &pedidos,
                                              const QString &porta, bool mensagens) {
            chamadas << QStringLiteral("mapa %1 %2 %3 %4 %5")
                            .arg(empresa)
                            .arg(carregamento)
                            .arg(pedidos, porta, sim(mensagens));
        };
        // Records the order, the port in quotes (empty in these cases) and the question flag.
        kv::ImprimeBoletosPedidoHook = [this](int pedido, const QString &porta, bool pergunta) {
            chamadas << QStringLiteral("boletos do pedido %1 '%2' %3").arg(pedido).arg(porta, sim(pergunta));
        };
        // Stands for the user picking LPT9, the port the map gets when the company has no map
        // printer.
        kv::MostraEscolhaImpressora = [this](const QString &) {
            chamadas << QStringLiteral("escolha");
            return kv::EscolhaImpressora{true, QStringLiteral("LPT9"), 1};
        };
    }
    ~FinalizacaoVarejo() override
    {
        kv::FaturaPedidosHook = {};
        kv::ImprimeNotaFiscalBalcaoHook = {};
        kv::ImprimeRascunhoHook = {};
        kv::ImprimeMapaSeparacaoHook = {};
        kv::ImprimeBoletosPedidoHook = {};
        kv::MostraEscolhaImpressora = {};
        // Back on, so a test that ends with it off leaves no trace for the next.
        kv::EfetivacaoAutomaticaFaturamento = true;
    }
    void carrega(int codigo) { CarregaOperacao(codigo, operacao); }
    // An engine that records its call and the switch, then invoices the
    // order (number 4321) or refuses.
    void motor(bool fatura)
    {
        // Records all the engine's arguments plus the switch's value during the call (chave=),
        // which the tests expect false; when told to, it writes invoice 4321 for order 700 before
        // returning.
        kv::FaturaPedidosHook = [this, fatura](int carregamento, int empresa, int transportadora, int veiculo,
                                               int motorista, const QString &filtro, const QString &modo,
                                               bool anuncia) {
            chamadas << QStringLiteral("fatura %1 %2 %3 %4 %5 [%6] %7 %8 chave=%9")
                            .arg(carregamento)
                            .arg(empresa)
                            .arg(transportadora)
                            .arg(veiculo)
                            .arg(motorista)
                            .arg(filtro, modo, sim(anuncia), sim(kv::EfetivacaoAutomaticaFaturamento));
            if (fatura)
                gravaNota(700, 4321, operacao.codigo);
            return fatura;
        };
    }
    // The order back as saved: "AA" with its one open history period, no
    // invoice.
    void reinicia() const
    {
        // Clears nf, nfi and nfs, puts 700 back to AA with pvvtatecar 0 and unheld, and keeps only
        // the original AA history row, reopened.
        tdb.exec(KV_CARGA_STATUS "delete from nfs; delete from nfi; delete from nf; update pv set pvsta = 'AA', pvvtatecar = 0, "
                 "pvusuparcodalterando = 0 where pvcod = 700; delete from pvs where pvsobs <> 'Pedido Aceito e "
                 "Aprovado'; update pvs set pvsdhf = null");
    }
    QString situacao() const
    {
        // Status and pvvtatecar, trim_scale dropping trailing zeros: "FN/80" once finalised.
        return valor("select pvsta || '/' || trim_scale(pvvtatecar) from pv where pvcod = 700");
    }
};

TEST_F(FinalizacaoVarejo, InvoicesTheFinalisedOrderWithTheModeOfItsSpecies)
{
    // Operation 211 must invoice in mode balcao_pvvarejo and 216 in balcao_ecf.
    const struct Caso {
        int operacao;
        const char *modo;
    } casos[] = {{211, "balcao_pvvarejo"}, {216, "balcao_ecf"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.modo);
        chamadas.clear();
        reinicia();
        carrega(c.operacao);
        motor(true);
        kv::ModalScript script;
        EXPECT_TRUE(kv::FinalizaPedidoPV(f));
        // The engine's first recorded call: load 0, company 10, no carrier, vehicle or driver, the
        // filter on order 700, the mode, no announcement, and the switch off while it ran.
        EXPECT_EQ(chamadas.value(0),
                  QStringLiteral("fatura 0 10 0 0 0 [pvcod in (700)] %1 false chave=false").arg(QLatin1String(c.modo)));
        // On again after the call.
        EXPECT_TRUE(kv::EfetivacaoAutomaticaFaturamento);
        EXPECT_EQ(f.ultimoPedidoFaturado, 700);
        // Built from the invoice the engine wrote: number 4321, series 1, participant 50, company
        // 10.
        EXPECT_EQ(f.filtroNota, "nfnum = 4321 and nfserie = '1' and nfparcod = 50 and nfempparcod = 10");
        // The engine finds the order finalised; its "FN" period stays open.
        EXPECT_EQ(situacao(), "FN/80");
        EXPECT_EQ(historico(700), "AA:Pedido Aceito e Aprovado:fechado | FN:Pedido Finalizado:aberto");
    }
}

TEST_F(FinalizacaoVarejo, RefusedMissingOrFailingEngineReturnsTheOrderToAA)
{
    const struct Caso {
        const char *nome;
        std::function<void(FinalizacaoVarejo &)> prepara;
        QString mensagem;  // shown by this step; the engine shows its own
    } casos[] = {
        {"refused", [](FinalizacaoVarejo &t) { t.motor(false); }, QString()},
        {"not registered", [](FinalizacaoVarejo &) { kv::FaturaPedidosHook = {}; },
         "A rotina \"FaturaPedidos\" não está disponível nesta versão do Kelvora."},
        {"raising",
         [](FinalizacaoVarejo &t) {
             // Records the switch's value at the call, then raises; the exception's text is what
             // the cashier is shown.
             kv::FaturaPedidosHook = [&t](int, int, int, int, int, const QString &, const QString &, bool) -> bool {
                 t.chamadas << QStringLiteral("chave=") + sim(kv::EfetivacaoAutomaticaFaturamento);
                 throw Exception(QStringLiteral("sem numeração"));
             };
         },
         "sem numeração"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        chamadas.clear();
        reinicia();
        c.prepara(*this);
        kv::ModalScript script;
        // OK is pressed only when this step has a message to show.
        if (!c.mensagem.isEmpty())
            script.press(QStringLiteral("&OK"));
        EXPECT_FALSE(kv::FinalizaPedidoPV(f));
        EXPECT_TRUE(kv::EfetivacaoAutomaticaFaturamento);
        if (c.mensagem.isEmpty())
            EXPECT_TRUE(script.shown().empty());
        else
            EXPECT_EQ(script.last().text.section(u'\n', 1), c.mensagem);
        // Back in AA, yet pvvtatecar keeps the 80 set by the finalisation.
        EXPECT_EQ(situacao(), "AA/80");
        // The FN period is closed and a third, AA period records the return.
        EXPECT_EQ(historico(700), "AA:Pedido Aceito e Aprovado:fechado | FN:Pedido Finalizado:fechado | "
                                  "AA:Pedido retornado AA devido a um erro no faturamento:aberto");
        // Nothing printed and the order stays on the screen.
        EXPECT_FALSE(chamadas.join(u' ').contains(QStringLiteral("limpa")));
        // No order counts as last invoiced.
        EXPECT_EQ(f.ultimoPedidoFaturado, 0);
    }
}

TEST_F(FinalizacaoVarejo, PrintsBySettingAsATableOfCases)
{
    // The print of invoice 4321 as the note hook records it, company 10 after the slash.
    const QString nota = QStringLiteral("nota nfnum = 4321 and nfserie = '1' and nfparcod = 50 and nfempparcod = 10/10");
    // The expected calls are those after the engine's: with kind G (211) and drafts on, the draft
    // replaces the print and the invoice is marked IM; kind GC (217) prints it and then drafts; a
    // map without a printer asks for one (LPT9); the settlement setting opens the settlement
    // before printing.
    const struct Caso {
        const char *nome;
        int operacao;
        // A SET list applied on top of all three auto-print switches off.
        const char *conf;
        const char *esi;  // the company's map and draft printers
        QStringList chamadas;
        const char *statusNota;
    } casos[] = {
        {"all off", 211, "confimprascauto = 'N', confimpmapauto = 'N', confimpbolauto = 'N'", "", {nota, "limpa"},
         "NA"},
        {"kind G with drafts: its draft, then marked; not printed", 211, "confimprascauto = 'S'", "'RC', 'LPT2'",
         {"rascunho 4321 LPT2 false true false", "limpa"}, "IM"},
        {"kind GC with drafts: printed too", 217, "confimprascauto = 'S'", "'RC', 'LPT2'",
         {nota, "limpa", "rascunho 4321 LPT2 false true false"}, "NA"},
        {"map on its printer, boletos", 211, "confimpmapauto = 'S', confimpbolauto = 'S'", "'MP', 'LPT3'",
         {nota, "limpa", "mapa 10 0 (700) LPT3 false", "boletos do pedido 700 '' false"}, "NA"},
        {"map without a printer: the user chooses", 211, "confimpmapauto = 'S'", "",
         {nota, "limpa", "escolha", "mapa 10 0 (700) LPT9 false"}, "NA"},
        {"settlement tab first", 211, "conf_efetiva_pvvarejo = 'S'", "", {"efetivacao", nota, "limpa"}, "NA"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        reinicia();
        // Every switch off and no printer rows, so only the case's own setting applies.
        tdb.exec("delete from esi; update conf set confimprascauto = 'N', confimpmapauto = 'N', confimpbolauto = 'N' "
                 "where confempparcod = 10");
        tdb.exec(QStringLiteral("update conf set %1 where confempparcod = 10").arg(QString::fromLatin1(c.conf)));
        if (*c.esi)
            tdb.exec(QStringLiteral("insert into esi (esiempparcod, esilay, esiserv, esiimp) values (10, 1, %1)")
                         .arg(QString::fromLatin1(c.esi)));
        // Registers the case's operation for company 10; on conflict do nothing keeps a repeated
        // row from failing.
        tdb.exec(QStringLiteral("insert into eol (eolempparcod, eolopnfcod) values (10, %1) on conflict do nothing")
                     .arg(c.operacao));
        carrega(c.operacao);
        // The screen passes the settlement setting itself, so it is read from conf into f.
        f.efetivaPedido = valor("select conf_efetiva_pvvarejo from conf where confempparcod = 10") == "S";
        motor(true);
        chamadas.clear();
        kv::ModalScript script;
        EXPECT_TRUE(kv::FinalizaPedidoPV(f));
        // Drops the engine's "fatura" line; only what follows it is compared.
        chamadas.removeFirst();
        EXPECT_EQ(chamadas, c.chamadas);
        // IM only where the draft stood in for the print.
        EXPECT_EQ(valor("select nfsta from nf where nfnum = 4321"), QString::fromLatin1(c.statusNota));
        // No case shows a message.
        EXPECT_TRUE(script.shown().empty());
    }
    // The invoice marked printed moved its history from "NA" to "IM".
    reinicia();
    // Drafts on with a kind G operation, to read the invoice's history.
    tdb.exec("update conf set confimprascauto = 'S', confimpmapauto = 'N', confimpbolauto = 'N', "
             "conf_efetiva_pvvarejo = 'N' where confempparcod = 10");
    carrega(211);
    kv::ModalScript script;
    EXPECT_TRUE(kv::FinalizaPedidoPV(f));
    // The NA period closed with no participant, and an IM period opened by participant 101.
    EXPECT_EQ(valor("select string_agg(nfsnfsta || ':' || case when nfsdhf is null then 'aberto' else 'fechado' end || "
                    "':' || coalesce(nfsparcod, 0), ' | ' order by nfsdhi) from nfs"),
              "NA:fechado:0 | IM:aberto:101");
}

// A managerial invoice's draft is its print: a draft that fails leaves the
// invoice unprinted, for the reprint screen, and says why.
TEST_F(FinalizacaoVarejo, ManagerialInvoiceWhoseDraftFailsStaysUnprinted)
{
    // Drafts on, with a draft printer for company 10, so the managerial invoice's only print is
    // the draft.
    tdb.exec("update conf set confimprascauto = 'S' where confempparcod = 10;"
             "insert into esi (esiempparcod, esilay, esiserv, esiimp) values (10, 1, 'RC', 'LPT2')");
    motor(true);
    kv::ImprimeRascunhoHook = [](const QString &, const QString &, bool, bool, bool) {
        throw Exception(QStringLiteral("impressora desligada"));
    };
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    // The finalisation still succeeds; only the print failed.
    EXPECT_TRUE(kv::FinalizaPedidoPV(f));
    EXPECT_EQ(valor("select nfsta from nf where nfnum = 4321"), "NA");
    EXPECT_EQ(valor("select count(*) from nfs where nfsnfsta = 'IM'"), "0");
    ASSERT_EQ(script.shown().size(), 1u);
    // The one message ends with the exception's text after a blank line.
    EXPECT_TRUE(script.shown()[0].text.endsWith(QStringLiteral("\n\nimpressora desligada")));
}

TEST_F(FinalizacaoVarejo, PrintFailuresAreReportedAndTheRestGoesOn)
{
    // Map and boletos on with the map printer set; then the note's print raises and the map
    // routine is left unregistered.
    tdb.exec("update conf set confimpmapauto = 'S', confimpbolauto = 'S' where confempparcod = 10;"
             "insert into esi (esiempparcod, esilay, esiserv, esiimp) values (10, 1, 'MP', 'LPT3')");
    motor(true);
    kv::ImprimeNotaFiscalBalcaoHook = [](const QString &, const QString &) {
        throw Exception(QStringLiteral("impressora desligada"));
    };
    kv::ImprimeMapaSeparacaoHook = {};
    chamadas.clear();
    kv::ModalScript script;
    // Two OKs, one per failure message.
    script.press(QStringLiteral("&OK")).press(QStringLiteral("&OK"));
    EXPECT_TRUE(kv::FinalizaPedidoPV(f));
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[0].flags, 8);
    EXPECT_EQ(script.shown()[0].text.section(u'\n', 1),
              "Erro na Impressão!\n1 - Verifique se a impressora está on-line.\n2 - Utilize o ambiente de ReImpressão "
              "da Nota Fiscal.\n\nimpressora desligada");
    EXPECT_EQ(script.shown()[1].text.section(u'\n', 1),
              "A rotina \"ImprimeMapaSeparacao\" não está disponível nesta versão do Kelvora.");
    chamadas.removeFirst();
    // Despite both failures the order is cleared from the screen and the boletos still print.
    EXPECT_EQ(chamadas, (QStringList{"limpa", "boletos do pedido 700 '' false"}));
    EXPECT_EQ(situacao(), "FN/80");
}

// A failure injected at each statement of the finalisation: the cashier
// is told why the order was not finalised (the engine tells its own), the
// order is left to finalise, and the next "Gravar" finishes the sale with
// one invoice and the order's mark released.
TEST_F(FinalizacaoVarejo, AFailureAtEachStatementIsToldAndTheNextAttemptFinishesTheSale)
{
    // Builds the SQL that creates a trigger function raising "falha injetada" and a trigger firing
    // before the given statement kind (update unless told) on the table, only for rows meeting the
    // condition; both are dropped by name before the retry.
    const auto falhaEm = [](const char *tabela, const char *quando, const char *momento = "update") {
        return QStringLiteral("create function falha_injetada() returns trigger language plpgsql as $$ begin raise "
                              "exception 'falha injetada'; end $$; create trigger falha_injetada before %3 on %1 for "
                              "each row when (%2) execute function falha_injetada()")
            .arg(QString::fromLatin1(tabela), QString::fromLatin1(quando), QString::fromLatin1(momento));
    };
    // A failure in any of the four writes of the change to FN leaves AA/0; a raising engine puts
    // the order back to AA/80 with a longer history; when the putting back itself fails, the order
    // stays FN/80.
    const struct Caso {
        const char *nome;
        QString falha;             // the statement made to fail
        const char *tabela;        // where its trigger is
        bool motorRecusa;          // the engine refuses the first attempt
        QString mensagem;          // the end of what the cashier is told
        const char *situacao;      // the order after the failure
        const char *historico;     // after the sale is finished
    } casos[] = {
        {"the status change", falhaEm("pv", "old.pvsta = 'AA' and new.pvsta = 'FN'"), "pv", false,
         "O pedido 700 não foi finalizado: ", "AA/0", "AA:Pedido Aceito e Aprovado:fechado | FN:Pedido Finalizado:aberto"},
        {"the served value", falhaEm("pv", "new.pvvtatecar is distinct from old.pvvtatecar"), "pv", false,
         "O pedido 700 não foi finalizado: ", "AA/0", "AA:Pedido Aceito e Aprovado:fechado | FN:Pedido Finalizado:aberto"},
        {"the close of the AA period", falhaEm("pvs", "old.pvspvsta = 'AA' and new.pvsdhf is not null"), "pvs", false,
         "O pedido 700 não foi finalizado: ", "AA/0", "AA:Pedido Aceito e Aprovado:fechado | FN:Pedido Finalizado:aberto"},
        {"the FN history row", falhaEm("pvs", "new.pvspvsta = 'FN'", "insert"), "pvs", false,
         "O pedido 700 não foi finalizado: ", "AA/0", "AA:Pedido Aceito e Aprovado:fechado | FN:Pedido Finalizado:aberto"},
        {"the invoicing", QString(), "", true, "sem numeração", "AA/80",
         "AA:Pedido Aceito e Aprovado:fechado | FN:Pedido Finalizado:fechado | AA:Pedido retornado AA devido a um erro "
         "no faturamento:fechado | FN:Pedido Finalizado:aberto"},
        {"the status put back after a refusal", falhaEm("pv", "old.pvsta = 'FN' and new.pvsta = 'AA'"), "pv", true,
         "O pedido 700 não foi finalizado: ", "FN/80",
         "AA:Pedido Aceito e Aprovado:fechado | FN:Pedido Finalizado:aberto"},
        {"the history of the status put back", falhaEm("pvs", "new.pvspvsta = 'AA'", "insert"), "pvs", true,
         "O pedido 700 não foi finalizado: ", "FN/80",
         "AA:Pedido Aceito e Aprovado:fechado | FN:Pedido Finalizado:aberto"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        reinicia();
        // Where the engine refuses, it raises "sem numeração" on the first attempt.
        if (c.motorRecusa)
            kv::FaturaPedidosHook = [](int, int, int, int, int, const QString &, const QString &, bool) -> bool {
                throw Exception(QStringLiteral("sem numeração"));
            };
        else
            motor(true);
        if (!c.falha.isEmpty())
            tdb.exec(c.falha);
        {
            kv::ModalScript script;
            // Up to two messages are answered.
            script.press(QStringLiteral("&OK")).press(QStringLiteral("&OK"));
            EXPECT_FALSE(kv::FinalizaPedidoPV(f));
            ASSERT_FALSE(script.shown().empty());
            const QString dito = script.last().text.section(u'\n', 1);
            // The message either is the case's text exactly or begins with it and goes on with the
            // reason.
            EXPECT_TRUE(dito.startsWith(c.mensagem) || dito == c.mensagem) << dito.toStdString();
            if (!c.falha.isEmpty()) {
                // When a trigger was injected, its text reaches the cashier.
                EXPECT_TRUE(dito.contains(QStringLiteral("falha injetada"))) << dito.toStdString();
            }
        }
        EXPECT_EQ(situacao(), QString::fromLatin1(c.situacao));
        // No invoice was left by the failed attempt.
        EXPECT_EQ(valor("select count(*) from nf"), "0");
        if (!c.falha.isEmpty())
            tdb.exec(QStringLiteral("drop trigger falha_injetada on %1; drop function falha_injetada()")
                         .arg(QString::fromLatin1(c.tabela)));
        // "Gravar" on the order shown.
        motor(true);
        kv::ModalScript script;
        EXPECT_TRUE(kv::FinalizaPedidoPV(f));
        EXPECT_TRUE(script.shown().empty());
        EXPECT_EQ(situacao(), "FN/80");
        EXPECT_EQ(valor("select count(*) from nf"), "1");
        // One finalisation's history, or, for the invoicing case, the failed round closed before
        // the new FN.
        EXPECT_EQ(historico(700), QString::fromLatin1(c.historico));
        // The order's mark is released after the sale.
        EXPECT_EQ(valor("select pvusuparcodalterando from pv where pvcod = 700"), "0");
    }
}

TEST_F(FinalizacaoVarejo, AMarkThatCannotBeReleasedAfterTheInvoicingIsAWarning)
{
    motor(true);
    // A trigger that raises only when the order's mark goes from a user back to 0, so everything
    // but the release succeeds.
    tdb.exec("create function falha_injetada() returns trigger language plpgsql as $$ begin raise exception 'falha "
             "injetada'; end $$; create trigger falha_injetada before update on pv for each row when "
             "(old.pvusuparcodalterando <> 0 and new.pvusuparcodalterando = 0) execute function falha_injetada()");
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    // Still a success: one warning (flags 4), the invoice kept and the mark left with user 101.
    EXPECT_TRUE(kv::FinalizaPedidoPV(f));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].flags, 4);
    EXPECT_TRUE(script.shown()[0].text.section(u'\n', 1).startsWith(
        QStringLiteral("O pedido 700 continua marcado como em uso por você: ")))
        << script.shown()[0].text.toStdString();
    EXPECT_EQ(valor("select count(*) from nf"), "1");
    EXPECT_EQ(valor("select pvusuparcodalterando from pv where pvcod = 700"), "101");
    // An already invoiced order is not taken again.
    tdb.exec(KV_CARGA_STATUS "drop trigger falha_injetada on pv; update pv set pvsta = 'FN' where pvcod = 700");
    kv::ModalScript outro;
    outro.press(QStringLiteral("&OK"));
    // The new attempt is refused as changed by another user and writes no second invoice.
    EXPECT_FALSE(kv::FinalizaPedidoPV(f));
    EXPECT_EQ(outro.shown().at(0).text.section(u'\n', 1),
              "O pedido 700 não foi finalizado: ele foi alterado ou excluído por outro usuário.");
    EXPECT_EQ(valor("select count(*) from nf"), "1");
}

} // namespace
