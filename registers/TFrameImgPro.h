#pragma once
// Shows one product picture (a JPEG file), stretched over the frame.

#include "platform/ui/Forms.h"

class QLabel;

class TFrameImgPro : public TFrame
{
    Q_OBJECT
public:
    explicit TFrameImgPro(QWidget *parent = nullptr);
    ~TFrameImgPro() override;

    QLabel *imgPro;

    // Empty path: no picture. A missing file or one that is not a picture
    // raises its message; the frame is left empty.
    void CarregarImagem(const QString &caminho);
    bool Vazia() const;
};
