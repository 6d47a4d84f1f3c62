#pragma once
// "Fechamento de Caixa": closes a register day by day up to a date, each
// day with its balance, once every movement of the period is reconciled;
// and lists the closings of a period day by day (a day without a closing
// shown open, in red), to print or export.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Controls.h"

class TBitBtn;
class TButton;
class TCheckBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TPageControl;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormFechCX : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormFechCX(QWidget *parent = nullptr);
    ~TFormFechCX() override;

    TToolBar *ToolBar1;
    TToolButton *tbGerar, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabFechar, *TabRelacao;
    // Tab "Fechar".
    TDateTimePicker *DTFech;
    TEdit *EditCaixa, *EditCaixaDes, *EditBanco, *EditAgencia, *EditConta, *EditSigla;
    TBitBtn *bbCaixa;
    // Tab "Relação de Fechamentos".
    TEdit *EditCxCodFech, *EditCxDesFech;
    TBitBtn *bbCxFech;
    TDateTimePicker *DTIFech, *DTFFech;
    TCheckBox *CheckCrescente;
    TButton *bbSelAb, *bbImprimir, *bbExportar;
    TDBGrid *DBGridFech;
    TQuery QueryFech;
    TDataSource DsFech;

    void FormShow(TObject *Sender);
    void tbGerarClick(TObject *Sender);
    void bbSelAbClick(TObject *Sender);
    void bbImprimirClick(TObject *Sender);
    void bbExportarClick(TObject *Sender);

    // The text colour of a listed row: red for a day left open.
    static TColor CorLinha(const QString &funcionario);
};

extern TFormFechCX *FormFechCX;
