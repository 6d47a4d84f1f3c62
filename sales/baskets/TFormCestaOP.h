#pragma once
// "Produção de Cestas Básicas": a production order's basket lines, typed
// with the composition and its availability, saved, altered and deleted
// through the window-less order rules, which reserve the components.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "sales/baskets/OrdemProducaoCesta.h"

class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormCestaOP : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCestaOP(QWidget *parent = nullptr);
    ~TFormCestaOP() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbImprMapa, *tbImprProd, *tbSair;
    TEdit *EditCodigo, *EditData, *EditFuncionario, *EditProposta;
    TGroupBox *GroupBoxProduto;
    TEdit *Editcodpro, *EditProDes;
    TBitBtn *bbPro;
    TButton *bbseta;
    TEdit *EditEstoque, *EditReservada, *EditBloqueada, *EditDisponivel, *EditQtde;
    TMemo *MemoObs;
    TDBGrid *DBGridCBI, *DBGridOPI, *DBGridOPIMP;
    TPageControl *PageControl1;
    TTabSheet *TabOP, *TabRelacao;

    // "Relação": the list of the company's orders with its filters, the
    // basket lines of the listed order and the raw materials of the line.
    TDateTimePicker *DTPInicio, *DTPFim;
    TCheckBox *cbQualquerData, *cbCrescente;
    TComboBox *cbStatus;
    TEdit *EditCodOP, *EditPropOP;
    TRadioGroup *rgOrdem;
    TButton *bbSelecionar;
    TDBGrid *DBGridOPAux, *DBGridOPIAux, *DBGridOPIMPAux;
    TQuery QueryOPAux, QueryOPIAux, QueryOPIMPAux;
    TDataSource DsOPAux, DsOPIAux, DsOPIMPAux;

    // The order (search), the lines typed (cached, never applied: the save
    // goes through GravaOrdemProducaoCesta), the raw materials of the
    // selected line and the composition of the basket being typed.
    TQuery QueryOP, QueryOPI, QueryOPIMP, QueryCBI;
    TDataSource DsOP, DsOPI, DsOPIMP, DsCBI;

    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void Imprime(bool separacao);
    // "&Selecionar": the list rebuilt with the filters.
    void bbSelecionarClick(TObject *Sender);
    // Enter in the quantity: the line into the order.
    void AdicionaLinha();
    // Recomputes the composition's final quantity and availability.
    void CalculaComposicao();
    // After a valid basket code: the existing-line question, the stock and
    // the composition.
    void TrataCodigo();
    void Carrega(int opcod);
    bool Editando() const { return m_estado != 0; }
    int Ordem() const { return m_opcod; }

private:
    void habilita();
    void criaRelacao();
    void limpaProduto();
    int m_estado = 0;  // 0 browsing, 1 inserting, 2 altering
    int m_opcod = 0;
    QList<kv::ConsumoOPCesta> m_lancadas;
    // The lines shown when the alteration began, which its save must find.
    QList<kv::LinhaOPCesta> m_linhasLidas;
    QList<kv::LinhaOPCesta> linhasNaTela();
};

extern TFormCestaOP *FormCestaOP;
