#pragma once
// The raw connection data behind the alias of the database component: the
// sibling programs get them on their command line and the report runner in
// its connection file. Read once, from the alias' data source.

#include <QString>

class TDadosConexao
{
public:
    // Reads the data source of `vuzov`'s alias; raises for the first of
    // database, server, user and password that is missing or empty.
    TDadosConexao();

    QString Database;
    QString Servername;
    QString UID;
    QString Password;
    int Port = 5432;  // also when the value is missing, empty or no integer
};

// The one connection data of the process, read at the first call; a failed
// read keeps nothing, so the next call reads again.
TDadosConexao *DadosConexao();
