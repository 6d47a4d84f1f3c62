/*
 * Checks that the Java report viewer, its report file and the Java runtime are present, refuses a
 * connection made through a local socket folder, and only then starts the viewer with its
 * arguments. ExecutaVisualizadorJasper runs the file checks first and the connection check second,
 * throws an Exception with the user's message at the first problem, and shows whatever is thrown
 * as a single warning.
 */
#include "reports/ExecutorJasper.h"

#include "core/Mensagem.h"
#include "core/PastaPrograma.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <iterator>

namespace {

// The suffixes are tried in order; the empty one tests the report name exactly as given.
const char *const kExtensoesRelatorio[] = {"", ".jasper", ".jrxml"};

} // namespace

namespace kv {

QString ServidorSemEnderecoRelatorios(const QString &servidor)
{
    // Only a server text that starts with '/' is treated as a socket folder; a host name or an
    // empty text gives no message.
    if (!servidor.startsWith(u'/'))
        return QString();
    return QStringLiteral("O banco de dados está ligado pela pasta de socket local \"%1\", que não serve de "
                          "endereço aos programas de relatório.\r\nInforme o nome ou IP do servidor do banco em "
                          "\"IP Servidor\" (conf_jasper_ip) na aba \"Relatórios Jasper\" da rotina "
                          "\"Parametros\", e o nome do servidor (Servername) na fonte de dados da conexão.")
        .arg(servidor);
}

QString FaltaVisualizadorJasper(const QString &pasta, const QString &relatorio)
{
    const QString nativa = QDir::toNativeSeparators(pasta);
    if (!QFileInfo(pasta + QStringLiteral("/jasperviewer.jar")).isFile())
        return QStringLiteral("O visualizador de relatórios \"jasperviewer.jar\" não foi encontrado na pasta "
                              "\"%1\": ele não faz parte desta instalação e o relatório não foi impresso.")
            .arg(nativa);
    // The viewer takes the report's name with or without its extension.
    const QString base = pasta + QStringLiteral("/relatorios/") + relatorio;
    const bool existe = std::any_of(std::begin(kExtensoesRelatorio), std::end(kExtensoesRelatorio),
                                    [&base](const char *ext) { return QFileInfo(base + QLatin1String(ext)).isFile(); });
    if (!existe) {
        // The message names the file with ".jasper" when the name has no suffix: "vendas" is
        // reported as "vendas.jasper", while "vendas.jrxml" is kept as it is.
        const QString nome = QFileInfo(relatorio).suffix().isEmpty() ? relatorio + QStringLiteral(".jasper")
                                                                     : relatorio;
        return QStringLiteral("O relatório \"%1\" não foi encontrado na pasta \"%2\": ele não foi instalado com o "
                              "visualizador de relatórios e não foi impresso.")
            .arg(nome, QDir::toNativeSeparators(pasta + QStringLiteral("/relatorios")));
    }
    // The PATH lookup for java runs only after both files have been found.
    if (QStandardPaths::findExecutable(QStringLiteral("java")).isEmpty())
        return QStringLiteral("O programa \"java\", que executa o visualizador de relatórios, não foi encontrado: "
                              "instale o Java para imprimir este relatório.");
    return QString();
}

void ExecutaVisualizadorJasper(const QString &relatorio, const QString &parametros, const QString &formato,
                               const QString &flag)
{
    try {
        QString pasta = PastaPrograma();
        // Strips trailing slashes, so "/opt/prog/" becomes "/opt/prog"; the size check leaves a
        // lone "/" intact.
        while (pasta.size() > 1 && pasta.endsWith(u'/'))
            pasta.chop(1);
        // The viewer runs detached with its output thrown away: what it
        // would not find is said here, or the user waits for nothing.
        const QString falta = FaltaVisualizadorJasper(pasta, relatorio);
        if (!falta.isEmpty())
            throw Exception(falta);
        // The viewer reads its connection from conf.ini, written from the
        // data source: a socket folder there gives it no JDBC address.
        const QString semEndereco = ServidorSemEnderecoRelatorios(ServidorConexao);
        if (!semEndereco.isEmpty())
            throw Exception(semEndereco);
        // Without a connection the alias is empty and is then left out of the arguments.
        const QString alias = vuzov ? vuzov->AliasName : QString();
        QStringList argumentos{QStringLiteral("-jar"), pasta + QStringLiteral("/jasperviewer.jar")};
        // Blank-separated on the viewer's line: an empty word is no argument.
        for (const QString &a : {alias, pasta + QStringLiteral("/relatorios/") + relatorio, formato, flag})
            if (!a.isEmpty())
                argumentos << a;
        // The parameter words come after the fixed words, in the order ArgumentosParametros gives
        // them.
        argumentos << ArgumentosParametros(parametros);
        if (!IniciaVisualizador(QStringLiteral("java"), argumentos))
            throw Exception(QStringLiteral("Não foi possível iniciar o visualizador de relatórios (java)."));
        // The comparison is case-sensitive: only "XLS" and "PDF" are followed by the success
        // message.
        if (formato == QLatin1String("XLS") || formato == QLatin1String("PDF"))
            Mensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."), 8);
    } catch (const std::exception &e) {
        // Every std::exception thrown above ends here as a message with its text, and nothing is
        // rethrown.
        Mensagem(QString::fromUtf8(e.what()), 4);
    }
}

} // namespace kv
