#pragma once
// The damages screen: shows a product's stock figures in the current
// company and sets its pending quantity (goods held back as damaged).

#include "core/TFormBase.h"
#include "platform/db/Decimal.h"

#include <optional>

class TBitBtn;
class TCriadorLookup;
class TEdit;
class TToolBar;
class TToolButton;

class TFormAvarias : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAvarias(QWidget *parent = nullptr);
    ~TFormAvarias() override;

    TToolBar *ToolBar1;
    TToolButton *tbAjuda, *tbSair;
    TEdit *EditPro, *EditProDes;
    TBitBtn *bbPro;
    TEdit *EditQtde, *EditQtdeRes, *EditQtdeBloq, *EditQtdeDiverg, *EditQtdeDisp, *EditMult, *EditQtdePend;

    void EditProEnter(TObject *Sender);
    void EditQtdePendKeyPress(TObject *Sender, QChar &Key);
    void LimpaQuantidades();
    void CarregaQuantidades();

private:
    TCriadorLookup *m_lookup = nullptr;
    // The pending quantity shown, which the save is typed over.
    std::optional<kv::Decimal> m_pendenteLido;
};

// The one instance, null while none is open.
extern TFormAvarias *FormAvarias;
