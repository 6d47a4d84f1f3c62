// The instalments of a negotiated plan: the split of a total, the rest
// spread again after one instalment changed, and the checks of the save.

#include "sales/orders/pv/PlanoNegociado.h"
#include "tests/support/QtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

Decimal dec(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// Two decimals with thousands separators, joined by spaces, so expected texts read "33,34 33,33
// 33,33" and "1.100,00".
QString valores(const std::vector<Decimal> &v)
{
    QStringList l;
    for (const Decimal &d : v)
        l << d.format(u"#,##0.00");
    return l.join(u' ');
}

TEST(PlanoNegociado, TheTotalIsCutToCentsTheFirstInstalmentTakingTheRest)
{
    const struct {
        const char *total;
        int quantidade;
        const char *partes;
    } casos[] = {{"100", 3, "33,34 33,33 33,33"}, {"10", 3, "3,34 3,33 3,33"}, {"0.05", 3, "0,03 0,01 0,01"},
                 {"250", 1, "250,00"},         {"99.99", 4, "25,02 24,99 24,99 24,99"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.total);
        // Each instalment is the total divided and cut to cents, the first taking what the cut
        // left: 99.99 / 4 = 24.9975, cut to 24.99, leaves 0.03, so the first is 25.02.
        const auto parcelas = kv::GeraParcelasNegociadas(c.quantidade, 30, QDate(2026, 3, 10), dec(c.total));
        std::vector<Decimal> v;
        for (const Parcela &p : parcelas)
            v.push_back(p.valor);
        EXPECT_EQ(valores(v), c.partes);
    }
    // Due dates start on the given date and step by the interval: 15 days from 31 January gives 15
    // February and then 2 March.
    const auto datas = kv::GeraParcelasNegociadas(3, 15, QDate(2026, 1, 31), dec("90"));
    ASSERT_EQ(datas.size(), 3u);
    EXPECT_EQ(datas[0].vencimento, QDate(2026, 1, 31));
    EXPECT_EQ(datas[2].vencimento, QDate(2026, 3, 2));
    // Zero instalments give an empty list.
    EXPECT_TRUE(kv::GeraParcelasNegociadas(0, 30, QDate(2026, 1, 31), dec("90")).empty());
}

TEST(PlanoNegociado, AChangedInstalmentSpreadsWhatIsLeftOverTheOnesAfterIt)
{
    const struct {
        std::vector<const char *> antes;
        int editada;
        const char *depois;
    } casos[] = {
        {{"50", "33.33", "33.33"}, 1, "50,00 25,00 25,00"},
        // More than the total: nothing moves, the difference shows negative.
        {{"120", "33.33", "33.33"}, 1, "120,00 33,33 33,33"},
        {{"10", "20", "0", "0"}, 2, "10,00 20,00 35,00 35,00"},
        // The last one changed has nothing after it.
        {{"33.34", "33.33", "40"}, 3, "33,34 33,33 40,00"},
    };
    for (const auto &c : casos) {
        std::vector<Decimal> v;
        for (const char *t : c.antes)
            v.push_back(dec(t));
        // The edited instalment is counted from 1; what is left of the 100 after it and the ones
        // before is split evenly over the ones after: editing the second of 10, 20, 0, 0 leaves
        // 70, so 35 each.
        EXPECT_EQ(valores(kv::RedistribuiParcelas(v, c.editada, dec("100"))), c.depois);
    }
}

TEST(PlanoNegociado, TheSaveRefusesInstalmentsThatDoNotFitThePlan)
{
    const struct {
        bool negociado;
        int parcelas;
        const char *lancado;
        const char *recusa;
    } casos[] = {
        {false, 0, "0", ""},
        {false, 2, "100", "Este pedido não tem um plano negociado mas há valores lançados na aba de plano negociado."},
        {true, 0, "0", "Este pedido possui um plano negociado mas nao há valores lançados nas parcelas do plano."},
        {true, 2, "99.99", "Este pedido tem um plano negociado mas o valor lançado difere do valor do pedido.\r\nValor "
                           "Lançado: 99,99\r\nValor Pedido : 1.100,00"},
        {true, 2, "1100", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(kv::RecusaPlanoNegociado(c.negociado, c.parcelas, dec(c.lancado), dec("1100")), QString::fromUtf8(c.recusa));
}

TEST(PlanoNegociado, EachInstalmentNeedsItsTypeDateAndValueAndCashIsDueToday)
{
    // Today is fixed and passed in, so the cash case must fall on it and the boleto case after it.
    const QDate hoje(2026, 3, 10);
    const struct {
        int cobranca;
        QDate vencimento;
        const char *valor;
        bool nulo;
        const char *documento;
        const char *recusa;
        const char *campo;
    } casos[] = {
        {0, hoje, "10", false, "", "Informe a Cobrança.", "pvplpgtccod"},
        {2, QDate(), "10", false, "BO", "Informe a Data de Vencimento.", "pvplpgdtvenc"},
        {2, hoje.addDays(-1), "10", false, "BO", "O vencimento não pode ser anterior à data de hoje.", "pvplpgdtvenc"},
        {1, hoje.addDays(1), "10", false, "DH", "Pagamentos em Dinheiro(DH) têm que ser à vista.", "pvplpgdtvenc"},
        {1, hoje, "10", false, "DH", "", ""},
        {2, hoje, "10", false, "BO", "Pagamentos em Boleto(BO) têm que ser à prazo.", "pvplpgdtvenc"},
        {2, hoje.addDays(30), "10", false, "BO", "", ""},
        {2, hoje.addDays(30), "0", false, "BO", "Informe o Valor da Parcela.", "pvplpgv"},
        {2, hoje.addDays(30), "0", true, "BO", "Informe o Valor da Parcela.", "pvplpgv"},
    };
    for (const auto &c : casos) {
        // The answer names the field to focus along with the message; an accepted instalment
        // leaves both empty.
        const kv::RecusaParcela r =
            kv::VerificaParcelaNegociada(c.cobranca, c.vencimento, dec(c.valor), c.nulo, QString::fromLatin1(c.documento), hoje);
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.recusa)) << c.cobranca << " " << c.documento;
        EXPECT_EQ(r.campo, QString::fromLatin1(c.campo));
    }
}

} // namespace
