// The SwedaSTX memory files, written by the maker's library CONVECF.DLL:
// the driver hands its serial port over to the library (SWC.INI tells the
// library which port), calls the entry points, always takes the port back
// and checks that the expected file is there.

#include "ecf/swedastx/TRURoECFSwedaSTX.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/sweda/TRURoECFSweda.h"
#include "core/PastaPrograma.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/ArquivoIni.h"
#include "platform/util/BibliotecaDinamica.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString ArquivoDLL = QStringLiteral("CONVECF.DLL");

// Every text handed to the library passes through QFile::encodeName, the local 8-bit file-name
// encoding. Each QByteArray lives until the end of its full expression, so constData() stays valid
// for the call it appears in.
QByteArray texto8(const QString &t) { return QFile::encodeName(t); }
// Uses a two-digit year, the form used for the date ranges of the mirror and reproduction calls;
// the daily records use four digits.
QString dataCurta(const QDateTime &d) { return d.toString(QStringLiteral("dd/MM/yy")); }

QString naoGerado(const QString &entrada, const QString &arquivo)
{
    return QStringLiteral("Erro na execução de ") + entrada + QStringLiteral(".") + CRLF + QStringLiteral("Arquivo: \"")
           + arquivo + QStringLiteral("\" não gerado");
}

// Checked after the operation has returned, so a success code that left no file still raises.
void exigeArquivo(const QString &arquivo, const QString &entrada)
{
    if (!QFile::exists(arquivo))
        throw ERURoECFErro(naoGerado(entrada, arquivo));
}

// The library's copy of a memory, when it left one, onto the caller's file.
void copiaSobre(const QString &origem, const QString &destino)
{
    if (!QFile::exists(origem))
        return;
    // QFile::copy does not overwrite, so the old file is removed first. If the copy then fails,
    // the destination is missing and the following exigeArquivo raises.
    QFile::remove(destino);
    QFile::copy(origem, destino);
}

} // namespace

TRURoECFSwedaSTXDLL::TRURoECFSwedaSTXDLL() = default;
TRURoECFSwedaSTXDLL::~TRURoECFSwedaSTXDLL() = default;

// Known codes get a text after the number, as in Cod.: -3 - Não existe movimento. Any other code,
// including 1, gives just Cod.: and the number.
QString TRURoECFSwedaSTX::DescricaoErroDLL(int resultado)
{
    QString descricao;
    switch (resultado) {
    case 0: descricao = QStringLiteral("Erro de comunicação."); break;
    case -1: descricao = QStringLiteral("Falta movimento em um dos arquivos binários."); break;
    case -2: descricao = QStringLiteral("Parâmetro inválido na função."); break;
    case -3: descricao = QStringLiteral("Não existe movimento"); break;
    case -27: descricao = QStringLiteral("Status do ECF diferente de 6,0,0,0 (Ack,St1,St2,St3)."); break;
    case -30: descricao = QStringLiteral("Não implementado no modelo conectado."); break;
    default: break;
    }
    const QString r = QStringLiteral("Cod.: ") + QString::number(resultado);
    return descricao.isEmpty() ? r : r + QStringLiteral(" - ") + descricao;
}

// Keeps the ASCII digits in order and reads them as one number: COM3 gives 3, /dev/ttyS1 gives 1,
// and a name with no digits gives 0.
int TRURoECFSwedaSTX::NumeroPortaDLL(const QString &porta)
{
    QString digitos;
    for (const QChar c : porta)
        if (c >= u'0' && c <= u'9')
            digitos += c;
    bool ok = false;
    const int n = digitos.toInt(&ok);
    return ok ? n : 0;
}

