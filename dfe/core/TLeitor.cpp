/*
 * Reads values from XML text by plain string search, with no parsing. CarregarArquivo puts the
 * file in Arquivo, and ExtrairGrupo cuts a group out of the text of the level above and stores it
 * in Niveis and Grupo. LerCampo and LerAtributo search only Grupo, so a group must be extracted
 * before reading, and each extraction changes what they see. Niveis[0] is refreshed from Arquivo
 * on every extraction, so level 1 comes from the file, level 2 from level 1, and so on up to 10.
 * Values are converted by kind; empty input gives zero, a null date-time or midnight.
 */
#include "dfe/core/TLeitor.h"

#include "dfe/core/CampoXml.h"

#include "platform/util/BaseException.h"
#include "platform/util/Numeros.h"
#include "platform/util/Texto.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

namespace {

// Digits after the point for each decimal kind when FloatIsIntString is set; -1 sends LerCampo on
// to the other kinds.
int ltCasasImplicitas(TRURoFormatoCampo tipo)
{
    switch (tipo) {
    case fcDecimal1: return 1;
    case fcDecimal2: return 2;
    case fcDecimal3: return 3;
    case fcDecimal4: return 4;
    case fcDecimal5: return 5;
    case fcDecimal6: return 6;
    case fcDecimal7: return 7;
    case fcDecimal8: return 8;
    case fcDecimal10: return 10;
    default: return -1;
    }
}

} // namespace

TLeitor::TLeitor()
{
    // Eleven empty entries, so that indexes 0 to 10 used by ExtrairGrupo are always valid.
    for (int i = 0; i <= 10; ++i)
        Niveis.append(QString());
}

