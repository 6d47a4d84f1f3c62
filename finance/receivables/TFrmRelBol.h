#pragma once
// "Imprimir Listagem de boletos": the company's open bank-slip documents,
// printed or not yet, marked and printed as a list; the printed ones are
// stamped so once the list has been printed.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDate>
#include <QVariantList>

class TBitBtn;
class TCheckBox;
class TColumn;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TRadioGroup;
class TStatusBar;
class TToolBar;
class TToolButton;

namespace kv {

struct FiltroListagemBoletos {
    int empresa = 0;
    QString carregamento, devedor;
    bool qualquerData = false;
    QDate de, ate;
    bool impressos = false;
};

// The open 'LA' documents of 'BO' collection types of the filter, each row
// marked, with every typed value bound; a loading keeps the documents of
// its invoices.
QString SqlListagemBoletos(const FiltroListagemBoletos &filtro, QVariantList &parametros);
// Prints the marked rows of the list through "ListBolDoc.RAV" and then, in
// one transaction, stamps their documents printed: a report that fails
// stamps nothing. False, after saying so, when no row is marked.
bool ImprimeListagemBoletos(TDataSet &lista);

} // namespace kv

class TFrmRelBol : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmRelBol(QWidget *parent = nullptr);
    ~TFrmRelBol() override;

    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbAjuda, *tbSair;
    TEdit *EditCar;
    TBitBtn *bbCar;
    TEdit *EditDev, *EditDevDes;
    TBitBtn *bbDev;
    TDateTimePicker *DtIni, *DtFim;
    TCheckBox *CheckQualquerData;
    TRadioGroup *RGImpressos;  // "Impressos", "Não Impressos"
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;
    TQuery QBolDoc;
    TDataSource DSBolDoc;

    void Atualiza();
    void tbImprimirClick(TObject *Sender);
    void DBGrid1DblClick(TObject *Sender);
    void DBGrid1TitleClick(TColumn *Column);
};

extern TFrmRelBol *FrmRelBol;
