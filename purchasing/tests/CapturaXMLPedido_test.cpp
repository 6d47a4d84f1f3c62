// The supplier's XML captured into an entry from a purchase order, on the
// screen: the checks as a table of fixture notes, the quantities the note
// meets, the note's values taken with every difference reported, and the
// note's instalments replacing the plan's.

#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/orders/CapturaXMLPedido.h"
#include "purchasing/orders/RelatorioXMLPedido.h"
#include "purchasing/orders/TFormNFPedCompra.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "purchasing/tests/ApoioXMLEntrada.h"
#include "shell/RegistroTelas.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;
using kv::test::ItemXML;
using kv::test::NotaXML;

// Order 500 of Alimentos (20) under the accounting purchase (7): rice
// (packaging 11) 10 FD for 600 and beans (21) 4 FD for 400, a plan of two
// instalments. Rice and soda (3) are linked to Alimentos through fpe, the
// beans through fae only; CFOP 5102 enters as 1102 and PIS CST 01 as 50.
struct CapturaPedido : ::testing::Test, kv::test::BancoEntrada {
    // The plan's instalments 600 and 400 (60 % and 40 %) add up to the order's 1000. Packaging 12
    // is set unavailable for entry here, and the "duas embalagens" case below makes it available
    // again so that a product offers two packagings.
    TFormNFPedCompra *f = nullptr;
    QTemporaryDir pasta;
    CapturaPedido()
    {
        tdb.exec(R"(
insert into tc (tccod, tcdes) values (2, 'DEPOSITO');
update forn set fortccod = 2 where forparcod = 20;
insert into seg (segcod, segdes) values (1, 'GRAOS'), (3, 'BEBIDAS') on conflict (segcod) do update set segdes = excluded.segdes;
update pro set prosegcod = 1 where procod in (1, 2);
update pro set prosegcod = 3 where procod = 3;
update uve set uvedispentr = 'N' where uvecod = 12;
delete from fpe where fpeprocod = 2;
insert into fae (faeempparcod, faeprocod, faeforparcod, faecodproforn) values (10, 2, 20, 'A-2');
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpemult, fpecodproforn) values (10, 3, 20, 6, 'A-3');
insert into cfop_reverso (cfoprevempparcod, cfoprevforparcod, cfoprevcfopcod, cfoprevcfopcodreverso) values
  (10, 20, 5102, 1102);
insert into cst_reverso (cstrevempparcod, cstrevforparcod, cstrevcstcod, cstrevcstreverso) values (10, 20, '01', '50');
insert into pc (pccod, pcempparcod, pcsta, pcforparcod, pcopnfcod, pctipofrete, pcvt, pcvt_prcontabil) values
  (500, 10, 'AA', 20, 7, 'C', 1000, 1000);
insert into pci (pcipccod, pcipcempparcod, pciprocod, pciuvessegcod, pciuveun, pciuvemult, pciqtde, pciprcompra,
                 pcialiqicms, pci_valor_vbcicms, pci_custo_vipi, pcivendor) values
  (500, 10, 1, 11, 'FD', 6, 10, 600, 18, 600, 0, 0), (500, 10, 2, 21, 'FD', 10, 4, 400, 12, 400, 0, 0);
insert into pcpg (pcpgpccod, pcpgpcempparcod, pcpgcod, pcpgvalor, pcpgdvenc, pcpgtccod, pcpgpz, pcpgperc) values
  (500, 10, 1, 600, '2026-07-01', 2, 30, 60), (500, 10, 2, 400, '2026-07-31', 2, 60, 40);
)");
        f = new TFormNFPedCompra;
        kv::test::showActive(f);
        // The screen is deleted before the screen registry is cleared.
        EXPECT_TRUE(f->EscolhePedido(500, 10));
    }
    ~CapturaPedido() override
    {
        delete f;
        kv::LimpaRegistroTelas();
    }
    // Half the rice at 62 a packaging (the order says 60) with ICMS 18 %,
    // all the beans exempt (CST 40), and two packs of soda the order lacks.
    static NotaXML nota()
    {
        // The item's own base and tax fields carry the same values as its ICMS group.
        NotaXML n;
        n.crt = 3;
        ItemXML arroz{"A-1", "", "ARROZ 5KG", "10063021", "5.0000", "310.00",
                      kv::test::IcmsTributado("310.00", "18.00", "55.80"), ""};
        arroz.vBC = "310.00";
        // Two instalments of 365.00 add up to the note's 730 = 310 + 400 + 20, the soda included.
        arroz.vICMS = "55.80";
        ItemXML feijao{"A-2", "", "FEIJAO 1KG", "07133319", "4.0000", "400.00", kv::test::IcmsCST("40"), ""};
        ItemXML refri{"A-3", "", "REFRIGERANTE", "22021000", "2.0000", "20.00", kv::test::IcmsCST("40"), ""};
        n.itens = {arroz, feijao, refri};
        n.duplicatas = {"2026-07-10|365.00", "2026-08-10|365.00"};
        return n;
    }
    // No message box is expected: one would fail the script.
    bool captura(const NotaXML &n)
    {
        kv::ModalScript semCaixas;
        return f->CapturaArquivo(n.Grava(pasta));
    }
    QString relatorio() const { return f->Html(); }
};

