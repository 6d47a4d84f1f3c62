// The simplified DANFE on the roll and the label DANFE: their texts and
// bands read from the layout model, the barcode and the paper from the PDF,
// and a print on a queue of the private print server.
#include "dfe/nfe/danfe/TfrlDANFeRLEtiqueta.h"
#include "dfe/nfe/danfe/TfrlDANFeRLSimplificado.h"

#include "dfe/nfe/danfe/tests/ApoioDANFe.h"
#include "tests/support/ServidorImpressao.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using danfeteste::preencherNota;
using kv::Px;

namespace {

using Simplificado = danfeteste::Leiaute<TfrlDANFeRLSimplificado>;
using Etiqueta = danfeteste::Leiaute<TfrlDANFeRLEtiqueta>;

// Adds the given count of instalments, numbered from one with three zero-padded digits, so 1 gives
// D001 and 16 gives D016. Each is due on 15/04/2024 and worth 10. A count of zero or less adds
// none.
void duplicatas(TNFe &n, int quantas)
{
    for (int i = 0; i < quantas; ++i) {
        TDupCollectionItem &d = *n.cobr.dup.Add();
        d.nDup = QStringLiteral("D%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        d.dVenc = QDateTime(QDate(2024, 4, 15), QTime());
        d.vDup = nfeteste::d("10");
    }
}

} // namespace

TEST(SimplificadoLeiaute, InstalmentsFifteenAtMostAndNoneHidesTheBand)
{
    // Each case pairs the instalments added with the count the band should print.
    struct Caso {
        int duplicatas, impressas;
    };
    // Zero instalments hide the band, three print in full, and sixteen are cut to fifteen.
    for (const Caso &c : {Caso{0, 0}, Caso{3, 3}, Caso{16, 15}}) {
        SCOPED_TRACE(c.duplicatas);
        Simplificado l;
        duplicatas(l.nota, c.duplicatas);
        const QString texto = l.texto();
        EXPECT_EQ(l.forma.rlbFatura->visivel, c.duplicatas > 0);
        EXPECT_EQ(texto.contains("DUPLICATAS"), c.duplicatas > 0);
        if (c.impressas > 0) {
            // The band grows by 28 pixels for each printed instalment, so fifteen rows give 420
            // pixels.
            EXPECT_DOUBLE_EQ(l.forma.rlbFatura->altura, Px(28.0 * c.impressas));
            EXPECT_TRUE(texto.contains(QStringLiteral("D%1").arg(c.impressas, 3, 10, QLatin1Char('0'))));
            EXPECT_TRUE(texto.contains("15/04/2024"));
        }
        // The number after the last printed one must be absent: D016 when sixteen were added, D004
        // for three, and D001 when none were added.
        EXPECT_FALSE(texto.contains(QStringLiteral("D%1").arg(c.impressas + 1, 3, 10, QLatin1Char('0'))));
    }
}

TEST(SimplificadoLeiaute, MessageByStatusEmissionTypeAndEnvironment)
{
    const QString contingencia = QStringLiteral("DANFE em Contingencia - impresso em decorrencia de problemas tecnicos");
    struct Caso {
        int cStat;
        TRURoTipoEmissao tpEmis;
        TRURoTipoAmbiente tpAmb;
        QString mensagem;  // empty: the label stays hidden
        QString legenda;
    };
    const Caso casos[] = {
        {100, teNormal, taProducao, QString(), QStringLiteral("Protocolo de Autorização")},
        {110, teNormal, taProducao, QStringLiteral("NF-e DENEGADA"), QStringLiteral("Protocolo de Denegação de Uso")},
        {204, teNormal, taProducao, QStringLiteral("Rejeição: Duplicidade de NF-e"),
         QStringLiteral("Protocolo de Autorização:")},
        {151, teSCAN, taProducao, QStringLiteral("NF-e CANCELADA"),
         QStringLiteral("Protocolo de Homologação de Cancelamento")},
        {0, teNormal, taHomologacao, QStringLiteral("HOMOLOGAÇÂO - SEM VALOR FISCAL"),
         QStringLiteral("Protocolo de Autorização:")},
        // Contingency says so whatever the status, and keeps the designed
        // protocol caption.
        {110, teContingencia, taProducao, contingencia, QStringLiteral("Protocolo de Autorização:")},
        {100, teFSDA, taHomologacao, contingencia, QStringLiteral("Protocolo de Autorização:")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.cStat << " " << int(c.tpEmis));
        Simplificado l;
        l.nota.procNFe.cStat = c.cStat;
        // The rejection reason is set in every case, but only status 204 expects it as the
        // message, so the other statuses must not echo xMotivo.
        l.nota.procNFe.xMotivo = QStringLiteral("Rejeição: Duplicidade de NF-e");
        l.nota.procNFe.nProt = QStringLiteral("135240000012345");
        l.nota.procNFe.dhRecbto = QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0));
        l.nota.ide.tpEmis = c.tpEmis;
        l.nota.ide.tpAmb = c.tpAmb;
        const QString texto = l.texto();
        // The emission-type message sits in the recipient band and the protocol caption in the key
        // band, so both are read by element name rather than from the flat text.
        const kv::ElementoRel &msg = l.forma.rlb04_Destinatario->Elemento("rllMsgTipoEmissao");
        EXPECT_EQ(msg.visivel, !c.mensagem.isEmpty());
        if (!c.mensagem.isEmpty()) {
            EXPECT_EQ(msg.texto, c.mensagem);
        }
        EXPECT_EQ(l.forma.rlb01_Chave->Elemento("rllTituloProtocolo").texto, c.legenda);
        // The protocol number, then the receipt date and time, are expected on one line whatever
        // the status, emission type or environment.
        EXPECT_TRUE(texto.contains("135240000012345 15/03/2024 10:30:00"));
        // Contingency and FS-DA emission both print the FS-DA heading; every other type, SCAN
        // included, prints the normal-emission heading.
        const bool fsda = c.tpEmis == teContingencia || c.tpEmis == teFSDA;
        EXPECT_TRUE(texto.contains(fsda ? "CONTINGENCIA FS-DA" : "EMISSÃO NORMAL"));
    }
}

