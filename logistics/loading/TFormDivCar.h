#pragma once
// "Lançamento de Divergências - Carregamento": what was really loaded on a
// loading in separation or assembled. Per product and packaging the user
// types the quantity loaded, spread over the orders' items in proportion to
// what each attends, or types the items one by one; the lots are kept in
// step by hand. The save writes items and lots, revalues the touched orders
// and takes out of the loading the orders left with nothing loaded.

#include "core/TFormBase.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QList>

class TCheckBox;
class TDBGrid;
class TDMCarregamento;
class TEdit;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

class TFormDivCar : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormDivCar(QWidget *parent = nullptr);
    ~TFormDivCar() override;

    static inline const QString Banner = QStringLiteral("LANÇAMENTO DE DIVERGÊNCIAS - CARREGAMENTO [v20.01.28.01]");

    TToolBar *ToolBar1;
    TToolButton *tbNovo = nullptr;
    TToolButton *tbAlterar = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbAjuda = nullptr;
    TToolButton *tbSair = nullptr;
    TGroupBox *GroupCarregamento;
    TPanel *PanelCodigo;
    TEdit *EditData, *EditQtdePv, *EditValor, *EditPeso, *EditSta, *EditEntregas, *EditVolume;
    TEdit *EditLocalizar;     // "Localizar Produto"
    TEdit *EditQtdeAtendida;  // "Qtde. Atendida"
    TCheckBox *CheckRatear;   // "Ratear nos Itens"
    TDBGrid *DBGridProdutos;
    TDBGrid *DBGridItens;
    TGroupBox *GroupLotes;
    TDBGrid *DBGridLotes;

    TQuery QueryItens;  // the loading's products
    TQuery QueryIPV;    // the order items, cached
    TQuery QPviLote;    // the items' lots, cached
    TUpdateSQL UsIPV, UsPviLote;
    TDataSource DsItens, DsIPV, DsPviLote;

    // The loading row with its totals; its clock stamps the items.
    TDMCarregamento *DMCarregamento() const { return m_dm; }
    bool Alterando() const { return m_alterando; }

    // Opens the loading of the current company as the search does.
    void AbreCarregamento(int carregamento);

    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    // The save after its confirmation; false when it failed (the screen stays
    // in alter mode with its changes).
    bool Gravar();
    // Enter in "Localizar Produto" and in "Qtde. Atendida".
    void LocalizarProduto();
    void InformarQtdeAtendida();
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void QueryIPVBeforePost(TDataSet *DataSet);

private:
    // A product and packaging whose loaded quantity the user set.
    struct Alteracao {
        int produto = 0;
        int embalagem = 0;
        kv::Decimal qtde;
    };
    Alteracao *alteracao(int produto, int embalagem);
    int produtoAtual() const;
    int embalagemAtual() const;
    void abreListas();
    void mostraCarregamento();
    void mostraProduto();
    void mostraLotes();
    void modo(bool alterando);
    void cancela();
    // The items of the product, whatever the filter shows.
    template <class F> void paraCadaItem(int produto, int embalagem, F f);
    QString confereSomas();

    TDMCarregamento *m_dm;
    bool m_alterando = false;
    QList<Alteracao> m_alteracoes;
    QString m_textoQtde;
};

extern TFormDivCar *FormDivCar;
