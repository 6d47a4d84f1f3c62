#pragma once
// The root form of most screens: its own taskbar button, balloon hints, the
// status bar of three panels, upper-case accent-free typing with Enter to
// the next control, Esc to close, F1 for help, and its record in the
// open-forms list; it frees itself when closed.
//
// Its handlers are bound to the form's events; a screen that needs more
// binds its own and calls these first. Key preview stays off here: a screen
// that wants the form-level key rules turns it on.

#include "platform/ui/Forms.h"

#include <exception>
#include <vector>

class TStatusBar;

class TFormBase : public TForm
{
    Q_OBJECT
public:
    explicit TFormBase(QWidget *parent = nullptr);
    ~TFormBase() override;

    TStatusBar *StatusBar1;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormDestroy(TObject *Sender);
    void FormPaint(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);

    // An application exception handler that shows the message as a warning.
    static void MostrarExcecao(TObject *Sender, const std::exception &E);

    // A control that handles its own Enter (a quantity whose Enter adds the
    // line): the form's key press leaves its keys to it.
    void IsentaTeclaPressionada(const TWinControl *controle);

private:
    std::vector<const TWinControl *> m_isentosTecla;
};
