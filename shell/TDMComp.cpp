/*
 * Builds the central data module and translates unhandled exception messages. The constructor
 * publishes DMComp and vuzov, connects through DataModuleCreate, and only then installs
 * ApplicationEvents1Exception as the handler. The destructor undoes these steps in reverse order.
 * The handler turns E.what() into a text and a kind through TraduzMensagemExcecao, which walks the
 * fixed table kRegras.
 */
#include "shell/TDMComp.h"

#include "core/Aplicacao.h"
#include "core/EstadoInterface.h"
#include "core/FormatSettings.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "platform/db/TDatabase.h"

TDMComp *DMComp = nullptr;

namespace dmcomp {

// One translation rule. A null entry in contem is an unused slot, and a null mostra means the text
// is built from the field name.
struct Regra {
    const char *contem[2];  // either text, compared in capitals
    const char *mostra;
    int tipo;
};

// In order: the first row whose text the message contains decides. The
// required-field row (the second) builds its text from the message.
const Regra kRegras[] = {
    {{"is not a valid date", nullptr}, "Data inválida, proceda a correção.", 4},
    {{"must have a value", "deve ser informado"}, nullptr, 4},
    {{"Invalid input value. Use escape key to abandon changes", nullptr}, "Preencha corretamente!", 8},
    {{"VALUE OUT OF BOUNDS", nullptr}, "Preencha corretamente!", 8},
    {{"Unknown user name or password", "A password is required"}, "Usuário ou Senha inválida.", 4},
    {{"No response from the backend", nullptr}, "Perda de conexão.", 4},
    {{"could not connect to the server", nullptr}, "Não conseguiu conectar ao servidor.", 4},
    {{"this connection has been terminated by the administrator", nullptr},
     "Conexão terminada pelo administrador.", 4},
    {{"is not a valid floating point value", nullptr}, "Valor inválido para o campo.", 4},
    {{"is not a valid integer value", nullptr}, "Valor inválido para o campo.", 4},
    {{"is not a valid value", nullptr}, "Valor inválido para o campo.", 4},
};

// The class library names the field between apostrophes ("Field 'X' must
// have a value"); without two apostrophes there is no name.
QString campoEntreApostrofos(const QString &mensagem)
{
    const qsizetype inicio = mensagem.indexOf(QLatin1Char('\''));
    if (inicio < 0)
        return {};
    const qsizetype fim = mensagem.indexOf(QLatin1Char('\''), inicio + 1);
    if (fim < 0)
        return {};
    // Example: in "Field 'Cliente' must have a value" the apostrophes sit at 6 and 14, so mid(7,
    // 7) gives "Cliente".
    return mensagem.mid(inicio + 1, fim - inicio - 1);
}

} // namespace dmcomp

TraducaoExcecao TraduzMensagemExcecao(const QString &mensagem)
{
    const QString maiusculas = mensagem.toUpper();
    for (const dmcomp::Regra &regra : dmcomp::kRegras) {
        bool casa = false;
        for (const char *texto : regra.contem)
            casa = casa || (texto && maiusculas.contains(QString::fromUtf8(texto).toUpper()));
        if (!casa)
            continue;
        if (!regra.mostra)
            return {QStringLiteral("É obrigatório o preenchimento do campo \"")
                        + dmcomp::campoEntreApostrofos(mensagem).toUpper() + QStringLiteral("\"."),
                    regra.tipo};
        return {QString::fromUtf8(regra.mostra), regra.tipo};
    }
    // When no rule matched, the message, already in capitals, is appended right after the colon
    // and shown as a warning.
    return {QStringLiteral("Ocorreu o seguinte erro:") + maiusculas, 4};
}

TDMComp::TDMComp(const QStringList &argumentos, QObject *parent)
    : QObject(parent)
    , m_vuzov(std::make_unique<TDatabase>())
{
    setObjectName(QStringLiteral("DMComp"));
    DMComp = this;
    ::vuzov = m_vuzov.get();
    // m_vuzov is destroyed when the constructor throws, so both globals are cleared before the
    // exception goes on. This leaves no pointer to the half-built module.
    try {
        DataModuleCreate(argumentos);
    } catch (...) {
        ::vuzov = nullptr;
        DMComp = nullptr;
        throw;
    }
    // Installed only after a successful connection, so a failed start never leaves this module as
    // the handler.
    kv::setExceptionHandler(&TDMComp::ApplicationEvents1Exception, this);
}

TDMComp::~TDMComp()
{
    kv::clearExceptionHandler(this);
    DataModuleDestroy();
    ::vuzov = nullptr;
    DMComp = nullptr;
}

QString TDMComp::AliasDoPrograma(const QStringList &argumentos)
{
    // QStringList::value gives an empty string past the end. So {"prog"} and {"prog", ""} select
    // Kelvora, while {"prog", "x"} selects Kelvora_Ext.
    return argumentos.value(1).isEmpty() ? QStringLiteral("Kelvora") : QStringLiteral("Kelvora_Ext");
}

void TDMComp::DataModuleCreate(const QStringList &argumentos)
{
    TDatabase &db = *m_vuzov;
    // Closed first so the connection properties below are set on a closed component, and Open then
    // reconnects with them.
    if (db.Connected())
        db.Close();
    db.DatabaseName = QStringLiteral("vuzov");
    db.LoginPrompt = false;
    db.SessionName = QStringLiteral("Default");
    // User and password come from the alias' data source (UID, Password):
    // no password is kept in the program.
    db.AliasName = AliasDoPrograma(argumentos);
    db.Open();

    PesquisaAberta = false;
    OrdemDecrescente = false;
    RecarregandoLista = false;

    FormatSettings() = TFormatSettings{};
}

void TDMComp::DataModuleDestroy()
{
    m_vuzov->Close();
}

void TDMComp::ApplicationEvents1Exception(const std::exception &E)
{
    const TraducaoExcecao t = TraduzMensagemExcecao(QString::fromUtf8(E.what()));
    Mensagem(t.texto, quint8(t.tipo));
}
