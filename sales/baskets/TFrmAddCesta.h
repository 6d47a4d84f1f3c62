#pragma once
// "Incluir Cesta": a whole basket of the legacy basket list put into the
// order of the form that opened it. The user picks a basket, types how many
// baskets, marks the basket's products and confirms; the rows go into the
// order's items (through ICestaPedido) and are saved with the order.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

class ICestaPedido;
class TBitBtn;
class TColumn;
class TDBGrid;
class TEdit;
class TGroupBox;
class TSpeedButton;

class TFrmAddCesta : public TForm
{
    Q_OBJECT
public:
    TFrmAddCesta(ICestaPedido &pedido, QWidget *parent = nullptr);
    ~TFrmAddCesta() override;

    TEdit *EditCesta;
    TBitBtn *bbCesta;
    TEdit *EditCestaDes;
    TEdit *EditQtde;
    TSpeedButton *SbIncluir;
    TGroupBox *GroupBox1;
    TDBGrid *DBGrid1;

    TQuery QCesta;
    TDataSource DsCesta;

    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void EditCestaExit(TObject *Sender);
    void bbCestaClick(TObject *Sender);
    void DBGrid1DblClick(TObject *Sender);
    void DBGrid1KeyPress(TObject *Sender, QChar &Key);
    void DBGrid1TitleClick(TColumn *Column);
    void SbIncluirClick(TObject *Sender);

    // The basket's products for the code in EditCesta.
    void CarregaProdutos();

private:
    ICestaPedido &m_pedido;
    QString m_codigoEntrada;
};

namespace kv {

// The "Cesta" button of the order forms: the dialog over the order, shown
// modally and released when it closes.
void MostraInclusaoCesta(ICestaPedido &pedido);

} // namespace kv
