// The service invoice form as a user walks it: a new invoice with two
// services (one priced by unit) and three instalments saved and shown again
// as saved; a refused save keeping what was typed; an invoiced one neither
// altered nor deleted; the draft print and the municipal transmitter.

#include "invoicing/services/TFormPVServ.h"

#include "invoicing/services/ParcelasServico.h"
#include "invoicing/services/TFormPVServBusca.h"
#include "invoicing/services/TFormPVServIncluirNF.h"
#include "core/TFormExc.h"
#include "core/tests/ApoioBusca.h"
#include "platform/db/TDataSource.h"
#include "sales/orders/pv/TFormPV.h"
#include "shell/ExecutaPrograma.h"
#include "shell/RegistroTelas.h"
#include "sales/tests/ApoioRetaguardaPedido.h"
#include "core/RotinasForm.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "core/PastaPrograma.h"

#include <QCoreApplication>
#include <QImage>
#include <QFile>
#include <QPointer>
#include <QFileInfo>
#include <QTemporaryDir>
#include "invoicing/services/TFormPVServSefaz.h"
#include "platform/ui/DBGrids.h"

#include "core/GanchosImpressao.h"
#include "core/tests/ApoioSessao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ExtCtrls.h"

namespace {

class TelaNotaServico : public kv::test::SessaoTest
{
protected:
    TelaNotaServico()
    {
        // Shared data: customer 50, not blocked automatically, with its municipality and locality;
        // operation 610 enabled for company 10; payment type 72; services 1 and 2 priced 60 and
        // 40.
        tdb.exec(R"(
insert into par (parcod, pardes, parfan, parcnpjcpf) values (50, 'ABACO CONSTRUCOES', 'ABACO', '33000167000101');
insert into mun (muncod, muncodibge, mundes, munufsigla) values (2, 3509502, 'Campinas', 'SP');
insert into loc (loccod, locdes) values (7, 'CENTRO');
insert into cli (cliparcod, cliruaent, clibaient, clibloqauto, climuncodent, cliloccod) values
  (50, 'Rua A', 'Centro', 'N', 2, 7);
insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit) values
  (610, 7, 'PRESTACAO DE SERVICO', 'S', 'SE', 'SE', 'GC', 'A');
insert into eol (eolempparcod, eolopnfcod) values (10, 610);
insert into tc (tccod, tcdes, tctdoc) values (72, 'BOLETO', 'BOL');
insert into proserv (proservcod, proservdes, proservvl) values (1, 'MANUTENCAO', 60), (2, 'INSTALACAO', 40);
)");
    }

    // Fills the four item edits and adds the item. An empty string leaves that edit blank, so each
    // call gives either a value or a unit price, plus the quantity.
    void item(TFormPVServ &t, const char *servico, const char *valor, const char *unitario, const char *qtde)
    {
        t.EditProServCod->SetText(QString::fromLatin1(servico));
        t.EditVlVenda->SetText(QString::fromLatin1(valor));
        t.EditVlVendaUnit->SetText(QString::fromLatin1(unitario));
        t.EditQtde->SetText(QString::fromLatin1(qtde));
        t.AdicionaItem();
    }

    // A new invoice of customer 50 with two services of 100.00 in all and
    // three instalments, not yet saved.
    void digita(TFormPVServ &t)
    {
        // The customer comes before the operation, and each is confirmed by its exit handler. The
        // account is left empty, so a save is refused with "Informe a conta." unless a test types
        // it.
        t.tbNovoClick(nullptr);
        t.DBEditCliCod->SetText(QStringLiteral("50"));
        t.DBEditCliCodExit(nullptr);
        t.DBEditOPNFCod->SetText(QStringLiteral("610"));
        t.DBEditOPNFCodExit(nullptr);
        t.EditCentroCustoCod->SetText(QStringLiteral("4"));
        t.MemoObsServ->SetText(QStringLiteral("SERVICO NO LOCAL"));
        // Service 1 is entered by value: 60,00 with quantity 2 is stored as a total of 60.00, not
        // 120.
        item(t, "1", "60,00", "", "2");
        // Service 2 is entered twice, at 12,50 and then at 20,00 per unit. The second entry
        // replaces the first, giving 20,00 x 2 = 40.00 and a total of 100.00.
        item(t, "2", "", "12,50", "2");
        item(t, "2", "", "20,00", "2");
        t.EditPlpgNumParc->SetText(QStringLiteral("3"));
        t.EditCobCod->SetText(QStringLiteral("72"));
        t.EditDtVenc->SetText(QStringLiteral("08/04/2026"));
        // Enter in the first due date splits the 100.00 into the three instalments of payment type
        // 72.
        t.EditDtVencEnter();
    }

    QString gravado() const
    {
        // Returns one row joined by "|": the invoice count; then status:total:observation of each
        // invoice; then code=total of each item; then number=value of each instalment. With no
        // invoice only "0" remains, because concat_ws skips the null aggregates.
        return tdb.scalar(
            "select concat_ws('|', count(*), string_agg(servsta || ':' || servvltotal::numeric(10,2) || ':' || "
            "coalesce(servobs, ''), ','), (select string_agg(serviproservcod || '=' || servivltotal::numeric(10,2), "
            "',' order by serviproservcod) from servi), (select string_agg(servplpgparc || '=' || "
            "servplpgv::numeric(10,2), ',' order by servplpgparc) from servplpg)) from serv");
    }
};

