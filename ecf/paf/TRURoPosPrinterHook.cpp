/*
 * Drives receipt printers through a maker's library loaded at run time instead of through a port.
 * TRURoPosPrinterHook keeps the shared state (Inicializada, Conectada, Porta) and loads the
 * library once, then each entry point by name. TElginUSBPrinter and TEpsonUSBPrinter fill their
 * function pointers in CarregarFuncoes and route open, close, send and read to them. Calls go
 * Inicializar, Abrir, then EnviarDados and LerDados, then Fechar and Desinicializar; Inicializar,
 * Abrir, Fechar and Desinicializar return at once when already in the wanted state.
 * TEpsonUSBPrinter turns some commands into pending requests that the next LerDados answers from
 * the library, and a name-to-factory registry creates hooks by class name.
 */
#include "ecf/paf/TRURoPosPrinterHook.h"

#include "core/PastaPrograma.h"
#include "platform/util/BibliotecaDinamica.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <utility>
#include <vector>

// ---------------------------------------------------------------- base

TRURoPosPrinterHook::TRURoPosPrinterHook() = default;

TRURoPosPrinterHook::~TRURoPosPrinterHook()
{
    // A derived hook closes its own port and library in its destructor;
    // what is left here is only the library itself.
    m_biblioteca.reset();
}

void TRURoPosPrinterHook::VerificarInicializada()
{
    if (!GetInicializada())
        throw ERURoPosPrinterHook(QStringLiteral("%1 não foi inicializada").arg(NomeClasse()));
}

void TRURoPosPrinterHook::VerificarConectada()
{
    if (!GetConectada())
        throw ERURoPosPrinterHook(QStringLiteral("Não conectado a impressora %1").arg(Modelo));
}

void TRURoPosPrinterHook::LiberarFuncoes()
{
    m_biblioteca.reset();
}

void TRURoPosPrinterHook::Inicializar()
{
    if (GetInicializada())
        return;
    // The entry points are loaded before the flag is set, so a CarregarFuncoes that throws leaves
    // the hook uninitialised; a fresh start is never connected and has no port.
    CarregarFuncoes();
    Inicializada = true;
    Conectada = false;
    Porta.clear();
}

void TRURoPosPrinterHook::Desinicializar()
{
    if (!GetInicializada())
        return;
    // The port is closed before the library is released, since a derived Fechar still calls into
    // it; a Fechar that throws leaves the hook initialised.
    Fechar();
    LiberarFuncoes();
    Inicializada = false;
}

void TRURoPosPrinterHook::Abrir(const QString &porta)
{
    if (GetConectada())
        return;
    // Example: "usb001" gives "USB" because its first three letters, upper-cased, are found in
    // "USB|DLL", while "COM1" stays "COM1"; an empty port stays empty because an empty prefix is
    // excluded. The port is stored before the initialised check, and the derived catch blocks
    // clear it again.
    Porta = QStringLiteral("USB|DLL").contains(porta.left(3).toUpper()) && !porta.left(3).isEmpty()
                ? QStringLiteral("USB")
                : porta;
    VerificarInicializada();
    Conectada = true;
}

void TRURoPosPrinterHook::Fechar()
{
    if (!GetConectada())
        return;
    Porta.clear();
    Conectada = false;
}

void TRURoPosPrinterHook::EnviarDados(const QByteArray &)
{
    VerificarConectada();
}

void TRURoPosPrinterHook::LerDados(QByteArray &dados)
{
    dados.clear();
    VerificarConectada();
}

void *TRURoPosPrinterHook::CarregarFuncao(const char *nome)
{
    const QString mensagem = QStringLiteral("Erro ao carregar a função: %1 na Biblioteca: %2")
                                 .arg(QString::fromLatin1(nome), NomeDLL);
    // The library is loaded on the first call and kept for every later entry point until
    // LiberarFuncoes. A library that fails to load and a name it lacks both raise the same message
    // naming the function and the library, so the loader's own error text is not passed on.
    try {
        if (!m_biblioteca)
            m_biblioteca = std::make_unique<kv::BibliotecaDinamica>(kv::PastaPrograma(), NomeDLL);
    } catch (const ERURoException &) {
        throw ERURoPosPrinterHook(mensagem);
    }
    void *rotina = m_biblioteca->Rotina(nome);
    if (!rotina)
        throw ERURoPosPrinterHook(mensagem);
    return rotina;
}

bool TRURoPosPrinterHook::bibliotecaExiste() const
{
    // This only checks that the file is in the program's folder; it does not load the file.
    return QFileInfo::exists(QDir(kv::PastaPrograma()).filePath(NomeDLL));
}

