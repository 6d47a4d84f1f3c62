#pragma once
// The read-only consultation of the company's orders: many filters, the
// order list with its totals, the lines of the order under the cursor, its
// notes, the order as the sales-force application received it, the
// products of the orders listed, the re-use of an order as a new one, the
// export and three printed reports.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "sales/orders/ConsultaPedido.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QList>

class TCheckBox;
class TColumn;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TLabel;
class TMaskEdit;
class TMemo;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormConsultaPV : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConsultaPV(QWidget *parent = nullptr);
    ~TFormConsultaPV() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbSalvarComo, *tbExportar, *tbImprimirSintetico, *tbImprimirProdutos,
        *tbImprimirAnalitico, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabFiltros, *TabResultado, *TabProdutos;

    TDateTimePicker *DTDe, *DTAte;
    TCheckBox *CheckQualquerData;
    TRadioGroup *RGData;
    TEdit *EditPedido, *EditCodFV, *EditApelido, *EditValor1, *EditValor2;
    TComboBox *cbValor;
    TCheckBox *CheckBloqueados;
    kv::FiltroCodigo EditCar, EditCli, EditGrupoCli, EditAV, EditRca, EditProm, EditRcaAux, EditOpnf, EditPro,
        EditUve, EditSup, EditCat, EditDepp, EditRota, EditLoc;
    TComboBox *cbTipoOperacao, *cbOperacoes, *cbCanal;
    TRadioGroup *RGPessoa;
    TLabel *LabelCnpjCpf;
    TMaskEdit *EditCnpjCpf;
    // AP, AB, AA, MP, MT, FT, EX.
    QList<TCheckBox *> CheckStatus;
    TCheckBox *CheckMarcarTodos;
    TRadioGroup *RGCortes, *RGOrdenar, *RGFormato;
    TCheckBox *CheckCrescente;

    TDBGrid *DBGridPedidos, *DBGridItens, *DBGridFVPedido, *DBGridFVItens, *DBGridProdutos;
    TMemo *MemoObsNF, *MemoObsPed, *MemoObsMapa;

    TQuery QPedidos, QItens, QProdutos, QFVPedido, QFVItens;
    TDataSource DsPedidos, DsItens, DsProdutos, DsFVPedido, DsFVItens;

    // The filter as the controls stand.
    kv::FiltroConsultaPV Filtro() const;
    // The codes of the ticked statuses, as the reports receive them.
    QString ListaStatus() const;

    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void tbSalvarComoClick(TObject *Sender);
    void tbExportarClick(TObject *Sender);
    // The synthetic consultation, the list by product and the analytic one.
    void Imprime(int relatorio);
    void RGPessoaClick(TObject *Sender);
    void CheckMarcarTodosClick(TObject *Sender);

private:
    void MostraPedido();
    void MostraForcaVendas();
    void MostraItensForcaVendas();
    void PintaLinha(TDBGrid *grade, const QRect &rect, int coluna, TColumn *campo, int estado);

    kv::TabelasForcaVendas m_forcaVendas;
};

extern TFormConsultaPV *FormConsultaPV;
