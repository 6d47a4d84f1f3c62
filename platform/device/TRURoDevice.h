#pragma once
// The device transport of the utility units: one port name, from which the
// kind of transport follows, opened on activation and written to as raw
// bytes. Label printers, fiscal printers and other devices share it.
//
// Port names:
// - "" : no port; what is sent goes nowhere.
// - "TCP:host:port" : a network printer's raw socket.
// - "RAW:queue" : a raw job of the print server per text sent.
// - "DLL..." : a maker's library stands for the port (dtHook): the device
//   opens no transport and sends nothing; the driver talks through the
//   library.
// - "USB" : the first attached USB device of the kind searched for
//   (TipoEquipamentoUSB) in the table of known equipment.
// - "COMn" : the n-th serial port (/dev/ttyS<n-1>) unless the setting
//   "PortasImpressora" maps it elsewhere.
// - anything else ("LPT1", a printer name, a device path) through that
//   setting (PortasImpressao.h): a device path, a file or a print-server
//   queue. Device paths of serial lines (/dev/tty*, /dev/pts/*,
//   /dev/serial/*) and Bluetooth (/dev/rfcomm*) are opened as serial ports,
//   /dev/usb/lp* as USB, /dev/lp* and /dev/parport* as parallel ports, and
//   any other path as a file.

#include "platform/util/TRURoComponent.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum TRURoDeviceType { dtNenhum, dtFile, dtSerial, dtParallel, dtTCP, dtRawPrinter, dtHook, dtUSB, dtBlueTooth };
enum TRURoSerialParity { pNone, pOdd, pEven, pMark, pSpace };
enum TRURoSerialStop { s1, s1eMeio, s2 };
enum TRURoHandShake { hsNenhum, hsXON_XOFF, hsRTS_CTS, hsDTR_DSR };

// Equipment kinds of the USB identification.
enum TRURoTipoEquipamento {
    teDesconhecido = 0,  // unidentified or various
    teImpressoraRecibo = 1,
    teImpressoraEtiqueta = 2,
    teModuloFiscal = 3,
};

// A USB device attached to the system and the device node it is reached by.
struct TRURoDispositivoUSB {
    QString caminho;
    quint16 vendor = 0;
    quint16 produto = 0;
};

// A known equipment: its kind and the protocol number of its kind (for label
// printers the printer language, as the label component numbers them).
// Product 0 stands for every product of the vendor.
struct TRURoEquipamentoUSB {
    quint16 vendor;
    quint16 produto;
    int tipo;
    int protocolo;
    const char *descricao;
};

const std::vector<TRURoEquipamentoUSB> &EquipamentosUSBConhecidos();
// The USB devices of the system: serial adapters (by the serial port list)
// and USB printers (/sys/class/usbmisc/lp*).
std::vector<TRURoDispositivoUSB> DispositivosUSBDoSistema();

class QFile;
class QSerialPort;
class QTcpSocket;

class TRURoDevice : public TRURoComponent
{
public:
    explicit TRURoDevice(TRURoComponent *AOwner = nullptr);
    ~TRURoDevice() override;

    QString Porta() const { return m_porta; }
    // Raises "Não é possível mudar a Porta com o Dispositivo Ativo" when a
    // different port is set while active.
    void SetPorta(const QString &porta);
    // The kind of transport the port leads to.
    TRURoDeviceType DeviceType() const;

    virtual bool Ativo() const { return m_ativo; }
    // Opens the port; raises ERURoException saying which port and why when
    // it cannot, and stays inactive. An empty port and a library port
    // ("DLL...") open nothing.
    virtual void Ativar();
    // Closes the port; never raises.
    virtual void Desativar();

    // Writes the bytes unchanged, with SendBytesInterval milliseconds between
    // two bytes (a print-server job goes whole). Raises ERURoException when
    // inactive or when the port refuses or stops taking bytes.
    virtual void EnviaString(const QByteArray &dados);
    // One byte, as EnviaString.
    virtual void EnviaByte(char byte);

    // Reads until `quantidade` bytes arrived (0: no count), until the
    // terminator arrived (empty: none; the terminator is consumed and left
    // out of the answer), or until `timeOutMs` passed. With neither count
    // nor terminator the answer is whatever arrived within the time; at the
    // time-out the answer is what arrived so far, possibly nothing. Bytes
    // beyond the count or the terminator stay for the next read. Never
    // blocks past its time-out; raises ERURoException when inactive.
    virtual QByteArray LeString(int timeOutMs, int quantidade = 0, const QByteArray &terminador = QByteArray());
    // One byte; raises ERURoException when none arrives within the time.
    virtual char LeByte(int timeOutMs);
    // Waits for the first bytes within the time, then answers everything
    // waiting (a packet as the line delivered it); nothing on a time-out.
    virtual QByteArray LePacote(int timeOutMs);
    // Bytes received and not read yet.
    virtual int BytesParaLer();
    // Drops what waits to be read and what waits to be sent.
    virtual void Limpar();
    // Whether the peer can take data, waiting up to the time-out (seconds):
    // an open port; on a serial line with hardware flow, the CTS line as
    // well (a line that cannot tell counts as ready).
    virtual bool EmLinha(int timeOutSegundos);