void TRURoECFSwedaSTX::LoadDLLFunctions()
{
    TRURoECFSwedaSTXDLL &d = DLL;
    const struct {
        void **slot;
        const char *nome;
    } rotinas[] = {
        {reinterpret_cast<void **>(&d.ECF_AbreConnectC), "ECF_AbreConnectC"},
        {reinterpret_cast<void **>(&d.ECF_DownloadMFD), "ECF_DownloadMFD"},
        {reinterpret_cast<void **>(&d.ECF_GeraRegistrosCAT52MFD), "ECF_GeraRegistrosCAT52MFD"},
        {reinterpret_cast<void **>(&d.ECF_DownloadMF), "ECF_DownloadMF"},
        {reinterpret_cast<void **>(&d.ECF_ReproduzirMemoriaFiscalMFD), "ECF_ReproduzirMemoriaFiscalMFD"},
        {reinterpret_cast<void **>(&d.ECF_FechaPortaSerial), "ECF_FechaPortaSerial"},
    };
    // Slots already filled are skipped, so repeated calls cost nothing once all six are resolved.
    for (const auto &r : rotinas) {
        if (*r.slot)
            continue;
        // The library is loaded only when the first unresolved entry point needs it, and is kept
        // in Biblioteca afterwards.
        if (!d.Biblioteca) {
            try {
                d.Biblioteca = std::make_unique<kv::BibliotecaDinamica>(QString(), GetPathDLL() + ArquivoDLL);
            } catch (const std::exception &) {
                // Without the library no entry point can be had.
                throw ERURoECFErro(QStringLiteral("Erro ao carregar a função:") + QString::fromLatin1(r.nome)
                                   + QStringLiteral(" de: ") + ArquivoDLL);
            }
        }
        TRURoECFSweda::ResolveFuncaoDLL(*d.Biblioteca, r.slot, r.nome, ArquivoDLL);
    }
}

void TRURoECFSwedaSTX::AbrePortaSerialDLL()
{
    // Port and speed are taken from the device before it is released. With no device, both are
    // written as 0.
    const int porta = Device() ? NumeroPortaDLL(Device()->Porta()) : 0;
    const int baud = Device() ? Device()->Baud : 0;
    // The driver lets go of the port and waits half a second before the library opens it.
    SetAtivo(false);
    dormir(500);
    if (PathApp.isEmpty())
        PathApp = kv::PastaPrograma();
    // The ini file sits in PathApp and tells the library the port, speed, log file and working
    // folder. It is saved before the connection call.
    kv::ArquivoIni ini(PathApp + QStringLiteral("SWC.INI"));
    ini.Carregar();
    ini.WriteInteger(QStringLiteral("COMUNICAÇÃO"), QStringLiteral("PORTA"), porta);
    ini.WriteInteger(QStringLiteral("COMUNICAÇÃO"), QStringLiteral("VELOCIDADE"), baud);
    ini.WriteString(QStringLiteral("COMUNICAÇÃO"), QStringLiteral("LOG"), PathApp + QStringLiteral("LogDLLSweda.txt"));
    ini.WriteString(QStringLiteral("SWEDA"), QStringLiteral("DIRETORIO"), PathApp);
    ini.Gravar();
    // Only 1 counts as success, the same rule ExigeRetornoDLL applies.
    const int r = DLL.ECF_AbreConnectC(0, texto8(PathApp).constData());
    if (r != 1)
        throw ERURoECFErro(QStringLiteral("Erro: ") + QString::number(r) + QStringLiteral(" ao abrir a Porta com:") + CRLF
                           + QStringLiteral("ECF_AbrePortaSerial"));
}

void TRURoECFSwedaSTX::OperacaoDLL(const std::function<void()> &chamadas, bool ignoraErroReativar)
{
    // Entry points are resolved before the port is handed over, so a missing library raises while
    // the driver still holds the port.
    LoadDLLFunctions();
    TRURoECFSweda::ComBibliotecaDLL(
        *this, [this] { AbrePortaSerialDLL(); }, chamadas, [this] { DLL.ECF_FechaPortaSerial(); },
        ignoraErroReativar);
}

void TRURoECFSwedaSTX::ExigeRetornoDLL(int resultado, const QString &mensagem)
{
    // 1 is the library's success code; anything else raises with the caller's message and the
    // code's description.
    if (resultado != 1)
        throw ERURoECFErro(mensagem + CRLF + DescricaoErroDLL(resultado));
}

// ---- Mirrors and reproductions ----

void TRURoECFSwedaSTX::EspelhoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                      const QString &nomeArquivo, const TRURoECFTiposDocumento &)
{
    // Mode 1 with dd/MM/yy dates. The file check below runs only after OperacaoDLL has returned.
    OperacaoDLL([&] {
        ExigeRetornoDLL(DLL.ECF_DownloadMFD(texto8(nomeArquivo).constData(), "1",
                                            texto8(dataCurta(dataInicial)).constData(),
                                            texto8(dataCurta(dataFinal)).constData(), "0"),
                        QStringLiteral("Erro ao executar ECF_DownloadMFD."));
    });
    exigeArquivo(nomeArquivo, QStringLiteral("ECF_DownloadMFD"));
}

