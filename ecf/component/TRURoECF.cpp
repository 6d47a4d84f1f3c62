// The component: construction, the driver by model, activation with the
// port search, the state reader, the information readers, the tags and the
// frame every operation runs its driver call in.
#include "ecf/component/TRURoECF.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/paf/TRURoAAC.h"
#include "ecf/paf/TRURoRFD.h"
#include "ecf/virtual/TRURoECFVirtual.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/BaseException.h"

#include <QLocale>
#include <QThread>

namespace {

// Indexed directly by the model's value in NomeModeloECF, so the order of these names must follow
// the model enumeration from its first value up to ecfECFVirtual.
const char *const kNomesModelo[] = {
    "ecfNenhum", "ecfNaoFiscal", "ecfBematech", "ecfSweda",  "ecfDaruma", "ecfSchalter",
    "ecfMecaf",  "ecfYanco",     "ecfDataRegis", "ecfUrano", "ecfICash",  "ecfQuattro",
    "ecfFiscNET", "ecfEpson",    "ecfNCR",       "ecfSwedaSTX", "ecfEscECF", "ecfECFVirtual",
};

// An empty port or the word "procurar" in any letter case means the port is to be searched for
// rather than opened as given.
bool ehProcurar(const QString &porta)
{
    return porta.isEmpty() || porta.toLower() == QStringLiteral("procurar");
}

} // namespace

// Values from 0 to ecfECFVirtual get their name from the table; anything else comes back as its
// number in text, so 42 gives "42" and -1 gives "-1".
QString NomeModeloECF(int modelo)
{
    if (modelo >= 0 && modelo <= ecfECFVirtual)
        return QString::fromLatin1(kNomesModelo[modelo]);
    return QString::number(modelo);
}

TRURoECF::TRURoECF(TRURoComponent *AOwner)
    : TRURoECFComponente(AOwner)
{
    // The component owns its device from the start, with COM1 as the port until SetPorta or a port
    // search changes it.
    m_device = new TRURoDevice(this);
    m_device->SetName(QStringLiteral("RURoDevice"));
    m_device->SetPorta(QStringLiteral("COM1"));

    m_tags.AddTags({QStringLiteral("<e>"), QStringLiteral("</e>"), QStringLiteral("<a>"), QStringLiteral("</a>"),
                    QStringLiteral("<n>"), QStringLiteral("</n>"), QStringLiteral("<s>"), QStringLiteral("</s>"),
                    QStringLiteral("<c>"), QStringLiteral("</c>"), QStringLiteral("<i>"), QStringLiteral("</i>"),
                    QStringLiteral("</fn>")},
                   QStringLiteral("Tags de Caracter: <e> expandido, <a> altura dupla, <n> negrito, <s> sublinhado, "
                                  "<c> condensado, <i> italico, </fn> fonte normal"),
                   false);
    m_tags.AddTags({QStringLiteral("</linha_simples>"), QStringLiteral("</linha_dupla>"),
                    QStringLiteral("</pular_linhas>")},
                   QStringLiteral("Tags de Linha: linha simples, linha dupla, pular linhas entre cupons"), false);
    m_tags.AddTags({QStringLiteral("<ad>"), QStringLiteral("<ae>"), QStringLiteral("<ce>")},
                   QStringLiteral("Tags de Alinhamento: <ad> direita, <ae> esquerda, <ce> centralizado"), true);
    m_tags.AddTags({QStringLiteral("<ean8>"), QStringLiteral("<ean13>"), QStringLiteral("<std>"),
                    QStringLiteral("<inter>"), QStringLiteral("<code11>"), QStringLiteral("<code39>"),
                    QStringLiteral("<code93>"), QStringLiteral("<code128>"), QStringLiteral("<upca>"),
                    QStringLiteral("<upce>"), QStringLiteral("<codabar>"), QStringLiteral("<msi>"),
                    QStringLiteral("<code128a>"), QStringLiteral("<code128b>"), QStringLiteral("<code128c>")},
                   QStringLiteral("Tags de Código de Barras"), true);
    // Both translators read m_ecf when called, not when bound, so they always use whichever driver
    // is current, including one installed later by trocaDriver.
    m_tags.OnTraduzirTag = [this](const QString &tag) { return traduzirTag(tag); };
    m_tags.OnTraduzirTagBloco = [this](const QString &tag, const QString &conteudo) {
        return traduzirTagBloco(tag, conteudo);
    };

    MemoMascItens = MemoMascaraPadrao();
    MemoParams = MemoParamsPadrao();

    // The default driver is a plain TRURoECFClass that this component owns; m_ecfDoVirtual stays
    // false, so the destructor deletes it.
    m_ecf = new TRURoECFClass(this);
}

