// The demo user's road through the cash statement, on the demo data and the
// program's own hooks: the statement of the bank account opened from the
// menu's routine, today's statement lines beside it, the two payments
// marked and reconciled against the bank's line of their sum, the
// reconciliation undone with the user's special right, and the statement
// printed through the report viewer, a fake "java" on PATH recording what
// it was given.
// Every message the road meets but those it expects is a failure.

#include "app/tests/ProgramaDemo.h"
#include "core/ListaForms.h"
#include "core/PastaPrograma.h"
#include "core/SqlHelpers.h"
#include "finance/cash/TFormExtOFX.h"
#include "finance/cash/TFrmExtrMovCx.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "reports/tests/ApoioRelatorios.h"
#include "shell/AbrirRotina.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

QStringList textos(const kv::ModalScript &roteiro)
{
    QStringList r;
    for (const kv::ShownDialog &d : roteiro.shown())
        r << d.text.section(QLatin1Char('\n'), 1).remove(QLatin1Char('\r'));
    return r;
}

TFrmExtrMovCx *abreExtrato()
{
    AbrirRotina(QStringLiteral("frmextrmovcx"));
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = dynamic_cast<TFrmExtrMovCx *>(w); f && f->isVisible()) {
            kv::test::showActive(f);
            return f;
        }
    return nullptr;
}

void marca(TFrmExtrMovCx *f, int movimento)
{
    ASSERT_TRUE(f->QCxmv.Locate(QStringLiteral("cxmvcod"), movimento)) << movimento;
    f->DBGridCXMV->OnDblClick(f->DBGridCXMV);
}

TEST(ExtratoDemo, TheDemoUserReconcilesTheBankAccountAgainstTodaysLineUndoesItAndPrints)
{
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    kv::test::TestDatabase &banco = programa.banco();
    auto estado = [&] {
        return banco.scalar(QStringLiteral(
            "select string_agg(concat_ws('|', cxmvcod, cxmvcheckdt is not null, cxmvcheckusuparcod, cxmvcxmvofxcod, "
            "cxmv_d_conc = current_date), ' ' order by cxmvcod) from cxmv where cxmvcod in (1181, 1182)"));
    };

    TFrmExtrMovCx *f = nullptr;
    {
        kv::ModalScript roteiro;
        f = abreExtrato();
        ASSERT_NE(f, nullptr) << textos(roteiro).join(QLatin1Char('\n')).toStdString();
        f->EditCxCod->SetText(QStringLiteral("2"));
        f->ToolButton3->Click();
        ASSERT_TRUE(roteiro.shown().empty()) << textos(roteiro).join(QLatin1Char('\n')).toStdString();
    }
    const QDate hoje = DataHoraServidor().date();
    EXPECT_EQ(f->Dti->Date(), hoje);
    EXPECT_TRUE(f->GBOfx->isVisibleTo(f));
    // Today's debit line of 200,00 is listed, the balance line is not.
    EXPECT_TRUE(f->QCxmvOfx.Locate(QStringLiteral("cxmvofxtrntype"), QStringLiteral("D")));
    EXPECT_EQ(f->QCxmvOfxDet.RecordCount(), 1);

    marca(f, 1181);
    marca(f, 1182);
    EXPECT_EQ(f->StatusBar6->Panels(1)->Text() + " / " + f->StatusBar6->Panels(3)->Text(), "2 / 200,00");
    {
        kv::ModalScript roteiro;
        roteiro.with<TFormExtOFX>([](TFormExtOFX &d) {
            ASSERT_TRUE(d.QCxmvOfxDet.Locate(QStringLiteral("cxmvofxcod"), 1181));
            d.DBGrid2->OnDblClick(d.DBGrid2);
            EXPECT_EQ(d.lbDifference->Caption(), "Diferença: R$ 0,00");
            d.bbImprimir->Click();
        });
        roteiro.press(QStringLiteral("&OK"));
        f->ToolButton8->Click();
        ASSERT_EQ(roteiro.shown().size(), 2u) << textos(roteiro).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(textos(roteiro)[1], "2 título(s) conciliado(s) com sucesso.");
    }
    EXPECT_EQ(estado(), "1181|t|353|1181|t 1182|t|353|1181|t");

    // The demo user holds the right to undo it; the day stays.
    f->RgVerificado->SetItemIndex(1);
    marca(f, 1181);
    marca(f, 1182);
    {
        kv::ModalScript roteiro;
        roteiro.press(QStringLiteral("&OK"));
        f->ToolButton8->Click();
        EXPECT_EQ(textos(roteiro), QStringList{"Conciliação estornada."});
    }
    EXPECT_EQ(estado(), "1181|f|t 1182|f|t");

    // The statement through the program's report viewer.
    {
        kv::test::ProgramasFalsos falsos;
        falsos.instalaRelatorios({"th_extrato_caixa"});
        kv::ServidorConexao = QStringLiteral("localhost");
        kv::ModalScript roteiro;
        f->RgVerificado->SetItemIndex(0);
        f->ToolButton4->Click();
        EXPECT_TRUE(roteiro.shown().empty()) << textos(roteiro).join(QLatin1Char('\n')).toStdString();
        const QString d = falsos.pastaPrograma();
        const QString dia = hoje.toString(QStringLiteral("yyyy-MM-dd"));
        EXPECT_EQ(falsos.argumentos(QStringLiteral("java")),
                  (QStringList{"-jar", d + "/jasperviewer.jar", "Kelvora", d + "/relatorios/th_extrato_caixa", "VIS",
                               "N", "P_USU=353", "P_TPDT=0", "P_DTDE=" + dia, "P_DTATE=" + dia, "P_CX=2",
                               "P_EMPCOD=0", "P_PARCOD=0", "P_TCCOD=0", "P_DOCNUM=0", "P_VLRINI=.0000",
                               "P_VLRFIM=.0000", "P_CONTACOD=0", "P_CCCOD=0"}));
        kv::ServidorConexao.clear();
    }
    f->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiberaListaForms();
}

} // namespace