TEST_F(TelaNotaServico, ANewInvoiceIsSavedAndShownAgainAsSaved)
{
    TFormPVServ tela;
    digita(tela);
    // The second entry of service 2 replaced the first: 20.00 x 2.
    EXPECT_EQ(tela.DBEditValor->Text(), QStringLiteral("100,00"));
    EXPECT_TRUE(tela.DBEditCliCod->isReadOnly());
    EXPECT_EQ(tela.lbTotal->Caption(), QStringLiteral("100,00"));
    EXPECT_EQ(tela.lbDiferenca->Caption(), QStringLiteral("0,00"));

    {
        kv::ModalScript script;
        script.press("OK");
        // The account is missing, so the save shows a message whose second line is checked, and
        // nothing is written.
        tela.tbGravarClick(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1), QStringLiteral("Informe a conta."));
    }
    EXPECT_EQ(gravado(), "0");
    EXPECT_TRUE(tela.Editando());
    // What was typed stays: the form is still editing and holds both items.
    EXPECT_EQ(tela.QServI.RecordCount(), 2);

    tela.EditContaCod->SetText(QStringLiteral("7"));
    tela.tbGravarClick(nullptr);
    ASSERT_GT(tela.Codigo(), 0);
    EXPECT_FALSE(tela.Editando());
    // The instalments split 100.00 as 33.34, 33.33 and 33.33, with the spare cent on the first.
    // The new invoice is stored with status AA.
    EXPECT_EQ(gravado(), "1|AA:100.00:SERVICO NO LOCAL|1=60.00,2=40.00|1=33.34,2=33.33,3=33.33");

    // A fresh form that loads the invoice by its code shows it as saved and allows alteration.
    TFormPVServ outra;
    outra.CarregaNota(tela.Codigo());
    EXPECT_EQ(outra.EditCliDes->Text(), QStringLiteral("ABACO CONSTRUCOES"));
    EXPECT_EQ(outra.DBEditValor->Text(), QStringLiteral("100,00"));
    EXPECT_EQ(outra.QServI.RecordCount(), 2);
    EXPECT_EQ(outra.QServPlpg.RecordCount(), 3);
    EXPECT_EQ(outra.lbTotal->Caption(), QStringLiteral("100,00"));
    EXPECT_EQ(outra.MemoObsServ->Text(), QStringLiteral("SERVICO NO LOCAL"));
    EXPECT_TRUE(outra.tbAlterar->isEnabled());
}

TEST_F(TelaNotaServico, AnInvoicedInvoiceIsNeitherAlteredNorDeleted)
{
    TFormPVServ tela;
    digita(tela);
    tela.EditContaCod->SetText(QStringLiteral("7"));
    tela.tbGravarClick(nullptr);
    // The invoice is marked invoiced directly in the database, then reloaded so the buttons follow
    // the new status.
    tdb.exec(QStringLiteral("update serv set servsta = 'FT' where servcod = %1").arg(tela.Codigo()));
    tela.CarregaNota(tela.Codigo());
    EXPECT_FALSE(tela.tbAlterar->isEnabled());
    // Calling the handler anyway does not start editing.
    tela.tbAlterarClick(nullptr);
    EXPECT_FALSE(tela.Editando());
    kv::ModalScript script;
    script.press("OK");
    tela.tbExcluirClick(nullptr);
    // Deletion is refused with a message, and the row stays invoiced.
    EXPECT_EQ(script.last().text.section('\n', 1), QStringLiteral("Pedido já foi Faturado."));
    EXPECT_EQ(tdb.scalar("select servsta from serv"), "FT");
}

TEST_F(TelaNotaServico, TheDraftPrintNamesTheInvoice)
{
    QStringList impressos;
    // The hook records the report name and its parameters instead of printing.
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &, const QString &) {
        impressos << r + u' ' + p;
    };
    TFormPVServ tela;
    {
        kv::ModalScript script;
        script.press("OK");
        // With no invoice loaded, the print is refused.
        tela.ToolButton5Click(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1), QStringLiteral("Busque uma Nota de Serviço!"));
    }
    digita(tela);
    {
        kv::ModalScript script;
        script.press("OK");
        // An invoice still being typed is refused as well.
        tela.ToolButton5Click(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1),
                  QStringLiteral("É necessário gravar os dados antes de imprimir."));
    }
    tela.EditContaCod->SetText(QStringLiteral("7"));
    tela.tbGravarClick(nullptr);
    tela.ToolButton5Click(nullptr);
    // Once saved, the two-copy draft report is printed once, with the invoice's code as its
    // parameter.
    EXPECT_EQ(impressos, QStringList{QStringLiteral("th_rascunho_nfserv_2vias P_SERVCOD=%1").arg(tela.Codigo())});
    // Emptied so the hook does not outlive this test.
    kv::ExecutaRelatorioJasperHook = {};
}

// Leaving while typing: Cancel stays, a save refused stays on what was
// typed, No drops it.
TEST_F(TelaNotaServico, LeavingWhileTyping)
{
    // Allocated on the heap because declining to save closes and deletes the form; the QPointer
    // becomes null once it is gone.
    auto *tela = new TFormPVServ;
    QPointer<TFormPVServ> viva(tela);
    tela->Show();
    digita(*tela);
    {
        kv::ModalScript script;
        script.press("&Cancelar");
        // Close asks whether to save, and Cancel keeps the form open and editing.
        tela->Close();
    }
    EXPECT_TRUE(tela->isVisible());
    EXPECT_TRUE(tela->Editando());
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        // Sim tries to save, the missing account refuses it, and the form stays open with both
        // items.
        tela->Close();
        EXPECT_EQ(script.last().text.section('\n', 1), QStringLiteral("Informe a conta."));
    }
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(tela->QServI.RecordCount(), 2);
    {
        kv::ModalScript script;
        script.press("&Não");
        tela->Close();
    }
    // Delivers the pending deletion so that the QPointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viva.isNull());
    // Nothing was saved at any point.
    EXPECT_EQ(tdb.scalar("select count(*) from serv"), "0");
}

// Deleting instalment 2 of three through its column renumbers the rest and
// splits the total again.
TEST_F(TelaNotaServico, AnInstalmentDeletedThroughItsColumn)
{
    TFormPVServ tela;
    digita(tela);
    // The delete column is the grid's last one.
    TColumn *excluir = tela.DBGridServPlpg->Columns(tela.DBGridServPlpg->ColumnCount() - 1);
    // The column is drawn as a button with a red " X " on each row.
    {
        const QImage img = tela.DBGridServPlpg->viewport()->grab().toImage();
        int vermelhos = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Counts strongly red pixels (red over 150, green and blue under 100) to show that
                // the " X " is drawn.
                vermelhos += c.red() > 150 && c.green() < 100 && c.blue() < 100;
            }
        EXPECT_GT(vermelhos, 0);
    }
    // The second instalment becomes current before the click.
    tela.QServPlpg.SetRecNo(2);
    {
        kv::ModalScript script;
        script.press("&Não");
        // Declining the confirmation keeps all three instalments.
        tela.DBGridServPlpgCellClick(excluir);
    }
    EXPECT_EQ(tela.QServPlpg.RecordCount(), 3);
    {
        kv::ModalScript script;
        script.press("&Sim");
        tela.DBGridServPlpgCellClick(excluir);
    }
    QStringList parcelas;
    for (tela.QServPlpg.First(); !tela.QServPlpg.Eof(); tela.QServPlpg.Next())
        parcelas << tela.QServPlpg.FieldByName(QStringLiteral("servplpgparc"))->AsString() + u'=' +
                        tela.QServPlpg.FieldByName(QStringLiteral("servplpgv"))->AsDecimal().toString(2);
    // After the confirmed deletion, the remaining two are numbered 1 and 2 and 100.00 is split
    // again as 50.00 each, so the difference stays at zero.
    EXPECT_EQ(parcelas, (QStringList{QStringLiteral("1=50.00"), QStringLiteral("2=50.00")}));
    EXPECT_EQ(tela.lbDiferenca->Caption(), QStringLiteral("0,00"));
}

