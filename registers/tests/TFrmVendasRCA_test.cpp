// Reassignment of sales to representatives: the sales listed, the order and
// its invoice rewritten together with the stamp, a failed invoice write that
// leaves both unchanged, the representative column's check and the title
// search.

#include "registers/TFrmVendasRCA.h"

#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ComCtrls.h"
#include "registers/tests/ApoioRCA.h"
#include "tests/support/QtPrinters.h"

#include <QInputDialog>

#include <gtest/gtest.h>

namespace {

using kv::test::CorpoMensagem;

// Sets up partners, customers with and without a principal representative, and sales with their
// invoices, then lists April 2024.
struct VendasRCA : ::testing::Test, kv::test::BancoRCA {
    VendasRCA()
    {
        // Unlike sale 1, sale 2's customer has no principal representative, sale 3 has status AA,
        // sale 5 belongs to company 20, sale 6's invoice has status EX, and sale 7 uses operation
        // 2.
        tdb.exec(R"(insert into par (parcod, pardes, parsit) values
              (12, 'EDUARDO VENDAS', 'A'), (800, 'ALFA MERCADO', 'A'), (801, 'SEM RCA LTDA', 'A'),
              (802, 'JOSE DA SILVA', 'A');
            insert into rca (rcaparcod, rcacrcod, rcasupparcod, rca_fv_empparcod) values (12, 1, 50, 10);
            insert into cli (cliparcod, clircaparcod) values (800, 7), (801, null), (802, 7);
            insert into pv (pvcod, pvempparcod, pvnumped, pvsta, pvopnfcod, pvrcaparcod, pvcliparcod, pvcadhorario,
                            pvvltotal) values
              (1, 10, 11, 'FT', 1, 7, 800, '2024-04-10 09:00', 100), (2, 10, 12, 'FT', 1, 7, 801, '2024-04-10', 50),
              (3, 10, 13, 'AA', 1, 7, 800, '2024-04-10', 70), (4, 10, 14, 'FT', 1, 7, 802, '2024-04-11', 80),
              (5, 20, 15, 'FT', 1, 7, 800, '2024-04-10', 90), (6, 10, 16, 'FT', 1, 7, 800, '2024-04-10', 60),
              (7, 10, 17, 'FT', 2, 7, 800, '2024-04-10', 40);
            insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfrcaparcod, nfdtemi,
                            nfpvcod, nfvl) values
              (1, 10, 800, 901, '1', 1, 'NA', 7, '2024-04-10', 1, 100),
              (2, 10, 801, 902, '1', 1, 'NA', 7, '2024-04-10', 2, 50),
              (4, 10, 802, 903, '1', 1, 'NA', 7, '2024-04-11', 4, 80),
              (5, 20, 800, 904, '1', 1, 'NA', 7, '2024-04-10', 5, 90),
              (6, 10, 800, 905, '1', 1, 'EX', 7, '2024-04-10', 6, 60),
              (7, 10, 800, 906, '1', 2, 'NA', 7, '2024-04-10', 7, 40))");
        form = new TFrmVendasRCA();
        form->DTPInicio->SetDate(QDate(2024, 4, 1));
        form->DTPFim->SetDate(QDate(2024, 4, 30));
        // Loads the list for the period; the first listed sale is current when each test starts.
        form->ToolButton1Click(nullptr);
    }
    ~VendasRCA() override { delete form; }
    TFrmVendasRCA *form;

    // Reads pvcod at positions 1 to RecordCount and joins them with commas, giving "" for an empty
    // list.
    QString listados()
    {
        QStringList l;
        for (int i = 1; i <= form->QueryVendas.RecordCount(); ++i)
            l << form->QueryVendas.ValueAt(i, form->QueryVendas.FieldByName("pvcod")).toString();
        return l.join(QLatin1Char(','));
    }
    TField *campo(const char *nome) { return form->QueryVendas.FieldByName(QString::fromLatin1(nome)); }
};

