// The checks before a retail or approval order is posted: the header
// checks, the served quantities by operation kind and status, the totals,
// the final status, the credit, boleto, debit/credit, CPF and margin
// limits, the fiscal coupon's document and printer serial, a new order's
// key; the questions, the printer and the refusals with nothing locked; and
// two workstations at once: saving orders of one customer, taking
// the last units of a product, and a save meeting a recomputation of the
// company's reservations half-way.

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "sales/orders/GravacaoPedidoVarejo.h"
#include "sales/orders/PosGravacaoPedidoVarejo.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioGravacaoVarejo.h"
#include "sales/tests/ApoioVendaVarejo.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using kv::test::dv;

using kv::test::GravacaoEmCache;

struct GravacaoPedidoVarejo : ::testing::Test, kv::test::BancoVendaVarejo {
    GravacaoPedidoVarejo()
    {
        tdb.exec("create sequence seq_pv10");
        tdb.exec("select setval('seq_pv10', 500)");
    }
    ~GravacaoPedidoVarejo() override
    {
        if (TControleTransacao::Dono())
            TControleTransacao::DesfazerTransacao(TControleTransacao::Dono());
    }
};

QString texto(const kv::ModalScript &s)
{
    return s.shown().empty() ? QString() : s.last().text.section(u'\n', 1).replace(QStringLiteral("\n"), QStringLiteral("|"));
}

