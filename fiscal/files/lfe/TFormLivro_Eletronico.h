#pragma once
// The electronic fiscal book form: the book forms' fields with the TARE
// choice. The rules and the run are in GeradorLFE.

#include "fiscal/files/TFormLivroPipe.h"
#include "fiscal/files/lfe/GeradorLFE.h"

class TCheckBox;

class TFormLivro_Eletronico : public TFormLivroPipe
{
    Q_OBJECT
public:
    explicit TFormLivro_Eletronico(QWidget *parent = nullptr);
    ~TFormLivro_Eletronico() override;

    TCheckBox *CBTare;

    void FormCreate(TObject *Sender);
    void tbGerarClick(TObject *Sender) override;

    void GerarLivro();
    void GerarLivroTARE();

    kv::fiscal::OpcoesLFE Opcoes() const;

private:
    void Gera(bool tare);
};

// The one instance, null while none is open.
extern TFormLivro_Eletronico *FormLivro_Eletronico;
