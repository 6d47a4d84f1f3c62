/*
 * Carries out one Integrador exchange. TRURoIntegrador::Enviar picks a session number, and
 * GerarComando writes the command XML through the shared TGerador with TMetodo and TParametro.
 * TComandoIntegrador::EnviarComando then writes it into PastaInput as .tmp and renames it, and
 * polls PastaOutput with AguardarArqResposta until a complete answer carrying the same
 * Identificador appears or the time runs out. Every wait and timestamp goes through the owner's
 * Relogio, and every step is logged through TRURoIntegrador::GravarLog.
 */
#include "dfe/core/Integrador.h"

#include "dfe/core/DFeUtil.h"
#include "platform/util/BaseException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <utility>

namespace {

// Trimmed, with '/' appended unless the text is empty or already ends in one: " c:/in " gives
// "c:/in/".
QString igComSeparador(const QString &pasta)
{
    const QString p = pasta.trimmed();
    if (p.isEmpty() || p.endsWith(QLatin1Char('/')))
        return p;
    return p + QLatin1Char('/');
}

// The name with its extension replaced (or added when it has none).
QString igTrocarExtensao(const QString &nome, const QString &extensao)
{
    // Only a dot after the last '/' counts as an extension: "x/y.tmp" gives "x/y.xml", while
    // "a.b/c" gives "a.b/c.xml".
    const qsizetype barra = nome.lastIndexOf(QLatin1Char('/'));
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    if (ponto > barra)
        return nome.left(ponto) + extensao;
    return nome + extensao;
}

// Whole or not at all: a command cut short by a full disk must never reach
// the Integrador under its final name.
bool igGravar(const QString &arquivo, const QString &texto)
{
    try {
        kv::gravarArquivoInteiro(arquivo, texto.toUtf8());
        return true;
    } catch (const std::exception &) {
        return false; // the callers name the file in their own message
    }
}

// An answer is whole once every element it opened is closed: the Integrador
// writes the file while the exchange looks into the folder, and a file read
// half-way already names its session. Tags are read quote-aware, so a ">"
// inside an attribute value does not end one.
bool igRespostaInteira(const QString &texto)
{
    // Depth is opened minus closed elements; algum records that at least one element opened, so
    // text holding only a declaration or nothing is not whole.
    int profundidade = 0;
    bool algum = false;
    qsizetype i = 0;
    while ((i = texto.indexOf(QLatin1Char('<'), i)) >= 0) {
        // Character data and comments may hold any markup characters.
        for (const auto &[abre, fecha] : {std::pair{QStringLiteral("<![CDATA["), QStringLiteral("]]>")},
                                          std::pair{QStringLiteral("<!--"), QStringLiteral("-->")}}) {
            // At a CDATA or comment opener, i jumps to the last character of its closer, skipping
            // any '<' or '>' inside it.
            if (QStringView(texto).mid(i).startsWith(abre)) {
                const qsizetype fimBloco = texto.indexOf(fecha, i + abre.size());
                if (fimBloco < 0)
                    return false; // cut inside the block
                i = fimBloco + fecha.size() - 1; // its '>' ends it below
                break;
            }
        }
        if (texto.at(i) == QLatin1Char('>')) {
            ++i;
            continue;
        }
        // Finds the tag's '>' while ignoring any inside a quoted attribute value; a quote left
        // open runs to the end and counts as cut.
        qsizetype fim = i + 1;
        QChar aspas;
        for (; fim < texto.size(); ++fim) {
            const QChar c = texto.at(fim);
            if (!aspas.isNull()) {
                if (c == aspas)
                    aspas = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                aspas = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
        }
        if (fim >= texto.size())
            return false; // cut inside a tag
        // A closing tag lowers the depth; a declaration, any '<!' construct or a self-closing tag
        // leaves it; any other tag raises it. For "<r><a/></r>" the depth goes 1, 1, 0, so it is
        // whole; "<r><a>" ends at 2 and is not.
        const QChar primeiro = i + 1 < texto.size() ? texto.at(i + 1) : QChar();
        if (primeiro == QLatin1Char('/')) {
            --profundidade;
        } else if (primeiro != QLatin1Char('?') && primeiro != QLatin1Char('!') &&
                   texto.at(fim - 1) != QLatin1Char('/')) {
            ++profundidade;
            algum = true;
        }
        i = fim + 1;
    }
    // A stray closing tag drives the depth below zero, which also counts as not whole.
    return algum && profundidade == 0;
}

// The default folder is the platform's generic data location plus "/Integrador/<sub>/", already
// ending in '/' like the values the setters store.
QString igPastaPadrao(const char *sub)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Integrador/") +
           QLatin1StringView(sub) + QLatin1Char('/');
}

} // namespace

