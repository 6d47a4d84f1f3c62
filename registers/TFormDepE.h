#pragma once
// The company departments (depe), kept on the central data module's dataset,
// whose handlers draw the code from seq_depe and save. While the form
// exists it is the dataset's serving form there, so the handlers draw its
// toolbar and code panel.

#include "registers/FormCadastroPlano.h"

class TFormDepE : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormDepE(QWidget *parent = nullptr);
    ~TFormDepE() override;

    TPanel *PanelTitulo;

    void FormCreate(TObject *Sender);
};

extern TFormDepE *FormDepE;
