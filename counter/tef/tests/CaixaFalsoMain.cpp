// A cash desk that takes a card payment of 100.00 to approval and then
// stops before confirming it, waiting to be killed:
//   counter_tef_caixa_falso <exchange folder> <backup folder> <marker file>
// The marker file is written once the payment was approved.

#include "counter/tef/tests/ApoioTEF.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    kv::test::RegistraGerenciadorTeste(args.at(1));
    TRURoTEFD tef;
    kv::test::EcfFalso ecf;
    ecf.Liga(tef);
    kv::test::GerenteTEFFalso gerente(args.at(1));
    kv::test::RelogioFalso relogio;
    relogio.aoDormir = [&gerente] { gerente.Atende(); };
    relogio.Liga(tef);
    tef.SetPathBackup(args.at(2));
    tef.SetAutoFinalizarCupom(false);
    try {
        tef.Inicializar(gpTefDial);
        const bool aprovado = tef.Gerenciador(gpTefDial)->CRT(kv::Decimal(100), QStringLiteral("01"),
                                                              QStringLiteral("000123"));
        QFile marcador(args.at(3));
        if (!marcador.open(QIODevice::WriteOnly))
            return 3;
        marcador.write(aprovado ? "aprovado" : "recusado");
        marcador.close();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    for (;;)
        QThread::sleep(1);
}
