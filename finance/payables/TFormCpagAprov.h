#pragma once
// "Aprovação de Contas a Pagar": the instalments of the current company's
// pending payable titles; the user marks some and approves them, each one
// getting its document as an authorised title gets it at entry, one
// instalment at a time. An instalment another workstation approved first is
// passed over; a failure stops the run at that instalment and keeps those
// approved before it.

#include "core/TFormBase.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QString>
#include <QVariantList>

class TBitBtn;
class TCheckBox;
class TColumn;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TPanel;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormCpagAprov : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCpagAprov(QWidget *parent = nullptr);

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbGravar, *tbSelecionar, *tbSair;
    TDateTimePicker *DTPVenc1, *DTPVenc2;
    TCheckBox *CheckQData, *CBCresc;
    TComboBox *ComboData, *CBOrdem;
    TEdit *EditTCCod, *EditTCDes, *EditNF, *EditDoc, *Editnn, *EditValorAb, *EditObs;
    TEdit *EditDev, *EditDevDes, *EditUsu, *EditUsuDes;
    TDBGrid *DBGrid1;
    TStatusBar *StatusSelect;
    TQuery QueryCPRPG;
    TDataSource DsCPRPG;

    void tbSelecionarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    // Double click: the current row marked or unmarked.
    void MarcaLinha();
    // Title of the mark column: every row marked, or unmarked when the
    // title already reads "X".
    void MarcaTodos();
    // Title of another column: asks for a value and moves to the first row
    // whose value in that column begins with it, case aside.
    void LocalizaNaColuna(TColumn *coluna);

private:
    void MostraTotais();
    QString m_tituloMarca = QStringLiteral(" ");
    int m_quantidade = 0;
    kv::Decimal m_total;
};

extern TFormCpagAprov *FormCpagAprov;
