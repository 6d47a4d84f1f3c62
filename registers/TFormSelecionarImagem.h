#pragma once
// Choosing, clearing or copying a product's picture while the product is
// edited. The caller stores the kept path only when Confirmado is set.

#include "platform/ui/Forms.h"

class TBitBtn;
class TFrameImgPro;

class TFormSelecionarImagem : public TForm
{
    Q_OBJECT
public:
    explicit TFormSelecionarImagem(QWidget *parent = nullptr);
    ~TFormSelecionarImagem() override;

    TFrameImgPro *FrameImgPro1;
    TBitBtn *bbBuscar;
    TBitBtn *bbLimpar;
    TBitBtn *bbSalvarComo;
    TBitBtn *bbOk;
    TBitBtn *bbCancelar;
    bool Confirmado = false;

    void MostrarCaminho(const QString &caminho);
    QString Caminho() const { return m_caminho; }

    void bbBuscarClick(TObject *Sender);
    void bbLimparClick(TObject *Sender);
    void bbSalvarComoClick(TObject *Sender);
    void bbOkClick(TObject *Sender);
    void bbCancelarClick(TObject *Sender);

private:
    QString m_caminho;
};
