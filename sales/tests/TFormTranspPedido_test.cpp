// The transport list: its filters, the weights it proposes, and the save
// that writes the carrier, freight and delivery date of the changed rows
// only.

#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/orders/TFormTranspPedido.h"
#include "sales/tests/ApoioRetaguardaPedido.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Sale orders of March 2026: 800 of company 10 (quote, two lines served
// 4 boxes of 6.5 kg and 2 bundles of 10.2 kg, launched
// on the 10th) and 800 of company 20 (one line, same day), 801 (assembled on
// the 12th, carrier 70, delivery on the 20th, weights stored), 802
// (invoiced on the 11th); 803 is cancelled and 804 a purchase.
struct TransportePedidos : kv::test::TelaRetaguarda<TFormTranspPedido> {
    TransportePedidos()
    {
        tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvopnfcod, pvtccod, pvcadhorario, "
                 "pvdtentrega, pvtranspparcod, pvvlfreteentrega, pvvltotal, pvpesobruto, pvpesoliq) values "
                 "(10, 800, 'AP', 50, 213, 1, '2026-03-10 09:00', null, null, null, 100, null, null), "
                 "(20, 800, 'AP', 51, 213, 1, '2026-03-10 15:00', null, null, null, 40, null, null), "
                 "(10, 801, 'MT', 51, 213, 1, '2026-03-12 10:00', '2026-03-20', 70, 15, 300, 50, 45), "
                 "(10, 802, 'FT', 50, 213, 1, '2026-03-11 10:00', null, null, null, 10, null, null), "
                 "(10, 803, 'EX', 50, 213, 1, '2026-03-11 10:00', null, null, null, 10, null, null), "
                 "(10, 804, 'AA', 50, 100, 1, '2026-03-11 10:00', null, null, null, 10, null, null)");
        tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pviqtdeate) "
                 "values (10, 800, 1, 1, 11, 4, 4), (10, 800, 2, 2, 21, 3, 2), (20, 800, 1, 2, 21, 5, 5), "
                 "(10, 801, 1, 1, 11, 1, 1), (10, 802, 1, 1, 11, 1, 1), (10, 803, 1, 1, 11, 1, 1), "
                 "(10, 804, 1, 1, 11, 1, 1)");
        f->Dti->SetDate(QDate(2026, 3, 10));
        f->Dtf->SetDate(QDate(2026, 3, 12));
    }
    // The orders listed as code/company, each with its gross weight.
    QString lista(bool comPeso = false)
    {
        QStringList r;
        for (f->QPv.First(); !f->QPv.Eof(); f->QPv.Next()) {
            QString l = f->QPv.FieldByName(QStringLiteral("pvcod"))->AsString() + QLatin1Char('/')
                        + f->QPv.FieldByName(QStringLiteral("pvempparcod"))->AsString();
            if (comPeso)
                l += QLatin1Char(':') + f->QPv.FieldByName(QStringLiteral("pesobruto"))->DisplayText();
            r << l;
        }
        r.sort();
        return r.join(u' ');
    }
    void marca(const QStringList &status)
    {
        for (int i = 0; i < f->CheckListBox4->count(); ++i) {
            QListWidgetItem *item = f->CheckListBox4->item(i);
            item->setCheckState(status.contains(item->text().left(2)) ? Qt::Checked : Qt::Unchecked);
        }
    }
    QString pedido(int empresa, int codigo) const
    {
        return noBanco(QStringLiteral("select concat_ws('|', pvtranspparcod, pvvlfreteentrega, pvdtentrega, "
                                      "pvvltotal, pvobs) from pv where pvempparcod = %1 and pvcod = %2")
                           .arg(empresa)
                           .arg(codigo));
    }
};

