// The listing of outgoing CT-e: what each choice of filters hands to the
// report runner.
#include "reports/TFormRelCTeSaida.h"

#include "core/GanchosImpressao.h"
#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "reports/RegistroRelatorios.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct ExecucaoCTeSaida {
    QString relatorio, parametros, formato;
};

// Sets user 101 and swaps the runner hook for one that records each run instead of running a
// report; the destructor resets the hook and the code.
struct TelaRelCTeSaida : ::testing::Test, kv::test::BancoDeTela {
    std::vector<ExecucaoCTeSaida> execucoes;

    TelaRelCTeSaida()
    {
        CodigoUsuario = 101;
        kv::ExecutaRelatorioJasperHook = [this](const QString &r, const QString &p, const QString &f,
                                                const QString &) { execucoes.push_back({r, p, f}); };
        kv::RegistraTelasRelatorios();
    }
    ~TelaRelCTeSaida() override
    {
        delete FormRelCTeSaida;
        kv::LimpaRegistroTelas();
        kv::ExecutaRelatorioJasperHook = nullptr;
        CodigoUsuario = 0;
    }
    template <class T>
    static T *c(const char *nome)
    {
        return FormRelCTeSaida->Controle<T>(QString::fromLatin1(nome));
    }
};

// Every format runs the same report. rgTipoData and rgOrdem send their index plus one. The default
// situation sends no P_STA, while indices 2 and 4 send CANCELADO and DENEGADO.
TEST_F(TelaRelCTeSaida, EachChoiceOfFiltersSendsItsParameters)
{
    // Computed before any screen opens; both default dates are expected to equal the server's
    // date.
    const QString hoje = DataHoraServidor().date().toString("yyyy-MM-dd");
    struct Caso {
        const char *nome;
        std::function<void()> filtros;
        QString formato, parametros;
    } casos[] = {
        {"Todos: no situation, empty codes as 0", [] {}, "VIS",
         " P_USU=101 P_DTQD=N P_TPDT=1 P_DTDE=" + hoje + " P_DTATE=" + hoje + " P_EMP=0 P_CLI=0 P_ORDEM=1"},
        {"every filter",
         [] {
             c<TEdit>("EditEmp")->SetText("10");
             c<TEdit>("EditCli")->SetText("20");
             c<TDateTimePicker>("Dti")->SetDate(QDate(2026, 3, 1));
             c<TDateTimePicker>("Dtf")->SetDate(QDate(2026, 3, 31));
             c<TCheckBox>("cbQualquerdata")->SetChecked(true);
             c<TRadioGroup>("rgTipoData")->SetItemIndex(1);
             c<TRadioGroup>("rgSituacao")->SetItemIndex(2);
             c<TRadioGroup>("rgOrdem")->SetItemIndex(1);
             c<TRadioGroup>("rgFormato")->SetItemIndex(1);
         },
         "PDF", " P_USU=101 P_DTQD=S P_TPDT=2 P_DTDE=2026-03-01 P_DTATE=2026-03-31 P_EMP=10 P_CLI=20 P_ORDEM=2 P_STA=CANCELADO"},
        {"denied, spreadsheet",
         [] {
             c<TRadioGroup>("rgSituacao")->SetItemIndex(4);
             c<TRadioGroup>("rgFormato")->SetItemIndex(2);
         },
         "XLS",
         " P_USU=101 P_DTQD=N P_TPDT=1 P_DTDE=" + hoje + " P_DTATE=" + hoje + " P_EMP=0 P_CLI=0 P_ORDEM=1 P_STA=DENEGADO"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        delete FormRelCTeSaida;
        kv::MostraTela(QStringLiteral("TFormRelCTeSaida"));
        // The registration done in the fixture lets MostraTela create the form and set the global.
        ASSERT_NE(FormRelCTeSaida, nullptr);
        caso.filtros();
        execucoes.clear();
        FormRelCTeSaida->bbImprimir->click();
        ASSERT_EQ(execucoes.size(), 1u);
        EXPECT_EQ(execucoes[0].relatorio, "th_cte_saida");
        EXPECT_EQ(execucoes[0].formato, caso.formato);
        EXPECT_EQ(execucoes[0].parametros, caso.parametros);
    }
}

} // namespace
