#pragma once
// "Caixa Varejo": the cashier marks the counter-sale invoices the customer
// pays, adjusts the payments proposed for their open instalments until they
// add up to the amount due (less a discount of at most 0,99) and saves the
// receipt in one transaction. Selection mode lists and marks the invoices;
// receipt mode ("Receber") edits the payments.

#include "finance/receivables/CaixaVarejo.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

#include <QDateTime>

#include <vector>

class TBitBtn;
class TDateTimePicker;
class TLabel;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPageControl;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFrmCxVarejo : public TForm
{
    Q_OBJECT
public:
    explicit TFrmCxVarejo(QWidget *parent = nullptr);
    ~TFrmCxVarejo() override;

    // The server's time when the form was shown: the posting time of the
    // cash movements it writes.
    QDateTime DataAbertura;
    bool Gravando = false;

    TToolBar *ToolBar1;
    TToolButton *tbReceber, *tbGravar, *tbSelecionar, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabRecebimento, *TabResumo;
    TEdit *EditCxCod, *EditCxDes;
    TBitBtn *bbCx;
    TGroupBox *GroupCliente;
    TDBGrid *DBGridCli, *DBGridDoc;
    TEdit *EditValor, *EditValorLan, *EditDesc, *EditDif, *EditValorPago, *EditTroco;

    TQuery QCliNota, QDocEf;
    TDataSource DsCliNota, DsDocEf;

    // "Resumo": the period's settled and pending counter-sale receivables.
    // The filters' codes with their descriptions and search buttons.
    TEdit *EditRCACod, *EditResGCxCod, *EditFunCod;
    TEdit *EditRCADes, *EditResGCxDes, *EditFunDes;
    TBitBtn *bbRCA, *bbResGCx, *BBFun;
    TDateTimePicker *DTPI, *DTPF;
    TBitBtn *BitBtn2, *BbResImpr, *BitBtn4;
    TDBGrid *DBGrid3, *DBGrid4, *DBGridRes;
    TLabel *LbResEf, *LbResNef, *LbTotal;
    TQuery QueryEf, QueryNef, QueryRes;
    TDataSource DsEf, DsNef, DsRes;
    kv::Decimal TotalEfetivado, TotalNaoEfetivado;
    // "&Selecionar" of the summary: the lists and totals are cleared first;
    // a typed code that is no number or names nobody is refused naming its
    // field.
    void BitBtn2Click(TObject *Sender);
    void BbResImprClick(TObject *Sender);
    void BitBtn4Click(TObject *Sender);

    void FormShow(TObject *Sender);
    // "&Selecionar": selection mode with a fresh invoice list.
    void tbSelecionarClick(TObject *Sender);
    // "Receber": the payments become editable.
    void tbReceberClick(TObject *Sender);
    // "&Gravar": Efetivar, then selection mode when it succeeded.
    void tbGravarClick(TObject *Sender);
    // Toggles the current invoice's mark and proposes the payments again.
    void MarcarNota();
    // The title of the mark column: every invoice marked or none.
    void MarcarTodas();
    void CarregarParcelas();
    // Diferença and Troco from the other four values.
    void Recalcular();
    // The save with its checks; false, with nothing written, on a refusal.
    bool Efetivar();

    const std::vector<kv::ParcelaVarejo> &Parcelas() const { return m_parcelas; }

private:
    void CriarResumo();
    void ModoSelecao();
    void ModoRecebimento(bool recebendo);
    std::vector<kv::PagamentoVarejo> Pagamentos();
    kv::Decimal ValorDe(const TEdit *edit) const;
    void MostraValor(TEdit *edit, const kv::Decimal &valor);
    void DescricaoDe(const char *campo);

    std::vector<kv::ParcelaVarejo> m_parcelas;
    kv::Decimal m_valor;
    QString m_campoGuardado;
};

extern TFrmCxVarejo *FrmCxVarejo;
