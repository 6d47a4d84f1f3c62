// The sales restrictions screen: the list typed through the product group,
// a product typed by code getting its packaging from the search list, and
// the save that replaces the company's restrictions, all or nothing.

#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/orders/TFormRestrVenda.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Drives company 10's sales restrictions screen against seeded products and packagings and one
// restriction each for companies 10 and 20. It compares the form's list dataset QRestrVenda with
// the restrvenda rows read back per company. Editing starts with tbAlterar, rows join the list
// through the product group by AdicionaRestricao, and tbGravar, after a confirmation, replaces
// company 10's rows. Company 20's row shows that a save never touches another company. The form is
// held by a QPointer, which Qt nulls when the object is deleted, so the closing test can tell
// whether it has to reopen the screen.
struct TelaRestrVenda : ::testing::Test, kv::test::BancoDeTela {
    QPointer<TFormRestrVenda> f;

    TelaRestrVenda()
    {
        CodigoEmpresa = 10;
        tdb.exec("insert into pro (procod, prodes, proref) values (1, 'ARROZ', 'A1'), (2, 'FEIJAO', 'F2')");
        tdb.exec("insert into uve (uvecod, uveprocod, uvedes, uveun, uvemult) values (11, 1, 'CX 12', 'CX', 12), "
                 "(12, 1, 'FD 6', 'FD', 6), (21, 2, 'SC 30', 'SC', 30)");
        // The same product and packaging belong to both companies; only company 10's row may
        // change.
        tdb.exec("insert into restrvenda (restrvendaempparcod, restrvendaprocod, restrvendauvecod, restrvendaqtde, "
                 "restrvendadias) values (10, 1, 11, 5, 30), (20, 1, 11, 9, 9)");
        abreTela();
    }
    ~TelaRestrVenda() override
    {
        // When closing has already deleted the form, data() is null and deleting it does nothing.
        delete f.data();
        CodigoEmpresa = 0;
    }
    void abreTela()
    {
        f = new TFormRestrVenda;
        kv::test::showActive(f);
    }
    QString noBancoDa(int empresa) const
    {
        // Each row reads as product|packaging|quantity|days|client, with a missing client shown as
        // 0, sorted by product and packaging. A company with no rows reads as empty.
        return noBanco(QStringLiteral("select string_agg(concat_ws('|', restrvendaprocod, restrvendauvecod, "
                                      "restrvendaqtde, restrvendadias, coalesce(restrvendacliparcod, 0)), ';' order by "
                                      "restrvendaprocod, restrvendauvecod) from restrvenda where "
                                      "restrvendaempparcod = %1")
                           .arg(empresa));
    }
    QString naLista()
    {
        QStringList linhas;
        TQuery &q = f->QRestrVenda;
        // Records are read by index from 1 to RecordCount without moving the cursor. The quantity
        // uses display text, so 3.5 appears as 3,5.
        for (int r = 1; r <= q.RecordCount(); ++r)
            linhas << QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(q.ValueAt(r, q.FieldByName(QStringLiteral("restrvendaprocod"))).toString(),
                               q.ValueAt(r, q.FieldByName(QStringLiteral("restrvendauvecod"))).toString(),
                               q.ValueAt(r, q.FieldByName(QStringLiteral("prouvedes"))).toString(),
                               q.DisplayTextAt(r, q.FieldByName(QStringLiteral("restrvendaqtde"))),
                               q.ValueAt(r, q.FieldByName(QStringLiteral("restrvendadias"))).toString());
        // Sorted so that the order in which rows entered the list does not matter.
        linhas.sort();
        return linhas.join(u';');
    }
    // The group as the search list leaves it, then Enter in "Dias".
    bool digita(const char *produto, const char *embalagem, const char *qtde, const char *dias)
    {
        // The fields are set directly, as the search list would leave them, and the result of
        // AdicionaRestricao tells whether the row was taken.
        f->EditProcod->SetText(QString::fromLatin1(produto));
        f->EditUVECod->SetText(QString::fromLatin1(embalagem));
        f->EditQtde->SetText(QString::fromLatin1(qtde));
        f->EditDias->SetText(QString::fromLatin1(dias));
        return f->AdicionaRestricao();
    }
    // Drops the dialog's first line, its title.
    static QString corpo(const kv::ShownDialog &d) { return d.text.section(QLatin1Char('\n'), 1); }
};