TEST_F(GravacaoPedidoVarejo, ChecksAndStatusAsATableOfCases)
{
    const QDateTime hoje = QDateTime::currentDateTime();
    using F = kv::FocoGravacaoPV;
    const struct Caso {
        const char *nome;
        bool aprovacao;
        std::function<void(GravacaoEmCache &, const kv::test::TestDatabase &)> prepara;
        QString mensagem;  // empty: posted
        QString status;    // the status posted
        F foco;
    } casos[] = {
        {"retail, approved, served", false, [](auto &, auto &) {}, "", "AA", F::Nenhum},
        {"same main and alternative representative", false, [](auto &g, auto &) { g.set("pvrcaaltparcod", 60); },
         "O RCA Principal não pode ser igual ao RCA Alternativo .", "", F::Nenhum},
        {"both representatives empty", true,
         [](auto &g, auto &) {
             g.set("pvparcod", QVariant());
             g.set("pvrcaaltparcod", QVariant());
         },
         "O RCA Principal não pode ser igual ao RCA Alternativo .", "", F::Nenhum},
        {"no item", false, [](auto &g, auto &) { g.pv.abre(0), g.pv.novo(50); },
         "Um Pedido deve ter ao menos um Item lançado.", "", F::Nenhum},
        {"below the customer's minimum", false,
         [](auto &, auto &tdb) { tdb.exec("update cli set cli_valorminped = 1000.5 where cliparcod = 50"); },
         "Esse pedido deve ter o valor total maior ou igual ao valor mínimo para pedido , definido nos Dados "
         "Gerenciais desse cliente .|Valor Mínimo para Pedido atual:1.000,50.",
         "", F::Nenhum},
        {"the minimum only with the setting (approval)", true,
         [](auto &, auto &tdb) { tdb.exec("update cli set cli_valorminped = 1000.5 where cliparcod = 50"); }, "",
         "AA", F::Nenhum},
        {"the minimum with the setting (approval)", true,
         [](auto &, auto &tdb) {
             tdb.exec("update cli set cli_valorminped = 1000.5 where cliparcod = 50");
             tdb.exec("update conf set conf_usavalminped_desk = 'S'");
         },
         "Esse pedido deve ter o valor total maior ou igual ao valor mínimo para pedido , definido nos Dados "
         "Gerenciais desse cliente .|Valor Mínimo para Pedido atual:1.000,50.",
         "", F::Nenhum},
        {"programmed yesterday", false,
         [](auto &g, auto &) { g.set("pvdprog", QDateTime::currentDateTime().addDays(-1)); },
         "A data de programação de um pedido deve ser igual ou posterior à data de hoje.", "", F::Nenhum},
        {"no programmed date", false, [](auto &g, auto &) { g.set("pvdprog", QVariant()); },
         "A data de programação de um pedido deve ser igual ou posterior à data de hoje.", "", F::Nenhum},
        {"programmed yesterday (approval)", true,
         [](auto &g, auto &) { g.set("pvdprog", QDateTime::currentDateTime().addDays(-1)); }, "", "AA", F::Nenhum},
        {"manifest sale without UF", true, [](auto &g, auto &) { g.e.exigeUF = true; },
         "Na Venda Manifesto deve ser informado a UF.", "", F::Nenhum},
        {"manifest sale with UF", true,
         [](auto &g, auto &) {
             g.e.exigeUF = true;
             g.set("pvufmf", "MG");
         },
         "", "AA", F::Nenhum},
        {"counter customer without nickname", false,
         [](auto &, auto &tdb) { tdb.exec("update conf set conf_cli_pvvarejo = 50, conf_apel_obrig_pvvarejo = 'S'"); },
         "É necessário informar o apelido do cliente.", "", F::Apelido},
        {"counter customer with nickname", false,
         [](auto &g, auto &tdb) {
             tdb.exec("update conf set conf_cli_pvvarejo = 50, conf_apel_obrig_pvvarejo = 'S'");
             g.set("pv_apelido", "SEU ZE");
         },
         "", "AA", F::Nenhum},
        {"a remote code the customer used", true,
         [](auto &g, auto &tdb) {
             tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvcodrem) values (10, 7, 'FT', 50, 'R-1')");
             g.set("pvcodrem", "R-1");
         },
         "Código Remoto já cadastrado.", "", F::Nenhum},
        {"a remote code of an excluded order", true,
         [](auto &g, auto &tdb) {
             tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvcodrem) values (10, 7, 'EX', 50, 'R-1')");
             g.set("pvcodrem", "R-1");
         },
         "", "AA", F::Nenhum},
        {"over the credit limit", false, [](auto &g, auto &) { g.pv.item(2, 201, "80", "12", "12", 10); },
         "Valor ultrapassa o limite de crédito disponível.", "", F::ValorAtendido},
        {"over the credit limit in cash", false,
         [](auto &g, auto &) {
             g.pv.item(2, 201, "80", "12", "12", 10);
             g.set("pvppcod", 1);
         },
         "", "AA", F::Nenhum},
        {"over the credit limit, pending", false,
         [](auto &g, auto &) {
             g.pv.item(2, 201, "80", "12", "12", 10);
             g.e.situacao = 1;
         },
         "", "AP", F::Nenhum},
        {"boleto expenses not paid (approval)", true,
         [](auto &g, auto &tdb) {
             tdb.exec("update cli set clidespbol = 70 where cliparcod = 50");
             g.set("pvtccod", 2);
         },
         "O valor atendido neste pedido é insuficiente para pagamento boleto.", "", F::Cobranca},
        {"boleto expenses paid (approval)", true,
         [](auto &g, auto &tdb) {
             tdb.exec("update cli set clidespbol = 66 where cliparcod = 50");
             g.set("pvtccod", 2);
         },
         "", "AA", F::Nenhum},
        {"boleto expenses not paid (retail)", false,
         [](auto &g, auto &tdb) {
             tdb.exec("update cli set clidespbol = 70 where cliparcod = 50");
             g.set("pvtccod", 2);
         },
         "O valor atendido neste pedido é insuficiente para pagamento boleto.", "", F::Nenhum},
        {"seller's debit beyond his balance", false,
         [](auto &g, auto &tdb) {
             tdb.exec("update conf set conf_critica_deb_cred = 'S'");
             g.pv.item(2, 201, "1", "12", "11", 10);
         },
         "Valor ultrapassa o limite de débito/crédito disponível do vendedor.", "", F::Nenhum},
        {"seller's debit not checked", false, [](auto &g, auto &) { g.pv.item(2, 201, "1", "12", "11", 10); }, "",
         "AA", F::Nenhum},
        {"a person under an operation not sold to persons", false,
         [](auto &g, auto &) { g.e.documentoCliente = "12345678901"; },
         "Essa operação de nota fiscal não permite venda para cliente CPF.|Esse pedido não pode ser gravado nessa "
         "situação.|Para mais detalhes consulte a rotina de manutenção de operação de vendas de mercadoria.",
         "", F::Nenhum},
        {"a person under an operation not sold to persons (approval)", true,
         [](auto &g, auto &) { g.e.documentoCliente = "12345678901"; },
         "Essa operação de nota fiscal não permite venda para cliente CPF.|Esse pedido não pode ser aprovado nessa "
         "situação.|Para mais detalhes consulte a rotina de manutenção de operação de vendas de mercadoria.",
         "", F::Nenhum},
        // Rejected: no credit, boleto or CPF check, but the margin.
        {"rejected over credit, boleto and CPF (approval)", true,
         [](auto &g, auto &tdb) {
             tdb.exec("update cli set clidespbol = 70 where cliparcod = 50");
             g.set("pvtccod", 2);
             g.pv.item(2, 201, "80", "12", "12", 10);
             g.e.documentoCliente = "12345678901";
             g.e.situacao = 2;
         },
         "", "RJ", F::Nenhum},
        {"rejected beyond the margin (approval)", true,
         [](auto &g, auto &) {
             g.pv.item(2, 201, "1", "12", "5", 10);
             g.e.situacao = 2;
         },
         "Esse desconto não é permitido devido a margem de pedido deste esse R.C.A. .", "", F::Nenhum},
        {"a representative without margin (approval)", true,
         [](auto &g, auto &) {
             g.set("pvparcod", 62);
             g.pv.item(2, 201, "1", "12", "11.99", 10);
         },
         "Esse desconto não é permitido devido a margem de pedido deste esse R.C.A. .", "", F::Nenhum},
        {"pending (approval)", true, [](auto &g, auto &) { g.e.situacao = 1; }, "", "AP", F::Nenhum},
    };
    for (const Caso &caso : casos) {
        tdb.exec("update cli set cli_valorminped = 0, clidespbol = 0");
        tdb.exec("update conf set conf_usavalminped_desk = 'N', conf_cli_pvvarejo = 0, conf_apel_obrig_pvvarejo = 'N', "
                 "conf_critica_deb_cred = 'N'");
        tdb.exec("delete from pv");
        GravacaoEmCache g(db, caso.aprovacao);
        g.pv.novo(50);
        g.set("pvdprog", hoje);
        g.pv.item(1, 101, "2", "33", "33");
        caso.prepara(g, tdb);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK")).press(QStringLiteral("&OK"));
        const bool gravado = g.grava();
        EXPECT_EQ(gravado, caso.mensagem.isEmpty()) << caso.nome;
        EXPECT_EQ(g.erro.isEmpty() ? texto(script) : g.erro, caso.mensagem) << caso.nome;
        EXPECT_EQ(int(g.e.foco), int(caso.foco)) << caso.nome;
        if (gravado) {
            EXPECT_EQ(g.pv.campo("pvsta"), caso.status) << caso.nome;
            EXPECT_EQ(TControleTransacao::Dono(), &g.dono) << caso.nome;
            TControleTransacao::DesfazerTransacao(&g.dono);
        } else {
            // Still being inserted, and no transaction left open.
            EXPECT_EQ(g.pv.QueryPV.State(), dsInsert) << caso.nome;
            EXPECT_EQ(TControleTransacao::Dono(), nullptr) << caso.nome;
            EXPECT_FALSE(db.InTransaction()) << caso.nome;
        }
    }
}

