#include "platform/ui/Forms.h"

#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace kv {

HelpService::~HelpService() = default;

namespace forms {

// Opens the help file at the page of the context, in the desktop's viewer.
class DesktopHelp : public HelpService
{
public:
    void showContext(const QString &helpFile, int context) override
    {
        QUrl url = QUrl::fromLocalFile(helpFile);
        url.setFragment(QStringLiteral("contexto-%1").arg(context));
        QDesktopServices::openUrl(url);
    }
};

} // namespace forms

TForm *formOf(QWidget *widget)
{
    return widget ? dynamic_cast<TForm *>(widget->window()) : nullptr;
}

} // namespace kv

// --- TApplication

TApplication::TApplication() : m_help(std::make_shared<kv::forms::DesktopHelp>()) {}

TApplication::~TApplication() = default;

void TApplication::SetHelpService(std::shared_ptr<kv::HelpService> service)
{
    m_help = std::move(service);
}

void TApplication::HelpContext(int context)
{
    if (!m_helpFile.isEmpty() && m_help)
        m_help->showContext(m_helpFile, context);
}

void TApplication::HandleException(TObject *Sender)
{
    try {
        throw;
    } catch (const EAbort &) {
        // The silent abort: whoever raised it has already told the user.
    } catch (const std::exception &e) {
        if (OnException) {
            try {
                OnException(Sender, e);
            } catch (const kv::ModalScriptError &) {
                // A test's dialog script ran out: the test must see it fail.
                throw;
            } catch (const std::exception &inner) {
                ShowException(inner);
            }
        } else {
            ShowException(e);
        }
    } catch (...) {
        ShowException(std::runtime_error("unknown exception"));
    }
}

