#pragma once
// "Manutenção de Comissões por Tipo de Cobrança": for one representative
// category and the current company, the rates per collection type, on the
// sales data module's list. Entries stay in the list until Gravar, which
// applies them in one transaction: no transaction is held while the user
// edits.

#include "core/TFormBase.h"
#include "registers/RotinasCadastros.h"

class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormCRTC : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCRTC(QWidget *parent = nullptr);
    ~TFormCRTC() override;

    TToolBar *ToolBar1;
    TToolButton *tbAlterar, *tbGravar, *tbBuscar, *tbAjuda, *tbSair;
    TPanel *PanelCodigo;
    TEdit *EditAux, *EditRCADes;
    TGroupBox *GroupBox1;
    kv::CodigoBusca Tipo;
    TEdit *Edit1, *Edit2, *Edit3, *Edit4;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;

    bool Alterando() const { return m_alterando; }
    void EscolheCategoria(int codigo);
    void tbAlterarClick(TObject *Sender);
    bool tbGravarClick(TObject *Sender);
    // Enter in "% Dedução".
    void ArmazenaEntrada();
    // The type field left with a new code that exists, or its search used.
    void TipoEscolhido();

private:
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbBuscarClick(TObject *Sender);
    void estado(bool alterando);
    void limpaEntrada();
    void desiste();

    bool m_alterando = false;
    int m_categoria = 0;
};

extern TFormCRTC *FormCRTC;
