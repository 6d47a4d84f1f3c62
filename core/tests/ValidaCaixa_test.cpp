/*
 * Tests the cash-register checks. ValidaDataLancamentoCaixa refuses postings on or before the
 * register's last closing day, and UltimoFechamentoCaixa finds that day among the closings of the
 * register's own company. ValidaDataCaixa shows the refusal as a message box for a code typed into
 * an edit, and CaixaFuncionario fills the code and description edits from the user's register. The
 * fixture creates registers 1 and 2 of company 10 and closings for code 1 in companies 10 and 20.
 * It also adds employees 101, with register 1, and 102, with none.
 */
#include "core/ValidaCaixa.h"

#include "core/tests/ApoioSessao.h"
#include "platform/db/Exceptions.h"

#include <QLineEdit>

namespace {

class ValidaCaixaTest : public kv::test::SessaoTest
{
protected:
    ValidaCaixaTest()
    {
        // Register 1 of company 10 was last closed on 10/03/2026 at 18:00;
        // the same code in company 20 was closed later; register 2 never.
        tdb.exec(R"(insert into cx (cxempparcod, cxcod, cxdes) values (10, 1, 'CAIXA LOJA'), (10, 2, 'CAIXA NOVO');
                    insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values
                      (10, 1, '2026-03-09 17:00'), (10, 1, '2026-03-10 18:00'), (20, 1, '2026-03-20 08:00');
                    insert into fun (funparcod, funempparcod, funcxcod) values (101, 10, 1), (102, 10, null);)");
    }

    static QDateTime em(const char *texto) { return QDateTime::fromString(texto, "dd/MM/yyyy HH:mm"); }
};

TEST_F(ValidaCaixaTest, PostingsUpToTheLastClosedDayAreRefused)
{
    // The comparison is by day, not by time. 10/03 at 00:00 is refused even though it is before
    // the 18:00 closing, while 11/03 at 00:05 is accepted. Register 2 has no closing, so any date
    // passes.
    const struct {
        int caixa;
        const char *data;
        bool aceita;
    } casos[] = {
        {1, "10/03/2026 00:00", false}, {1, "10/03/2026 23:59", false}, {1, "01/01/2020 12:00", false},
        {1, "11/03/2026 00:05", true},  {2, "01/01/2000 00:00", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.data);
        if (c.aceita) {
            EXPECT_TRUE(ValidaDataLancamentoCaixa(c.caixa, em(c.data)));
            continue;
        }
        // A refusal is an Exception carrying this exact message, not a false result.
        try {
            ValidaDataLancamentoCaixa(c.caixa, em(c.data));
            ADD_FAILURE() << "accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), "Data de Lançamento não permitida. Caixa fechado.");
        }
    }
}

TEST_F(ValidaCaixaTest, TheClosingsThatCountAreTheRegistersOwnCompanys)
{
    // Register 1 belongs to company 10: the closing row company 20 holds for
    // the same code is not its closing, whichever company's session asks.
    for (int empresa : {10, 20}) {
        SCOPED_TRACE(empresa);
        // The result does not change with the session company: if company 20's closing on 20/03
        // counted, 11/03 would be refused.
        CodigoEmpresa = empresa;
        EXPECT_EQ(UltimoFechamentoCaixa(1), QDate(2026, 3, 10));
        EXPECT_TRUE(ValidaDataLancamentoCaixa(1, em("11/03/2026 10:00")));
        EXPECT_THROW(ValidaDataLancamentoCaixa(1, em("10/03/2026 10:00")), Exception);
    }
}

TEST_F(ValidaCaixaTest, MissingRegisterIsRefusedBeforeTheDatabase)
{
    // vuzov is cleared before these calls, and codes 0 and -1 are still refused with the
    // missing-register message.
    vuzov = nullptr;
    for (int caixa : {0, -1}) {
        try {
            ValidaDataLancamentoCaixa(caixa, em("11/03/2026 10:00"));
            ADD_FAILURE() << caixa;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), "Informe o Caixa.");
        }
    }

    QWidget janela;
    QLineEdit edit(&janela);
    // Empty, zero and non-numeric text all count as no register. Each shows one message box with
    // flags 4, answered OK, and the call returns false.
    for (const char *texto : {"", "0", "ABC"}) {
        SCOPED_TRACE(texto);
        edit.setText(texto);
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_FALSE(ValidaDataCaixa(&edit, em("11/03/2026 10:00")));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_EQ(corpo(script.shown()[0]), "Informe o Caixa.");
    }
}

TEST_F(ValidaCaixaTest, EditCheckWarnsOnAClosedDay)
{
    QLineEdit edit;
    edit.setText("1");
    {
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_FALSE(ValidaDataCaixa(&edit, em("10/03/2026 20:00")));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), "Data de Lançamento não permitida. Caixa fechado.");
    }
    // An accepted date shows no message box at all.
    kv::ModalScript nenhuma;
    EXPECT_TRUE(ValidaDataCaixa(&edit, em("11/03/2026 00:05")));
    EXPECT_TRUE(nenhuma.shown().empty());
}

TEST_F(ValidaCaixaTest, EmployeeRegisterFillsTheEditsOnlyWhenThereIsOne)
{
    QLineEdit codigo, descricao;
    // With the fixture's session user, both edits get register 1 and its description.
    CaixaFuncionario(&codigo, &descricao);
    EXPECT_EQ(codigo.text(), "1");
    EXPECT_EQ(descricao.text(), "CAIXA LOJA");

    // Employee 102 has a null register and 555 has no row; both leave the edits exactly as they
    // were.
    for (int usuario : {102, 555}) {
        CodigoUsuario = usuario;
        codigo.setText("7");
        descricao.setText("ANTERIOR");
        CaixaFuncionario(&codigo, &descricao);
        EXPECT_EQ(codigo.text(), "7") << usuario;
        EXPECT_EQ(descricao.text(), "ANTERIOR") << usuario;
    }
}

} // namespace
