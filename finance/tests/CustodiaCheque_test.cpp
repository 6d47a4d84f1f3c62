// Cheque custody and its reversal: the titles' cash posting (separate or
// netted, grouped, collection types that do not post, missing
// configuration), the custody in one transaction, the reversal cheque by
// cheque, and two workstations on one cheque.

#include "finance/cash/CustodiaCheque.h"
#include "finance/cash/MovimentoTitulos.h"

#include "finance/RegistroFinanceiro.h"
#include "finance/cash/TFormCustCheque.h"
#include "finance/cash/TFormEstCustCheque.h"
#include "core/TFormL.h"
#include "finance/tests/ApoioPagar.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"

#include <QInputDialog>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// The instant every custody, reversal and posting in these tests uses: 25/03/2026 10:00. The
// grouped test checks it as the custody date and the status date, and the reversals without an
// explicit date are reconciled on that day.
const QDateTime kAgora(QDate(2026, 3, 25), QTime(10, 0));

// Over the payables database: customer 40; collection types 5 "CHEQUE
// CUSTODIA" (kind 'CH', posts to cash) and 6 "CHEQUE SEM CAIXA" (kind 'CH',
// does not post); the custody interest and discount accounts (5, 6) and
// cost centres (5, 6), the reversal account 7; customer cheques 'CRC' in
// 'LA' with their 'LA' history of 01/03/2026: 951 200,00, 952 300,00 and
// 953 500,00, account 1, cost centre 3, type 5, paid 25/03/2026.
struct BancoCustodia : kv::test::BancoPagar {
    // Adds customer 40, the two cheque collection types, the custody accounts and cost centres,
    // and the three cheques on top of the payables database. Each cheque gets one 'LA' history
    // row, so Docs() shows 'LA' before custody and 'LACS' after it.
    BancoCustodia()
    {
        // The sequence is set to 800 so that the first movement a test writes is 801; every
        // expected movement string depends on that. Each test starts from this state again, and
        // the posting test resets it by hand between its cases.
        tdb.exec(R"(insert into par (parcod, pardes, parfan) values (40, 'CLIENTE QUARENTA', 'QUARENTA');
                    insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values
                      (5, 'CHEQUE CUSTODIA', 'CH', 'N', 'S', 'N', 'S'), (6, 'CHEQUE SEM CAIXA', 'CH', 'N', 'N', 'N', 'S');
                    insert into conta (conta_id, conta_descricao, conta_codigo, conta_gc_id, conta_tipo) values
                      (5, 'JUROS EM CUSTÓDIA DE CONTA A RECEBER', '4.1', 1, 'R'),
                      (6, 'DESCONTO EM CUSTÓDIA DE CONTA A RECEBER', '4.2', 1, 'D'),
                      (7, 'ESTORNO DE CUSTODIA DE CHEQUE', '4.3', 1, 'S');
                    insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel) values
                      (5, '2.1', 'JUROS EM CUSTÓDIA DE CONTA A RECEBER', 2),
                      (6, '2.2', 'DESCONTO EM CUSTÓDIA DE CONTA A RECEBER', 2);
                    insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, docdesc, docjuros, docdescb,
                                     docjurosb, doctccod, docnum, docsta, docdsta, docdlan, docdvenc, doc_conta_id,
                                     doc_cc_id, doc_notafiscal)
                      select 10, c, 'CRC', 40, v, 0, 0, 0, 0, 5, 'CH' || c, 'LA', '2026-03-01 09:00', '2026-03-01 09:00',
                             '2026-04-10', 1, 3, 'NF' || c
                      from (values (951, 200), (952, 300), (953, 500)) as t(c, v);
                    insert into docs select 10, doccod, 'LA', '2026-03-01 09:00', 101 from doc where doccod > 950;
                    select setval('seq_cxmv', 800);)");
    }

    // Builds one custody line that matches the rows inserted above: status 'LA', number CH<code>,
    // invoice NF<code>, account 1, cost centre 3, and payment at 25/03/2026 midnight. It defaults
    // to type 5, which posts, with no discount or interest. The amounts are parsed from text, so
    // "10" and "4" are exact decimals.
    static kv::ChequeCustodia Cheque(int codigo, const char *valor, int cobranca = 5, const char *desconto = "0",
                                     const char *juros = "0")
    {
        kv::ChequeCustodia c;
        c.codigo = codigo;
        c.status = QStringLiteral("LA");
        c.valor = Decimal::fromString(QString::fromLatin1(valor));
        c.desconto = Decimal::fromString(QString::fromLatin1(desconto));
        c.juros = Decimal::fromString(QString::fromLatin1(juros));
        c.numero = QStringLiteral("CH%1").arg(codigo);
        c.notaFiscal = QStringLiteral("NF%1").arg(codigo);
        c.cobranca = cobranca;
        c.conta = 1;
        c.centroCusto = 3;
        c.pagamento = QDateTime(QDate(2026, 3, 25), QTime());
        return c;
    }

    // Each movement: "code type direction value account cost-centre
    // document remark", with the number of its history rows.
    QString Movimentos() const
    {
        // Rounds values to two places and shows missing account, cost centre, number, document or
        // remark as '-'. The trailing count is the number of cxmvs history rows of that movement.
        // The tests expect an empty string when no movement exists.
        return noBanco("select string_agg(concat_ws(' ', cxmvcod, trim(tcxmvsigla), cxmvtipo, round(cxmvv, 2), "
                       "coalesce(cxmv_conta_id::text, '-'), coalesce(cxmv_cc_id::text, '-'), coalesce(cxmvnumdoc, '-'), "
                       "coalesce(cxmvdoccod::text, '-'), coalesce(cxmvobs, '-'), (select count(*) from cxmvs where "
                       "cxmvscxmvcod = cxmvcod)), ', ' order by cxmvcod) from cxmv join tcxmv on tcxmvcod = cxmvtcxmvcod");
    }
    // Each cheque: "code status movement history".
    QString Docs() const
    {
        // The movement is '-' while doccxmvcod is null. The history is the docs statuses joined in
        // date order, so a cheque put in custody reads "LACS" and a reversed one reads "LA" again.
        return noBanco("select string_agg(concat_ws(' ', doccod, docsta, coalesce(doccxmvcod::text, '-'), (select "
                       "string_agg(docsdocsta, '' order by docsd) from docs where docsdoccod = doccod)), ', ' order by "
                       "doccod) from doc where doccod > 950");
    }
};

