// The loading-from-invoices screen's "&Mapa" with the program's printing
// started: the hook of the core reaches the picking map, which writes
// "Mapa.txt" on the desktop for the target "<Arquivo>"; and the other
// loading papers of the demo loadings.
#include "app/tests/ProgramaDemo.h"
#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/TFormCarNf.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "logistics/maps/TDMMapa.h"
#include "platform/db/TField.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "printing/MapeiaCarregamento.h"
#include "printing/RegistroImpressao.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The fixture builds one loading's data in tdb, points the desktop at a temporary folder and
// installs the printing hooks. The destructor undoes each of these, so a later test finds no hook,
// code or environment variable left behind.
struct MapaCarregamento : ::testing::Test, kv::test::BancoDeTela {
    // This one folder serves as both XDG_CONFIG_HOME and the desktop, so the map is expected at
    // desktop/Mapa.txt. QTemporaryDir removes it when the fixture is destroyed.
    QTemporaryDir desktop;
    // This default member initializer runs before the constructor body overwrites the variable, so
    // the destructor can put the earlier value back.
    QByteArray configAntes = qgetenv("XDG_CONFIG_HOME");
    MapaCarregamento()
    {
        kv::test::CriaBaseCarregamento(tdb);
        // The invoice below refers to order 11 through nfpvcod and nfippcod, and to partner 100
        // through nfparcod.
        kv::test::CriaPedido(tdb, 11, 100, 2);
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'CIDADE', 'SP');"
                 "update cli set climuncodent = 1, cliruaent = 'RUA A', clibaient = 'CENTRO' where cliparcod = 100");
        // Invoice 101, with one item of order 11, is the invoice the test locates on the screen.
        // confmapcarlay is set to 3 so the test can show the screen still prints the default
        // layout.
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfvc, nfpesob, nfvol, "
                 "nfdemi, nfdsai, nfpvcod) values (101, 1, 100, 101, '1', 'FT', 5, 101, 10, 2, date '2026-05-02', "
                 "date '2026-05-03', 11);"
                 "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfnum, nfinfserie, nfinfparcod, nfinfempparcod, "
                 "nfippcod) values (101, 1, 1, 101, '1', 100, 1, 11);"
                 "update conf set confmapcarlay = 3");
        // These are globals that the destructor sets back to 0.
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        // The desktop folder of the test, through the user's folder settings.
        qputenv("XDG_CONFIG_HOME", desktop.path().toUtf8());
        // The XDG_DESKTOP_DIR line makes the desktop resolve to the temporary folder. If the open
        // fails, nothing is written and the later checks on Mapa.txt fail.
        QFile dirs(desktop.filePath(QStringLiteral("user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DESKTOP_DIR=\"" + desktop.path().toUtf8() + "\"\n");
        dirs.close();
        // The hook swallows the URL that the print would open, so no outside program is started.
        kv::AbreEnderecoHook = [](const QUrl &) {};
        // This registration is what lets the core's hook reach the picking map. The destructor
        // clears ImprimeMapaSeparacaoHook so that the registration does not outlive the test.
        kv::RegistraImpressao();
        // The printer choice is answered with the file destination and no dialog is shown.
        kv::MostraEscolhaImpressora = [](const QString &) {
            return kv::EscolhaImpressora{true, kv::DestinoArquivo, 1};
        };
    }
    ~MapaCarregamento() override
    {
        // FormCarNf is created by the test body, so it is deleted here even when an ASSERT ends
        // the test early.
        delete FormCarNf;
        kv::ImprimeMapaSeparacaoHook = {};
        kv::MostraEscolhaImpressora = {};
        kv::AbreEnderecoHook = {};
        // An empty value covers both an unset variable and an empty one; both are restored as
        // unset.
        if (configAntes.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configAntes);
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
};

// The screen prints the default layout whatever text layout the company
// names.
TEST_F(MapaCarregamento, TheScreensMapButtonWritesTheDefaultMap)
{
    // The fixture's destructor owns and deletes this form.
    FormCarNf = new TFormCarNf();
    kv::test::showActive(FormCarNf);
    FormCarNf->tbNovo->Click();
    ASSERT_TRUE(FormCarNf->QNotas.Locate("nfnum", 101));
    FormCarNf->DBGridNotasDblClick(FormCarNf->DBGridNotas);
    // The list of messages shown while saving must be empty.
    ASSERT_EQ(kv::test::ClicaRespondendo(FormCarNf->tbGravar), QStringList());
    // A positive code shows the loading was saved and numbered.
    const int carregamento = FormCarNf->CarregamentoAtual();
    ASSERT_GT(carregamento, 0);
    {
        // The map written to the file, named.
        kv::ModalScript roteiro;
        // OK is pressed on the one message the print shows; the next line checks that it is the
        // only one.
        roteiro.press(QStringLiteral("&OK"));
        FormCarNf->tbImprimir->Click();
        ASSERT_EQ(roteiro.shown().size(), 1u);
        // endsWith is used so that any text before the sentence does not matter. The path in the
        // message must be the temporary desktop's Mapa.txt.
        EXPECT_TRUE(roteiro.last().text.endsWith(QStringLiteral("Mapa de separação gravado no arquivo \"%1\".")
                                                     .arg(desktop.filePath(QStringLiteral("Mapa.txt")))))
            << roteiro.last().text.toStdString();
    }
    QFile mapa(desktop.filePath(QStringLiteral("Mapa.txt")));
    ASSERT_TRUE(mapa.open(QIODevice::ReadOnly));
    const QByteArray texto = mapa.readAll();
    EXPECT_TRUE(texto.startsWith("EMPRESA UM")) << texto.left(200).constData();
    // The code is zero-padded to five digits, e.g. 42 gives "Carregamento : 00042".
    EXPECT_TRUE(texto.contains(QStringLiteral("Carregamento : %1").arg(carregamento, 5, 10, QChar(u'0')).toLatin1()));
    // The print button is still enabled after printing.
    EXPECT_TRUE(FormCarNf->tbImprimir->Enabled());
}

// The demo loading maps in the company's default layout, signed in as the
// demo user: its products under their stock addresses, and the order's note.
TEST(MapaDemo, TheDemoLoadingMapsInTheDefaultLayout)
{
    // This test writes its user-dirs.dirs into the XDG_CONFIG_HOME that the demo program uses.
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QTemporaryDir desktop;
    QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DESKTOP_DIR=\"" + desktop.path().toUtf8() + "\"\n");
    dirs.close();
    kv::AbreEnderecoHook = [](const QUrl &) {};
    kv::ModalScript roteiro;
    roteiro.press(QStringLiteral("&OK"));
    // The print is called directly for demo loading 9701, into a file, with no screen involved.
    ImprimeMapaSeparacao(CodigoEmpresa, 9701, QString(), kv::DestinoArquivo, true);
    // The map written to the file, named.
    ASSERT_EQ(roteiro.shown().size(), 1u);
    EXPECT_TRUE(roteiro.last().text.endsWith(
        QStringLiteral("Mapa de separação gravado no arquivo \"%1\".").arg(desktop.filePath(QStringLiteral("Mapa.txt")))))
        << roteiro.last().text.toStdString();
    QFile mapa(desktop.filePath(QStringLiteral("Mapa.txt")));
    ASSERT_TRUE(mapa.open(QIODevice::ReadOnly));
    const QByteArray texto = mapa.readAll();
    // 9701 padded to five digits reads "09701".
    EXPECT_TRUE(texto.contains("Carregamento : 09701")) << texto.constData();
    EXPECT_TRUE(texto.contains(" Endereco : B-01-04")) << texto.constData();
    EXPECT_TRUE(texto.contains(" Endereco : C-02-01"));
    EXPECT_TRUE(texto.contains("1 Itens no endereco B-01-04"));
    EXPECT_TRUE(texto.contains("OBS: Pedido - 100000001  CLIENTE RECEBE ATE AS 11H"));
    EXPECT_TRUE(texto.contains("Resumo :"));
    kv::AbreEnderecoHook = {};
}

