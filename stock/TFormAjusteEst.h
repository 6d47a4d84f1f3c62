#pragma once
// Stock adjustments: a new adjustment's header and items, typed and saved at
// once with their stock movements; a saved adjustment is only consulted.

#include "core/TFormBase.h"
#include "stock/AjusteEstoque.h"

#include <QList>

class TBitBtn;
class TComboBox;
class TDMAjusteEst;
class TEdit;
class TPanel;
class TRadioGroup;
class TStringGrid;
class TToolBar;
class TToolButton;

class TFormAjusteEst : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAjusteEst(QWidget *parent = nullptr);
    ~TFormAjusteEst() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbImprimir, *tbListagem, *tbSair;
    TEdit *EditCodigo;
    TEdit *DBEdit3;  // motive
    TRadioGroup *DBRadioGroup1;  // "Espécie"
    TPanel *PanelProduto;
    TEdit *EditProCod, *EditProDes, *EditUVEDes, *EditMult, *EditUn, *EditUVECod, *EditQtde;
    TComboBox *cbNatureza;
    TEdit *EditEstAtual, *EditEstUtilizado, *EditEstDisponivel, *EditEstPrevisto;
    TBitBtn *bbPro, *bbseta;
    // Código, Emb.Cod., Embalagem, UN, Mult., Natureza, Qtde.
    TStringGrid *DBGrid2;
    TDMAjusteEst *DM;

    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void bbsetaClick(TObject *Sender);
    // The product typed, found by the search mode of bbPro.
    void EditProCodExit(TObject *Sender);
    // The packaging chosen: its figures and the product's stock.
    void CarregaEmbalagem();
    void RecalculaEstoque();
    // Enter in the quantity: the item is checked and stored (replacing the
    // row of the same product and packaging); false when refused.
    bool ArmazenaItem();
    // Shows a saved adjustment of the company.
    void CarregaAjuste(int ajuste);

    const QList<kv::ItemAjuste> &Itens() const { return m_itens; }
    bool Inserindo() const { return m_inserindo; }

private:
    void defineEstado(bool inserindo);
    void mostraItens();
    void limpaEntrada();

    bool m_inserindo = false;
    QList<kv::ItemAjuste> m_itens;
};

// The one instance, null while none is open.
extern TFormAjusteEst *FormAjusteEst;
