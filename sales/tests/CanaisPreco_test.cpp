// The price update over the channel prices, and the hand-over of the
// price-table print and report to the print manager and the report runner.

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/TControleTransacao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/RegistroVendas.h"
#include "sales/pricing/TFormAtuPre.h"
#include "sales/pricing/TFormRelLivroPreco.h"
#include "sales/pricing/TFormTabPreco.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with company 1 and two rows of book 1: product 1, whose three channel prices
// equal its sale price 10, and product 3, with sale price 15 and null channel prices. It also
// registers the sales screens, so MostraTela can open them by name.
struct CanaisPreco : ::testing::Test, kv::test::BancoDeTela {
    CanaisPreco()
    {
        CodigoEmpresa = 1;
        tdb.exec("insert into par (parcod, pardes, parfan) values (1, 'EMPRESA UM', 'UM')");
        tdb.exec("insert into tabelas_preco (tp_lp_codigo, tp_pro_codigo, tp_disp, tp_preco_venda, "
                 "tp_preco_venda_telem, tp_preco_venda_balcao, tp_preco_venda_forca) values "
                 "(1, 1, 'S', 10, 10, 10, 10), (1, 3, 'S', 15, null, null, null)");
        kv::RegistraTelasVendas();
    }
    // The hooks below capture lists that are local to a test by reference, so they are reset to
    // nullptr here. Without that, a later test could call into a destroyed list. The three form
    // globals and the screen registry are cleared so that the next test opens fresh screens.
    ~CanaisPreco() override
    {
        delete FormAtuPre;
        delete FormRelLivroPreco;
        delete FormTabPreco;
        kv::LimpaRegistroTelas();
        kv::MostraGerenciadorImpressao = nullptr;
        kv::ExecutaRelatorioJasperHook = nullptr;
        CodigoEmpresa = 0;
    }
    // Product 2 of book 1 differs only in its telemarketing price (10 against 12). Product 4 of
    // book 2 differs in all three channels (18, 19 and 17 against 20).
    void diferencas()
    {
        tdb.exec("insert into tabelas_preco (tp_lp_codigo, tp_pro_codigo, tp_disp, tp_preco_venda, "
                 "tp_preco_venda_telem, tp_preco_venda_balcao, tp_preco_venda_forca) values "
                 "(1, 2, 'S', 12, 10, 12, 12), (2, 4, 'S', 20, 18, 19, 17)");
    }
    // MostraTela creates the screen through the registry and fills the FormAtuPre global, which is
    // returned once the screen has been shown as the active window.
    TFormAtuPre *abreAtualizacao()
    {
        kv::MostraTela(QStringLiteral("TFormAtuPre"));
        kv::test::showActive(FormAtuPre);
        return FormAtuPre;
    }
    // One "product|telem|balcao|forca" entry per row, joined by ';' in product order. concat_ws
    // skips nulls, so product 3's row reads just "3".
    QString precos() const
    {
        return noBanco("select string_agg(concat_ws('|', tp_pro_codigo, tp_preco_venda_telem, tp_preco_venda_balcao, "
                       "tp_preco_venda_forca), ';' order by tp_pro_codigo) from tabelas_preco");
    }
};

TEST_F(CanaisPreco, NothingToUpdateLeavesTheButtonDisabled)
{
    // The null channel prices of product 3 do not count as a difference.
    TFormAtuPre *f = abreAtualizacao();
    // Product 1 has no difference and product 3 has only nulls, so the button stays off and no
    // company name is filled in.
    EXPECT_FALSE(f->tbAtualizar->Enabled());
    EXPECT_EQ(f->EditEmpresa->Text(), "");
}

TEST_F(CanaisPreco, UpdateCopiesTheSalePriceWhereTheChannelPricesDiffer)
{
    diferencas();
    TFormAtuPre *f = abreAtualizacao();
    EXPECT_TRUE(f->tbAtualizar->Enabled());
    EXPECT_EQ(f->EditEmpresa->Text(), "EMPRESA UM");
    {
        kv::ModalScript script;
        // The confirmation is answered with "&Sim" and the closing notice with "OK". The second
        // line of the last box is its message text.
        script.press("&Sim").press("OK");
        f->tbAtualizar->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "Preços atualizados!");
    }
    // Products 2 and 4 take their sale prices (12 and 20) in every channel. Product 1 is unchanged
    // and product 3 keeps its nulls.
    EXPECT_EQ(precos(), "1|10|10|10;2|12|12|12;3;4|20|20|20");
    EXPECT_TRUE(f->tbSair->Enabled());
    // After a successful update the company name is cleared, and the transaction was closed.
    EXPECT_EQ(f->EditEmpresa->Text(), "");
    EXPECT_FALSE(vuzov->InTransaction());
}

