/*
 * Implements the label printer component. Settings live in the current driver (m_etq), which is
 * swapped by model. Each item goes through that driver into the command list, with the left margin
 * added and the text cleaned. Ativar opens the device on demand. Two flags, m_etiquetaIniciada and
 * m_etiquetaFinalizada, plus the pending m_copias and m_avanco, track where the current label
 * stands. The closing commands of a finished label are only written when the next label starts or
 * when Imprimir assembles the job, joins it into one text and sends it as Latin-1.
 */
#include "printing/labels/TRURoETQ.h"

#include "platform/device/TRURoDevice.h"
#include "platform/util/ArquivoTexto.h"
#include "platform/util/PaginasCodigo.h"
#include "platform/util/Texto.h"
#include "printing/labels/TRURoETQEpl2.h"
#include "printing/labels/TRURoETQEscLabel.h"
#include "printing/labels/TRURoETQPpla.h"
#include "printing/labels/TRURoETQTspl.h"
#include "printing/labels/TRURoETQZplII.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Indexed directly by the enum value; used only to spell the model in the log.
const char *nomeModelo(TRURoETQModelo m)
{
    static const char *const nomes[] = {"etqNenhum", "etqPpla", "etqPplb", "etqZPLII",
                                        "etqEpl2",   "etqEscLabel", "etqTSPL"};
    return nomes[m];
}

const char *nomeOrientacao(TRURoETQOrientacao o)
{
    static const char *const nomes[] = {"orNormal", "or270", "or180", "or90"};
    return nomes[o];
}

const char *nomeExibeCodigo(TRURoETQBarraExibeCodigo e)
{
    static const char *const nomes[] = {"becPadrao", "becSIM", "becNAO"};
    return nomes[e];
}

// Maps the code page enum to the number handed to textoParaPaginaCodigo; pceNone's 0 is never used
// there, because converterTexto handles pceNone first.
int numeroPagina(TRURoETQPaginaCodigo p)
{
    static const int numeros[] = {0, 437, 850, 852, 860, 1250, 1252};
    return numeros[p];
}

QString simNao(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// etqPplb shares the EPL2 driver. etqNenhum falls through to the base class, whose item commands
// raise a "not implemented" refusal.
std::unique_ptr<TRURoETQClass> criaDriver(TRURoETQModelo modelo, TRURoETQ *dono)
{
    switch (modelo) {
    case etqPpla: return std::make_unique<TRURoETQPpla>(dono);
    case etqPplb:
    case etqEpl2: return std::make_unique<TRURoETQEpl2>(dono);
    case etqZPLII: return std::make_unique<TRURoETQZplII>(dono);
    case etqEscLabel: return std::make_unique<TRURoETQEscLabel>(dono);
    case etqTSPL: return std::make_unique<TRURoETQTspl>(dono);
    case etqNenhum: break;
    }
    return std::make_unique<TRURoETQClass>(dono);
}

// A bar width typed as text: its number when it is all digits, otherwise
// the code of its first letter minus 55 ("A" is 10).
int larguraBarra(const QString &texto)
{
    // Examples: "3" gives 3, "b" is upper-cased to "B" and gives 66 - 55 = 11, an empty text
    // counts as "A" and gives 10. An all-digit value too big for int gives INT_MAX.
    if (kv::ehSomenteDigitos(texto)) {
        bool ok = false;
        const int n = texto.toInt(&ok);
        return ok ? n : std::numeric_limits<int>::max();
    }
    const QString t = texto.isEmpty() ? QStringLiteral("A") : texto.toUpper();
    return t.at(0).unicode() - 55;
}

} // namespace

// Empty commands, which drivers return for settings their language lacks, leave no blank line in
// the job.
void TRURoETQCmdList::Add(const QString &comando)
{
    if (!comando.isEmpty())
        m_itens.append(comando);
}

