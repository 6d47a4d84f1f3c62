#pragma once
// A report run through the report web service: the address of the report on
// the report server, shown in a browser control of a report form.

#include "core/TRelatorioJasper.h"

class TWebBrowser;

// The report server: the database server's host from the data source, or,
// while that is empty, the company's conf_jasper_ip. Kept for the life of
// the process once filled.
QString &NomeServidorBanco();

class TRelatorioWebBrowser : public TRelatorioJasper
{
public:
    // Raises the configuration message when no report server is known.
    explicit TRelatorioWebBrowser(const QString &relatorio);

    void VerificarConfiguracao();
    // "http://<server>/jasperphp/gerarRelatorio.php?relatorio=<name>&" with
    // the format part of the kind and "&" before each parameter.
    QString MontarURL(int tipo) const;
    void Exibir(TWebBrowser *navegador, int tipo) const;
};
