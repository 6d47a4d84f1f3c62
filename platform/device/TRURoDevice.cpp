/*
 * Drives one port for the device drivers. resolver turns the Porta text into a Destino: TCP,
 * print-server queue, serial, Bluetooth, USB, parallel, file, or a maker's library. Ativar opens
 * the matching QTcpSocket, QSerialPort or QFile and keeps the Destino in m_aberto, and Desativar
 * releases it. Writes go from EnviaString through escrever to whichever of m_arquivo, m_tcp or
 * m_serial is open; a queue port instead gets each write as a whole lp job. Reads gather bytes
 * into m_recebido, which LeString, LePacote and LeByte consume. The hooks PortasSeriais, ListaUSB,
 * Pausa and RelogioMs stand in for port listing, device listing, sleeping and the clock.
 */
#include "platform/device/TRURoDevice.h"

#include "platform/device/PortasImpressao.h"
#include "platform/util/ERURoException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTcpSocket>
#include <QThread>

#include <chrono>

namespace {

// Vendors whose USB devices are all of one kind, and single products of
// vendors that make several kinds. Protocol 0: the language is not told by
// the device (the caller's setting stands).
const std::vector<TRURoEquipamentoUSB> kEquipamentos = {
    {0x0A5F, 0, teImpressoraEtiqueta, 3, "Zebra"},  // ZPL II
    {0x1203, 0, teImpressoraEtiqueta, 6, "TSC"},    // TSPL
    {0x1664, 0, teImpressoraEtiqueta, 0, "Argox"},  // PPLA or PPLB, by model
    {0x04B8, 0x0202, teImpressoraRecibo, 0, "Epson TM"},
};

// Resolves symlinks so that a by-id link and its target compare equal. A path that does not exist
// has no canonical form and is returned unchanged.
QString canonico(const QString &caminho)
{
    const QString c = QFileInfo(caminho).canonicalFilePath();
    return c.isEmpty() ? caminho : c;
}

// For example, "/dev/ttyUSB0" gives dtSerial, "/dev/usb/lp0" gives dtUSB and "/dev/lp0" gives
// dtParallel. Any other path, device or not, is written as a file.
TRURoDeviceType tipoDoCaminho(const QString &caminho)
{
    static const QRegularExpression serial(QStringLiteral("^/dev/(tty|pts/|serial/)"));
    if (serial.match(caminho).hasMatch())
        return dtSerial;
    if (caminho.startsWith(QStringLiteral("/dev/rfcomm")))
        return dtBlueTooth;
    if (caminho.startsWith(QStringLiteral("/dev/usb/lp")))
        return dtUSB;
    if (caminho.startsWith(QStringLiteral("/dev/lp")) || caminho.startsWith(QStringLiteral("/dev/parport")))
        return dtParallel;
    return dtFile;
}

const char *nomeTipo(TRURoDeviceType tipo)
{
    switch (tipo) {
    case dtNenhum: return "Nenhum";
    case dtFile: return "Arquivo";
    case dtSerial: return "Serial";
    case dtParallel: return "Paralela";
    case dtTCP: return "TCP";
    case dtRawPrinter: return "Fila";
    case dtHook: return "Hook";
    case dtUSB: return "USB";
    case dtBlueTooth: return "Bluetooth";
    }
    return "?";
}

// Reads a sysfs attribute such as "12ab\n" as 0x12AB. An unreadable file, non-hex text or a value
// above 16 bits gives 0, which callers treat as no vendor.
quint16 lerHexadecimal(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const uint valor = QString::fromLatin1(f.read(16)).trimmed().toUInt(&ok, 16);
    return ok && valor <= 0xFFFF ? static_cast<quint16>(valor) : 0;
}

} // namespace

const std::vector<TRURoEquipamentoUSB> &EquipamentosUSBConhecidos()
{
    return kEquipamentos;
}

