#pragma once
// The import of a carrier's monthly spreadsheet of freight bills ("Importar
// Conhecimento de Frete"): one bill per row, for the fiscal files; no
// invoices, instalments or title.

#include "core/TFormBase.h"

class TBitBtn;
class TButton;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

class TFrmCFreteXml : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmCFreteXml(QWidget *parent = nullptr);
    ~TFrmCFreteXml() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbGravar, *tbAjuda, *tbSair;
    TGroupBox *GroupBoxArquivo, *GroupBoxDados;
    TEdit *EditArquivo;
    TButton *bbArquivo;
    TEdit *EditFornecedor, *EditFornecedorDes, *EditSerie, *EditSubSerie, *EditModelo;
    TBitBtn *bbFornecedor;
    TDateTimePicker *DataLancamento;

    void tbGravarClick(TObject *Sender);
    void ImportaPlanilha();
};

extern TFrmCFreteXml *FrmCFreteXml;
