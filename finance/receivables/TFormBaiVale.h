#pragma once
// "Baixa de Vales": the company's open voucher documents, filtered and
// marked with their payment dates, written off into the typed register and
// account through the document data module.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <memory>

class TBitBtn;
class TCheckBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGroupBox;
class TRadioGroup;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormBaiVale : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBaiVale(QWidget *parent = nullptr);
    ~TFormBaiVale() override;

    TToolBar *ToolBar1;
    TToolButton *tbGravar, *tbSelecionar, *tbAjuda, *tbSair;
    TRadioGroup *RGData;
    TDateTimePicker *DTP1, *DTP2;
    TCheckBox *CheckQualquerData;
    TEdit *EditValor, *EditTCCod, *EditTCDes, *EditDevCod, *EditDevDes, *EditCxCod, *EditCxDes, *EditContaCod,
        *EditContaDes;
    TDBGrid *DBGrid1;
    TStatusBar *StatusLanc, *StatusBar1;
    TDataSource DsDoc;
    // The list of the last selection (empty before the first).
    std::unique_ptr<TQuery> QueryDoc;

    void FormShow(TObject *Sender);
    void SelecionarVales();
    // The double-click on a row: marks it with today's payment date, or
    // unmarks it; a row without an account is refused.
    void MarcarLinha();
    // The mark column's title: every row with an account marked, with the
    // server's date and time as payment date; or every row unmarked.
    void MarcarTodos();
    // F9: one payment date or observation for every marked row.
    void AtribuirMesmoValor();
    void tbGravarClick(TObject *Sender);

private:
    void MostraContadores();
};

extern TFormBaiVale *FormBaiVale;
