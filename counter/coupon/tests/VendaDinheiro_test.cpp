// What the coupon screen tells of a cash sale's settlement comes from what
// the settlement wrote: all of it received, none (another desk received it
// first), or part of it before a failure, the money already in the
// register.

#include "counter/coupon/CupomVendaECF.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

kv::ResultadoEfetivacao Escrito(int parcelas, const char *total, std::vector<kv::ParcelaNaoEfetivada> puladas)
{
    kv::ResultadoEfetivacao r;
    r.caixa = 1;
    r.parcelas = parcelas;
    r.total = kv::Decimal::fromString(QString::fromLatin1(total));
    r.puladas = std::move(puladas);
    return r;
}

TEST(VendaDinheiro, TheMessageTellsWhatTheSettlementWroteNotWhatWasAsked)
{
    const struct Caso {
        const char *nome;
        kv::ResultadoEfetivacao escrito;
        const char *status, *aviso;
    } casos[] = {
        {"every instalment received", Escrito(2, "180", {}), "Venda recebida em dinheiro no caixa 1.", ""},
        {"another desk received it first",
         Escrito(0, "0", {{QStringLiteral("77-ECF/1"), QStringLiteral("já foi efetivada por outra estação.")}}), "",
         "A venda em dinheiro do pedido 700 não foi recebida no caixa 1:\n77-ECF/1: já foi efetivada por outra "
         "estação."},
        {"the second instalment failed after the first was received",
         Escrito(1, "90", {{QStringLiteral("77-ECF/2"), QStringLiteral("Caixa fechado.")}}),
         "Venda recebida em parte no caixa 1: 1 parcela(s), total 90,00.",
         "A venda em dinheiro do pedido 700 foi recebida em parte no caixa 1: 1 parcela(s), total 90,00. Não "
         "recebida(s):\n77-ECF/2: Caixa fechado.\nReceba-as em \"Caixa Balcão\"."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const kv::AvisoVendaDinheiro a = kv::AvisaVendaDinheiro(700, c.escrito);
        EXPECT_EQ(a.status, QString::fromUtf8(c.status));
        EXPECT_EQ(a.aviso, QString::fromUtf8(c.aviso));
    }
}

} // namespace
