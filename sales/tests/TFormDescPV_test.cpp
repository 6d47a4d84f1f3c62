// The discount grants register (a percentage above zero, a used grant
// frozen) and the edit policy of the order screen's value and discount.

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/orders/DescontoConcedido.h"
#include "sales/orders/TDMDescPV.h"
#include "sales/orders/TFormDescPV.h"
#include "sales/orders/TPoliticaCalculoEditValorDesc.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Seeds user 1 linked to partner 101, customer 50, grant 1 already used ('U') and grant 2 free
// ('D'). It also moves the grant sequence so a new grant gets code 41.
struct TelaDescPV : ::testing::Test, kv::test::BancoDeTela {
    TFormDescPV *f = nullptr;

    TelaDescPV()
    {
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 101)");
        tdb.exec("insert into par (parcod, pardes, parsit) values (50, 'MERCADO AZUL', 'A')");
        tdb.exec("insert into cli (cliparcod) values (50)");
        tdb.exec("insert into descontopv (descpvcod, descpvsta, descpvcliparcod, descpvperc) values "
                 "(1, 'U', 50, 5), (2, 'D', 50, 3)");
        tdb.exec("select setval('descontopv_descpvcod_seq', 40)");
        f = new TFormDescPV;
        kv::test::showActive(f);
    }
    ~TelaDescPV() override { delete f; }
    // Looks up a field of the data module's grant query by name.
    TField *campo(const char *nome) { return f->DM()->QDescPV.FieldByName(QString::fromLatin1(nome)); }
    // Reopens the grant query on one code, passed as its first parameter.
    void abre(int codigo)
    {
        f->DM()->QDescPV.Close();
        f->DM()->QDescPV.Params[0].SetValue(codigo);
        f->DM()->QDescPV.Open();
    }
    static QString corpo(const kv::ShownDialog &d) { return d.text.section(QLatin1Char('\n'), 1); }
};

TEST_F(TelaDescPV, AGrantNeedsAPercentageAboveZeroAndRecordsWhoCreatedAndChangedIt)
{
    // Novo puts the query in insert, focuses the representative edit and enables the customer
    // button.
    f->tbNovo->Click();
    EXPECT_EQ(f->DM()->QDescPV.State(), dsInsert);
    EXPECT_TRUE(f->DBEditRca->hasFocus());
    EXPECT_TRUE(f->bbCli->isEnabled());
    campo("descpvcliparcod")->SetAsInteger(50);
    // A percentage of 0 is refused at save. Focus goes to the percentage edit, the record stays in
    // insert and the table keeps its 2 rows.
    campo("descpvperc")->SetAsInteger(0);
    {
        kv::ModalScript script;
        script.press("OK");
        f->tbGravar->Click();
        EXPECT_EQ(corpo(script.last()), "O Percentual de Desconto deve ser maior que Zero.");
    }
    EXPECT_TRUE(f->DBEditPerc->hasFocus());
    EXPECT_EQ(f->DM()->QDescPV.State(), dsInsert);
    EXPECT_EQ(noBanco("select count(*) from descontopv"), "2");

    // Saving 2.5 writes grant 41 with status 'D', creator 101, a creation time and the creation
    // action text. The customer button is then disabled.
    campo("descpvperc")->SetAsDecimal(kv::Decimal::fromString(u"2.5"));
    f->tbGravar->Click();
    EXPECT_EQ(noBanco("select concat_ws('|', descpvcod, descpvsta, descpvcliparcod, descpvperc, descpvcadusuparcod, "
                      "descpvcadhorario is not null, descpvacao) from descontopv where descpvcod = 41"),
              QStringLiteral("41|D|50|2.5|101|t|LANÇAMENTO DE DESCONTO DE PEDIDO DE VENDA"));
    EXPECT_FALSE(f->bbCli->isEnabled());

    // An alteration records the changer and switches the action text to the change text.
    f->tbAlterar->Click();
    campo("descpvperc")->SetAsInteger(4);
    f->tbGravar->Click();
    EXPECT_EQ(noBanco("select concat_ws('|', descpvperc, descpvaltusuparcod, descpvacao) from descontopv "
                      "where descpvcod = 41"),
              QStringLiteral("4|101|ALTERAÇÃO DE DESCONTO DE PEDIDO DE VENDA"));
}