// Joins gtest with the custody database, so each TEST_F gets the fixture rows freshly.
struct CustodiaCheque : ::testing::Test, BancoCustodia {};

// ExcedeDezPorCento is strictly "above 10 %". 100.01 of 1000 exceeds the limit of 100, while
// exactly 100 and zero do not. 0.02 of 0.1 exceeds a limit of 0.01, which shows that small values
// are not rounded away.
TEST_F(CustodiaCheque, ADiscountOrInterestAsksOnlyWhenAboveTenPerCent)
{
    const struct {
        const char *parte, *valor;
        bool excede;
    } casos[] = {{"100.01", "1000", true}, {"100", "1000", false}, {"0", "1000", false}, {"0.02", "0.1", true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.parte);
        EXPECT_EQ(kv::ExcedeDezPorCento(Decimal::fromString(QString::fromLatin1(c.parte)),
                                        Decimal::fromString(QString::fromLatin1(c.valor))),
                  c.excede);
    }
}

// With value 100, interest 2 and discount 5: netted gives one CR credit of 100 + 2 − 5 = 97.
// Separate gives CR 100 on account 1/cost centre 3, JCR 2 on the interest account and cost centre
// 5, and DCR 5 on the discount ones, 6. The document points at the principal, 801. Type 6, or a
// status of CS or AN, writes nothing and leaves the document unlinked.
TEST_F(CustodiaCheque, PostingsSeparateOrNettedAndTypesThatDoNotPost)
{
    const struct {
        const char *nome;
        bool separado;
        int cobranca;
        const char *status, *movimentos, *doc;
    } casos[] = {
        {"netted", false, 5, "LA", "801 CR C 97.00 1 3 CH951 951 - 1", "801"},
        {"separate", true, 5, "LA",
         "801 CR C 100.00 1 3 CH951 951 - 1, 802 JCR C 2.00 5 5 CH951 951 - 1, 803 DCR C 5.00 6 6 CH951 951 - 1", "801"},
        {"type that does not post", false, 6, "LA", "", "-"},
        {"already in custody", false, 5, "CS", "", "-"},
        {"anticipated", true, 5, "AN", "", "-"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears what the previous case wrote and rewinds the sequence, so each case's movements
        // number from 801 again.
        tdb.exec("delete from cxmvs; delete from cxmv; update doc set doccxmvcod = null; select setval('seq_cxmv', 800)");
        kv::LancamentoTitulos l;
        l.separado = c.separado;
        l.caixa = 2;
        l.dataLancamento = kAgora;
        l.valor = Decimal(100);
        l.juros = Decimal(2);
        l.desconto = Decimal(5);
        l.numeroDocumento = QStringLiteral("CH951");
        l.statusDocumento = QString::fromLatin1(c.status);
        l.documento = 951;
        l.conta = 1;
        l.centroCusto = 3;
        l.cobranca = c.cobranca;
        l.dataConciliacao = kAgora;
        // The register, dates, document and classification are the same in every case; only the
        // mode, the status and the collection type vary.
        kv::LancarMovimentoTitulos(l);
        EXPECT_EQ(Movimentos(), QString::fromUtf8(c.movimentos));
        EXPECT_EQ(noBanco("select coalesce(doccxmvcod::text, '-') from doc where doccod = 951"),
                  QString::fromLatin1(c.doc));
    }
}

// Each case breaks one piece of configuration, expects exactly its message answered with OK and an
// abort, checks that nothing was written, and then restores it. The account and cost centre are
// found by their exact description text, so dropping the accent or renaming the cost centre counts
// as missing.
TEST_F(CustodiaCheque, AMissingConfigurationShowsItsMessageAndTheCustodyWritesNothing)
{
    const struct {
        const char *apaga, *mensagem, *repoe;
    } casos[] = {
        {"update tcxmv set tcxmvsigla = 'XCR' where tcxmvsigla = 'CR'",
         "É necessário configurar um tipo de movimentação de caixa com a sigla CR (Custódia de titulos a receber) ",
         "update tcxmv set tcxmvsigla = 'CR' where tcxmvsigla = 'XCR'"},
        {"update tcxmv set tcxmvsigla = 'XJCR' where tcxmvsigla = 'JCR'",
         "É necessário configurar um tipo de movimentação de caixa com a sigla JCR (Juros de custódia de titulos a "
         "receber) ",
         "update tcxmv set tcxmvsigla = 'JCR' where tcxmvsigla = 'XJCR'"},
        // Matched exactly: the same words without the accent are another account.
        {"update conta set conta_descricao = 'JUROS EM CUSTODIA DE CONTA A RECEBER' where conta_id = 5",
         "E necessário configurar uma conta para JUROS EM CUSTÓDIA DE CONTA A RECEBER.",
         "update conta set conta_descricao = 'JUROS EM CUSTÓDIA DE CONTA A RECEBER' where conta_id = 5"},
        {"update centro_custo set cc_descricao = 'OUTRO' where cc_id = 6",
         "E necessário configurar um centro de custo para DESCONTO EM CUSTÓDIA DE CONTA A RECEBER.",
         "update centro_custo set cc_descricao = 'DESCONTO EM CUSTÓDIA DE CONTA A RECEBER' where cc_id = 6"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.apaga);
        tdb.exec(c.apaga);
        // A missing CR is reached through the custody itself, which posts netted and needs only
        // CR. The interest movement type, the interest account and the discount cost centre are
        // needed only for a separate posting, so those cases call LancarMovimentoTitulos with
        // separado set.
        if (std::string_view(c.apaga).find("'CR'") != std::string_view::npos) {
            // The custody itself posts netted.
            QString erro;
            EXPECT_EQ(respondendo({"&OK"},
                                  [&] { erro = recusa([&] { kv::GravaCustodia({Cheque(951, "200")}, 2, false, false, kAgora); }); }),
                      QStringList{QString::fromUtf8(c.mensagem)});
            EXPECT_EQ(erro, "Operation aborted");
        } else {
            kv::LancamentoTitulos l;
            l.separado = true;
            l.caixa = 2;
            l.valor = Decimal(100);
            l.juros = Decimal(2);
            l.desconto = Decimal(5);
            l.documento = 951;
            l.cobranca = 5;
            QString erro;
            EXPECT_EQ(respondendo({"&OK"}, [&] { erro = recusa([&] { kv::LancarMovimentoTitulos(l); }); }),
                      QStringList{QString::fromUtf8(c.mensagem)});
            EXPECT_EQ(erro, "Operation aborted");
        }
        // Whatever the missing piece, the failure leaves no movement and all three cheques still
        // open with no link.
        EXPECT_EQ(Movimentos(), "");
        EXPECT_EQ(Docs(), "951 LA - LA, 952 LA - LA, 953 LA - LA");
        // Restoring here keeps each case down to its own single missing item.
        tdb.exec(c.repoe);
    }
}

// Grouped custody of 200 + 300 + 500 writes one CR credit of 1000. It carries the last cheque's
// number CH953, no document code, and the invoices joined in the remark. All three cheques go to
// 'CS', point to 801 and gain the 'CS' history row.
TEST_F(CustodiaCheque, AGroupedCustodyPostsOneCreditOfTheSumThatEveryChequePointsTo)
{
    kv::GravaCustodia({Cheque(951, "200"), Cheque(952, "300"), Cheque(953, "500")}, 2, true, false, kAgora);
    EXPECT_EQ(Movimentos(), "801 CR C 1000.00 1 3 CH953 - NF951,NF952,NF953 1");
    EXPECT_EQ(Docs(), "951 CS 801 LACS, 952 CS 801 LACS, 953 CS 801 LACS");
    // All three cheques get the custody date and the status date of kAgora, and user 101, the user
    // of the fixture's history rows.
    EXPECT_EQ(noBanco("select count(*) from doc where doccod > 950 and doccustoddt = '2026-03-25 10:00' and docdsta = "
                      "'2026-03-25 10:00' and docfunparcod = 101"),
              "3");

    // Taken out again cheque by cheque: each its own debit, all naming the
    // custody movement; the register and competence of the custody.
    EXPECT_EQ(kv::EstornaCustodia(951, true, QDateTime(), kAgora), "");
    // An empty return is success. A reversal refused for a closed register returns its message
    // instead, as the closed-register test shows.
    EXPECT_EQ(kv::EstornaCustodia(952, true, QDateTime(), kAgora), "");
    // Each reversal is a debit of that cheque's own value (200, 300), not of the grouped 1000. It
    // goes to the reversal account 7 on register 2, reconciled on 25/03, and its remark names
    // movement 801.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cxmvcod, cxmvtipo, cxmvcxcod, round(cxmvv, 2), cxmv_conta_id, "
                      "cxmvdoccod, cxmv_d_conc::date, cxmvobs), ', ' order by cxmvcod) from cxmv where cxmvcod > 801"),
              "802 D 2 200.00 7 951 2026-03-25 Lançamento de Estorno referente ao movimento 801, "
              "803 D 2 300.00 7 952 2026-03-25 Lançamento de Estorno referente ao movimento 801");
    // Reversed cheques go back to 'LA', drop their 'CS' history row and point to their own debit.
    // 953 stays in custody on 801.
    EXPECT_EQ(Docs(), "951 LA 802 LA, 952 LA 803 LA, 953 CS 801 LACS");
}

