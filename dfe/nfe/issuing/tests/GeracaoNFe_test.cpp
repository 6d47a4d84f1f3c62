/*
 * Tests that generating notes stores each note's key in the nfe row of the invoice it was built
 * from, copies the XML into the month folder under the installation folder and, when configured,
 * keeps the XML text in both nf and nfe. The fixture points the installation folder at a temporary
 * directory and creates the XML folder, so only the tests that break these settings meet a missing
 * folder. gera runs MontaNotas, GerarNFe and Assinar in that order, and GravaChaves is called on
 * the signed notes after it. The observer attached in modulo records each message into eventos,
 * which the tests filter. The failure tests show that an unreachable installation folder only
 * warns, while a missing XML folder stops generation.
 */
#include "dfe/nfe/issuing/TDMNFe.h"

#include "ApoioMontagem.h"

#include "core/PastasAutomaticas.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

using namespace emissaoteste;

namespace {

// The fixture's invoice built and signed with the company's certificate, the
// installation folder a temporary one.
class GeracaoNFeTest : public MontagemNFeBase
{
protected:
    GeracaoNFeTest()
    {
        // Without this folder generation stops before building, as the last test shows by pointing
        // conf_dir_arq_xml elsewhere.
        QDir().mkpath(pastaXml());
        // The month copies then land under the temporary directory that pastaMes reads, and 'S'
        // turns on the XML text copy that WithoutXmlCopyInTheDatabaseOnlyTheKeyIsStored turns off.
        tdb.exec(QStringLiteral("update conf set confdirinst = '%1', conf_grava_xml_bd = 'S' where confempparcod = 10")
                     .arg(instalacao.path()));
    }

    std::unique_ptr<TDMNFe> modulo()
    {
        // The observer must be set before generation so that every confirmation and count message
        // reaches eventos.
        auto dm = moduloAssinante();
        dm->DefineObservador(&observador);
        return dm;
    }

    // Builds, generates and signs, as generation does before the keys.
    void gera(TDMNFe &dm)
    {
        abreLista(QStringLiteral("1"));
        dm.MontaNotas(&lista, 0, false, QDateTime(), QString());
        dm.RURoNFe1.NotasFiscais().GerarNFe();
        dm.RURoNFe1.NotasFiscais().Assinar();
    }

    QString pastaMes() const
    {
        // 10 is the company code used in the conf updates, and the month name comes from
        // NomeMesPasta(3), which the first test pins to "Março".
        return instalacao.filePath(QStringLiteral("XML_AUTOMATICO/10/2026/") + NomeMesPasta(3));
    }

