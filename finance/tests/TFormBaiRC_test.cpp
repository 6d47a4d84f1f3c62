// The write-off screen of both sides: the amounts of a row as the user
// leaves each column, marking with and without an account, the interest
// suggestion with and without the server's routine, typed filters bound as
// values, the batch with the payroll's vouchers whole or not at all under
// the wait form, the row colours, Enter and the code columns' searches, and
// the receipt handed to the print manager.

#include "finance/receivables/TFormBaiRC.h"

#include "core/GanchosImpressao.h"
#include "core/TFormAguarde.h"
#include "core/TFormL.h"
#include "core/RotinasDesktop.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/DigitacaoGrade.h"
#include "platform/ui/tests/UiTestSupport.h"

#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QInputDialog>

#include <gtest/gtest.h>

namespace {

// The caption of the wait window while it shows; empty when it does not.
QString aguarde()
{
    // Returns the title of the first visible wait window among the top-level widgets. The tests
    // read it inside a scripted dialog to see whether the wait form is up at that moment, and
    // afterwards to check that it has closed.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TFormAguarde *>(w) && w->isVisible())
            return w->windowTitle();
    return QString();
}

// The column values of the search dialog's rows, and its column titles.
QString linhasBusca(TFormL &d)
{
    // Builds "titles:codes": the grid's column titles joined by commas, then the first field of
    // every search row joined by spaces. For example, "Código,Descrição:1 2 3" is the collection
    // types' search at 897.
    QStringList titulos, codigos;
    for (int i = 0; i < d.DBGridB->ColumnCount(); ++i)
        titulos << d.DBGridB->Columns(i)->Title()->Caption();
    // Walking the rows leaves QueryLoc's cursor at its end. This does not matter to escolhe, which
    // locates its row again by value.
    for (d.QueryLoc.First(); !d.QueryLoc.Eof(); d.QueryLoc.Next())
        codigos << d.QueryLoc.Fields()[0]->AsString();
    return titulos.join(u',') + QLatin1Char(':') + codigos.join(u' ');
}

// Chooses the search dialog's row of that code with Enter.
void escolhe(TFormL &d, int codigo)
{
    // Locates by the first field's name, whatever it is called in each search. If the code is not
    // listed, the ASSERT returns before Enter is sent, so nothing is chosen.
    ASSERT_TRUE(d.QueryLoc.Locate(d.QueryLoc.Fields()[0]->FieldName(), codigo));
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), d.DBGridB);
}

// Fixture on the receivables database with four open documents.
struct TelaBaixa : ::testing::Test, kv::test::BancoReceber {
    // 981 and 982 open receivables on account 1, 983 without an account;
    // 984 a payable.
    TelaBaixa()
    {
        Documento(981, "LA", 1, "100");
        Documento(982, "LA", 2, "50");
        Documento(983, "LA", 1, "30");
        Documento(984, "LA", 1, "100", "CPF");
        // 983's null account is what MarcarLinha refuses at 536. 981's fine of 1 is the "1.00" in
        // the cases at 490 and at 580.
        tdb.exec("update doc set doc_conta_id = null where doccod = 983;"
                 "update doc set docmultab = 1, docprovisionado = 'N' where doccod = 981");
    }
    // The hook set at 775 captures a local list by reference. Clearing it here keeps the hook from
    // outliving the test that set it.
    ~TelaBaixa() override { kv::MostraGerenciadorImpressao = nullptr; }

