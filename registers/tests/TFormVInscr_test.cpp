// The invalid state registrations list: which partners it lists, its pages
// (80 lines each, the closing rule included), the printer's
// set-up on a port, copies, a cancelled printer choice and a failed query.

#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/tests/ApoioMesa.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"
#include "registers/InscricoesInvalidas.h"
#include "registers/TFormVInscr.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using kv::test::MesaDeTeste;

QByteArray conteudo(const QString &arquivo)
{
    return MesaDeTeste::Conteudo(arquivo);
}

struct ListaInscricoes : ::testing::Test, kv::test::BancoDeTela, MesaDeTeste {
    QString porta = PortaEmArquivo(QStringLiteral("LPT1"));
    int copias = 1;
    QString destino = kv::DestinoArquivo;
    bool escolhe = true;
    TFormVInscr *form = nullptr;

    ListaInscricoes()
    {
        kv::MostraEscolhaImpressora = [this](const QString &) {
            return kv::EscolhaImpressora{escolhe, destino, copias};
        };
        // Sao Paulo and Minas Gerais; 110042490114 is a valid SP number.
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP'), (2, 'UBERABA', 'MG')");
        // 72 customers with a wrong SP number, named so that they sort.
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) select 1000 + n, "
                 "'CLIENTE ' || lpad(n::text, 3, '0'), lpad(n::text, 11, '0'), '110042490115', 2 "
                 "from generate_series(1, 72) n");
        tdb.exec("insert into cli (cliparcod, climuncodent) select 1000 + n, 1 from generate_series(1, 72) n");
        // Not listed: a valid number (punctuated), ISENTO, and a customer who
        // lives in MG but is checked against the SP delivery address.
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) values "
                 "(2001, 'VALIDO', '12345678000195', '110.042.490.114', 1), "
                 "(2002, 'ISENTO LTDA', '12345678000196', 'ISENTO', 1), "
                 "(2003, 'ENTREGA SP', '12345678901', '110042490114', 2), "
                 // Company and supplier at once: listed under both kinds.
                 "(3001, 'EMPRESA E FORNECEDOR', '11222333000181', '123', 2), "
                 "(3002, 'FORNECEDOR COM UMA RAZAO SOCIAL MUITO COMPRIDA QUE PASSA DA SUA COLUNA NA LISTAGEM', "
                 "'99888777000166', '999', 1)");
        tdb.exec("insert into cli (cliparcod, climuncodent) values (2001, 1), (2002, 1), (2003, 1)");
        tdb.exec("insert into emp (empparcod) values (3001)");
        tdb.exec("insert into forn (forparcod) values (3001), (3002)");
        form = new TFormVInscr;
    }
    ~ListaInscricoes() override
    {
        delete form;
        kv::MostraEscolhaImpressora = {};
    }
    QString arquivo() const { return NaMesa("InscricoesInvalidas.txt"); }
};

TEST_F(ListaInscricoes, FileListingEqualsTheGoldenFileOncePerCopy)
{
    copias = 2;
    form->tbGerarClick(nullptr);
    const QByteArray esperado =
        conteudo(kv::test::sourceDir() + "/registers/tests/fixtures/InscricoesInvalidas_75.txt");
    EXPECT_EQ(conteudo(arquivo()), esperado);
    // No printer codes and no form feed in the file.
    EXPECT_FALSE(conteudo(arquivo()).contains('\x0c'));
    EXPECT_FALSE(conteudo(arquivo()).contains('\x1b'));
    ASSERT_EQ(abertos.size(), 2);
    EXPECT_EQ(abertos[0].toLocalFile(), arquivo());
    EXPECT_EQ(abertos[1].toLocalFile(), arquivo());
}

TEST_F(ListaInscricoes, PortGetsTheSetUpCodesAndAFormFeedPerPage)
{
    destino = QStringLiteral("LPT1");
    form->tbGerarClick(nullptr);
    const QByteArray impresso = conteudo(porta);
    const QByteArray configuracao("\x1bx\x00\x1bP\x1b\x0f\x1b\x30", 9);
    ASSERT_TRUE(impresso.startsWith(configuracao));
    // The same lines as the file, each page closed by its rule and a form feed.
    QByteArray semCodigos = impresso.mid(configuracao.size());
    EXPECT_EQ(semCodigos.count('\x0c'), 2);
    EXPECT_TRUE(semCodigos.endsWith("\r\n\x0c"));
    // No page between form feeds is longer than its 80 lines, its closing
    // rule included: 75 rows fill page one with 74 and its rule.
    const QList<QByteArray> paginas = semCodigos.split('\x0c');
    ASSERT_EQ(paginas.size(), 3);
    EXPECT_EQ(paginas[0].count("\r\n"), 80);
    EXPECT_EQ(paginas[1].count("\r\n"), 7);
    EXPECT_TRUE(paginas[2].isEmpty());
    semCodigos.replace("\x0c", "");
    EXPECT_EQ(semCodigos, conteudo(kv::test::sourceDir() + "/registers/tests/fixtures/InscricoesInvalidas_75.txt"));
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(ListaInscricoes, CancelledChoiceWritesNothingAndAFailedQueryStillShowsTheFile)
{
    escolhe = false;
    form->tbGerarClick(nullptr);
    EXPECT_FALSE(QFile::exists(arquivo()));
    EXPECT_TRUE(abertos.isEmpty());

    escolhe = true;
    tdb.exec("alter table forn rename to forn_x");
    try {
        form->tbGerarClick(nullptr);
        FAIL() << "the listing went on without its statement";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith("Erro na abertura da tabela")) << e.Message().toStdString();
    }
    EXPECT_TRUE(QFile::exists(arquivo()));
    EXPECT_EQ(abertos.size(), 1);
}

} // namespace
