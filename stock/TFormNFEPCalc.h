#pragma once
// "Calcular Quantidade Produzida": a quantity typed in the stock packaging
// turned into the produced packaging, dividing by that packaging's
// multiplier. The caller gives the product and the produced packaging's
// sub-segment before showing it and reads the result after OK.

#include "platform/db/Decimal.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TEdit;
class TGroupBox;

class TFormNFEPCalc : public TForm
{
    Q_OBJECT
public:
    explicit TFormNFEPCalc(QWidget *parent = nullptr);
    ~TFormNFEPCalc() override;

    // Inputs, set before showing.
    int Produto = 0;
    int Embalagem = 0;
    // 0 until computed.
    kv::Decimal Quantidade;

    TGroupBox *GroupBoxProduzida;
    TEdit *EditEPProdes, *EditQtdeCalc;
    TGroupBox *GroupBoxEstoque;
    TEdit *EditEEProdes, *EditQtdeInfo;
    TBitBtn *bbOk, *bbCancel;

    void FormShow(TObject *Sender);
    void EditQtdeInfoEnter(TObject *Sender);
    void EditQtdeInfoExit(TObject *Sender);
    void bbOkClick(TObject *Sender);
    void bbCancelClick(TObject *Sender);
    void FormKeyPress(TObject *Sender, QChar &Key);

private:
    // Looked up for the product and packaging of this opening; none
    // divides by 1.
    kv::Decimal m_multiplicador{1};
};
