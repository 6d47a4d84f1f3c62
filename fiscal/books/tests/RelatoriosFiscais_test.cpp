// The fiscal reports of the report runner: every member hands its report
// name (or operation code) and exactly its parameter text to its way of
// running, and the exits relation passes its choices as named parameters.
#include "fiscal/books/RelatoriosFiscais.h"
#include "fiscal/books/TFormRelFiscalIcmsRegSaida.h"
#include "fiscal/books/TFormRelatorioFiscal.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/TRelatorioJasper.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/RelogioServidor.h"

#include <QApplication>

#include <gtest/gtest.h>

using kv::fiscal::MembroRelatorioFiscalDe;

namespace {

// One captured report call: which hook received it, the report name and parameter text, and, for
// the executor only, the output kind and flag. Calls to the print manager leave those two empty.
struct Chamada {
    QString via, relatorio, parametros, formato, flag;
};

// Each test starts with company 1 and user 7 in session, and with both report hooks replaced by
// recorders, so running a report only adds entries to chamadas.
struct RelatoriosFiscaisBanco : ::testing::Test, kv::test::BancoDeTela {
    QList<Chamada> chamadas;

    RelatoriosFiscaisBanco()
    {
        // Partner 7's trade name becomes P_USU=MARIA in the expected texts. Partner 8 has no trade
        // name and yields an empty P_USU.
        tdb.exec("insert into par (parcod, pardes, parfan) values (1, 'KELVORA', 'KELVORA'), "
                 "(7, 'MARIA DA SILVA', 'MARIA'), (8, 'JOAO SEM FANTASIA', null)");
        CodigoEmpresa = 1;
        CodigoUsuario = 7;
        // Both recorders capture this, so the destructor must clear them before the fixture is
        // gone.
        kv::ExecutaRelatorioJasperHook = [this](const QString &r, const QString &p, const QString &f,
                                                const QString &fl) { chamadas << Chamada{"executor", r, p, f, fl}; };
        kv::MostraGerenciadorImpressao = [this](const QString &r, const QString &p) {
            chamadas << Chamada{"gerenciador", r, p, {}, {}};
        };
    }
    // Clears the hooks first, since their lambdas hold this. Then deletes each form a test may
    // have opened (deleting a null pointer does nothing) and empties the screen registry so the
    // next test registers afresh.
    ~RelatoriosFiscaisBanco() override
    {
        kv::ExecutaRelatorioJasperHook = nullptr;
        kv::MostraGerenciadorImpressao = nullptr;
        for (TForm *f : std::initializer_list<TForm *>{FormLFApICMS, FrmLFApVenCPF, FormLFCredOut, FormLFRegEnt,
                                                        FormLFRegInv, FormLFRegSaiCPF, FormRelFiscalIcmsRegSaida})
            delete f;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
        kv::LimpaRegistroTelas();
    }
};

// Each form class name is looked up as a report member and run with date kind 2 over March 2024.
// Exactly one call must come out, through the expected hook, with the exact parameter text
// including its leading space.
TEST_F(RelatoriosFiscaisBanco, EachMemberHandsItsNameAndExactParameterText)
{
    // Parameter text shared by the plain-period reports: company, the user's trade name, then
    // start and end in ISO form.
    const QString marco = QStringLiteral(" P_EMP=1 P_USU=MARIA P_DTINI=2024-03-01 P_DTFIM=2024-03-31");
    struct Caso {
        const char *tela, *via, *relatorio;
        QString parametros;
    };
    const Caso casos[] = {
        {"TFormLFApICMS", "gerenciador", "APURACAO_ICMS",
         " P_EMP=1 P_USU=MARIA P_TPDT=2 P_DTINI=2024-03-01 P_DTFIM=2024-03-31"},
        {"TFrmLFApVenCPF", "executor", "th_fiscal_saidas_cpf", marco},
        {"TFormLFCredOut", "executor", "th_fiscal_icms_credito_outorg", marco},
        {"TFormLFRegEnt", "executor", "th_fiscal_icms_registro_entrada", marco},
        {"TFormLFRegInv", "executor", "th_fiscal_icms_registro_inventario", " P_EMP=1 P_USU=MARIA P_DTINI=2024-03-01"},
        {"TFormLFRegSaiCPF", "executor", "th_fiscal_icms_saida_pfpj", marco},
    };
    for (const auto &c : casos) {
        chamadas.clear();
        const auto *m = MembroRelatorioFiscalDe(QString::fromUtf8(c.tela));
        ASSERT_NE(m, nullptr) << c.tela;
        // The date kind 2 shows only in the ICMS apuration's text, as P_TPDT=2. The inventory
        // register carries only its start date.
        kv::fiscal::RodaRelatorioFiscal(*m, 2, QDate(2024, 3, 1), QDate(2024, 3, 31));
        ASSERT_EQ(chamadas.size(), 1) << c.tela;
        EXPECT_EQ(chamadas[0].via, QString::fromUtf8(c.via)) << c.tela;
        EXPECT_EQ(chamadas[0].relatorio, QString::fromUtf8(c.relatorio)) << c.tela;
        EXPECT_EQ(chamadas[0].parametros, c.parametros) << c.tela;
        // Only executor calls carry an output kind; every one here must ask for VIS with flag N.
        if (chamadas[0].via == QStringLiteral("executor")) {
            EXPECT_EQ(chamadas[0].formato, QStringLiteral("VIS")) << c.tela;
            EXPECT_EQ(chamadas[0].flag, QStringLiteral("N")) << c.tela;
        }
    }
}

// The end date precedes the start and both still pass as given. With user 8 the trade name is null
// and P_USU stays empty, and the credit report adds no date kind.
TEST_F(RelatoriosFiscaisBanco, DatesPassUncheckedAndAMissingTradeNameIsEmpty)
{
    CodigoUsuario = 8;
    kv::fiscal::RodaRelatorioFiscal(*MembroRelatorioFiscalDe(QStringLiteral("TFormLFCredOut")), 0,
                                    QDate(2024, 4, 30), QDate(2024, 4, 1));
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas[0].parametros, QStringLiteral(" P_EMP=1 P_USU= P_DTINI=2024-04-30 P_DTFIM=2024-04-01"));
}

