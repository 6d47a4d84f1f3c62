#pragma once
// "Caixa Balcão": the counter orders waiting at the cash desk, corrected in
// the grid and invoiced by a double click; the settlement of the new
// instalments on "Desdobramento" and the settlement report. The rules live
// in CaixaBalcao and EfetivacaoCaixaBalcao; the form builds the controls,
// reads and fills them and calls those. One instance at most.

#include "core/TFormBase.h"

#include <QVariant>

#include <memory>

class TButton;
class TCheckBox;
class TColumn;
class TDBEdit;
class TDBGrid;
class TDataSet;
class TField;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TPanel;
class TSpeedButton;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;

namespace kv {
class CaixaBalcao;
class EfetivacaoCaixaBalcao;
}

class TFormCaixaBalcao : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCaixaBalcao(QWidget *parent = nullptr);
    ~TFormCaixaBalcao() override;

    std::unique_ptr<kv::CaixaBalcao> Caixa;
    std::unique_ptr<kv::EfetivacaoCaixaBalcao> Efetivacao;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSelecionar;
    TToolButton *tbGravar;
    TToolButton *ToolButton4;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabFaturamento;
    TTabSheet *TabDesdobramento;
    TTabSheet *TabDemonstrativo;
    // "Faturamento Pendente"
    TDBGrid *DBGridB;
    TDBGrid *DBGrid3;
    TMemo *MemoObsCX;
    // "Desdobramento": filters
    TDateTimePicker *DTPVenc1;
    TDateTimePicker *DTPVenc2;
    TCheckBox *CheckQData;
    TEdit *EditDev;
    TSpeedButton *bbDev;
    TEdit *EditDevDes;
    TEdit *EditDevFan;
    TEdit *EditCarCod;
    TSpeedButton *bbCar;
    TEdit *EditCarMotDes;
    TEdit *EditNota;
    TEdit *EditRca;
    TSpeedButton *bbRCA;
    TEdit *EditRcaDes;
    TEdit *EditCxCod;
    TEdit *EditCxDes;
    TSpeedButton *bbCx;
    TPageControl *PageControl2;
    TTabSheet *TabComContas;
    TTabSheet *TabSemContas;
    TDBGrid *DBGridCPRPG;
    TStatusBar *StatusBar2;
    TDBGrid *DBGridDoc;
    TStatusBar *StatusBar3;
    TStatusBar *StatusBar4;
    TDBGrid *DBGridNF;
    TStatusBar *StatusBar5;
    // "Demonstrativo de desdobramento"
    TDateTimePicker *DtEfet;
    TEdit *EditEmp;
    TSpeedButton *bbEmp;
    TEdit *EditEmpDes;
    TButton *bbImprimir;

    void FormShow(TObject *Sender);
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    void tbSelecionarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void ToolButton4Click(TObject *Sender);
    void DBGridBDblClick(TObject *Sender);
    void DBGridBColEnter(TObject *Sender);
    void DBGridBColExit(TObject *Sender);
    void DBGridBKeyPress(TObject *Sender, QChar &Key);
    void PageControl1Change(TObject *Sender);
    void bbImprimirClick(TObject *Sender);
    void DBGridCPRPGDblClick(TObject *Sender);
    void DBGridCPRPGTitleClick(TColumn *Column);
    void DBGridCPRPGKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void DBGridCPRPGKeyPress(TObject *Sender, QChar &Key);
    void DBGridCPRPGColEnter(TObject *Sender);
    void DBGridCPRPGColExit(TObject *Sender);
    void DBGridDocEnter(TObject *Sender);
    void DBGridDocExit(TObject *Sender);
    void DBGridDocColEnter(TObject *Sender);
    void DBGridDocColExit(TObject *Sender);
    void DBGridDocKeyPress(TObject *Sender, QChar &Key);
    // The filters' search buttons: the chosen row's code and names.
    void BuscaFiltro(TEdit *codigo, const QList<QWidget *> &nomes, const QString &sql);
    void DBGridNFDblClick(TObject *Sender);
    void DBGridNFTitleClick(TColumn *Column);

private:
    void aplicaDireitosColunas();
    void mostraPaineis();
    void mostraNotas();
    void mostraTroco();
    bool codigoGradeEfetivacao(TDBGrid *grade) const;
    QList<TField *> descricaoGrade(TDBGrid *grade) const;
    void desenhaPedido(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column, int State);

    QVariant m_celulaGuardada;
    // The text of the settlement grids' code cell entered last.
    QString m_textoGuardado;
    int m_abaAnterior = 0;
};

extern TFormCaixaBalcao *FormCaixaBalcao;
