#pragma once
// Colours and fonts as the screens name them.
//
// A colour is kept as the original platform wrote it: $BBGGRR, blue in the
// high byte and red in the low one, so $C08000 is red 0, green 128, blue 192.
// Values with the high byte $FF are system colours (the button face, the
// window background...), resolved to fixed values so screens look the same
// on every desktop theme.

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QWidget;

using TColor = qint32;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor clSystemColor = TColor(0xFF000000);
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// A set of TFontStyle bits; 0 is the regular font.
using TFontStyles = int;

namespace kv {

QColor toQColor(TColor color);
// The $BBGGRR value of an opaque colour.
TColor fromQColor(const QColor &color);

} // namespace kv

// The font of a control or grid column: colour and style are what the screens
// change. Changing a property applies it at once to the widget it belongs to.
class TFont
{
public:
    TFont() = default;
    TFont(const TFont &) = delete;
    TFont &operator=(const TFont &) = delete;

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);
    // Family name and point size; empty and 0 mean the application's font.
    QString Name() const { return m_name; }
    void SetName(const QString &name);
    int Size() const { return m_size; }
    void SetSize(int points);
    // Copies every property of another font.
    void Assign(const TFont &other);

    // The Qt font for a base font (the widget's own, or the application's).
    QFont toQFont(const QFont &base) const;

    // Called after every change; the owner applies the font there.
    std::function<void()> OnChange;

private:
    void changed();

    TColor m_color = clWindowText;
    TFontStyles m_style = 0;
    QString m_name;
    int m_size = 0;
};

class QPainter;
class QRect;

class TBrush
{
public:
    TColor Color() const { return m_color; }
    void SetColor(TColor color) { m_color = color; }

private:
    TColor m_color = clWhite;
};

// Drawing on a control while it paints (a grid's cell-drawing event).
class TCanvas
{
public:
    explicit TCanvas(QPainter *painter) : m_painter(painter) {}
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    TBrush *Brush() { return &m_brush; }
    TFont *Font() { return &m_font; }
    QPainter *Painter() const { return m_painter; }

    void FillRect(const QRect &rect);
    // The text with its top left corner at (x, y).
    void TextOut(int x, int y, const QString &text);
    int TextWidth(const QString &text) const;
    int TextHeight(const QString &text) const;

private:
    QFont qfont() const;

    QPainter *m_painter;
    TBrush m_brush;
    TFont m_font;
};
