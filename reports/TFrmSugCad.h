#pragma once
// The price list by price book: the company's saleable packagings with their
// prices in one book for one service channel, marked and re-priced on the
// screen (nothing is written back), printed grouped by brand and
// subcategory or exported.

#include "logistics/maps/TDMMapa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TCheckBox;
class TColumn;
class TComboBox;
class TCriadorLookup;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TRadioGroup;
class TToolBar;
class TToolButton;

namespace kv {
class CanvasRave;
}

class TFrmSugCad : public TForm
{
    Q_OBJECT
public:
    explicit TFrmSugCad(QWidget *parent = nullptr);
    ~TFrmSugCad() override;

    TPanel *Panel5;
    TToolBar *ToolBar1;
    TToolButton *ToolButton1, *tbExportar, *tbImprimir, *tbAjuda, *tbSair;
    TEdit *EditLP, *EditLPDes;
    TBitBtn *bbLP;
    TComboBox *ComboBoxTitulo;
    TRadioGroup *RgCanal;
    TCheckBox *checkContribuinte;
    TGroupBox *GroupBox1;
    TEdit *EditDepCod, *EditDepDes, *EditSecpCod, *EditSecpDes, *EditCatCod, *EditCatDes, *EditScatCod,
        *EditScatDes, *EditSegCod, *EditSegDes, *EditMarca, *EditMarcaDes, *EditFor, *EditForDes;
    TBitBtn *bbDepP, *bbSec, *bbCat, *bbSCat, *bbRelSeg, *bbMarca, *bbFor;
    TDBGrid *DBGrid1;
    TQuery QSugCad;
    TDataSource DSSugCad;
    TRvSystem RvSystem1;

    // The by-code (kind 1) and search (kind 2) statements of a code field.
    void RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const;
    void CarregaProdutos();
    void ToolButton1Click(TObject *Sender);
    void tbExportarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void DBGrid1DblClick(TObject *Sender);
    void DBGrid1TitleClick(TColumn *Column);
    void QSugCadAfterOpen(TDataSet *DataSet);
    void QSugCadvunValidate(TField *Sender);
    void QSugCadvcxValidate(TField *Sender);
    void RvSystem1Print(kv::CanvasRave &canvas);

private:
    TEdit *filtro(const QString &rotulo, const char *codigo, const char *descricao, const char *botao, int y,
                  TEdit *&des, TBitBtn *&bb);
    // The marked rows only, while printing or exporting.
    void soMarcados(bool ligado);
};

extern TFrmSugCad *FrmSugCad;