TEST_F(CanaisPreco, FailedUpdateLeavesEveryRowAndNoTransactionOpen)
{
    diferencas();
    // The trigger refuses every update of product 4, so the update throws partway through.
    tdb.exec("create function falha_preco() returns trigger language plpgsql as $$ begin "
             "if new.tp_pro_codigo = 4 then raise exception 'preco recusado'; end if; return new; end $$");
    tdb.exec("create trigger falha_preco before update on tabelas_preco for each row execute function falha_preco()");
    const QString antes = precos();
    TFormAtuPre *f = abreAtualizacao();
    {
        kv::ModalScript script;
        script.press("&Sim");
        EXPECT_THROW(f->tbAtualizar->Click(), Exception);
    }
    // Product 2's row is unchanged too, so the rows are updated all together or not at all, and no
    // transaction or controller owner remains.
    EXPECT_EQ(precos(), antes);
    EXPECT_FALSE(vuzov->InTransaction());
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    // Answering No runs nothing.
    tdb.exec("drop trigger falha_preco on tabelas_preco");
    {
        kv::ModalScript script;
        script.press("&Não");
        f->tbAtualizar->Click();
    }
    EXPECT_EQ(precos(), antes);
}

TEST_F(CanaisPreco, ScreenRebuildsTheTablesOfACompanyMarkedForRecalculation)
{
    // A column's days changed: the tables follow the stored prices before
    // the screen reads them, and the new sale price differs from the
    // channel prices kept.
    tdb.exec("insert into conf (confempparcod, conf_precisa_refazer) values (1, 'S')");
    // Book 1 belongs to company 1, and its stored price for product 1 is 12, which differs from
    // the 10 kept in the table.
    tdb.exec("insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (1, 'UM', 'SP', 1)");
    tdb.exec("insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual) values (1, 1, 'S', 12)");
    TFormAtuPre *f = abreAtualizacao();
    EXPECT_TRUE(f->tbAtualizar->Enabled());
    // Only product 1 is left, at 12. The row of product 3, which has no stored price in book 1, is
    // gone, and the recalculation flag is set back to N.
    EXPECT_EQ(noBanco("select string_agg(tp_pro_codigo || ':' || tp_preco_venda, ',') from tabelas_preco"),
              "1:12.0000");
    EXPECT_EQ(noBanco("select conf_precisa_refazer from conf"), "N");
}

TEST_F(CanaisPreco, PriceBookPrintHandsTheOperationAndParametersToThePrintManager)
{
    QStringList entregues;
    kv::MostraTela(QStringLiteral("TFormRelLivroPreco"));
    TFormRelLivroPreco *f = FormRelLivroPreco;
    {
        kv::ModalScript script;
        script.press("OK");
        // Printing with no book chosen only shows a message, before any print manager is looked
        // for.
        f->bbImprimir->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "Selecione um livro");
    }
    // No print manager in this version: said plainly.
    f->DefineLivros("7", "LIVRO SETE");
    try {
        f->bbImprimir->Click();
        ADD_FAILURE() << "the print ran without a print manager";
    } catch (const Exception &e) {
        EXPECT_TRUE(QString(e.what()).contains("não está disponível nesta versão")) << e.what();
    }

    // From here on, each print is recorded as "report#parameters" instead of being shown.
    kv::MostraGerenciadorImpressao = [&](const QString &relatorio, const QString &parametros) {
        entregues << relatorio + QLatin1Char('#') + parametros;
    };
    f->Fornecedor.codigo->SetText("15");
    f->Marca.codigo->SetText("3");
    f->CheckSemEstoque->SetChecked(true);
    f->RGAgrupamento->SetItemIndex(6);
    f->RGCodRef->SetItemIndex(1);
    f->RGPromocao->SetItemIndex(2);
    // A code that is no number (pasted: the code field's keys let only
    // digits and commas through, a list of codes) is refused by the screen
    // itself naming its filter, the field focused, never read as 0 ("any"):
    // nothing is printed.
    kv::test::showActive(f);
    f->CheckSemEstoque->SetFocus();
    f->Departamento.codigo->SetText("X1");
    {
        kv::ModalScript script;
        script.press("OK");
        f->bbImprimir->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().text.section('\n', 1), "Valor inválido para o campo \"Departamento\".");
    }
    EXPECT_EQ(f->focusWidget(), f->Departamento.codigo);
    EXPECT_EQ(f->Departamento.codigo->Text(), "X1");
    EXPECT_TRUE(entregues.isEmpty());
    f->Departamento.codigo->SetText("");  // empty: every department
    // With the department empty, the print goes through as the first delivery, with P_DEPP=0.
    f->bbImprimir->Click();
    // Several books: "VÁRIOS" and their codes, of which only numbers pass.
    f->DefineLivros("VÁRIOS", "5,9, 12,1;drop");
    f->Fornecedor.codigo->SetText("");
    f->bbImprimir->Click();
    ASSERT_EQ(entregues.size(), 2);
    // The checked CheckSemEstoque becomes P_ESTDISP=S. The three radio groups pass their item
    // indexes 6, 1 and 2 unchanged, and a filter left empty passes as 0.
    EXPECT_EQ(entregues[0], "LIVRO_PRECO#P_LP=7 P_FORN=15 P_DEPP=0 P_SECP=0 P_CAT=0 P_SCAT=0 P_FAM=0 P_MARCA=3 "
                            "P_APP=0 P_ESTDISP=S P_GRUPO=6 P_CODREF=1 P_PROPROM=2");
    EXPECT_EQ(entregues[1], "LIVRO_PRECO#P_LP=5,9,12 P_FORN=0 P_DEPP=0 P_SECP=0 P_CAT=0 P_SCAT=0 P_FAM=0 "
                            "P_MARCA=3 P_APP=0 P_ESTDISP=S P_GRUPO=6 P_CODREF=1 P_PROPROM=2");
}

