// Product pictures: the copy into the installation's image folder and the
// frame that shows them.

#include "registers/TFormExibirImagem.h"
#include "registers/TFormSelecionarImagem.h"
#include "registers/TFrameImgPro.h"
#include "registers/TServicoSalvarImagemProduto.h"

#include "platform/db/Exceptions.h"
#include "platform/ui/ExtCtrls.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the action and returns the message of the Exception it throws, or an empty string when it
// throws none, so a test can check both a refusal's text and its absence.
template <class F>
QString recusa(F acao)
{
    try {
        acao();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// Writes a small red 8×6 JPEG at the path, failing the test if Qt cannot save it, and returns the
// path.
QString jpeg(const QString &caminho)
{
    QImage imagem(8, 6, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    EXPECT_TRUE(imagem.save(caminho, "JPG"));
    return caminho;
}

TEST(ImagemProduto, CopyKeepsTheSourceExtensionAndIsNotRepeated)
{
    QTemporaryDir base, origem;
    const QString foto = jpeg(origem.filePath("foto.JPEG"));
    TServicoSalvarImagemProduto servico(base.path(), foto, "10000500");
    // The destination is kelvora/imagem under the base folder, named by the product code, with the
    // source's extension kept in its case, JPEG here.
    EXPECT_EQ(servico.CaminhoDestino(), base.filePath("kelvora/imagem/10000500.JPEG"));
    servico.Salvar();
    ASSERT_TRUE(QFile::exists(servico.CaminhoDestino()));

    // The stored picture already bears the product's name: nothing is done
    // (deleting it first would lose it).
    QFile::remove(foto);
    // Source and destination are now the same file, the first source removed; the save must leave
    // that single copy in place.
    TServicoSalvarImagemProduto deNovo(base.path(), servico.CaminhoDestino(), "10000500");
    EXPECT_EQ(recusa([&] { deNovo.Salvar(); }), "");
    EXPECT_TRUE(QFile::exists(servico.CaminhoDestino()));
}

// A picture chosen from another folder that bears the product's file name
// (a copy saved elsewhere and edited) replaces the stored one; a copy that
// fails leaves the stored picture as it was.
TEST(ImagemProduto, APictureOfTheSameNameFromElsewhereIsCopiedAndAFailedCopyKeepsTheStoredOne)
{
    QTemporaryDir base, outra;
    const auto conteudo = [](const QString &caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    TServicoSalvarImagemProduto primeira(base.path(), jpeg(outra.filePath("foto.jpg")), "10000500");
    primeira.Salvar();
    const QString guardada = primeira.CaminhoDestino();

    QImage azul(8, 6, QImage::Format_RGB32);
    azul.fill(Qt::blue);
    const QString editada = outra.filePath("10000500.jpg");
    ASSERT_TRUE(azul.save(editada, "JPG"));
    ASSERT_NE(conteudo(editada), conteudo(guardada));
    // The blue picture named after the product, from another folder, overwrites the stored red
    // one.
    TServicoSalvarImagemProduto(base.path(), editada, "10000500").Salvar();
    EXPECT_EQ(conteudo(guardada), conteudo(editada));

    // The source does not exist, so the copy fails; the stored picture keeps the blue content and
    // the folder holds no other file.
    TServicoSalvarImagemProduto falha(base.path(), outra.filePath("sumiu.jpg"), "10000500");
    EXPECT_FALSE(recusa([&] { falha.Salvar(); }).isEmpty());
    EXPECT_EQ(conteudo(guardada), conteudo(editada));
    EXPECT_EQ(QDir(base.filePath("kelvora/imagem")).entryList(QDir::Files), QStringList{"10000500.jpg"});
}

TEST(ImagemProduto, RefusalsNameTheirPaths)
{
    QTemporaryDir base, corrente;
    const QString anterior = QDir::currentPath();
    // Working in an empty current folder shows that a blank base creates nothing there or at
    // /kelvora.
    QDir::setCurrent(corrente.path());
    // Blank and whitespace-only bases are refused in the constructor.
    EXPECT_EQ(recusa([] { TServicoSalvarImagemProduto("", "/tmp/x.jpg", "1"); }), "Informe o Diretório Base");
    EXPECT_EQ(recusa([] { TServicoSalvarImagemProduto("  ", "/tmp/x.jpg", "1"); }), "Informe o Diretório Base");
    QDir::setCurrent(anterior);
    EXPECT_TRUE(QDir(corrente.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_FALSE(QFileInfo::exists("/kelvora"));

    // A base that does not exist and an empty product code are refused with their own messages,
    // the missing path quoted.
    const QString ausente = base.filePath("nao-existe");
    EXPECT_EQ(recusa([&] { TServicoSalvarImagemProduto(ausente, "/tmp/x.jpg", "1"); }),
              "O Diretório Base: \"" + ausente + "\" não existe ou não está acessível.");
    EXPECT_EQ(recusa([&] { TServicoSalvarImagemProduto(base.path(), "/tmp/x.jpg", ""); }),
              "Informe o Código do produto");

    // A copy that fails is reported, so the product keeps its former picture.
    const QString semArquivo = base.filePath("sumiu.jpg");
    // A missing source passes the constructor; the failure comes from Salvar, naming both paths.
    TServicoSalvarImagemProduto servico(base.path(), semArquivo, "7");
    EXPECT_EQ(recusa([&] { servico.Salvar(); }), "Não foi possível copiar a imagem \"" + semArquivo + "\" para \"" +
                                                     servico.CaminhoDestino() + "\".");
}

TEST(ImagemProduto, FrameShowsAPictureOrNothing)
{
    QTemporaryDir pasta;
    TFrameImgPro frame;
    // An empty path leaves the frame empty without an exception.
    EXPECT_EQ(recusa([&] { frame.CarregarImagem(""); }), "");
    EXPECT_TRUE(frame.Vazia());
    frame.CarregarImagem(jpeg(pasta.filePath("a.jpg")));
    EXPECT_FALSE(frame.Vazia());

    const QString ausente = pasta.filePath("b.jpg");
    // A missing file is refused and leaves the frame empty, not showing the previous picture.
    EXPECT_EQ(recusa([&] { frame.CarregarImagem(ausente); }),
              "O arquivo de imagem \"" + ausente + "\" não existe ou não está acessivel");
    EXPECT_TRUE(frame.Vazia());
    QFile lixo(pasta.filePath("c.jpg"));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write("<!DOCTYPE x>");
    lixo.close();
    // A file that is not an image also raises a refusal.
    EXPECT_FALSE(recusa([&] { frame.CarregarImagem(lixo.fileName()); }).isEmpty());
}

TEST(ImagemProduto, ChooserEnablesClearAndCopyOnlyWithAPicture)
{
    QTemporaryDir pasta;
    TFormSelecionarImagem form;
    // Clear starts disabled; a shown picture enables Clear and Save As, and clearing empties the
    // path and disables Save As again. Confirmado is set only by OK.
    EXPECT_FALSE(form.bbLimpar->Enabled());
    form.MostrarCaminho(jpeg(pasta.filePath("a.jpg")));
    EXPECT_TRUE(form.bbLimpar->Enabled());
    EXPECT_TRUE(form.bbSalvarComo->Enabled());
    form.bbLimpar->Click();
    EXPECT_EQ(form.Caminho(), "");
    EXPECT_FALSE(form.bbSalvarComo->Enabled());
    EXPECT_FALSE(form.Confirmado);
    form.bbOk->Click();
    EXPECT_TRUE(form.Confirmado);

    TFormExibirImagem exibir;
    // The viewer accepts an empty path without an exception.
    EXPECT_EQ(recusa([&] { exibir.MostrarCaminho(""); }), "");
}

} // namespace
