#pragma once
// The channel price quotation: the products of one book with their stock
// and their price in every column the book offers, for one channel and
// contributor status; searched by typing in any column, and exportable.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "sales/pricing/FiltrosPreco.h"

class TBitBtn;
class TCheckBox;
class TColumn;
class TDBGrid;
class TEdit;
class TPanel;
class TRadioGroup;
class TToolBar;
class TToolButton;

class TFormLLP : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormLLP(QWidget *parent = nullptr);
    ~TFormLLP() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar2;
    TToolButton *ToolButton1;
    kv::FiltroCodigo Livro, Fornecedor;
    TEdit *EditProduto;
    TEdit *EditEmbalagem;
    TBitBtn *bbProduto;
    TEdit *EditProdutoDes;
    TRadioGroup *RGCanal;
    TCheckBox *CheckContribuinte;
    TBitBtn *bbSel;
    TDBGrid *DBGrid1;
    TQuery Query1;
    TDataSource DataSource1;

    // The channel table of the chosen channel and contributor status.
    QString TabelaCanal() const;
    // The quotation statement over the book's columns (description, code),
    // with its one parameter ":0", the LIKE pattern.
    QString SQLCotacao(const QList<QPair<QString, int>> &colunas) const;

    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void bbSelClick(TObject *Sender);
    void ToolButton1Click(TObject *Sender);
    void EditProdutoExit(TObject *Sender);
    void bbProdutoClick(TObject *Sender);
    void DBGrid1KeyPress(TObject *Sender, QChar &Key);

private:
    QString m_produtoEntrada;
    bool m_colunaTexto = true;
    int m_colunaVista = -1;
};

extern TFormLLP *FormLLP;
