#pragma once
// The device transport of the utility units: one port name, from which the
// kind of transport follows, opened on activation and written to as raw
// bytes. Label printers, fiscal printers and other devices share it.
//
// Port names:
// - "" : no port; what is sent goes nowhere.
// - "TCP:host:port" : a network printer's raw socket.
// - "RAW:queue" : a raw job of the print server per text sent.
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

#include <functional>
#include <memory>
#include <vector>

enum TRURoDeviceType { dtNenhum, dtFile, dtSerial, dtParallel, dtTCP, dtRawPrinter, dtHook, dtUSB, dtBlueTooth };
enum TRURoSerialParity { pNone, pOdd, pEven, pMark, pSpace };
enum TRURoSerialStop { s1, s1eMeio, s2 };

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

    bool Ativo() const { return m_ativo; }
    // Opens the port; raises ERURoException saying which port and why when
    // it cannot, and stays inactive. An empty port opens nothing.
    void Ativar();
    // Closes the port; never raises.
    void Desativar();

    // Writes the bytes unchanged, with SendBytesInterval milliseconds between
    // two bytes (a print-server job goes whole). Raises ERURoException when
    // inactive or when the port refuses or stops taking bytes.
    void EnviaString(const QByteArray &dados);

    // The settings in one line, for logs.
    QString DeviceToString() const;

    // Presets TipoEquipamento and Protocolo from the USB device that a
    // serial or USB port reaches, when the table knows it; otherwise leaves
    // them as they are.
    void DetectarTipoEProtocolo(int &TipoEquipamento, int &Protocolo) const;

    // Milliseconds between two bytes sent (0: none).
    int SendBytesInterval = 0;
    // Seconds to connect to, and to write to, a network port.
    int TimeOut = 3;
    // Milliseconds a write to a serial port may block before it fails.
    int DeadLockTimeOut = 1000;
    int Baud = 9600;
    int Data = 8;
    TRURoSerialParity Parity = pNone;
    TRURoSerialStop Stop = s1;
    // The equipment kind the port "USB" looks for (teDesconhecido: any known
    // equipment).
    int TipoEquipamentoUSB = teDesconhecido;

    // The pause between bytes (a real sleep unless a test records it).
    std::function<void(int ms)> Pausa;
    // The attached USB devices (the system's unless a test hands in its own).
    std::function<std::vector<TRURoDispositivoUSB>()> ListaUSB;

private:
    struct Destino {
        TRURoDeviceType tipo = dtNenhum;
        QString caminho;  // device, file or queue; empty for a USB search
        QString host;
        quint16 portaTcp = 0;
    };
    Destino resolver() const;
    std::vector<TRURoDispositivoUSB> dispositivosUSB() const;
    const TRURoEquipamentoUSB *procurarUSB(const std::vector<TRURoDispositivoUSB> &lista,
                                           TRURoDispositivoUSB *achado) const;
    void abrirSerial(const QString &caminho);
    void abrirTcp(const Destino &d);
    void abrirArquivo(const QString &caminho, bool dispositivo);
    void escrever(const char *dados, qsizetype tamanho);
    [[noreturn]] void falhaEnvio(const QString &motivo) const;

    QString m_porta;
    bool m_ativo = false;
    Destino m_aberto;
    std::unique_ptr<QSerialPort> m_serial;
    std::unique_ptr<QTcpSocket> m_tcp;
    std::unique_ptr<QFile> m_arquivo;
};