TEST_F(GravacaoPedidoVarejo, ApprovedWithNothingServedIsRefusedUnlessItReservedBefore)
{
    configura("conftravaprodutosemestoque = 'S'");
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 0) from est where estprocod = 1");
    {
        // A new approved order of which nothing can be served: "RE".
        GravacaoEmCache g(db);
        g.e.travaSemEstoque = true;
        g.pv.novo(50);
        g.pv.item(1, 101, "2", "33", "33");
        ASSERT_TRUE(g.grava());
        EXPECT_EQ(g.pv.campo("pvsta"), "RE");
        EXPECT_EQ(g.pv.valor("pvqtdetitensate"), dv("0"));
        EXPECT_EQ(g.pv.valor("pvvtate"), dv("0"));
        TControleTransacao::DesfazerTransacao(&g.dono);
    }
    {
        // A stored "AA" order changed: it keeps "AA", and the CPF invoicing
        // limit is not asked.
        tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvparcod, pvppcod, pvtccod, pvopnfcod, pvca, "
                 "pvdprog, pvvt, pvvtate) values (10, 77, 'AA', 50, 60, 2, 1, 211, 'BL', now(), 66, 66)");
        tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde, pviqtdeate, pvivv, "
                 "pvivvate, pviuvemult) values (10, 77, 1, 101, 2, 2, 33, 33, 12)");
        GravacaoEmCache g(db);
        g.e.travaSemEstoque = true;
        g.e.statusAnterior = QStringLiteral("AA");
        g.pv.abre(77);
        g.pv.QueryPV.Edit();
        ASSERT_TRUE(g.grava());
        EXPECT_EQ(g.pv.campo("pvsta"), "AA");
        EXPECT_EQ(g.e.codigoGerado, 0);
        EXPECT_FALSE(g.e.inserindo);
        TControleTransacao::DesfazerTransacao(&g.dono);
        // An order no longer open cannot be changed.
        tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvcod = 77");
        g.pv.QueryPV.Edit();
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        EXPECT_FALSE(g.grava());
        EXPECT_EQ(texto(script), "Este pedido não mais está disponível para alteração.|Situação atual: FT.");
    }
}

TEST_F(GravacaoPedidoVarejo, ServedQuantitiesByOperationKindAndStatus)
{
    configura("conftravaprodutosemestoque = 'S'");
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 36) from est where estprocod = 1");  // 3 boxes free
    const struct Caso {
        const char *nome;
        bool aprovacao, trava;
        int operacao, situacao;
        const char *atendidas;  // pviqtdeate of the two items
        int itensAtendidos;
        const char *valorAtendido;
    } casos[] = {
        {"retail, stock not locked: all", false, false, 211, 0, "5 2", 2, "231"},
        {"retail, locked: what is free", false, true, 211, 0, "3 2", 2, "165"},
        {"approval: what is free", true, false, 211, 0, "3 2", 2, "165"},
        {"kind C: all", false, true, 214, 0, "5 2", 2, "231"},
        {"pending under kind G: nothing", false, true, 211, 1, "0 0", 0, "0"},
        {"pending under kind C: all", true, false, 214, 1, "5 2", 2, "231"},
    };
    for (const Caso &caso : casos) {
        GravacaoEmCache g(db, caso.aprovacao);
        g.e.travaSemEstoque = caso.trava;
        g.e.situacao = caso.situacao;
        g.pv.novo(50, 1, caso.operacao);
        g.pv.item(1, 101, "5", "33", "33");
        g.pv.item(2, 201, "2", "33", "33", 10);
        ASSERT_TRUE(g.grava()) << caso.nome;
        QStringList atendidas;
        for (int r = 1; r <= g.pv.QueryPVI.RecordCount(); ++r)
            atendidas << kv::Decimal::fromString(
                             g.pv.QueryPVI.ValueAt(r, g.pv.QueryPVI.FieldByName(QStringLiteral("pviqtdeate"))).toString())
                             .toString();
        EXPECT_EQ(atendidas.join(u' '), caso.atendidas) << caso.nome;
        EXPECT_EQ(g.pv.valor("pvqtdetitensate"), kv::Decimal(caso.itensAtendidos)) << caso.nome;
        EXPECT_EQ(g.pv.valor("pvvtate"), dv(caso.valorAtendido)) << caso.nome;
        EXPECT_EQ(g.pv.valor("pvvtatecar"), dv(caso.valorAtendido)) << caso.nome;
        TControleTransacao::DesfazerTransacao(&g.dono);
    }
}

TEST_F(GravacaoPedidoVarejo, RetailTotalsAndANewOrdersKey)
{
    GravacaoEmCache g(db);
    g.pv.novo(50, 2);
    g.pv.item(1, 101, "2", "33", "31.35");
    g.pv.item(2, 201, "1", "13", "13", 10);
    ASSERT_TRUE(g.grava());
    // Totals from the served quantities.
    EXPECT_EQ(g.pv.valor("pvvt"), dv("75.7"));
    EXPECT_EQ(g.pv.valor("pvvtate"), dv("75.7"));
    EXPECT_EQ(g.pv.valor("pvdesc"), dv("3.3"));
    EXPECT_EQ(g.e.totais.Edit11 + "|" + g.e.totais.Edit10, "79,00|4,18");
    // The company's own sequence, the customer's groups, the supervisor,
    // the plan's price column.
    EXPECT_EQ(g.e.codigoGerado, 501);
    EXPECT_TRUE(g.e.inserindo);
    EXPECT_EQ(g.pv.campo("pvcod") + "|" + g.pv.campo("pv_av_codigo") + "|" + g.pv.campo("pv_cg_codigo") + "|"
                  + g.pv.campo("pvsupparcod") + "|" + g.pv.campo("pvclpcod") + "|" + g.pv.campo("pvclpcodate"),
              "501|3|4|70|2|2");
    g.escreve();
    EXPECT_EQ(noBanco("select concat_ws('|', pvcod, pvsta, pvvt, pvvtate) from pv where pvempparcod = 10"),
              "501|AA|75.7|75.7");
}