TEST_F(VendasRCA, OnlyInvoicedSalesOfCustomersWithAPrincipalRepresentativeAreListed)
{
    EXPECT_EQ(listados(), "1,4");
    EXPECT_EQ(campo("cliente")->AsString() + "|" + campo("rca_nome")->AsString() + "|" + campo("vendes")->AsString(),
              "ALFA MERCADO|ANA VENDAS|ANA VENDAS");
    // Changing the representative filter closes the query, so an old list is not left on screen;
    // no listed sale has representative 12.
    form->EditRCA->SetText(QStringLiteral("12"));
    EXPECT_FALSE(form->QueryVendas.Active());
    form->ToolButton1Click(nullptr);
    EXPECT_EQ(listados(), "");
    // Nothing is added to or taken from the list.
    form->EditRCA->Clear();
    form->ToolButton1Click(nullptr);
    // Both appending and deleting abort, and the list keeps the same two sales.
    EXPECT_THROW(form->QueryVendas.Append(), EAbort);
    EXPECT_THROW(form->QueryVendas.Delete(), EAbort);
    EXPECT_EQ(listados(), "1,4");
}

TEST_F(VendasRCA, ANewRepresentativeRewritesTheOrderAndItsInvoiceWithTheStamp)
{
    form->QueryVendas.Edit();
    campo("pvrcaparcod")->SetAsInteger(12);
    form->QueryVendas.Post();
    // No pending updates means the change was applied to the database when posted.
    EXPECT_FALSE(form->QueryVendas.UpdatesPending());
    // The order and its invoice both carry 12, and the invoice gets the changing user and a time.
    EXPECT_EQ(noBanco("select pvrcaparcod || ' ' || nfrcaparcod || ' ' || nfaltusuparcod || ' '"
                      " || (nfalthorario is not null)::text from pv join nf on nfpvcod = pvcod where pvcod = 1"),
              "12 12 101 true");
    // The other sales, the customer's principal representative and the
    // invoices' other stamps stay.
    EXPECT_EQ(noBanco("select string_agg(pvrcaparcod::text, ',' order by pvcod) from pv"), "12,7,7,7,7,7,7");
    EXPECT_EQ(noBanco("select clircaparcod from cli where cliparcod = 800"), "7");
    EXPECT_EQ(noBanco("select count(*) from nf where nfaltusuparcod is not null"), "1");
}

TEST_F(VendasRCA, AFailedInvoiceWriteLeavesOrderAndInvoiceUnchangedAndTheChangePending)
{
    // Fails every update of nf, so the invoice write always fails.
    tdb.exec(R"(create function recusa_nf() returns trigger language plpgsql as $$
                begin raise exception 'nota bloqueada'; end $$;
                create trigger recusa_nf before update on nf for each row execute function recusa_nf())");
    form->QueryVendas.Edit();
    campo("pvrcaparcod")->SetAsInteger(12);
    try {
        form->QueryVendas.Post();
        ADD_FAILURE() << "the failure was not passed on";
    } catch (const kv::BaseException &e) {
        EXPECT_TRUE(e.message().contains("nota bloqueada")) << e.message().toStdString();
    }
    // The order is unchanged as well, so it is not written apart from its invoice.
    EXPECT_EQ(noBanco("select pvrcaparcod || ' ' || nfrcaparcod from pv join nf on nfpvcod = pvcod where pvcod = 1"),
              "7 7");
    // The posted value 12 stays in the dataset as a pending change that can be tried again.
    EXPECT_TRUE(form->QueryVendas.UpdatesPending());
    EXPECT_EQ(campo("pvrcaparcod")->AsInteger(), 12);
}

