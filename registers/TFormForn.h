#pragma once
// The supplier register: a partner row (par) with its supplier row (forn),
// edited together and saved in one transaction. Deleting removes only the
// supplier row (and its representative links); the partner stays.

#include "core/TFormBase.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

class TDBEdit;
class TEdit;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormForn : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormForn(QWidget *parent = nullptr);
    ~TFormForn() override;

    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    // "Fornecedor", "Tributação", "Parâmetros de Tributação",
    // "Representantes", "Relação", "Dados Boleto (Duplicata Mercantil)",
    // "Dados Bancários".
    TTabSheet *Abas[7];

    TDBEdit *DBEditParCNPJCPF;
    TDBEdit *DBEditParIERG;
    TDBEdit *DBEditParMunCod;
    TEdit *EditMunDes;
    TEdit *EditMunUF;
    TDBEdit *DBEditForCpg;
    TDBEdit *DBEditForPze;
    TDBEdit *DBEditForTForCod;
    // The negotiation conditions, written by their own statement when changed.
    TMemo *MemoForCn;

    TQuery QueryPar;
    TUpdateSQL USPar;
    TDataSource DsPar;
    TQuery QueryForn;
    TUpdateSQL USForn;
    TDataSource DsForn;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void Cancelar();
    // Loads the supplier of that code (0: none).
    void CarregaFornecedor(int codigo);
    // Stores the negotiation memo when it differs from what was last read or
    // stored; part of the save's transaction.
    void GravarCondicaoNegociacao();

    void QueryParNewRecord(TDataSet *DataSet);
    void QueryParBeforePost(TDataSet *DataSet);
    void QueryParAfterScroll(TDataSet *DataSet);
    void QueryFornNewRecord(TDataSet *DataSet);
    void QueryFornBeforePost(TDataSet *DataSet);
    void QueryFornAfterScroll(TDataSet *DataSet);
    void DsFornStateChange(TDataSource *Sender);

private:
    void grava(bool inserindo);
    bool fornecedorCarregado() const;
    int codigoFornecedor() const;

    QString m_condicaoLida;
};

extern TFormForn *FormForn;
