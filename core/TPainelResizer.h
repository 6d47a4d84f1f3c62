#pragma once
// Folds a group box to a thin bar and unfolds it again in steps of 10
// pixels; its caption shows " + " while folded and " - " while unfolded.
// The steps are worked out by a worker thread and applied by the
// user-interface thread, in order.

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class TGroupBox;
class TPainelResizer;

class TMyThread : public QThread
{
    Q_OBJECT
public:
    explicit TMyThread(TPainelResizer *resizer) : m_resizer(resizer) {}

protected:
    void run() override;

private:
    TPainelResizer *m_resizer;
};

class TPainelResizer
{
public:
    // Records the caption, folds the box to `recolhido` and shows " + ".
    TPainelResizer(TGroupBox *caixa, int recolhido, int expandido);
    ~TPainelResizer();
    TPainelResizer(const TPainelResizer &) = delete;
    TPainelResizer &operator=(const TPainelResizer &) = delete;

    // Folds an unfolded box or unfolds a folded one; a toggle asked while
    // one is running is ignored.
    void Alternar();
    bool Expandido() const { return m_estado == m_expandido; }
    // Waits for the worker of the last toggle (the box then still has to
    // receive its steps from the event loop).
    void AguardarTermino();

private:
    friend class TMyThread;
    void trabalha();

    TGroupBox *m_caixa;
    QString m_titulo;
    int m_recolhido;
    int m_expandido;
    std::atomic<int> m_estado{0};
    std::unique_ptr<TMyThread> m_thread;
};
