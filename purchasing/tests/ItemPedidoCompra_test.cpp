// One line of a purchase order: the supplier packagings of a suggestion and
// the units of a quantity (halves to even), the costs a line's components
// make, the difference of a new figure against the current one, and the
// item form headless: opening for a product of the list, the purchase value
// in both packagings re-applying every percentage, and the refusals of
// "Incluir".

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "purchasing/orders/ItemPedidoCompra.h"
#include "purchasing/orders/PedidoCompra.h"
#include "purchasing/orders/TDMPC.h"
#include "purchasing/orders/TFormPedCompraIncluiPCI.h"
#include "purchasing/tests/ApoioPedidoCompra.h"
#include "registers/RotinasCadastros.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Parses a Latin-1 literal into a Decimal, so the test figures can be written as text.
Decimal dec(const char *s)
{
    return Decimal::fromString(QString::fromLatin1(s));
}

TEST(LinhaPedidoCompra, SupplierPackagingsAndUnitsAreWholeWithHalvesToEven)
{
    // Units divided by the multiplier give the supplier packagings, rounded to a whole number with
    // halves going to the even neighbour: 30/12 = 2,5 gives 2, but 42/12 = 3,5 gives 4. A zero
    // multiplier returns the units unchanged.
    const struct {
        const char *unidades, *mult, *fornecedor;
    } sugestoes[] = {
        {"30", "12", "2"},  // 2,5
        {"18", "12", "2"},  // 1,5
        {"42", "12", "4"},  // 3,5
        {"7", "0", "7"},    // no multiplier: one by one
    };
    for (const auto &c : sugestoes)
        EXPECT_EQ(kv::QuantidadeFornecedor(dec(c.unidades), dec(c.mult)), dec(c.fornecedor)) << c.unidades;
    // The reverse multiplies and rounds the same way: 0,5 × 3 = 1,5 gives 2, 2,5 × 1 gives 2, and
    // 2,25 × 6 = 13,5 gives 14.
    const struct {
        const char *quantidade, *mult, *unidades;
    } quantidades[] = {{"3", "12", "36"}, {"0.5", "3", "2"}, {"2.5", "1", "2"}, {"2.25", "6", "14"}};
    for (const auto &c : quantidades)
        EXPECT_EQ(kv::QuantidadeUnitaria(dec(c.quantidade), dec(c.mult)), dec(c.unidades)) << c.quantidade;
}

TEST(LinhaPedidoCompra, PurchaseCostAddsTheExpensesLessTheDiscountAndTheAccountingCostTheCreditsTaken)
{
    // An item worth 10 per packaging, with one component value per cost row in the order of the
    // cost indices.
    kv::ItemPedido i;
    i.valorEmbalagem = dec("10");
    // The expected figures fit the first five values as expenses and the sixth as the discount: 10
    // + 1,85 − 0,3 = 11,55. The last two values act as credits.
    const char *valores[] = {"1", "0.5", "0.2", "0.1", "0.05", "0.3", "1.2", "0.5"};
    for (int c = 0; c < kv::NumCustosItem; ++c)
        i.custos[size_t(c)].valorEmbalagem = dec(valores[c]);
    // Values per supplier packaging and percentages play no part.
    i.custos[kv::Frete].valorFornecedor = dec("99");
    i.custos[kv::Frete].percentual = dec("50");
    // With true, both credits leave the accounting cost: 11,55 − 1,2 − 0,5 = 9,85. With false only
    // the last one does, giving 11,05. The purchase cost stays 11,55 either way.
    const kv::CustosItem com = kv::CalculaCustosItem(i, true);
    EXPECT_EQ(com.compra, dec("11.55"));
    EXPECT_EQ(com.contabil, dec("9.85"));
    const kv::CustosItem sem = kv::CalculaCustosItem(i, false);
    EXPECT_EQ(sem.compra, dec("11.55"));
    EXPECT_EQ(sem.contabil, dec("11.05"));
}

