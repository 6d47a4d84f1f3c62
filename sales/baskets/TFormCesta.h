#pragma once
// "Manutenção de Cesta Básica": a basket's description and its composition,
// entered item by item and saved with the basket in one transaction.

#include "core/TFormBaseCadastro.h"
#include "sales/baskets/CestaBasica.h"

class TBitBtn;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;

class TFormCesta : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormCesta(QWidget *parent = nullptr);
    ~TFormCesta() override;

    TQuery &QueryCesta = QueryCadastro;
    TDataSource &DsCesta = DsCadastro;
    TDBEdit *DBEditDes;
    TGroupBox *GroupBoxItens;
    TEdit *EditProCod;
    TBitBtn *bbPro;
    TEdit *EditProDes;
    TEdit *EditQt;
    TDBGrid *DBGridItens;
    TEdit *EditNumItens;

    TQuery QueryItens;
    TDataSource DsItens;

    void CalcularSumario();
    void TratarItemNoPedido();
    // Enter in the quantity: the entry line into the composition.
    void IncluirItem();
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void QueryCestaNewRecord(TDataSet *DataSet);
    void QueryCestaAfterScroll(TDataSet *DataSet);
    void QueryCestaAfterDelete(TDataSet *DataSet);

private:
    int cestaAtual() const;
    void abreCesta(int procod);
    void limpaEntrada();
    void habilitaItens();
    int m_excluindo = 0;
    // The composition as loaded with the basket, which its save must find.
    QList<kv::ItemCesta> m_itensLidos;
    QList<kv::ItemCesta> itensNaTela();
};

extern TFormCesta *FormCesta;
