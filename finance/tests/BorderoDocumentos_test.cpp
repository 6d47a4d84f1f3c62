// Bordereaux: the save that draws the code and stamps the documents, a
// document of a live bordereau never listed until its deletion, two
// workstations putting one document into two bordereaux, a failed save that
// keeps nothing, and the print of "BorderoDoc.RAV".

#include "finance/receivables/BorderoDocumentos.h"
#include "finance/receivables/TFormBorDoc.h"

#include "core/SqlHelpers.h"
#include "core/TFormL2.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "tests/support/ImpressaoRave.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Partner 60 is a representative and 61 a driver. Documents 601 ('LA', 100), 602 ('AC', 250.50)
// and 603 ('LA', 1150.50) all use collection type 2.
struct Borderos : ::testing::Test, kv::test::BancoReceber {
    Borderos()
    {
        tdb.exec("insert into par (parcod, pardes) values (60, 'VENDEDOR SESSENTA'), (61, 'MOTORISTA');"
                 "insert into rca (rcaparcod) values (60); insert into mot (motparcod) values (61);");
        Documento(601, "LA", 2, "100");
        Documento(602, "AC", 2, "250.50");
        Documento(603, "LA", 2, "1150.50");
    }
    // Shows "code:docbordcod" per document; 0 means the document is in no bordereau.
    QString Carimbos() const
    {
        return noBanco("select string_agg(doccod || ':' || docbordcod, ' ' order by doccod) from doc");
    }
    // Returns the codes the grid shows, or an empty string when the query is closed. It rewinds to
    // the first row, so later grid actions start from the top.
    QString Listados(TFormBorDoc &form) const
    {
        QStringList l;
        if (form.QueryDoc.Active())
            for (form.QueryDoc.First(); !form.QueryDoc.Eof(); form.QueryDoc.Next())
                l << form.QueryDoc.FieldByName("doccod")->AsString();
        form.QueryDoc.First();
        return l.join(u' ');
    }
    // Starts a new bordereau, ticks CheckQData and runs the selection.
    static void Novo(TFormBorDoc &form)
    {
        form.tbNovoClick(nullptr);
        form.CheckQData->SetChecked(true);
        form.bbSelClick(nullptr);
    }
};

TEST_F(Borderos, ASaveDrawsTheCodeWritesTheBordereauAndStampsItsDocuments)
{
    // Each document is passed with the status it is expected to have.
    const int codigo = kv::GravaBordero(60, QStringLiteral("ENTREGAR HOJE"), {{601, "LA"}, {602, "AC"}});
    // The returned code is the last value drawn from bordero_bordcod_seq.
    EXPECT_EQ(QString::number(codigo), noBanco("select last_value from bordero_bordcod_seq"));
    EXPECT_EQ(noBanco("select concat_ws(' ', bordsta, bordacao, bordcadusuparcod, bordrespparcod, bordobs, "
                      "bordcadhorario is not null) from bordero"),
              QStringLiteral("AA INSERÇÃO DE BORDERÔ 101 60 ENTREGAR HOJE t"));
    EXPECT_EQ(Carimbos(), QStringLiteral("601:%1 602:%1 603:0").arg(codigo));
    // Deleting keeps the bordereau row with status 'EX' and user 101 as the last one to alter it,
    // and sets every stamp back to 0.
    kv::ExcluiBordero(codigo);
    EXPECT_EQ(Carimbos(), "601:0 602:0 603:0");
    EXPECT_EQ(noBanco("select bordsta || ' ' || bordaltusuparcod from bordero"), "EX 101");
}

TEST_F(Borderos, TwoWorkstationsPuttingOneDocumentIntoTwoBordereauxTheSecondKeepsNothing)
{
    kv::test::SegundaEstacao b(*this);
    b.emB([&] {
        // B's save holds 601 until it commits.
        ASSERT_EQ(kv::ExecutaComValores(QStringLiteral("update doc set docbordcod = 77 where doccod = 601"), {}), 1);
    });
    // 603 comes first in the list, yet it ends up unstamped and no bordereau row is kept, so the
    // refusal over 601 undoes the whole save.
    const QString recusa = b.emAEnquantoBTermina([&] { kv::GravaBordero(60, {}, {{603, "LA"}, {601, "LA"}}); });
    EXPECT_EQ(recusa, "O documento 601 já está em outro borderô ou não está mais em aberto.");
    EXPECT_EQ(Carimbos(), "601:77 602:0 603:0");
    EXPECT_EQ(noBanco("select count(*) from bordero"), "0");
}

