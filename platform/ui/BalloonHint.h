#pragma once
// A tooltip in the shape of a balloon: a title beside the information icon
// and a body below it, white with black text, shown over the control while
// the pointer rests on it.

#include <QObject>
#include <QString>

class QWidget;

namespace kv {

class BalloonHint : public QObject
{
    Q_OBJECT
public:
    // The balloon of the control, made (owned by the control) when it has none.
    static BalloonHint *attach(QWidget *control, const QString &title, const QString &body);
    // The balloon of the control, null when it has none.
    static BalloonHint *of(const QWidget *control);

    QString title() const { return m_title; }
    QString body() const { return m_body; }
    // The balloon's text as shown: the title line, then the body.
    QString html() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit BalloonHint(QWidget *control);

    QString m_title;
    QString m_body;
};

} // namespace kv