// Deactivation errors are swallowed, and the driver is deleted only when it does not belong to the
// software printer.
TRURoECF::~TRURoECF()
{
    try {
        Desativar();
    } catch (...) {
        // Going away never fails on a port that will not close.
    }
    if (!m_ecfDoVirtual)
        delete m_ecf;
    m_ecf = nullptr;
}

// Gives null when the driver or its owner is missing, or when the owner's component is not a
// TRURoECF.
TRURoECF *TRURoECF::GetECFComponente(TRURoECFClass *driver)
{
    if (!driver || !driver->Owner())
        return nullptr;
    return dynamic_cast<TRURoECF *>(driver->Owner()->Componente());
}

// ---- Log text and the event frame ----
void TRURoECF::comandoLog(const QString &texto)
{
    // The sent command and the response are cleared with the new name, so the log never pairs this
    // command with an earlier one's exchange.
    m_ecf->ComandoLOG = texto;
    m_ecf->ComandoEnviado.clear();
    m_ecf->RespostaComando.clear();
}

// Keeps a name already set by an enclosing operation; only a command with no name yet takes this
// one.
void TRURoECF::comandoLogExterno(const QString &texto)
{
    if (m_ecf->ComandoLOG.isEmpty())
        comandoLog(texto);
}

void TRURoECF::Leitura(const QString &nome, const std::function<void()> &leitura)
{
    comandoLogExterno(nome);
    leitura();
}

// Runs the call. On any exception the handler, when there is one, gets a flag starting false; the
// original exception is rethrown unless the handler set it true, and always when there is no
// handler.
void TRURoECF::quadro(const std::function<void()> &chamada, const std::function<void(bool &)> &aoErro)
{
    try {
        chamada();
    } catch (...) {
        bool tratado = false;
        if (aoErro)
            aoErro(tratado);
        if (!tratado)
            throw;
    }
}

// ---- Settings ----
QString TRURoECF::Porta() const { return m_device->Porta(); }

// Trims the text and upper-cases only COM and LPT names, so " com3 " becomes "COM3" while other
// port paths keep their case.
void TRURoECF::SetPorta(const QString &porta)
{
    QString p = porta.trimmed();
    if (p.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive) || p.startsWith(QStringLiteral("LPT"), Qt::CaseInsensitive))
        p = p.toUpper();
    m_device->SetPorta(p);
}

// Never less than one second: a driver time-out of 0 reads as 1.
int TRURoECF::TimeOut() const { return std::max(1, m_ecf->TimeOut()); }
void TRURoECF::SetTimeOut(int segundos) { m_ecf->SetTimeOut(segundos); }

void TRURoECF::SetTempoInicioMsg(int segundos)
{
    // Capped at the time-out, so 10 seconds with a 5-second time-out stores 5.
    m_ecf->TempoInicioMsg = std::min(segundos, TimeOut());
}

void TRURoECF::SetDecimaisPreco(int valor)
{
    if (valor < 0 || valor > 3)
        throw ERURoECFErro(QStringLiteral("Valor de DecimaisPreco deve estar entre 0-3"));
    m_ecf->SetDecimaisPreco(valor);
}

void TRURoECF::SetDecimaisQtd(int valor)
{
    if (valor < 0 || valor > 4)
        throw ERURoECFErro(QStringLiteral("Valor de DecimaisQtd deve estar entre 0-4"));
    m_ecf->SetDecimaisQtd(valor);
}

// The flag is raised only when the name differs; Ativar then sends the operator to the printer and
// clears it.
void TRURoECF::SetOperador(const QString &operador)
{
    if (operador != m_ecf->Operador)
        OperadorAlterado = true;
    m_ecf->Operador = operador;
}