// Serial ports are listed first, then USB printer nodes. For lp0, /sys/class/usbmisc/lp0/device
// resolves to the interface directory, and its parent directory holds idVendor and idProduct. The
// entry's path is /dev/usb/lp0, and a node whose vendor reads as 0 is left out.
std::vector<TRURoDispositivoUSB> DispositivosUSBDoSistema()
{
    std::vector<TRURoDispositivoUSB> lista;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        if (info.hasVendorIdentifier() && info.hasProductIdentifier())
            lista.push_back({info.systemLocation(), info.vendorIdentifier(), info.productIdentifier()});
    // A USB printer's node names its interface; the device above the
    // interface carries the numbers.
    const QDir usbmisc(QStringLiteral("/sys/class/usbmisc"));
    for (const QString &nome : usbmisc.entryList({QStringLiteral("lp*")}, QDir::Dirs | QDir::System)) {
        const QString interface = QFileInfo(usbmisc.filePath(nome) + QStringLiteral("/device")).canonicalFilePath();
        if (interface.isEmpty())
            continue;
        const QString dispositivo = QFileInfo(interface).path();
        const quint16 vendor = lerHexadecimal(dispositivo + QStringLiteral("/idVendor"));
        if (vendor)
            lista.push_back({QStringLiteral("/dev/usb/") + nome, vendor,
                             lerHexadecimal(dispositivo + QStringLiteral("/idProduct"))});
    }
    return lista;
}

TRURoDevice::TRURoDevice(TRURoComponent *AOwner)
    : TRURoComponent(AOwner)
{
}

TRURoDevice::~TRURoDevice()
{
    // Closes whatever is still open.
    Desativar();
}

// Reassigning the same value is allowed while active; only a real change is refused.
void TRURoDevice::SetPorta(const QString &porta)
{
    if (porta == m_porta)
        return;
    if (m_ativo)
        throw ERURoException(QStringLiteral("Não é possível mudar a Porta com o Dispositivo Ativo"));
    m_porta = porta;
}

// Prefixes are tested on an uppercase copy, but host and path are taken from the original text, so
// their case is kept. "TCP:host:9100" splits at the last ':' into "host" and 9100. With no ':', or
// a port that is not a number up to 65535, the port is 0, which abrirTcp rejects.
TRURoDevice::Destino TRURoDevice::resolver(const QString &porta)
{
    Destino d;
    const QString nome = porta.trimmed();
    if (nome.isEmpty())
        return d;
    const QString maiusculo = nome.toUpper();
    if (maiusculo.startsWith(QStringLiteral("TCP:"))) {
        d.tipo = dtTCP;
        const QString resto = nome.mid(4);
        const qsizetype doisPontos = resto.lastIndexOf(u':');
        d.host = doisPontos < 0 ? resto : resto.left(doisPontos);
        bool ok = false;
        const uint porta = doisPontos < 0 ? 0 : resto.mid(doisPontos + 1).toUInt(&ok);
        d.portaTcp = ok && porta <= 65535 ? static_cast<quint16>(porta) : 0;
        return d;
    }
    if (maiusculo.startsWith(QStringLiteral("RAW:"))) {
        d.tipo = dtRawPrinter;
        d.caminho = nome.mid(4);
        return d;
    }
    // A bare "USB" leaves caminho empty; Ativar then picks the device by TipoEquipamentoUSB.
    if (maiusculo == QStringLiteral("USB")) {
        d.tipo = dtUSB;
        return d;
    }
    // A maker's library stands for the port; told apart before the print
    // mapping, where "DLL1" would be taken for a print-server queue.
    if (maiusculo.startsWith(QStringLiteral("DLL"))) {
        d.tipo = dtHook;
        d.caminho = nome;
        return d;
    }
    // COM1 to COM999 become /dev/ttyS(n-1) only when no setting line names the port, so "COM1"
    // gives /dev/ttyS0. "COM0" and "COM01" fail the pattern and, unmapped, end up as print-server
    // queues.
    const kv::DestinoPorta destino = kv::ResolvePortaUsuario(nome);
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"));
    const QRegularExpressionMatch serial = com.match(maiusculo);
    if (!destino.mapeada && serial.hasMatch()) {
        d.tipo = dtSerial;
        d.caminho = QStringLiteral("/dev/ttyS%1").arg(serial.captured(1).toInt() - 1);
        return d;
    }
    d.caminho = destino.caminho;
    switch (destino.tipo) {
    case kv::DestinoPorta::FilaCups: d.tipo = dtRawPrinter; break;
    case kv::DestinoPorta::Arquivo: d.tipo = dtFile; break;
    case kv::DestinoPorta::Dispositivo: d.tipo = tipoDoCaminho(d.caminho); break;
    }
    return d;
}

