#pragma once
// "Estorno de baixas a pagar": the current company's written-off
// payable documents, filtered and listed for marking; "Estornar"
// reverses the marked ones, each in its own transaction, and stops at the
// first refusal (those before it stay reversed).

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDateTime>
#include <QList>
#include <QPair>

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

class TFormBaiEstCP : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBaiEstCP(QWidget *parent = nullptr);
    ~TFormBaiEstCP() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbEstornar, *tbSelecionar, *tbAjuda, *tbSair;
    TGroupBox *GroupBoxFiltro;
    TRadioGroup *RGData;
    TDateTimePicker *DTP1, *DTP2;
    TCheckBox *CheckQualquerData;
    TEdit *EditDocumento, *EditNotaFiscal, *EditValor;
    TEdit *EditTCCod, *EditTCDes, *EditDevCod, *EditDevDes;
    TBitBtn *bbTC, *bbDev;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;
    TQuery QueryDoc;
    TDataSource DsDoc;

    // The workstation's clock, which stamps the cancelled movements' status
    // rows.
    std::function<QDateTime()> RelogioEstacao = [] { return QDateTime::currentDateTime(); };

    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void tbEstornarClick(TObject *Sender);

private:
    // The marked rows' (document, company), in list order.
    QList<QPair<int, int>> Marcados();
    // Panel 1: the face value of the marked rows.
    void MostraTotal();

    std::unique_ptr<TGridCustomizado> m_marcas;
    std::unique_ptr<kv::PainelBaixados> m_filtro;
};

extern TFormBaiEstCP *FormBaiEstCP;
