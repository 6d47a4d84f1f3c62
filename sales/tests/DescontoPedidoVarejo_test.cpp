// The order discount of the retail and approval screens: the limits of the
// value and the percentage, the retail customer's own limit, the spreading
// over the items with the first item taking what the rounding left, and the
// fields left unchanged or used on an order without items.

#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "sales/orders/DescontoPedidoVarejo.h"
#include "sales/orders/GravacaoPedidoVarejo.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/tests/ApoioVendaVarejo.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using kv::test::dv;

struct DescontoPedidoVarejo : ::testing::Test, kv::test::BancoVendaVarejo {
    kv::test::PedidoEmCache pv{db};

    // Three items of 65.00: 3 x 10, 1 x 20, 2 x 7.50.
    void tresItens()
    {
        pv.novo(50);
        pv.item(1, 101, "3", "10", "10");
        pv.item(2, 201, "1", "20", "20");
        pv.item(1, 102, "2", "7.5", "7.5");
    }
    static kv::CamposDescontoPV campos(const char *valor, const char *lembrado, const char *percentual = "0,00")
    {
        kv::CamposDescontoPV c;
        c.valor = QString::fromLatin1(valor);
        c.lembrado = QString::fromLatin1(lembrado);
        c.Edit10 = QString::fromLatin1(percentual);
        c.Edit11 = QStringLiteral("65,00");
        return c;
    }
    // The discount value typed and the field left.
    kv::ResultadoDescontoPV valor(const char *valor, kv::CamposDescontoPV &c, const kv::ContextoDescontoPV &ctx)
    {
        pv.QueryPV.FieldByName(QStringLiteral("pvdesc"))->SetAsDecimal(dv(valor));
        return kv::SaiDescontoValorPV(&pv.QueryPV, &pv.QueryPVI, c, ctx);
    }
    // The lines as the order adds them up: each in cents, halves to even.
    kv::Decimal somaItens()
    {
        kv::Decimal s;
        for (int r = 1; r <= pv.QueryPVI.RecordCount(); ++r)
            s += (kv::ValorDecimal(pv.QueryPVI.ValueAt(r, pv.QueryPVI.FieldByName(QStringLiteral("pviqtde"))))
                  * kv::ValorDecimal(pv.QueryPVI.ValueAt(r, pv.QueryPVI.FieldByName(QStringLiteral("pvivvate")))))
                     .round(2, kv::Rounding::HalfEven);
        return s;
    }
};

QString texto(const kv::ModalScript &s)
{
    return s.shown().empty() ? QString() : s.last().text.section(u'\n', 1);
}

TEST_F(DescontoPedidoVarejo, LimitsOfTheValueAndThePercentage)
{
    tresItens();
    kv::ContextoDescontoPV cliente;  // retail, no limit of his own
    kv::ContextoDescontoPV limitado;
    limitado.clienteUsaDescontoPedido = true;
    limitado.descontoPedidoCliente = dv("5");
    kv::ContextoDescontoPV aprovacao;
    aprovacao.aprovacao = true;

    const struct Caso {
        const char *nome;
        const kv::ContextoDescontoPV *ctx;
        bool percentual;
        const char *digitado;
        QString mensagem;
        int tipo;
    } casos[] = {
        {"the whole sub-total", &cliente, false, "65", "Só é possível conceder um desconto menor que o valor do pedido",
         4},
        {"the whole sub-total (approval)", &aprovacao, false, "65",
         "Só é possível conceder um desconto menor que o valor do pedido", 8},
        {"one cent less", &cliente, false, "64.99", "", 0},
        {"100 %", &cliente, true, "100", "Só é possível conceder um desconto menor que 100%", 4},
        {"100 % (approval)", &aprovacao, true, "100,00", "Só é possível conceder um desconto menor que 100%", 8},
        {"99.99 %", &cliente, true, "99,99", "", 0},
        {"the customer's limit, by value", &limitado, false, "3.25", "", 0},
        {"above the customer's limit, by value", &limitado, false, "3.2565",
         "Não é possível conceder esse desconto para esse cliente", 4},
        {"the customer's limit", &limitado, true, "5,00", "", 0},
        {"above the customer's limit", &limitado, true, "5,01",
         "Não é possível conceder esse desconto para esse cliente.", 4},
        {"no limit of his own", &cliente, true, "60", "", 0},
        {"the approval screen knows no customer limit", &aprovacao, true, "60", "", 0},
    };
    for (const Caso &caso : casos) {
        pv.QueryPV.FieldByName(QStringLiteral("pvdesc"))->SetAsDecimal(dv("1.5"));
        kv::CamposDescontoPV c = campos("x", "1,50", "2,31");
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        kv::ResultadoDescontoPV r;
        if (caso.percentual) {
            c.Edit10 = QString::fromLatin1(caso.digitado);
            r = kv::SaiDescontoPercentualPV(&pv.QueryPV, &pv.QueryPVI, c, *caso.ctx);
        } else {
            r = valor(caso.digitado, c, *caso.ctx);
        }
        EXPECT_EQ(texto(script), caso.mensagem) << caso.nome;
        if (caso.mensagem.isEmpty()) {
            EXPECT_EQ(r, kv::ResultadoDescontoPV::Aplicado) << caso.nome;
            // The total is the sub-total less the discount, and the items
            // add up to it.
            EXPECT_EQ(pv.valor("pvvt"), dv("65") - pv.valor("pvdesc")) << caso.nome;
            EXPECT_EQ(somaItens(), pv.valor("pvvt")) << caso.nome;
        } else {
            EXPECT_EQ(script.last().flags, caso.tipo) << caso.nome;
            EXPECT_EQ(r, kv::ResultadoDescontoPV::Recusado) << caso.nome;
            // The field holds what it had on entry.
            if (caso.percentual)
                EXPECT_EQ(c.Edit10, "1,50") << caso.nome;
            else
                EXPECT_EQ(pv.valor("pvdesc"), dv("1.5")) << caso.nome;
        }
    }
}

