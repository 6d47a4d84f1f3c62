// The register of cash registers and bank accounts: a new register opens
// its closing calendar in its own save, the bank data and cheque number
// checks, and the deletion guarded by the company's movements.

#include "finance/cash/TFormCx.h"

#include "finance/cash/TDMCx.h"
#include "finance/cash/TipoCaixa.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Tests the register screen by driving a shown form through its toolbar buttons and then reading
// the rows back from the database. The grava helper types a new register into the query's fields
// and saves it, with a script that answers OK to any message. It returns the body of the first
// message, or an empty string when no message was shown, so a test can compare the warning text
// directly. Each test then checks what the save or delete left in cx and cxf, and in the seq_cx
// sequence, against the text the screen showed.
struct TelaCaixa : ::testing::Test, kv::test::BancoCaixa {
    std::unique_ptr<TFormCx> form = std::make_unique<TFormCx>();

    TelaCaixa() { kv::test::showActive(form.get()); }

    // A null value clears the field, which is how the cases mark a field left blank; an empty
    // string is typed as text instead.
    void campo(const char *nome, const char *valor) const
    {
        TField *f = form->QueryCx.FieldByName(QString::fromLatin1(nome));
        if (valor)
            f->SetAsString(QString::fromUtf8(valor));
        else
            f->Clear();
    }
    // A new register typed and saved; the warning shown, empty when none.
    QString grava(const char *tipo, const char *banco, const char *agencia, const char *conta, const char *cheque)
    {
        form->tbNovo->Click();
        campo("cxdes", "CONTA NOVA");
        campo("cxtipo", tipo);
        campo("cxbancod", banco);
        campo("cxag", agencia);
        campo("cxcc", conta);
        campo("cxcheque", cheque);
        // OK answers the single warning a refused save shows, so the click returns instead of
        // waiting on the dialog.
        kv::ModalScript script;
        script.press("&OK");
        form->tbGravar->Click();
        const QString aviso = script.shown().empty() ? QString() : corpo(script.shown()[0]);
        // A refused save leaves the record in edit or insert, and it is cancelled only then, so
        // every call hands back a query in browse whatever happened.
        if (form->QueryCx.State() != dsBrowse)
            form->QueryCx.Cancel();
        return aviso;
    }
};

TEST_F(TelaCaixa, ANewRegisterTakesPostingsFromItsCreationDayOn)
{
    EXPECT_EQ(grava("CAIXA", nullptr, nullptr, nullptr, nullptr), "");
    const int codigo = form->QueryCx.FieldByName(QStringLiteral("cxcod"))->AsInteger();
    // The new code must come after the registers the fixture's data already uses.
    EXPECT_GT(codigo, 3);
    // The caption pads the code to five digits, so code 4 shows " Código => 00004".
    EXPECT_EQ(form->PanelCodigo->Caption(), QStringLiteral(" Código => %1").arg(codigo, 5, 10, QLatin1Char('0')));
    // The join finds the register's closing row with yesterday as the last closing day and today
    // as the first launch day, so it opens on the day it is created.
    EXPECT_EQ(noBanco(QStringLiteral("select cxempparcod || ' ' || cxsta || ' ' || cxffunparcod || ' ' || "
                                     "(cxfdfech = current_date - 1) || ' ' || (cxfdlanc = current_date) from cx join "
                                     "cxf on cxfcxcod = cxcod where cxcod = %1")
                      .arg(codigo)),
              "10 A 101 true true");
    const QDateTime agora = QDateTime::currentDateTime();
    EXPECT_TRUE(TDMCx::CaixaAbertoNaData(codigo, agora));
    // Yesterday is the closing day itself, so the register is already closed then.
    EXPECT_FALSE(TDMCx::CaixaAbertoNaData(codigo, agora.addDays(-1)));

    // Altered later, it keeps its one closing row.
    form->tbAlterar->Click();
    campo("cxdes", "CONTA RENOMEADA");
    form->tbGravar->Click();
    // Saving an alteration adds no second closing row.
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from cxf where cxfcxcod = %1").arg(codigo)), "1");
}

TEST_F(TelaCaixa, ASaveThatFailsLeavesNoClosingRowAndIsSavedOnceCorrected)
{
    // The next code is taken already: the register's insert fails.
    tdb.exec("insert into cx (cxempparcod, cxcod, cxdes) values (20, 50, 'OCUPADO'); select setval('seq_cx', 49)");
    // setval to 49 makes the next code 50, which the company 20 row above already holds, so the
    // insert fails and its closing row is not written either.
    EXPECT_TRUE(grava("CAIXA", nullptr, nullptr, nullptr, nullptr).contains(QLatin1String("duplicate key")));
    EXPECT_EQ(noBanco("select count(*) from cxf where cxfcxcod = 50"), "0");

    // Moving the row in the way frees code 50; the form still holds the refused record, and the
    // next save stores it under that code without a message.
    tdb.exec("update cx set cxcod = 51 where cxcod = 50");
    form->tbAlterar->Click();
    kv::ModalScript script;
    form->tbGravar->Click();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(noBanco("select cxdes || ' ' || count(cxfcxcod) from cx join cxf on cxfcxcod = cxcod where cxcod = 50 "
                      "group by cxdes"),
              "CONTA NOVA 1");
}