// ---------------------------------------------------------------- TIntegradorResposta

void TIntegradorResposta::Clear()
{
    Identificador = 0;
    Codigo.clear();
    Valor.clear();
}

// Nothing is set unless an Integrador group is found; Identificador and the Codigo/Valor pair each
// come only from their own group, so values from an earlier answer survive unless Clear ran first,
// as EnviarComando does.
void TIntegradorResposta::LerResposta(const QString &Texto)
{
    m_leitor.Arquivo = Texto;
    if (m_leitor.ExtrairGrupo(1, QStringLiteral("Integrador")).isEmpty())
        return;
    if (!m_leitor.ExtrairGrupo(2, QStringLiteral("Identificador")).isEmpty())
        Identificador = m_leitor.LerCampo(fcInteiro, QStringLiteral("Valor")).toInt();
    if (!m_leitor.ExtrairGrupo(2, QStringLiteral("IntegradorResposta")).isEmpty()) {
        Codigo = m_leitor.LerCampo(fcTexto, QStringLiteral("Codigo")).toString();
        Valor = m_leitor.LerCampo(fcTexto, QStringLiteral("Valor")).toString();
    }
}

// ---------------------------------------------------------------- TComandoIntegrador

TComandoIntegrador::TComandoIntegrador(TRURoIntegrador *AOwner)
    : m_owner(AOwner)
{
}

void TComandoIntegrador::Clear()
{
    m_erro.clear();
    m_erroTimeout = false;
    m_ultimaResposta.clear();
    m_resposta.Clear();
}

void TComandoIntegrador::log(const QString &texto)
{
    m_owner->GravarLog(texto);
}

void TComandoIntegrador::falhar(const QString &mensagem)
{
    log(QStringLiteral("EComandoIntegradorException: ") + mensagem);
    throw EComandoIntegradorException(mensagem);
}

