#pragma once
// The promotion administration: a promotion's validity, its scope (an empty
// scope field restricts nothing) and either one general value or a list of
// products with their own values. A promotion that orders already carry is
// never changed: the screen offers an active copy instead, whose save
// deactivates the copied one. Every committed save tells the active sales
// representatives of the promotion's company by an internal message.

#include "core/TFormCRUD.h"

#include <QList>

class TBitBtn;
class TCriadorLookup;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDMPromocao;
class TDateTimePicker;
class TEdit;
class TLabel;
class TPageControl;
class TPanel;
class TTabSheet;

class TFormPromocao : public TFormCRUD
{
    Q_OBJECT
public:
    explicit TFormPromocao(QWidget *parent = nullptr);
    ~TFormPromocao() override;

    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TToolButton *tbAtivarDesativar;
    TDateTimePicker *DTPini, *DTPfim;
    TDBEdit *DBEditDescricao;
    TDBRadioGroup *DBRadioGroupTipo, *DBRadioGroupTipoValor;
    TLabel *LabelValor;
    TDBEdit *DBEditValor;
    TDBCheckBox *DBCheckBoxAtiva;
    TPageControl *PageControl1;
    TTabSheet *tsCondicoesGerais, *tsPromocaoProduto;

    // One scope condition: the code edit, its lookup button and the
    // description of the code.
    struct Condicao {
        TDBEdit *codigo = nullptr;
        TBitBtn *botao = nullptr;
        TEdit *descricao = nullptr;
    };
    // Company, price book, locality, supervisor, representative, activity
    // branch, customer, payment plan, collection type, department, section,
    // category, subcategory and customer group, in this order.
    QList<Condicao> Condicoes;

    TPanel *PanelProduto;
    TEdit *EditProCod, *EditProDes, *EditUveCod, *EditUveDes, *EditValor, *EditValorTabela, *EditValorFinal;
    TBitBtn *bbPro, *bbUVE;
    TDBGrid *DBGridProdutos;

    // Null before the form's creation.
    TDMPromocao *DM() const { return m_dm; }
    // 0 none, 1 a copy, 2 a copy replacing a used promotion.
    int ModoCopia() const { return m_modoCopia; }

    TDataSource *CriarDataSource() override;

    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbCopiarClick(TObject *Sender);
    void tbAtivarDesativarClick(TObject *Sender);
    void AjustarTipo();
    // The table price of the typed product and packaging under the
    // promotion's conditions (the value edit's entry).
    void CarregarDadosDoItem();
    // The final price of the typed value (each key release in the value edit).
    void EditValorKeyUp();
    void EditUveCodExit(TObject *Sender);
    void VerificarItemExistente();
    // Enter in the value edit.
    void AdicionarItem();
    void LimparPainel();
    void DBGridProdutosDblClick(TObject *Sender);

private:
    void MudouRegistro(TDataSet *DataSet);
    void MudouEstado(TEstadoTela estado);
    void CopiarPromocao(int modo);
    void Gravar();
    void EnviarAvisoRCAs();
    void preencheDescricoes(int promocao);
    int produtoDigitado() const;

    TDMPromocao *m_dm = nullptr;
    bool m_inserindo = false;
    int m_modoCopia = 0;
    int m_promocaoCopiada = 0;
    TCriadorLookup *m_lookupProduto = nullptr;
    TCriadorLookup *m_lookupEmbalagem = nullptr;
};

extern TFormPromocao *FormPromocao;
