#pragma once
// The register of suppliers' representatives: a partner row with its rep
// row, edited through the shared partner and representative datasets and
// saved by the shared partner save, which writes both in one transaction
// while this register is announced as open. The trade name always follows
// the name. A representative named by a purchase order or a supplier
// category is not deleted; deleting one removes its supplier links with it.

#include "core/TCriadorSQL.h"
#include "platform/ui/Forms.h"

#include <QString>

#include <functional>
#include <vector>

class TButton;
class TDBEdit;
class TDataSet;
class TEdit;
class TField;
class TPageControl;
class TPanel;
class TToolBar;
class TToolButton;

class TFormRep : public TForm
{
    Q_OBJECT
public:
    explicit TFormRep(QWidget *parent = nullptr);
    ~TFormRep() override;

    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbListagem;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPageControl *PageControl1;

    TDBEdit *DBEditParDes;
    TDBEdit *DBEditParCNPJCPF;
    TDBEdit *DBEditParMunCod;
    TEdit *EditMunDes;
    TEdit *EditMunUf;
    TButton *bbCidade;
    TDBEdit *DBEditParEmail;
    TDBEdit *DBEditParWww;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);

private:
    // The partner fields' labels and required flags while this register is
    // open (the shared dataset's own ones come back on close).
    void ajustaCampos(TDataSet *parceiro);
    void restauraCampos();

    struct CampoGuardado {
        TField *campo;
        QString rotulo;
        bool obrigatorio;
    };
    std::vector<CampoGuardado> m_guardados;
    std::function<void(TDataSet *)> m_aposAbrirAnterior;
    bool m_fechado = false;
    TProvedorSQL m_lookupMunicipio;
};

extern TFormRep *FormRep;
