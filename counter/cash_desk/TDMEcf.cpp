/*
 * Wraps a fiscal printer and a TEF client for the counter receipt. The constructor sets fixed
 * defaults and points every TEF event at a method here. Those methods turn TEF requests into
 * printer commands, answer TEF questions about the printer's state, and report to the observer
 * through log, HabilitarTela, TrazerParaFrente and the printer's state and paper-roll events. The
 * printer's model, port and speed are read from the workstation settings, but applied only when
 * AtivaECF runs. CancelarEspera is shared between AguardaResp, which hands it to the client as the
 * interrupt flag, and MudaEstadoReq, which clears it at each request state change.
 */
#include "counter/cash_desk/TDMEcf.h"

#include "core/Documentos.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/PastaPrograma.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "counter/cash_desk/DialogosTEF.h"
#include "counter/tef/PastasTEF.h"
#include "counter/tef/TRURoTEFDBanese.h"
#include "counter/tef/TRURoTEFDResp.h"
#include "counter/tef/TRURoTEFDTicketCar.h"
#include "counter/tef/TRURoTEFDVeSPague.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/CupomNota.h"
#include "ecf/component/FormaPagamentoCobranca.h"
#include "ecf/base/RegistrosECF.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/device/TRURoDevice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QThread>

namespace {

// The exchange files of the file-based providers as the counter installs
// their managers: temporary and final request, status and response, and
// the manager program (none for Banese).
struct ArquivosProvedorTEF {
    // The provider type is the key Gerenciador is asked for. The five paths are handed, in this
    // order, to the manager's temp, request, status, response and program setters.
    TRURoTEFDTipo tipo;
    const char *temporario, *requisicao, *status, *resposta, *programa;
};

// Exactly one entry has no program. It is taken by the TRURoTEFDBanese branch, which never sets a
// program name.
const ArquivosProvedorTEF kArquivosTEF[] = {
    {gpTefDial, R"(C:\TEF_DIAL\req\intpos.tmp)", R"(C:\TEF_DIAL\req\intpos.001)", R"(C:\TEF_DIAL\resp\intpos.sts)",
     R"(C:\TEF_DIAL\resp\intpos.001)", R"(C:\TEF_DIAL\tef_dial.exe)"},
    {gpTefDisc, R"(C:\TEF_Disc\req\intpos.tmp)", R"(C:\TEF_Disc\req\intpos.001)", R"(C:\TEF_Disc\resp\intpos.sts)",
     R"(C:\TEF_Disc\resp\intpos.001)", R"(C:\TEF_Disc\tef_Disc.exe)"},
    {gpHiperTef, R"(c:\HiperTEF\req\IntPos.tmp)", R"(C:\HiperTEF\req\IntPos.001)", R"(C:\HiperTEF\resp\IntPos.sts)",
     R"(C:\HiperTEF\resp\IntPos.001)", R"(C:\HiperTEF\HiperTEF.exe)"},
    {gpTefGpu, R"(C:\TEF_GPU\req\intpos.tmp)", R"(C:\TEF_GPU\req\intpos.001)", R"(C:\TEF_GPU\resp\intpos.sts)",
     R"(C:\TEF_GPU\resp\intpos.001)", R"(C:\TEF_GPU\GPU.exe)"},
    {gpBanese, R"(C:\bcard\req\pergunta.tmp)", R"(C:\bcard\req\pergunta.txt)", R"(C:\bcard\resp\status.txt)",
     R"(C:\bcard\resp\resposta.txt)", nullptr},
    {gpTefAuttar, R"(C:\Auttar_TefIP\req\intpos.tmp)", R"(C:\Auttar_TefIP\req\intpos.001)",
     R"(C:\Auttar_TefIP\resp\intpos.sts)", R"(C:\Auttar_TefIP\resp\intpos.001)",
     R"(C:\Arquivos de programas\Auttar\IntegradorTEF-IP.exe)"},
    {gpGoodCard, R"(C:\good\gettemp.dat)", R"(C:\good\getreq.dat)", R"(C:\good\getstat.dat)",
     R"(C:\good\getresp.dat)", R"(C:\good\GETGoodMed.exe)"},
    {gpFoxWin, R"(C:\FwTEF\req\intpos.tmp)", R"(C:\FwTEF\req\intpos.001)", R"(C:\FwTEF\rsp\intpos.sts)",
     R"(C:\FwTEF\rsp\intpos.001)", R"(C:\FwTEF\bin\FwTEF.exe)"},
    {gpPetrocard, R"(C:\CardTech\req\intpos.tmp)", R"(C:\CardTech\req\intpos.001)",
     R"(C:\CardTech\resp\intpos.sts)", R"(C:\CardTech\resp\intpos.001)", R"(C:\CardTech\sac.exe)"},
    {gpCrediShop, R"(C:\tef_cshp\req\intpos.tmp)", R"(C:\tef_cshp\req\intpos.001)",
     R"(C:\tef_cshp\resp\intpos.sts)", R"(C:\tef_cshp\resp\intpos.001)", R"(C:\tef_cshp\vpos_tef.exe)"},
    {gpTicketCar, R"(C:\TCS\TX\INTTCS.tmp)", R"(C:\TCS\TX\INTTCS.001)", R"(C:\TCS\RX\INTTCS.RET)",
     R"(C:\TCS\RX\INTTCS.001)", R"(C:\TCS\tcs.exe)"},
};

// The file-based providers given their files; a provider this build does
// not have is left alone.
void configuraArquivosTEF(TRURoTEFD &tef)
{
    for (const ArquivosProvedorTEF &a : kArquivosTEF) {
        TRURoTEFDClass *gp = nullptr;
        try {
            // Gerenciador raises for a type this client lacks. The entry is then skipped, and the
            // other providers are still configured.
            gp = tef.Gerenciador(a.tipo);
        } catch (const std::exception &) {
            continue;
        }
        // This manager also gets two backup response files and no program name, then skips the
        // common setters.
        if (auto *banese = dynamic_cast<TRURoTEFDBanese *>(gp)) {
            banese->SetArqTemp(kv::CaminhoTEF(a.temporario));
            banese->SetArqReq(kv::CaminhoTEF(a.requisicao));
            banese->SetArqSTS(kv::CaminhoTEF(a.status));
            banese->SetArqResp(kv::CaminhoTEF(a.resposta));
            banese->SetArqRespBkp(kv::CaminhoTEF(R"(C:\bcard\resposta.txt)"));
            banese->SetArqRespMovBkp(kv::CaminhoTEF(R"(C:\bcard\copiamovimento.txt)"));
            continue;
        }
        gp->SetArqTemp(kv::CaminhoTEF(a.temporario));
        gp->SetArqReq(kv::CaminhoTEF(a.requisicao));
        gp->SetArqSTS(kv::CaminhoTEF(a.status));
        gp->SetArqResp(kv::CaminhoTEF(a.resposta));
        // The null check keeps a missing program from reaching CaminhoTEF. It gives an empty name
        // instead.
        gp->SetGPExeName(a.programa ? kv::CaminhoTEF(a.programa) : QString());
        if (auto *ticket = dynamic_cast<TRURoTEFDTicketCar *>(gp)) {
            // For the TRURoTEFDTicketCar manager, store and register numbers are zeroed, and price
            // updating is switched off after the common paths.
            ticket->NumLoja = 0;
            ticket->NumCaixa = 0;
            ticket->AtualizaPrecos = false;
        }
    }
}

// The V&SPague client service of this machine, on its port, with no pending
// transactions and the service's transaction names.
void configuraVeSPague(TRURoTEFD &tef)
{
    TRURoTEFDVeSPague *vsp = nullptr;
    try {
        // Either a throw or a null return leaves the client untouched.
        vsp = tef.TEFVeSPague();
    } catch (const std::exception &) {
        return;
    }
    if (!vsp)
        return;
    // The service is addressed by this machine's host name and a fixed port.
    vsp->EnderecoIP = QHostInfo::localHostName();
    vsp->Porta = QStringLiteral("60906");
    vsp->TemPendencias = false;
    vsp->TransacaoCRT = QStringLiteral("Cartao Vender");
    vsp->TransacaoCHQ = QStringLiteral("Cheque Consultar");
    vsp->TransacaoCNC = QStringLiteral("Administracao Cancelar");
    vsp->TransacaoReImpressao = QStringLiteral("Administracao Reimprimir");
    vsp->TransacaoPendente = QStringLiteral("Administracao Pendente");
}

// A function-local static, created on first use, is the single value that PastaTrabalhoCaixa reads
// and DefinePastaTrabalhoCaixa writes.
QString &pastaDefinida()
{
    static QString pasta;
    return pasta;
}

// The names are indexed by the enum's value, so their order must follow the enum's order.
const char *const kOperacoesECF[] = {"opeAbreGerencial", "opeFechaCupom",     "opeSubTotalizaCupom",
                                     "opeFechaGerencial", "opeFechaVinculado", "opeCancelaCupom",
                                     "opeImprimePagamentos", "opePulaLinhas"};
const char *const kEstadosReq[] = {"reqNenhum", "reqIniciando", "reqCriandoArquivo", "reqAguardandoResposta",
                                   "reqConferindoResposta", "reqFinalizada"};
const char *const kEstadosResp[] = {"respNenhum", "respAguardandoResposta", "respProcessando", "respConcluida"};

template <std::size_t N>
QString nomeEnum(const char *const (&nomes)[N], int valor)
{
    // A value outside the table prints as its number. With eight operation names, 9 prints "9".
    return valor >= 0 && std::size_t(valor) < N ? QString::fromLatin1(nomes[valor]) : QString::number(valor);
}

QString valor2(const kv::Decimal &v)
{
    return v.format(u"0.00");
}

bool emVendaOuPagamento(TRURoECFEstado e)
{
    return e == estVenda || e == estPagamento;
}

} // namespace

