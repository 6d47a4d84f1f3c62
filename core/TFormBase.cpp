/*
 * Binds the form's events to the handlers below. Creation installs balloon hints. Painting brings
 * the pending message window to the front. Closing records the form as closed and frees it. A key
 * press goes to TeclaPressionada unless the active control was exempted. Key down handles Esc and
 * F1.
 */
#include "core/TFormBase.h"

#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"

#include <algorithm>

TFormBase::TFormBase(QWidget *parent) : TForm(parent), StatusBar1(new TStatusBar(this))
{
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->AddPanel(300);
    StatusBar1->AddPanel(100);
    StatusBar1->AddPanel(50);
    StatusBar1->SetAlign(alBottom);

    // The bindings go through lambdas, so a derived form that rebinds an event replaces the call,
    // and it must call these handlers itself.
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnDestroy = [this](TObject *s) { FormDestroy(s); };
    OnPaint = [this](TObject *s) { FormPaint(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
}

TFormBase::~TFormBase() = default;

void TFormBase::FormCreate(TObject *)
{
    DicasBalao(this);
}

void TFormBase::FormShow(TObject *) {}

void TFormBase::FormDestroy(TObject *) {}

void TFormBase::FormPaint(TObject *)
{
    TrazMensagemFrente(nullptr);
}

void TFormBase::FormClose(TObject *, TCloseAction &Action)
{
    RegistraFormFechado(this);
    // The record in the open-forms list is made first, then the form asks to be freed after
    // closing.
    Action = caFree;
}

void TFormBase::FormKeyPress(TObject *Sender, QChar &Key)
{
    const TWinControl *ativo = ActiveControl();
    // The exempt list only grows. The search is linear and a control added twice behaves as once.
    // With no active control, the key always goes to TeclaPressionada.
    if (ativo && std::find(m_isentosTecla.begin(), m_isentosTecla.end(), ativo) != m_isentosTecla.end())
        return;
    TeclaPressionada(Sender, Key);
}

void TFormBase::IsentaTeclaPressionada(const TWinControl *controle)
{
    m_isentosTecla.push_back(controle);
}

void TFormBase::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_ESCAPE)
        Close();
    else if (Key == VK_F1)
        Application().HelpContext(54);
}

void TFormBase::MostrarExcecao(TObject *, const std::exception &E)
{
    const auto *e = dynamic_cast<const kv::BaseException *>(&E);
    // A BaseException shows its own message. Any other exception shows its what() text, read as
    // UTF-8.
    Mensagem(e ? e->message() : QString::fromUtf8(E.what()), 4);
}
