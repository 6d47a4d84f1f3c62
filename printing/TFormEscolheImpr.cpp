/*
 * A modal dialog that chooses between a dot-matrix printer and an ink-jet one, with dot-matrix
 * highlighted first. The OK button and Enter both write TipoImpressora from the highlighted option
 * and close. Esc closes and leaves it empty. MostraTFormEscolheImpr returns the value after the
 * modal loop ends.
 */
#include "printing/TFormEscolheImpr.h"

#include "core/RotinasForm.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormEscolheImpr::TFormEscolheImpr(QWidget *parent)
    : TForm(parent)
    , RadioGroup1(new TRadioGroup(this, QString()))
    , Button1(new TButton(this, QStringLiteral("OK")))
{
    setObjectName(QStringLiteral("FormEscolheImpr"));
    SetCaption(QStringLiteral("Escolha o Tipo de Impressora"));
    setWindowFlag(Qt::Tool, true);
    setFixedSize(260, 130);
    SetKeyPreview(true);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(8, 8, 244, 76);
    RadioGroup1->SetItems({QStringLiteral("Impressora Matricial"), QStringLiteral("Impressora Jato de Tinta")});
    RadioGroup1->SetItemIndex(0);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(90, 94, 80, 26);
    Button1->OnClick = [this](TObject *s) { Button1Click(s); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    OnPaint = [this](TObject *s) { FormPaint(s); };
}

TFormEscolheImpr::~TFormEscolheImpr() = default;

void TFormEscolheImpr::Button1Click(TObject *)
{
    // Index 1 gives "JATO"; every other index, including 0, gives "MATRICIAL".
    TipoImpressora = RadioGroup1->ItemIndex() == 1 ? QStringLiteral("JATO") : QStringLiteral("MATRICIAL");
    Close();
}

void TFormEscolheImpr::FormKeyPress(TObject *Sender, QChar &Key)
{
    // Enter confirms the highlighted type, as the OK button does; Esc leaves
    // the opener's type as it was.
    if (Key == QChar(u'\r')) {
        // The key is cleared so that Enter and Esc go no further than this handler.
        Key = QChar();
        Button1Click(Sender);
    } else if (Key == QChar(u'\x1b')) {
        Key = QChar();
        Close();
    }
}

void TFormEscolheImpr::FormPaint(TObject *)
{
    TrazMensagemFrente(nullptr);
}

namespace kv {

QString MostraTFormEscolheImpr()
{
    TFormEscolheImpr form;
    form.ShowModal();
    // The form lives on the stack, so its answer is read once ShowModal returns and before the
    // form is destroyed.
    return form.TipoImpressora;
}

} // namespace kv
