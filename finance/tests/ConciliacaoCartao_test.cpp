// The card reconciliation: the fee rules of the three editable columns, the
// postings of each fee rule with the movement doccxmvcod names, a failure
// that writes nothing, two workstations reconciling one document, and the
// screen's list, reload and prints.

#include "finance/receivables/ConciliacaoCartao.h"
#include "finance/receivables/TFormConcCartao.h"

#include "core/SqlHelpers.h"
#include "finance/tests/ApoioReceber.h"
#include "registers/RotinasCadastros.h"
#include "finance/tests/VisualizadorFalso.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/DigitacaoGrade.h"

#include "platform/ui/ModalScript.h"

#include <QInputDialog>

#include <gtest/gtest.h>

namespace {

using kv::ColunaTaxa;
using kv::Decimal;

// The fixed workstation clock. It stamps the status rows ("2026-04-02 08:30:00") and is the
// default date the F5 prompts offer.
const QDateTime EstacaoConc(QDate(2026, 4, 2), QTime(8, 30));

Decimal D(const char *v)
{
    // Parses decimal text with a point as separator, e.g. "33.33".
    return Decimal::fromString(QString::fromLatin1(v));
}

// The three values typed in a case are given in the order percentage, amount, net. Only the column
// named by the case is taken as typed; the other two are derived from it and the face value.
TEST(TaxaConciliaCartao, EachColumnTypedGivesTheOtherTwoAndAZeroFaceGivesZero)
{
    struct Caso {
        ColunaTaxa coluna;
        const char *face, *percentual, *valor, *liquido;  // typed
        const char *esperado;                             // percentual valor liquido
    };
    // Worked cases. 2.5% of 200 is 5, leaving 195. An amount of 3 on 200 is 1.5%. A net of 190
    // means a fee of 10, which is 5%. Fees are rounded to the cent with halves going to the even
    // cent. 0.83325 becomes 0.83, 0.125 becomes 0.12, 0.135 becomes 0.14, 0.075 becomes 0.08 and
    // 1.005 becomes 1. A net of 32.495 on 33.33 gives a fee of 0.835, rounded to 0.84. The net is
    // then 33.33 − 0.84 = 32.49, and the rate is 0.84 / 33.33 = 2.5202520252%.
    const Caso casos[] = {
        {ColunaTaxa::Percentual, "200", "2.5", "0", "0", "2.5 5 195"},
        {ColunaTaxa::Valor, "200", "0", "3", "0", "1.5 3 197"},
        {ColunaTaxa::Liquido, "200", "2.5", "5", "190", "5 10 190"},
        // The face value typed as net: no fee at all.
        {ColunaTaxa::Liquido, "200", "2.5", "5", "200", "0 0 200"},
        // The rate keeps its decimals: a third of a percent stays a
        // repeating decimal.
        {ColunaTaxa::Valor, "300", "0", "1", "0", "0.3333333333 1 299"},
        // The fee in cents, halves to the even cent; the net is the face
        // less that fee.
        {ColunaTaxa::Percentual, "33.33", "2.5", "0", "0", "2.5 0.83 32.5"},
        {ColunaTaxa::Percentual, "12.50", "1", "0", "0", "1 0.12 12.38"},
        {ColunaTaxa::Percentual, "13.50", "1", "0", "0", "1 0.14 13.36"},
        {ColunaTaxa::Percentual, "2.50", "3", "0", "0", "3 0.08 2.42"},
        {ColunaTaxa::Valor, "100", "0", "1.005", "0", "1 1 99"},
        {ColunaTaxa::Liquido, "33.33", "0", "0", "32.495", "2.5202520252 0.84 32.49"},
        // A face value of 0 divides nothing.
        {ColunaTaxa::Valor, "0", "2", "3", "0", "2 0 0"},
        {ColunaTaxa::Liquido, "0", "2", "0", "5", "2 0 0"},
    };
    for (const Caso &c : casos) {
        // RecalculaTaxa takes the column being typed, the face value and the three current values,
        // and returns all three recomputed.
        const auto t = kv::RecalculaTaxa(c.coluna, D(c.face), {D(c.percentual), D(c.valor), D(c.liquido)});
        // Each value is printed with its own decimals, so any extra digits of the result show in
        // the comparison.
        EXPECT_EQ(t.Percentual.toString(t.Percentual.decimals()) + " " + t.Valor.toString(t.Valor.decimals()) + " "
                      + t.Liquido.toString(t.Liquido.decimals()),
                  QString::fromLatin1(c.esperado))
            << c.face << " " << static_cast<int>(c.coluna);
    }
}

struct ConciliaCartao : ::testing::Test, kv::test::BancoReceber {
    ConciliaCartao()
    {
        // Account 4 is the card-fee account; it appears as the last field of the fee debit in the
        // movements. Collection type 8 is a factoring type used by the screen's factoring list.
        tdb.exec("update confconta set confcontataxacartao = 4;"
                 "insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom, tctipo) values "
                 "(8, 'FACTORING', 'DP', 'N', 'N', 'N', 'S', 'FACTORY');");
        Documento(901, "LA", 3, "200");
        Documento(902, "LA", 3, "100");
    }

