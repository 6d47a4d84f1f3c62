// The renegotiation screen: new rows that start from the marked model with
// the open differences, the customer's maximum term, the checks on leaving
// the due date, the cheque number and the credit cells, the question on
// closing with unsaved rows, the save through the renegotiation and the
// shortcut to the write-off screen.

#include "finance/receivables/TFormRenDocCReceb.h"

#include "core/TFormL.h"
#include "finance/RegistroFinanceiro.h"
#include "finance/receivables/TFormBaiRC.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/DigitacaoGrade.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"

#include <QInputDialog>

#include <gtest/gtest.h>

namespace {

// Every test starts from documents 991 (1000) and 992 (200), both open with issue date 01/03/2026,
// and customer 50 with a term of 45 days. The cde row points only at 991, which is why only 991
// can seed a new row. seq_doc is set to 1000, so the first new document gets code 1001 and the
// second 1002.
struct TelaRenegociacao : ::testing::Test, kv::test::BancoReceber {
    TelaRenegociacao()
    {
        Documento(991, "LA", 1, "1000");
        Documento(992, "LA", 1, "200");
        tdb.exec("update doc set docdemi = '2026-03-01', doc_cc_id = 3; insert into cli (cliparcod, clipz) values "
                 "(50, 45); insert into cde values (10, 7, 1, 991); select setval('seq_doc', 1000)");
    }
    // Shows the form, checks CheckQData, puts 2 in EditCx and runs Selecionar, so the upper list
    // is already filled when a test gets the form.
    std::unique_ptr<TFormRenDocCReceb> Tela()
    {
        auto f = std::make_unique<TFormRenDocCReceb>();
        f->Show();
        f->CheckQData->SetChecked(true);
        f->EditCx->SetText(QStringLiteral("2"));
        f->Selecionar();
        return f;
    }
    // A new row from the marked 991, its columns as the user leaves them.
    static void NovaLinha(TFormRenDocCReceb &f)
    {
        // A row that is already marked is left alone, so NovaLinha can be called again on the same
        // form (as the credit test does) without MarcarLinha being run on 991 a second time.
        if (f.QuerySel.Locate("doccod", 991) && f.QuerySel.FieldByName("check")->AsString() != "X")
            f.MarcarLinha();
        // ASSERT_TRUE inside a void helper only returns from the helper, so a refused
        // NovoDocumento records a failure, but the calling test keeps running.
        ASSERT_TRUE(f.NovoDocumento());
    }
    // Returns -1 when no column of the lower grid is bound to the field.
    static int Coluna(TFormRenDocCReceb &f, const char *campo)
    {
        for (int i = 0; i < f.DBGridNovos->ColumnCount(); ++i)
            if (f.DBGridNovos->Columns(i)->FieldName() == QLatin1String(campo))
                return i;
        return -1;
    }
    // Types the value into the column and leaves it for the next one.
    static void Digita(TFormRenDocCReceb &f, const char *campo, const QString &valor)
    {
        // The cell is selected before the value is written, so the move to the next column below
        // is seen as leaving that cell. A row still being inserted is not put into Edit again.
        f.DBGridNovos->SetSelectedIndex(Coluna(f, campo));
        if (f.QueryNovos.State() != dsInsert && f.QueryNovos.State() != dsEdit)
            f.QueryNovos.Edit();
        f.QueryNovos.FieldByName(campo)->SetAsString(valor);
        // Moving one column on is what fires the grid's checks for leaving the cell. Tests then
        // read SelectedIndex to see whether the grid kept the cell or let it go.
        f.DBGridNovos->SetSelectedIndex(Coluna(f, campo) + 1);
    }
    // Today is taken from the database, in dd/MM/yyyy, so the date checks compare against the same
    // day the server uses.
    QString Hoje() const { return noBanco("select to_char(current_date, 'DD/MM/YYYY')"); }
};

TEST_F(TelaRenegociacao, NewRowsStartFromTheModelWithTheOpenDifferenceAndTheSaveRenegotiates)
{
    auto f = Tela();
    // The two open documents from the fixture, neither of them marked yet.
    ASSERT_EQ(f->QuerySel.RecordCount(), 2);
    ASSERT_TRUE(f->QuerySel.Locate("doccod", 992));
    {
        // 992 is current but has nothing behind it to seed a row, so NovoDocumento refuses with
        // one message, which OK closes.
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_FALSE(f->NovoDocumento());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.contains("Indique o Parceiro padrão"));
    }
    ASSERT_TRUE(f->QuerySel.Locate("doccod", 991));
    f->MarcarLinha();
    ASSERT_TRUE(f->NovoDocumento());
    // The first row takes 991's whole 1000 as instalment 1.
    EXPECT_EQ(f->QueryNovos.FieldByName("docv")->AsDecimal().toString(2), "1000.00");
    EXPECT_EQ(f->QueryNovos.FieldByName("docparc")->AsString(), "1");
    f->QueryNovos.FieldByName("docv")->SetAsString("600");
    f->QueryNovos.Post();
    ASSERT_TRUE(f->NovoDocumento());
    // The second row takes what is still open.
    EXPECT_EQ(f->QueryNovos.FieldByName("docv")->AsDecimal().toString(2), "400.00");
    EXPECT_EQ(f->QueryNovos.FieldByName("docparc")->AsString(), "2");
    f->QueryNovos.Post();
    // Panel 1 holds the difference still open: 1000 - 600 - 400 = 0, shown in the comma-decimal
    // format.
    EXPECT_TRUE(f->StatusDif->Panels(1)->Text().endsWith("00,00")) << f->StatusDif->Panels(1)->Text().toStdString();