TEST_F(CanaisPreco, PriceTableReportRunsWithTheFiltersInOrder)
{
    // The fantasy name of user 37, JOAO, is what the report receives as P_USU.
    tdb.exec("insert into par (parcod, pardes, parfan) values (37, 'JOAO DA SILVA', 'JOAO')");
    CodigoUsuario = 37;
    QStringList execucoes;
    kv::MostraTela(QStringLiteral("TFormTabPreco"));
    TFormTabPreco *f = FormTabPreco;
    {
        kv::ModalScript script;
        script.press("OK");
        f->tbImprimir->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "Selecione o livro de preço");
    }
    f->EditLP.codigo->SetText("7");
    // Once a book is given, the click reaches the report runner, which throws while the hook is
    // null.
    EXPECT_THROW(f->tbImprimir->Click(), Exception);  // no report runner yet

    // Each run is recorded as "report#format#parameters". The last argument is not used.
    kv::ExecutaRelatorioJasperHook = [&](const QString &relatorio, const QString &parametros, const QString &formato,
                                        const QString &) {
        execucoes << relatorio + QLatin1Char('#') + formato + QLatin1Char('#') + parametros;
    };
    // With the screen's defaults this first run gives PDF, P_GRUPO=1, channel TL and the stock
    // clause.
    f->tbImprimir->Click();
    f->EditForn.codigo->SetText("VÁRIOS");
    f->EditForn.descricao->SetText("15,16");
    f->EditCatCod.codigo->SetText("4");
    f->RgCanal->SetItemIndex(2);
    f->CheckContribuinte->SetChecked(false);
    f->CheckSemEstoque->SetChecked(true);
    f->cbAgrupamento->SetItemIndex(2);
    // RGFormato index 2 gives XLS, RgCanal index 2 gives channel AV, and cbAgrupamento index 2
    // gives P_GRUPO=3.
    f->RGFormato->SetItemIndex(2);
    f->tbImprimir->Click();
    // This is reset before the ASSERT, because a failed ASSERT returns from the test and would
    // leave the user code set for the tests that follow.
    CodigoUsuario = 0;
    ASSERT_EQ(execucoes.size(), 2);
    EXPECT_EQ(execucoes[0], "wc_tabpreco_paisagem#PDF#formato=pdf&P_USU=JOAO&P_EMPCOD=1&P_GRUPO=1&P_LP_COD=7&"
                            "P_CANAL=TL&P_PROD_SEM_ESTOQUE= and "
                            "((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)>0) &");
    // Checking CheckSemEstoque removes the stock clause, and unchecking CheckContribuinte adds
    // P_NCONTR=S. The supplier codes come from the description field when the code is "VÁRIOS".
    EXPECT_EQ(execucoes[1], "wc_tabpreco_paisagem#XLS#formato=xls&P_USU=JOAO&P_FORNCOD=15,16&P_CATCOD=4&"
                            "P_EMPCOD=1&P_GRUPO=3&P_LP_COD=7&P_NCONTR=S&P_CANAL=AV&");
}

} // namespace