namespace kv {

QString PastaTrabalhoCaixa()
{
    // A copy is made, so the slash added below never changes the stored folder. "C:/caixa" returns
    // "C:/caixa/", and an unset folder returns PastaPrograma().
    QString pasta = pastaDefinida();
    if (pasta.isEmpty())
        return PastaPrograma();
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta;
}

void DefinePastaTrabalhoCaixa(const QString &pasta)
{
    // The constructor reads the folder once for the printer and TEF logs and the TEF backup path,
    // so this must be called before a TDMEcf is built for those files to land in the folder.
    pastaDefinida() = pasta;
}

} // namespace kv

bool EhCartao(const QString &tipoDocumento)
{
    // The match is exact, so callers trim first, as DocumentoCartao does.
    return tipoDocumento == QLatin1String("CCR") || tipoDocumento == QLatin1String("CDB");
}

TDMEcf::TDMEcf() : RURoECF1(std::make_unique<TRURoECF>()), RURoTEFD1(std::make_unique<TRURoTEFD>())
{
    // The wait keeps the event loop running, in slices of at most 50 ms with 10 ms sleeps, so the
    // window keeps painting while the printer or the client works. 15 calls of 200 ms add up to
    // about three seconds.
    Espera = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    };

    // The printer as the counter uses it.
    TRURoECF &ecf = *RURoECF1;
    // These printer settings are defaults. AtivaECF later replaces the model, port, speed and
    // command interval with the workstation's.
    ecf.SetModelo(ecfBematech);
    ecf.SetPorta(QStringLiteral("COM1"));
    ecf.SetTimeOut(6);
    TRURoECFClass &drv = ecf.Driver();
    drv.IntervaloAposComando = 50;
    drv.ExibeMensagem = false;
    drv.BloqueiaMouseTeclado = false;
    drv.PaginaDeCodigo = 850;
    drv.ArqLOG = kv::PastaTrabalhoCaixa() + QStringLiteral("erro.txt");
    ecf.Device()->SetHandShake(hsRTS_CTS);
    ecf.Device()->SetHardFlow(true);
    ecf.ConfigBarras.MostrarCodigo = true;
    ecf.ConfigBarras.LarguraLinha = 3;
    ecf.ConfigBarras.Altura = 10;
    // Both printer events reach the observer only when one is set. Before that they are dropped.
    ecf.OnChangeEstado = [this](TRURoECFEstado anterior, TRURoECFEstado atual) {
        if (m_observador)
            m_observador->MudouEstado(anterior, atual);
    };
    ecf.OnBobinaAdicionaLinhas = [this](const QString &, const QString &) {
        if (m_observador)
            m_observador->AtualizarBobina();
    };
    // After these commands the state is read again, which reports a change.
    const auto leEstado = [this] { RURoECF1->Estado(); };
    ecf.OnDepoisAbreCupom = [leEstado](const QString &, const QString &, const QString &) { leEstado(); };
    ecf.OnDepoisSubtotalizaCupom = [leEstado](const kv::Decimal &, const QString &) { leEstado(); };
    ecf.OnDepoisFechaCupom = [leEstado](const QString &, int) { leEstado(); };
    ecf.OnDepoisCancelaCupom = [leEstado](TRURoECF *) { leEstado(); };
    ecf.OnDepoisAbreNaoFiscal = [leEstado](const QString &, const QString &, const QString &) { leEstado(); };
    ecf.OnDepoisAbreCupomVinculado = [leEstado](TRURoECF *) { leEstado(); };

    // The TEF client.
    TRURoTEFD &tef = *RURoTEFD1;
    tef.Identificacao.NomeAplicacao = QStringLiteral("Kelvora");
    tef.Identificacao.SoftwareHouse = QStringLiteral("Norvix");
    tef.SetMultiplosCartoes(true);
    tef.SetEsperaSTS(7);
    tef.SetPathBackup(kv::PastaTrabalhoCaixa());
    tef.SetArqLOG(kv::PastaTrabalhoCaixa() + QStringLiteral("logtef.txt"));
    // The client's log file is copied into each manager, so every provider writes to the same
    // file.
    for (const auto &gp : tef.TEFList())
        gp->ArqLOG = tef.ArqLOG();
    tef.CHQEmGerencial = true;
    configuraArquivosTEF(tef);
    configuraVeSPague(tef);
    tef.OnAguardaResp = [this](const QString &a, int s, bool &i) { AguardaResp(a, s, i); };
    tef.OnExibeMsg = [this](TRURoTEFDOperacaoMensagem o, const QString &m, int &r) { ExibeMsg(o, m, r); };
    tef.OnBloqueiaMouseTeclado = [this](bool b, bool &t) { BloqueiaMouseTeclado(b, t); };
    tef.OnRestauraFocoAplicacao = [this](bool &t) { RestauraFocoAplicacao(t); };
    tef.OnComandaECF = [this](TRURoTEFDOperacaoECF o, TRURoTEFDResp *r, int &ret) { ComandaECF(o, r, ret); };
    tef.OnComandaECFSubtotaliza = [this](const kv::Decimal &d, int &ret) { ComandaECFSubtotaliza(d, ret); };
    tef.OnComandaECFPagamento = [this](const QString &i, const kv::Decimal &v, int &ret) {
        ComandaECFPagamento(i, v, ret);
    };
    tef.OnComandaECFAbreVinculado = [this](const QString &c, const QString &i, const kv::Decimal &v, int &ret) {
        ComandaECFAbreVinculado(c, i, v, ret);
    };
    tef.OnComandaECFImprimeVia = [this](TRURoTEFDTipoRelatorio t, int via, const QStringList &img, int &ret) {
        ComandaECFImprimeVia(t, via, img, ret);
    };
    tef.OnInfoECF = [this](TRURoTEFDInfoECF o, QString &ret) { InfoECF(o, ret); };
    tef.OnAntesFinalizarRequisicao = [this](TRURoTEFDReq *r) { AntesFinalizarRequisicao(r); };
    tef.OnAntesCancelarTransacao = [this](TRURoTEFDResp *r) { AntesCancelarTransacao(r); };
    tef.OnDepoisConfirmarTransacoes = [this](TRURoTEFDRespostasPendentes *r) { DepoisConfirmarTransacoes(r); };
    tef.OnDepoisCancelarTransacoes = [this](TRURoTEFDRespostasPendentes *r) { DepoisCancelarTransacoes(r); };
    tef.OnMudaEstadoReq = [this](TRURoTEFDReqEstado e) { MudaEstadoReq(e); };
    tef.OnMudaEstadoResp = [this](TRURoTEFDRespEstado e) { MudaEstadoResp(e); };
    // The menu and field events are wired only when a cliSiTef manager exists in this client.
    if (TRURoTEFDCliSiTef *sitef = cliSiTef()) {
        sitef->OnExibeMenu = [this](const QString &t, const QStringList &o, int &i, bool &v) {
            CliSiTefExibeMenu(t, o, i, v);
        };
        sitef->OnObtemCampo = [this](const QString &t, int mi, int ma, int tc, TRURoTEFDCliSiTefOperacaoCampo op,
                                     QString &r, bool &d, bool &v) { CliSiTefObtemCampo(t, mi, ma, tc, op, r, d, v); };
    }

    // The workstation's printer.
    EcfPorta = LeRegistro(QStringLiteral("ecf_porta"));
    bool ok = false;
    // A missing or non-numeric printer type becomes 0, which AtivaECF maps to the first of its two
    // models.
    EcfTipo = LeRegistro(QStringLiteral("ecf_tipo")).trimmed().toInt(&ok);
    if (!ok)
        EcfTipo = 0;
    EcfVelocidade = LeRegistro(QStringLiteral("ecf_velocidade"));
    NomeRodape = LeRegistro(QStringLiteral("ecf_rodape_nome"));
    if (NomeRodape.isEmpty())
        NomeRodape = QStringLiteral("Kelvora");
    SiteRodape = LeRegistro(QStringLiteral("ecf_rodape_site"));
}