// Index choices map to parameters as follows: date-kind index 1 gives P_TPDT=2, origin index 2
// gives P_ORIGEM=2, order index 3 gives P_ORDEM=4, and the format index goes through
// FormatoSaidaJasper.
TEST_F(RelatoriosFiscaisBanco, ExitsRelationPassesItsChoicesAndOutputKind)
{
    kv::RegistraTelasFiscais();
    kv::MostraTela(QStringLiteral("TFormRelFiscalIcmsRegSaida"));
    TFormRelFiscalIcmsRegSaida *f = FormRelFiscalIcmsRegSaida;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->EditEmp->Text(), QStringLiteral("1"));
    f->cbTipoDt->SetItemIndex(1);   // "Dt.Saída"
    f->rgOrigem->SetItemIndex(2);   // "Interestadual"
    f->cbOrdem->SetItemIndex(3);    // "Alíq.ICMS"
    f->rgFormato->SetItemIndex(1);  // "PDF"
    f->Dti->SetDate(QDate(2024, 3, 1));
    f->Dtf->SetDate(QDate(2024, 3, 31));
    f->bbImprimir->Click();
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas[0].relatorio, QStringLiteral("th_fiscal_icms_registro_saida"));
    EXPECT_EQ(chamadas[0].formato, FormatoSaidaJasper(1));
    // Splitting on spaces with empty parts skipped drops the leading space. Only membership is
    // checked, so the order of parameters is not fixed.
    const QStringList p = chamadas[0].parametros.split(u' ', Qt::SkipEmptyParts);
    for (const char *esperado : {"P_TPDT=2", "P_DTDE=2024-03-01", "P_DTATE=2024-03-31", "P_EMP=1", "P_ORIGEM=2",
                                 "P_ORDEM=4"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(esperado))) << esperado << " in " << chamadas[0].parametros.toStdString();
}

