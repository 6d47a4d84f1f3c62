/*
 * Declares the proposal window as a TFormCRUDDataSet whose controls are public members, laid out
 * on three tab sheets by the private montaCabecalho, montaItens and montaDespesas, each given its
 * page. Handlers are grouped the same way: the toolbar and the header's supplier and customer
 * codes, the item panel with its cost and tax fields, and the expense panel. Entry fields and
 * total labels that have no member of their own are reached by name through Edit() and Total(),
 * while m_edits and m_totais hold named edits and labels. The form owns its service through a
 * unique_ptr and reaches the data module through a plain pointer. The previous supplier and
 * customer code, description and trade name are kept in private strings, which
 * fornecedorOuClienteSaiu receives by reference.
 */
#pragma once
// "Proposta de Importação": the cost simulation of an import for one
// supplier and one customer, keyed with its header, its items with their
// freight, fees and import taxes, and its general expenses, printed through
// the report runner. The datasets are TDMPropImportacao's, the save and the
// deletion TServicoPropImportacao's, and the computations that need no
// window CustosPropImportacao's.

#include "core/TFormCRUDDataSet.h"
#include "platform/db/Decimal.h"
#include "purchasing/import/IncluiItemImportacao.h"

#include <QHash>

#include <memory>

class TBitBtn;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TDMPropImportacao;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TServicoPropImportacao;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormPropImportacao : public TFormCRUDDataSet
{
    Q_OBJECT
public:
    explicit TFormPropImportacao(QWidget *parent = nullptr);
    // Defined out of line so that the unique_ptr member can destroy TServicoPropImportacao where
    // that type is complete, since this header only forward-declares it.
    ~TFormPropImportacao() override;

    static QString TituloRotina();

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo = nullptr, *tbAlterar = nullptr, *tbGravar = nullptr, *tbExcluir = nullptr, *tbBuscar = nullptr,
                *tbImprProp = nullptr, *tbSair = nullptr;
    TPageControl *PageControl1;
    TTabSheet *TabSheet1, *TabSheet2, *TabSheet3;

    // --- header
    TDBEdit *DBEdit1, *DBEdit25;
    TEdit *EditForDes, *EditForFan, *EditCliDes, *EditCliFan;
    TBitBtn *bbForn, *bbCli, *sbaddfor, *sbaddcli;
    TDBEdit *DBEdit15, *DBEdit26, *DBEdit2, *DBEdit5, *DBEdit8, *DBEdit12, *DBEdit10, *DBEdit11, *DBEdit14, *DBEdit16,
        *DBEdit17, *DBEdit18, *DBEdit19, *DBEdit9, *DBEdit6, *DBEdit7, *DBEdit24, *DBEdit13, *DBEdit23;
    TMemo *Mnfobs;

    // --- items
    TPanel *PanelProduto;
    TEdit *Edit10;
    TSpeedButton *bbPro;
    TBitBtn *bbseta, *sbaddpro, *bbOrigemFrete, *bbSiscomex;
    TEdit *EditProDes, *EditUveDes, *EditUN, *EditUveCod, *EditNFISeq, *EditProRef;
    // The entry fields by their names ("EditQtde" ... "EditVlArmazenagem").
    TEdit *Edit(const char *nome) const;
    TDBGrid *DBGrid2;
    // The total labels by name ("lbTotalVlProdutos" ...).
    TLabel *Total(const char *nome) const;

    // --- expenses
    TEdit *EditTopCod, *EditTopDes, *Edit1, *Edit9;
    TBitBtn *bbTopCod;
    TDBGrid *DBGrid1;
    TLabel *lbTotalNFOD;

    TDMPropImportacao *DM() const { return m_dm; }
    // Gives non-owning access to the service, which the form keeps in m_servico and destroys along
    // with itself.
    TServicoPropImportacao *Servico() const { return m_servico.get(); }