// ---------------------------------------------------------------- Elgin

TElginUSBPrinter::TElginUSBPrinter()
{
    Modelo = QStringLiteral("ELGIN");
    NomeDLL = QStringLiteral("HprtPrinter.dll");
}

TElginUSBPrinter::~TElginUSBPrinter()
{
    try {
        Desinicializar();
    } catch (...) {
        // A port the library refuses to close is left to the system.
    }
}

void TElginUSBPrinter::CarregarFuncoes()
{
    // GetInicializada here means a printer object exists, so the pointers are not reloaded under a
    // live one.
    if (GetInicializada())
        return;
    CarregarFuncao("PrtPrinterCreatorW", xPrtPrinterCreatorW);
    CarregarFuncao("PrtPortOpenW", xPrtPortOpenW);
    CarregarFuncao("PrtPortClose", xPrtPortClose);
    CarregarFuncao("PrtDirectIO", xPrtDirectIO);
}

void TElginUSBPrinter::LiberarFuncoes()
{
    TRURoPosPrinterHook::LiberarFuncoes();
    xPrtPrinterCreatorW = nullptr;
    xPrtPortOpenW = nullptr;
    xPrtPortClose = nullptr;
    xPrtDirectIO = nullptr;
}

void TElginUSBPrinter::Inicializar()
{
    if (GetInicializada())
        return;
    try {
        // The base call loads the functions and sets Inicializada, but GetInicializada stays false
        // until the creator hands back a printer object. On any failure the flag is reset and the
        // functions released, so the next call starts over from loading the library.
        TRURoPosPrinterHook::Inicializar();
        void *impressora = nullptr;
        const int ret = xPrtPrinterCreatorW(&impressora, u"i7");
        if (ret != 0)
            throw ERURoPosPrinterHook(
                QStringLiteral("Erro ao criar instância do Objeto da impressora ELGIN: %1").arg(ret));
        m_impressora = impressora;
    } catch (...) {
        Inicializada = false;
        LiberarFuncoes();
        throw;
    }
}

void TElginUSBPrinter::Desinicializar()
{
    // The base closes the port while m_impressora is still set, since both Fechar and
    // GetInicializada rely on it; clearing it afterwards is what marks the hook uninitialised.
    TRURoPosPrinterHook::Desinicializar();
    m_impressora = nullptr;
}

void TElginUSBPrinter::Abrir(const QString &porta)
{
    if (GetConectada())
        return;
    try {
        TRURoPosPrinterHook::Abrir(porta);
        // The base has already normalised Porta. The library takes it as UTF-16 and returns 0 on
        // success; on failure the catch clears the Conectada and Porta that the base set.
        if (xPrtPortOpenW(m_impressora, reinterpret_cast<const char16_t *>(Porta.utf16())) != 0)
            throw ERURoPosPrinterHook(QStringLiteral("Erro ao Abrir porta %1 da impressora %2").arg(Porta, Modelo));
    } catch (...) {
        Conectada = false;
        Porta.clear();
        throw;
    }
}

void TElginUSBPrinter::Fechar()
{
    if (!GetConectada())
        return;
    // A nonzero result throws before the base clears the state, so the hook stays connected with
    // its port.
    if (xPrtPortClose(m_impressora) != 0)
        throw ERURoPosPrinterHook(QStringLiteral("Erro ao Fechar a porta %1 da impressora %2").arg(Porta, Modelo));
    TRURoPosPrinterHook::Fechar();
}

void TElginUSBPrinter::EnviarDados(const QByteArray &dados)
{
    VerificarConectada();
    unsigned int lidos = 0;
    // The whole array is written in one call, with no read buffer.
    xPrtDirectIO(m_impressora, reinterpret_cast<const unsigned char *>(dados.constData()),
                 static_cast<unsigned int>(dados.size()), nullptr, 0, &lidos);
}

void TElginUSBPrinter::LerDados(QByteArray &dados)
{
    dados.clear();
    VerificarConectada();
    unsigned char buffer[1024];
    unsigned int lidos = 0;
    // At most 1024 bytes are read per call. A count above the buffer is clamped so the copy stays
    // inside it, and a count of zero gives an empty array.
    xPrtDirectIO(m_impressora, nullptr, 0, buffer, sizeof buffer, &lidos);
    if (lidos > sizeof buffer)
        lidos = sizeof buffer;
    dados = QByteArray(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(lidos));
}

// ---------------------------------------------------------------- Epson