TEST_F(DescontoPedidoVarejo, OneCentLessThanTheSubtotalLeavesOneCent)
{
    tresItens();
    kv::CamposDescontoPV c = campos("64,99", "");
    ASSERT_EQ(valor("64.99", c, {}), kv::ResultadoDescontoPV::Aplicado);
    EXPECT_EQ(pv.valor("pvvt"), dv("0.01"));
    EXPECT_EQ(somaItens(), dv("0.01"));
    EXPECT_EQ(c.Edit10, "99,98");
}

TEST_F(DescontoPedidoVarejo, TheFirstItemTakesTheRoundingDifference)
{
    tresItens();
    // 10 of 65 is 15.3846...%: three net values that do not add up exactly.
    kv::CamposDescontoPV c = campos("10,00", "");
    ASSERT_EQ(valor("10", c, {}), kv::ResultadoDescontoPV::Aplicado);
    EXPECT_EQ(c.Edit10, "15,38");
    EXPECT_EQ(pv.valor("pvvt"), dv("55"));
    EXPECT_EQ(somaItens(), dv("55"));
    // Net values to four decimals (8.4615, 16.9231, 6.3462 give lines of
    // 25.38 + 16.92 + 12.69 = 54.99); the first line takes the cent.
    EXPECT_EQ(pv.itens(), "3:8.4633 1:16.9231 2:6.3462");
    EXPECT_EQ(pv.QueryPVI.RecNo(), 1);

    // The approval screen spreads the percentage as shown (two decimals);
    // its lines (25.39 + 16.92 + 12.69) already make the total.
    pv.abre(0);
    tresItens();
    kv::ContextoDescontoPV aprovacao;
    aprovacao.aprovacao = true;
    c = campos("10,00", "");
    ASSERT_EQ(valor("10", c, aprovacao), kv::ResultadoDescontoPV::Aplicado);
    EXPECT_EQ(pv.itens(), "3:8.462 1:16.924 2:6.3465");
    EXPECT_EQ(pv.valor("pvvt"), dv("55"));
}

