#pragma once
// "Estorno de Custódia de cheque": the company's customer cheques in
// custody, listed by the filters; the marked ones are taken out of custody
// one by one, each in a transaction of its own (EstornaCustodia). A cheque
// refused (register closed, no reversal account, changed elsewhere) stays
// with its message while the others go.

#include "core/TFormBase.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QString>

class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGroupBox;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormEstCustCheque : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEstCustCheque(QWidget *parent = nullptr);
    ~TFormEstCustCheque() override;

    QString Modo = QStringLiteral("RECEBER");
    TToolBar *ToolBar1;
    TToolButton *tbGravar, *ToolButton3, *tbAjuda, *tbSair;
    TEdit *EditDoc, *EditNF, *EditTCCod, *EditDev, *EditValor;
    TDateTimePicker *DTPVenc1, *DTPVenc2, *DTPcompetencia;
    TCheckBox *CheckQData, *CBCompetencia;
    TComboBox *ComboData;
    TGroupBox *GroupEstorno;
    TQuery QueryDoc;
    TDataSource DsDoc;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;

    void FormShow(TObject *Sender);
    void ToolButton3Click();
    void MarcarLinha();
    void MarcarTodos();
    void tbGravarClick();

private:
    void mostraTotal();
    kv::FiltroListaEstorno m_filtro;
};

extern TFormEstCustCheque *FormEstCustCheque;