TEST_F(CustodiaCheque, ACustodyOnAClosedDayIsRefusedWhole)
{
    // Register 2 is closed up to 20/03: the second cheque, reconciled on
    // 15/03, refuses the custody of both.
    kv::ChequeCustodia fechado = Cheque(952, "300");
    // Reconciled on 15/03, which the register's closure up to 20/03 covers, while the other cheque
    // has the open date of 25/03.
    fechado.pagamento = QDateTime(QDate(2026, 3, 15), QTime());
    // Snapshot of both tables, so the check after the refusal covers every row, including cheque
    // 953.
    const QString antes = Movimentos() + Docs();
    // 953 comes first in the list, yet the refusal caused by 952 leaves it unposted too: the
    // custody is all or nothing.
    EXPECT_EQ(recusa([&] { kv::GravaCustodia({Cheque(953, "500"), fechado}, 2, false, false, kAgora); }),
              "Data de Lançamento não permitida. Caixa fechado.");
    // Nothing changed at all, movements or cheques.
    EXPECT_EQ(Movimentos() + Docs(), antes);
}

TEST_F(CustodiaCheque, ACustodyWithoutCashPostingAndTheReversalOfAClosedRegister)
{
    // 951 under a type that does not post: 'CS' without movement; its
    // reversal writes none either.
    kv::ChequeCustodia semCaixa = Cheque(951, "200", 6);
    // Reconciled on 15/03, inside the closure the test re-creates after the custody.
    kv::ChequeCustodia fechado = Cheque(952, "300");
    fechado.pagamento = QDateTime(QDate(2026, 3, 15), QTime());
    // Put in custody before register 2 was closed up to 20/03.
    tdb.exec("delete from cxf where cxfcxcod = 2");
    // 953 carries discount 10 and interest 4 and is posted netted as 500 − 10 + 4 = 494. 951's
    // type 6 gives it 'CS' with no movement.
    kv::GravaCustodia({semCaixa, fechado, Cheque(953, "500", 5, "10", "4")}, 2, false, false, kAgora);
    // Re-closes register 2 up to 20/03 after the custody.
    tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 2, '2026-03-20')");
    // Only the two cheques of type 5 got movements. The sequence has no gap for 951.
    EXPECT_EQ(Movimentos(), "801 CR C 300.00 1 3 CH952 952 - 1, 802 CR C 494.00 1 3 CH953 953 - 1");
    EXPECT_EQ(Docs(), "951 CS - LACS, 952 CS 801 LACS, 953 CS 802 LACS");

    // Register 2 is closed up to 20/03: the cheque reconciled on 15/03
    // stays; the others are reversed at their own value.
    EXPECT_EQ(kv::EstornaCustodia(952, true, QDateTime(), kAgora),
              "A Antecipação de custódia de cheque: 952  não pode ser estornada, o caixa 2 - BANCO CENTRAL deste "
              "movimento já está fechado.\r\nDt. de competencia : 15/03/2026\r\nDt. Útltimo Fechamento : 20/03/2026");
    // The type-6 cheque is reversed without writing a debit, since it had no credit.
    EXPECT_EQ(kv::EstornaCustodia(951, true, QDateTime(), kAgora), "");
    // Passing false with an explicit date makes that date, 26/03, the reversal's reconciliation
    // date instead of the custody's.
    EXPECT_EQ(kv::EstornaCustodia(953, false, QDateTime(QDate(2026, 3, 26), QTime()), kAgora), "");
    // 952 stays in custody on 801 because of the closed register. 951 returns to 'LA' with no
    // movement, and 953 is linked to its debit 803.
    EXPECT_EQ(Docs(), "951 LA - LA, 952 CS 801 LACS, 953 LA 803 LA");
    // The debit repeats the netted 494 of the custody credit, not the face value 500.
    EXPECT_EQ(noBanco("select concat_ws(' ', round(cxmvv, 2), cxmv_d_conc::date) from cxmv where cxmvcod = 803"),
              "494.00 2026-03-26");
    // A second reversal of a cheque already back in 'LA' is refused with this message, not
    // ignored.
    EXPECT_EQ(recusa([&] { kv::EstornaCustodia(951, true, QDateTime(), kAgora); }),
              "O documento 951 não está mais em custódia: foi estornado por outra estação.");
}

