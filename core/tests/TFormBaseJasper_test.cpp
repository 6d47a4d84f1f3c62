// The base of the viewer's parameter forms: the format chosen at creation
// and the parameter text "&Gerar" builds from the format and the user.
#include "core/TFormBaseJasper.h"

#include "core/RotinasNavegador.h"
#include "core/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

} // namespace

// Connects a TDatabase named "vuzov" to the scratch database, makes it the global vuzov and adds
// partner 37, whose parfan the built parameters carry. The destructor clears that global and
// CodigoUsuario so later tests do not inherit them.
struct TFormBaseJasperTest : ::testing::Test {
    kv::test::TestDatabase tdb;
    TDatabase db;

    TFormBaseJasperTest()
    {
        db.DatabaseName = QStringLiteral("vuzov");
        db.SetConnectionString(tdb.conninfo());
        db.Open();
        vuzov = &db;
        tdb.exec("insert into par (parcod, pardes, parfan) values (37, 'JOAO DA SILVA', 'JOAO')");
    }
    ~TFormBaseJasperTest() override
    {
        vuzov = nullptr;
        CodigoUsuario = 0;
    }
};


// Parametros starts as "velho&" to show that the click replaces it instead of appending. From the
// cases, format index 0 is html, 1 pdf, 2 xls and 3 txt.
TEST_F(TFormBaseJasperTest, GerarBuildsFormatAndTheUsersTradeName)
{
    struct Caso {
        int usuario;
        int formato;
        QString esperado;
    } casos[] = {
        {37, 1, "formato=pdf&P_USU=JOAO&"},
        {37, 0, "formato=html&P_USU=JOAO&"},
        {37, 3, "formato=txt&P_USU=JOAO&"},
        {99, 2, "formato=xls&"},  // no partner row: the empty pair is left out
    };
    for (const Caso &c : casos) {
        CodigoUsuario = c.usuario;
        TFormBaseJasper form;
        form.DoCreate();
        // DoCreate keeps index 1, which the form already had.
        EXPECT_EQ(form.RGFormato->ItemIndex(), 1);  // the design's default stays
        form.RGFormato->SetItemIndex(c.formato);
        form.Parametros = "velho&";
        form.tbImprimir->Click();
        EXPECT_EQ(form.Parametros, c.esperado);
    }
}

TEST_F(TFormBaseJasperTest, CreationPicksTheFirstFormatWhenNoneIsChosenAndDestroyClearsTheReference)
{
    TFormBaseJasper *referencia = new TFormBaseJasper;
    // ReferenciaGlobal points at this local pointer. Release sets it to null at once, before the
    // deferred delete runs.
    referencia->ReferenciaGlobal = &referencia;
    referencia->RGFormato->SetItemIndex(-1);
    referencia->DoCreate();
    EXPECT_EQ(referencia->RGFormato->ItemIndex(), 0);
    referencia->Release();
    EXPECT_EQ(referencia, nullptr);
    // Runs the deferred delete that Release posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(AbreRelatorioNavegador, ComposesNoAddressSoOpensNothing)
{
    // Both inputs are valid, yet no address is composed and null comes back.
    EXPECT_EQ(AbreRelatorioNavegador("kv_relacao_estoque", "formato=pdf&P_USU=JOAO&"), nullptr);
}