TEST_F(Borderos, TheScreenSavesListsOnlyFreeDocumentsAndDeletingFreesThem)
{
    TFormBorDoc form;
    form.Show();
    // Saving stays disabled until a new bordereau is started.
    EXPECT_FALSE(form.tbGravar->Enabled());
    Novo(form);
    EXPECT_EQ(Listados(form), "601 602 603");
    // The amount's text: "150" finds 1150.50 only.
    form.EditValorAb->SetText("150");
    form.bbSelClick(nullptr);
    EXPECT_EQ(Listados(form), "603");
    form.EditValorAb->SetText("");
    form.bbSelClick(nullptr);

    // Nothing is marked yet, so the save is refused.
    EXPECT_EQ(respondendo({"OK"}, [&] { form.tbGravarClick(nullptr); }),
              QStringList{"Selecione pelo menos um documento!"});
    form.DBEdit1->SetText("50");
    // Clicking the first column's title marks every listed row, as the totals below show.
    form.DBGrid1->OnTitleClick(form.DBGrid1->Columns(0));
    EXPECT_EQ(respondendo({"OK"}, [&] { form.tbGravarClick(nullptr); }),
              QStringList{"Código \"Funcionario\" inexistente!"});
    // Partner 61, the driver, is accepted; after the save its name shows in EditRCADes.
    form.DBEdit1->SetText("61");
    // Marked all, then one unmarked: totals of the others.
    form.QueryDoc.Locate("doccod", 603);
    // Unmarking 603 leaves 601 and 602: 2 documents, 100 + 250.50 = 350,50.
    form.DBGrid1DblClick(nullptr);
    EXPECT_EQ(form.StatusLanc->Panels(1)->Text(), "2");
    EXPECT_EQ(form.StatusLanc->Panels(3)->Text(), "350,50");
    form.tbGravarClick(nullptr);
    // After the save the form leaves insertion and shows the code, which is read back as the
    // highest bordcod.
    EXPECT_FALSE(form.Inserindo());
    const QString codigo = noBanco("select max(bordcod) from bordero");
    EXPECT_EQ(form.PanelCodigo->Caption(), " Código => " + codigo);
    EXPECT_EQ(form.EditRCADes->Text(), "MOTORISTA");
    // The grid now shows the saved bordereau's own documents.
    EXPECT_EQ(Listados(form), "601 602");

    // A new selection leaves out the documents of the live bordereau.
    Novo(form);
    // 601 and 602 belong to the live bordereau, so only 603 is offered.
    EXPECT_EQ(Listados(form), "603");
    quint16 esc = VK_ESCAPE;
    // Escape asks for confirmation; answering "&Sim" ends the insertion.
    EXPECT_EQ(respondendo({"&Sim"}, [&] { form.OnKeyDown(nullptr, esc, {}); }),
              QStringList{"Deseja realmente desistir da operação?"});
    EXPECT_FALSE(form.Inserindo());
    // The saved bordereau is loaded again by code before it is deleted.
    form.MostraBordero(codigo.toInt());
    EXPECT_EQ(respondendo({"&Sim", "OK"}, [&] { form.tbExcluirClick(nullptr); }),
              QStringList({"Tem certeza que deseja excluir esse borderô?", "Borderô excluido com sucesso!"}));
    // Deletion asks first, then confirms. The row stays with status 'EX', the grid empties, and a
    // new selection offers all three documents again.
    EXPECT_EQ(noBanco("select bordsta from bordero"), "EX");
    EXPECT_EQ(Listados(form), "");
    Novo(form);
    EXPECT_EQ(Listados(form), "601 602 603");
}

