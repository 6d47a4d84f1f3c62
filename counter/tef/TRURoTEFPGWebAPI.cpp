/*
 * Wraps the PGWebLib payment library, loaded at run time, in one class that resolves its entry
 * points, starts it, runs transactions and answers its data requests through callbacks the
 * application assigns. A transaction goes IniciarTransacao, then ExecutarTransacao, which calls
 * PW_iExecTransac in a loop and hands each batch of requested fields to ObterDados. ObterDados
 * sends each field to a menu, a typed field, a card read or a PIN-pad command, and each answer
 * goes back through AdicionarParametro. When the transaction ends, its results are read into
 * m_DadosDaTransacao, a pending transaction may be confirmed or reversed, and the library's idle
 * procedure is scheduled on a one-shot timer whose ticks run on the thread that built the object.
 * Inicializar must succeed before any library call, and every failure becomes an ERURoTEFPayGoWeb
 * exception raised through DoException.
 */
#include "counter/tef/TRURoTEFPGWebAPI.h"

#include "counter/tef/RURoTEFPayGoWebComum.h"
#include "counter/tef/RotinasTEF.h"
#include "platform/docs/DocumentosFiscais.h"
#include "platform/util/BibliotecaDinamica.h"
#include "platform/util/PaginasCodigo.h"
#include "platform/util/Texto.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <mutex>
#include <thread>

using kv::tef::AoSair;
using kv::tef::mensagemDe;

namespace {

// One entry point to resolve: its exported name and whether loading fails without it.
struct EntradaBiblioteca
{
    // Exported symbol name, passed as is to the symbol lookup and used in log and error texts.
    const char *nome;
    // True: a missing symbol aborts LoadDLLFunctions with an exception; false: it is only logged
    // and its slot stays null.
    bool exigida;
};

// In the order in which they are resolved.
constexpr EntradaBiblioteca entradas[] = {
    {"PW_iInit", true},
    {"PW_iGetResult", true},
    {"PW_iNewTransac", true},
    {"PW_iAddParam", true},
    {"PW_iExecTransac", true},
    {"PW_iConfirmation", true},
    {"PW_iIdleProc", true},
    {"PW_iGetOperations", true},
    {"PW_iPPEventLoop", true},
    {"PW_iPPAbort", true},
    {"PW_iPPGetCard", true},
    {"PW_iPPGetPIN", true},
    {"PW_iPPGetData", true},
    {"PW_iPPGoOnChip", true},
    {"PW_iPPFinishChip", true},
    {"PW_iPPConfirmData", true},
    {"PW_iPPGenericCMD", true},
    {"PW_iPPDisplay", true},
    {"PW_iPPGetUserData", true},
    {"PW_iPPWaitEvent", true},
    {"PW_iPPRemoveCard", true},
    {"PW_iPPGetPINBlock", false},
    {"PW_iPPCommTest", false},
    {"PW_iTransactionInquiry", true},
    {"PW_iPPDataConfirmation", false},
    {"PW_iPPTestKey", false},
    {"PW_iWaitConfirmation", false},
    {"PW_iGetOperationsEx", false},
    {"PW_End", false},
    {"PW_iPPLoadImage", false},
    {"PW_iPPListImages", false},
    {"PW_iPPDeleteImage", false},
    {"PW_iPPDisplayLoadedImage", false},
    {"PW_iPPKeepDisplayImage", false},
    {"PW_iPPEndDisplayImage", false},
    {"PW_iPPSetIdleImage", false},
    {"PW_iPPStartMenu", false},
    {"PW_iPPAddMenuOption", false},
    {"PW_iPPShowMenu", false},
    {"PW_iPPEndMenu", false},
    {"PW_iSetEnvironment", false},
};
// The table holds 41 entries; the Indice values below are positions in it, so any insertion must
// renumber them.
static_assert(std::size(entradas) == 41);

// Positions in entradas: iInit..iEnd run 0..28 in table order, and iPPSetIdleImage is fixed at 35,
// the position of "PW_iPPSetIdleImage". Optional entries are null when absent, so callers test
// rotina() before using them.
enum Indice {
    iInit, iGetResult, iNewTransac, iAddParam, iExecTransac, iConfirmation, iIdleProc, iGetOperations,
    iPPEventLoop, iPPAbort, iPPGetCard, iPPGetPIN, iPPGetData, iPPGoOnChip, iPPFinishChip, iPPConfirmData,
    iPPGenericCMD, iPPDisplay, iPPGetUserData, iPPWaitEvent, iPPRemoveCard, iPPGetPINBlock, iPPCommTest,
    iTransactionInquiry, iPPDataConfirmation, iPPTestKey, iWaitConfirmation, iGetOperationsEx, iEnd,
    iPPSetIdleImage = 35
};

using FnTexto = int16_t (*)(const char *);
using FnGetResult = int16_t (*)(uint16_t, char *, uint32_t);
using FnNewTransac = int16_t (*)(uint8_t);
using FnAddParam = int16_t (*)(uint16_t, const char *);
using FnExecTransac = int16_t (*)(PW_GetData *, int16_t *);
using FnConfirmation = int16_t (*)(uint32_t, const char *, const char *, const char *, const char *, const char *);
using FnSemArgumentos = int16_t (*)();
using FnEventLoop = int16_t (*)(char *, uint32_t);
using FnIndice = int16_t (*)(uint16_t);
using FnGetUserData = int16_t (*)(uint16_t, uint8_t, uint8_t, int16_t, char *);
using FnSetIdleImage = int16_t (*)(const char *, const char *);

// The library speaks the Windows ANSI code page.
QByteArray ansi(const QString &s)
{
    return kv::textoParaCp1252(s);
}

// strnlen stops at the first NUL or at tamanho, so a fixed buffer the library filled to the brim
// still converts without reading past it.
QString bytesParaTexto(const char *buffer, size_t tamanho)
{
    return kv::cp1252ParaTexto(QByteArray(buffer, static_cast<int>(strnlen(buffer, tamanho))));
}

// Spelled as the log expects, for flags written into log lines.
QString simNao(bool v)
{
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

// Control characters by their ASCII names; other characters as they are.
QString traduzido(const QString &s)
{
    // Converted one character at a time: each code below 32 is replaced by its readable name, so
    // CR, LF and the like show up in the log.
    QString r;
    for (const QChar c : s)
        r += c.unicode() < 32 ? kv::controlesLegiveis(QString(c)) : QString(c);
    return r;
}

// Shared error texts, used by many of the library result switches below.
const QString MsgNaoCarregada = QStringLiteral("Biblioteca PGWebLib ainda NÃO foi carregada");
const QString MsgInstalacao = QStringLiteral("É necessário efetuar uma transação de Instalação");
const QString MsgNaoInicializada = QStringLiteral("Biblioteca PGWebLib não foi inicializada");
const QString MsgSemTransacao = QStringLiteral("Não foi iniciada uma Transação");
const QString MsgFalhaPinPad = QStringLiteral("Falha na comunicação com o PIN-pad.");
const QString MsgObrigatorios = QStringLiteral("Parâmetros obrigatórios não informados");

// Dot-separated parts compared from the left, each as a number.
int comparaVersao(const QString &a, const QString &b)
{
    // Example: "1.2.10" against "1.2.9" gives 1, because 10 > 9 in the third part; "1.2" against
    // "1.2.0" gives 0, since a missing part counts as 0.
    const QStringList pa = a.split(u'.'), pb = b.split(u'.');
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // A part that is not a number also counts as 0, because toLongLong then returns 0.
        const qlonglong x = i < pa.size() ? kv::aparar(pa.at(i)).toLongLong() : 0;
        const qlonglong y = i < pb.size() ? kv::aparar(pb.at(i)).toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace

// v indexes the array directly, so it must be one of the three enum values, in their declared
// order.
QString NomeTerminalMensagem(TRURoTEFPGWebAPITerminalMensagem v)
{
    static const char *const nomes[] = {"tmTodas", "tmOperador", "tmCliente"};
    return QString::fromLatin1(nomes[v]);
}

// Names are indexed by the enum value and must follow the declaration order of
// TRURoTEFPGWebAPIOperacaoPinPad.
QString NomeOperacaoPinPad(TRURoTEFPGWebAPIOperacaoPinPad v)
{
    static const char *const nomes[] = {"ppGetCard",     "ppGetPIN",      "ppGetData",          "ppGoOnChip",
                                        "ppFinishChip",  "ppConfirmData", "ppGenericCMD",       "ppDataConfirmation",
                                        "ppDisplay",     "ppGetUserData", "ppWaitEvent",        "ppRemoveCard",
                                        "ppGetPINBlock", "ppTestKey",     "ppLerQRCode"};
    return QString::fromLatin1(nomes[v]);
}

// --- The idle timer ---------------------------------------------------------

// A thread that only waits: each tick is handed to the thread that created
// the timer (the user-interface thread) as a queued call, so the library is
// never called from the waiting thread. Every change of the timer wakes it.
class TRURoTEFPGWebAPI::Temporizador
{
public:
    // m_thread is declared last, so the thread starts only after the callback, receiver, mutex and
    // flags it reads are built. The receiver QObject belongs to the calling thread, which makes
    // queued ticks run in that thread's event loop.
    explicit Temporizador(std::function<void()> tick)
        : m_tick(std::move(tick))
        , m_receptor(std::make_unique<QObject>())
        , m_thread([this] { espera(); })
    {
    }
    // m_fim is set under the lock before notifying, so espera sees it whether it is waiting with
    // no timeout or on the interval.
    ~Temporizador()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_fim = true;
        }
        m_cv.notify_all();
        m_thread.join();
        // Ticks still queued go with their receiver.
        m_receptor.reset();
    }

    // Raising m_geracao makes a wait already running stop at once and restart with the new state,
    // even when ativo and intervalo are unchanged.
    void Define(bool ativo, int intervalo)
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_ativo = ativo;
            m_intervalo = intervalo;
            ++m_geracao;
        }
        m_cv.notify_all();
    }
    // Keeps the current interval; turning the timer off still wakes the thread, which then waits
    // with no timeout.
    void SetAtivo(bool ativo) { Define(ativo, Intervalo()); }
    bool Ativo() const
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_ativo;
    }
    int Intervalo() const
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_intervalo;
    }