TEST_F(TransportePedidos, TheFiltersChooseTheOrders)
{
    const QStringList abertos{QStringLiteral("AP"), QStringLiteral("AA"), QStringLiteral("MP"), QStringLiteral("MT")};
    const struct {
        const char *caso;
        int periodo;  // 0 launch date, 1 delivery date
        int ate;      // last day of the period
        bool qualquer;
        const char *transportadora;
        int entrega;  // 0 all, 1 given, 2 not given
        QStringList status;
        const char *pedidos;
    } casos[] = {
        {"the period", 0, 12, false, "", 0, abertos, "800/10 800/20 801/10"},
        {"one day", 0, 10, false, "", 0, abertos, "800/10 800/20"},
        {"any date", 0, 10, true, "", 0, abertos, "800/10 800/20 801/10"},
        {"carrier", 0, 12, false, "70", 0, abertos, "801/10"},
        {"delivery given", 0, 12, false, "", 1, abertos, "801/10"},
        {"delivery not given", 0, 12, false, "", 2, abertos, "800/10 800/20"},
        {"delivery period", 1, 20, false, "", 0, abertos, "801/10"},
        {"delivery period, none given", 1, 20, false, "", 2, abertos, ""},
        {"no status", 0, 12, false, "", 0, {}, ""},
        {"invoiced only", 0, 12, false, "", 0, {QStringLiteral("FT")}, "802/10"},
    };
    for (const auto &c : casos) {
        f->ComboData->SetItemIndex(c.periodo);
        f->Dtf->SetDate(QDate(2026, 3, c.ate));
        f->cbQualquerData->SetChecked(c.qualquer);
        f->EditTransp->SetText(QString::fromLatin1(c.transportadora));
        f->cbDtEntrega->SetItemIndex(c.entrega);
        marca(c.status);
        f->tbBuscar->Click();
        EXPECT_EQ(lista(), QString::fromLatin1(c.pedidos)) << c.caso;
        EXPECT_EQ(f->tbAlterar->isEnabled(), *c.pedidos != 0) << c.caso;
    }
    // A carrier typed that is no code (the code field lets digits and a
    // comma through) is refused by the screen itself, its field focused,
    // never taken as "any": the list stays as it was.
    marca(abertos);
    kv::test::showActive(f);
    f->EditTransp->SetFocus();
    f->EditTransp->selectAll();
    kv::test::type(QStringLiteral("7,1"));
    kv::ModalScript script;
    script.press("OK");
    f->tbBuscar->Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.last().text.section('\n', 1), "Valor inválido para o campo \"Transportadora\".");
    EXPECT_EQ(f->focusWidget(), f->EditTransp);
    EXPECT_EQ(lista(), "802/10");
    EXPECT_EQ(f->EditTransp->Text(), "7,1");
    // Nor spliced into the statement.
    f->EditTransp->SetText(QStringLiteral("7 or 1=1"));
    script.press("OK");
    f->tbBuscar->Click();
    EXPECT_EQ(script.last().text.section('\n', 1), "Valor inválido para o campo \"Transportadora\".");
    EXPECT_EQ(lista(), "802/10");
}

TEST_F(TransportePedidos, StartsWithTheOpenStatusesTickedAndProposesTheLinesWeights)
{
    QStringList marcados;
    for (int i = 0; i < f->CheckListBox4->count(); ++i)
        if (f->CheckListBox4->item(i)->checkState() == Qt::Checked)
            marcados << f->CheckListBox4->item(i)->text().left(2);
    EXPECT_EQ(marcados.join(u' '), "AP AA MP MT");
    f->tbBuscar->Click();
    // Stored weights when positive, otherwise what the served lines of the
    // order's own company weigh (one packaging weight per line gave 16,70).
    EXPECT_EQ(lista(true), "800/10:46,40 800/20:51,00 801/10:50,00");
}