TDMEcf::~TDMEcf() = default;

QString TDMEcf::MensagemRodape() const
{
    // Name alone, or "name|site" when a site is set.
    return SiteRodape.isEmpty() ? NomeRodape : NomeRodape + u'|' + SiteRodape;
}

TRURoTEFDCliSiTef *TDMEcf::cliSiTef() const
{
    try {
        // Both a throwing Gerenciador and a manager of another class give null, so every caller
        // checks the result.
        return dynamic_cast<TRURoTEFDCliSiTef *>(RURoTEFD1->Gerenciador(gpCliSiTef));
    } catch (const std::exception &) {
        return nullptr;
    }
}

void TDMEcf::log(const QString &texto)
{
    if (m_observador)
        m_observador->AdicionarLogTEF(texto);
}

// Turns a command into the return code the TEF events expect: 1 when it completes, 0 when it
// raises a std::exception, whose message is logged. Other exception types still propagate.
int TDMEcf::comandoTEF(const std::function<void()> &comando)
{
    try {
        comando();
        return 1;
    } catch (const std::exception &e) {
        log(QStringLiteral("Erro: ") + MensagemDeECF(e));
        return 0;
    }
}

void TDMEcf::AtivaECF()
{
    TRURoECF &ecf = *RURoECF1;
    // Only types 0 and 1 choose a model. Any other number keeps the model set before.
    if (EcfTipo == 0)
        ecf.SetModelo(ecfDaruma);
    else if (EcfTipo == 1)
        ecf.SetModelo(ecfBematech);
    ecf.SetPorta(EcfPorta);
    bool ok = false;
    const int baud = EcfVelocidade.trimmed().toInt(&ok);
    // A speed that is not a number gives a baud rate of 0.
    ecf.Device()->Baud = ok ? baud : 0;
    ecf.Driver().IntervaloAposComando = 10;
    // Activation, rates and payment forms are loaded only on the first call. Later calls just
    // reapply the settings above.
    if (!ecf.Ativo()) {
        ecf.Ativar();
        ecf.CarregaAliquotas();
        ecf.CarregaFormasPagamento();
    }
}