// The recipient is optional; a bordereau saved without one holds its
// documents out of every selection, so "&Buscar" must still find it for it
// to be deleted.
TEST_F(Borderos, ABordereauWithoutRecipientIsFoundAndItsDeletionFreesItsDocuments)
{
    const int comResponsavel = kv::GravaBordero(60, {}, {{601, "LA"}});
    // A recipient of 0 saves the bordereau without one.
    const int semResponsavel = kv::GravaBordero(0, QStringLiteral("SEM DESTINATARIO"), {{602, "AC"}, {603, "LA"}});
    TFormBorDoc form;
    form.Show();
    QStringList achados;
    kv::ModalScript script;
    // The search dialog's script collects the first field of every row, moves to the bordereau
    // without a recipient and chooses it with Return on the grid.
    script.with<TFormL2>([&](TFormL2 &f) {
        for (f.QueryLoc.First(); !f.QueryLoc.Eof(); f.QueryLoc.Next())
            achados << f.QueryLoc.Fields()[0]->AsString();
        ASSERT_TRUE(f.QueryLoc.Locate(QStringLiteral("bordcod"), semResponsavel));
        // Both press and release are sent, as a real keystroke would be.
        for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent tecla(tipo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(f.DBGridB, &tecla);
        }
    });
    form.tbBuscar->Click();
    // Sorted because the dialog's row order is not what is checked.
    achados.sort();
    EXPECT_EQ(achados, QStringList({QString::number(comResponsavel), QString::number(semResponsavel)}));
    EXPECT_EQ(form.PanelCodigo->Caption(), " Código => " + QString::number(semResponsavel));
    // Loading the found bordereau shows its two documents.
    EXPECT_EQ(Listados(form), "602 603");
    EXPECT_EQ(respondendo({"&Sim", "OK"}, [&] { form.tbExcluir->Click(); }),
              QStringList({"Tem certeza que deseja excluir esse borderô?", "Borderô excluido com sucesso!"}));
    // Deleting the bordereau without a recipient frees 602 and 603 only; 601 keeps its own
    // bordereau's stamp.
    EXPECT_EQ(Carimbos(), QStringLiteral("601:%1 602:0 603:0").arg(comResponsavel));
}

TEST_F(Borderos, AFailedSaveShowsItsErrorKeepsNothingAndTheMarks)
{
    // The trigger refuses any non-zero stamp on 602. The title click marks all three documents, so
    // the save fails part-way, and every stamp still being 0 shows that nothing made before the
    // failure stays.
    tdb.exec("create function falha_bord() returns trigger language plpgsql as $$ begin if new.doccod = 602 and "
             "new.docbordcod <> 0 then raise exception 'falha no borderô'; end if; return new; end $$; create trigger "
             "falha_bord before update on doc for each row execute function falha_bord()");
    TFormBorDoc form;
    form.Show();
    Novo(form);
    form.DBGrid1->OnTitleClick(form.DBGrid1->Columns(0));
    const QStringList dialogos = respondendo({"OK"}, [&] { form.tbGravarClick(nullptr); });
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_TRUE(dialogos[0].contains("falha no borderô"));
    EXPECT_EQ(Carimbos(), "601:0 602:0 603:0");
    EXPECT_EQ(noBanco("select count(*) from bordero"), "0");
    // The form stays in insertion with all 3 documents still marked, so the user can retry.
    EXPECT_TRUE(form.Inserindo());
    EXPECT_EQ(form.StatusLanc->Panels(1)->Text(), "3");
}

TEST_F(Borderos, PrintingHandsTheCountAndTheDatabaseSumToTheReport)
{
    // Company 10 gets a city, needed for the report header.
    tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
    TFormBorDoc form;
    form.Show();
    {
        kv::test::ImpressaoRave impressao;
        EXPECT_EQ(respondendo({"OK"}, [&] { form.tbImprimirClick(nullptr); }),
                  QStringList{"Nestas condições não há o que ser impresso."});
        EXPECT_TRUE(impressao.impressoes.isEmpty());
    }
    const int codigo = kv::GravaBordero(60, QStringLiteral("ROTA NORTE"), {{601, "LA"}, {603, "LA"}});
    form.MostraBordero(codigo);
    kv::test::ImpressaoRave impressao;
    form.tbImprimirClick(nullptr);
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "BorderoDoc.RAV");
    EXPECT_EQ(impressao.impressoes[0].nomes, QStringList({"rcades", "fundes", "qtdeTitulos", "valorTotal"}));
    // The report gets 2 documents and their sum read from the database: 100 + 1150.50 = 1.250,50.
    EXPECT_EQ(impressao.impressoes[0].valores, QStringList({"VENDEDOR SESSENTA", "ANA SOUZA", "2", "1.250,50"}));
    EXPECT_EQ(impressao.Faltam({"Borderô de Documentos", "VENDEDOR SESSENTA", "ANA SOUZA", "ROTA NORTE",
                                "CLIENTE CINQUENTA", "NF601", "NF603", "1.150,50", "Quantidade de títulos:",
                                "1.250,50"}),
              QStringList{});
}

} // namespace