TEST(LinhaPedidoCompra, TheDifferenceIsAShareOfTheGreaterNeverNegativeAndTheColourTellsTheDirection)
{
    // The gap is divided by the greater figure, so 12 against 10 gives 2/12 = 16,67% either way
    // round. Only the colour tells which figure was higher.
    const struct {
        const char *novo, *atual, *diferenca;
        TColor cor;
    } casos[] = {
        {"10", "10", "0", clBlack},
        {"12", "10", "16.67", clRed},  // of the new figure
        {"10", "12", "16.67", clGreen},  // of the current one
        {"3", "0", "100", clRed},
        {"0", "-5", "0", clBlack},  // the greater is not positive
        {"-5", "0", "0", clBlack},
    };
    for (const auto &c : casos) {
        // The first colour marks a new figure above the current one and the second marks one
        // below.
        const kv::Diferenca d = kv::MostrarDiferenca(dec(c.novo), dec(c.atual), clRed, clGreen);
        EXPECT_EQ(d.percentual, dec(c.diferenca)) << c.novo << " x " << c.atual;
        // Whatever the inputs, the percentage never drops below zero.
        EXPECT_GE(d.percentual.sign(), 0);
        EXPECT_EQ(d.cor, c.cor) << c.novo << " x " << c.atual;
    }
}

// The item form over a new order of Alimentos, and a row of the product
// list for rice as the form reads it.
struct FormItemPedido : ::testing::Test, kv::test::BancoPedidoCompra {
    // Declared before pedido and form, which both take it, so it is constructed first, because
    // members initialise in declaration order.
    TDMPC dm{nullptr};
    kv::PedidoCompra pedido{dm};
    TFormPedCompraIncluiPCI form{dm};
    // Reset in each abre call to hold the one-row product list.
    TQuery lista;
    // Product codes handed to OnItemGravado, one per line written.
    std::vector<int> gravados;

    FormItemPedido()
    {
        // Opens the order query with the value 0 before Novo starts a new order on it. Supplier 20
        // and operation 1 are then set on that order.
        kv::AbreComValores(dm.QueryPC, dm.QueryPC.SQL.Text(), {0});
        pedido.Novo();
        dm.QueryPC.FieldByName(QStringLiteral("pcforparcod"))->SetAsInteger(20);
        dm.QueryPC.FieldByName(QStringLiteral("pcopnfcod"))->SetAsInteger(1);
        // Records every write, so the refusal cases can check that none happened.
        form.OnItemGravado = [this](int produto) { gravados.push_back(produto); };
    }
    // Rice with `mult` per supplier packaging, last entered at `ultimo` per
    // product packaging, `sugestao` units suggested, current purchase cost
    // `custo`; opened as the list opens it.
    void abre(const char *mult, const char *ultimo, const char *sugestao, const char *custo = "2.5")
    {
        // Closed first so that abre can run again in one test with other figures.
        lista.Close();
        lista.SetDatabase(vuzov);
        // %1 is the multiplier, %2 the last value per product packaging, %3 the suggestion and %4
        // the current purchase cost. The supplier-packaging figures are %2 × %1, for example 2,5 ×
        // 12 = 30.
        lista.SQL.SetText(QStringLiteral(
            "select 1 as est_pro_cod, 'ARROZ'::text as est_pro_des, 11 as est_uve_cod, "
            "'6 X FARDO 6X5KG'::text as est_uve_des, 'FD'::text as est_uve_un, 'A-1'::text as fpecodproforn, "
            "%1::numeric as fpemult, %2::numeric as est_vlultentr, date '2026-05-02' as est_dtultentr, "
            "3::numeric as for_est_qtultentr, %2::numeric * %1 as for_est_vlultentr, "
            "%2::numeric * %1 as for_est_custocompra, %4::numeric as est_custocompra, 2::numeric as est_custoreal, "
            "40::numeric as est_qtdisp, 70::numeric as qtideal, %3::numeric as qtsug, 20::numeric as "
            "est_duracaodisp, 'S'::text as est_aprovcredicms")
                              .arg(QString::fromLatin1(mult), QString::fromLatin1(ultimo), QString::fromLatin1(sugestao),
                                   QString::fromLatin1(custo)));
        lista.Open();
        // Loaded the way the list loads it, then FormShow runs as on opening.
        form.CarregarDaLista(lista, false, 1);
        form.FormShow(&form);
    }
    QString texto(TEdit *e) const { return e->Text(); }
};

