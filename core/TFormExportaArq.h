#pragma once
// "Exportar para Arquivo": the choice between the spreadsheet and the text
// export of a dataset. Created by ExportaDados (core/ExportaDados.h).

#include "platform/ui/Forms.h"

class TBitBtn;
class TDataSet;
class TLabel;
class TRadioGroup;

class TFormExportaArq : public TForm
{
    Q_OBJECT
public:
    TFormExportaArq(TDataSet *dados, const QString &arquivoBase, QWidget *parent = nullptr);

    TRadioGroup *RadioGroup1;
    TBitBtn *bbSelAb;
    TBitBtn *BitBtn1;
    TLabel *Label1;

    void bbSelAbClick(TObject *Sender);
    void BitBtn1Click(TObject *Sender);

private:
    TDataSet *m_dados;
    QString m_arquivoBase;
};
