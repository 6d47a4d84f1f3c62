// A cash desk that takes a card payment of 100.00 to approval and then
// stops before confirming it, waiting to be killed:
//   counter_tef_caixa_falso <exchange folder> <backup folder> <marker file>
//                           [<SiTef library> | banese | vespague <port> | dtef <D-TEF library>]
// With a SiTef client library it pays through the SiTef back-end, with
// "banese" through the Banese back-end and its manager under the folder,
// with "vespague" through the V&SPague service on the loopback port, with
// "dtef" through the D-TEF library (its receipts under the folder), else
// through the exchange-file manager of the folder. The marker file is
// written once the payment was approved.

#include "counter/tef/PastasTEF.h"
#include "counter/tef/RegistroTEF.h"
#include "counter/tef/TRURoTEFDBanese.h"
#include "counter/tef/TRURoTEFCliSiTefAPI.h"
#include "counter/tef/TRURoTEFDCliDTEF.h"
#include "counter/tef/TRURoTEFDCliSiTef.h"
#include "counter/tef/TRURoTEFDVeSPague.h"
#include "counter/tef/tests/ApoioTEF.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

bool marca(const QString &arquivo, bool aprovado)
{
    QFile marcador(arquivo);
    if (!marcador.open(QIODevice::WriteOnly))
        return false;
    marcador.write(aprovado ? "aprovado" : "recusado");
    return true;
}

