// The print manager's report-file layouts: the counter cash desk's
// settlement report reached from "Gerenciador de Impressão" through the
// routine the start registers, printed from its file with the largest
// figures a counter day holds; and the stored file names and operations it
// refuses.
#include "printing/TFormGerImpr.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"
#include "printing/tests/ApoioImpressao.h"
#include "tests/support/ImpressaoRave.h"

#include <gtest/gtest.h>

namespace {

// Adds two stored report files to the company data: row 51 for CAIXA_BALCAO.RAV and row 61 for
// APURACAO.RAV. It also adds four documents. Three are of 9.999.999,99 with effect on 05/03/2026,
// and one is of 888,88 with effect on the 6th, so the date parameter decides which ones may print.
struct RelatorioGerImpr : kv::test::BaseImpressao {
    RelatorioGerImpr()
        : BaseImpressao(kv::test::ImpressaoRave::SqlEmpresaComCidade(1) + QStringLiteral(R"(
insert into gerimpr (gerimprcodigo, gerimprrelatorio, gerimprarquivo, gerimpropgerimprcodigo, gerimprtipo, gerimprpadrao) values
  (51, 'DEMONSTRATIVO CAIXA BALCAO', 'CAIXA_BALCAO.RAV', 2, 'R', 'S'),
  (61, 'APURACAO EM ARQUIVO', 'APURACAO.RAV', 1, 'R', 'S');
insert into doc (docempparcod, doccod, doctipo, docsta, docnum, docdevparcod, doctccod, docv, docdvenc, docefetdt) values
  (1, 1, 'CRC', 'BA', '99999999', 100, 1, 9999999.99, '2026-03-05', '2026-03-05 10:00'),
  (1, 2, 'CRC', 'LA', '99999998', 101, 2, 9999999.99, '2026-12-31', '2026-03-05 11:00'),
  (1, 3, 'CRO', 'LA', '99999997', 101, 1, 9999999.99, '2026-04-05', '2026-03-05 12:00'),
  (1, 4, 'CRC', 'BA', '4324', 100, 1, 888.88, '2026-03-06', '2026-03-06 09:00');
)"))
    {
    }
};

TEST(RelatorioArquivoGerImpr, CashDeskReportPrintsFromTheManagerWithItsLargestFigures)
{
    RelatorioGerImpr b;
    kv::test::ImpressaoRegistrada registrada;
    kv::test::ImpressaoRave impressao;
    kv::ModalScript script;
    // The manager's dialog is answered with its "&Imprimir" button, so the call below runs through
    // to the printer without a person at the screen.
    script.press(QStringLiteral("&Imprimir"));
    // The very call of the cash desk's "Imprimir".
    GerenciadorImpressao(QStringLiteral("CAIXA_BALCAO"), QStringLiteral("P_DT=05/03/2026&P_EMP=1"));
    // Exactly one print job, of the file stored in row 51 for the cash desk report.
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "CAIXA_BALCAO.RAV");
    // Each figure whole: three documents of ten million less a cent, and
    // their total.
    EXPECT_EQ(impressao.Faltam({"Demonstrativo de Desdobramento - Caixa Balcão", "99999999", "99999998", "99999997",
                                "MERCADO ALFA LTDA", "MERCEARIA BETA", "31/12/2026", "29.999.999,97"}),
              QStringList{});
    // The figure must appear three times, once per document. The total 29.999.999,97 (3 ×
    // 9.999.999,99) ends in ,97, so it does not add to this count.
    EXPECT_EQ(impressao.texto().count(QStringLiteral("9.999.999,99")), 3) << impressao.texto().toStdString();
    // The 888,88 document has its effect on 06/03/2026, so it stays out of the report for
    // P_DT=05/03/2026.
    EXPECT_FALSE(impressao.texto().contains(QStringLiteral("888,88")));
}

TEST(RelatorioArquivoGerImpr, RefusesAForeignFileNameAndAnOperationWithoutRoutine)
{
    RelatorioGerImpr b;
    kv::test::ImpressaoRegistrada registrada;
    kv::test::ImpressaoRave impressao;
    const struct {
        const char *operacao, *arquivo, *erro;
    } casos[] = {
        {"CAIXA_BALCAO", "../../etc/passwd", "Arquivo de relatório inválido: ../../etc/passwd"},
        {"CAIXA_BALCAO", "/tmp/CAIXA_BALCAO.RAV", "Arquivo de relatório inválido: /tmp/CAIXA_BALCAO.RAV"},
        {"CAIXA_BALCAO", "..RAV", "Arquivo de relatório inválido: ..RAV"},
        {"APURACAO_ICMS", "APURACAO.RAV", "A rotina \"Relatório de APURACAO_ICMS\" não está disponível"},
    };
    for (const auto &c : casos) {
        // Both rows get the case's file name, so whichever row the operation resolves to carries
        // the name under test. In the last case the name is valid and only the missing routine can
        // refuse it.
        b.tdb.exec(QStringLiteral("update gerimpr set gerimprarquivo = '%1' where gerimprcodigo in (51, 61)")
                       .arg(QString::fromLatin1(c.arquivo)));
        // The form is driven directly: Operacao and Parametros must be set before FormShow, which
        // has to succeed before the print button is clicked.
        TFormGerImpr f;
        f.Operacao = QString::fromLatin1(c.operacao);
        f.Parametros = QStringLiteral("P_DT=05/03/2026&P_EMP=1");
        ASSERT_TRUE(f.FormShow(&f));
        QString erro;
        // The refusal arrives as an Exception thrown from the click. Only the start of its message
        // is compared, so text after the quoted reason does not matter.
        try {
            f.bbImprClick(&f);
        } catch (const Exception &e) {
            erro = e.Message();
        }
        EXPECT_TRUE(erro.startsWith(QString::fromUtf8(c.erro))) << c.arquivo << ": " << erro.toStdString();
    }
    // No case, not even the one with a valid file name, may reach the printer.
    EXPECT_TRUE(impressao.impressoes.isEmpty());
}

} // namespace
