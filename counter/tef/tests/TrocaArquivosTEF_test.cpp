#include "counter/tef/PastasTEF.h"
#include "counter/tef/RegistroTEF.h"
#include "counter/tef/TRURoTEFD.h"
#include "counter/tef/tests/ApoioTEF.h"
#include "shell/ExecutaPrograma.h"
#include "tests/support/QtPrinters.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using kv::Decimal;
using kv::test::ArquivosTEFTeste;
using kv::test::GerenteTEFFalso;
using kv::test::ModoGerente;

QStringList linhasDe(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The commands the manager received, its liveness checks (ATV) left out.
QStringList comandos(const GerenteTEFFalso &g)
{
    QStringList c;
    for (const QString &r : g.requisicoes)
        if (!r.startsWith(QStringLiteral("ATV")))
            c.append(r.section(u' ', 0, 0));
    return c;
}

// The identifications the manager received, each once.
QSet<QString> identificacoes(const GerenteTEFFalso &g)
{
    QSet<QString> ids;
    for (const QString &r : g.requisicoes)
        ids.insert(r.section(u' ', 1, 1));
    return ids;
}

// The component with the test back-end over a temporary folder, a printer
// behind its events and a clock that moves only when it sleeps.
class TrocaArquivos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        kv::test::RegistraGerenciadorTeste(pasta.path());
        tef = std::make_unique<TRURoTEFD>();
        ecf.Liga(*tef);
        relogio.Liga(*tef);
        tef->SetPathBackup(pasta.filePath(QStringLiteral("backup")));
        gp = tef->Gerenciador(gpTefDial);
    }
    void TearDown() override
    {
        tef.reset();
        kv::test::RemoveGerenciadorTeste();
        kv::IniciaProcessoHook = {};
    }
    // The manager answering in the test process, on every pause.
    GerenteTEFFalso &gerenteNoProcesso(ModoGerente modo = ModoGerente::Normal)
    {
        gerente = std::make_unique<GerenteTEFFalso>(pasta.path(), modo);
        relogio.aoDormir = [this] { gerente->Atende(); };
        return *gerente;
    }

    // A second desk on the same folder, answered by the same manager.
    struct OutroCaixa
    {
        std::unique_ptr<TRURoTEFD> tef = std::make_unique<TRURoTEFD>();
        kv::test::EcfFalso ecf;
        kv::test::RelogioFalso relogio;
    };
    std::unique_ptr<OutroCaixa> outroCaixa()
    {
        auto o = std::make_unique<OutroCaixa>();
        o->ecf.Liga(*o->tef);
        o->relogio.aoDormir = [this] { gerente->Atende(); };
        o->relogio.Liga(*o->tef);
        o->tef->SetPathBackup(pasta.filePath(QStringLiteral("backup-outro")));
        return o;
    }

    QTemporaryDir pasta;
    std::unique_ptr<TRURoTEFD> tef;
    kv::test::EcfFalso ecf;
    kv::test::RelogioFalso relogio;
    std::unique_ptr<GerenteTEFFalso> gerente;
    TRURoTEFDClass *gp = nullptr;
    ArquivosTEFTeste arq{QString()};
};

TEST_F(TrocaArquivos, RequestsCarryTheirFieldsInKeyOrderAndConsecutiveIdentifications)
{
    GerenteTEFFalso &g = gerenteNoProcesso();
    // The counter starts at the seconds of the day when the back-end was made.
    const int base = gp->IDSeq;
    const QTime agora = QTime::currentTime();
    EXPECT_LE(std::abs(agora.hour() * 3600 + agora.minute() * 60 + agora.second() - base) % 86400, 5);
    tef->Inicializar(gpTefDial);
    EXPECT_EQ(g.requisicoes, QStringList{QStringLiteral("ATV %1").arg(base + 1)});

    tef->OnAntesFinalizarRequisicao = [](TRURoTEFDReq *req) {
        req->Conteudo.GravaInformacao(99, 0, QStringLiteral("EXTRA"));
    };
    gp->CNF(QString(), QString(), QString());
    // Every command first asks the manager whether it is alive.
    EXPECT_EQ(g.requisicoes.mid(1), (QStringList{QStringLiteral("ATV %1").arg(base + 2),
                                                 QStringLiteral("CNF %1").arg(base + 3)}));
    EXPECT_EQ(g.ultimaRequisicao, (QStringList{QStringLiteral("000-000 = CNF"),
                                               QStringLiteral("001-000 = %1").arg(base + 3),
                                               QStringLiteral("099-000 = EXTRA"), QStringLiteral("999-999 = 0")}));
    tef->OnAntesFinalizarRequisicao = {};

    ecf.estado = QLatin1Char('V');
    QStringList pedido;
    tef->OnAntesFinalizarRequisicao = [&pedido](TRURoTEFDReq *req) {
        if (req->Header() == QLatin1String("CHQ"))
            pedido = req->Conteudo.StringList();
    };
    gp->CHQ(Decimal(100), QStringLiteral("02"), QStringLiteral("COO 55"), QString(), QLatin1Char(' '), QString(),
            QDate(2026, 1, 9), QStringLiteral("001"), QString(), QString(), QString(), QString(), QString(),
            QString());
    EXPECT_EQ(pedido.join(u'|'), QStringList({QStringLiteral("000-000 = CHQ"),
                                              QStringLiteral("001-000 = %1").arg(base + 5),
                                              QStringLiteral("002-000 = 55"), QStringLiteral("003-000 = 10000"),
                                              QStringLiteral("004-000 = 0"), QStringLiteral("008-000 = 09012026"),
                                              QStringLiteral("033-000 = 001")})
                                     .join(u'|'));
}

