#pragma once
// "Salvar Arquivo CAT-52": for a period, the fiscal printer's detail memory
// (MFD) is downloaded into a work file and the printer's library makes the
// CAT-52 records of each day, which are copied into the folder the user
// chooses.
//
// Files: the memory goes to "download.mfd" and each day's records to
// "cat52.txt", both in the work folder (PastaTrabalho, by default the
// folder "kelvora-cat52" of the system's temporary folder); the copy of a
// day in the chosen folder is "CAT52_DDMMYYYY.txt" (the day's date),
// overwritten when it exists.

#include "platform/ui/Forms.h"

class TBitBtn;
class TDateTimePicker;
class TEdit;
class TGroupBox;

class TFormCat52 : public TForm
{
    Q_OBJECT
public:
    explicit TFormCat52(QWidget *parent = nullptr);

    TGroupBox *GroupBox1, *GroupBox2;
    TEdit *EditArquivos;
    TBitBtn *bbRCA, *BitBtn7, *bbCancel;
    TDateTimePicker *dtpDataIni, *dtpDataFim;
    QString PastaTrabalho;

    void FormShow(TObject *Sender);
    void bbRCAClick(TObject *Sender);
    void BitBtn7Click(TObject *Sender);

    // The name of a day's copy in the chosen folder.
    static QString NomeArquivoDia(const QDate &dia);

private:
    bool BaixaMemoriaFiscal(const QString &arquivo);
    // Has the library make the day's records and copies them into the
    // folder. False when they were not copied; `retorno` is the library's
    // code, and anything but its success means nothing was made.
    bool GeraArquivoCAT52(const QString &memoria, const QDate &dia, const QString &pasta, int &retorno);
};

// Shown modally and freed when it closes.
void MostraFormCat52();