    kv::ModalScript script;
    script.press("&Sim");
    // Gravar asks one question, answered Sim. It then marks 991 RN, writes 1001 and 1002 as LA,
    // and leaves the unmarked 992 as it was.
    f->Gravar();
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(Situacao(), "991RN 992LA 1001LA 1002LA");
    EXPECT_EQ(noBanco("select string_agg(docv || '/' || docparc, ' ' order by doccod) from doc where doccod > 1000"),
              "600/1 400/2");
    // The list is read again: the new documents are open, the old is not.
    EXPECT_EQ(f->QuerySel.RecordCount(), 3);
    EXPECT_FALSE(f->QuerySel.Locate("doccod", 991));
}

TEST_F(TelaRenegociacao, ADueDateBeyondTheCustomersTermIsRefused)
{
    auto f = Tela();
    ASSERT_TRUE(f->QuerySel.Locate("doccod", 991));
    f->MarcarLinha();
    ASSERT_TRUE(f->NovoDocumento());
    // 01/03/2026 plus 45 days is 15/04/2026, so the 16th is one day past the limit. Post raises
    // the exception whose message is checked below.
    f->QueryNovos.FieldByName("docdvenc")->SetAsDateTime(QDateTime(QDate(2026, 4, 16), QTime(0, 0)));
    try {
        f->QueryNovos.Post();
        ADD_FAILURE() << "posted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "A Data de Vencimento informada excede o prazo máximo para esse Cliente.\nDt. "
                               "Emissão...:01/03/2026\nPrazo.........:45\nDt. Venc. Máx.:15/04/2026\n");
    }
    // The last allowed day posts.
    f->QueryNovos.FieldByName("docdvenc")->SetAsDateTime(QDateTime(QDate(2026, 4, 15), QTime(0, 0)));
    f->QueryNovos.Post();
    EXPECT_EQ(f->QueryNovos.RecordCount(), 1);
}