TEST(SimplificadoLeiaute, ItemsTotalsTaxesAndAddresses)
{
    Simplificado l;
    l.nota.emit_.enderEmit.nro = QStringLiteral("0");
    l.nota.emit_.enderEmit.xCpl = QStringLiteral("SALA 3");
    // Against the note's total of 200,00, taxes of 20 work out to the 10,00% expected below.
    l.nota.total.ICMSTot.vTotTrib = nfeteste::d("20");
    l.nota.infAdic.infCpl = QStringLiteral("  Pedido 77|Entrega pela manhã  ");
    const QString texto = l.texto();
    // Splitting into lines makes the checks require whole lines, so a match inside a longer line
    // does not count.
    const QStringList linhas = texto.split('\n');
    // A number "0" is left out of the address.
    EXPECT_TRUE(linhas.contains("AVENIDA PAULISTA, SALA 3, BELA VISTA, SAO PAULO/ SP")) << texto.toStdString();
    EXPECT_TRUE(linhas.contains("CNPJ: 11.222.333/0001-81 IE: 110042490114"));
    EXPECT_TRUE(linhas.contains("RUA DAS FLORES, 25, CENTRO, CAMPINAS/ SP"));
    EXPECT_TRUE(linhas.contains("CPF/CNPJ: 11.444.777/0001-61 IE: 244.091.523.113"));
    // With formatting on, the number 1234 is padded to nine digits in groups of three.
    EXPECT_TRUE(linhas.contains("Número: 000.001.234 - Série: 001"));
    EXPECT_TRUE(linhas.contains("Emissão: 15/03/2024 10:20:30"));
    EXPECT_EQ(l.forma.RLNFe.titulo, "NF-e: 000.001.234");
    // The item rows: number, code, description, then the second row.
    for (const char *t : {"001", "002", "Produto 001", "5102", "000", "UN", "100,00"})
        EXPECT_TRUE(linhas.contains(t)) << t;
    EXPECT_TRUE(linhas.contains("Valor aprox. dos tributos: 20,00(10,00%)(Fonte: IBPT)"));
    EXPECT_TRUE(texto.contains("Qtde Total de Itens"));
    EXPECT_TRUE(linhas.contains("200,00"));
    // The marker breaks the trimmed additional information.
    EXPECT_TRUE(linhas.contains("Pedido 77"));
    EXPECT_TRUE(linhas.contains("Entrega pela manhã"));
    // The full roll shows no grand-total caption; only the label variant prints it.
    EXPECT_FALSE(texto.contains("VALOR TOTAL DA NOTA FISCAL:"));

    l.danfe.FormatarNumeroDocumento = false;
    // A fresh layout carries the flag from the start, so both the text and the report title show
    // the raw number.
    Simplificado semFormato;
    semFormato.danfe.FormatarNumeroDocumento = false;
    EXPECT_TRUE(semFormato.texto().split('\n').contains("Número: 1234 - Série: 001"));
    EXPECT_EQ(semFormato.forma.RLNFe.titulo, "NF-e: 1234");
}

