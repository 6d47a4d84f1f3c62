#pragma once
// "INCLUIR MATERIA PRIMA DE REPROCESSO": a raw material taken from the
// reprocessing stock of the company, with the quantity one run of the
// product consumes of it, for the production-order screen.

#include "platform/ui/Forms.h"
#include "stock/OrdemProducao.h"

#include <functional>

class TBitBtn;
class TCriadorLookup;
class TEdit;
class TPanel;

class TFormOPIncluiMPReprocesso : public TForm
{
    Q_OBJECT
public:
    explicit TFormOPIncluiMPReprocesso(QWidget *parent = nullptr);
    ~TFormOPIncluiMPReprocesso() override;

    TPanel *PanelTitulo;
    TEdit *EditProCod;
    TBitBtn *bbPro;
    TEdit *EditProDes, *EditUveDes, *EditUN, *EditQtdeDisp, *EditEstCustoCompra;
    TEdit *EditUveCod, *EditProRef;
    TEdit *EditQtdeEquivalente;
    TBitBtn *bbImprExtPro, *bbCancelar;

    // Set by OK once the choice passed its checks.
    bool Tomado = false;
    // Whether the code is a raw material of the product's own composition
    // (those are not changed here).
    std::function<bool(int)> NaComposicao;

    void bbImprExtProClick(TObject *Sender);
    // The raw material and quantity given (a code runs its lookup, as
    // leaving the field would).
    void Preenche(int codigo, const kv::Decimal &quantidade);
    // What was chosen.
    kv::MateriaPrimaReprocesso Escolhida() const;

private:
    TCriadorLookup *m_lookup = nullptr;
};
