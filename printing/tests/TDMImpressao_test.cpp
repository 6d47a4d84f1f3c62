// Report files run by the printing data module: the company header, the
// caller's parameters after it, the logo and its warning, and files that
// are not ours.
#include "printing/TDMImpressao.h"

#include "core/ConexoesRelatorio.h"
#include "core/GanchosImpressao.h"
#include "core/PastaPrograma.h"
#include "logistics/maps/TDMMapa.h"
#include "platform/report/CanvasRave.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "platform/report/Pintura.h"
#include "platform/report/Relatorio.h"
#include "platform/ui/ModalScript.h"
#include "printing/tests/ApoioImpressao.h"
#include "tests/support/QtPrinters.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Runs RAV report files through the printing data module and checks what they would print. The
// fixture fixes the clock, seeds company 1 and clients 500 and 501, copies five RAV files into a
// temporary program folder, and makes that folder the program path. It swaps the module's Saida
// for a capture, so each run keeps its pages in paginas and counts itself in execucoes instead of
// showing anything. The tests then read the capture through textos and temImagem. The destructor
// clears the program path, the Rave hook and the print registrations, so the next fixture starts
// from nothing.
struct RelatoriosRave : kv::test::BaseImpressao {
    // Holds the RAV copies and, in one test, the logo file; QTemporaryDir removes the folder and
    // its contents with the fixture.
    QTemporaryDir programa;
    TDMImpressao modulo;
    // Each run replaces this vector rather than appending to it, so assertions always see only the
    // latest run.
    std::vector<kv::PaginaRel> paginas;
    // Stays at zero for runs that are refused before output, which is how the refusal tests prove
    // nothing was produced.
    int execucoes = 0;

    RelatoriosRave()
    {
        // A fixed instant makes the printed date line exact, for example "CURITIBA, 05 de março de
        // 2026 às 14:03:11".
        FixaRelogio("2026-03-05 14:03:11-03");
        // Municipality 4106902 and these address and document columns feed the header lines the
        // first test expects, such as "RUA XV - CENTRO - CURITIBA/PR" and "12.345.678/0001-95".
        tdb.exec(R"(
update par set parmuncod = 4106902, parrua = 'RUA XV', parbai = 'CENTRO', parfone = '4130001000',
               parcnpjcpf = '12345678000195', parierg = '1020304050' where parcod = 1;
insert into par (parcod, pardes) values (500, 'CLIENTE QUINHENTOS'), (501, 'CLIENTE QUINHENTOS E UM');
)");
        // QFile::copy does not create missing folders, so RAV must exist before the copies.
        // NaoExiste.RAV is deliberately left out of the list.
        QDir().mkpath(programa.filePath("RAV"));
        for (const char *f : {"Cabecalho.RAV", "SemLogo.RAV", "Entidade.RAV", "Apaga.RAV", "Conexoes.RAV"})
            QFile::copy(kv::test::Fixture(QString("RAV/") + f), programa.filePath(QString("RAV/") + f));
        // The tests pass bare file names, so the copies are reached only through this program
        // folder.
        kv::DefinePastaPrograma(programa.path());
        // The second argument is ignored. The vector is copied so the pages outlive the run.
        modulo.Saida = [this](std::vector<kv::PaginaRel> &p, const QString &) {
            paginas = p;
            ++execucoes;
        };
        kv::RegistraImpressao();
    }
    ~RelatoriosRave()
    {
        // Global state is reset in the destructor so that one test's folder, hook or registrations
        // never leak into the next.
        kv::DefinePastaPrograma(QString());
        kv::ExecutaRaveHook = {};
        kv::LimpaRegistrosImpressao();
    }

    // Concatenates the texts of every captured page in page order. It returns an empty list if
    // nothing ran.
    QStringList textos() const
    {
        QStringList t;
        for (const kv::PaginaRel &p : paginas)
            t += p.Textos();
        return t;
    }
    // A logo counts only when an image element actually carries a picture; an image element with a
    // null QImage is treated as no logo.
    bool temImagem() const
    {
        for (const kv::PaginaRel &p : paginas)
            for (const kv::ItemPagina &i : p.itens)
                if (i.elemento.tipo == kv::TipoElemento::Imagem && !i.elemento.imagem.isNull())
                    return true;
        return false;
    }
};