    // Opens a form of the given side and lists its open documents on register 1. Lado is set
    // before Show and the selection, because every test reads the list of that side.
    std::unique_ptr<TFormBaiRC> Tela(const char *lado = "RECEBER")
    {
        auto form = std::make_unique<TFormBaiRC>();
        form->Lado = QString::fromLatin1(lado);
        form->Show();
        form->CheckQData->SetChecked(true);
        form->EditCx->SetText(QStringLiteral("1"));
        form->SelecionarAbertos();
        return form;
    }
    // Index of the grid column bound to the field, or -1 when no column shows it.
    static int Coluna(TFormBaiRC &f, const char *campo)
    {
        for (int i = 0; i < f.DBGrid1->ColumnCount(); ++i)
            if (f.DBGrid1->Columns(i)->FieldName() == QLatin1String(campo))
                return i;
        return -1;
    }
    // Types the value into the row's column and leaves it for the next one,
    // as the user does.
    static void Digita(TFormBaiRC &f, const char *campo, const char *valor)
    {
        // The value is written into the selected column, and then the selection moves away. It
        // moves to docdpag, or to docnum when docdpag is the column typed, so that a column change
        // always happens. Leaving the column is what makes the row recalculate.
        f.DBGrid1->SetSelectedIndex(Coluna(f, campo));
        f.QueryDoc.Edit();
        f.QueryDoc.FieldByName(campo)->SetAsString(QString::fromLatin1(valor));
        f.DBGrid1->SetSelectedIndex(Coluna(f, "docdpag") == Coluna(f, campo) ? Coluna(f, "docnum")
                                                                             : Coluna(f, "docdpag"));
    }
    // Discount, interest, fine and amount paid of the current row, each with two decimals. For
    // example, "10.00 0.00 1.00 90.00".
    static QString Linha(TFormBaiRC &f)
    {
        QStringList l;
        for (const char *c : {"docdescb", "docjurosb", "docmultab", "valor_pag"})
            l << f.QueryDoc.FieldByName(c)->AsDecimal().toString(2);
        return l.join(u' ');
    }
};

// Each case starts from a fresh form on 981, with face 100 and fine 1.
TEST_F(TelaBaixa, LeavingAnAmountColumnGivesTheRowsDiscountInterestAndAmountPaid)
{
    const struct {
        const char *provisionado;
        const char *coluna, *valor;
        // Trace of the last case: interest 2 is typed first, then discount 5, giving 100 - 5 + 2 +
        // 1 = 98.
        const char *linha; // discount, interest, fine, paid
    } casos[] = {
        {"N", "valor_pag", "90", "10.00 0.00 1.00 90.00"},   // the shortfall is a discount
        {"N", "valor_pag", "110", "0.00 10.00 1.00 110.00"}, // the excess is interest
        {"S", "valor_pag", "90", "0.00 0.00 1.00 90.00"},    // a provisioned document keeps it
        {"N", "docdescb", "5", "5.00 2.00 1.00 98.00"},      // face - discount + interest + fine
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.provisionado) + " " + c.coluna + " " + c.valor);
        tdb.exec(QStringLiteral("update doc set docprovisionado = '%1' where doccod = 981")
                     .arg(QLatin1String(c.provisionado)));
        // A new form per case, so the list is read after the provisioned flag is updated above.
        auto f = Tela();
        ASSERT_TRUE(f->QueryDoc.Locate("doccod", 981));
        // Marking comes before typing, so the values go into a marked row.
        f->MarcarLinha();
        if (QLatin1String(c.coluna) == QLatin1String("docdescb"))
            Digita(*f, "docjurosb", "2");
        Digita(*f, c.coluna, c.valor);
        f->QueryDoc.Post();
        // Panel 5 shows the paid total with a decimal comma. section(' ', 3) takes the fourth
        // value, so "90.00" becomes "90,00".
        EXPECT_EQ(Linha(*f), c.linha);
        // The paid total follows the marked row.
        EXPECT_EQ(f->StatusBar1->Panels(5)->Text(), QString::fromLatin1(c.linha).section(u' ', 3).replace(u'.', u','));
    }
}

// Each code is typed and its column left, as a user would. The row then carries the descriptions
// looked up for those codes.
TEST_F(TelaBaixa, ACodeTypedInTheGridFillsItsDescriptions)
{
    auto f = Tela();
    ASSERT_TRUE(f->QueryDoc.Locate("doccod", 982));
    Digita(*f, "doctccod", "3");
    Digita(*f, "docbancod", "1");
    Digita(*f, "doc_conta_id", "3");
    f->QueryDoc.Post();
    QStringList l;
    for (const char *c : {"cob", "cobranca", "banco", "conta"})
        l << f->QueryDoc.FieldByName(c)->AsString();
    EXPECT_EQ(l.join(u'|'), "POSC|CARTAO|BANCO UM|TRANSFERENCIA ENTRADA");
}

