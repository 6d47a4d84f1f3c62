#pragma once
// The current company's CT-e configuration (confcte): the folder of the XML
// files, the certificate's serial number, the environment and the state of
// the web services. The first save inserts the company's row, later saves
// update it; the texts are stored as typed.

#include "core/TFormBase.h"
#include "dfe/cte/app/TDMConfCTe.h"

class TBitBtn;
class TButton;
class TComboBox;
class TDBComboBox;
class TDBEdit;
class TLabel;
class TPageControl;
class TTabSheet;

class TFormCTeConfig : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCTeConfig(QWidget *parent = nullptr);
    ~TFormCTeConfig() override;

    TDMConfCTe DMConfCTe;

    TPageControl *PageControl1;
    TTabSheet *TabArquivos;
    TTabSheet *TabCertificados;
    TDBEdit *EditArquivosXml;
    TButton *SpeedButton2;
    TDBEdit *EditNumeroSerie;
    TLabel *LabelInstrucoes;
    TComboBox *cbAmbiente;
    TDBComboBox *cbUF;
    TBitBtn *bbFechar;
    TBitBtn *bbSalvar;

    void FormCreate(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void SpeedButton2Click(TObject *Sender);
    void bbSalvarClick(TObject *Sender);
    void bbFecharClick(TObject *Sender);
};
