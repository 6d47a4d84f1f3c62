// The separation confirmation: the search of the company's orders being
// separated, the loaded quantity typed per line and packaging, and the save
// that closes the separation, also against a second workstation.

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/SeparacaoPedido.h"
#include "sales/orders/TFormConfirmSepPV.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioRetaguardaPedido.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Order 500 of company 10 is being separated: product 1 in its box (8
// served at 20.00) and in units (5 served at 2.00), product 2 not served.
// Company 20 has an order 500 of its own; 501 has nothing served; 502 is
// approved, not in separation.
struct ConfirmaSeparacao : kv::test::TelaRetaguarda<TFormConfirmSepPV> {
    ConfirmaSeparacao()
    {
        // The confirmation is recorded under user 101, which pedido then reports. The destructor
        // resets it.
        CodigoUsuario = 101;
        // Order 500 exists for both companies 10 and 20, so a save must touch only company 10's.
        // Order 502 has status AA, unlike the others' MP.
        tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvparcod, pvopnfcod, pvca, pvvtate, "
                 "pvvtatecar) values (10, 500, 'MP', 50, 60, 213, 'TL', 170, 0), (20, 500, 'MP', 51, 60, 213, 'TL', "
                 "40, 0), (10, 501, 'MP', 51, 60, 213, 'BL', 0, 0), (10, 502, 'AA', 50, 60, 213, 'TL', 9, 0)");
        // Company 10 order 500 has three lines: box served 8 at 20, units served 5 at 2, and
        // product 2 served 0. 8×20 + 5×2 = 170, which matches pvvtate.
        tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuveun, pviuvemult, "
                 "pviqtde, pviqtdeate, pviqtdeatecar, pvivvate) values "
                 "(10, 500, 1, 1, 11, 'CX', 12, 10, 8, 8, 20), (10, 500, 2, 1, 12, 'UN', 1, 5, 5, 5, 2), "
                 "(10, 500, 3, 2, 21, 'FD', 10, 4, 0, 0, 30), (20, 500, 1, 1, 11, 'CX', 12, 2, 2, 2, 20), "
                 "(10, 501, 1, 2, 21, 'FD', 10, 3, 0, 0, 30)");
    }
    ~ConfirmaSeparacao() override { CodigoUsuario = 0; }
    void carrega(int pedido)
    {
        // Reopens the order query directly without the search. Its parameters are the order number
        // first, then company 10.
        f->QueryPV.Close();
        f->QueryPV.Params[0].SetAsInteger(pedido);
        f->QueryPV.Params[1].SetAsInteger(10);
        f->QueryPV.Open();
    }
    // Types the loaded quantity of the line of that packaging and posts it.
    void carregado(int embalagem, const char *quantidade)
    {
        // Lines are found by packaging code. An ASSERT failing in this void helper returns only
        // from the helper.
        ASSERT_TRUE(f->QueryPVI.Locate(QStringLiteral("pviuvessegcod"), embalagem));
        f->QueryPVI.Edit();
        f->QueryPVI.FieldByName(QStringLiteral("pviqtdeatecar"))->SetAsString(QString::fromLatin1(quantidade));
        // Post runs the screen's check on the quantity. A refused value throws and leaves the line
        // in edit.
        f->QueryPVI.Post();
    }
    QString pedido(int empresa) const
    {
        // concat_ws skips nulls, so an unconfirmed order with no user reads as four parts,
        // MP|f|0|0.
        return noBanco(QStringLiteral("select concat_ws('|', pvsta, pvusuparcod, pvhorarioacao is not null, "
                                      "pvvtatecar, pvvltotalatecar) from pv where pvempparcod = %1 and pvcod = 500")
                           .arg(empresa));
    }
    QString carregados(int empresa) const
    {
        return noBanco(QStringLiteral("select string_agg(pviuvecod || ':' || pviqtdeatecar, ' ' order by pviseq) "
                                      "from pvi where pvipvempparcod = %1 and pvipvcod = 500")
                           .arg(empresa));
    }
};

