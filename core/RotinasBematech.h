#pragma once
// The fiscal printer's vendor library, reached directly by a few screens:
// its return codes as messages, the cash drawer, and the printer's status
// bytes. The library is a shared object named in the workstation's setting
// "BibliotecaImpressoraFiscal" and loaded when a routine needs it; a
// workstation without one is told which setting to fill, and no call is
// made.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

class MemoBase;

// The three entry points of the vendor library that the program uses.
class ImpressoraBematech
{
public:
    virtual ~ImpressoraBematech();
    // State 0 means the drawer is open.
    virtual int VerificaEstadoGaveta(int &estado) = 0;
    virtual int AcionaGaveta() = 0;
    // ACK 6: the last command was accepted; 21 (NAK): refused.
    virtual int RetornoImpressoraMFD(int &ack, int &st1, int &st2, int &st3) = 0;
    // The day's closing reading (empty date and time: the printer's clock)
    // and the partial reading.
    virtual int ReducaoZ(const QString &data, const QString &hora) = 0;
    virtual int LeituraX() = 0;
    // The reading of the fiscal memory between two dates "DD/MM/YYYY".
    virtual int LeituraMemoriaFiscalData(const QString &inicial, const QString &final_) = 0;
    // The printer's serial number, written by the library into a buffer of
    // 15 blanks.
    virtual int NumeroSerie(QString &serie) = 0;
    // The SPED records C400 to C490 of a period and CFOP written into a
    // file: eleven texts (an empty text, the file, the first and last day
    // "DD/MM/YYYY", "T", the CFOP, one blank, "00,00", "00,00", company and
    // municipality).
    virtual int GeraRegistrosSpedCompleto(const QStringList &argumentos) = 0;
    // The Sintegra records of a month written into a file: the kind (63) and
    // thirteen texts (file, month, year, then the company's data).
    virtual int RelatorioSintegraMFD(int tipo, const QStringList &textos) = 0;
    // The last coupon's number, written by the library into a buffer of six
    // blanks (trailing blanks removed).
    virtual int NumeroCupom(QString &numero) = 0;
    // Cancels the last coupon in the printer.
    virtual int CancelaCupom() = 0;
    // The detail memory (MFD) into `arquivo`: kind "1" by dates "DDMMYYYY",
    // then the user text ("0").
    virtual int DownloadMFD(const QString &arquivo, const QString &tipo, const QString &inicial,
                            const QString &final_, const QString &usuario) = 0;
    // The CAT-52 records of one day "DD/MM/YYYY" of a downloaded memory file,
    // written into `destino`.
    virtual int GeraRegistrosCAT52MFDEx(const QString &arquivo, const QString &data, const QString &destino) = 0;
    // The partial totalisers, written by the library into the buffer it is
    // given (445 blanks); the buffer comes back as the library left it.
    virtual int VerificaTotalizadoresParciais(QString &totalizadores) = 0;
    // A downloaded memory file formatted into `destino`: the format and
    // kind texts, then the two limits and the user.
    virtual int FormatoDadosMFD(const QString &origem, const QString &destino, const QString &formato,
                                const QString &tipo, const QString &inicial, const QString &final_,
                                const QString &usuario) = 0;
};

// The entry points of the same library that download the printer's fiscal
// and detail memories and generate fiscal record files from them, loaded
// from the fiscal-printer driver's library folder. Texts go as Latin-1;
// each call answers the library's status (1: success).
class DownloadsBematech
{
public:
    virtual ~DownloadsBematech();
    // The version written into a buffer of 10 blanks.
    virtual int VersaoDll(QString &versao) = 0;
    virtual int ReloadINIFile() = 0;
    virtual int AbrePortaSerial() = 0;
    virtual int FechaPortaSerial() = 0;
    virtual int EspelhoMFD(const QString &arquivo, const QString &inicial, const QString &final_, const QString &tipo,
                           const QString &usuario, const QString &chave1, const QString &chave2) = 0;
    virtual int ArquivoMFDPath(const QString &arquivo, const QString &inicial, const QString &final_,
                               const QString &tipo, const QString &usuario, int finalidade, const QString &chave1,
                               const QString &chave2) = 0;
    virtual int DownloadMFD(const QString &arquivo, const QString &tipo, const QString &inicial,
                            const QString &final_, const QString &usuario) = 0;
    virtual int DownloadMF(const QString &arquivo) = 0;
    virtual int GeraRegistrosCAT52MFD(const QString &arquivo, const QString &data) = 0;
    virtual int RelatorioSintegraMFD(const QString &arquivo, const QString &mes, const QString &ano) = 0;
    virtual int GeraRegistrosSpedCompleto(const QString &arquivo, const QString &inicial, const QString &final_) = 0;
};

