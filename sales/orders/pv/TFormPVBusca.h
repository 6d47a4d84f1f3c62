#pragma once
// "Busca": the modal order search of the order entry screen. The filters
// narrow the telemarketing and sales-force orders listed (200 at most), the
// typing in the grid searches the column the cursor stands on, and choosing
// a row loads that order into the order screen's header query and ends the
// dialog with OK.

#include "core/FormBusca.h"
#include "sales/orders/pv/BuscaPedido.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDateTime>

#include <functional>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TCriadorLookup;
class TDateTimePicker;
class TEdit;
class TGroupBox;

class TFormPVBusca : public kv::FormBusca
{
    Q_OBJECT
public:
    explicit TFormPVBusca(QWidget *parent = nullptr);
    ~TFormPVBusca() override;

    // The order screen's header query, opened on the chosen order.
    TQuery *QueryPedido = nullptr;

    TGroupBox *GroupBoxFiltro;
    TEdit *EditDev, *EditDevDes, *EditDevFan;
    TBitBtn *bbDev;
    TEdit *EditCarCod, *EditCarMotDes;
    TBitBtn *bbCar;
    TEdit *EditRca, *EditRcaDes;
    TBitBtn *bbRCA;
    TEdit *EditNota;
    TEdit *EditLoccod, *EditLocDes;
    TBitBtn *bbLoc;
    TEdit *EditEmpCod, *EditEmpDes;
    TBitBtn *bbEmp;
    TCheckBox *cbAP, *cbAB, *cbAA, *cbMP, *cbMT, *cbFT;
    TGroupBox *GroupBoxOperacao;
    TCheckBox *CBG, *CBGC, *CBC;
    TGroupBox *GroupBoxPedidos;
    TCheckBox *cbBloq;
    TCheckBox *chkObservacao;
    TComboBox *cbCanalVenda;
    TGroupBox *GroupBoxPeriodo;
    TDateTimePicker *DTPVenc1, *DTPVenc2;
    TCheckBox *CheckQData;
    TBitBtn *bbSelecionar;

    TQuery QueryBusca;
    TDataSource DsBusca;

    // Program-wide: the search column and whether it is searched as text
    // carry over from one opening to the next.
    static int ColunaBusca;
    static bool ColunaTexto;
    // The workstation's clock, which sets the default period.
    static std::function<QDateTime()> Relogio;

    TQuery &Consulta() override { return QueryBusca; }
    // The filters as the controls hold them now.
    kv::FiltroBuscaPedido Filtro() const;
    void SelecionarPedidos();
    // Makes the grid column the search column (nothing for a column
    // without a field).
    void DefineColunaBusca(TColumn *coluna);
    // The lookup statements of a filter: kind 1 by code, 2 the list.
    QString MontaSQLBuscaFiltro(QWidget *controle, quint8 tipo) const;

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void DBGridBKeyPress(TObject *Sender, QChar &Key) override;
    void DBGridBDblClick(TObject *Sender) override;
    void DBGridBTitleClick(TColumn *Column) override;
    void DBGridBDrawColumnCell(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State) override;

private:
    // The customer, seller and loading filters: checked and re-selected when
    // left with another code.
    void ligaFiltroCodigo(TEdit *codigo, const QList<QWidget *> &descricoes, TBitBtn *botao);
    void focaColunaBusca();

    QString m_codigoEntrada;
};
