// The portfolio export: the desktop file "Carteira.txt" of every customer or
// of one sales area, with the last sale and the last visit (empty for a
// customer without them), and the report of the customers with their seller.

#include "commercial/exports/RegistroExportacoes.h"
#include "commercial/exports/TFrmExportCart.h"
#include "core/RotinasDesktop.h"
#include "core/TFormExportaArq.h"
#include "core/tests/ApoioTelas.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"
#include "tests/support/DesktopTeste.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/RelogioServidor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the file's bytes, or the marker "<missing>" when it cannot be opened, so a failed
// comparison shows that marker in its message.
QByteArray leArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Path of an expected file kept beside these tests in the source tree, under golden/.
QString golden(const char *nome)
{
    return kv::test::sourceDir() + QStringLiteral("/commercial/exports/tests/golden/") + QLatin1String(nome);
}

// Each test starts with company 10 and its town, three customers with their invoices and visits,
// and the export screen open; screens are registered before MostraTela opens this one by class
// name, and FrmExportCart is read only once it is shown.
struct ExportaCarteira : ::testing::Test, kv::test::BancoDeTela {
    ExportaCarteira()
    {
        // Company 10 is the one the seeded invoices are issued by (nfempparcod 10).
        CodigoEmpresa = 10;
        tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
        // Ana buys in area 1 (the cancelled invoice and the purchase do not
        // count) and was visited; Bruno in area 1 has neither; Carla is of
        // area 2.
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (4106902, 'CURITIBA', 'PR') on conflict do nothing;"
                 "insert into area_venda (av_codigo, av_descricao) values (1, 'NORTE'), (2, 'SUL');"
                 "insert into par (parcod, pardes, parfone, parcel, parmuncod) values "
                 "  (700, 'JOAO VENDEDOR', null, null, 4106902), (501, 'ANA LTDA', '4133330001', '41999990001', 4106902),"
                 "  (502, 'BRUNO ME', '4133330002', null, 4106902), (503, 'CARLA SA', null, null, 3550308);"
                 "insert into cli (cliparcod, cli_av_codigo, cli_cabecas_gado, clircaparcod) values "
                 "  (501, 1, 30, 700), (502, 1, null, 700), (503, 2, 5, null);"
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id) values (9101, 'VENDA', "
                 "  'S', 'VE', 'NF', 0), (9102, 'COMPRA', 'E', 'CO', 'NF', 0) on conflict do nothing;"
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfvc, nfdemi) values "
                 "  (9001, 10, 501, 1, '1', 'FT', 9101, 100, date '2026-03-01'),"
                 "  (9002, 10, 501, 2, '1', 'FT', 9101, 1234.5, date '2026-04-02'),"
                 "  (9003, 10, 501, 3, '1', 'EX', 9101, 999, date '2026-05-01'),"
                 "  (9004, 10, 501, 4, '1', 'FT', 9102, 888, date '2026-05-02');"
                 "insert into visitas (visitas_cod, visitas_cliparcod, visitas_data_realizacao, visitas_obs) values "
                 "  (1, 501, timestamp '2026-04-05 10:00', 'OK'), (2, 501, null, 'PENDENTE')");
        kv::RegistraTelasExportacoes();
        kv::MostraTela(QStringLiteral("TFrmExportCart"));
        f = FrmExportCart;
    }
    ~ExportaCarteira() override
    {
        delete FrmExportCart;
        kv::LimpaRegistroTelas();
        // Resetting CodigoEmpresa to 0 leaves no company chosen for the next test.
        CodigoEmpresa = 0;
    }
    // Exports as text; the messages shown.
    QStringList exporta()
    {
        // The script answers the file dialog with option 1 and its bbSelAb button, then presses OK
        // on the two messages that follow.
        kv::ModalScript script;
        script.with<TFormExportaArq>([](TFormExportaArq &d) {
            d.RadioGroup1->SetItemIndex(1);
            d.bbSelAb->Click();
        });
        script.press("&OK").press("&OK");
        f->tbExportar->Click();
        QStringList textos;
        // Only the message dialogs count, each reduced to its second line: a text
        // "Aviso\nExportação Concluída!\n..." gives "Exportação Concluída!".
        for (const kv::ShownDialog &d : script.shown())
            if (d.dialogClass != QLatin1String("TFormExportaArq"))
                textos << d.text.section(QLatin1Char('\n'), 1).section(QLatin1Char('\n'), 0, 0);
        return textos;
    }
    QString arquivo() const { return QDir(PastaDesktop()).filePath(QStringLiteral("Carteira.txt")); }
    kv::test::DesktopTeste desktop;
    TFrmExportCart *f = nullptr;
};

// Area 1 holds Ana and Bruno; the file must equal the stored Carteira.txt byte for byte.
TEST_F(ExportaCarteira, TheDesktopFileHoldsTheSalesAreasCustomersWithTheirLastSaleAndVisit)
{
    f->EditAV2->SetText("1");
    EXPECT_EQ(exporta(), (QStringList{"Exportação Concluída!",
                                      "Exportação concluída. Arquivo Carteira.txt gerado no Desktop"}));
    EXPECT_EQ(leArquivo(arquivo()), leArquivo(golden("Carteira.txt")));

    // Without an area every customer, by name.
    f->EditAV2->Clear();
    exporta();
    const QList<QByteArray> linhas = leArquivo(arquivo()).split('\n');
    ASSERT_GE(linhas.size(), 4);
    EXPECT_TRUE(linhas[1].startsWith("501;ANA LTDA;"));
    EXPECT_TRUE(linhas[2].startsWith("502;BRUNO ME;"));
    EXPECT_TRUE(linhas[3].startsWith("503;CARLA SA;"));
}

TEST_F(ExportaCarteira, TheReportListsTheCustomersWithTheirSellerAndTheDateOfTheCompanysTown)
{
    // With the clock fixed the date line is known: the town comes from the company's register, the
    // day from the server's clock.
    kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-05 09:30:00-03"));
    kv::test::ImpressaoRave impressao;
    f->EditAV2->SetText("1");
    f->tbImprimir->Click();
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "Carteira.RAV");
    EXPECT_EQ(impressao.impressoes[0].nomes, (QStringList{"Data", "QtdeClientes"}));
    // QtdeClientes is 2, Ana and Bruno of area 1; Carla of area 2 must not appear anywhere in the
    // text.
    EXPECT_EQ(impressao.impressoes[0].valores, (QStringList{"SAO PAULO, 05 de junho de 2026", "2"}));
    EXPECT_EQ(impressao.Faltam({"Carteira de Clientes", "ANA LTDA", "41999990001", "JOAO VENDEDOR", "BRUNO ME",
                                "CURITIBA", "Qtde de Clientes:"}),
              QStringList{});
    EXPECT_FALSE(impressao.texto().contains("CARLA SA"));

    // An area without customers prints nothing.
    f->EditAV2->SetText("3");
    // Area 3 has no customer, so a message is answered instead of a print, and the count of prints
    // stays at the earlier 1.
    kv::ModalScript script;
    script.press("&OK");
    f->tbImprimir->Click();
    EXPECT_EQ(script.last().text.section('\n', 1), "Nestas condições não há o que ser impresso.");
    EXPECT_EQ(impressao.impressoes.size(), 1);
}

} // namespace