    // The marked row of a document as the list holds it, fee from its type.
    kv::DocumentoConciliacao Linha(int documento, const char *percentual = "2") const
    {
        // Builds a marked row the way the list holds it. The face value is read from the database,
        // and the fee is derived from the percentage by RecalculaTaxa.
        kv::DocumentoConciliacao d;
        d.Documento = documento;
        d.Empresa = 10;
        d.Status = QStringLiteral("LA");
        d.Valor = Decimal::fromString(noBanco(QStringLiteral("select docv from doc where doccod = %1").arg(documento)));
        d.Taxa = kv::RecalculaTaxa(ColunaTaxa::Percentual, d.Valor, {D(percentual), {}, {}});
        d.Vencimento = QDate(2026, 3, 30);
        d.Pagamento = QDate(2026, 4, 1);
        d.Cobranca = 3;
        d.Devedor = 50;
        d.Conta = 1;
        d.CentroCusto = 3;
        d.Numero = QStringLiteral("NF%1").arg(documento);
        return d;
    }
    static void Concilia(const std::vector<kv::DocumentoConciliacao> &docs, int caixa = 2)
    {
        // Register 2 by default. The clock always returns EstacaoConc, so the stamps can be
        // compared exactly.
        kv::ConciliaDocumentos(docs, caixa, [] { return EstacaoConc; });
    }
    QString Movimentos() const
    {
        // Each movement reads as document, type code, C or D, amount and account, in movement
        // order and separated by " | ".
        return noBanco("select string_agg(concat_ws(' ', cxmvdoccod, trim(tcxmvsigla), cxmvtipo, "
                       "cxmvv, cxmv_conta_id), ' | ' order by cxmvcod) from cxmv join tcxmv on "
                       "tcxmvcod = cxmvtcxmvcod");
    }
    QString Tudo() const
    {
        // A snapshot of document statuses, movements and the counts of document and movement
        // history rows. It is used to show that a refused or failed command changed nothing.
        return Situacao() + QLatin1Char('|') + Movimentos() + QLatin1Char('|')
               + noBanco("select count(*) || ' ' || (select count(*) from cxmvs) from docs");
    }
};

TEST_F(ConciliaCartao, EachFeeRulePostsItsMovementsAndDocumentPointsToTheLast)
{
    struct Caso {
        const char *regra;
        const char *percentual;
        const char *liquido;  // tclancvlliquido
        const char *movimentos;
        const char *ultimo;
    };
    // When the fee is posted net, a single credit of 200 − 4 = 196 is posted. When it is posted
    // gross, a credit of 200 and a debit of 4 on the fee account are posted. "ultimo" is the
    // movement doccxmvcod must point to: the last one posted.
    const Caso casos[] = {
        {"no fee", "0", "N", "901 BR C 200 1", "C 200"},
        {"fee posted net", "2", "S", "901 BR C 196 1", "C 196"},
        {"fee posted gross", "2", "N", "901 BR C 200 1 | 901 BR D 4 4", "D 4"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.regra);
        // Every case starts from 901 open again with no movements, and applies the case's rule to
        // collection type 3.
        tdb.exec(QStringLiteral("delete from cxmvs; delete from cxmv; delete from docs where docsdocsta = 'BA';"
                                "update doc set docsta = 'LA', docdbai = null, docdpag = null, doccxmvcod = null;"
                                "update tc set tclancvlliquido = '%1' where tccod = 3")
                     .arg(QLatin1String(c.liquido)));
        Concilia({Linha(901, c.percentual)});
        EXPECT_EQ(Movimentos(), QString::fromLatin1(c.movimentos));
        EXPECT_EQ(noBanco("select concat_ws(' ', cxmvtipo, cxmvv) from doc join cxmv on cxmvcod = "
                          "doccxmvcod where doccod = 901"),
                  QString::fromLatin1(c.ultimo));
        // Every movement: the bank register, the user, in effect, the cost
        // centre, collection type and number, reconciled on the payment date;
        // its status row stamped by the workstation.
        EXPECT_EQ(noBanco("select string_agg(distinct concat_ws(' ', cxmvcxcod, cxmvfunparcod, cxmvsta, cxmv_cc_id, "
                          "cxmvtccod, cxmvnumdoc, cxmv_d_conc, cxmvsdhi, cxmvsparcod), ' | ') from cxmv join cxmvs "
                          "on cxmvscxmvcod = cxmvcod"),
                  "2 101 B 3 3 NF901 2026-04-01 2026-04-02 08:30:00 101");
        // The document is settled to register 2 by user 101 with the payment date, and its fee
        // percentage is stored. Exactly one 'BA' history row is written.
        EXPECT_EQ(noBanco("select concat_ws(' ', docsta, docdonocxcod, docdonousuparcod, docfunparcod, "
                          "docdpag::date, docdbai is not null, doctaxacartao, (select count(*) from docs where "
                          "docsdoccod = 901 and docsdocsta = 'BA')) from doc where doccod = 901"),
                  QStringLiteral("BA 2 101 101 2026-04-01 t %1 1").arg(QLatin1String(c.percentual)));
        // Document 902, which was not in the list, stays open.
        EXPECT_EQ(Situacao(), "901BA 902LA");
    }
}

TEST_F(ConciliaCartao, FeesAndNetAmountsArePostedInCents)
{
    struct Caso {
        const char *face, *percentual;
        const char *bruto;    // posted gross: credit | fee debit
        const char *liquido;  // posted net
    };
    // 100.01 at 1.99% is 1.990199, which rounds to a fee of 1.99; the net is 100.01 − 1.99 =
    // 98.02.
    const Caso casos[] = {
        {"33.33", "2.5", "902 BR C 33.33 1 | 902 BR D 0.83 4", "902 BR C 32.5 1"},
        {"12.50", "1", "902 BR C 12.5 1 | 902 BR D 0.12 4", "902 BR C 12.38 1"},
        {"13.50", "1", "902 BR C 13.5 1 | 902 BR D 0.14 4", "902 BR C 13.36 1"},
        {"100.01", "1.99", "902 BR C 100.01 1 | 902 BR D 1.99 4", "902 BR C 98.02 1"},
    };
    for (const Caso &c : casos) {
        // Each face value is posted once under the gross rule and once under the net rule.
        for (const char *regra : {"N", "S"}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2%, net %3").arg(c.face, c.percentual, regra).toStdString());
            tdb.exec(QStringLiteral("delete from cxmvs; delete from cxmv; delete from docs where docsdocsta = 'BA';"
                                    "update doc set docsta = 'LA', docdbai = null, docdpag = null, doccxmvcod = null, "
                                    "docv = %1 where doccod = 902; update tc set tclancvlliquido = '%2' where tccod = 3")
                         .arg(QLatin1String(c.face), QLatin1String(regra)));
            Concilia({Linha(902, c.percentual)});
            // Exactly as stored: no fraction of a cent anywhere.
            EXPECT_EQ(Movimentos(), QString::fromLatin1(*regra == 'N' ? c.bruto : c.liquido));
        }
    }
    // A caller's list with a fee in fractions of a cent posts it in cents.
    tdb.exec("delete from cxmvs; delete from cxmv; delete from docs where docsdocsta = 'BA'; update doc set docsta = "
             "'LA', docdbai = null, docdpag = null, doccxmvcod = null, docv = 33.33 where doccod = 902; update tc set "
             "tclancvlliquido = 'N' where tccod = 3");
    auto linha = Linha(902, "2.5");
    // A list from a caller may carry a fee with more than two decimals. Here 0.83325 still posts
    // as 0.83.
    linha.Taxa.Valor = D("0.83325");
    Concilia({linha});
    EXPECT_EQ(Movimentos(), "902 BR C 33.33 1 | 902 BR D 0.83 4");
}

TEST_F(ConciliaCartao, RefusalsAndAFailureOnTheSecondDocumentWriteNothing)
{
    const QString antes = Tudo();
    // Register 0 is refused before anything is written.
    EXPECT_EQ(Falha([&] { Concilia({Linha(901)}, 0); }), "Informe o Caixa.");
    EXPECT_EQ(Falha([&] { Concilia({}); }), "Selecione ao menos um Título.");
    tdb.exec("update confconta set confcontataxacartao = null");
    EXPECT_EQ(Falha([&] { Concilia({Linha(901)}); }), "É necessário configurar a conta de taxa de operação de cartão.");
    tdb.exec("update confconta set confcontataxacartao = 4");
    // The trigger fails only on 902's history row, so 901 has already been written when the
    // failure comes.
    tdb.exec("create function falha_docs() returns trigger language plpgsql as $$ begin if new.docsdoccod = 902 then "
             "raise exception 'falha no historico'; end if; return new; end $$; create trigger falha_docs before "
             "insert on docs for each row execute function falha_docs()");
    EXPECT_TRUE(Falha([&] { Concilia({Linha(901), Linha(902)}); }).contains("falha no historico"));
    // 901's writes are undone with the failure, and vuzov is not left inside a transaction.
    EXPECT_EQ(Tudo(), antes);
    EXPECT_FALSE(vuzov->InTransaction());
}

TEST_F(ConciliaCartao, AReconciliationOnAClosedDayIsRefusedWhole)
{
    // The second document is paid on a day register 2 has closed.
    tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 2, '2026-03-28')");
    // 902 is paid on 28/03, a day register 2 has closed.
    auto fechado = Linha(902);
    fechado.Pagamento = QDate(2026, 3, 28);
    const QString antes = Tudo();
    // One closed day refuses the whole list, so 901 is not reconciled either.
    EXPECT_EQ(Falha([&] { Concilia({Linha(901), fechado}); }), "Data de Lançamento não permitida. Caixa fechado.");
    EXPECT_EQ(Tudo(), antes);
    EXPECT_FALSE(vuzov->InTransaction());
}