TEST_F(TelaRenegociacao, BaixarOpensTheWriteOffWithTheDocumentsFilters)
{
    // Registers the screens so that Baixar can create FormBaiRC.
    kv::RegistraTelasFinanceiro();
    auto f = Tela();
    ASSERT_TRUE(f->QuerySel.Locate("doccod", 992)); // no instalment: nothing happens
    kv::ModalScript nada;
    f->Baixar();
    EXPECT_TRUE(nada.shown().empty());
    ASSERT_TRUE(f->QuerySel.Locate("doccod", 991));
    // The write-off selects with those filters at once; this fixture's
    // document is not one it lists, which it says.
    kv::ModalScript script;
    // Sim answers the first dialog. OK closes the "nothing found" message the write-off shows
    // after its own selection.
    script.press("&Sim").press("&OK");
    f->Baixar();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_TRUE(script.shown().back().text.contains("Nenhum registro foi encontrado"));
    ASSERT_NE(FormBaiRC, nullptr);
    // The write-off is opened on the receivables side with the first date mode. Its start date is
    // 01/03/2026, its customer is 50 and its document number is NF991, all taken from 991.
    EXPECT_EQ(FormBaiRC->Lado, "RECEBER");
    EXPECT_EQ(FormBaiRC->ComboData->ItemIndex(), 0);
    EXPECT_EQ(FormBaiRC->DTPVenc1->Date(), QDate(2026, 3, 1));
    EXPECT_EQ(FormBaiRC->EditDev->Text(), "50");
    EXPECT_EQ(FormBaiRC->EditNF->Text(), "NF991");
    EXPECT_TRUE(FormBaiRC->QueryDoc.Active());
    // The test deletes the global form itself and clears the screen registry, so later tests start
    // without them.
    delete FormBaiRC;
    kv::LimpaRegistroTelas();
}

TEST_F(TelaRenegociacao, LeavingADueDateBeforeTodayAsksAndNoKeepsTheCell)
{
    // Yesterday is derived from the database's today.
    const QString ontem = QDate::fromString(Hoje(), "dd/MM/yyyy").addDays(-1).toString("dd/MM/yyyy");
    const struct {
        bool passado;
        const char *resposta; // null: no question
        bool fica;
    } casos[] = {{true, "&Não", true}, {true, "&Sim", false}, {false, nullptr, false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.passado ? "ontem " : "hoje ") + (c.resposta ? c.resposta : ""));
        auto f = Tela();
        NovaLinha(*f);
        kv::ModalScript script;
        if (c.resposta)
            script.press(QString::fromUtf8(c.resposta));
        Digita(*f, "docdvenc", c.passado ? ontem : Hoje());
        ASSERT_EQ(script.shown().size(), c.resposta ? 1u : 0u);
        if (c.resposta)
            EXPECT_EQ(script.shown()[0].text.section('\n', 1),
                      "Data de Vencimento INFERIOR a data de hoje (" + Hoje() + "). Continuar mesmo assim?");
        // In this grid doctccod is the column right after docdvenc, so landing there means the
        // cell was let go.
        EXPECT_EQ(f->DBGridNovos->SelectedIndex(), Coluna(*f, c.fica ? "docdvenc" : "doctccod"));
    }
}

TEST_F(TelaRenegociacao, LeavingDocChequeOfAChequeReadsTheReaderLineOrRefusesABadNumber)
{
    // Type 4 is the one the cheque cases use. Its tctdoc value is CH.
    tdb.exec("insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values "
             "(4, 'CHEQUE', 'CH', 'N', 'N', 'N', 'S')");
    const struct {
        int cobranca;
        const char *digitado;
        const char *linha; // number bank agency account after leaving
        bool fica, mensagem;
    } casos[] = {
        {4, "<23700010<0001234567>000001234567:", "123456 237 0001 12345-6", false, false},
        {4, "12", "   ", true, true},
        {2, "12", "12   ", false, false}, // not a cheque: nothing to check
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        auto f = Tela();
        NovaLinha(*f);
        // The collection type is set before the number is typed, so the check on leaving sees it.
        f->QueryNovos.FieldByName("doctccod")->SetAsInteger(c.cobranca);
        kv::ModalScript script;
        if (c.mensagem)
            script.press("&OK");
        Digita(*f, "docnum", QString::fromLatin1(c.digitado));
        EXPECT_EQ(script.shown().size(), c.mensagem ? 1u : 0u);
        QStringList l;
        for (const char *campo : {"docnum", "docbancod", "docag", "doccc"})
            l << f->QueryNovos.FieldByName(campo)->AsString();
        EXPECT_EQ(l.join(u' '), QString::fromLatin1(c.linha));
        EXPECT_EQ(f->DBGridNovos->SelectedIndex(), Coluna(*f, c.fica ? "docnum" : "docnn"));
    }
}

