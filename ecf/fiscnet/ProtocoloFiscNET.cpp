// The FiscNET frame: building a command with its typed parameters, parsing
// an answer into its return code and named values, sending one command and
// judging the answer, and the register readings every other operation uses.

#include "ecf/fiscnet/TRURoECFFiscNET.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "platform/device/TRURoDevice.h"

#include <QRegularExpression>

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool inteiro(const QString &texto, int *valor)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (ok)
        *valor = n;
    return ok;
}

// "\x" + two hexadecimal digits back to the byte it stands for.
QString desfazEscapes(const QString &texto)
{
    static const QRegularExpression escape(QStringLiteral("\\\\x([0-9A-Fa-f]{2})"));
    QString r;
    qsizetype de = 0;
    auto it = escape.globalMatch(texto);
    while (it.hasNext()) {
        const auto m = it.next();
        r += texto.mid(de, m.capturedStart() - de);
        r += QChar(char16_t(m.captured(1).toUInt(nullptr, 16)));
        de = m.capturedEnd();
    }
    return r + texto.mid(de);
}

// The end of the first whole answer at the start of `texto`: the closing
// brace outside quoted values (a quoted value may hold a brace or a ";"; a
// quote inside it comes escaped), after the three ";" of sequence, return
// code, values and length. -1 while it is not whole.
qsizetype fimDaPrimeiraResposta(const QString &texto)
{
    if (!texto.startsWith(u'{'))
        return -1;
    bool entreAspas = false;
    int separadores = 0;
    for (qsizetype i = 1; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u'\\')
            ++i;
        else if (c == u'"')
            entreAspas = !entreAspas;
        else if (entreAspas)
            continue;
        else if (c == u';')
            ++separadores;
        else if (c == u'}')
            return separadores >= 3 ? i : -1;
    }
    return -1;
}

// The sequence an answer carries, when it carries a number there.
bool sequenciaDaResposta(const QString &resposta, int *seq)
{
    const qsizetype p = resposta.indexOf(u';');
    return p > 1 && inteiro(resposta.mid(1, p - 1), seq);
}

QString erroSequencia(int recebida, int esperada)
{
    return QStringLiteral("Resposta do ECF inválida") + CRLF
           + QStringLiteral("Num.Identificação %1 não é o do comando enviado (%2)").arg(recebida).arg(esperada);
}

} // namespace

// ---- Command ----
void TRURoECFFiscNETComando::SetComando(const QString &nome)
{
    m_comando = nome.trimmed();
    Seq = Seq >= 250 ? 1 : quint8(Seq + 1);
    TimeOut = 0;
    Params.clear();
}

void TRURoECFFiscNETComando::AdicionaParamTexto(const QString &nome, const QString &texto)
{
    if (texto.isEmpty())
        return;
    QString v = texto;
    v.replace(u'\\', QStringLiteral("\\\\"));
    v.replace(u'"', QStringLiteral("\\\""));
    // A "\x" the caller wrote is an escape already.
    v.replace(QStringLiteral("\\\\x"), QStringLiteral("\\x"));
    // Bytes as the printer's code page has them (the component encoded the
    // text): control bytes and the upper half go as escapes, so the frame
    // is plain ASCII.
    const QByteArray bytes = v.toLatin1();
    QString e;
    e.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = quint8(c);
        if (b < 0x20 || b >= 0x80)
            e += QStringLiteral("\\x") + QString::number(b, 16).toUpper().rightJustified(2, u'0');
        else
            e += QChar(char16_t(b));
    }
    while (e.endsWith(u' '))
        e.chop(1);
    Params << nome + QStringLiteral("=\"") + e + u'"';
}

void TRURoECFFiscNETComando::AdicionaParamValor(const QString &nome, const kv::Decimal &valor)
{
    Params << nome + u'=' + valor.round(4).toString().replace(u'.', u',');
}

void TRURoECFFiscNETComando::AdicionaParamInteiro(const QString &nome, qint64 valor)
{
    Params << nome + u'=' + QString::number(valor);
}

void TRURoECFFiscNETComando::AdicionaParamLogico(const QString &nome, bool valor)
{
    Params << nome + u'=' + (valor ? u't' : u'f');
}

void TRURoECFFiscNETComando::AdicionaParamDataHora(const QString &nome, QChar tipo, const QDateTime &valor)
{
    const QString texto = tipo == u'H' || tipo == u'T' ? valor.time().toString(QStringLiteral("hh:mm:ss"))
                                                       : valor.date().toString(QStringLiteral("dd/MM/yyyy"));
    Params << nome + QStringLiteral("=#") + texto + u'#';
}

