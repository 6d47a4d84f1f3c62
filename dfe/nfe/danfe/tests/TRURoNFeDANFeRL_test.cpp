// The DANFE component: layout choice, PDF files and streams of one note or
// every note of the NF-e component, their metadata, and printing on the
// private print server (copies, the cancelled mark, one job for many notes).
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"

#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/danfe/TDFeReportFortes.h"
#include "dfe/nfe/danfe/TfrlDANFeRLEtiqueta.h"
#include "dfe/nfe/danfe/TfrlDANFeRLPaisagem.h"
#include "dfe/nfe/danfe/TfrlDANFeRLSimplificado.h"
#include "dfe/nfe/danfe/TfrlDANFeRLRetrato.h"
#include "dfe/nfe/danfe/tests/ApoioDANFe.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorImpressao.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using danfeteste::mensagem;
using danfeteste::preencherNota;
using danfeteste::salvaJob;

namespace {

// An NF-e component holding notes numbered 1234, 1235, ... linked to the
// DANFE component.
struct Colecao {
    TRURoNFe nfe;
    TRURoNFeDANFeRL danfe;

    explicit Colecao(std::initializer_list<int> itens)
    {
        int numero = 1234;
        for (int n : itens)
            preencherNota(nfe.NotasFiscais().Add().NFe(), n, numero++);
        danfe.SetRURoNFe(&nfe);
    }
    const TNFe &nota(int i) const { return nfe.NotasFiscais()[i].NFe(); }
};


} // namespace

// ExibeEAN reports true only while the type is tiNFCe: setting it under tiRetrato still reads
// false, and switching back to tiRetrato reads false again even after it was set under tiNFCe.
TEST(DANFeRL, LayoutChoiceAndTheEanSwitch)
{
    TRURoNFeDANFeRL danfe;
    danfe.SetExibeEAN(true);
    EXPECT_FALSE(danfe.ExibeEAN());  // portrait never shows it
    danfe.SetTipoDANFE(tiNFCe);
    // tiNFCe has no layout class of its own here; CriarLayout gives the portrait layout for it.
    EXPECT_NE(dynamic_cast<TfrlDANFeRLRetrato *>(danfe.CriarLayout().get()), nullptr);
    danfe.SetExibeEAN(true);
    EXPECT_TRUE(danfe.ExibeEAN());
    danfe.SetTipoDANFE(tiRetrato);
    EXPECT_FALSE(danfe.ExibeEAN());
    danfe.SetTipoDANFE(tiPaisagem);
    EXPECT_NE(dynamic_cast<TfrlDANFeRLPaisagem *>(danfe.CriarLayout().get()), nullptr);
    danfe.SetTipoDANFE(tiRetrato);
    // With Etiqueta set, tiRetrato yields the label layout, while tiSimplificado below still
    // yields its own class with the flag left on.
    danfe.Etiqueta = true;
    EXPECT_NE(dynamic_cast<TfrlDANFeRLEtiqueta *>(danfe.CriarLayout().get()), nullptr);
    danfe.SetTipoDANFE(tiSimplificado);  // the simplified layout has its own label variant
    EXPECT_NE(dynamic_cast<TfrlDANFeRLSimplificado *>(danfe.CriarLayout().get()), nullptr);
}