// ---- Model choice ----
void TRURoECF::SetModelo(TRURoECFModelo modelo)
{
    // Setting the current model is a no-op even while active; any other change needs the component
    // inactive.
    if (modelo == m_modelo)
        return;
    if (m_ativo)
        throw ERURoECFErro(QStringLiteral("Não é possível mudar o Modelo com o ECF Ativo"));
    if (modelo == ecfECFVirtual && !m_ecfVirtual)
        throw ERURoECFErro(QStringLiteral("RURoECF.ECFVirtual não foi atribuido"));
    if (modelo == ecfECFVirtual) {
        // The software printer's own driver object, which gets the device.
        const int timeOut = m_ecf->TimeOut();
        // The software printer's driver gets this component's device; passing true marks it as
        // owned by the software printer, so a later swap or the destructor will not delete it.
        m_ecfVirtual->ECFVirtualClass()->SetDevice(m_device);
        trocaDriver(m_ecfVirtual->ECFVirtualClass(), true, timeOut);
        m_modelo = modelo;
        return;
    }

    // The driver of the new model is made before the old one goes, so a
    // model whose driver this program does not have leaves everything as
    // it was. A new driver presets the device, whose time-out is one of
    // the settings carried over: read first.
    const int timeOut = m_ecf->TimeOut();
    // A null driver for a model strictly between ecfNenhum and ecfECFVirtual throws here, before
    // the old driver is touched; for ecfNenhum, or any value outside that range, a plain base
    // driver is used instead.
    std::unique_ptr<TRURoECFClass> novo = kv::CriaDriverECF(modelo, this);
    if (!novo) {
        if (modelo > ecfNenhum && modelo < ecfECFVirtual)
            throw ERURoECFErro(QStringLiteral("O Modelo %1 ainda não está disponível nesta versão")
                                   .arg(NomeModeloECF(modelo)));
        novo = std::make_unique<TRURoECFClass>(this);
    }
    // release hands ownership to trocaDriver, which stores the pointer in m_ecf.
    trocaDriver(novo.release(), false, timeOut);
    m_modelo = modelo;
}

// Every carried setting is copied out first, because v refers to the driver deleted below; the
// values are then applied to the new driver.
void TRURoECF::trocaDriver(TRURoECFClass *novo, bool doVirtual, int timeOut)
{
    TRURoECFClass &v = *m_ecf;
    const bool reTentar = v.ReTentar;
    const bool controlePorta = v.ControlePorta;
    const int intervalo = v.IntervaloAposComando;
    const int tempoMaximoEmLinha = v.TempoMaximoEmLinha;
    const bool bloqueia = v.BloqueiaMouseTeclado;
    const QString msgAguarde = v.MsgAguarde;
    const QString msgTrabalhando = v.MsgTrabalhando;
    const QString operador = v.Operador;
    const QString msgRelatorio = v.MsgRelatorio;
    const int pausaRelatorio = v.PausaRelatorio;
    const int linhasEntreCupons = v.LinhasEntreCupons;
    const int maxLinhasBuffer = v.MaxLinhasBuffer;
    const bool arredondaPorQtd = v.ArredondaPorQtd;
    const bool arredondaItemMFD = v.ArredondaItemMFD;
    const int decimaisPreco = v.DecimaisPreco();
    const QString arqLog = v.ArqLOG;
    const int decimaisQtd = v.DecimaisQtd();
    const bool exibeMensagem = v.ExibeMensagem;
    const int tempoInicioMsg = v.TempoInicioMsg;
    const int msgPoucoPapel = v.MsgPoucoPapel;
    const auto onMsgAguarde = v.OnMsgAguarde;
    const auto onMsgPoucoPapel = v.OnMsgPoucoPapel;
    const auto onMsgRetentar = v.OnMsgRetentar;
    const bool descricaoGrande = v.DescricaoGrande;
    const auto onAguardando = v.OnAguardandoRespostaChange;
    const auto onGravarLog = v.OnGravarLog;
    const bool ignorarTags = v.IgnorarTagsFormatacao;
    const bool cupomMania = v.InfoRodapeCupom.CupomMania;
    const bool minasLegal = v.InfoRodapeCupom.MinasLegal;
    const bool paraibaLegal = v.InfoRodapeCupom.ParaibaLegal;
    const QString md5 = v.InfoRodapeCupom.MD5();
    const bool notaLegalImprimir = v.InfoRodapeCupom.NotaLegalDF.Imprimir;
    const bool notaLegalCredito = v.InfoRodapeCupom.NotaLegalDF.ProgramaDeCredito;
    const bool restauranteImprimir = v.InfoRodapeCupom.Restaurante.Imprimir;

    // The old driver is deleted only when it does not belong to the software printer.
    if (!m_ecfDoVirtual)
        delete m_ecf;
    m_ecf = novo;
    m_ecfDoVirtual = doVirtual;

    TRURoECFClass &n = *m_ecf;
    n.ReTentar = reTentar;
    n.ControlePorta = controlePorta;
    // The time-out comes from the caller, read before the new driver existed; it is set before
    // SetTempoInicioMsg so the message delay is capped against the new time-out.
    n.SetTimeOut(timeOut);
    n.IntervaloAposComando = intervalo;
    n.TempoMaximoEmLinha = tempoMaximoEmLinha;
    SetTempoInicioMsg(tempoInicioMsg);
    // Going through SetOperador compares against the new driver's operator, so a different default
    // there raises OperadorAlterado and the operator is identified again at the next Ativar.
    SetOperador(operador);
    n.MsgAguarde = msgAguarde;
    n.MsgTrabalhando = msgTrabalhando;
    n.MsgRelatorio = msgRelatorio;
    n.PausaRelatorio = pausaRelatorio;
    n.LinhasEntreCupons = linhasEntreCupons;
    n.MaxLinhasBuffer = maxLinhasBuffer;
    n.ArredondaPorQtd = arredondaPorQtd;
    n.ArredondaItemMFD = arredondaItemMFD;
    n.SetDecimaisPreco(decimaisPreco);
    n.ArqLOG = arqLog;
    n.SetDecimaisQtd(decimaisQtd);
    n.ExibeMensagem = exibeMensagem;
    n.BloqueiaMouseTeclado = bloqueia;
    n.MsgPoucoPapel = msgPoucoPapel;
    n.OnMsgAguarde = onMsgAguarde;
    n.OnMsgPoucoPapel = onMsgPoucoPapel;
    n.OnMsgRetentar = onMsgRetentar;
    n.OnAguardandoRespostaChange = onAguardando;
    n.OnGravarLog = onGravarLog;
    n.DescricaoGrande = descricaoGrande;
    n.IgnorarTagsFormatacao = ignorarTags;
    n.InfoRodapeCupom.CupomMania = cupomMania;
    n.InfoRodapeCupom.MinasLegal = minasLegal;
    n.InfoRodapeCupom.ParaibaLegal = paraibaLegal;
    n.InfoRodapeCupom.SetMD5(md5);
    n.InfoRodapeCupom.NotaLegalDF.Imprimir = notaLegalImprimir;
    n.InfoRodapeCupom.NotaLegalDF.ProgramaDeCredito = notaLegalCredito;
    n.InfoRodapeCupom.Restaurante.Imprimir = restauranteImprimir;
}

