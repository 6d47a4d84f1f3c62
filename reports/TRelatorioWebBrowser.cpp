/*
 * Finds the report server once per process and builds the report service address from it, for a
 * browser control to open. The constructor runs VerificarConfiguracao, so each report object fails
 * as soon as it is created if there is still no server. MontarURL and Exibir read the same static
 * server name that the check filled.
 */
#include "reports/TRelatorioWebBrowser.h"

#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/WebBrowser.h"
#include "reports/ExecutorJasper.h"

QString &NomeServidorBanco()
{
    // Function-local static: filled by the first successful check and reused by every later report
    // object and every later address.
    static QString servidor;
    return servidor;
}

TRelatorioWebBrowser::TRelatorioWebBrowser(const QString &relatorio) : TRelatorioJasper(relatorio)
{
    VerificarConfiguracao();
}

void TRelatorioWebBrowser::VerificarConfiguracao()
{
    QString &servidor = NomeServidorBanco();
    // The data source's server is the report server, unless it is a socket
    // folder, which names no host the report service could reach.
    QString semEndereco;
    // The connection's server is used unless kv::ServidorSemEnderecoRelatorios returns a message
    // for it. That message is kept and raised below only if the company's configuration gives no
    // address either.
    if (servidor.isEmpty()) {
        semEndereco = kv::ServidorSemEnderecoRelatorios(kv::ServidorConexao);
        if (semEndereco.isEmpty())
            servidor = kv::ServidorConexao;
    }
    if (servidor.isEmpty()) {
        const QVariantList conf = RetornaValor(QStringLiteral("select conf_jasper_ip,conf_jasper_porta,"
                                                              "conf_jasper_caminho,conf_jasper_banco from conf "
                                                              "where confempparcod = :0"),
                                               CodigoEmpresa)
                                      .toList();
        // A company without a conf row gives an empty list. QList::value then returns an empty
        // QVariant, so the server stays empty and the check throws.
        servidor = conf.value(0).toString().trimmed();
    }
    if (!semEndereco.isEmpty() && servidor.isEmpty())
        throw Exception(semEndereco);
    if (servidor.isEmpty())
        throw Exception(QStringLiteral("Os relatórios Jasper não estão configurados no sistema.\r\n"
                                       "Acesse a rotina \"Parametros\" na aba \"Relatórios Jasper\" para realizar "
                                       "a configuração.\r\n"
                                       "Preencha o campo \"IP Servidor\"."));
}

QString TRelatorioWebBrowser::MontarURL(int tipo) const
{
    QString url = QStringLiteral("http://") + NomeServidorBanco() + QStringLiteral("/jasperphp/gerarRelatorio.php?")
                  + QStringLiteral("relatorio=") + Relatorio() + u'&';
    switch (tipo) {
    case 1:
        url += QStringLiteral("formato=pdf");
        break;
    case 2:
        url += QStringLiteral("formato=xls");
        break;
    case 3:
        url += QStringLiteral("formato=html");
        break;
    default:
        break;
    }
    for (const QString &p : Parametros())
        url += u'&' + p;
    return url;
}

void TRelatorioWebBrowser::Exibir(TWebBrowser *navegador, int tipo) const
{
    // The control is silent by construction: server errors show as the page.
    if (navegador)
        navegador->Navigate(MontarURL(tipo));
}
