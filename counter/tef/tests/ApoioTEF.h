#pragma once
// Fixtures of the TEF tests: a manager program stand-in that answers the
// exchange files of one folder (run in the test process through the
// component's pause, or as a separate process), an exchange-file back-end
// over that folder, a fiscal printer behind the component's events, and a
// clock that moves only when the component sleeps.

#include "counter/tef/TRURoTEFD.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv::test {

// The exchange files of the test back-end under a folder.
struct ArquivosTEFTeste
{
    explicit ArquivosTEFTeste(const QString &pasta);
    // Any four names (a provider's own); their folders are made.
    ArquivosTEFTeste(const QString &req, const QString &temp, const QString &sts, const QString &resp);
    QString ArqReq, ArqTemp, ArqSTS, ArqResp;
};

enum class ModoGerente {
    Normal,         // answers every request
    Silencio,       // writes nothing
    IdErrado,       // the status file carries another identification
    RespostaVelha,  // writes a stale response first and the right one once it is gone
    Recusa,         // refuses payments (status 05)
};

ModoGerente ModoGerenteDe(const QString &nome);

// Answers the request file of the folder: the status file at once (or after
// `voltasSts` looks) and, for every command but ATV, CNF and NCN, the
// response after `voltasResp` more looks. Every request is appended to the
// record file as "HEADER ID NSU VALOR".
class GerenteTEFFalso
{
public:
    GerenteTEFFalso(const QString &pasta, ModoGerente modo = ModoGerente::Normal, const QString &registro = {});
    GerenteTEFFalso(const ArquivosTEFTeste &arquivos, ModoGerente modo = ModoGerente::Normal);
    // One look at the folder.
    void Atende();

    ModoGerente modo;
    int voltasSts = 0;
    int voltasResp = 0;
    // Writes each status and response file in two looks: first in place
    // without its trailer, as a manager caught in the middle of writing,
    // then whole; a file deleted in between is lost.
    bool duasEtapas = false;
    QStringList requisicoes;  // what it received, as written to the record
    QStringList ultimaRequisicao;  // the lines of the last request file
    QByteArray ultimoArquivo;      // the same file byte for byte
    // The provider's script: changes a response before it is written.
    std::function<void(const QString &header, TRURoTEFArquivo &resposta)> ajustaResposta;

private:
    // The whole file, or its first step (see duasEtapas); true once whole.
    bool escreve(const QString &arquivo, const TRURoTEFArquivo &conteudo);
    bool resposta(const QString &header, int id, bool velha);

    ArquivosTEFTeste m_arq;
    QString m_registro;
    TRURoTEFArquivo m_req;
    bool m_pendente = false;
    int m_voltas = 0;
    bool m_stsEscrito = false;
    bool m_velhaEscrita = false;
    bool m_parcial = false;
};

// The Banese card manager on its own files: it takes (removes) the request
// record it finds, and for a request other than the confirmation writes the
// status file and then the response file whose first line is
// `primeiraLinha` (a status only with `semResposta`; nothing with
// `silencio`).
struct GerenteBaneseFalso
{
    QString arqReq, arqSts, arqResp;
    QString primeiraLinha;
    bool semResposta = false;
    bool silencio = false;
    QStringList registros;      // every record taken, in order
    QByteArray ultimaRequisicao;  // the last request file byte for byte (not the confirmation)

    void Atende();
};

// The exchange-file back-end of the tests (type gpTefDial, name "TEFTeste").
class TRURoTEFDTeste : public TRURoTEFDClassTXT
{
public:
    TRURoTEFDTeste(TRURoTEFD *dono, const QString &pasta, TRURoTEFDTipo tipo = gpTefDial,
                   const QString &nome = QStringLiteral("TEFTeste"));
};
// Registers it for the type over the folder; RemoveGerenciadorTeste undoes it.
void RegistraGerenciadorTeste(const QString &pasta, TRURoTEFDTipo tipo = gpTefDial,
                              const QString &nome = QStringLiteral("TEFTeste"));
void RemoveGerenciadorTeste(TRURoTEFDTipo tipo = gpTefDial);
// Empties the registry (after a test that registered the real back-ends).
void RemoveGerenciadoresTEF();

