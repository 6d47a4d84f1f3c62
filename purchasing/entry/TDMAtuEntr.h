#pragma once
// The queries of the entry update screen: the company's entries waiting for
// release ('NA') or released ('SA') with a mark column and whether lots are
// still missing, and the items of the entry under the cursor with their
// unit costs and price suggestions per base unit. Several may exist at
// once: the module has no name.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDate>
#include <QObject>

namespace kv {

// The list's filter as the screen's controls hold it.
struct FiltroAtuEntr {
    int empresa = 0;
    int fornecedor = 0;  // 0: any
    bool qualquerData = false;
    QDate de, ate;
    bool atualizadas = false;  // "Atualizado" ('SA') instead of "Pendente" ('NA')
};

} // namespace kv

class TDMAtuEntr : public QObject
{
    Q_OBJECT
public:
    explicit TDMAtuEntr(QObject *dono);
    ~TDMAtuEntr() override;

    TQuery QueryFornNF;
    TDataSource DsFornNF;
    TQuery QNFI;
    TDataSource DsNFI;

    // Opens the list; the items follow its current row.
    void AbreNotas(const kv::FiltroAtuEntr &filtro);
    void AbreItens();
    void Fecha();
};
