// The voucher write-off screen: selection, marking with today's payment
// date and the counters, the refusals shown, and the write-off of the marked
// vouchers with the typed register and account.

#include "finance/receivables/TFormBaiVale.h"

#include "finance/receivables/LancamentoVale.h"
#include "finance/tests/ApoioReceber.h"
#include "finance/tests/ApoioVales.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <QInputDialog>

#include <gtest/gtest.h>

namespace {

// Fixture for the voucher write-off screen: it seeds one employee, one other partner, a voucher
// collection type and the voucher account, then records one voucher for each partner.
struct TelaBaixaVales : ::testing::Test, kv::test::BancoReceber {
    // Owner object passed to GravaVale for both vouchers; it lives as long as the fixture.
    QObject dono;

    TelaBaixaVales()
    {
        // Employee 60 gets company 10 and cost centre 8, and the voucher account is set to 4; the
        // write-off below expects partner 60's document to carry account 4 and cost centre 8.
        tdb.exec("create sequence if not exists seq_cpr10; select setval('seq_cpr10', 700);"
                 "insert into par (parcod, pardes) values (60, 'JOAO FUNCIONARIO'), (61, 'MARIA');"
                 "insert into fun (funparcod, funempparcod, funcentrocustocod) values (60, 10, 8);"
                 "insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values "
                 "(5, 'VALE', 'VL', 'N', 'S', 'N', 'S');"
                 "update confconta set confcontavalecontacod = 4;");
        // Two vouchers on the same morning: partner 60 for 150 and partner 61 for 80. The 150 is
        // the value the counters show once the first row is marked.
        for (const auto &[parceiro, valor] : {std::pair{60, 150}, std::pair{61, 80}})
            kv::GravaVale(&dono, kv::test::ValeDeTeste(parceiro, kv::Decimal(valor)), QDateTime(QDate(2026, 3, 21), QTime(9, 0)), 101);
    }
};

TEST_F(TelaBaixaVales, MarkedVouchersAreWrittenOffWithTheTypedRegisterAndAccount)
{
    TFormBaiVale form;
    form.Show();
    // The account edit starts filled with the voucher account the fixture set to 4.
    EXPECT_EQ(form.EditContaCod->Text(), "4");
    // Checked before selecting, so both fixture vouchers are listed whatever their date.
    form.CheckQualquerData->SetChecked(true);
    form.SelecionarVales();
    ASSERT_EQ(form.QueryDoc->RecordCount(), 2);
    EXPECT_TRUE(form.tbGravar->Enabled());
    form.QueryDoc->First();
    // Marking the first row, partner 60's 150, stamps today as its payment date and moves both
    // counters to one document and 150,00.
    form.MarcarLinha();
    EXPECT_EQ(form.QueryDoc->FieldByName("docdpag")->AsDateTime().date(), QDate::currentDate());
    EXPECT_EQ(form.StatusLanc->Panels(0)->Text(), "Qt Documentos selecionados: 1");
    EXPECT_EQ(form.StatusLanc->Panels(1)->Text(), "Valor Total Documentos selecionados: 150,00");

    // Without a register: refused, nothing written.
    const auto mensagens = respondendo({"OK"}, [&] { form.tbGravarClick(nullptr); });
    // With the register edit empty, the single message is the refusal, and it is answered with OK.
    EXPECT_EQ(mensagens, QStringList{"Informe o caixa para possíveis baixas."});
    // Every document must still be in status LA: the refusal wrote nothing.
    EXPECT_EQ(Situacao(), noBanco("select string_agg(doccod || 'LA', ' ' order by doccod) from doc"));

    form.EditCxCod->SetText("1");
    // Three OK answers are queued for the messages a successful write-off may show.
    respondendo({"OK", "OK", "OK"}, [&] { form.tbGravarClick(nullptr); });
    // Only the marked voucher of partner 60 moved to BA, with the typed account 4 and the
    // employee's cost centre 8; partner 61's stays LA.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', docdevparcod, docsta, doc_conta_id, doc_cc_id), ' | ' order "
                      "by doccod) from doc"),
              "60 BA 4 8 | 61 LA 2 3");
    // The list was selected again: the written-off voucher left it.
    EXPECT_EQ(form.QueryDoc->RecordCount(), 1);
    // After the new selection nothing is marked, so the count is back to zero.
    EXPECT_EQ(form.StatusLanc->Panels(0)->Text(), "Qt Documentos selecionados: 0");
}

