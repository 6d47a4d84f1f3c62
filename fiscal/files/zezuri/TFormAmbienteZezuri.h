#pragma once
// The accounting-environment form: the book forms' fields with the
// operation-type boxes. The rules and the run are in GeradorZezuri.

#include "fiscal/files/TFormLivroPipe.h"
#include "fiscal/files/zezuri/GeradorZezuri.h"

class TCheckBox;

class TFormAmbienteZezuri : public TFormLivroPipe
{
    Q_OBJECT
public:
    explicit TFormAmbienteZezuri(QWidget *parent = nullptr);
    ~TFormAmbienteZezuri() override;

    TCheckBox *CheckVendas, *CheckCompras, *CheckEntradas, *CheckSaidas;

    // The operation types admitted, rebuilt at the start of every run.
    QString FiltroTiposOperacao;

    void FormCreate(TObject *Sender);
    void tbGerarClick(TObject *Sender) override;

    void MontaFiltroTiposOperacao();
    void GeraArquivoAtoCotepe();

    kv::fiscal::OpcoesZezuri Opcoes() const;
};

// The one instance, null while none is open.
extern TFormAmbienteZezuri *FormAmbienteZezuri;