// The reversal screen lists the company's cheques in custody and reverses
// the marked ones after the confirmation; No writes nothing.
TEST_F(CustodiaCheque, TheReversalScreenReversesTheMarkedChequesOfTheCompany)
{
    // Two cheques in custody. 952 then moves to company 20, so the screen, opened for company 10,
    // lists only 951.
    kv::GravaCustodia({Cheque(951, "200"), Cheque(952, "300")}, 2, false, false, kAgora);
    tdb.exec("update doc set docempparcod = 20 where doccod = 952");
    kv::RegistraTelasFinanceiro();
    kv::MostraTela(QStringLiteral("TFormEstCustCheque"), QStringLiteral("RECEBER"));
    ASSERT_NE(FormEstCustCheque, nullptr);
    EXPECT_EQ(FormEstCustCheque->Caption().left(39), "Estorno de Custódia de cheque a Receber");
    // The reversal group box starts hidden.
    EXPECT_FALSE(FormEstCustCheque->GroupEstorno->isVisibleTo(FormEstCustCheque));
    // With this box checked the search applies no date range, as the statement screen's tests
    // below also show.
    FormEstCustCheque->CheckQData->SetChecked(true);
    FormEstCustCheque->ToolButton3Click();
    ASSERT_EQ(FormEstCustCheque->QueryDoc.RecordCount(), 1);
    // Saving with nothing marked only shows this message.
    EXPECT_EQ(respondendo({"&OK"}, [] { FormEstCustCheque->tbGravarClick(); }),
              QStringList{"Selecione pelo menos um documento."});
    // Marks the current row. The status bar then shows the marked total, 951's 200,00.
    FormEstCustCheque->MarcarLinha();
    EXPECT_EQ(FormEstCustCheque->StatusBar1->Panels(0)->Text(), "200,00");
    // Answering No to the confirmation leaves the cheque in custody.
    EXPECT_EQ(respondendo({"&Não"}, [] { FormEstCustCheque->tbGravarClick(); }),
              QStringList{"Deseja realmente efetuar o estorno de custódia dos cheques marcados?"});
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 951"), "CS");
    // Answering Yes reverses it and re-runs the search, so the list empties.
    respondendo({"&Sim"}, [] { FormEstCustCheque->tbGravarClick(); });
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 951"), "LA");
    EXPECT_EQ(FormEstCustCheque->QueryDoc.RecordCount(), 0);
    // The form is reached through its global pointer, so the test deletes it and clears the screen
    // registry itself.
    delete FormEstCustCheque;
    kv::LimpaRegistroTelas();
}

