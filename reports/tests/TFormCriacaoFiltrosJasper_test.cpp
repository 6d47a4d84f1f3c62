// The custom reports' maintenance screen: a new report with filters added
// through the dialog (refused without a name or a type), attributes edited
// in the grid, moved and removed, saved, and its run screen opened.
#include "reports/TFormCriacaoFiltrosJasper.h"

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "reports/RegistroRelatorios.h"
#include "reports/TDMRelatorio.h"
#include "reports/TDMXMLRelatorio.h"
#include "reports/TDadosRelatorioJasper.h"
#include "reports/TFormAddFiltroJasper.h"
#include "reports/TFormFiltroJasperArquivo.h"
#include "reports/tests/ApoioRelatorios.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Each test starts with the maintenance screen already open. The constructor sets company 1 and
// user 101, points the report work folder at a fresh temporary directory and shows the screen by
// its registered name, so tela() can dereference the global form pointer. The destructor undoes
// those steps in the opposite order.
struct ManutencaoFiltros : ::testing::Test, kv::test::BancoDeTela {
    // The fixture owns this directory, so whatever is written under the report work folder lasts
    // only as long as one test.
    QTemporaryDir trabalho;

    ManutencaoFiltros()
    {
        CodigoEmpresa = 1;
        CodigoUsuario = 101;
        kv::DefinePastaTrabalhoRelatorios(trabalho.path());
        kv::RegistraTelasRelatorios();
        kv::MostraTela(QStringLiteral("TFormCriacaoFiltrosJasper"));
    }
    ~ManutencaoFiltros() override
    {
        delete FormFiltroJasperArquivo;
        delete FormCriacaoFiltrosJasper;
        kv::LimpaRegistroTelas();
        kv::DefinePastaTrabalhoRelatorios(QString());
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    static TFormCriacaoFiltrosJasper &tela() { return *FormCriacaoFiltrosJasper; }

    // Adds a filter through the dialog, as the user fills it.
    static void adiciona(const QString &nome, int tipo)
    {
        // The script is armed before NovoFiltro opens the dialog modally. It types the name, picks
        // the type by its index in rgTipo and presses OK, so the filter goes through the same
        // checks as a user's entry. Indices map to the labels lista() shows: 0 gives "Campo Valor"
        // and 4 gives "Radio".
        kv::ModalScript script;
        script.with<TFormAddFiltroJasper>([nome, tipo](TFormAddFiltroJasper &d) {
            d.EditNome->SetText(nome);
            d.rgTipo->SetItemIndex(tipo);
            d.bbOK->click();
        });
        tela().NovoFiltro();
    }
    // Returns one string per row of vlParametros, with the filter name and type label joined by
    // '|', e.g. "P_SIT|Radio". The list is empty when there are no filters.
    static QStringList lista()
    {
        QStringList r;
        for (int i = 0; i < tela().vlParametros->RowCount(); ++i)
            r << tela().vlParametros->Cells(0, i) + u'|' + tela().vlParametros->Cells(1, i);
        return r;
    }
    // Returns the row whose column 0 holds the attribute name, or -1 when there is none. Rows are
    // found by name because the screen decides their order.
    static int linhaAtributo(const QString &nome)
    {
        for (int i = 0; i < tela().sgAtributos->RowCount(); ++i)
            if (tela().sgAtributos->Cells(0, i) == nome)
                return i;
        return -1;
    }
};

// The dialog opens with no type chosen (index -1). OK with an empty name gives the name message,
// OK after typing a name gives the type message, and Cancel closes it. The two scripted OK presses
// answer those messages in that order, and mid(1) drops the first recorded text so only the two
// refusals are compared.
TEST_F(ManutencaoFiltros, TheDialogRefusesAFilterWithoutNameOrType)
{
    tela().tbNovoClick(nullptr);
    kv::ModalScript script;
    script.with<TFormAddFiltroJasper>([](TFormAddFiltroJasper &d) {
              EXPECT_EQ(d.rgTipo->ItemIndex(), -1);
              d.bbOK->click();
              d.EditNome->SetText("P_X");
              d.bbOK->click();
              d.bbCancelar->click();
          })
        .press("&OK")
        .press("&OK");
    tela().NovoFiltro();
    EXPECT_EQ(kv::test::textos(script).mid(1),
              (QStringList{"Informe o nome do novo filtro", "Informe o tipo do novo filtro"}));
    // Cancel adds nothing, so the list stays empty.
    EXPECT_TRUE(lista().isEmpty());
}

TEST_F(ManutencaoFiltros, FiltersAreAddedEditedMovedRemovedAndSavedWithTheReport)
{
    tela().tbNovoClick(nullptr);
    // The description and report file are set directly on the data module's fields; the test that
    // types into DBEdit1 and DBEdit2 covers the typed path.
    TDMRelatorio &dm = *tela().DM();
    dm.QRelatorio.FieldByName("relatoriodes")->SetAsString("Clientes");
    dm.QRelatorio.FieldByName("relatorioarqjasper")->SetAsString("kv_clientes");
    adiciona("P_NOME", 0);
    adiciona("P_SIT", 4);
    // Rows keep the order in which filters were added.
    EXPECT_EQ(lista(), (QStringList{"P_NOME|Campo Valor", "P_SIT|Radio"}));

    // A new filter at (50, 100), 50 wide; its attributes without Nome, in
    // alphabetical order, wide texts marked and shown as "vazio".
    ASSERT_EQ(tela().ItemSelecionado()->Nome(), "P_SIT");
    // Each attribute row is joined as name=value|mark, so default values and the "grande" mark in
    // column 2 are compared together.
    QStringList atributos;
    for (int i = 0; i < tela().sgAtributos->RowCount(); ++i)
        atributos << tela().sgAtributos->Cells(0, i) + u'=' + tela().sgAtributos->Cells(1, i) + u'|'
                         + tela().sgAtributos->Cells(2, i);
    EXPECT_EQ(atributos, (QStringList{"Altura=|", "Itens=vazio|grande", "Largura=50|", "PosX=50|", "PosY=100|",
                                      "QtdeColunas=|", "Rotulo=|"}));

    // Editing a value cell updates the preview at once. The multi-line Itens becomes one radio
    // item per line, and Rotulo becomes the group's caption, on the child named "Radio" plus the
    // filter name.
    tela().sgAtributos->SetCells(1, linhaAtributo("Itens"), "Todos\nAtivos");
    tela().sgAtributos->SetCells(1, linhaAtributo("Rotulo"), "Situação");
    auto *radio = tela().PanelPreview->findChild<TRadioGroup *>("RadioP_SIT");
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->Items(), (QStringList{"Todos", "Ativos"}));
    EXPECT_EQ(radio->Caption(), "Situação");

