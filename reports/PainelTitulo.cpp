/*
 * Creates a named panel 32 high, aligned to the top of its owner and coloured grey, with its text
 * in white bold.
 */
#include "reports/PainelTitulo.h"

#include "platform/ui/ExtCtrls.h"

TPanel *CriaPainelTitulo(QWidget *dono, const QString &nome, const QString &texto)
{
    auto *painel = new TPanel(dono, texto);
    painel->SetName(nome);
    painel->SetAlign(alTop);
    painel->SetHeight(32);
    painel->SetColor(clGray);
    painel->Font()->SetColor(clWhite);
    painel->Font()->SetStyle(fsBold);
    return painel;
}
