#pragma once
// The dialog in which the order screens explain how an item's price was
// reached: the book, the promotion, the column and the final price, each in
// a panel with a read-only memo. The order routines write the memos and hide
// the panels they leave empty, then show it modally.

#include "platform/ui/Forms.h"

class TBitBtn;
class TMemo;
class TPanel;

class TFormDuvida : public TForm
{
    Q_OBJECT
public:
    explicit TFormDuvida(QWidget *parent = nullptr);
    ~TFormDuvida() override;

    TPanel *PanelLivro;
    TMemo *MemoLivro;
    TPanel *PanelPromo;
    TMemo *MemoPromo;
    TPanel *PanelCol;
    TMemo *MemoINFO;
    TMemo *MemoCol;
    TPanel *PanelPreco;
    TMemo *MemoPreco;
    TBitBtn *bbOK;

    // A long explanation scrolls; a short one shows no scroll bar.
    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
};
