#pragma once
// "Escolha o Tipo de Impressora": whether a document that has a text layout
// and a report layout goes to a dot-matrix printer or to an ink-jet one.

#include "platform/ui/Forms.h"

#include <QString>

class TButton;
class TRadioGroup;

class TFormEscolheImpr : public TForm
{
    Q_OBJECT
public:
    explicit TFormEscolheImpr(QWidget *parent = nullptr);
    ~TFormEscolheImpr() override;

    TRadioGroup *RadioGroup1;
    TButton *Button1;

    // What the dialog hands its opener: "MATRICIAL", "JATO", or empty when
    // it was closed without a choice.
    QString TipoImpressora;

    void Button1Click(TObject *Sender);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void FormPaint(TObject *Sender);
};

namespace kv {

// The dialog, modally; its answer.
QString MostraTFormEscolheImpr();

} // namespace kv