TEST_F(GravacaoPedidoVarejo, FiscalCouponAsksForTheDocumentAndReadsThePrinter)
{
    int leituras = 0;
    auto novo = [&](GravacaoEmCache &g, int retorno) {
        g.pv.novo(51, 1, 216);
        g.pv.item(1, 101, "1", "33", "33");
        g.e.documentoCliente = QStringLiteral("12345678901");
        g.e.numeroSerieECF = [&, retorno](QString &serie) {
            ++leituras;
            serie = QStringLiteral("BE0512345678901");
            return retorno;
        };
    };
    {
        // Yes: back to the document, nothing read.
        GravacaoEmCache g(db);
        novo(g, 1);
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        EXPECT_FALSE(g.grava());
        EXPECT_EQ(texto(script), "Deseja informar o CNPJ/CPF do cliente.");
        EXPECT_EQ(g.e.foco, kv::FocoGravacaoPV::DocumentoECF);
        EXPECT_EQ(leituras, 0);
    }
    {
        // No: the printer's serial number.
        GravacaoEmCache g(db);
        novo(g, 1);
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        ASSERT_TRUE(g.grava());
        EXPECT_EQ(g.pv.campo("pv_numserieecf"), "BE0512345678901");
        TControleTransacao::DesfazerTransacao(&g.dono);
    }
    {
        // With a document no question; a printer error stops the post.
        GravacaoEmCache g(db);
        novo(g, -6);
        g.set("pv_cnpjcpf_ecf", "123.456.789-01");
        kv::ModalScript script;
        script.press(QStringLiteral("OK"));
        EXPECT_FALSE(g.grava());
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().text, "Impressora Desligada ou Desconectada");
        EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    }
}

TEST_F(GravacaoPedidoVarejo, ApprovalAsksAboutAPlanOtherThanTheCustomersMaximum)
{
    configura("conf_emi_msg_pp_dife = 'S'");
    GravacaoEmCache g(db, true);
    g.pv.novo(50, 1);
    g.pv.item(1, 101, "1", "33", "33");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        EXPECT_FALSE(g.grava());
        EXPECT_EQ(texto(script), "Esse plano de pagamento não é o plano de pagamento máximo deste cliente. Deseja "
                                 "gravar este pedido mesmo assim ?");
        EXPECT_EQ(script.shown().size(), 1u);
    }
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    EXPECT_TRUE(g.grava());
    TControleTransacao::DesfazerTransacao(&g.dono);
}

TEST_F(GravacaoPedidoVarejo, QuestionsThePrinterAndRefusalsWaitWithNothingLocked)
{
    // Whenever the save waits for the user or the printer, another
    // workstation can take the customers' and the products' rows at once.
    const QString travas = QStringLiteral("select 1 from cli where cliparcod in (50, 51) for update nowait; select 1 "
                                          "from est where estempparcod = 10 and estprocod in (1, 2) for update nowait");
    bool livre = true;
    const auto confere = [&] { livre = kv::test::locksFreeNow(tdb, travas) && livre; };
    const auto responde = [&](const char *botao) {
        return [&confere, botao](QDialog &d) {
            confere();
            kv::ModalAnswer::press(QString::fromUtf8(botao)).apply(d);
        };
    };
    {
        SCOPED_TRACE("the fiscal coupon's question and its printer");
        GravacaoEmCache g(db);
        g.pv.novo(51, 1, 216);
        g.pv.item(1, 101, "1", "33", "33");
        g.e.documentoCliente = QStringLiteral("12345678901");
        g.e.numeroSerieECF = [&](QString &serie) {
            confere();
            serie = QStringLiteral("BE0512345678901");
            return 1;
        };
        kv::ModalScript script;
        script.call(responde("&Não"));
        ASSERT_TRUE(g.grava());
        TControleTransacao::DesfazerTransacao(&g.dono);
    }
    {
        SCOPED_TRACE("the approval's question on the plan");
        configura("conf_emi_msg_pp_dife = 'S'");
        GravacaoEmCache g(db, true);
        g.pv.novo(50, 1);
        g.pv.item(1, 101, "1", "33", "33");
        kv::ModalScript script;
        script.call(responde("&Sim"));
        ASSERT_TRUE(g.grava());
        TControleTransacao::DesfazerTransacao(&g.dono);
    }
    {
        SCOPED_TRACE("a refusal found under the customer's lock");
        GravacaoEmCache g(db);
        g.pv.novo(50);
        g.pv.item(1, 101, "2", "33", "33");
        g.pv.item(2, 201, "80", "12", "12", 10);
        kv::ModalScript script;
        script.call(responde("&OK"));
        EXPECT_FALSE(g.grava());
        EXPECT_EQ(texto(script), "Valor ultrapassa o limite de crédito disponível.");
        EXPECT_EQ(g.e.foco, kv::FocoGravacaoPV::ValorAtendido);
    }
    for (const bool aprovacao : {false, true}) {
        // A private person's order taking the company's invoicing to
        // private persons (nothing else invoiced this month: 100 %) above
        // its limit of 50 %, found after the customer's and the stock's
        // rows were locked.
        SCOPED_TRACE(aprovacao ? "the CPF invoicing limit (approval)" : "the CPF invoicing limit");
        tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta, opnfsit, "
                 "opnfcpr) values (217, 'VENDA GC', 'S', 'VE', 'NF', 1, 'GC', 'A', 'S') on conflict do nothing;"
                 "insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) select 10, 217, 'S' where not exists "
                 "(select 1 from eol where eolopnfcod = 217)");
        configura("conf_perc_fat_cpf = 50, conf_emi_msg_pp_dife = 'N'");
        GravacaoEmCache g(db, aprovacao);
        g.e.travaSemEstoque = true;
        g.pv.novo(51, 1, 217);
        g.pv.item(1, 101, "1", "30", "30");
        g.e.documentoCliente = QStringLiteral("12345678901");
        kv::ModalScript script;
        script.call(responde("&OK"));
        EXPECT_FALSE(g.grava());
        EXPECT_EQ(g.erro, "");
        EXPECT_EQ(texto(script), "Pedido não aceito! Este pedido totalizaria : 100,00% de Faturamento para CPF|O "
                                 "LIMITE ATUAL É DE : 50,00%");
        EXPECT_EQ(script.last().flags, 4);
        EXPECT_FALSE(db.InTransaction());
        EXPECT_EQ(g.pv.QueryPV.State(), dsInsert) << "the order stays as typed";
        configura("conf_perc_fat_cpf = 0");
    }
    EXPECT_TRUE(livre) << "the user or the printer was waited for with rows locked";
}

