// Returned cheques and their re-presentation: the debit on the register
// that held the cheque, the reopened document, the customer's block, the
// configuration they need, closed registers on either side, and two
// workstations on one cheque.

#include "finance/cash/DevolucaoCheque.h"

#include "finance/RegistroFinanceiro.h"
#include "finance/cash/TFormDevDoc.h"
#include "finance/cash/TFormReapDoc.h"
#include "finance/tests/ApoioPagar.h"
#include "core/TFormL.h"
#include "core/tests/ApoioBusca.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

// Tests the cheque-return routine DevolveCheques, the re-presentation routine ReapresentaCheques
// and their two screens against the seeded payables database. Docs and Debitos flatten the results
// into single strings, so each test compares one line of text. Each test calls a routine or drives
// a screen, then checks the debits, each cheque's status and history, and the customer's block. A
// refusal is captured by recusa and must leave Debitos empty and Docs as seeded. Screen tests
// register the screens, show one, work through its form pointer, then delete the form before
// clearing the registry. kAgora is a fixed clock, so docdonodt can be compared exactly.
const QDateTime kAgora(QDate(2026, 3, 25), QTime(10, 0));
// Return date at midnight, one day before kAgora. Every cheque built by Cheque carries it, which
// is why the debits' reconciled date and doccheqdevdt read 2026-03-24 in the expectations.
const QDateTime kDevolucao(QDate(2026, 3, 24), QTime());

// Over the payables database: customer 40 (a 'cli' row); collection types
// 5 "CHEQUE" (kind 'CH') and 7 "CHEQUE DEVOLVIDO" ('CHDV'); register 5
// "BANCO CINCO" never closed; return reason 1 "SEM FUNDOS"; cheques 'CRC'
// of customer 40 under type 5, account 1 and cost centre 3: 961 200,00
// written off and held by register 5, 962 300,00 in custody held by
// register 5, each with its history.
struct BancoDevolucao : kv::test::BancoPagar {
    BancoDevolucao()
    {
        // All rows go in through one multi-statement exec. setval puts seq_cxmv at 900, so the
        // debits created by a test take the codes after it, and Debitos, ordered by cxmvcod, lists
        // them in creation order. Both cheques start with one history row by user 101, in their
        // seeded status.
        tdb.exec(R"(insert into par (parcod, pardes, parfan) values (40, 'CLIENTE QUARENTA', 'QUARENTA');
                    insert into cli (cliparcod, clibloq) values (40, 'N');
                    insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values
                      (5, 'CHEQUE', 'CH', 'N', 'S', 'N', 'S'), (7, 'CHEQUE DEVOLVIDO', 'CHDV', 'N', 'N', 'N', 'S');
                    insert into cx (cxempparcod, cxcod, cxdes, cxtipo, cxsta) values (10, 5, 'BANCO CINCO', 'BANCO', 'A');
                    insert into tdvch (tdvchcod, tdvchdes, tdvchsigla) values (1, 'SEM FUNDOS', 'DF');
                    insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, docdesc, docjuros, docdescb,
                                     docjurosb, doctccod, docnum, docsta, docdsta, docdlan, docdvenc, docdpag, docdbai,
                                     doc_conta_id, doc_cc_id, docdonocxcod)
                      values (10, 961, 'CRC', 40, 200, 0, 0, 0, 0, 5, '1001', 'BA', '2026-03-10', '2026-03-01', '2026-03-10',
                              '2026-03-10', '2026-03-10', 1, 3, 5),
                             (10, 962, 'CRC', 40, 300, 0, 0, 0, 0, 5, '1002', 'CS', '2026-03-12', '2026-03-01', '2026-03-12',
                              '2026-03-12', null, 1, 3, 5);
                    insert into docs values (10, 961, 'BA', '2026-03-10', 101), (10, 962, 'CS', '2026-03-12', 101);
                    select setval('seq_cxmv', 900);)");
    }

    // Builds the ChequeDevolvido the routines take: the document code, the status and number the
    // caller saw, a reason (1 by default), and always kDevolucao as the return date. A reason of 0
    // is refused with "Informe o motivo…".
    static kv::ChequeDevolvido Cheque(int codigo, const char *status, const char *numero, int motivo = 1)
    {
        return {codigo, QString::fromLatin1(status), QString::fromLatin1(numero), motivo, kDevolucao};
    }

    // Each cheque: "code status type reason return-date holder history".
    QString Docs() const
    {
        // History statuses are joined in date order with no separator, so "BALA" means written off
        // and then reopened as LA. doccheqdevdt is cast to date, but docdpag prints with its time
        // ("2026-03-10 00:00:00"). Only documents above 960 are read, so rows added by a test with
        // higher codes show up here as well.
        return noBanco("select string_agg(concat_ws(' ', doccod, docsta, doctccod, coalesce(doctdvchcod::text, '-'), "
                       "coalesce(doccheqdevdt::date::text, '-'), coalesce(docdonocxcod::text, '-'), "
                       "coalesce(docdpag::text, '-'), (select string_agg(docsdocsta, '' order by docsd) from docs where "
                       "docsdoccod = doccod)), ', ' order by doccod) from doc where doccod > 960");
    }
    // Each debit: "register value account cost-centre document reconciled remark".
    QString Debitos() const
    {
        // Every cxmv row is read, and its type letter comes first ('D' in the expectations). The
        // last field counts the cxmvs rows of each movement. With no movements string_agg gives
        // null, which noBanco returns as "", the value the refusal cases expect.
        return noBanco("select string_agg(concat_ws(' ', cxmvtipo, cxmvcxcod, round(cxmvv, 2), cxmv_conta_id, "
                       "cxmv_cc_id, cxmvdoccod, cxmv_d_conc::date, cxmvobs, (select count(*) from cxmvs where "
                       "cxmvscxmvcod = cxmvcod)), ', ' order by cxmvcod) from cxmv");
    }
};