TEST_F(DescontoPedidoVarejo, AnyDiscountOfAnyOrderAddsUpToTheCent)
{
    // Random orders (a fixed seed): one to six lines of whole or fractional
    // quantities and gross values of four decimals; a discount by value (in
    // cents, or typed with more decimals) or by a percentage of two
    // decimals. Whatever comes, the lines in cents add up to the order
    // total, the amounts have two decimals, the unit values four, and the
    // discount typed in cents is the one stored.
    std::mt19937 sorteio(20240817);
    const auto faixa = [&](int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(sorteio); };
    const auto casas = [](const kv::Decimal &d, int n) { return d == d.round(n, kv::Rounding::TowardZero); };
    for (int pedido = 0; pedido < 300; ++pedido) {
        pv.abre(0);
        pv.novo(50);
        const int linhas = faixa(1, 6);
        kv::Decimal subtotal;
        bool primeiraAlcancaCentavo = true;
        for (int l = 0; l < linhas; ++l) {
            const kv::Decimal quantidade = faixa(0, 3) == 0 ? kv::Decimal(faixa(1, 400)) / kv::Decimal(4)
                                                            : kv::Decimal(faixa(1, 150));
            const kv::Decimal bruto = kv::Decimal(faixa(100, 9999999)) / kv::Decimal(10000);
            if (l == 0)
                primeiraAlcancaCentavo = quantidade <= kv::Decimal(100);
            pv.item(1, 101 + l, quantidade.toString().toLatin1().constData(), bruto.toString().toLatin1().constData(),
                    bruto.toString().toLatin1().constData());
            subtotal += (quantidade * bruto).round(2, kv::Rounding::HalfEven);
        }
        const bool porPercentual = faixa(0, 1) == 1;
        const kv::Decimal percentual = kv::Decimal(faixa(1, 9999)) / kv::Decimal(100);
        const kv::Decimal valor = faixa(0, 4) == 0 ? kv::Decimal(faixa(1, 1000000)) / kv::Decimal(1000000) * subtotal
                                                   : kv::Decimal(faixa(1, 9999)) / kv::Decimal(10000) * subtotal;
        const kv::Decimal desconto = porPercentual ? percentual / kv::Decimal(100) * subtotal : valor;
        kv::RateiaDescontoPedido(&pv.QueryPV, &pv.QueryPVI, subtotal, desconto,
                                 porPercentual ? percentual : desconto / subtotal * kv::Decimal(100));
        SCOPED_TRACE(pv.itens().toStdString() + " less " + desconto.toString().toStdString());
        const kv::Decimal total = pv.valor("pvvt");
        ASSERT_EQ(somaItens(), total);
        EXPECT_TRUE(casas(total, 2));
        EXPECT_TRUE(casas(pv.valor("pvdesc"), 2));
        EXPECT_EQ(pv.valor("pvdesc"), subtotal - total);
        if (primeiraAlcancaCentavo)
            EXPECT_EQ(pv.valor("pvdesc"), desconto.round(2, kv::Rounding::HalfEven));
        for (int r = 1; r <= pv.QueryPVI.RecordCount(); ++r)
            EXPECT_TRUE(casas(kv::ValorDecimal(pv.QueryPVI.ValueAt(r, pv.QueryPVI.FieldByName(QStringLiteral("pvivvate")))),
                              4));
        // The save adds the served lines up the same way.
        pv.QueryPV.FieldByName(QStringLiteral("pvvt"))->SetAsDecimal(kv::Decimal());
        kv::AtualizaTotaisPedidoPV(&pv.QueryPV, &pv.QueryPVI);
        EXPECT_EQ(pv.valor("pvvt"), total);
        EXPECT_EQ(pv.valor("pvvtate"), total);
        pv.QueryPV.Cancel();
    }
}

TEST_F(DescontoPedidoVarejo, FieldsLeftUnchangedOrWithoutItems)
{
    tresItens();
    kv::CamposDescontoPV c = campos("1,50", "1,50");
    pv.QueryPV.FieldByName(QStringLiteral("pvvt"))->SetAsInteger(65);
    EXPECT_EQ(valor("1.5", c, {}), kv::ResultadoDescontoPV::Nada);
    EXPECT_EQ(c.lembrado, "");
    c = campos("", "", "3,00");
    c.lembrado = QStringLiteral("3,00");
    EXPECT_EQ(kv::SaiDescontoPercentualPV(&pv.QueryPV, &pv.QueryPVI, c, {}), kv::ResultadoDescontoPV::Nada);
    EXPECT_EQ(pv.itens(), "3:10 1:20 2:7.5");
    EXPECT_EQ(pv.valor("pvvt"), dv("65"));

    pv.abre(0);
    pv.novo(50);
    {
        // Retail: the value field silently clears the percentage, the
        // percentage field the value.
        kv::ModalScript script;
        c = campos("5,00", "", "7,69");
        EXPECT_EQ(valor("5", c, {}), kv::ResultadoDescontoPV::Nada);
        EXPECT_EQ(c.Edit10, "");
        c.Edit10 = QStringLiteral("7,69");
        EXPECT_EQ(kv::SaiDescontoPercentualPV(&pv.QueryPV, &pv.QueryPVI, c, {}), kv::ResultadoDescontoPV::Nada);
        EXPECT_TRUE(pv.QueryPV.FieldByName(QStringLiteral("pvdesc"))->IsNull());
        EXPECT_EQ(c.Edit10, "7,69");
        EXPECT_TRUE(script.shown().empty());
    }
    {
        kv::ContextoDescontoPV aprovacao;
        aprovacao.aprovacao = true;
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        c = campos("5,00", "", "7,69");
        EXPECT_EQ(valor("5", c, aprovacao), kv::ResultadoDescontoPV::Nada);
        EXPECT_EQ(texto(script), "Não há nenhum valor a ser descontado");
        EXPECT_EQ(script.last().flags, 8);
        EXPECT_EQ(c.Edit10, "");
        c.Edit10 = QStringLiteral("7,69");
        EXPECT_EQ(kv::SaiDescontoPercentualPV(&pv.QueryPV, &pv.QueryPVI, c, aprovacao), kv::ResultadoDescontoPV::Nada);
        EXPECT_EQ(c.Edit10, "");
        EXPECT_TRUE(pv.QueryPV.FieldByName(QStringLiteral("pvdesc"))->IsNull());
    }
}

} // namespace
