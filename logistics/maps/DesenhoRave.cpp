/*
 * Draws report lines onto a CanvasRave while keeping the vertical position Y. Each field print
 * first checks the page limit, then sets the font, prints at Y and can move Y down one line
 * height. A page change draws a closing rule, counts the page, starts a new canvas page and runs
 * the header callback, so callers only move Y and never handle page breaks themselves. Free
 * helpers build fixed-width fields, read dataset columns, and turn a comma list of codes into
 * bound values with matching ":n" placeholders.
 */
#include "logistics/maps/DesenhoRave.h"

#include "core/RotinasTexto.h"
#include "platform/report/CanvasRave.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QStringList>

namespace kv {

DesenhoRave::DesenhoRave(CanvasRave &canvas, double limite, double xRegua1, double xRegua2, int tamanho)
    : m_canvas(canvas), m_limite(limite), m_x1(xRegua1), m_x2(xRegua2), m_tamanho(tamanho)
{
}

void DesenhoRave::fonte(int tamanho, bool negrito)
{
    // Name, size, style and colours are all set on every call, so a bold or larger font from the
    // previous field never carries over.
    TFont *f = m_canvas.Font();
    f->SetName(QStringLiteral("Verdana"));
    f->SetSize(tamanho > 0 ? tamanho : m_tamanho);
    f->SetStyle(negrito ? TFontStyles(fsBold) : TFontStyles(0));
    f->SetColor(clBlack);
    m_canvas.Brush()->SetColor(clWhite);
}

void DesenhoRave::TestaPagina()
{
    if (Y >= m_limite)
        NovaPagina();
}

void DesenhoRave::ImprimeCampo(const QString &texto, bool avanca, double x, int tamanho, bool negrito)
{
    // The page check comes before printing, so a line at or past the limit goes to the next page,
    // where the header may already have moved Y.
    TestaPagina();
    fonte(tamanho, negrito);
    m_canvas.PrintLeft(x, Y, texto);
    if (avanca)
        Y += m_canvas.LineHeight();
}

void DesenhoRave::Regua(double x1, double x2)
{
    m_canvas.LarguraCaneta = 2;
    m_canvas.CorCaneta = clBlack;
    m_canvas.MoveTo(x1, Y);
    m_canvas.LineTo(x2, Y);
}

void DesenhoRave::TracaLinha()
{
    Regua(m_x1, m_x2);
    Y += m_canvas.LineHeight();
    if (AposRegua)
        AposRegua();
}

void DesenhoRave::PulaLinha()
{
    Y += m_canvas.LineHeight();
}

void DesenhoRave::NovaPagina()
{
    // The rule is drawn before NewPage, so it closes the old page; TracaLinha also runs AposRegua.
    TracaLinha();
    ++Pagina;
    m_canvas.NewPage();
    if (Cabecalho)
        Cabecalho();
}

QString Campo(const QString &texto, int largura, bool cortar, bool direita)
{
    return Alinha(texto, largura, direita ? QStringLiteral("d") : QStringLiteral("e"), cortar);
}

QString TextoCampo(TDataSet *dados, const char *campo)
{
    return dados->FieldByName(QLatin1String(campo))->AsString();
}

QString MascaraCampo(TDataSet *dados, const char *campo, const char *mascara)
{
    return dados->FieldByName(QLatin1String(campo))->AsDecimal().format(QString::fromLatin1(mascara));
}

QVariantList ListaCodigos(const QString &texto)
{
    QVariantList codigos;
    const QStringList partes = texto.split(u',');
    for (const QString &parte : partes) {
        const QString item = parte.trimmed();
        if (item.isEmpty())
            continue;
        bool ok = false;
        const qlonglong codigo = item.toLongLong(&ok);
        // Example: " 12, ,7 " gives {12, 7}, while "12a" or a 19-digit item raises.
        if (!ok || item.size() > 18)
            throw Exception(QStringLiteral("Código inválido na lista do mapa: \"%1\".").arg(item.left(20)));
        codigos << codigo;
    }
    return codigos;
}

QString Marcadores(const QVariantList &codigos, int primeiro)
{
    // Example: codes {12, 7} with primeiro 1 give ":1,:2".
    if (codigos.isEmpty())
        return QStringLiteral("null");
    QStringList m;
    for (int i = 0; i < codigos.size(); ++i)
        m << u':' + QString::number(primeiro + i);
    return m.join(u',');
}

} // namespace kv