TEpsonUSBPrinter::TEpsonUSBPrinter()
{
    Modelo = QStringLiteral("EPSON");
    NomeDLL = QStringLiteral("InterfaceEpsonNF.dll");
}

TEpsonUSBPrinter::~TEpsonUSBPrinter()
{
    try {
        Desinicializar();
    } catch (...) {
        // A port the library refuses to close is left to the system.
    }
}

void TEpsonUSBPrinter::CarregarFuncoes()
{
    // All nine entry points are loaded in order. The first one missing throws and leaves the ones
    // before it set until LiberarFuncoes clears them.
    CarregarFuncao("IniciaPorta", xIniciaPorta);
    CarregarFuncao("FechaPorta", xFechaPorta);
    CarregarFuncao("ComandoTX", xComandoTX);
    CarregarFuncao("Le_Status", xLe_Status);
    CarregarFuncao("Le_Status_Slip", xLe_Status_Slip);
    CarregarFuncao("Le_Status_Gaveta", xLe_Status_Gaveta);
    CarregarFuncao("LeModelo", xLeModelo);
    CarregarFuncao("LeNumeroSerie", xLeNumeroSerie);
    CarregarFuncao("LeMICR", xLeMICR);
}

void TEpsonUSBPrinter::LiberarFuncoes()
{
    TRURoPosPrinterHook::LiberarFuncoes();
    xIniciaPorta = nullptr;
    xFechaPorta = nullptr;
    xComandoTX = nullptr;
    xLe_Status = nullptr;
    xLe_Status_Slip = nullptr;
    xLe_Status_Gaveta = nullptr;
    xLeModelo = nullptr;
    xLeNumeroSerie = nullptr;
    xLeMICR = nullptr;
}

void TEpsonUSBPrinter::Inicializar()
{
    if (GetInicializada())
        return;
    try {
        TRURoPosPrinterHook::Inicializar();
    } catch (...) {
        LiberarFuncoes();
        throw;
    }
    // The pending requests and the cached model are reset only after a successful start, so each
    // session reads the model again.
    m_pedidoStatus = 0;
    m_pedidoIdentificacao = ' ';
    m_modelo.clear();
    m_modeloLido = false;
}

void TEpsonUSBPrinter::Abrir(const QString &porta)
{
    if (GetConectada())
        return;
    try {
        TRURoPosPrinterHook::Abrir(porta);
        // The port goes to the library as Latin-1 text, and only a result of 1 counts as success.
        if (xIniciaPorta(Porta.toLatin1().constData()) != 1)
            throw ERURoPosPrinterHook(QStringLiteral("Erro ao Abrir porta %1 da impressora %2").arg(Porta, Modelo));
    } catch (...) {
        Conectada = false;
        Porta.clear();
        throw;
    }
}

void TEpsonUSBPrinter::Fechar()
{
    if (!GetConectada())
        return;
    if (xFechaPorta() != 1)
        throw ERURoPosPrinterHook(QStringLiteral("Erro ao Fechar a porta %1 da impressora %2").arg(Porta, Modelo));
    TRURoPosPrinterHook::Fechar();
}

void TEpsonUSBPrinter::EnviarDados(const QByteArray &dados)
{
    VerificarConectada();
    // Bytes past the end read as 0, so a short command is compared without indexing past the
    // array.
    const auto byte = [&](int i) { return i < dados.size() ? static_cast<unsigned char>(dados[i]) : 0; };
    // The bytes 16, 4, n store n as a pending status request and send nothing. The pair 16, 4
    // alone stores 0, which LerDados treats as no status request.
    if (byte(0) == 16 && byte(1) == 4) {
        m_pedidoStatus = byte(2);
        return;
    }
    // The bytes 29, 'I', x store x as the identification to answer next. Without a third byte a
    // space is stored, and LerDados answers a space with nothing.
    if (byte(0) == 29 && byte(1) == 'I') {
        m_pedidoIdentificacao = dados.size() > 2 ? dados[2] : ' ';
        return;
    }
    if (byte(0) == 28 && byte(1) == 'b') {
        m_pedidoIdentificacao = 'b';
        return;
    }
    // Anything else goes to the printer, and only 1 from the library counts as success.
    if (xComandoTX(dados.constData(), static_cast<int>(dados.size())) != 1)
        throw ERURoPosPrinterHook(
            QStringLiteral("Erro ao Enviar Dados para porta %1 da impressora %2").arg(Porta, Modelo));
}