private:
    // Runs on the worker thread with the lock held, except while waiting. Inactive: wait until any
    // change. Active: wait the interval, and if the timer was changed or stopped in the meantime,
    // loop to read the new state instead of firing.
    void espera()
    {
        std::unique_lock<std::mutex> l(m_mutex);
        while (!m_fim) {
            if (!m_ativo) {
                m_cv.wait(l);
                continue;
            }
            // Copy taken before the wait, so the predicate can tell if Define ran meanwhile.
            const unsigned geracao = m_geracao;
            if (m_cv.wait_for(l, std::chrono::milliseconds(m_intervalo),
                              [&] { return m_fim || m_geracao != geracao; }))
                continue;
            // One tick per scheduling: the next one is set up again.
            m_ativo = false;
            // Queued, so m_tick (IdleProc) runs on the receiver's thread and the worker never
            // calls into the library itself.
            QMetaObject::invokeMethod(m_receptor.get(), m_tick, Qt::QueuedConnection);
        }
    }

    std::function<void()> m_tick;
    std::unique_ptr<QObject> m_receptor;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_fim = false;
    bool m_ativo = false;
    // Default interval of 300000 ms (five minutes), the same cap AgendarIdleProc uses.
    int m_intervalo = 300000;
    // Bumped by every Define and compared in espera to spot changes made during a wait.
    unsigned m_geracao = 0;
    std::thread m_thread;
};

// --- Life ---------------------------------------------------------------------

TRURoTEFPGWebAPI::TRURoTEFPGWebAPI()
    : Agora([] { return QDateTime::currentDateTime(); })
    , Dorme([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); })
    , m_Dados(std::make_unique<PW_GetData[]>(11))
{
    // Built here, not in the initializer list, because its tick captures this and calls IdleProc.
    m_Temporizador = std::make_unique<Temporizador>([this] { IdleProc(); });
}

// The log callback is cleared first so that nothing reaches the application while the object is
// torn down. The timer is destroyed, joining its thread, before the library is unloaded.
TRURoTEFPGWebAPI::~TRURoTEFPGWebAPI()
{
    OnGravarLog = nullptr;
    try {
        DesInicializar();
    } catch (...) {
        // The library goes with the object whatever it answers.
    }
    m_Temporizador.reset();
    UnLoadDLLFunctions();
}

// Traduz replaces control characters with their names before the text reaches the callback; with
// no callback nothing is done.
void TRURoTEFPGWebAPI::GravarLog(const QString &Texto, bool Traduz)
{
    if (!OnGravarLog)
        return;
    OnGravarLog(Traduz ? traduzido(Texto) : Texto);
}

// Always throws after logging, so in the result switches below no case falls through to the next.
void TRURoTEFPGWebAPI::DoException(const QString &Mensagem)
{
    GravarLog(QStringLiteral("ERURoTEFPayGoWeb: ") + Mensagem);
    throw ERURoTEFPayGoWeb(Mensagem);
}

// --- Settings -----------------------------------------------------------------

void TRURoTEFPGWebAPI::SetCNPJEstabelecimento(const QString &v)
{
    // Only digits are kept and compared, so "12.345" and "12345" count as the same value and the
    // second call does nothing.
    const QString digitos = kv::somenteDigitos(v);
    if (digitos == m_CNPJEstabelecimento)
        return;
    // An empty value is accepted and clears the CNPJ; an invalid one throws and leaves the old
    // value in place.
    if (!digitos.isEmpty() && !kv::docs::cnpjValido(digitos))
        DoException(QStringLiteral("SetCNPJEstabelecimento: CNPJ inválido"));
    m_CNPJEstabelecimento = digitos;
}

void TRURoTEFPGWebAPI::SetPontoCaptura(const QString &v)
{
    // Digits only, cut to at most 11 characters.
    m_PontoCaptura = kv::somenteDigitos(v).left(11);
}

void TRURoTEFPGWebAPI::SetNomeAplicacao(const QString &v)
{
    // Trimmed and cut to 128 characters, like the version below; the software house is cut to 50.
    m_NomeAplicacao = kv::aparar(v).left(128);
}

void TRURoTEFPGWebAPI::SetVersaoAplicacao(const QString &v)
{
    m_VersaoAplicacao = kv::aparar(v).left(128);
}

void TRURoTEFPGWebAPI::SetSoftwareHouse(const QString &v)
{
    m_SoftwareHouse = kv::aparar(v).left(50);
}

// --- Loading ------------------------------------------------------------------

QString TRURoTEFPGWebAPI::LibFullName() const
{
    // The PathPGWebLib environment variable wins only if it names an existing file. Otherwise the
    // library file is taken from PastaBiblioteca, or by its bare name when no folder is set.
    const QString doAmbiente = kv::aparar(qEnvironmentVariable("PathPGWebLib"));
    if (!doAmbiente.isEmpty() && QFileInfo(doAmbiente).isFile())
        return doAmbiente;
    return PastaBiblioteca.isEmpty() ? ArquivoBiblioteca : QDir(PastaBiblioteca).filePath(ArquivoBiblioteca);
}

void TRURoTEFPGWebAPI::LoadDLLFunctions()
{
    // Returns at once once every required entry is resolved; only UnLoadDLLFunctions clears the
    // flag.
    if (m_Carregada)
        return;
    // The same test as in LibFullName, repeated here to pick which pair of folder and file
    // RotinaSobDemanda receives.
    const QString doAmbiente = kv::aparar(qEnvironmentVariable("PathPGWebLib"));
    const bool usaAmbiente = !doAmbiente.isEmpty() && QFileInfo(doAmbiente).isFile();
    m_LibFullName = LibFullName();
    if (usaAmbiente)
        GravarLog(QStringLiteral("LibFullName: Usando Path da Váriável de Ambiente \"PathPGWebLib\": ") +
                  m_LibFullName);
    GravarLog(QStringLiteral("TRURoTEFPGWebAPI.LoadDLLFunctions - ") + m_LibFullName);
    for (int i = 0; i < static_cast<int>(std::size(entradas)); ++i) {
        // Slots already filled are kept, so a call after a required entry failed resumes from that
        // entry.
        if (m_rotinas[i])
            continue;
        const QString nome = QString::fromLatin1(entradas[i].nome);
        GravarLog(QStringLiteral("   ") + nome);
        // A library that cannot be loaded lacks every entry point: the
        // message below names the first one.
        m_rotinas[i] = usaAmbiente ? kv::tef::RotinaSobDemanda(m_biblioteca, QString(), doAmbiente, entradas[i].nome)
                                   : kv::tef::RotinaSobDemanda(m_biblioteca, PastaBiblioteca, ArquivoBiblioteca,
                                                               entradas[i].nome);
        if (m_rotinas[i])
            continue;
        const QString mensagem =
            (entradas[i].exigida ? QStringLiteral("Erro ao carregar método: %1 da biblioteca: %2")
                                 : QStringLiteral("Método não obrigatório: %1 não encontrado na biblioteca: %2"))
                .arg(nome, m_LibFullName);
        // A missing required entry throws before m_Carregada is set, so every call that checks
        // verificaCarregada keeps refusing to run.
        if (entradas[i].exigida)
            DoException(mensagem);
        GravarLog(QStringLiteral("     ") + mensagem);
    }
    m_Carregada = true;
}

// Releases the library handle and nulls every slot, so a later LoadDLLFunctions resolves
// everything again.
void TRURoTEFPGWebAPI::UnLoadDLLFunctions()
{
    if (!m_Carregada && !m_biblioteca)
        return;
    m_biblioteca.reset();
    std::fill(std::begin(m_rotinas), std::end(m_rotinas), nullptr);
    m_Carregada = false;
}

// No bounds check: indice must be an Indice value. Optional entries may come back null.
void *TRURoTEFPGWebAPI::rotina(int indice) const
{
    return m_rotinas[indice];
}

// const_cast only because DoException is not const; it throws, so nothing returns past here when
// the library is not loaded.
void TRURoTEFPGWebAPI::verificaCarregada() const
{
    if (!m_Carregada) {
        const_cast<TRURoTEFPGWebAPI *>(this)->DoException(MsgNaoCarregada);
    }
}

// --- Initialisation -----------------------------------------------------------

void TRURoTEFPGWebAPI::SetInicializada(bool Valor)
{
    // Nothing is logged or done when the value already matches.
    if (Valor == m_Inicializada)
        return;
    GravarLog(QStringLiteral("TRURoTEFPGWebAPI.SetInicializada( ") + simNao(Valor) + QStringLiteral(" )"));
    if (Valor)
        Inicializar();
    else
        DesInicializar();
}

