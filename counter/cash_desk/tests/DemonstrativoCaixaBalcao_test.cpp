// The settlement report of the counter cash desk, printed from its report
// file: the documents settled on the day in the company, and the refusals of
// a parameter text without a valid day or company.

#include "counter/cash_desk/DemonstrativoCaixaBalcao.h"

#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/ImpressaoRave.h"

#include <gtest/gtest.h>

namespace {

// Company 10 has two documents dated 05/03/2026: 1 (100,10) and 2 (50,05). Document 3 falls on
// 06/03 and document 4 belongs to company 11, so both must stay out of that day's report.
struct DemonstrativoCaixa : ::testing::Test, kv::test::BancoDeTela {
    DemonstrativoCaixa()
    {
        CodigoEmpresa = 10;
        tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
        tdb.exec(R"(insert into par (parcod, pardes) values (50, 'MERCADO AZUL'), (51, 'BAR DO RIO');
insert into tc (tccod, tcdes, tctdoc) values (1, 'DINHEIRO', 'DH'), (2, 'BOLETO', 'BO');
insert into doc (docempparcod, doccod, doctipo, docsta, docnum, docdevparcod, doctccod, docv, docdvenc, docefetdt)
values (10, 1, 'CRC', 'BA', '4321', 50, 1, 100.10, '2026-03-05', '2026-03-05 10:00'),
       (10, 2, 'CRC', 'LA', '4322', 51, 2, 50.05, '2026-04-05', '2026-03-05 11:00'),
       (10, 3, 'CRC', 'BA', '4323', 51, 1, 999.99, '2026-03-06', '2026-03-06 09:00'),
       (11, 4, 'CRC', 'BA', '4324', 50, 1, 888.88, '2026-03-05', '2026-03-05 09:00');)");
    }
    // CodigoEmpresa is reset so that later tests do not inherit company 10.
    ~DemonstrativoCaixa() { CodigoEmpresa = 0; }
};

TEST_F(DemonstrativoCaixa, PrintsTheDocumentsSettledThatDayInTheCompany)
{
    kv::test::ImpressaoRave impressao;
    // The parameter text carries the day as dd/MM/yyyy in P_DT and the company code in P_EMP,
    // joined by '&'.
    kv::ImprimeDemonstrativoCaixaBalcao(QStringLiteral("P_DT=05/03/2026&P_EMP=10"));
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "CAIXA_BALCAO.RAV");
    // The report's values are the day, the company as code and name, and the total: 100,10 + 50,05
    // = 150,15.
    EXPECT_EQ(impressao.impressoes[0].valores.join(u'|'), "05/03/2026|10 - EMPRESA 10|150,15");
    EXPECT_EQ(impressao.Faltam({"Demonstrativo de Desdobramento - Caixa Balcão", "4321", "MERCADO AZUL", "DINHEIRO",
                                "100,10", "4322", "BAR DO RIO", "BOLETO", "05/04/2026", "50,05", "Total:", "150,15"}),
              QStringList{});
    // 999,99 is the document of another day and 888,88 the one of another company.
    EXPECT_FALSE(impressao.texto().contains(QStringLiteral("999,99")));
    EXPECT_FALSE(impressao.texto().contains(QStringLiteral("888,88")));
}

TEST_F(DemonstrativoCaixa, RefusesABadParameterTextAndSaysWhenThereIsNothing)
{
    kv::test::ImpressaoRave impressao;
    // The cases are an impossible date, a missing P_DT, a company code with a space in it, and an
    // empty company.
    const struct {
        const char *parametros, *recusa;
    } casos[] = {
        {"P_DT=31/02/2026&P_EMP=10", "Informe uma data de efetivação válida."},
        {"P_EMP=10", "Informe uma data de efetivação válida."},
        {"P_DT=05/03/2026&P_EMP=1 0", "Informe a empresa."},
        {"P_DT=05/03/2026&P_EMP=", "Informe a empresa."},
    };
    for (const auto &k : casos) {
        QString recusa;
        // recusa stays empty when nothing is thrown, so a case that is not refused fails against
        // its expected message.
        try {
            kv::ImprimeDemonstrativoCaixaBalcao(QString::fromLatin1(k.parametros));
        } catch (const kv::BaseException &e) {
            recusa = e.message();
        }
        EXPECT_EQ(recusa, QString::fromUtf8(k.recusa)) << k.parametros;
    }
    // 07/03/2026 has no documents, so the call shows a modal, answered with OK, instead of
    // printing.
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    kv::ImprimeDemonstrativoCaixaBalcao(QStringLiteral("P_DT=07/03/2026&P_EMP=10"));
    // section(u'\n', 1) drops the modal's first line and keeps the message below it.
    EXPECT_EQ(script.last().text.section(u'\n', 1), "Não existe nada a ser impresso.");
    // None of the refused calls or the empty day reached the printer.
    EXPECT_TRUE(impressao.impressoes.isEmpty());
}

} // namespace
