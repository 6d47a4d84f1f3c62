// The print manager: the layouts of an operation, the default row, the
// output format of report rows, the report run and the text routines.
#include "printing/TFormGerImpr.h"

#include "core/GanchosImpressao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "printing/tests/ApoioImpressao.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Tests the print manager form behind GerenciadorImpressao, using a fixture that seeds layout rows
// for several operations. T rows are text layouts and J rows are graphic reports. Graphic reports
// are captured as "report|parameters|format|flag" strings through the Jasper hook. Text prints go
// to a registered ROMANEIO routine, which records "file|condition". The fixture points
// MostraGerenciadorImpressao at the real form, so the core routine opens TFormGerImpr. Before
// FormShow, abre sets Operacao and Parametros, because the form reads both when it opens.
struct GerImpr : kv::test::BaseImpressao {
    QStringList relatorios;
    QStringList textos;

    // Rows 12, 31 and 41 are defaults. Row 22 has a null default, so the ESTOQUE operation has no
    // default row at all.
    GerImpr()
        : BaseImpressao(QStringLiteral(R"(
insert into gerimpr (gerimprcodigo, gerimprrelatorio, gerimprarquivo, gerimpropgerimprcodigo, gerimprtipo, gerimprpadrao) values
  (11, 'ROMANEIO SIMPLES', 'rom_a', 26, 'T', 'N'),
  (12, 'ROMANEIO PADRAO', 'rom_b', 26, 'T', 'S'),
  (13, 'ROMANEIO GRAFICO', 'th_romaneio', 26, 'J', 'N'),
  (21, 'ESTOQUE A', 'th_estoque_a', 5, 'J', 'N'),
  (22, 'ESTOQUE B', 'th_estoque_b', 5, 'J', null),
  (31, 'PEDIDO TEXTO', 'pedido', 16, 'T', 'S'),
  (41, 'CAIXA TEXTO', 'caixa', 2, 'T', 'S');
)"))
    {
        kv::ExecutaRelatorioJasperHook = [this](const QString &r, const QString &p, const QString &f, const QString &fl) {
            relatorios << r + u'|' + p + u'|' + f + u'|' + fl;
        };
        // Only ROMANEIO has a text routine here. That is why the PEDIDO_VENDA case fails with a
        // "not available" message.
        kv::RegistraRotinaTexto(QStringLiteral("ROMANEIO"), [this](const QString &arquivo, const QString &condicao) {
            textos << arquivo + u'|' + condicao;
        });
        kv::MostraGerenciadorImpressao = &kv::MostraTFormGerImpr;
    }
    ~GerImpr()
    {
        kv::ExecutaRelatorioJasperHook = {};
        kv::MostraGerenciadorImpressao = {};
        kv::LimpaRegistrosImpressao();
    }

    // Reads the layout code of the row that is current in the form's query.
    int atual(TFormGerImpr &f) { return f.QueryLay.FieldByName("gerimprcodigo")->AsInteger(); }
    void abre(TFormGerImpr &f, const QString &operacao, const QString &parametros)
    {
        f.Operacao = operacao;
        f.Parametros = parametros;
        ASSERT_TRUE(f.FormShow(&f));
    }
};

TEST(GerenciadorImpressao, DefaultRowIsCurrentAndTextRowsHideTheFormatGroup)
{
    GerImpr g;
    TFormGerImpr romaneio;
    g.abre(romaneio, "ROMANEIO", "P_CARCOD=1");
    // The caption quotes the operation name given before FormShow.
    EXPECT_EQ(romaneio.GroupBox1->Caption(), "Opções de Layout -> \"ROMANEIO\"");
    EXPECT_EQ(g.atual(romaneio), 12);
    // The format group follows the current row: it is hidden on text rows 11 and 12 and shown on
    // graphic row 13.
    EXPECT_TRUE(romaneio.RGFormatoSaida->isHidden());
    ASSERT_TRUE(romaneio.QueryLay.Locate("gerimprcodigo", 13));
    EXPECT_FALSE(romaneio.RGFormatoSaida->isHidden());
    ASSERT_TRUE(romaneio.QueryLay.Locate("gerimprcodigo", 11));
    EXPECT_TRUE(romaneio.RGFormatoSaida->isHidden());

    TFormGerImpr estoque;
    g.abre(estoque, "ESTOQUE", "P_EMP=1");
    EXPECT_EQ(g.atual(estoque), 22);  // no default row: the last stays current
    EXPECT_FALSE(estoque.RGFormatoSaida->isHidden());
}

TEST(GerenciadorImpressao, OperationWithoutLayoutsAbortsSilently)
{
    GerImpr g;
    kv::ModalScript script;
    try {
        // No gerimpr row belongs to this operation, so the routine aborts silently without opening
        // any dialog.
        GerenciadorImpressao("EXTRATO_LOTE", "P_EMP=1");
        ADD_FAILURE() << "no abort";
    } catch (const EAbort &e) {
        EXPECT_EQ(e.Message(), "Operation aborted");
    }
    EXPECT_TRUE(script.shown().empty());
}

TEST(GerenciadorImpressao, ReportRowRunsTheRunnerWithOneUserPair)
{
    GerImpr g;
    kv::ModalScript script;
    script.with<TFormGerImpr>([](TFormGerImpr &f) {
              ASSERT_TRUE(f.QueryLay.Locate("gerimprcodigo", 13));
              // Item 2 is the PDF format, as the captured string shows.
              f.RGFormatoSaida->SetItemIndex(2);
              f.cbExibSQL->SetChecked(true);
              f.bbImpr->Click();
          })
        .press("&OK");
    // The '&' separators become spaces, and each pair is followed by a blank, giving
    // "P_CARCOD=1520 P_EMP=1 P_USU=9 ".
    GerenciadorImpressao("ROMANEIO", "P_CARCOD=1520&P_EMP=1");
    ASSERT_EQ(g.relatorios.size(), 1);
    EXPECT_EQ(g.relatorios[0], "th_romaneio|P_CARCOD=1520 P_EMP=1 P_USU=9 |PDF|N");
    // The form is the first dialog shown. The second is the parameter message that cbExibSQL asks
    // for, which the script closes with OK.
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_TRUE(script.shown()[1].text.endsWith("\nP_CARCOD=1520 P_EMP=1 P_USU=9 ")) << script.shown()[1].text.toStdString();
    EXPECT_TRUE(g.textos.isEmpty());
}

TEST(GerenciadorImpressao, TextRowsGoToTheRoutineOfTheirOperation)
{
    GerImpr g;
    struct Caso {
        const char *operacao;
        const char *parametros;
        const char *texto;      // what the ROMANEIO routine received, "" none
        const char *erro;       // start of the error raised, "" none
    } casos[] = {
        {"ROMANEIO", "P_CARCOD=1520&P_EMP=0&", "rom_b| and P_CARCOD = 1520 ", ""},
        {"ROMANEIO", "P_CARCOD=1520,1521", "rom_b| and P_CARCOD in (1520,1521)", ""},
        // Spliced into SQL: refused, and nothing printed.
        {"ROMANEIO", "P_CARCOD=1520 or 1=1", "", "O parâmetro P_CARCOD"},
        {"PEDIDO_VENDA", "P_PVCOD=7", "", "A rotina \"Impressão em texto de PEDIDO_VENDA\" não está disponível"},
        // An operation without a text print closes without printing.
        {"CAIXA_BALCAO", "P_DT=0", "", ""},
    };
    for (const Caso &c : casos) {
        // The captures are cleared for each case, so every case is checked only against its own
        // output.
        g.textos.clear();
        TFormGerImpr f;
        g.abre(f, c.operacao, c.parametros);
        QString erro;
        try {
            f.bbImprClick(&f);
        } catch (const Exception &e) {
            erro = e.Message();
        }
        EXPECT_EQ(g.textos.join(u';'), QString::fromUtf8(c.texto)) << c.parametros;
        const QString esperado = QString::fromUtf8(c.erro);
        EXPECT_TRUE(esperado.isEmpty() ? erro.isEmpty() : erro.startsWith(esperado))
            << c.parametros << ": " << erro.toStdString();
    }
    // None of these operations run a graphic report, so the Jasper hook is never called.
    EXPECT_TRUE(g.relatorios.isEmpty());
}

} // namespace
