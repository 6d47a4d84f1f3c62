#pragma once
// "Cancelamento de Cheque": an own cheque that paid payables is looked up
// with its documents (all read-only) and cancelled: the cheque row goes and
// each document returns to the status it had before the payment, without
// the interest the cheque added (CancelaCheque). Nothing is posted to the
// cash book and the account's cheque counter stays.

#include "core/TFormBase.h"
#include "finance/cash/ChequeProprio.h"
#include "finance/cash/PainelCheque.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TToolBar;
class TToolButton;

class TFrmCanCheque : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmCanCheque(QWidget *parent = nullptr);
    ~TFrmCanCheque() override;

    TToolBar *ToolBar1;
    TToolButton *tbCancelar, *tbBuscar, *tbAjuda, *tbSair;
    TQuery QueryDoc;
    TDataSource DsDoc;
    kv::PainelCheque Painel;

    // The cheque looked up last; none after a cancellation.
    std::optional<kv::ChequeProprio> Cheque;
    // The cheque search: the chosen row's columns; false when none. Tests
    // replace it.
    std::function<bool(const QString &sql, QStringList &linha)> Escolhe;

    void FormShow(TObject *Sender);
    void tbBuscarClick();
    void tbCancelarClick();
    // The cheque with that key and its documents on screen.
    void CarregaCheque(int id);

private:
    void limpa();
};

extern TFrmCanCheque *FrmCanCheque;