TEST_F(TrocaArquivos, WaitEventCountsDownThenUpAndEndsEachWaitWithMinusOne)
{
    GerenteTEFFalso &g = gerenteNoProcesso();
    tef->Inicializar(gpTefDial);
    g.voltasSts = 3;
    g.voltasResp = 3;
    tef->SetEsperaSleep(500);
    QList<int> segundos;
    QStringList arquivos;
    tef->OnAguardaResp = [&](const QString &arquivo, int s, bool &) {
        segundos.append(s);
        arquivos.append(QFileInfo(arquivo).fileName());
    };
    EXPECT_TRUE(gp->ADM());
    // The waits, each ended by -1: status of the ATV, status of the ADM,
    // its response, then the ATV and the status of the receipt's CNF.
    QList<QList<int>> esperas(1);
    QStringList arquivoDaEspera;
    for (int i = 0; i < segundos.size(); ++i) {
        if (segundos[i] == -1) {
            arquivoDaEspera.append(arquivos[i]);
            esperas.append(QList<int>());
        } else {
            esperas.last().append(segundos[i]);
        }
    }
    ASSERT_EQ(esperas.size(), 6);  // five waits and nothing after the last -1
    EXPECT_TRUE(esperas.last().isEmpty());
    EXPECT_EQ(arquivoDaEspera, (QStringList{"intpos.sts", "intpos.sts", "intpos.001", "intpos.sts", "intpos.sts"}));
    for (int e : {0, 1, 2}) {
        SCOPED_TRACE(e);
        const QList<int> &w = esperas[e];
        ASSERT_GE(w.size(), 3);
        for (int i = 1; i < w.size(); ++i) {
            if (e == 2)
                EXPECT_GE(w[i], w[i - 1]);
            else
                EXPECT_LE(w[i], w[i - 1]);
        }
        EXPECT_NE(w.first(), w.last());
    }
    // The administrative receipt went to a management report.
    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("via trGerencial 1 RELATORIO ADM")));
}

TEST_F(TrocaArquivos, RefusalsOfTheBaseCarryTheirTexts)
{
    try {
        gp->ATV();
        FAIL();
    } catch (const ERURoTEFDGPNaoInicializado &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Gerenciador Padrão: TEFTeste não foi inicializado"));
    }
    gerenteNoProcesso();
    tef->Inicializar(gpTefDial);
    bool tentou = false;
    tef->OnAguardaResp = [&](const QString &, int s, bool &) {
        if (s < 0 || tentou)
            return;
        tentou = true;
        try {
            gp->CNF(QString(), QString(), QString());
            ADD_FAILURE() << "a second request was started";
        } catch (const ERURoTEFDErro &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Requisição anterior não concluida"));
        }
    };
    gp->ATV();
    EXPECT_TRUE(tentou);
    tef->OnAguardaResp = {};

    gp->SetGPExeName(QString());
    try {
        gp->AtivarGP();
        FAIL();
    } catch (const ERURoTEFDErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nome do executável do Gerenciador Padrão não definido"));
    }
}