QString TComandoIntegrador::EnviarComando(int Numero, const QString &Nome, const QString &Comando, int TimeOut)
{
    kv::RelogioIntegrador &relogio = m_owner->Relogio();
    Clear();
    // The file base is PastaInput, the lowercased Nome, '-' and the session: "c:/in/", "Metodo-X"
    // and 42 give "c:/in/metodo-x-42"; CriarArquivo adds the extension.
    const QString base = PastaInput + Nome.toLower() + QLatin1Char('-') + QString::number(Numero);
    QString arquivoComando = CriarArquivo(base, Comando);

    // The wait is never under 25 seconds: TimeOut 10 gives 25, TimeOut 0 with Timeout 30 gives 30,
    // TimeOut 60 gives 60.
    const int segundos = qMax(25, TimeOut > 0 ? TimeOut : Timeout);
    const QDateTime limite = relogio.agora().addSecs(segundos);
    QDateTime proximaVerificacao = relogio.agora().addSecs(5);

    // One look happens before any wait; after that the loop looks every 100 ms plus
    // AguardarArqResposta's own 50 ms pause, until an answer arrives or the limit passes.
    QString resposta = AguardarArqResposta(Numero);
    while (resposta.isEmpty() && relogio.agora() < limite) {
        relogio.esperar(100);
        resposta = AguardarArqResposta(Numero);
        // The resend check below runs at most once per 5 seconds of the clock.
        if (relogio.agora() > proximaVerificacao) {
            proximaVerificacao = relogio.agora().addSecs(5);
            // A command the Integrador has not taken yet is written again
            // under a new name, which it notices as a new file.
            if (QFile::exists(arquivoComando)) {
                log(QStringLiteral("Apagando arquivo não processado: ") + arquivoComando);
                QFile::remove(arquivoComando);
                arquivoComando = CriarArquivo(base + QLatin1Char('-') + relogio.agora().toString(QStringLiteral("hhmmss")),
                                              Comando);
            }
        }
    }

    // Any command file still present is removed, so after an answer or a timeout the Integrador
    // finds no command to take later.
    if (QFile::exists(arquivoComando)) {
        log(QStringLiteral("Apagando arquivo: ") + arquivoComando);
        QFile::remove(arquivoComando);
    }

    // falhar throws, so nothing below runs on a timeout, and ErroTimeout then reports true.
    if (resposta.isEmpty()) {
        m_erroTimeout = true;
        falhar(QStringLiteral("Sem Resposta do Integrador"));
    }

    try {
        SalvarBackup(Nome + QStringLiteral("-resposta-") + QString::number(Numero) + QStringLiteral(".xml"), resposta);
    } catch (const kv::BaseException &e) {
        // The answer file is gone from the output folder: the answer in hand
        // still goes to the caller, and the missing copy is told in the log.
        log(e.message());
    }
    log(QStringLiteral("RespostaIntegrador: ") + resposta);
    m_ultimaResposta = resposta;
    m_resposta.LerResposta(resposta);
    // An answer with Codigo "EE" is returned whole, without extracting its retorno.
    if (m_resposta.Codigo == QLatin1StringView("EE"))
        return resposta;
    return ExtrairRetorno(resposta);
}

QString TComandoIntegrador::CriarArquivo(const QString &NomeBase, const QString &Texto)
{
    const QString temporario = igTrocarExtensao(NomeBase, QStringLiteral(".tmp"));
    log(QStringLiteral("Criando arquivo: ") + temporario);
    // The write's result is not used here; the existence check that follows is what raises on a
    // failed write.
    igGravar(temporario, Texto);
    if (!QFile::exists(temporario))
        falhar(QStringLiteral("Erro ao criar o arquivo: ") + temporario);
    // The backup comes before the rename, and SalvarBackup throws on failure, so in that case the
    // command is never renamed into place.
    SalvarBackup(temporario, Texto);
    // Written under another extension first, so the Integrador never picks
    // up a half-written command.
    const QString final = igTrocarExtensao(NomeBase, QStringLiteral(".xml"));
    log(QStringLiteral("Renomeando arquivo: ") + temporario + QStringLiteral(" para: ") + final);
    if (!QFile::rename(temporario, final))
        falhar(QStringLiteral("Erro ao renomear o arquivo: ") + temporario + QStringLiteral(" para: ") + final);
    return final;
}

void TComandoIntegrador::SalvarBackup(const QString &Nome, const QString &Texto)
{
    // With no backup folder no copies are made. Otherwise a copy goes into a per-day subfolder
    // named yyyyMMdd under the file's own name with .xml: "c:/in/x-1.tmp" is stored as
    // "<PastaBackup>/<day>/x-1.xml".
    if (PastaBackup.isEmpty())
        return;
    const QString pasta = igComSeparador(PastaBackup) + m_owner->Relogio().agora().toString(QStringLiteral("yyyyMMdd"));
    if (!QDir().mkpath(pasta))
        throw kv::BaseException(QStringLiteral("Não foi possível criar a pasta: ") + pasta);
    const QString arquivo = pasta + QLatin1Char('/') + igTrocarExtensao(QFileInfo(Nome).fileName(), QStringLiteral(".xml"));
    if (!igGravar(arquivo, Texto))
        throw kv::BaseException(QStringLiteral("Não foi possível gravar o arquivo: ") + arquivo);
}