TEST_F(FormItemPedido, OpeningForAProductOfTheListProposesTheSuggestionInSupplierPackagingsAndTheLastValue)
{
    // The figures fit the packaging value being taken back from the rounded supplier value: 1,2345
    // × 6 = 7,407 rounds to 7,41, and 7,41 / 6 = 1,2350.
    const struct {
        const char *mult, *ultimo, *sugestao;
        const char *forn, *emb, *quantidade, *unidades;
    } casos[] = {
        {"12", "2.5", "30", "30,00", "2,5000", "2", "30"},
        {"12", "2.5", "18", "30,00", "2,5000", "2", "18"},
        {"12", "2.5", "42", "30,00", "2,5000", "4", "42"},
        {"6", "1.2345", "6", "7,41", "1,2350", "1", "6"},
    };
    for (const auto &c : casos) {
        abre(c.mult, c.ultimo, c.sugestao);
        EXPECT_EQ(texto(form.EditVlCompraForn), c.forn) << c.ultimo;
        EXPECT_EQ(texto(form.EditVlCompraEmb), c.emb) << c.ultimo;
        // The quantity is the suggestion in supplier packagings with halves to even, while the
        // units show the suggestion itself: 30 units, not 2 × 12 = 24.
        EXPECT_EQ(texto(form.EditQuantidade), c.quantidade) << c.sugestao;
        EXPECT_EQ(texto(form.EditQtdeUnit), c.unidades) << c.sugestao;
        EXPECT_EQ(texto(form.EditMult), c.mult);
        EXPECT_TRUE(form.cbAproveitaCredICMS->Checked());
        // The purchase CST 50 of the product's situation: 1,65 + 7,60.
        EXPECT_EQ(texto(form.EditPerc[kv::CredPisCofins]), "9,25");
    }
}

TEST_F(FormItemPedido, APurchaseValueInEitherPackagingReappliesEveryPercentageAndTheCostsFollow)
{
    // Current purchase cost 3,15, which the first case reproduces exactly.
    abre("12", "2.5", "30", "3.15");
    // Freight is set to 5% and the CredPisCofins row to 0, so each cost is the value plus freight
    // only: 3 + 0,15 = 3,15 with a difference of 0.
    form.EditPerc[kv::Frete]->SetText(QStringLiteral("5"));
    form.EditPerc[kv::CredPisCofins]->SetText(QStringLiteral("0"));
    // Second case: 24 / 12 = 2 and the cost is 2,10, so (3,15 − 2,10) / 3,15 = 33,33% cheaper,
    // shown in green. Third case: 48 / 12 = 4 and the cost is 4,20, so 1,05 / 4,20 = 25% dearer,
    // shown in red.
    const struct {
        bool fornecedor;
        const char *digitado, *forn, *emb, *freteEmb, *freteForn, *custoEmb, *custoForn, *dif;
        TColor cor;
    } casos[] = {
        {false, "3", "36,00", "3,0000", "0,1500", "1,8000", "3,1500", "37,80", "0,00", clBlack},
        {true, "24,00", "24,00", "2,0000", "0,1000", "1,2000", "2,1000", "25,20", "33,33", clGreen},
        {true, "48", "48,00", "4,0000", "0,2000", "2,4000", "4,2000", "50,40", "25,00", clRed},
    };
    for (const auto &c : casos) {
        TEdit *e = c.fornecedor ? form.EditVlCompraForn : form.EditVlCompraEmb;
        e->SetText(QString::fromLatin1(c.digitado));
        // The exit handlers are called directly, as leaving each edit would.
        if (c.fornecedor)
            form.SairVlCompraForn();
        else
            form.SairVlCompraEmb();
        // The other packaging's value, the typed one left as typed.
        EXPECT_EQ(texto(c.fornecedor ? form.EditVlCompraEmb : form.EditVlCompraForn), c.fornecedor ? c.emb : c.forn)
            << c.digitado;
        EXPECT_EQ(texto(form.EditVlEmb[kv::Frete]), c.freteEmb) << c.digitado;
        EXPECT_EQ(texto(form.EditVlForn[kv::Frete]), c.freteForn) << c.digitado;
        // A row without a percentage has no value.
        EXPECT_EQ(texto(form.EditVlEmb[kv::IPI]), "0,0000");
        EXPECT_EQ(texto(form.EditCustoCompraEmb), c.custoEmb) << c.digitado;
        EXPECT_EQ(texto(form.EditCustoCompraForn), c.custoForn) << c.digitado;
        // Against the current purchase cost of 3,15.
        EXPECT_EQ(texto(form.EditCompCustoCompraDif), c.dif) << c.digitado;
        EXPECT_EQ(form.EditCompCustoCompraDif->Font()->Color(), c.cor) << c.digitado;
    }
    // The units follow the quantity as it is typed.
    form.EditQuantidade->SetText(QStringLiteral("3"));
    // QuantidadeAlterada recomputes the units: 3 × 12 = 36.
    form.QuantidadeAlterada();
    EXPECT_EQ(texto(form.EditQtdeUnit), "36");
}