// gtest builds a new fixture for each test, so each test starts from BancoDevolucao's seed.
struct DevolucaoCheque : ::testing::Test, BancoDevolucao {};

TEST_F(DevolucaoCheque, TwoChequesOfOneCustomerAreDebitedOnTheirHolderAndHandedToTheScreensRegister)
{
    // Register 4 is the screen's register passed as caixa. The debits still land on register 5,
    // the holder, while each returned cheque's holder becomes 4.
    kv::DevolveCheques({Cheque(961, "BA", "1001"), Cheque(962, "CS", "1002")}, 4, kAgora);
    // Each debit takes its cheque's value, account 1, cost centre 3 and document code, is
    // reconciled on the return date, and has one cxmvs row (the trailing 1).
    EXPECT_EQ(Debitos(), "D 5 200.00 1 3 961 2026-03-24 Movimento referente a estorno por cheque devolvido. 1, "
                         "D 5 300.00 1 3 962 2026-03-24 Movimento referente a estorno por cheque devolvido. 1");
    // Both cheques move to type 7 (the CHDV collection) with status LA, reason 1, the return date
    // and holder 4. Their payment date is cleared and LA is appended to each history.
    EXPECT_EQ(Docs(), "961 LA 7 1 2026-03-24 4 - BALA, 962 LA 7 1 2026-03-24 4 - CSLA");
    // Both cheques were returned, yet the block reads 'S' with a remark that names 1002 only.
    EXPECT_EQ(noBanco("select concat_ws(' ', clibloq, clibloqobs) from cli where cliparcod = 40"),
              "S CHEQ DEVOLVIDO: 1002");
    // On both cheques the write-off date is cleared, docdonodt takes kAgora and the returning user
    // is 101.
    EXPECT_EQ(noBanco("select count(*) from doc where doccod > 960 and docdbai is null and docdonodt = "
                      "'2026-03-25 10:00' and doccheqdevusuparcod = 101"),
              "2");
}