TEST_F(GravacaoPedidoVarejo, TwoWorkstationsTogetherOverTheCustomersCredit)
{
    // Customer 50 has 1000 of credit; each order serves 600 on 30 days.
    // Workstation B has saved its order and not committed; A's must wait
    // for it and then count it.
    GravacaoEmCache a(db);
    a.pv.novo(50);
    a.pv.item(2, 201, "50", "12", "12", 10);
    bool gravouA = true;
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    kv::test::DuasEstacoes(
        tdb, db,
        [&] {
            GravacaoEmCache b(*vuzov);
            b.pv.novo(50);
            b.pv.item(2, 201, "50", "12", "12", 10);
            ASSERT_TRUE(b.grava());
            b.escreve(false);
        },
        [&] { gravouA = a.grava(); });
    EXPECT_FALSE(gravouA);
    EXPECT_EQ(texto(script), "Valor ultrapassa o limite de crédito disponível.");
    // Only B's order exists, and A drew no number.
    EXPECT_EQ(noBanco("select string_agg(pvcod::text, ',') from pv"), "501");
    EXPECT_EQ(noBanco("select last_value from seq_pv10"), "501");
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(GravacaoPedidoVarejo, ApprovingAChangedOrderGivesBackOnlyTheCreditItHeld)
{
    // Customer 50: limit 1000, nothing else open. The stored order served
    // 800, which the server counts only while its status holds credit; it
    // is approved serving 1800 (60 boxes at 30) or exactly the limit (40 at
    // 25). Only credit the order held comes back to it.
    const struct {
        const char *statusAnterior;
        const char *caixas, *preco;
        bool aprovado;
    } casos[] = {
        {"AP", "60", "30", false}, {"AP", "40", "25", true},
        {"AA", "60", "30", false}, {"AA", "40", "25", true},
        {"MP", "60", "30", false}, {"MP", "40", "25", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.statusAnterior) + " " + c.caixas + " x " + c.preco);
        tdb.exec("delete from pvi; delete from pv");
        tdb.exec(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvparcod, pvppcod, pvtccod, "
                                "pvopnfcod, pvca, pvdprog, pvvt, pvvtate) values (10, 77, '%1', 50, 60, 2, 1, 211, "
                                "'BL', now(), 800, 800);"
                                "insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde, "
                                "pviqtdeate, pvivv, pvivvate, pviuvemult) values (10, 77, 1, 101, %2, 0, %3, %3, 12)")
                     .arg(QLatin1String(c.statusAnterior), QLatin1String(c.caixas), QLatin1String(c.preco)));
        tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 10000) from est where estprocod = 1");
        GravacaoEmCache g(db);
        g.e.statusAnterior = QString::fromLatin1(c.statusAnterior);
        g.e.valorAtendidoAnterior = dv("800");
        g.pv.abre(77);
        g.pv.QueryPV.Edit();
        kv::ModalScript script;
        if (!c.aprovado)
            script.press(QStringLiteral("&OK"));
        EXPECT_EQ(g.grava(), c.aprovado);
        if (!c.aprovado) {
            EXPECT_EQ(texto(script), "Valor ultrapassa o limite de crédito disponível.");
            EXPECT_EQ(g.e.foco, kv::FocoGravacaoPV::ValorAtendido);
        }
        if (TControleTransacao::Dono())
            TControleTransacao::DesfazerTransacao(TControleTransacao::Dono());
    }
}

