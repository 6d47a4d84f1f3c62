/*
 * Displays one picture file in a QLabel that fills the frame with no margins and stretches the
 * image to its size. CarregarImagem replaces the picture, and Vazia tells whether one is shown.
 */
#include "registers/TFrameImgPro.h"

#include "platform/db/Exceptions.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

TFrameImgPro::TFrameImgPro(QWidget *parent) : TFrame(parent)
{
    setObjectName(QStringLiteral("FrameImgPro"));
    resize(320, 240);
    imgPro = new QLabel(this);
    imgPro->setObjectName(QStringLiteral("imgPro"));
    imgPro->setScaledContents(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(imgPro);
}

TFrameImgPro::~TFrameImgPro() = default;

void TFrameImgPro::CarregarImagem(const QString &caminho)
{
    // The label is cleared first, so an empty path or any failure below leaves no picture.
    imgPro->clear();
    if (caminho.isEmpty())
        return;
    if (!QFileInfo(caminho).isFile())
        throw Exception(QStringLiteral("O arquivo de imagem \"") + caminho +
                        QStringLiteral("\" não existe ou não está acessivel"));
    QImageReader leitor(caminho, "JPG");
    // The file's content, not its suffix, decides the format; a file that still cannot be decoded
    // gives a null image.
    leitor.setDecideFormatFromContent(true);
    const QImage imagem = leitor.read();
    if (imagem.isNull())
        throw Exception(QStringLiteral("O arquivo de imagem \"") + caminho +
                        QStringLiteral("\" não pôde ser lido como imagem JPEG"));
    imgPro->setPixmap(QPixmap::fromImage(imagem));
}

bool TFrameImgPro::Vazia() const
{
    return imgPro->pixmap().isNull();
}
