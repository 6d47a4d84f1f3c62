#pragma once
// The cash-movement data module: one movement (table cxmv) by its code and
// company. Every save stamps the user on the movement, writes its remark
// and keeps its status history (cxmvs): the open interval is closed and a
// new one opened with the movement's status, both at one reading of the
// server's clock, so a movement saved here always has exactly one open
// history row. The remark and the history are written inside the save's
// transaction, after the movement itself: a save that fails leaves none of
// them behind.

#include "core/TDataModuleBase.h"

#include <QString>

#include <functional>
#include <vector>

class TDMCxmv : public TDataModuleBase
{
public:
    explicit TDMCxmv(QObject *dono);

    // Named in the module's messages.
    const QString Entidade = QStringLiteral("o Movimento de Caixa ");

protected:
    void GravarDependentes() override;

private:
    // A movement posted since the last completed save, as it was posted.
    struct Postado {
        int empresa;
        int movimento;
        QString status;
        QVariant observacao;
    };
    void registraPostado(TDataSet *dataSet);

    std::vector<Postado> m_postados;
};

namespace kv {

// A data module that writes, inside its save, something for each row posted
// since its last completed save (a history row, a remark) keeps a list of
// them; the list starts anew with the first insert or post after a completed
// save, when nothing is pending in the cache any more. A save whose
// transaction is rolled back keeps it, so repeating the save writes them
// again. Wraps the dataset's BeforePost as it stands and sets its
// BeforeInsert; `recomeca` empties the list.
void RecomecaAposGravacao(TDataSet &dataSet, std::function<void()> recomeca);

} // namespace kv