// Linking a software printer is refused while active, but unlinking with null passes that check.
void TRURoECF::SetECFVirtualLigado(TRURoECFVirtual *ecfVirtual)
{
    if (ecfVirtual == m_ecfVirtual)
        return;
    // Unlinking is always allowed: the software printer may be going away.
    if (ecfVirtual && m_ativo)
        throw ERURoECFErro(QStringLiteral("Não é possível mudar o ECFVirtual com o ECF Ativo"));
    m_ecfVirtual = ecfVirtual;
}

// ---- Activation ----
void TRURoECF::SetAtivo(bool valor)
{
    if (valor)
        Ativar();
    else
        Desativar();
}

// Already active is a no-op; without a model the call throws before any port is touched.
void TRURoECF::Ativar()
{
    if (m_ativo)
        return;
    if (m_modelo == ecfNenhum)
        throw ERURoECFErro(QStringLiteral("Modelo não definido"));
    // The software printer's driver cannot search, so it needs an explicit port.
    if (ehProcurar(Porta())) {
        if (m_ecfDoVirtual)
            throw ERURoECFErro(QStringLiteral("Porta não definida"));
        // The search calls Ativar again for each candidate port; a port that works leaves the
        // component active, and the check below returns. If none works, the port saved by the
        // search is restored and activation goes on below.
        AcharPorta(3);
        // A port found is already active.
        if (m_ativo)
            return;
    }
    // m_ativo is set only after the driver activates, so a failure here leaves the component
    // inactive. The cached serial number is cleared because the printer reached may be a different
    // one.
    m_ecf->Ativar();
    m_ativo = true;
    NumSerieCache.clear();

    const TRURoECFEstado estado = Estado();
    // Item count, subtotal and amount paid are read only while a coupon is open (sale or payment),
    // the same states CupomAbertoECF tests.
    if (estado == estVenda || estado == estPagamento) {
        MemoItens = NumUltimoItem();
        MemoSubTotal = Subtotal();
        MemoTotalPago = TotalPago();
    }
    if (MemoAssigned())
        MemoLeParams();
    // The RFD is skipped for non-fiscal and software printers, and for MFD printers when
    // IgnoraEcfMfd is set. If it fails to start, the component is deactivated before rethrowing,
    // so it is never left active without it.
    if (m_rfd && m_modelo != ecfNaoFiscal && m_modelo != ecfECFVirtual && (!MFD() || !m_rfd->IgnoraEcfMfd)) {
        try {
            m_rfd->Ativar();
        } catch (...) {
            Desativar();
            throw;
        }
    }
    // Errors are ignored here; the flag then stays raised.
    if (OperadorAlterado)
        identificaOperadorIgnorandoErro();
}