TEST(SimplificadoLeiaute, LabelVariantPrintsNoItemsTaxesOrInvoice)
{
    Simplificado l;
    // The label flag switches the roll to its short form even though instalments, an invoice
    // number and taxes are set.
    l.danfe.Etiqueta = true;
    duplicatas(l.nota, 2);
    l.nota.cobr.fat.nFat = QStringLiteral("F1");
    l.nota.total.ICMSTot.vTotTrib = nfeteste::d("20");
    const QString texto = l.texto();
    EXPECT_TRUE(texto.contains("DANFE Simplificado - Etiqueta"));
    for (const char *ausente : {"Produto 001", "Valor aprox. dos tributos", "FATURA", "DUPLICATAS", "Qtde Total"})
        EXPECT_FALSE(texto.contains(ausente)) << ausente;
    EXPECT_TRUE(texto.contains("VALOR TOTAL DA NOTA FISCAL:"));
    EXPECT_TRUE(texto.split('\n').contains("200,00"));
    // The label variant keeps the 90 mm roll width.
    EXPECT_DOUBLE_EQ(l.forma.RLNFe.pagina.width(), kv::Mm(90));
}

TEST(EtiquetaLeiaute, LabelSheetAndItsTexts)
{
    // Both flag values use the label form; the flag changes only the heading, not the paper size.
    for (const bool etiqueta : {false, true}) {
        SCOPED_TRACE(etiqueta);
        Etiqueta l;
        l.danfe.Etiqueta = etiqueta;
        // Status 110 must show the denial message on both forms.
        l.nota.procNFe.cStat = 110;
        l.nota.infAdic.infCpl = QStringLiteral("Pedido 77|sem troca");
        const QString texto = l.texto();
        EXPECT_TRUE(texto.contains(etiqueta ? "DANFE Etiqueta" : "DANFE Simplificada"));
        EXPECT_TRUE(texto.contains("Chave de Acesso para Consulta"));
        EXPECT_TRUE(texto.contains("NF-e DENEGADA"));
        EXPECT_TRUE(texto.contains("Destinatário"));
        // The label keeps the text as the note carries it.
        EXPECT_TRUE(texto.contains("Pedido 77|sem troca"));
        EXPECT_FALSE(texto.contains("Produto 001"));
        EXPECT_DOUBLE_EQ(l.forma.RLNFe.pagina.width(), kv::Mm(110));
        EXPECT_DOUBLE_EQ(l.forma.RLNFe.pagina.height(), kv::Mm(160));
    }
}