TEST_F(ConciliaCartao, TwoWorkstationsReconcilingOneDocumentReconcileItOnce)
{
    kv::test::SegundaEstacao b(*this);
    // B's update locks 901's row and B then posts its movements, all inside a transaction that
    // stays open while A runs.
    b.emB([&] {
        // B's update holds 901's row until it commits.
        ASSERT_EQ(kv::ExecutaComValores(QStringLiteral("update doc set docsta = 'BA', docdbai = now() where doccod = 901"),
                                        {}),
                  1);
        kv::LancarMovimentos(Linha(901), 2, 4, 1, DataHoraServidor(), EstacaoConc);
    });
    // A lists 902 before 901. When A reaches 901 after B commits, 901 is no longer open, and A's
    // work on 902 is undone along with the refusal.
    const QString recusa = b.emAEnquantoBTermina([&] { Concilia({Linha(902), Linha(901)}); });
    EXPECT_EQ(recusa, "O documento 901 não está mais em aberto e não pode ser conciliado.");
    // B's reconciliation alone: 902 went back with A's.
    EXPECT_EQ(Situacao(), "901BA 902LA");
    // 901 has only B's credit, and 902 has no movement at all.
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvdoccod = 901 and cxmvtipo = 'C'"), "1");
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvdoccod = 902"), "0");
}