    // P_SIT is still selected, so it moves above P_NOME; once it is the first row the up button is
    // disabled.
    tela().SobeFiltro();
    EXPECT_EQ(lista(), (QStringList{"P_SIT|Radio", "P_NOME|Campo Valor"}));
    EXPECT_FALSE(tela().bbSubir->Enabled());
    // The filter just added becomes the selected one, so RemoveFiltro targets P_TMP. Its
    // confirmation names the filter, and "&Sim" accepts, leaving the list as it was before the
    // addition.
    adiciona("P_TMP", 1);
    {
        kv::ModalScript script;
        script.press("&Sim");
        tela().RemoveFiltro();
        EXPECT_EQ(kv::test::textos(script), QStringList{"Tem certeza que deseja remover o filtro: P_TMP?"});
    }
    EXPECT_EQ(lista(), (QStringList{"P_SIT|Radio", "P_NOME|Campo Valor"}));

    // This script has no answers, so an empty shown() proves the save displayed no message at all.
    kv::ModalScript nenhuma;
    tela().tbGravarClick(nullptr);
    EXPECT_TRUE(nenhuma.shown().empty());
    const QString cod = noBanco("select relatoriocod from relatorio");
    // The menu entry created with the report points to a form named "rel" plus the report code:
    // code 12 gives "rel12".
    EXPECT_EQ(noBanco("select menuform from menurel where menurelatoriocod = " + cod), "rel" + cod);
    TDadosRelatorioJasper salvo;
    // Read back, the stored XML keeps the Jasper name, the item classes in list order (the radio
    // first after the move) and the multi-line Itens value.
    salvo.CarregaTextoXML(noBanco("select relatorioxml from relatorio").toUtf8());
    EXPECT_EQ(salvo.Jasper, "kv_clientes");
    EXPECT_EQ(salvo.ClasseItems, (QStringList{"TItemCampoRadio", "TItemCampoValor"}));
    EXPECT_EQ(salvo.LocalizaItem("P_SIT")->LePropriedade("Itens"), "Todos\nAtivos");