// A successful capture always ends its report with the instruction to review and save.
TEST_F(CapturaPedido, ACleanNoteMeetsTheOrderAndItsValuesAreTakenWithTheDifferencesReported)
{
    ASSERT_TRUE(captura(nota())) << relatorio().toStdString();
    // Rice: 5 of the 10 ordered packagings are met. Beans: all 4 are met.
    const QString r = relatorio();
    EXPECT_TRUE(r.endsWith("ANALISE AS MENSAGENS ACIMA, CONFIRME AS INFORMAÇÕES NA TELA E CLIQUE EM GRAVAR."));
    // Quantities met: the soda is listed, not entered.
    f->QueryPCI.First();
    EXPECT_EQ(f->QueryPCI.FieldByName("pciqtdeent")->AsDecimal(), Decimal(5));
    f->QueryPCI.Next();
    EXPECT_EQ(f->QueryPCI.FieldByName("pciqtdeent")->AsDecimal(), Decimal(4));
    EXPECT_TRUE(r.contains(kv::DivHTML("! O produto:A-3 - REFRIGERANTE não está presente nesse pedido de compra.", false,
                                       "red")));
    ASSERT_EQ(f->QueryNFI.RecordCount(), 2);
    // The rice's unit value differs (62 against 60): an error row, and
    // the note's total taken; the beans' exempt value is a warning.
    EXPECT_TRUE(r.contains(kv::LinhaDivergenciaHTML("Valor Unitário", "60,0000", "62,0000", "erro")));
    // The first item takes the note's total 310, the entry CFOP 1102 reversed from 5102, and the
    // PIS CST 50 reversed from 01.
    EXPECT_TRUE(r.contains(kv::LinhaDivergenciaHTML("Valor Total", "300", "310", "advertencia")));
    EXPECT_TRUE(r.contains(kv::LinhaDivergenciaHTML("Valor Isento", " - ", "400", "advertencia"))
                || r.contains(kv::LinhaDivergenciaHTML("Valor Isento", "0", "400", "advertencia")));
    f->QueryNFI.First();
    EXPECT_EQ(f->QueryNFI.FieldByName("nfivt")->AsDecimal(), Decimal(310));
    // The header takes the note's 730 even though only 710 worth of items were entered.
    EXPECT_EQ(f->QueryNFI.FieldByName("nfigtcfopcod")->AsInteger(), 1102);
    // The number comes from the note. The duplicate case below inserts the same 4321 to collide
    // with it.
    EXPECT_EQ(f->QueryNFI.FieldByName("nfipis_cst")->AsString(), "50");
    f->QueryNFI.Next();
    EXPECT_EQ(f->QueryNFI.FieldByName("nfivisento")->AsDecimal(), Decimal(400));
    // The plan's 600 due on 01/07 gives way to the note's 365 due on 10/07.
    EXPECT_EQ(f->QueryNF.FieldByName("nfvc")->AsDecimal(), Decimal(730));
    EXPECT_EQ(f->QueryNF.FieldByName("nfnum")->AsInteger(), 4321);
    // The note's instalments replace the plan's, numbered from 1.
    ASSERT_EQ(f->QueryNFPg.RecordCount(), 2);
    f->QueryNFPg.First();
    EXPECT_EQ(f->QueryNFPg.FieldByName("nfpgcod")->AsInteger(), 1);
    EXPECT_EQ(f->QueryNFPg.FieldByName("nfpgv")->AsDecimal(), Decimal(365));
    EXPECT_EQ(f->QueryNFPg.FieldByName("nfpgdvenc")->AsDate(), QDate(2026, 7, 10));
}