void TRURoTEFPGWebAPI::Inicializar()
{
    if (m_Inicializada)
        return;
    GravarLog(QStringLiteral("TRURoTEFPGWebAPI.Inicializar"));
    // All four callbacks are required here, so later calls such as ExibirMenu and ObterCampo
    // invoke them without checking for null.
    const std::pair<bool, const char *> eventos[] = {{static_cast<bool>(OnObtemCampo), "OnObtemCampo"},
                                                     {static_cast<bool>(OnExibeMenu), "OnExibeMenu"},
                                                     {static_cast<bool>(OnExibeMensagem), "OnExibeMensagem"},
                                                     {static_cast<bool>(OnAguardaPinPad), "OnAguardaPinPad"}};
    for (const auto &[atribuido, nome] : eventos)
        if (!atribuido)
            DoException(QStringLiteral("Evento %1 não atribuido").arg(QLatin1String(nome)));

    // Empty working folder defaults to TEF/PGWeb under the executable's folder. The chosen path
    // always ends in '/', is stored back in DiretorioTrabalho and is created if missing.
    QString pasta = kv::aparar(DiretorioTrabalho);
    if (pasta.isEmpty())
        pasta = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TEF/PGWeb"));
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    DiretorioTrabalho = pasta;
    QDir().mkpath(pasta);

    // Set before the library loads, so it reads this value at load time; DesInicializar sets it
    // back to "True".
    qputenv("PGWebLibPermiteAtualiza", "False");
    LoadDLLFunctions();

    // Only logged: whether PGWebLibAtualiza is "true" (any case) changes nothing else here.
    if (kv::aparar(qEnvironmentVariable("PGWebLibAtualiza")).toLower() == QLatin1String("true"))
        GravarLog(QStringLiteral("Atualização disponível para PGWebLib"));
    else
        GravarLog(QStringLiteral("PGWebLib sem atualização"));

    GravarLog(QStringLiteral("PW_iInit( ") + pasta + QStringLiteral(" )"));
    const int16_t r = reinterpret_cast<FnTexto>(rotina(iInit))(ansi(pasta).constData());
    GravarLog(QStringLiteral("  ") + PWRETToString(r));
    // PWRET_INVCALL is accepted like PWRET_OK; any other result throws, with its own message for a
    // write failure in the folder.
    if (r != PWRET_OK && r != PWRET_INVCALL) {
        if (r == PWRET_WRITERR)
            DoException(QStringLiteral("Falha de gravação no diretório %1").arg(pasta));
        DoException(ObterUltimoRetorno());
    }
    // Set before VersaoLib, which calls Inicializar when the flag is false and would otherwise
    // recurse. The cached version is cleared so the newly loaded library is asked again.
    m_Inicializada = true;
    m_VersaoLib.clear();

    const QString versao = VersaoLib();
    // Compared part by part with comparaVersao; for example version "2.1" against minimum "2.1.5"
    // gives -1 and throws.
    if (comparaVersao(versao, VersaoMinima) < 0)
        DoException(QStringLiteral("Biblioteca %1 tem versão %2, inferior a %3").arg(m_LibFullName, versao,
                                                                                     VersaoMinima));

    // Skipped when the optional PW_iPPSetIdleImage is absent.
    if (rotina(iPPSetIdleImage)) {
        try {
            // Two lines of 16 characters each, padded with spaces or cut: the software house, then
            // name plus version. For example software house "KV" becomes "KV" followed by 14
            // spaces.
            DefinirMensagemPinPad(m_SoftwareHouse.leftJustified(16, u' ', true) +
                                      (m_NomeAplicacao + u' ' + m_VersaoAplicacao).leftJustified(16, u' ', true),
                                  QString());
        } catch (const std::exception &) {
            // The idle message is a courtesy: the library works without it.
        }
    }
}

// Does nothing unless Inicializar completed. PW_End is optional and only called when resolved. The
// library is unloaded, which also clears the cached version and ends any transaction flag.
void TRURoTEFPGWebAPI::DesInicializar()
{
    if (!m_Inicializada)
        return;
    GravarLog(QStringLiteral("TRURoTEFPGWebAPI.DesInicializar"));
    if (auto fim = reinterpret_cast<FnSemArgumentos>(rotina(iEnd)))
        fim();
    m_VersaoLib.clear();
    UnLoadDLLFunctions();
    qputenv("PGWebLibPermiteAtualiza", "True");
    m_Inicializada = false;
    m_EmTransacao = false;
}

QString TRURoTEFPGWebAPI::VersaoLib()
{
    // Cached after the first read. The version comes from running a whole PWOPER_VERSION
    // transaction and reading its result message, so it needs the callbacks that Inicializar
    // checks.
    if (m_VersaoLib.isEmpty()) {
        if (!m_Inicializada)
            Inicializar();
        IniciarTransacao(PWOPER_VERSION);
        ExecutarTransacao();
        m_VersaoLib = m_DadosDaTransacao.ValueInfo(PWINFO_RESULTMSG);
    }
    return m_VersaoLib;
}

// --- Transactions -------------------------------------------------------------

void TRURoTEFPGWebAPI::SetEmTransacao(bool Valor)
{
    // Ignored while not initialized, and when the value does not change.
    if (!m_Inicializada || Valor == m_EmTransacao)
        return;
    m_EmTransacao = Valor;
    if (Valor) {
        // A new transaction starts with no results and with no pending card removal notice.
        m_DadosDaTransacao.Clear();
        m_RemoverCartao = false;
        return;
    }
    // Ending a transaction schedules the idle procedure and clears the message on every terminal
    // (-1: no time limit).
    AgendarIdleProc();
    ExibirMensagem(QString(), tmTodas, -1);
}

int TRURoTEFPGWebAPI::capacidades() const
{
    // Capability mask sent as PWINFO_AUTCAP: 4 and 128 are always set, and each option adds its
    // own bit. For example withdrawal and discount support give 4+128+1+2 = 135; QR code display
    // adds 256.
    int c = 4 + 128;
    if (SuportaSaque)
        c += 1;
    if (SuportaDesconto)
        c += 2;
    if (SuportaViasDiferenciadas)
        c += 8;
    if (ImprimirViaClienteReduzida)
        c += 16;
    if (UtilizaSaldoTotalVoucher)
        c += 32;
    if (ExibicaoQRCode != qreNaoSuportado)
        c += 256;
    return c;
}

void TRURoTEFPGWebAPI::IniciarTransacao(uint8_t Operacao, const TRURoTEFParametros *Parametros)
{
    // Refuses a second transaction while one is open, before anything is sent to the library.
    verificaCarregada();
    if (m_EmTransacao)
        DoException(QStringLiteral("Já foi iniciada uma Transação"));
    GravarLog(QStringLiteral("PW_iNewTransac( ") + PWOPERToString(Operacao) + QStringLiteral(" )"));
    const int16_t r = reinterpret_cast<FnNewTransac>(rotina(iNewTransac))(Operacao);
    GravarLog(QStringLiteral("  ") + PWRETToString(r));
    // A failed PW_iNewTransac throws without marking a transaction open.
    if (r != PWRET_OK) {
        if (r == PWRET_NOTINST)
            DoException(MsgInstalacao);
        if (r == PWRET_DLLNOTINIT)
            DoException(MsgNaoInicializada);
        DoException(ObterUltimoRetorno());
    }
    // Marked open before any parameters are added, because a failure while adding them must be
    // able to reverse the transaction.
    SetEmTransacao(true);
    // The message is kept so the reversal below runs outside the catch and the original failure is
    // what the caller finally gets.
    QString falha;
    try {
        AdicionarDadosObrigatorios();
        if (Parametros)
            for (const QString &linha : Parametros->Linhas())
                AdicionarParametro(linha);
        return;
    } catch (const std::exception &e) {
        falha = mensagemDe(e);
    }
    {
        // The transaction is over in the library: a later one must be able
        // to start.
        AoSair fim([this] {
            try {
                SetEmTransacao(false);
            } catch (const std::exception &) {
                // The failure below is the one the caller needs.
            }
            // Set directly as well, in case SetEmTransacao threw before setting it itself.
            m_EmTransacao = false;
        });
        // Runs before the AoSair above ends the transaction, because EstornarTransacaoEmAndamento
        // does nothing once m_EmTransacao is false.
        EstornarTransacaoEmAndamento();
    }
    DoException(falha);
}

// Sent at the start of every transaction: application name, version, software house, capability
// mask, an identifying text and language "0". The QR code preference is "1" for the PIN pad and
// "2" for the checkout screen, and it is left out when QR codes are not supported.
void TRURoTEFPGWebAPI::AdicionarDadosObrigatorios()
{
    GravarLog(QStringLiteral("TRURoTEFPGWebAPI.AdicionarDadosObrigatorios"));
    AdicionarParametro(PWINFO_AUTNAME, m_NomeAplicacao);
    AdicionarParametro(PWINFO_AUTVER, m_VersaoAplicacao);
    AdicionarParametro(PWINFO_AUTDEV, m_SoftwareHouse);
    AdicionarParametro(PWINFO_AUTCAP, QString::number(capacidades()));
    AdicionarParametro(PWINFO_MERCHADDDATA4, QStringLiteral("RURoTEFPGWebAPI 1.0.1"));
    if (ExibicaoQRCode == qreExibirNoPinPad)
        AdicionarParametro(PWINFO_DSPQRPREF, QStringLiteral("1"));
    else if (ExibicaoQRCode == qreExibirNoCheckOut)
        AdicionarParametro(PWINFO_DSPQRPREF, QStringLiteral("2"));
    AdicionarParametro(PWINFO_LANGUAGE, QStringLiteral("0"));
}

// The value is sent as Windows-1252; the temporary array lives until the end of the full call
// expression, so the pointer stays valid during the call.
void TRURoTEFPGWebAPI::AdicionarParametro(uint16_t iINFO, const QString &Valor)
{
    verificaCarregada();
    GravarLog(QStringLiteral("PW_iAddParam( ") + PWINFOToString(iINFO) + QStringLiteral(", ") + Valor +
              QStringLiteral(" )"));
    const int16_t r = reinterpret_cast<FnAddParam>(rotina(iAddParam))(iINFO, ansi(Valor).constData());
    GravarLog(QStringLiteral("  ") + PWRETToString(r));
    // Each non-OK result throws with its own message; anything unlisted uses the library's last
    // result message.
    switch (r) {
    case PWRET_OK: return;
    case PWRET_INVPARAM:
        DoException(QStringLiteral("Valor %1 Inválido para parâmetro %2").arg(Valor, PWINFOToString(iINFO)));
    case PWRET_NOTINST: DoException(MsgInstalacao);
    case PWRET_TRNNOTINIT: DoException(MsgSemTransacao);
    case PWRET_DLLNOTINIT: DoException(MsgNaoInicializada);
    default: DoException(ObterUltimoRetorno());
    }
}

// Accepts "id=value" text, as in Parametros->Linhas(). "123=ABC" sends "ABC" for 123, and a value
// may itself contain '='. Text with no '=', starting with '=', or with an id that is not a number
// from 0 to 65535 is silently skipped.
void TRURoTEFPGWebAPI::AdicionarParametro(const QString &ParametroEValor)
{
    const qsizetype igual = ParametroEValor.indexOf(u'=');
    if (igual <= 0)
        return;
    bool ok = false;
    const int id = ParametroEValor.left(igual).toInt(&ok);
    if (!ok || id < 0 || id > 65535)
        return;
    AdicionarParametro(static_cast<uint16_t>(id), ParametroEValor.mid(igual + 1));
}

