#pragma once
// "Imprimir Promissórias": promissory notes of customer receivables (open
// instalments of titles, or open documents of settled titles), marked and
// printed on a continuous form or through the inkjet report, or exported.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDate>
#include <QVariantList>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TColumn;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TRadioGroup;
class TToolBar;
class TToolButton;

namespace kv {

struct FiltroPromissorias {
    bool efetivados = true;
    QString numero, cliente, cobranca, carregamento;
    bool qualquerData = false;
    bool porVencimento = false;
    QDate de, ate;
    int ordem = 0;  // invoice, due date, customer
};

// Instalment rows ('A') and document rows ('E') of the filter, unmarked;
// typed values bound. Ordered by the document number as a number where it
// is one (an invoice label that is not a whole number sorts after them).
QString SqlPromissorias(const FiltroPromissorias &filtro, QVariantList &parametros);

} // namespace kv

class TFormImprPromissoria : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormImprPromissoria(QWidget *parent = nullptr);
    ~TFormImprPromissoria() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbImprimir, *tbExportar, *tbSair;
    TComboBox *cbLayout;
    TEdit *EditNumero;
    TEdit *EditCli, *EditCliDes, *EditTC, *EditTCDes;
    TBitBtn *bbCli, *bbTC, *bbCar;
    TRadioGroup *RGSituacao, *RGTipoData, *RGOrdenar;
    TEdit *EditCar;
    TDateTimePicker *DtIni, *DtFim;
    TCheckBox *CheckQualquerData;
    TDBGrid *DBGrid1;
    TQuery QDoc;
    TDataSource DsDoc;

    void FormShow(TObject *Sender);
    void Selecionar();
    void tbImprimirClick(TObject *Sender);
    void tbExportarClick(TObject *Sender);
    void DBGrid1DblClick(TObject *Sender);
    void DBGrid1TitleClick(TColumn *Column);
};

extern TFormImprPromissoria *FormImprPromissoria;