TEST_F(TelaRenegociacao, ConsumingMoreCreditThanTheCustomerHasClearsTheCellLeft)
{
    // Customer 50 gets a credit balance of 100.
    tdb.exec("insert into clicred (clicredcod, clicredcliparcod, clicredv, clicredtipo) values (1, 50, 100, 'C')");
    auto f = Tela();
    NovaLinha(*f);
    Digita(*f, "docv", "940");
    Digita(*f, "docbaicredcli", "60");
    // Panel 2 shows the balance left: 100 - 60 = 40.
    EXPECT_TRUE(f->StatusNovos->Panels(2)->Text().endsWith("40,00")) << f->StatusNovos->Panels(2)->Text().toStdString();
    f->QueryNovos.Post();
    NovaLinha(*f);
    // 60 already taken by the first row: 50 more is beyond the balance of 100.
    {
        kv::ModalScript script;
        script.press("&OK");
        // 60 + 50 = 110, which is over 100, so the message is shown and the cell is emptied.
        Digita(*f, "docbaicredcli", "50");
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Crédito insuficiente para esse cliente. ");
        EXPECT_TRUE(f->QueryNovos.FieldByName("docbaicredcli")->IsNull());
    }
    // Exactly the balance passes.
    kv::ModalScript script;
    // 60 + 40 = 100 is exactly the balance: no message, and nothing is left.
    Digita(*f, "docbaicredcli", "40");
    EXPECT_EQ(script.shown().size(), 0u);
    EXPECT_EQ(f->QueryNovos.FieldByName("docbaicredcli")->AsDecimal().toString(2), "40.00");
    EXPECT_TRUE(f->StatusNovos->Panels(2)->Text().endsWith("00,00")) << f->StatusNovos->Panels(2)->Text().toStdString();
}

TEST_F(TelaRenegociacao, ClosingWithUnsavedRowsAsksAndKeepsThemUnlessToldNo)
{
    const struct {
        const char *resposta;
        bool fecha;
    } casos[] = {{"&Cancelar", false}, {"&Sim", false}, {"&Não", true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.resposta);
        auto f = Tela();
        NovaLinha(*f);
        // 900 against 1,000: the save is refused by its net check.
        f->QueryNovos.FieldByName("docv")->SetAsString("900");
        f->QueryNovos.Post();
        kv::ModalScript script;
        script.press(QString::fromUtf8(c.resposta));
        if (QLatin1String(c.resposta) == QLatin1String("&Sim"))
            script.press("&OK");
        bool pode = true;
        // The flag goes in as true and comes back as the decision to close.
        f->FormCloseQuery(nullptr, pode);
        // A count of zero means every queued answer was used; the Sim case needs two.
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Deseja salvar alterações antes de sair?");
        EXPECT_EQ(pode, c.fecha);
        // Kept for the user to correct, or left with the form.
        if (!c.fecha)
            EXPECT_EQ(f->QueryNovos.RecordCount(), 1);
    }
    // None of the three answers saved anything: both documents are still LA.
    EXPECT_EQ(Situacao(), "991LA 992LA");
    // Nothing typed: nothing asked.
    auto f = Tela();
    kv::ModalScript script;
    bool pode = true;
    f->FormCloseQuery(nullptr, pode);
    EXPECT_TRUE(pode);
    EXPECT_EQ(script.shown().size(), 0u);
}

