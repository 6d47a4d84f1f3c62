#pragma once
// The special payment plans of a customer: under a payment term the customer
// may buy on a price column, financial and discount percentages, extension
// and instalment days of its own. The "Planos" tab edits one customer's
// plans; the "Clientes / PP Especiais" tab lists the customers that have
// some, with their plans, and prints that list.
//
// The customer's rows live in the sales data module's QueryCliPP. While the
// user edits them, every change stays pending in that dataset; Gravar writes
// them all in one transaction, and giving up drops them. No transaction is
// held open meanwhile, so the other screens keep saving on their own.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "sales/pricing/FiltrosPreco.h"

class TBitBtn;
class TCriadorLookup;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormCliPP : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCliPP(QWidget *parent = nullptr);
    ~TFormCliPP() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *tsPlanos, *tsClientes;

    // "Planos": the customer (its code hidden), the entry group and the
    // customer's rows.
    TPanel *PanelCodigo;
    TEdit *EditCliCod, *EditCliDes;
    TGroupBox *gbColunas;
    kv::FiltroCodigo PlanoPagamento, Coluna;
    TEdit *EditCLPQtdeDias, *EditTipo, *EditParc, *EditPzMedio, *EditPercFin, *EditDesc, *EditProrrog;
    TDBGrid *DBGridCliPP;

    // "Clientes / PP Especiais".
    kv::FiltroCodigo Vendedor, AreaVenda, Localidade, Rota, RamoAtividade, TipoCobranca;
    TBitBtn *bbSelecionar, *bbImprCob;
    TDBGrid *DBGridClientes, *DBGridPP;
    TQuery QueryClientes, QueryPP;
    TDataSource DsClientes, DsPP;

    // The customer being worked on; 0 before one is chosen.
    int Cliente() const { return m_cliente; }
    // Between Alterar and Gravar (or giving up).
    bool Editando() const { return m_editando; }

    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    void FormClose(TObject *Sender, TCloseAction &Action);

    void tbBuscarClick(TObject *Sender);
    // Loads the customer's rows (the search's choice).
    void CarregaCliente(int codigo);
    void tbAlterarClick(TObject *Sender);
    // Writes every pending row in one transaction; a failure is shown and
    // the rows stay pending, still in editing.
    bool tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    // Drops the pending rows and goes back to browsing.
    void DesisteEdicao();

    // After a payment term was typed and found, or chosen in its search.
    void EscolhePlano();
    // The term typed is one the customer's book offers (or none is typed).
    bool TermoOferecido() const;
    // After a column was typed and found, or chosen in its search.
    void EscolheColuna();
    // Leaving the conditions: sorted, and the average term when empty.
    void EditParcExit(TObject *Sender);
    // Enter in the extension days: the group becomes the customer's row for
    // the term.
    void AdicionaLinha();
    void DBGridCliPPDblClick(TObject *Sender);

    void bbSelecionarClick(TObject *Sender);
    void bbImprCobClick(TObject *Sender);

private:
    void habilitaGrupo(bool habilitar);
    void limpaGrupo();
    void modoConsulta();
    void abreLinhasCliente();

    TCriadorLookup *m_lookupPlano = nullptr;
    TCriadorLookup *m_lookupColuna = nullptr;
    int m_cliente = 0;
    bool m_editando = false;
};

extern TFormCliPP *FormCliPP;
