#pragma once
// "Imprimir Duplicatas": trade bills of customer receivables (documents of
// settled titles, or instalments of titles not yet settled), marked and
// printed in a text layout on a dot-matrix printer or file, or through the
// inkjet report.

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

struct FiltroDuplicatas {
    int empresa = 0;
    bool efetivados = true;
    QString carregamento, numero, serie, cliente, operacao;
    bool apenasDuplicata = true;
    bool qualquerData = false;
    int tipoData = 0;  // launch, issue, exit
    QDate de, ate;
    int ordem = 0;  // launch, due, partner, value, bill number
    bool crescente = false;
};

// The bills of the filter, every row marked, cheque types never; typed
// values bound. The rows also carry the invoice total `nfvc`.
QString SqlDuplicatas(const FiltroDuplicatas &filtro, QVariantList &parametros);

} // namespace kv

class TFormImprDP : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormImprDP(QWidget *parent = nullptr);
    ~TFormImprDP() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbImprimir, *tbAjuda, *tbSair;
    TEdit *EditCar;
    TBitBtn *bbCar;
    TComboBox *cbLayout;
    TEdit *EditNumero, *EditSerie;
    TEdit *EditCli, *EditCliDes;
    TBitBtn *bbCli;
    TEdit *EditOpnf, *EditOpnfDes;
    TBitBtn *bbOpnf;
    TCheckBox *CheckApenasDP;
    TDateTimePicker *DtIni, *DtFim;
    TCheckBox *CheckQualquerData;
    TRadioGroup *RGTipoData, *RGSituacao, *RGOrdenar;
    TCheckBox *CheckCrescente;
    TDBGrid *DBGrid1;
    TQuery QDP;
    TDataSource DsDP;

    void FormShow(TObject *Sender);
    void Selecionar();
    void tbImprimirClick(TObject *Sender);
    void DBGrid1DblClick(TObject *Sender);
    void DBGrid1TitleClick(TColumn *Column);
};

extern TFormImprDP *FormImprDP;