TEST_F(TelaCaixa, BankAccountsNeedBankAgencyAndAccountAndTheChequeSixDigits)
{
    // A null field is cleared and an empty aviso means the save goes through; the lowercase
    // "banco" case still needs bank data, since the type text is matched ignoring case.
    const struct {
        const char *tipo, *banco, *agencia, *conta, *cheque, *aviso;
    } casos[] = {
        {"BANCO", nullptr, "1234", "5678", nullptr, "Informe o banco."},
        {"BANCO", "1", nullptr, "5678", nullptr, "Informe a agência."},
        {"BANCO", "1", "1234", nullptr, nullptr, "Informe a conta corrente."},
        {"banco", "1", "", "5678", nullptr, "Informe a agência."},
        {"CAIXA", nullptr, nullptr, nullptr, "12345", "O Cheque deve ter 6 dígitos"},
        {"CAIXA", nullptr, nullptr, nullptr, "1234567", "O Cheque deve ter 6 dígitos"},
        {"BANCO", "1", "1234", "5678", "123456", ""},
        {"TRANSITORIO", nullptr, nullptr, nullptr, nullptr, ""},
        {"CAIXA", nullptr, "1234", nullptr, nullptr, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.aviso);
        // Both values are read before each save, so a refusal can be shown to add no row and to
        // take no code from the sequence.
        const QString antes = noBanco("select last_value from seq_cx");
        const QString contas = noBanco("select count(*) from cx");
        EXPECT_EQ(grava(c.tipo, c.banco, c.agencia, c.conta, c.cheque), QString::fromUtf8(c.aviso));
        const bool gravou = *c.aviso == '\0';
        EXPECT_EQ(noBanco("select count(*) from cx").toInt(), contas.toInt() + (gravou ? 1 : 0));
        // A refused save draws no code.
        if (!gravou)
            EXPECT_EQ(noBanco("select last_value from seq_cx"), antes);
    }
    // A type text that matches neither bank nor temporary, or an empty one, falls back to tcCaixa,
    // which is why TRANSITORIO saves without any bank data.
    EXPECT_EQ(TipoCaixaDeTexto(QStringLiteral("Banco")), TTipoCaixa::tcBanco);
    EXPECT_EQ(TipoCaixaDeTexto(QStringLiteral("temporario")), TTipoCaixa::tcTemporario);
    EXPECT_EQ(TipoCaixaDeTexto(QStringLiteral("TRANSITORIO")), TTipoCaixa::tcCaixa);
    EXPECT_EQ(TipoCaixaDeTexto(QString()), TTipoCaixa::tcCaixa);
}

TEST_F(TelaCaixa, ARegisterWithMovementsOfThisCompanyStays)
{
    Movimento(300, 1, "BR", 1, "10", "2026-03-12");
    Movimento(301, 3, "BR", 1, "10", "2026-03-12", 20);
    tdb.exec("insert into cx (cxempparcod, cxcod, cxdes) values (10, 4, 'CAIXA OUTRA EMPRESA'), "
             "(10, 5, 'BANCO COM EXTRATO'); "
             "update cxmv set cxmvcxcod = 4 where cxmvcod = 301; "
             "insert into cxmvofx (cxmvofxcod, cxmvofxempparcod, cxmvofxcxcod, cxmvofxdtposted, cxmvofxtrnamt) "
             "values (1, 10, 5, '2026-03-12', 10)");
    // Register 4 holds a movement of another company: the screen's check of
    // this company's movements passes, and the database keeps the register
    // the movement names, in the screen's words.
    const struct {
        // When the screen's own check passes it asks first: "&Sim" answers that question, and OK
        // answers the refusal that follows, so two messages are shown.
        int caixa;
        const char *mensagem;
        bool perguntado;
    } casos[] = {
        {1, "Esse caixa não pode ser excluído pois possui movimentos.", false},
        {4, "Esse caixa não pode ser excluído pois possui movimentos.", true},
        // Register 5 has no movement but the bank-statement lines still to
        // be reconciled on it.
        {5, "Exclusão Rejeitada. Registro em uso em Extrato Bancário (Caixa 5).", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caixa);
        // The query is reopened on that register of company 10, so Delete acts on it.
        form->QueryCx.Close();
        form->QueryCx.Params[0].SetAsInteger(c.caixa);
        form->QueryCx.Params[1].SetAsInteger(10);
        form->QueryCx.Open();
        kv::ModalScript script;
        if (c.perguntado)
            script.press("&Sim");
        script.press("&OK");
        form->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), c.perguntado ? 2u : 1u);
        // Carriage returns in the message are dropped before it is compared with the expected
        // text.
        EXPECT_EQ(corpo(script.shown().back()).replace(QLatin1String("\r"), QString()), QString::fromUtf8(c.mensagem));
        // In every case the register is still there after the attempt.
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from cx where cxcod = %1").arg(c.caixa)), "1");
    }
}

} // namespace