void TRURoECFSwedaSTX::EspelhoMFD_DLL(int cooInicial, int cooFinal, const QString &nomeArquivo,
                                      const TRURoECFTiposDocumento &)
{
    // Mode 2 selects a COO range, with each bound written in six digits.
    OperacaoDLL([&] {
        ExigeRetornoDLL(DLL.ECF_DownloadMFD(texto8(nomeArquivo).constData(), "2",
                                            texto8(DigitosECF(cooInicial, 6)).constData(),
                                            texto8(DigitosECF(cooFinal, 6)).constData(), "0"),
                        QStringLiteral("Erro ao executar ECF_DownloadMFD."));
    });
    exigeArquivo(nomeArquivo, QStringLiteral("ECF_DownloadMFD"));
}

void TRURoECFSwedaSTX::ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                      const QString &nomeArquivo, const TRURoECFTiposDocumento &, int finalidade)
{
    // The byte arrays are built before the lambda so that their buffers outlive every call inside
    // it.
    const QByteArray inicio = texto8(dataCurta(dataInicial));
    const QByteArray fim = texto8(dataCurta(dataFinal));
    const QByteArray arquivo = texto8(nomeArquivo);
    const QString reproducao = QStringLiteral("Erro ao executar ECF_ReproduzirMemoriaFiscalMFD.");
    OperacaoDLL([&] {
        // Purpose 2 downloads the fiscal memory to RURo.MF and reproduces in mode 3 with TMP.MF.
        // Purpose 0 downloads it to MF.BIN beside the output and reproduces in mode 2 from that
        // file. Any other purpose reproduces in mode 2 with an empty memory name.
        if (finalidade == 2) {
            ExigeRetornoDLL(DLL.ECF_DownloadMF("RURo.MF"), QStringLiteral("Erro ao executar ECF_DownloadMF."));
            ExigeRetornoDLL(DLL.ECF_ReproduzirMemoriaFiscalMFD("3", inicio.constData(), fim.constData(),
                                                               arquivo.constData(), "TMP.MF"),
                            reproducao);
        } else if (finalidade == 0) {
            const QByteArray mf = texto8(BaixaMemoriaFiscalDLL(nomeArquivo));
            ExigeRetornoDLL(DLL.ECF_ReproduzirMemoriaFiscalMFD("2", inicio.constData(), fim.constData(),
                                                               arquivo.constData(), mf.constData()),
                            reproducao);
        } else {
            ExigeRetornoDLL(
                DLL.ECF_ReproduzirMemoriaFiscalMFD("2", inicio.constData(), fim.constData(), arquivo.constData(), ""),
                reproducao);
        }
    });
    exigeArquivo(nomeArquivo, QStringLiteral("ECF_DownloadMFD"));
}

void TRURoECFSwedaSTX::ArquivoMFD_DLL(int contInicial, int contFinal, const QString &nomeArquivo,
                                      const TRURoECFTiposDocumento &, int finalidade, int tipoContador)
{
    // Counter kinds: 1 CRZ, otherwise COO.
    const int digitos = tipoContador == 1 ? 4 : 7;
    // Bounds are written in four digits for CRZ and seven otherwise, so a CRZ bound of 12 goes out
    // as four digits.
    const QByteArray inicio = texto8(DigitosECF(contInicial, digitos));
    const QByteArray fim = texto8(DigitosECF(contFinal, digitos));
    const QByteArray arquivo = texto8(nomeArquivo);
    OperacaoDLL([&] {
        // Left empty unless the purpose is 0, in which case constData() passes an empty string.
        // Purpose 2 selects mode 3; the rest select mode 2.
        QByteArray mf;
        if (finalidade == 0)
            mf = texto8(BaixaMemoriaFiscalDLL(nomeArquivo));
        ExigeRetornoDLL(DLL.ECF_ReproduzirMemoriaFiscalMFD(finalidade == 2 ? "3" : "2", inicio.constData(),
                                                           fim.constData(), arquivo.constData(), mf.constData()),
                        QStringLiteral("Erro ao executar xECF_ReproduzirMemoriaFiscalMFD."));
    });
    exigeArquivo(nomeArquivo, QStringLiteral("ECF_DownloadMFD"));
}