// Inactive is a no-op. The log line is the current date in the system's short format, then "
// Desativar".
void TRURoECF::Desativar()
{
    if (!m_ativo)
        return;
    comandoLog(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) + QStringLiteral(" Desativar"));
    // m_ativo is cleared only after the driver deactivates: if that throws, the component still
    // reads as active. The RFD goes last.
    m_ecf->Desativar();
    m_ativo = false;
    if (rfdAtivo())
        m_rfd->Desativar();
}

bool TRURoECF::AcharPorta(int timeOut)
{
    // A search already under way makes a nested call return false at once.
    if (m_procurandoPorta)
        return false;
    m_ecf->GravaLog(QStringLiteral("AcharPorta( ") + QString::number(timeOut) + QStringLiteral(" )"));
    if (m_modelo == ecfNenhum)
        throw ERURoECFErro(QStringLiteral("Modelo não definido"));
    if (m_modelo == ecfNaoFiscal)
        throw ERURoECFErro(QStringLiteral("Modelo: %1 não consegue efetuar busca automática de Porta").arg(ModeloStr())
                           + QStringLiteral("\r\nFavor definir a Porta Ex: (COM1, LPT1, /dev/lp0, etc)"));

    // Port, time-out and retry are saved so that termina can put them back on every exit, whether
    // it returns or throws. Retry is off during the search, and a time-out of 0 keeps the current
    // one.
    const QString portaAnterior = Porta();
    const int timeOutAnterior = m_ecf->TimeOut();
    const bool reTentarAnterior = m_ecf->ReTentar;
    m_procurandoPorta = true;
    m_ecf->ReTentar = false;
    if (timeOut != 0)
        m_ecf->SetTimeOut(timeOut);
    m_ecf->FormMsgPermitido = false;

    bool achou = false;
    // When nothing was found, termina also deactivates and restores the port the search began
    // with.
    const auto termina = [&] {
        m_ecf->FormMsgPermitido = true;
        m_procurandoPorta = false;
        m_ecf->SetTimeOut(timeOutAnterior);
        m_ecf->ReTentar = reTentarAnterior;
        if (!achou) {
            Desativar();
            m_device->SetPorta(portaAnterior);
        }
    };
    try {
        m_ecf->FormMsgDoProcedure(
            [&] {
                // Each attempt deactivates, clears the device (ignoring errors), sets the port and
                // shows the message. A FormMsgEstado other than 1 ends the attempt as failed;
                // otherwise an exception from Ativar means no printer on that port.
                const auto tenta = [&](const QString &porta) {
                    Desativar();
                    try {
                        m_device->Limpar();
                    } catch (...) {
                        // A port that cannot be cleared is tried anyway.
                    }
                    SetPorta(porta);
                    QString msg = QStringLiteral("Procurando por ECF: %1 na porta: %2 ").arg(ModeloStr(), porta);
                    if (m_ecf->ExibeMensagem || m_ecf->BloqueiaMouseTeclado)
                        msg += QStringLiteral(" Pressione <C> para cancelar");
                    m_ecf->DoOnMsgAguarde(msg);
                    if (m_ecf->FormMsgEstado != 1)
                        return false;
                    try {
                        Ativar();
                        return true;
                    } catch (...) {
                        return false;
                    }
                };
                bool ok = false;
                // A concrete previous port is the only one tried; otherwise every serial port from
                // the device is tried in turn, stopping at the first that activates or when
                // FormMsgEstado leaves 1.
                if (!ehProcurar(portaAnterior)) {
                    ok = tenta(portaAnterior);
                } else {
                    for (const QString &porta : m_device->AcharPortasSeriais()) {
                        if (m_ecf->FormMsgEstado != 1)
                            break;
                        if ((ok = tenta(porta)))
                            break;
                    }
                }
                if (!ok) {
                    if (m_ecf->Dormir)
                        m_ecf->Dormir(200);
                    else
                        QThread::msleep(200);
                    // On failure, after a 200 ms pause, the port is set to "abortado" or emptied;
                    // the check below empties "abortado" too, so either way the search reports not
                    // found.
                    m_device->SetPorta(m_ecf->FormMsgEstado == 3 ? QStringLiteral("abortado") : QString());
                }
            },
            QLatin1Char('C'));
        if (Porta() == QStringLiteral("abortado"))
            m_device->SetPorta(QString());
        // Only a successful attempt leaves a port set, so a non-empty port means found.
        achou = !Porta().isEmpty();
    } catch (...) {
        termina();
        throw;
    }
    termina();
    return achou;
}

