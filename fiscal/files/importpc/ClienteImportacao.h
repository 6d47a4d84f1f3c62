#pragma once
// The client of the remote import service: one TCP connection per command,
// the command's two lines sent, then the service's lines until one that is
// exactly "fim". The service's lines come from outside: a line longer than
// kLinhaMaximaImportacao characters is cut there (the rest of it dropped),
// and a service silent for the time-out ends the exchange.

#include <QString>

#include <functional>

namespace kv::fiscal {

inline constexpr quint16 kPortaImportacaoPC = 45256;
inline constexpr int kLinhaMaximaImportacao = 4096;

struct ComandoImportacao {
    QString nome, lista;
};

// The command of the choice: 0 customers, 1 products, 2 prices 69, 3 prices
// 73, 4 stock.
ComandoImportacao ComandoImportacaoPC(int escolha);

struct EnderecoImportacao {
    QString servidor;
    quint16 porta = kPortaImportacaoPC;
};
// The setting "ServidorImportacaoPC": the server's name or address, with
// ":port" when it is not 45256. Raises when the setting is empty.
EnderecoImportacao EnderecoImportacaoPC();

struct TrocaImportacao {
    // Called once the connection is up, before the command is sent.
    std::function<void()> Conectado;
    // Each non-empty line of the service, in order.
    std::function<void(const QString &)> Linha;
    // Longest silence of the service before the exchange gives up.
    int TempoLimiteMs = 120000;
};

// One exchange. Raises when the server cannot be reached, when the
// connection drops before "fim" and at the time-out; the lines handed on
// before stay where the caller put them. The connection is closed in every
// case. User input waits meanwhile.
void ExecutaImportacaoPC(const EnderecoImportacao &endereco, const ComandoImportacao &comando,
                         const TrocaImportacao &troca);

} // namespace kv::fiscal