// Each of COM1 to COM64 is resolved, and it is listed only if it lands on a serial or Bluetooth
// path that opens for reading and writing at that moment.
QStringList TRURoDevice::AcharPortasSeriais() const
{
    if (PortasSeriais)
        return PortasSeriais();
    QStringList portas;
    for (int n = 1; n <= 64; ++n) {
        const QString nome = QStringLiteral("COM%1").arg(n);
        const Destino d = resolver(nome);
        if (d.tipo != dtSerial && d.tipo != dtBlueTooth)
            continue;
        QSerialPort porta;
        porta.setPortName(d.caminho);
        if (porta.open(QIODevice::ReadWrite)) {
            porta.close();
            portas << nome;
        }
    }
    return portas;
}

// Reflects the current Porta, not the one opened by Ativar.
TRURoDeviceType TRURoDevice::DeviceType() const
{
    return resolver().tipo;
}

QString TRURoDevice::DeviceToString() const
{
    // While active this describes m_aberto, so a bare USB port shows the device that Ativar chose.
    // A serial port reads like "Serial /dev/ttyS0 Baud:9600 Data:8 Parity:N Stop:1 DeadLock:1000".
    const Destino d = m_ativo ? m_aberto : resolver();
    QString texto = QString::fromLatin1(nomeTipo(d.tipo));
    switch (d.tipo) {
    case dtNenhum:
        break;
    case dtTCP:
        texto += u' ' + d.host + u':' + QString::number(d.portaTcp);
        break;
    case dtUSB:
        texto += u' ' + (d.caminho.isEmpty() ? QStringLiteral("(equipamento tipo %1)").arg(TipoEquipamentoUSB) : d.caminho);
        break;
    case dtSerial:
    case dtBlueTooth: {
        // These tables are indexed by enum value, in the same order as the letters accepted by
        // SetParamsString.
        static const char paridades[] = {'N', 'O', 'E', 'M', 'S'};
        static const char *const paradas[] = {"1", "1.5", "2"};
        static const char *const handShakes[] = {"", "XON/XOFF", "RTS/CTS", "DTR/DSR"};
        texto += QStringLiteral(" %1 Baud:%2 Data:%3 Parity:%4 Stop:%5 DeadLock:%6")
                     .arg(d.caminho)
                     .arg(Baud)
                     .arg(Data)
                     .arg(QLatin1Char(paridades[Parity]))
                     .arg(QLatin1StringView(paradas[Stop]))
                     .arg(DeadLockTimeOut);
        if (m_handShake != hsNenhum)
            texto += QStringLiteral(" HandShake:") + QLatin1StringView(handShakes[m_handShake]);
        if (m_hardFlow)
            texto += QStringLiteral(" HardFlow");
        if (m_softFlow)
            texto += QStringLiteral(" SoftFlow");
        break;
    }
    default:
        texto += u' ' + d.caminho;
        break;
    }
    if (SendBytesInterval > 0)
        texto += QStringLiteral(" SendBytesInterval:%1").arg(SendBytesInterval);
    return texto;
}

std::vector<TRURoDispositivoUSB> TRURoDevice::dispositivosUSB() const
{
    return ListaUSB ? ListaUSB() : DispositivosUSBDoSistema();
}

// With achado set, the result is the table entry for the device at that path, or null when the
// device is unknown or not listed. Without it, the result is the first listed device whose entry
// matches TipoEquipamentoUSB, or any known device when that is teDesconhecido.
const TRURoEquipamentoUSB *TRURoDevice::procurarUSB(const std::vector<TRURoDispositivoUSB> &lista,
                                                     TRURoDispositivoUSB *achado) const
{
    // An exact vendor and product match returns at once, beating a vendor-wide entry (produto 0)
    // wherever it sits in the table.
    const auto conhecido = [](const TRURoDispositivoUSB &d) -> const TRURoEquipamentoUSB * {
        const TRURoEquipamentoUSB *doVendor = nullptr;
        for (const TRURoEquipamentoUSB &e : kEquipamentos) {
            if (e.vendor != d.vendor)
                continue;
            if (e.produto == d.produto)
                return &e;
            if (e.produto == 0)
                doVendor = &e;
        }
        return doVendor;
    };
    for (const TRURoDispositivoUSB &d : lista) {
        const TRURoEquipamentoUSB *e = conhecido(d);
        if (achado) {
            // The port names a device: the entry of that device, known or not.
            if (canonico(d.caminho) != canonico(achado->caminho))
                continue;
            return e;
        }
        if (e && (TipoEquipamentoUSB == teDesconhecido || e->tipo == TipoEquipamentoUSB))
            return e;
    }
    return nullptr;
}