TEST_F(DevolucaoCheque, MissingConfigurationOrClosedRegistersChangeNothing)
{
    // prepara breaks one precondition and mensagem is the refusal expected. repoe restores the
    // seed so the next case starts clean. caixa is the screen's register passed to the routine.
    const struct {
        const char *prepara, *mensagem, *repoe;
        int caixa;
    } casos[] = {
        {"update tc set tctdoc = 'CH' where tccod = 7",
         "Para essa operação é necessário cadastrar cobrança \"CHDV\" para cheque devolvido.",
         "update tc set tctdoc = 'CHDV' where tccod = 7", 4},
        {"update tcxmv set tcxmvsigla = 'XCHDV' where tcxmvsigla = 'CHDV'",
         "Para essa operação é necessário cadastrar um tipo de movimentação de caixa com sigla \"CHDV\" para estorno "
         "de cheque por motivo de devolução.",
         "update tcxmv set tcxmvsigla = 'CHDV' where tcxmvsigla = 'XCHDV'", 4},
        // The holder closed on the return day, the screen's register open.
        {"insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 5, '2026-03-24')",
         "Data de Lançamento não permitida. Caixa 5 fechado (cheque 1002).", "delete from cxf where cxfcxcod = 5", 4},
        // The screen's register closed after the return day.
        {"insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 2, '2026-03-24')",
         "Data de Lançamento não permitida. Caixa 2 fechado (cheque 1002).",
         "delete from cxf where cxfcxcod = 2 and cxfdfech = '2026-03-24'", 2},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        // All cases share one database within this test, so each change stays in place until its
        // repoe runs.
        tdb.exec(c.prepara);
        // Only cheque 962 is returned, which is why every message names 1002.
        EXPECT_EQ(recusa([&] { kv::DevolveCheques({Cheque(962, "CS", "1002")}, c.caixa, kAgora); }),
                  QString::fromUtf8(c.mensagem));
        // In every case nothing is written: no debit, both documents exactly as seeded, and the
        // customer not blocked.
        EXPECT_EQ(Debitos(), "");
        EXPECT_EQ(Docs(), "961 BA 5 - - 5 2026-03-10 00:00:00 BA, 962 CS 5 - - 5 2026-03-12 00:00:00 CS");
        EXPECT_EQ(noBanco("select clibloq from cli where cliparcod = 40"), "N");
        // Without this restore, a leftover closure or renamed collection would carry into the next
        // case and the final batch call.
        tdb.exec(c.repoe);
    }
    // 961 is valid, yet nothing is debited: the missing reason on 1002 refuses the whole batch.
    EXPECT_EQ(recusa([&] { kv::DevolveCheques({Cheque(961, "BA", "1001"), Cheque(962, "CS", "1002", 0)}, 4, kAgora); }),
              "Informe o motivo de devolução do documento 1002.");
    EXPECT_EQ(Debitos(), "");
}

TEST_F(DevolucaoCheque, ReturnedChequesPresentedAgainAreDueToday)
{
    // Both extra cheques are 'DR'. 963 has payment and write-off dates, while 964 has neither;
    // neither has a history row yet.
    tdb.exec("insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, doctccod, docnum, docsta, docdvenc, "
             "docdpag, docdbai, doctdvchcod) values (10, 963, 'CRC', 40, 80, 5, '1003', 'DR', '2026-03-05', "
             "'2026-03-05', '2026-03-06', 1), (10, 964, 'CRC', 40, 90, 5, '1004', 'DR', '2026-03-05', null, null, 1)");
    // 963 takes the given time as its due date and status date. Its payment and write-off dates
    // are cleared and it gains one RE history row; 964 was not passed and stays as it was.
    kv::ReapresentaCheques({963}, QDateTime(QDate(2026, 3, 20), QTime(15, 30)));
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', doccod, docsta, docdvenc, docdsta, coalesce(docdpag::text, '-'), "
                      "coalesce(docdbai::text, '-'), (select string_agg(docsdocsta || ' ' || docsd, '') from docs where "
                      "docsdoccod = doccod)), ', ' order by doccod) from doc where doccod in (963, 964)"),
              "963 RE 2026-03-20 2026-03-20 15:30:00 - - RE 2026-03-20 15:30:00, 964 DR 2026-03-05 - -");
    // A cheque no longer 'DR' rolls back the whole batch.
    EXPECT_EQ(recusa([&] { kv::ReapresentaCheques({964, 963}, kAgora); }),
              "O documento 963 não está mais entre os cheques a reapresentar: foi alterado por outra estação.");
    // 964 comes first in the batch, yet it keeps 'DR' after 963's refusal.
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 964"), "DR");
}