// Same empty-text rule as Add; used to put a label's opening commands ahead of items already
// queued.
void TRURoETQCmdList::Insert(qsizetype posicao, const QString &comando)
{
    if (!comando.isEmpty())
        m_itens.insert(posicao, comando);
}

QString TRURoETQCmdList::Text() const
{
    QString texto;
    for (const QString &item : m_itens)
        texto += item + QStringLiteral("\r\n");
    return texto;
}

// The device starts on LPT1, with a 1000 deadlock timeout and typed as a label printer. The driver
// starts as the base class, matching m_modelo's etqNenhum.
TRURoETQ::TRURoETQ(TRURoComponent *AOwner)
    : TRURoComponent(AOwner)
{
    m_device = new TRURoDevice(this);
    m_device->SetName(QStringLiteral("RURoDevice"));
    m_device->SetPorta(QStringLiteral("LPT1"));
    m_device->DeadLockTimeOut = 1000;
    m_device->TipoEquipamentoUSB = teImpressoraEtiqueta;
    m_etq = std::make_unique<TRURoETQClass>(this);
}

// Desativar runs first, so an open port is closed while the driver still exists.
TRURoETQ::~TRURoETQ()
{
    Desativar();
    m_etq.reset();
}

QDateTime TRURoETQ::agora() const
{
    return Relogio ? Relogio() : QDateTime::currentDateTime();
}

// The handler sees the line first. The file is written only when no handler set tratado and ArqLOG
// is set. Each file line gets "-- " and a time to the millisecond.
void TRURoETQ::GravarLog(const QString &linha, bool traduzir)
{
    const QString entrada = traduzir ? kv::controlesLegiveis(linha) : linha;
    bool tratado = false;
    if (OnGravarLog)
        OnGravarLog(entrada, tratado);
    if (tratado || ArqLOG.isEmpty())
        return;
    // A log that cannot be written must not stop the printing.
    kv::acrescentarLinhaArquivo(ArqLOG, QStringLiteral("-- ") + agora().toString(QStringLiteral("dd/MM hh:mm:ss:zzz"))
                                            + u' ' + entrada);
}

QString TRURoETQ::Porta() const
{
    return m_device->Porta();
}

void TRURoETQ::SetPorta(const QString &valor)
{
    m_device->SetPorta(valor);
}

// Logs even when the model is unchanged. RecusaETQ throws, so an active component keeps its
// driver. If criaDriver throws, neither m_etq nor m_modelo changes. PaginaDeCodigo, BackFeed,
// Origem, Guilhotina and DeteccaoEtiqueta are not copied to the new driver.
void TRURoETQ::SetModelo(TRURoETQModelo valor)
{
    GravarLog(QStringLiteral("- SetModelo. ") + QLatin1StringView(nomeModelo(valor)));
    if (valor == m_modelo)
        return;
    if (m_ativo)
        kv::RecusaETQ(QStringLiteral("Não é possível mudar o Modelo com RURoETQ Ativo"));
    // The reference stays valid until m_etq is reassigned below, after the copy.
    const TRURoETQClass &velho = *m_etq;
    std::unique_ptr<TRURoETQClass> novo = criaDriver(valor, this);
    novo->Temperatura = velho.Temperatura;
    novo->LimparMemoria = velho.LimparMemoria;
    novo->Avanco = velho.Avanco;
    novo->Unidade = velho.Unidade;
    novo->DPI = velho.DPI;
    novo->Velocidade = velho.Velocidade;
    m_etq = std::move(novo);
    m_modelo = valor;
}

void TRURoETQ::SetAtivo(bool valor)
{
    if (valor)
        Ativar();
    else
        Desativar();
}

// An advance of 0 means the driver's own Avanco is used when the label is closed.
void TRURoETQ::reiniciarEtiqueta()
{
    m_etiquetaIniciada = false;
    m_etiquetaFinalizada = false;
    m_copias = 1;
    m_avanco = 0;
}