TEST_F(CapturaPedido, ACapturedEntryIsSavedWithItsReportAndItsFileInTheIncomingFolder)
{
    // Without the soda the note totals 310 + 400 = 710, so each instalment becomes 355.
    QTemporaryDir instalacao;
    tdb.exec(QStringLiteral("create sequence seq_cpr10; update conf set confdirinst = '%1' where confempparcod = 10")
                 .arg(instalacao.path()));
    // Chooses the combo's second model before saving.
    NotaXML n = nota();
    n.itens.pop_back(); // only what the order has
    // No message box may appear during the save either.
    n.duplicatas = {"2026-07-10|355.00", "2026-08-10|355.00"};
    ASSERT_TRUE(captura(n)) << relatorio().toStdString();
    f->ComboModelo->SetItemIndex(1);
    {
        kv::ModalScript semCaixas;
        ASSERT_TRUE(f->tbGravarClick());
    }
    // Once entered, the order moves from AA to FT.
    EXPECT_EQ(noBanco("select nfnum || '/' || nfserie || ' ' || nfvc::numeric(10,2) || ' ' || nfsta || ' ' || "
                      "nfs_ws_retorno_infprot_nprot from nf"),
              "4321/1 710.00 SA 135260000012345");
    EXPECT_TRUE(noBanco("select nf_html_importacao from nf").endsWith("CLIQUE EM GRAVAR."));
    // After the save, the capture holds no loaded XML.
    EXPECT_EQ(noBanco("select pcsta from pc"), "FT");
    QDirIterator it(instalacao.path(), QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    EXPECT_TRUE(it.next().endsWith("/NFe" + NotaXML::chave() + "-nfe.xml"));
    EXPECT_TRUE(f->Captura->XMLCarregado().isEmpty());
}

TEST_F(CapturaPedido, TheChecksRefuseTheNotesThatDoNotFit)
{
    const struct {
        const char *caso;
        std::function<void(NotaXML &, const kv::test::TestDatabase &)> prepara;
        // An entry with the same number, series and supplier still counts as a duplicate even
        // though its status is EX.
        const char *linha; // a text of the report; empty: none of its own
    } casos[] = {
        {"duplicada, excluida",
         [](NotaXML &, const kv::test::TestDatabase &db) {
             db.exec("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta) values "
                     "(10, 20, 4321, '1', 7, 'EX')");
         },
         "! NOTA: 4321 JÁ CADASTRADA NA BASE DE DADOS."},
        {"outro fornecedor",
         [](NotaXML &n, const kv::test::TestDatabase &) { n.emitente = "24680135000103"; }, ""},
        {"emitente sem cadastro",
         [](NotaXML &n, const kv::test::TestDatabase &) { n.emitente = "99888777000161"; }, "2 - FORNECEDOR"},
        {"duas embalagens",
         [](NotaXML &, const kv::test::TestDatabase &db) { db.exec("update uve set uvedispentr = 'S' where uvecod = 12"); },
         " possui mais de uma embalagem disponível para entrada."},
        {"sem CFOP de entrada",
         [](NotaXML &, const kv::test::TestDatabase &db) { db.exec("delete from cfop_reverso"); },
         " não possui um CFOP de entrada referente ao CFOP:5102"},
    };
    for (const auto &c : casos) {
        tdb.exec("delete from nf; update uve set uvedispentr = 'N' where uvecod = 12; insert into cfop_reverso "
                 "(cfoprevempparcod, cfoprevforparcod, cfoprevcfopcod, cfoprevcfopcodreverso) values (10, 20, 5102, "
                 "1102) on conflict do nothing");
        // A non-empty expected text picks the first branch.
        NotaXML n = nota();
        c.prepara(n, tdb);
        EXPECT_FALSE(captura(n)) << c.caso;
        const QString r = relatorio();
        // A refused note never reaches the step that fills quantities.
        if (*c.linha)
            EXPECT_TRUE(r.contains(QString::fromUtf8(c.linha))) << c.caso;
        else
            EXPECT_TRUE(r.endsWith("</table>")) << c.caso << r.right(60).toStdString();
        EXPECT_FALSE(r.contains("PREENCHENDO QUANTIDADES")) << c.caso;
        // Read back, the code is X<9> and the description holds <M6> and &. The report must escape
        // them again instead of emitting them as tags.
        EXPECT_EQ(f->Captura->Criticas > 0, true) << c.caso;
    }
}

TEST_F(CapturaPedido, TheNotesTextsAreShownInTheReportAsTextNeverAsMarkup)
{
    // A product the supplier's register lacks, whose code and description
    // hold "<", ">" and "&" (escaped in the file, as its writer must).
    NotaXML n = nota();
    n.itens.push_back(ItemXML{"X&lt;9&gt;", "", "PARAFUSO &lt;M6&gt; &amp; PORCA", "73181500", "1.0000", "5.00",
                              kv::test::IcmsCST("40"), ""});
    EXPECT_FALSE(captura(n));
    const QString r = relatorio();
    EXPECT_TRUE(r.contains("PARAFUSO &lt;M6&gt; &amp; PORCA")) << r.toStdString();
    EXPECT_TRUE(r.contains("X&lt;9&gt;")) << r.toStdString();
    // 11 packagings of rice against the 10 ordered.
    EXPECT_FALSE(r.contains("<M6>"));
    EXPECT_FALSE(r.contains("<9>"));
}

TEST_F(CapturaPedido, AQuantityBeyondTheOrderedOneStopsTheCapture)
{
    NotaXML n = nota();
    n.itens[0].qCom = "11.0000";
    kv::ModalScript script;
    script.press("&OK");
    // The file declares an external entity and holds no note. The capture must show exactly one
    // box, answered OK, and return false.
    EXPECT_FALSE(f->CapturaArquivo(n.Grava(pasta)));
    EXPECT_EQ(script.last().text.section('\n', 1), "A Qtde de Entrada não pode ser maior do que a Qtde pedida.");
    EXPECT_FALSE(relatorio().contains("INSERINDO NOTA XML"));
}

TEST_F(CapturaPedido, AFileThatIsNoNoteEndsTheCaptureWithItsError)
{
    const QString arquivo = pasta.filePath("lixo.xml");
    QFile a(arquivo);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>");
    a.close();
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_FALSE(f->CapturaArquivo(arquivo));
    EXPECT_EQ(script.shown().size(), 1u);
}

} // namespace