TEST_F(ConfirmaSeparacao, TheSearchFindsTheCompanysOrdersInSeparationByCustomerDescending)
{
    // Only company 10's orders 500 and 501 are listed. Company 20's order 500 and order 502 are
    // not.
    EXPECT_EQ(kv::test::LinhasDaBusca(f->tbBuscar, 2),
              (QStringList{QStringLiteral("500/10"), QStringLiteral("501/10")}));
    kv::test::EscolheNaBusca(f->tbBuscar, QStringLiteral("pvcod"), 500);
    EXPECT_EQ(f->EditCliDes->Text(), "MERCADO BOM");
    EXPECT_EQ(f->EditCNPJCPFDes->Text(), "12.345.678/0001-95");
    EXPECT_EQ(f->EditRCADes->Text(), "JOAO DA SILVA");
    EXPECT_EQ(f->EditOPNFDes->Text(), "VENDA");
    // Only the served lines, each packaging of product 1 on its own.
    QStringList linhas;
    // Product 2's line, served 0, is not listed. Each packaging of product 1 comes as its own
    // line.
    for (f->QueryPVI.First(); !f->QueryPVI.Eof(); f->QueryPVI.Next())
        linhas << f->QueryPVI.FieldByName(QStringLiteral("ProDes"))->AsString() + QLatin1Char('|')
                      + f->QueryPVI.FieldByName(QStringLiteral("UVESSegDes"))->AsString() + QLatin1Char('|')
                      + f->QueryPVI.FieldByName(QStringLiteral("pviqtdeatecar"))->AsString();
    linhas.sort();
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("ARROZ TIO 1KG|CX 12|8"), QStringLiteral("ARROZ TIO 1KG|UNIDADE|5")}));
    EXPECT_TRUE(f->tbAlterar->isEnabled());

    // Nothing served: nothing to confirm.
    carrega(501);
    // Order 501 has nothing served, so it has no lines and Alterar stays off.
    EXPECT_TRUE(f->QueryPVI.IsEmpty());
    EXPECT_FALSE(f->tbAlterar->isEnabled());
}

TEST_F(ConfirmaSeparacao, AnEmptyNegativeOrExcessiveLoadedQuantityIsRefused)
{
    carrega(500);
    f->tbAlterar->Click();
    // Packaging 12 is the units line, served 5. Blank, -1 and 6 are each refused.
    const struct {
        const char *digitado;
        const char *mensagem;
    } casos[] = {
        {"", "A quantidade atendida no carregamento deve ser informada."},
        {"-1", "A quantidade atendida no carregamento não pode ser negativa."},
        {"6", "A quantidade atendida no carregamento não pode ser maior que a qtde. atendida no pedido."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // Each refusal shows a warning with flags 4 and throws EAbort from Post. Cancel clears the
        // line that stays in edit before the next case.
        EXPECT_THROW(carregado(12, c.digitado), EAbort);
        EXPECT_EQ(script.last().text.section(u'\n', 1), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(script.last().flags, 4);
        EXPECT_EQ(f->QueryPVI.State(), dsEdit);  // left for the user to correct
        f->QueryPVI.Cancel();
    }
    // Zero loads nothing of the line, and is taken.
    carregado(12, "0");
    EXPECT_EQ(f->QueryPVI.State(), dsBrowse);
}

TEST_F(ConfirmaSeparacao, LoadedQuantitiesPerPackagingCloseTheSeparation)
{
    carrega(500);
    f->tbAlterar->Click();
    ASSERT_TRUE(f->Editando());
    EXPECT_FALSE(f->tbBuscar->isEnabled());
    EXPECT_EQ(f->StatusBar1->Panels(1)->Text(), "Alterando");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        EXPECT_THROW(carregado(12, "6"), EAbort);
        EXPECT_EQ(script.last().text.section(u'\n', 1),
                  "A quantidade atendida no carregamento não pode ser maior que a qtde. atendida no pedido.");
        EXPECT_EQ(script.last().flags, 4);
    }
    EXPECT_EQ(f->QueryPVI.State(), dsEdit);  // left for the user to correct
    // The line still in edit is corrected to 3 and posted.
    f->QueryPVI.FieldByName(QStringLiteral("pviqtdeatecar"))->SetAsString(QStringLiteral("3"));
    f->QueryPVI.Post();
    // The box line is loaded with 7 of its 8 served.
    carregado(11, "7");
    f->tbGravar->Click();

    // 7 x 20.00 + 3 x 2.00, the line not served counting nothing.
    EXPECT_EQ(carregados(10), "11:7 12:3 21:0");
    // 146 is written as both the loaded value and the loaded total. The status moves to MT under
    // user 101, with an action time set.
    EXPECT_EQ(pedido(10), "MT|101|t|146|146");
    // Company 20's order 500 is untouched.
    EXPECT_EQ(carregados(20), "11:2");
    EXPECT_EQ(pedido(20), "MP|f|0|0");
    EXPECT_FALSE(f->Editando());
    EXPECT_EQ(f->DBEdit4->Text(), "146");
    // Once the order is MT it can no longer be edited here, and no cached line changes remain.
    EXPECT_FALSE(f->tbAlterar->isEnabled());  // no longer in separation
    EXPECT_FALSE(f->QueryPVI.UpdatesPending());
}

// Two lines of the box of product 1: each keeps the quantity typed on it.
TEST_F(ConfirmaSeparacao, EachLineOfOnePackagingKeepsItsOwnLoadedQuantity)
{
    // A second box line (seq 4, 3 served) means two lines share packaging 11. Locating each one by
    // seq reaches both.
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuveun, pviuvemult, "
             "pviqtde, pviqtdeate, pviqtdeatecar, pvivvate) values (10, 500, 4, 1, 11, 'CX', 12, 3, 3, 3, 20)");
    carrega(500);
    f->tbAlterar->Click();
    for (const auto &[linha, quantidade] : {std::pair{1, "7"}, std::pair{4, "2"}}) {
        ASSERT_TRUE(f->QueryPVI.Locate(QStringLiteral("pviseq"), linha));
        f->QueryPVI.Edit();
        f->QueryPVI.FieldByName(QStringLiteral("pviqtdeatecar"))->SetAsString(QString::fromLatin1(quantidade));
        f->QueryPVI.Post();
    }
    f->tbGravar->Click();
    EXPECT_EQ(carregados(10), "11:7 12:5 21:0 11:2");
}