bool TRURoTEFPGWebAPI::ExecutarTransacao()
{
    GravarLog(QStringLiteral("TRURoTEFPGWebAPI.ExecutarTransacao"));
    verificaCarregada();
    // No QR code has been shown yet in this call, and no card removal notice is pending.
    m_UltimoQRCode.clear();
    bool exibiuQRCode = false;
    m_RemoverCartao = false;
    // Stays PWRET_CANCEL if an exception comes before the loop, so a failure there ends as a
    // cancelled transaction.
    int16_t resultado = PWRET_CANCEL;
    QString erro;
    try {
        const QString processando = kv::aparar(ObterInfo(PWINFO_PROCESSMSG));
        if (!processando.isEmpty())
            ExibirMensagem(processando, tmCliente, -1);
        resultado = PWRET_OK;
        const auto exec = reinterpret_cast<FnExecTransac>(rotina(iExecTransac));
        for (;;) {
            // Reset on every call because the library writes the real number of requested records
            // into it.
            int16_t quantos = 10;
            GravarLog(QStringLiteral("PW_iExecTransac()"));
            // All 11 records are zeroed so nothing from the previous batch is read as new data.
            std::memset(m_Dados.get(), 0, sizeof(PW_GetData) * 11);
            resultado = exec(m_Dados.get(), &quantos);
            GravarLog(QStringLiteral("  ") + PWRETToString(resultado) + QStringLiteral(", NumParams: ") +
                      QString::number(quantos));
            // PWRET_MOREDATA: the library needs the listed fields; each answer is added as a
            // parameter and the loop calls PW_iExecTransac again. PWRET_NOTHING: nothing yet, so
            // wait 300 ms and ask again. Any other result ends the loop.
            if (resultado == PWRET_MOREDATA) {
                // The library's count is not trusted beyond the array.
                resultado = ObterDados(m_Dados.get(), std::clamp<int16_t>(quantos, 0, 10));
                // Remembered across batches, so a QR code shown earlier is cleared from the screen
                // even after m_UltimoQRCode changes.
                exibiuQRCode = exibiuQRCode || !m_UltimoQRCode.isEmpty();
                if (resultado != PWRET_OK)
                    break;
            } else if (resultado == PWRET_NOTHING) {
                Dorme(300);
            } else {
                break;
            }
        }
        if (exibiuQRCode || !m_UltimoQRCode.isEmpty()) {
            m_UltimoQRCode.clear();
            ExibirQRCode(QString());
        }
        switch (resultado) {
        case PWRET_OK: break;
        case PWRET_NOMANDATORY: erro = MsgObrigatorios; break;
        case PWRET_DLLNOTINIT: erro = MsgNaoInicializada; break;
        case PWRET_NOTINST: erro = MsgInstalacao; break;
        // A cancellation shows the library's cancellation text; if that is empty, no error is
        // shown and no reversal runs, but the call still returns false.
        case PWRET_CANCEL: erro = ObterInfo(PWINFO_CNCDSPMSG); break;
        case PWRET_TRNNOTINIT: erro = MsgSemTransacao; break;
        default: erro = ObterUltimoRetorno(); break;
        }
    } catch (const std::exception &e) {
        erro = mensagemDe(e);
    }

    {
        // Nested so that after the results are read, the return code is always stored as
        // PWINFO_RET and the transaction is ended, even if reading throws. The store comes after
        // ObterDadosDaTransacao because that clears m_DadosDaTransacao.
        AoSair fim([&] {
            AoSair encerra([&] {
                m_DadosDaTransacao.SetValueInfo(PWINFO_RET, QString::number(resultado));
                SetEmTransacao(false);
            });
            ObterDadosDaTransacao();
        });
        if (!kv::aparar(erro).isEmpty()) {
            // On failure the operator sees the error for 5 s, the PIN pad gets the library's own
            // cancellation text if it has one, and a transaction awaiting confirmation is
            // reversed.
            ExibirMensagem(erro, tmOperador, 5000);
            const QString pp = ObterInfo(PWINFO_CNCPPMSG);
            if (!kv::aparar(pp).isEmpty()) {
                GravarLog(QStringLiteral("xPW_iPPDisplay( ") + pp + QStringLiteral(" )"));
                const int16_t r = reinterpret_cast<FnTexto>(rotina(iPPDisplay))(ansi(pp).constData());
                GravarLog(QStringLiteral("  ") + PWRETToString(r));
            }
            EstornarTransacaoEmAndamento();
            // An error text with an OK code (for example from an exception after the loop) must
            // not be reported as success.
            if (resultado == PWRET_OK)
                resultado = PWRET_INVCALL;
        }
    }
    // Runs after the block, when m_DadosDaTransacao already holds the pending transaction's
    // references that TratarTransacaoPendente reads first.
    if (resultado == PWRET_FROMHOSTPENDTRN)
        TratarTransacaoPendente();
    return resultado == PWRET_OK;
}

void TRURoTEFPGWebAPI::ObterDadosDaTransacao()
{
    GravarLog(QStringLiteral("TRURoTEFPGWebAPI.ObterDadosDaTransacao"));
    verificaCarregada();
    // Results from any earlier transaction are dropped before the new ones are read.
    m_DadosDaTransacao.Clear();
    QString idle;
    bool leuIdle = false;
    // Runs on leaving, even when a call below throws, so an idle time read before the failure
    // still gets scheduled.
    AoSair agenda([&] {
        if (leuIdle)
            AgendarIdleProc(idle);
    });
    const auto getResult = reinterpret_cast<FnGetResult>(rotina(iGetResult));
    std::unique_ptr<char[]> buffer(new char[TamanhoResultado]);
    for (const uint16_t id : kv::tef::IdentificadoresPayGoWeb()) {
        // Identifiers outside 2..49040 and PWINFO_PPINFO are never requested.
        if (id < 2 || id > 49040 || id == PWINFO_PPINFO)
            continue;
        buffer[0] = '\0';
        // An identifier the library does not answer with PWRET_OK is skipped without error.
        if (getResult(id, buffer.get(), TamanhoResultado) != PWRET_OK)
            continue;
        TRURoInformacao valor;
        valor.SetAsBinario(QByteArray(buffer.get(), static_cast<int>(strnlen(buffer.get(), TamanhoResultado))));
        // Tested first so the log text is not built when no one receives it.
        if (OnGravarLog)
            GravarLog(QStringLiteral("  %1=%2").arg(PWINFOToString(id), valor.AsRaw()));
        // Each identifier once, in ascending order.
        if (!valor.AsRaw().isEmpty())
            m_DadosDaTransacao.Adiciona(id, valor.AsRaw());
        // The idle time is kept to schedule PW_iIdleProc on leaving, even when its value is empty.
        if (id == PWINFO_IDLEPROCTIME) {
            leuIdle = true;
            idle = valor.AsRaw();
        }
    }
}

QString TRURoTEFPGWebAPI::ObterInfo(uint16_t iINFO)
{
    verificaCarregada();
    GravarLog(QStringLiteral("PW_iGetResult( ") + PWINFOToString(iINFO) + QStringLiteral(" )"));
    std::unique_ptr<char[]> buffer(new char[TamanhoResultado]);
    buffer[0] = '\0';
    // One call, with a buffer of TamanhoResultado bytes; every switch case below returns or
    // throws, so no path reaches the end of the function.
    const int16_t r = reinterpret_cast<FnGetResult>(rotina(iGetResult))(iINFO, buffer.get(), TamanhoResultado);
    if (r == PWRET_OK) {
        const QString texto = bytesParaTexto(buffer.get(), TamanhoResultado);
        GravarLog(QStringLiteral("  ") + texto, true);
        return texto;
    }
    GravarLog(QStringLiteral("  ") + PWRETToString(r));
    switch (r) {
    case PWRET_NOTINST: DoException(MsgInstalacao);
    // PWRET_NODATA is not an error: the information just has no value, and an empty string is
    // returned.
    case PWRET_NODATA: return {};
    case PWRET_BUFOVFLW: DoException(QStringLiteral("O valor da informação solicitada não cabe no Buffer alocado"));
    case PWRET_TRNNOTINIT: DoException(MsgSemTransacao);
    case PWRET_DLLNOTINIT: DoException(MsgNaoInicializada);
    default: DoException(PWRETToString(r));
    }
}

QString TRURoTEFPGWebAPI::ObterUltimoRetorno()
{
    return ObterInfo(PWINFO_RESULTMSG);
}

// Converts all five references to Windows-1252 for the call. PWRET_INVALIDTRN throws with its own
// message, so confirming the same transaction twice fails.
void TRURoTEFPGWebAPI::ConfirmarTransacao(uint32_t Status, const QString &ReqNum, const QString &LocRef,
                                          const QString &ExtRef, const QString &VirtMerch, const QString &AuthSyst)
{
    verificaCarregada();
    GravarLog(QStringLiteral("PW_iConfirmation( ") + PWCNFToString(Status) + QStringLiteral(", ") +
              QStringList{ReqNum, LocRef, ExtRef, VirtMerch, AuthSyst}.join(QStringLiteral(", ")) +
              QStringLiteral(" ) "));
    const int16_t r = reinterpret_cast<FnConfirmation>(rotina(iConfirmation))(
        Status, ansi(ReqNum).constData(), ansi(LocRef).constData(), ansi(ExtRef).constData(),
        ansi(VirtMerch).constData(), ansi(AuthSyst).constData());
    GravarLog(QStringLiteral("  ") + PWRETToString(r));
    switch (r) {
    case PWRET_OK: return;
    case PWRET_NOTINST: DoException(MsgInstalacao);
    case PWRET_DLLNOTINIT: DoException(MsgNaoInicializada);
    case PWRET_INVALIDTRN:
        DoException(QStringLiteral("A transação informada para confirmação não existe ou já foi confirmada "
                                   "anteriormente"));
    default: DoException(ObterUltimoRetorno());
    }
}

