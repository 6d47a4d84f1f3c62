/*
 * Talks to the V&SPague service over one TCP socket with a text protocol: each message is a list
 * of name="value" lines closed by a fixed terminator. TRURoTEFDVeSPagueCmd builds and parses those
 * lines, storing every value in TRURoInformacao's escaped form, and TRURoTEFDRespVeSPague turns
 * the received fields into the common response properties. TRURoTEFDVeSPague runs the session: it
 * connects, opens it with iniciar, sends executar for each transaction, and answers the service's
 * collection prompts until a final return code arrives. It then copies the reply into
 * Resp()->Conteudo and closes with finalizar. m_ComandoSaida and m_ComandoEntrada are the single
 * outgoing and incoming messages shared by all these steps, and their sequence numbers must stay
 * in step with the service's.
 */
#include "counter/tef/TRURoTEFDVeSPague.h"

#include "core/RotinasNumero.h"
#include "counter/tef/RotinasTEF.h"
#include "counter/tef/TRURoTEFD.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/ui/Forms.h"
#include "platform/util/Texto.h"
#include "shell/ExecutaPrograma.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QTcpSocket>

#include <algorithm>

using kv::tef::AoSair;
using kv::tef::CRLF;

namespace {

// Error codes returned by the connection and transfer routines. CodigoErroSocket maps Qt socket
// errors onto them, and callers compare against them to decide on reconnecting, retrying or
// reporting a time-out.
constexpr int ErroRecusada = 10061;
constexpr int ErroReiniciada = 10054;
constexpr int ErroNaoConectado = 10057;
constexpr int ErroTempo = 10060;
constexpr int ErroTamanho = 10040;

QString aspas(const QString &v)
{
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// The stored (escaped) form of a text.
QString escapado(const QString &texto)
{
    // Converts the text to CP-1252 bytes and keeps TRURoInformacao's raw stored form of them, the
    // form every value is written in. desescapado undoes both steps in reverse order.
    TRURoInformacao i;
    i.SetAsBinario(kv::textoParaCp1252(texto));
    return i.AsRaw();
}

QString desescapado(const QString &armazenado)
{
    return kv::cp1252ParaTexto(TRURoInformacao(armazenado).AsBinario());
}

QString lerValor(QString v)
{
    // Trims, drops the surrounding quotes, then unescapes, so a line value written as "abc" with
    // its quotes yields the plain text abc.
    return desescapado(kv::tef::semAspas(v.trimmed()));
}

bool fixo(const QString &s, qsizetype pos, qsizetype tamanho, int &saida)
{
    // Reads exactly tamanho digits starting at pos. It fails without touching saida when the span
    // runs off either end of the string or holds any non-digit, so a negative pos derived from an
    // early ':' is refused.
    if (pos < 0 || pos + tamanho > s.size())
        return false;
    const QString parte = s.mid(pos, tamanho);
    for (QChar c : parte)
        if (!c.isDigit())
            return false;
    saida = parte.toInt();
    return true;
}

} // namespace

// Every message on the socket, in both directions, ends with this byte sequence. envia appends it,
// and recebe splits the incoming stream on it.
const QByteArray TRURoTEFDVeSPagueCmd::Terminador = QByteArray("\r\n\t\t\r\n\t\t\t\r\n\t\t\r\n\t");

// --- Message ------------------------------------------------------------------

void TRURoTEFDVeSPagueCmd::Clear()
{
    // Drops all fields and returns to service mode. m_SequencialServico is not touched, so the
    // last service sequence survives a Clear.
    m_Linhas.clear();
    m_Coleta = false;
}

void TRURoTEFDVeSPagueCmd::SetColeta(bool v)
{
    m_Coleta = v;
}

QString TRURoTEFDVeSPagueCmd::nomeSequencial() const
{
    // Collection messages carry their sequence and return code under the automacao_coleta_ names,
    // service messages under the plain names. Sequencial, SetSequencial and TemRetorno all choose
    // through these two.
    return m_Coleta ? QStringLiteral("automacao_coleta_sequencial") : QStringLiteral("sequencial");
}

QString TRURoTEFDVeSPagueCmd::nomeRetorno() const
{
    return m_Coleta ? QStringLiteral("automacao_coleta_retorno") : QStringLiteral("retorno");
}

qint64 TRURoTEFDVeSPagueCmd::Sequencial() const
{
    return CampoInteiro(nomeSequencial());
}

void TRURoTEFDVeSPagueCmd::SetSequencial(qint64 v)
{
    SetCampoInteiro(nomeSequencial(), v);
    // Only a service message's sequence is remembered. TratarRetornoServico can then restore it
    // after collection messages have moved the number.
    if (!m_Coleta)
        m_SequencialServico = v;
}

bool TRURoTEFDVeSPagueCmd::TemRetorno() const
{
    // True when the return field is present and reads as an integer, whatever its value. An absent
    // field gives an empty string, which fails the conversion.
    bool ok = false;
    Campo(nomeRetorno()).toLongLong(&ok);
    return ok;
}

void TRURoTEFDVeSPagueCmd::NovoComando(const QString &servico)
{
    // The previous sequence is read before Clear erases the lines. The new message then carries
    // the next number with return 1; for example, after sequence 7 it sends 8.
    const qint64 anterior = Sequencial();
    Clear();
    SetSequencial(anterior + 1);
    SetRetorno(1);
    SetCampo(QStringLiteral("servico"), servico);
}

QString TRURoTEFDVeSPagueCmd::NomeDaLinha(const QString &linha)
{
    // The name is whatever stands before the first '='. A line without any '=' is taken entirely
    // as the name and gives an empty value.
    const qsizetype p = linha.indexOf(u'=');
    return p < 0 ? linha.trimmed() : linha.left(p).trimmed();
}

QString TRURoTEFDVeSPagueCmd::ValorDaLinha(const QString &linha)
{
    const qsizetype p = linha.indexOf(u'=');
    return p < 0 ? QString() : lerValor(linha.mid(p + 1));
}

qsizetype TRURoTEFDVeSPagueCmd::indice(const QString &nome) const
{
    // Linear, case-insensitive search returning the first match. With duplicate names, only the
    // first line is ever read or replaced.
    for (qsizetype i = 0; i < m_Linhas.size(); ++i)
        if (NomeDaLinha(m_Linhas.at(i)).compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TRURoTEFDVeSPagueCmd::SetCampo(const QString &nome, const QString &valor)
{
    // The value is escaped and then quoted. An existing field of the same name is replaced where
    // it stands, so the line order of the message is kept.
    const QString linha = nome + QLatin1Char('=') + aspas(escapado(valor));
    const qsizetype i = indice(nome);
    if (i >= 0)
        m_Linhas[i] = linha;
    else
        m_Linhas.append(linha);
}

void TRURoTEFDVeSPagueCmd::SetCampoInteiro(const QString &nome, qint64 valor)
{
    SetCampo(nome, QString::number(valor));
}

void TRURoTEFDVeSPagueCmd::SetCampoValor(const QString &nome, const kv::Decimal &valor)
{
    SetCampo(nome, valor.toString());
}

void TRURoTEFDVeSPagueCmd::AdicionaLinha(const QString &linha)
{
    // The line is first read as a stored form and then escaped again as a whole, name and '='
    // included. No quotes are added around the value as SetCampo would add.
    m_Linhas.append(escapado(TRURoInformacao(linha).AsString()));
}

QString TRURoTEFDVeSPagueCmd::Campo(const QString &nome) const
{
    const qsizetype i = indice(nome);
    return i < 0 ? QString() : ValorDaLinha(m_Linhas.at(i));
}

qint64 TRURoTEFDVeSPagueCmd::CampoInteiro(const QString &nome) const
{
    bool ok = false;
    // An absent or non-numeric field reads as 0. This is why a message without a sequence makes
    // NovoComando start at 1.
    const qint64 n = Campo(nome).toLongLong(&ok);
    return ok ? n : 0;
}

QStringList TRURoTEFDVeSPagueCmd::Lista(const QString &valor)
{
    QStringList itens;
    // Blank text gives an empty list rather than a list with one empty item.
    if (valor.trimmed().isEmpty())
        return itens;
    // Splits on the quote-semicolon-quote separator and strips each item's outer quotes; for
    // example, "a";"b" gives a and b. Items are not unescaped here.
    for (const QString &item : valor.split(QStringLiteral("\";\"")))
        itens.append(kv::tef::semAspas(item.trimmed()));
    return itens;
}

QStringList TRURoTEFDVeSPagueCmd::CampoLista(const QString &nome) const
{
    const qsizetype i = indice(nome);
    if (i < 0)
        return {};
    const QString &linha = m_Linhas.at(i);
    // Works on the raw text after '=' rather than on Campo's decoded value. The list is split
    // first, and each item is unescaped only afterwards.
    QStringList itens = Lista(linha.mid(linha.indexOf(u'=') + 1));
    for (QString &item : itens)
        item = desescapado(item);
    return itens;
}

QByteArray TRURoTEFDVeSPagueCmd::Texto() const
{
    QByteArray saida;
    for (const QString &l : m_Linhas)
        saida += TRURoInformacao(l).AsBinario() + "\r\n";
    return saida;
}

QString TRURoTEFDVeSPagueCmd::TextoLog() const
{
    return m_Linhas.join(CRLF);
}

void TRURoTEFDVeSPagueCmd::SetTexto(const QByteArray &dados)
{
    Clear();
    QByteArray texto = dados;
    // CRLF pairs are reduced to LF, so the parser below only needs to look for '\n'.
    texto.replace("\r\n", "\n");
    // A value that opens a quote runs until a quote at a line's end; its
    // line breaks stay inside the field.
    QByteArray linha;
    bool entreAspas = false;
    // Blank lines are dropped. Every kept line is stored in TRURoInformacao's raw form, the same
    // form SetCampo writes, so Campo reads received and built lines alike.
    auto fecha = [&] {
        if (!linha.trimmed().isEmpty()) {
            TRURoInformacao i;
            i.SetAsBinario(linha);
            m_Linhas.append(i.AsRaw());
        }
        linha.clear();
        entreAspas = false;
    };
    for (qsizetype k = 0; k < texto.size(); ++k) {
        const char c = texto.at(k);
        if (c == '\n') {
            // Inside an open quoted value, a newline that does not follow a quote belongs to the
            // value.
            if (entreAspas && !linha.endsWith('"')) {
                linha += c;
                continue;
            }
            // A value that has only just opened also keeps its newline even though the line so far
            // ends in a quote. An example is a line reading exactly nome=" where the '=' stands
            // directly before that quote.
            if (entreAspas && linha.endsWith("=\"") && linha.indexOf('=') == linha.size() - 2) {
                linha += c;
                continue;
            }
            fecha();
            continue;
        }
        linha += c;
        // A quote opens a quoted value only when it directly follows the line's first '=', as in
        // campo="x" where the quote at index 6 follows '=' at index 5. Once the flag is set, later
        // quotes do not re-evaluate it.
        if (c == '"' && !entreAspas) {
            const qsizetype igual = linha.indexOf('=');
            entreAspas = igual >= 0 && linha.size() - 1 == igual + 1;
        }
    }
    // Flushes a last line that had no trailing newline.
    fecha();
    // The mode is taken from the received fields, so Sequencial and TemRetorno afterwards read the
    // collection names when the reply was a collection prompt.
    m_Coleta = EhColeta();
}

// --- Response -----------------------------------------------------------------

QDateTime TRURoTEFDRespVeSPague::LeDataHora(const QString &texto)
{
    int ano = 0, mes = 0, dia = 0;
    // Accepts two fixed layouts. With '-', the year is at positions 0-3, the month at 5-6 and the
    // day at 8-9. With '/', the day is at 0-1, the month at 3-4 and the year at 6-9. Text with
    // neither gives an invalid date-time.
    if (texto.contains(u'-')) {
        if (!fixo(texto, 0, 4, ano) || !fixo(texto, 5, 2, mes) || !fixo(texto, 8, 2, dia))
            return {};
    } else if (texto.contains(u'/')) {
        if (!fixo(texto, 0, 2, dia) || !fixo(texto, 3, 2, mes) || !fixo(texto, 6, 4, ano))
            return {};
    } else {
        return {};
    }
    const QDate data(ano, mes, dia);
    if (!data.isValid())
        return {};
    // Without any ':', the date comes back at midnight.
    QTime hora(0, 0);
    const qsizetype p = texto.indexOf(u':');
    if (p >= 0) {
        int h = 0, m = 0, s = 0, ms = 0;
        // The time is located from the first ':'. It needs two hour digits before it, then
        // minutes, seconds and three millisecond digits at fixed offsets after it. Any missing
        // piece voids the whole result instead of falling back to midnight.
        if (!fixo(texto, p - 2, 2, h) || !fixo(texto, p + 1, 2, m) || !fixo(texto, p + 4, 2, s) ||
            !fixo(texto, p + 7, 3, ms))
            return {};
        hora = QTime(h, m, s, ms);
        if (!hora.isValid())
            return {};
    }
    return QDateTime(data, hora);
}

kv::Decimal TRURoTEFDRespVeSPague::LeNumero(const QString &texto)
{
    QString t = texto.trimmed();
    // A comma decimal separator is accepted by turning it into a point. Empty or unparsable text
    // yields a default Decimal.
    t.replace(u',', u'.');
    kv::Decimal n;
    if (t.isEmpty() || !kv::Decimal::tryParse(t, &n))
        return {};
    return n;
}

void TRURoTEFDRespVeSPague::ConteudoToProperty()
{
    // Only these three are reset here. Every other property is assigned only when its field is
    // present in Conteudo.
    ValorTotal = {};
    ImagemComprovante1aVia.clear();
    ImagemComprovante2aVia.clear();
    QString parcelaValor, parcelaVencimento;
    bool temValor = false, temVencimento = false;
    for (int i = 0; i < Conteudo.Count(); ++i) {
        TRURoTEFLinha *linha = Conteudo.Linhas(i);
        // Keys are compared in lower case, so field names match whatever case the service sent.
        const QString nome = linha->Chave().toLower();
        TRURoInformacao *info = linha->Informacao();
        const QString texto = info->AsString();
        // Some properties take the stored raw form (guardado), while others take the decoded text
        // (texto) obtained through AsString.
        const QString &guardado = info->AsRaw();
        if (nome == QLatin1String("027-000")) {
            Finalizacao = texto;
        } else if (nome == QLatin1String("transacao_administradora")) {
            NFCeSAT.Bandeira = guardado;
            NomeAdministradora = guardado;
            Rede = guardado;
        } else if (nome == QLatin1String("transacao_autorizacao")) {
            NFCeSAT.Autorizacao = guardado;
            CodigoAutorizacaoTransacao = guardado;
        } else if (nome == QLatin1String("transacao_codigo_vespague") ||
                   nome == QLatin1String("transacao_codigo_vspague")) {
            // Both spellings of the code field feed the same lot number.
            NumeroLoteTransacao = TRURoInformacao(texto).AsInt64();
        } else if (nome == QLatin1String("transacao_comprovante_1via")) {
            ImagemComprovante1aVia = kv::tef::linhasDe(texto);
        } else if (nome == QLatin1String("transacao_comprovante_2via")) {
            ImagemComprovante2aVia = kv::tef::linhasDe(texto);
        } else if (nome == QLatin1String("transacao_comprovante_resumido") ||
                   nome == QLatin1String("transacao_valor_taxa_embarque") ||
                   nome == QLatin1String("transacao_valor_taxa_servico")) {
            // Not used.
        } else if (nome == QLatin1String("transacao_data")) {
            DataHoraTransacaoComprovante = LeDataHora(texto);
        } else if (nome == QLatin1String("transacao_financiado")) {
            // Any value other than estabelecimento, including an empty one, sets the instalment
            // type to 1.
            TipoParcelamento = texto.compare(QLatin1String("estabelecimento"), Qt::CaseInsensitive) == 0 ? 0 : 1;
        } else if (nome == QLatin1String("transacao_nsu")) {
            NSU = guardado;
        } else if (nome == QLatin1String("transacao_pagamento")) {
            ModalidadePagto = texto;
        } else if (nome == QLatin1String("transacao_parcela")) {
            QtdParcelas = TRURoInformacao(texto).AsInteger();
        } else if (nome == QLatin1String("transacao_parcela_valor")) {
            parcelaValor = texto;
            temValor = true;
        } else if (nome == QLatin1String("transacao_parcela_vencimento")) {
            parcelaVencimento = texto;
            temVencimento = true;
        } else if (nome == QLatin1String("transacao_produto")) {
            ModalidadePagtoDescrita = guardado;
        } else if (nome == QLatin1String("transacao_tipo_cartao")) {
            const bool debito = texto.compare(QLatin1String("debito"), Qt::CaseInsensitive) == 0;
            // Debit gives type 20 and anything else gives 10. Credito is set only for an exact
            // credito, so an unknown card kind is typed 10 yet is neither debit nor credit.
            TipoTransacao = debito ? 20 : 10;
            Debito = debito;
            Credito = texto.compare(QLatin1String("credito"), Qt::CaseInsensitive) == 0;
        } else if (nome == QLatin1String("transacao_valor")) {
            ValorTotal = LeNumero(texto);
        } else if (nome == QLatin1String("transacao_valor_ajuste")) {
            Desconto = LeNumero(texto);
        } else if (nome == QLatin1String("transacao_valor_saque")) {
            Saque = LeNumero(texto);
        } else if (nome == QLatin1String("transacao_vencimento")) {
            DataVencimento = LeDataHora(texto).date();
        } else if (nome == QLatin1String("estabelecimento")) {
            Estabelecimento = guardado;
        } else if (nome == QLatin1String("transacao_rede_cnpj")) {
            NFCeSAT.CNPJCredenciadora = guardado;
        } else if (nome == QLatin1String("transacao_cartao_numero")) {
            NFCeSAT.UltimosQuatroDigitos = guardado;
        } else {
            // Keys not handled above go to the base's handling of additional lines.
            ProcessarLinhaAdicional(linha);
        }
    }
    // Counts the first copy's lines, falling back to the second copy's only when the first is
    // empty.
    QtdLinhasComprovante = static_cast<int>(ImagemComprovante1aVia.isEmpty() ? ImagemComprovante2aVia.size()
                                                                            : ImagemComprovante1aVia.size());
    // Instalments are rebuilt only when both lists arrived and have the same length. Index 0 of
    // each list is skipped, so two values and two due dates produce one instalment.
    if (temValor && temVencimento) {
        Parcelas.clear();
        const QStringList valores = TRURoTEFDVeSPagueCmd::Lista(parcelaValor);
        const QStringList vencimentos = TRURoTEFDVeSPagueCmd::Lista(parcelaVencimento);
        if (valores.size() == vencimentos.size())
            for (qsizetype i = 1; i < valores.size(); ++i)
                Parcelas.push_back({LeDataHora(vencimentos.at(i)).date(), LeNumero(valores.at(i)), {}});
    }
}

// --- Back-end: settings and connection ------------------------------------------

TRURoTEFDVeSPague::TRURoTEFDVeSPague(TRURoTEFD *AOwner)
    : TRURoTEFDClass(AOwner)
{
    // EnderecoIP defaults to this machine's host name. The response is the V&SPague kind, so
    // Resp()->ConteudoToProperty runs the parsing above.
    Name = QStringLiteral("VeSPague");
    SetTipo(gpVeSPague);
    EnderecoIP = QHostInfo::localHostName();
    SetResp(std::make_unique<TRURoTEFDRespVeSPague>());
}

TRURoTEFDVeSPague::~TRURoTEFDVeSPague()
{
    // Aborts rather than disconnects gracefully, so destruction never waits on the network.
    if (m_socket)
        m_socket->abort();
}

void TRURoTEFDVeSPague::SetTimeOut(int v)
{
    // The value is in milliseconds, as used by the socket waits. Anything below 100 is refused
    // with an error, and the previous value stays in place.
    if (v < 100)
        throw ERURoTEFDErro(QStringLiteral("Valor mínimo deve ser 100"));
    m_TimeOut = v;
}

void TRURoTEFDVeSPague::SetNumVias(int)
{
    // The requested count is ignored: this back-end always asks the base for two copies.
    TRURoTEFDClass::SetNumVias(2);
}

int TRURoTEFDVeSPague::CodigoErroSocket(QAbstractSocket::SocketError erro)
{
    switch (erro) {
    case QAbstractSocket::ConnectionRefusedError: return ErroRecusada;
    case QAbstractSocket::RemoteHostClosedError: return ErroReiniciada;
    case QAbstractSocket::SocketTimeoutError: return ErroTempo;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::OperationError: return ErroNaoConectado;
    // Qt errors not listed above pass through as Qt's own enumeration value.
    default: return static_cast<int>(erro);
    }
}

QString TRURoTEFDVeSPague::textoErro(const QString &titulo, int codigo, const QString &texto) const
{
    // Builds a multi-line message with the address, the port and the code-text pair, shared by
    // every connection and transfer error.
    return titulo + QStringLiteral("\r\nEndereço: ") + EnderecoIP + CRLF + QStringLiteral("Porta: ") + Porta + CRLF +
           QStringLiteral("Erro: ") + QString::number(codigo) + QLatin1Char('-') + texto;
}

int TRURoTEFDVeSPague::ConectarServico()
{
    // One socket is reused. Any previous connection is aborted and buffered bytes are dropped
    // before connecting again.
    if (!m_socket)
        m_socket = std::make_unique<QTcpSocket>();
    m_socket->abort();
    m_buffer.clear();
    bool ok = false;
    const uint porta = Porta.trimmed().toUInt(&ok);
    // A port that is not a number, or that is zero or above 65535, is reported as a refused
    // connection without trying. Inicializar reacts to that code by starting the client program.
    if (!ok || porta == 0 || porta > 65535)
        return ErroRecusada;
    m_socket->connectToHost(EnderecoIP, static_cast<quint16>(porta));
    // The connection wait lasts at least one second, even when m_TimeOut is shorter.
    if (m_socket->waitForConnected(std::max(m_TimeOut, 1000)))
        return 0;
    return CodigoErroSocket(m_socket->error());
}

void TRURoTEFDVeSPague::DesconectarServico()
{
    if (m_socket)
        m_socket->abort();
    m_buffer.clear();
}

void TRURoTEFDVeSPague::Inicializar()
{
    if (Inicializado())
        return;
    // Both events are required up front, because the service's prompts and menus can be answered
    // only through them.
    ExigeEvento(static_cast<bool>(OnExibeMenu), "OnExibeMenu");
    ExigeEvento(static_cast<bool>(OnObtemCampo), "OnObtemCampo");
    int erro = ConectarServico();
    // Only a refused connection, with auto-activation on and both a command line and parameters
    // set, starts the client program. It then retries up to ten times, one second apart. Any other
    // error fails at once.
    if (erro == ErroRecusada && AutoAtivarGP && !GPExeName().isEmpty() && !GPExeParams.isEmpty()) {
        AtivarGP();
        for (int tentativa = 0; tentativa < 10 && erro == ErroRecusada; ++tentativa) {
            m_owner->Dormir(1000);
            GravaLog(QStringLiteral("Tentativa de conexão ") + QString::number(tentativa));
            DesconectarServico();
            erro = ConectarServico();
        }
    }
    if (erro != 0)
        throw ERURoTEFDErro(textoErro(QStringLiteral("Erro ao conectar no V&SPague"), erro,
                                      m_socket ? m_socket->errorString() : QString()));
    GravaLog(Name + QStringLiteral(" Inicializado VeSPague"));
    // The session opens before pending transactions are checked, because that check may itself
    // talk to the service. Only after both steps is the back-end marked initialised.
    AbrirSessao();
    VerificarTransacoesPendentesClass(true);
    MarcaInicializado(true);
}

void TRURoTEFDVeSPague::DesInicializar()
{
    DesconectarServico();
    // Marks the session closed without sending finalizar, so the next AbrirSessao opens a fresh
    // one.
    m_SessaoFechada = true;
    TRURoTEFDClass::DesInicializar();
}

void TRURoTEFDVeSPague::AtivarGP()
{
    if (GPExeName().isEmpty())
        throw ERURoTEFDErro(QStringLiteral("Linha de comando de execuçao do V&SPague Cliente não definida"));
    if (GPExeParams.isEmpty())
        throw ERURoTEFDErro(QStringLiteral("Parametros de Execução para o V&SPague Cliente não informados\r\n"
                                           "Especifique: IPSerividor Porta  Exemplo:\r\n") +
                            QStringLiteral("127.0.0.1 60906"));
    GravaLog(QStringLiteral("Ativando V&SPague Client: ") + GPExeName() + QLatin1Char(' ') + GPExeParams);
    // The program is started with its own name as the first word of its command line. It is then
    // given two seconds before focus returns to the application.
    kv::IniciaLinhaComando(GPExeName(), GPExeName() + QLatin1Char(' ') + GPExeParams);
    m_owner->Dormir(2000);
    m_owner->RestaurarFocoAplicacao();
}

void TRURoTEFDVeSPague::VerificaAtivo()
{
    // Calling this on a back-end not yet initialised runs the whole initialisation instead of only
    // checking it.
    if (Inicializado())
        TRURoTEFDClass::VerificaAtivo();
    else
        Inicializar();
}

// --- Messages -----------------------------------------------------------------

int TRURoTEFDVeSPague::envia(const TRURoTEFDVeSPagueCmd &cmd, QString &texto)
{
    GravaLog(QStringLiteral("TRANSMITINDO ->\r\n") + cmd.TextoLog());
    int codigo = 0;
    // A connection the service dropped while idle shows up here.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->waitForReadyRead(0);
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        codigo = ErroNaoConectado;
        texto = QStringLiteral("Socket não conectado");
    } else {
        const QByteArray dados = cmd.Texto() + TRURoTEFDVeSPagueCmd::Terminador;
        // A short write counts as a failure. A full write still waits until every byte has left
        // the socket buffer, each wait bounded by m_TimeOut.
        if (m_socket->write(dados) != dados.size()) {
            codigo = CodigoErroSocket(m_socket->error());
        } else {
            while (m_socket->bytesToWrite() > 0 && codigo == 0)
                if (!m_socket->waitForBytesWritten(m_TimeOut))
                    codigo = CodigoErroSocket(m_socket->error());
        }
        if (codigo != 0)
            texto = m_socket->errorString();
    }
    GravaLog(QStringLiteral("  TRANSMITIDO, (") + QString::number(codigo) + QStringLiteral(") ") + texto + CRLF);
    return codigo;
}

void TRURoTEFDVeSPague::enviaOuReconecta(const TRURoTEFDVeSPagueCmd &cmd)
{
    QString texto;
    int codigo = envia(cmd, texto);
    // Only a dropped or missing connection is retried, once, after a one-second pause. The
    // reconnect's own result is not checked; the second envia reports whatever happened.
    if (codigo == ErroReiniciada || codigo == ErroNaoConectado) {
        GravaLog(QStringLiteral("** Tentando Re-conexao"));
        DesconectarServico();
        m_owner->Dormir(1000);
        ConectarServico();
        codigo = envia(cmd, texto);
    }
    if (codigo != 0)
        throw ERURoTEFDErro(textoErro(QStringLiteral("Erro ao Transmitir Comando para V&SPague"), codigo, texto));
}

int TRURoTEFDVeSPague::recebe(QByteArray &dados, QString &texto)
{
    // Returns the next message in m_buffer and keeps any bytes after its terminator for the next
    // call.
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        const qsizetype fim = m_buffer.indexOf(TRURoTEFDVeSPagueCmd::Terminador);
        if (fim >= 0) {
            dados = m_buffer.left(fim);
            m_buffer.remove(0, fim + TRURoTEFDVeSPagueCmd::Terminador.size());
            return 0;
        }
        if (m_buffer.size() > TamanhoMaximoResposta) {
            // A babbling service never holds the cash desk nor fills memory.
            m_buffer.clear();
            texto = QStringLiteral("Resposta com mais de %1 bytes sem o terminador").arg(TamanhoMaximoResposta);
            return ErroTamanho;
        }
        // A connection that has closed but still holds unread bytes yields them before the drop is
        // reported.
        if (m_socket->state() != QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0) {
            texto = m_socket->errorString();
            return ErroReiniciada;
        }
        // The time-out covers the whole message, not each read: resta shrinks with every wait.
        const qint64 resta = m_TimeOut - relogio.elapsed();
        if (m_socket->bytesAvailable() == 0) {
            if (resta <= 0 || !m_socket->waitForReadyRead(static_cast<int>(std::max<qint64>(resta, 1)))) {
                const QAbstractSocket::SocketError erro = m_socket->error();
                texto = m_socket->errorString();
                if (erro == QAbstractSocket::SocketTimeoutError || resta <= 0)
                    return ErroTempo;
                return CodigoErroSocket(erro);
            }
        }
        // Reads no more than would bring the buffer one byte past the limit plus a terminator, so
        // the size check above trips on the next pass. For example, with an empty buffer it asks
        // for the limit plus the terminator's length plus one.
        const qint64 cabe = TamanhoMaximoResposta + TRURoTEFDVeSPagueCmd::Terminador.size() - m_buffer.size() + 1;
        m_buffer += m_socket->read(std::max<qint64>(cabe, 1));
    }
}

void TRURoTEFDVeSPague::enviaInterrupcao()
{
    // An interruption is a collection message with return 9 and the sequence after the outgoing
    // one. It is built on its own object, so m_ComandoSaida is left untouched.
    TRURoTEFDVeSPagueCmd interrompe;
    interrompe.SetColeta(true);
    interrompe.SetSequencial(m_ComandoSaida.Sequencial() + 1);
    interrompe.SetRetorno(9);
    enviaOuReconecta(interrompe);
}

void TRURoTEFDVeSPague::TransmitirComando()
{
    if (!m_socket)
        throw ERURoTEFDErro(QStringLiteral("TEF ") + Name + QStringLiteral(" não inicializado"));
    // After a normal return, m_ComandoEntrada holds the reply to the last message sent.
    m_ComandoEntrada.Clear();
    // Bytes left from an earlier answer belong to no request.
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->waitForReadyRead(0);
        m_socket->readAll();
    }
    m_buffer.clear();
    enviaOuReconecta(m_ComandoSaida);
    // Loops until a reply arrives whose return is not 2.
    for (;;) {
        GravaLog(QStringLiteral("Aguardando Resposta do V&SPague"));
        QByteArray dados;
        QString texto;
        const int codigo = recebe(dados, texto);
        if (codigo == ErroTempo) {
            GravaLog(QStringLiteral("<- ERRO, (") + QString::number(codigo) + QStringLiteral(") ") + texto);
            // Without the component's event nobody can end the wait: the
            // time-out is the service's failure.
            if (!m_owner->OnAguardaResp)
                throw ERURoTEFDErro(
                    textoErro(QStringLiteral("Erro ao Receber resposta do V&SPague"), codigo, texto));
            // With the wait event present, the application may choose to interrupt. Waiting goes
            // on either way until the service answers.
            bool interromper = false;
            m_owner->OnAguardaResp(QStringLiteral("23"), 0, interromper);
            if (interromper) {
                GravaLog(QStringLiteral("** Interrompido pelo usuário **"));
                enviaInterrupcao();
            }
            continue;
        }
        if (codigo != 0) {
            GravaLog(QStringLiteral("<- ERRO, (") + QString::number(codigo) + QStringLiteral(") ") + texto);
            throw ERURoTEFDErro(textoErro(QStringLiteral("Erro ao Receber resposta do V&SPague"), codigo, texto));
        }
        m_ComandoEntrada.SetTexto(dados);
        GravaLog(QStringLiteral("<- RECEBIDO\r\n") + m_ComandoEntrada.TextoLog());
        if (!m_ComandoEntrada.TemRetorno())
            throw ERURoTEFDErro(textoErro(QStringLiteral("Erro ao Receber resposta do V&SPague"), -1,
                                          QStringLiteral("Resposta sem código de retorno")));
        const qint64 retorno = m_ComandoEntrada.Retorno();
        // Return 2 asks for the message again: the same outgoing fields are resent under the
        // service's sequence number.
        if (retorno == 2) {
            m_ComandoSaida.SetSequencial(m_ComandoEntrada.Sequencial());
            m_ComandoEntrada.Clear();
            enviaOuReconecta(m_ComandoSaida);
            continue;
        }
        // On return 9, an interruption is sent back before the code is handled.
        // TratarRetornoServico then raises the error for it.
        if (retorno == 9) {
            GravaLog(QStringLiteral("** Erro de dados inválidos **"));
            enviaInterrupcao();
        }
        TratarRetornoServico(retorno);
        return;
    }
}