void TDMEcf::InicializaTEF()
{
    // The address, store and terminal are set only before the first initialisation. An initialised
    // client keeps whatever it had.
    if (RURoTEFD1->Inicializado(gpCliSiTef))
        return;
    if (TRURoTEFDCliSiTef *sitef = cliSiTef()) {
        sitef->EnderecoIP = QStringLiteral("localhost");
        sitef->CodigoLoja = QStringLiteral("00000000");
        sitef->NumeroTerminal = QStringLiteral("00000001");
    }
    RURoTEFD1->Inicializar(gpCliSiTef);
}

bool TDMEcf::CancelaCupomAberto()
{
    AtivaECF();
    // Only a receipt in sale or payment is cancelled. The result is true whenever no exception is
    // raised, since activation and cancelling can throw.
    if (emVendaOuPagamento(RURoECF1->Estado()))
        RURoECF1->CancelaCupom();
    return true;
}

// ---- TEF events ----

void TDMEcf::AguardaResp(const QString &Arquivo, int SegundosTimeOut, bool &Interromper)
{
    const TRURoTEFDTipo gp = RURoTEFD1->GP();
    // File-based providers log each wait. The two client providers log only when the argument is
    // "23", after releasing a locked mouse and keyboard so that ESC can be pressed.
    if (gp != gpCliSiTef && gp != gpVeSPague) {
        log(QStringLiteral("Aguardando: ") + Arquivo + u' ' + QString::number(SegundosTimeOut));
    } else if (Arquivo == QLatin1String("23")) {
        if (RURoTEFD1->MouseTecladoBloqueado())
            RURoTEFD1->BloquearMouseTeclado(false);
        log(QStringLiteral("Tecle \"ESC\" para cancelar."));
    }
    QCoreApplication::processEvents();
    // The client reads the interrupt flag on every wait. MudaEstadoReq clears it at each request
    // state change, so a cancel applies to the current request only.
    Interromper = CancelarEspera;
}

