// The cash-register data module: the closed-day rule, the same for the
// module and for the screens' routines, and the register it keeps.

#include "finance/cash/TDMCx.h"

#include "core/ValidaCaixa.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

#include <gtest/gtest.h>

namespace {

struct ModuloCaixa : ::testing::Test, kv::test::BancoCaixa {
    static QDateTime em(const char *texto) { return QDateTime::fromString(QLatin1String(texto), "dd/MM/yyyy HH:mm"); }
};

TEST_F(ModuloCaixa, ADayIsOpenOnlyAfterTheRegistersLastClosing)
{
    const struct {
        int caixa;
        const char *data;
        bool aberto;
    } casos[] = {
        {0, "01/01/2030 10:00", false},  // register 0 is never open
        {3, "01/01/1900 00:00", true},   // never closed: always open
        {1, "10/03/2026 23:59", false},  // the last closing day, late in the day
        {1, "09/03/2026 08:00", false},
        {1, "11/03/2026 00:00", true},   // the next day from midnight
        {2, "11/03/2026 00:00", false},
        {2, "21/03/2026 00:00", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::to_string(c.caixa) + " " + c.data);
        EXPECT_EQ(TDMCx::CaixaAbertoNaData(c.caixa, em(c.data)), c.aberto);
        // The screens' routine agrees, refusing with its own message.
        try {
            EXPECT_TRUE(ValidaDataLancamentoCaixa(c.caixa, em(c.data)));
            EXPECT_TRUE(c.aberto);
        } catch (const Exception &e) {
            EXPECT_FALSE(c.aberto);
            EXPECT_EQ(e.Message(), c.caixa == 0 ? "Informe o Caixa." : "Data de Lançamento não permitida. Caixa fechado.");
        }
        kv::ModalScript script;
        if (!c.aberto)
            script.press("&OK");
        EXPECT_EQ(TDMCx::ValidaDataLancamento(c.caixa, em(c.data)), c.aberto);
        ASSERT_EQ(script.shown().size(), c.aberto ? 0u : 1u);
        if (!c.aberto) {
            EXPECT_EQ(script.shown()[0].flags, 4);
            EXPECT_EQ(corpo(script.shown()[0]), QStringLiteral("Data de Lançamento não permitida. Caixa fechado para a "
                                                               "Data : ")
                                                    + QString::fromLatin1(c.data).left(10));
        }
    }
}

TEST_F(ModuloCaixa, ANewRegisterTakesItsCodeFromTheSequenceAndWritesItsIdentityOnly)
{
    QObject dono;
    auto *modulo = kv::CriaDataModule<TDMCx>(&dono);
    EXPECT_EQ(modulo->CampoChave, "cxcod");
    EXPECT_EQ(modulo->Entidade, "o Caixa ");
    tdb.exec("select setval('seq_cx', 40)");
    modulo->Inserir();
    modulo->Q.FieldByName(QStringLiteral("cxempparcod"))->SetAsInteger(10);
    modulo->Q.FieldByName(QStringLiteral("cxdes"))->SetAsString(QStringLiteral("CAIXA NOVO"));
    modulo->Q.FieldByName(QStringLiteral("cxbancod"))->SetAsInteger(1);
    // The module does not write the register screen's columns.
    modulo->Q.FieldByName(QStringLiteral("cxtipo"))->SetAsString(QStringLiteral("BANCO"));
    ASSERT_TRUE(modulo->Gravar(false));
    EXPECT_EQ(noBanco("select cxcod || ' ' || cxempparcod || ' ' || cxdes || ' ' || cxbancod || ' ' || "
                      "coalesce(cxtipo, '-') from cx where cxcod = 41"),
              "41 10 CAIXA NOVO 1 -");

    // A change finds the register by its code alone.
    modulo->Abrir(41);
    modulo->Editar();
    modulo->Q.FieldByName(QStringLiteral("cxdes"))->SetAsString(QStringLiteral("CAIXA CENTRAL"));
    ASSERT_TRUE(modulo->Gravar(false));
    EXPECT_EQ(noBanco("select cxdes from cx where cxcod = 41"), "CAIXA CENTRAL");
}

} // namespace