TEST_F(TelaDescPV, AUsedGrantIsNeitherChangedNorDeleted)
{
    // Grant 1 is used. The alteration leaves the query browsing, and the deletion, confirmed with
    // Sim, keeps the row.
    abre(1);
    {
        kv::ModalScript script;
        script.press("OK");
        f->tbAlterar->Click();
        EXPECT_EQ(corpo(script.last()), QStringLiteral("Alteração Rejeitada. Este Desconto já foi utilizado em pedido de venda!"));
    }
    EXPECT_EQ(f->DM()->QDescPV.State(), dsBrowse);
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        f->tbExcluir->Click();
        EXPECT_EQ(corpo(script.last()), QStringLiteral("Exclusão Rejeitada. Este Desconto já foi utilizado em pedido de venda!"));
    }
    EXPECT_EQ(noBanco("select count(*) from descontopv where descpvcod = 1"), "1");

    // Grant 2 is shown available, but an order uses it before the change
    // or the deletion reaches the database.
    abre(2);
    // The edit starts while grant 2 is free, and another write marks it used before the save. The
    // save is refused and the percentage stays 3, so the check reads the database at save time.
    f->tbAlterar->Click();
    campo("descpvperc")->SetAsInteger(9);
    tdb.exec("update descontopv set descpvsta = 'U' where descpvcod = 2");
    {
        kv::ModalScript script;
        script.press("OK");
        f->tbGravar->Click();
        EXPECT_EQ(corpo(script.last()), QStringLiteral("Alteração Rejeitada. Este Desconto já foi utilizado em pedido de venda!"));
    }
    EXPECT_EQ(noBanco("select descpvperc from descontopv where descpvcod = 2"), "3");
    // Discards the refused edit before the deletion part.
    f->DM()->QDescPV.CancelUpdates();
    tdb.exec("update descontopv set descpvsta = 'D' where descpvcod = 2");
    // Loaded free, then marked used: the deletion is refused, and the row stays both in the table
    // and in the query.
    abre(2);
    tdb.exec("update descontopv set descpvsta = 'U' where descpvcod = 2");
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        f->tbExcluir->Click();
        EXPECT_EQ(corpo(script.last()), QStringLiteral("Exclusão Rejeitada. Este Desconto já foi utilizado em pedido de venda!"));
    }
    EXPECT_EQ(noBanco("select count(*) from descontopv where descpvcod = 2"), "1");
    EXPECT_FALSE(f->DM()->QDescPV.IsEmpty());
}

TEST_F(TelaDescPV, TheGrantThatFitsAnOrderIsAFreeOneZeroMeaningAny)
{
    // 1 (used) and 2 (free) are for customer 50 alone; 3 for representative
    // 7 on plan 4; 4, without a status, for everyone.
    tdb.exec("insert into descontopv (descpvcod, descpvsta, descpvcliparcod, descpvrcaparcod, descpvplpgcod, "
             "descpvperc) values (3, 'D', 0, 7, 4, 6), (4, null, null, 0, null, 1.5)");
    // Traced cases. Customer 50 gets grant 2, since 1 is used. Representative 7 on plan 4 gets
    // grant 3, whose customer 0 means any. Plan 5 or representative 8 misses grant 3 and falls to
    // grant 4, which has no status and no limits. All zeros also gets grant 4.
    const struct {
        int cliente, rca, plano;
        int grant;
        const char *percentual;
    } casos[] = {{50, 9, 9, 2, "3"}, {60, 7, 4, 3, "6"}, {60, 7, 5, 4, "1.5"}, {60, 8, 4, 4, "1.5"},
                 {0, 0, 0, 4, "1.5"}};
    for (const auto &c : casos) {
        const kv::DescontoConcedido d = kv::DescontoConcedidoPedido(c.cliente, c.rca, c.plano);
        EXPECT_EQ(d.codigo, c.grant) << c.cliente << " " << c.rca << " " << c.plano;
        EXPECT_EQ(d.percentual.toString(), QLatin1String(c.percentual));
    }
    // Order 700 of company 10 used grant 1 at its save: changed later it
    // keeps it; order 700 of company 11 did not.
    tdb.exec("insert into pv (pvempparcod, pvcod, pvdescpvcod) values (10, 700, 1), (11, 700, 0)");
    // Given company and order, the function returns the grant the order was saved with, even
    // though it is used. Company 11's order 700 saved 0, so the free grant 2 comes back.
    EXPECT_EQ(kv::DescontoConcedidoPedido(50, 9, 9, 10, 700).codigo, 1);
    EXPECT_EQ(kv::DescontoConcedidoPedido(50, 9, 9, 11, 700).codigo, 2);
    tdb.exec("delete from descontopv where descpvcod = 4");
    // Without grant 4, nothing fits representative 8.
    EXPECT_EQ(kv::DescontoConcedidoPedido(60, 8, 4).codigo, 0);
    // Marking grant 3 used sets its status to 'U', leaving grants 1, 2 and 3 as U, D and U, so it
    // no longer fits.
    kv::MarcaDescontoUtilizado(3);
    EXPECT_EQ(noBanco("select string_agg(descpvsta, '' order by descpvcod) from descontopv"), "UDU");
    EXPECT_EQ(kv::DescontoConcedidoPedido(60, 7, 4).codigo, 0);
}