TEST_F(GravacaoPedidoVarejo, AChangeWaitsForAnInvoicingOfTheSameOrderAndIsRefused)
{
    // Workstation B invoices order 77 and has not committed; A's change of
    // the order must wait for it and then find the order no longer open.
    tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvparcod, pvppcod, pvtccod, pvopnfcod, pvca, "
             "pvdprog, pvvt, pvvtate) values (10, 77, 'AA', 50, 60, 2, 1, 211, 'BL', now(), 66, 66)");
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde, pviqtdeate, pvivv, "
             "pvivvate, pviuvemult) values (10, 77, 1, 101, 2, 2, 33, 33, 12)");
    GravacaoEmCache a(db);
    a.e.statusAnterior = QStringLiteral("AA");
    a.pv.abre(77);
    a.pv.QueryPV.Edit();
    bool gravouA = true;
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    kv::test::DuasEstacoes(
        tdb, db, [] { ExecutaSQL(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvcod = 77 and pvempparcod = 10")); },
        [&] { gravouA = a.grava(); });
    EXPECT_FALSE(gravouA);
    EXPECT_EQ(texto(script), "Este pedido não mais está disponível para alteração.|Situação atual: FT.");
    EXPECT_EQ(noBanco("select pvsta from pv where pvcod = 77"), "FT");
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(GravacaoPedidoVarejo, TwoApprovalsWithOneRemoteCodeKeepOnlyTheFirst)
{
    // Workstation B has approved an order of customer 50 with remote code
    // FV-1 and not committed; A's approval with the same code must wait for
    // it and then find the code taken.
    GravacaoEmCache a(db, true);
    a.pv.novo(50, 1);
    a.pv.item(1, 101, "1", "33", "33");
    a.set("pvcodrem", QStringLiteral("FV-1"));
    bool gravouA = true;
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    kv::test::DuasEstacoes(
        tdb, db,
        [&] {
            GravacaoEmCache b(*vuzov, true);
            b.pv.novo(50, 1);
            b.pv.item(1, 101, "1", "33", "33");
            b.set("pvcodrem", QStringLiteral("FV-1"));
            ASSERT_TRUE(b.grava());
            b.escreve(false);
            ExecutaSQL(QStringLiteral("update pv set pvcodrem = 'FV-1'"));
        },
        [&] { gravouA = a.grava(); });
    EXPECT_FALSE(gravouA);
    EXPECT_EQ(texto(script), "Código Remoto já cadastrado.");
    EXPECT_EQ(noBanco("select string_agg(pvcod::text || ':' || pvcodrem, ',') from pv"), "501:FV-1");
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(GravacaoPedidoVarejo, TwoNewOrdersSavedAtOnceGetDistinctNumbers)
{
    GravacaoEmCache a(db);
    a.pv.novo(50, 1);
    a.pv.item(1, 101, "1", "33", "33");
    int codigoB = 0;
    kv::test::DuasEstacoes(
        tdb, db,
        [&] {
            GravacaoEmCache b(*vuzov);
            b.pv.novo(50, 1);
            b.pv.item(1, 101, "1", "33", "33");
            ASSERT_TRUE(b.grava());
            b.escreve(false);
            codigoB = b.e.codigoGerado;
        },
        [&] {
            ASSERT_TRUE(a.grava());
            a.escreve();
        });
    EXPECT_EQ(noBanco("select string_agg(pvcod::text, ',' order by pvcod) from pv"), "501,502");
    EXPECT_EQ(codigoB, 501);
    EXPECT_EQ(a.e.codigoGerado, 502);
}

// The reservations of rice (1) and beans (2).
QString reservasVarejo(const kv::test::TestDatabase &tdb)
{
    return tdb.scalar("select string_agg(estprocod || ':' || trim_scale(estqtderes), ' ' order by estprocod) from est "
                      "where estprocod in (1, 2)");
}

// Returns once `n` connections wait for a lock (or after 30 seconds).
void esperaBloqueados(const kv::test::TestDatabase &tdb, int n)
{
    const QString sql = QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() and "
                                       "wait_event_type = 'Lock'");
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (tdb.scalar(sql).toInt() < n && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A retail sale of one line saved on another workstation (`vuzov`), with
// the lock on products without stock: whether it was written.
bool VendaOutraEstacao(int cliente, int produto, int embalagem, const char *qtde, const char *valor, int mult)
{
    GravacaoEmCache b(*vuzov);
    b.processaAposPost();
    b.e.travaSemEstoque = true;
    b.pv.novo(cliente, 1);
    b.pv.item(produto, embalagem, qtde, valor, valor, mult);
    return b.grava() && b.gravou;
}

TEST_F(GravacaoPedidoVarejo, TwoRetailSavesTakingTheLastUnitsTheSecondServesWhatIsLeft)
{
    // 100 beans free, 10 bundles. B's order takes them all and has not
    // committed; A's order, of another customer (their locks do not meet),
    // waits for the beans' stock row and then finds nothing free.
    configura("conftravaprodutosemestoque = 'S'");
    GravacaoEmCache a(db);
    a.processaAposPost();
    a.e.travaSemEstoque = true;
    a.pv.novo(51, 1);
    a.pv.item(2, 201, "1", "12", "12", 10);
    bool gravouB = false, gravouA = false;
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    kv::test::DuasEstacoes(
        tdb, db,
        [&] { gravouB = VendaOutraEstacao(50, 2, 201, "10", "12", 10); },
        [&] { gravouA = a.grava() && a.gravou; });
    EXPECT_TRUE(gravouB);
    EXPECT_TRUE(gravouA);
    EXPECT_EQ(script.last().text.section(u'\n', 1), "Nenhum Item foi atendido. Pedido Recusado.");
    EXPECT_EQ(noBanco("select string_agg(pvcliparcod || ':' || pvsta || ':' || trim_scale(pviqtdeate), ' ' order by "
                      "pvcod) from pv join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod"),
              "50:AA:10 51:RE:0");
    EXPECT_EQ(reservasVarejo(tdb), "1:0 2:100");
    EXPECT_EQ(noBanco("select count(*) from aux_info_est"), "0");
}

TEST_F(GravacaoPedidoVarejo, EachLineIsServedFromWhatTheEarlierLinesAndTheOtherWorkstationsLeft)
{
    // Rice typed as a box of 12 and as 12 units while another order held
    // all of it (the screen listed nothing free); by the save that order is
    // gone, or another workstation has just sold 7 units. The save serves
    // the lines from the stock as it then is, the box first: never more
    // than is free, whole boxes unless the box is sold in fractions, and a
    // part of a box only in whole units, so nothing stays behind as a
    // fraction. Approval and retail (with the lock on products without
    // stock) alike.
    configura("conftravaprodutosemestoque = 'S'");
    const struct Caso {
        const char *nome;
        const char *estoque;     // rice in stock at the save
        const char *fracionada;  // the box sold in fractions
        bool outraVende7;        // another workstation sells 7 units meanwhile
        const char *atendidas;   // box, units
        const char *reservado;   // rice reserved after the save
    } casos[] = {
        {"the box takes the last 12", "12", "N", false, "1 0", "12"},
        {"5 units make no whole box", "5", "N", false, "0 5", "5"},
        {"5 units make a quarter box of 3 units", "5", "S", false, "0.25 2", "5"},
        {"7 of 12 sold by another workstation", "12", "N", true, "0 5", "12"},
        {"7 of 12 sold meanwhile, a part box", "12", "S", true, "0.25 2", "12"},
    };
    for (const bool aprovacao : {true, false}) {
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(aprovacao ? "approval: " : "retail: ") + c.nome);
            tdb.exec(QStringLiteral("delete from pvi; delete from pv; select teste_estoque(estempparcod, estprocod, "
                                    "'estqtderes', 0), teste_estoque(estempparcod, estprocod, 'estqtde', %1) from est "
                                    "where estempparcod = 10 and estprocod = 1; update uve set "
                                    "uvepermitirvendafracionada = '%2' where uvecod = 101 or uvessegcod = 101")
                         .arg(QLatin1String(c.estoque), QLatin1String(c.fracionada)));
            GravacaoEmCache a(db, aprovacao);
            a.processaAposPost();
            a.e.travaSemEstoque = true;
            a.pv.novo(50, 2);
            a.pv.item(1, 101, "1", "30", "30", 12);
            a.pv.item(1, 102, "12", "2.6", "2.6", 1);
            kv::ModalScript script;
            script.press(QStringLiteral("&OK"));
            bool gravou = false;
            const auto gravaA = [&] { gravou = a.grava() && a.gravou; };
            if (c.outraVende7) {
                kv::test::DuasEstacoes(
                    tdb, db,
                    [&] { ASSERT_TRUE(VendaOutraEstacao(51, 1, 102, "7", "2.6", 1)); },
                    gravaA);
            } else {
                gravaA();
            }
            ASSERT_TRUE(gravou) << a.erro.toStdString();
            EXPECT_EQ(noBanco("select string_agg(trim_scale(pviqtdeate)::text, ' ' order by pviuvessegcod) from pvi "
                              "where pvipvcod = (select max(pvcod) from pv where pvcliparcod = 50)"),
                      QString::fromLatin1(c.atendidas));
            EXPECT_EQ(noBanco("select trim_scale(estqtderes) from est where estempparcod = 10 and estprocod = 1"),
                      QString::fromLatin1(c.reservado));
            // Free stock is never below zero, the reservation equals its
            // recount, and it is a whole number of units.
            EXPECT_EQ(noBanco("select concat_ws(' ', estqtde - estqtderes >= 0, estqtderes = (select coalesce(sum(qtde), "
                              "0) from f_reserva_linhas(10, array[1])), estqtderes = trunc(estqtderes)) from est where "
                              "estempparcod = 10 and estprocod = 1"),
                      "t t t");
        }
    }
}

TEST_F(GravacaoPedidoVarejo, APartOfABoxAskedIsServedOnlyInWholeUnits)
{
    // The box of 12 sold in fractions, the units whole. A line asking
    // 0,4166 box (4,9992 units) is served the part whose units are whole,
    // a quarter box, whatever the stock: what it reserves and what its
    // invoice takes out is then 3 units, and no 0,0008 unit stays behind.
    configura("conftravaprodutosemestoque = 'S'");
    const struct Caso {
        const char *estoque, *pedida, *atendida, *reservado;
    } casos[] = {
        {"5", "0.4166", "0.25", "3"},
        {"100", "0.4166", "0.25", "3"},
        {"100", "0.5", "0.5", "6"},
        {"5", "0.5", "0.25", "3"},
    };
    for (const bool aprovacao : {true, false}) {
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(aprovacao ? "approval: " : "retail: ") + c.estoque + " " + c.pedida);
            tdb.exec(QStringLiteral("delete from pvi; delete from pv; select teste_estoque(10, 1, 'estqtde', %1), "
                                    "teste_estoque(10, 1, 'estqtderes', 0); update uve set "
                                    "uvepermitirvendafracionada = 'S' where uvecod = 101 or uvessegcod = 101")
                         .arg(QLatin1String(c.estoque)));
            GravacaoEmCache a(db, aprovacao);
            a.processaAposPost();
            a.e.travaSemEstoque = true;
            a.pv.novo(50, 2);
            a.pv.item(1, 101, c.pedida, "30", "30", 12);
            kv::ModalScript script;
            script.press(QStringLiteral("&OK"));
            ASSERT_TRUE(a.grava() && a.gravou) << a.erro.toStdString();
            EXPECT_EQ(noBanco("select trim_scale(pviqtde) || '/' || trim_scale(pviqtdeate) from pvi"),
                      QStringLiteral("%1/%2").arg(QLatin1String(c.pedida), QLatin1String(c.atendida)));
            EXPECT_EQ(noBanco("select trim_scale(estqtderes) from est where estempparcod = 10 and estprocod = 1"),
                      QString::fromLatin1(c.reservado));
        }
    }
}

