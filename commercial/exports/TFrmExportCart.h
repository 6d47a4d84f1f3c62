#pragma once
// "Exportar a Carteira": the customers of one sales area, or all of them,
// exported to the desktop file "Carteira" or printed with their seller.

#include "core/TFormBase.h"
#include "platform/db/TQuery.h"

#include <QString>
#include <QVariantList>

class TBitBtn;
class TEdit;
class TToolBar;
class TToolButton;

class TFrmExportCart : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmExportCart(QWidget *parent = nullptr);
    ~TFrmExportCart() override;

    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbExportar, *tbAjuda, *tbSair;
    TEdit *EditAV2, *EditAVDes2;
    TBitBtn *bbAv2;
    // The report's customers.
    TQuery QAVCli;

    void tbExportarClick(TObject *Sender);
    void ToolButton1Click(TObject *Sender);
    void EditAV2Exit(TObject *Sender);
    void bbAv2Click(TObject *Sender);

    // The export's statement and its values: every customer, or those of
    // the sales area typed.
    QString SqlExportacao(QVariantList &parametros) const;
    QString SqlRelatorio(QVariantList &parametros) const;

private:
    QString condicaoArea(QVariantList &parametros) const;
};

extern TFrmExportCart *FrmExportCart;
