#pragma once
// The ROI form: the period, purpose, models and number filters of the
// file, its folder with the folder's text files, and the sending of the
// picked files by FTP. The rules are in GeradorROI and EnvioROI.

#include "fiscal/files/roi/GeradorROI.h"
#include "platform/ui/Forms.h"

class QListWidget;
class TButton;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

class TFormROI : public TForm
{
    Q_OBJECT
public:
    explicit TFormROI(QWidget *parent = nullptr);
    ~TFormROI() override;

    TToolBar *ToolBar1;
    TToolButton *tbGerar, *ToolButton1, *tbAjuda, *tbSair;
    TDateTimePicker *Dtinicio, *Dtfim;
    TComboBox *ComboFinalidade, *ComboCond;
    TEdit *EditCodModeloNF, *EditCodModeloNFDev, *EditNum, *EditSerie, *EditLocal;
    TCheckBox *Check75, *CheckItemTARE;
    TButton *bbLocal;
    QListWidget *FileListBox1;
    TEdit *EditIP, *EditUsuario, *EditSenha;
    TLabel *Label10, *Label11;

    void FormCreate(TObject *Sender);
    void FormDestroy(TObject *Sender);
    void tbGerarClick(TObject *Sender);
    void ToolButton1Click(TObject *Sender);
    void tbSairClick(TObject *Sender);
    void bbLocalClick(TObject *Sender);
    void EditLocalChange();
    void FormClose(TObject *Sender, TCloseAction &Action);

    kv::fiscal::OpcoesROI Opcoes() const;
};

// The one instance, null while none is open.
extern TFormROI *FormROI;