// The loading papers on the demo data: the delivery lists of the demo
// loading through the daily invoicing report's hooks, its bank slips
// through the order screens' hook into the configured desktop file, and the
// product summary of map layout 5 previewed through the printing module.
QByteArray Le(const QString &caminho)
{
    QFile f(caminho);
    // An unreadable file gives an empty array, so the contains checks fail instead of stopping the
    // test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PapeisCarregamentoDemo, TheDemoLoadingsListsSlipsAndSummaryMap)
{
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QTemporaryDir desktop;
    // The config folder is created before user-dirs.dirs is written into it.
    QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
    QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DESKTOP_DIR=\"" + desktop.path().toUtf8() + "\"\n");
    dirs.close();
    QList<QUrl> abertos;
    // Every URL the prints open is collected and counted at the end.
    kv::AbreEnderecoHook = [&abertos](const QUrl &u) { abertos << u; };

    // The script presses nothing, so any message during the lists and slips shows up at the check
    // further down.
    kv::ModalScript roteiro;
    // The first argument is a filter fragment ending in "and " that names loading 16101.
    ImprimeRomaneioLayout2(QStringLiteral("nfpvcarcod in (16101) and "), kv::DestinoArquivo, false);
    QByteArray lista = Le(desktop.filePath(QStringLiteral("Romaneio.txt")));
    EXPECT_TRUE(lista.contains("CARREGAMENTO : 0016101      DATA DO FATURAMENTO: 15/01/2026 17:30:00")) << lista.constData();
    EXPECT_TRUE(lista.contains("CLIENTE: 515-MERCADO BOM PRECO LTDA"));
    EXPECT_TRUE(lista.contains("  | BOLETO BRADESCO:"));
    EXPECT_TRUE(lista.contains("Ped:161010001-DOCA 2"));
    // Layout 1 writes to the same Romaneio.txt, so the file is read again.
    ImprimeRomaneioLayout1(QStringLiteral("nfpvcarcod in (16101) and "), kv::DestinoArquivo, false);
    lista = Le(desktop.filePath(QStringLiteral("Romaneio.txt")));
    EXPECT_TRUE(lista.contains("NUM. BOLETAS BANCARIAS :                         4")) << lista.constData();
    EXPECT_TRUE(lista.contains("RECEBE SOMENTE PELA MANHA"));

    ImprimeBoletosCarregamento(16101, QString(), false);
    const QByteArray boletos = Le(desktop.filePath(QStringLiteral("Boleto.txt")));
    // There are four form feeds, matching the four slips that the layout-1 list announces.
    EXPECT_EQ(boletos.count('\x0c'), 4) << boletos.constData();
    EXPECT_TRUE(boletos.contains("NAO DISPENSAR MORA DE R$ 0,72 POR DIA DE ATRASO."));
    EXPECT_TRUE(roteiro.shown().empty());
    // Three URLs, matching the three prints into files above.
    EXPECT_EQ(abertos.size(), 3);

    // Map layout 5 of the loading-from-invoices screen, in the preview.
    ASSERT_NE(DMMapa, nullptr);
    int paginas = 0;
    // The preview must be a PreviaRelatorio. Its page count is kept and the dialog is rejected so
    // the call returns.
    roteiro.call([&paginas](QDialog &d) {
        auto *p = dynamic_cast<kv::PreviaRelatorio *>(&d);
        ASSERT_NE(p, nullptr) << d.metaObject()->className();
        paginas = p->Paginas();
        d.reject();
    });
    ExecutaMapaLayout5(kv::SQLMapaRelatorio(5, {9701}), QStringLiteral("9701"), QString());
    EXPECT_GE(paginas, 1);
    // The units factor is checked after the layout-5 map has run.
    EXPECT_EQ(DMMapa->RvSysMapa.UnitsFactor, 2.54);
    kv::AbreEnderecoHook = {};
}

} // namespace