TEST(DANFeRL, FilesOfEveryNoteOrOneSharedFile)
{
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    QTemporaryDir dir;
    // Two notes, numbered 1234 and 1235 by Colecao, each built with 2 as preencherNota's item
    // argument.
    Colecao c({2, 2});
    danfeteste::configurar(c.danfe, dir.path());
    // A null note means every note of the component, printed one after another.
    c.danfe.ImprimirDANFEPDF(static_cast<TNFe *>(nullptr));
    const QString a1 = dir.path() + "/" + danfeteste::chave(c.nota(0)) + "-nfe.pdf";
    const QString a2 = dir.path() + "/" + danfeteste::chave(c.nota(1)) + "-nfe.pdf";
    // ArquivoPDF lists each written file in note order, joined by CRLF, and IndiceImpressao is
    // back at 0 once the loop ends.
    EXPECT_EQ(c.danfe.ArquivoPDF(), a1 + "\r\n" + a2);
    EXPECT_EQ(c.danfe.IndiceImpressao, 0);
    ASSERT_TRUE(QFile::exists(a1) && QFile::exists(a2));

    const QString info = danfeteste::executa("pdfinfo", {a1});
    // The title shows the number zero-padded to nine digits in groups of three, so 1234 becomes
    // 000.001.234.
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+DANFE - Nota fiscal nº 000.001.234"))) << info.toStdString();
    const QString meta = danfeteste::executa("pdfinfo", {"-meta", a2});
    // The XMP metadata carries a keyword line built from the note's number, issue date, recipient,
    // CNPJ and total, with the value in Brazilian format.
    EXPECT_TRUE(meta.contains("Número:000.001.235; Data de emissão: 15/03/2024; Destinatário: Comércio de Peças "
                              "São João Ltda; CNPJ: 11444777000161; Valor total: 200,00"))
        << meta.toStdString();
    EXPECT_TRUE(danfeteste::textoPDF(a2).contains("Nº 000.001.235"));

    // A full document name takes both notes to that one file (the last wins).
    QTemporaryDir outra;
    c.danfe.SetNomeDocumento(outra.filePath("unico.pdf"));
    // Each note writes to the same path, so the file holds note 1235 and ArquivoPDF repeats the
    // name once per note.
    c.danfe.ImprimirDANFEPDF(static_cast<TNFe *>(nullptr));
    const QString unico = outra.filePath("unico.pdf");
    EXPECT_EQ(c.danfe.ArquivoPDF(), unico + "\r\n" + unico);
    EXPECT_TRUE(danfeteste::textoPDF(unico).contains("Nº 000.001.235"));
}