// The customer chosen in the search is loaded as one typed.
TEST_F(TelaNotaServico, TheCustomerChosenInTheSearch)
{
    TFormPVServ tela;
    tela.tbNovoClick(nullptr);
    kv::ModalScript script;
    // The search answers by choosing the row whose cod_cli is 50.
    script.answer(apoiobusca::escolhe(QStringLiteral("cod_cli"), 50));
    tela.bbCliClick(tela.bbCli);
    EXPECT_EQ(tela.DBEditCliCod->Text(), QStringLiteral("50"));
    EXPECT_EQ(tela.EditFantDes->Text(), QStringLiteral("ABACO"));
    // The customer is loaded as a typed code would be, with the CNPJ shown formatted.
    EXPECT_EQ(tela.EditCNPJCPFDes->Text(), QStringLiteral("33.000.167/0001-01"));
}

// A second entry of a service offers the item for alteration or deletion.
TEST_F(TelaNotaServico, ASecondEntryOfAServiceAltersOrDeletesTheItem)
{
    TFormPVServ tela;
    digita(tela);
    {
        kv::ModalScript script;
        script.press("&Alterar");
        tela.EditProServCod->SetText(QStringLiteral("2"));
        // Service 2 is already an item, so leaving its code asks what to do. Alterar puts the item
        // back into the edits, and no scripted button is left unused.
        tela.EditProServCodExit(nullptr);
        EXPECT_EQ(script.remaining(), 0);
    }
    // The value edit shows the item's total, 40,00 (20,00 x 2), not its unit price.
    EXPECT_EQ(tela.EditVlVenda->Text(), QStringLiteral("40,00"));
    EXPECT_EQ(tela.EditQtde->Text(), QStringLiteral("2"));
    {
        kv::ModalScript script;
        script.press("&Excluir").press("&Sim");
        tela.EditProServCod->SetText(QStringLiteral("1"));
        // Service 1 is chosen for deletion, and Sim confirms it.
        tela.EditProServCodExit(nullptr);
    }
    EXPECT_EQ(tela.QServI.RecordCount(), 1);
    EXPECT_EQ(tela.DBEditValor->Text(), QStringLiteral("40,00"));
    // Only service 2's 40,00 remains while the instalments still sum to 100,00, so the difference
    // is 40 - 100 = -60,00. The code edit is emptied.
    EXPECT_EQ(tela.lbDiferenca->Caption(), QStringLiteral("-60,00"));
    EXPECT_TRUE(tela.EditProServCod->Text().isEmpty());
}

// Found again through the search, with its services and instalments.
TEST_F(TelaNotaServico, TheSavedInvoiceIsFoundThroughTheSearch)
{
    int codigo = 0;
    {
        // The first form lives in its own scope and is destroyed before the search runs in a
        // second form.
        TFormPVServ tela;
        digita(tela);
        tela.EditContaCod->SetText(QStringLiteral("7"));
        tela.tbGravarClick(nullptr);
        codigo = tela.Codigo();
    }
    TFormPVServ tela;
    {
        kv::ModalScript script;
        // Inside the search, Selecionar fills the grid and the double click chooses its current
        // row, which brings that invoice back.
        script.with<TFormPVServBusca>([](TFormPVServBusca &b) {
            b.Selecionar();
            b.DBGridBDblClick(b.DBGridB);
        });
        tela.tbBuscarClick(nullptr);
    }
    EXPECT_EQ(tela.Codigo(), codigo);
    EXPECT_EQ(tela.QServI.RecordCount(), 2);
    EXPECT_EQ(tela.QServPlpg.RecordCount(), 3);
    EXPECT_EQ(tela.DBEditValor->Text(), QStringLiteral("100,00"));
    EXPECT_EQ(tela.lbDiferenca->Caption(), QStringLiteral("0,00"));
}

// A blocked customer is refused with the analysis shown; one configured to
// buy with pending debts is accepted after the question.
TEST_F(TelaNotaServico, BlockedCustomers)
{
    // Customer 50 gets the automatic block and an open document of type CRC and status DD, due
    // today.
    tdb.exec("update cli set clibloqauto = 'S' where cliparcod = 50;"
             "insert into doc (docempparcod, doccod, docdevparcod, doctipo, docsta, docdvenc, docv) values "
             "(10, 1, 50, 'CRC', 'DD', current_date, 10)");
    QList<int> analisados;
    const auto anterior = TFormPV::AbrirAnaliseCliente;
    // The customer analysis screen is replaced by a recorder, and the original is restored at the
    // end.
    TFormPV::AbrirAnaliseCliente = [&analisados](int cliente) { analisados << cliente; };
    TFormPVServ tela;
    tela.tbNovoClick(nullptr);
    {
        kv::ModalScript script;
        script.press("OK");
        tela.DBEditCliCod->SetText(QStringLiteral("50"));
        tela.DBEditCliCodExit(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1),
                  QStringLiteral("Lançamento de Serviços bloqueado automaticamente devido devolução de cheque. "
                                 "Verifique a movimentação do cliente."));
    }
    // The refused code is emptied, and the analysis opens once, for customer 50.
    EXPECT_TRUE(tela.DBEditCliCod->Text().isEmpty());
    EXPECT_EQ(analisados, QList<int>{50});

    // With negotiation allowed, the same customer prompts a question instead of a refusal, and Sim
    // loads it.
    tdb.exec("update cli set clinegociacao = 'S' where cliparcod = 50");
    {
        kv::ModalScript script;
        script.press("&Sim");
        tela.DBEditCliCod->SetText(QStringLiteral("50"));
        tela.DBEditCliCodExit(nullptr);
    }
    EXPECT_EQ(tela.EditCliDes->Text(), QStringLiteral("ABACO CONSTRUCOES"));
    TFormPV::AbrirAnaliseCliente = anterior;
}