// The value and percentage edits as the user enters, types and leaves them.
TEST(PoliticaCalculoEditValorDesc, ReportsOnlyWhatTheUserChangedAndNeverWithoutABase)
{
    // The window owns the three edits and deletes them at the end of the scope.
    QWidget janela;
    auto *base = new TEdit(&janela);
    auto *valor = new TEdit(&janela);
    auto *percentual = new TEdit(&janela);
    int entradasAnteriores = 0;
    // This handler is set before the policy is built, and the final count shows the policy still
    // calls it once per case.
    valor->OnEnter = [&](TObject *) { ++entradasAnteriores; };
    TPoliticaCalculoEditValorDesc politica(base, valor, percentual);

    const struct {
        const char *base, *naEntrada, *digitado;
        bool alterado;
        const char *textoFinal;
    } casos[] = {
        {"100,00", "90,00", "90,00", false, "90,00"},
        {"100,00", "90,00", "85,5", true, "85,5"},
        {"0,00", "90,00", "85,5", false, "85,5"},
        {"", "90,00", "85,5", false, "85,5"},
        // Cleared and left: written as 0, a change when it was not 0.
        {"100,00", "90,00", "", true, "0"},
        {"100,00", "0", "", false, "0"},
        {"0", "90,00", "", false, "0"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.base) + " / " + c.naEntrada + " -> " + c.digitado);
        base->SetText(QString::fromLatin1(c.base));
        // Runs each case on the value edit and on the percentage edit. The unary plus turns each
        // captureless lambda into a function pointer, so both pairs share one type.
        for (auto [edit, alterado] : {std::pair{static_cast<kv::EditBase *>(valor), +[](TPoliticaCalculoEditValorDesc &p) {
                                                    return p.ValorAlterado();
                                                }},
                                      std::pair{static_cast<kv::EditBase *>(percentual),
                                                +[](TPoliticaCalculoEditValorDesc &p) { return p.PercentualAlterado(); }}}) {
            edit->SetText(QString::fromLatin1(c.naEntrada));
            // Calling OnEnter directly stands for entering the edit; the text it holds then is
            // what a change is measured against.
            edit->OnEnter(edit);
            edit->SetText(QString::fromLatin1(c.digitado));
            // A change is reported only when the base is non-zero and the text differs from its
            // entry text. On base 100,00, 85,5 after 90,00 is a change and 90,00 again is not. A
            // base of 0 or empty never reports one, and a cleared edit reads back 0.
            EXPECT_EQ(alterado(politica), c.alterado);
            EXPECT_EQ(edit->Text(), QString::fromLatin1(c.textoFinal));
        }
    }
    // The handler the edit had before still runs first.
    EXPECT_EQ(entradasAnteriores, int(std::size(casos)));
}

} // namespace