// ---- State ----
TRURoECFEstado TRURoECF::Estado()
{
    // Out-of-paper errors are suppressed while the state is read; fim restores the old setting and
    // logs the state on both exits, logging estDesconhecido when the read threw.
    const bool ignorava = m_ecf->IgnorarErroSemPapel;
    m_ecf->IgnorarErroSemPapel = true;
    TRURoECFEstado estado = estDesconhecido;
    const auto fim = [&] {
        m_ecf->GravaLog(QStringLiteral("  ") + NomeEstadoECF(estado));
        m_ecf->IgnorarErroSemPapel = ignorava;
    };
    try {
        comandoLog(QStringLiteral("Estado"));
        estado = m_ecf->Estado();
        // OnChangeEstado fires only on a change, with m_ultimoEstado already updated to the new
        // state.
        if (estado != m_ultimoEstado) {
            const TRURoECFEstado anterior = m_ultimoEstado;
            m_ultimoEstado = estado;
            if (OnChangeEstado)
                OnChangeEstado(anterior, estado);
        }
    } catch (...) {
        fim();
        throw;
    }
    fim();
    return estado;
}

// ---- Readers ----
QDateTime TRURoECF::DataHora()
{
    // The readers up to IE use comandoLogExterno and keep an enclosing operation's log name; those
    // that call comandoLog always log their own.
    comandoLogExterno(QStringLiteral("DataHora"));
    return m_ecf->DataHora();
}

QString TRURoECF::NumCupom()
{
    comandoLogExterno(QStringLiteral("NumCupom"));
    return m_ecf->NumCupom();
}

QString TRURoECF::NumECF()
{
    comandoLogExterno(QStringLiteral("NumECF"));
    return m_ecf->NumECF();
}

QString TRURoECF::NumLoja()
{
    comandoLogExterno(QStringLiteral("NumLoja"));
    return m_ecf->NumLoja();
}

QString TRURoECF::NumSerie()
{
    comandoLogExterno(QStringLiteral("NumSerie"));
    return m_ecf->NumSerie();
}

QString TRURoECF::NumSerieMFD()
{
    comandoLog(QStringLiteral("NumSerieMFD"));
    return m_ecf->NumSerieMFD();
}

QString TRURoECF::NumCRO()
{
    comandoLog(QStringLiteral("NumCRO"));
    return m_ecf->NumCRO();
}

QString TRURoECF::NumCCF()
{
    comandoLog(QStringLiteral("NumCCF"));
    return m_ecf->NumCCF();
}

QString TRURoECF::NumCFC()
{
    comandoLog(QStringLiteral("NumCFC"));
    return m_ecf->NumCFC();
}

QString TRURoECF::NumCRZ()
{
    comandoLog(QStringLiteral("NumCRZ"));
    return m_ecf->NumCRZ();
}

QString TRURoECF::CNPJ()
{
    comandoLogExterno(QStringLiteral("CNPJ"));
    // CNPJ and IE come back trimmed; the other text readers return the driver's text unchanged.
    return m_ecf->CNPJ().trimmed();
}

QString TRURoECF::IE()
{
    comandoLogExterno(QStringLiteral("IE"));
    return m_ecf->IE().trimmed();
}

