#pragma once
// The managerial sales analysis: four reports on tabs (accumulated sales,
// sales commission, stock position, the technical sheet of a basic-basket
// product), each started through the server-built runner command. A plain
// window of its own, not a TFormBase.

#include "platform/ui/Forms.h"

#include <QString>

class TBitBtn;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TPageControl;
class TPanel;
class TTabSheet;

class TFormGerencial : public TForm
{
    Q_OBJECT
public:
    explicit TFormGerencial(QWidget *parent = nullptr);
    ~TFormGerencial() override;

    TPanel *Panel5;
    TPageControl *PageControl1;     // "Minhas Vendas", "Estoque"
    TPageControl *PageControlVendas; // "Vendas Acumuladas", "Comissão de Vendas"
    TPageControl *PageControlEstoque; // "Posição de Estoque", "Ficha Técnica"

    TDateTimePicker *D1VenAcum, *D2VenAcum;
    TEdit *EditEmpVenAcum, *EditSupVenAcum, *EditCatRCAVenAcum, *EditRCAVenAcum, *EditFornVenAcum,
        *EditDeppVenAcum, *EditSecpVenAcum, *EditCatVenAcum, *EditSCatVenAcum, *EditMarcaVenAcum, *EditFamVenAcum,
        *EditLocVenAcum, *EditGrupoCliVenAcum;
    TComboBox *cbAprVenAcum, *cbClassifVenAcum;
    TBitBtn *bbImprVenAcum;

    TDateTimePicker *D1Comiss, *D2Comiss;
    TEdit *EditEmpComiss, *EditRCAComiss;
    TComboBox *CBAprComiss;
    TBitBtn *bbImprComiss;

    TEdit *EditEmpPosEst, *EditFornPosEst, *EditAppPosEst, *EditDeppPosEst;
    TBitBtn *bbImprPosEst;

    TEdit *EditEmpFichaTec, *EditProCBFichaTec;
    TBitBtn *bbImprFichaTec;

    void FormShow(TObject *Sender);
    void FormPaint(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void bbImprVenAcumClick(TObject *Sender);
    void bbImprComissClick(TObject *Sender);
    void bbImprPosEstClick(TObject *Sender);
    void bbImprFichaTecClick(TObject *Sender);

private:
    // False after the message, with the field focused and its text selected.
    bool exige(TEdit *edit, const QString &mensagem);
    QString usuario() const;
};

extern TFormGerencial *FormGerencial;
