/*
 * Checks the typed range formulas and turns them into SQL text. ValidaFormulaFaixas cleans the
 * text with LimpaListaFaixas, cuts it at ';' and accepts an item only when its sequence of
 * character classes has one of four shapes. The two builders then split the items into single
 * values (no '-') and ranges. faixa turns each range into a comparison and juntaFaixas joins the
 * comparisons.
 */
#include "core/FiltroValores.h"

#include "core/Mensagem.h"
#include "core/RotinasTexto.h"

namespace filtrovalores {

// Digit "n", "-" "t", "?" "c", ";" "p", anything else a blank; one
// character kept of every run of the same class (123-45 gives "ntn").
QString classeItem(const QString &item)
{
    QString classes;
    for (const QChar ch : item) {
        QChar classe = u' ';
        if (ch >= u'0' && ch <= u'9')
            classe = u'n';
        else if (ch == u'-')
            classe = u't';
        else if (ch == u'?')
            classe = u'c';
        else if (ch == u';')
            classe = u'p';
        if (classes.isEmpty() || classes.back() != classe)
            classes += classe;
    }
    return classes;
}

bool itemValido(const QString &item)
{
    const QString classe = classeItem(item);
    // '1.5' gives 'n n' and '?-?' gives 'ctc', so decimals and a range open at both ends are
    // refused.
    return classe == u"n" || classe == u"ntn" || classe == u"ctn" || classe == u"ntc";
}

QString faixa(const QString &coluna, const QString &item)
{
    // Cuts at the first '-': '?-3' gives col<3, '100-?' gives col>100 and '10-20' gives col
    // between 10 and 20.
    const qsizetype traco = item.indexOf(u'-');
    const QString de = item.left(traco);
    const QString ate = item.mid(traco + 1);
    if (de == u"?")
        return coluna + QStringLiteral("<") + ate;
    if (ate == u"?")
        return coluna + QStringLiteral(">") + de;
    return coluna + QStringLiteral(" between ") + de + QStringLiteral(" and ") + ate;
}

// The ranges joined by " or ", each in parentheses once there are two.
QString juntaFaixas(const QString &coluna, const QStringList &itens)
{
    QString faixas;
    for (const QString &item : itens) {
        if (!item.contains(u'-'))
            continue;
        const QString condicao = faixa(coluna, item);
        if (faixas.isEmpty()) {
            faixas = condicao;
            continue;
        }
        // Once wrapped, the text starts with '(' and is not wrapped again: 10-20 then ?-3 gives
        // (col between 10 and 20) or (col<3).
        if (!faixas.startsWith(u'('))
            faixas = QStringLiteral("(") + faixas + QStringLiteral(")");
        faixas += QStringLiteral(" or (") + condicao + QStringLiteral(")");
    }
    return faixas;
}

QString entreParenteses(const QString &texto)
{
    // A joined list such as (a) or (b) already starts with '(' and is returned unchanged.
    return texto.startsWith(u'(') ? texto : QStringLiteral("(") + texto + QStringLiteral(")");
}

QStringList valoresUnicos(const QStringList &itens)
{
    QStringList valores;
    for (const QString &item : itens)
        if (!item.contains(u'-'))
            valores << item;
    return valores;
}

} // namespace filtrovalores

QString LimpaListaFaixas(const QString &texto)
{
    QString limpo = texto;
    limpo.remove(u' ');
    for (const QChar c : {QChar(u'?'), QChar(u'-'), QChar(u';')})
        limpo = RemoveRepetidos(limpo, c);
    return limpo;
}

bool ValidaFormulaFaixas(const QString &texto, QStringList &itens)
{
    QString formula = LimpaListaFaixas(texto);
    if (formula.isEmpty()) {
        Mensagem(QStringLiteral("Informe a fórmula corretamente."), 4);
        return false;
    }
    // The added ';' makes split always leave an empty last piece, which removeLast drops. A text
    // of only ';' leaves one empty item, whose class is empty, so it is refused.
    if (!formula.endsWith(u';'))
        formula += u';';
    itens = formula.split(u';');
    itens.removeLast(); // what follows the final ";"
    for (const QString &item : itens) {
        if (!filtrovalores::itemValido(item)) {
            Mensagem(QStringLiteral("Sintaxe da fórmula incorreta."), 4);
            return false;
        }
    }
    return true;
}

QString MontaFiltroFaixas(const QString &coluna, const QStringList &itens)
{
    using namespace filtrovalores;
    const QStringList valores = valoresUnicos(itens);
    const QString faixas = juntaFaixas(coluna, itens);
    // The 'in' list is left open and each return below closes it: 1;5;10-20 gives ((col in (1,5))
    // or (col between 10 and 20)) followed by a blank.
    const QString unicos =
        valores.isEmpty() ? QString() : coluna + QStringLiteral(" in (") + valores.join(u',');
    if (!unicos.isEmpty() && !faixas.isEmpty())
        return QStringLiteral("((") + unicos + QStringLiteral(")) or ") + entreParenteses(faixas) + QStringLiteral(") ");
    if (!unicos.isEmpty())
        return QStringLiteral("(") + unicos + QStringLiteral(")) ");
    if (!faixas.isEmpty())
        return QStringLiteral("(") + faixas + QStringLiteral(") ");
    return QString();
}

QString FiltroFaixas(const QString &coluna, const QStringList &itens)
{
    using namespace filtrovalores;
    const QStringList valores = valoresUnicos(itens);
    const QString faixas = juntaFaixas(coluna, itens);
    const QString unicos = valores.isEmpty() ? QString() : QStringLiteral(" ") + valores.join(u',');
    if (!unicos.isEmpty() && !faixas.isEmpty())
        return QStringLiteral("(") + unicos + QStringLiteral(" or ") + entreParenteses(faixas) + QStringLiteral(") ");
    if (!unicos.isEmpty())
        return unicos + QStringLiteral(" ");
    // With ranges only, the joined ranges come back exactly as juntaFaixas built them.
    return faixas;
}