void TRURoTEFDVeSPague::TratarRetornoServico(qint64 Codigo)
{
    // Negative codes and the codes 0, 1 and 3 pass silently. Other codes raise
    // ERURoTEFDSTSInvalido with the service's message, or with a default text for 5, 8 and 9. Any
    // other code that comes without a message also passes silently.
    if (Codigo <= 1 || Codigo == 3)
        return;
    QString texto = m_ComandoEntrada.Campo(m_ComandoEntrada.EhColeta() ? QStringLiteral("automacao_coleta_mensagem")
                                                                        : QStringLiteral("mensagem"));
    if (texto.isEmpty()) {
        if (Codigo == 5 || Codigo == 9)
            texto = QStringLiteral("Parâmetros insuficientes ou inválidos");
        else if (Codigo == 8)
            texto = QStringLiteral("Tempo limite de espera excedido");
    }
    if (texto.isEmpty())
        return;
    if (Codigo == 9) {
        // On 9, the outgoing sequence goes back to the last service message's number and the
        // session is closed before raising, so the next request opens a new session.
        m_ComandoSaida.SetSequencial(m_ComandoSaida.SequencialServico());
        FecharSessao();
    }
    throw ERURoTEFDSTSInvalido(texto);
}

void TRURoTEFDVeSPague::AbrirSessao()
{
    // Does nothing while a session is already open.
    if (!m_SessaoFechada)
        return;
    // A service that keeps answering something else is not asked forever.
    for (int tentativa = 0;; ++tentativa) {
        // Each attempt sends iniciar with the application's identity. After TentativasSessao
        // attempts without success, the session is left marked closed and an error is raised.
        if (tentativa == TentativasSessao) {
            m_SessaoFechada = true;
            throw ERURoTEFDErro(QStringLiteral("O V&SPague não abriu a sessão"));
        }
        m_SessaoFechada = false;
        m_ComandoSaida.NovoComando(QStringLiteral("iniciar"));
        m_ComandoSaida.SetCampo(QStringLiteral("aplicacao"), Aplicacao);
        m_ComandoSaida.SetCampo(QStringLiteral("versao"), AplicacaoVersao);
        m_ComandoSaida.SetCampo(QStringLiteral("aplicacao_tela"), AplicacaoTela);
        m_ComandoSaida.SetCampo(QStringLiteral("terminal"), Terminal);
        TransmitirComando();
        // A service that replies with a lower sequence wins: later messages continue from its
        // number.
        if (m_ComandoEntrada.Sequencial() < m_ComandoSaida.Sequencial())
            m_ComandoSaida.SetSequencial(m_ComandoEntrada.Sequencial());
        // The session counts as open only when the reply has return 1 and names the same service
        // that was sent.
        if (m_ComandoEntrada.Retorno() == 1 && m_ComandoEntrada.Servico() == m_ComandoSaida.Servico())
            return;
    }
}

