#pragma once
// "Análise do Cliente": the overdue titles of every customer of the group of
// an order's customer, why that customer is refused, and (when the company
// allows it) the block of the whole group with one observation. The order
// screens load it for their customer and show it only when the group has
// pendencies; a block there refuses the sale.

#include "core/TFormBase.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TDBEdit;
class TDBGrid;
class TLabel;
class TMemo;
class TPanel;
class TToolBar;
class TToolButton;

class TFormInfoGrupoCliente : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormInfoGrupoCliente(QWidget *parent = nullptr);
    ~TFormInfoGrupoCliente() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAjuda, *tbSair;
    TDBEdit *DBEditCodigo, *DBEditGrupo, *DBEditPrimCompra, *DBEditUltCompra, *DBEditMaiorCompra,
        *DBEditMaiorAtraso, *DBEditVencido;
    TDBGrid *DBGridRota;
    // Said only while the server has no interest function: the interest
    // columns stay empty.
    TLabel *LabelJuros;
    TMemo *memoObsBloq;
    TBitBtn *bbBloquear;

    TQuery QueryExt;
    TDataSource DsExt;

    // The company lets the user block the group (confbloqgrupocliente "S").
    bool PermiteBloqueio = false;
    // The user blocked the group.
    bool ClientesBloqueados = false;

    // Loads the group's overdue titles of the customer's group.
    void CarregaGrupoCliente(int cliente);
    bool TemPendencias() const;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void bbCancelClick(TObject *Sender);
};

namespace kv {

// Blocked customers' rows are red.
TColor CorClienteGrupo(const QString &bloqueado);

} // namespace kv

extern TFormInfoGrupoCliente *FormInfoGrupoCliente;