// With an empty port no device is opened, yet the component still becomes active. A port reported
// as another kind of device is refused; an unknown one is accepted. A detected protocol in the
// etqPpla to etqTSPL range switches the model. That works because m_ativo is still false here, so
// SetModelo does not refuse. m_ativo is set only after the device opens, so a failure leaves the
// component inactive.
void TRURoETQ::Ativar()
{
    if (m_ativo)
        return;
    const QString traco(80, u'-');
    GravarLog(QStringLiteral("\r\n") + traco + QStringLiteral("\r\nATIVAR - ")
              + agora().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz")) + QStringLiteral(" - Modelo: ") + m_etq->ModeloStr
              + QStringLiteral(" - Porta: ") + Porta() + QStringLiteral(" - Device: ") + m_device->DeviceToString()
              + QStringLiteral("\r\n") + traco + QStringLiteral("\r\n"));
    if (!Porta().isEmpty()) {
        int tipo = teImpressoraEtiqueta;
        int protocolo = 0;
        m_device->DetectarTipoEProtocolo(tipo, protocolo);
        if (tipo != teDesconhecido && tipo != teImpressoraEtiqueta)
            kv::RecusaETQ(QStringLiteral("Porta: ") + Porta()
                          + QStringLiteral(" não está conectada a uma Impressora de Etiquetas"));
        if (protocolo > etqNenhum && protocolo <= etqTSPL)
            SetModelo(static_cast<TRURoETQModelo>(protocolo));
        m_device->Ativar();
    }
    m_ativo = true;
    reiniciarEtiqueta();
}

// Does not clear the command list or the label state; only Imprimir does that.
void TRURoETQ::Desativar()
{
    if (!m_ativo)
        return;
    GravarLog(QStringLiteral("DESATIVAR"));
    if (!Porta().isEmpty())
        m_device->Desativar();
    m_ativo = false;
}

// There are three cases. For the job's first label, the opening is inserted at the front, ahead of
// any queued items. For a label already started but not finished, another opening is appended with
// no close. For a finished label, its pending close is written first. Example: IniciarEtiqueta,
// ImprimirTexto, FinalizarEtiqueta(3), IniciarEtiqueta gives: open, text, close(3 copies), open.
void TRURoETQ::IniciarEtiqueta()
{
    GravarLog(QStringLiteral("- IniciarEtiqueta"));
    if (!m_ativo)
        Ativar();
    const QString abertura = m_etq->ComandoIniciarEtiqueta();
    if (!m_etiquetaIniciada && !m_etiquetaFinalizada) {
        // Items added before the first label of the job belong to it.
        m_listaCmd.Insert(0, abertura);
    } else {
        if (m_etiquetaFinalizada)
            m_listaCmd.Add(m_etq->ComandoFinalizarEtiqueta(m_copias, m_avanco));
        m_listaCmd.Add(abertura);
    }
    m_etiquetaIniciada = true;
    m_etiquetaFinalizada = false;
    m_copias = 1;
    m_avanco = 0;
}

// Writes nothing yet: copies and advance are kept until the next IniciarEtiqueta or Imprimir
// writes the close, so Imprimir can still override them. Finishing a label never started first
// starts one.
void TRURoETQ::FinalizarEtiqueta(int Copias, int AvancoEtq)
{
    if (LogAtivo())
        GravarLog(QStringLiteral("- FinalizarEtiqueta: Copias:%1, AvancoEtq:%2").arg(Copias).arg(AvancoEtq));
    if (!m_etiquetaIniciada)
        IniciarEtiqueta();
    m_etiquetaIniciada = false;
    m_etiquetaFinalizada = true;
    m_copias = Copias;
    m_avanco = AvancoEtq;
}