struct TelaConciliaCartao : ConciliaCartao {
    TelaConciliaCartao()
    {
        // Document 903 is of the factoring type, 902 becomes instalment 2, and collection type 3
        // gets a 2% fee. That fee is what the list offers for the card documents.
        Documento(903, "LA", 8, "300");
        tdb.exec("update doc set docparc = '2' where doccod = 902; update tc set tctaxacartao = 2 where tccod = 3");
    }
    // Type 0 lists card documents and type 1 lists factoring documents, both with any date
    // accepted.
    static void Seleciona(TFormConcCartao &form, int tipo = 0)
    {
        form.Show();
        form.CheckQData->SetChecked(true);
        form.rgTipo->SetItemIndex(tipo);
        form.bbSelecionar1Click(nullptr);
    }
    static QString Linhas(TFormConcCartao &form)
    {
        // Each row reads as document, invoice text, fee %, fee and net, with two decimals and a
        // decimal comma. The cursor is put back on the first row afterwards.
        QStringList l;
        for (form.QueryDoc.First(); !form.QueryDoc.Eof(); form.QueryDoc.Next()) {
            const auto c = [&form](const char *n) { return form.QueryDoc.FieldByName(n)->AsString(); };
            const auto v = [&form](const char *n) { return form.QueryDoc.FieldByName(n)->AsDecimal().format(u"0.00"); };
            l << c("doccod") + " " + c("doc_notafiscal") + " " + v("doctaxacartao") + " " + v("vltaxa") + " " + v("vlliq");
        }
        form.QueryDoc.First();
        return l.join(u',');
    }
};

