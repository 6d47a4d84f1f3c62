#include "reports/ExecutorJasper.h"

#include "core/Mensagem.h"
#include "core/PastaPrograma.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"

#include <QDir>

namespace kv {

QString ServidorSemEnderecoRelatorios(const QString &servidor)
{
    if (!servidor.startsWith(u'/'))
        return QString();
    return QStringLiteral("O banco de dados está ligado pela pasta de socket local \"%1\", que não serve de "
                          "endereço aos programas de relatório.\r\nInforme o nome ou IP do servidor do banco em "
                          "\"IP Servidor\" (conf_jasper_ip) na aba \"Relatórios Jasper\" da rotina "
                          "\"Parametros\", e o nome do servidor (Servername) na fonte de dados da conexão.")
        .arg(servidor);
}

void ExecutaVisualizadorJasper(const QString &relatorio, const QString &parametros, const QString &formato,
                               const QString &flag)
{
    try {
        // The viewer reads its connection from conf.ini, written from the
        // data source: a socket folder there gives it no JDBC address.
        const QString semEndereco = ServidorSemEnderecoRelatorios(ServidorConexao);
        if (!semEndereco.isEmpty())
            throw Exception(semEndereco);
        QString pasta = PastaPrograma();
        while (pasta.size() > 1 && pasta.endsWith(u'/'))
            pasta.chop(1);
        const QString alias = vuzov ? vuzov->AliasName : QString();
        QStringList argumentos{QStringLiteral("-jar"), pasta + QStringLiteral("/jasperviewer.jar")};
        // Blank-separated on the viewer's line: an empty word is no argument.
        for (const QString &a : {alias, pasta + QStringLiteral("/relatorios/") + relatorio, formato, flag})
            if (!a.isEmpty())
                argumentos << a;
        argumentos << ArgumentosParametros(parametros);
        if (!IniciaVisualizador(QStringLiteral("java"), argumentos))
            throw Exception(QStringLiteral("Não foi possível iniciar o visualizador de relatórios (java)."));
        if (formato == QLatin1String("XLS") || formato == QLatin1String("PDF"))
            Mensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."), 8);
    } catch (const std::exception &e) {
        Mensagem(QString::fromUtf8(e.what()), 4);
    }
}

} // namespace kv
