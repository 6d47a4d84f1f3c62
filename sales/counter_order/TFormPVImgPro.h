#pragma once
// "Produto": the picture of one product, for the order screens (F11).

#include "platform/ui/Forms.h"

class TFrameImgPro;

class TFormPVImgPro : public TForm
{
    Q_OBJECT
public:
    explicit TFormPVImgPro(QWidget *parent = nullptr);
    ~TFormPVImgPro() override;

    TFrameImgPro *FrameImgPro1;

    // Shows the product's picture modally. A product that does not exist,
    // one without a picture file, or a file that cannot be read is reported
    // as a warning instead, and nothing is shown.
    void MostraImagemProduto(int codigo);
};
