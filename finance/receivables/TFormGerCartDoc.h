#pragma once
// "Gerenciamento de Carteira de Documentos": open documents of the company,
// receivable or payable by the mode the menu gives, filtered by status and
// period, and the marked ones sent to the portfolio chosen by
// kv::EnviaParaCarteira. Documents without an account cannot be marked.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormGerCartDoc : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormGerCartDoc(QWidget *parent = nullptr);
    ~TFormGerCartDoc() override;

    // "RECEBER" or "PAGAR".
    QString Modo = QStringLiteral("RECEBER");

    TToolBar *ToolBar1;
    TToolButton *tbGravar, *ToolButton3, *tbAjuda, *tbSair;
    TComboBox *ComboCarteiras, *ComboData, *ComboBoxSituacao;
    TDateTimePicker *DTPVenc1, *DTPVenc2;
    TCheckBox *CheckQData;
    TEdit *EditDoc, *EditNF, *EditTCCod, *EditTCDes, *EditDev, *EditDevDes, *EditFan, *Editnn, *EditValorAb, *EditObs,
        *EditObsBoleto, *EditCart, *EditCartDes;
    TQuery QueryDoc;
    TDataSource DsDoc;
    TDBGrid *DBGrid1;
    TStatusBar *StatusLanc;

    void FormShow(TObject *Sender);
    void Selecionar();
    void DBGrid1DblClick(TObject *Sender);
    // The mark column's title: every row with an account marked, or none.
    void MarcarTodos();
    bool CarteiraEscolhida();
    void tbGravarClick(TObject *Sender);

private:
    void mostraContador();
};

extern TFormGerCartDoc *FormGerCartDoc;