QString TEpsonUSBPrinter::modeloLido()
{
    // The model is read once per session and cached even when the read fails, so it stays empty
    // until Inicializar clears the cache. The buffer starts as 32 spaces plus a NUL, so a library
    // that writes nothing yields an empty string after trimming.
    if (!m_modeloLido) {
        char buffer[33];
        std::memset(buffer, ' ', 32);
        buffer[32] = '\0';
        if (xLeModelo(buffer) == 1)
            m_modelo = QString::fromLatin1(buffer, static_cast<qsizetype>(strnlen(buffer, 32))).trimmed();
        m_modeloLido = true;
    }
    return m_modelo;
}

void TEpsonUSBPrinter::LerDados(QByteArray &dados)
{
    VerificarConectada();
    dados.clear();
    // A pending status request wins over an identification request and is consumed either way. The
    // answer is always one byte built from the library's status.
    if (m_pedidoStatus != 0) {
        const int n = std::exchange(m_pedidoStatus, 0);
        unsigned char s = 0;
        switch (n) {
        case 1:
            if (xLe_Status_Gaveta() == 2)
                s |= 1 << 2;
            break;
        case 2:
            switch (xLe_Status()) {
            case 0:
                s |= 1 << 6;
                break;
            case 9:
                s |= 1 << 2;
                break;
            case 32:
                s |= 1 << 5;
                break;
            }
            break;
        case 4:
            switch (xLe_Status()) {
            case 5:
                s |= 1 << 2;
                break;
            case 32:
                s |= 1 << 6;
                break;
            }
            break;
        case 5: {
            char slip[5] = "    ";
            // Example: slip text "110" starts from 6, adds 8 for the first '1', nothing for the
            // second and 64 for the '0', giving 78. The buffer starts as spaces, so a library that
            // writes nothing gives 6 + 32 + 64 = 102.
            xLe_Status_Slip(slip);
            s = 6;
            if (slip[0] == '1')
                s |= 1 << 3;
            if (slip[1] != '1')
                s |= 1 << 5;
            if (slip[2] != '1')
                s |= 1 << 6;
            break;
        }
        // An unlisted request, such as 3, answers a single zero byte.
        default:
            break;
        }
        dados = QByteArray(1, static_cast<char>(s));
        return;
    }
    // The identification request is consumed here. 'b', a space or any other unlisted letter
    // answers an empty array.
    const char pedido = std::exchange(m_pedidoIdentificacao, ' ');
    switch (pedido) {
    case 'A':
        dados = "A";
        break;
    case 'B':
        dados = "_EPSON";
        break;
    case 'C':
        dados = modeloLido().toLatin1();
        break;
    case 'D': {
        char buffer[33];
        std::memset(buffer, ' ', 32);
        buffer[32] = '\0';
        if (xLeNumeroSerie(buffer) == 1)
            dados = QByteArray(buffer, static_cast<qsizetype>(strnlen(buffer, 32))).trimmed();
        break;
    }
    case '2':
        // Answers the byte 10 when the cached model text contains H6000, and 2 otherwise.
        dados = QByteArray(1, modeloLido().contains(QStringLiteral("H6000")) ? char(10) : char(2));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- registry

namespace kv {

namespace {

std::vector<std::pair<QString, FabricaHookImpressora>> &hooksImpressora()
{
    // The list is a function-local static, so it exists before any registration made during static
    // initialisation.
    static std::vector<std::pair<QString, FabricaHookImpressora>> lista;
    return lista;
}

} // namespace

void RegistrarHook(const QString &nomeClasse, const FabricaHookImpressora &fabrica)
{
    // A name already listed keeps its first factory, and the later factory is dropped.
    for (const auto &[nome, f] : hooksImpressora())
        if (nome == nomeClasse)
            return;
    hooksImpressora().emplace_back(nomeClasse, fabrica);
}

QStringList HooksRegistrados()
{
    QStringList nomes;
    for (const auto &[nome, f] : hooksImpressora())
        nomes << nome;
    return nomes;
}

std::unique_ptr<TRURoPosPrinterHook> CriaHook(const QString &nomeClasse)
{
    // Each call builds a new hook from the factory; an unlisted name gives null.
    for (const auto &[nome, f] : hooksImpressora())
        if (nome == nomeClasse)
            return f();
    return nullptr;
}

void RegistraHooksImpressoraPOS()
{
    RegistrarHook(QStringLiteral("TElginUSBPrinter"), [] { return std::make_unique<TElginUSBPrinter>(); });
    RegistrarHook(QStringLiteral("TEpsonUSBPrinter"), [] { return std::make_unique<TEpsonUSBPrinter>(); });
}

} // namespace kv