void TRURoTEFDVeSPague::FecharSessao()
{
    if (m_SessaoFechada)
        return;
    // The flag is set before finalizar is sent, so a failed send still leaves the session counted
    // as closed. encerra clears the flag when it wants to send again.
    m_SessaoFechada = true;
    m_ComandoSaida.NovoComando(QStringLiteral("finalizar"));
    TransmitirComando();
    if (m_ComandoEntrada.Sequencial() < m_ComandoSaida.Sequencial())
        m_ComandoSaida.SetSequencial(m_ComandoEntrada.Sequencial());
}

void TRURoTEFDVeSPague::ATV()
{
    // Checks that the service responds by opening a session and closing it again.
    AbrirSessao();
    FecharSessao();
}

// --- Transactions -------------------------------------------------------------

qint64 TRURoTEFDVeSPague::ExecutarTransacaoServico(const QString &Transacao, const QString &Header,
                                                   const kv::Decimal &Valor, const QString &Documento,
                                                   const QStringList &Dados)
{
    // A new request is refused while a previous one is still waiting for its result.
    if (AguardandoResposta())
        throw ERURoTEFDErro(QStringLiteral("Requisição anterior não concluida"));
    // Only the administrative cancel transaction, matched in any case, turns on the confirmation
    // prompts in ColetarDadosServico and the immediate confirmation in ProcessarResposta.
    m_CancelamentoEmCurso = Transacao.toUpper() == QLatin1String("ADMINISTRACAO CANCELAR");
    AbrirSessao();

    m_ComandoSaida.NovoComando(QStringLiteral("executar"));
    m_ComandoSaida.SetCampo(QStringLiteral("transacao"), Transacao);
    // A zero or negative amount sends no value field at all.
    if (Valor > kv::Decimal())
        m_ComandoSaida.SetCampoValor(QStringLiteral("transacao_valor"), Valor);
    if (!TransacaoOpcao.isEmpty())
        m_ComandoSaida.SetCampo(QStringLiteral("transacao_opcao"), TransacaoOpcao);
    // A card sale always sends an adjustment of zero.
    if (Transacao == TransacaoCRT)
        m_ComandoSaida.SetCampo(QStringLiteral("transacao_valor_ajuste"), QStringLiteral("0"));
    for (const QString &linha : Dados)
        if (!linha.isEmpty())
            m_ComandoSaida.AdicionaLinha(linha);
    TransmitirComando();
    // The sequence the service took (it may have asked for its own).
    const qint64 sequencial = m_ComandoSaida.Sequencial();

    const qint64 codigo = m_ComandoEntrada.Retorno();
    Resp()->Clear();
    // Codes other than 0 and 1 return at once with the response left cleared. For 0 and 1, the
    // response receives the header, sequence, document and amount in cents under the 899 fields.
    // Field 27-000 receives transacao|sequence, for example X|42, which enviaFinalizacao later
    // splits.
    if (codigo < 0 || codigo >= 2)
        return codigo;
    // When no document is given, IDSeq is used as the document number.
    const QString documento = Documento.isEmpty() ? QString::number(IDSeq) : Documento;
    TRURoTEFArquivo &conteudo = Resp()->Conteudo;
    conteudo.GravaInformacao(899, 100, Header);
    conteudo.GravaInformacao(899, 101, QString::number(sequencial));
    conteudo.GravaInformacao(899, 102, documento);
    conteudo.GravaInformacao(899, 103, QString::number(kv::tef::EmCentavos(Valor)));
    TRURoInformacao finalizacao;
    finalizacao.SetAsString(Transacao + QLatin1Char('|') + QString::number(sequencial));
    conteudo.GravaInformacao(27, 0, finalizacao);
    Resp()->TipoGP = gpVeSPague;
    Req()->Clear();
    Req()->SetHeader(Header);
    Req()->SetID(static_cast<int>(sequencial));
    Req()->SetDocumentoVinculado(documento);
    Req()->SetValorTotal(Valor);
    return codigo;
}