// One pass over the .xml files of PastaOutput in no particular order. It returns the first file
// whose Identificador Valor equals Numero and that igRespostaInteira accepts; files of other
// sessions are left where they are.
QString TComandoIntegrador::AguardarArqResposta(int Numero)
{
    kv::RelogioIntegrador &relogio = m_owner->Relogio();
    log(relogio.agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
        QStringLiteral(" - AguardaArqResposta, sessao: ") + QString::number(Numero));

    const QDir pasta(PastaOutput);
    const QStringList arquivos = pasta.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Unsorted);
    relogio.esperar(50);

    for (const QString &nome : arquivos) {
        const QString arquivo = pasta.filePath(nome);
        QString texto;
        // The Integrador may still hold the file it is writing.
        for (int tentativa = 1; tentativa <= 5; ++tentativa) {
            QFile f(arquivo);
            if (f.open(QIODevice::ReadOnly)) {
                texto = QString::fromUtf8(f.readAll());
                break;
            }
            // Up to five opens, 500 ms apart, about 2 seconds per locked file; a file that never
            // opens is read as empty text and skipped below.
            if (tentativa < 5)
                relogio.esperar(500);
        }
        m_leitor.Arquivo = texto;
        if (m_leitor.ExtrairGrupo(1, QStringLiteral("Identificador")).isEmpty())
            continue;
        if (m_leitor.LerCampo(fcInteiro, QStringLiteral("Valor")).toInt() != Numero)
            continue;
        if (!igRespostaInteira(texto))
            continue; // still being written: taken at a later look
        // The answer is deleted once taken, so a later look cannot return it again.
        QFile::remove(arquivo);
        return texto.trimmed();
    }
    return QString();
}

// Takes the text of a retorno group if present; otherwise the text of a Resposta group between its
// first '>' and last "</". For "<Resposta><a>1</a></Resposta>" that gives "<a>1</a>".
QString TComandoIntegrador::ExtrairRetorno(const QString &Resposta)
{
    QString resultado;
    m_leitor.Arquivo = Resposta;
    if (!m_leitor.ExtrairGrupo(1, QStringLiteral("retorno")).isEmpty()) {
        resultado = m_leitor.LerCampo(fcTexto, QStringLiteral("retorno")).toString();
    } else {
        const QString grupo = m_leitor.ExtrairGrupo(1, QStringLiteral("Resposta"));
        if (!grupo.isEmpty()) {
            const qsizetype inicio = grupo.indexOf(QLatin1Char('>')) + 1;
            const qsizetype fim = grupo.lastIndexOf(QLatin1StringView("</"));
            resultado = fim > inicio ? grupo.mid(inicio, fim - inicio).trimmed() : QString();
        }
    }
    const QString erro = m_leitor.ExtrairGrupo(1, QStringLiteral("Erro"));
    if (!erro.isEmpty())
        m_erro = erro;
    // With no extracted text and no error the whole answer is returned; with an Erro group and no
    // text the result is empty, which Enviar turns into an exception carrying that error.
    if (resultado.isEmpty() && m_erro.isEmpty())
        resultado = Resposta;
    return resultado;
}

// ---------------------------------------------------------------- command groups

TMetodo::TMetodo(TGerador *Gerador)
    : m_gerador(Gerador)
{
}

// Opens Componente and Metodo with their Nome attributes, and Parametros when GerarGrupoParametros
// is set. Finalizar must follow with the same flag so they close in reverse order.
void TMetodo::Iniciar(const QString &Componente, const QString &Metodo)
{
    m_gerador->GerarGrupo(QStringLiteral("Componente Nome=\"") + Componente + QLatin1Char('"'));
    m_gerador->GerarGrupo(QStringLiteral("Metodo Nome=\"") + Metodo + QLatin1Char('"'));
    if (GerarGrupoParametros)
        m_gerador->GerarGrupo(QStringLiteral("Parametros"));
}

void TMetodo::Finalizar()
{
    if (GerarGrupoParametros)
        m_gerador->GerarGrupo(QStringLiteral("/Parametros"));
    m_gerador->GerarGrupo(QStringLiteral("/Metodo"));
    m_gerador->GerarGrupo(QStringLiteral("/Componente"));
}