bool TLeitor::CarregarArquivo(const QString &CaminhoArquivo)
{
    QFile arquivo(CaminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw kv::BaseException(QStringLiteral("Cannot open file \"%1\". %2").arg(CaminhoArquivo, arquivo.errorString()));
    QString texto = kv::utf8ParaTexto(arquivo.readAll());
    // CR LF and lone CR both become "\n" and a trailing empty line is dropped before rejoining
    // with CR LF, so "a\rb\n" becomes "a\r\nb".
    texto.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    Arquivo = linhas.join(QLatin1StringView("\r\n"));
    // Failure never returns false; it raises instead.
    return true;
}

QString TLeitor::ExtrairGrupo(int nivel, const QString &TAG, const QString &TAGFim, int ocorrencia)
{
    // Clamping keeps Niveis[nivel - 1] and Niveis[nivel] in range: 0 reads from level 0 into 1,
    // and 15 reads from 9 into 10.
    nivel = qBound(1, nivel, 10);
    Niveis[0] = Arquivo;
    const QString fim = TAGFim.isEmpty() ? TAG : TAGFim;
    QString texto = Niveis[nivel - 1];
    // Cleared first, so any early return leaves no current group while Niveis keeps its old
    // entries.
    Grupo.clear();

    const QString fechamento = QStringLiteral("</") + fim + QLatin1Char('>');
    const QString fechamentoNs = QStringLiteral("</") + fim + QLatin1Char(':');
    // Occurrence 3 skips past the first two plain "</fim>" closings; the namespaced form is not
    // used for skipping, and running out gives empty.
    for (int i = 1; i < ocorrencia; ++i) {
        const qsizetype p = texto.indexOf(fechamento);
        if (p < 0)
            return QString();
        texto = texto.mid(p + fechamento.size());
    }

    // The end of the wanted group: its first closing tag.
    const auto posFechamento = [&](const QString &t, qsizetype &tamanho) {
        qsizetype p = t.indexOf(fechamento);
        tamanho = fechamento.size();
        if (p < 0) {
            p = t.indexOf(fechamentoNs);
            tamanho = fechamentoNs.size();
        }
        return p;
    };
    qsizetype tamanho = 0;
    // Cutting after the first closing keeps the opening search below from landing on a later
    // group.
    const qsizetype corte = posFechamento(texto, tamanho);
    if (corte >= 0)
        texto.truncate(corte + tamanho);

    // The opening may be "<TAG>", "<TAG " with attributes, or a tag followed by ":".
    qsizetype inicio = texto.indexOf(QLatin1Char('<') + TAG + QLatin1Char('>'));
    if (inicio < 0)
        inicio = texto.indexOf(QLatin1Char('<') + TAG + QLatin1Char(' '));
    if (inicio < 0)
        inicio = texto.indexOf(QLatin1Char('<') + TAG + QLatin1Char(':'));
    if (inicio < 0)
        return QString();

    QString grupo = texto.mid(inicio);
    const qsizetype fimGrupo = posFechamento(grupo, tamanho);
    if (fimGrupo >= 0)
        grupo.truncate(fimGrupo + tamanho);
    // Only trailing blanks are trimmed; the group keeps its own tags and is stored as level nivel
    // for deeper extractions.
    grupo = kv::apararDireita(grupo);
    Niveis[nivel] = grupo;
    Grupo = grupo;
    return grupo;
}

QVariant TLeitor::LerCampo(TRURoFormatoCampo Tipo, const QString &TAG, const QString &TAGParada)
{
    using namespace kv::campo;
    const QString tag = kv::aparar(TAG).toUpper();
    // Case-insensitive search on the group itself keeps positions valid.
    const auto achar = [this](const QString &t) { return Grupo.indexOf(t, 0, Qt::CaseInsensitive); };
    const QString abertura = QLatin1Char('<') + tag + QLatin1Char('>');

    // With TAGParada the value runs up to that tag's opening; if it is missing, fim equals ini,
    // and skipping the start tag then makes the value empty.
    qsizetype ini = achar(abertura);
    qsizetype fim;
    if (!kv::aparar(TAGParada).isEmpty()) {
        fim = achar(QLatin1Char('<') + kv::aparar(TAGParada).toUpper() + QLatin1Char('>'));
        if (fim < 0)
            fim = ini;
    } else {
        fim = achar(QStringLiteral("</") + tag + QLatin1Char('>'));
    }
    // A plain opening is skipped to reach the value; without one, the closing alone can still
    // locate it.
    if (ini >= 0) {
        ini += abertura.size();
    } else if (fim >= 0) {
        // A start tag with attributes: the value begins after the last ">"
        // before the end.
        const qsizetype gt = fim > 0 ? Grupo.lastIndexOf(QLatin1Char('>'), fim - 1) : -1;
        ini = gt >= 0 ? gt + 1 : -1;
    }
    QString texto;
    // No start, or no end after the start, yields an empty value, which each kind below turns into
    // its empty result.
    if (ini >= 0 && fim >= ini)
        texto = kv::aparar(Grupo.mid(ini, fim - ini));

    const int casas = ltCasasImplicitas(Tipo);
    if (casas >= 0) {
        // An empty decimal is 0.0, and text that cannot be read as a number is also 0.0.
        if (texto.isEmpty())
            return 0.0;
        if (FloatIsIntString) {
            // The point goes before the last casas characters: "1234" as fcDecimal2 becomes
            // "12.34".
            QString digitos = kv::preencherEsquerda(texto, casas);
            digitos.insert(digitos.size() - casas, QLatin1Char('.'));
            texto = digitos;
        }
        return kv::lerNumeroLeniente(texto).value_or(0.0);
    }

    switch (Tipo) {
    case fcTexto:
        return kv::desescaparXml(texto);
    case fcDigitos:
        return texto;
    case fcInteiro:
    case fcInteiro64: {
        // Non-digits are removed before converting, so "1.234" reads as 1234; empty or overflowing
        // digits give 0.
        const QString digitos = kv::somenteDigitos(texto);
        bool ok = false;
        if (Tipo == fcInteiro) {
            const int v = digitos.toInt(&ok);
            return ok ? v : 0;
        }
        const qint64 v = digitos.toLongLong(&ok);
        return QVariant::fromValue<qint64>(ok ? v : 0);
    }
    default:
        break;
    }

    const bool ehData = Tipo == fcData || Tipo == fcDataHora || Tipo == fcDataNumerica || Tipo == fcDataBR ||
                        Tipo == fcDataHoraNumerica || Tipo == fcDataBRNumerica;
    const bool ehHora = Tipo == fcHora || Tipo == fcHoraNumerica;
    // An empty date gives a null QDateTime, and an empty time gives midnight rather than raising.
    if (ehData && texto.isEmpty())
        return QDateTime();
    if (ehHora && texto.isEmpty())
        return QTime(0, 0);

    switch (Tipo) {
    case fcData:
        // Positions are 1-based: "yyyy-mm-dd" puts year at 1, month at 6 and day at 9.
        return QDateTime(dataValida(inteiroNaPosicao(texto, 1, 4), inteiroNaPosicao(texto, 6, 2), inteiroNaPosicao(texto, 9, 2)), QTime(0, 0));
    case fcDataHora: {
        QDate d;
        int h = 12;
        if (texto.contains(QLatin1Char('/'))) {
            // In "dd/mm/yyyy" form the time starts at position 12 after a "T" or blank at 11, and
            // at 11 when nothing separates it.
            d = dataValida(inteiroNaPosicao(texto, 7, 4), inteiroNaPosicao(texto, 4, 2), inteiroNaPosicao(texto, 1, 2));
            const QChar c11 = texto.size() >= 11 ? texto.at(10) : QChar();
            h = (c11 == QLatin1Char('T') || c11 == QLatin1Char(' ')) ? 12 : 11;
        } else {
            d = dataValida(inteiroNaPosicao(texto, 1, 4), inteiroNaPosicao(texto, 6, 2), inteiroNaPosicao(texto, 9, 2));
        }
        // A date without its time part reads as midnight.
        if (texto.size() < h)
            return QDateTime(d, QTime(0, 0));
        // For "yyyy-mm-ddThh:mm:ss" the hour is at 12, the minute at 15 and the seconds from 18; a
        // bare "yyyy-mm-dd" is shorter than 12 and reads as midnight.
        return QDateTime(d, horaValida(inteiroNaPosicao(texto, h, 2), inteiroNaPosicao(texto, h + 3, 2), segundosNaPosicao(texto, h + 6)));
    }
    case fcHora:
        return horaValida(inteiroNaPosicao(texto, 1, 2), inteiroNaPosicao(texto, 4, 2), segundosNaPosicao(texto, 7));
    case fcDataNumerica:
        // The numeric forms are "yyyymmdd", "hhmmss", "yyyymmddhhmmss" and "ddmmyyyy"; fcDataBR is
        // "dd/mm/yyyy".
        return QDateTime(dataValida(inteiroNaPosicao(texto, 1, 4), inteiroNaPosicao(texto, 5, 2), inteiroNaPosicao(texto, 7, 2)), QTime(0, 0));
    case fcHoraNumerica:
        return horaValida(inteiroNaPosicao(texto, 1, 2), inteiroNaPosicao(texto, 3, 2), segundosNaPosicao(texto, 5));
    case fcDataBR:
        return QDateTime(dataValida(inteiroNaPosicao(texto, 7, 4), inteiroNaPosicao(texto, 4, 2), inteiroNaPosicao(texto, 1, 2)), QTime(0, 0));
    case fcDataHoraNumerica:
        return QDateTime(dataValida(inteiroNaPosicao(texto, 1, 4), inteiroNaPosicao(texto, 5, 2), inteiroNaPosicao(texto, 7, 2)),
                         horaValida(inteiroNaPosicao(texto, 9, 2), inteiroNaPosicao(texto, 11, 2), segundosNaPosicao(texto, 13)));
    case fcDataBRNumerica:
        return QDateTime(dataValida(inteiroNaPosicao(texto, 5, 4), inteiroNaPosicao(texto, 3, 2), inteiroNaPosicao(texto, 1, 2)), QTime(0, 0));
    default:
        break;
    }
    // Reached only by kinds not handled above; the message carries the tag and the raw text.
    throw kv::BaseException(QStringLiteral("Tag <") + tag + QStringLiteral("> com conteúdo inválido. ") + texto);
}

QString TLeitor::LerAtributo(const QString &NomeAtributo, const QString &TAG)
{
    const QString nome = kv::aparar(NomeAtributo);
    if (nome.isEmpty())
        return QString();

    const auto procurar = [&](qsizetype de, QString &achado) {
        // A name given with "=" is searched as is; otherwise "name=" is tried first, then "name "
        // for "name = value".
        if (nome.endsWith(QLatin1Char('='))) {
            achado = nome;
            return Grupo.indexOf(nome, de);
        }
        achado = nome + QLatin1Char('=');
        qsizetype p = Grupo.indexOf(achado, de);
        if (p < 0) {
            achado = nome + QLatin1Char(' ');
            p = Grupo.indexOf(achado, de);
        }
        return p;
    };
    QString achado;
    qsizetype pos = procurar(0, achado);
    const qsizetype posTag = TAG.isEmpty() ? -1 : Grupo.indexOf(TAG);
    // A first hit before TAG is replaced by a search from TAG's position, so the attribute is
    // taken from that element.
    if (pos >= 0 && posTag >= 0 && pos < posTag)
        pos = procurar(posTag, achado);
    if (pos < 0)
        return QString();

    const qsizetype depois = pos + achado.size();
    const qsizetype aspas = Grupo.indexOf(QLatin1Char('"'), depois);
    const qsizetype apostrofo = Grupo.indexOf(QLatin1Char('\''), depois);
    qsizetype abre = aspas;
    // Whichever quote comes first after the name opens the value, and the same kind must close it;
    // "a='x\"y'" gives x"y.
    if (abre < 0 || (apostrofo >= 0 && apostrofo < abre))
        abre = apostrofo;
    if (abre < 0)
        return QString();
    const qsizetype fecha = Grupo.indexOf(Grupo.at(abre), abre + 1);
    if (fecha < 0)
        return QString();
    return kv::desescaparXml(Grupo.mid(abre + 1, fecha - abre - 1));
}