// Pays, marks the outcome and waits to be killed; 1 when the payment
// raised, 3 when the marker could not be written.
int pagaEEspera(const QString &marcador, const std::function<bool()> &paga)
{
    try {
        if (!marca(marcador, paga()))
            return 3;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    for (;;)
        QThread::sleep(1);
}

// The component of a cash desk with every back-end built, a printer and a
// clock behind its events, its backups in the folder and the coupon left
// open after the payment.
struct Caixa
{
    explicit Caixa(const QString &backup)
    {
        ecf.Liga(tef);
        relogio.Liga(tef);
        tef.SetPathBackup(backup);
        tef.SetAutoFinalizarCupom(false);
    }
    struct Registro
    {
        Registro() { kv::RegistraGerenciadoresTEF(); }
    } registro;
    TRURoTEFD tef;
    kv::test::EcfFalso ecf;
    kv::test::RelogioFalso relogio;
};

int pagaPelaSiTef(const QString &backup, const QString &marcador, const QString &biblioteca)
{
    kv::test::CliSiTefFalsa falsa(biblioteca);
    falsa.Passo(10000, 21, 0, "1:Credito;2:Debito");
    falsa.Passo(10000, 0, 100, "0200");
    falsa.Passo(10000, 0, 105, "20260110100000");
    falsa.Passo(10000, 0, 133, "998877");
    falsa.Passo(10000, 0, 134, "123456");
    falsa.Passo(10000, 0, 121, "VIA CLIENTE\n");
    falsa.Passo(0, 0, 0, "");
    Caixa caixa(backup);
    TRURoTEFD &tef = caixa.tef;
    tef.SetAutoEfetuarPagamento(true);
    tef.OnAguardaResp = [](const QString &, int, bool &) {};
    auto *sitef = dynamic_cast<TRURoTEFDCliSiTef *>(tef.Gerenciador(gpCliSiTef));
    sitef->CliSiTefAPI()->PastaBiblioteca = QFileInfo(biblioteca).path();
    sitef->CliSiTefAPI()->ArquivoBiblioteca = QFileInfo(biblioteca).fileName();
    sitef->OnExibeMenu = [](const QString &, const QStringList &, int &item, bool &) { item = 0; };
    sitef->OnObtemCampo = [](const QString &, int, int, int, TRURoTEFDCliSiTefOperacaoCampo, QString &, bool &,
                             bool &) {};
    return pagaEEspera(marcador, [&] {
        tef.Inicializar(gpCliSiTef);
        return sitef->CRT(kv::Decimal(100), QStringLiteral("01"), QStringLiteral("000123"));
    });
}

int pagaPeloBanese(const QString &pasta, const QString &backup, const QString &marcador)
{
    kv::DefinePastaBaseTEF(pasta);
    Caixa caixa(backup);
    TRURoTEFD &tef = caixa.tef;
    auto *banese = tef.TEFBanese();
    kv::test::GerenteBaneseFalso gerente;
    gerente.arqReq = banese->ArqReq();
    gerente.arqSts = banese->ArqSTS();
    gerente.arqResp = banese->ArqResp();
    gerente.primeiraLinha = QStringLiteral("000000000000000000000000") + QStringLiteral("COMPROVANTE BANESE");
    gerente.primeiraLinha.replace(18, 2, QStringLiteral("00"));
    for (const QString &a : {banese->ArqReq(), banese->ArqResp(), banese->ArqRespBkp()})
        QDir().mkpath(QFileInfo(a).path());
    caixa.relogio.aoDormir = [&gerente] { gerente.Atende(); };
    return pagaEEspera(marcador, [&] {
        tef.Inicializar(gpBanese);
        return banese->CRT(kv::Decimal(100), QStringLiteral("01"), QStringLiteral("000123"));
    });
}

int pagaPeloVeSPague(const QString &backup, const QString &marcador, const QString &porta)
{
    Caixa caixa(backup);
    TRURoTEFD &tef = caixa.tef;
    auto *vs = tef.TEFVeSPague();
    vs->EnderecoIP = QStringLiteral("127.0.0.1");
    vs->Porta = porta;
    vs->OnExibeMenu = [](const QString &, const QStringList &, const QStringList &, int &item) { item = 0; };
    vs->OnObtemCampo = [](const QString &, const QString &, QChar, QString &, bool &) {};
    // A slow answer is waited for.
    tef.OnAguardaResp = [](const QString &, int, bool &) {};
    return pagaEEspera(marcador, [&] {
        tef.Inicializar(gpVeSPague);
        return vs->CRT(kv::Decimal(100), QStringLiteral("01"), QStringLiteral("000123"));
    });
}

int pagaPeloDTEF(const QString &pasta, const QString &backup, const QString &marcador, const QString &biblioteca)
{
    kv::test::DTEFFalsa falsa(biblioteca);
    QDir().mkpath(pasta);
    falsa.Configura(pasta + QLatin1Char('/'), QStringLiteral("001"));
    QByteArray plano(230, ' ');
    plano.replace(10, 17, "CCR10012026100000");
    QByteArray estendido(140, ' ');
    estendido.replace(50, 12, "000000000000");
    falsa.Log(plano, estendido);
    falsa.Recibo("VIA CLIENTE\nNSU D-TEF 100000\nVIA LOJA\n");
    Caixa caixa(backup);
    TRURoTEFD &tef = caixa.tef;
    auto *dtef = tef.TEFCliDTEF();
    dtef->PastaBiblioteca = QFileInfo(biblioteca).path();
    dtef->SetArqResp(pasta + QLatin1Char('/'));
    dtef->NumeroTerminal = QStringLiteral("001");
    dtef->OnExibeMenu = [](const QString &, const QStringList &, int &item, bool &) { item = 0; };
    dtef->OnObtemInformacao = [](int &item) { item = 1; };
    return pagaEEspera(marcador, [&] {
        tef.Inicializar(gpCliDTEF);
        return dtef->CRT(kv::Decimal(100), QStringLiteral("01"), QStringLiteral("000123"));
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    if (args.size() >= 6 && args.at(4) == QLatin1String("dtef"))
        return pagaPeloDTEF(args.at(1), args.at(2), args.at(3), args.at(5));
    if (args.size() >= 6 && args.at(4) == QLatin1String("vespague"))
        return pagaPeloVeSPague(args.at(2), args.at(3), args.at(5));
    if (args.size() >= 5 && args.at(4) == QLatin1String("banese"))
        return pagaPeloBanese(args.at(1), args.at(2), args.at(3));
    if (args.size() >= 5)
        return pagaPelaSiTef(args.at(2), args.at(3), args.at(4));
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
    return pagaEEspera(args.at(3), [&] {
        tef.Inicializar(gpTefDial);
        return tef.Gerenciador(gpTefDial)->CRT(kv::Decimal(100), QStringLiteral("01"), QStringLiteral("000123"));
    });
}