TEST(SimplificadoPDF, KeyBarcodeOnPageOneOfTheRollOnly)
{
    // The PDF checks need the report font, so the test stops at once when it is missing.
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    QTemporaryDir dir;
    TRURoNFeDANFeRL danfe;
    TNFe nota;
    // The note is large enough for the roll to run onto a second page, as the next line asserts.
    const QString arquivo = danfeteste::pdfNota(danfe, nota, tiSimplificado, 120, dir.path());
    ASSERT_GE(danfeteste::paginasPDF(arquivo), 2);
    // Only page one carries a barcode, and it encodes the note's access key. Page two has no
    // barcode and no key heading, yet still shows the recipient.
    EXPECT_EQ(danfeteste::codigosPagina(arquivo, 1, dir.path()), QStringList{danfeteste::chave(nota)});
    EXPECT_EQ(danfeteste::codigosPagina(arquivo, 2, dir.path()), QStringList{});
    EXPECT_FALSE(danfeteste::textoPDF(arquivo, 2).contains("CHAVE DE ACESSO"));
    EXPECT_TRUE(danfeteste::textoPDF(arquivo, 2).contains("DESTINATÁRIO"));
    // 90 mm wide.
    const QString info = danfeteste::executa("pdfinfo", {arquivo});
    // 90 mm is 90 / 25.4 × 72 ≈ 255.1 points, so pdfinfo must report a width of 255 with any
    // decimals.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size: +255(\\.[0-9]+)? x"))) << info.toStdString();
}

TEST(SimplificadoPDF, EveryRollLayoutCarriesTheKey)
{
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    QTemporaryDir dir;
    struct Caso {
        TRURoTipoImpressao tipo;
        bool etiqueta;
        const char *texto;
    };
    // The plain roll, the roll label and the portrait type with the label flag each give a single
    // page with the key barcode and their own heading.
    for (const Caso &c : {Caso{tiSimplificado, false, "DANFE Simplificado da NF-e"},
                          Caso{tiSimplificado, true, "DANFE Simplificado - Etiqueta"},
                          Caso{tiRetrato, true, "DANFE Etiqueta"}}) {
        SCOPED_TRACE(c.texto);
        TRURoNFeDANFeRL danfe;
        danfeteste::configurar(danfe, dir.path());
        danfe.SetTipoDANFE(c.tipo);
        danfe.Etiqueta = c.etiqueta;
        TNFe nota;
        preencherNota(nota, 3);
        // ArquivoPDF is read after printing to find the file just written.
        danfe.ImprimirDANFEPDF(&nota);
        const QString arquivo = danfe.ArquivoPDF();
        EXPECT_EQ(danfeteste::paginasPDF(arquivo), 1);
        EXPECT_EQ(danfeteste::codigosPagina(arquivo, 1, dir.path()), QStringList{danfeteste::chave(nota)});
        EXPECT_TRUE(danfeteste::textoPDF(arquivo).contains(c.texto));
        // Kept for a person to look at, not compared.
        const QString artefato = QDir::current().filePath(QStringLiteral("danfe-rolo-%1%2.png").arg(int(c.tipo)).arg(c.etiqueta));
        // QFile::copy refuses to overwrite, so the image from an earlier run is removed first. The
        // name joins the type's number and the flag as 0 or 1.
        QFile::remove(artefato);
        QFile::copy(dir.path() + QStringLiteral("/pagina1.png"), artefato);
    }
}

TEST(SimplificadoImpressao, OneJobOnTheQueue)
{
    // Before any printer is touched in this process.
    kv::test::ServidorImpressao servidor;
    // Without a running server the test stops and shows the server's error.
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    QTemporaryDir dir;
    TRURoNFeDANFeRL danfe;
    // With the preview off, the job goes straight to the queue.
    danfe.MostraPreview = false;
    danfe.Impressora = servidor.Fila();
    danfe.SetTipoDANFE(tiSimplificado);
    TNFe nota;
    preencherNota(nota, 3);
    danfe.ImprimirDANFE(&nota);
    // Exactly one job must arrive: the first is awaited, then a second must not show up within the
    // shorter wait.
    auto job = servidor.AguardaJob(1);
    ASSERT_TRUE(job.has_value());
    EXPECT_FALSE(servidor.AguardaJob(2, 500).has_value());
    // The job's bytes are saved as a PDF so its text can be extracted, and the key is compared in
    // its printed, formatted form.
    const QString texto = danfeteste::textoPDF(danfeteste::salvaJob(job->dados, dir.path(), "rolo.pdf"));
    EXPECT_TRUE(texto.contains(FormatarChaveAcesso(danfeteste::chave(nota)))) << texto.toStdString();
    EXPECT_TRUE(texto.contains("KELVORA DISTRIBUIDORA LTDA"));
}
