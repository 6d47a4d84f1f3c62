#pragma once
// "Acerto de Caixa": the open documents a register holds, summed by
// collection type, and its cash balance, handed over to another register:
// the marked groups of types not posted to cash change holder, the cash
// balance (less what stays in the drawer) and the types posted to cash move
// as a pair of transfer movements, and the shortage type's documents
// become an employee's voucher.

#include "core/TFormBase.h"
#include "finance/cash/AcertoCaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <memory>

class TBitBtn;
class TColumn;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormAcertoCX : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAcertoCX(QWidget *parent = nullptr);
    ~TFormAcertoCX() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabAcerto;
    TGroupBox *GroupBoxCaixa, *GroupBoxDestino, *GroupBoxResumo, *GroupBoxDocumentos;
    TEdit *EditCXOrig, *EditCXOrigDes;
    TBitBtn *bbCXOrig;
    TDateTimePicker *DtConc, *DtFech;
    TEdit *EditCXDest, *EditCXDestDes;
    TBitBtn *bbCXDest;
    TDBGrid *DBGridDoc;
    TPanel *PanelTotal;
    TDBGrid *DBGridDocumentos;
    TQuery QueryCob, QueryDoc;
    TDataSource DsCob, DsDoc;

    // Settling (origin and dates locked) or choosing the register.
    bool Acertando() const { return m_acertando; }
    // The marked groups of the summary, in grid order.
    kv::Acerto AcertoMarcado();

    void FormShow(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void QueryCobBeforePost(TDataSet *DataSet);
    void QueryCobAfterScroll(TDataSet *DataSet);

private:
    void escolhendo();
    void mostraTotal();
    void tituloClicado(TColumn *coluna);

    std::unique_ptr<TGridCustomizado> m_marcas;
    bool m_acertando = false;
    int m_cobrancaMostrada = 0;
};

extern TFormAcertoCX *FormAcertoCX;
