#pragma once
// "Transferência de Carteira de Títulos": open receivables of the company,
// filtered among others by their portfolio, and the marked ones moved to the
// target portfolio by kv::EnviaParaCarteira.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TButton;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TStatusBar;

class TFormTransfCart : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTransfCart(QWidget *parent = nullptr);
    ~TFormTransfCart() override;

    TDateTimePicker *DtiAntecip, *DtfAntecip;
    TCheckBox *chkQualquerDataAntecip;
    TComboBox *cbTipoDataAntecip;
    TEdit *EditDocAntecip, *EditNFAntecip, *EditNossoNumAntecip;
    TEdit *EditDevCod, *EditDevDes, *EditGrupoCliCod, *EditGrupoCliDes, *EditTCCod, *EditTCDes, *EditCarBCod,
        *EditCarBDes;
    TEdit *EditCartCod, *EditCartDes;
    TButton *tbSelecionar1, *tbTransferir;
    TQuery QueryDoc;
    TDataSource DsDoc;
    TDBGrid *gridDocumentos;
    TStatusBar *StatusBarBoleto;

    void FormShow(TObject *Sender);
    void Selecionar();
    void gridDocumentosDblClick(TObject *Sender);
    // The mark column's title: every row marked, or none.
    void MarcarTodos();
    void tbTransferirClick(TObject *Sender);

private:
    void mostraContadores();
};

extern TFormTransfCart *FormTransfCart;