void TDMEcf::ExibeMsg(TRURoTEFDOperacaoMensagem Operacao, const QString &Texto, int &AModalResult)
{
    // OK and yes/no messages return the dialog's result. A highlighted-copy message only pauses
    // for about three seconds. Every kind is logged.
    if (Operacao == opmOK)
        AModalResult = Mensagem(Texto, 8);
    else if (Operacao == opmYesNo)
        AModalResult = Mensagem(Texto, 16);
    else if (Operacao == opmDestaqueVia)
        for (int i = 0; i < 15; ++i)
            Espera(200);
    QCoreApplication::processEvents();
    log(Texto);
}

void TDMEcf::BloqueiaMouseTeclado(bool Bloqueia, bool &Tratado)
{
    // The form is disabled while the client locks input and enabled when it releases it. Tratado
    // stays false.
    if (m_observador)
        m_observador->HabilitarTela(!Bloqueia);
    log(QStringLiteral("BloqueiaMouseTeclado = ") + (Bloqueia ? QStringLiteral("SIM") : QStringLiteral("NAO")));
    Tratado = false;
}

void TDMEcf::RestauraFocoAplicacao(bool &Tratado)
{
    if (m_observador)
        m_observador->TrazerParaFrente();
    Tratado = false;
}

void TDMEcf::ComandaECF(TRURoTEFDOperacaoECF Operacao, TRURoTEFDResp *, int &RetornoECF)
{
    log(QStringLiteral("ComandaECF: ") + nomeEnum(kOperacoesECF, Operacao));
    TRURoECF &ecf = *RURoECF1;
    RetornoECF = comandoTEF([&] {
        // The state is read once, before the switch, so the subtotal, close and cancel commands
        // pick the non-fiscal or fiscal form from the state at the start.
        const bool naoFiscal = ecf.Estado() == estNaoFiscal;
        switch (Operacao) {
        case opeAbreGerencial:
            ecf.AbreRelatorioGerencial();
            break;
        case opeFechaGerencial:
        case opeFechaVinculado:
            ecf.FechaRelatorio();
            break;
        case opePulaLinhas:
            // The printer's own spacing between receipts is fed before the paper is cut. The 200
            // ms wait follows the cut.
            ecf.PulaLinhas(ecf.Driver().LinhasEntreCupons);
            ecf.CortaPapel(true);
            Espera(200);
            break;
        case opeSubTotalizaCupom:
            if (naoFiscal)
                ecf.SubtotalizaNaoFiscal(kv::Decimal(), MensagemRodape());
            else
                ecf.SubtotalizaCupom(kv::Decimal(), MensagemRodape());
            break;
        case opeFechaCupom:
            if (naoFiscal)
                ecf.FechaNaoFiscal(MensagemRodape(), 0);
            else
                ecf.FechaCupom(MensagemRodape());
            break;
        case opeCancelaCupom:
            if (naoFiscal)
                ecf.CancelaNaoFiscal();
            else
                ecf.CancelaCupom();
            break;
        // Printing payments does nothing here, and still returns 1.
        case opeImprimePagamentos:
            break;
        }
    });
}