// Only serial and USB ports are probed. Both arguments change only when an entry is found, and
// then they are copied as the entry holds them.
void TRURoDevice::DetectarTipoEProtocolo(int &TipoEquipamento, int &Protocolo) const
{
    const Destino d = resolver();
    if (d.tipo != dtSerial && d.tipo != dtUSB)
        return;
    const std::vector<TRURoDispositivoUSB> lista = dispositivosUSB();
    TRURoDispositivoUSB porCaminho{d.caminho};
    // A bare "USB" searches by type; a path looks for that device.
    const TRURoEquipamentoUSB *e = procurarUSB(lista, d.caminho.isEmpty() ? nullptr : &porCaminho);
    if (!e)
        return;
    TipoEquipamento = e->tipo;
    Protocolo = e->protocolo;
}

// A throw leaves m_ativo false and m_aberto as it was. A queue is only checked here, and dtNenhum
// and dtHook become active without opening anything.
void TRURoDevice::Ativar()
{
    if (m_ativo)
        return;
    Destino d = resolver();
    switch (d.tipo) {
    case dtNenhum:
        break;
    case dtRawPrinter:
        if (!kv::FilaImpressaoValida(d.caminho))
            throw ERURoException(QStringLiteral("Porta %1: fila de impressão inválida").arg(m_porta));
        break;
    case dtTCP:
        abrirTcp(d);
        break;
    case dtSerial:
    case dtBlueTooth:
        abrirSerial(d.caminho);
        break;
    case dtUSB:
        if (d.caminho.isEmpty()) {
            const std::vector<TRURoDispositivoUSB> lista = dispositivosUSB();
            for (const TRURoDispositivoUSB &u : lista) {
                // Each device is tested on its own, so the first one in list order with a fitting
                // entry is chosen. Its path is kept in m_aberto for later writes and for
                // DeviceToString.
                if (procurarUSB({u}, nullptr)) {
                    d.caminho = u.caminho;
                    break;
                }
            }
            if (d.caminho.isEmpty())
                throw ERURoException(QStringLiteral("Porta %1: nenhum equipamento USB do tipo %2 encontrado")
                                         .arg(m_porta)
                                         .arg(TipoEquipamentoUSB));
        }
        abrirArquivo(d.caminho, true);
        break;
    case dtParallel:
        abrirArquivo(d.caminho, true);
        break;
    case dtFile:
        abrirArquivo(d.caminho, false);
        break;
    case dtHook:
        // The driver reaches the printer through the maker's library.
        break;
    }
    m_aberto = d;
    m_ativo = true;
}

// TimeOut is in seconds. The socket is stored only once it is connected, so a failure leaves m_tcp
// empty.
void TRURoDevice::abrirTcp(const Destino &d)
{
    const QString alvo = d.host + u':' + QString::number(d.portaTcp);
    if (d.host.isEmpty() || d.portaTcp == 0)
        throw ERURoException(QStringLiteral("Porta %1: informe TCP:endereço:porta").arg(m_porta));
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(d.host, d.portaTcp);
    if (!socket->waitForConnected(TimeOut * 1000))
        throw ERURoException(QStringLiteral("Não foi possível conectar a %1: %2").arg(alvo, socket->errorString()));
    m_tcp = std::move(socket);
}

