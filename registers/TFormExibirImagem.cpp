/*
 * Builds a window holding one picture frame that fills it inside a 10-pixel margin; MostrarCaminho
 * keeps the given path and passes it to the frame to load, and Escape closes the window.
 */
#include "registers/TFormExibirImagem.h"

#include "registers/TFrameImgPro.h"

#include <QVBoxLayout>

TFormExibirImagem::TFormExibirImagem(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormExibirImagem"));
    SetCaption(QStringLiteral("Exibir Imagem"));
    SetKeyPreview(true);
    resize(340, 260);
    FrameImgPro1 = new TFrameImgPro(this);
    FrameImgPro1->setObjectName(QStringLiteral("FrameImgPro1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(FrameImgPro1);
    // KeyPreview, set above, lets the form see Escape before the frame does.
    OnKeyDown = [this](TObject *, quint16 &tecla, TShiftState) {
        if (tecla == VK_ESCAPE)
            Close();
    };
}

TFormExibirImagem::~TFormExibirImagem() = default;

void TFormExibirImagem::MostrarCaminho(const QString &caminho)
{
    m_caminho = caminho;
    FrameImgPro1->CarregarImagem(caminho);
}