qint64 TRURoTEFDVeSPague::AguardarResultadoServico()
{
    // Keyboard and mouse stay blocked, and the waiting flag stays set, until this returns. The
    // AoSair guard undoes both even when an exception leaves early.
    SetAguardandoResposta(true);
    m_owner->BloquearMouseTeclado(true);
    AoSair fim([this] {
        SetAguardandoResposta(false);
        m_owner->BloquearMouseTeclado(false);
    });
    qint64 codigo = m_ComandoEntrada.Retorno();
    // A reply that is a collection prompt is answered first; the code that counts is the one left
    // after collection.
    if (m_ComandoEntrada.EhColeta()) {
        ColetarDadosServico();
        codigo = m_ComandoEntrada.Retorno();
    }
    if (codigo < 0 || codigo >= 2)
        return codigo;

    TRURoTEFArquivo &conteudo = Resp()->Conteudo;
    // The sequence is rewritten with the latest reply's. Every other field of that reply except
    // retorno, sequencial and servico is copied into Conteudo under its own name.
    conteudo.GravaInformacao(899, 101, QString::number(m_ComandoEntrada.Sequencial()));
    const QString reservados = QStringLiteral("retorno,sequencial,servico");
    for (const QString &linha : m_ComandoEntrada.Linhas()) {
        const QString nome = TRURoTEFDVeSPagueCmd::NomeDaLinha(linha);
        if (nome.isEmpty() || reservados.contains(nome, Qt::CaseInsensitive))
            continue;
        TRURoInformacao valor;
        valor.SetAsString(TRURoTEFDVeSPagueCmd::ValorDaLinha(linha));
        conteudo.GravaInformacao(nome, valor.AsRaw());
    }
    // When an approved reply carries any receipt field, 27-000 is emptied. CNF then sends no
    // confirmation for it, and NCN only finishes the request.
    if (codigo == 1 && m_ComandoEntrada.Texto().contains("transacao_comprovante_"))
        conteudo.GravaInformacao(27, 0, QString());
    Resp()->ConteudoToProperty();
    return codigo;
}