TEST_F(TelaConciliaCartao, CardAndFactoringListsMarkingAndTheFeeTypedInTheGrid)
{
    TFormConcCartao form;
    Seleciona(form);
    // Card types with the type's fee; the instalment after the invoice.
    EXPECT_EQ(Linhas(form), "901 901 2,00 4,00 196,00,902 902-2 2,00 2,00 98,00");
    EXPECT_TRUE(form.bbConciliar->isEnabled());
    // Factoring whatever its kind of document.
    Seleciona(form, 1);
    EXPECT_EQ(Linhas(form), "903 903 0,00 0,00 300,00");

    Seleciona(form);
    // The title click marks every row: 2 rows, a face total of 300,00 and a net total of 294,00.
    // Marking also fills the payment date.
    form.DBGrid1->OnTitleClick(form.DBGrid1->Columns(0));
    EXPECT_EQ(form.StatusLanc->Panels(1)->Text(), "2");
    EXPECT_EQ(form.StatusLanc->Panels(3)->Text(), "300,00");
    EXPECT_EQ(form.StatusLanc->Panels(5)->Text(), "294,00");
    EXPECT_FALSE(form.QueryDoc.FieldByName("docdpag")->IsNull());
    // The net typed as the face value: no fee.
    form.QueryDoc.Locate("doccod", 901);
    form.QueryDoc.Edit();
    // Typing a net of 200 on 901 and leaving the cell recomputes the fee as zero. CalcularTotais
    // then gives a net total of 200 + 98 = 298.
    form.QueryDoc.FieldByName("vlliq")->SetAsDecimal(Decimal(200));
    form.OnCollExitdoGrid("vlliq");
    form.QueryDoc.Post();
    form.CalcularTotais();
    EXPECT_EQ(Linhas(form), "901 901 0,00 0,00 200,00,902 902-2 2,00 2,00 98,00");
    EXPECT_EQ(form.StatusLanc->Panels(5)->Text(), "298,00");
    // Unmarking one clears its dates.
    form.QueryDoc.Locate("doccod", 902);
    // 902 was marked, so the double-click unmarks it and clears its date. The count falls to 1.
    form.DBGrid1DblClick(nullptr);
    EXPECT_TRUE(form.QueryDoc.FieldByName("docdpag")->IsNull());
    EXPECT_EQ(form.StatusLanc->Panels(1)->Text(), "1");

    EXPECT_EQ(respondendo({"OK"}, [&] { form.bbConciliarClick(nullptr); }), QStringList{"Informe o Caixa."});
    form.EditCxCod->SetText("2");
    // Only 901, the one row still marked, is reconciled.
    EXPECT_EQ(respondendo({"&Sim"}, [&] { form.bbConciliarClick(nullptr); }),
              QStringList{"Deseja Conciliar os documentos selecionados?"});
    // The invoice stored keeps its own text; the fee typed is stored.
    EXPECT_EQ(Situacao(), "901BA 902LA 903LA");
    // The zero fee typed in the grid is the one stored, and the invoice keeps "901" rather than
    // the list's text.
    EXPECT_EQ(noBanco("select doctaxacartao || ' ' || doc_notafiscal from doc where doccod = 901"), "0 901");
    EXPECT_EQ(Movimentos(), "901 BR C 200 1");
    // After the reconciliation the list is read again and shows only 902.
    EXPECT_EQ(Linhas(form), "902 902-2 2,00 2,00 98,00");

    // The second tab lists reconciled documents, and with any date it finds only 901.
    form.CheckQData2->SetChecked(true);
    form.bbSelecionar2Click(nullptr);
    ASSERT_EQ(form.QueryDocConc.RecordCount(), 1);
    EXPECT_EQ(form.QueryDocConc.FieldByName("doccod")->AsInteger(), 901);
}

