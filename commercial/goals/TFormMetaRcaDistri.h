#pragma once
// The monthly goals of a seller by business line: for a year, a month and a
// seller, the billing and mix targets with their prizes of every business
// line the company's configuration names, edited in the grid and saved with
// their spread over the month's working days.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TComboBox;
class TDBGrid;
class TEdit;
class TGroupBox;
class TKestEdit;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

class TFormMetaRcaDistri : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormMetaRcaDistri(QWidget *parent = nullptr);
    ~TFormMetaRcaDistri() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbAlterar, *tbGravar, *tbAjuda, *tbSair;
    TGroupBox *GroupBoxFiltros;
    TKestEdit *EditAno;
    TComboBox *cbMes;
    TEdit *EditDiasUteis;
    TKestEdit *EditRcaCod;
    TBitBtn *bbRCA;
    TEdit *EditRcaDes;
    TGroupBox *GroupBoxDica;
    TLabel *LabelDica;
    TGroupBox *GroupBoxMetas;
    TDBGrid *DBGridMetas;

    TQuery QueryMetas;
    TDataSource DsMetas;

    // The business-line kind of the company, read when the screen is made.
    int TipoMeta() const { return m_tipoMeta; }
    bool EmEdicao() const { return m_edicao; }

    void tbSelecionarClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    // The working days of the month chosen, or nothing without a year or
    // a month.
    void AtualizaDiasUteis();
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);

private:
    void modoEdicao(bool edicao);
    void fechaLista();

    int m_tipoMeta = -1;
    bool m_edicao = false;
};

extern TFormMetaRcaDistri *FormMetaRcaDistri;
