#include "platform/ui/LimiteDigitacao.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace kv {
namespace {

// Swallows a printable keystroke when the text it would leave behind is longer than the limit.
// Keys with Ctrl or Alt, and keys that give no printable text, always pass.
class FiltroDigitacao : public QObject
{
public:
    FiltroDigitacao(QLineEdit *edit, int limite) : QObject(edit), m_edit(edit), m_limite(limite) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *tecla = static_cast<QKeyEvent *>(event);
        const QString texto = tecla->text();
        if (texto.isEmpty() || !texto.at(0).isPrint()
            || (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // What stays of the text once the typed characters replace the
        // selection.
        const qsizetype depois = m_edit->text().size() - m_edit->selectedText().size() + texto.size();
        // With a limit of 5, a text of "1234" with "23" selected and "9" typed gives 4 - 2 + 1 =
        // 3, so the key is let through.
        return depois > m_limite;
    }

private:
    QLineEdit *m_edit;
    int m_limite;
};

} // namespace

void LimitaDigitacao(QLineEdit *edit, int limite)
{
    // Sets the edit's own limit to 32767, Qt's default, so a text the program puts in is not cut.
    edit->setMaxLength(32767);
    edit->installEventFilter(new FiltroDigitacao(edit, limite));
}

} // namespace kv