TEST_F(TrocaArquivos, CancellationNoticeListsOnlyWhatIsKnown)
{
    gerenteNoProcesso();
    tef->Inicializar(gpTefDial);
    gp->NCN(QString(), QString(), QString());
    gp->NCN(QStringLiteral("REDE"), QStringLiteral("77"), QStringLiteral("F"), Decimal::fromString(u"12.5"));
    EXPECT_EQ(ecf.mensagens, (QStringList{QStringLiteral("opmOK: Última Transação TEF foi cancelada"),
                                          QStringLiteral("opmOK: Última Transação TEF foi cancelada\r\n\r\nRede: "
                                                         "REDE\r\nNSU: 77\r\nValor: 12,50")}));
}

// A reply left in the folder by a request of this desk is deleted at start
// when it says it was cancelled and undone otherwise; a reply to a request
// this desk never drew is another desk's card: the start refuses, naming it,
// with nothing sent and nothing deleted.
TEST_F(TrocaArquivos, StartSettlesOnlyALeftoverResponseOfItsOwnRequest)
{
    struct Caso
    {
        const char *status;
        bool propria;
        QStringList enviados;  // besides ATV
        bool fica;
    };
    const Caso casos[] = {
        {"ff", true, {}, false},
        {"101", true, {}, false},
        {"0", true, {QStringLiteral("NCN NSU77")}, false},
        {"0", false, {}, true},
        {"ff", false, {}, true},
    };
    GerenteTEFFalso &g = gerenteNoProcesso();
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.status) + (c.propria ? " own" : " another desk's"));
        const ArquivosTEFTeste a(pasta.path());
        // The desk's requests before it stopped.
        gp->Inicializar();
        gp->DesInicializar();
        const int id = c.propria ? gp->IDSeq : gp->IDSeq + 1000;
        TRURoTEFArquivo sobra;
        sobra.GravaInformacao(0, 0, QStringLiteral("CRT"));
        sobra.GravaInformacao(1, 0, QString::number(id));
        sobra.GravaInformacao(3, 0, QStringLiteral("10000"));
        sobra.GravaInformacao(9, 0, QString::fromLatin1(c.status));
        sobra.GravaInformacao(10, 0, QStringLiteral("REDE"));
        sobra.GravaInformacao(12, 0, QStringLiteral("NSU77"));
        sobra.GravaInformacao(999, 999, QStringLiteral("0"));
        sobra.GravarArquivo(a.ArqResp);
        g.requisicoes.clear();
        const QString recusa = kv::test::MensagemDe([&] { gp->Inicializar(); });
        EXPECT_EQ(recusa, c.propria ? QStringLiteral("(nada)")
                                    : QStringLiteral("A pasta de troca de arquivos do TEF guarda uma resposta que não "
                                                     "é deste caixa:\r\n") +
                                          a.ArqResp +
                                          QStringLiteral("\r\nCRT nº %1, Rede: REDE, NSU: NSU77, Valor: 100,00\r\nEla não "
                                                         "foi desfeita, confirmada nem apagada: é do caixa que fez a "
                                                         "transação.")
                                              .arg(id));
        EXPECT_EQ(gp->Inicializado(), c.propria);
        QStringList enviados;
        for (const QString &r : g.requisicoes)
            if (!r.startsWith(QStringLiteral("ATV")))
                enviados.append(r.section(u' ', 0, 0) + u' ' + r.section(u' ', 2, 2));
        EXPECT_EQ(enviados, c.enviados);
        EXPECT_EQ(QFileInfo::exists(a.ArqResp), c.fica);
        gp->DesInicializar();
        QFile::remove(a.ArqResp);
    }
}

TEST_F(TrocaArquivos, LogLinesCarryTheTimeAndAnUnwritableLogFailsNothing)
{
    gerenteNoProcesso();
    tef->SetArqLOG(pasta.filePath(QStringLiteral("tef.log")));
    tef->Inicializar(gpTefDial);
    const QStringList linhas = linhasDe(pasta.filePath(QStringLiteral("tef.log")));
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas.first(), QStringLiteral("-- 10/01 10:00:00:000 - TEFTeste Inicializado"));

    gp->ArqLOG = pasta.filePath(QStringLiteral("nao/existe/tef.log"));
    tef->OnGravarLog = [](TRURoTEFDTipo, const QString &, bool &) { throw ERURoTEFDErro(QStringLiteral("x")); };
    EXPECT_NO_THROW(gp->ATV());
}

