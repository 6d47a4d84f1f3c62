#pragma once
// "Manutenção de Campanhas": a gift campaign with its required products and
// its gift products. A campaign and both its lists are written together in
// one transaction, new or edited, and deleted together.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TDBEdit;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TPanel;
class TToolBar;
class TToolButton;

class TFormBrinde : public TForm
{
    Q_OBJECT
public:
    explicit TFormBrinde(QWidget *parent = nullptr);
    ~TFormBrinde() override;

    // The entry of one list: code, search button, description and the
    // packaging chosen with it (hidden: products are stored without it).
    struct EntradaProduto {
        TEdit *codigo = nullptr;
        TBitBtn *botao = nullptr;
        TEdit *descricao = nullptr;
        TEdit *embalagem = nullptr;
    };

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbListagem;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelCodigo;
    TDBEdit *DBEditDes;
    TDateTimePicker *DTIni;
    TDateTimePicker *DTFim;
    TDBEdit *DBEditQtdeV;
    TDBEdit *DBEditQtdeB;
    EntradaProduto Devido;
    EntradaProduto Bonificado;
    TDBGrid *DBGridDevidos;
    TDBGrid *DBGridBonificados;

    TQuery QueryPromo;
    TQuery QueryPromoi;
    TQuery QueryPromob;
    TDataSource Dspromo;
    TDataSource DsPromoi;
    TDataSource DsPromob;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    // Leaving a product code: looked up as a barcode among the packagings
    // the company sells, else searched.
    void ValidaProduto(EntradaProduto &entrada);
    // Adds the product of the entry to its list (one row per product).
    void AdicionaProduto(EntradaProduto &entrada, TQuery &lista);
    void ListaDblClick(EntradaProduto &entrada, TQuery &lista);
    void QueryPromoAfterScroll(TDataSet *DataSet);

private:
    bool editando() const;
    void abreListas(int campanha);
    void habilitaEntradas(bool habilitar);
    void descreveProduto(TDataSet *lista, const char *campo);
    void fechaTudo();

    enum class Modo { Consulta, Inclusao, Alteracao };
    Modo m_modo = Modo::Consulta;
    QString m_codigoNaEntrada;
};

extern TFormBrinde *FormBrinde;