TEST_F(TelaRestrVenda, TheListIsTypedAndSavedInPlaceOfTheCompanysRestrictions)
{
    EXPECT_EQ(naLista(), "1|11|CX 12|5|30");
    // Before tbAlterar the save button and the product group are disabled.
    EXPECT_FALSE(f->tbGravar->isEnabled());
    EXPECT_FALSE(f->EditProcod->isEnabled());
    f->tbAlterar->Click();
    EXPECT_TRUE(f->Editando());
    EXPECT_FALSE(f->tbSair->isEnabled());
    EXPECT_TRUE(f->EditProcod->isEnabled());
    // Within the group, away from the product code.
    f->EditDias->SetFocus();

    {
        kv::ModalScript script;
        script.press("OK");
        // A missing quantity is refused with a warning, and focus goes to the quantity.
        EXPECT_FALSE(digita("2", "21", "", "15"));
        EXPECT_EQ(corpo(script.last()), "Informe a Quantidade.");
    }
    EXPECT_TRUE(f->EditQtde->hasFocus());
    {
        // A code that is no whole number is refused, never read as another
        // product ("2,1" as 21).
        kv::ModalScript script;
        script.press("OK");
        EXPECT_FALSE(digita("2,1", "21", "3", "15"));
        EXPECT_EQ(corpo(script.last()), "Valor inválido para o campo \"Produto\".");
        EXPECT_EQ(f->EditProcod->Text(), "2,1");
    }
    // Accepted with a decimal comma; the group is cleared for the next row.
    EXPECT_TRUE(digita("2", "21", "3,5", "15"));
    EXPECT_EQ(f->EditProcod->Text(), "");
    // Another packaging of the same product is a restriction of its own;
    // the same packaging again replaces the figures; a quantity 0 is kept.
    EXPECT_TRUE(digita("1", "12", "0", "7"));
    EXPECT_TRUE(digita("1", "11", "4", "60"));
    EXPECT_EQ(naLista(), "1|11|CX 12|4|60;1|12|FD 6|0|7;2|21|SC 30|3,5|15");

    kv::ModalScript script;
    script.press("&Sim");
    f->tbGravar->Click();
    // Sim answers this confirmation before anything is written.
    EXPECT_EQ(corpo(script.last()), QStringLiteral("Tem certeza que deseja aplicar as alterações?"));
    // The database holds 3.5 with a point. Company 20's row is unchanged, and the screen leaves
    // editing.
    EXPECT_EQ(noBancoDa(10), "1|11|4|60|0;1|12|0|7|0;2|21|3.5|15|0");
    EXPECT_EQ(noBancoDa(20), "1|11|9|9|0");
    EXPECT_FALSE(f->Editando());
    EXPECT_EQ(naLista(), "1|11|CX 12|4|60;1|12|FD 6|0|7;2|21|SC 30|3,5|15");
}

TEST_F(TelaRestrVenda, ALeftProductCodeOffersItsRowOrItsPackagings)
{
    f->tbAlterar->Click();
    // A listed product: its row can be removed from the list.
    f->EditProcod->SetFocus();
    // Leaving the code of a listed product, by focusing the quantity, raises the dialog. Excluir
    // and then Sim remove its row.
    f->EditProcod->SetText(QStringLiteral("1"));
    {
        kv::ModalScript script;
        script.press("&Excluir").press("&Sim");
        f->EditQtde->SetFocus();
        EXPECT_EQ(corpo(script.shown().front()), QStringLiteral("Registro já existente. O que deseja fazer?"));
    }
    EXPECT_EQ(naLista(), "");
    EXPECT_EQ(f->EditProcod->Text(), "");

    // A product typed by code: the search list offers its packagings and
    // the chosen one fills the group.
    f->EditProcod->SetFocus();
    f->EditProcod->SetText(QStringLiteral("2"));
    int linhas = -1;
    kv::ModalScript script;
    // The first answer inspects the search form and counts one packaging, 21, for product 2. The
    // second answer chooses it.
    script.answer(kv::ModalAnswer::with<kv::FormBusca>([&](kv::FormBusca &busca) {
        linhas = busca.DBGridB->DataSource()->DataSet()->RecordCount();
    }));
    script.answer(apoiobusca::escolhe(QStringLiteral("EmbCod"), 21));
    f->EditQtde->SetFocus();
    EXPECT_EQ(linhas, 1);
    EXPECT_EQ(f->EditUVECod->Text(), "21");
    EXPECT_EQ(f->EditUVEDes->Text(), "SC 30");
    EXPECT_EQ(f->EditProDes->Text(), "FEIJAO");

    // Saving the emptied list would delete every restriction of the company.
    f->GravaRestricoes();
    // Called directly, without the confirmation that tbGravar asks for.
    EXPECT_EQ(noBancoDa(10), "");
    EXPECT_EQ(noBancoDa(20), "1|11|9|9|0");
}

TEST_F(TelaRestrVenda, AFailedSaveKeepsTheScreenEditingWithTheList)
{
    // Every insert into restrvenda now fails with 'disco cheio', so the save fails after company
    // 10's old rows are removed.
    tdb.exec("create function f_falha() returns trigger language plpgsql as $$ begin raise exception 'disco cheio'; "
             "end $$");
    tdb.exec("create trigger restrvenda_falha before insert on restrvenda for each row execute function f_falha()");
    f->tbAlterar->Click();
    f->EditDias->SetFocus();
    ASSERT_TRUE(digita("2", "21", "3", "15"));
    kv::ModalScript script;
    // Sim confirms the save and OK acknowledges the error.
    script.press("&Sim").press("OK");
    f->tbGravar->Click();
    EXPECT_TRUE(corpo(script.last()).contains(QLatin1String("disco cheio")));
    EXPECT_TRUE(f->Editando());
    EXPECT_TRUE(f->tbGravar->isEnabled());
    EXPECT_EQ(naLista(), "1|11|CX 12|5|30;2|21|SC 30|3|15");
    // The old row survives: its removal was rolled back together with the failed insert.
    EXPECT_EQ(noBancoDa(10), "1|11|5|30|0");
    // No transaction is left with an owner after the failure.
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

TEST_F(TelaRestrVenda, ClosingWhileEditingDiscardsTheList)
{
    f->tbAlterar->Click();
    f->EditDias->SetFocus();
    ASSERT_TRUE(digita("2", "21", "3", "15"));
    // Closing while editing; the posted deferred deletions are then run so that a deleted form is
    // gone at once.
    f->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(noBancoDa(10), "1|11|5|30|0");
    // Reopened only if the close deleted the form.
    if (!f)
        abreTela();
    // Showing again reloads the list from the database, without the discarded row.
    f->FormShow(nullptr);
    EXPECT_EQ(naLista(), "1|11|CX 12|5|30");
    EXPECT_FALSE(f->Editando());
}

} // namespace