QString TRURoECFSwedaSTX::BaixaMemoriaFiscalDLL(const QString &nomeArquivo)
{
    // MF.BIN is placed in the output's folder and removed first, so a file from an earlier run is
    // not mistaken for the new one. Both callers run this inside OperacaoDLL, while the library
    // holds the port.
    const QString mf = QFileInfo(nomeArquivo).absolutePath() + QStringLiteral("/MF.BIN");
    QFile::remove(mf);
    const int r = DLL.ECF_DownloadMF(texto8(mf).constData());
    if (r != 1)
        throw ERURoECFErro(QStringLiteral("Erro ao executar xECFDownloadMF") + CRLF + QStringLiteral("Cod.: ")
                           + QString::number(r));
    return mf;
}

// ---- Binary memories ----

void TRURoECFSwedaSTX::ArquivoMF_Binario_DLL(const QString &nomeArquivo)
{
    // The serial number is read before OperacaoDLL, while the driver still holds the port. The
    // library's own copy is expected under PathApp, in a folder named after the serial number.
    const QString serie = NumSerie();
    const QString memoria = PathApp + QStringLiteral("SWEDA/") + serie + u'/' + serie + QStringLiteral(".MF");
    GravaLog(QStringLiteral("  Arquivo Binario deve estar em: ") + memoria);
    OperacaoDLL(
        [&] {
            GravaLog(QStringLiteral("   xECF_DownloadMF"));
            // The library gets only the file name. Its copy at memoria, when present, is then
            // copied over the requested path.
            ExigeRetornoDLL(DLL.ECF_DownloadMF(texto8(QFileInfo(nomeArquivo).fileName()).constData()),
                            QStringLiteral("Erro ao executar ECF_DownloadMF."));
            copiaSobre(memoria, nomeArquivo);
        },
        true);
    exigeArquivo(nomeArquivo, QStringLiteral("ECF_DownloadMF"));
}

void TRURoECFSwedaSTX::ArquivoMFD_Binario_DLL(int tipo, const QString &nomeArquivo, const QString &inicial,
                                              const QString &final_)
{
    const QString serie = NumSerie();
    // This copy is named by NumSerieMFD, which is empty when the MFD flag is off.
    const QString memoria = PathApp + QStringLiteral("SWEDA/") + serie + u'/' + NumSerieMFD() + QStringLiteral(".MFD");
    GravaLog(QStringLiteral("  Arquivo Binario deve estar em: ") + memoria);
    // Types 1 and 2 pass through; any other value sends 0.
    const char *tipoDLL = tipo == 1 ? "1" : tipo == 2 ? "2" : "0";
    OperacaoDLL(
        [&] {
            GravaLog(QStringLiteral("   xECF_DownloadMFD"));
            ExigeRetornoDLL(DLL.ECF_DownloadMFD(texto8(QFileInfo(nomeArquivo).fileName()).constData(), tipoDLL,
                                                texto8(inicial).constData(), texto8(final_).constData(), "0"),
                            QStringLiteral("Erro ao executar ECF_DownloadMFD."));
            copiaSobre(memoria, nomeArquivo);
        },
        true);
    exigeArquivo(nomeArquivo, QStringLiteral("ECF_DownloadMFD"));
}

// ---- Daily records ----

void TRURoECFSwedaSTX::ArquivosMFDDiarios(const QString &, const QString &, const QDateTime &dataInicial,
                                          const QDateTime &dataFinal)
{
    OperacaoDLL(
        [&] {
            const QString erro = QStringLiteral("Erro ao executar ECF_DownloadMF.");
            GravaLog(QStringLiteral("   xECF_DownloadMF"));
            // The fiscal memory is downloaded once to RURo.MF and reused for every day.
            ExigeRetornoDLL(DLL.ECF_DownloadMF("RURo.MF"), erro);
            QDate dia = dataInicial.date();
            // The do-while runs the start day even when the end date is earlier. A range from the
            // 1st to the 3rd of a month makes three calls, each with the day in dd/MM/yyyy with a
            // four-digit year.
            do {
                const QString d = dia.toString(QStringLiteral("dd/MM/yyyy"));
                const int r = DLL.ECF_GeraRegistrosCAT52MFD("RURo.MF", texto8(d).constData());
                // A failure stops the loop, and the message names the day it failed on.
                if (r != 1)
                    throw ERURoECFErro(erro + CRLF + DescricaoErroDLL(r) + CRLF + QStringLiteral("Para a data de: \"")
                                       + d + u'"');
                dia = dia.addDays(1);
            } while (dia <= dataFinal.date());
        },
        true);
}
