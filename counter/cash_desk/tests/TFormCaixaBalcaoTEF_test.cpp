// The card-payment cash desk's order list, headless: which orders it lists,
// the receipt opened for the order double-clicked with the list rebuilt
// after it, and the operation cell searched on Space.

#include "counter/cash_desk/TFormCaixaBalcaoTEF.h"

#include "core/TFormL.h"
#include "counter/cash_desk/CaixaBalcao.h"
#include "counter/cash_desk/tests/ApoioCaixaBalcao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"

#include "tests/support/CargaStatusPedido.h"
#include <gtest/gtest.h>

namespace {

// Fixture over the shared counter-desk database. The constructor seeds orders 700 to 705 and marks
// two of them so the tests can show which orders the card-payment desk leaves out. The destructor
// frees the global form and resets the receipt hook.
struct TelaCaixaTEF : ::testing::Test, kv::test::BancoCaixaBalcao {
    TelaCaixaTEF()
    {
        // Orders 700, 703 and 705 are created without the extra status arguments. 701, 702 and 704
        // pass explicit codes, and the listing test relies on these to keep 702 and 704 off the
        // list.
        kv::test::PedidoBalcao(tdb, 700, 50, 2);
        kv::test::PedidoBalcao(tdb, 701, 51, 2, "BR");
        kv::test::PedidoBalcao(tdb, 702, 50, 2, "FV");
        kv::test::PedidoBalcao(tdb, 703, 50, 2);
        kv::test::PedidoBalcao(tdb, 704, 50, 2, "BL", "FT");
        kv::test::PedidoBalcao(tdb, 705, 50, 2);
        // Held for a discount authorisation, and of another company.
        tdb.exec("update pv set pvbloq = 'S' where pvcod = 703;"
                 "update pv set pvempparcod = 11 where pvcod = 705;"
                 "update pvi set pvipvempparcod = 11 where pvipvcod = 705");
    }
    // Clearing the static AbreRecebimento matters because the tests install lambdas that capture
    // their locals by reference. A hook left set would point into a finished test.
    ~TelaCaixaTEF()
    {
        delete FormCaixaBalcaoTEF;
        TFormCaixaBalcaoTEF::AbreRecebimento = {};
    }
    // Creates the form into the global pointer that the destructor deletes, then shows and
    // activates it before any test reads its datasets.
    TFormCaixaBalcaoTEF *abre()
    {
        FormCaixaBalcaoTEF = new TFormCaixaBalcaoTEF();
        kv::test::showActive(FormCaixaBalcaoTEF);
        return FormCaixaBalcaoTEF;
    }
    // Walks QueryPV by 1-based record number in dataset order and joins each pvcod with commas. An
    // empty dataset gives an empty string, which the receipt test checks after the failing
    // receipt.
    static QString pedidos(TFormCaixaBalcaoTEF *f)
    {
        QStringList l;
        TDataSet *pv = &f->Caixa->QueryPV;
        for (int r = 1; r <= pv->RecordCount(); ++r)
            l << pv->ValueAt(r, pv->FieldByName(QStringLiteral("pvcod"))).toString();
        return l.join(u',');
    }
};

// Of the six seeded orders only 701 and 700 are expected, in that order. 703 is held, 705 belongs
// to company 11, and 702 and 704 carry the status codes given in the fixture.
TEST_F(TelaCaixaTEF, ListsTheCompanysCounterOrdersWaitingAndNotHeld)
{
    TFormCaixaBalcaoTEF *f = abre();
    EXPECT_EQ(pedidos(f), "701,700");
    // Only the operation is typed.
    for (int i = 0; i < f->DBGridB->ColumnCount(); ++i)
        EXPECT_EQ(f->DBGridB->Columns(i)->ReadOnly(), f->DBGridB->Columns(i)->FieldName() != "opnfcod")
            << f->DBGridB->Columns(i)->FieldName().toStdString();
}

TEST_F(TelaCaixaTEF, TheReceiptOfTheOrderDoubleClickedIsFollowedByANewList)
{
    TFormCaixaBalcaoTEF *f = abre();
    QStringList recebidos;
    // Stands in for the receipt window. It records order and company of the current row, then
    // stores status FT for that order so the rebuilt list no longer includes it.
    TFormCaixaBalcaoTEF::AbreRecebimento = [&](TFormCaixaBalcaoTEF *tela) {
        TDataSet *pv = &tela->Caixa->QueryPV;
        recebidos << pv->FieldByName(QStringLiteral("pvcod"))->AsString() + u'/'
                         + pv->FieldByName(QStringLiteral("pvempparcod"))->AsString();
        tdb.exec(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvcod = %1")
                     .arg(pv->FieldByName(QStringLiteral("pvcod"))->AsInteger()));
    };
    // The double-click acts on the current row, the first listed. Exactly one receipt, for 701 of
    // company 10, is recorded, and the list read afterwards holds only 700.
    f->DBGridBDblClick(nullptr);
    EXPECT_EQ(recebidos, QStringList{"701/10"});
    EXPECT_EQ(pedidos(f), "700");
    // A receipt that fails still leaves a fresh list.
    TFormCaixaBalcaoTEF::AbreRecebimento = [&](TFormCaixaBalcaoTEF *) {
        tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvcod = 700");
        throw Exception(QStringLiteral("Falha no recebimento"));
    };
    EXPECT_THROW(f->DBGridBDblClick(nullptr), Exception);
    EXPECT_EQ(pedidos(f), "");
    // On an empty list nothing opens.
    recebidos.clear();
    // If this hook were called it would append a question mark, so an empty recebidos proves no
    // receipt opened.
    TFormCaixaBalcaoTEF::AbreRecebimento = [&](TFormCaixaBalcaoTEF *) { recebidos << "?"; };
    f->DBGridBDblClick(nullptr);
    EXPECT_TRUE(recebidos.isEmpty());
}

TEST_F(TelaCaixaTEF, SpaceOnTheOperationSearchesItAndTheRowTakesItsKind)
{
    // The customer has no CNPJ: operations sold to a CPF only.
    tdb.exec("update opnf set opnfesp = 'CF', opnfsta = 'GC' where opnfcod = 214;"
             "update eol set eol_vende_cpf = 'S' where eolopnfcod = 214");
    TFormCaixaBalcaoTEF *f = abre();
    // The operation column is found by field name rather than position. The index stays -1 if no
    // column is bound to opnfcod.
    int operacao = -1;
    for (int i = 0; i < f->DBGridB->ColumnCount(); ++i)
        if (f->DBGridB->Columns(i)->FieldName() == "opnfcod")
            operacao = i;
    f->DBGridB->SetSelectedIndex(operacao);
    // Answers the search list when it opens modally. It locates operation 214 by the list's first
    // field and presses Return in the list grid to choose it.
    kv::ModalScript script;
    script.with<TFormL>([](TFormL &d) {
        ASSERT_TRUE(d.QueryLoc.Locate(d.QueryLoc.Fields()[0]->FieldName(), 214));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), d.DBGridB);
    });
    QChar espaco(u' ');
    // The handler consumes a handled Space by nulling the character. remaining() of 0 shows the
    // scripted search list really opened.
    f->DBGridBKeyPress(f->DBGridB, espaco);
    EXPECT_TRUE(espaco.isNull());
    EXPECT_EQ(script.remaining(), 0);
    // The current row must take code 214 with its description and the kind CF stored before
    // opening. The stored order 701 still holds operation 212.
    TDataSet *pv = &f->Caixa->QueryPV;
    EXPECT_EQ(pv->FieldByName("opnfcod")->AsString() + u' ' + pv->FieldByName("opnfdes")->AsString() + u' '
                  + pv->FieldByName("opnfesp")->AsString(),
              "214 VENDA 214 CF");
    // Only the row changed.
    EXPECT_EQ(valor("select pvopnfcod from pv where pvcod = 701"), "212");
}

} // namespace