    QTemporaryDir instalacao;
    Eventos eventos;
    // Declared after eventos because it is built with a reference to it, and members are
    // initialised in declaration order.
    ObservadorGravador observador{eventos};
};

TEST_F(GeracaoNFeTest, KeyIsStoredForTheInvoiceOfTheNoteAndTheXmlCopiedToItsMonthFolder)
{
    struct Caso {
        const char *nome;
        const char *ini;
        int emissao;
        const char *coluna;
    };
    // Homologation puts the homologation tax number in the note: the key
    // must still reach the invoice the note was built from.
    const Caso casos[] = {
        {"normal emission", "", 0, "nfechave"},
        {"homologation", "[WebService]\nAmbiente=1\n", 0, "nfechave"},
        {"FSDA", "", 4, "nfechave_fsda"},
        {"DPEC", "", 3, "nfechave_dpec"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every key column is cleared in all rows, so a key left by an earlier case cannot make a
        // later check pass.
        tdb.exec("update nfe set nfechave = null, nfe_xml_id = null, nfechave_fsda = null, nfechave_dpec = null;"
                 "update nf set nfe_texto_xml = null");
        gravaIni(QString::fromLatin1(c.ini));
        auto dm = modulo();
        // The list the previous case opened is closed before gera opens it again.
        lista.Close();
        gera(*dm);
        // The emission type picks the column the table names: 0 writes nfechave, 4 writes
        // nfechave_fsda and 3 writes nfechave_dpec.
        dm->GravaChaves(&lista, c.emissao);

        const QString id = nota(*dm).infNFe.Id;
        // 47 characters are the three-letter NFe prefix and the 44-digit access key.
        ASSERT_EQ(id.size(), 47);
        EXPECT_TRUE(id.startsWith(QStringLiteral("NFe35")));
        EXPECT_EQ(tdb.scalar(QStringLiteral("select %1 from nfe where nfenfcod = 1").arg(QLatin1String(c.coluna))),
                  id);
        EXPECT_TRUE(QFileInfo::exists(QDir(pastaMes()).filePath(id + QStringLiteral("-nfe.xml"))));
        // The caller's list row gets the key too, not only the table.
        EXPECT_EQ(lista.FieldByName(QStringLiteral("nfechave"))->AsString(), id);
        // The XML text, stored in the invoice and kept equal in nfe.
        const QString xml = tdb.scalar("select nfe_texto_xml from nf where nfcod = 1");
        EXPECT_TRUE(xml.contains(id)) << xml.left(200).toStdString();
        EXPECT_EQ(tdb.scalar("select nfe_texto_xml from nfe where nfenfcod = 1"), xml);
    }
    EXPECT_EQ(NomeMesPasta(3), QStringLiteral("Março"));
}

TEST_F(GeracaoNFeTest, GenerationBuildsSignsValidatesAndStoresTheKeyOfEachMarkedInvoice)
{
    // A second invoice, of a lower number: its note comes first.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nftipoemissao, nfdtemi, nfvl, "
             "nftccod) values (2, 10, 7, 499, '1', 5, 'P', '2026-03-06', 20, 1);"
             "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfempparcod, nficfopcod, nfiuveun, nfiqtde, "
             "nfivlunit, nfivl, nficstcod, nficstpiscofinscod) values (2, 1, 1001, 10, 5102, 'CX', 2, 10, 20, '000', "
             "'01');"
             "insert into nfe (nfenfcod) values (2);");
    auto dm = modulo();
    abreLista(QStringLiteral("1,2"));
    // On failure the recorded messages are printed to show where generation stopped.
    ASSERT_TRUE(dm->GerarNFe(&lista, 0, QString(), QDateTime(), false)) << eventos.join('\n').toStdString();

    // Validated against the official schemas on the way (the module's).
    EXPECT_EQ(eventos.filter(QStringLiteral("Mensagem")),
              (QStringList{QStringLiteral("Mensagem 6 16: Tem certeza que deseja gerar a(s) NFe(s)?"),
                           QStringLiteral("Mensagem 7 8: \r\nNúmero de NFs geradas: 2")}));
    ASSERT_EQ(dm->RURoNFe1.NotasFiscais().Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TNFe &n = nota(*dm, i);
        const QString id = n.infNFe.Id;
        SCOPED_TRACE(n.ide.nNF);
        ASSERT_EQ(id.size(), 47);
        // Each key in its own invoice's row.
        const QString nfcod = n.ide.nNF == 499 ? QStringLiteral("2") : QStringLiteral("1");
        EXPECT_EQ(tdb.scalar(QStringLiteral("select nfechave from nfe where nfenfcod = ") + nfcod), id);
        EXPECT_EQ(tdb.scalar(QStringLiteral("select nfe_xml_id from nfe where nfenfcod = ") + nfcod), id);
        EXPECT_TRUE(tdb.scalar(QStringLiteral("select nfe_texto_xml from nfe where nfenfcod = ") + nfcod).contains(id));
        // The signed copy in the XML folder, the automatic copy in its
        // month's.
        EXPECT_TRUE(QFileInfo::exists(QDir(pastaXml()).filePath(id.mid(3) + QStringLiteral("-nfe.xml"))));
        EXPECT_TRUE(QFileInfo::exists(QDir(pastaMes()).filePath(id + QStringLiteral("-nfe.xml"))));
    }
    EXPECT_EQ(nota(*dm, 0).ide.nNF, 499);
}

TEST_F(GeracaoNFeTest, UnreachableInstallationFolderStoresNoKeyAndGenerationStillSucceeds)
{
    tdb.exec("update conf set confdirinst = '/nao/existe/kelvora' where confempparcod = 10");
    auto dm = modulo();
    abreLista(QStringLiteral("1"));
    // The script answers the single warning dialog with OK and keeps what was shown for the checks
    // below.
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_TRUE(dm->GerarNFe(&lista, 0, QString(), QDateTime(), false));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].flags, 4);
    EXPECT_EQ(corpo(script.shown()[0]), "O diretório /nao/existe/kelvora não está acessível.");
    // coalesce turns a null key into an empty string so that the comparison holds.
    EXPECT_EQ(tdb.scalar("select coalesce(nfechave, '') from nfe where nfenfcod = 1"), "");
    // The notes were generated all the same, and counted.
    EXPECT_EQ(dm->RURoNFe1.NotasFiscais().Count(), 1);
    EXPECT_EQ(eventos.filter(QStringLiteral("Número de NFs geradas: 1")).size(), 1);
}

TEST_F(GeracaoNFeTest, WithoutXmlCopyInTheDatabaseOnlyTheKeyIsStored)
{
    tdb.exec("update conf set conf_grava_xml_bd = 'N' where confempparcod = 10");
    auto dm = modulo();
    gera(*dm);
    dm->GravaChaves(&lista, 0);
    EXPECT_EQ(tdb.scalar("select nfechave from nfe where nfenfcod = 1"), nota(*dm).infNFe.Id);
    EXPECT_EQ(tdb.scalar("select coalesce(nfe_texto_xml, '') from nf where nfcod = 1"), "");
}

TEST_F(GeracaoNFeTest, GenerationStopsBeforeBuildingWhenTheXmlFolderIsMissing)
{
    // The only message expected is this one, with no confirmation question, so the folder check
    // runs before the user is asked.
    tdb.exec("update conf set conf_dir_arq_xml = '/nao/existe/xml' where confempparcod = 10");
    auto dm = modulo();
    abreLista(QStringLiteral("1"));
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_FALSE(dm->GerarNFe(&lista, 0, QString(), QDateTime(), false));
    EXPECT_EQ(eventos.filter(QStringLiteral("Mensagem")),
              QStringList{QStringLiteral("Mensagem 8 8: O diretório: /nao/existe/xml não existe.")});
    EXPECT_EQ(dm->RURoNFe1.NotasFiscais().Count(), 0);
}

} // namespace