void TRURoTEFDVeSPague::ColetarDadosServico()
{
    const qint64 lembrado = m_ComandoSaida.Sequencial();
    // However the loop ends, m_ComandoSaida is restored to a service message carrying the sequence
    // it had before collection began.
    AoSair restaura([this, lembrado] {
        m_ComandoSaida.Clear();
        m_ComandoSaida.SetColeta(false);
        m_ComandoSaida.SetSequencial(lembrado);
    });
    // m_Respostas keeps each answer under the sequence of its prompt. The cancellation summary
    // reads the answers given at sequences 3, 4, 5 and 7.
    m_Respostas.clear();
    bool cancelamentoConfirmado = false;
    const auto resumoCancelamento = [this](bool comValorCancelar) {
        QString t = QStringLiteral("Data da Venda: ") + m_Respostas.value(3) + CRLF + QStringLiteral("Valor da Venda: ") +
                    m_Respostas.value(5) + CRLF;
        if (comValorCancelar)
            t += QStringLiteral("Valor a Cancelar: ") + m_Respostas.value(7) + CRLF;
        return t + QStringLiteral("Docto: ") + m_Respostas.value(4) + CRLF + CRLF +
               QStringLiteral("Confirma o cancelamento desta transação?");
    };

    // Each pass answers one prompt, and TransmitirComando replaces m_ComandoEntrada with the next
    // one. The loop ends on the first reply that is not a collection message or whose return is
    // not 0.
    while (m_ComandoEntrada.EhColeta() && m_ComandoEntrada.Retorno() == 0) {
        QString mensagem = m_ComandoEntrada.Campo(QStringLiteral("automacao_coleta_mensagem"));
        const QString mascara = m_ComandoEntrada.Campo(QStringLiteral("automacao_coleta_mascara"));
        const QString tipoTexto = m_ComandoEntrada.Campo(QStringLiteral("automacao_coleta_tipo"));
        const QChar tipo = tipoTexto.isEmpty() ? QLatin1Char(' ') : tipoTexto.at(0);
        const QStringList opcoes = m_ComandoEntrada.CampoLista(QStringLiteral("automacao_coleta_opcao"));
        const QStringList video =
            kv::tef::linhasDe(m_ComandoEntrada.Campo(QStringLiteral("automacao_coleta_video_mensagem")));
        const qint64 sequencia = m_ComandoEntrada.Sequencial();

        // During a cancellation, the first prompt containing SOLICITANDO asks the cashier to
        // confirm. A No blanks the message so nothing is shown, while any other answer turns
        // SalvarArquivoBackup off. This question is asked only once.
        if (m_CancelamentoEmCurso && !cancelamentoConfirmado &&
            mensagem.contains(QLatin1String("SOLICITANDO"), Qt::CaseInsensitive)) {
            if (m_owner->DoExibeMsg(opmYesNo, resumoCancelamento(false)) == mrNo)
                mensagem.clear();
            else
                SalvarArquivoBackup = false;
            cancelamentoConfirmado = true;
        }

        QString resposta;
        // The prompt's shape chooses the answer. No options and a blank type means a message only;
        // no options with a type asks for input. A single option is taken as is, exactly Sim and
        // Não become a yes-no question, and any other list is shown as a menu.
        if (opcoes.isEmpty()) {
            if (tipo == u' ') {
                if (!mensagem.isEmpty())
                    m_owner->DoExibeMsg(opmExibirMsgOperador, mensagem);
            } else {
                bool digitado = false;
                // Input is unblocked for the cashier and blocked again when this scope ends, even
                // on an exception.
                m_owner->BloquearMouseTeclado(false);
                AoSair rebloqueia([this] { m_owner->BloquearMouseTeclado(true); });
                // An amount is read as the cashier typed it; a text that is
                // none is refused and the field asked again.
                for (;;) {
                    OnObtemCampo(mensagem, mascara, tipo, resposta, digitado);
                    kv::Decimal lido;
                    if (tipo != u'N' || kv::aparar(resposta).isEmpty() ||
                        kv::LeNumeroDigitado(kv::aparar(resposta), &lido))
                        break;
                    m_owner->DoExibeMsg(opmOK, ValorInvalidoCampo(mensagem));
                    resposta.clear();
                }
            }
        } else if (opcoes.size() == 1) {
            resposta = opcoes.first();
        } else if (opcoes.size() == 2 && opcoes.at(0) == QLatin1String("Sim") &&
                   opcoes.at(1) == QStringLiteral("Não")) {
            resposta = m_owner->DoExibeMsg(opmYesNo, mensagem) == mrYes ? opcoes.at(0) : opcoes.at(1);
        } else {
            int item = -1;
            m_owner->BloquearMouseTeclado(false);
            AoSair rebloqueia([this] { m_owner->BloquearMouseTeclado(true); });
            OnExibeMenu(mensagem, opcoes, video, item);
            // A menu choice out of range leaves the answer empty.
            if (item >= 0 && item < opcoes.size())
                resposta = opcoes.at(item);
        }

        // The answer goes back under the prompt's own sequence. An empty answer sends no
        // information field, only return 0.
        m_ComandoSaida.Clear();
        m_ComandoSaida.SetColeta(true);
        m_ComandoSaida.SetSequencial(sequencia);
        if (!resposta.isEmpty()) {
            // A numeric answer is sent as a Decimal, and text that does not parse sends zero.
            if (tipo == u'N') {
                kv::Decimal valor;
                if (!kv::LeNumeroDigitado(kv::aparar(resposta), &valor))
                    valor = {};
                m_ComandoSaida.SetCampoValor(QStringLiteral("automacao_coleta_informacao"), valor);
            }
            else
                m_ComandoSaida.SetCampo(QStringLiteral("automacao_coleta_informacao"), resposta);
            m_Respostas.insert(sequencia, resposta);
        }
        // When no SOLICITANDO prompt came first, the VALOR CANCELAMENTO prompt asks for
        // confirmation instead, this time including the amount to cancel. Here the answer affects
        // only the backup flag.
        if (m_CancelamentoEmCurso && !cancelamentoConfirmado && mensagem.toUpper() == QLatin1String("VALOR CANCELAMENTO")) {
            if (m_owner->DoExibeMsg(opmYesNo, resumoCancelamento(true)) != mrNo)
                SalvarArquivoBackup = false;
            cancelamentoConfirmado = true;
        }
        m_ComandoSaida.SetRetorno(0);
        TransmitirComando();
    }
}

