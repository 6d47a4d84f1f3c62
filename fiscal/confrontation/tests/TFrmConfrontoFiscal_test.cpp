/*
 * Tests the fiscal confrontation form as the screen registry opens it. A run on an empty PRN
 * entries book writes its critique file. The file and layout choices are remembered only after a
 * run completes, and a close asked during a run is refused. The fixture points the registry at a
 * temporary folder, sets company 1 and stubs AbreEnderecoHook so no address is opened; the
 * destructor undoes each and deletes the form.
 */
#include "fiscal/confrontation/TFrmConfrontoFiscal.h"

#include "ApoioLivro.h"

#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/TRegistroWindows.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using kv::test::LinhaColunas;

namespace {

struct TelaConfronto : ::testing::Test, kv::test::BancoDeTela {
    TelaConfronto()
    {
        kv::definirPastaRegistro(registro.path());
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp) values "
                 "(1, 1, 'COMPRA', 'CO', 'E', 'NF')");
        CodigoEmpresa = 1;
        kv::AbreEnderecoHook = [](const QUrl &) {};
        kv::RegistraTelasFiscais();
    }
    ~TelaConfronto() override
    {
        delete FrmConfrontoFiscal;
        kv::AbreEnderecoHook = {};
        CodigoEmpresa = 0;
        kv::LimpaRegistroTelas();
    }
    // MostraTela opens the form by class name and sets the global FrmConfrontoFiscal returned
    // here.
    static TFrmConfrontoFiscal *Abre()
    {
        kv::MostraTela(QStringLiteral("TFrmConfrontoFiscal"));
        kv::test::showActive(FrmConfrontoFiscal);
        return FrmConfrontoFiscal;
    }
    QString Livro()
    {
        // Writes the same path each call, so the remembered file can be compared with a second
        // call's result.
        return kv::test::GravaLivro(pasta, "entradas.prn",
                                    {LinhaColunas({{1, "FOLHA"}, {56, "11/26"}}),
                                     LinhaColunas({{25, "TOTAL DO PERIODO"}})});
    }

    QTemporaryDir registro;
    QTemporaryDir pasta;
    kv::test::DesktopDeTeste desktop;
};

TEST_F(TelaConfronto, ChoicesAreRememberedOnlyAfterACompletedRun)
{
    TFrmConfrontoFiscal *f = Abre();
    EXPECT_EQ(f->EditArq->Text(), "");
    // The default layout is item 2, whose filter is *.TXT; item 0 selects *.PRN.
    EXPECT_EQ(f->ComboLay->ItemIndex(), 2);
    EXPECT_EQ(f->FiltroArquivo(), "Arquivos de movimento|*.TXT");
    f->ComboLay->SetItemIndex(0);
    EXPECT_EQ(f->FiltroArquivo(), "Arquivos de movimento|*.PRN");

    // A run that fails leaves the remembered choices as they were.
    f->EditArq->SetText(pasta.filePath("naoexiste.prn"));
    // The failed run raises, yet both buttons come back enabled and no file is remembered.
    EXPECT_THROW(f->tbEntradas->Click(), kv::BaseException);
    EXPECT_TRUE(f->tbEntradas->Enabled());
    EXPECT_TRUE(f->tbSair->Enabled());
    EXPECT_EQ(TRegistroWindows().LerTexto("ArqConfronto"), "");

    f->EditArq->SetText(Livro());
    f->tbEntradas->Click();
    // A completed run writes its critique to the test desktop and clears the status panel.
    EXPECT_FALSE(desktop.Le("Critica - Notas de Entrada.txt").isEmpty());
    EXPECT_EQ(f->StatusBar1->Panels(0)->Text(), "");
    f->Close();
    // The close only posts the form's deletion; processing it nulls the global before the form is
    // opened again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(FrmConfrontoFiscal, nullptr);

    f = Abre();
    EXPECT_EQ(f->EditArq->Text(), Livro());
    EXPECT_EQ(f->ComboLay->ItemIndex(), 0);
}

TEST_F(TelaConfronto, ACloseDuringARunIsRefused)
{
    TFrmConfrontoFiscal *f = Abre();
    f->ComboLay->SetItemIndex(0);
    f->EditArq->SetText(Livro());
    bool visivelDuranteOProcesso = false;
    QString estado;
    // Runs while the form lets pending events through during the run.
    QTimer::singleShot(0, f, [&] {
        estado = f->StatusBar1->Panels(0)->Text();
        f->Close();
        visivelDuranteOProcesso = f->isVisible();
    });
    f->tbEntradas->Click();
    EXPECT_EQ(estado, "Aguarde...");
    EXPECT_TRUE(visivelDuranteOProcesso);
    EXPECT_FALSE(f->Processando());
    // The form ends the run not processing and still open.
    EXPECT_TRUE(f->isVisible());
}

} // namespace
