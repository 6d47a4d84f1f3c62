#pragma once
// The product listing by stock address and supplier, printed as text on a
// dot-matrix printer.

#include "core/TFormBase.h"

class TToolBar;
class TToolButton;

class TFormListPro : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormListPro(QWidget *parent = nullptr);
    ~TFormListPro() override;

    TToolBar *ToolBar1;
    TToolButton *tbGerar, *tbSair;

    void tbGerarClick(TObject *Sender);
    // One copy to the port (or "<Arquivo>" and the file name).
    void ImprimeListagem(const QString &porta, const QString &arquivo = QString());
};

// The one instance, null while none is open.
extern TFormListPro *FormListPro;