kv::Decimal TRURoECF::GrandeTotal()
{
    comandoLogExterno(QStringLiteral("GrandeTotal"));
    // Out-of-paper errors are suppressed for this reading and restored on both paths. The total is
    // rounded half-even to 2 places, so 10.125 gives 10.12 and 10.135 gives 10.14.
    const bool ignorava = m_ecf->IgnorarErroSemPapel;
    m_ecf->IgnorarErroSemPapel = true;
    try {
        const kv::Decimal v = m_ecf->GrandeTotal().round(2, kv::Rounding::HalfEven);
        m_ecf->IgnorarErroSemPapel = ignorava;
        return v;
    } catch (...) {
        m_ecf->IgnorarErroSemPapel = ignorava;
        throw;
    }
}

kv::Decimal TRURoECF::Subtotal()
{
    comandoLog(QStringLiteral("Subtotal"));
    // Unlike GrandeTotal, an out-of-paper error is not suppressed here.
    return m_ecf->Subtotal().round(2, kv::Rounding::HalfEven);
}

kv::Decimal TRURoECF::TotalPago()
{
    comandoLog(QStringLiteral("TotalPago"));
    return m_ecf->TotalPago().round(2, kv::Rounding::HalfEven);
}

int TRURoECF::NumUltimoItem()
{
    comandoLog(QStringLiteral("NumUltimoItem"));
    return m_ecf->NumUltimoItem();
}

bool TRURoECF::Arredonda()
{
    comandoLogExterno(QStringLiteral("Arredonda"));
    // True when the driver rounds, or when the driver has an MFD and ArredondaItemMFD is set.
    return m_ecf->Arredonda() || (m_ecf->MFD && m_ecf->ArredondaItemMFD);
}

QString TRURoECF::DadosReducaoZ()
{
    comandoLogExterno(QStringLiteral("DadosReducaoZ"));
    return m_ecf->DadosReducaoZ();
}

QString TRURoECF::RetornaInfoECF(const QString &registrador)
{
    comandoLog(QStringLiteral("RetornaInfoECF(") + registrador + u')');
    return m_ecf->RetornaInfoECF(registrador);
}

void TRURoECF::IdentificaOperador(const QString &operador)
{
    comandoLog(QStringLiteral("IdentificaOperador(") + operador + u')');
    // The operator name and the cleared flag are stored only after the printer accepts the
    // command, so a failure leaves OperadorAlterado raised.
    m_ecf->IdentificaOperador(operador);
    m_ecf->Operador = operador;
    OperadorAlterado = false;
}

void TRURoECF::identificaOperadorIgnorandoErro()
{
    try {
        IdentificaOperador(Operador());
    } catch (...) {
        // Tried again at the next activation or coupon.
    }
}

// ---- Tags ----
QString TRURoECF::traduzirTag(const QString &tag) const
{
    // The driver's translation wins unless formatting tags are ignored. An empty result falls back
    // to built-in lines: with 48 columns, a simple line is 48 dashes and a double line is 48 '='
    // characters; a negative LinhasEntreCupons gives no line feeds. Unknown tags give an empty
    // string.
    const QString r = m_ecf->IgnorarTagsFormatacao ? QString() : m_ecf->TraduzirTag(tag);
    if (!r.isEmpty())
        return r;
    if (tag == QStringLiteral("</linha_simples>"))
        return QString(Colunas(), u'-');
    if (tag == QStringLiteral("</linha_dupla>"))
        return QString(Colunas(), u'=');
    if (tag == QStringLiteral("</pular_linhas>"))
        return QString(std::max(0, m_ecf->LinhasEntreCupons), QChar(10));
    return r;
}

QString TRURoECF::traduzirTagBloco(const QString &tag, const QString &conteudo) const
{
    // A driver result that differs from the content is taken as the translation. Unchanged
    // content, which includes ignored tags, falls back to padding the content, cut to Colunas(),
    // with spaces.
    const QString r = m_ecf->IgnorarTagsFormatacao ? conteudo : m_ecf->TraduzirTagBloco(tag, conteudo);
    if (r != conteudo)
        return r;
    const int colunas = Colunas();
    const QString texto = conteudo.left(colunas);
    if (tag == QStringLiteral("<ad>"))
        return texto.rightJustified(colunas, u' ');
    if (tag == QStringLiteral("<ae>"))
        return texto.leftJustified(colunas, u' ');
    if (tag == QStringLiteral("<ce>")) {
        // With 48 columns and 5 characters, livre is 43: 21 spaces go before the text and 22
        // after.
        const qsizetype livre = colunas - texto.size();
        return QString(livre / 2, u' ') + texto + QString(livre - livre / 2, u' ');
    }
    return r;
}

