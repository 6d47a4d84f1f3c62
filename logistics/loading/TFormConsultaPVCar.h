#pragma once
// "Consulta Pedido de Venda Carregamento": the company's orders grouped by
// delivery route and locality, with the totals of each level, under a set of
// filters; the order list can be exported and the grouping printed as a
// landscape report. It only reads.

#include "core/TFormBase.h"
#include "logistics/loading/ConsultaPedidosCarregamento.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TButton;
class TCheckBox;
class TColumn;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TRadioGroup;
class TToolBar;
class TToolButton;

namespace kv {
class CanvasRave;
}

class TFormConsultaPVCar : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConsultaPVCar(QWidget *parent = nullptr);
    ~TFormConsultaPVCar() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar;
    TToolButton *tbExportar;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;

    TGroupBox *GroupBoxFiltros;  // "Filtros"
    TButton *bbMaisFiltros;
    TEdit *EditCli, *EditCliDes;
    TBitBtn *bbCli;
    TEdit *EditRca, *EditRcaDes;
    TBitBtn *bbRca;
    TEdit *EditRcaAlt, *EditRcaAltDes;
    TBitBtn *bbRcaAlt;
    TEdit *EditOpnf, *EditOpnfDes;
    TBitBtn *bbOpnf;
    TDateTimePicker *DtIni, *DtFim;
    TCheckBox *CheckQualquerData;
    TEdit *EditPro, *EditProDes;
    TEdit *EditEmb;  // hidden: the sale packaging of the product
    TBitBtn *bbPro;
    TEdit *EditApelido;
    TEdit *EditRota, *EditRotaDes;
    TBitBtn *bbRota;
    TEdit *EditCar;
    TBitBtn *bbCar;
    TComboBox *cbValor;
    TEdit *EditValor1;
    TLabel *LabelE;
    TEdit *EditValor2;
    TRadioGroup *RGOrdenar;
    TCheckBox *CheckCrescente;
    TComboBox *cbOperacoes;
    TComboBox *cbStatus;
    TComboBox *cbStaEmb;

    TDBGrid *DBGridRota;  // "Rotas"
    TDBGrid *DBGridLoc;   // "Localidades"
    TDBGrid *DBGridPV;    // "Pedidos"
    TGroupBox *GroupBoxTotRota;  // "Totais por Rota"
    TEdit *EditRotaQtdPed, *EditRotaValor, *EditRotaPeso, *EditRotaQtdCli, *EditRotaQtdItens;
    TGroupBox *GroupBoxTotLoc;  // "Totais por Localidade"
    TEdit *EditLocQtdPed, *EditLocValor, *EditLocPeso, *EditLocQtdCli, *EditLocQtdItens;

    TQuery QueryRota, QueryLoc, QueryPV;
    TDataSource DsRota, DsLoc, DsPV;

    // The filter as the controls stand.
    kv::FiltroPedidosCarregamento Filtro() const;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbSelecionarClick(TObject *Sender);
    void tbExportarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void bbMaisFiltrosClick(TObject *Sender);
    // Leaving the product input with a changed code.
    void EditProExit(TObject *Sender);
    void DBGridRotaTitleClick(TColumn *Column);

    // Draws the report of the listed routes on the canvas (inches, landscape),
    // walking the routes with their localities and orders.
    void DesenhaRelatorio(kv::CanvasRave &canvas);

private:
    void rotaMudou();
    void localidadeMudou();

    QString m_produtoEntrada;
};

extern TFormConsultaPVCar *FormConsultaPVCar;
