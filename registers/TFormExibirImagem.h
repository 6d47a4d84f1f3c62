/*
 * Shows the picture at a path, and Caminho returns the path MostrarCaminho last received, empty
 * before any call.
 */
#pragma once
// Looking at a product's picture.

#include "platform/ui/Forms.h"

class TFrameImgPro;

class TFormExibirImagem : public TForm
{
    Q_OBJECT
public:
    explicit TFormExibirImagem(QWidget *parent = nullptr);
    ~TFormExibirImagem() override;

    TFrameImgPro *FrameImgPro1;

    void MostrarCaminho(const QString &caminho);
    QString Caminho() const { return m_caminho; }

private:
    QString m_caminho;
};