    // "Executar" opens the run screen of the file just written.
    ASSERT_TRUE(tela().tbExecutar->Enabled());
    tela().tbExecutarClick(nullptr);
    // The run screen is a top-level window. The scan keeps the last one of its class, and an edit
    // named "Edit" plus the filter name shows the value filter became a control.
    auto telas = QApplication::topLevelWidgets();
    TFormFiltroJasperArquivo *execucao = nullptr;
    for (QWidget *w : telas)
        if (auto *f = qobject_cast<TFormFiltroJasperArquivo *>(w))
            execucao = f;
    ASSERT_NE(execucao, nullptr);
    EXPECT_NE(execucao->Panel2->findChild<TEdit *>("EditP_NOME"), nullptr);
    delete execucao;
}

// Saving without a description is refused with a warning (flags 4) whose text names the Nome
// field, and nothing reaches relatorio. The second half stores a report and its menu entry with
// SQL, the XML preceded by a line break, and checks that loading it by code fills the list,
// caption and preview.
TEST_F(ManutencaoFiltros, AFailedSaveIsAWarningAndASearchLoadsTheStoredFilters)
{
    tela().tbNovoClick(nullptr);
    tela().DM()->QRelatorio.FieldByName("relatorioarqjasper")->SetAsString("kv_x");
    {
        kv::ModalScript script;
        script.press("&OK");
        tela().tbGravarClick(nullptr);
        EXPECT_EQ(script.last().flags, 4);
        EXPECT_TRUE(kv::test::textos(script)[0].contains("Nome")) << kv::test::textos(script)[0].toStdString();
    }
    EXPECT_EQ(noBanco("select count(*) from relatorio"), "0");

    tdb.exec("insert into relatorio values (7, 'Vendas', 'kv_vendas', E'\\r\\n<?xml version=\"1.0\"?>\\r\\n"
             "<Configuracao><Relatorio><Jasper>kv_vendas</Jasper><ClasseItems><Item>TItemCampoData</Item>"
             "</ClasseItems></Relatorio><Items><Item><Nome>P_DTINI</Nome></Item></Items></Configuracao>')");
    tdb.exec("insert into menurel (menucod, menudes, menuform, menurelatoriocod) values (100, 'Vendas', 'rel7', 7)");
    // Cancelar runs while the new record from tbNovoClick is still open, before another report is
    // loaded.
    tela().DM()->Cancelar();
    tela().CarregaRelatorio(7);
    EXPECT_EQ(lista(), QStringList{"P_DTINI|Campo de Data ou Período"});
    // The caption is the menu entry's menuform plus ".xml": rel7 gives "rel7.xml".
    EXPECT_EQ(tela().Caption(), "rel7.xml");
    EXPECT_NE(tela().PanelPreview->findChild<TDateTimePicker *>("DTPP_DTINI"), nullptr);
}