void TRURoDevice::abrirSerial(const QString &caminho)
{
    auto porta = std::make_unique<QSerialPort>();
    porta->setPortName(caminho);
    // Always throws; the calls below never continue after it.
    const auto falha = [&](const QString &motivo) {
        throw ERURoException(QStringLiteral("Não foi possível abrir a porta %1 (%2): %3").arg(m_porta, caminho, motivo));
    };
    if (!porta->open(QIODevice::ReadWrite))
        falha(porta->errorString());
    static const QSerialPort::Parity paridades[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                    QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                    QSerialPort::SpaceParity};
    static const QSerialPort::StopBits paradas[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                    QSerialPort::TwoStop};
    // Data holds 5 to 8, which is cast directly to QSerialPort::DataBits. The Parity and Stop
    // values index the tables above.
    if (!porta->setBaudRate(Baud) || !porta->setDataBits(static_cast<QSerialPort::DataBits>(Data))
        || !porta->setParity(paridades[Parity]) || !porta->setStopBits(paradas[Stop])
        || !porta->setFlowControl(m_hardFlow   ? QSerialPort::HardwareControl
                                  : m_softFlow ? QSerialPort::SoftwareControl
                                               : QSerialPort::NoFlowControl)) {
        // A pseudo-terminal has no line to carry parity or speed: what it
        // cannot take is "not available", as its modem lines are.
        if (!caminho.startsWith(QStringLiteral("/dev/pts/")))
            falha(porta->errorString());
        // On a pseudo-terminal the failure is kept in m_erroLinhas and the port is still used.
        m_erroLinhas = QStringLiteral("Porta %1: configuração serial não disponível (%2)").arg(m_porta, porta->errorString());
    }
    m_serial = std::move(porta);
    // Drops bytes left from an earlier session so reads start fresh.
    m_recebido.clear();
    // A line that cannot carry DTR (a pseudo-terminal) still works.
    if (m_handShake == hsDTR_DSR)
        SetDTR(true);
}

void TRURoDevice::abrirArquivo(const QString &caminho, bool dispositivo)
{
    // A path without its folder would land wherever the program happens to
    // run.
    if (caminho.isEmpty() || !QDir::isAbsolutePath(caminho))
        throw ERURoException(QStringLiteral("Porta %1: dispositivo de impressão inválido (%2)").arg(m_porta, caminho));
    auto arquivo = std::make_unique<QFile>(caminho);
    // A device gets every byte as it is written, as a port would.
    QIODevice::OpenMode modo = QIODevice::WriteOnly | QIODevice::Truncate;
    if (dispositivo)
        modo |= QIODevice::Unbuffered;
    if (!arquivo->open(modo))
        throw ERURoException(
            QStringLiteral("Não foi possível abrir a porta %1 (%2): %3").arg(m_porta, caminho, arquivo->errorString()));
    m_arquivo = std::move(arquivo);
}

void TRURoDevice::Desativar()
{
    // Each handle is released only if present, so calling this while inactive just resets the
    // state. The wait runs only if the socket is still connected.
    if (m_tcp) {
        m_tcp->disconnectFromHost();
        if (m_tcp->state() != QAbstractSocket::UnconnectedState)
            m_tcp->waitForDisconnected(TimeOut * 1000);
        m_tcp.reset();
    }
    if (m_serial) {
        m_serial->close();
        m_serial.reset();
    }
    if (m_arquivo) {
        m_arquivo->close();
        m_arquivo.reset();
    }
    m_aberto = {};
    m_ativo = false;
    m_recebido.clear();
}

void TRURoDevice::falhaEnvio(const QString &motivo) const
{
    throw ERURoException(QStringLiteral("Erro ao enviar para a porta %1: %2").arg(m_porta, motivo));
}

// Writes to the file, TCP or serial handle that is open. A file is flushed after each write. TCP
// waits up to TimeOut seconds, and serial up to DeadLockTimeOut milliseconds, for each drain step
// until the output buffer is empty.
void TRURoDevice::escrever(const char *dados, qsizetype tamanho)
{
    if (m_arquivo) {
        if (m_arquivo->write(dados, tamanho) != tamanho || !m_arquivo->flush())
            falhaEnvio(m_arquivo->errorString());
        return;
    }
    if (m_tcp) {
        if (m_tcp->write(dados, tamanho) != tamanho)
            falhaEnvio(m_tcp->errorString());
        while (m_tcp->bytesToWrite() > 0)
            if (!m_tcp->waitForBytesWritten(TimeOut * 1000))
                falhaEnvio(m_tcp->errorString());
        return;
    }
    if (m_serial) {
        if (m_serial->write(dados, tamanho) != tamanho)
            falhaEnvio(m_serial->errorString());
        while (m_serial->bytesToWrite() > 0)
            if (!m_serial->waitForBytesWritten(DeadLockTimeOut))
                falhaEnvio(QStringLiteral("tempo de escrita esgotado (%1 ms)").arg(DeadLockTimeOut));
    }
}