TEST_F(TrocaArquivos, FilesCaughtHalfWrittenAreReadAgainUntilWholeAndTheStatesAreSignalled)
{
    GerenteTEFFalso &g = gerenteNoProcesso();
    tef->SetArqLOG(pasta.filePath(QStringLiteral("tef.log")));
    tef->Inicializar(gpTefDial);
    // Every status and response is first found with the right header and
    // identification but no trailer yet.
    g.duasEtapas = true;
    // A reply lost for good would be waited for forever.
    tef->OnAguardaResp = [](const QString &, int segundos, bool &interromper) { interromper = segundos > 60; };
    QList<int> estados;
    tef->OnMudaEstadoReq = [&](TRURoTEFDReqEstado e) { estados.append(e); };
    EXPECT_TRUE(gp->CRT(Decimal(100), QStringLiteral("01"), QStringLiteral("000321")));

    // The card was approved once, paid once and confirmed once.
    EXPECT_EQ(comandos(g), (QStringList{QStringLiteral("CRT"), QStringLiteral("CNF")}));
    EXPECT_EQ(ecf.chamadas.filter(QStringLiteral("pagamento")), QStringList{QStringLiteral("pagamento 01 100,00")});
    EXPECT_TRUE(gp->ArquivosBackup().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(gp->ArqResp()));
    const QString log = linhasDe(pasta.filePath(QStringLiteral("tef.log"))).join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("LerRespostaRequisicao: CRT, Incompleto: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("FinalizarRequisicao: CRT, Incompleto: ")));
    EXPECT_FALSE(log.contains(QStringLiteral("Arquivo inválido desprezado")));
    // Each request goes through the five states (the liveness check first).
    ASSERT_GE(estados.size(), 5);
    EXPECT_EQ(estados.mid(0, 5), (QList<int>{reqIniciando, reqCriandoArquivo, reqAguardandoResposta,
                                             reqConferindoResposta, reqFinalizada}));
}

TEST_F(TrocaArquivos, ASecondDeskWaitsWhileTheFirstHasAPendingCardWhichEndsConfirmed)
{
    GerenteTEFFalso &g = gerenteNoProcesso();
    const int primeiraIdentificacao = gp->IDSeq;
    tef->Inicializar(gpTefDial);
    tef->SetAutoFinalizarCupom(false);
    ASSERT_TRUE(gp->CRT(Decimal(100), QStringLiteral("01"), QStringLiteral("000321")));

    // A second desk on the same folder, made at the same second.
    const std::unique_ptr<OutroCaixa> segundo = outroCaixa();
    TRURoTEFD *outro = segundo->tef.get();
    outro->Gerenciador(gpTefDial)->IDSeq = primeiraIdentificacao;
    const QString emUso = QStringLiteral("A pasta de troca de arquivos do TEF está em uso por outro caixa:\r\n") +
                          QFileInfo(gp->ArqResp()).absolutePath() +
                          QStringLiteral("\r\n(estação %1, processo %2)")
                              .arg(QSysInfo::machineHostName())
                              .arg(QCoreApplication::applicationPid());
    EXPECT_EQ(kv::test::MensagemDe([&] { outro->Inicializar(gpTefDial); }), emUso);
    EXPECT_FALSE(outro->Inicializado(gpTefDial));
    // The first desk's card is untouched: nothing was sent for it, its
    // response and backup are still there.
    EXPECT_EQ(g.requisicoes.filter(QRegularExpression(QStringLiteral("^(CRT|CNF|NCN|CNC) "))).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(gp->ArqResp()));
    EXPECT_EQ(gp->ArquivosBackup().size(), 1);

    tef->FinalizarCupom(false);
    EXPECT_TRUE(tef->ImprimirTransacoesPendentes());
    EXPECT_EQ(comandos(g), (QStringList{QStringLiteral("CRT"), QStringLiteral("CNF")}));

    // The folder is free again: the second desk starts and its
    // identifications go on after the first desk's.
    const int antes = static_cast<int>(g.requisicoes.size());
    outro->Inicializar(gpTefDial);
    EXPECT_TRUE(outro->Inicializado(gpTefDial));
    EXPECT_EQ(identificacoes(g).size(), g.requisicoes.size()) << g.requisicoes.join(u',').toStdString();

    // Now the second desk has a pending card: the first, idle, may not send.
    outro->SetAutoFinalizarCupom(false);
    TRURoTEFDClass *gpOutro = outro->Gerenciador(gpTefDial);
    ASSERT_TRUE(gpOutro->CRT(Decimal(100), QStringLiteral("01"), QStringLiteral("000322")));
    EXPECT_EQ(kv::test::MensagemDe([&] { gp->ATV(); }), emUso);
    EXPECT_EQ(g.requisicoes.size(), antes + 3);  // the second desk's ATV, its CRT's ATV and the CRT
    EXPECT_TRUE(QFileInfo::exists(gpOutro->ArqResp()));
}

// The lock file taken away while a desk holds the folder with an approved
// card not yet confirmed: a second desk started before the holder's next
// request, and again after it, is refused naming the folder, sends nothing
// and deletes nothing; the holder confirms its card once, and no
// identification drawn on the folder repeats.
TEST_F(TrocaArquivos, ALockFileRemovedUnderAPendingCardStillKeepsASecondDeskOut)
{
    GerenteTEFFalso &g = gerenteNoProcesso();
    const int primeiraIdentificacao = gp->IDSeq;
    tef->Inicializar(gpTefDial);
    tef->SetAutoFinalizarCupom(false);
    ASSERT_TRUE(gp->CRT(Decimal(100), QStringLiteral("01"), QStringLiteral("000321")));
    ASSERT_TRUE(QFile::remove(kv::TravaPastaTEF::ArquivoDaPasta(gp->PastaTroca())));

    // A second desk made at the same second.
    const std::unique_ptr<OutroCaixa> segundo = outroCaixa();
    TRURoTEFD *outro = segundo->tef.get();
    outro->Gerenciador(gpTefDial)->IDSeq = primeiraIdentificacao;
    const QString emUso = QStringLiteral("A pasta de troca de arquivos do TEF está em uso por outro caixa:\r\n") +
                          QFileInfo(gp->ArqResp()).absolutePath();
    // Until the holder's next request no lock file says who holds it.
    EXPECT_EQ(kv::test::MensagemDe([&] { outro->Inicializar(gpTefDial); }), emUso);
    gp->ATV();
    EXPECT_EQ(kv::test::MensagemDe([&] { outro->Inicializar(gpTefDial); }),
              emUso + QStringLiteral("\r\n(estação %1, processo %2)")
                          .arg(QSysInfo::machineHostName())
                          .arg(QCoreApplication::applicationPid()));
    EXPECT_FALSE(outro->Inicializado(gpTefDial));
    EXPECT_TRUE(segundo->ecf.mensagens.isEmpty()) << segundo->ecf.mensagens.join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(gp->ArqResp()));
    EXPECT_EQ(gp->ArquivosBackup().size(), 1);

    tef->FinalizarCupom(false);
    EXPECT_TRUE(tef->ImprimirTransacoesPendentes());
    EXPECT_EQ(comandos(g), (QStringList{QStringLiteral("CRT"), QStringLiteral("CNF")}));

    // The folder free, the second desk starts after the first desk's
    // identifications.
    outro->Inicializar(gpTefDial);
    EXPECT_TRUE(outro->Inicializado(gpTefDial));
    EXPECT_EQ(identificacoes(g).size(), g.requisicoes.size()) << g.requisicoes.join(u',').toStdString();
}