// The invoice excluded by another workstation after the list was read: the
// sale is not reassigned, neither order nor invoice, and the change stays
// pending with the reason.
TEST_F(VendasRCA, AnInvoiceExcludedMeanwhileRefusesTheChangeAndWritesNothing)
{
    // Sale 1 is current, and its invoice number is 901, as named in the expected message.
    ASSERT_EQ(campo("pvcod")->AsInteger(), 1);
    // Marks the invoice excluded after the list was read, as another workstation would.
    tdb.exec("update nf set nfsta = 'EX' where nfcod = 1");
    form->QueryVendas.Edit();
    campo("pvrcaparcod")->SetAsInteger(12);
    try {
        form->QueryVendas.Post();
        ADD_FAILURE() << "the change went through";
    } catch (const kv::BaseException &e) {
        EXPECT_EQ(e.message(), "A nota fiscal 901 desta venda foi excluída por outra estação. A venda não foi alterada.");
    }
    // coalesce shows 0 when no changing user was written to the invoice.
    EXPECT_EQ(noBanco("select pvrcaparcod || ' ' || nfrcaparcod || ' ' || coalesce(nfaltusuparcod, 0) from pv"
                      " join nf on nfpvcod = pvcod where pvcod = 1"),
              "7 7 0");
    EXPECT_TRUE(form->QueryVendas.UpdatesPending());
}

TEST_F(VendasRCA, TheRepresentativeColumnTakesOnlyAnActiveRepresentative)
{
    // Selects the representative column before it is validated.
    form->DBGrid1->SetSelectedIndex(form->ColunaRCA()->Index());
    form->QueryVendas.Edit();
    campo("pvrcaparcod")->SetAsInteger(12);
    form->ValidaColunaRCA();
    // A valid representative fills vendes with his name.
    EXPECT_EQ(campo("vendes")->AsString(), "EDUARDO VENDAS");

    // An inactive representative opens the search; giving it up aborts.
    campo("pvrcaparcod")->SetAsInteger(9);
    kv::ModalScript script;
    // Rejects the search dialog, which stands for the user giving up.
    script.call([](QDialog &d) { d.reject(); });
    EXPECT_THROW(form->ValidaColunaRCA(), EAbort);
    ASSERT_EQ(script.shown().size(), 1u);
    // After cancelling, the database still holds the old representative 7.
    form->QueryVendas.Cancel();
    EXPECT_EQ(noBanco("select pvrcaparcod from pv where pvcod = 1"), "7");
}

TEST_F(VendasRCA, TheTitleSearchFindsTheFirstSaleStartingWithTheTextInAnyCase)
{
    // Finds the grid column bound to the cliente field; the search is run on that column.
    TColumn *cliente = nullptr;
    for (int i = 0; i < form->DBGrid1->ColumnCount(); ++i)
        if (form->DBGrid1->Columns(i)->FieldName() == QLatin1String("cliente"))
            cliente = form->DBGrid1->Columns(i);
    ASSERT_NE(cliente, nullptr);
    auto busca = [&](const char *texto) {
        kv::ModalScript script;
        QString pergunta;
        // Captures the prompt and answers the input dialog with the text.
        script.answer(kv::ModalAnswer::with<QInputDialog>([texto, &pergunta](QInputDialog &d) {
            pergunta = d.labelText();
            d.setTextValue(QString::fromLatin1(texto));
            d.accept();
        }));
        // Answers a following message, if one is shown.
        script.result(1);
        form->BuscaNaColuna(cliente);
        EXPECT_EQ(pergunta, "Informe (o/a) Nome Cliente.");
        // The second dialog, when shown, is the not-found message, and its body is returned.
        return script.shown().size() > 1 ? CorpoMensagem(script.shown()[1].text) : QString();
    };
    // "jo" matches JOSE DA SILVA whatever the case, so sale 4 becomes current with no message.
    EXPECT_EQ(busca("jo"), "");
    EXPECT_EQ(campo("pvcod")->AsInteger(), 4);
    // With no match, the message is shown and sale 4 stays current.
    EXPECT_EQ(busca("zz"), "Venda não encontrada.");
    EXPECT_EQ(campo("pvcod")->AsInteger(), 4);
}

} // namespace
