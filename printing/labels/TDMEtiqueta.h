#pragma once
// The label data module: a label layout and a list of codes with their
// copies turned into jobs of the label printer component, one row of labels
// (as many side by side as the layout has columns) per job.

#include "core/GanchosImpressao.h"

#include <QList>
#include <QObject>

#include <memory>

class TRURoETQ;
namespace kv {
class MemoBase;
}

class TDMEtiqueta : public QObject
{
public:
    explicit TDMEtiqueta(QObject *dono = nullptr);
    ~TDMEtiqueta() override;

    std::unique_ptr<TRURoETQ> RURoETQ1;

    // Prints the labels of the items in the layout `layout`, `intervalo`
    // milliseconds between the bytes sent (and as label advance); the log is
    // cleared and receives the progress. The component is active only
    // during the call, and left inactive with no byte interval on every path.
    void ImprimeEtiquetas(int layout, const QList<TZebraItem> &itens, int intervalo, kv::MemoBase *log);
};

namespace kv {
// The program's data module (the first one created, at start); null before.
TDMEtiqueta *DMEtiqueta();
} // namespace kv
