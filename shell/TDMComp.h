#pragma once
// The central data module: the first object the program creates and the last
// it destroys. It owns the database component `vuzov` (connected through the
// alias "Kelvora", or "Kelvora_Ext" when the program gets a first argument),
// fixes the process-wide formats and, until the main form installs its own,
// is the application's handler of unhandled exceptions.

#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>

class TDatabase;

// How an unhandled exception is shown: the text and the kind (the flag bit of
// Mensagem: 4 warning, 8 information).
struct TraducaoExcecao {
    QString texto;
    int tipo = 4;
    bool operator==(const TraducaoExcecao &) const = default;
};

// Translates the database engine's and the class library's English messages
// into the Portuguese the user reads; anything unknown is shown in capitals
// after "Ocorreu o seguinte erro:".
TraducaoExcecao TraduzMensagemExcecao(const QString &mensagem);

class TDMComp : public QObject {
public:
    // `argumentos`: the program's command line, program path first. Connects
    // `vuzov`; a connection failure raises the engine's exception.
    explicit TDMComp(const QStringList &argumentos, QObject *parent = nullptr);
    ~TDMComp() override;

    // The alias the command line selects.
    static QString AliasDoPrograma(const QStringList &argumentos);

    // The application's exception handler while this module is the one
    // installed: shows the translated message through Mensagem.
    static void ApplicationEvents1Exception(const std::exception &E);

private:
    void DataModuleCreate(const QStringList &argumentos);
    void DataModuleDestroy();

    std::unique_ptr<TDatabase> m_vuzov;
};

// The central data module while it exists, null otherwise.
extern TDMComp *DMComp;
