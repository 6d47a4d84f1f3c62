#pragma once
// Receipt (ESC/POS) printers reached by USB through their maker's library
// instead of a port: a hook wraps the library behind open, close, send and
// read, so that a printer layer can treat it like a port. The libraries are
// looked for in the program's folder when a hook is initialised.

#include "platform/util/ERURoException.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kv {
class BibliotecaDinamica;
}

class ERURoPosPrinterHook : public ERURoException
{
public:
    using ERURoException::ERURoException;
};

class TRURoPosPrinterHook
{
public:
    TRURoPosPrinterHook();
    virtual ~TRURoPosPrinterHook();
    TRURoPosPrinterHook(const TRURoPosPrinterHook &) = delete;
    TRURoPosPrinterHook &operator=(const TRURoPosPrinterHook &) = delete;

    bool Inicializada = false;
    bool Conectada = false;
    // The printer's name in messages.
    QString Modelo = QStringLiteral("NONE");
    // The library's file name, in the program's folder.
    QString NomeDLL;
    QString Porta;

    virtual QString NomeClasse() const { return QStringLiteral("TRURoPosPrinterHook"); }
    virtual bool GetInicializada() const { return Inicializada; }
    virtual bool GetConectada() const { return Conectada; }
    virtual void VerificarInicializada();
    virtual void VerificarConectada();
    virtual void CarregarFuncoes() {}
    virtual void LiberarFuncoes();
    virtual void Inicializar();
    virtual void Desinicializar();
    // "USB" for a port whose first three letters are USB or DLL.
    virtual void Abrir(const QString &porta);
    virtual void Fechar();
    virtual void EnviarDados(const QByteArray &dados);
    virtual void LerDados(QByteArray &dados);
    virtual bool DLLDisponivel() { return true; }
    virtual QString NomeModelo() { return QStringLiteral("NONE"); }

protected:
    // The library's entry point; raises "Erro ao carregar a função: ..." when
    // the library or the function cannot be loaded.
    void *CarregarFuncao(const char *nome);
    template <class Fn>
    void CarregarFuncao(const char *nome, Fn &ponteiro)
    {
        ponteiro = nullptr;
        ponteiro = reinterpret_cast<Fn>(CarregarFuncao(nome));
    }
    bool bibliotecaExiste() const;

private:
    std::unique_ptr<kv::BibliotecaDinamica> m_biblioteca;
};

// Elgin printers over HprtPrinter.dll.
class TElginUSBPrinter : public TRURoPosPrinterHook
{
public:
    TElginUSBPrinter();
    ~TElginUSBPrinter() override;

    QString NomeClasse() const override { return QStringLiteral("TElginUSBPrinter"); }
    bool GetInicializada() const override { return m_impressora != nullptr; }
    void CarregarFuncoes() override;
    void LiberarFuncoes() override;
    void Inicializar() override;
    void Desinicializar() override;
    void Abrir(const QString &porta) override;
    void Fechar() override;
    void EnviarDados(const QByteArray &dados) override;
    void LerDados(QByteArray &dados) override;
    bool DLLDisponivel() override { return bibliotecaExiste(); }
    QString NomeModelo() override { return QStringLiteral("ELGIN"); }

private:
    using FnCriar = int (*)(void **impressora, const char16_t *modelo);
    using FnAbrir = int (*)(void *impressora, const char16_t *porta);
    using FnFechar = int (*)(void *impressora);
    using FnDireto = int (*)(void *impressora, const unsigned char *escrita, unsigned int tamanhoEscrita,
                             unsigned char *leitura, unsigned int tamanhoLeitura, unsigned int *lidos);
    void *m_impressora = nullptr;
    FnCriar xPrtPrinterCreatorW = nullptr;
    FnAbrir xPrtPortOpenW = nullptr;
    FnFechar xPrtPortClose = nullptr;
    FnDireto xPrtDirectIO = nullptr;
};

// Epson printers over InterfaceEpsonNF.dll: the real-time status and
// identification commands are answered from the library instead of sent.
class TEpsonUSBPrinter : public TRURoPosPrinterHook
{
public:
    TEpsonUSBPrinter();
    ~TEpsonUSBPrinter() override;

    QString NomeClasse() const override { return QStringLiteral("TEpsonUSBPrinter"); }
    void CarregarFuncoes() override;
    void LiberarFuncoes() override;
    void Inicializar() override;
    void Abrir(const QString &porta) override;
    void Fechar() override;
    void EnviarDados(const QByteArray &dados) override;
    void LerDados(QByteArray &dados) override;
    bool DLLDisponivel() override { return bibliotecaExiste(); }
    QString NomeModelo() override { return QStringLiteral("EPSON"); }

private:
    QString modeloLido();
    using FnTexto = int (*)(const char *texto);
    using FnNada = int (*)();
    using FnEnviar = int (*)(const char *dados, int tamanho);
    using FnBuffer = int (*)(char *buffer);
    FnTexto xIniciaPorta = nullptr;
    FnNada xFechaPorta = nullptr;
    FnEnviar xComandoTX = nullptr;
    FnNada xLe_Status = nullptr;
    FnBuffer xLe_Status_Slip = nullptr;
    FnNada xLe_Status_Gaveta = nullptr;
    FnBuffer xLeModelo = nullptr;
    FnBuffer xLeNumeroSerie = nullptr;
    FnBuffer xLeMICR = nullptr;
    int m_pedidoStatus = 0;
    char m_pedidoIdentificacao = ' ';
    QString m_modelo;
    bool m_modeloLido = false;
};

namespace kv {

using FabricaHookImpressora = std::function<std::unique_ptr<TRURoPosPrinterHook>()>;
// Lists a hook class under its name; a name already listed keeps one entry.
void RegistrarHook(const QString &nomeClasse, const FabricaHookImpressora &fabrica);
// The listed classes, in the order they were registered.
QStringList HooksRegistrados();
// A new hook of a listed class, or null.
std::unique_ptr<TRURoPosPrinterHook> CriaHook(const QString &nomeClasse);
// Lists the Elgin and Epson hooks (called once at program start).
void RegistraHooksImpressoraPOS();

} // namespace kv
