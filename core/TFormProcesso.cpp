/*
 * Builds the log window of a long run: a read-only rich edit above a bottom panel with a close
 * button. Each AdicionarMensagem appends the current time in black and then the text in its kind's
 * colour. It then repaints and processes pending events so progress shows during the run. Esc
 * closes only after the run is confirmed as abandoned. Arrows move the focus and F1 opens help.
 * Closing frees the window.
 */
#include "core/TFormProcesso.h"

#include "core/RotinasForm.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"

#include <QTime>

TFormProcesso::TFormProcesso(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormProcesso"));
    SetCaption(QStringLiteral("Processamento"));
    resize(560, 380);
    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetHeight(40);
    Panel1->SetAlign(alBottom);
    bbFechar = new TBitBtn(Panel1, QStringLiteral("&Fechar"));
    bbFechar->SetName(QStringLiteral("bbFechar"));
    bbFechar->SetBounds(460, 8, 88, 25);
    bbFechar->OnClick = [this](TObject *) { Close(); };
    RichEdit1 = new TRichEdit(this);
    RichEdit1->SetName(QStringLiteral("RichEdit1"));
    RichEdit1->SetReadOnly(true);
    RichEdit1->SetAlign(alClient);

    SetKeyPreview(true);
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    // A finished run's window is not shown again: it goes when closed.
    OnClose = [](TObject *, TCloseAction &action) { action = caFree; };
}

void TFormProcesso::AdicionarMensagem(const QString &texto, int tipo)
{
    // Indexed by kind; a kind outside 0 to 3, such as -1 or 4, is written in black.
    static const TColor cores[] = {clBlack, clRed, clMaroon, clGreen};
    RichEdit1->AppendText(QStringLiteral(" [") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))
                              + QStringLiteral("]"),
                          clBlack);
    RichEdit1->AppendText(QStringLiteral(" ") + texto + QStringLiteral("\n"),
                          tipo >= 0 && tipo <= 3 ? cores[tipo] : clBlack);
    repaint();
    RichEdit1->repaint();
    // Handling pending events here lets the window repaint and react to Esc while the run goes on.
    Application().ProcessMessages();
}

void TFormProcesso::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    switch (Key) {
    case VK_ESCAPE:
        if (kv::confirmaDesistencia())
            Close();
        break;
    case VK_UP:
        SelectNext(false);
        break;
    case VK_DOWN:
        SelectNext(true);
        break;
    case VK_F1:
        Application().HelpContext(0);
        break;
    default:
        break;
    }
}