void TRURoTEFPGWebAPI::EstornarTransacaoEmAndamento()
{
    GravarLog(QStringLiteral("TRURoTEFPGWebAPI.EstornarTransacaoEmAndamento"));
    // Only reverses when a transaction is open and the library reports through PWINFO_CNFREQ,
    // exactly "1", that it awaits confirmation.
    if (!m_EmTransacao || kv::aparar(ObterInfo(PWINFO_CNFREQ)) != QLatin1String("1"))
        return;
    const QString req = kv::aparar(ObterInfo(PWINFO_REQNUM));
    const QString loc = kv::aparar(ObterInfo(PWINFO_AUTLOCREF));
    const QString ext = kv::aparar(ObterInfo(PWINFO_AUTEXTREF));
    const QString virt = kv::aparar(ObterInfo(PWINFO_VIRTMERCH));
    const QString aut = kv::aparar(ObterInfo(PWINFO_AUTHSYST));
    // The five references are read from the library just before, trimmed, and passed back
    // unchanged.
    ConfirmarTransacao(PWCNF_REV_ABORT, req, loc, ext, virt, aut);
}

void TRURoTEFPGWebAPI::TratarTransacaoPendente()
{
    // Prefers the value already read into m_DadosDaTransacao and asks the library only when it is
    // empty there.
    const auto valor = [this](uint16_t id) {
        const QString v = m_DadosDaTransacao.ValueInfo(id);
        return v.isEmpty() ? kv::aparar(ObterInfo(id)) : v;
    };
    const QString aut = valor(PWINFO_PNDAUTHSYST);
    const QString virt = valor(PWINFO_PNDVIRTMERCH);
    const QString req = valor(PWINFO_PNDREQNUM);
    const QString loc = valor(PWINFO_PNDAUTLOCREF);
    const QString ext = valor(PWINFO_PNDAUTEXTREF);
    // Default is manual confirmation. An assigned callback may change the status, with 0 meaning
    // do nothing; with no callback, ConfirmarTransacoesPendentes false turns it into a manual
    // reversal.
    uint32_t status = PWCNF_CNF_MANU_AUT;
    if (OnAvaliarTransacaoPendente)
        OnAvaliarTransacaoPendente(status, req, loc, ext, virt, aut);
    else if (!ConfirmarTransacoesPendentes)
        status = PWCNF_REV_MANU_AUT;
    if (status != 0)
        ConfirmarTransacao(status, req, loc, ext, virt, aut);
}

// --- Idle procedure -------------------------------------------------------------

bool TRURoTEFPGWebAPI::IdleAgendado() const
{
    return m_Temporizador->Ativo();
}

int TRURoTEFPGWebAPI::IntervaloIdle() const
{
    return m_Temporizador->Intervalo();
}

void TRURoTEFPGWebAPI::IdleProc()
{
    // Stopped first, so a direct call also cancels any pending tick; AgendarIdleProc schedules the
    // next run.
    m_Temporizador->SetAtivo(false);
    // Ticks still queued after DesInicializar or an unload are ignored here.
    if (!m_Inicializada || !m_Carregada)
        return;
    GravarLog(QStringLiteral("PW_iIdleProc"));
    const int16_t r = reinterpret_cast<FnSemArgumentos>(rotina(iIdleProc))();
    GravarLog(QStringLiteral("  ") + PWRETToString(r));
}

void TRURoTEFPGWebAPI::AgendarIdleProc(const QString &Texto)
{
    const QDateTime agora = Agora();
    // With no text, a future time already scheduled is kept as it is, without asking the library
    // again.
    if (Texto.isEmpty() && m_ProximoIdle.isValid() && m_ProximoIdle > agora)
        return;
    const QString texto = Texto.isEmpty() ? kv::aparar(ObterInfo(PWINFO_IDLEPROCTIME)) : Texto;
    QDateTime quando;
    // Expects yyMMddhhmmss, 12 digits. The century comes from the current year: in 2047,
    // 2047/100*100 = 2000, so "47" means 2047. Any other text, or an impossible date or time,
    // leaves quando invalid.
    if (texto.size() == 12 && kv::ehSomenteDigitos(texto)) {
        const int seculo = agora.date().year() / 100 * 100;
        const QDate data(seculo + texto.left(2).toInt(), texto.mid(2, 2).toInt(), texto.mid(4, 2).toInt());
        const QTime hora(texto.mid(6, 2).toInt(), texto.mid(8, 2).toInt(), texto.mid(10, 2).toInt());
        if (data.isValid() && hora.isValid())
            quando = QDateTime(data, hora);
    }
    // A due or past time runs the idle procedure now; a future time different from the one
    // scheduled sets the timer.
    if (quando.isValid()) {
        if (quando <= agora) {
            IdleProc();
        } else if (quando != m_ProximoIdle) {
            // Capped at 300000 ms (five minutes), so a time further ahead gets a tick before it is
            // due.
            const qint64 ms = std::min<qint64>(300000, agora.msecsTo(quando));
            m_Temporizador->Define(true, static_cast<int>(ms));
        }
    }
    // Always stored, even when invalid, which lets the next call with empty text ask the library
    // again.
    m_ProximoIdle = quando;
}

// --- PIN pad --------------------------------------------------------------------

int16_t TRURoTEFPGWebAPI::AbortarComandoPinPad()
{
    verificaCarregada();
    GravarLog(QStringLiteral("PW_iPPAbort"));
    const int16_t r = reinterpret_cast<FnSemArgumentos>(rotina(iPPAbort))();
    GravarLog(QStringLiteral("  ") + PWRETToString(r));
    switch (r) {
    // A successful abort is reported as PWRET_CANCEL, so callers treat the command as cancelled by
    // the user.
    case PWRET_OK: return PWRET_CANCEL;
    case PWRET_DLLNOTINIT: DoException(MsgNaoInicializada);
    case PWRET_PPCOMERR: DoException(MsgFalhaPinPad);
    default: DoException(ObterUltimoRetorno());
    }
}

void TRURoTEFPGWebAPI::ExibirMensagemPinPad(const QString &Mensagem)
{
    verificaCarregada();
    QString texto = Mensagem;
    // '|' in the message becomes '\r' before it is sent to the PIN pad.
    texto.replace(u'|', u'\r');
    GravarLog(QStringLiteral("PW_iPPDisplay( ") + texto + QStringLiteral(" )"));
    const int16_t r = reinterpret_cast<FnTexto>(rotina(iPPDisplay))(ansi(texto).constData());
    GravarLog(QStringLiteral("  ") + PWRETToString(r));
    if (r != PWRET_OK)
        DoException(ObterUltimoRetorno());
}

QString TRURoTEFPGWebAPI::ObterDadoPinPad(uint16_t Prompt, uint8_t MinLen, uint8_t MaxLen, int16_t TimeOutSec)
{
    verificaCarregada();
    GravarLog(QStringLiteral("PW_iPPGetUserData( %1, %2, %3, %4 )")
                  .arg(PWDPINToString(Prompt))
                  .arg(MinLen)
                  .arg(MaxLen)
                  .arg(TimeOutSec));
    // One byte more than the library may fill, so the text always ends.
    const size_t tamanho = std::max<size_t>(50, MaxLen);
    // At least 50 bytes, plus one that stays zero: MaxLen 80 gives 81 bytes, MaxLen 10 gives 51.
    std::vector<char> buffer(tamanho + 1, '\0');
    const int16_t r =
        reinterpret_cast<FnGetUserData>(rotina(iPPGetUserData))(Prompt, MinLen, MaxLen, TimeOutSec, buffer.data());
    GravarLog(QStringLiteral("  ") + PWRETToString(r));
    switch (r) {
    case PWRET_OK: {
        const QString texto = bytesParaTexto(buffer.data(), tamanho);
        GravarLog(QStringLiteral("  ") + texto, true);
        return texto;
    }
    case PWRET_NOTINST: DoException(MsgInstalacao);
    case PWRET_INVCALL: DoException(QStringLiteral("Não é possível capturar dados em um PIN-pad não ABECS"));
    // Every cancellation or timeout, from the library or from the PIN pad, returns an empty string
    // instead of throwing.
    case PWRET_CANCEL:
    case PWRET_TIMEOUT:
    case PWRET_PPS_CANCEL:
    case PWRET_PPS_TIMEOUT:
    case PWRET_PPS_CANCEL2:
    case PWRET_PPS_TIMEOUT2: return {};
    case PWRET_DLLNOTINIT: DoException(MsgNaoInicializada);
    case PWRET_PPCOMERR: DoException(MsgFalhaPinPad);
    default: DoException(ObterUltimoRetorno());
    }
}

void TRURoTEFPGWebAPI::DefinirMensagemPinPad(const QString &Mensagem, const QString &NomeImagem)
{
    const QString mensagem = kv::aparar(Mensagem);
    QString imagem = kv::aparar(NomeImagem);
    // A given image name is padded with spaces or cut to exactly 8 characters; an empty one stays
    // empty.
    if (!imagem.isEmpty())
        imagem = imagem.leftJustified(8, u' ', true);
    GravarLog(QStringLiteral("TRURoTEFPGWebAPI.DefinirMensagemPinPad( ") + mensagem + QStringLiteral(", ") + imagem +
              QStringLiteral(" )"));
    verificaCarregada();
    const auto fn = reinterpret_cast<FnSetIdleImage>(rotina(iPPSetIdleImage));
    // PW_iPPSetIdleImage is optional, so a library without it throws here; Inicializar calls this
    // only when the entry exists.
    if (!fn)
        DoException(QStringLiteral("Essa versão da biblioteca não possui o método %1")
                        .arg(QStringLiteral("PW_iPPSetIdleImage")));
    GravarLog(QStringLiteral("PW_iPPSetIdleImage( ") + mensagem + QStringLiteral(", ") + imagem +
              QStringLiteral(" )"));
    const int16_t r = fn(ansi(mensagem).constData(), ansi(imagem).constData());
    GravarLog(QStringLiteral("  ") + PWRETToString(r));
    switch (r) {
    case PWRET_OK: return;
    case PWRET_INVPARAM: DoException(QStringLiteral("Parâmetro Inválido"));
    case PWRET_NOTINST: DoException(MsgInstalacao);
    case PWRET_DLLNOTINIT: DoException(MsgNaoInicializada);
    default: DoException(PWRETToString(r));
    }
}