TEST_F(TelaRenegociacao, TheMarkTitleMarksAllOrNoneAndAnotherTitleSearchesItsColumn)
{
    auto f = Tela();
    TColumn *marca = f->DBGridSel->Columns(0);
    // Clicking the title of the mark column marks every row: 2 documents, 1000 + 200 = 1.200,00. A
    // second click unmarks them all.
    f->DBGridSel->OnTitleClick(marca);
    EXPECT_EQ(marca->Title()->Caption(), "X");
    EXPECT_EQ(f->StatusSel->Panels(0)->Text(), "Qt Doc. selecionados 2");
    EXPECT_TRUE(f->StatusSel->Panels(1)->Text().endsWith("1.200,00")) << f->StatusSel->Panels(1)->Text().toStdString();
    f->DBGridSel->OnTitleClick(marca);
    EXPECT_EQ(marca->Title()->Caption(), " ");
    EXPECT_EQ(f->StatusSel->Panels(0)->Text(), "Qt Doc. selecionados 0");
    EXPECT_TRUE(f->StatusSel->Panels(1)->Text().endsWith("00,00"));

    // Other titles do not mark rows; the docnum column is looked up by its field.
    TColumn *documento = nullptr;
    for (int i = 0; i < f->DBGridSel->ColumnCount(); ++i)
        if (f->DBGridSel->Columns(i)->FieldName() == "docnum")
            documento = f->DBGridSel->Columns(i);
    ASSERT_NE(documento, nullptr);
    const struct {
        const char *texto;
        int linha; // doccod current after; 0: not found
    } casos[] = {{"nf992", 992}, {"zz", 0}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        // The cursor is put back on the first row, so a search that finds nothing cannot pass by
        // leaving the cursor where the last search put it.
        f->QuerySel.First();
        QString pergunta;
        kv::ModalScript script;
        // The input dialog's title and label are recorded, the search text is typed into it and
        // the dialog is accepted.
        script.answer(kv::ModalAnswer::with<QInputDialog>([&](QInputDialog &d) {
            pergunta = d.windowTitle() + QLatin1Char('|') + d.labelText();
            d.setTextValue(QString::fromLatin1(c.texto));
            d.accept();
        }));
        if (!c.linha)
            script.press("&OK");
        f->DBGridSel->OnTitleClick(documento);
        EXPECT_EQ(pergunta, "Busca de Documentos|Informe (o/a) Doc/Cheque.");
        if (c.linha)
            EXPECT_EQ(f->QuerySel.FieldByName("doccod")->AsInteger(), c.linha);
        else
            EXPECT_EQ(script.last().text.section('\n', 1), "Documento não encontrado.");
    }
}

TEST_F(TelaRenegociacao, InsertAboveMakesAPostedRowAndTheLowerGridShowsOnlyTheMarkedAbove)
{
    auto f = Tela();
    ASSERT_TRUE(f->QuerySel.Locate("doccod", 991));
    {
        kv::ModalScript script;
        script.press("&OK");
        // While 991 is unmarked, Insert shows one message and creates no row.
        kv::test::key(Qt::Key_Insert, Qt::NoModifier, {}, f->DBGridSel);
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(f->QueryNovos.RecordCount(), 0);
    }
    f->MarcarLinha();
    // Once 991 is marked, Insert creates the row and posts it, so the lower dataset goes back to
    // browse.
    kv::test::key(Qt::Key_Insert, Qt::NoModifier, {}, f->DBGridSel);
    EXPECT_EQ(f->QueryNovos.State(), dsBrowse);
    ASSERT_EQ(f->QueryNovos.RecordCount(), 1);
    // The row's descriptions come with it.
    QStringList l;
    for (const char *c : {"cobranca", "conta_descricao"})
        l << f->QueryNovos.FieldByName(c)->AsString();
    // The new row carries the descriptions of collection type 1 and account 1.
    EXPECT_EQ(l.join(u'|'), noBanco("select tcdes || '|' || conta_descricao from tc, conta where tccod = 1 and "
                                    "conta_id = 1"));

    // While the lower grid has focus, the upper list is cut down to the marked row. Leaving the
    // grid brings back both rows.
    f->DBGridNovos->OnEnter(f->DBGridNovos);
    EXPECT_EQ(f->QuerySel.RecordCount(), 1);
    f->DBGridNovos->OnExit(f->DBGridNovos);
    EXPECT_EQ(f->QuerySel.RecordCount(), 2);

    // With nothing selected "Gravar" is off and Insert makes nothing.
    f->EditDev->SetText(QStringLiteral("999"));
    f->Selecionar();
    kv::test::key(Qt::Key_Insert, Qt::NoModifier, {}, f->DBGridSel);
    EXPECT_EQ(f->QueryNovos.RecordCount(), 0);
}

