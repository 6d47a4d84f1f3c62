#pragma once
// "Busca de Documentos": the filter dialog with which the payment with
// received documents fills one of its two lists: the payables to pay
// (partner role "FORNECEDOR") or the received cheques to pay with
// ("CLIENTE"). The cheques search leaves out the cheques already in the
// cheques list. Every typed filter is a bound value; the amount is matched
// as text ("10" finds 110.00 and 10.50).

#include "core/TFormBase.h"

#include <functional>

class TBitBtn;
class TCheckBox;
class TDataSet;
class TDateTimePicker;
class TEdit;
class TQuery;
class TRadioGroup;
class TToolBar;
class TToolButton;

class TFormBuscaDoc : public TFormBase
{
    Q_OBJECT
public:
    // `alvo` is the list to fill; `cheques` the payment screen's cheques
    // list (the target itself for a cheques search); `papel` "FORNECEDOR"
    // or "CLIENTE".
    TFormBuscaDoc(QWidget *parent, TQuery *alvo, TDataSet *cheques, bool listaCheques, const QString &papel);

    TQuery *Alvo;
    TDataSet *Cheques;
    bool ListaCheques;
    QString Papel;
    // Run after a selection: the opener zeroes its totals and sets up the
    // target grid again.
    std::function<void()> AposSelecionar;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbAjuda, *tbSair;
    TEdit *EditTCCod, *EditTCDes, *EditParCod, *EditParDes, *EditParFan;
    TBitBtn *bbTC, *bbPar;
    TRadioGroup *RGData, *RGSituacao;
    TDateTimePicker *DtIni, *DtFim;
    TCheckBox *CheckQualquerData;
    TEdit *EditDocumento, *EditNotaFiscal, *EditNossoNumero, *EditValor;

    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
};
