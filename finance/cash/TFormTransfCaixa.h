#pragma once
// "Transferência entre Caixas": an amount moved from one register or bank
// account to another as a pair of "TR" movements (TransferenciaCaixa.h),
// paid with an own cheque of the source account when the chosen collection
// type is of kind cheque. Idle (every edit read-only) until "Novo"; back to
// idle, the fields kept on screen, after the transfer is written.

#include "core/TFormBase.h"

#include <QString>

class TBitBtn;
class TCriadorLookup;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TToolBar;
class TToolButton;

class TFormTransfCaixa : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTransfCaixa(QWidget *parent = nullptr);
    ~TFormTransfCaixa() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbAjuda, *tbSair;
    TGroupBox *GroupDebito, *GroupCredito, *GroupCheque;
    TEdit *EditCxDCod, *EditCxDDes, *EditContaD, *EditContaDDes, *EditTCCod, *EditTCDes;
    TBitBtn *bbCxD, *bbContaD, *bbTC;
    TEdit *EditNCheque, *EditAg, *EditCC, *EditEmitente;
    TDateTimePicker *DTPDConcD, *DTPDConcC;
    TEdit *EditObsDeb, *EditObsCred;
    TEdit *EditCxCCod, *EditCxCDes, *EditContaC, *EditContaCDes;
    TBitBtn *bbCxC, *bbContaC;
    TEdit *EditValor;
    TCriadorLookup *LookupCxD = nullptr, *LookupCxC = nullptr, *LookupTC = nullptr;

    // Paid with an own cheque: the collection type is of kind cheque.
    bool ModoCheque = false;
    // A transfer is being entered.
    bool Entrando = false;

    void tbNovoClick();
    // The checks, then the transfer; true when it was written.
    bool tbGravarClick();
    // The collection type changed: cheque mode follows it.
    void AtualizaModoCheque();
    // The destination chosen through its button: the empty remarks take
    // their defaults.
    void DestinoEscolhido();
    // The destination's search statement: every register but the source.
    QString SqlBuscaDestino() const;

private:
    void estadoEntrada(bool entrando);
};

extern TFormTransfCaixa *FormTransfCaixa;