void TDMEcf::ComandaECFSubtotaliza(const kv::Decimal &DescAcre, int &RetornoECF)
{
    log(QStringLiteral("ComandaECFSubtotaliza: DescAcre: ") + valor2(DescAcre));
    RetornoECF = comandoTEF([&] {
        // The discount or surcharge goes to the non-fiscal or the fiscal subtotal, depending on
        // the printer's current state.
        if (RURoECF1->Estado() == estNaoFiscal)
            RURoECF1->SubtotalizaNaoFiscal(DescAcre, MensagemRodape());
        else
            RURoECF1->SubtotalizaCupom(DescAcre, MensagemRodape());
    });
}

void TDMEcf::ComandaECFPagamento(const QString &IndiceECF, const kv::Decimal &Valor, int &RetornoECF)
{
    log(QStringLiteral("ComandaECFPagamento, IndiceECF: ") + IndiceECF + QStringLiteral(" Valor: ") + valor2(Valor));
    RetornoECF = comandoTEF([&] {
        if (RURoECF1->Estado() == estNaoFiscal)
            RURoECF1->EfetuaPagamentoNaoFiscal(IndiceECF, Valor, QString(), false);
        else
            RURoECF1->EfetuaPagamento(IndiceECF, Valor);
    });
}

void TDMEcf::ComandaECFAbreVinculado(const QString &COO, const QString &IndiceECF, const kv::Decimal &Valor,
                                     int &RetornoECF)
{
    log(QStringLiteral("RURoTEFD1ComandaECFAbreVinculado, COO:") + COO + QStringLiteral(" IndiceECF: ") + IndiceECF
        + QStringLiteral(" Valor: ") + valor2(Valor));
    // The linked receipt is opened for the COO, payment index and amount the client gives.
    RetornoECF = comandoTEF([&] { RURoECF1->AbreCupomVinculado(COO, IndiceECF, Valor); });
}