TEST_F(TelaBaixa, ARowWithoutAccountIsRefusedAloneAndSkippedByMarkAll)
{
    auto f = Tela();
    // 984 is a payable, so the receivables side lists only 981, 982 and 983.
    ASSERT_EQ(f->QueryDoc.RecordCount(), 3); // the payable is on the other side
    ASSERT_TRUE(f->QueryDoc.Locate("doccod", 983));
    {
        kv::ModalScript script;
        script.press("&OK");
        f->MarcarLinha();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.endsWith("Esse documento não possui uma conta."));
    }
    // The refusal leaves the row unmarked.
    EXPECT_NE(f->QueryDoc.FieldByName("check")->AsString(), "X");

    kv::ModalScript semMensagem;
    f->MarcarTodos();
    EXPECT_TRUE(semMensagem.shown().empty());
    QStringList marcados;
    // A row counts as marked only if it has both the mark and a payment date, since marking all
    // fills that date too.
    for (f->QueryDoc.First(); !f->QueryDoc.Eof(); f->QueryDoc.Next())
        if (f->QueryDoc.FieldByName("check")->AsString() == "X" && !f->QueryDoc.FieldByName("docdpag")->IsNull())
            marcados << f->QueryDoc.FieldByName("doccod")->AsString();
    EXPECT_EQ(marcados.join(u' '), "981 982");
    // Two rows are marked, totalling 100 + 50 = 150,00. 983 has no account and is skipped without
    // a message.
    EXPECT_EQ(f->StatusBar1->Panels(1)->Text(), "2");
    EXPECT_EQ(f->StatusBar1->Panels(3)->Text(), "150,00");
    // Unmarking all clears the marks, dates and totals.
    f->MarcarTodos();
    EXPECT_EQ(f->StatusBar1->Panels(1)->Text(), "0");
    EXPECT_EQ(noBanco("select count(*) from doc where docsta = 'BA'"), "0");
}

// 981 and 982 are marked and 983 is the current row but unmarked. F9 with the discount column
// selected asks for one value, and the value goes only to the marked rows.
TEST_F(TelaBaixa, F9GivesTheValueToTheMarkedRowsOnlyAndRecalculatesEach)
{
    auto f = Tela();
    ASSERT_TRUE(f->QueryDoc.Locate("doccod", 981));
    f->MarcarLinha();
    ASSERT_TRUE(f->QueryDoc.Locate("doccod", 982));
    f->MarcarLinha();
    ASSERT_TRUE(f->QueryDoc.Locate("doccod", 983));
    f->DBGrid1->SetSelectedIndex(Coluna(*f, "docdescb"));
    QString pergunta;
    kv::ModalScript script;
    // Records the dialog's title and label before answering 5 and accepting.
    script.answer(kv::ModalAnswer::with<QInputDialog>([&pergunta](QInputDialog &d) {
        pergunta = d.windowTitle() + QLatin1Char('|') + d.labelText();
        d.setTextValue(QStringLiteral("5"));
        d.accept();
    }));
    // The key in the grid, as the user presses it.
    kv::test::key(Qt::Key_F9, Qt::NoModifier, {}, f->DBGrid1);
    EXPECT_EQ(pergunta, "Mesmo valor|Atribuir para Desc.B o Valor: ");
    QStringList linhas;
    for (f->QueryDoc.First(); !f->QueryDoc.Eof(); f->QueryDoc.Next())
        linhas << f->QueryDoc.FieldByName("doccod")->AsString() + " " + Linha(*f);
    // Trace: 981 gives 100 - 5 + 1 = 96 and 982 gives 50 - 5 = 45, total 141,00. 983 keeps its 30.
    EXPECT_EQ(linhas.join(u','), "981 5.00 0.00 1.00 96.00,982 5.00 0.00 0.00 45.00,983 0.00 0.00 0.00 30.00");
    EXPECT_EQ(f->StatusBar1->Panels(5)->Text(), "141,00");
    // The form's status bar is still empty, so no message was left there.
    EXPECT_EQ(f->StatusBarForm->Panels(0)->Text(), "");
}