void TRURoDevice::EnviaString(const QByteArray &dados)
{
    // Without a port a text goes nowhere.
    if (m_porta.trimmed().isEmpty())
        return;
    // Order matters: an empty Porta is ignored even when inactive, and only then is an inactive
    // port an error. Empty data, dtNenhum and dtHook send nothing.
    if (!m_ativo)
        throw ERURoException(QStringLiteral("Porta %1: o dispositivo não está ativo").arg(m_porta));
    if (dados.isEmpty() || m_aberto.tipo == dtNenhum || m_aberto.tipo == dtHook)
        return;
    if (m_aberto.tipo == dtRawPrinter) {
        // Each call is one whole lp job; SendBytesInterval does not apply.
        kv::EnviaJobFila(m_aberto.caminho, dados);
        return;
    }
    if (SendBytesInterval <= 0) {
        escrever(dados.constData(), dados.size());
        return;
    }
    // The pause comes between bytes, not before the first. Three bytes at an interval of 50 give
    // two pauses, about 100 ms.
    for (qsizetype i = 0; i < dados.size(); ++i) {
        if (i > 0) {
            if (Pausa)
                Pausa(SendBytesInterval);
            else
                QThread::msleep(static_cast<unsigned long>(SendBytesInterval));
        }
        escrever(dados.constData() + i, 1);
    }
}

void TRURoDevice::EnviaByte(char byte)
{
    EnviaString(QByteArray(1, byte));
}

void TRURoDevice::exigeAtivo() const
{
    if (!m_ativo)
        throw ERURoException(QStringLiteral("Porta %1: o dispositivo não está ativo").arg(m_porta));
}

// Uses a steady clock, so changes to the wall clock do not shorten or stretch timeouts.
qint64 TRURoDevice::agoraMs() const
{
    if (RelogioMs)
        return RelogioMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads from the serial port when one is open, otherwise from TCP. Returns whether new bytes
// arrived.
bool TRURoDevice::puxar()
{
    QIODevice *origem = m_serial ? static_cast<QIODevice *>(m_serial.get()) : static_cast<QIODevice *>(m_tcp.get());
    if (!origem)
        return false;
    // A zero wait lets the port take in what the line already holds.
    if (origem->bytesAvailable() == 0)
        origem->waitForReadyRead(0);
    const QByteArray novo = origem->readAll();
    m_recebido += novo;
    return !novo.isEmpty();
}

// With Pausa, or with no port, it waits at most 10 ms, so callers loop and re-check. With a port
// it returns as soon as data arrives or ms runs out.
void TRURoDevice::esperar(qint64 ms)
{
    if (ms <= 0)
        return;
    if (Pausa) {
        Pausa(int(std::min<qint64>(ms, 10)));
        return;
    }
    QIODevice *origem = m_serial ? static_cast<QIODevice *>(m_serial.get()) : static_cast<QIODevice *>(m_tcp.get());
    if (origem)
        origem->waitForReadyRead(int(ms));
    else
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(ms, 10)));
}

// The count is tested before the terminator. With "AB\r\nC" buffered and terminator "\r\n", a
// count of 0 returns "AB" and leaves "C", while a count of 3 returns "AB\r". On timeout the whole
// buffer is returned, possibly empty. A negative timeout means one pull and no wait.
QByteArray TRURoDevice::LeString(int timeOutMs, int quantidade, const QByteArray &terminador)
{
    exigeAtivo();
    const qint64 fim = agoraMs() + std::max(timeOutMs, 0);
    for (;;) {
        puxar();
        if (quantidade > 0 && m_recebido.size() >= quantidade)
            return tirar(quantidade, 0);
        const qsizetype fimTexto = terminador.isEmpty() ? -1 : m_recebido.indexOf(terminador);
        if (fimTexto >= 0)
            return tirar(fimTexto, terminador.size());
        const qint64 resta = fim - agoraMs();
        if (resta <= 0)
            break;
        esperar(resta);
    }
    return tirar(m_recebido.size(), 0);
}

// Removes quantidade plus descartar bytes, so the terminator is dropped without being returned.
QByteArray TRURoDevice::tirar(qsizetype quantidade, qsizetype descartar)
{
    const QByteArray r = m_recebido.left(quantidade);
    m_recebido.remove(0, quantidade + descartar);
    return r;
}