// The forms as the menu opens them: their starting dates, and the run button
// handing their period (and the ICMS apuration's date kind) to the runner.
TEST_F(RelatoriosFiscaisBanco, TheFormsStartFromTheirDatesAndRunTheirReport)
{
    // With the clock at 2 April 2024 the forms default to that day. The exception is the entries
    // register, which starts from the company's configured fiscal dates set next.
    kv::test::FixaRelogio(tdb, QStringLiteral("2024-04-02 09:08:07-03"));
    tdb.exec("insert into emp (empparcod) values (1)");
    tdb.exec("update conf set confdtilfiscais = '2024-02-01', confdtflfiscais = '2024-02-29' where confempparcod = 1");
    kv::RegistraTelasFiscais();
    struct Caso {
        const char *tela;
        QDate de, ate;
        QString relatorio;
    };
    const QDate hoje(2024, 4, 2);
    const Caso casos[] = {
        {"TFormLFApICMS", hoje, hoje, "APURACAO_ICMS"},
        {"TFrmLFApVenCPF", hoje, hoje, "th_fiscal_saidas_cpf"},
        {"TFormLFCredOut", hoje, hoje, "th_fiscal_icms_credito_outorg"},
        {"TFormLFRegEnt", QDate(2024, 2, 1), QDate(2024, 2, 29), "th_fiscal_icms_registro_entrada"},
        {"TFormLFRegInv", hoje, QDate(), "th_fiscal_icms_registro_inventario"},
        {"TFormLFRegSaiCPF", hoje, hoje, "th_fiscal_icms_saida_pfpj"},
    };
    for (const auto &c : casos) {
        chamadas.clear();
        kv::MostraTela(QString::fromUtf8(c.tela));
        TFormRelatorioFiscal *f = nullptr;
        // A form's object name is its class name without the leading T, hence c.tela + 1.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QString::fromUtf8(c.tela + 1))
                f = qobject_cast<TFormRelatorioFiscal *>(w);
        ASSERT_NE(f, nullptr) << c.tela;
        EXPECT_EQ(f->Dti->Date(), c.de) << c.tela;
        if (c.ate.isValid()) {
            ASSERT_NE(f->Dtf, nullptr) << c.tela;
            EXPECT_EQ(f->Dtf->Date(), c.ate) << c.tela;
        } else {
            // A form without an end-date field has a null Dtf, and its parameters end at P_DTINI.
            EXPECT_EQ(f->Dtf, nullptr) << c.tela;
        }
        // Only a form that has ComboData adds a date kind; its index 1 becomes P_TPDT=1 in the
        // expected text below.
        if (f->ComboData)
            f->ComboData->SetItemIndex(1);
        f->tbGerar->Click();
        ASSERT_EQ(chamadas.size(), 1) << c.tela;
        EXPECT_EQ(chamadas[0].relatorio, c.relatorio) << c.tela;
        const QString tipo = f->ComboData ? QStringLiteral(" P_TPDT=1") : QString();
        const QString fim = c.ate.isValid() ? QStringLiteral(" P_DTFIM=") + c.ate.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        EXPECT_EQ(chamadas[0].parametros, QStringLiteral(" P_EMP=1 P_USU=MARIA") + tipo + QStringLiteral(" P_DTINI=")
                                              + c.de.toString(QStringLiteral("yyyy-MM-dd")) + fim)
            << c.tela;
        // "Sair" closes the form and frees it.
        f->tbSair->Click();
        // Sair schedules the deletion. Sending the deferred-delete events frees the form now, so
        // TelaExiste sees it gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(kv::TelaExiste(QString::fromUtf8(c.tela))) << c.tela;
    }
}

} // namespace