void TDMEcf::ComandaECFImprimeVia(TRURoTEFDTipoRelatorio TipoRelatorio, int Via, const QStringList &Imagem,
                                  int &RetornoECF)
{
    log(QStringLiteral("RURoTEFD1ComandaECFImprimeVia, Tipo: ")
        + (TipoRelatorio == trGerencial ? QStringLiteral("trGerencial") : QStringLiteral("trVinculado"))
        + QStringLiteral(" Via: ") + QString::number(Via));
    // The whole image is logged before printing, so the log keeps it even if the printer fails
    // partway.
    log(Imagem.join(u'\n'));
    RetornoECF = comandoTEF([&] {
        // A failure on any line stops the rest and returns 0. Lines already printed stay printed.
        for (const QString &linha : Imagem) {
            if (TipoRelatorio == trGerencial)
                RURoECF1->LinhaRelatorioGerencial(linha);
            else
                RURoECF1->LinhaCupomVinculado(linha);
        }
    });
}

void TDMEcf::InfoECF(TRURoTEFDInfoECF Operacao, QString &RetornoECF)
{
    TRURoECF &ecf = *RURoECF1;
    if (!ecf.Ativo()) {
        try {
            AtivaECF();
        } catch (const std::exception &) {
            const TRURoTEFDTipo gp = RURoTEFD1->GP();
            // When activation fails, an uninitialised client provider asking for the state is told
            // "R". Any other case raises the activation error again.
            if (!RURoTEFD1->Inicializado(gp) && Operacao == ineEstadoECF
                && (gp == gpCliSiTef || gp == gpVeSPague)) {
                RetornoECF = QStringLiteral("R");
                return;
            }
            throw;
        }
    }
    switch (Operacao) {
    case ineSubTotal:
        // What is still owed on the receipt. A subtotal of 100 with 30 paid returns 70.
        RetornoECF = (ecf.Subtotal() - ecf.TotalPago()).toString();
        break;
    case ineEstadoECF:
        switch (ecf.Estado()) {
        case estLivre:
            RetornoECF = QStringLiteral("L");
            break;
        case estVenda:
            RetornoECF = QStringLiteral("V");
            break;
        case estPagamento:
            RetornoECF = QStringLiteral("P");
            break;
        case estRelatorio:
            RetornoECF = QStringLiteral("R");
            break;
        case estNaoFiscal:
            RetornoECF = QStringLiteral("N");
            break;
        // Every state not listed, blocked ones included, is reported as "O".
        default:
            RetornoECF = QStringLiteral("O");
        }
        break;
    case ineTotalAPagar:
        // The total to pay is always reported as "0".
        RetornoECF = QStringLiteral("0");
        break;
    }
}