char TRURoDevice::LeByte(int timeOutMs)
{
    // An empty result can only mean the timeout ran out, which is reported as an error.
    const QByteArray b = LeString(timeOutMs, 1);
    if (b.isEmpty())
        throw ERURoException(
            QStringLiteral("Porta %1: nenhum byte recebido em %2 ms").arg(m_porta).arg(timeOutMs));
    return b.at(0);
}

// Bytes already buffered are returned at once without pulling. Otherwise it returns with the first
// batch that arrives, or empty on timeout.
QByteArray TRURoDevice::LePacote(int timeOutMs)
{
    exigeAtivo();
    const qint64 fim = agoraMs() + std::max(timeOutMs, 0);
    while (m_recebido.isEmpty()) {
        if (puxar())
            break;
        const qint64 resta = fim - agoraMs();
        if (resta <= 0)
            break;
        esperar(resta);
    }
    return tirar(m_recebido.size(), 0);
}

// When inactive it only counts what is left in m_recebido, without pulling.
int TRURoDevice::BytesParaLer()
{
    if (m_ativo)
        puxar();
    return int(m_recebido.size());
}

// Pulls first so that bytes already received are discarded as well. A serial port also clears the
// driver's buffers in both directions.
void TRURoDevice::Limpar()
{
    if (m_serial) {
        puxar();
        m_serial->clear(QSerialPort::AllDirections);
    } else if (m_tcp) {
        puxar();
    }
    m_recebido.clear();
}

// Only a serial port with hardware flow waits for CTS, polling every 10 ms or less for up to
// timeOutSegundos seconds. An unreadable CTS counts as online.
bool TRURoDevice::EmLinha(int timeOutSegundos)
{
    if (!m_ativo)
        return false;
    if (!m_serial || !m_hardFlow)
        return true;
    const qint64 fim = agoraMs() + qint64(std::max(timeOutSegundos, 0)) * 1000;
    for (;;) {
        const std::optional<bool> cts = CTS();
        if (!cts || *cts)
            return true;
        const qint64 resta = fim - agoraMs();
        if (resta <= 0)
            return false;
        if (Pausa)
            Pausa(int(std::min<qint64>(resta, 10)));
        else
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(resta, 10)));
    }
}

// Returns false so callers can return its result directly.
bool TRURoDevice::linhaIndisponivel(const QString &motivo)
{
    m_erroLinhas = QStringLiteral("Porta %1: linhas de modem não disponíveis (%2)").arg(m_porta, motivo);
    return false;
}

std::optional<bool> TRURoDevice::CTS()
{
    if (!m_serial) {
        linhaIndisponivel(QStringLiteral("porta não serial ou inativa"));
        return std::nullopt;
    }
    // Clears earlier errors first so that only a failure of this read counts. A good read also
    // clears m_erroLinhas.
    m_serial->clearError();
    const QSerialPort::PinoutSignals sinais = m_serial->pinoutSignals();
    if (m_serial->error() != QSerialPort::NoError) {
        linhaIndisponivel(m_serial->errorString());
        m_serial->clearError();
        return std::nullopt;
    }
    m_erroLinhas.clear();
    return sinais.testFlag(QSerialPort::ClearToSendSignal);
}

// Takes a pointer to a QSerialPort setter, so SetDTR and SetRTS share the same error handling.
bool TRURoDevice::definirLinha(bool (QSerialPort::*definir)(bool), bool ligado)
{
    if (!m_serial)
        return linhaIndisponivel(QStringLiteral("porta não serial ou inativa"));
    m_serial->clearError();
    if (!((*m_serial).*definir)(ligado)) {
        const QString motivo = m_serial->errorString();
        m_serial->clearError();
        return linhaIndisponivel(motivo);
    }
    m_erroLinhas.clear();
    return true;
}

bool TRURoDevice::SetDTR(bool ligado)
{
    return definirLinha(&QSerialPort::setDataTerminalReady, ligado);
}

bool TRURoDevice::SetRTS(bool ligado)
{
    // With hardware flow the port drives RTS itself.
    if (m_serial && m_hardFlow)
        return linhaIndisponivel(QStringLiteral("RTS controlado pelo controle de fluxo"));
    return definirLinha(&QSerialPort::setRequestToSend, ligado);
}

