// The road a new user takes on the demo data: signed in as "demo", the
// order entry opened from the menu's routine, Novo, a customer, an item on
// the items page, Gravar; the order is stored with its item and totals.
// Every message the road meets is a failure, named with its text, so a gap
// in the demo data reads as the message the user would have read.

#include "app/tests/ProgramaDemo.h"
#include "core/tests/ApoioBusca.h"
#include "core/ListaForms.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/orders/pv/TFormPV.h"
#include "shell/AbrirRotina.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

QString mensagens(const kv::ModalScript &roteiro)
{
    QStringList textos;
    for (const kv::ShownDialog &d : roteiro.shown())
        textos << d.dialogClass + QStringLiteral(": ") + d.text;
    return textos.join(QLatin1Char('\n'));
}

TFormPV *telaPedido()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = dynamic_cast<TFormPV *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

TEST(PedidoDemo, TheDemoUserTakesAndSavesAnOrderInTheOrderEntry)
{
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    kv::test::TestDatabase &banco = programa.banco();
    const QString antes = banco.scalar(QStringLiteral("select count(*) from pv"));

    TFormPV *f = nullptr;
    {
        kv::ModalScript roteiro;
        ASSERT_TRUE(AbrirRotina(QStringLiteral("formpvtl")));
        f = telaPedido();
        ASSERT_NE(f, nullptr) << "the order entry did not open:\n" << mensagens(roteiro).toStdString();
        kv::test::showActive(f);
        f->tbNovo->Click();
        // The customer typed into the header and its field left.
        f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->SetAsInteger(515);
        f->bbCliClick(f->DBEditCli);
        ASSERT_EQ(roteiro.shown().size(), 0u) << mensagens(roteiro).toStdString();
        ASSERT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->AsInteger(), 515);

        // Two bales of rice on the items page, applied with Enter. The rice
        // is sold by the bale and by the pack: the product search lists
        // both, and the bale is chosen.
        f->PageControl1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        roteiro.answer(apoiobusca::escolhe(QStringLiteral("uvedes"), QStringLiteral("FARDO 6X5KG")));
        f->EditProCod->SetText(QStringLiteral("191"));
        f->EditProCodExit(f->EditProCod);
        ASSERT_EQ(roteiro.shown().size(), 1u) << mensagens(roteiro).toStdString();
        EXPECT_EQ(f->EditProDes->Text(), QStringLiteral("ARROZ TIPO 1 5KG"));
        EXPECT_EQ(f->EditEmbDes->Text(), QStringLiteral("FARDO 6X5KG"));
        f->EditQtde->SetText(QStringLiteral("2"));
        quint16 tecla = 0;
        f->EditQtdeKeyUp(f->EditQtde, tecla);
        kv::test::showActive(f);
        f->EditPercDescAplicado->SetFocus();
        QCoreApplication::processEvents();
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f->EditPercDescAplicado);
        ASSERT_EQ(roteiro.shown().size(), 1u) << mensagens(roteiro).toStdString();
        ASSERT_EQ(f->QueryPVI.RecordCount(), 1);
    }
    const int pedido = f->CodigoPedido();
    {
        // "Confirma a gravação?" answered Yes; nothing else may be asked.
        kv::ModalScript roteiro;
        roteiro.press(QStringLiteral("&Sim"));
        try {
            f->tbGravar->Click();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the save raised: " << e.what();
        }
        EXPECT_EQ(roteiro.shown().size(), 1u) << mensagens(roteiro).toStdString();
    }
    EXPECT_EQ(f->QueryPV.State(), dsBrowse);
    EXPECT_EQ(banco.scalar(QStringLiteral("select count(*) from pv")).toInt(), antes.toInt() + 1);
    // The order of the demo company and customer, approved, with the item
    // at the book's price of the bale and a total that is the item's.
    EXPECT_EQ(banco.scalar(QStringLiteral("select concat_ws('|', pvempparcod, pvcliparcod, pvrcaparcod, pvsta, pvsit, "
                                          "pvcadusuparcod, pvplpgcod > 0, pvtccod > 0) from pv where pvcod = %1")
                               .arg(pedido)),
              QStringLiteral("191|515|434|AA|APROVADO|353|t|t"));
    EXPECT_EQ(banco.scalar(QStringLiteral("select string_agg(concat_ws('|', pviprocod, pviqtde::float8, "
                                          "pvivlven::float8, pvivltotal::float8), ';') from pvi where pvipvcod = %1")
                               .arg(pedido)),
              QStringLiteral("191|2|179.4|358.8"));
    EXPECT_EQ(banco.scalar(QStringLiteral("select pvvltotal = (select sum(pvivltotal) from pvi where pvipvcod = pvcod) "
                                          "and pvvltotal > 0 from pv where pvcod = %1")
                               .arg(pedido)),
              QStringLiteral("t"));
    delete f;
    LiberaListaForms();
}

} // namespace