// The Limpeza destructor also runs when a driver refusal or the device send throws, so a failed
// job never leaks into the next one.
void TRURoETQ::Imprimir(int Copias, int AvancoEtq)
{
    if (LogAtivo())
        GravarLog(QStringLiteral("- Imprimir. Copias:%1, AvancoEtq:%2").arg(Copias).arg(AvancoEtq));
    if (!m_ativo)
        Ativar();
    // Whatever happens, the next job starts from an empty list.
    struct Limpeza {
        TRURoETQ &etq;
        ~Limpeza()
        {
            etq.m_listaCmd.Clear();
            etq.reiniciarEtiqueta();
        }
    } limpeza{*this};

    // A finished label keeps its stored values unless Imprimir asks for more than 1 copy or a
    // positive advance. Example: FinalizarEtiqueta(3) then Imprimir() prints 3 copies; Imprimir(5)
    // prints 5. An unfinished label is finished with Imprimir's own values.
    if (!m_etiquetaIniciada && !m_etiquetaFinalizada)
        IniciarEtiqueta();
    if (m_etiquetaFinalizada) {
        if (Copias > 1)
            m_copias = Copias;
        if (AvancoEtq > 0)
            m_avanco = AvancoEtq;
    } else {
        FinalizarEtiqueta(Copias, AvancoEtq);
    }
    m_listaCmd.Add(m_etq->ComandoFinalizarEtiqueta(m_copias, m_avanco));
    if (m_etq->LimparMemoria)
        m_listaCmd.Add(m_etq->ComandoLimparMemoria());
    // The list's CR LF separators are rewritten by the driver; the base class leaves plain LF.
    const QString job = m_etq->AjustarQuebrasDeLinha(m_listaCmd.Text());
    if (LogAtivo())
        GravarLog(job, true);
    m_device->EnviaString(job.toLatin1());
}

// With no code page, accents are stripped down to ASCII. Otherwise the text is encoded into the
// chosen code page and its bytes are carried on as characters.
QString TRURoETQ::converterTexto(const QString &texto) const
{
    const TRURoETQPaginaCodigo pagina = m_etq->PaginaDeCodigo;
    if (pagina == pceNone)
        return kv::semAcentosAscii(texto);
    return kv::bytesComoTexto(kv::textoParaPaginaCodigo(texto, numeroPagina(pagina)));
}

// Example: font 12 gives 'A' + 2 = 'C'. The upper bound keeps 'A' + (Fonte - 10), which equals
// Fonte + 55, within 0xFFFF.
void TRURoETQ::ImprimirTexto(TRURoETQOrientacao Orientacao, int Fonte, int MultiplicadorH, int MultiplicadorV,
                             int Vertical, int Horizontal, const QString &Texto, int SubFonte, bool ImprimirReverso)
{
    // 0 to 9 are digits, 10 and up letters from "A"; a negative number is a
    // character no driver takes as a font.
    QChar fonte = u'?';
    if (Fonte >= 0 && Fonte <= 9)
        fonte = QChar(u'0' + Fonte);
    else if (Fonte > 9 && Fonte <= 0xFFFF - 55)
        fonte = QChar(char16_t(u'A' + (Fonte - 10)));
    ImprimirTexto(Orientacao, QString(fonte), MultiplicadorH, MultiplicadorV, Vertical, Horizontal, Texto, SubFonte,
                  ImprimirReverso);
}

// The log line is built only when someone reads the log. The margin is added with saturation, and
// the text is converted before LimparCampo blanks its control characters.
void TRURoETQ::ImprimirTexto(TRURoETQOrientacao Orientacao, const QString &Fonte, int MultiplicadorH,
                             int MultiplicadorV, int Vertical, int Horizontal, const QString &Texto, int SubFonte,
                             bool ImprimirReverso)
{
    if (LogAtivo())
        GravarLog(QStringLiteral("- ImprimirTexto:  Orientacao:") + QLatin1StringView(nomeOrientacao(Orientacao))
                  + QStringLiteral(", Fonte:") + Fonte + QStringLiteral(", MultiplicadorH:%1, MultiplicadorV:%2, "
                                                                        "Vertical:%3, Horizontal:%4, Texto:")
                                                             .arg(MultiplicadorH)
                                                             .arg(MultiplicadorV)
                                                             .arg(Vertical)
                                                             .arg(Horizontal)
                  + Texto + QStringLiteral(", SubFonte:%1, ImprimirReverso:").arg(SubFonte) + simNao(ImprimirReverso));
    m_listaCmd.Add(m_etq->ComandoImprimirTexto(Orientacao, Fonte, MultiplicadorH, MultiplicadorV, Vertical,
                                               kv::somaLimitada(Horizontal, MargemEsquerda),
                                               TRURoETQClass::LimparCampo(converterTexto(Texto)), SubFonte,
                                               ImprimirReverso));
}