TEST_F(TransportePedidos, SavingWritesTheThreeColumnsOfTheChangedRowsOnly)
{
    f->tbBuscar->Click();
    f->tbAlterar->Click();
    ASSERT_TRUE(f->Editando());
    for (int i = 0; i < f->DBGridPedidos->ColumnCount(); ++i) {
        const TColumn *c = f->DBGridPedidos->Columns(i);
        const bool editavel = c->FieldName() == "pvtranspparcod" || c->FieldName() == "pvvlfreteentrega"
                              || c->FieldName() == "pvdtentrega";
        EXPECT_EQ(c->ReadOnly(), !editavel) << c->FieldName().toStdString();
    }
    ASSERT_TRUE(f->QPv.Locate(QStringLiteral("pvcod;pvempparcod"), QVariantList{800, 10}));
    f->QPv.Edit();
    f->QPv.FieldByName(QStringLiteral("pvtranspparcod"))->SetAsInteger(70);
    f->QPv.FieldByName(QStringLiteral("pvvlfreteentrega"))->SetAsString(QStringLiteral("12,5"));
    f->QPv.FieldByName(QStringLiteral("pvdtentrega"))->SetAsDate(QDate(2026, 3, 25));
    f->QPv.Post();
    // Meanwhile another workstation changes other columns of that order and
    // the freight of an order left alone here.
    tdb.exec("update pv set pvvltotal = 111, pvobs = 'OUTRO' where pvempparcod = 10 and pvcod = 800");
    tdb.exec("update pv set pvvlfreteentrega = 99 where pvempparcod = 10 and pvcod = 801");

    kv::ModalScript script;
    script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
    f->tbGravar->Click();
    EXPECT_EQ(script.shown()[0].text.section(u'\n', 1), "Tem certeza que deseja gravar as alterações realizadas?");
    EXPECT_EQ(script.last().text.section(u'\n', 1), "Alterações gravadas com sucesso");
    EXPECT_EQ(pedido(10, 800), "70|12.5|2026-03-25|111|OUTRO");
    EXPECT_EQ(pedido(10, 801), "70|99|2026-03-20|300");
    EXPECT_EQ(pedido(20, 800), "40");
    EXPECT_FALSE(f->Editando());
    EXPECT_FALSE(f->QPv.UpdatesPending());
}

TEST_F(TransportePedidos, TheDeliveryDateIsTypedInTheGridThroughItsTwoDigitYearMask)
{
    // The cell showed "20/03/20" for the 20th of March 2026: a day typed
    // over it was saved in 2020.
    f->tbBuscar->Click();
    f->tbAlterar->Click();
    ASSERT_TRUE(f->QPv.Locate(QStringLiteral("pvcod;pvempparcod"), QVariantList{801, 10}));
    kv::test::showActive(f);
    f->DBGridPedidos->SetFocus();
    for (int i = 0; i < f->DBGridPedidos->ColumnCount(); ++i)
        if (f->DBGridPedidos->Columns(i)->FieldName() == "pvdtentrega")
            f->DBGridPedidos->SetSelectedIndex(i);
    kv::test::key(Qt::Key_F2);
    auto *celula = qobject_cast<TMaskEdit *>(QApplication::focusWidget());
    ASSERT_NE(celula, nullptr) << "the delivery date is not edited through its mask";
    EXPECT_EQ(celula->EditText(), "20/03/26");
    celula->setCursorPosition(0);
    kv::test::type(QStringLiteral("25"));
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::processEvents();
    EXPECT_EQ(f->QPv.FieldByName(QStringLiteral("pvdtentrega"))->AsDate(), QDate(2026, 3, 25));

    kv::ModalScript script;
    script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
    f->tbGravar->Click();
    EXPECT_EQ(pedido(10, 801), "70|15|2026-03-25|300");
}

TEST_F(TransportePedidos, GivingUpTheChangesLeavesEveryOrderAsItWas)
{
    f->tbBuscar->Click();
    f->tbAlterar->Click();
    ASSERT_TRUE(f->QPv.Locate(QStringLiteral("pvcod"), 801));
    f->QPv.Edit();
    f->QPv.FieldByName(QStringLiteral("pvvlfreteentrega"))->SetAsString(QStringLiteral("1"));
    f->QPv.Post();
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    quint16 esc = VK_ESCAPE;
    f->FormKeyDown(nullptr, esc, {});
    EXPECT_EQ(script.last().text.section(u'\n', 1), "Tem certeza que deseja desistir da operação?");
    EXPECT_FALSE(f->Editando());
    EXPECT_FALSE(f->QPv.UpdatesPending());
    ASSERT_TRUE(f->QPv.Locate(QStringLiteral("pvcod"), 801));
    EXPECT_EQ(f->QPv.FieldByName(QStringLiteral("pvvlfreteentrega"))->AsString(), "15");
    EXPECT_EQ(pedido(10, 801), "70|15|2026-03-20|300");
}

} // namespace
