// The rules of the retail and approval order screens that need no window:
// what each header lookup offers, the product list, the new retail order's
// defaults, the header check, the automatic block, re-pricing for a plan
// and the situation an order shows.

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/pv/CabecalhoPedido.h"
#include "sales/orders/varejo/RegrasPedidoVarejo.h"
#include "sales/tests/ApoioPedidoVarejo.h"
#include "tests/support/QtPrinters.h"

#include <functional>
#include <tuple>

#include <gtest/gtest.h>

namespace {

using kv::CampoPV;
using kv::TelaPV;

// Fixture that uses the database handles tdb and db and the helpers configura and pedido from
// BancoPedidoVarejo; the codes and names the tests expect belong to that database.
struct RegrasPV : ::testing::Test, kv::test::BancoPedidoVarejo {
    // The first column of every row the statement lists for the pattern.
    QString lista(const QString &sql, const QString &padrao = QStringLiteral("%")) const
    {
        // The pattern is bound as the statement's parameter. The first column of each row is
        // trimmed and joined with bare commas in the statement's own order, so every comparison
        // also checks order. No rows gives "".
        auto q = AbreConsulta(sql, padrao);
        QStringList codigos;
        for (; !q->Eof(); q->Next())
            codigos << q->Fields()[0]->AsString().trimmed();
        return codigos.join(u',');
    }
    // Baseline context for company 10 with the operation-type filter built from an empty kind,
    // false and 0. Every other field keeps its default until a case's lambda sets it.
    static kv::ContextoBuscaPV contexto(TelaPV tela)
    {
        kv::ContextoBuscaPV c;
        c.tela = tela;
        c.empresa = 10;
        c.tiposOperacao = FiltroStatusOperacaoPedido(QString(), false, 0);
        return c;
    }
    // Seeds two products in company 10. Product 1 comes in boxes of 12 (packaging 101) with 120 in
    // stock. Product 2 comes in bales of 6 (102) with 60 in stock, 6 of them reserved. Both are
    // priced in book 5.
    void produtos() const
    {
        tdb.exec("insert into seg (segcod, segdes) values (1, 'ARROZ')");
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'TIO')");
        tdb.exec("insert into sseg (ssegcod, ssegdes) values (101, 'CX 12'), (102, 'FD 6')");
        tdb.exec("insert into pro (procod, prodes, prosegcod, promarcascod, proref) values "
                 "(1, 'ARROZ', 1, 1, 'R1'), (2, 'ARROZ FARDO', 1, 1, 'R2')");
        tdb.exec(
            "insert into uve (uvecod, uveestprocod, uveestempparcod, uvessegcod, uvemult, uvecom, uvepesob) values "
            "(9101, 1, 10, 101, 12, 'S', 5), (9102, 2, 10, 102, 6, 'S', 3)");
        // One exec runs the insert, the stock helper, a commit and the helper for stock without
        // movements, in that order.
        tdb.exec("insert into est (estprocod, estempparcod, estqtde, estqtderes, estqtdebloq, estqtdepend, "
                 "estqtdediverg, estdispven) values (1, 10, 120, 0, 0, 0, 0, 'S'), (2, 10, 60, 6, 0, 0, 0, 'S')"
                 "; select teste_estoque_inseridos(); commit; "
                 "select teste_estoque_inseridos_sem_movimentos()");
        tdb.exec("insert into tabelas_preco (tp_lp_codigo, tp_pro_codigo, tp_disp, tp_preco_venda_telem, "
                 "tp_preco_venda_balcao) values (5, 1, 'S', 2, 2.5), (5, 2, 'S', 3, 3.5)");
        // Per-packaging prices in book 5, 30 and 21, which the product list's layout 1 shows in
        // its value column.
        tdb.exec("insert into tp_bl (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_2) values (5, 1, 101, 30), "
                 "(5, 2, 102, 21)");
        // As the representatives' register writes it: by product only.
        tdb.exec("insert into rcapro (rcaprorcaparcod, rcaproprocod) values (60, 1)");
    }
};