// The screen returns the marked cheque with the reason and return date of
// its row; one message per cheque once stored.
TEST_F(DevolucaoCheque, TheScreenReturnsTheMarkedChequeWithItsRowsReasonAndDate)
{
    kv::RegistraTelasFinanceiro();
    kv::MostraTela(QStringLiteral("TFormDevDoc"));
    ASSERT_NE(FormDevDoc, nullptr);
    // Register 4 is the screen's register. Conciliation is today, and any due date is allowed, so
    // both seeded cheques are listed.
    FormDevDoc->EditCxCod->SetText(QStringLiteral("4"));
    FormDevDoc->DTPConc->SetDate(QDate::currentDate());
    FormDevDoc->cbQualquerdataDtVenc->SetChecked(true);
    FormDevDoc->tbSelecionarClick();
    TQuery &q = FormDevDoc->QueryDoc;
    ASSERT_EQ(q.RecordCount(), 2);
    ASSERT_TRUE(q.Locate(QStringLiteral("doccod"), 962));
    // Marks the row under the cursor, 962.
    FormDevDoc->MarcarLinha();
    // The first answer confirms. The OK then dismisses the refusal, since the marked row has no
    // reason yet, so no debit follows.
    EXPECT_EQ(respondendo({"&Sim", "&OK"}, [] { FormDevDoc->tbGravarClick(); }),
              (QStringList{"Prosseguir devolução?", "Informe o motivo de devolução do documento 1002."}));
    EXPECT_EQ(Debitos(), "");
    // The cursor is placed on 962 again before the row is edited, as the save may have moved it.
    ASSERT_TRUE(q.Locate(QStringLiteral("doccod"), 962));
    q.Edit();
    // Reason and return date are posted into the row, as the grid would post them. The save takes
    // them from there.
    q.FieldByName(QStringLiteral("doctdvchcod"))->SetAsInteger(1);
    q.FieldByName(QStringLiteral("doccheqdevdt"))->SetAsDateTime(kDevolucao);
    q.Post();
    EXPECT_EQ(respondendo({"&Sim", "&OK"}, [] { FormDevDoc->tbGravarClick(); }),
              (QStringList{"Prosseguir devolução?", "Cheque devolvido com sucesso."}));
    // A single debit of 300.00 on register 5, the holder, for document 962.
    EXPECT_EQ(Debitos(), "D 5 300.00 1 3 962 2026-03-24 Movimento referente a estorno por cheque devolvido. 1");
    // The returned cheque leaves the list, leaving only 961.
    EXPECT_EQ(q.RecordCount(), 1);
    // The form is deleted before the registry is cleared, the same order used by TelaDevolucao's
    // destructor.
    delete FormDevDoc;
    kv::LimpaRegistroTelas();
}

