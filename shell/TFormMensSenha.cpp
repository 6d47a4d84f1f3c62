/*
 * Builds a fixed-size confirmation dialog with a warning icon, a read-only memo for the message, a
 * password edit and OK/Cancel buttons. On show it centers itself, gives the memo a scroll bar only
 * for long texts, focuses the password and starts a one-second timer that keeps asking the desktop
 * to flash the window. OK runs SQLConferencia with the typed password and ends with mrYes on a row
 * and mrNo otherwise; Cancel ends with mrNo and Escape closes the dialog.
 */
#include "shell/TFormMensSenha.h"

#include "core/RotinasForm.h"
#include "core/SqlHelpers.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

namespace formmenssenha {
// From this many lines on the memo scrolls.
constexpr int kLinhasComBarra = 8;
}

TFormMensSenha::TFormMensSenha(QWidget *parent)
    : TForm(parent)
    , ImgAdv(new TLabel(this))
    , Memo1(new TMemo(this))
    , labelSenha(new TLabel(this, QStringLiteral("Senha:")))
    , EditSenha(new TEdit(this))
    , bbOk(new TBitBtn(this, QStringLiteral("&OK")))
    , bbCancel(new TBitBtn(this, QStringLiteral("&Cancelar")))
    , Timer1(new TTimer(this))
{
    setObjectName(QStringLiteral("FormMensSenha"));
    SetCaption(QStringLiteral("Confirmar Ação"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetKeyPreview(true);
    setFixedSize(420, 200);

    ImgAdv->SetName(QStringLiteral("ImgAdv"));
    ImgAdv->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    ImgAdv->SetBounds(12, 14, 32, 32);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setTabChangesFocus(true);
    // The bar starts off and FormShow decides it, so the message must be put in the memo before
    // the dialog is shown.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->SetBounds(56, 10, 354, 110);
    labelSenha->SetName(QStringLiteral("labelSenha"));
    labelSenha->SetBounds(56, 132, 50, 22);
    EditSenha->SetName(QStringLiteral("EditSenha"));
    EditSenha->SetPasswordChar(QLatin1Char('*'));
    EditSenha->SetBounds(106, 130, 150, 24);
    EditSenha->OnEnter = [](TObject *s) { EntraCampo(s); };
    EditSenha->OnExit = [](TObject *s) { SaiCampo(s); };
    bbOk->SetName(QStringLiteral("bbOk"));
    bbOk->SetBounds(236, 164, 84, 27);
    bbCancel->SetName(QStringLiteral("bbCancel"));
    bbCancel->SetBounds(326, 164, 84, 27);
    Timer1->SetName(QStringLiteral("Timer1"));
    // One tick per second, but the timer only starts in FormShow.
    Timer1->SetInterval(1000);
    kv::setTabOrder({EditSenha, bbOk, bbCancel});

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    bbOk->OnClick = [this](TObject *s) { bbOkClick(s); };
    bbCancel->OnClick = [this](TObject *s) { bbCancelClick(s); };
    Timer1->OnTimer = [this](TObject *s) { Timer1Timer(s); };
}

TFormMensSenha::~TFormMensSenha() = default;

void TFormMensSenha::FormShow(TObject *)
{
    if (const QScreen *tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    // Seven lines leave the bar off; eight or more turn it permanently on.
    Memo1->setVerticalScrollBarPolicy(Memo1->Lines().size() >= formmenssenha::kLinhasComBarra
                                          ? Qt::ScrollBarAlwaysOn
                                          : Qt::ScrollBarAlwaysOff);
    EditSenha->SetFocus();
    Timer1->SetEnabled(true);
}

void TFormMensSenha::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState)
{
    // With key preview on, Enter means OK wherever the focus is, even on the Cancel button.
    if (Key == VK_RETURN) {
        Key = 0;
        bbOkClick(Sender);
    } else if (Key == VK_ESCAPE) {
        Key = 0;
        Close();
    }
}

void TFormMensSenha::bbOkClick(TObject *)
{
    // One attempt per dialog: a wrong password closes it as well.
    SetModalResult(ExisteRegistro(SQLConferencia, EditSenha->Text()) ? mrYes : mrNo);
}

void TFormMensSenha::bbCancelClick(TObject *)
{
    SetModalResult(mrNo);
}

void TFormMensSenha::Timer1Timer(TObject *)
{
    // Caption and taskbar button flash so that a waiting dialog is noticed.
    if (isVisible())
        QApplication::alert(this, 500);
}
