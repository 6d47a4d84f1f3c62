#pragma once
// "Devolução de Cliente": a customer brings back goods sold on one invoice.
// The sale is chosen, the return built as a copy of it, the quantities (and
// what of them is damaged or goes to reprocessing), the entry operation and
// the reason typed, and the save writes the return with its stock and the
// credit on the sale. Earlier returns are found, printed and cancelled here.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

class TBitBtn;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

namespace kv {
struct Devolucao;
}

class TFormDevNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormDevNF(QWidget *parent = nullptr);
    ~TFormDevNF() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbExcluir, *tbImprimir, *tbBuscar, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSheet1, *TabSheet2;
    // "NF de Venda": the invoice the chooser gave.
    TGroupBox *gbNFSai;
    TEdit *EditVendaNum, *EditVendaSerie, *EditVendaParcod, *EditVendaPardes, *EditVendaVl, *EditVendaTipo,
        *EditVendaSta;
    // "NF de Devolução".
    TGroupBox *gbNFDev;
    TEdit *EditParcod, *EditPardes, *DBEdit7, *DBEdit8, *EditSta, *EditCadHorario;
    TEdit *DBEditOPNFCod, *EditOPNFDes;
    TBitBtn *bbOpnf;
    TLabel *LabelChave;
    TEdit *EditChave;
    TGroupBox *gbMotivo;
    TEdit *DBEditTDVNFCod, *EditTDVNFDes, *EditTDVNFPenalidade;
    TBitBtn *bbTDVNF;
    TGroupBox *gbObs;
    TMemo *Mobs, *Mobs2;
    TDBGrid *DBGridNFIDev;
    TGroupBox *GroupBoxNFILotes;
    TDBGrid *DBGridNfiLotes;

    // The return's items and batches as the grids show and edit them.
    TQuery QueryNFIDev;
    TDataSource DsNFIDev;
    TQuery QueryNfiLoteDev;
    TDataSource DsNfiLoteDev;

    int Nota = 0;  // the saved return shown (0 while none or a new one is typed)
    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;

    // A new return is being typed (the screen's insert state).
    bool Inserindo() const { return m_inserindo; }

    void tbNovoClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    // Builds a new return of the sale `venda`: every item and batch of the
    // sale, with what remains of each when `total`.
    void CarregaDevolucao(int venda, bool total);
    // Shows the saved return `nota`; the upper group shows `superior` (the
    // sale after a save, the return itself when it was looked up).
    void MostraDevolucao(int nota, int superior);
    // A return issued by the customer whose number and series are on
    // record already is refused ("Nota fiscal já cadastrada.").
    void ValidarNF();
    // The return as the screen holds it, for the save.
    kv::Devolucao DevolucaoDaTela();

private:
    void AbreNotas(QChar modo);
    void AtualizaTotal();
    void botoes();
    void filtraLotes();
    void limpa();
    void atualizaChave(bool saida);
    void PageControl1Change();
    // The upper invoice's row for an item: description, quantity, what
    // remains, reference, unit value.
    QVariantList itemSuperior(int produto, int embalagem) const;
    QVariantList loteSuperior(int produto, int embalagem, int lote) const;
    QString sqlOperacao(bool busca) const;

    bool m_inserindo = false;
    bool m_montando = false;  // the program itself is adding the rows
    bool m_cancelada = false;
    int m_superior = 0;
    int m_empresaSuperior = 0;
    QString m_statusVenda;  // opnfsta of the sale's operation
    QString m_tipoVenda;    // opnftopnfcod of the sale's operation
};

extern TFormDevNF *FormDevNF;