TEST_F(DevolucaoCheque, TheRePresentationScreenAsksAndNoWritesNothing)
{
    // A 'DR' cheque of 80 with no payment date, the only row the re-presentation screen lists.
    tdb.exec("insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, doctccod, docnum, docsta, docdvenc) "
             "values (10, 963, 'CRC', 40, 80, 5, '1003', 'DR', '2026-03-05')");
    kv::RegistraTelasFinanceiro();
    kv::MostraTela(QStringLiteral("TFormReapDoc"));
    ASSERT_NE(FormReapDoc, nullptr);
    FormReapDoc->tbSelecionarClick();
    ASSERT_EQ(FormReapDoc->QueryDoc.RecordCount(), 1);
    // Saving with no row marked is refused before any confirmation is asked.
    EXPECT_EQ(respondendo({"&OK"}, [] { FormReapDoc->tbGravarClick(); }),
              QStringList{"Selecione ao menos um documento."});
    FormReapDoc->MarcarLinha();
    // The marked total, 80 with a comma decimal, appears in the status bar's second panel.
    EXPECT_EQ(FormReapDoc->StatusBar1->Panels(1)->Text(), "80,00");
    // Answering "Não" to the count question writes nothing, so 963 stays 'DR'.
    EXPECT_EQ(respondendo({"&Não"}, [] { FormReapDoc->tbGravarClick(); }),
              QStringList{"Número de documentos a reapresentar: 1. Prosseguir reapresentação?"});
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 963"), "DR");
    respondendo({"&Sim"}, [] { FormReapDoc->tbGravarClick(); });
    // The due date becomes today, since the screen re-presents at the current date. "t" is
    // PostgreSQL's text for true.
    EXPECT_EQ(noBanco("select concat_ws(' ', docsta, docdvenc = current_date) from doc where doccod = 963"), "RE t");
    // The re-presented cheque drops out of the list.
    EXPECT_EQ(FormReapDoc->QueryDoc.RecordCount(), 0);
    delete FormReapDoc;
    kv::LimpaRegistroTelas();
}

// The return screen over more cheques: 963 (bank 1, agency '0123', account
// '55-1', due 20/03) deposited 15/03, 964 (bank 33) advanced 16/03 and 965 of
// company 20, never listed.
struct TelaDevolucao : DevolucaoCheque {
    TelaDevolucao()
    {
        // 963 is deposited (docdepositdt) and 964 advanced ('AN' with docantecipdt). 965 belongs
        // to company 20. Reason 2 is added; it is the one the reason-column test finds accepts a
        // re-presentation.
        tdb.exec("insert into ban (bancod, bandes) values (33, 'BANCO TRINTA E TRES') on conflict do nothing;"
                 "insert into tdvch (tdvchcod, tdvchdes, tdvchsigla) values (2, 'DIVERGENCIA', 'DR');"
                 "insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, doctccod, docnum, docsta, "
                 "docdlan, docdemi, docdvenc, docbancod, docag, doccc, docdepositdt, docantecipdt, docdonocxcod) "
                 "values (10, 963, 'CRC', 40, 50, 5, '1003', 'BA', '2026-03-01', '2026-03-01', '2026-03-20', 1, "
                 "'0123', '55-1', '2026-03-15 09:00', null, 5), "
                 "(10, 964, 'CRC', 40, 60, 5, '1004', 'AN', '2026-03-01', '2026-02-01', '2026-03-21', 33, '0999', "
                 "'77-7', null, '2026-03-16 09:00', 5), "
                 "(20, 965, 'CRC', 40, 70, 5, '1005', 'BA', '2026-03-01', '2026-03-01', '2026-03-22', 1, '0123', "
                 "'55-1', '2026-03-15 09:00', null, 5)");
        // The screen is shown once per test. form keeps its pointer, and "any due date" is checked
        // so every seeded March cheque can be listed.
        kv::RegistraTelasFinanceiro();
        kv::MostraTela(QStringLiteral("TFormDevDoc"));
        form = FormDevDoc;
        form->cbQualquerdataDtVenc->SetChecked(true);
    }
    // Deletes the screen, then clears the registry, as the standalone screen tests do.
    ~TelaDevolucao() override
    {
        delete FormDevDoc;
        kv::LimpaRegistroTelas();
    }
    // The cheque numbers listed, in list order.
    QString Lista()
    {
        // Selects again on every call, so filters set since the last call take effect.
        form->tbSelecionarClick();
        QStringList r;
        // Walks the rows from the first one and leaves the cursor at Eof.
        for (form->QueryDoc.First(); !form->QueryDoc.Eof(); form->QueryDoc.Next())
            r << form->QueryDoc.FieldByName(QStringLiteral("docnum"))->AsString();
        // An empty list joins to "", which the cases expect when no cheque matches.
        return r.join(u',');
    }
    // Returns the grid column bound to the named field, or nullptr when no column binds it.
    TColumn *Coluna(const char *campo) const
    {
        for (int i = 0; i < form->DBGrid1->ColumnCount(); ++i)
            if (form->DBGrid1->Columns(i)->FieldName() == QLatin1String(campo))
                return form->DBGrid1->Columns(i);
        return nullptr;
    }
    TFormDevDoc *form = nullptr;
};

