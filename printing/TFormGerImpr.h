#pragma once
// "Gerenciador de Impressão": the layouts stored for a printing operation;
// the user picks one (the operation's default preselected) and, for a report
// layout, its output format. A report layout goes to the report runner with
// the parameters; a report-file layout (type 'R') to the report-file routine
// registered for the operation, with the layout's file and the parameters;
// a text layout to the text routine registered for the operation, with the
// condition built from the parameters.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

#include <QString>

class TBitBtn;
class TCheckBox;
class TDBGrid;
class TGroupBox;
class TRadioGroup;

class TFormGerImpr : public TForm
{
    Q_OBJECT
public:
    explicit TFormGerImpr(QWidget *parent = nullptr);
    ~TFormGerImpr() override;

    // Set by the opener before the form is shown.
    QString Operacao;
    QString Parametros;

    TGroupBox *GroupBox1;
    TDBGrid *DBGrid1;
    TRadioGroup *RGFormatoSaida;
    TCheckBox *CheckBox1;
    TCheckBox *cbExibSQL;
    TBitBtn *bbImpr;
    TQuery QueryLay;
    TDataSource DsLay;

    // Reads the operation's layouts; false when it has none.
    bool FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void DBGrid1KeyPress(TObject *Sender, QChar &Key);
    void QueryLayAfterScroll(TDataSet *DataSet);
    void bbImprClick(TObject *Sender);
};

namespace kv {

// Creates the form for the operation and its parameters and shows it
// modally; an operation without layouts raises the silent abort and shows
// nothing.
void MostraTFormGerImpr(const QString &operacao, const QString &parametros);

} // namespace kv
