#include "platform/ui/Aparencia.h"

#include <QApplication>
#include <QFontInfo>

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
    if (proporcionais.contains(familia, Qt::CaseInsensitive))
        return familiaFonteTelas();
    if (fixas.contains(familia, Qt::CaseInsensitive))
        return familiaFonteFixa();
    return familia;
}

QString aplicaFonteTelas()
{
    const QFont fonte = fonteTelas();
    QApplication::setFont(fonte);
    const QFontInfo resolvida(QApplication::font());
    if (resolvida.family().compare(fonte.family(), Qt::CaseInsensitive) == 0)
        return QString();
    return QStringLiteral("the screens' font \"%1\" is not installed; the font system gave \"%2\"")
        .arg(fonte.family(), resolvida.family());
}

} // namespace kv
