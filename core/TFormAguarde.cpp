/*
 * Builds the fixed 300 by 110 wait window, centred on the primary screen when there is one. A navy
 * panel holds an animation and two bold white labels. The animation is switched on when the window
 * is shown and off when it is closed, so it runs only while the window is visible.
 */
#include "core/TFormAguarde.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"

#include <QGuiApplication>
#include <QScreen>

TFormAguarde::TFormAguarde(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormAguarde"));
    SetCaption(QStringLiteral("Processando"));
    SetBorderIcons(0);
    setFixedSize(300, 110);
    // rect() already has the fixed size, so the centre offset uses 300 by 110. Without a primary
    // screen the window keeps its default position.
    if (const QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->geometry().center() - rect().center());

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetColor(clNavy);
    Panel1->SetAlign(alClient);
    // The animation lives on the panel, so it is placed and shown together with the labels.
    Animate1 = new TAnimate(Panel1, 8);
    Animate1->SetName(QStringLiteral("Animate1"));
    Animate1->SetBounds(12, 30, 48, 48);
    Animate1->Font()->SetColor(clWhite);
    Label1 = new TLabel(Panel1, QStringLiteral("Imprimindo Relatório"));
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetBounds(72, 30, 220, 20);
    Label2 = new TLabel(Panel1, QStringLiteral("Aguarde..."));
    Label2->SetName(QStringLiteral("Label2"));
    Label2->SetBounds(72, 56, 220, 20);
    for (TLabel *l : {Label1, Label2}) {
        l->Font()->SetColor(clWhite);
        l->Font()->SetStyle(fsBold);
    }

    OnShow = [this](TObject *) { Animate1->SetActive(true); };
    OnClose = [this](TObject *, TCloseAction &) { Animate1->SetActive(false); };
}
