#pragma once
// The application object, forms and frames.
//
// A form is a top-level window with its own taskbar button. Its life follows
// the events the screens bind:
//   - OnCreate runs once, from DoCreate(): the creator calls it right after
//     construction, and Show/ShowModal call it when nobody did, so a derived
//     form's handlers (bound in its constructor) always see the finished form;
//   - OnShow runs every time the form is shown; OnPaint on every paint;
//   - Close() asks OnCloseQuery, then runs OnClose with the action caHide;
//     the handler may change it to caNone (stay open), caFree (hide and free
//     the form once control returns to the event loop) or caMinimize. An
//     exception raised there (the silent abort included) leaves Close() to
//     its caller and the form stays as it was;
//   - ShowModal() shows the form through kv::execModal, so tests answer it
//     with a kv::ModalScript; setting ModalResult ends it (after OnClose, as
//     Close() would) and Close() on a modal form sets it to mrCancel.

#include "platform/ui/Controls.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <exception>
#include <memory>

class TForm;
namespace kv {
class ControlRouter;
}

enum TCloseAction { caNone, caHide, caFree, caMinimize };

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = int;

namespace kv {

// Shows the help topics. The application keeps one; it is asked only when a
// help file is configured.
class HelpService
{
public:
    virtual ~HelpService();
    virtual void showContext(const QString &helpFile, int context) = 0;
};

} // namespace kv

class TApplication
{
public:
    TApplication();
    ~TApplication();

    // The help file; empty (the default) makes every help request a no-op.
    QString HelpFile() const { return m_helpFile; }
    void SetHelpFile(const QString &file) { m_helpFile = file; }
    // Replaces the help service (the default opens the help file's page of
    // the context in the desktop's viewer).
    void SetHelpService(std::shared_ptr<kv::HelpService> service);
    void HelpContext(int context);

    // The program-wide handler of exceptions no handler caught. Without one
    // the silent abort stays silent and anything else is written to the log.
    std::function<void(TObject *Sender, const std::exception &E)> OnException;
    // Hands the exception being handled (call it inside a catch block) to
    // OnException.
    void HandleException(TObject *Sender);
    void ShowException(const std::exception &E);

    void ProcessMessages();

private:
    QString m_helpFile;
    std::shared_ptr<kv::HelpService> m_help;
};

// The one application object of the process.
TApplication &Application();

class TForm : public QDialog, public TWinControl
{
    Q_OBJECT
public:
    explicit TForm(QWidget *parent = nullptr);
    ~TForm() override;

    QString Caption() const;
    void SetCaption(const QString &caption);
    // When on, the form's OnKeyDown, OnKeyPress and OnKeyUp see every key
    // before the focused control does.
    bool KeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool on) { m_keyPreview = on; }
    void SetBorderIcons(TBorderIcons icons);

    // The control that has (or last had) the focus in this form.
    TWinControl *ActiveControl() const;
    void SetActiveControl(TWinControl *control);
    // Moves the focus to the next (or previous) control in tab order.
    void SelectNext(bool forward = true);
    // The object of that name among the form's children at any depth,
    // compared without regard to case; null when none.
    QObject *FindComponent(const QString &name) const;

    void DoCreate();
    void Show();
    void Hide();
    int ShowModal();
    void Close();
    // Frees the form once control returns to the event loop.
    void Release();
    void BringToFront();
    void SendToBack();
    bool Modal() const { return m_inModal; }
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result);

    void SetWidth(int width) override;
    void SetHeight(int height) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnActivate;
    TNotifyEvent OnPaint;
    TNotifyEvent OnDestroy;
    std::function<void(TObject *Sender, bool &CanClose)> OnCloseQuery;
    std::function<void(TObject *Sender, TCloseAction &Action)> OnClose;

    // Qt's ways of ending a dialog (window close button, scripted answers)
    // take the same road as Close() and ModalResult.
    void done(int result) override;
    void reject() override;
    void accept() override;

    // A form larger than the screen opens within it, its controls in a
    // scroll area (see fitScreen).
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class kv::ControlRouter;
    bool closeQuery(TCloseAction &action);
    void finishClose(TCloseAction action);
    void fitScreen();

    bool m_keyPreview = false;
    bool m_created = false;
    bool m_inModal = false;
    bool m_freeAfterModal = false;
    bool m_released = false;
    bool m_scrolls = false;
    int m_modalResult = mrNone;
    // The controls the focus is inside, outermost first: the containers, then
    // the control that has it. Each one has had its OnEnter and not yet its
    // OnExit.
    QList<QPointer<QWidget>> m_entered;
    // Counts the focus moves, so a move can tell that a handler of its own
    // moved the focus again.
    quint64 m_focusMoves = 0;
};

// A group of controls built once and placed on several screens.
class TFrame : public QWidget, public TWinControl
{
    Q_OBJECT
public:
    explicit TFrame(QWidget *parent = nullptr);
    ~TFrame() override;
};

namespace kv {

// The form a widget sits in; null when its window is not a TForm.
TForm *formOf(QWidget *widget);

} // namespace kv