// ---- Companions ----
void TRURoECF::SetRFD(TRURoRFD *rfd)
{
    if (rfd == m_rfd)
        return;
    if (m_ativo)
        throw ERURoECFErro(QStringLiteral("Não é possível mudar RURoECF.RFD com o componente ativo"));
    // m_rfd is cleared before calling antigo->SetECF, so if that call comes back to SetRFD with
    // null, the first check sees no change and returns.
    if (TRURoRFD *antigo = m_rfd) {
        RemoveFreeNotification(antigo);
        m_rfd = nullptr;
        if (antigo->ECF() == this)
            antigo->SetECF(nullptr);
    }
    // m_rfd is set before rfd->SetECF(this) for the same reason: a call back here with the same
    // RFD returns at the first check.
    m_rfd = rfd;
    if (rfd) {
        FreeNotification(rfd);
        if (rfd->ECF() != this)
            rfd->SetECF(this);
    }
}

void TRURoECF::SetAAC(TRURoAAC *aac)
{
    if (aac == m_aac)
        return;
    // Unlike the RFD, the AAC gets no link back to this component.
    if (m_ativo)
        throw ERURoECFErro(QStringLiteral("Não é possível mudar RURoECF.AAC com o componente ativo"));
    if (m_aac)
        RemoveFreeNotification(m_aac);
    m_aac = aac;
    if (aac)
        FreeNotification(aac);
}

void TRURoECF::SetEAD(TRURoEAD *ead)
{
    // Unlike RFD and AAC, the EAD may be changed while active.
    if (ead == m_ead)
        return;
    if (m_ead)
        RemoveFreeNotification(static_cast<TRURoComponent *>(m_ead));
    m_ead = ead;
    if (ead)
        FreeNotification(static_cast<TRURoComponent *>(ead));
}

void TRURoECF::Notification(TRURoComponent *AComponent, TOperation Operation)
{
    // The base handles the notification first. A component being removed is dropped from any of
    // the three links that point to it, so none is used after it goes.
    TRURoECFComponente::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent)
        return;
    if (AComponent == m_rfd)
        m_rfd = nullptr;
    if (AComponent == m_aac)
        m_aac = nullptr;
    if (AComponent == static_cast<TRURoComponent *>(m_ead))
        m_ead = nullptr;
}

bool TRURoECF::rfdAtivo() const
{
    return m_rfd && m_rfd->Ativo;
}

void TRURoECF::verificaRFD()
{
    if (rfdAtivo())
        m_rfd->VerificaParametros();
}

void TRURoECF::verificaAAC()
{
    if (!m_aac)
        return;
    // The serial number is read once per activation and cached. In serial-only mode the grand
    // total is not read at all.
    if (NumSerieCache.isEmpty())
        NumSerieCache = NumSerie();
    int resultado = 0;
    if (VerificarApenasNumeroSerieNoAAC) {
        resultado = m_aac->AchaIndiceECF(NumSerieCache);
    } else {
        kv::Decimal gt = GrandeTotal();
        resultado = m_aac->VerificarGTECF(NumSerieCache, gt);
    }
    // -1 means serial number not found and -2 means grand-total mismatch; any other result passes.
    if (resultado == -1)
        throw ERURoAAC_NumSerieNaoEncontrado(
            QStringLiteral("ECF de Número de série %1 não encontrado no Arquivo Auxiliar Criptografado.")
                .arg(NumSerieCache));
    if (resultado == -2)
        throw ERURoAAC_ValorGTInvalido(QStringLiteral("Divergência no Valor do Grande Total."));
}

void TRURoECF::recarregaAAC()
{
    if (m_aac)
        m_aac->VerificaReCarregarArquivo();
}

void TRURoECF::atualizaGTAAC()
{
    // Nothing is done in serial-only mode. An out-of-paper error while reading or storing the
    // total is swallowed; other errors propagate.
    if (!m_aac || VerificarApenasNumeroSerieNoAAC)
        return;
    if (NumSerieCache.isEmpty())
        NumSerieCache = NumSerie();
    try {
        m_aac->AtualizarGTECF(NumSerieCache, GrandeTotal());
    } catch (const ERURoECFSemPapel &) {
        // Out of paper while reading the grand total: the next document
        // updates it.
    }
}