// A fiscal printer behind the component's events, with a log of every call.
struct EcfFalso
{
    QChar estado = QLatin1Char('V');
    kv::Decimal subTotal = kv::Decimal(100);  // still to pay on the coupon
    kv::Decimal totalAPagar;                  // held by the application, not registered
    int falhasPagamento = 0;                  // the next payments that fail
    int falhasImpressao = 0;                  // the next receipt copies that fail
    QStringList chamadas;                     // printer calls, in order
    QStringList valoresPagos;                 // each payment's amount exactly as given ("10.005")
    QStringList mensagens;                    // "operation: text" of every message
    // The answer to a message; by default No to questions, OK otherwise.
    std::function<int(TRURoTEFDOperacaoMensagem, const QString &)> responde;

    void Liga(TRURoTEFD &tef);
};

// A clock that moves only when the component sleeps; each pause first runs
// `aoDormir` (the in-process manager) and really sleeps `realPorMil`
// thousandths of it (0: none).
struct RelogioFalso
{
    QDateTime agora = QDateTime(QDate(2026, 1, 10), QTime(10, 0, 0));
    std::function<void()> aoDormir;
    int realPorMil = 0;
    qint64 dormidoMs = 0;

    void Liga(TRURoTEFD &tef);
};

// The message of what the call raised, "(nada)" when it raised nothing.
QString MensagemDe(const std::function<void()> &f);

// Starts the cash desk that stops after an approval, waits for its marker
// file, runs `enquantoVivo` and kills it; false when it never wrote the
// marker.
bool MataCaixaAposAprovacao(const QString &programa, const QStringList &argumentos, const QString &marcador,
                            const std::function<void()> &enquantoVivo = {});

// The SiTef client library stand-in, driven from the test: the same file
// the back-end loads, so both see one script and one record.
// A stand-in library the test opens itself, beside the back-end that
// loads the same file, to script it and read what it recorded.
class BibliotecaFalsa
{
public:
    explicit BibliotecaFalsa(const QString &caminho);
    ~BibliotecaFalsa();
    BibliotecaFalsa(const BibliotecaFalsa &) = delete;
    BibliotecaFalsa &operator=(const BibliotecaFalsa &) = delete;

protected:
    // The handle of the opened file; raises when it cannot be opened.
    void *m_handle = nullptr;
};

class CliSiTefFalsa : public BibliotecaFalsa
{
public:
    explicit CliSiTefFalsa(const QString &caminho);

    // An empty script and record, every result 0 but the start's 10000.
    void Limpa();
    // One step of the dialogue: the result and what it hands out.
    void Passo(int resultado, int comando, int tipoCampo = 0, const QByteArray &buffer = {}, int minimo = 0,
               int maximo = 0);
    void Retornos(int configura, int inicia, int pinPad = 0, int dadoPinPad = 0);
    void SaidaDadoPinPad(const QByteArray &saida);
    // Every call so far, one line each: name|argument|argument...
    QStringList Registro() const;
    // Only the calls of one entry point, without the name.
    QStringList Chamadas(const QString &nome) const;
};

// The D-TEF client library stand-in, driven from the test (or the cash
// desk that is killed) through the same file the back-end loads.
class DTEFFalsa : public BibliotecaFalsa
{
public:
    explicit DTEFFalsa(const QString &caminho);

    // An empty script and record, every result 0.
    void Limpa();
    // Where receipt files are written (with its final delimiter) and the
    // terminal that ends their names.
    void Configura(const QString &pasta, const QString &terminal);
    void Retornos(int transacao, int confirma);
    // The plain and extended records of the last transaction; `semFim`
    // fills the whole area with no NUL.
    void Log(const QByteArray &plano, const QByteArray &estendido, bool semFim = false);
    // The receipt a transaction leaves (nothing when empty).
    void Recibo(const QByteArray &texto);
    // The control number a cancellation returns.
    void Controle(const QByteArray &numero);
    // Every call so far, one line each: name|argument|argument...
    QStringList Registro() const;
};

} // namespace kv::test
