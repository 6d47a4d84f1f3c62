#pragma once
// "Manutenção de Comissões": for one representative category, the
// commission rates per product commission category and company, optionally
// narrowed to a payment plan and a customer group. Rows are stored in the
// list by Enter in "% Máximo" and written together by Gravar.

#include "core/TFormBase.h"
#include "registers/RotinasCadastros.h"

#include <memory>

class TDBGrid;
class TDMComissao;
class TEdit;
class TGroupBox;
class TPanel;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormCRCE : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCRCE(QWidget *parent = nullptr);
    ~TFormCRCE() override;

    TToolBar *ToolBar1;
    TToolButton *tbAlterar, *tbGravar, *tbBuscar, *tbAjuda, *tbSair;
    TPanel *PanelCodigo;
    TEdit *EditCatCom, *EditRCADes;
    TGroupBox *GroupBox1;
    kv::CodigoBusca Categoria, Grupo, Plano, Empresa;
    TEdit *EditGCSigla;
    TEdit *EditPercCom, *EditPercDesc, *EditPercInter, *EditPercDed, *EditPercMin, *EditPercMax;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;

    TDMComissao &Modulo() const { return *m_dm; }
    bool Alterando() const { return m_alterando; }

    // The category the search chose: its list is read and Alterar offered.
    void EscolheCategoria(int codigo);
    void tbAlterarClick(TObject *Sender);
    // False when the save failed (the rows stay in the list).
    bool tbGravarClick(TObject *Sender);
    // Enter in "% Máximo": the entry goes into the list.
    void ArmazenaEntrada();
    // The company field left with a new code, or its search used.
    void EmpresaEscolhida();
    void DBGrid1DblClick(TObject *Sender);

private:
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbBuscarClick(TObject *Sender);
    void estado(bool alterando);
    void limpaEntrada();
    void desiste();
    QList<TEdit *> percentuais() const;

    std::unique_ptr<TDMComissao> m_dm;
    bool m_alterando = false;
    int m_categoria = 0;
};

extern TFormCRCE *FormCRCE;
