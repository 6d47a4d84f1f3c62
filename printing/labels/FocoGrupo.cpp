/*
 * Connects to the application's focus-change signal with the group as the connection's context, so
 * the connection ends when the group is destroyed. Each change between two controls of the group's
 * own window is classed by ancestry as entering, leaving or neither, and the matching callback
 * runs through guarded.
 */
#include "printing/labels/FocoGrupo.h"

#include "platform/ui/Controls.h"

#include <QApplication>
#include <QPointer>

namespace kv {

void AcompanhaFocoGrupo(QWidget *grupo, std::function<void()> aoEntrar, std::function<void()> aoSair)
{
    // The QPointer turns null once the group is deleted, and the handler then returns before using
    // it.
    QPointer<QWidget> alvo(grupo);
    QObject::connect(qApp, &QApplication::focusChanged, grupo,
                     [alvo, aoEntrar = std::move(aoEntrar), aoSair = std::move(aoSair)](QWidget *antes, QWidget *agora) {
                         if (!alvo || !antes || !agora || antes->window() != alvo->window()
                             || agora->window() != alvo->window())
                             return;
                         const bool estava = alvo->isAncestorOf(antes);
                         const bool esta = alvo->isAncestorOf(agora);
                         // Moving inside the group, or between two controls outside it, runs
                         // neither callback.
                         if (estava && !esta && aoSair)
                             guarded(alvo.data(), aoSair);
                         else if (!estava && esta && aoEntrar)
                             guarded(alvo.data(), aoEntrar);
                     });
}

} // namespace kv