// Widths typed as text are turned into numbers by larguraBarra before the numeric overload runs.
void TRURoETQ::ImprimirBarras(TRURoETQOrientacao Orientacao, const QString &TipoBarras,
                              const QString &LarguraBarraLarga, const QString &LarguraBarraFina, int Vertical,
                              int Horizontal, const QString &Texto, int AlturaCodBarras,
                              TRURoETQBarraExibeCodigo ExibeCodigo)
{
    ImprimirBarras(Orientacao, TipoBarras, larguraBarra(LarguraBarraLarga), larguraBarra(LarguraBarraFina), Vertical,
                   Horizontal, Texto, AlturaCodBarras, ExibeCodigo);
}

// Like the text items, the position gets the saturated margin and the field has its control
// characters blanked.
void TRURoETQ::ImprimirBarras(TRURoETQOrientacao Orientacao, const QString &TipoBarras, int LarguraBarraLarga,
                              int LarguraBarraFina, int Vertical, int Horizontal, const QString &Texto,
                              int AlturaCodBarras, TRURoETQBarraExibeCodigo ExibeCodigo)
{
    if (LogAtivo())
        GravarLog(QStringLiteral("- ImprimirBarras:  Orientacao:") + QLatin1StringView(nomeOrientacao(Orientacao))
                  + QStringLiteral(", TipoBarras:") + TipoBarras
                  + QStringLiteral(", LarguraBarraLarga:%1, LarguraBarraFina:%2, Vertical:%3, Horizontal:%4, Texto:")
                        .arg(LarguraBarraLarga)
                        .arg(LarguraBarraFina)
                        .arg(Vertical)
                        .arg(Horizontal)
                  + Texto + QStringLiteral(", AlturaCodBarras:%1, ExibeCodigo:").arg(AlturaCodBarras)
                  + QLatin1StringView(nomeExibeCodigo(ExibeCodigo)));
    // A barcode's text is not converted to the job's code page: it goes in
    // the program's own (Windows-1252).
    m_listaCmd.Add(m_etq->ComandoImprimirBarras(Orientacao, TipoBarras, LarguraBarraLarga, LarguraBarraFina, Vertical,
                                                kv::somaLimitada(Horizontal, MargemEsquerda),
                                                TRURoETQClass::LimparCampo(kv::bytesComoTexto(kv::textoParaCp1252(Texto))),
                                                AlturaCodBarras, ExibeCodigo));
}

// Only the horizontal position gets MargemEsquerda; the size and thicknesses pass through
// unchanged.
void TRURoETQ::ImprimirCaixa(int Vertical, int Horizontal, int Largura, int Altura, int EspessuraVertical,
                             int EspessuraHorizontal, int Canto)
{
    if (LogAtivo())
        GravarLog(QStringLiteral("- ImprimirCaixa:  Vertical:%1, Horizontal:%2, Largura:%3, Altura:%4, "
                                 "EspessuraVertical:%5, EspessuraHorizontal:%6, Canto:%7")
                      .arg(Vertical)
                      .arg(Horizontal)
                      .arg(Largura)
                      .arg(Altura)
                      .arg(EspessuraVertical)
                      .arg(EspessuraHorizontal)
                      .arg(Canto));
    m_listaCmd.Add(m_etq->ComandoImprimirCaixa(Vertical, kv::somaLimitada(Horizontal, MargemEsquerda), Largura, Altura,
                                               EspessuraVertical, EspessuraHorizontal, Canto));
}
