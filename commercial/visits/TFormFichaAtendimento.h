#pragma once
// The customer-service record screen: the record, its products, closing it
// and printing it.

#include "commercial/visits/FichaAtendimento.h"
#include "core/TFormBase.h"

class TCheckBox;
class TDateTimePicker;
class TEdit;
class TMemo;
class TPageControl;
class TPanel;
class TRadioGroup;
class TSpeedButton;
class TStringGrid;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormFichaAtendimento : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormFichaAtendimento(QWidget *parent = nullptr);
    ~TFormFichaAtendimento() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbAtualizar, *tbImprimir, *tbSair;
    TPanel *PanelCodigo;
    TPageControl *PageControl1;
    TTabSheet *TabCadastro, *TabItens;
    TDateTimePicker *dtLanc, *dtEncaminhamento, *dtFinalizado;
    TEdit *DBEdit9, *DBEditCliparcod, *DBEditCFiparcod, *DBEdit6, *DBEdit7, *DBEdit8, *DBEdit10, *DBEditDepeCod,
        *DBEdit1;
    TSpeedButton *sbCli, *SpeedButton1;
    TCheckBox *DBCBFinalizado;
    TRadioGroup *DBRadioGroup1;
    TEdit *EditProCod, *EditProDes, *EditVlVenda, *EditDefeito;
    TMemo *MemoInfoAdicional;
    TStringGrid *DBGrid2;
    TEdit *EditTotal;

    void tbNovoClick();
    void tbAlterarClick();
    void tbGravarClick();
    void tbExcluirClick();
    void tbBuscarClick();
    void tbImprimirClick();
    // Enter in "Informações adicionais": the entry becomes an item.
    void EntraItem();
    // A double click on an item asks whether to load it into the entry or
    // remove it.
    void DBGrid2DblClick();
    // Esc: a change is given up after the question, otherwise the screen
    // closes.
    void Esc();
    void Carrega(int codigo);
    bool Editando() const { return m_estado != 0; }

private:
    int m_estado = 0;  // 0 browsing, 1 inserting, 2 editing
    kv::Ficha m_ficha;
    kv::ItensFicha m_itens;
    void mostra();
    void mostraItens();
    void mostraEstado();
};

extern TFormFichaAtendimento *FormFichaAtendimento;
