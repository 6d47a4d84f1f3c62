#pragma once
// Manifest invoices typed in by hand: a new invoice to the fixed partner of
// sales within the state (1) or to other states (2), its items by product
// and packaging sub-segment with quantity and unit value, the search of
// such invoices and their deletion. The manifest datasets give the
// defaults, compute the taxes and save.

#include "core/TFormBase.h"
#include "platform/db/Decimal.h"

class TDBEdit;
class TDBGrid;
class TEdit;
class TPanel;
class TRadioGroup;
class TToolBar;
class TToolButton;
class TDMNotaManifesto;

class TFormNFMF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormNFMF(QWidget *parent = nullptr);
    ~TFormNFMF() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TDBEdit *DBEditNum;
    TDBEdit *DBEditSerie;
    TDBEdit *DBEdit6; // issue date
    TDBEdit *DBEdit7; // leaving date
    TDBEdit *DBEditCliente;
    TEdit *EditCliDes;
    TEdit *EditCFOP;
    TRadioGroup *RadioGroup1;
    TEdit *Edit1;
    TEdit *EditProDes;
    TEdit *Edit2;
    TEdit *Edit3;
    TEdit *EditSubSeg;
    TDBGrid *DBGrid2;
    TDBEdit *DBEditTotal;

    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void RadioGroup1Click(TObject *Sender);
    // Leaving the product code: the product's description and sub-segment,
    // then what to do with an item of the same product and sub-segment.
    void Edit1Exit(TObject *Sender);
    // Enter in the unit value: the item added or changed.
    void AdicionaItem();
    void DBEdit6Exit(TObject *Sender);
    void DBEdit7Exit(TObject *Sender);

private:
    TDMNotaManifesto &dm() const;
    void aplicaTipoVenda();
    void limpaEntrada();
    bool localizaItem();

    int m_tipoAplicado = 0;
    QString m_codigoLembrado;
    QString m_unidade;
    kv::Decimal m_multiplicador;
};

extern TFormNFMF *FormNFMF;
