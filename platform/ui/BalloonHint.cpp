/*
 * Attaches to a control a child QObject that filters the control's events, found again later by
 * its fixed object name. On a tooltip event it sets a white tooltip palette with black text and
 * shows the escaped title and body as HTML, centred under the control. It consumes the event, so
 * the control's ordinary tooltip does not appear. attach reuses an existing balloon and only
 * replaces its texts.
 */
#include "platform/ui/BalloonHint.h"

#include <QEvent>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

namespace kv {

BalloonHint::BalloonHint(QWidget *control) : QObject(control)
{
    setObjectName(QStringLiteral("kvBalloonHint"));
    control->installEventFilter(this);
}

BalloonHint *BalloonHint::attach(QWidget *control, const QString &title, const QString &body)
{
    // One balloon per control, however often the screen asks for it.
    BalloonHint *b = of(control);
    if (!b)
        b = new BalloonHint(control);
    b->m_title = title;
    b->m_body = body;
    return b;
}

BalloonHint *BalloonHint::of(const QWidget *control)
{
    // Searches only the control's direct children, by the name the constructor sets.
    return control->findChild<BalloonHint *>(QStringLiteral("kvBalloonHint"), Qt::FindDirectChildrenOnly);
}

QString BalloonHint::html() const
{
    // The text is escaped before the line breaks become <br>, so the inserted tags survive. CRLF
    // is replaced first so no stray carriage return is left.
    QString body = m_body.toHtmlEscaped();
    body.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    body.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<table><tr><td>&#x2139;&nbsp;</td><td><b>%1</b></td></tr></table>%2")
        .arg(m_title.toHtmlEscaped(), body);
}

bool BalloonHint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto *control = static_cast<QWidget *>(watched);
    QPalette p = QToolTip::palette();
    p.setColor(QPalette::ToolTipBase, Qt::white);
    p.setColor(QPalette::ToolTipText, Qt::black);
    // This changes the palette used by every tooltip in the application.
    QToolTip::setPalette(p);
    // Centred under the control, as a balloon points at it.
    const QPoint at = control->mapToGlobal(QPoint(control->width() / 2, control->height()));
    // Passing the control's rect hides the text once the pointer leaves the control.
    QToolTip::showText(at, html(), control, control->rect());
    return true;
}

} // namespace kv