// The goods invoices chosen in the inclusion screen are saved as referenced;
// one removed from the list is released.
TEST_F(TelaNotaServico, ReferencedGoodsInvoices)
{
    // Two invoiced goods invoices of company 10 for customer 50, each with an NF-e protocol, are
    // the candidates for reference.
    tdb.exec(R"(
insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta) values
  (5, 1, 'VENDA', 'S', 'VE', 'NF', 'GC');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nftipoemissao, nfsta, nfdtemi, nfvl) values
  (1, 10, 50, 501, '1', 5, 'P', 'FT', '2026-03-02', 10), (2, 10, 50, 502, '1', 5, 'P', 'FT', '2026-03-02', 10);
insert into nfe (nfenfcod, nfe_infprot_nprot) values (1, '1'), (2, '2');
)");
    TFormPVServ tela;
    digita(tela);
    tela.EditContaCod->SetText(QStringLiteral("7"));
    {
        kv::ModalScript script;
        // In the inclusion screen, the date filter is checked and the list selected, then every
        // row is marked with "X" and included.
        script.with<TFormPVServIncluirNF>([](TFormPVServIncluirNF &i) {
            i.CheckQData->SetChecked(true);
            i.bbSelecionarClick(nullptr);
            TQuery &q = i.QueryNFIncluir;
            for (q.First(); !q.Eof(); q.Next()) {
                q.Edit();
                q.FieldByName(QStringLiteral("check"))->SetAsString(QStringLiteral("X"));
                q.Post();
            }
            i.bbIncluirItemClick(nullptr);
        });
        tela.bbIncluirNotasClick(nullptr);
    }
    EXPECT_EQ(tela.QueryNF.RecordCount(), 2);
    // Saving links each listed goods invoice to the service invoice through nfservcod.
    tela.tbGravarClick(nullptr);
    const QString codigo = QString::number(tela.Codigo());
    EXPECT_EQ(tdb.scalar("select string_agg(nfcod || ':' || coalesce(nfservcod::text, '-'), ',' order by nfcod) "
                         "from nf"),
              "1:" + codigo + ",2:" + codigo);
    EXPECT_EQ(tela.QueryNF.RecordCount(), 2);

    tela.tbAlterarClick(nullptr);
    tela.QueryNF.First();
    {
        kv::ModalScript script;
        script.press("&Sim");
        // With the first row current, the double click and Sim remove it from the list. After the
        // save its nfservcod is null, shown as "-".
        tela.DBGridNotasDblClick(nullptr);
    }
    tela.tbGravarClick(nullptr);
    EXPECT_EQ(tdb.scalar("select string_agg(nfcod || ':' || coalesce(nfservcod::text, '-'), ',' order by nfcod) "
                         "from nf"),
              "1:-,2:" + codigo);
}

// An open invoice goes to the deletion dialog with its row.
TEST_F(TelaNotaServico, DeletingAnOpenInvoiceOpensTheDeletionDialog)
{
    TFormPVServ tela;
    digita(tela);
    tela.EditContaCod->SetText(QStringLiteral("7"));
    tela.tbGravarClick(nullptr);
    QString origem;
    int codigo = 0;
    {
        kv::ModalScript script;
        // Sim confirms the deletion. The dialog is then inspected and closed with done(0) before
        // it deletes anything.
        script.press("&Sim").with<TFormExc>([&](TFormExc &d) {
            origem = d.Origem;
            codigo = d.Fonte->DataSet()->FieldByName(QStringLiteral("servcod"))->AsInteger();
            d.done(0);
        });
        tela.tbExcluirClick(nullptr);
    }
    // The dialog receives the origin name and a data source positioned on this invoice.
    EXPECT_EQ(origem, QStringLiteral("formpvserv"));
    EXPECT_EQ(codigo, tela.Codigo());
}

// The server refuses an operation without numbering and nothing changes;
// with numbering the invoice is invoiced. The NF-e button opens the screen
// of this invoice.
TEST_F(TelaNotaServico, InvoicingThroughTheServerAndTheNFeScreen)
{
    TFormPVServ tela;
    digita(tela);
    tela.EditContaCod->SetText(QStringLiteral("7"));
    tela.tbGravarClick(nullptr);
    ASSERT_TRUE(tela.tbFaturar->isEnabled());
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        // Sim confirms invoicing, and OK dismisses the result message.
        tela.tbFaturarClick(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1),
                  QStringLiteral("Erro no Faturamento da Nota de Serviço %1 - A operação 610 não tem numeração de "
                                 "notas fiscais na empresa 10.")
                      .arg(tela.Codigo()));
    }
    // The server's refusal leaves the invoice with status AA.
    EXPECT_EQ(tdb.scalar("select servsta from serv"), "AA");

    // Gives the operation numbering: layout 43, sequence 900 and series S for company 10, linked
    // to operation 610.
    tdb.exec("insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 43, 900, 'S');"
             "update eol set eollaycod = 43");
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        tela.tbFaturarClick(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1), QStringLiteral("Serviço Faturado com Sucesso."));
    }
    EXPECT_EQ(tdb.scalar("select servsta from serv"), "FT");
    // The status edit follows without a reload.
    EXPECT_EQ(tela.EditStatus->Text(), QStringLiteral("FT"));
    tdb.exec("update nfeserv set nfeserv_infprot_nprot = '135260000000042'");
    tela.CarregaNota(tela.Codigo());
    // Looked up by object name; the protocol stored in nfeserv appears after the reload.
    auto *protocolo = tela.findChild<TEdit *>(QStringLiteral("EditProtocolo"));
    ASSERT_NE(protocolo, nullptr);
    EXPECT_EQ(protocolo->Text(), QStringLiteral("135260000000042"));

    int aberta = 0;
    {
        kv::ModalScript script;
        // The NF-e screen opens modally with this invoice's code and is closed at once.
        script.with<TFormPVServSefaz>([&aberta](TFormPVServSefaz &s) {
            aberta = s.Codigo;
            s.done(0);
        });
        tela.tbEnviarClick(nullptr);
    }
    EXPECT_EQ(aberta, tela.Codigo());
}

