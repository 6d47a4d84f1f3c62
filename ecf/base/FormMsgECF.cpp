/*
 * Builds the wait form a driver shows while a printer procedure runs. CriaFormMsgPadrao picks a
 * form with no window when there is no widget application, the platform is offscreen or minimal,
 * or no window is showing. Otherwise it picks a frameless always-on-top dialog, coloured and
 * styled by the owning component. Executa runs the procedure with that dialog up, modal or not,
 * and lets it close only once the procedure returns. Desenha repaints the one-line message and
 * sizes the dialog to fit it, and key presses go to the callback given to Executa.
 */
#include "ecf/base/FormMsgECF.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

// Nothing to show: the procedure runs at once.
class FormMsgSemTela : public TRURoECFFormMsg
{
public:
    void Executa(bool, const std::function<void()> &procedimento, const std::function<void(QChar)> &) override
    {
        procedimento();
    }
    bool Visivel() const override { return false; }
    void Desenha(const QString &) override {}
    void Encolhe() override {}
};

// The active window first, else the first visible top-level widget. It is null when none is
// showing, which makes CriaFormMsgPadrao choose the windowless form.
QWidget *formPrincipal()
{
    if (QWidget *w = QApplication::activeWindow())
        return w;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return w;
    return nullptr;
}

class FormMsgTela : public QDialog, public TRURoECFFormMsg
{
public:
    FormMsgTela(const QColor &cor, const QFont &fonte)
        : QDialog(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
        , m_cor(cor)
    {
        setFont(fonte);
        resize(0, 0);
    }

    void Executa(bool modal, const std::function<void()> &procedimento,
                 const std::function<void(QChar)> &aoTeclar) override
    {
        m_aoTeclar = aoTeclar;
        // m_podeFechar is set only after the procedure returns, so until then closeEvent and
        // reject refuse every close request, such as Escape or the window system's close.
        const auto roda = [this, procedimento] {
            procedimento();
            m_podeFechar = true;
            accept();
        };
        if (modal) {
            // The procedure starts once the modal loop runs.
            QTimer::singleShot(3, this, roda);
            exec();
        } else {
            show();
            roda();
        }
        // Focus goes back to the main window once the dialog is done, in both modes.
        if (QWidget *principal = formPrincipal())
            principal->activateWindow();
    }
    bool Visivel() const override { return isVisible(); }
    void Desenha(const QString &mensagem) override
    {
        raise();
        activateWindow();
        // Example: a message measuring 200 by 16 pixels gives a 220 by 26 form. The form is
        // resized and centred only when its width or height differs by more than 4 pixels, so
        // small changes in message length do not make it move.
        const QSize tamanho = QFontMetrics(font()).size(Qt::TextSingleLine, mensagem) + QSize(20, 10);
        if (std::abs(tamanho.width() - width()) > 4 || std::abs(tamanho.height() - height()) > 4) {
            resize(tamanho);
            centraliza();
        }
        m_mensagem = mensagem;
        repaint();
    }
    void Encolhe() override { resize(0, 0); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setBrush(m_cor);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.drawText(rect().adjusted(10, 5, 0, 0), Qt::AlignLeft | Qt::AlignTop, m_mensagem);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // Every key is taken here; only the stop key means anything.
        const QChar tecla = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ? QChar(u'\r')
                            : e->text().isEmpty()                                     ? QChar()
                                                                                      : e->text().at(0);
        if (m_aoTeclar && !tecla.isNull())
            m_aoTeclar(tecla);
        e->accept();
    }
    void closeEvent(QCloseEvent *e) override
    {
        if (m_podeFechar)
            e->accept();
        else
            e->ignore();
    }
    void reject() override
    {
        if (m_podeFechar)
            QDialog::reject();
    }

private:
    void centraliza()
    {
        const QWidget *principal = formPrincipal();
        // Centred on the main window's frame, else on the screen's available area, else on an
        // empty rect at the origin.
        const QRect area = principal ? principal->frameGeometry()
                           : screen()  ? screen()->availableGeometry()
                                       : QRect();
        move(area.center() - rect().center());
    }

    QColor m_cor;
    QString m_mensagem;
    std::function<void(QChar)> m_aoTeclar;
    bool m_podeFechar = false;
};

} // namespace

std::unique_ptr<TRURoECFFormMsg> CriaFormMsgPadrao(TRURoECFClass &ecf)
{
    const QString plataforma = QGuiApplication::platformName();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || plataforma == QStringLiteral("offscreen")
        || plataforma == QStringLiteral("minimal") || !formPrincipal())
        return std::make_unique<FormMsgSemTela>();
    QColor cor(0x33, 0x99, 0xFF);
    QFont fonte;
    // Without an owner or a linked component, the default blue and font stay.
    if (TRURoECFDono *dono = ecf.Owner(); dono && dono->Componente()) {
        cor = dono->Componente()->FormMsgColor();
        fonte = dono->Componente()->FormMsgFonte();
    }
    return std::make_unique<FormMsgTela>(cor, fonte);
}