// Each case starts from contexto(tela) and lets its lambda set only the fields it needs. It then
// lists the codes of SQLBuscaPV with argument 2, the form read as a list with a bound pattern.
TEST_F(RegrasPV, EachLookupListsWhatItsFieldMayTake)
{
    // Operation filter for an 11-digit document; the company case builds it from a 14-digit one,
    // which adds operation 211.
    const QString pessoa = kv::FiltroOperacaoCPF(QStringLiteral("12345678901"));
    const struct {
        const char *caso;
        CampoPV campo;
        TelaPV tela;
        std::function<void(kv::ContextoBuscaPV &)> ajusta;
        const char *codigos;
    } casos[] = {
        {"operations for a person's document", CampoPV::Operacao, TelaPV::Varejo,
         [&](kv::ContextoBuscaPV &c) { c.filtroCPF = pessoa; }, "214,213,212"},
        {"operations for a company's document", CampoPV::Operacao, TelaPV::Varejo,
         [](kv::ContextoBuscaPV &c) { c.filtroCPF = kv::FiltroOperacaoCPF(QStringLiteral("12345678000199")); },
         "214,211,213,212"},
        {"operations once a kind C order has items", CampoPV::Operacao, TelaPV::Aprovacao,
         [](kv::ContextoBuscaPV &c) { c.tiposOperacao = FiltroStatusOperacaoPedido(QStringLiteral("C"), true, 0); },
         "214,213"},
        {"plans within a 30-day customer's term and book", CampoPV::Plano, TelaPV::Varejo,
         [](kv::ContextoBuscaPV &c) {
             c.cliente = 50;
             c.livroCliente = 5;
         },
         "2,1"},
        {"plans within a 60-day customer's term", CampoPV::Plano, TelaPV::Aprovacao,
         [](kv::ContextoBuscaPV &c) {
             c.cliente = 51;
             c.livroCliente = 5;
         },
         "3,2,1"},
        {"approval customers of representative 60", CampoPV::Cliente, TelaPV::Aprovacao,
         [](kv::ContextoBuscaPV &c) { c.representante = 60; }, "52,51,50"},
        {"approval customers of representative 62", CampoPV::Cliente, TelaPV::Aprovacao,
         [](kv::ContextoBuscaPV &c) { c.representante = 62; }, "51"},
        {"approval customers without a representative", CampoPV::Cliente, TelaPV::Aprovacao,
         [](kv::ContextoBuscaPV &) {}, "52,53,51,50"},
        {"retail customers whatever the representative", CampoPV::Cliente, TelaPV::Varejo,
         [](kv::ContextoBuscaPV &c) { c.representante = 62; }, "52,53,51,50"},
        {"approval representatives of customer 51", CampoPV::Representante, TelaPV::Aprovacao,
         [](kv::ContextoBuscaPV &c) { c.cliente = 51; }, "62,60"},
        {"approval alternative representatives of customer 51", CampoPV::RepresentanteAlternativo, TelaPV::Aprovacao,
         [](kv::ContextoBuscaPV &c) { c.cliente = 51; }, "62,60"},
        {"active representatives without a customer", CampoPV::Representante, TelaPV::Aprovacao,
         [](kv::ContextoBuscaPV &) {}, "101,62,60"},
        {"retail representatives whatever the customer", CampoPV::Representante, TelaPV::Varejo,
         [](kv::ContextoBuscaPV &c) { c.cliente = 51; }, "101,62,60"},
        {"retail collection types: sellable, boletos only when configured", CampoPV::Cobranca, TelaPV::Varejo,
         [](kv::ContextoBuscaPV &) {}, "2,1,5"},
        {"retail collection types of the customer, in his order", CampoPV::Cobranca, TelaPV::Varejo,
         [](kv::ContextoBuscaPV &c) {
             c.cobrancasDoCliente = 1;
             c.cliente = 50;
         },
         "2,1"},
        {"approval collection types, unfiltered", CampoPV::Cobranca, TelaPV::Aprovacao, [](kv::ContextoBuscaPV &) {},
         "2,3,4,1,5"},
        {"guarantors", CampoPV::Avalista, TelaPV::Aprovacao, [](kv::ContextoBuscaPV &) {}, "101,62,61,60"},
        {"cash registers", CampoPV::Caixa, TelaPV::Varejo, [](kv::ContextoBuscaPV &) {}, "1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::ContextoBuscaPV ctx = contexto(c.tela);
        c.ajusta(ctx);
        // The expected string fixes the order of the codes as well as the set.
        EXPECT_EQ(lista(kv::SQLBuscaPV(c.campo, 2, ctx)), QString::fromUtf8(c.codigos));
    }
}

// SQLBuscaPV with argument 1 fetches the typed code through RetornaValor. An empty description
// means the code was refused, matching the codes the list in the test above leaves out.
TEST_F(RegrasPV, TypedCodesAreDescribedOnlyWhenTheListWouldOfferThem)
{
    const struct {
        const char *caso;
        CampoPV campo;
        TelaPV tela;
        std::function<void(kv::ContextoBuscaPV &)> ajusta;
        QVariant codigo;
        const char *descricao;
    } casos[] = {
        {"active representative", CampoPV::Representante, TelaPV::Varejo, [](kv::ContextoBuscaPV &) {}, 60,
         "RCA SESSENTA"},
        {"inactive representative", CampoPV::Representante, TelaPV::Varejo, [](kv::ContextoBuscaPV &) {}, 61, ""},
        {"representative outside the customer's portfolio", CampoPV::Representante, TelaPV::Aprovacao,
         [](kv::ContextoBuscaPV &c) { c.cliente = 51; }, 101, ""},
        {"customer outside the representative's portfolio", CampoPV::Cliente, TelaPV::Aprovacao,
         [](kv::ContextoBuscaPV &c) { c.representante = 62; }, 50, ""},
        {"customer of an alternative representative", CampoPV::Cliente, TelaPV::Aprovacao,
         [](kv::ContextoBuscaPV &c) { c.representante = 60; }, 51, "JOAO DA SILVA"},
        {"boleto without configuration", CampoPV::Cobranca, TelaPV::Varejo, [](kv::ContextoBuscaPV &) {}, 3, ""},
        {"collection type the customer does not use", CampoPV::Cobranca, TelaPV::Varejo,
         [](kv::ContextoBuscaPV &c) {
             c.cobrancasDoCliente = 1;
             c.cliente = 51;
         },
         2, ""},
        {"plan above the customer's term", CampoPV::Plano, TelaPV::Varejo,
         [](kv::ContextoBuscaPV &c) {
             c.cliente = 50;
             c.livroCliente = 5;
         },
         3, ""},
        {"plan of another book", CampoPV::Plano, TelaPV::Varejo,
         [](kv::ContextoBuscaPV &c) {
             c.cliente = 51;
             c.livroCliente = 5;
         },
         4, ""},
        {"operation not sold to persons", CampoPV::Operacao, TelaPV::Aprovacao,
         [](kv::ContextoBuscaPV &c) { c.filtroCPF = kv::FiltroOperacaoCPF(QStringLiteral("12345678901")); }, 211, ""},
        {"operation for a company", CampoPV::Operacao, TelaPV::Aprovacao, [](kv::ContextoBuscaPV &) {}, 211,
         "VENDA - G"},
        {"input operation", CampoPV::Operacao, TelaPV::Varejo, [](kv::ContextoBuscaPV &) {}, 215, ""},
        {"state", CampoPV::UF, TelaPV::Aprovacao, [](kv::ContextoBuscaPV &) {}, QStringLiteral("SP"), "SP"},
        {"unknown state", CampoPV::UF, TelaPV::Aprovacao, [](kv::ContextoBuscaPV &) {}, QStringLiteral("XX"), ""},
        {"guarantor", CampoPV::Avalista, TelaPV::Aprovacao, [](kv::ContextoBuscaPV &) {}, 62, "RCA ALTERNATIVO"},
        {"cash register", CampoPV::Caixa, TelaPV::Varejo, [](kv::ContextoBuscaPV &) {}, 1, "CAIXA UM"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::ContextoBuscaPV ctx = contexto(c.tela);
        c.ajusta(ctx);
        // RetornaValor may return either a list of columns or a single value; in both cases the
        // description is taken from the first one.
        const QVariant valor = RetornaValor(kv::SQLBuscaPV(c.campo, 1, ctx), c.codigo);
        const QString descricao =
            valor.typeId() == QMetaType::QVariantList ? valor.toList().value(0).toString() : valor.toString();
        EXPECT_EQ(descricao, QString::fromUtf8(c.descricao));
    }
    // Fields a screen does not have give no statement.
    EXPECT_TRUE(kv::SQLBuscaPV(CampoPV::UF, 1, contexto(TelaPV::Varejo)).isEmpty());
    EXPECT_TRUE(kv::SQLBuscaPV(CampoPV::Caixa, 2, contexto(TelaPV::Aprovacao)).isEmpty());
    // Cliente on retail does have a statement with argument 2 (next test), so the empty result
    // here comes from argument 3.
    EXPECT_TRUE(kv::SQLBuscaPV(CampoPV::Cliente, 3, contexto(TelaPV::Varejo)).isEmpty());
}

// The search text is bound, not spliced: a pattern holding a quote and a delete matches nothing,
// and cli still has its 4 rows afterwards.
TEST_F(RegrasPV, TypedSearchTextIsBound)
{
    const QString sql = kv::SQLBuscaPV(CampoPV::Cliente, 2, contexto(TelaPV::Varejo));
    EXPECT_EQ(lista(sql, QStringLiteral("JOAO%")), "51");
    EXPECT_EQ(lista(sql, QStringLiteral("X'; delete from cli; --%")), "");
    EXPECT_EQ(tdb.scalar("select count(*) from cli"), "4");
}

TEST_F(RegrasPV, ProductListInBothLayoutsAndTheRepresentativesOwnProducts)
{
    produtos();
    kv::ContextoProdutosPV c;
    c.empresa = 10;
    c.livro = 5;
    c.cliente = 50;
    c.representante = 60;
    c.plano = 2;

    // Builds "code=value" for each row, reading the value from the named column so one helper
    // serves both layouts.
    auto linhas = [](const QString &sql, const char *coluna) {
        auto q = AbreConsulta(sql, QStringLiteral("%"));
        QStringList l;
        for (; !q->Eof(); q->Next())
            l << q->Fields()[0]->AsString() + QLatin1Char('=')
                    + q->FieldByName(QString::fromLatin1(coluna))->AsString();
        return l.join(u',');
    };
    // Stock in packages: 120 units in boxes of 12, 60 - 6 in bales of 6.
    EXPECT_EQ(linhas(kv::SQLProdutosPV(c), "estoque"), "1=10,2=9");
    // Layout 1 swaps the stock column for the value column, which reads the packaging prices 30
    // and 21 seeded above.
    c.layout = 1;
    EXPECT_EQ(linhas(kv::SQLProdutosPV(c), "valor"), "1=30,2=21");

    // The approval list keeps to the representative's products when he has
    // a list of them.
    c.tela = TelaPV::Aprovacao;
    c.layout = 0;
    // Representative 60 has product 1 in rcapro, so the filter narrows the approval list to
    // product 1.
    c.juncaoRCA = kv::FiltroProdutosRCA(60);
    EXPECT_EQ(linhas(kv::SQLProdutosPV(c), "estoque"), "1=10");
    // Representative 62 has no rcapro rows, so the filter text is empty and the full list comes
    // back.
    c.juncaoRCA = kv::FiltroProdutosRCA(62);
    EXPECT_TRUE(c.juncaoRCA.isEmpty());
    EXPECT_EQ(linhas(kv::SQLProdutosPV(c), "estoque"), "1=10,2=9");
}

TEST_F(RegrasPV, NewRetailOrderDefaults)
{
    // Nothing configured: the user as representative, operation 211, the
    // first sellable cash type, the plan of fewest days.
    kv::PadroesNovoPedido p = kv::PadroesNovoPedidoVarejo(10, 101, 0);
    // With nothing configured there is no default customer, so the code is 0.
    EXPECT_EQ(kv::ClientePadraoVarejo(10).codigo, 0);
    EXPECT_EQ(p.representante.codigo, 101);
    EXPECT_EQ(p.representante.descricao, "ANA VENDEDORA");
    EXPECT_EQ(p.operacao.codigo, 211);
    EXPECT_EQ(p.cobranca.codigo, 1);
    EXPECT_EQ(p.plano.codigo, 1);
    EXPECT_EQ(p.caixa.codigo, 0);
    // A user who is no representative leaves it empty.
    EXPECT_EQ(kv::PadroesNovoPedidoVarejo(10, 77, 0).representante.codigo, 0);

    // The book known: the fewest days among its plans.
    tdb.exec("update clp set clpqtdedias = 0 where clpcod = 4");
    tdb.exec("update clp set clpqtdedias = 5 where clpcod = 1");
    EXPECT_EQ(kv::PadroesNovoPedidoVarejo(10, 101, 5).plano.codigo, 1);
    // With book 0, plans of every book are candidates, and plan 4 now has 0 days, the fewest; book
    // 5 keeps plan 1 even at 5 days, so plan 4 is not among book 5's plans.
    EXPECT_EQ(kv::PadroesNovoPedidoVarejo(10, 101, 0).plano.codigo, 4);

    // Each configured value replaces its default: customer 51, representative 62, operation 212,
    // collection type 5, plan 3 and register 1.
    configura("conf_cli_pvvarejo = 51, conf_rca_pvvarejo = 62, conf_opnf_pvvarejo = 212, conf_tc_pvvarejo = 5, "
              "conf_pp_pvvarejo = 3, conf_cx_pvvarejo = 1");
    const kv::ClienteNovoPedido cliente = kv::ClientePadraoVarejo(10);
    EXPECT_EQ(cliente.codigo, 51);
    // The default customer carries his document, here the 11-digit one used for person operations.
    EXPECT_EQ(cliente.documento, "12345678901");
    p = kv::PadroesNovoPedidoVarejo(10, 101, 5);
    EXPECT_EQ(p.representante.codigo, 62);
    EXPECT_EQ(p.operacao.codigo, 212);
    EXPECT_EQ(p.cobranca.codigo, 5);
    EXPECT_EQ(p.plano.codigo, 3);
    EXPECT_EQ(p.caixa.descricao, "CAIXA UM");
    // The employee's own register comes before the company's.
    tdb.exec("insert into cx (cxcod, cxdes) values (2, 'CAIXA DOIS')");
    // Ties employee 101 of company 10 to register 2, which then wins over the configured register
    // 1.
    tdb.exec("insert into fun (funparcod, funempparcod, funcxcod) values (101, 10, 2)");
    EXPECT_EQ(kv::PadroesNovoPedidoVarejo(10, 101, 5).caixa.codigo, 2);
}

TEST_F(RegrasPV, HeaderCheckOrder)
{
    // Header that passes every check on both screens, as the case "complete" shows; each case
    // changes one or two fields of a copy.
    kv::CabecalhoPV completo;
    completo.representante = 60;
    completo.cliente = 50;
    completo.cobranca = 1;
    completo.programado = true;
    completo.plano = 2;
    completo.operacao = 211;
    // The label is spliced into the message, so "Informe o " plus "R.C.A." plus "." gives "Informe
    // o R.C.A.." with two dots.
    completo.rotuloRepresentante = QStringLiteral("R.C.A.");
    using C = kv::CampoCabecalhoPV;
    // An empty campo means no failure is expected; the message is then not read.
    const struct {
        const char *caso;
        std::function<void(kv::CabecalhoPV &)> muda;
        TelaPV tela;
        std::optional<C> campo;
        const char *mensagem;
    } casos[] = {
        {"complete", [](kv::CabecalhoPV &) {}, TelaPV::Varejo, std::nullopt, ""},
        {"no representative", [](kv::CabecalhoPV &c) { c.representante = 0; }, TelaPV::Aprovacao, C::Representante,
         "Informe o R.C.A.."},
        {"no customer", [](kv::CabecalhoPV &c) { c.cliente = 0; }, TelaPV::Varejo, C::Cliente, "Informe o Cliente."},
        {"no collection type, retail", [](kv::CabecalhoPV &c) { c.cobranca = 0; }, TelaPV::Varejo, C::Cobranca,
         "Informe o Tipo de Cobrança."},
        {"no collection type, approval", [](kv::CabecalhoPV &c) { c.cobranca = 0; }, TelaPV::Aprovacao, std::nullopt,
         ""},
        {"no programmed date, retail", [](kv::CabecalhoPV &c) { c.programado = false; }, TelaPV::Varejo, C::Programado,
         "Informe a Data de Programação."},
        {"no programmed date, approval", [](kv::CabecalhoPV &c) { c.programado = false; }, TelaPV::Aprovacao,
         std::nullopt, ""},
        {"no plan", [](kv::CabecalhoPV &c) { c.plano = 0; }, TelaPV::Varejo, C::Plano, "Informe o Plano de Pagamento."},
        {"plan above the term", [](kv::CabecalhoPV &c) { c.plano = 3; }, TelaPV::Aprovacao, C::Plano,
         "Prazo maior que o permitido."},
        {"no operation", [](kv::CabecalhoPV &c) { c.operacao = 0; }, TelaPV::Varejo, C::Operacao,
         "Informe a Operação da Nota Fiscal."},
        {"operation needing a state without one", [](kv::CabecalhoPV &c) { c.exigeUF = true; }, TelaPV::Aprovacao,
         C::UF, "Informe a UF."},
        {"operation needing a state with one",
         [](kv::CabecalhoPV &c) {
             c.exigeUF = true;
             c.uf = QStringLiteral("SP");
         },
         TelaPV::Aprovacao, std::nullopt, ""},
        {"the first failure wins",
         [](kv::CabecalhoPV &c) {
             c.cliente = 0;
             c.operacao = 0;
         },
         TelaPV::Varejo, C::Cliente, "Informe o Cliente."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::CabecalhoPV cab = completo;
        c.muda(cab);
        const auto falha = kv::ConfereCabecalhoPV(c.tela, cab);
        // ASSERT stops the case on a mismatch, so *c.campo is never dereferenced when it is empty.
        ASSERT_EQ(falha.has_value(), c.campo.has_value());
        if (falha) {
            EXPECT_EQ(falha->campo, *c.campo);
            EXPECT_EQ(falha->mensagem, QString::fromUtf8(c.mensagem));
        }
    }
}

TEST_F(RegrasPV, AutomaticBlockByOverdueInstalmentOrReturnedCheque)
{
    // Inserts a receivable of 10 owed by devedor in company 10, with status sta, due diasAtras
    // days before today. Its code is the current maximum plus one, so repeated calls never clash.
    auto titulo = [this](int devedor, const char *sta, int diasAtras) {
        tdb.exec(
            QStringLiteral("insert into doc (doccod, docempparcod, docdevparcod, doctipo, docsta, docdvenc, docv) "
                           "select coalesce(max(doccod), 0) + 1, 10, %1, 'CRC', '%2', current_date - %3, 10 from doc")
                .arg(devedor)
                .arg(QLatin1String(sta))
                .arg(diasAtras));
    };
    const QString atraso = QStringLiteral("Recepção de Pedido bloqueada automaticamente devido parcela em atraso. "
                                          "Verifique a movimentação do cliente.");
    const QString cheque = QStringLiteral("Recepção de Pedido bloqueada automaticamente devido devolução de cheque. "
                                          "Verifique a movimentação do cliente.");
    // Four days late gives no block; the title five days late at 438 blocks, so a delay of five
    // days or more counts.
    titulo(50, "AN", 4);
    EXPECT_EQ(kv::BloqueioAutomaticoCliente(50, 10), "") << "within the 5 days of tolerance";
    titulo(50, "BA", 30);
    titulo(50, "EX", 30);
    EXPECT_EQ(kv::BloqueioAutomaticoCliente(50, 10), "") << "paid or excluded titles do not count";
    titulo(50, "AN", 5);
    EXPECT_EQ(kv::BloqueioAutomaticoCliente(50, 10), atraso);
    // A title due today with status DD gives the cheque message even though the overdue instalment
    // is still there.
    titulo(50, "DD", 0);
    EXPECT_EQ(kv::BloqueioAutomaticoCliente(50, 10), cheque) << "a returned cheque is named first";
    // Customer 51 has no titles, so no block.
    EXPECT_EQ(kv::BloqueioAutomaticoCliente(51, 10), "");
}

TEST_F(RegrasPV, NewPlanPricesKeepEachItemsDiscount)
{
    produtos();
    // Prices for plan 3 in book 5: 40 for product 1 in packaging 101, and 25 for product 2 in
    // packaging 102.
    tdb.exec("insert into tp_tl (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_2, tp_cl_3) values "
             "(5, 1, 101, 30, 40), (5, 2, 102, 20, 25)");
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pvivv, pvivvate, pviqtde, "
             "pviuvemult) values (10, 7, 1, 101, 30, 27, 2, 12), (10, 7, 2, 102, 0, 0, 1, 6), "
             "(10, 7, 1, 999, 15, 14, 1, 1)");
    TQuery itens;
    itens.SetDatabase(&db);
    itens.SQL.SetText(QStringLiteral("select * from pvi where pvipvcod = 7 order by pviprocod, pviuvessegcod"));
    // Cached updates let the function change the rows inside the dataset; the checks below read
    // the changed values from that same dataset.
    itens.SetCachedUpdates(true);
    itens.Open();
    const kv::Decimal total = kv::RecalculaPrecosPlanoItens(&itens, QStringLiteral("TL"), 50, 5, 60, 3);
    // Rewinds, since the function walks the rows; the order is (1,101), (1,999), (2,102).
    itens.First();
    // 10 % below 30 stays 10 % below 40; a line without a list price gets
    // the new price whole.
    EXPECT_EQ(itens.FieldByName(QStringLiteral("pvivv"))->AsDecimal(), kv::Decimal(40));
    EXPECT_EQ(itens.FieldByName(QStringLiteral("pvivvate"))->AsDecimal(), kv::Decimal(36));
    itens.Next();
    // Packaging 999 has no price in the book: the line keeps its prices.
    EXPECT_EQ(itens.FieldByName(QStringLiteral("pvivv"))->AsDecimal(), kv::Decimal(15));
    EXPECT_EQ(itens.FieldByName(QStringLiteral("pvivvate"))->AsDecimal(), kv::Decimal(14));
    itens.Next();
    EXPECT_EQ(itens.FieldByName(QStringLiteral("pvivvate"))->AsDecimal(), kv::Decimal(25));
    // The total is the quantities times the final prices: 2 × 36 + 1 × 14 + 1 × 25 = 111.
    EXPECT_EQ(total, kv::Decimal(111));
}

TEST_F(RegrasPV, CreditFiguresFollowTheGuarantor)
{
    pedido(5, "AA", 50);
    tdb.exec("update pv set pvvltotalate = 300 where pvcod = 5");
    // Customer 50's limit of 1000, less the 300 of his open order, gives 700.
    EXPECT_EQ(kv::CreditoDisponivelPV(10, 50, 0), kv::Decimal(700));
    // With guarantor 62 the figures are the guarantor's own: a limit of 800, and customer 50's
    // order of 300 does not reduce it.
    EXPECT_EQ(kv::CreditoDisponivelPV(10, 50, 62), kv::Decimal(800));
    EXPECT_EQ(kv::LimiteCreditoPV(50, 0), kv::Decimal(1000));
    EXPECT_EQ(kv::LimiteCreditoPV(50, 62), kv::Decimal(800));
    const kv::LimitesAvalista l = kv::LimitesDoAvalista(10, 62);
    EXPECT_EQ(l.limite, kv::Decimal(800));
    EXPECT_EQ(l.disponivel, kv::Decimal(800));
    // Three instalments of 2.50.
    EXPECT_EQ(kv::TextoMinimoBoleto(kv::MinimoBoletoPV(3, 50)), "Valor mínimo para boleto: 07,50");
}

// Plain test with no database. ItemSituacaoPV gives the index of the situation each screen shows
// for a status; with false as its last argument, approval always gives 0.
TEST(SituacaoPV, StatusShownAsTheSituationOfEachScreen)
{
    const struct {
        const char *status;
        int varejo, aprovacao;
    } casos[] = {{"AA", 0, 0}, {"AB", 0, 0}, {"MP", 0, 0}, {"MT", 0, 0}, {"FN", 0, 0}, {"AP", 1, 1},
                 {"RE", 1, 1}, {"EX", 1, 1}, {"FT", 1, 1}, {"RJ", 1, 2}, {"", 1, 1}};
    for (const auto &c : casos) {
        EXPECT_EQ(kv::ItemSituacaoPV(TelaPV::Varejo, QLatin1String(c.status), true), c.varejo) << c.status;
        EXPECT_EQ(kv::ItemSituacaoPV(TelaPV::Aprovacao, QLatin1String(c.status), true), c.aprovacao) << c.status;
        EXPECT_EQ(kv::ItemSituacaoPV(TelaPV::Aprovacao, QLatin1String(c.status), false), 0) << c.status;
    }
    // Index 1 on retail and index 2 on approval name the texts that statuses such as RJ lead to.
    EXPECT_EQ(kv::Variante(TelaPV::Varejo).situacoes.value(1), "Orçamento(Pendente)");
    EXPECT_EQ(kv::Variante(TelaPV::Aprovacao).situacoes.value(2), "Rejeitado");
}

// What the screens read of a shown order and of its customer.
TEST_F(RegrasPV, TheScreensReadTheShownOrderAndItsCustomer)
{
    // Order 900 of company 10 with status EX, customer 50 and 51; 51's name comes back as the
    // guarantor column at 519.
    pedido(900, "EX", 50, 51);
    EXPECT_EQ(kv::StatusGravadoPV(900, 10), QStringLiteral("EX"));
    EXPECT_EQ(kv::ObservacaoPedidoVarejo(900, 10), QStringLiteral("ENTREGAR CEDO"));
    // The same order read for company 11 gives an empty string, so the read keys on the company
    // too.
    EXPECT_EQ(kv::StatusGravadoPV(900, 11), QString());
    // The approval form adds two columns and the guarantor form one more (6, 8, 9), while column 1
    // stays the customer's name.
    for (const auto &[aprovacao, avalista, colunas] :
         {std::tuple{false, false, 6}, std::tuple{true, false, 8}, std::tuple{true, true, 9}}) {
        auto q = AbreConsulta(kv::SQLDescricoesPedidoVarejo(aprovacao, avalista), QVariantList{900, 10});
        ASSERT_FALSE(q->IsEmpty());
        EXPECT_EQ(q->Fields().Count(), colunas);
        EXPECT_EQ(q->Fields()[1]->AsString().trimmed(), QStringLiteral("MERCADO AZUL"));
    }
    auto aval = AbreConsulta(kv::SQLDescricoesPedidoVarejo(true, true), QVariantList{900, 10});
    EXPECT_EQ(aval->Fields()[8]->AsString().trimmed(), QStringLiteral("JOAO DA SILVA"));
    // The first collection type of the customer comes with him; an unknown
    // customer reads as nothing.
    const QVariantList aprovado = kv::ClienteDaAprovacao(50);
    // Positions 3 and 4 hold the code and description of the customer's first collection type.
    EXPECT_EQ(aprovado.value(3).toInt(), 2);
    EXPECT_EQ(aprovado.value(4).toString().trimmed(), QStringLiteral("BOLETO"));
    // An unknown customer yields no values, and value(3) on an empty list defaults to 0.
    EXPECT_EQ(kv::ClienteDaAprovacao(999).value(3).toInt(), 0);
    const QVariantList varejo = kv::ClienteDoVarejo(50);
    EXPECT_EQ(varejo.value(2).toString().trimmed(), QStringLiteral("AZUL"));
    EXPECT_EQ(kv::TipoOperacaoPV(213), QStringLiteral("MF"));
    EXPECT_EQ(kv::NomeParceiroPV(60).isEmpty(), false);
    // These reads are only required to run without throwing on customer 50 and representative 60.
    EXPECT_NO_THROW(kv::LocalidadeCidadeCliente(50));
    EXPECT_NO_THROW(kv::LivroDoClienteVarejo(50));
    EXPECT_NO_THROW(kv::LivroRetornadoPV(60, 50));
    EXPECT_NO_THROW(kv::DescontoPedidoDoCliente(50));
    // Both order datasets must open for order 900 of company 10.
    for (const char *dataset : {"QueryPV", "QueryPVI"})
        EXPECT_NO_THROW(AbreConsulta(kv::SQLDadosPedidoVarejo(QString::fromLatin1(dataset)), QVariantList{900, 10}));
}

} // namespace

