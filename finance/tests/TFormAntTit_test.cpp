// The advance screen: the rows to advance with their fees from the server,
// marking and counters, the advance onto the typed register, the advanced
// list and the refusal without a register.

#include "finance/receivables/TFormAntTit.h"

#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <QInputDialog>

#include <gtest/gtest.h>

namespace {

struct TelaAntecipacao : ::testing::Test, kv::test::BancoReceber {
    TelaAntecipacao()
    {
        tdb.exec("insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values "
                 "(4, 'CHEQUE', 'CH', 'N', 'N', 'N', 'S');"
                 "update confconta set confcontaanteciptittaxa = 2, confcontataxacartao = 4;"
                 // The advances post on 13/02 on register 2: closed up to
                 // 12/02 here.
                 "update cxf set cxfdfech = '2026-02-12' where cxfcxcod = 2;");
        Documento(901, "LA", 4, "1000");
        Documento(902, "LA", 4, "500");
        Documento(903, "LA", 2, "700");
    }
    // The cheques of any date at 3% a month, simple interest, advanced on
    // 13/02/2026.
    static void Seleciona(TFormAntTit &form)
    {
        form.Show();
        form.FAntecipar.CheckQualquerData->SetChecked(true);
        form.EditTaxa->SetText("3");
        form.DTPAntecipacao->SetDate(QDate(2026, 2, 13));
        form.RGTipoCalculo->SetItemIndex(1);
        form.SelecionarAAntecipar();
    }
};

TEST_F(TelaAntecipacao, MarkedChequesAreAdvancedWithTheirFeesAndLeaveForTheAdvancedList)
{
    TFormAntTit form;
    form.RelogioEstacao = [] { return QDateTime(QDate(2026, 2, 13), QTime(9, 0)); };
    Seleciona(form);
    // The cheques only, each with its simple fee over 45 days.
    ASSERT_EQ(form.QueryAntecipar.RecordCount(), 2);
    EXPECT_EQ(form.StatusAntecipar->Panels(2)->Text(), "Nº de Títulos: 2");
    form.QueryAntecipar.First();
    EXPECT_EQ(form.QueryAntecipar.FieldByName("numdias")->AsInteger(), 45);
    EXPECT_EQ(form.QueryAntecipar.FieldByName("vltaxa")->AsDecimal(), kv::Decimal(45));
    form.MarcarLinha();
    EXPECT_EQ(form.StatusAntecipar->Panels(0)->Text(), "Nº títulos selecionados: 1");
    EXPECT_EQ(form.StatusAntecipar->Panels(1)->Text(), "Total títulos selecionados: 1.000,00");

    EXPECT_EQ(respondendo({"OK"}, [&] { form.Antecipar(); }), QStringList{"Informe o Caixa."});
    form.EditCaixa->SetText("2");
    EXPECT_EQ(respondendo({"&Sim"}, [&] { form.Antecipar(); }),
              QStringList{"Deseja antecipar os títulos selecionados?"});
    EXPECT_EQ(Situacao(), "901AN 902LA 903LA");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cxmvtipo, cxmvv), ' | ' order by cxmvcod) from cxmv"),
              "C 1000 | D 45");
    EXPECT_EQ(form.QueryAntecipar.RecordCount(), 1);

    form.FAntecipados.CheckQualquerData->SetChecked(true);
    form.SelecionarAntecipados();
    ASSERT_EQ(form.QueryAntecipados.RecordCount(), 1);
    EXPECT_EQ(form.QueryAntecipados.FieldByName("numdiasantecip")->AsInteger(), 45);
    EXPECT_EQ(form.StatusAntecipados->Panels(0)->Text(), "Nº de Títulos: 1");
}