TEST_F(ConfirmaSeparacao, SavingWithoutChangesStillClosesTheSeparationFromTheStoredQuantities)
{
    carrega(500);
    f->tbAlterar->Click();
    f->tbGravar->Click();
    // With nothing typed, the stored 8 and 5 give 8×20 + 5×2 = 170.
    EXPECT_EQ(pedido(10), "MT|101|t|170|170");
    EXPECT_EQ(carregados(10), "11:8 12:5 21:0");
}

TEST_F(ConfirmaSeparacao, EscDropsTheTypedQuantities)
{
    carrega(500);
    f->tbAlterar->Click();
    carregado(11, "1");
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    quint16 esc = VK_ESCAPE;
    // Esc is sent straight to FormKeyDown. Answering Sim to the quit question discards the typed
    // 1.
    f->FormKeyDown(nullptr, esc, {});
    EXPECT_EQ(script.last().text.section(u'\n', 1), "Deseja realmente desistir da operação?");
    EXPECT_FALSE(f->Editando());
    ASSERT_TRUE(f->QueryPVI.Locate(QStringLiteral("pviuvessegcod"), 11));
    // The line shows its stored 8 again, and the order stays MP with no user.
    EXPECT_EQ(f->QueryPVI.FieldByName(QStringLiteral("pviqtdeatecar"))->AsString(), "8");
    EXPECT_EQ(carregados(10), "11:8 12:5 21:0");
    EXPECT_EQ(pedido(10), "MP|f|0|0");
}

TEST_F(ConfirmaSeparacao, ASecondWorkstationConfirmingTheSameOrderMeanwhileWinsAndNothingOfThisSaveIsWritten)
{
    carrega(500);
    f->tbAlterar->Click();
    carregado(11, "2");

    // Workstation B confirms the order (user 202, no quantity changed) while
    // this one saves its own.
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    // DuasEstacoes runs workstation B's save of the order (no items, user 202) and this
    // workstation's Gravar as two workstations, on tdb and db.
    kv::test::DuasEstacoes(
        tdb, db,
        [this] {
            TQuery semItens;
            kv::GravaSeparacaoPedido(semItens, 500, 10, 202, this);
        },
        [this] { f->tbGravar->Click(); });

    // This save is refused with the out-of-separation message. The order ends confirmed by 202
    // with the stored quantities, the typed 2 is not written, and no transaction is left open.
    EXPECT_EQ(script.last().text.section(u'\n', 1), QString::fromUtf8(kv::PedidoForaDeSeparacao));
    EXPECT_EQ(pedido(10), "MT|202|t|170|170");
    EXPECT_EQ(carregados(10), "11:8 12:5 21:0");
    EXPECT_FALSE(db.InTransaction());
    // Still editing, the typed quantity kept.
    EXPECT_TRUE(f->Editando());
    EXPECT_TRUE(f->QueryPVI.UpdatesPending());
}

TEST_F(ConfirmaSeparacao, AnOrderAClerkOpensMeanwhileIsNotConfirmedUnderHimAndNothingIsWritten)
{
    // Clerk 120 is online in company 10. Marking the order as being altered by him makes this
    // Gravar refuse and name him.
    tdb.exec("insert into par (parcod, pardes) values (120, 'BETO BALCAO');"
             "insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 120)");
    carrega(500);
    f->tbAlterar->Click();
    carregado(11, "2");

    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    kv::test::DuasEstacoes(
        tdb, db,
        [] { ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 120 where pvempparcod = 10 and pvcod = 500")); },
        [this] { f->tbGravar->Click(); });

    EXPECT_EQ(script.last().text.section(u'\n', 1),
              "Este pedido não pode ser alterado pois já está sendo pelo usuário :BETO BALCAO!");
    // Nothing is written: the status stays MP, the quantities are as stored, and the edit with its
    // pending change is kept.
    EXPECT_EQ(pedido(10), "MP|f|0|0");
    EXPECT_EQ(carregados(10), "11:8 12:5 21:0");
    EXPECT_TRUE(f->Editando());
    EXPECT_TRUE(f->QueryPVI.UpdatesPending());
}

} // namespace