// Every filter selects by bound values; a quote in the agency is a value
// like any other. The order follows "Ordenação".
TEST_F(TelaDevolucao, TheFiltersSelectTheirChequesAndTheOrderFollowsTheChoice)
{
    ASSERT_NE(form, nullptr);
    // nome labels the trace, filtra sets one filter on the screen, and lista gives the numbers
    // expected in list order. 965, of company 20, never appears, not even with no filter.
    const struct {
        const char *nome;
        std::function<void(TFormDevDoc *)> filtra;
        const char *lista;
    } casos[] = {
        {"nenhum", [](TFormDevDoc *) {}, "1001,1002,1003,1004"},
        {"banco", [](TFormDevDoc *f) { f->EditBanCod->SetText(QStringLiteral("33")); }, "1004"},
        {"agência", [](TFormDevDoc *f) { f->EditAgencia->SetText(QStringLiteral("0123")); }, "1003"},
        {"agência com aspa", [](TFormDevDoc *f) { f->EditAgencia->SetText(QStringLiteral("01'23")); }, ""},
        {"conta", [](TFormDevDoc *f) { f->EditContaCorrente->SetText(QStringLiteral("77-7")); }, "1004"},
        {"depositados", [](TFormDevDoc *f) { f->cbSituacao->SetItemIndex(1); }, "1003"},
        {"custodiados", [](TFormDevDoc *f) { f->cbSituacao->SetItemIndex(2); }, ""},
        {"antecipados no período",
         [](TFormDevDoc *f) {
             f->cbSituacao->SetItemIndex(3);
             // With "any date" unchecked, the period applies to the situation date. The period
             // 16/03 to 16/03 takes in 964, advanced on 16/03 at 09:00.
             f->cbQualquerDataSit->SetChecked(false);
             f->DtiSit->SetDate(QDate(2026, 3, 16));
             f->DtfSit->SetDate(QDate(2026, 3, 16));
         },
         "1004"},
        {"depositados fora do período",
         [](TFormDevDoc *f) {
             // 963 was deposited on 15/03, before the period from 16/03 to 31/03, so no cheque
             // matches.
             f->cbSituacao->SetItemIndex(1);
             f->cbQualquerDataSit->SetChecked(false);
             f->DtiSit->SetDate(QDate(2026, 3, 16));
             f->DtfSit->SetDate(QDate(2026, 3, 31));
         },
         ""},
        {"vencimento",
         [](TFormDevDoc *f) {
             // Both ends of the range count: 1002, due 12/03, and 1003, due 20/03, are listed,
             // while 1001 (10/03) and 1004 (21/03) fall outside.
             f->cbQualquerdataDtVenc->SetChecked(false);
             f->DTPVencDe->SetDate(QDate(2026, 3, 12));
             f->DTPVencAte->SetDate(QDate(2026, 3, 20));
         },
         "1002,1003"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        c.filtra(form);
        EXPECT_EQ(Lista(), c.lista);
        // Every filter goes back to its default, so each case starts from the "nenhum" state.
        form->EditBanCod->SetText(QString());
        form->EditAgencia->SetText(QString());
        form->EditContaCorrente->SetText(QString());
        form->cbSituacao->SetItemIndex(0);
        form->cbQualquerDataSit->SetChecked(true);
        form->cbQualquerdataDtVenc->SetChecked(true);
    }
    // Changing the order selects again: by issue date 1004 (01/02) comes first.
    form->cbOrdem->SetItemIndex(2);
    // The test calls OnChange itself after setting the index; the handler is what selects again.
    form->cbOrdem->OnChange(form->cbOrdem);
    EXPECT_EQ(form->QueryDoc.FieldByName(QStringLiteral("docnum"))->AsString(), "1004");
    // The new order still lists four cheques, so company 20's 965 stays out.
    EXPECT_EQ(form->QueryDoc.RecordCount(), 4);
    // A non-numeric bank code is refused with exactly one message.
    form->EditBanCod->SetText(QStringLiteral("3A"));
    EXPECT_EQ(respondendo({"&OK"}, [&] { form->tbSelecionarClick(); }).size(), 1);
}

// A double-click on the reason column marks the cheque for re-presentation
// only under a reason that allows it; anywhere else it toggles the mark.
// The mark title marks every row, then none.
TEST_F(TelaDevolucao, TheReasonColumnChecksTheRePresentationAndTheTitleMarksAll)
{
    form->tbSelecionarClick();
    TQuery &q = form->QueryDoc;
    ASSERT_TRUE(q.Locate(QStringLiteral("doccod"), 963));
    // The grid's selected column must be the reason column for the double-click to act on the
    // reason.
    form->DBGrid1->SetSelectedIndex(Coluna("doctdvchcod")->Index());
    // Posts a reason code on the row under the cursor.
    const auto motivo = [&](int codigo) {
        q.Edit();
        q.FieldByName(QStringLiteral("doctdvchcod"))->SetAsInteger(codigo);
        q.Post();
    };
    const struct {
        int motivo;
        const char *mensagem;
        // A reason of 0 asks for a reason. Reason 1, SEM FUNDOS, refuses a re-presentation. Reason
        // 2 marks both check and checkreap.
        const char *marca; // check + checkreap after the double-click
    } casos[] = {
        {0, "Informe a Alínea para reapresentar o cheque.", " "},
        {1, "Alínea SEM FUNDOS não permite a reapresentação de cheques.", " "},
        {2, nullptr, "XX"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.motivo);
        motivo(c.motivo);
        const QStringList ditos = respondendo({"&OK"}, [&] { form->DBGrid1DblClick(); });
        EXPECT_EQ(ditos, c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
        // check is padded to one character and checkreap is trimmed. An unmarked row reads " ",
        // and a row marked both ways reads "XX".
        EXPECT_EQ(q.FieldByName(QStringLiteral("check"))->AsString().leftJustified(1)
                      + q.FieldByName(QStringLiteral("checkreap"))->AsString().trimmed(),
                  QString::fromLatin1(c.marca));
    }
    // After the last case only 963 is marked, so the total is its 50,00.
    EXPECT_EQ(form->StatusBar1->Panels(0)->Text(), "50,00");

    // A click on the first column's title marks every listed row: 200 + 300 + 50 + 60 = 610,00.
    form->DBGrid1->OnTitleClick(form->DBGrid1->Columns(0));
    EXPECT_EQ(form->StatusBar1->Panels(0)->Text(), "610,00");
    // A second click unmarks all of them, and the empty total shows as "00,00".
    form->DBGrid1->OnTitleClick(form->DBGrid1->Columns(0));
    EXPECT_EQ(form->StatusBar1->Panels(0)->Text(), "00,00");
}

// The register and customer fields find their descriptions by code; the
// reason typed in the grid is checked on leaving its cell and an unknown
// one opens the reasons' search.
TEST_F(TelaDevolucao, LookupsFillTheirDescriptionsAndAnUnknownReasonOpensItsSearch)
{
    form->EditCxCod->SetText(QStringLiteral("5"));
    // OnExit is called by hand, and the lookup runs in that handler.
    form->EditCxCod->OnExit(form->EditCxCod);
    EXPECT_EQ(form->EditCxDes->Text(), "BANCO CINCO");
    form->EditCli->SetText(QStringLiteral("40"));
    form->EditCli->OnExit(form->EditCli);
    EXPECT_EQ(form->EditCliDes->Text(), "CLIENTE QUARENTA");

    form->tbSelecionarClick();
    TQuery &q = form->QueryDoc;
    ASSERT_TRUE(q.Locate(QStringLiteral("doccod"), 963));
    form->DBGrid1->SetSelectedIndex(Coluna("doctdvchcod")->Index());
    // OnColEnter comes before the edit, and OnColExit checks the typed reason. Known code 2 fills
    // "linha" with its description.
    form->DBGrid1->OnColEnter(form->DBGrid1);
    q.Edit();
    q.FieldByName(QStringLiteral("doctdvchcod"))->SetAsInteger(2);
    form->DBGrid1->OnColExit(form->DBGrid1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("linha"))->AsString(), "DIVERGENCIA");

    form->DBGrid1->OnColEnter(form->DBGrid1);
    q.Edit();
    // No tdvch row has code 9, so leaving the cell opens the reasons' search.
    q.FieldByName(QStringLiteral("doctdvchcod"))->SetAsInteger(9);
    {
        // Scripts the modal search: it finds the row whose first field is 1 and presses Return in
        // the dialog's grid to pick it.
        kv::ModalScript script;
        script.with<TFormL>([](TFormL &d) {
            ASSERT_TRUE(d.QueryLoc.Locate(d.QueryLoc.Fields()[0]->FieldName(), 1));
            kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), d.DBGridB);
        });
        form->DBGrid1->OnColExit(form->DBGrid1);
        // A count of zero shows the dialog really opened and the script ran.
        EXPECT_EQ(script.remaining(), 0);
    }
    // The picked reason 1 replaces 9, and its description fills the row.
    EXPECT_EQ(q.FieldByName(QStringLiteral("doctdvchcod"))->AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("linha"))->AsString(), "SEM FUNDOS");
}

