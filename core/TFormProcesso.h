#pragma once
// The log window of a long run: each line is the time and a message in the
// colour of its kind. The application stays responsive while it fills.

#include "platform/ui/Forms.h"

class TBitBtn;
class TPanel;
class TRichEdit;

class TFormProcesso : public TForm
{
    Q_OBJECT
public:
    explicit TFormProcesso(QWidget *parent = nullptr);

    TRichEdit *RichEdit1;
    TPanel *Panel1;
    TBitBtn *bbFechar;

    // Kind 0 black, 1 red, 2 maroon, 3 green.
    void AdicionarMensagem(const QString &texto, int tipo);

    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
};