TEST_F(TelaConciliaCartao, BothListsShowTheFeeInCentsAndTheNetAsFaceLessFee)
{
    tdb.exec("update tc set tctaxacartao = 2.5 where tccod = 3; update doc set docv = 33.33 where doccod = 901");
    TFormConcCartao form;
    Seleciona(form);
    const auto exato = [](TQuery &q, const char *campo) {
        const Decimal v = q.FieldByName(campo)->AsDecimal();
        return v.toString(v.decimals());
    };
    ASSERT_TRUE(form.QueryDoc.Locate("doccod", 901));
    // 2.5% of 33.33 is 0.83325, shown as 0.83, and the net is 33.33 − 0.83 = 32.5. Neither value
    // keeps a fraction of a cent.
    EXPECT_EQ(exato(form.QueryDoc, "vltaxa") + " " + exato(form.QueryDoc, "vlliq"), "0.83 32.5");

    Concilia({Linha(901, "2.5")});
    form.CheckQData2->SetChecked(true);
    form.bbSelecionar2Click(nullptr);
    ASSERT_EQ(form.QueryDocConc.RecordCount(), 1);
    // The reconciled list shows the same fee and the amount paid as face less fee.
    EXPECT_EQ(exato(form.QueryDocConc, "vltaxa") + " " + exato(form.QueryDocConc, "vlpag"), "0.83 32.5");
}

TEST_F(TelaConciliaCartao, AFailureMidReconciliationReloadsTheListAndShowsTheMessage)
{
    tdb.exec("create function falha_docs() returns trigger language plpgsql as $$ begin if new.docsdoccod = 902 then "
             "raise exception 'falha no historico'; end if; return new; end $$; create trigger falha_docs before "
             "insert on docs for each row execute function falha_docs()");
    TFormConcCartao form;
    Seleciona(form);
    form.EditCxCod->SetText("2");
    form.DBGrid1->OnTitleClick(form.DBGrid1->Columns(0));
    const QString antes = Tudo();
    // The first dialog is the confirmation, answered "&Sim". The second shows the failure,
    // answered "OK".
    const QStringList dialogos = respondendo({"&Sim", "OK"}, [&] { form.bbConciliarClick(nullptr); });
    ASSERT_EQ(dialogos.size(), 2);
    EXPECT_TRUE(dialogos[1].contains("falha no historico"));
    EXPECT_EQ(Tudo(), antes);
    // Read again: both rows, unmarked.
    EXPECT_EQ(form.QueryDoc.RecordCount(), 2);
    EXPECT_EQ(form.StatusLanc->Panels(1)->Text(), "0");
}

TEST_F(TelaConciliaCartao, EachTabPrintsItsReportWithItsOwnFilters)
{
    kv::test::VisualizadorFalso visualizador;
    TFormConcCartao form;
    form.Show();
    form.DTPVenc1->SetDate(QDate(2026, 3, 1));
    form.DTPVenc2->SetDate(QDate(2026, 3, 31));
    form.EditNF->SetText("123");
    form.cbOrdem->SetItemIndex(4);
    form.bbImprimir1Click(nullptr);
    // The first report gets the dates typed, invoice 123 and ordering item 4 as P_CLASSIF=4.
    // Filters left empty go as 0, and P_DTQD=N because any date is not checked on that tab.
    EXPECT_EQ(visualizador.Argumentos(),
              QStringList({"relatorios/th_ext_conc_cartao_nao_conciliado", "VIS", "N", "P_USU=101", "P_DTQD=N",
                           "P_TPDT=1", "P_DTDE=2026-03-01", "P_DTATE=2026-03-31", "P_EMP=10", "P_NFNUM=123",
                           "P_DOCNUM=0", "P_COB=0", "P_CLI=0", "P_GRUPOCLI=0", "P_CLASSIF=4"}));
    form.CheckQData2->SetChecked(true);
    form.EditCxBaixa->SetText("2");
    form.bbImprimir2Click(nullptr);
    const QStringList args = visualizador.Argumentos();
    // The second report takes its own any-date check (P_DTQD=S), its date type 2 and register 2,
    // not the first tab's values.
    ASSERT_EQ(args.size(), 17);
    EXPECT_EQ(args[0], "relatorios/th_ext_conc_cartao_conciliado");
    EXPECT_EQ(args[4], "P_DTQD=S");
    EXPECT_EQ(args[5], "P_TPDT=2");
    EXPECT_EQ(args.mid(14), QStringList({"P_FUNBAIXA=0", "P_CXBAIXA=2", "P_CLASSIF=0"}));
}