TEST(TDMImpressao, HeaderParametersThenTheCallersAndTheMissingLogoWarning)
{
    RelatoriosRave r;
    // A path that does not exist is what triggers the warning this test expects.
    r.tdb.exec("update conf set conf_arq_logo = '/nao/existe/logo.png' where confempparcod = 1");
    kv::ModalScript script;
    // Dismisses the warning so the run goes on and still reaches Saida.
    script.press("&OK");
    // Through the core routine the screens call.
    ExecutaRave("Cabecalho.RAV", {"EmpDes", "Desde"}, {"MINHA EMPRESA", "500"});
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.last().text.endsWith("O arquivo: /nao/existe/logo.png não foi encontrado."));
    EXPECT_EQ(r.execucoes, 1);
    const QStringList t = r.textos();
    EXPECT_TRUE(t.contains("MINHA EMPRESA")) << t.join("|").toStdString();
    // The caller's EmpDes parameter takes the place of the company name stored in the database.
    EXPECT_FALSE(t.contains("DISTRIBUIDORA MODELO LTDA"));
    EXPECT_TRUE(t.contains("CURITIBA, 05 de março de 2026 às 14:03:11"));
    EXPECT_TRUE(t.contains("RUA XV - CENTRO - CURITIBA/PR"));
    EXPECT_TRUE(t.contains("12.345.678/0001-95"));
    // The detail repeats over the rows of the statement, bound to Desde.
    EXPECT_EQ(t.filter("CLIENTE QUINHENTOS").size(), 2);
    EXPECT_FALSE(t.contains("ANA OPERADORA"));
    EXPECT_TRUE(t.contains("Fim da lista"));
    EXPECT_FALSE(r.temImagem());
}

TEST(TDMImpressao, LogoLoadedWhenItExistsAndNoWarningWithoutThePicture)
{
    RelatoriosRave r;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // The logo is saved inside the temporary folder, so it is removed with the fixture.
    const QString arquivo = r.programa.filePath("logo.png");
    ASSERT_TRUE(logo.save(arquivo));
    r.tdb.exec(QString("update conf set conf_arq_logo = '%1' where confempparcod = 1").arg(arquivo));
    kv::ModalScript script;
    // This call goes to the module directly rather than through the core routine.
    r.modulo.ExecutaRave("Cabecalho.RAV", {"Desde"}, {"501"});
    EXPECT_TRUE(r.temImagem());
    EXPECT_TRUE(r.textos().contains("DISTRIBUIDORA MODELO LTDA"));

    // A report without "BitmapLogo" never looks for the file.
    r.tdb.exec("update conf set conf_arq_logo = '' where confempparcod = 1");
    r.modulo.ExecutaRave("SemLogo.RAV", {"Total"}, {"42"});
    EXPECT_TRUE(r.textos().contains("42"));
    EXPECT_TRUE(script.shown().empty());
    // The two runs so far are Cabecalho.RAV and SemLogo.RAV.
    EXPECT_EQ(r.execucoes, 2);

    // No logo registered (null or blank): printed without it, and no
    // warning about a file with no name.
    for (const char *valor : {"null", "'  '"}) {
        // Covers two empty values: an SQL null, and a string made only of blanks.
        r.tdb.exec(QString("update conf set conf_arq_logo = %1 where confempparcod = 1").arg(valor));
        r.modulo.ExecutaRave("Cabecalho.RAV", {"Desde"}, {"501"});
        EXPECT_FALSE(r.temImagem()) << valor;
        EXPECT_TRUE(r.textos().contains("DISTRIBUIDORA MODELO LTDA")) << valor;
    }
    EXPECT_TRUE(script.shown().empty());
    // Two earlier runs plus one for each of the two loop values gives four.
    EXPECT_EQ(r.execucoes, 4);
}