TEST_F(TelaBaixa, EstornarOpensTheReversalOfTheSide)
{
    QStringList abertas;
    // Replaces the registered screen with one that only records that it was opened.
    kv::Tela falsa;
    falsa.Mostra = [&abertas](const QVariant &) { abertas << QStringLiteral("TFormBaiEstCR"); };
    kv::RegistraTela(QStringLiteral("TFormBaiEstCR"), falsa);
    Tela("RECEBER")->Estornar();
    EXPECT_EQ(abertas, QStringList{"TFormBaiEstCR"});
    // The payables' reversal is not built: the screen says so.
    kv::ModalScript script;
    script.press("&OK");
    Tela("PAGAR")->Estornar();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.endsWith(kv::TextoTelaIndisponivel(QStringLiteral("TFormBaiEstCP"))));
    // Empties the registry so later tests do not find the fake screen.
    kv::LimpaRegistroTelas();
}

TEST_F(TelaBaixa, TheInterestColumnComesFromTheServerOrSaysTheRoutineIsMissing)
{
    // Turns on the interest suggestion, so opening the list asks f_calc_juros for each row.
    tdb.exec("update conf set conf_sug_valor_juros = 'S', conf_tx_juros = 3, conf_mora = 2 where confempparcod = 10");
    {
        auto f = Tela();
        ASSERT_TRUE(f->QueryDoc.Locate("doccod", 982));
        // The expected values come from the same server routine, called for 982's 50. This keeps
        // the test independent of how the rate is applied.
        const QString esperado =
            noBanco("select concat_ws(' ', fcalcjurosvljuros, fcalcjurosvlmora, 50 + fcalcjurosvljuros + "
                    "fcalcjurosvlmora) from f_calc_juros(10, '2026-03-30', 50, 'J', current_date)");
        EXPECT_EQ(f->QueryDoc.FieldByName("docjurosb")->AsDecimal().toString(2) + " "
                      + f->QueryDoc.FieldByName("docmultab")->AsDecimal().toString(2) + " "
                      + f->QueryDoc.FieldByName("valor_pag")->AsDecimal().toString(2),
                  esperado);
        EXPECT_NE(f->QueryDoc.FieldByName("docjurosb")->AsDecimal(), kv::Decimal(0));
        EXPECT_TRUE(f->LabelJurosIndisponivel->Caption().isEmpty());
        // A payment date on the due date: no interest, and days late 0.
        ASSERT_TRUE(f->QueryDoc.Locate("doccod", 981));
        // The date typed equals the one the routine is given above. The row gets no interest and
        // no fine, not even the 1 the fixture gave 981.
        Digita(*f, "docdpag", "30/03/2026");
        EXPECT_EQ(Linha(*f), "0.00 0.00 0.00 100.00");
        EXPECT_EQ(f->QueryDoc.FieldByName("dias_atraso")->AsInteger(), 0);
    }
    // Both overloads are dropped, so no form of the routine is left to call.
    tdb.exec("drop function f_calc_juros(integer, date, numeric, text); "
             "drop function f_calc_juros(integer, date, numeric, text, date) cascade");
    auto f = Tela();
    EXPECT_EQ(f->LabelJurosIndisponivel->Caption(), kv::RotinaIndisponivel("f_calc_juros"));
    ASSERT_TRUE(f->QueryDoc.Locate("doccod", 982));
    // Without the routine, the interest cell stays null and the label names the missing routine.
    EXPECT_TRUE(f->QueryDoc.FieldByName("docjurosb")->IsNull()) << "never a made-up 0";
}

