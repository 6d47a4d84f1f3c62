#pragma once
// "Entrada de Mercadoria" against one purchase order: the user picks an open
// order, types the quantity received of each of its lines, lets "Calcular
// Nota" build the entry items, totals and instalments from the order, and
// completes the supplier invoice's header. The rules live in
// EntradaPedidoCompra; the screen fills and reads its controls.
//
// The entry being typed is the form's model for the save: the header row of
// QueryNF, the item rows of QueryNFI, the instalment rows of QueryNFPg and
// the lots of `Lotes`, all cached.

#include "core/RotinasDominio.h"
#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "purchasing/orders/EntradaPedidoCompra.h"

#include <memory>

class QProgressBar;
class TButton;
class TComboBox;
class TDateTimePicker;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TDBRadioGroup;
class TEdit;
class TGroupBox;
class TPageControl;
class TPanel;
class TStringGrid;
class TTabSheet;
class TToolBar;
class TToolButton;
class TWebBrowser;
namespace kv {
class CapturaXMLPedido;
class RelatorioXMLPedido;
}

class TFormNFPedCompra : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormNFPedCompra(QWidget *parent = nullptr);
    ~TFormNFPedCompra() override;

    static QString TituloRotina() { return QStringLiteral("ENTRADA DE MERCADORIA [v26.06.03.01]"); }
    // The open orders offered by "&Novo" (":0" the supplier's name).
    static QString SqlBuscaPedido();

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbExcluir, *tbCalcular, *tbCapturarXML, *tbBuscar, *tbImprimir, *tbAjuda, *tbSair;
    TGroupBox *GroupPedido;
    TEdit *EditPed, *EditCNPJ, *EditForDes;
    TPageControl *PageControl1;
    TTabSheet *TabItensPedido, *TabCabecalho, *TabDespesas, *TabItensNota, *TabPagamento, *TabXML;
    TDBGrid *DBGridItensPedido, *DBGrid2, *DBGridParcelas, *DBGridDespesas;
    // "Pagamento": the instalment being typed.
    TEdit *EditParcela, *EditCobranca, *EditCobrancaDes, *EditValor, *EditVencimento;
    // "Despesas": the expense row being looked at.
    TEdit *EditDespOperacao, *EditDespFornecedor, *EditDespNota, *EditDespSerie, *EditDespEmissao, *EditDespSaida,
        *EditDespBase, *EditDespICMS, *EditDespTotal, *EditDespVencimento, *EditDespCobranca;
    TDBEdit *DBEditOperacao, *DBEditNumero, *DBEditSerie, *DBEditEmissao, *DBEditSaida, *DBEditLancamento,
        *DBEditDiasProrr, *DBEditHoraLanc;
    TEdit *EditOperacaoDes;
    TComboBox *ComboModelo;
    TDBRadioGroup *DBRGTipoFrete;
    TDBMemo *MemoObs;
    TGroupBox *GroupLotes, *GroupDadosLote;
    TEdit *EditLoteNumero, *EditLoteQtde, *EditDadosNumero, *EditClassificacao;
    TDateTimePicker *DateValidade;
    TButton *bbLoteEditar, *bbLoteGravar, *bbLoteCancelar;
    // The current item's lot uses: "Número", "Qtde".
    TStringGrid *GridUsosLote;
    QProgressBar *ProgressBar1;
    // "Arquivo XML": the capture report, the access key, the protocol.
    TWebBrowser *WebBrowser1;
    TDBEdit *DBEditChave;
    std::unique_ptr<kv::RelatorioXMLPedido> Relatorio;
    std::unique_ptr<kv::CapturaXMLPedido> Captura;

    TQuery QueryNF, QueryNFI, QueryNFPg, QueryNFOD, QueryPC, QueryPCI;
    TDataSource DsNF, DsNFI, DsNFPg, DsNFOD, DsPC, DsPCI;

    // The entry's lots (under lot control).
    kv::LotesEntradaPedido Lotes;
    bool ControleLote() const { return m_controleLote; }
    const DadosOperacao &Operacao() const { return m_operacao; }

    void tbNovoClick();
    // The order chosen: its lines shown, a new entry inserted and its
    // header filled from the order. False when the order is not found.
    bool EscolhePedido(int pedido, int empresaPedido);
    void CarregaPedido();
    void AplicaOperacao();
    void CalculaNota();
    // Leaving "Emissão" and "Saída" of a new entry.
    void DBEditEmissaoExit();
    void DBEditSaidaExit();
    void CalculaDiasAtraso();
    // "Número" typed or "Série" left while inserting: an invoice already
    // stored is told (the save stops on it too).
    bool VerificaNotaCadastrada();
    void tbBuscarClick();
    // A stored entry of this screen on screen, with its order.
    void AbreEntrada(int numero, const QString &serie, int parceiro, int empresa);
    // "&Gravar": the checks in order, then the save in one transaction.
    // True when the entry was stored (the screen then shows it).
    bool tbGravarClick();
    // "&Imprimir": the printer type chosen, then the text print or the
    // report "NotaFiscal.RAV".
    void tbImprimirClick();
    // "&Excluir": the refusals, the question, the deletion.
    void tbExcluirClick();
    // "Capturar XML": the checks of the operation, the file chosen, then
    // CapturaArquivo.
    void tbCapturarXMLClick();
    // The supplier's XML captured into the entry being inserted; the
    // outcome is read in the report. Errors reading the file are shown.
    bool CapturaArquivo(const QString &arquivo);
    // "Parcela" left with another number than it had when entered.
    void EditParcelaExit();
    // Enter in "Vencimento": the checks, then the instalment written and
    // the list renumbered by due date.
    void EditVencimentoEnter();
    // "Desconto" left: the other values, when empty, are what the products
    // leave over the ICMS base and the discount.
    void DescontoExit();
    // The freight type chosen: kept while an expense row is being keyed and
    // the company checks the freight type.
    void TipoFreteClick();
    // "Serie" of an expense left.
    void EditDespSerieExit();
    // Enter in the lot's "Qtde" for the current item: the checks, then the
    // use of a lot known to the entry or the company, or the registration
    // of a new one (completed by "Gravar" of the lot's data).
    void EditLoteQtdeEnter();
    void bbLoteGravarClick();
    // "Editar": a new lot's data open for a change of number, class or
    // validity, carried into its uses by "Gravar".
    void bbLoteEditarClick();
    // The use on the row of the uses grid removed; the lot too when nothing
    // uses it any more.
    void RemoveUsoLote(int linha);
    // The uses grid and the lot's data follow the current item and use.
    void MostraUsosLote();
    void MostraDadosLote(int linha);
    // Leaving "Dados do lote" while a lot is registered or edited: false
    // (told, focus back) unless it is the first exit after "Editar".
    bool DadosLoteExit();
    // The capture report as stored with the entry: its fragments, one per
    // line, without the html/body wrapper.
    QString Html() const;
    // The rows of a dataset as column maps.
    static std::vector<QVariantMap> Linhas(TDataSet &ds);

