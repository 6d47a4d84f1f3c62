#pragma once
// "Trocar Itens do Carregamento": for an item of an order of a loading in
// separation the user adds substitute products with their quantities; the
// save writes them as items of the same orders (linked to the items they
// replace), reserves their stock, records the exchange in the orders'
// history and recomputes the orders' value served in the loading. The items
// replaced stay as they are.

#include "core/TFormBase.h"
#include "logistics/loading/TrocaItens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <set>

class TBitBtn;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

class TFormTrocaItem : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTrocaItem(QWidget *parent = nullptr);
    ~TFormTrocaItem() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbBuscar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TDBGrid *DBGridItens;  // "Produtos"
    TDBGrid *DBGridIPV;    // "Itens do Carregamento"
    TGroupBox *GroupBoxSubst;  // "Ítens Substitutos"
    TEdit *EditPro;
    TBitBtn *bbPro;
    TEdit *EditProDes;
    TEdit *EditEmb;  // hidden: the substitute's sale packaging
    TEdit *EditEstoque;
    TEdit *EditQtde;
    TDBGrid *DBGridPVISt;

    TQuery QueryCar;
    TQuery QueryItens;
    TQuery QueryIPV;
    TQuery QueryPVISt;
    TDataSource DsCar, DsItens, DsIPV, DsPVISt;

    bool Editando() const { return m_editando; }
    // Shows that loading of the company with its products and items.
    void AbreCarregamento(int carregamento, int empresa);

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    // Leaving the product input with a changed code (or a product chosen
    // from its list).
    void EditProExit(TObject *Sender);
    void bbProClick(TObject *Sender);
    // Enter in the quantity input.
    void AdicionaSubstituto();

private:
    void carregaListas();
    void modoEdicao(bool editando);
    void limpaPainel();
    void completaEntrada();
    void mostraEstoque();
    kv::ChaveSubstituicao chaveAtual() const;
    bool temItemAtual() const;

    bool m_editando = false;
    QString m_produtoEntrada;
    kv::Decimal m_multiplicador = 1;
    QString m_unidade;
    // The items of the loadings shown (order, product, packaging) and the
    // substitutions entered and not saved yet.
    std::set<kv::ItemPedidoTroca> m_itensCarregamento;
    kv::PendenciasTroca m_pendentes;
};

extern TFormTrocaItem *FormTrocaItem;