TEST_F(TrocaArquivos, AWaitHandlerThatRaisesEndsTheWaitAndTheNextRequestRuns)
{
    gerenteNoProcesso();
    tef->Inicializar(gpTefDial);
    bool fim = false;
    tef->OnAguardaResp = [&](const QString &, int s, bool &) {
        if (s < 0) {
            fim = true;
            throw ERURoTEFDErro(QStringLiteral("de novo"));
        }
        throw ERURoTEFDErro(QStringLiteral("operador desistiu"));
    };
    try {
        gp->ATV();
        FAIL();
    } catch (const ERURoTEFDErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("operador desistiu"));
    }
    EXPECT_TRUE(fim);
    EXPECT_FALSE(gp->AguardandoResposta());
    tef->OnAguardaResp = {};
    EXPECT_NO_THROW(gp->ATV());
}

// --- The manager as a process of its own ---------------------------------------

class ProcessoGerente
{
public:
    ProcessoGerente(const QString &pasta, const QString &modo, const QString &registro)
    {
        const QString pronto = QDir(pasta).filePath(QStringLiteral("gerente.pronto"));
        QFile::remove(pronto);
        m_processo.start(QStringLiteral(KV_GERENTE_FALSO), {pasta, modo, registro});
        m_processo.waitForStarted(5000);
        // A loaded machine may take a while to start a program.
        QElapsedTimer espera;
        espera.start();
        while (!QFileInfo::exists(pronto) && espera.elapsed() < 20000)
            QThread::msleep(10);
    }
    ~ProcessoGerente()
    {
        m_processo.kill();
        m_processo.waitForFinished(5000);
    }

private:
    QProcess m_processo;
};

