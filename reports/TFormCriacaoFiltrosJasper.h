#pragma once
// "Manutenção de Filtros de Relatórios": the custom reports' register. A
// report names its report file and its parent menu, and carries a filter
// definition edited here: the list of filters, the attributes of the one
// chosen and a preview of the run screen they make.

#include "core/TFormCRUD.h"

#include <memory>

class TBitBtn;
class TButton;
class TCriadorFiltrosJasper;
class TCriadorLookup;
class TDBEdit;
class TDMRelatorio;
class TDadosRelatorioJasper;
class TEdit;
class TGroupBox;
class TItemRelatorioJasper;
class TMemo;
class TPageControl;
class TPanel;
class TStringGrid;
class TTabSheet;

class TFormCriacaoFiltrosJasper : public TFormCRUD
{
    Q_OBJECT
public:
    explicit TFormCriacaoFiltrosJasper(QWidget *parent = nullptr);
    ~TFormCriacaoFiltrosJasper() override;

    TPanel *PanelTitulo;
    TToolButton *tbExecutar;
    TDBEdit *DBEdit1;
    TDBEdit *DBEdit2;
    TButton *SbDir1;
    TDBEdit *DBEditMenuCod;
    TBitBtn *bbMenu;
    TEdit *EditMenuDes;
    TPageControl *PageControl1;
    TTabSheet *TabFiltros;
    TTabSheet *TabAtributos;
    TTabSheet *TabPreview;
    TStringGrid *vlParametros;
    TBitBtn *bbNovo;
    TBitBtn *bbExcluir;
    TBitBtn *bbSubir;
    TBitBtn *bbDescer;
    TStringGrid *sgAtributos;
    TGroupBox *gbMultiLinha;
    TMemo *MemoMultLinha;
    TPanel *PanelPreview;

    TDMRelatorio *DM() const { return m_dm; }
    TDadosRelatorioJasper *Definicao() const { return m_definicao.get(); }
    TItemRelatorioJasper *ItemSelecionado() const { return m_item; }

    TDataSource *CriarDataSource() override;
    // Esc while editing: asks, then gives up the report and its menu entry.
    void Desistir() override;
    void FormCreate(TObject *Sender);

    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbExecutarClick(TObject *Sender);
    // Loads the report of the code into the screen (what a search choice
    // does).
    void CarregaRelatorio(int codigo);

    void AtualizaListaFiltros();
    void SelecionaFiltro(int linha);
    void MostraAtributos();
    // Sets the attribute of the row from the text and redraws the preview.
    void DefineAtributo(int linha, const QString &valor);
    // The dialog, then a filter of the chosen type at (50, 100), width 50.
    void NovoFiltro();
    void RemoveFiltro();
    void SobeFiltro();
    void DesceFiltro();
    void RedesenhaPreview();

private:
    void atualizaHabilitacao();
    void aplicaLinhaAtual();
    void moveFiltro(bool sobe);
    // The list, the preview and the modified flag after a change of filters.
    void filtrosMudaram();

    TDMRelatorio *m_dm = nullptr;
    std::unique_ptr<TDadosRelatorioJasper> m_definicao;
    std::unique_ptr<TCriadorFiltrosJasper> m_criador;
    TItemRelatorioJasper *m_item = nullptr;
    bool m_modificado = false;
    bool m_preenchendo = false;
};

extern TFormCriacaoFiltrosJasper *FormCriacaoFiltrosJasper;