QString TRURoECFFiscNETComando::TextoEnvio() const
{
    QString t = u'{' + QString::number(Seq) + u';' + m_comando + u';';
    for (const QString &p : Params)
        t += p.trimmed() + u' ';
    t = t.trimmed();
    return t + u';' + QString::number(t.size()) + u'}';
}

// ---- Answer ----
void TRURoECFFiscNETResposta::SetResposta(const QString &resposta)
{
    Params.clear();
    Seq = 0;
    CodRetorno = 0;
    TamanhoResposta = 0;
    m_resposta = resposta;
    if (resposta.isEmpty())
        return;

    QString d = resposta.mid(1, resposta.size() - 2);
    qsizetype p = d.lastIndexOf(u';');
    if (p >= 0) {
        int n = 0;
        TamanhoResposta = inteiro(d.mid(p + 1), &n) ? n : 0;
        d = d.left(p);
    }

    p = d.indexOf(u';');
    int n = 0;
    if (!inteiro(p < 0 ? QString() : d.left(p), &n))
        throw ERURoECFErro(QStringLiteral("Num.Identificação inválido"));
    Seq = quint8(n);
    d = d.mid(p + 1);

    p = d.indexOf(u';');
    if (!inteiro(p < 0 ? QString() : d.left(p), &n))
        throw ERURoECFErro(QStringLiteral("Cod.Retorno inválido"));
    CodRetorno = n;
    d = d.mid(p + 1).trimmed();

    d.replace(QStringLiteral("\\\""), QStringLiteral("\\x22"));
    while (d.contains(u'=')) {
        const qsizetype igual = d.indexOf(u'=');
        const QChar c = igual + 1 < d.size() ? d.at(igual + 1) : QChar();
        const bool delimitado = c == u'"' || c == u'#';
        qsizetype fim = delimitado ? d.indexOf(c, igual + 2) : d.indexOf(u' ');
        if (fim < 0)
            fim = d.size() - 1;
        QString entrada = d.left(fim + 1).trimmed();
        d = d.mid(fim + 1).trimmed();
        if (delimitado) {
            entrada.remove(igual + 1, 1);
            entrada.chop(1);
            entrada = desfazEscapes(entrada);
        }
        Params << entrada;
    }
}

QString TRURoECFFiscNETResposta::Valor(const QString &nome) const
{
    for (const QString &p : Params) {
        const qsizetype igual = p.indexOf(u'=');
        if (igual >= 0 && p.left(igual).compare(nome, Qt::CaseInsensitive) == 0)
            return p.mid(igual + 1);
    }
    return QString();
}

// ---- Sending ----
void TRURoECFFiscNET::AtribuiComandoTexto(const QString &texto)
{
    const qsizetype p = texto.indexOf(u';');
    m_comando->SetComando(p < 0 ? texto : texto.left(p));
    if (p < 0)
        return;
    QStringList linhas = texto.mid(p + 1).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    m_comando->Params = linhas;
}

QString TRURoECFFiscNET::EnviaComando_ECF(const QString &cmd)
{
    if (!cmd.isEmpty())
        AtribuiComandoTexto(cmd);
    const QString frame = m_comando->TextoEnvio();
    m_resposta->SetResposta(QString());

    const int salvo = TimeOut();
    struct Volta {
        TRURoECFFiscNET *ecf;
        int salvo;
        ~Volta() { ecf->SetTimeOut(salvo); }
    } volta{this, salvo};
    SetTimeOut(std::max(m_comando->TimeOut, salvo));
    if (Device())
        Device()->Limpar();
    m_seqDescartada = -1;
    m_bytesDescartados = 0;
    QString erro;
    try {
        TransmiteEAguarda(frame);
    } catch (const ERURoECFTimeOut &) {
        // Only answers of other commands came in the time allowed: this
        // command's own is missing.
        if (m_seqDescartada < 0)
            throw;
        erro = erroSequencia(m_seqDescartada, m_comando->Seq);
    }

    if (erro.isEmpty()) {
        try {
            m_resposta->SetResposta(RespostaComando);
            if (m_resposta->Seq != m_comando->Seq) {
                // Another command's answer says nothing of this one.
                erro = erroSequencia(m_resposta->Seq, m_comando->Seq);
                m_resposta->SetResposta(QString());
            } else if (m_resposta->CodRetorno > 0) {
                erro = QStringLiteral("Erro: ") + QString::number(m_resposta->CodRetorno) + QStringLiteral(" - ")
                       + m_resposta->Valor(QStringLiteral("NomeErro")) + u'\n'
                       + m_resposta->Valor(QStringLiteral("Circunstancia"));
            }
        } catch (const std::exception &e) {
            erro = QStringLiteral("Resposta do ECF inválida") + CRLF + MensagemDeECF(e);
        }
    }
    if (erro.isEmpty()) {
        dormir(IntervaloAposComando);
        return QString();
    }
    const QString mensagem = QStringLiteral("Erro retornado pela Impressora: ") + ModeloStr() + CRLF + CRLF + erro;
    const int cod = m_resposta->CodRetorno;
    if (cod == 7003 || cod == 7004 || cod == 15011) {
        GravaLog(mensagem);
        DoOnErrorSemPapel();
        return QString();
    }
    throw ERURoECFSemResposta(mensagem);
}