TEST_F(GravacaoPedidoVarejo, AnOrderInSeparationStaysThereOrIsRefusedInTheScreensWords)
{
    // Order 77, in separation with 2 boxes, changed to 3 on the retail or
    // the approval screen. Saved approved it stays in separation with its
    // new line; saved pending or rejected it is refused before anything is
    // locked, in the screen's own words (never the status table's), and
    // nothing is written.
    const struct Caso {
        const char *nome;
        bool aprovacao;
        int situacao;
        const char *recusa;  // "" saved
        const char *gravado; // status/ordered/served
    } casos[] = {
        {"retail, approved", false, 0, "", "MP/3/3"},
        {"approval, approved", true, 0, "", "MP/3/3"},
        {"retail, pending", false, 1, "Este pedido não mais está disponível para alteração.", "MP/2/2"},
        {"approval, rejected", true, 2, "Este pedido não mais está disponível para alteração.", "MP/2/2"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec("delete from pvi; delete from pv;"
                 "insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvparcod, pvppcod, pvtccod, pvopnfcod, pvca, "
                 "pvdprog, pvvt, pvvtate) values (10, 77, 'MP', 50, 60, 2, 1, 211, 'BL', now(), 60, 60);"
                 "insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde, pviqtdeate, "
                 "pviqtdeatecar, pvivv, pvivvate, pviuvemult) values (10, 77, 1, 101, 2, 2, 2, 30, 30, 12);"
                 "select teste_estoque(estempparcod, estprocod, 'estqtde', 10000) from est where estprocod = 1; "
                 "select f_tratar_reserva(10)");
        GravacaoEmCache g(db, c.aprovacao);
        g.processaAposPost();
        g.e.statusAnterior = QStringLiteral("MP");
        g.e.situacao = c.situacao;
        g.e.valorAtendidoAnterior = dv("60");
        g.pv.abre(77);
        // The snapshots the screen takes as the change begins.
        CarregaListaItensPedido(g.itensAnteriores, &g.pv.DsPVI);
        MemorizaReservaPedido(g.reservas, &g.pv.DsPV, &g.pv.DsPVI, QStringLiteral("G"));
        g.pv.QueryPV.Edit();
        g.pv.QueryPVI.Edit();
        g.pv.QueryPVI.FieldByName(QStringLiteral("pviqtde"))->SetAsDecimal(dv("3"));
        g.pv.QueryPVI.Post();
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        const bool gravou = g.grava() && g.gravou;
        EXPECT_EQ(gravou, QLatin1String(c.recusa).isEmpty()) << g.erro.toStdString();
        EXPECT_EQ(gravou ? QString() : texto(script), QString::fromUtf8(c.recusa));
        if (TControleTransacao::Dono())
            TControleTransacao::DesfazerTransacao(TControleTransacao::Dono());
        EXPECT_EQ(noBanco("select pvsta || '/' || trim_scale(pviqtde) || '/' || trim_scale(pviqtdeate) from pv join "
                          "pvi on pvipvcod = pvcod where pvcod = 77"),
                  QString::fromLatin1(c.gravado));
        EXPECT_EQ(noBanco("select trim_scale(estqtderes) from est where estprocod = 1"),
                  QString::number(QString::fromLatin1(c.gravado).section(u'/', 2).toInt() * 12));
    }
}

TEST_F(GravacaoPedidoVarejo, ASaveMovingTwoProductsMeetsARecomputationHalfWayWithoutDeadlock)
{
    // Both figures are wrong, so the company's recomputation must write both
    // rows. The new order's lines come beans first, rice second: the save
    // moves the beans' reservation, then is held (a gate on its first move)
    // while the recomputation starts, and then moves the rice's. The save
    // took both rows in product order before its first move, so the
    // recomputation waits for it; had it not, the recomputation would hold
    // the rice that the save still has to move ("deadlock detected").
    tdb.exec("select teste_estoque_legado(null, 1, 'estqtderes', 7); "
             "select teste_estoque_legado(null, 2, 'estqtderes', 9)");
    tdb.exec(R"(create function tst_portao() returns trigger language plpgsql as $$
begin
  if current_setting('kv.portao', true) = 'sim' then
    perform set_config('kv.portao', 'nao', false);
    perform pg_advisory_xact_lock(4242);
  end if;
  return new;
end $$;
create trigger tst_portao after update of estqtderes on est for each row execute function tst_portao())");
    TDatabase portao, recalcula;
    for (TDatabase *c : {&portao, &recalcula}) {
        c->SetConnectionString(tdb.conninfo());
        c->Open();
    }
    portao.Execute(QStringLiteral("select pg_advisory_lock(4242)"));
    db.Execute(QStringLiteral("select set_config('kv.portao', 'sim', false)"));

    QString erroRecalculo;
    std::thread recalculo;
    std::thread controle([&] {
        esperaBloqueados(tdb, 1);  // the save, at its gate
        recalculo = std::thread([&] {
            try {
                recalcula.Execute(QStringLiteral("select f_tratar_reserva(10)"));
            } catch (const std::exception &e) {
                erroRecalculo = QString::fromUtf8(e.what());
            }
        });
        esperaBloqueados(tdb, 2);  // and the recomputation, at the save's rows
        portao.Execute(QStringLiteral("select pg_advisory_unlock(4242)"));
    });
    GravacaoEmCache venda(db);
    venda.processaAposPost();
    venda.pv.novo(50, 1);
    venda.pv.item(2, 201, "2", "12", "12", 10);
    venda.pv.item(1, 101, "1", "30", "30");
    const bool gravou = venda.grava() && venda.gravou;
    controle.join();
    recalculo.join();
    EXPECT_TRUE(gravou);
    EXPECT_EQ(erroRecalculo, "");
    EXPECT_EQ(reservasVarejo(tdb), "1:12 2:20");
}

} // namespace
