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
class TGroupBox;
class TPanel;
class TSpeedButton;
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
    TPanel *Panel2; // the item entry
    TEdit *Edit1;
    TEdit *EditProDes;
    TSpeedButton *bbPro;
    TEdit *Edit2;
    TEdit *Edit3;
    TEdit *EditSubSeg;
    TDBGrid *DBGrid2;
    TGroupBox *GroupBoxImposto; // "Cálculo do Imposto", read-only
    TDBEdit *DBEditTotal;

    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    // The common keys, except in the unit value, whose Enter adds the item.
    void FormKeyPress(TObject *Sender, QChar &Key);
    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void RadioGroup1Click(TObject *Sender);
    // Leaving the product code: the product's description and sub-segment,
    // then what to do with an item of the same product and sub-segment.
    void Edit1Exit(TObject *Sender);
    // The product search, while inserting; a chosen product goes through
    // the item check.
    void bbProClick(TObject *Sender);
    // The item under the cursor back into the product code, to be altered.
    void DBGrid2DblClick(TObject *Sender);
    // Leaving the entry panel empties it.
    void Panel2Exit(TObject *Sender);
    // Enter in the unit value: the item added or changed.
    void AdicionaItem();
    void DBEdit6Exit(TObject *Sender);
    void DBEdit7Exit(TObject *Sender);

private:
    TDMNotaManifesto &dm() const;
    void aplicaTipoVenda();
    void limpaEntrada();
    bool localizaItem();
    // What to do with an item of the product and sub-segment in the panel.
    void verificaItem();
    QString sqlProdutoCodigo() const;
    QString sqlProdutoBusca() const;
    int empresaNota() const;

    int m_tipoAplicado = 0;
    QString m_codigoLembrado;
    // The description and sub-segment shown when the code was entered,
    // put back when it is left unchanged.
    QStringList m_textosEntrada;
    QString m_unidade;
    kv::Decimal m_multiplicador;
};

extern TFormNFMF *FormNFMF;