// The municipal transmitter of the company's state: the Federal
// District's own, another for the rest.
TEST_F(TelaNotaServico, TheMunicipalTransmitterOfTheCompanysState)
{
    QTemporaryDir pasta;
    // A temporary odbc.ini, made current through ODBCINI, along with the alias and a temporary
    // program folder, is set up before the clicks. The hook records the started program's file
    // name instead of starting it.
    QFile ini(pasta.filePath(QStringLiteral("odbc.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[KelvoraServicos]\nDatabase=kelvora_db\nServername=srv01\nUID=operador\nPassword=s3nha\n");
    ini.close();
    const QByteArray odbcAnterior = qgetenv("ODBCINI");
    qputenv("ODBCINI", ini.fileName().toUtf8());
    database.AliasName = QStringLiteral("KelvoraServicos");
    kv::DefinePastaPrograma(pasta.path());
    QStringList programas;
    kv::IniciaProcessoHook = [&programas](const QString &caminho, const QStringList &) {
        programas << QFileInfo(caminho).fileName();
    };
    // Company 10 is not yet in the Federal District, so this click starts kelvora-nfsex.
    TFormPVServ(nullptr).tbNFse40Click(nullptr);
    // Company 10 now sits in a DF municipality, so a new form's button starts kelvora-nfse.
    tdb.exec("insert into mun (muncod, muncodibge, mundes, munufsigla) values (3, 5300108, 'Brasília', 'DF');"
             "insert into par (parcod, pardes, parmuncod) values (10, 'KELVORA', 3) "
             "on conflict (parcod) do update set parmuncod = 3");
    TFormPVServ df;
    EXPECT_EQ(df.tbNFse40->Caption(), QStringLiteral("NFSe 4.0"));
    df.tbNFse40Click(nullptr);
    EXPECT_EQ(programas, (QStringList{QStringLiteral("kelvora-nfsex"), QStringLiteral("kelvora-nfse")}));
    kv::IniciaProcessoHook = {};
    kv::DefinePastaPrograma(QString());
    // A null value means ODBCINI was unset before, so it is removed rather than set to an empty
    // value.
    if (odbcAnterior.isNull())
        qunsetenv("ODBCINI");
    else
        qputenv("ODBCINI", odbcAnterior);
}

// Payment type and plan need the customer; their searches offer the
// customer's own types with the company's bank slips, and the plans within
// the customer's term with those assigned to it; a bank slip tells its
// minimum value. The vehicle is found by its code; "+" opens the customer
// register.
TEST_F(TelaNotaServico, PaymentTypePlanVehicleAndCustomerRegister)
{
    // Type 73 is a bank slip of company 10 and type 74 a cheque of company 20. Customer 50 has
    // type 72 of its own, a bank slip fee of 2.5 and a 30-day term. Plan 3 is assigned to the
    // customer; plans 4 and 5 are available, plan 5 with a 60-day average; plan 6 is of type E.
    tdb.exec(R"(
update tc set tccom = 'S' where tccod = 72;
insert into tc (tccod, tcdes, tctdoc, tccom) values (73, 'BOLETO BANCARIO', 'BO', 'S'), (74, 'CHEQUE', 'CH', 'S');
insert into tbe (tbeempparcod, tbetccod) values (10, 73), (20, 74);
insert into clitc (clitccliparcod, clitctccod, clitcseq) values (50, 72, 1);
update cli set clidespbol = 2.5, clipz = 30 where cliparcod = 50;
insert into plpg (plpgcod, plpgdes, plpgdisp, plpgtipo, plpgpzmedio, plpgnumparc) values
  (3, '30/60/90', 'N', 'N', 60, 3), (4, 'A VISTA', 'S', 'N', 0, 1), (5, '60 DIAS', 'S', 'N', 60, 1),
  (6, 'ESPECIAL', 'S', 'E', 0, 1);
insert into cliplpg (cliplpgcliparcod, cliplpgplpgcod) values (50, 3);
insert into vei (veicod, veides) values (5, 'CAMINHAO BAU');
)");
    TFormPVServ tela;
    kv::test::showActive(&tela);
    tela.tbNovoClick(nullptr);
    // Without a customer, both searches only show a message.
    for (TBitBtn *botao : {tela.bbTC, tela.bbPlPg}) {
        kv::ModalScript script;
        script.press("OK");
        botao->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), QStringLiteral("Selecione o Cliente"));
    }
    tela.DBEditCliCod->SetText(QStringLiteral("50"));
    tela.DBEditCliCodExit(nullptr);
    // Loading the customer fills in its own payment type 72.
    EXPECT_EQ(tela.EditTCDes->Text(), QStringLiteral("BOLETO"));

    QStringList tipos = kv::test::LinhasDaBusca(tela.bbTC, 2);
    tipos.sort();
    // The list holds the customer's 72 and the company's bank slip 73, but not 74, which belongs
    // to company 20.
    EXPECT_EQ(tipos, (QStringList{QStringLiteral("72/BOLETO"), QStringLiteral("73/BOLETO BANCARIO")}));
    QStringList planos = kv::test::LinhasDaBusca(tela.bbPlPg, 1);
    planos.sort();
    // The list holds plan 3 as assigned and plan 4 within the 30-day term; plan 5's 60 days exceed
    // the term and plan 6 is of another type.
    EXPECT_EQ(planos, (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
    {
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("Codigo"), 3));
        tela.bbPlPg->Click();
        EXPECT_EQ(script.shown().size(), 1u); // the search, and no minimum without a bank slip
    }
    EXPECT_EQ(tela.EditPlPgDes->Text(), QStringLiteral("30/60/90"));
    {
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("Codigo"), 73)).press("OK");
        tela.bbTC->Click();
        ASSERT_EQ(script.shown().size(), 2u);
        // With plan 3 chosen and bank slip 73 picked, the minimum shown is 07,50.
        EXPECT_EQ(corpo(script.last()), QStringLiteral("Valor mínimo para boleto: 07,50"));
    }
    EXPECT_EQ(tela.DBEditTCCod->Text(), QStringLiteral("73"));

    tela.DBEditVeiCod->setFocus();
    tela.DBEditVeiCod->SetText(QStringLiteral("5"));
    // Moving the focus out of the vehicle code, with events processed, looks the vehicle up.
    tela.DBEdit7->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(tela.EditVeiDes->Text(), QStringLiteral("CAMINHAO BAU"));

    int clientes = 0;
    // TFormCli is registered with a counter so that the "+" button's opening can be counted; the
    // registry is emptied afterwards.
    kv::RegistraTela(QStringLiteral("TFormCli"),
                     kv::Tela{[&](const QVariant &) { ++clientes; }, [] { return false; }});
    tela.sbCli->Click();
    EXPECT_EQ(clientes, 1);
    kv::LimpaRegistroTelas();
}