TEST_F(TelaRenegociacao, TheLowerGridsCodesAreSearchedOnSpaceAndCheckedOnLeaving)
{
    auto f = Tela();
    NovaLinha(*f);
    // On the doctccod cell, Space opens the TFormL search. The script records its column titles,
    // moves to code 3 and chooses it with Return.
    f->DBGridNovos->SetSelectedIndex(Coluna(*f, "doctccod"));
    QStringList titulos;
    {
        kv::ModalScript script;
        script.with<TFormL>([&](TFormL &d) {
            for (int i = 0; i < d.DBGridB->ColumnCount(); ++i)
                titulos << d.DBGridB->Columns(i)->Title()->Caption();
            ASSERT_TRUE(d.QueryLoc.Locate(d.QueryLoc.Fields()[0]->FieldName(), 3));
            kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), d.DBGridB);
        });
        kv::test::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), f->DBGridNovos);
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(titulos.join(u','), "Código,Descrição");
    // The chosen code comes back with its description.
    EXPECT_EQ(f->QueryNovos.FieldByName("doctccod")->AsInteger(), 3);
    EXPECT_EQ(f->QueryNovos.FieldByName("cobranca")->AsString(), "CARTAO");

    // A bank that does not exist opens the search; leaving it unchosen keeps the cell.
    {
        kv::ModalScript script;
        // Escape closes the search without a choice.
        script.with<TFormL>([](TFormL &d) { kv::test::key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), d.DBGridB); });
        Digita(*f, "docbancod", QStringLiteral("99"));
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_EQ(f->DBGridNovos->SelectedIndex(), Coluna(*f, "docbancod"));
    }
    // A known account fills its description (the bank emptied first, or
    // leaving it would search again).
    f->QueryNovos.FieldByName("docbancod")->Clear();
    kv::ModalScript script;
    // Account 6 exists, so no search dialog opens and its description is filled in.
    Digita(*f, "doc_conta_id", QStringLiteral("6"));
    EXPECT_EQ(script.shown().size(), 0u);
    EXPECT_EQ(f->QueryNovos.FieldByName("conta_descricao")->AsString(), "ESTORNO BAIXA");
}

TEST_F(TelaRenegociacao, TheNewDocumentsDueDateIsTypedInTheGridThroughItsMask)
{
    auto f = Tela();
    NovaLinha(*f);
    // Twenty days ahead is never a past date, so no due-date question is expected.
    const QDate vencimento = QDate::fromString(Hoje(), "dd/MM/yyyy").addDays(20);
    kv::ModalScript script;
    // Only the digits are typed; the cell's mask supplies the slashes. The helper returns the mask
    // and the text the cell showed.
    const kv::test::CelulaDigitada celula =
        kv::test::DigitaNaCelula(f->DBGridNovos, "docdvenc", vencimento.toString("ddMMyyyy"));
    EXPECT_EQ(celula.mascara, "!99/99/0000;1;_");
    EXPECT_EQ(celula.mostrado, vencimento.toString("dd/MM/yyyy"));
    EXPECT_EQ(f->QueryNovos.FieldByName("docdvenc")->AsDate(), vencimento);
    EXPECT_TRUE(script.shown().empty());
}

} // namespace
