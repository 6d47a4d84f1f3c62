#pragma once
// The cut question the loading screens ask before they go on with a set of
// orders: the lines of those orders whose served quantity differs from the
// ordered one, and "continue?". Callers follow one sequence:
//
//     TFormInfoPedidoCorte f;
//     for (int pedido : pedidos) f.AdicionaPedido(pedido);
//     f.CarregaCortes();
//     if (f.TemCorte() && (f.ShowModal(), !f.Resultado)) return;  // stop
//
// ContinuaComCortes runs it whole.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QList>

class TBitBtn;
class TDBGrid;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

class TFormInfoPedidoCorte : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormInfoPedidoCorte(QWidget *parent = nullptr);
    ~TFormInfoPedidoCorte() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TDBGrid *DBGridItens;
    TLabel *LabelPergunta;
    TBitBtn *bbSim;
    TBitBtn *bbNao;
    TQuery QInfoCorte;
    TDataSource DsInfoCorte;

    // Set by "&Sim" only.
    bool Resultado = false;

    // The order codes, comma-separated, starting as "0".
    QString Pedidos() const { return m_pedidos; }
    void AdicionaPedido(int pedido);
    // The cut lines of the listed orders of the current company.
    void CarregaCortes();
    bool TemCorte() const;

    void FormClose(TObject *Sender, TCloseAction &Action);

private:
    // Whole numbers only: the list is pasted into the statement.
    QString m_pedidos = QStringLiteral("0");
};

namespace kv {

// Asks about the cuts of the orders: true when there is none, or when the
// user answered "&Sim".
bool ContinuaComCortes(const QList<int> &pedidos);

} // namespace kv