// --- Calls into the application -----------------------------------------------

void TRURoTEFPGWebAPI::ExibirMensagem(const QString &Mensagem, TRURoTEFPGWebAPITerminalMensagem Terminal,
                                      int MilissegundosExibicao)
{
    GravarLog(QStringLiteral("  OnExibeMensagem( %1, %2, %3 )")
                  .arg(Mensagem, NomeTerminalMensagem(Terminal))
                  .arg(MilissegundosExibicao),
              true);
    QString texto = Mensagem;
    // Only one leading '\r' is dropped before the message reaches the application; the log shows
    // the text as it came.
    if (texto.startsWith(u'\r'))
        texto.remove(0, 1);
    if (OnExibeMensagem)
        OnExibeMensagem(texto, Terminal, MilissegundosExibicao);
}

void TRURoTEFPGWebAPI::ExibirQRCode(const QString &Dados)
{
    GravarLog(QStringLiteral("  OnExibeQRCode( ") + Dados + QStringLiteral(" )"));
    if (OnExibeQRCode)
        OnExibeQRCode(Dados);
}

bool TRURoTEFPGWebAPI::ChamarOnAguardaPinPad(TRURoTEFPGWebAPIOperacaoPinPad OperacaoPinPad)
{
    // Stays false when no callback is assigned, so the PIN-pad wait goes on.
    bool cancelar = false;
    GravarLog(QStringLiteral("  OnAguardaPinPad( ") + NomeOperacaoPinPad(OperacaoPinPad) + QStringLiteral(" )"));
    if (OnAguardaPinPad)
        OnAguardaPinPad(OperacaoPinPad, cancelar);
    GravarLog(QStringLiteral("    Cancelado: ") + simNao(cancelar));
    return cancelar;
}

// --- Data requests ----------------------------------------------------------------

