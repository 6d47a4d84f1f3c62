#pragma once
// The browser routines screens share: opening a report in the viewer
// window, loading an HTML text into a browser, and scrolling it to the end.

#include <QString>

class TWebBrowser;
class TForm;

// Opens the report viewer at the address of the report and its parameters.
// No address is composed for a report in this system, so it opens nothing
// and returns nothing (null).
TForm *AbreRelatorioNavegador(const QString &relatorio, const QString &parametros);
// Empties the browser ("about:blank"), lets the interface run until the
// document is there, and loads the HTML text into it.
void CarregaHTML(TWebBrowser *navegador, const QString &html);
// Scrolls a loaded document to (0, 100000), that is to its end.
void RolaNavegadorFim(TWebBrowser *navegador);