// The custody screen: a discount just over 10 % asks, No stops with nothing
// written; the grouped custody of the marked cheques after the questions.
TEST_F(CustodiaCheque, TheCustodyScreenAsksAndPutsTheMarkedChequesInCustody)
{
    // With the company set to group settled documents, the screen opens with grouping already
    // checked.
    tdb.exec("update conf set conf_agrup_doc_baixa = 'S' where confempparcod = 10");
    kv::RegistraTelasFinanceiro();
    kv::MostraTela(QStringLiteral("TFormCustCheque"), QStringLiteral("RECEBER"));
    ASSERT_NE(FormCustCheque, nullptr);
    EXPECT_TRUE(FormCustCheque->CheckAgrupLanc->Checked());
    // Register 2 is the one the grouped credit must land on, which the test checks at the end.
    FormCustCheque->EditCxCod->SetText(QStringLiteral("2"));
    FormCustCheque->CheckQData->SetChecked(true);
    FormCustCheque->ToolButton3Click();
    ASSERT_EQ(FormCustCheque->QueryDoc.RecordCount(), 3);
    TQuery &q = FormCustCheque->QueryDoc;
    // Marks 951 and 952 and leaves 953 open.
    for (int doc : {951, 952}) {
        ASSERT_TRUE(q.Locate(QStringLiteral("doccod"), doc));
        FormCustCheque->MarcarLinha();
    }
    q.Locate(QStringLiteral("doccod"), 951);
    q.Edit();
    // A discount of 20.01 on 951 is just over 10 % of 200 (20). The amount to pay becomes 200 −
    // 20.01 = 179.99.
    q.FieldByName(QStringLiteral("docdescb"))->SetAsDecimal(Decimal::fromString(u"20.01"));
    q.Post();
    EXPECT_EQ(q.FieldByName(QStringLiteral("valor_pag"))->AsDecimal(), Decimal::fromString(u"179.99"));
    // No to the first question stops the save before anything is written.
    EXPECT_EQ(respondendo({"&Não"}, [] { FormCustCheque->tbGravarClick(); }),
              QStringList{"Valor de descontos informado no documento 951 - CLIENTE QUARENTA excede a 10%. Deseja "
                          "continuar?"});
    EXPECT_EQ(Movimentos(), "");
    // Yes to all three: the discount warning, the grouping question, and the count of cheques to
    // put in custody.
    EXPECT_EQ(respondendo({"&Sim", "&Sim", "&Sim"}, [] { FormCustCheque->tbGravarClick(); }),
              (QStringList{"Valor de descontos informado no documento 951 - CLIENTE QUARENTA excede a 10%. Deseja "
                           "continuar?",
                           "Tem certeza que deseja Agrupar os Lançamentos selecionados em um mesmo Movimento de caixa?",
                           "Número de cheques para custódia: 2. Prosseguir com o procedimento de custodia?"}));
    // One grouped credit of 179.99 + 300 = 479.99, numbered after the last marked cheque and
    // listing both invoices.
    EXPECT_EQ(Movimentos(), "801 CR C 479.99 1 3 CH952 - NF951,NF952 1");
    EXPECT_EQ(Docs(), "951 CS 801 LACS, 952 CS 801 LACS, 953 LA - LA");
    EXPECT_EQ(noBanco("select cxmvcxcod from cxmv"), "2");
    // After saving, the list is searched again and only 953 is left.
    EXPECT_EQ(q.RecordCount(), 1);
    delete FormCustCheque;
    kv::LimpaRegistroTelas();
}