// In the Federal District each service carries its CNAE, service-list item
// and municipal taxation code; the items offered follow the CNAE typed,
// whatever it holds. Elsewhere the three are not shown.
TEST_F(TelaNotaServico, ServiceTaxCodesOfTheFederalDistrict)
{
    {
        TFormPVServ fora;
        // With the company outside DF, the CNAE edit and the municipal taxation button are hidden.
        EXPECT_TRUE(fora.EditCNAECod->isHidden());
        EXPECT_TRUE(fora.bbTribMun->isHidden());
    }
    tdb.exec(R"(
insert into mun (muncod, muncodibge, mundes, munufsigla) values (3, 5300108, 'Brasília', 'DF');
insert into par (parcod, pardes, parmuncod) values (10, 'KELVORA', 3) on conflict (parcod) do update set parmuncod = 3;
insert into cnae (cnaecod, cnaedes) values ('6201501', 'DESENVOLVIMENTO DE PROGRAMAS');
insert into itemlistaserv (itemlistaservcod, itemlistaservdes, itemlistaservcnaecod) values
  ('1.01', 'ANALISE DE SISTEMAS', '6201501'), ('1.02', 'PROGRAMACAO', '6202300');
insert into tribmun (tribmuncod, tribmundes) values ('0101', 'SERVICOS DE INFORMATICA');
)");
    TFormPVServ tela;
    EXPECT_FALSE(tela.EditCNAECod->isHidden());
    digita(tela);
    QStringList itens = kv::test::LinhasDaBusca(tela.bbLC, 1);
    itens.sort();
    // With no CNAE typed, every service-list item is offered.
    EXPECT_EQ(itens, (QStringList{QStringLiteral("1.01"), QStringLiteral("1.02")}));
    tela.EditCNAECod->SetText(QStringLiteral("6201501"));
    // CNAE 6201501 narrows the list to 1.01, since 1.02 belongs to 6202300.
    EXPECT_EQ(kv::test::LinhasDaBusca(tela.bbLC, 1), QStringList{QStringLiteral("1.01")});
    // A CNAE holding quotes is matched as plain text; no item has it, so the search shows its
    // empty-list message.
    tela.EditCNAECod->SetText(QStringLiteral("x' or '1'='1"));
    {
        kv::ModalScript script;
        script.press("OK");
        tela.bbLC->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), QStringLiteral("Listagem vazia!"));
    }

    tela.EditCNAECod->SetText(QStringLiteral("6201501"));
    tela.EditLCCod->SetText(QStringLiteral("1.01"));
    tela.EditTribMunCod->SetText(QStringLiteral("0101"));
    item(tela, "1", "60,00", "", "2");
    EXPECT_TRUE(tela.EditCNAECod->Text().isEmpty());
    tela.EditContaCod->SetText(QStringLiteral("7"));
    tela.tbGravarClick(nullptr);
    ASSERT_GT(tela.Codigo(), 0);
    EXPECT_EQ(tdb.scalar("select string_agg(serviproservcod || ':' || coalesce(trim(servicnae), '') || '/' || "
                         "coalesce(servicoditemlistaserv, '') || '/' || coalesce(trim(servicodtribmun), ''), ',' "
                         "order by serviproservcod) from servi"),
              "1:6201501/1.01/0101,2://");

    // Altering the service brings its codes back into the edits.
    tela.tbAlterarClick(nullptr);
    // Altering service 1 asks what to do, and Alterar brings its list item and taxation code back.
    tela.EditProServCod->SetText(QStringLiteral("1"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Alterar"));
        tela.EditProServCodExit(nullptr);
    }
    EXPECT_EQ(tela.EditLCCod->Text(), QStringLiteral("1.01"));
    EXPECT_EQ(tela.EditTribMunCod->Text(), QStringLiteral("0101"));
}

