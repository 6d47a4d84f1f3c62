#pragma once
// The barcode counting screen: a barcode reader working as a keyboard types
// the barcode into the barcode field followed by Enter, the quantity
// defaults to 1 and Enter stores the reading under the user's open barcode
// count. The rules live in kv::ContagemCodigoBarras.

#include "platform/ui/Forms.h"
#include "stock/ContagemCodigoBarras.h"

class TButton;
class TEdit;
class TLabel;

class TFormHoneyWell : public TForm
{
    Q_OBJECT
public:
    explicit TFormHoneyWell(QWidget *parent = nullptr);
    ~TFormHoneyWell() override;

    kv::ContagemCodigoBarras Contagem;

    TEdit *EditCodBar, *EditQt, *EditProDes, *EditProCompl, *EditEmb, *EditUn, *EditMult;
    TEdit *EditProCod, *EditUVECod;
    TLabel *LabelNum, *LabelNumItens;
    TButton *bbIniciar, *bbFinalizar;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void bbIniciarClick(TObject *Sender);
    void bbFinalizarClick(TObject *Sender);
    void EditCodBarChange(TObject *Sender);
    void EditCodBarExit(TObject *Sender);
    void EditQtEnter(TObject *Sender);
    void EditQtKeyPress(TObject *Sender, QChar &Key);

private:
    // Finishing: with readings the count is closed, without them the user
    // may cancel it. False when he declined to cancel.
    bool finaliza();
    void mostra();
    void coresDescricao(bool localizado);
    kv::LeituraCodigoBarras m_leitura;
};

// The one instance, null while none is open.
extern TFormHoneyWell *FormHoneyWell;