// The custody list: the caption names the user and the company; the mark
// title marks every cheque that has an account and a cost centre, each
// with today's payment date, and unmarks them; F9 writes one value into the
// selected column of every marked row.
TEST_F(CustodiaCheque, TheCustodyListMarksWhatMayBePostedAndF9FillsTheMarkedRows)
{
    // Without a cost centre, 953 cannot be posted, so marking everything skips it.
    tdb.exec("update doc set doc_cc_id = null where doccod = 953");
    kv::RegistraTelasFinanceiro();
    kv::MostraTela(QStringLiteral("TFormCustCheque"), QStringLiteral("RECEBER"));
    ASSERT_NE(FormCustCheque, nullptr);
    // The caption ends with the user and company in brackets.
    EXPECT_TRUE(FormCustCheque->Caption().endsWith(QStringLiteral(" - [ANA] - [DEZ]")))
        << FormCustCheque->Caption().toStdString();
    // Before F9 is used, the status bar shows its hint.
    EXPECT_EQ(FormCustCheque->StatusBar1->Panels(0)->Text(), "[F9] Atribuir mesmo valor para o campo");
    // The code fields find their descriptions; only cheque collection types.
    tdb.exec("insert into cliente_grupo (cg_codigo, cg_descricao) values (4, 'ATACADO')");
    // Each code field fills its description when left. Type 6, a cheque type, is accepted here.
    const struct {
        TEdit *codigo, *descricao;
        const char *texto, *esperado;
    } campos[] = {
        {FormCustCheque->EditCxCod, FormCustCheque->EditCxDes, "2", "BANCO CENTRAL"},
        {FormCustCheque->EditTCCod, FormCustCheque->EditTCDes, "6", "CHEQUE SEM CAIXA"},
        {FormCustCheque->EditDev, FormCustCheque->EditDevDes, "40", "CLIENTE QUARENTA"},
        {FormCustCheque->EditGrupo, FormCustCheque->EditGrupoDes, "4", "ATACADO"},
    };
    // Each code is cleared after its check so that no filter narrows the search that follows.
    for (const auto &c : campos) {
        c.codigo->SetText(QString::fromLatin1(c.texto));
        c.codigo->OnExit(c.codigo);
        EXPECT_EQ(c.descricao->Text(), QString::fromLatin1(c.esperado)) << c.texto;
        c.codigo->SetText(QString());
    }
    FormCustCheque->CheckQData->SetChecked(true);
    FormCustCheque->ToolButton3Click();
    TQuery &q = FormCustCheque->QueryDoc;
    ASSERT_EQ(q.RecordCount(), 3);
    // Each row becomes code, 'X' if marked, 'P' if it has a payment date, and the remark. For
    // example, "951XPLOTE 7" is marked, dated and remarked.
    const auto linhas = [&] {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("doccod"))->AsString() + q.FieldByName(QStringLiteral("check"))->AsString().trimmed()
                     + (q.FieldByName(QStringLiteral("docdpag"))->IsNull() ? QString() : QStringLiteral("P"))
                     + q.FieldByName(QStringLiteral("docobs"))->AsString();
        return r.join(u',');
    };
    TDBGrid *grade = FormCustCheque->DBGrid1;
    // Clicking the first column's title marks every postable row and stamps its payment date. 953
    // stays bare.
    grade->OnTitleClick(grade->Columns(0));
    EXPECT_EQ(linhas(), "951XP,952XP,953");
    // The second panel sums the marked rows: 200 + 300 = 500,00.
    EXPECT_EQ(FormCustCheque->StatusLanc->Panels(1)->Text(), "500,00");

    // F9 fills the selected column, so docobs is selected first.
    for (int i = 0; i < grade->ColumnCount(); ++i)
        if (grade->Columns(i)->FieldName() == QLatin1String("docobs"))
            grade->SetSelectedIndex(i);
    {
        // The script answers the input dialog F9 opens with "LOTE 7". remaining() being 0 proves
        // it opened.
        kv::ModalScript script;
        script.answer(kv::ModalAnswer::with<QInputDialog>([](QInputDialog &d) {
            d.setTextValue(QStringLiteral("LOTE 7"));
            d.accept();
        }));
        kv::test::key(Qt::Key_F9, Qt::NoModifier, {}, grade);
        EXPECT_EQ(script.remaining(), 0);
    }
    // Only the marked rows took the value; 953's remark stays empty.
    EXPECT_EQ(linhas(), "951XPLOTE 7,952XPLOTE 7,953");
    // After F9 the hint panel is empty.
    EXPECT_EQ(FormCustCheque->StatusBar1->Panels(0)->Text(), "");

    // A second title click unmarks everything and clears the payment dates. The remarks typed by
    // F9 remain.
    grade->OnTitleClick(grade->Columns(0));
    EXPECT_EQ(linhas(), "951LOTE 7,952LOTE 7,953");
    EXPECT_EQ(FormCustCheque->StatusLanc->Panels(0)->Text(), "0");
    delete FormCustCheque;
    kv::LimpaRegistroTelas();
}

