#pragma once
// The correction-letter screens of goods invoices and of service notes. Both
// work alike: pick a note, type new values for the addressee, the freight
// type, the observation and per item the CFOP (and for goods the ICMS CST),
// and save; the letter is recorded and its values applied (CartaCorrecao.h).
// The note's own dataset is only a cache for the screen's state: it is never
// written back.

#include "core/TFormBase.h"
#include "dfe/nfe/correction/CartaCorrecao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TButton;
class TComboBox;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormCartaCorrecao : public TFormBase
{
    Q_OBJECT
public:
    TFormCartaCorrecao(kv::nfe::TipoNotaCarta tipo, QWidget *parent);
    ~TFormCartaCorrecao() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbBuscar;
    TToolButton *tbGravar;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;

    // Header, read-only.
    TGroupBox *GroupBoxCabecalho;
    TEdit *EditCNPJ;
    TEdit *EditParDes;
    TDBEdit *DBEditNum;
    TDBEdit *DBEditSerie;
    TDBEdit *DBEditLancamento;
    TDBEdit *DBEditEmissao;  // goods only
    TDBEdit *DBEditSaida;    // goods only
    TDBEdit *DBEditOp;
    TEdit *EditOpDes;

    TPageControl *PageControl1;
    TTabSheet *TabSheetNota;
    TTabSheet *TabSheetItens;

    // Current and new values of the note's data.
    TEdit *EditRazaoAtual, *EditRazaoNova;
    TEdit *EditFantasiaAtual, *EditFantasiaNova;
    TEdit *EditEnderecoAtual, *EditEnderecoNovo;
    TEdit *EditBairroAtual, *EditBairroNovo;
    TEdit *EditFoneAtual, *EditFoneNovo;
    TEdit *EditCEPAtual, *EditCEPNovo;
    TComboBox *ComboFreteAtual;  // CIF, FOB
    TComboBox *ComboFreteNovo;   // blank, CIF, FOB
    TMemo *MemoObsAtual, *MemoObsNova;

    // Items.
    TDBGrid *DBGridItens;
    TDBEdit *DBEditCFOPAtual;
    TDBEdit *DBEditCFOPNovo;
    TButton *bbCFOP;
    TEdit *EditCFOPDes;
    TDBEdit *DBEditCSTAtual;  // goods only
    TDBEdit *DBEditCSTNovo;   // goods only
    TButton *bbCST;           // goods only
    TEdit *EditCSTDes;        // goods only

    TQuery QueryNota;
    TDataSource DsNota;
    TQuery QueryItens;
    TDataSource DsItens;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    kv::nfe::TipoNotaCarta Tipo() const { return m_tipo; }
    bool Editando() const;
    // The note shown, 0 when none.
    int NotaAtual() const;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbNovoClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void tbSairClick(TObject *Sender);
    void DBEditSaidaExit(TObject *Sender);

    // What the search dialogs end in: the note is shown (Buscar), and a
    // letter is started for it (Novo). Public so that tests skip the dialog.
    void MostraNota(int codigo);
    void IniciaCarta(int codigo);

protected:
    void HabilitaEdicao();

private:
    void NotaAfterScroll();
    void ItensAfterScroll();
    void MostraDadosCarta(const kv::nfe::DadosCarta &d);
    kv::nfe::DadosCarta LeDadosCarta();
    // The checks before posting the note; false stops the save.
    bool ConfereAntesDeGravar();
    QString SqlNota() const;
    QString SqlBusca(bool novo) const;

    kv::nfe::TipoNotaCarta m_tipo;
    bool m_mercadoria;
};

class TFormNFCCe : public TFormCartaCorrecao
{
    Q_OBJECT
public:
    explicit TFormNFCCe(QWidget *parent = nullptr);
    ~TFormNFCCe() override;
};

class TFormNFCCeServ : public TFormCartaCorrecao
{
    Q_OBJECT
public:
    explicit TFormNFCCeServ(QWidget *parent = nullptr);
    ~TFormNFCCeServ() override;
};

// The one instance of each, null while none is open.
extern TFormNFCCe *FormNFCCe;
extern TFormNFCCeServ *FormNFCCeServ;
