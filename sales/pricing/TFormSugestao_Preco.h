#pragma once
// "Sugestão de Preço": the entry invoices of a period beside the prices a
// chosen book would need for each item, items whose cost moved beyond a
// percentage drawn in red, and the print of the marked invoices (a page
// report, or the text listing to a printer port or the desktop file).

#include "core/TFormBase.h"
#include "sales/pricing/FiltrosPreco.h"
#include "sales/pricing/SugestaoPreco.h"

#include <memory>

class TCheckBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormSugestao_Preco : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormSugestao_Preco(QWidget *parent = nullptr);
    ~TFormSugestao_Preco() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbImprimir;
    TToolButton *tbSelecionar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSugestao;
    TGroupBox *GroupFiltros;
    TDateTimePicker *Dinicio;
    TDateTimePicker *Dfim;
    kv::FiltroCodigo Fornecedor;  // EditForCod, bbFor, EditForDes
    TCheckBox *CheckSomente;
    TGroupBox *GroupDados;
    kv::FiltroCodigo Livro;  // EditLPCod, bbLP, EditLPDes
    TEdit *EditPerc;
    TDBGrid *DBGridNF;
    TDBGrid *DBGridItens;

    kv::TDMSugestaoPreco DM;
    // "MATRICIAL" or "JATO", as the printer-type dialog last set it.
    QString TipoImpressora;

    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormClose(TObject *Sender, TCloseAction &Action);
    bool ValidaFiltros();
    void tbSelecionarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);

private:
    void imprime();
    void imprimeTexto();
    void imprimePagina();
    void habilitaImprimir();

    std::unique_ptr<TGridCustomizado> m_marcas;
};

extern TFormSugestao_Preco *FormSugestao_Preco;
