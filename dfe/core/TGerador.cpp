/*
 * Builds XML as plain text, appending to ArquivoFormatoXML. GerarGrupo writes opening and closing
 * group tags and moves the indentation level. GerarCampo formats one value through
 * kv::campo::formatar, records any alert and writes the element, while GerarTexto appends raw
 * text. TagNivel keeps the chain of open groups so that alerts can say where they arose. When
 * LayoutArquivoTXT is set, a parallel text output is also filled: each group copies the layout
 * lines carrying its ID marker, and each later field fills its slot in those lines, so calls must
 * come in document order.
 */
#include "dfe/core/TGerador.h"

#include "dfe/core/CampoXml.h"
#include "platform/util/Texto.h"

#include <QRegularExpression>

namespace {

// Line end written after each element when indenting; tratarTexto folds it to "\n" before applying
// QuebraLinha.
const QString grCrLf = QStringLiteral("\r\n");

// True when the text begins with one of the entries of a "|a|b|" list.
bool grComecaComAlgum(const QString &texto, const QString &lista)
{
    // SkipEmptyParts drops the empty pieces around the outer bars, so "|det|prod|" gives "det" and
    // "prod", and an empty list gives nothing and a false result; matching is by prefix, so "det"
    // also matches "detPag".
    const QStringList entradas = lista.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &e : entradas) {
        if (texto.startsWith(e))
            return true;
    }
    return false;
}

} // namespace

QString TGerador::recuo() const
{
    // Width is size times level, e.g. 3 x 2 = 6 spaces; a zero or negative level gives no indent.
    const int n = Opcoes.TamanhoIdentacao * Opcoes.NivelIdentacao;
    return n > 0 ? QString(n, QLatin1Char(' ')) : QString();
}

void TGerador::GerarGrupo(const QString &TAG, const QString &ID, bool Identar)
{
    // Closing tags arrive as "/name", and the prefix goes after the slash: "/ide" with Prefixo
    // "x:" becomes "/x:ide".
    const bool fechamento = TAG.startsWith(QLatin1Char('/'));
    const QString tag = fechamento ? QLatin1Char('/') + Prefixo + TAG.mid(1) : Prefixo + TAG;

    // The text layout is updated with the prefixed tag; only the attributes after its first blank
    // are used there.
    atualizarTxtGrupo(tag, ID);

    // TagNivel stores the unprefixed tag text with any attributes, so "det nItem=\"1\"" is kept as
    // "<det nItem=\"1\">".
    if (!grComecaComAlgum(TAG, TagsForaDoNivel)) {
        if (!fechamento) {
            TagNivel += QLatin1Char('<') + TAG + QLatin1Char('>');
        } else if (TAG.mid(1, 3) == QLatin1StringView("det")) {
            const qsizetype det = TagNivel.indexOf(QLatin1StringView("<det"));
            if (det >= 0)
                TagNivel.truncate(det);
        } else {
            // Other closings remove the first occurrence of the plain "<name>" text, leaving any
            // later groups in place.
            const QString aberta = QLatin1Char('<') + TAG.mid(1) + QLatin1Char('>');
            const qsizetype p = TagNivel.indexOf(aberta);
            if (p >= 0)
                TagNivel.remove(p, aberta.size());
        }
    }

    // Closings step back before they are written and openings step forward after, so they line up:
    // at level 1, "<ide>" is written at 3 spaces, its fields at 6, and "</ide>" again at 3.
    if (Identar && fechamento)
        --Opcoes.NivelIdentacao;
    // Applies on every matching call, opening or closing, so both tags of such a group are written
    // one level less.
    if (grComecaComAlgum(TAG, TagsSemIdentacao))
        --Opcoes.NivelIdentacao;

    if (Opcoes.IdentarXML)
        ArquivoFormatoXML += recuo() + QLatin1Char('<') + tag + QLatin1Char('>') + grCrLf;
    else
        ArquivoFormatoXML += QLatin1Char('<') + tag + QLatin1Char('>');

    if (Identar && !fechamento)
        ++Opcoes.NivelIdentacao;
}

