/*
 * Puts a grey 30-pixel title panel and a tool bar that shows captions at the top of the form; the
 * panel comes back through painel, the bar as the result.
 */
#include "fiscal/files/FaixaTitulo.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"

namespace kv::fiscal {

TToolBar *CriaFaixaEBarra(QWidget *form, const QString &faixa, TPanel *&painel)
{
    painel = new TPanel(form, faixa);
    painel->SetName(QStringLiteral("PanelTitulo"));
    painel->SetAlign(alTop);
    painel->SetColor(clGray);
    painel->SetHeight(30);
    auto *barra = new TToolBar(form);
    barra->SetName(QStringLiteral("ToolBar1"));
    barra->SetAlign(alTop);
    barra->SetShowCaptions(true);
    return barra;
}

} // namespace kv::fiscal
