#pragma once
// The Sintegra form: the period, the species, the options and the folder of
// the file, the inventory of record 74, and the run. The rules are in
// GeradorSintegra; the form fills its options and shows the outcome.

#include "fiscal/files/sintegra/GeradorSintegra.h"
#include "platform/ui/Forms.h"

class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TButton;
class TLabel;
class TPanel;
class TPageControl;
class TStringGrid;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormSintegra : public TForm
{
    Q_OBJECT
public:
    explicit TFormSintegra(QWidget *parent = nullptr);
    ~TFormSintegra() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGerar, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabFiltros, *TabInventario;
    TLabel *LblMes, *LblAno, *LblIni, *LblFim;
    TComboBox *ComboMes;
    TEdit *EditAno;
    TDateTimePicker *Dtini, *Dtfim;
    TEdit *EditEspecie;
    TComboBox *ComboNat;
    TCheckBox *cbEnviarInv;
    TDateTimePicker *DtInventario;
    TComboBox *ComboFinalidade;
    TEdit *EditCodModeloNF, *EditCodModeloNFDev;
    TEdit *EditLocal;
    TButton *bbLocal;
    TComboBox *ComboConvenio, *ComboNatureza;
    TStringGrid *DBGrid4;
    TLabel *lbQtde, *lbValotTotal;

    void FormCreate(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbGerarClick(TObject *Sender);
    void tbSairClick(TObject *Sender);
    void bbLocalClick(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);

    // The inventory lines as the grid holds them (edits included).
    QList<kv::fiscal::LinhaInventario> Inventario() const;
    kv::fiscal::OpcoesSintegra Opcoes() const;
    bool Pronto() const { return m_pronto; }

private:
    void EstadoPronto(bool pronto);
    void MostraInventario();
    void GradeEditada(int linha, int coluna);

    QList<kv::fiscal::LinhaInventario> m_inventario;
    bool m_pronto = false;
    bool m_enchendo = false;
};

// The one instance, null while none is open.
extern TFormSintegra *FormSintegra;
