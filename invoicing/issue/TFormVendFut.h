#pragma once
// "Venda Futura": deliveries of future-delivery sales. A sale is chosen, the
// delivery built from it, the operation and the quantities typed, and the
// save issues the delivery; an existing delivery is found, printed or sent
// to the cancellation screen.

#include "core/TFormBase.h"
#include "invoicing/issue/EntregaVendaFutura.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

class TBitBtn;
class TDBGrid;
class TEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormVendFut : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormVendFut(QWidget *parent = nullptr);
    ~TFormVendFut() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbBuscar, *tbGravar, *tbExcluir, *tbImprimir, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSheet1, *TabSheet2;
    TGroupBox *GBVenda;
    TEdit *EditVendaNum, *EditVendaSerie, *EditVendaParcod, *EditVendaCliente, *EditVendaVl, *EditVendaTipo,
        *EditVendaSta;
    TGroupBox *GBDev;
    TEdit *EditNum, *EditSerie, *EditPardes, *EditSta, *EditCadHorario;
    TEdit *DBEditOPNFCod;
    TBitBtn *bbOpnf;
    TEdit *EditOPNFDes;
    TDBGrid *DBGridNFIDev;
    TGroupBox *GBLotes;
    TDBGrid *DBGridNfiLotes;
    TMemo *Mobs;

    // The delivery's rows as the grids show and edit them; the delivery
    // itself is kept in `Entrega`.
    TQuery QueryNFIDev;
    TDataSource DsNFIDev;
    TQuery QueryNfiLoteDev;
    TDataSource DsNfiLoteDev;

    kv::EntregaVendaFutura Entrega;
    int Nota = 0;  // the delivery shown (0 while a new one is typed)
    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;

    // A new delivery is being typed (the screen's insert state).
    bool Inserindo() const;

    void tbNovoClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    // Shows a stored delivery, its sale in the sale box.
    void MostraEntrega(int nota);

private:
    void escolhe(QChar modo);
    void desiste();
    void PageControl1Change();
    void mostraNova();
    void mostraVenda(const QVariantList &venda);
    void mostraItens();
    void botoes();
    void filtraLotes();
    void mostraTotal();
    bool m_montando = false;
    // The sale of the delivery shown, and its company, for the calculated columns.
    int m_venda = 0;
    int m_empresaVenda = 0;
};

extern TFormVendFut *FormVendFut;