// The code columns of the custody list fill their descriptions when their
// cell is left; an unknown cost centre opens the search of the company's
// lowest level.
TEST_F(CustodiaCheque, TheListsCodeColumnsFillTheirDescriptionsOrOpenTheirSearch)
{
    // Sets the deepest cost-centre level to 2, makes the accounts active, and adds a level-1 cost
    // centre 8 that must not be offered in the search.
    tdb.exec("update conf set conf_nivel_maximo_cc = 2 where confempparcod = 10; update conta set conta_status = 'A';"
             "insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel) values (8, '1', 'GERAL', 1)");
    kv::RegistraTelasFinanceiro();
    kv::MostraTela(QStringLiteral("TFormCustCheque"), QStringLiteral("RECEBER"));
    ASSERT_NE(FormCustCheque, nullptr);
    FormCustCheque->CheckQData->SetChecked(true);
    FormCustCheque->ToolButton3Click();
    TQuery &q = FormCustCheque->QueryDoc;
    ASSERT_TRUE(q.Locate(QStringLiteral("doccod"), 951));
    TDBGrid *grade = FormCustCheque->DBGrid1;
    // Simulates typing in a cell: selects the column, enters it, edits the field, and leaves it,
    // which runs the lookup.
    const auto digita = [&](const char *campo, const QVariant &valor) {
        for (int i = 0; i < grade->ColumnCount(); ++i)
            if (grade->Columns(i)->FieldName() == QLatin1String(campo))
                grade->SetSelectedIndex(i);
        grade->OnColEnter(grade);
        q.Edit();
        q.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
        grade->OnColExit(grade);
    };
    // A known bank code fills its name when the cell is left.
    digita("docbancod", 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("bandes"))->AsString(), "BANCO UM");
    // A known account code fills its description when the cell is left.
    digita("doc_conta_id", 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("conta_descricao"))->AsString(), "ALUGUEL");
    QStringList oferecidos;
    {
        kv::ModalScript script;
        // Records every code the search offers, then chooses 6 with Return.
        script.with<TFormL>([&](TFormL &d) {
            for (d.QueryLoc.First(); !d.QueryLoc.Eof(); d.QueryLoc.Next())
                oferecidos << d.QueryLoc.Fields()[0]->AsString();
            ASSERT_TRUE(d.QueryLoc.Locate(d.QueryLoc.Fields()[0]->FieldName(), 6));
            kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), d.DBGridB);
        });
        // 99 is no cost centre, so leaving the cell opens the search instead of filling a
        // description.
        digita("doc_cc_id", 99);
        EXPECT_EQ(script.remaining(), 0);
    }
    // Only the level-2 cost centres are offered; 8, at level 1, is left out.
    EXPECT_EQ(oferecidos, (QStringList{"3", "4", "5", "6"})) << "level 2 only";
    // The chosen code replaces 99, and its description is filled.
    EXPECT_EQ(q.FieldByName(QStringLiteral("doc_cc_id"))->AsInteger(), 6);
    EXPECT_EQ(q.FieldByName(QStringLiteral("cc_descricao"))->AsString(), "DESCONTO EM CUSTÓDIA DE CONTA A RECEBER");
    delete FormCustCheque;
    kv::LimpaRegistroTelas();
}