TEST_F(TelaConciliaCartao, F5GivesTheMarkedRowsBothDatesAndABadDateIsShownPlainly)
{
    TFormConcCartao form;
    // The fixed clock makes both prompts offer 02/04/2026.
    form.RelogioEstacao = [] { return EstacaoConc; };
    Seleciona(form);
    form.QueryDoc.Locate("doccod", 902);
    // Rows start unmarked here, so the double-click marks only 902.
    form.DBGrid1DblClick(nullptr);
    QStringList perguntas;
    const auto digita = [&perguntas](const char *texto) {
        // Records each prompt as title|label|offered text, then types the case's text and accepts.
        return kv::ModalAnswer::with<QInputDialog>([&perguntas, texto](QInputDialog &d) {
            perguntas << d.windowTitle() + QLatin1Char('|') + d.labelText() + QLatin1Char('|') + d.textValue();
            d.setTextValue(QString::fromLatin1(texto));
            d.accept();
        });
    };
    {
        kv::ModalScript script;
        // 31/02/2026 is not a real date. The script presses OK on the message that follows, and
        // the same prompt then comes back offering the bad text. After that, 01/04 is taken as the
        // reconciliation date and 03/04 as the write-off date.
        script.answer(digita("31/02/2026"));
        script.press(QStringLiteral("&OK"));
        script.answer(digita("01/04/2026"));
        script.answer(digita("03/04/2026"));
        form.AplicarDatas();
    }
    EXPECT_EQ(perguntas, QStringList({"Aplicação|Informe a data de concilição (dd/mm/yyyy).|02/04/2026",
                                      "Aplicação|Informe a data de concilição (dd/mm/yyyy).|31/02/2026",
                                      "Aplicação|Informe a data da baixa (dd/mm/yyyy).|02/04/2026"}));
    // Only the marked row.
    const auto datas = [&form](int documento) {
        form.QueryDoc.Locate("doccod", documento);
        const auto dia = [&form](const char *c) {
            const TField *f = form.QueryDoc.FieldByName(c);
            return f->IsNull() ? QString() : f->AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
        };
        return dia("docdpag") + " " + dia("docdbai");
    };
    // Only 902, the marked row, got both dates; 901 has neither.
    EXPECT_EQ(datas(902), "01/04/2026 03/04/2026");
    EXPECT_EQ(datas(901), " ");

    // The form's handler while it is open.
    struct Caso {
        const char *erro;
        const char *mostrado;
    };
    // A "not a valid date" error in any letter case is shown as "Data inválida.". Any other text
    // is shown as it is, and EAbort shows no dialog at all.
    const Caso casos[] = {{"'32/13/2026' is not a valid date", "Data inválida."},
                          {"'32/13/2026' IS NOT A VALID DATE", "Data inválida."},
                          {"falha no servidor", "falha no servidor"}};
    for (const Caso &c : casos)
        EXPECT_EQ(respondendo({"OK"}, [&] { Application().OnException(nullptr, Exception(QString::fromUtf8(c.erro))); }),
                  QStringList{QString::fromUtf8(c.mostrado)});
    EXPECT_TRUE(respondendo({}, [&] { Application().OnException(nullptr, EAbort()); }).isEmpty());
}

TEST_F(TelaConciliaCartao, TheDatesAreTypedInTheGridThroughTheirMask)
{
    TFormConcCartao form;
    Seleciona(form);
    form.DBGrid1->OnTitleClick(form.DBGrid1->Columns(0));
    ASSERT_TRUE(form.QueryDoc.Locate("doccod", 901));
    kv::ModalScript script;
    // The digits typed go through the date mask and the column shows 20/03/2026. The field holds
    // that date, and no dialog appears.
    const kv::test::CelulaDigitada celula = kv::test::DigitaNaCelula(form.DBGrid1, "docdpag", "20032026");
    EXPECT_EQ(celula.mascara, "!99/99/0000;1;_");
    EXPECT_EQ(celula.mostrado, "20/03/2026");
    EXPECT_EQ(form.QueryDoc.FieldByName("docdpag")->AsDate(), QDate(2026, 3, 20));
    EXPECT_TRUE(script.shown().empty());
}

} // namespace