QStringList TRURoTEFDVeSPague::linhasRequisicao() const
{
    // The request's content lines are sent along with the transaction; Req() is reached through a
    // const_cast because this method is const.
    return const_cast<TRURoTEFDVeSPague *>(this)->Req()->Conteudo.StringList();
}

qint64 TRURoTEFDVeSPague::executaEAguarda(const QString &Transacao, const QString &Header, const kv::Decimal &Valor,
                                          const QString &Documento, const QStringList &Dados)
{
    const qint64 codigo = ExecutarTransacaoServico(Transacao, Header, Valor, Documento, Dados);
    // Only a code of 0 goes on to wait for the result; any other code is returned as is.
    return codigo == 0 ? AguardarResultadoServico() : codigo;
}

bool TRURoTEFDVeSPague::ADM()
{
    QString transacao = TransacaoADM;
    // With no transaction configured, the service is asked for its list. Entries whose first six
    // characters occur within Cartao|Cheque are dropped, and the rest are sorted and offered in a
    // menu.
    if (transacao.isEmpty()) {
        AbrirSessao();
        m_ComandoSaida.NovoComando(QStringLiteral("consultar"));
        TransmitirComando();
        if (m_ComandoEntrada.Retorno() == 1) {
            QStringList itens;
            for (const QString &item : m_ComandoEntrada.CampoLista(QStringLiteral("transacao")))
                if (!QStringLiteral("Cartao|Cheque").contains(item.left(6)))
                    itens.append(item);
            itens.sort();
            m_owner->BloquearMouseTeclado(false);
            // The menu selection starts one past the last item. Leaving it untouched selects
            // nothing, and ADM then returns true without running a transaction.
            int escolhido = static_cast<int>(itens.size());
            OnExibeMenu(QStringLiteral("Escolha a Transação"), itens, QStringList(), escolhido);
            if (escolhido >= 0 && escolhido < itens.size())
                transacao = itens.at(escolhido);
        }
    }
    if (transacao.isEmpty())
        return true;
    const qint64 codigo = ExecutarTransacaoServico(transacao, QStringLiteral("ADM"), kv::Decimal(), QString(),
                                                   linhasRequisicao());
    // Unlike card sales, a code of 1 here also waits for the result. A final code of 0 or 1 counts
    // as success.
    const qint64 final = (codigo == 0 || codigo == 1) ? AguardarResultadoServico() : codigo;
    const bool resultado = final >= 0 && final < 2;
    // A refused transaction left no request to process: only the session
    // is closed.
    if (resultado)
        ProcessarResposta();
    else
        FinalizarRequisicao();
    // FecharSessao does nothing if encerra has already closed the session.
    FecharSessao();
    return resultado;
}

