/*
 * Provides the screens' font families and their 8-point font, maps font family names used in the
 * design onto those families, and installs a Fusion-based style with a few fixed measures.
 * aplicaAparenciaTelas sets the style and font application-wide. It then asks QFontInfo which
 * family was actually matched, and returns an empty text when that is the requested family, or a
 * description of the substitute when it is not. familiaEquivalente works alone and does not depend
 * on the style being installed.
 */
#include "platform/ui/Aparencia.h"

#include <QApplication>
#include <QFontInfo>
#include <QProxyStyle>
#include <QStyleFactory>

namespace kv {

QString familiaFonteTelas()
{
    return QStringLiteral("DejaVu Sans Condensed");
}

QString familiaFonteFixa()
{
    return QStringLiteral("DejaVu Sans Mono");
}

QFont fonteTelas()
{
    QFont fonte(familiaFonteTelas());
    fonte.setPointSize(8);
    fonte.setStyleHint(QFont::SansSerif);
    return fonte;
}

QString familiaEquivalente(const QString &familia)
{
    static const QStringList proporcionais{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                                           QStringLiteral("Tahoma"),        QStringLiteral("Arial"),
                                           QStringLiteral("Verdana"),       QStringLiteral("Segoe UI")};
    static const QStringList fixas{QStringLiteral("Courier New"), QStringLiteral("Courier"),
                                   QStringLiteral("Lucida Console"), QStringLiteral("Consolas")};
    // Families are compared without regard to case. A family in neither list, empty included, is
    // returned unchanged.
    if (proporcionais.contains(familia, Qt::CaseInsensitive))
        return familiaFonteTelas();
    if (fixas.contains(familia, Qt::CaseInsensitive))
        return familiaFonteFixa();
    return familia;
}

namespace aparencia {

// Fusion with the measures of the desktop the screens were drawn on, where
// they differ enough to push a caption out of its box: the tabs' height,
// the size of the check and radio marks and the gap to their text.
class EstiloTelas : public QProxyStyle
{
public:
    EstiloTelas() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    // Fixed pixel values for the tabs' vertical space, the check and radio mark sizes and the gap
    // to their label; every other measure comes from Fusion.
    int pixelMetric(PixelMetric metrica, const QStyleOption *opcao, const QWidget *widget) const override
    {
        switch (metrica) {
        case PM_TabBarTabVSpace: return 6;
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight: return 13;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing: return 4;
        default: return QProxyStyle::pixelMetric(metrica, opcao, widget);
        }
    }
};

} // namespace aparencia

QString aplicaAparenciaTelas()
{
    // QApplication takes ownership of the style object.
    QApplication::setStyle(new aparencia::EstiloTelas);
    const QFont fonte = fonteTelas();
    QApplication::setFont(fonte);
    const QFontInfo resolvida(QApplication::font());
    // QFontInfo gives the family the font system actually matched, which differs from the
    // requested one when that family is missing.
    if (resolvida.family().compare(fonte.family(), Qt::CaseInsensitive) == 0)
        return QString();
    return QStringLiteral("the screens' font \"%1\" is not installed; the font system gave \"%2\"")
        .arg(fonte.family(), resolvida.family());
}

} // namespace kv