// Each case fills one filter, searches and compares the codes listed. When a message shows
// instead, the case's text is the message's ending.
TEST_F(TelaBaixa, TypedFiltersAreSearchedForAndABadCodeIsNamed)
{
    auto f = Tela();
    const struct {
        TEdit *edit;
        const char *texto;
        const char *documentos; // or the message
    } casos[] = {
        {f->EditDoc, "NF98", "981 982 983"},
        {f->EditDoc, "' or ''='", ""},
        {f->EditNF, "982", "982"},
        {f->EditValor, "50,00", "982"},
        {f->EditDev, "5x", "Valor inválido para o campo \"Parceiro\"."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        // All four filters are cleared first, so only the case's own filter applies.
        for (TEdit *e : {f->EditDoc, f->EditNF, f->EditValor, f->EditDev})
            e->SetText(QString());
        c.edit->SetText(QString::fromUtf8(c.texto));
        kv::ModalScript script;
        script.press("&OK");
        f->ToolButton3Click(nullptr);
        // A bad partner code is named in a message instead of being searched for.
        if (!script.shown().empty()) {
            EXPECT_TRUE(script.shown()[0].text.endsWith(QString::fromUtf8(c.documentos))) << script.shown()[0].text.toStdString();
            continue;
        }
        QStringList l;
        for (f->QueryDoc.First(); !f->QueryDoc.Eof(); f->QueryDoc.Next())
            l << f->QueryDoc.FieldByName("doccod")->AsString();
        EXPECT_EQ(l.join(u' '), c.documentos);
    }
}

// Payroll fixture. Titles 1 and 2 belong to payroll 5 and title 3 to payroll 6. The cde rows tie
// 984 to title 1, 985 and 986 to title 2, and 987 to title 3. All discounts are zeroed so no
// voucher check asks.
struct FolhaBaixa : TelaBaixa {
    // Payable 984 belongs to title 1 of payroll 5, whose vouchers 985 and
    // 986 are open; 987 is a voucher of payroll 6.
    FolhaBaixa()
    {
        Documento(985, "LA", 1, "20", "CRV");
        Documento(986, "LA", 1, "15", "CRV");
        Documento(987, "LA", 1, "10", "CRV");
        tdb.exec("insert into cpr (cprempparcod, cprcod, cprfolhacod) values (10, 1, 5), (10, 2, 5), (10, 3, 6);"
                 "insert into cde (cdedoccod, cdecprpgcod, cdecprpgcprcod, cdecprpgcprempparcod) values "
                 "(984, 1, 1, 10), (985, 1, 2, 10), (986, 2, 2, 10), (987, 1, 3, 10);"
                 "update doc set docdescb = 0");
    }
    QString Movimentos() const
    {
        // Codes of every cash movement in the database, or "" when there are none.
        return noBanco("select coalesce(string_agg(cxmvdoccod::text, ' ' order by cxmvdoccod), '') from cxmv");
    }
};

TEST_F(FolhaBaixa, APayrollPayableTakesItsPayrollsVouchersWithoutCashInTheSameTransaction)
{
    auto f = Tela("PAGAR");
    // On the payables side only 984 is open.
    ASSERT_EQ(f->QueryDoc.RecordCount(), 1);
    f->MarcarLinha();
    kv::ModalScript script;
    script.press("&Sim").press("&OK");
    // Confirms the write-off, then dismisses the summary. The summary counts the vouchers 20 + 15
    // = 35,00.
    f->ToolButton1Click(nullptr);
    ASSERT_EQ(script.shown().size(), 2u);
    // The message says what was written: the payable on the register, the
    // vouchers beside it without cash.
    EXPECT_TRUE(script.shown()[1].text.endsWith("Baixa gravada: 1 documento(s), total 100,00; lançado no caixa 1: "
                                                "100,00.\nVales da folha baixados sem movimento de caixa: 2, total "
                                                "35,00."))
        << script.shown()[1].text.toStdString();
    EXPECT_EQ(Situacao(), "981LA 982LA 983LA 984BA 985BA 986BA 987LA");
    // Only the payable posts to cash; the vouchers were paid by the payroll.
    EXPECT_EQ(Movimentos(), "984");
    // The two vouchers of payroll 5 were written off with a payment date. 987 of payroll 6 was
    // left open.
    EXPECT_EQ(noBanco("select string_agg(doccod || ':' || docdpag::date, ' ' order by doccod) from doc where doctipo "
                      "= 'CRV' and docsta = 'BA'"),
              "985:2026-03-30 986:2026-03-30");
    // The list is read again without what was written off.
    EXPECT_EQ(f->QueryDoc.RecordCount(), 0);
}

TEST_F(FolhaBaixa, AVoucherCheckAnsweringNoOrAFailureLeavesNothingWritten)
{
    // A voucher's discount above 10 % makes its check ask; No writes nothing.
    tdb.exec("update doc set docdescb = 5 where doccod = 986");
    auto f = Tela("PAGAR");
    f->MarcarLinha();
    {
        kv::ModalScript script;
        // Yes confirms the write-off and No answers the voucher's question, which names 986.
        script.press("&Sim").press("&Não");
        f->ToolButton1Click(nullptr);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_TRUE(script.shown()[1].text.contains("986")) << script.shown()[1].text.toStdString();
    }
    EXPECT_EQ(Situacao(), "981LA 982LA 983LA 984LA 985LA 986LA 987LA");
    EXPECT_EQ(Movimentos(), "");

    // A voucher failing as it is written: the whole batch rolls back, the
    // payable and its movement with it.
    tdb.exec("update doc set docdescb = 0 where doccod = 986");
    // The list is read and 984 marked again, since the previous attempt ended the editing.
    f->SelecionarAbertos();
    f->MarcarLinha();
    // The trigger fails only when 986 is set to 'BA', after 984 and its movement were written in
    // the same transaction.
    tdb.exec("create function falha_voucher() returns trigger "
             "language plpgsql as $$ begin if new.doccod = 986 and new.docsta = 'BA' then raise exception "
             "'voucher recusado'; end if; return new; end $$; create trigger falha_voucher before update on doc "
             "for each row execute function falha_voucher()");
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        f->ToolButton1Click(nullptr);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_TRUE(script.shown()[1].text.contains("voucher recusado")) << script.shown()[1].text.toStdString();
    }
    EXPECT_EQ(Situacao(), "981LA 982LA 983LA 984LA 985LA 986LA 987LA");
    EXPECT_EQ(Movimentos(), "");
    // No transaction owner is left behind after the rollback.
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

// Two refusals: nothing marked, or a row marked with no register typed.
TEST_F(TelaBaixa, TheWriteOffRefusesWithoutMarksOrRegister)
{
    auto f = Tela();
    const struct {
        bool marca;
        const char *caixa, *mensagem;
    } casos[] = {{false, "1", "Selecione ao menos um documento."}, {true, "", "Informe o Caixa."}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        f->SelecionarAbertos();
        ASSERT_TRUE(f->QueryDoc.Locate("doccod", 981));
        if (c.marca)
            f->MarcarLinha();
        f->EditCx->SetText(QString::fromLatin1(c.caixa));
        kv::ModalScript script;
        // Each refusal shows two dialogs: the confirmation, then the refusal message.
        script.press("&Sim").press("&OK");
        f->ToolButton1Click(nullptr);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_TRUE(script.shown()[1].text.endsWith(c.mensagem));
        // After a refusal the list is shown unfiltered.
        EXPECT_FALSE(f->QueryDoc.Filtered());
    }
    EXPECT_EQ(noBanco("select count(*) from doc where docsta = 'BA'"), "0");
}

TEST_F(TelaBaixa, AReceiptHandsThePrintManagerTheSidesReportAndTheMarkedCodes)
{
    // Every document is set to written off, so the written-off tab lists them.
    tdb.exec("update doc set docsta = 'BA', docdbai = '2026-03-25', docdpag = '2026-03-25'; "
             "insert into mun (muncod, mundes) values (1, 'CIDADE') on conflict do nothing; "
             "update par set parmuncod = 1; update doc set docdvenc = '2026-03-31' where doccod = 982");
    QStringList chamadas;
    // Records each call's report name and parameters instead of opening the print manager.
    kv::MostraGerenciadorImpressao = [&](const QString &r, const QString &p) { chamadas << r + " " + p; };
    for (const auto &[lado, esperado] : {std::pair{"RECEBER", "RECIBO_CRECEB P_DOCCOD=981,982,0"},
                                         std::pair{"PAGAR", "RECIBO_CPAG P_DOCCOD=984,0"}}) {
        SCOPED_TRACE(lado);
        chamadas.clear();
        auto f = Tela(lado);
        f->PageControl1->SetActivePage(f->TabBaixados);
        f->CheckQDataB->SetChecked(true);
        {
            kv::ModalScript script;
            script.press("&OK");
            // Before any row is listed and marked, the receipt is refused with a message.
            f->ImprimirRecibo();
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_TRUE(script.shown()[0].text.endsWith("Selecione pelo menos um documento."));
        }
        // Runs the search that fills QueryBaixados.
        f->ToolButton3Click(nullptr);
        for (f->QueryBaixados.First(); !f->QueryBaixados.Eof(); f->QueryBaixados.Next())
            if (f->QueryBaixados.FieldByName("doccod")->AsInteger() != 983) {
                f->QueryBaixados.Edit();
                f->QueryBaixados.FieldByName("check")->SetAsString("X");
                f->QueryBaixados.Post();
            }
        // The parameter lists the marked codes and ends with 0. On the receivables side 983 is
        // left out and the payable is not listed. On the payables side only 984 is listed.
        f->ImprimirRecibo();
        EXPECT_EQ(chamadas, QStringList{QString::fromLatin1(esperado)});
    }
}

// Three more documents in the statuses the legend colours.
TEST_F(TelaBaixa, RowTextTakesTheColourOfItsStatusAsTheLegendShows)
{
    Documento(991, "AN", 1, "10");
    Documento(992, "DR", 1, "10");
    Documento(993, "AC", 1, "10");
    auto f = Tela();
    const struct {
        int documento;
        const char *legenda, *texto;
        TColor cor;
    } casos[] = {{981, "LabelAguardandoBaixa", "Aguardando Baixa", clBlack},
                 {993, "LabelAguardandoCompensacao", "Aguardando Compensação", clGreen},
                 {992, "LabelDevolvidos", "Devolvidos Reapresentáveis", clRed},
                 {991, "LabelAntecipados", "Antecipados", clBlue}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        ASSERT_TRUE(f->QueryDoc.Locate("doccod", c.documento));
        // The colour comes from the row's record number. The legend label found by its object name
        // must show the same colour.
        EXPECT_EQ(f->CorLinha(f->QueryDoc.RecNo()), c.cor);
        auto *rotulo = f->findChild<TLabel *>(QString::fromLatin1(c.legenda));
        ASSERT_NE(rotulo, nullptr);
        EXPECT_EQ(rotulo->Caption(), QString::fromUtf8(c.texto));
        EXPECT_EQ(rotulo->Font()->Color(), c.cor);
    }
    // Painting the grid runs the colour rule for every row, not only the located ones.
    f->DBGrid1->grab(); // every row painted through the rule
}

TEST_F(TelaBaixa, TheWaitFormStandsOverTheWriteOffAndClosesWhateverItsEnd)
{
    auto f = Tela();
    QString duranteRecusa;
    {
        kv::ModalScript script;
        // The confirmation is answered with Yes. The next dialog, the refusal, records whether the
        // wait window is up while it shows.
        script.press("&Sim").call([&](QDialog &d) {
            duranteRecusa = aguarde();
            d.done(1);
        });
        f->ToolButton1Click(nullptr); // nothing marked
        // Both scripted steps were used, so the refusal really appeared.
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(duranteRecusa, "Processando Dados");
    EXPECT_EQ(aguarde(), "");

    ASSERT_TRUE(f->QueryDoc.Locate("doccod", 981));
    f->MarcarLinha();
    kv::ModalScript script;
    // Starts at "?" so that an empty result can only come from aguarde.
    QString duranteMensagem = QStringLiteral("?");
    script.press("&Sim").call([&](QDialog &d) {
        duranteMensagem = aguarde();
        d.done(1);
    });
    f->ToolButton1Click(nullptr);
    EXPECT_EQ(script.shown().size(), 2u);
    // On success the wait window is already closed when the message shows, and it stays closed
    // afterwards.
    EXPECT_EQ(duranteMensagem, "");
    EXPECT_EQ(aguarde(), "");
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 981"), "BA");
}

TEST_F(TelaBaixa, EnterPassesTheClosedColumnsAndAfterTheLastGoesToTheNextRow)
{
    auto f = Tela();
    ASSERT_TRUE(f->QueryDoc.Locate("doccod", 981));
    const struct {
        const char *de, *para;
    } casos[] = {{"docnum", "docdescb"}, {"docdpag", "docbancod"}, {"doccc", "doc_conta_id"},
                 {"doctccod", "docobs"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.de);
        f->DBGrid1->SetSelectedIndex(Coluna(*f, c.de));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f->DBGrid1);
        EXPECT_EQ(f->DBGrid1->SelectedIndex(), Coluna(*f, c.para));
    }
    // Past the last open column the row is posted and the next one begins.
    f->QueryDoc.Edit();
    f->QueryDoc.FieldByName("docobs")->SetAsString("CONFERIDO");
    // Enter on the last open column posts the edit, moves one record on and returns to the first
    // column.
    const int linha = f->QueryDoc.RecNo();
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f->DBGrid1);
    EXPECT_EQ(f->QueryDoc.State(), dsBrowse);
    EXPECT_EQ(f->QueryDoc.RecNo(), linha + 1);
    EXPECT_EQ(f->DBGrid1->SelectedIndex(), 0);
}