bool TRURoTEFDVeSPague::CRT(const kv::Decimal &ValorInformado, const QString &IndiceFPG_ECF,
                            const QString &DocumentoVinculado, int)
{
    // The amount is rounded to cents before it is checked and sent.
    const kv::Decimal Valor = kv::tef::ArredondaCentavos(ValorInformado);
    VerificarTransacaoPagamento(Valor);
    // A Pix setting of digital pagar, matched in any case, sends the Digital Pagar transaction
    // instead of TransacaoCRT.
    const QString transacao = TransacaoPix.compare(QLatin1String("digital pagar"), Qt::CaseInsensitive) == 0
                                  ? QStringLiteral("Digital Pagar")
                                  : TransacaoCRT;
    const qint64 codigo =
        executaEAguarda(transacao, QStringLiteral("CRT"), Valor, DocumentoVinculado, linhasRequisicao());
    // A refused sale finishes the request, which closes the session, and reports false. An
    // approved one is registered as a payment.
    if (codigo < 0 || codigo > 1) {
        FinalizarRequisicao();
        return false;
    }
    return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
}

bool TRURoTEFDVeSPague::CHQ(const kv::Decimal &ValorInformado, const QString &IndiceFPG_ECF,
                            const QString &DocumentoVinculado, const QString &, QChar, const QString &,
                            const QDate &, const QString &, const QString &, const QString &, const QString &,
                            const QString &, const QString &, const QString &, const QString &)
{
    const kv::Decimal Valor = kv::tef::ArredondaCentavos(ValorInformado);
    VerificarTransacaoPagamento(Valor);
    // The cheque parameters are ignored: only the amount and the document are sent, with no extra
    // lines.
    const qint64 codigo = executaEAguarda(TransacaoCHQ, QStringLiteral("CHQ"), Valor, DocumentoVinculado, {});
    if (codigo < 0 || codigo > 1) {
        FinalizarRequisicao();
        return false;
    }
    return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
}

bool TRURoTEFDVeSPague::CNC(const QString &Rede, const QString &NSU, const QDateTime &DataHoraTransacao,
                            const kv::Decimal &Valor, const QString &)
{
    (void)Rede;
    const QString nsu = NSU.trimmed();
    const QDateTime dataHora = DataHoraTransacao;
    const kv::Decimal valor = Valor;
    TRURoTEFArquivo &requisicao = Req()->Conteudo;
    // Req()->Conteudo is used as scratch space. It is cleared and then holds only the quoted NSU
    // and the sale date (day/month/year), and those lines go out as the transaction's extra data.
    requisicao.Clear();
    if (!nsu.isEmpty())
        requisicao.GravaInformacao(QStringLiteral("transacao_nsu"), aspas(nsu));
    if (dataHora.isValid())
        requisicao.GravaInformacao(QStringLiteral("transacao_data"),
                                   aspas(dataHora.toString(QStringLiteral("dd/MM/yyyy"))));
    const qint64 codigo =
        ExecutarTransacaoServico(TransacaoCNC, QStringLiteral("CNC"), valor, QString(), requisicao.StringList());
    // Only a code of 0 waits for the result.
    const qint64 final = codigo == 0 ? AguardarResultadoServico() : codigo;
    const bool resultado = final >= 0 && final < 2;
    if (resultado)
        ProcessarResposta();
    else
        FinalizarRequisicao();
    return resultado;
}

bool TRURoTEFDVeSPague::CNC()
{
    // The transaction clears the response: its data is taken first.
    TRURoTEFDResp *r = Resp();
    const QString rede = r->Rede, nsu = r->NSU;
    const QDateTime dataHora = r->DataHoraTransacaoComprovante;
    const kv::Decimal valor = r->ValorTotal;
    // The network name is read and passed on, but CNC does not send it.
    return CNC(rede, nsu, dataHora, valor);
}

void TRURoTEFDVeSPague::enviaFinalizacao(const QString &Finalizacao, int retorno)
{
    // Finalizacao holds transacao|sequence, as written by ExecutarTransacaoServico. For example,
    // X|15 resends executar for X with sequence 15 and the given return: 0 from CNF, 9 from NCN.
    // Without a bar, or with a sequence that is not a number, the sequence sent is 0.
    const qsizetype barra = Finalizacao.indexOf(u'|');
    const QString transacao = barra < 0 ? Finalizacao : Finalizacao.left(barra);
    bool ok = false;
    const qint64 sequencia = barra < 0 ? 0 : Finalizacao.mid(barra + 1).trimmed().toLongLong(&ok);
    m_ComandoSaida.Clear();
    m_ComandoSaida.SetSequencial(ok ? sequencia : 0);
    m_ComandoSaida.SetRetorno(retorno);
    m_ComandoSaida.SetCampo(QStringLiteral("servico"), QStringLiteral("executar"));
    m_ComandoSaida.SetCampo(QStringLiteral("transacao"), transacao);
    TransmitirComando();
}