// The keyboard as a user types: Enter in the quantity adds the item and
// Enter in the first due date generates the instalments (the form's Enter
// to the next field leaves both alone); the edit with the focus is
// highlighted; the status bar counts the items; the observation tab tells
// a stored observation; the total's Enter checks customer and operation;
// the access key is typed only for an incoming operation; Esc closes.
TEST_F(TelaNotaServico, KeysColoursStatusBarAndObservationTab)
{
    // Operation 611 is incoming (E), and service 3 is priced at 10.
    tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit) "
             "values (611, 7, 'SERVICO TOMADO', 'E', 'SE', 'SE', 'GC', 'A');"
             "insert into eol (eolempparcod, eolopnfcod) values (10, 611);"
             "insert into proserv (proservcod, proservdes, proservvl) values (3, 'VISITA', 10)");
    auto *tela = new TFormPVServ;
    QPointer<TFormPVServ> viva(tela);
    kv::test::showActive(tela);
    tela->tbNovoClick(nullptr);
    {
        kv::ModalScript script;
        script.press("OK");
        QChar enter(u'\r');
        // Enter in the total before any customer is typed is refused with one message.
        tela->DBEditValorKeyPress(nullptr, enter);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), QStringLiteral("Informe o Cliente."));
    }
    digita(*tela);
    // Panel 2 counts the items: 2 after digita.
    EXPECT_EQ(tela->StatusBar1->Panels(2)->Text(), QStringLiteral("2"));
    EXPECT_EQ(tela->TabObservacao->Caption(), QStringLiteral("Observação"));

    kv::test::showActive(tela);
    tela->PageControl1->SetActivePageIndex(1);
    // The focus is moved with events processed so that the enter and exit handlers run as they
    // would for a user.
    tela->EditServIObs->setFocus();
    QCoreApplication::processEvents();
    tela->EditProServCod->SetText(QStringLiteral("3"));
    tela->EditVlVenda->SetText(QStringLiteral("10,00"));
    tela->EditQtde->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(tela->EditQtde->hasFocus());
    EXPECT_EQ(tela->EditQtde->Color(), kv::CorCampoFocado);
    tela->EditQtde->Clear();
    kv::test::type(QStringLiteral("1"));
    // Enter in the quantity adds service 3: 100,00 + 10,00 = 110,00, making three items.
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(tela->DBEditValor->Text(), QStringLiteral("110,00"));
    EXPECT_EQ(tela->StatusBar1->Panels(2)->Text(), QStringLiteral("3"));
    tela->EditPlpgNumParc->SetText(QStringLiteral("2"));
    tela->EditCobCod->SetText(QStringLiteral("72"));
    tela->EditDtVenc->setFocus();
    QCoreApplication::processEvents();
    // The highlight is dropped once the quantity loses the focus.
    EXPECT_EQ(tela->EditQtde->Color(), clWhite);
    tela->EditDtVenc->SetText(QStringLiteral("08/04/2026"));
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Enter in the due date splits 110,00 into two instalments with no difference left.
    EXPECT_EQ(tela->QServPlpg.RecordCount(), 2);
    EXPECT_EQ(tela->lbDiferenca->Caption(), QStringLiteral("0,00"));

    TEdit *chave = tela->findChild<TEdit *>(QStringLiteral("EditChave"));
    ASSERT_NE(chave, nullptr);
    EXPECT_TRUE(chave->isReadOnly());
    tela->DBEditOPNFCod->SetText(QStringLiteral("611"));
    tela->DBEditOPNFCodExit(nullptr);
    // Incoming operation 611 makes the access key editable, and outgoing 610 makes it read-only
    // again.
    EXPECT_FALSE(chave->isReadOnly());
    tela->DBEditOPNFCod->SetText(QStringLiteral("610"));
    tela->DBEditOPNFCodExit(nullptr);
    EXPECT_TRUE(chave->isReadOnly());

    tela->EditContaCod->SetText(QStringLiteral("7"));
    tela->tbGravarClick(nullptr);
    ASSERT_FALSE(tela->Editando());
    // After the save, the tab caption names the stored observation.
    EXPECT_EQ(tela->TabObservacao->Caption(), QStringLiteral("Observação - NOVA OBSERVAÇÃO"));

    tela->tbAlterarClick(nullptr);
    {
        kv::ModalScript script;
        script.press("&Cancelar");
        // Esc while altering asks whether to save, and Cancel keeps the form open.
        kv::test::key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), QStringLiteral("Deseja salvar alterações antes de sair?"));
    }
    EXPECT_TRUE(tela->isVisible());
    {
        kv::ModalScript script;
        script.press("&Não");
        // Não closes the form, and it deletes itself.
        kv::test::key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viva.isNull());
}

// Leaving the item group empties what was typed of an item, and leaving
// the negotiation empties its four edits; a value left empty after a
// service is 0; a double click on the items grid offers that item again.
TEST_F(TelaNotaServico, ItemAndNegotiationGroupsAndTheItemsGrid)
{
    TFormPVServ tela;
    kv::test::showActive(&tela);
    digita(tela);
    // The focus moves through the item group's edits with events processed, so the group's enter
    // and exit handlers run.
    tela.PageControl1->SetActivePageIndex(1);
    tela.EditServIObs->setFocus();
    QCoreApplication::processEvents();
    tela.EditProServCod->SetText(QStringLiteral("1"));
    tela.EditVlVenda->setFocus();
    QCoreApplication::processEvents();
    tela.EditQtde->setFocus();
    QCoreApplication::processEvents();
    // A value left empty after service 1 becomes 0.
    EXPECT_EQ(tela.EditVlVenda->Text(), QStringLiteral("0"));
    tela.EditServIObs->SetText(QStringLiteral("PARCIAL"));

    tela.EditPlpgNumParc->setFocus();
    // When the focus leaves the item group, the code, value and observation edits are emptied.
    QCoreApplication::processEvents();
    for (TEdit *e : {tela.EditProServCod, tela.EditVlVenda, tela.EditServIObs})
        EXPECT_TRUE(e->Text().isEmpty()) << e->objectName().toStdString();
    tela.EditPlpgNumParc->SetText(QStringLiteral("2"));
    tela.EditCobCod->SetText(QStringLiteral("72"));
    tela.DBGrid2->setFocus();
    // When the focus leaves the negotiation, its edits are emptied, but the three instalments from
    // digita remain.
    QCoreApplication::processEvents();
    EXPECT_TRUE(tela.EditPlpgNumParc->Text().isEmpty());
    EXPECT_TRUE(tela.EditCobCod->Text().isEmpty());
    EXPECT_EQ(tela.QServPlpg.RecordCount(), 3);

    ASSERT_TRUE(tela.QServI.Locate(QStringLiteral("serviproservcod"), 2));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Excluir")).press(QStringLiteral("&Sim"));
        // A double click on the grid with service 2 current offers that item; Excluir and Sim
        // delete it, leaving 60,00.
        tela.DBGrid2DblClick();
    }
    EXPECT_EQ(tela.QServI.RecordCount(), 1);
    EXPECT_EQ(tela.DBEditValor->Text(), QStringLiteral("60,00"));
}