// Marking every row shows the count and the total advance fee in panels of
// their own; F9 gives the marked rows one rate, and a date typed in one row
// recomputes that row's days and fees as the selection would.
TEST_F(TelaAntecipacao, MarkAllF9AndATypedDateRecalculateTheFees)
{
    TFormAntTit form;
    Seleciona(form);
    ASSERT_EQ(form.QueryAntecipar.RecordCount(), 2);
    EXPECT_EQ(form.StatusBarForm->Panels(0)->Text(), "[F9] Atribuir mesmo valor para o campo");

    TDBGrid *grade = form.GradeAntecipar;
    const auto coluna = [grade](const char *campo) {
        for (int i = 0; i < grade->ColumnCount(); ++i)
            if (grade->Columns(i)->FieldName() == QLatin1String(campo))
                return i;
        return -1;
    };
    const auto linhas = [&form] {
        QStringList l;
        for (form.QueryAntecipar.First(); !form.QueryAntecipar.Eof(); form.QueryAntecipar.Next()) {
            const auto c = [&form](const char *n) { return form.QueryAntecipar.FieldByName(n)->AsString(); };
            const auto v = [&form](const char *n) {
                return form.QueryAntecipar.FieldByName(n)->AsDecimal().format(u"0.00");
            };
            l << c("doccod") + " " + c("check") + " " + c("numdias") + " " + v("vltaxa") + " " + v("vlliq");
        }
        form.QueryAntecipar.First();
        return l.join(u',');
    };

    grade->OnTitleClick(grade->Columns(0));
    EXPECT_EQ(grade->Columns(0)->Title()->Caption(), "X");
    EXPECT_EQ(form.StatusAntecipar->Panels(0)->Text(), "Nº títulos selecionados: 2");
    EXPECT_EQ(form.StatusAntecipar->Panels(1)->Text(), "Total títulos selecionados: 1.500,00");
    EXPECT_EQ(form.StatusAntecipar->Panels(2)->Text(), "Nº de Títulos: 2");
    EXPECT_EQ(form.StatusAntecipar->Panels(3)->Text(), "Total taxa antecipação selecionados: 67,50");

    // A read-only column asks nothing.
    grade->SetSelectedIndex(coluna("docv"));
    {
        kv::ModalScript script;
        kv::test::key(Qt::Key_F9, Qt::NoModifier, {}, grade);
        EXPECT_TRUE(script.shown().empty());
    }

    // One row unmarked keeps its rate; the marked one takes 2%.
    form.QueryAntecipar.Locate("doccod", 902);
    form.MarcarLinha();
    grade->SetSelectedIndex(coluna("doctaxaantecip"));
    QString pergunta;
    {
        kv::ModalScript script;
        script.answer(kv::ModalAnswer::with<QInputDialog>([&pergunta](QInputDialog &d) {
            pergunta = d.windowTitle() + QLatin1Char('|') + d.labelText();
            d.setTextValue(QStringLiteral("2"));
            d.accept();
        }));
        kv::test::key(Qt::Key_F9, Qt::NoModifier, {}, grade);
    }
    EXPECT_EQ(pergunta, "Mesmo valor|Atribuir para %Taxa.Antecip o Valor: ");
    EXPECT_EQ(linhas(), "901 X 45 30,00 970,00,902  45 22,50 477,50");
    EXPECT_EQ(form.StatusAntecipar->Panels(3)->Text(), "Total taxa antecipação selecionados: 30,00");
    EXPECT_EQ(form.StatusBarForm->Panels(1)->Text(), "");

    // A later advance date: 30 days at 2% a month.
    form.QueryAntecipar.Locate("doccod", 901);
    form.QueryAntecipar.Edit();
    form.QueryAntecipar.FieldByName("docantecipdt")->SetAsDateTime(QDateTime(QDate(2026, 2, 28), QTime()));
    form.QueryAntecipar.Post();
    EXPECT_EQ(linhas(), "901 X 30 20,00 980,00,902  45 22,50 477,50");

    // What the advance writes is the recalculated fee.
    form.EditCaixa->SetText("2");
    respondendo({"&Sim"}, [&] { form.Antecipar(); });
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cxmvtipo, cxmvv), ' | ' order by cxmvcod) from cxmv"),
              "C 1000 | D 20");

    grade->OnTitleClick(grade->Columns(0));
    grade->OnTitleClick(grade->Columns(0));
    EXPECT_EQ(grade->Columns(0)->Title()->Caption(), " ");
    EXPECT_EQ(form.StatusAntecipar->Panels(0)->Text(), "Nº títulos selecionados: 0");
}

} // namespace