void TRURoTEFDVeSPague::CNF(const QString &, const QString &NSU, const QString &Finalizacao, const QString &)
{
    if (!Finalizacao.isEmpty())
        enviaFinalizacao(Finalizacao, 0);
    TRURoTEFDRespostasPendentes *pendentes = m_owner->RespostasPendentes();
    // The request is finished, which closes the session, only when there is a single pending
    // response or when this NSU belongs to the last one pending.
    if (pendentes->Count() == 1 ||
        (pendentes->Count() > 0 && pendentes->Resposta(pendentes->Count() - 1)->NSU == NSU))
        FinalizarRequisicao();
}

void TRURoTEFDVeSPague::NCN(const QString &, const QString &NSU, const QString &Finalizacao,
                            const kv::Decimal &Valor, const QString &)
{
    // With nothing to undo, only the request is finished.
    if (Finalizacao.isEmpty()) {
        FinalizarRequisicao();
        return;
    }
    const QString nsu = NSU;
    const kv::Decimal valor = Valor;
    try {
        enviaFinalizacao(Finalizacao, 9);
        FinalizarRequisicao();
    } catch (const std::exception &) {
        // A failure after the service answered with return 5 is handled as a pending transaction;
        // any other failure propagates.
        if (m_ComandoEntrada.Retorno() != 5)
            throw;
        TratarTransacaoPendente(nsu, valor);
    }
}

void TRURoTEFDVeSPague::TratarTransacaoPendente(const QString &NSU, const kv::Decimal &Valor)
{
    QStringList extra;
    if (!NSU.isEmpty())
        extra.append(QStringLiteral("transacao_nsu=") + aspas(NSU.trimmed()));
    // When pendencies exist, the transaction option is set to Confirmar before TransacaoPendente
    // runs, with the NSU as its extra line.
    if (TemPendencias)
        TransacaoOpcao = QStringLiteral("Confirmar");
    const qint64 codigo = ExecutarTransacaoServico(TransacaoPendente, QStringLiteral("ADM"), Valor, QString(), extra);
    if (codigo == 0)
        AguardarResultadoServico();
    // When pendencies exist, the flag is cleared and the session closed through
    // FecharPendenteServico; otherwise the result is processed like any other response.
    if (TemPendencias) {
        TemPendencias = false;
        FecharPendenteServico();
    } else {
        ProcessarResposta();
    }
}

qint64 TRURoTEFDVeSPague::encerra()
{
    // Returns the code as it stood on entry, even when answering a still-open collection prompt
    // changes it.
    const qint64 inicial = m_ComandoEntrada.Retorno();
    if (m_ComandoEntrada.EhColeta() && inicial == 0)
        ColetarDadosServico();
    // The message to show is read before FecharSessao replaces the incoming reply.
    QString mensagem = m_ComandoEntrada.Campo(QStringLiteral("automacao_coleta_mensagem"));
    if (mensagem.isEmpty())
        mensagem = m_ComandoEntrada.Campo(QStringLiteral("mensagem"));

    // A service that keeps refusing to close the session is asked a few
    // times only; its last word is then the error.
    QString ultimoTexto;
    bool encerrada = false;
    for (int tentativa = 0; tentativa < TentativasSessao && !encerrada; ++tentativa) {
        // On the first try an already closed session sends nothing, and the previous reply's
        // return decides. Later tries clear the flag so that finalizar is really sent.
        if (tentativa > 0)
            m_SessaoFechada = false;
        try {
            FecharSessao();
            ultimoTexto = m_ComandoEntrada.Campo(QStringLiteral("mensagem"));
        } catch (const std::exception &e) {
            // Errors while closing are kept as the last word instead of propagating.
            ultimoTexto = kv::tef::mensagemDe(e);
        }
        encerrada = m_ComandoEntrada.Retorno() == 1;
    }
    // The message is shown whether or not closing succeeded, and before any error is raised.
    if (!mensagem.isEmpty())
        m_owner->DoExibeMsg(opmOK, mensagem);
    if (!encerrada)
        throw ERURoTEFDErro(ultimoTexto.isEmpty() ? QStringLiteral("O V&SPague não encerrou a sessão") : ultimoTexto);
    return inicial;
}

void TRURoTEFDVeSPague::FinalizarRequisicao()
{
    encerra();
}

void TRURoTEFDVeSPague::FecharPendenteServico()
{
    // A code of 9 on entry raises an error saying the undo will be restarted.
    if (encerra() == 9)
        throw ERURoTEFDErro(QStringLiteral("A operação de desfazimento será reiniciada."));
}

// --- Responses and pending transactions -------------------------------------------

void TRURoTEFDVeSPague::ProcessarResposta()
{
    VerificarIniciouRequisicao();
    GravaLog(m_owner->Name + QStringLiteral(" ProcessarResposta: ") + Req()->Header());
    m_owner->SetEstadoResp(respProcessando);
    TRURoTEFDResp *resp = Resp();
    // A response with no receipt lines only shows the operator text and ends the request.
    if (resp->QtdLinhasComprovante <= 0) {
        if (!resp->TextoEspecialOperador.isEmpty())
            m_owner->DoExibeMsg(opmOK, resp->TextoEspecialOperador);
        FinalizarRequisicao();
        return;
    }
    // The cards still pending on the coupon are left alone: this response
    // goes to the application in a list of its own.
    TRURoTEFDRespostasPendentes soEsta;
    // The separate list carries the current balance still to pay, next to a copy of this one
    // response.
    soEsta.SaldoAPagar = m_owner->RespostasPendentes()->SaldoAPagar;
    auto copia = std::make_unique<TRURoTEFDRespVeSPague>();
    copia->Assign(*resp);
    soEsta.Add(std::move(copia));
    if (m_CancelamentoEmCurso) {
        // A cancellation is confirmed at once; being the only response of
        // its list, its confirmation also closes the session.
        if (!resp->Finalizacao.isEmpty())
            enviaFinalizacao(resp->Finalizacao, 0);
        FinalizarRequisicao();
    }
    {
        // Printing runs with the backup flag set back to true afterwards, even if printing throws.
        // This undoes what a confirmed cancellation turned off.
        AoSair salva([this] { SalvarArquivoBackup = true; });
        ImprimirRelatorio();
    }
    // The application is told only of this one response, and only after printing.
    if (m_owner->OnDepoisConfirmarTransacoes)
        m_owner->OnDepoisConfirmarTransacoes(&soEsta);
}

bool TRURoTEFDVeSPague::ProcessarRespostaPagamento(const QString &IndiceFPG_ECF, const kv::Decimal &Valor)
{
    // False when the printer refused the payment and the card was undone.
    OpcoesPagamento opcoes;
    // When the printer fails, the question put to the cashier is the printer-not-responding
    // message.
    opcoes.PerguntaFalha = kv::tef::MsgImpressoraNaoResponde;
    return RegistrarPagamento(std::make_unique<TRURoTEFDRespVeSPague>(), IndiceFPG_ECF, Valor, opcoes);
}

void TRURoTEFDVeSPague::VerificarTransacoesPendentesClass(bool)
{
    QChar estado = QLatin1Char('O');
    try {
        estado = m_owner->EstadoECF();
    } catch (const std::exception &) {
        // An unanswered printer counts as a coupon still open.
    }
    // In states N, O, P and V, any backup files left behind are reported to the cashier and then
    // cancelled. In every other state, ConfirmarEReimprimirTransacoesPendentes handles them.
    if (estado == u'N' || estado == u'O' || estado == u'P' || estado == u'V') {
        if (!ArquivosBackup().isEmpty()) {
            m_owner->DoExibeMsg(opmOK, QStringLiteral("Há pelo menos uma transação PENDENTE.\r\nFavor realizar o "
                                                      "DESFAZIMENTO no menu Administrativo -> pedende.\r\nCancelar "
                                                      "o cupom fiscal!"));
            CancelarTransacoesPendentesClass();
        }
        return;
    }
    ConfirmarEReimprimirTransacoesPendentes();
}