// The library `arquivo` in `pasta` with every download entry point; raises
// ERURoException "Erro ao carregar a função:" + name + " de: " + `arquivo`
// when the library cannot be loaded or lacks one (the version entry point
// first, then the others in their order).
std::unique_ptr<DownloadsBematech> CarregaDownloadsBematech(const QString &pasta, const QString &arquivo);

// "Cod.: " + code, and " - " + the library's text when the code has one.
QString MensagemErroDLLBematech(int codigo);

// The setting that names the library.
inline constexpr const char *ChaveBibliotecaBematech = "BibliotecaImpressoraFiscal";

// The library at the path, its entry points resolved; raises with the
// loader's message when it cannot be loaded or lacks one of them.
std::unique_ptr<ImpressoraBematech> CarregaBibliotecaBematech(const QString &caminho);
// The library the workstation's setting names; raises
// MensagemBibliotecaNaoConfigurada when none is.
std::unique_ptr<ImpressoraBematech> BibliotecaBematechConfigurada();
// "Biblioteca da impressora fiscal não configurada", naming the setting to
// fill and the settings file it lives in.
QString MensagemBibliotecaNaoConfigurada();

// Asks the application to end (after the printer refused a command); tests
// replace it to count the calls. Empty: the application's quit.
extern std::function<void()> EncerraAplicacaoHook;

// The CAT-52 file dialog of the counter cashier subsystem, registered by it
// at start; shown modally, nothing passed or returned.
extern std::function<void()> MostraCat52Hook;

} // namespace kv

// The library's one success code: any other code is a failure.
constexpr int RetornoSucessoBematech = 1;
// What the library's code means, for a message: its own text for a code of
// its table, "código n desconhecido" for any other failure, empty for success.
QString TextoRetornoBematech(int retorno);
// True for the library's success code (1). Any other code is a failure:
// a code of the library's table shows its message box (caption "Erro" or
// "Atenção"), any other one a box naming the code, and False.
bool VerificaRetornoBematech(int retorno);
// True when the library reports the drawer open (state 0).
bool GavetaAberta();
// Opens the drawer; the library's return code.
int AcionaGavetaBematech();
// The readings Z and X; the library's return codes.
int ReducaoZBematech(const QString &data, const QString &hora);
int LeituraXBematech();
// The fiscal memory read between two dates "DD/MM/YYYY"; the return code.
int LeituraMemoriaFiscalDataBematech(const QString &inicial, const QString &final_);
// What the fiscal memory reading's code says to the user ("O Retorno foi:
// ..."; "Nao foi possivel obter o retorno" for a code without a text).
QString TextoRetornoLeituraMemoriaFiscal(int retorno);
// The serial number read into `serie` (15 characters); the return code.
int NumeroSerieBematech(QString &serie);
// The last coupon's number read into `numero`; the return code.
int NumeroCupomBematech(QString &numero);
// Cancels the printer's last coupon; the return code.
int CancelaCupomBematech();
// The partial totalisers into `totalizadores`; the return code.
int VerificaTotalizadoresParciaisBematech(QString &totalizadores);
// The detail memory downloaded into `arquivo` (kind "0", no limits and no
// user), and that file formatted into `saida`; the return codes.
int DownloadMFDBematech(const QString &arquivo);
int FormatoDadosMFDBematech(const QString &arquivo, const QString &saida);
// Shows the CAT-52 file dialog; until its subsystem registers it, says that
// the routine is not available in this version.
void MostraCat52();
// The texts of the set bits of ST1 and then ST2 (bit 7 down to bit 0) when
// the printer acknowledged (6); empty for another ACK. A NAK (21) shows its
// message, asks the application to end and gives nothing. The lines are also
// appended to the memo when one is given.
std::optional<QStringList> StatusImpressoraMFD(kv::MemoBase *memo = nullptr);
