#pragma once
// "Estorno de baixas": the current company's written-off documents of one
// side ("RECEBER" or "PAGAR"), filtered and listed for marking, each with a
// reversal date the user may change; "Estornar" reverses the marked ones in
// one batch through the document data module, which posts a reversal
// movement on each write-off's register.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace kv {
struct PainelBaixados;
}
class TBitBtn;
class TCheckBox;
class TColumn;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TPanel;
class TRadioGroup;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormBaiEst : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBaiEst(QWidget *parent = nullptr);
    ~TFormBaiEst() override;

    // Set by the opener before the form is shown.
    QString Lado = QStringLiteral("RECEBER");

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbEstornar, *tbSelecionar, *tbAjuda, *tbSair;
    TGroupBox *GroupBoxFiltro;
    // "Documentos a Estornar", around the grid.
    TGroupBox *GroupBoxGrade;
    TRadioGroup *RGData;
    TDateTimePicker *DTP1, *DTP2;
    TCheckBox *CheckQualquerData;
    TEdit *EditDocumento, *EditNotaFiscal, *EditValor, *EditObs, *EditNossoNumero;
    TEdit *EditTCCod, *EditTCDes, *EditDevCod, *EditDevDes;
    TBitBtn *bbTC, *bbDev;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;
    TQuery QueryDoc;
    TDataSource DsDoc;

    // The workstation's clock: today's dates of the filter and the days
    // overdue of unpaid rows.
    std::function<QDateTime()> RelogioEstacao = [] { return QDateTime::currentDateTime(); };

    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void tbEstornarClick(TObject *Sender);
    // Panel 1: face − discount + interest of the marked rows.
    void MostraTotal();

private:
    std::unique_ptr<TGridCustomizado> m_marcas;
    std::unique_ptr<kv::PainelBaixados> m_filtro;
};

extern TFormBaiEst *FormBaiEst;
