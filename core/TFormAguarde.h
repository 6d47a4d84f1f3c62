#pragma once
// The small window shown while a report is printed or data processed; its
// animation runs while it is shown.

#include "platform/ui/Forms.h"

class TAnimate;
class TLabel;
class TPanel;

class TFormAguarde : public TForm
{
    Q_OBJECT
public:
    explicit TFormAguarde(QWidget *parent = nullptr);

    TPanel *Panel1;
    TLabel *Label1;
    TLabel *Label2;
    TAnimate *Animate1;
};
