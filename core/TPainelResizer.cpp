/*
 * Animates a group box's height on a worker thread. Alternar starts a TMyThread whose run calls
 * trabalha, which queues each 10-pixel height step and then the caption onto the box's thread.
 * m_estado is shared by both threads and flips to the target before the caption is chosen. The
 * destructor waits for the worker.
 */
#include "core/TPainelResizer.h"

#include "platform/ui/StdCtrls.h"

#include <QMetaObject>

void TMyThread::run()
{
    m_resizer->trabalha();
}

TPainelResizer::TPainelResizer(TGroupBox *caixa, int recolhido, int expandido)
    : m_caixa(caixa), m_titulo(caixa->Caption()), m_recolhido(recolhido), m_expandido(expandido)
{
    m_caixa->SetHeight(recolhido);
    m_caixa->SetCaption(QStringLiteral(" + ") + m_titulo);
}

TPainelResizer::~TPainelResizer()
{
    AguardarTermino();
}

void TPainelResizer::Alternar()
{
    if (m_thread && m_thread->isRunning())
        return;
    // A finished thread is simply replaced here.
    m_thread = std::make_unique<TMyThread>(this);
    m_thread->start();
}

void TPainelResizer::AguardarTermino()
{
    if (m_thread)
        m_thread->wait();
}

void TPainelResizer::trabalha()
{
    // Only the box's own thread may touch it: every change is queued there,
    // and is dropped if the box is gone by then.
    TGroupBox *caixa = m_caixa;
    auto aplica = [caixa](auto mudanca) { QMetaObject::invokeMethod(caixa, mudanca, Qt::QueuedConnection); };
    if (Expandido()) {
        for (int h = m_expandido; h > m_recolhido; h -= 10)
            aplica([caixa, h] { caixa->SetHeight(h); });
        m_estado = m_recolhido;
    } else {
        for (int h = m_recolhido; h < m_expandido; h += 10)
            aplica([caixa, h] { caixa->SetHeight(h); });
        m_estado = m_expandido;
    }
    const QString titulo = (Expandido() ? QStringLiteral(" - ") : QStringLiteral(" + ")) + m_titulo;
    aplica([caixa, titulo] { caixa->SetCaption(titulo); });
}