    // The customs-clearance data of the last item added through the dialog.
    struct TDeclaracao {
        QString numero, dataRegistro, exportador, uf, local, dataDesembaraco;
    };
    // As a static member it is a single copy for the whole program, shared by every instance of
    // the form and kept after any one of them is destroyed.
    static TDeclaracao UltimaDeclaracao;

    TDataSource *CriarDataSource() override;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbImprPropClick(TObject *Sender);
    void DBEdit1Exit(TObject *Sender);
    void DBEdit25Exit(TObject *Sender);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet *DataSet);

    // --- items
    void Panel10Enter(TObject *Sender);
    void PanelProdutoExit(TObject *Sender);
    void Edit10Exit(TObject *Sender);
    void bbProClick(TObject *Sender);
    bool ValidarProduto();
    void CarregarEmbalagem();
    void TratarItemExistente();
    bool ValidarItem();
    void GravarItem();
    void IncluirItem();
    void RenumerarItens();
    void AbrirInclusaoItem();
    void DBGrid2DblClick(TObject *Sender);
    void MostrarTotais();

    // --- costs and taxes of the item in the panel
    void EditValorUnitExit(TObject *Sender);
    void EditVlFreteEnter(TObject *Sender);
    void EditValorFreteExit(TObject *Sender);
    void EditAliqMariMercExit(TObject *Sender);
    void EditBCIIExit(TObject *Sender);
    void EditBCIPIEnter(TObject *Sender);
    void EditBCIPIExit(TObject *Sender);
    void EditDIVlSiscomexEnter(TObject *Sender);
    void EditAliqPisExit(TObject *Sender);
    void EditAliqCofinsExit(TObject *Sender);
    void EditAliqICMSExit(TObject *Sender);
    void EditVlArmazenagemEnter(TObject *Sender);
    void bbOrigemFreteClick(TObject *Sender);
    void bbSiscomexClick(TObject *Sender);

    // --- expenses
    void Edit9Enter(TObject *Sender);
    void IncluiDespesas();
    void DBGrid1DblClick(TObject *Sender);
    void Panel5Exit(TObject *Sender);
    void MostrarTotalDespesas();

private:
    void montaCabecalho(QWidget *pagina);
    void montaItens(QWidget *pagina);
    void montaDespesas(QWidget *pagina);
    bool editando() const;
    bool inserindo() const;
    int inteiro(const char *campo) const;
    kv::Decimal valor(const char *edit) const;
    kv::Decimal cabecalho(const char *coluna) const;
    // The default mask writes the value with two decimals.
    void escreve(const char *edit, const kv::Decimal &v, const char16_t *mascara = u"#0.00");
    void somaTotais(int sinal);
    void limpaPainel();
    kv::CamposProdutoImportacao camposProduto() const;
    // The item's credit flags from the product and the company.
    void gravaCreditos(int produto);
    void carregaObservacao();
    // Takes the code's edit and column, plus references to the remembered code, description and
    // trade name, so one routine serves both the supplier and the customer.
    void fornecedorOuClienteSaiu(TDBEdit *edit, const char *coluna, QString &anterior, TEdit *des, TEdit *fan,
                                 QString &desAnterior, QString &fanAnterior, const char *mensagem);
    kv::Decimal cambioAjustado() const;
    kv::Decimal participacaoOrigem() const;
    kv::Decimal aduaneiro() const;
    struct FreteZona;
    FreteZona freteZona() const;
    bool localizaDespesa(int tipo);

    TDMPropImportacao *m_dm = nullptr;
    std::unique_ptr<TServicoPropImportacao> m_servico;
    // The three lookup creators start null.
    TCriadorLookup *m_lookupFornecedor = nullptr, *m_lookupCliente = nullptr, *m_lookupDespesa = nullptr;
    QHash<QString, TEdit *> m_edits;
    QHash<QString, TLabel *> m_totais;
    QString m_observacao;
    QString m_codigoProduto;
    QString m_fornecedorEntrada, m_fornecedorDes, m_fornecedorFan;
    QString m_clienteEntrada, m_clienteDes, m_clienteFan;
};

// The program-wide pointer to the window.
extern TFormPropImportacao *FormPropImportacao;
