/*
 * Reads the database, server, user, password and port from the data source behind the session
 * database's alias, and keeps one instance for the whole process in DadosConexao.
 */
#include "core/TDadosConexao.h"

#include "core/Sessao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/OdbcDataSource.h"
#include "platform/db/TDatabase.h"

#include <memory>

TDadosConexao::TDadosConexao()
{
    const kv::OdbcDataSource fonte = kv::OdbcDataSource::read(vuzov ? vuzov->AliasName : QString());
    auto exige = [&fonte](const char *chave, const char *falta) {
        const QString valor = fonte.extra(QString::fromLatin1(chave));
        if (valor.isEmpty())
            throw Exception(QString::fromUtf8(falta));
        return valor;
    };
    Database = exige("Database", "Não foi encontrado informações da Base de Dados no ODBC.");
    Servername = exige("Servername", "Não foi encontrado informações do IP do Banco de dados no ODBC.");
    UID = exige("UID", "Não foi encontrado informações do Usuário do Banco de Dados no ODBC.");
    Password = exige("Password", "Não foi encontrado informações da Senha do Banco de Dados no ODBC.");
    bool ok = false;
    const int porta = fonte.extra(QStringLiteral("Port")).toInt(&ok);
    // A port of 0 parses as valid and is kept; only a value that fails to parse, or an empty one,
    // falls back to 5432.
    Port = ok ? porta : 5432;
}

TDadosConexao *DadosConexao()
{
    static std::unique_ptr<TDadosConexao> dados;
    if (!dados)
        dados = std::make_unique<TDadosConexao>();
    return dados.get();
}