// Providers are suppliers: by code only an active one is taken (an inactive
// supplier or a partner who supplies nothing opens the search), and the
// search lists the active suppliers.
TEST_F(TelaNotaServico, TheProviderIsAnActiveSupplier)
{
    // Partner 60 is an active supplier and 61 an inactive one; partner 50 is a customer only.
    tdb.exec(R"(
insert into par (parcod, pardes, parcnpjcpf, parsit) values (60, 'PRESTADORA ALFA', '11222333000181', 'A'),
  (61, 'PRESTADORA INATIVA', '11222333000262', 'I');
insert into forn (forparcod) values (60), (61);
)");
    TFormPVServ tela;
    kv::test::showActive(&tela);
    tela.tbNovoClick(nullptr);
    tela.PageControl1->SetActivePageIndex(1);
    const struct {
        const char *codigo;
        const char *descricao;
        bool busca;
    } casos[] = {{"60", "PRESTADORA ALFA", false}, {"61", "", true}, {"50", "", true}};
    for (const auto &c : casos) {
        bool abriu = false;
        // The search of the previous case took the window's activation.
        kv::test::showActive(&tela);
        tela.EditPrestCod->setFocus();
        QCoreApplication::processEvents();
        {
            kv::ModalScript script;
            // If the search opens, it is only noted and then cancelled.
            script.answer(apoiobusca::olhaECancela([&](kv::FormBusca &) { abriu = true; }));
            tela.EditPrestCod->SetText(QString::fromLatin1(c.codigo));
            // Moving the focus to the area runs the provider code's exit check.
            tela.EditArea->setFocus();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(abriu, c.busca) << c.codigo;
        EXPECT_EQ(tela.EditPrestDes->Text(), QString::fromLatin1(c.descricao)) << c.codigo;
    }

    QStringList titulos;
    {
        kv::ModalScript script;
        script.answer(apoiobusca::olhaECancela([&](kv::FormBusca &f) {
            for (int i = 0; i < f.DBGridB->ColumnCount(); ++i)
                titulos << f.DBGridB->Columns(i)->Title()->Caption().toUpper();
        }));
        tela.bbPrest->Click();
    }
    EXPECT_EQ(titulos.mid(0, 3), (QStringList{QStringLiteral("PRESTADOR"), QStringLiteral("DESCRIÇÃO"),
                                              QStringLiteral("CNPJ")}));
    // Only active supplier 60 is listed.
    EXPECT_EQ(kv::test::LinhasDaBusca(tela.bbPrest, 2), QStringList{QStringLiteral("60/PRESTADORA ALFA")});
}

// The area and the provider typed with a service are stored with it and
// shown in the items grid; leaving the item group keeps the area and the
// service date for the next service, and altering an item brings back its
// provider but not its area.
TEST_F(TelaNotaServico, AnItemKeepsItsAreaAndItsProvider)
{
    // Supplier 60 is active.
    tdb.exec(R"(
insert into par (parcod, pardes, parsit) values (60, 'PRESTADORA ALFA', 'A');
insert into forn (forparcod) values (60);
)");
    TFormPVServ tela;
    tela.tbNovoClick(nullptr);
    tela.DBEditCliCod->SetText(QStringLiteral("50"));
    tela.DBEditCliCodExit(nullptr);
    tela.DBEditOPNFCod->SetText(QStringLiteral("610"));
    tela.DBEditOPNFCodExit(nullptr);
    tela.EditCentroCustoCod->SetText(QStringLiteral("4"));
    tela.EditContaCod->SetText(QStringLiteral("7"));
    tela.EditArea->SetText(QStringLiteral("12,5"));
    tela.EditPrestCod->SetText(QStringLiteral("60"));
    // A pasted observation longer than its column is kept to its 254
    // characters, so the save cannot fail on it.
    tela.EditServIObs->SetText(QString(300, QLatin1Char('o')));
    item(tela, "1", "60,00", "", "2");
    // Adding the item empties the provider but keeps the area for the next service.
    EXPECT_TRUE(tela.EditPrestCod->Text().isEmpty());
    EXPECT_EQ(tela.EditArea->Text(), QStringLiteral("12,5"));
    // The area is cleared, so service 2 is stored with neither an area nor a provider.
    tela.EditArea->Clear();
    item(tela, "2", "40,00", "", "1");
    tela.EditPlpgNumParc->SetText(QStringLiteral("1"));
    tela.EditCobCod->SetText(QStringLiteral("72"));
    tela.EditDtVenc->SetText(QStringLiteral("08/04/2026"));
    tela.EditDtVencEnter();
    tela.tbGravarClick(nullptr);
    ASSERT_GT(tela.Codigo(), 0);
    // The null provider and the zero area of service 2 both show as 0.
    EXPECT_EQ(tdb.scalar("select string_agg(serviproservcod || '=' || trim_scale(serviarea) || '/' || "
                         "coalesce(serviprestcod, 0), ',' order by serviproservcod) from servi"),
              "1=12.5/60,2=0/0");
    // The 300 characters typed are stored as 254.
    EXPECT_EQ(tdb.scalar("select length(serviobs) from servi where serviproservcod = 1"), "254");

    TFormPVServ outra;
    kv::test::showActive(&outra);
    outra.CarregaNota(tela.Codigo());
    QStringList titulos;
    for (int i = 0; i < outra.DBGrid2->ColumnCount(); ++i)
        titulos << outra.DBGrid2->Columns(i)->Title()->Caption();
    EXPECT_EQ(titulos, (QStringList{"Dt.Lanc", "Código", "Serviço", "Vl.Venda", "Área", "Qtde", "Obs.:",
                                    "Prestador"}));
    // The fifth column shows serviarea.
    EXPECT_EQ(outra.DBGrid2->Columns(4)->FieldName(), QStringLiteral("serviarea"));
    ASSERT_TRUE(outra.QServI.Locate(QStringLiteral("serviproservcod"), 1));
    EXPECT_EQ(outra.QServI.FieldByName(QStringLiteral("serviarea"))->DisplayText(), QStringLiteral("12,5"));

    outra.tbAlterarClick(nullptr);
    outra.PageControl1->SetActivePageIndex(1);
    // The area and the service date are typed before service 1 is altered.
    outra.EditArea->SetText(QStringLiteral("3"));
    outra.EditDtPrest->SetDate(QDate(2026, 3, 5));
    {
        kv::ModalScript script;
        script.press("&Alterar");
        outra.EditProServCod->SetText(QStringLiteral("1"));
        outra.EditProServCodExit(nullptr);
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(outra.EditPrestCod->Text(), QStringLiteral("60"));
    EXPECT_EQ(outra.EditPrestDes->Text(), QStringLiteral("PRESTADORA ALFA"));
    // The provider comes back from the item, but the area keeps the 3 typed rather than the stored
    // 12,5.
    EXPECT_EQ(outra.EditArea->Text(), QStringLiteral("3"));

    kv::test::showActive(&outra);
    outra.EditVlVenda->setFocus();
    QCoreApplication::processEvents();
    outra.EditPlpgNumParc->setFocus();
    QCoreApplication::processEvents();
    // Leaving the item group empties these five edits but keeps the area and the service date.
    for (TEdit *e : {outra.EditProServCod, outra.EditPrestCod, outra.EditPrestDes, outra.EditVlVenda, outra.EditQtde})
        EXPECT_TRUE(e->Text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(outra.EditArea->Text(), QStringLiteral("3"));
    EXPECT_EQ(outra.EditDtPrest->Date(), QDate(2026, 3, 5));
}

} // namespace