struct DevolucaoDuasEstacoes : DevolucaoCheque, kv::test::SegundaEstacao {
    // The cast selects the BancoCaixa base, so station B works over this fixture's database.
    DevolucaoDuasEstacoes() : SegundaEstacao(static_cast<kv::test::BancoCaixa &>(*this)) {}
};

// B returns cheque 962 and keeps its transaction open; A's return of 961
// and 962 waits, then finds 962 reopened and writes nothing.
TEST_F(DevolucaoDuasEstacoes, TwoReturnsOfOneChequeDebitItOnce)
{
    // B's transaction stays open after the call, holding cheque 962.
    emB([&] { kv::DevolveCheques({Cheque(962, "CS", "1002")}, 4, kAgora); });
    // A's batch waits on 962 until B ends, then finds it no longer 'CS' and refuses the whole
    // batch, so 961 is not debited either.
    EXPECT_EQ(emAEnquantoBTermina([&] {
                  kv::DevolveCheques({Cheque(961, "BA", "1001"), Cheque(962, "CS", "1002")}, 4, kAgora);
              }),
              "O cheque 1002 (documento 962) já foi alterado por outra estação.");
    // Only B's debit exists, and 961 keeps its seeded state.
    EXPECT_EQ(Debitos(), "D 5 300.00 1 3 962 2026-03-24 Movimento referente a estorno por cheque devolvido. 1");
    EXPECT_EQ(Docs(), "961 BA 5 - - 5 2026-03-10 00:00:00 BA, 962 LA 7 1 2026-03-24 4 - CSLA");
}

} // namespace