TEST_F(TelaBaixa, SpaceOrAnUnknownCodeOpensTheColumnsSearch)
{
    // Space in the collection-type column: every type, by code.
    {
        auto f = Tela();
        ASSERT_TRUE(f->QueryDoc.Locate("doccod", 982));
        f->DBGrid1->SetSelectedIndex(Coluna(*f, "doctccod"));
        QString lista;
        kv::ModalScript script;
        script.with<TFormL>([&](TFormL &d) {
            lista = linhasBusca(d);
            escolhe(d, 3);
        });
        kv::test::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), f->DBGrid1);
        EXPECT_EQ(lista, "Código,Descrição:1 2 3");
        EXPECT_EQ(f->QueryDoc.FieldByName("doctccod")->AsInteger(), 3);
        EXPECT_EQ(f->QueryDoc.FieldByName("cobranca")->AsString(), "CARTAO");
    }
    // An account of the other side is unknown here: the search lists only
    // this side's accounts, and leaving it without a choice keeps the cell.
    const struct {
        const char *lado;
        const char *contaDigitada;
        bool escolhe;
        const char *conta; // description after leaving; "" when refused
    } casos[] = {{"RECEBER", "5", true, "ESTORNO BAIXA"}, {"RECEBER", "5", false, ""}, {"PAGAR", "6", true, "ESTORNO BAIXA"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.lado) + (c.escolhe ? " escolhe" : " desiste"));
        auto f = Tela(c.lado);
        ASSERT_FALSE(f->QueryDoc.IsEmpty());
        QString lista;
        kv::ModalScript script;
        script.with<TFormL>([&](TFormL &d) {
            lista = linhasBusca(d);
            if (c.escolhe)
                escolhe(d, QLatin1String(c.lado) == QLatin1String("PAGAR") ? 5 : 6);
            else
                kv::test::key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), d.DBGridB);
        });
        Digita(*f, "doc_conta_id", c.contaDigitada);
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_TRUE(lista.startsWith("Código,Descrição,Grupo:")) << lista.toStdString();
        // The typed code is not among the listed codes.
        EXPECT_FALSE(lista.contains(QLatin1Char(' ') + QString::fromLatin1(c.contaDigitada) + QLatin1Char(' ')))
            << lista.toStdString();
        if (c.escolhe) {
            EXPECT_EQ(f->QueryDoc.FieldByName("conta")->AsString(), c.conta);
            // After a choice the selection moves to docdpag as Digita leaves it. After Escape it
            // stays on the account column.
            EXPECT_EQ(f->DBGrid1->SelectedIndex(), Coluna(*f, "docdpag"));
        } else {
            EXPECT_EQ(f->DBGrid1->SelectedIndex(), Coluna(*f, "doc_conta_id"));
        }
    }
}

TEST_F(TelaBaixa, ThePaymentDateIsTypedInTheGridThroughItsTwoDigitYearMask)
{
    auto f = Tela();
    ASSERT_TRUE(f->QueryDoc.Locate("doccod", 981));
    // Yesterday gives a past date without fixing a day. The value typed is ddMMyy through the
    // two-digit-year mask.
    const QDate pagamento = QDate::currentDate().addDays(-1);
    kv::ModalScript script;
    const kv::test::CelulaDigitada celula =
        kv::test::DigitaNaCelula(f->DBGrid1, "docdpag", pagamento.toString("ddMMyy"));
    EXPECT_EQ(celula.mascara, "!99/99/00;1;_");
    EXPECT_EQ(celula.mostrado, pagamento.toString("dd/MM/yy"));
    EXPECT_EQ(f->QueryDoc.FieldByName("docdpag")->AsDate(), pagamento);
    // No message was raised by the date typed.
    EXPECT_TRUE(script.shown().empty());
}

} // namespace
