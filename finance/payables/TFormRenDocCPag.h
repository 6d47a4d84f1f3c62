#pragma once
// "Renegocição de Títulos a Pagar": a supplier's open payables listed by the
// filter, marked, and replaced by the instalments typed below them
// (TRenegociacaoPagar); "&Baixar" hands one document over to the payables
// write-off.

#include "core/TFormBase.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TStatusBar;
class TToolBar;
class TToolButton;

namespace kv {
struct ParcelaRenegociacao;
class TRenegociacaoPagar;
} // namespace kv

class TFormRenDocCPag : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRenDocCPag(QWidget *parent = nullptr);
    ~TFormRenDocCPag() override;

    TToolBar *ToolBar1;
    TToolButton *tbGravar, *tbSelecionar, *ToolButton4, *tbAjuda, *tbSair;
    TComboBox *ComboData, *CBOrdem;
    TDateTimePicker *DTPVenc1, *DTPVenc2;
    TCheckBox *CheckQData, *CBCresc;
    TEdit *EditCxCod, *EditCxDes, *EditTCCod, *EditTCDes, *EditNF, *EditDoc, *Editnn, *EditValorAb, *EditDev,
        *EditDevDes, *EditObs, *EditObsBoleto;
    TBitBtn *bbCx, *bbTC, *bbDev;
    TDBGrid *DBGrid1, *DBGrid2;
    TStatusBar *StatusSelect, *StatusLanc, *StatusBar4;
    TQuery QueryDoc, QueryDocRen;
    TDataSource DsDoc, DsDocRen;

    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void ToolButton4Click(TObject *Sender);
    // Double click on the mark column: the current old document marked or
    // unmarked.
    void MarcaDocumento();
    // Insert on the old list: an instalment proposed from the current old
    // document, posted into the instalment list.
    void NovaParcela();
    void MostraTotais();
    // Leaving an edited cell of the instalment grid: a due date before
    // today asks (No cancels the edit); the number goes through the cheque
    // number check.
    void SaiColunaParcela();

private:
    // The current cell's value when it was entered.
    QVariant m_valorEntrada;
    // Both lists as the renegotiation takes them.
    kv::TRenegociacaoPagar Renegociacao();
    // The old list's documents into `r`.
    void LeAntigos(kv::TRenegociacaoPagar &r);
    // The current row of the instalment list.
    kv::ParcelaRenegociacao ParcelaDaLinha();
};

extern TFormRenDocCPag *FormRenDocCPag;