    // The modem lines of a serial port. Lines a port cannot report or set
    // (a pseudo-terminal, a port of another kind, an inactive device) answer
    // "not available": no value, or false, and the reason in ErroLinhas.
    std::optional<bool> CTS();
    bool SetDTR(bool ligado);
    bool SetRTS(bool ligado);
    QString ErroLinhas() const { return m_erroLinhas; }

    // The ports "COM1" to "COM64", in that order, that lead to a serial
    // line this program can open now (as the port mapping resolves them);
    // PortasSeriais answers instead when a test hands in its own.
    QStringList AcharPortasSeriais() const;

    // The settings in one line, for logs.
    QString DeviceToString() const;
    // Serial settings from a text "BAUD=9600 DATA=8 PARITY=N STOP=1
    // HANDSHAKE=RTS/CTS HARDFLOW SOFTFLOW SENDBYTESINTERVAL=n"
    // (any order, names without case; what is not named keeps its value).
    // Raises ERURoException for an unknown value.
    void SetParamsString(const QString &parametros);
    // The serial settings, time-outs and flow control as built.
    void SetDefaultValues();

    // Presets TipoEquipamento and Protocolo from the USB device that a
    // serial or USB port reaches, when the table knows it; otherwise leaves
    // them as they are.
    void DetectarTipoEProtocolo(int &TipoEquipamento, int &Protocolo) const;

    // Flow control; HandShake reads back what was set. RTS/CTS is hardware
    // flow, XON/XOFF software flow; DTR/DSR raises DTR when the port opens.
    TRURoHandShake HandShake() const { return m_handShake; }
    void SetHandShake(TRURoHandShake valor);
    bool HardFlow() const { return m_hardFlow; }
    void SetHardFlow(bool valor);
    bool SoftFlow() const { return m_softFlow; }
    void SetSoftFlow(bool valor);

    // Milliseconds between two bytes sent (0: none).
    int SendBytesInterval = 0;
    // Seconds to connect to, and to write to, a network port; the time-out
    // of the fiscal printers' answers.
    int TimeOut = 3;
    // Milliseconds a write to a serial port may block before it fails.
    int DeadLockTimeOut = 1000;
    int Baud = 9600;
    int Data = 8;
    TRURoSerialParity Parity = pNone;
    TRURoSerialStop Stop = s1;
    // Whether waiting loops may let the application process its events.
    bool ProcessMessages = true;
    // The equipment kind the port "USB" looks for (teDesconhecido: any known
    // equipment).
    int TipoEquipamentoUSB = teDesconhecido;

    // The pause between bytes and the wait of a read that found nothing yet
    // (a real sleep unless a test records it or advances its clock).
    std::function<void(int ms)> Pausa;
    // The clock reads measure their time-outs on, in milliseconds (a
    // monotonic clock unless a test hands in its own).
    std::function<qint64()> RelogioMs;
    // The attached USB devices (the system's unless a test hands in its own).
    std::function<std::vector<TRURoDispositivoUSB>()> ListaUSB;
    std::function<QStringList()> PortasSeriais;

private:
    struct Destino {
        TRURoDeviceType tipo = dtNenhum;
        QString caminho;  // device, file or queue; empty for a USB search
        QString host;
        quint16 portaTcp = 0;
    };
    Destino resolver() const { return resolver(m_porta); }
    static Destino resolver(const QString &porta);
    std::vector<TRURoDispositivoUSB> dispositivosUSB() const;
    const TRURoEquipamentoUSB *procurarUSB(const std::vector<TRURoDispositivoUSB> &lista,
                                           TRURoDispositivoUSB *achado) const;
    void abrirSerial(const QString &caminho);
    void abrirTcp(const Destino &d);
    void abrirArquivo(const QString &caminho, bool dispositivo);
    void escrever(const char *dados, qsizetype tamanho);
    [[noreturn]] void falhaEnvio(const QString &motivo) const;
    void exigeAtivo() const;
    qint64 agoraMs() const;
    // Moves what the line holds into the read buffer; true when bytes came.
    bool puxar();
    // Waits up to `ms` for bytes (on the injected pause when there is one).
    void esperar(qint64 ms);
    bool linhaIndisponivel(const QString &motivo);
    bool definirLinha(bool (QSerialPort::*definir)(bool), bool ligado);
    // The first bytes of the read buffer, and `descartar` more dropped.
    QByteArray tirar(qsizetype quantidade, qsizetype descartar);

    QString m_porta;
    bool m_ativo = false;
    Destino m_aberto;
    std::unique_ptr<QSerialPort> m_serial;
    std::unique_ptr<QTcpSocket> m_tcp;
    std::unique_ptr<QFile> m_arquivo;
    QByteArray m_recebido;
    TRURoHandShake m_handShake = hsNenhum;
    bool m_hardFlow = false;
    bool m_softFlow = false;
    QString m_erroLinhas;
};