// A trigger that raises on every insert into menurel makes the save fail; a relatorio count of 0
// shows the report row is not kept either. The screen must stay in insert or edit with the typed
// text and its filter. Once the trigger is dropped, one save must write exactly one report with
// its menu entry.
TEST_F(ManutencaoFiltros, AFailedSaveLeavesTheReportAsTypedAndEditableAndTheNextSaveWritesItOnce)
{
    tdb.exec("create function kv_falha() returns trigger language plpgsql as $$ begin "
             "raise exception 'menu recusado'; end $$");
    tdb.exec("create trigger falha before insert on menurel for each row execute function kv_falha()");
    // The screen is shown and active so SetFocus and the simulated typing reach the data-aware
    // edits.
    kv::test::showActive(&tela());
    tela().tbNovo->Click();
    for (const auto &[edit, texto] : {std::pair{tela().DBEdit1, "Clientes"}, std::pair{tela().DBEdit2, "kvclientes"}}) {
        edit->SetFocus();
        kv::test::type(QString::fromLatin1(texto));
    }
    adiciona("P_NOME", 0);
    {
        kv::ModalScript script;
        script.press("&OK");
        tela().tbGravar->Click();
        ASSERT_EQ(kv::test::textos(script).size(), 1);
        EXPECT_TRUE(kv::test::textos(script)[0].contains("menu recusado")) << kv::test::textos(script)[0].toStdString();
    }
    EXPECT_EQ(noBanco("select count(*) from relatorio"), "0");
    // Still being edited, as typed, with its filter.
    const TDataSetState estado = tela().DM()->QRelatorio.State();
    EXPECT_TRUE(estado == dsInsert || estado == dsEdit) << estado;
    EXPECT_TRUE(tela().TabFiltros->isEnabled());
    EXPECT_EQ(tela().DBEdit1->Text(), "Clientes");
    EXPECT_EQ(lista(), QStringList{"P_NOME|Campo Valor"});

    tdb.exec("drop trigger falha on menurel");
    kv::ModalScript script;
    script.press("&OK");
    tela().tbGravar->Click();
    EXPECT_TRUE(kv::test::textos(script).isEmpty()) << kv::test::textos(script).join('|').toStdString();
    // One joined row is expected, built into a single string. With code 3 it reads "1 Clientes
    // rel3 true", where the last word says whether the XML holds P_NOME.
    EXPECT_EQ(noBanco("select count(*) || ' ' || min(relatoriodes) || ' ' || min(menuform) || ' ' || "
                      "(min(relatorioxml) like '%P_NOME%') from relatorio join menurel on menurelatoriocod = "
                      "relatoriocod"),
              "1 Clientes rel" + noBanco("select min(relatoriocod) from relatorio") + " true");
}

// Desistir asks before giving up. "&Não" keeps the record being edited, and "&Sim" takes both
// QRelatorio and QMenuRel out of insert and leaves no pending updates.
TEST_F(ManutencaoFiltros, EscWhileEditingAsksAndGivesUpBothRows)
{
    tela().tbNovoClick(nullptr);
    tela().DM()->QRelatorio.FieldByName("relatoriodes")->SetAsString("Rascunho");
    {
        kv::ModalScript script;
        script.press("&Não");
        tela().Desistir();
        EXPECT_EQ(kv::test::textos(script), QStringList{"Deseja realmente desistir da operação?"});
    }
    const TDataSetState estado = tela().DM()->QRelatorio.State();
    EXPECT_TRUE(estado == dsInsert || estado == dsEdit) << estado;
    kv::ModalScript script;
    script.press("&Sim");
    tela().Desistir();
    EXPECT_NE(tela().DM()->QRelatorio.State(), dsInsert);
    EXPECT_NE(tela().DM()->QMenuRel.State(), dsInsert);
    EXPECT_FALSE(tela().DM()->QRelatorio.UpdatesPending());
}

} // namespace