void TDMEcf::AntesFinalizarRequisicao(TRURoTEFDReq *Req)
{
    // Every card request carries this field, as the acquirer's test set-up asks.
    if (Req->Header() == QLatin1String("CRT"))
        Req->GravaInformacao(777, 777, TRURoInformacao(QStringLiteral("TESTE REDECARD")));
    // Logged for every request, whether or not it is a card request.
    log(QStringLiteral("Enviando: ") + Req->Header() + QStringLiteral(" ID: ") + QString::number(Req->ID()));
}

void TDMEcf::AntesCancelarTransacao(TRURoTEFDResp *)
{
    // Before the client cancels, the printer is brought back to a free state: an open receipt is
    // cancelled, a report is closed, and blocked, pending-Z/X and non-fiscal states go through
    // CorrigeEstadoErro.
    switch (RURoECF1->Estado()) {
    case estVenda:
    case estPagamento:
        RURoECF1->CancelaCupom();
        break;
    case estRelatorio:
        RURoECF1->FechaRelatorio();
        break;
    case estBloqueada:
    case estRequerZ:
    case estRequerX:
    case estNaoFiscal:
        RURoECF1->CorrigeEstadoErro();
        break;
    default:
        break;
    }
}

void TDMEcf::logRespostas(const QString &titulo, TRURoTEFDRespostasPendentes *respostas)
{
    // Logs three lines per response. Information field 11 may be missing, in which case its line
    // ends empty.
    for (int i = 0; i < respostas->Count(); ++i) {
        TRURoTEFResp *r = respostas->GetObject(i);
        log(titulo + r->Header + QStringLiteral(" ID: ") + QString::number(r->ID));
        log(QStringLiteral("Rede: ") + r->Rede + QStringLiteral(" NSU: ") + r->NSU + QStringLiteral(" Valor: ")
            + r->ValorTotal.format(u"###,###,##0.00"));
        TRURoInformacao *campo11 = r->LeInformacao(11, 0);
        log(QStringLiteral("Campo 11: ") + (campo11 ? campo11->AsString() : QString()));
    }
}

void TDMEcf::DepoisConfirmarTransacoes(TRURoTEFDRespostasPendentes *Respostas)
{
    logRespostas(QStringLiteral("Confirmado: "), Respostas);
}

void TDMEcf::DepoisCancelarTransacoes(TRURoTEFDRespostasPendentes *Respostas)
{
    logRespostas(QStringLiteral("Cancelado: "), Respostas);
}

void TDMEcf::MudaEstadoReq(TRURoTEFDReqEstado Estado)
{
    // Each request state change clears the interrupt flag before logging the state's name.
    CancelarEspera = false;
    log(nomeEnum(kEstadosReq, Estado));
}

void TDMEcf::MudaEstadoResp(TRURoTEFDRespEstado Estado)
{
    log(nomeEnum(kEstadosResp, Estado));
}

void TDMEcf::CliSiTefExibeMenu(const QString &Titulo, const QStringList &Opcoes, int &ItemSelecionado,
                               bool &VoltarMenu)
{
    TForm4::Pergunta(nullptr, Titulo, Opcoes, ItemSelecionado, VoltarMenu);
}

void TDMEcf::CliSiTefObtemCampo(const QString &Titulo, int TamanhoMinimo, int TamanhoMaximo, int TipoCampo,
                                TRURoTEFDCliSiTefOperacaoCampo Operacao, QString &Resposta, bool &Digitado,
                                bool &VoltarMenu)
{
    TForm5::Pergunta(nullptr, Titulo, TamanhoMinimo, TamanhoMaximo, TipoCampo, Operacao, Resposta, Digitado,
                     VoltarMenu);
}