bool TRURoECFFiscNET::VerificaFimLeitura(QString &retorno, QDateTime &)
{
    // Whatever comes before an answer's "{" (a stray byte, the tail of an
    // answer given up on) and a late answer of an earlier command are
    // dropped, and the wait goes on for this command's own under the same
    // time-out; what is dropped still counts against the bound on an
    // answer's size. The answer handed on is exactly the first whole one.
    for (;;) {
        const qsizetype inicio = retorno.indexOf(u'{');
        const qsizetype ruido = inicio < 0 ? retorno.size() : inicio;
        if (ruido > 0) {
            GravaLog(QStringLiteral("   Bytes fora de uma resposta descartados: ") + retorno.left(ruido), true);
            descarta(ruido);
            retorno.remove(0, ruido);
        }
        const qsizetype fim = fimDaPrimeiraResposta(retorno);
        if (fim < 0)
            return false;
        int seq = 0;
        if (!sequenciaDaResposta(retorno.left(fim + 1), &seq) || seq == m_comando->Seq) {
            retorno.truncate(fim + 1);
            return true;
        }
        GravaLog(QStringLiteral("   Resposta de outro comando descartada: ") + retorno.left(fim + 1));
        m_seqDescartada = seq;
        descarta(fim + 1);
        retorno.remove(0, fim + 1);
    }
}

void TRURoECFFiscNET::descarta(qsizetype bytes)
{
    m_bytesDescartados += bytes;
    if (m_bytesDescartados > TamanhoMaximoResposta)
        throw ERURoECFErro(QStringLiteral("Resposta da Impressora %1 excede o tamanho máximo de %2 bytes")
                               .arg(ModeloStr())
                               .arg(TamanhoMaximoResposta));
}

int TRURoECFFiscNET::LeInteiro(const QString &nome)
{
    m_comando->SetComando(QStringLiteral("LeInteiro"));
    m_comando->AdicionaParamTexto(QStringLiteral("NomeInteiro"), nome);
    EnviaComando(QString());
    int n = 0;
    return inteiro(m_resposta->Valor(QStringLiteral("ValorInteiro")), &n) ? n : 0;
}

kv::Decimal TRURoECFFiscNET::LeMoeda(const QString &nome)
{
    m_comando->SetComando(QStringLiteral("LeMoeda"));
    m_comando->AdicionaParamTexto(QStringLiteral("NomeDadoMonetario"), nome);
    EnviaComando(QString());
    QString v = m_resposta->Valor(QStringLiteral("ValorMoeda"));
    v.remove(u'.');
    v.replace(u',', u'.');
    kv::Decimal d;
    return kv::Decimal::tryParse(v.trimmed(), &d) ? d : kv::Decimal();
}

QString TRURoECFFiscNET::LeTexto(const QString &nome)
{
    m_comando->SetComando(QStringLiteral("LeTexto"));
    m_comando->AdicionaParamTexto(QStringLiteral("NomeTexto"), nome);
    EnviaComando(QString());
    return m_resposta->Valor(QStringLiteral("ValorTexto"));
}

bool TRURoECFFiscNET::LeIndicador(const QString &nome)
{
    m_comando->SetComando(QStringLiteral("LeIndicador"));
    m_comando->AdicionaParamTexto(QStringLiteral("NomeIndicador"), nome);
    EnviaComando(QString());
    return m_resposta->Valor(QStringLiteral("ValorNumericoIndicador")) == u"1";
}
