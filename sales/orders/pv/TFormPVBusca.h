#pragma once
// "Busca": the modal order search of the order entry screen. The filters
// narrow the telemarketing and sales-force orders listed (200 at most), the
// typing in the grid searches the column the cursor stands on, and choosing
// a row loads that order into the order screen's header query and ends the
// dialog with OK.

#include "sales/orders/pv/FormBuscaPedidos.h"

class TComboBox;
class TCriadorLookup;

class TFormPVBusca : public kv::FormBuscaPedidos
{
    Q_OBJECT
public:
    explicit TFormPVBusca(QWidget *parent = nullptr);
    ~TFormPVBusca() override;

    TEdit *EditLoccod, *EditLocDes;
    TBitBtn *bbLoc;
    TEdit *EditEmpCod, *EditEmpDes;
    TBitBtn *bbEmp;
    TCheckBox *cbAB;
    TGroupBox *GroupBoxPedidos;
    TCheckBox *chkObservacao;
    TComboBox *cbCanalVenda;
    TCheckBox *CheckQData;

    // Program-wide: the search column and whether it is searched as text
    // carry over from one opening to the next.
    static int ColunaBusca;
    static bool ColunaTexto;

    kv::FiltroBuscaPedido Filtro() const override;
    QString MontaSQLBuscaFiltro(QWidget *controle, quint8 tipo) const override;

protected:
    TColor CorSituacao(const QString &situacao) const override;
};