// Keeps the three flow fields consistent. RTS/CTS sets hard flow, XON/XOFF sets soft flow, and
// DTR/DSR or none clears both. The port's flow control is applied only in abrirSerial, so a change
// takes effect at the next Ativar.
void TRURoDevice::SetHandShake(TRURoHandShake valor)
{
    m_handShake = valor;
    m_hardFlow = valor == hsRTS_CTS;
    m_softFlow = valor == hsXON_XOFF;
}

// Hard and soft flow exclude each other. Turning hard flow off clears the handshake only if it was
// RTS/CTS.
void TRURoDevice::SetHardFlow(bool valor)
{
    m_hardFlow = valor;
    if (valor) {
        m_softFlow = false;
        m_handShake = hsRTS_CTS;
    } else if (m_handShake == hsRTS_CTS) {
        m_handShake = hsNenhum;
    }
}

void TRURoDevice::SetSoftFlow(bool valor)
{
    m_softFlow = valor;
    if (valor) {
        m_hardFlow = false;
        m_handShake = hsXON_XOFF;
    } else if (m_handShake == hsXON_XOFF) {
        m_handShake = hsNenhum;
    }
}

void TRURoDevice::SetDefaultValues()
{
    Baud = 9600;
    Data = 8;
    Parity = pNone;
    Stop = s1;
    SetHandShake(hsNenhum);
    TimeOut = 3;
    DeadLockTimeOut = 1000;
    SendBytesInterval = 0;
    ProcessMessages = true;
}

// Parses space-separated NAME=VALUE items without regard to case. For example, "baud=19200
// parity=e stop=1,5 hardflow" gives 19200, even parity (index 2), s1eMeio and hard flow. A bad
// item throws, but the items before it have already taken effect.
void TRURoDevice::SetParamsString(const QString &parametros)
{
    const auto invalido = [&](const QString &item) {
        throw ERURoException(QStringLiteral("Parâmetro de porta inválido: %1").arg(item));
    };
    const auto inteiro = [&](const QString &item, const QString &valor) {
        bool ok = false;
        const int n = valor.toInt(&ok);
        // Refuses non-numbers and negative values; 0 is accepted.
        if (!ok || n < 0)
            invalido(item);
        return n;
    };
    for (const QString &item : parametros.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype igual = item.indexOf(u'=');
        const QString nome = (igual < 0 ? item : item.left(igual)).toUpper();
        const QString valor = igual < 0 ? QString() : item.mid(igual + 1).toUpper();
        if (nome == QStringLiteral("BAUD")) {
            Baud = inteiro(item, valor);
        } else if (nome == QStringLiteral("DATA")) {
            const int n = inteiro(item, valor);
            if (n < 5 || n > 8)
                invalido(item);
            Data = n;
        } else if (nome == QStringLiteral("PARITY")) {
            static const QString letras = QStringLiteral("NOEMS");
            // The index of the letter is the enum value, so the letter order must follow
            // TRURoSerialParity.
            const qsizetype i = valor.size() == 1 ? letras.indexOf(valor.at(0)) : -1;
            if (i < 0)
                invalido(item);
            Parity = TRURoSerialParity(i);
        } else if (nome == QStringLiteral("STOP")) {
            if (valor == QStringLiteral("1"))
                Stop = s1;
            else if (valor == QStringLiteral("1,5") || valor == QStringLiteral("1.5"))
                Stop = s1eMeio;
            else if (valor == QStringLiteral("2"))
                Stop = s2;
            else
                invalido(item);
        } else if (nome == QStringLiteral("HANDSHAKE")) {
            if (valor == QStringLiteral("XON/XOFF"))
                SetHandShake(hsXON_XOFF);
            else if (valor == QStringLiteral("RTS/CTS"))
                SetHandShake(hsRTS_CTS);
            else if (valor == QStringLiteral("DTR/DSR"))
                SetHandShake(hsDTR_DSR);
            else if (valor.isEmpty() || valor == QStringLiteral("NENHUM"))
                SetHandShake(hsNenhum);
            else
                invalido(item);
        } else if (nome == QStringLiteral("HARDFLOW")) {
            // Any value after "HARDFLOW=" is ignored.
            SetHardFlow(true);
        } else if (nome == QStringLiteral("SOFTFLOW")) {
            SetSoftFlow(true);
        } else if (nome == QStringLiteral("SENDBYTESINTERVAL")) {
            SendBytesInterval = inteiro(item, valor);
        } else {
            invalido(item);
        }
    }
}
