// Custom reports: the save of a report with its menu entry and filters in
// one transaction, the working XML written from the column, and the routine
// key that opens the run screen, whose "&Gerar" runs the viewer.
#include "reports/TDMRelatorio.h"
#include "reports/TDMXMLRelatorio.h"
#include "reports/TDadosRelatorioJasper.h"
#include "reports/TFormFiltroJasperArquivo.h"
#include "reports/ExecutorJasper.h"
#include "reports/tests/ApoioRelatorios.h"

#include "core/GanchosImpressao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/AbrirRotina.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// This fixture sets company 1 and user 101, points the reports' working folder into the fake
// program folder and installs the report kv_vendas there. novo() fills a new report with its menu
// row and two filters without saving them. The first test saves with Gravar and checks both rows,
// their shared code, the XML column and the cleared pending flags. It then opens the report
// through its routine key "rel" plus the code, fills a filter, generates, and checks the arguments
// given to the fake java. Other tests show that a trigger rejecting the menu insert rolls both
// tables back and keeps the changes for a retry, and that an empty required field stops the save.
struct RelatorioPersonalizado : ::testing::Test, kv::test::BancoDeTela {
    kv::test::ProgramasFalsos falsos;

    RelatorioPersonalizado()
    {
        CodigoEmpresa = 1;
        CodigoUsuario = 101;
        // The working folder sits under the fake program folder. The destructor resets it with an
        // empty string.
        kv::DefinePastaTrabalhoRelatorios(falsos.pasta.filePath("trabalho"));
        falsos.instalaRelatorios({"kv_vendas"});
    }
    ~RelatorioPersonalizado() override
    {
        delete FormFiltroJasperArquivo;
        kv::DefinePastaTrabalhoRelatorios(QString());
        kv::AbreRelatorioHook = nullptr;
        kv::ExecutaRelatorioJasperHook = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // A new report "Vendas" with a date and a value filter, under menu 5.
    static void novo(TDMRelatorio &dm, TDadosRelatorioJasper &def)
    {
        // The datasets are opened, here with code 0, before Novo appends the new report row.
        dm.AbreRelatorio(0);
        dm.Novo();
        dm.QRelatorio.FieldByName("relatoriodes")->SetAsString("Vendas");
        dm.QRelatorio.FieldByName("relatorioarqjasper")->SetAsString("kv_vendas");
        // Group 5 shows up again in the menurel check below.
        dm.QMenuRel.FieldByName("menugrupo")->SetAsInteger(5);
        TItemRelatorioJasper *data = def.AdicionaCampoData();
        // No value is given to P_DTINI, so the run later sends today's date for it.
        data->DefinePropriedade("Nome", "P_DTINI");
        data->DefinePropriedade("Rotulo", "Início");
        TItemRelatorioJasper *valor = def.AdicionaCampoValor();
        // This filter becomes the edit named EditP_NOME that the test types into.
        valor->DefinePropriedade("Nome", "P_NOME");
        valor->DefinePropriedade("PosY", "50");
        valor->DefinePropriedade("Largura", "80");
    }
};

TEST_F(RelatorioPersonalizado, SavingANewReportWritesBothRowsAndItsFiltersAndTheKeyRunsIt)
{
    TDMRelatorio dm;
    TDadosRelatorioJasper def;
    novo(dm, def);
    dm.Gravar(def);

    // The generated code must reappear in the menu row, both as menurelatoriocod and inside
    // menuform as "rel" plus the code.
    const QString cod = noBanco("select relatoriocod from relatorio");
    ASSERT_FALSE(cod.isEmpty());
    EXPECT_EQ(noBanco("select relatoriodes || '|' || relatorioarqjasper from relatorio"), "Vendas|kv_vendas");
    // concat_ws joins the fields with '|'. coalesce turns a null shortcut into an empty field, so
    // the positions stay fixed, and menucod >= 100000 reads as 't'. For code 7 the expected text
    // is "Vendas|5||rel7|S|N|7|t".
    EXPECT_EQ(noBanco("select concat_ws('|', menudes, menugrupo, coalesce(menuatalho, ''), menuform, menuativo, menu_secreto, "
                      "menurelatoriocod, menucod >= 100000) from menurel"),
              "Vendas|5||rel" + cod + "|S|N|" + cod + "|t");
    // The XML column begins with CR LF, and the working file written from it starts the same way
    // (checked below).
    EXPECT_EQ(noBanco("select left(relatorioxml, 2) = E'\\r\\n' from relatorio"), "t");
    // No pending updates after Gravar means the cached changes were applied.
    EXPECT_FALSE(dm.QRelatorio.UpdatesPending());

    // The routine key writes the working file from the column and opens
    // the run screen.
    QFile::remove(kv::ArquivoTrabalhoRelatorio("rel" + cod + ".xml"));
    // The hook is routed to the real file opener, so the routine key builds the run screen.
    kv::AbreRelatorioHook = &kv::AbreRelatorioArquivo;
    ASSERT_TRUE(AbreRelatorioPersonalizado("rel" + cod));
    ASSERT_NE(FormFiltroJasperArquivo, nullptr);
    EXPECT_EQ(FormFiltroJasperArquivo->Caption(), "Vendas");
    EXPECT_EQ(FormFiltroJasperArquivo->PanelTitulo->Caption(), "Vendas");
    QFile xml(kv::ArquivoTrabalhoRelatorio("rel" + cod + ".xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xml.readAll().startsWith("\r\n<?xml"));

    FormFiltroJasperArquivo->Panel2->findChild<TEdit *>("EditP_NOME")->SetText("ANA");
    kv::ExecutaRelatorioJasperHook = &kv::ExecutaVisualizadorJasper;
    FormFiltroJasperArquivo->rgFormato->SetItemIndex(1);
    kv::ModalScript script;
    script.press("&OK");
    // The viewer hook runs the fake java. args.mid(2) skips the first two arguments. The rest are
    // the report path, PDF (format index 1), "N", the user, today's date for the date filter and
    // the typed name.
    FormFiltroJasperArquivo->tbGerarClick(nullptr);
    const QStringList args = falsos.argumentos("java");
    EXPECT_EQ(args.mid(2), (QStringList{falsos.pastaPrograma() + "/relatorios/kv_vendas", "PDF", "N", "P_USU=101",
                                       "P_DTINI=" + QDate::currentDate().toString("yyyy-MM-dd"), "P_NOME=ANA"}));
    EXPECT_EQ(kv::test::textos(script), QStringList{"Arquivo gerado com sucesso na sua Área de trabalho."});

    // A key with no matching report returns false.
    EXPECT_FALSE(AbreRelatorioPersonalizado("rel999999"));
}

TEST_F(RelatorioPersonalizado, ASaveFailingAfterTheFirstTableRollsBothBackAndKeepsTheChanges)
{
    // The trigger rejects every insert into menurel. relatorio is written first, so only a
    // rollback can leave both counts at 0.
    tdb.exec("create function kv_falha() returns trigger language plpgsql as $$ begin "
             "raise exception 'menu recusado'; end $$");
    tdb.exec("create trigger falha before insert on menurel for each row execute function kv_falha()");
    TDMRelatorio dm;
    TDadosRelatorioJasper def;
    novo(dm, def);
    try {
        dm.Gravar(def);
        FAIL() << "gravou";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("menu recusado")) << e.Message().toStdString();
    }
    EXPECT_EQ(noBanco("select count(*) from relatorio"), "0");
    EXPECT_EQ(noBanco("select count(*) from menurel"), "0");
    // Both datasets still hold their changes after the failure, so the same Gravar can be tried
    // again.
    EXPECT_TRUE(dm.QRelatorio.UpdatesPending());
    EXPECT_TRUE(dm.QMenuRel.UpdatesPending());

    // Mended, the same pending changes save.
    tdb.exec("drop trigger falha on menurel");
    // After the trigger is dropped, the retained changes save with no re-entry, and the join finds
    // the two rows linked.
    dm.Gravar(def);
    EXPECT_EQ(noBanco("select count(*) from relatorio join menurel on menurelatoriocod = relatoriocod"), "1");
}

TEST_F(RelatorioPersonalizado, RequiredFieldsStopTheSave)
{
    TDMRelatorio dm;
    TDadosRelatorioJasper def;
    novo(dm, def);
    // The Jasper file name is emptied. The error names its label, "Arquivo Jasper", and no row is
    // written.
    dm.QRelatorio.FieldByName("relatorioarqjasper")->SetAsString("");
    try {
        dm.Gravar(def);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("Arquivo Jasper")) << e.Message().toStdString();
    }
    EXPECT_EQ(noBanco("select count(*) from relatorio"), "0");
}

} // namespace