TEST(DANFeRL, StreamsPrinterNamesAndFileNameErrors)
{
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    Colecao c({2, 2});
    c.danfe.MostraPreview = false;
    // A null stream is refused with this message before any note is written.
    EXPECT_EQ(mensagem([&] { c.danfe.ImprimirDANFEPDF(static_cast<QIODevice *>(nullptr)); }),
              "AStream precisa estar definido");

    QBuffer fluxo;
    fluxo.open(QIODevice::ReadWrite);
    // The 300000 filler bytes must all be gone, so the stream is cleared rather than appended to,
    // and it ends with the last note's PDF only.
    fluxo.write(QByteArray(300000, 'x'));  // emptied before each note
    c.danfe.ImprimirDANFEPDF(&fluxo);
    ASSERT_TRUE(fluxo.data().startsWith("%PDF-"));
    QTemporaryDir dir;
    const QString arquivo = salvaJob(fluxo.data(), dir.path(), "fluxo.pdf");
    EXPECT_TRUE(danfeteste::textoPDF(arquivo).contains("Nº 000.001.235"));  // the last note
    EXPECT_FALSE(fluxo.data().contains("xxxxxxxxxx"));

    const QStringList filas{"Escritorio", "kvteste"};
    // A name differing in case and carrying a ":9100" suffix still resolves to the queue's own
    // spelling.
    EXPECT_EQ(TDFeReportFortes::ImpressoraEscolhida("KVTESTE:9100", filas), "kvteste");
    EXPECT_EQ(TDFeReportFortes::ImpressoraEscolhida("nao_existe", filas), "");  // the default queue
    EXPECT_EQ(TDFeReportFortes::ImpressoraEscolhida("", filas), "");

    EXPECT_EQ(mensagem([] { TDFeReportFortes::ConfigurarFiltroPDF("   "); }),
              "Erro ao gerar PDF. Arquivo não informado");
    // A bare file name is placed in the program folder.
    EXPECT_EQ(TDFeReportFortes::ConfigurarFiltroPDF("sem-pasta.pdf"), kv::pastaPrograma() + "sem-pasta.pdf");
    // A plain file named "arquivo" stands where a directory is needed, so creating arquivo/ for
    // x.pdf fails with the message below.
    QFile bloqueio(dir.filePath("arquivo"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    EXPECT_EQ(mensagem([&] { TDFeReportFortes::ConfigurarFiltroPDF(dir.filePath("arquivo/x.pdf")); }),
              "Erro ao gerar PDF. Diretório: " + dir.filePath("arquivo") + " não pode ser criado");
}

TEST(DANFeRLImpressao, CopiesCancelledMarkAndOneJobForEveryNote)
{
    // Before any printer is touched in this process.
    kv::test::ServidorImpressao servidor;
    // Without the print server every later job check would hang or fail, so the test stops here.
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    QTemporaryDir dir;

    // The middle note gets enough items for three pages, giving 1 + 3 + 1 = 5 pages when all print
    // together.
    Colecao c({2, danfeteste::itensParaPaginas(3), 2});
    c.danfe.MostraPreview = false;
    c.danfe.Impressora = servidor.Fila();
    c.danfe.SetNumCopias(2);
    c.danfe.ImprimirDANFE(&c.nfe.NotasFiscais()[0].NFe());
    auto job = servidor.AguardaJob(1);
    ASSERT_TRUE(job.has_value());
    // Two copies arrive as the job's copy count in one job, not as repeated pages.
    EXPECT_EQ(job->copias, 2);
    QString texto = danfeteste::textoPDF(salvaJob(job->dados, dir.path(), "copias.pdf"));
    EXPECT_TRUE(texto.contains(FormatarChaveAcesso(danfeteste::chave(c.nota(0)))));
    EXPECT_TRUE(texto.contains("KELVORA DISTRIBUIDORA LTDA"));

    // Authorised, yet printed through the cancelled operation.
    c.danfe.SetNumCopias(1);
    TNFe &primeira = c.nfe.NotasFiscais()[0].NFe();
    // cStat 100 with a protocol number makes the note authorised, yet the cancelled print below
    // still marks it cancelled.
    primeira.procNFe.cStat = 100;
    primeira.procNFe.nProt = QStringLiteral("135240000012345");
    c.danfe.ImprimirDANFECancelado(&primeira);
    // The cancelled flag does not stay set after the cancelled print.
    EXPECT_FALSE(c.danfe.Cancelada());
    job = servidor.AguardaJob(2);
    ASSERT_TRUE(job.has_value());
    texto = danfeteste::textoPDF(salvaJob(job->dados, dir.path(), "cancelada.pdf"));
    EXPECT_TRUE(texto.contains("NF-e CANCELADA")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("PROTOCOLO DE HOMOLOGAÇÃO DE CANCELAMENTO"));
    EXPECT_FALSE(texto.contains("PROTOCOLO DE AUTORIZAÇÃO DE USO"));

    // Every note of the component in one job, each numbering its pages.
    c.danfe.ImprimirDANFE();
    job = servidor.AguardaJob(3);
    ASSERT_TRUE(job.has_value());
    // No fourth job within 500 ms: the three notes went out as one job.
    EXPECT_FALSE(servidor.AguardaJob(4, 500).has_value());
    const QString todas = salvaJob(job->dados, dir.path(), "todas.pdf");
    ASSERT_EQ(danfeteste::paginasPDF(todas), 5);
    // Each note numbers its own pages from 1, so the three-page note reads 1/3 to 3/3 between two
    // single pages.
    const QStringList folhas = {"fl. 1/1", "fl. 1/3", "fl. 2/3", "fl. 3/3", "fl. 1/1"};
    for (int p = 0; p < 5; ++p)
        EXPECT_TRUE(danfeteste::textoPDF(todas, p + 1).contains(folhas[p])) << p + 1;
    EXPECT_TRUE(danfeteste::textoPDF(todas, 5).contains("Nº 000.001.236"));
}
