#pragma once
// What every cash desk screen opens with: the title panel in the cash
// desk's colour and the toolbar with captions below it.

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"

namespace kv {

// The title panel alone, as the cash desk's dialogs open.
inline TPanel *TituloCaixa(QWidget *form, const QString &titulo, int altura = 28)
{
    auto *painel = new TPanel(form, titulo);
    painel->SetName(QStringLiteral("PanelTitulo"));
    painel->SetAlign(alTop);
    painel->SetHeight(altura);
    painel->SetColor(TColor(7548489));
    painel->Font()->SetColor(clWhite);
    painel->Font()->SetStyle(fsBold);
    return painel;
}

inline void CabecalhoCaixa(QWidget *form, const QString &titulo, TPanel *&painel, TToolBar *&barra)
{
    painel = TituloCaixa(form, titulo);
    barra = new TToolBar(form);
    barra->SetName(QStringLiteral("ToolBar1"));
    barra->SetAlign(alTop);
    barra->SetShowCaptions(true);
}

} // namespace kv