namespace {

// Reads a fixed-size char field of a PW_GetData record up to its first NUL or its full size,
// whichever comes first.
#define CAMPO(d, c) bytesParaTexto((d).c, sizeof((d).c))

int opcoesMenu(const PW_GetData &d)
{
    // The record holds 40 options whatever the count says.
    return std::min<int>(d.bNumOpcoesMenu, 40);
}

// Copies a record into the field definition, clamping as it goes: entry types above 7 become 7, a
// validation code above 6 becomes 0, and each flag is true only when its byte is exactly 1.
TRURoTEFPGWebAPIDefinicaoCampo definicaoDe(const PW_GetData &d)
{
    TRURoTEFPGWebAPIDefinicaoCampo c;
    c.Titulo = kv::aparar(CAMPO(d, szPrompt));
    c.MascaraDeCaptura = kv::aparar(CAMPO(d, szMascaraDeCaptura));
    c.TiposEntradaPermitidos = std::min<uint8_t>(d.bTiposEntradaPermitidos, 7);
    c.TamanhoMinimo = d.bTamanhoMinimo;
    c.TamanhoMaximo = d.bTamanhoMaximo;
    c.ValorMinimo = d.ulValorMinimo;
    c.ValorMaximo = d.ulValorMaximo;
    c.OcultarDadosDigitados = d.bOcultarDadosDigitados == 1;
    c.ValidacaoDado = d.bValidacaoDado > 6 ? 0 : d.bValidacaoDado;
    c.AceitaNulo = d.bAceitaNulo == 1;
    c.ValorInicial = kv::aparar(CAMPO(d, szValorInicial));
    c.TeclasDeAtalho = d.bTeclasDeAtalho == 1;
    c.MsgValidacao = kv::aparar(CAMPO(d, szMsgValidacao));
    c.MsgConfirmacao = kv::aparar(CAMPO(d, szMsgConfirmacao));
    c.MsgDadoMaior = kv::aparar(CAMPO(d, szMsgDadoMaior));
    c.MsgDadoMenor = kv::aparar(CAMPO(d, szMsgDadoMenor));
    c.TipoEntradaCodigoBarras = d.bTipoEntradaCodigoBarras;
    c.OmiteMsgAlerta = d.bOmiteMsgAlerta == 1;
    // Installments get validation 102; manager and technical user passwords get 100 and 101, every
    // entry type, hidden typing, and a default title when the record has none.
    switch (d.wIdentificador) {
    case PWINFO_INSTALLMENTS: c.ValidacaoDado = 102; break;
    case PWINFO_AUTHMNGTUSER:
    case PWINFO_AUTHTECHUSER: {
        const bool gerente = d.wIdentificador == PWINFO_AUTHMNGTUSER;
        c.ValidacaoDado = gerente ? 100 : 101;
        c.TiposEntradaPermitidos = 7;
        c.OcultarDadosDigitados = true;
        if (c.Titulo.isEmpty())
            c.Titulo = gerente ? QStringLiteral("INFORME A SENHA DO GERENTE")
                               : QStringLiteral("INFORME A SENHA TÉCNICA");
        break;
    }
    default: break;
    }
    return c;
}

// Weights 2, 3, ..., 9, 2, ... from the rightmost digit before the check
// digit; a product above 9 counts as the sum of its digits.
bool modulo10Valido(const QString &numero)
{
    if (numero.isEmpty() || !kv::ehSomenteDigitos(numero))
        return false;
    int soma = 0;
    int peso = 2;
    // Example "1234": from 3 leftwards the weights are 2, 3, 4, giving 6+6+4 = 16; 16 % 10 = 6, so
    // the check digit is 10-6 = 4 and the number is valid. A single digit "0" has an empty sum and
    // is valid.
    for (qsizetype i = numero.size() - 2; i >= 0; --i) {
        int p = numero.at(i).digitValue() * peso;
        if (p > 9)
            p = p / 10 + p % 10;
        soma += p;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int digito = soma % 10 == 0 ? 0 : 10 - soma % 10;
    return numero.back().digitValue() == digito;
}

// The whole field is zeroed and at most tamanho-1 bytes are copied, so the result always ends in
// NUL; tamanho must be at least 1.
void copia(char *destino, size_t tamanho, const char *texto)
{
    std::memset(destino, 0, tamanho);
    std::strncpy(destino, texto, tamanho - 1);
}

} // namespace

// The whole record goes out as one log entry with CRLF between lines; menu options stop at
// opcoesMenu and free text fields show control characters by name.
void TRURoTEFPGWebAPI::logaRegistro(const PW_GetData &d, int indice)
{
    const auto n = [](int v) { return QString::number(v); };
    const auto t = [](const QString &s) { return traduzido(s); };
    QStringList l;
    l << QStringLiteral(" PW_GetData: ") + n(indice)
      << QStringLiteral("  wIdentificador: ") + PWINFOToString(d.wIdentificador)
      << QStringLiteral("  bTipoDeDado: ") + PWDATToString(d.bTipoDeDado)
      << QStringLiteral("  szPrompt: ") + t(CAMPO(d, szPrompt))
      << QStringLiteral("  bNumOpcoesMenu: ") + n(d.bNumOpcoesMenu);
    for (int j = 0; j < opcoesMenu(d); ++j)
        l << QStringLiteral("  vszTextoMenu_%1: ").arg(j) + CAMPO(d, vszTextoMenu[j])
          << QStringLiteral("  vszValorMenu_%1: ").arg(j) + CAMPO(d, vszValorMenu[j]);
    l << QStringLiteral("  szMascaraDeCaptura: ") + CAMPO(d, szMascaraDeCaptura)
      << QStringLiteral("  bTiposEntradaPermitidos: ") + PWTYPToString(d.bTiposEntradaPermitidos)
      << QStringLiteral("  bTamanhoMinimo: ") + n(d.bTamanhoMinimo)
      << QStringLiteral("  bTamanhoMaximo: ") + n(d.bTamanhoMaximo)
      << QStringLiteral("  ulValorMinimo: ") + QString::number(d.ulValorMinimo)
      << QStringLiteral("  ulValorMaximo: ") + QString::number(d.ulValorMaximo)
      << QStringLiteral("  bOcultarDadosDigitados: ") + n(d.bOcultarDadosDigitados)
      << QStringLiteral("  bValidacaoDado: ") + PWVALToString(d.bValidacaoDado)
      << QStringLiteral("  bAceitaNulo: ") + n(d.bAceitaNulo)
      << QStringLiteral("  szValorInicial: ") + CAMPO(d, szValorInicial)
      << QStringLiteral("  bTeclasDeAtalho: ") + n(d.bTeclasDeAtalho)
      << QStringLiteral("  szMsgValidacao: ") + t(CAMPO(d, szMsgValidacao))
      << QStringLiteral("  szMsgConfirmacao: ") + t(CAMPO(d, szMsgConfirmacao))
      << QStringLiteral("  szMsgDadoMaior: ") + t(CAMPO(d, szMsgDadoMaior))
      << QStringLiteral("  szMsgDadoMenor: ") + t(CAMPO(d, szMsgDadoMenor))
      << QStringLiteral("  bCapturarDataVencCartao: ") + n(d.bCapturarDataVencCartao)
      << QStringLiteral("  ulTipoEntradaCartao: ") + QString::number(d.ulTipoEntradaCartao)
      << QStringLiteral("  bItemInicial: ") + n(d.bItemInicial)
      << QStringLiteral("  bNumeroCapturas: ") + n(d.bNumeroCapturas)
      << QStringLiteral("  szMsgPrevia: ") + t(CAMPO(d, szMsgPrevia))
      << QStringLiteral("  bTipoEntradaCodigoBarras: ") + n(d.bTipoEntradaCodigoBarras)
      << QStringLiteral("  bOmiteMsgAlerta: ") + n(d.bOmiteMsgAlerta)
      << QStringLiteral("  bIniciaPelaEsquerda: ") + n(d.bIniciaPelaEsquerda)
      << QStringLiteral("  bNotificarCancelamento: ") + n(d.bNotificarCancelamento)
      << QStringLiteral("  bAlinhaPelaDireita: ") + n(d.bAlinhaPelaDireita);
    GravarLog(l.join(kv::tef::CRLF));
}

int16_t TRURoTEFPGWebAPI::ObterDados(PW_GetData *ArrParams, int16_t ArrLen)
{
    GravarLog(QStringLiteral("TRURoTEFPGWebAPI.ObterDados( %1 )").arg(ArrLen));
    int16_t resultado = PWRET_OK;
    // Stops at the first non-OK answer, including at any field of a batch; that code goes back to
    // ExecutarTransacao, which then ends its loop.
    for (int i = 0; i < ArrLen && resultado == PWRET_OK; ++i) {
        // The record's position i is the index that the PIN-pad calls need to know which request
        // they serve.
        const PW_GetData &d = ArrParams[i];
        logaRegistro(d, i);
        // Fields this object can answer from its own settings are sent without asking the user.
        if (ObterDadoAutomatico(d))
            continue;
        const QString previa = kv::aparar(CAMPO(d, szMsgPrevia));
        if (!previa.isEmpty())
            ExibirMensagem(previa, tmOperador, 5000);
        // bNumeroCapturas 0 still captures once; 3 repeats the same request three times unless one
        // fails.
        const int vezes = std::max<int>(d.bNumeroCapturas, 1);
        for (int n = 1; n <= vezes && resultado == PWRET_OK; ++n) {
            GravarLog(QStringLiteral("   Loop:%1, TipoDeDado:").arg(n) + PWDATToString(d.bTipoDeDado));
            switch (d.bTipoDeDado) {
            // Type 0 means an empty record and is skipped.
            case 0: break;
            case PWDAT_MENU: resultado = ExibirMenu(d); break;
            case PWDAT_TYPED:
            case PWDAT_USERAUTH: resultado = ObterDadoDigitado(d); break;
            case PWDAT_CARDINF: resultado = ObterCartao(d, i); break;
            case PWDAT_PPENTRY: resultado = ComandoPinPad(ppGetData, i); break;
            case PWDAT_PPENCPIN: resultado = ComandoPinPad(ppGetPIN, i); break;
            case PWDAT_CARDOFF: resultado = ComandoPinPad(ppGoOnChip, i); break;
            case PWDAT_CARDONL: resultado = ComandoPinPad(ppFinishChip, i); break;
            case PWDAT_PPCONF: resultado = ComandoPinPad(ppConfirmData, i); break;
            case PWDAT_BARCODE: resultado = ObterCodigoBarras(d); break;
            case PWDAT_PPREMCRD:
                // The notice only shows if a PIN-pad command ran earlier in this transaction,
                // since ComandoPinPad sets the flag; it shows once.
                if (m_RemoverCartao) {
                    ExibirMensagem(QStringLiteral("REMOVER O CARTAO"), tmTodas, -1);
                    m_RemoverCartao = false;
                }
                resultado = ComandoPinPad(ppRemoveCard, i);
                break;
            case PWDAT_PPGENCMD: resultado = ComandoPinPad(ppGenericCMD, i); break;
            case PWDAT_PPDATAPOSCNF: resultado = ComandoPinPad(ppDataConfirmation, i); break;
            case PWDAT_DSPCHECKOUT: resultado = ExibirCheckout(d); break;
            case PWDAT_TSTKEY: resultado = ComandoPinPad(ppTestKey, i); break;
            case PWDAT_DSPQRCODE: resultado = ExibirQRCodeCheckout(d); break;
            // An unknown data type throws instead of being skipped.
            default: DoException(QStringLiteral("Não sei tratar Tipo de Dado: %1").arg(d.bTipoDeDado));
            }
        }
    }
    return resultado;
}

bool TRURoTEFPGWebAPI::ObterDadoAutomatico(const PW_GetData &d)
{
    // Only menus and typed fields can be answered automatically; other types always go to the user
    // or the PIN pad.
    if (d.bTipoDeDado != PWDAT_MENU && d.bTipoDeDado != PWDAT_TYPED && d.bTipoDeDado != PWDAT_USERAUTH)
        return false;
    QString valor;
    switch (d.wIdentificador) {
    case PWINFO_POSID: valor = m_PontoCaptura; break;
    case PWINFO_MERCHCNPJCPF: valor = kv::somenteDigitos(m_CNPJEstabelecimento); break;
    // PortaPinPad -1 sends "0" for PWINFO_USINGPINPAD and "-1" for PWINFO_PPCOMMPORT; 0 or more
    // sends "1".
    case PWINFO_USINGPINPAD: valor = PortaPinPad >= 0 ? QStringLiteral("1") : QStringLiteral("0"); break;
    case PWINFO_PPCOMMPORT: valor = QString::number(PortaPinPad); break;
    default: return false;
    }
    // An empty setting, such as a blank point of capture, leaves the field for the user to fill
    // in.
    if (valor.isEmpty())
        return false;
    GravarLog(QStringLiteral("  ParametrosAdicionais"));
    // When the request is a menu, the automatic value must be one of its option values, compared
    // exactly, or the transaction fails.
    if (opcoesMenu(d) > 0) {
        bool achou = false;
        for (int j = 0; j < opcoesMenu(d) && !achou; ++j)
            achou = CAMPO(d, vszValorMenu[j]) == valor;
        if (!achou)
            DoException(QStringLiteral("ParametrosAdicionais: Valor %1 é inválido para %2")
                            .arg(valor, PWINFOToString(d.wIdentificador)));
    }
    AdicionarParametro(d.wIdentificador, valor);
    return true;
}

int16_t TRURoTEFPGWebAPI::ExibirMenu(const PW_GetData &d)
{
    QStringList opcoes;
    for (int i = 0; i < opcoesMenu(d); ++i) {
        const QString texto = kv::aparar(CAMPO(d, vszTextoMenu[i]));
        // With shortcut keys, option 0 is shown as "1 - text", option 1 as "2 - text", and so on.
        opcoes << (d.bTeclasDeAtalho == 1 ? QString::number(i + 1) + QStringLiteral(" - ") + texto : texto);
    }
    int item = d.bItemInicial;
    bool cancelado = false;
    GravarLog(QStringLiteral("  OnExibeMenu( ") + CAMPO(d, szPrompt) + QStringLiteral(" )"), true);
    OnExibeMenu(kv::aparar(CAMPO(d, szPrompt)), opcoes, item, cancelado);
    GravarLog(QStringLiteral("    Resposta: %1, Cancelado: ").arg(item) + simNao(cancelado));
    // The answer is a 0-based position; one outside the options counts as a cancellation. The
    // value sent is the option's value field, not its text.
    if (cancelado || item < 0 || item >= opcoesMenu(d))
        return PWRET_CANCEL;
    AdicionarParametro(d.wIdentificador, CAMPO(d, vszValorMenu[item]));
    return PWRET_OK;
}

bool TRURoTEFPGWebAPI::ObterCampo(const PW_GetData &d, QString &Resposta)
{
    // A copy, because the double-entry path changes its title for the second input.
    TRURoTEFPGWebAPIDefinicaoCampo campo = definicaoDe(d);
    Resposta = campo.ValorInicial;
    QString primeira;
    bool validado = false, cancelado = false;
    while (!validado && !cancelado) {
        GravarLog(QStringLiteral("  OnObtemCampo"));
        OnObtemCampo(campo, Resposta, validado, cancelado);
        GravarLog(QStringLiteral("    Resposta: ") + Resposta + QStringLiteral(", Valido: ") + simNao(validado) +
                  QStringLiteral(", Cancelado: ") + simNao(cancelado));
        // The application may mark the answer valid itself, which skips the checks below.
        if (validado || cancelado)
            break;
        Resposta = kv::aparar(Resposta);
        QString falha;
        // Double entry: the first answer is kept and the field asked again under the confirmation
        // message; a second answer that differs fails with MsgValidacao. An empty first answer is
        // taken again as a first answer.
        if (campo.ValidacaoDado == PWVAL_DuplaDigitacao) {
            if (primeira.isEmpty()) {
                primeira = Resposta;
                campo.Titulo = kv::aparar(CAMPO(d, szMsgConfirmacao));
                Resposta = campo.ValorInicial;
                continue;
            }
            if (Resposta != primeira)
                falha = campo.MsgValidacao;
        } else {
            falha = ValidarDado(campo, Resposta);
        }
        validado = falha.isEmpty();
        // The failure text goes to the operator for 5 s unless the field asks to omit alerts; the
        // loop then asks again.
        if (!validado && !campo.OmiteMsgAlerta)
            ExibirMensagem(falha, tmOperador, 5000);
    }
    // False only when cancelled: ending by validation, by the callback or by the checks, returns
    // true.
    return !cancelado;
}

QString TRURoTEFPGWebAPI::ValidarDado(const TRURoTEFPGWebAPIDefinicaoCampo &Campo, QString &Resposta)
{
    // Two-digit years in MMAA and DDMMAA take the current century.
    const int seculo = Agora().date().year() / 100 * 100;
    bool valido = true;
    switch (Campo.ValidacaoDado) {
    case PWVAL_Modulo10:
    case PWVAL_CPF_CNPJ:
    case PWVAL_MMAA:
    case PWVAL_DDMMAA:
        // For these four checks, Resposta itself is reduced to digits, so the caller receives and
        // sends the stripped value.
        Resposta = kv::somenteDigitos(Resposta);
        switch (Campo.ValidacaoDado) {
        case PWVAL_Modulo10: valido = modulo10Valido(Resposta); break;
        case PWVAL_CPF_CNPJ:
            // More than 11 digits is checked as a CNPJ, otherwise as a CPF.
            valido = Resposta.size() > 11 ? kv::docs::cnpjValido(Resposta) : kv::docs::cpfValido(Resposta);
            break;
        case PWVAL_MMAA:
            // "0325" passes: month 03, year 25 of the current century, day 1; "1325" fails on
            // month 13, and any length other than 4 fails.
            valido = Resposta.size() == 4 &&
                     QDate(seculo + Resposta.mid(2, 2).toInt(), Resposta.left(2).toInt(), 1).isValid();
            break;
        default:
            valido = Resposta.size() == 6 && QDate(seculo + Resposta.mid(4, 2).toInt(), Resposta.mid(2, 2).toInt(),
                                                   Resposta.left(2).toInt())
                                                 .isValid();
            break;
        }
        return valido ? QString() : Campo.MsgValidacao;
    default: break;
    }
    // After the checks above, numeric fields are also tested against their bounds.
    if (Campo.ValidacaoDado == PWVAL_NaoVazio && Resposta.isEmpty())
        return Campo.MsgValidacao;
    if (Campo.TiposEntradaPermitidos == PWTYP_Numerico) {
        bool ok = false;
        qint64 v = Resposta.toLongLong(&ok);
        // A non-numeric answer counts as -1: with ValorMinimo 10, "abc" fails as too small; with
        // only a maximum set it passes.
        if (!ok)
            v = -1;
        // A bound of 0 means no bound on that side.
        if (Campo.ValorMaximo != 0 && v > static_cast<qint64>(Campo.ValorMaximo))
            return Campo.MsgDadoMaior;
        if (Campo.ValorMinimo != 0 && v < static_cast<qint64>(Campo.ValorMinimo))
            return Campo.MsgDadoMenor;
    }
    return {};
}

int16_t TRURoTEFPGWebAPI::ObterDadoDigitado(const PW_GetData &d)
{
    QString resposta;
    if (!ObterCampo(d, resposta))
        return PWRET_CANCEL;
    // The merchant document is sent with digits only, whatever the user typed.
    if (d.wIdentificador == PWINFO_MERCHCNPJCPF)
        resposta = kv::somenteDigitos(resposta);
    AdicionarParametro(d.wIdentificador, resposta);
    return PWRET_OK;
}

int16_t TRURoTEFPGWebAPI::ObterCodigoBarras(const PW_GetData &d)
{
    QString resposta;
    if (!ObterCampo(d, resposta))
        return PWRET_CANCEL;
    // Sends two parameters: the code and the entry mode taken from the record.
    AdicionarParametro(PWINFO_BARCODE, resposta);
    AdicionarParametro(PWINFO_BARCODENTMODE, QString::number(d.bTipoEntradaCodigoBarras));
    return PWRET_OK;
}

int16_t TRURoTEFPGWebAPI::ObterCartao(const PW_GetData &d, int indice)
{
    // Type 1 goes straight to typed entry. Otherwise the card is read on the PIN pad; a fallback
    // result switches to typed entry, and so does a cancellation when the type is not 2 and
    // PerguntarCartaoDigitadoAposCancelarLeitura is set.
    if (d.ulTipoEntradaCartao == 1)
        return ObterCartaoDigitado(d);
    const int16_t r = ComandoPinPad(ppGetCard, indice);
    if (r == PWRET_FALLBACK)
        return ObterCartaoDigitado(d);
    if (d.ulTipoEntradaCartao != 2 && r == PWRET_CANCEL && PerguntarCartaoDigitadoAposCancelarLeitura)
        return ObterCartaoDigitado(d);
    return r;
}

int16_t TRURoTEFPGWebAPI::ObterCartaoDigitado(const PW_GetData &original)
{
    // A copy: the library's record is left as it came.
    auto d = std::make_unique<PW_GetData>(original);
    // Unset entry types default to numeric for the card number.
    if (d->bTiposEntradaPermitidos == 0)
        d->bTiposEntradaPermitidos = PWTYP_Numerico;
    QString numero;
    if (!ObterCampo(*d, numero))
        return PWRET_CANCEL;
    AdicionarParametro(PWINFO_CARDFULLPAN, numero);
    // The expiry date is asked only when bCapturarDataVencCartao is 0.
    if (d->bCapturarDataVencCartao != 0)
        return PWRET_OK;
    // The copy is reused for the expiry: prompt, "@@/@@" mask, MMAA validation and no initial
    // value.
    copia(d->szPrompt, sizeof(d->szPrompt), "VENCIMENTO CARTAO");
    copia(d->szMascaraDeCaptura, sizeof(d->szMascaraDeCaptura), "@@/@@");
    d->bValidacaoDado = PWVAL_MMAA;
    copia(d->szValorInicial, sizeof(d->szValorInicial), "");
    QString vencimento;
    if (!ObterCampo(*d, vencimento))
        return PWRET_CANCEL;
    AdicionarParametro(PWINFO_CARDEXPDATE, vencimento);
    return PWRET_OK;
}

int16_t TRURoTEFPGWebAPI::ComandoPinPad(TRURoTEFPGWebAPIOperacaoPinPad Operacao, int indice)
{
    // Set before the command, so a later PWDAT_PPREMCRD request shows the removal notice.
    m_RemoverCartao = true;
    int16_t r = PWRET_CANCEL;
    // indice is the record's position in the batch the library sent, passed to each indexed
    // PIN-pad call.
    const auto comando = [&](int entrada, const char *nome) {
        const auto fn = reinterpret_cast<FnIndice>(rotina(entrada));
        GravarLog(QString::fromLatin1(nome) + QStringLiteral("( %1 )").arg(indice));
        if (fn)
            r = fn(static_cast<uint16_t>(indice));
    };
    switch (Operacao) {
    case ppGetCard: comando(iPPGetCard, "PW_iPPGetCard"); break;
    case ppGetPIN: comando(iPPGetPIN, "PW_iPPGetPIN"); break;
    case ppGetData: comando(iPPGetData, "PW_iPPGetData"); break;
    case ppGoOnChip: comando(iPPGoOnChip, "PW_iPPGoOnChip"); break;
    case ppFinishChip: comando(iPPFinishChip, "PW_iPPFinishChip"); break;
    case ppConfirmData: comando(iPPConfirmData, "PW_iPPConfirmData"); break;
    case ppGenericCMD: comando(iPPGenericCMD, "PW_iPPGenericCMD"); break;
    case ppDataConfirmation:
        // Optional entries: when absent, r stays PWRET_CANCEL and the switch below throws with the
        // library's last result message.
        if (rotina(iPPDataConfirmation))
            comando(iPPDataConfirmation, "PW_iPPDataConfirmation");
        break;
    case ppTestKey:
        if (rotina(iPPTestKey))
            comando(iPPTestKey, "PW_iPPTestKey");
        break;
    case ppRemoveCard:
        GravarLog(QStringLiteral("PW_iPPRemoveCard"));
        // Card removal takes no index.
        r = reinterpret_cast<FnSemArgumentos>(rotina(iPPRemoveCard))();
        break;
    default: DoException(MsgObrigatorios);
    }
    GravarLog(QStringLiteral("  ") + PWRETToString(r));
    switch (r) {
    // A started command is only finished when its events are handled by AguardarEventoPinPad.
    case PWRET_OK: return AguardarEventoPinPad(Operacao);
    case PWRET_INVPARAM:
        DoException(QStringLiteral("O valor de uiIndex informado não corresponde a uma captura de dados deste tipo."));
    case PWRET_DLLNOTINIT: DoException(MsgNaoInicializada);
    default: DoException(ObterUltimoRetorno());
    }
}

int16_t TRURoTEFPGWebAPI::AguardarEventoPinPad(TRURoTEFPGWebAPIOperacaoPinPad Operacao)
{
    int16_t r = PWRET_CANCEL;
    bool cancelar = false;
    // One byte more than the 512 passed, and zeroed before each call, so the text always ends.
    char buffer[513];
    const auto loop = reinterpret_cast<FnEventLoop>(rotina(iPPEventLoop));
    while (!cancelar) {
        GravarLog(QStringLiteral("PW_iPPEventLoop"));
        std::memset(buffer, 0, sizeof(buffer));
        r = loop(buffer, 512);
        GravarLog(QStringLiteral("  ") + PWRETToString(r));
        // Finishing results are returned as they are; display texts go to every terminal;
        // PWRET_NOTHING waits 300 ms and polls again.
        switch (r) {
        case PWRET_OK:
        case PWRET_CANCEL:
        case PWRET_TIMEOUT:
        case PWRET_FALLBACK: return r;
        case PWRET_DISPLAY: ExibirMensagem(bytesParaTexto(buffer, 512), tmTodas, -1); break;
        case PWRET_INVCALL: DoException(QStringLiteral("Não há captura de dados no PIN-pad em curso."));
        case PWRET_NOTHING: Dorme(300); break;
        case PWRET_DLLNOTINIT: DoException(MsgNaoInicializada);
        case PWRET_PPCOMERR: DoException(MsgFalhaPinPad);
        default: DoException(ObterUltimoRetorno());
        }
        // After each event that does not finish the command, the application may ask to cancel.
        cancelar = ChamarOnAguardaPinPad(Operacao);
    }
    // Reached only on cancellation: the abort returns PWRET_CANCEL or throws.
    return AbortarComandoPinPad();
}

int16_t TRURoTEFPGWebAPI::ExibirCheckout(const PW_GetData &d)
{
    const QString prompt = kv::aparar(CAMPO(d, szPrompt));
    if (!prompt.isEmpty())
        ExibirMensagem(prompt, tmCliente, -1);
    // One question only: a cancellation aborts, otherwise an empty value tells the library to go
    // on.
    if (ChamarOnAguardaPinPad(ppLerQRCode))
        return AbortarComandoPinPad();
    AdicionarParametro(d.wIdentificador, QString());
    return PWRET_OK;
}

int16_t TRURoTEFPGWebAPI::ExibirQRCodeCheckout(const PW_GetData &d)
{
    const QString qr = ObterInfo(PWINFO_AUTHPOSQRCODE);
    // Sent to the application only when it changes; ExecutarTransacao clears it from the screen at
    // the end.
    if (qr != m_UltimoQRCode) {
        m_UltimoQRCode = qr;
        ExibirQRCode(qr);
    }
    return ExibirCheckout(d);
}