private:
    void montaDatasets();
    void montaCabecalho(QWidget *pagina);
    void DsNFStateChange();
    void QueryNFNewRecord(TDataSet *ds);
    void abreDoPedido(int pedido, int empresaPedido);
    void abreDaNota(int numero, const QString &serie, int parceiro, int empresa);

    void habilitaDadosLote(bool editando);
    bool confereGravacao(bool &permite);
    void gravaParcela();
    void limpaParcela();
    void limpaDespesa();
    kv::Decimal somaDespesas(const char *tratamento);
    // The header's current row (insert included) as a column map.
    QVariantMap cabecalho() const;

    // The freight type when the entry was started or last accepted.
    QString m_tipoFrete;
    // The text "Parcela" had when it was entered.
    QString m_parcelaEntrada;

    DadosOperacao m_operacao;
    // The number of the lot open by "Editar" before the change, and whether
    // its first exit was let through.
    std::optional<QString> m_loteEditado;
    bool m_saidaEditar = false;
    // The lot being registered on screen, not yet in the entry's lots.
    std::optional<kv::LoteEntrada> m_loteNovo;
    bool m_controleLote = false;
    // The user's rights on this routine, read at creation.
    bool m_incluir = false, m_alterar = false, m_excluir = false;
};

extern TFormNFPedCompra *FormNFPedCompra;
