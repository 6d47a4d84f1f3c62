#pragma once
// The base of the parameter forms of the report viewer: a title panel, a
// toolbar with "&Gerar", the output format, a layout choice and the group
// where each descendant places its filters. "&Gerar" builds the parameter
// text with the format and the user; the descendant's own handler calls it
// first, appends its pairs and hands the text to AbreRelatorioNavegador.

#include "core/TFormBase.h"

class TComboBox;
class TGroupBox;
class TPanel;
class TRadioGroup;
class TToolBar;
class TToolButton;

class TFormBaseJasper : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBaseJasper(QWidget *parent = nullptr);

    TPanel *Panel5;
    TToolBar *ToolBar1;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TRadioGroup *RGFormato;
    TGroupBox *gbLayout;
    TComboBox *cbLayout;
    TGroupBox *GroupFiltros;
    TPanel *Panel1;
    TPanel *Panel2;
    TPanel *Panel3;
    TPanel *Panel4;

    // The parameter text "&Gerar" built: pairs each followed by "&".
    QString Parametros;
    // The descendant's global reference, cleared when the form goes so the
    // menu creates a new one next time.
    TFormBaseJasper **ReferenciaGlobal = nullptr;

    void FormCreate(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormDestroy(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void tbAjudaClick(TObject *Sender);
};
