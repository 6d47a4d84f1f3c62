/*
 * Converts the screens' $BBGGRR colours into Qt colours and back, and turns TFont's settings into
 * a QFont. The font setters all end in changed(), which hands the change to OnChange so the owner
 * can apply it. TCanvas paints through a painter it is given, using its own brush and font, which
 * start at their defaults.
 */
#include "platform/ui/Graphics.h"

#include "platform/ui/Aparencia.h"

#include <QFontMetrics>
#include <QPainter>

namespace kv {

QColor toQColor(TColor color)
{
    // Only a value whose whole high byte is $FF counts as a system colour. A system colour that is
    // not listed below comes out black.
    if ((color & clSystemColor) == clSystemColor) {
        // The classic desktop's values, fixed so no theme changes a screen.
        switch (color) {
        case clWindow: return QColor(255, 255, 255);
        case clWindowText: return QColor(0, 0, 0);
        case clHighlight: return QColor(0, 120, 215);
        case clHighlightText: return QColor(255, 255, 255);
        case clBtnFace: return QColor(240, 240, 240);
        case clGrayText: return QColor(109, 109, 109);
        case clBtnText: return QColor(0, 0, 0);
        case clInfoText: return QColor(0, 0, 0);
        case clInfoBk: return QColor(255, 255, 225);
        default: return QColor(0, 0, 0);
        }
    }
    // The low byte is red, so clTeal ($808000) gives red 0, green 128, blue 128.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor fromQColor(const QColor &color)
{
    // Alpha is dropped and the high byte stays 0, so the result is never read as a system colour.
    return TColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

} // namespace kv

void TFont::SetColor(TColor color)
{
    m_color = color;
    changed();
}

void TFont::SetStyle(TFontStyles style)
{
    m_style = style;
    changed();
}

void TFont::SetName(const QString &name)
{
    m_name = name;
    changed();
}

void TFont::SetSize(int points)
{
    m_size = points;
    changed();
}

void TFont::Assign(const TFont &other)
{
    m_color = other.m_color;
    m_style = other.m_style;
    m_name = other.m_name;
    m_size = other.m_size;
    // One notification for the whole copy, not one per property.
    changed();
}

QFont TFont::toQFont(const QFont &base) const
{
    QFont f = base;
    // An empty name and a zero size keep the base font's family and size. The four style bits are
    // always set, so a bold base font turns regular when fsBold is clear.
    if (!m_name.isEmpty())
        f.setFamily(kv::familiaEquivalente(m_name));
    if (m_size > 0)
        f.setPointSize(m_size);
    f.setBold(m_style & fsBold);
    f.setItalic(m_style & fsItalic);
    f.setUnderline(m_style & fsUnderline);
    f.setStrikeOut(m_style & fsStrikeOut);
    return f;
}

void TFont::changed()
{
    if (OnChange)
        OnChange();
}

// --- TCanvas

QFont TCanvas::qfont() const
{
    return m_font.toQFont(m_painter->font());
}

void TCanvas::FillRect(const QRect &rect)
{
    m_painter->fillRect(rect, kv::toQColor(m_brush.Color()));
}

void TCanvas::TextOut(int x, int y, const QString &text)
{
    const QFont f = qfont();
    m_painter->save();
    m_painter->setFont(f);
    m_painter->setPen(kv::toQColor(m_font.Color()));
    // drawText places the baseline at y, so adding the ascent makes (x, y) the top left corner of
    // the text.
    m_painter->drawText(x, y + QFontMetrics(f).ascent(), text);
    m_painter->restore();
}

int TCanvas::TextWidth(const QString &text) const
{
    return QFontMetrics(qfont()).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString &) const
{
    // The text is ignored, because every line of a font is the same height.
    return QFontMetrics(qfont()).height();
}