void TGerador::GerarCampo(TRURoFormatoCampo Tipo, const QString &ID, const QString &TAG, int min, int max,
                          int ocorrencias, const QVariant &valor, const QString &Descricao, bool ParseTextoXML,
                          const QString &Atributo)
{
    using namespace kv::campo;
    // A negative count skips the field entirely: no alert and no output.
    if (ocorrencias < 0)
        return;
    const QString id = kv::aparar(ID);
    const QString nomeTag = kv::aparar(TAG);
    const QString tag = Prefixo + nomeTag;
    const QString atributo = kv::aparar(Atributo);

    // The result carries the text plus the vazio and conteudoInvalido flags that decide the alerts
    // and what is written below.
    const Campo campo = formatar(Tipo, valor, min, max, ocorrencias, Opcoes.SuprimirDecimais, Opcoes.DecimalChar,
                                 Escritor::Gerador);
    if (campo.conteudoInvalido)
        RegistrarAlerta(id, nomeTag, Descricao, QStringLiteral("Conteúdo inválido"));
    // The message may be empty, and RegistrarAlerta drops blank alerts, so a valid field adds
    // nothing here.
    RegistrarAlerta(id, nomeTag, Descricao, mensagem(campo, ocorrencias, valor));

    // Validation mode gathers alerts only; neither the XML nor the text output is touched.
    if (Opcoes.SomenteValidar)
        return;

    // The text slot is filled, with an empty value for an empty field, even when the XML below
    // omits the element.
    atualizarTxtCampo(nomeTag, campo.vazio ? QString() : campo.texto);

    const QString espacoAtributo = atributo.isEmpty() ? QString() : QLatin1Char(' ') + atributo;
    if (campo.vazio) {
        // Empty fields are written only when the count is 1; a count of 0 leaves them out.
        if (ocorrencias != 1)
            return;
        if (Opcoes.IdentarXML) {
            ArquivoFormatoXML += recuo() +
                                 (Opcoes.TagVaziaNoFormatoResumido
                                      ? QLatin1Char('<') + tag + QStringLiteral("/>")
                                      : QLatin1Char('<') + tag + QStringLiteral("></") + tag + QLatin1Char('>')) +
                                 grCrLf;
        } else {
            ArquivoFormatoXML += Opcoes.TagVaziaNoFormatoResumido
                                     ? QLatin1Char('<') + tag + espacoAtributo + QStringLiteral("/>")
                                     : QLatin1Char('<') + tag + espacoAtributo + QStringLiteral("></") + tag +
                                           QLatin1Char('>');
        }
        return;
    }

    // Only with ParseTextoXML is the value escaped and cleaned; otherwise formatar's text goes in
    // as it is.
    const QString conteudo = ParseTextoXML ? tratarTexto(campo.texto) : campo.texto;
    const QString elemento =
        QLatin1Char('<') + tag + espacoAtributo + QLatin1Char('>') + conteudo + QStringLiteral("</") + tag + QLatin1Char('>');
    if (Opcoes.IdentarXML)
        ArquivoFormatoXML += recuo() + elemento + grCrLf;
    else
        ArquivoFormatoXML += elemento;
}

void TGerador::GerarTexto(const QString &Texto)
{
    ArquivoFormatoXML += Texto;
}

void TGerador::RegistrarAlerta(const QString &ID, const QString &TAG, const QString &Descricao,
                               const QString &Alerta)
{
    if (kv::aparar(Alerta).isEmpty())
        return;
    ListaDeAlertas.append(kv::campo::formatarAlerta(Opcoes.FormatoAlerta, ID, TAG, Descricao, Alerta, &TagNivel));
}

QString TGerador::tratarTexto(const QString &texto) const
{
    QString r = texto;
    // Accents are removed before escaping and spaces are reduced after it; the result is always
    // trimmed at both ends.
    if (Opcoes.RetirarAcentos)
        r = kv::semAcentosAscii(r);
    r = kv::escaparXml(r);
    if (Opcoes.RetirarEspacos)
        r = kv::reduzirEspacos(r);
    // Line ends are normalised only when something non-blank remains, first CR LF and lone CR to
    // "\n".
    if (!kv::aparar(r).isEmpty()) {
        r.replace(grCrLf, QStringLiteral("\n"));
        r.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // With the default empty QuebraLinha each "\n" is removed, so "a\r\nb" becomes "ab".
        if (Opcoes.QuebraLinha != QLatin1StringView("\n"))
            r.replace(QLatin1Char('\n'), Opcoes.QuebraLinha);
    }
    return kv::aparar(r);
}

// The parallel text layout: layout lines carry "<ID>" markers and "|TAG¨"
// slots that the fields fill in.
void TGerador::atualizarTxtGrupo(const QString &tag, const QString &id)
{
    // IDNivel changes only when a layout is set, so fields always fill the lines of the last group
    // that had one.
    if (LayoutArquivoTXT.isEmpty())
        return;
    IDNivel = id.toUpper();
    const QString marca = QLatin1Char('<') + IDNivel + QLatin1Char('>');
    // Every layout line carrying "<ID>" is appended again each time the group opens, with CR as
    // the line separator.
    for (const QString &linha : LayoutArquivoTXT) {
        if (linha.contains(marca))
            ArquivoFormatoTXT += linha + QLatin1Char('\r');
    }
    // Name="value" pairs after the first blank each fill the slot of their name: `det nItem="1"`
    // fills the NITEM slot with 1.
    static const QRegularExpression atributoRe(QStringLiteral("([A-Za-z_][\\w:.-]*)\\s*=\\s*\"([^\"]*)\""));
    const qsizetype branco = tag.indexOf(QLatin1Char(' '));
    if (branco < 0)
        return;
    auto it = atributoRe.globalMatch(tag.mid(branco + 1));
    while (it.hasNext()) {
        const auto m = it.next();
        atualizarTxtCampo(m.captured(1), m.captured(2));
    }
}

void TGerador::atualizarTxtCampo(const QString &tag, const QString &conteudo)
{
    if (LayoutArquivoTXT.isEmpty())
        return;
    const QString marca = QLatin1Char('<') + IDNivel + QLatin1Char('>');
    // A slot is "|TAG" followed by U+00A8 (¨); filling it consumes the mark, so "|A¨|B¨" with A =
    // 5 becomes "|5|B¨".
    const QString vaga = QLatin1Char('|') + tag.toUpper() + QChar(0x00A8);
    // The output is split on CR and joined back, so each line is handled apart; only the first
    // open slot per line is filled, and that happens in every line holding the current marker,
    // earlier copies included.
    QStringList linhas = ArquivoFormatoTXT.split(QLatin1Char('\r'));
    for (QString &linha : linhas) {
        if (!linha.contains(marca))
            continue;
        const qsizetype p = linha.indexOf(vaga);
        if (p >= 0)
            linha.replace(p, vaga.size(), QLatin1Char('|') + conteudo);
    }
    ArquivoFormatoTXT = linhas.join(QLatin1Char('\r'));
}