TParametro::TParametro(TGerador *Gerador)
    : m_gerador(Gerador)
{
}

// Each parameter becomes a Parametro group holding a Nome field and a Valor field.
void TParametro::Gerar(const QString &Nome, const QString &Valor)
{
    m_gerador->GerarGrupo(QStringLiteral("Parametro"));
    m_gerador->GerarCampo(fcTexto, QString(), QStringLiteral("Nome"), 1, 99, 1, Nome,
                          QStringLiteral("Nome do Parâmetro"), true);
    // A CDATA section goes in as it is: treating it would escape its markers.
    m_gerador->GerarCampo(fcTexto, QString(), QStringLiteral("Valor"), 1, 99, 1, Valor,
                          QStringLiteral("Valor do Parâmetro"), !Valor.contains(QLatin1StringView("<![CDATA[")));
    m_gerador->GerarGrupo(QStringLiteral("/Parametro"));
}

// ---------------------------------------------------------------- TRURoIntegrador

TRURoIntegrador::TRURoIntegrador(TRURoComponent *AOwner)
    : TRURoComponent(AOwner)
    , m_gerador(std::make_unique<TGerador>())
    , m_metodo(std::make_unique<TMetodo>(m_gerador.get()))
    , m_parametro(std::make_unique<TParametro>(m_gerador.get()))
    , m_comando(std::make_unique<TComandoIntegrador>(this))
{
    m_comando->PastaInput = igPastaPadrao("Input");
    m_comando->PastaOutput = igPastaPadrao("Output");
}

TRURoIntegrador::~TRURoIntegrador() = default;

QString TRURoIntegrador::PastaInput() const
{
    return m_comando->PastaInput;
}

void TRURoIntegrador::SetPastaInput(const QString &valor)
{
    // Only a changed value is normalized: " c:/in " is stored as "c:/in/". PastaBackup is stored
    // as given, and SalvarBackup adds the separator itself.
    if (valor != m_comando->PastaInput)
        m_comando->PastaInput = igComSeparador(valor);
}

QString TRURoIntegrador::PastaOutput() const
{
    return m_comando->PastaOutput;
}

void TRURoIntegrador::SetPastaOutput(const QString &valor)
{
    if (valor != m_comando->PastaOutput)
        m_comando->PastaOutput = igComSeparador(valor);
}

QString TRURoIntegrador::PastaBackup() const
{
    return m_comando->PastaBackup;
}

void TRURoIntegrador::SetPastaBackup(const QString &valor)
{
    m_comando->PastaBackup = valor;
}

int TRURoIntegrador::Timeout() const
{
    return m_comando->Timeout;
}

void TRURoIntegrador::SetTimeout(int valor)
{
    m_comando->Timeout = valor;
}

bool TRURoIntegrador::ErroTimeout() const
{
    return m_comando->ErroTimeout();
}

kv::RelogioIntegrador &TRURoIntegrador::Relogio()
{
    // An injected clock takes precedence; it is not owned, so it must outlive every exchange that
    // uses it.
    return m_relogio ? *m_relogio : m_relogioSistema;
}

void TRURoIntegrador::Limpar()
{
    NumeroSessao = 0;
    NomeMetodo.clear();
    NomeComponente.clear();
    Parametros.clear();
}

void TRURoIntegrador::SetNomeMetodo(const QString &NomeServico, bool Homologacao)
{
    // "EnviarDados" in homologation becomes "HEnviarDados".
    NomeMetodo = Homologacao ? QLatin1Char('H') + NomeServico : NomeServico;
}

