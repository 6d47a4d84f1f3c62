#include "core/RotinasNavegador.h"

#include "platform/ui/Forms.h"
#include "platform/ui/WebBrowser.h"

TForm *AbreRelatorioNavegador(const QString &, const QString &)
{
    // The address of a report and its parameters is composed nowhere in
    // this system: with nothing to show, no viewer window is opened.
    return nullptr;
}

void CarregaHTML(TWebBrowser *navegador, const QString &html)
{
    if (!navegador)
        return;
    navegador->Navigate(QStringLiteral("about:blank"));
    while (navegador->ReadyState() <= TWebBrowser::READYSTATE_LOADED)
        Application().ProcessMessages();
    navegador->CarregaDocumento(html);
}

void RolaNavegadorFim(TWebBrowser *navegador)
{
    if (navegador && navegador->ReadyState() >= TWebBrowser::READYSTATE_INTERACTIVE)
        navegador->RolaPara(0, 100000);
}