// The reversal list's filters come from the block it shares with the
// anticipation reversal: each typed value is bound, a code that is not a
// number names its field.
TEST_F(CustodiaCheque, TheReversalListFiltersByItsSharedBlock)
{
    // Two cheques in custody for the list to filter.
    kv::GravaCustodia({Cheque(951, "200"), Cheque(952, "300")}, 2, false, false, kAgora);
    kv::RegistraTelasFinanceiro();
    kv::MostraTela(QStringLiteral("TFormEstCustCheque"), QStringLiteral("RECEBER"));
    TFormEstCustCheque *f = FormEstCustCheque;
    ASSERT_NE(f, nullptr);
    // The caption ends with the user and company in brackets, as on the custody screen.
    EXPECT_TRUE(f->Caption().endsWith(QStringLiteral(" - [ANA] - [DEZ]"))) << f->Caption().toStdString();
    f->CheckQData->SetChecked(true);
    // Runs the search and returns the listed codes in order, joined with commas.
    const auto lista = [&] {
        f->ToolButton3Click();
        QStringList r;
        for (f->QueryDoc.First(); !f->QueryDoc.Eof(); f->QueryDoc.Next())
            r << f->QueryDoc.FieldByName(QStringLiteral("doccod"))->AsString();
        return r.join(u',');
    };
    EXPECT_EQ(lista(), "951,952");
    // "H952" matches within the number CH952, so the document filter is a partial match.
    f->EditDoc->SetText(QStringLiteral("H952"));
    EXPECT_EQ(lista(), "952");
    f->EditDoc->SetText(QString());
    // The value filter takes a comma-decimal amount and keeps only the 200,00 cheque.
    f->EditValor->SetText(QStringLiteral("200,00"));
    EXPECT_EQ(lista(), "951");
    // Text that is not a number stops the search with a message naming the "Valor" field.
    f->EditValor->SetText(QStringLiteral("duzentos"));
    EXPECT_EQ(respondendo({"&OK"}, [&] { f->ToolButton3Click(); }),
              QStringList{"Valor inválido para o campo \"Valor\"."});
    f->EditValor->SetText(QString());
    // Customer 41 has no cheques, so the list is empty.
    f->EditDev->SetText(QStringLiteral("41"));
    EXPECT_EQ(lista(), "");
    // A customer code that is not a number gives a message that names the Cliente field.
    f->EditDev->SetText(QStringLiteral("4x"));
    EXPECT_EQ(respondendo({"&OK"}, [&] { f->ToolButton3Click(); }).value(0).contains(QStringLiteral("Cliente")), true);
    delete FormEstCustCheque;
    kv::LimpaRegistroTelas();
}

struct CustodiaDuasEstacoes : CustodiaCheque, kv::test::SegundaEstacao {
    // The second station is built on this fixture's own BancoCaixa base, so both stations share
    // its database.
    CustodiaDuasEstacoes() : SegundaEstacao(static_cast<kv::test::BancoCaixa &>(*this)) {}
};

// B puts cheque 951 in custody and keeps its transaction open; A's custody
// of 951 and 952 waits, then finds 951 gone and writes nothing.
TEST_F(CustodiaDuasEstacoes, TwoCustodiesOfOneChequePostItOnce)
{
    // B puts 951 in custody and keeps its transaction open.
    emB([&] { kv::GravaCustodia({Cheque(951, "200")}, 2, false, false, kAgora); });
    // A's grouped custody lists 952 first, yet the refusal over 951 leaves 952 unwritten as well.
    EXPECT_EQ(emAEnquantoBTermina([&] {
                  kv::GravaCustodia({Cheque(952, "300"), Cheque(951, "200")}, 2, true, false, kAgora);
              }),
              "O documento 951 não está mais em aberto: foi alterado por outra estação.");
    // Only B's credit exists, so 951 was posted once.
    EXPECT_EQ(Movimentos(), "801 CR C 200.00 1 3 CH951 951 - 1");
    EXPECT_EQ(Docs(), "951 CS 801 LACS, 952 LA - LA, 953 LA - LA");
}

// Two workstations reverse one cheque: one debit, the second refused.
TEST_F(CustodiaDuasEstacoes, TwoReversalsOfOneChequePostOneDebit)
{
    // The custody both stations then try to reverse.
    kv::GravaCustodia({Cheque(951, "200")}, 2, false, false, kAgora);
    emB([&] { kv::EstornaCustodia(951, true, QDateTime(), kAgora); });
    // A waits for B, then finds 951 already out of custody and is refused.
    EXPECT_EQ(emAEnquantoBTermina([&] { kv::EstornaCustodia(951, true, QDateTime(), kAgora); }),
              "O documento 951 não está mais em custódia: foi estornado por outra estação.");
    // One debit in total: the refused reversal wrote none.
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvtipo = 'D'"), "1");
    EXPECT_EQ(Docs(), "951 LA 802 LA, 952 LA - LA, 953 LA - LA");
}

} // namespace
