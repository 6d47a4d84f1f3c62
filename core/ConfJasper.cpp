/*
 * Writes conf.ini for the report runner. The parameterless GravaConfJasper hands
 * kv::GravaConfJasper the function dadosDoPrograma. That function takes the server, port and
 * database from the program's connection data and the read-only password from the ODBC data source
 * of vuzov's alias. Every write goes through escreve, which raises with the file's name and the
 * system error as soon as a write or flush falls short.
 */
#include "core/ConfJasper.h"

#include "core/PastaPrograma.h"
#include "core/Sessao.h"
#include "core/TDadosConexao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/OdbcDataSource.h"
#include "platform/db/TDatabase.h"

#include <QDir>
#include <QFile>

namespace confjasper {

[[noreturn]] void falhaArquivo(const QFile &arquivo)
{
    throw Exception(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(arquivo.fileName()), arquivo.errorString()));
}

void escreve(QFile &arquivo, const QString &linhas)
{
    const QByteArray bytes = linhas.toUtf8();
    // A short write or a failed flush both count as failure, so disk errors show up here.
    if (arquivo.write(bytes) != bytes.size() || !arquivo.flush())
        falhaArquivo(arquivo);
}

kv::DadosConfJasper dadosDoPrograma()
{
    const TDadosConexao *conexao = DadosConexao();
    kv::DadosConfJasper dados;
    dados.Servername = conexao->Servername;
    dados.Port = conexao->Port;
    dados.Database = conexao->Database;
    // The read-only account's password is kept beside the program's own in
    // the data source, never in the program.
    const kv::OdbcDataSource fonte = kv::OdbcDataSource::read(vuzov ? vuzov->AliasName : QString());
    dados.SenhaConsulta = fonte.extra(QStringLiteral("ConsultaPassword"));
    // A missing or empty password raises here, while the file already holds its first key.
    if (dados.SenhaConsulta.isEmpty())
        throw Exception(QStringLiteral("Não foi encontrado informações da Senha do Usuário de Consulta no ODBC."));
    return dados;
}

} // namespace confjasper

void GravaConfJasper()
{
    kv::GravaConfJasper(kv::PastaPrograma() + QStringLiteral("conf.ini"), confjasper::dadosDoPrograma);
}

namespace kv {

void GravaConfJasper(const QString &arquivo, const std::function<DadosConfJasper()> &dados)
{
    QFile ini(arquivo);
    // The old file is removed first, so open creates a new one and the owner-only permissions are
    // applied at creation.
    if (ini.exists() && !ini.remove())
        confjasper::falhaArquivo(ini);
    // It holds the read-only account's password: only its owner reads it.
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        confjasper::falhaArquivo(ini);
    confjasper::escreve(ini, QStringLiteral("[Jasper]\ndriverName=org.postgresql.Driver\n"));
    const DadosConfJasper d = dados();
    confjasper::escreve(ini, QStringLiteral("url=jdbc:postgresql://") + d.Servername + QLatin1Char(':')
                                 + QString::number(d.Port) + QLatin1Char('/') + d.Database
                                 + QStringLiteral("\nuserName=consulta\npassWord=") + d.SenhaConsulta
                                 + QLatin1Char('\n'));
}

} // namespace kv