class TrocaArquivosProcesso : public TrocaArquivos
{
protected:
    void SetUp() override
    {
        TrocaArquivos::SetUp();
        // Each pause of the component sleeps a tenth of its time for real,
        // so the other process has its turn.
        relogio.realPorMil = 200;
        registro = pasta.filePath(QStringLiteral("registro.txt"));
    }
    QStringList recebidas() const { return linhasDe(registro).join(u'\n').split(u'\n', Qt::SkipEmptyParts); }
    QString registro;
};

TEST_F(TrocaArquivosProcesso, AnApprovedCardPaymentRunsEndToEnd)
{
    ProcessoGerente processo(pasta.path(), QStringLiteral("normal"), registro);
    tef->Inicializar(gpTefDial);
    EXPECT_TRUE(gp->CRT(Decimal(100), QStringLiteral("01"), QStringLiteral("000321")));
    QStringList cabecalhos;
    for (const QString &l : recebidas())
        cabecalhos.append(l.section(u' ', 0, 0));
    cabecalhos.removeAll(QStringLiteral("ATV"));
    EXPECT_EQ(cabecalhos, (QStringList{QStringLiteral("CRT"), QStringLiteral("CNF")}));
    EXPECT_EQ(ecf.chamadas.first(), QStringLiteral("opeSubTotalizaCupom"));
    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("pagamento 01 100,00")));
    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("vinculado 000321 01 100,00")));
    EXPECT_EQ(ecf.estado, QLatin1Char('L'));
    EXPECT_TRUE(gp->ArquivosBackup().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ArquivosTEFTeste(pasta.path()).ArqResp));
}

TEST_F(TrocaArquivosProcesso, WithoutAManagerActivationFailsOrStartsItOnce)
{
    gp->AutoAtivarGP = false;
    EXPECT_THROW(tef->Inicializar(gpTefDial), ERURoTEFDGPNaoResponde);
    EXPECT_GE(relogio.dormidoMs, 7000);
    EXPECT_FALSE(gp->Inicializado());

    std::unique_ptr<ProcessoGerente> iniciado;
    QStringList inicios;
    kv::IniciaProcessoHook = [&](const QString &caminho, const QStringList &) {
        inicios.append(caminho);
        iniciado = std::make_unique<ProcessoGerente>(pasta.path(), QStringLiteral("normal"), registro);
    };
    gp->AutoAtivarGP = true;
    gp->EsperaSTS = 30;
    tef->Inicializar(gpTefDial);
    EXPECT_EQ(inicios, QStringList{QStringLiteral("gerente-teste")});
    EXPECT_TRUE(ecf.mensagens.contains(
        QStringLiteral("opmOK: O Gerenciador Padrão não está ativo e será ativado automaticamente!")));
    // The ATV left unanswered and the second one, both answered now.
    EXPECT_TRUE(gp->Inicializado());
    ASSERT_FALSE(recebidas().isEmpty());
    for (const QString &r : recebidas())
        EXPECT_TRUE(r.startsWith(QStringLiteral("ATV "))) << r.toStdString();
}

TEST_F(TrocaArquivosProcesso, AStatusOfAnotherRequestIsRefusedAndLeavesNoResponse)
{
    ProcessoGerente processo(pasta.path(), QStringLiteral("id-errado"), registro);
    gp->AutoAtivarGP = false;
    try {
        tef->Inicializar(gpTefDial);
        FAIL();
    } catch (const ERURoTEFDSTSInvalido &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Falha na comunicação com o Gereciador Padrão: TEFTeste"));
    }
    const ArquivosTEFTeste a(pasta.path());
    EXPECT_FALSE(QFileInfo::exists(a.ArqResp));
    EXPECT_FALSE(QFileInfo::exists(a.ArqSTS));
}

TEST_F(TrocaArquivosProcesso, AStaleResponseIsDeletedAndTheRightOneTaken)
{
    ProcessoGerente processo(pasta.path(), QStringLiteral("resposta-velha"), registro);
    tef->SetArqLOG(pasta.filePath(QStringLiteral("tef.log")));
    tef->Inicializar(gpTefDial);
    EXPECT_TRUE(gp->ADM());
    EXPECT_TRUE(linhasDe(pasta.filePath(QStringLiteral("tef.log"))).join(u'\n').contains(
        QStringLiteral("Arquivo inválido desprezado")));
    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("via trGerencial 1 RELATORIO ADM")));
}

} // namespace