// The mark column's title marks every voucher that has an account, with a
// payment date on each row, and unmarks them all again; F9 writes one
// observation into the marked rows only, and a read-only column asks nothing.
TEST_F(TelaBaixaVales, MarkAllAndF9ReachTheMarkedVouchersOnly)
{
    TFormBaiVale form;
    form.Show();
    form.CheckQualquerData->SetChecked(true);
    form.SelecionarVales();
    ASSERT_EQ(form.QueryDoc->RecordCount(), 2);
    // A row whose account is missing stays unmarked.
    ASSERT_TRUE(form.QueryDoc->Locate("docdevparcod", 61));
    form.QueryDoc->Edit();
    form.QueryDoc->FieldByName("doc_conta_id")->Clear();
    form.QueryDoc->Post();
    TDBGrid *grade = form.DBGrid1;
    // Lists each row as partner, mark between brackets, "pago" when a payment date is set, then
    // the observation, and rewinds the query so later steps start at the first row.
    const auto linhas = [&form] {
        QStringList l;
        for (form.QueryDoc->First(); !form.QueryDoc->Eof(); form.QueryDoc->Next()) {
            const auto c = [&form](const char *n) { return form.QueryDoc->FieldByName(n)->AsString().trimmed(); };
            l << c("docdevparcod") + "[" + c("check") + "]" + (form.QueryDoc->FieldByName("docdpag")->IsNull() ? "" : "pago")
                     + " " + c("docobs");
        }
        form.QueryDoc->First();
        return l.join(u',');
    };
    // Grid index of the column bound to a field, or -1 when no column shows it.
    const auto coluna = [grade](const char *campo) {
        for (int i = 0; i < grade->ColumnCount(); ++i)
            if (grade->Columns(i)->FieldName() == QLatin1String(campo))
                return i;
        return -1;
    };

    // The first title click marks partner 60 only, yet both rows receive a payment date, as the
    // next check shows.
    grade->OnTitleClick(grade->Columns(0));
    EXPECT_EQ(linhas(), "60[X]pago ,61[]pago ");
    EXPECT_EQ(form.StatusLanc->Panels(0)->Text(), "Qt Documentos selecionados: 1");
    EXPECT_EQ(form.StatusLanc->Panels(1)->Text(), "Valor Total Documentos selecionados: 150,00");

    // On the read-only value column, F9 opens no dialog at all.
    grade->SetSelectedIndex(coluna("docv"));
    {
        kv::ModalScript script;
        kv::test::key(Qt::Key_F9, Qt::NoModifier, {}, grade);
        EXPECT_TRUE(script.shown().empty());
    }
    grade->SetSelectedIndex(coluna("docobs"));
    {
        kv::ModalScript script;
        // The input dialog is answered with ADIANTAMENTO; only the marked row 60 takes it.
        script.answer(kv::ModalAnswer::with<QInputDialog>([](QInputDialog &d) {
            d.setTextValue(QStringLiteral("ADIANTAMENTO"));
            d.accept();
        }));
        kv::test::key(Qt::Key_F9, Qt::NoModifier, {}, grade);
    }
    EXPECT_EQ(linhas(), "60[X]pago ADIANTAMENTO,61[]pago ");
    EXPECT_EQ(form.StatusBar1->Panels(0)->Text(), "[F9] Atribuir mesmo valor para o campo");

    // A second title click unmarks every row and also clears the payment dates, including partner
    // 61's.
    grade->OnTitleClick(grade->Columns(0));
    EXPECT_EQ(linhas(), "60[] ADIANTAMENTO,61[] ");
    EXPECT_EQ(form.StatusLanc->Panels(0)->Text(), "Qt Documentos selecionados: 0");
}

} // namespace