QString TRURoIntegrador::GerarComando()
{
    // The generator is shared with TMetodo and TParametro, so its output and alerts are cleared
    // before each command is built.
    m_gerador->ArquivoFormatoXML.clear();
    m_gerador->ListaDeAlertas.clear();
    m_gerador->GerarGrupo(QStringLiteral("Integrador"));
    m_gerador->GerarGrupo(QStringLiteral("Identificador"));
    m_gerador->GerarCampo(fcTexto, QString(), QStringLiteral("Valor"), 1, 99, 1, QString::number(NumeroSessao),
                          QStringLiteral("Valor do Identificador"));
    m_gerador->GerarGrupo(QStringLiteral("/Identificador"));
    m_metodo->Iniciar(NomeComponente, NomeMetodo);
    for (const QString &p : std::as_const(Parametros)) {
        // Split at the first '=': "a=b=c" gives name "a" and value "b=c", and an entry without '='
        // gets an empty value.
        const qsizetype igual = p.indexOf(QLatin1Char('='));
        m_parametro->Gerar(igual < 0 ? p : p.left(igual), igual < 0 ? QString() : p.mid(igual + 1));
    }
    m_metodo->Finalizar();
    m_gerador->GerarGrupo(QStringLiteral("/Integrador"));
    return m_gerador->ArquivoFormatoXML;
}

QString TRURoIntegrador::Enviar(bool AdicionarNumeroSessao)
{
    Respostas.clear();
    m_comando->Clear();

    // A random number from 0 to 999998 is offered to OnGetNumeroSessao, and a handler result of 0
    // or less falls back to that number.
    const int sorteado = static_cast<int>(QRandomGenerator::global()->bounded(999999));
    int numero = sorteado;
    if (OnGetNumeroSessao)
        OnGetNumeroSessao(numero);
    if (numero <= 0)
        numero = sorteado;
    NumeroSessao = numero;

    // The numeroSessao entry is put first and stays in Parametros, so a second call with this flag
    // prepends another one unless Limpar runs in between.
    if (AdicionarNumeroSessao)
        Parametros.prepend(QStringLiteral("numeroSessao=") + QString::number(numero));

    const QString comando = GerarComando();
    // The command is built before this check, but nothing reaches the folders when the method is
    // missing.
    if (NomeMetodo.isEmpty()) {
        GravarLog(QStringLiteral("EIntegradorException: NomeMetodo não definido"));
        throw EIntegradorException(QStringLiteral("NomeMetodo não definido"));
    }

    const QString nome = NomeMetodo + QLatin1Char('-') + Relogio().agora().toString(QStringLiteral("yyyyMMddhhmmss"));
    GravarLog(QStringLiteral("Sessão: ") + QString::number(numero) + QStringLiteral(", Dados: ") + comando);
    QString resposta = m_comando->EnviarComando(numero, nome, comando, 0);
    GravarLog(QStringLiteral("Sessão: ") + QString::number(numero) + QStringLiteral(", Resposta: ") + resposta);

    // Past the timeout check, EnviarComando returns empty only when ExtrairRetorno found an Erro
    // group and no text, so that error becomes the message.
    if (resposta.isEmpty()) {
        const QString erro =
            m_comando->Erro().isEmpty() ? QStringLiteral("Sem resposta do Integrador") : m_comando->Erro();
        GravarLog(QStringLiteral("EIntegradorException: ") + erro);
        throw EIntegradorException(erro);
    }
    // A leading backslash and double quote are dropped, then the text is split at every '|':
    // "a|b||c" gives four fields, the third empty.
    if (resposta.startsWith(QLatin1StringView("\\\"")))
        resposta.remove(0, 2);
    Respostas = resposta.split(QLatin1Char('|'));
    return resposta;
}

void TRURoIntegrador::GravarLog(const QString &texto)
{
    // The handler sees every line first; the line is appended to ArqLOG, with a timestamp and
    // CRLF, only when the handler leaves tratado false and ArqLOG is set.
    bool tratado = false;
    if (OnGravarLog)
        OnGravarLog(texto, tratado);
    if (tratado || ArqLOG.isEmpty())
        return;
    // A log that cannot be written must not stop the exchange.
    QFile f(ArqLOG);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write((Relogio().agora().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz")) + QStringLiteral(" - ") +
             texto + QStringLiteral("\r\n"))
                .toUtf8());
}