TEST_F(FormItemPedido, IncluirRefusesWhatIsMissingOrBlockedAndWritesAGoodLineOnce)
{
    const struct {
        const char *caso;
        std::function<void(FormItemPedido &)> altera;
        const char *mensagem;
        int flags;
    } casos[] = {
        {"no product", [](FormItemPedido &t) { t.form.EditProCod->SetText(QString()); }, "Selecione o Produto.", 4},
        {"no quantity", [](FormItemPedido &t) { t.form.EditQuantidade->SetText(QString()); },
         "O campo Qt.Compra precisa ser prenchido", 4},
        {"no price",
         [](FormItemPedido &t) {
             // With both fields empty the price message is the one shown, so the price is checked
             // before the quantity.
             t.form.EditVlCompraEmb->SetText(QString());
             t.form.EditQuantidade->SetText(QString());
         },
         "O campo Pr.Compra precisa ser prenchido", 4},
        {"blocked", [](FormItemPedido &t) { t.tdb.exec("update pro set pronaocompra = 'S' where procod = 1"); },
         "Produto bloqueado para compra.", 8},
        {"zero quantity", [](FormItemPedido &t) { t.form.EditQuantidade->SetText(QStringLiteral("0")); },
         "A quantidade deve ser maior que zero.", 4},
        {"negative quantity", [](FormItemPedido &t) { t.form.EditQuantidade->SetText(QStringLiteral("-2")); },
         "A quantidade deve ser maior que zero.", 4},
        {"negative price",
         [](FormItemPedido &t) {
             // The exit handler spreads the negative supplier value to the packaging value before
             // Incluir checks it.
             t.form.EditVlCompraForn->SetText(QStringLiteral("-60"));
             t.form.SairVlCompraForn();
         },
         "O valor de compra não pode ser negativo.", 4},
    };
    for (const auto &c : casos) {
        // The blocked case sets pronaocompra, so every case starts unblocked.
        tdb.exec("update pro set pronaocompra = 'N'");
        // 60 per supplier packaging of 6 at 10 each, with 12 units suggested, which makes 2
        // packagings.
        abre("6", "10", "12");
        c.altera(*this);
        // A new script for each case, pressing OK on the one message expected.
        kv::ModalScript script;
        script.press("&OK");
        form.bbIncluirItemClick(&form);
        // Exactly one message appears, with the flags the case names, and there is no line in
        // QueryPCI and no OnItemGravado call.
        ASSERT_EQ(script.shown().size(), 1u) << c.caso;
        EXPECT_EQ(script.last().text.section(QLatin1Char('\n'), 1), QString::fromUtf8(c.mensagem)) << c.caso;
        EXPECT_EQ(script.last().flags, c.flags) << c.caso;
        EXPECT_EQ(dm.QueryPCI.RecordCount(), 0) << c.caso;
        EXPECT_TRUE(gravados.empty()) << c.caso;
    }

    tdb.exec("update pro set pronaocompra = 'N'");
    abre("6", "10", "12");
    // IPI is set to 10%. SairVlCompraForn then re-applies every percentage, which puts IPI at 6
    // per supplier packaging and 1 per unit.
    form.EditPerc[kv::IPI]->SetText(QStringLiteral("10"));
    form.SairVlCompraForn();
    form.bbIncluirItemClick(&form);
    // One write, reported for product 1.
    ASSERT_EQ(gravados, std::vector<int>{1});
    ASSERT_EQ(dm.QueryPCI.RecordCount(), 1);
    const auto pci = [this](const char *c) { return dm.QueryPCI.FieldByName(QString::fromLatin1(c))->AsDecimal(); };
    // Quantity 2 at 60 each, so the order totals 2 × 60 = 120 and its IPI 2 × 6 = 12. The purchase
    // cost is 10 + 1 = 11.
    EXPECT_EQ(pci("pciqtde"), Decimal(2));
    EXPECT_EQ(pci("pcivl"), Decimal(60));
    EXPECT_EQ(pci("pcivlun"), Decimal(10));
    EXPECT_EQ(pci("pcivlipi"), Decimal(6));
    EXPECT_EQ(pci("pcivlunipi"), Decimal(1));
    EXPECT_EQ(pci("pcicustocompra"), Decimal(11));
    EXPECT_EQ(pci("pcivlvensug"), Decimal(60));
    EXPECT_EQ(dm.QueryPC.FieldByName(QStringLiteral("pcvltotal"))->AsDecimal(), Decimal(120));
    EXPECT_EQ(dm.QueryPC.FieldByName(QStringLiteral("pcvlipi"))->AsDecimal(), Decimal(12));
    // The form is emptied for the next product.
    EXPECT_EQ(texto(form.EditQuantidade), QString());
    EXPECT_EQ(texto(form.EditVlCompraForn), QString());
}

} // namespace