void TApplication::ShowException(const std::exception &E)
{
    std::fputs(E.what(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

TApplication &Application()
{
    static TApplication application;
    return application;
}

// --- TForm

TForm::TForm(QWidget *parent) : QDialog(parent), TWinControl(this, clBtnFace)
{
    // A window of its own, with its own taskbar button, not a dialog tied to
    // its parent.
    setWindowFlags(Qt::Window);
    setAutoFillBackground(true);
}

TForm::~TForm() = default;

QString TForm::Caption() const
{
    return windowTitle();
}

void TForm::SetCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons & biSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons & biMinimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (icons & biMaximize)
        flags |= Qt::WindowMaximizeButtonHint;
    const bool shown = isVisible();
    setWindowFlags(flags);
    if (shown)
        show();
}

TWinControl *TForm::ActiveControl() const
{
    QWidget *f = focusWidget();
    TWinControl *c = f ? kv::controlOf(f) : nullptr;
    if (c && c->Widget() != this)
        return c;
    return m_entered.isEmpty() ? nullptr : dynamic_cast<TWinControl *>(m_entered.last().data());
}

void TForm::SetActiveControl(TWinControl *control)
{
    if (control)
        control->SetFocus();
}

void TForm::SelectNext(bool forward)
{
    focusNextPrevChild(forward);
}

QObject *TForm::FindComponent(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    for (QObject *o : findChildren<QObject *>())
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return o;
    return nullptr;
}

void TForm::DoCreate()
{
    if (m_created)
        return;
    m_created = true;
    if (OnCreate)
        OnCreate(this);
}

void TForm::Show()
{
    DoCreate();
    show();
    activateWindow();
}

void TForm::Hide()
{
    hide();
}

int TForm::ShowModal()
{
    DoCreate();
    m_modalResult = mrNone;
    m_freeAfterModal = false;
    m_inModal = true;
    int result = mrCancel;
    try {
        kv::ShownDialog info;
        info.text = Caption();
        result = kv::execModal(*this, info, mrCancel);
    } catch (...) {
        m_inModal = false;
        hide();
        throw;
    }
    m_inModal = false;
    if (m_modalResult != mrNone)
        result = m_modalResult;
    if (m_freeAfterModal)
        Release();
    return result;
}

bool TForm::closeQuery(TCloseAction &action)
{
    action = caNone;
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    if (!canClose)
        return false;
    action = caHide;
    if (OnClose)
        OnClose(this, action);
    return action != caNone;
}

void TForm::finishClose(TCloseAction action)
{
    switch (action) {
    case caHide:
        hide();
        break;
    case caMinimize:
        showMinimized();
        break;
    case caFree:
        hide();
        Release();
        break;
    default:
        break;
    }
}

void TForm::Close()
{
    if (m_inModal) {
        SetModalResult(mrCancel);
        return;
    }
    TCloseAction action;
    if (closeQuery(action))
        finishClose(action);
}

void TForm::Release()
{
    if (m_released)
        return;
    m_released = true;
    if (OnDestroy)
        OnDestroy(this);
    deleteLater();
}

void TForm::BringToFront()
{
    raise();
    activateWindow();
}

void TForm::SendToBack()
{
    lower();
}

void TForm::SetModalResult(int result)
{
    m_modalResult = result;
    if (!m_inModal || result == mrNone)
        return;
    TCloseAction action;
    bool closing = false;
    try {
        closing = closeQuery(action);
    } catch (...) {
        m_modalResult = mrNone;
        throw;
    }
    if (!closing) {
        m_modalResult = mrNone;
        return;
    }
    m_freeAfterModal = action == caFree;
    QDialog::done(result);
}

void TForm::SetWidth(int width)
{
    resize(width, height());
}

void TForm::SetHeight(int height)
{
    resize(width(), height);
}

void TForm::done(int result)
{
    kv::guarded(this, [&] {
        if (m_inModal)
            SetModalResult(result == mrNone ? mrCancel : result);
        else
            Close();
    });
}

void TForm::reject()
{
    kv::guarded(this, [&] { Close(); });
}

void TForm::accept()
{
    done(mrOk);
}

void TForm::setVisible(bool visible)
{
    if (visible && !isVisible())
        fitScreen();
    QDialog::setVisible(visible);
}

namespace kv::forms {

// The room a window's frame takes: what the window itself or a shown
// window of the program has around it (the window manager's title bar and
// borders), as far as the platform tells it before the window is shown.
QSize frameAllowance(const QWidget *self)
{
    QSize room = self->frameGeometry().size() - self->size();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != self && w->isVisible())
            room = room.expandedTo(w->frameGeometry().size() - w->size());
    return room;
}

} // namespace kv::forms

// The design placed every control at fixed pixels, so a form larger than
// the screen cannot shrink: its controls move, once, into a scroll area that
// fills the form, and the form takes the screen's size.
void TForm::fitScreen()
{
    if (m_scrolls || isMaximized() || isFullScreen())
        return;
    QScreen *display = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!display)
        return;
    const QRect available = display->availableGeometry();
    // The platform window, so that its frame is known.
    create();
    const QSize room = available.size() - kv::forms::frameAllowance(this);
    const QSize design = size();
    if (design.width() <= room.width() && design.height() <= room.height())
        return;
    m_scrolls = true;

    auto *area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("kvRolagemForm"));
    area->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setMinimumSize(design);
    content->resize(design);
    // The form's layout (its docked controls, or a layout of its own) goes
    // with the controls it places; the others keep their places.
    if (QLayout *own = layout())
        content->setLayout(own);
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == area || w->isWindow())
            continue;
        const QRect place = w->geometry();
        const bool hidden = w->isHidden();
        w->setParent(content);
        w->setGeometry(place);
        w->setVisible(!hidden);
    }
    area->setWidget(content);
    area->setWidgetResizable(true);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(area);
    resize(design.boundedTo(room));
    move(available.left() + (room.width() - width()) / 2, available.top());
}

void TForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    kv::guarded(this, [&] {
        DoCreate();
        if (OnShow)
            OnShow(this);
    });
}

void TForm::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (OnPaint)
        kv::guarded(this, [&] { OnPaint(this); });
}

void TForm::keyPressEvent(QKeyEvent *event)
{
    // Not QDialog's: Esc and Enter mean what the screen's handlers make of
    // them, never "reject" or "press the default button".
    QWidget::keyPressEvent(event);
}

void TForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && OnActivate)
        kv::guarded(this, [&] { OnActivate(this); });
}

// --- TFrame

TFrame::TFrame(QWidget *parent) : QWidget(parent), TWinControl(this, clBtnFace) {}

TFrame::~TFrame() = default;
