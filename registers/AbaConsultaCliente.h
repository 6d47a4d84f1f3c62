#pragma once
// The customer register's tab "Consulta": what the customer has done, read
// without leaving the register (financial statement, invoices, items,
// orders, pending orders, the stock kept for it, its credit movements) and
// the customer list with its filters, print and export. Everything here
// reads; only the marks of the customer's stock are kept, in the list's
// cache, for the register's save.
//
// Made once by the register on its tab; each sub-tab is read again when a
// customer is loaded or when its own inputs change.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Graphics.h"
#include "registers/ConsultaCliente.h"

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;
class TBitBtn;
class TCheckBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TForm;
class TLabel;
class TPageControl;
class TRadioGroup;
class TStatusPanel;
class TTabSheet;

namespace kv {

class AbaConsultaCliente
{
public:
    // Built on `aba`; `quantidade` is the status panel that shows the size
    // of the customer list.
    AbaConsultaCliente(TTabSheet *aba, TForm *form, TStatusPanel *quantidade);
    ~AbaConsultaCliente();
    AbaConsultaCliente(const AbaConsultaCliente &) = delete;
    AbaConsultaCliente &operator=(const AbaConsultaCliente &) = delete;

    // Hidden from representatives who do not serve the customer.
    TPageControl *PageControlConsulta;
    TTabSheet *TabExtrato, *TabNotas, *TabItens, *TabPedidos, *TabPendentes, *TabEstoque, *TabCredito, *TabRelacao;

    // "Extrato Financeiro".
    TEdit *EditEmpExtrato;
    TRadioGroup *RGSituacao;  // "Todos", "Em trânsito", "Aberto", "Quitado"
    TCheckBox *CBAtraso;
    TRadioGroup *RGOrdem;     // "Dt.Vencimento", "Dt.Emissão", "Dt.Lançamento", "Nota Fiscal", "Nº. Documento"
    TQuery QueryExtrato;
    TDataSource DsExtrato;
    TDBGrid *DBGridExtrato;
    TLabel *LabelRegistros, *LabelTotal, *LabelJuros, *LabelMulta, *LabelTotalAtual;
    // Says why the statement is empty when the receivables are missing.
    TLabel *LabelIndisponivel;
    TQuery QueryResumo;
    TEdit *EditUltCompra, *EditPrimCompra, *EditPrazoMax, *EditMaiorCompra, *EditMaiorAtraso, *EditVencido,
        *EditTotalCompras, *EditQtdeCompras, *EditMediaCompras, *EditMediaTrimestral;

    // "Histórico de Notas", "Histórico de Itens".
    TEdit *EditEmpNotas, *EditEmpItens;
    TQuery QueryNotas, QueryItensNota, QueryItens;
    TDataSource DsNotas, DsItensNota, DsItens;
    TDBGrid *DBGridNotas, *DBGridItensNota, *DBGridItens;

    // "Histórico de Pedidos", "Pedidos Pendentes".
    TEdit *EditEmpPedidos, *EditEmpPendentes;
    TQuery QueryPedidos, QueryItensPedido, QueryPendentes, QueryItensPendente;
    TDataSource DsPedidos, DsItensPedido, DsPendentes, DsItensPendente;
    TDBGrid *DBGridPedidos, *DBGridItensPedido, *DBGridPendentes, *DBGridItensPendente;

    // "Estoque do Cliente": the list the register's save stores.
    TQuery QueryEstCli;
    TDataSource DsEstCli;
    TDBGrid *DBGridEstCli;

    // "Mov. Crédito".
    TCheckBox *CBQualquerDataCredito;
    TDateTimePicker *DTPCreditoIni, *DTPCreditoFim;
    TRadioGroup *RGTipoCredito;  // "Todos", "Crédito", "Débito"
    TEdit *EditFunCod, *EditFunDes;
    TBitBtn *bbSelecionarCredito, *bbExportarCredito;
    TLabel *LabelCreditoAtual;
    TQuery QueryCredito;
    TDataSource DsCredito;
    TDBGrid *DBGridCredito;

    // "Relação" with "Filtros" and "Clientes".
    TPageControl *PageControlRelacao;
    TTabSheet *TabFiltros, *TabClientes;
    TEdit *EditFornCod, *EditRCACod, *EditRCADes, *EditAvCod, *EditLocCod, *EditRotaCod, *EditRaCod, *EditLpCod,
        *EditTCCod, *EditCep;
    TCheckBox *CBSomenteNovos, *CBQualquerData;
    TDateTimePicker *DTPCadIni, *DTPCadFim;
    TRadioGroup *RGSituacaoCli, *RGBloqueio, *RGTipoCep, *RGContribuinte, *RGOrdemRelacao, *RGRelatorio;
    TBitBtn *bbSelecionarRelacao, *bbImprimirRelacao, *bbExportarRelacao;
    TQuery QueryRelacao;
    TDataSource DsRelacao;
    TDBGrid *DBGridRelacao;

    // A customer was loaded (0: none): every sub-tab is read again and the
    // tab shown or hidden by who may see it.
    void Carrega(int cliente, int rcaPrincipal, const QVariant &ultimaCompra, const QVariant &primeiraCompra,
                 const QVariant &prazoMaximo, const QVariant &creditoAtual);
    // The customer is being edited: the stock's marks and values may change.
    void DefineEdicao(bool editando);

    void AbreExtrato();
    void AbreNotas();
    void AbreItens();
    void AbrePedidos(bool pendentes);
    void AbreEstoque();
    void SelecionaCredito();
    void ExportaCredito();
    FiltroRelacaoClientes FiltroRelacao() const;
    void SelecionaRelacao();
    void ImprimeRelacao();
    void ExportaRelacao();

    // The font colour of the statement's current row.
    TColor CorLinhaExtrato() const;
    // Toggles the current stock row's mark; and the title's question that
    // marks or unmarks them all.
    void AlternaMarcaEstoque();
    void MarcaTodosEstoque();

private:
    TEdit *empresa(QWidget *pai, const char *nome, int x, int y, std::function<void()> reler);
    void abreDetalhe(TQuery &detalhe, const QVariantList &valores);
    void mostraTotaisExtrato();
    void abreResumo();

    TForm *m_form;
    TStatusPanel *m_quantidade;
    int m_cliente = 0;
    bool m_editando = false;
};

} // namespace kv