TEST(TDMImpressao, FilesThatAreNotReportsAreRefusedWithTheirName)
{
    RelatoriosRave r;
    // Entidade.RAV and Apaga.RAV exist in the folder but are refused; NaoExiste.RAV was never
    // copied. Each error message must name its file.
    for (const char *arquivo : {"Entidade.RAV", "Apaga.RAV", "NaoExiste.RAV"}) {
        try {
            r.modulo.ExecutaRave(arquivo, {}, {});
            ADD_FAILURE() << arquivo;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(arquivo)) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(r.execucoes, 0);
    // Client 500 is still present, so nothing from the refused files reached the database.
    EXPECT_TRUE(RetornaValor("select count(*) from par where parcod = 500").toInt() == 1);
    // Without the module the routine says it is not available.
    TDMImpressao *modulo = DMImpressao;
    // Without a module the routine must throw. The global is restored right after, and
    // EXPECT_THROW does not return early, so the restore always runs.
    DMImpressao = nullptr;
    EXPECT_THROW(ExecutaRave("SemLogo.RAV", {}, {}), Exception);
    DMImpressao = modulo;
}

TEST(TDMImpressao, TheCallersDatasetsAndThoseADataModuleLendsFeedTheReport)
{
    RelatoriosRave r;
    auto relacao = AbreConsulta("select parcod, pardes from par where parcod >= 500 order by parcod");
    auto emprestada = AbreConsulta("select 'LIDA DO MODULO' as origem");
    // The name registered here is the one the report reads its borrowed data under. It is
    // unregistered at the end of the test so later tests never see it.
    kv::RegistraConexaoRelatorio("Emprestada", emprestada.get());
    ExecutaRave("Conexoes.RAV", {"Total"}, {"2 clientes"}, {{"Relacao", relacao.get()}});
    // The exact order is the header, then the borrowed row, then the caller's two rows, and
    // finally the Total parameter.
    EXPECT_EQ(r.textos(), (QStringList{"DISTRIBUIDORA MODELO LTDA", "LIDA DO MODULO", "500", "CLIENTE QUINHENTOS",
                                       "501", "CLIENTE QUINHENTOS E UM", "2 clientes"}));

    // A relation the screen does not pass: a plain message, nothing shown.
    try {
        // The relation is left out on purpose. The error stops the run before output, so execucoes
        // stays at one.
        ExecutaRave("Conexoes.RAV", {"Total"}, {"2 clientes"});
        ADD_FAILURE() << "ran without its relation";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "O relatório Conexoes.RAV lê os dados \"Relacao\", que não lhe foram passados.");
    }
    kv::RetiraConexaoRelatorio("Emprestada", emprestada.get());
    EXPECT_EQ(r.execucoes, 1);
}

TEST(TDMImpressao, ReportSystemsOfOtherModulesDrawInCentimetresToThePreview)
{
    RelatoriosRave r;
    TRvSystem sistema;
    sistema.Name = "RvSysTeste";
    // Draws at x=2 and y=3 in the system's units, which the assertions below expect to be
    // centimetres.
    sistema.OnPrint = [](kv::CanvasRave &canvas) { canvas.PrintLeft(2, 3, "dois por tres"); };
    int paginas = 0;
    kv::ModalScript script;
    // Intercepts the preview to count its pages, then rejects it so the modal call returns.
    script.call([&](QDialog &d) {
        auto *previa = dynamic_cast<kv::PreviaRelatorio *>(&d);
        ASSERT_NE(previa, nullptr);
        paginas = previa->Paginas();
        d.reject();
    });
    r.modulo.ExecutaRvSystem(sistema, 0);
    EXPECT_EQ(paginas, 1);
    // 2.54 is the number of centimetres in an inch, so this factor makes the system's units
    // centimetres.
    EXPECT_EQ(sistema.UnitsFactor, 2.54);
    // Two centimetres from the left edge, in points.
    const auto pagina = sistema.Gera();
    ASSERT_EQ(pagina.size(), 1u);
    ASSERT_FALSE(pagina[0].itens.empty());
    EXPECT_NEAR(pagina[0].itens[0].area.left(), kv::Cm(2), 0.01);
}

} // namespace
