// The road a new user takes on the demo data to enter a service invoice:
// signed in as "demo", the screen opened from its routine, Novo, a
// customer, the service operation (which brings its cost centre and
// account), two services, two instalments, Gravar. Every message on the
// road is a failure, named with its text.

#include "app/tests/ProgramaDemo.h"
#include "invoicing/services/TFormPVServ.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ExtCtrls.h"

#include <gtest/gtest.h>

namespace {

using kv::test::abreRotina;
using kv::test::mensagens;

TEST(NotaServicoDemo, TheDemoUserEntersAndSavesAServiceInvoice)
{
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    kv::test::TestDatabase &banco = programa.banco();
    const QString antes = banco.scalar(QStringLiteral("select count(*) from serv"));

    kv::ModalScript roteiro;
    TFormPVServ *f = abreRotina<TFormPVServ>("formpvserv", roteiro);
    ASSERT_NE(f, nullptr);
    f->tbNovo->Click();
    f->DBEditCliCod->SetText(QStringLiteral("515"));
    f->DBEditCliCodExit(f->DBEditCliCod);
    ASSERT_EQ(roteiro.shown().size(), 0u) << mensagens(roteiro).toStdString();
    EXPECT_EQ(f->EditCliDes->Text(), QStringLiteral("MERCADO BOM PRECO LTDA"));
    f->DBEditOPNFCod->SetText(QStringLiteral("7610"));
    f->DBEditOPNFCodExit(f->DBEditOPNFCod);
    EXPECT_EQ(f->EditCentroCustoCod->Text(), QStringLiteral("4"));
    EXPECT_EQ(f->EditContaCod->Text(), QStringLiteral("1"));

    for (const char *servico : {"9761", "9763"}) {
        f->EditProServCod->SetText(QString::fromLatin1(servico));
        f->EditProServCodExit(f->EditProServCod);
        f->AdicionaItem();
    }
    ASSERT_EQ(roteiro.shown().size(), 0u) << mensagens(roteiro).toStdString();
    EXPECT_EQ(f->DBEditValor->Text(), QStringLiteral("230,00"));

    f->EditPlpgNumParc->SetText(QStringLiteral("2"));
    f->EditCobCod->SetText(QStringLiteral("2"));
    f->EditDtVenc->SetText(QDate::currentDate().addDays(30).toString(QStringLiteral("dd/MM/yyyy")));
    f->EditDtVencEnter();
    EXPECT_EQ(f->lbDiferenca->Caption(), QStringLiteral("0,00"));

    f->tbGravar->Click();
    ASSERT_EQ(roteiro.shown().size(), 0u) << mensagens(roteiro).toStdString();
    EXPECT_GT(f->Codigo(), 0);
    EXPECT_EQ(banco.scalar(QStringLiteral("select count(*) from serv")).toInt(), antes.toInt() + 1);
    EXPECT_EQ(banco.scalar(QStringLiteral("select servsta || ' ' || servvltotal::numeric(10,2) || ' ' || (select "
                                          "count(*) from servplpg where servplpgpvcod = servcod) from serv where "
                                          "servcod = %1")
                               .arg(f->Codigo())),
              QStringLiteral("AA 230.00 2"));
    f->Close();
}

} // namespace
