#pragma once
// "Renegociação de Títulos" of vouchers: open vouchers listed and marked
// above, the documents that replace them typed below (each new row proposes
// the amount still missing and copies the marked voucher under the cursor),
// saved together by kv::RenegociaVales.

#include "core/TFormBase.h"
#include "finance/receivables/RenegociacaoVale.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <functional>

class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormRenDocVale : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRenDocVale(QWidget *parent = nullptr);
    ~TFormRenDocVale() override;

    TToolBar *ToolBar1;
    TToolButton *tbGravar, *tbSelecionar, *tbAjuda, *tbSair;
    TComboBox *ComboData, *CBOrdem;
    TDateTimePicker *DTPVenc1, *DTPVenc2;
    TCheckBox *CheckQData, *CBCresc;
    TEdit *EditDev, *EditDevDes, *EditDevFan, *EditTCCod, *EditTCDes, *EditValorAb, *EditCxCod, *EditCxDes, *EditObs;
    TDBGrid *DBGrid1, *DBGrid2;
    TStatusBar *StatusSelect, *StatusLanc, *StatusBar4;
    TQuery QueryDoc, QueryDocRen;
    TDataSource DsDoc, DsDocRen;

    // The workstation's clock, which stamps the history and movement rows.
    std::function<QDateTime()> RelogioEstacao = [] { return QDateTime::currentDateTime(); };

    void FormShow(TObject *Sender);
    void Selecionar();
    void MarcarLinha();
    // The mark column's title: every voucher marked (the instalment being
    // edited takes the marked total), or none.
    void MarcarTodos();
    // A new instalment from the voucher under the cursor; false (with the
    // message) when that voucher is not marked.
    bool NovaParcela(bool pelaListaVales = false);
    void Gravar();
    // Recounts the three status bars.
    void Totais();

private:
    void antesDePostarParcela();
    void saiColunaParcela();
    QVariant m_valorEntrada;
    int m_marcados = 0;
    kv::Decimal m_totalMarcado, m_diferenca;
};

extern TFormRenDocVale *FormRenDocVale;
